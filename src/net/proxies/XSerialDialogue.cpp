#include "net/proxies/XSerialDialogue.h"

#include "net/proxies/XProxyClock.h"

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

    char chunk[C_receiveLimit];

    while (input->getTotalLength() > 0 && received.getSize() < C_receiveLimit)
    {
        const int n = input->read (chunk, (int) juce::jmin ((size_t) sizeof (chunk), C_receiveLimit - received.getSize()));

        if (n <= 0)
            break;

        received.append (chunk, (size_t) n);
    }
}

XSerialDialogue::XWaitResult XSerialDialogue::XwaitFor (const juce::MemoryBlock& pattern, int timeoutMs, const std::atomic<bool>* abort)
{
    const auto holds = [this, &pattern]
    {
        XcollectInput();
        const auto* data = static_cast<const char*> (received.getData());
        const auto* wanted = static_cast<const char*> (pattern.getData());

        if (pattern.isEmpty() || received.getSize() < pattern.getSize())
            return false;

        for (size_t i = 0; i + pattern.getSize() <= received.getSize(); ++i)
            if (std::memcmp (data + i, wanted, pattern.getSize()) == 0)
                return true;

        return false;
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
