#pragma once

#include <juce_core/juce_core.h>

/** How incoming bytes of a 3rd-party protocol are cut into messages. */
enum XGenericFrameType : int
{
    X_FRAME_TYPE_NONE = 0,
    X_START_STOP_BYTE = 1,
    X_STOP_BYTE_ONLY = 2,
    X_FIXED_LENGTH = 3,
    X_USE_IP_FRAME = 4,
    X_LENGTH_IN_MESSAGE = 5,
    X_LENGTH_IN_MESSAGE_WITH_START_STOP = 6
};

/** The description of one 3rd-party protocol; here the framing that the transport reads.
    Loaded once and only read afterwards, so readers on any thread need no lock. */
class XGenericProtocolDescription
{
public:
    XGenericProtocolDescription() = default;

    int XgetFrameType() const noexcept { return frameType; }
    void XsetFrameType (int type) noexcept { frameType = type; }

    const juce::MemoryBlock& XgetStartBytes() const noexcept { return startBytes; }
    const juce::MemoryBlock& XgetStopBytes() const noexcept { return stopBytes; }
    void XsetStartBytes (const void* data, size_t size) { startBytes.replaceAll (data, size); }
    void XsetStopBytes (const void* data, size_t size) { stopBytes.replaceAll (data, size); }

private:
    int frameType = X_USE_IP_FRAME;
    juce::MemoryBlock startBytes;
    juce::MemoryBlock stopBytes;

    JUCE_DECLARE_NON_COPYABLE (XGenericProtocolDescription)
};
