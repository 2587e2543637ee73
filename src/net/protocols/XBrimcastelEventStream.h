#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <string>

class XBrimcastelJSON;

/** The event stream of one Brimcastel unit, read as the event-stream format is read (the
    units write it for the browser's event source of their pages): lines end in LF, CR LF or
    CR; "event:" names the event's type, "data:" lines are its data, joined by LF; comment
    lines (":"), "id:", "retry:" and other fields are passed over without being kept. An event
    ends at a blank line, or at an "event:" line after data lines of an event not yet ended.
    Events of the type "sse-message" have their data read as JSON and handed on; events of
    another type, or without an "event:" line, are not.

    The bytes come in pieces of any size, cut anywhere: each byte is looked at once, and at
    most C_maximumEvent bytes of an event's data (and so of one line) are kept. An event over
    that, or whose data is no JSON, is dropped with one log line. Used by one thread at a time. */
class XBrimcastelEventStream
{
public:
    /** unit: named in the log lines. */
    explicit XBrimcastelEventStream (juce::uint64 unit = 0) : deviceID (unit) {}

    /** Reads the bytes on and hands on every event that ends in them, in order. */
    void XappendData (const void* data, size_t size, const std::function<void (XBrimcastelJSON&)>& onEvent);

    static constexpr size_t C_maximumEvent = 1u << 20;
    /** Type names longer than this are no type that is delivered. */
    static constexpr size_t C_maximumType = 64;

private:
    enum class Field { name, data, type, skip };

    /** The line's field is known: its name ended at a colon, or the line ended without one. */
    void xfieldNamed (const std::function<void (XBrimcastelJSON&)>& onEvent);
    void xendLine (const std::function<void (XBrimcastelJSON&)>& onEvent);
    /** Hands the event on when it is one to deliver; the next one starts empty. */
    void xendEvent (const std::function<void (XBrimcastelJSON&)>& onEvent);
    void xappendValue (const char* bytes, size_t count);
    void xdropEvent();

    const juce::uint64 deviceID;

    // The line read so far.
    Field field = Field::name;
    std::string name;
    bool lineEmpty = true;
    bool valueStarted = false;
    bool afterCR = false;

    // The event read so far.
    std::string data, type;
    bool hasData = false, typeTooLong = false, dropped = false;
};
