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
