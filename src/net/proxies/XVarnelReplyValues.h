#pragma once

#include "net/protocols/XVarnelMessage.h"
#include "services/XUtility.h"

#include <map>

/** The segments of a unit's reply by target text; empty when the reply cannot be read. Message
    is the coding of the request (numeric for "Get", string for "GetStr"). */
template <typename Message>
std::map<juce::String, juce::String> XreadVarnelReplyValues (const juce::MemoryBlock& reply, juce::uint32 length)
{
    std::map<juce::String, juce::String> values;
    Message answer;

    if (! answer.XinterpretMessageBuffer (reply.getData(), length))
        return values;

    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;
    const auto textOf = [] (const unsigned char* bytes, juce::uint32 size)
    {
        return bytes != nullptr ? XUtility::XdecodeUTF8 (bytes, size) : juce::String();
    };

    while (answer.XinterpretNextSegment (target, targetLength, data, dataLength))
        values[textOf (target, targetLength)] = textOf (data, dataLength);

    return values;
}

/** Whether the values of a read's reply hold any of the targets asked. A reply that holds none
    (a bare "Ok": a unit holding none of them, or the late second "Ok" of a write taken for this
    read's answer, the read's own answer then still on its way) says nothing of them: a read
    that stores what it reads then fails, keeps what it holds and has the unit's next request
    go on a new link. */
template <typename Targets>
bool XholdsAnyTarget (const std::map<juce::String, juce::String>& values, const Targets& targets)
{
    for (const auto& target : targets)
        if (values.count (juce::String (target)) != 0)
            return true;

    return false;
}
