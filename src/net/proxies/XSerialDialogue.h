#pragma once

#include "net/QueltoBaseSerialCommunication.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>

/** The serial side of a boot-loader conversation (USB firmware upgrades and recoveries): the
    port with its two streams, and a receive buffer that keeps what the unit sent since it was
    last emptied (the newest 32 KiB: a full buffer drops its oldest bytes, so a prompt is seen
    however much came before it), so a prompt split across reads is still found. Waiting runs in
    20 ms cycles of the proxy clock and stops early for the caller's abort flag or when the pool
    thread is asked to end. */
class XSerialDialogue
{
public:
    enum XWaitResult
    {
        C_found,
        C_timedOut,
        C_aborted
    };

    XSerialDialogue() = default;
    ~XSerialDialogue();

    /** Opens the port and its streams; false (nothing kept) when the port cannot be opened. */
    bool XopenPort (const juce::String& path, const XSerialPortConfig& config);

    /** Lets the bytes written so far reach the line, stops the streams and closes the port. */
    void XclosePort();

    bool XisOpen() const noexcept { return port != nullptr; }

    /** Queues bytes for the unit. */
    bool XsendBytes (const void* data, size_t count);

    /** Drops what arrived and was not yet taken, and empties the receive buffer. */
    void XdrainInput();

    /** Empties the receive buffer (keeps what the input stream still holds). */
    void XclearBuffer() { received.reset(); }

    /** Waits until the receive buffer holds the pattern, the time runs out (in 20 ms cycles;
        0 checks once) or the abort flag is set. */
    XWaitResult XwaitFor (const juce::MemoryBlock& pattern, int timeoutMs, const std::atomic<bool>* abort);

    /** Moves what the input stream holds into the receive buffer. */
    void XcollectInput();

    /** When the receive buffer holds the pattern, removes everything up to and including its
        first occurrence and answers true. */
    bool XtakeThrough (const juce::MemoryBlock& pattern);

    const juce::MemoryBlock& XgetReceived() const noexcept { return received; }

    static constexpr int C_cycleMs = 20;
    static constexpr size_t C_receiveLimit = 32768;
    static constexpr int C_flushLimitMs = 2000;

private:
    std::unique_ptr<XSerialPort> port;
    std::unique_ptr<XSerialPortOutputStream> output;
    std::unique_ptr<XSerialPortInputStream> input;
    juce::MemoryBlock received;
};
