// Feeds bytes from outside to the Pelorand frame readers: the frame checks, the readers of a
// received buffer, and every message kind laid over the bytes with its fields read back (the
// unit identity into a record, DSP writes and multi-write entries into parameter addresses,
// preset tables, PC-data files and transfer segments).

#include "ids/XDSPQueltoParameterID.h"
#include "ids/XPelorandDeviceID.h"
#include "net/protocols/XPelorandMessage.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The message classes write the result and payload-type bytes when laid over a buffer, as
    // the service does over a received datagram: they get a copy.
    std::vector<unsigned char> frame (data, data + size);
    const auto length = (juce::uint32) frame.size();
    auto* bytes = frame.data();

    (void) XPelorandFrame::XisWholeFrame (bytes, length);
    (void) XPelorandMessage::XvalidateMessageCRC (bytes, length);
    (void) XPelorandMessage::XgetDeviceID (bytes, length);
    (void) XPelorandMessage::XgetPayloadType (bytes, length);
    (void) XPelorandMessage::XgetResultCode (bytes, length);
    (void) XPelorandCPUMessage::XgetCPUCommand (bytes, length);
    (void) XPelorandCPUMessage::XgetCPUPayloadSequence (bytes, length);

    {
        XPelorandCPUDeviceInfoMessage message;
        message.XinitializeMessage (bytes, length);
        XPelorandDeviceID record;
        message.XgetPayload().XreadIdentity (record);
    }

    {
        XPelorandDSPWriteMessage message;
        message.XinitializeMessage (bytes, length);
        XDSPQueltoParameterID parameter;
        juce::int32 value = 0;
        (void) message.XreadDSPParameter (parameter, value);
    }

    {
        XPelorandDSPMultiWriteMessage message;
        message.XinitializeMessage (bytes, length);
        XDSPQueltoParameterID parameter;
        juce::int32 value = 0;

        for (int i = 0; i < XPelorandDSPMultiWritePayload::C_maximumEntries + 1; ++i)
            if (message.XreadDSPParameter (i, parameter, value))
                (void) parameter.XregenerateProxyKey();
    }

    {
        XPelorandCPUPresetInfoMultiResponseMessage message;
        message.XinitializeMessage (bytes, length);
        juce::uint8 enables[70];
        juce::String names[70], hashes[70];
        message.XreadPresetInfo (65, enables, names, hashes);
    }

    {
        XPelorandCPUPCDataLoadMessage message;
        message.XinitializeMessage (bytes, length);
        auto& payload = message.XgetPayload();
        (void) payload.XgetText (0, XPelorandCPUPCDataLoadPayload::C_nameWidth);

        if (const auto* file = payload.XgetData())
            if (payload.XgetDataSize() > 0 && (std::size_t) (file - bytes) + payload.XgetDataSize() > size)
                __builtin_trap();
    }

    {
        XPelorandCPUNetlistLoadMessage message;
        message.XinitializeMessage (bytes, length);
        std::vector<unsigned char> segment (1024);

        for (juce::uint32 count : { 0u, 1u, 100u, 1024u, 1025u })
            (void) message.XreadDataSegment (segment.data(), count, false);
    }

    {
        XPelorandCPUFileLoadBeginMessage message;
        message.XinitializeMessage (bytes, length);
        (void) message.XgetPayload().XgetText (0, XPelorandCPUFileLoadBeginPayload::C_pathWidth);
        (void) message.XgetPayload().XgetUInt32 (XPelorandCPUFileLoadBeginPayload::C_sizeOffset);
    }

    return 0;
}
