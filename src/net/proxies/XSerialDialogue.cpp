#include "net/proxies/XSerialDialogue.h"

#include "net/proxies/XProxyClock.h"

#include <cstring>

XSerialDialogue::~XSerialDialogue()
{
    XclosePort();
}

bool XSerialDialogue::XopenPort (const juce::String& path, const XSerialPortConfig& config)
{
    XclosePort();
    auto opened = std::make_unique<XSerialPort> (path, config);

    if (opened->getDescriptor() < 0)
        return false;

    port = std::move (opened);
    output = std::make_unique<XSerialPortOutputStream> (port.get());
    input = std::make_unique<XSerialPortInputStream> (port.get());
    received.reset();
    return true;
}

void XSerialDialogue::XclosePort()
{
    // What was written reaches the line before the port closes: a speed change must not drop
    // the bytes that asked for it. A stalled line is waited on for a bounded time only.
    if (output != nullptr)
        for (int waited = 0; output->XgetPendingCount() > 0 && ! output->XhasFailed() && waited < C_flushLimitMs; ++waited)
            juce::Thread::sleep (1);

    // The streams end their threads before the port they borrow goes.
    input.reset();
    output.reset();

    if (port != nullptr)
        port->close();

    port.reset();
}

bool XSerialDialogue::XsendBytes (const void* data, size_t count)
{
    return output != nullptr && output->write (data, count);
}

void XSerialDialogue::XdrainInput()
{
    if (input != nullptr)
    {
        char scratch[256];

        while (input->getTotalLength() > 0 && input->read (scratch, sizeof (scratch)) > 0)
        {
        }
    }

    received.reset();
}

void XSerialDialogue::XcollectInput()
{
    if (input == nullptr)
        return;

    char chunk[4096];

    while (input->getTotalLength() > 0)
    {
        const int n = input->read (chunk, (int) sizeof (chunk));

        if (n <= 0)
            break;

        received.append (chunk, (size_t) n);
    }

    // The newest bytes are kept: what a unit prints before its prompt does not hide the prompt.
    if (received.getSize() > C_receiveLimit)
        received.removeSection (0, received.getSize() - C_receiveLimit);
}

namespace
{
    /** Where the pattern first occurs in the bytes, or -1. */
    juce::int64 findIn (const juce::MemoryBlock& bytes, const juce::MemoryBlock& pattern)
    {
        if (pattern.isEmpty() || bytes.getSize() < pattern.getSize())
            return -1;

        const auto* data = static_cast<const char*> (bytes.getData());

        for (size_t i = 0; i + pattern.getSize() <= bytes.getSize(); ++i)
            if (std::memcmp (data + i, pattern.getData(), pattern.getSize()) == 0)
                return (juce::int64) i;

        return -1;
    }
}

bool XSerialDialogue::XtakeThrough (const juce::MemoryBlock& pattern)
{
    const auto at = findIn (received, pattern);

    if (at < 0)
        return false;

    received.removeSection (0, (size_t) at + pattern.getSize());
    return true;
}

XSerialDialogue::XWaitResult XSerialDialogue::XwaitFor (const juce::MemoryBlock& pattern, int timeoutMs, const std::atomic<bool>* abort)
{
    const auto holds = [this, &pattern]
    {
        XcollectInput();
        return findIn (received, pattern) >= 0;
    };

    for (int left = timeoutMs;; left -= C_cycleMs)
    {
        if ((abort != nullptr && abort->load()) || XProxyClock::XshouldExit())
            return C_aborted;

        if (holds())
            return C_found;

        if (left <= 0)
            return C_timedOut;

        XProxyClock::XsleepMs (C_cycleMs);
    }
}
