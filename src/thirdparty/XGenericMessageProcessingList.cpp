#include "thirdparty/XGenericDSPService.h"

#include "ids/XGenericParameterID.h"
#include "thirdparty/XGenericMessage.h"

XGenericMessageProcessingList::XGenericMessageProcessingList (const XGenericProtocolDescription* protocol, const juce::String& address,
                                                              int remotePort, int local)
    : description (protocol), ip (address), port (remotePort), localPort (local)
{
}

XGenericMessageProcessingList::~XGenericMessageProcessingList() = default;

bool XGenericMessageProcessingList::XaddProcessingMessage (XGenericMessage* message, int period, int offset, int gap)
{
    if (message == nullptr)
        return false;

    for (auto* listed : messages)
        if (listed->XgetDescription() == message->XgetDescription())
            return false;

    messages.add (message);
    buffers.add (message->XgetWireBuffer());
    lengths.add (message->XgetWireLength());
    periods.add (period);
    offsets.add (offset);
    gaps.add (gap);
    counters.add (period > 0 && offset > 0 ? period - offset : period > 0 ? period : 0);
    return true;
}

bool XGenericMessageProcessingList::XisTimeout (int index, int elapsedMs)
{
    if (! juce::isPositiveAndBelow (index, messages.size()))
        return false;

    auto& counter = counters.getReference (index);
    auto& offset = offsets.getReference (index);
    const int period = periods[index];

    if (period > 0)
    {
        counter += elapsedMs;

        if (counter < period)
            return false;

        counter = 0;
        return true;
    }

    if (offset > 0)
    {
        counter += elapsedMs;

        if (counter <= offset)
            return false;

        // Once only.
        counter = 0;
        offset = -1;
        return true;
    }

    return false;
}
