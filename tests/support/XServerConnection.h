#pragma once

/** A connection of its own to the test's X server, closed with the object; null when there is
    none, or, when the input-test extension is asked for (a test presses keys and buttons through
    it as a hand does), when the server does not offer it. It stands for the connection in the
    window system's calls. */
class XServerConnection
{
public:
    enum class Needs { nothing, inputTest };

    explicit XServerConnection (Needs needs = Needs::nothing);
    ~XServerConnection();

    XServerConnection (const XServerConnection&) = delete;
    XServerConnection& operator= (const XServerConnection&) = delete;

    operator struct _XDisplay*() const noexcept { return display; }
    struct _XDisplay* get() const noexcept { return display; }   // for the library's macros

private:
    struct _XDisplay* display = nullptr;
};
