/*
 * Finds the first message in bytes already held, without changing or consuming them: a finder only
 * reports how much to skip, how long the message is and whether it is whole. The two framings that
 * end in CR first locate their start and then share one search for the end, while Pelorand frames
 * are measured by the length they announce. Nothing is remembered between calls, so the caller
 * drops bytes itself and asks again when more have come.
 */
#include "net/XTCPFraming.h"

#include "net/protocols/XPelorandMessage.h"
#include "net/protocols/XVarnelMessage.h"

namespace XTCPFramingDetail
{
    using XTCPFraming::Found;
    using XTCPFraming::Frame;

    Frame found (Found what, size_t skip, juce::uint64 size, bool beginsAtFront)
    {
        Frame frame;
        frame.found = what;
        frame.skip = skip;
        frame.size = size;
        frame.beginsAtFront = beginsAtFront;
        return frame;
    }

    /** From the message start at skip, the first CR at or after skip + max (1, scannedFrom). */
    Frame upToCR (const unsigned char* bytes, size_t held, size_t skip, size_t scannedFrom, bool beginsAtFront)
    {
        // No start was found, so all held bytes are to be dropped.
        if (skip >= held)
            return found (Found::nothing, held, 0, beginsAtFront);

        // A hint of earlier searches holds only for a message at the front.
        size_t end = skip + (skip == 0 ? juce::jmax ((size_t) 1, scannedFrom) : (size_t) 1);

        while (end < held && bytes[end] != XVarnelMessage::C_stopByte)
            ++end;

        if (end >= held)
            return found (Found::begun, skip, 0, beginsAtFront);

        // The CR counts as part of the message: a start at 2 and a CR at 6 give a size of 5.
        return found (Found::whole, skip, end - skip + 1, beginsAtFront);
    }
}

XTCPFraming::Frame XTCPFraming::XfindPelorand (const unsigned char* bytes, size_t held)
{
    using namespace XTCPFramingDetail;

    if (held == 0)
        return {};

    if (bytes[0] != XPelorandFrame::C_startByte)
        return found (Found::nothing, held, 0, false);

    if (held < 3)
        return found (Found::begun, 0, 0, true);

    juce::uint64 length = ((juce::uint64) bytes[1] << 8) | bytes[2];

    if (length == XPelorandFrame::C_extendedMark)
    {
        if (held < (size_t) XPelorandFrame::C_extendedLengthOffset + 4)
            return found (Found::begun, 0, 0, true);

        // Only PC-data requests come in extended frames.
        if (bytes[XPelorandFrame::C_payloadTypeOffset] != PELORAND_PAYLOAD_PC_DATA)
        {
            auto frame = found (Found::refused, 0, 0, true);
            frame.refusal = "an extended frame of payload type ";
            frame.refusalDetail = (int) bytes[XPelorandFrame::C_payloadTypeOffset];
            return frame;
        }

        const auto* field = bytes + XPelorandFrame::C_extendedLengthOffset;
        length = ((juce::uint64) field[0] << 24) | ((juce::uint64) field[1] << 16) | ((juce::uint64) field[2] << 8) | field[3];
    }

    // The length leaves out two bytes of the frame: 10 makes a frame of 12 bytes with its end byte
    // at index 11. In 64 bits the sum cannot wrap, so even a length of 0xFFFFFFFF ends in the
    // refusal below.
    const juce::uint64 frameSize = length + 2;

    // Refused before the check for missing bytes, so the caller never collects a frame that is too
    // large.
    if (frameSize > C_maximumPelorandFrame)
        return found (Found::refused, 0, frameSize, true);

    if (held < frameSize)
        return found (Found::begun, 0, frameSize, true);

    // A frame without its end byte is damaged: everything held goes.
    if (bytes[length + 1] != XPelorandFrame::C_endByte)
        return found (Found::nothing, held, 0, true);

    return found (Found::whole, 0, frameSize, true);
}

XTCPFraming::Frame XTCPFraming::XfindVarnel (const unsigned char* bytes, size_t held, size_t scannedFrom)
{
    using namespace XTCPFramingDetail;

    size_t skip = 0;

    // Two stray bytes before an ESC give a skip of 2, and beginsAtFront is then false.
    while (skip < held && bytes[skip] != XVarnelMessage::C_startByte)
        ++skip;

    return upToCR (bytes, held, skip, scannedFrom, held > 0 && bytes[0] == XVarnelMessage::C_startByte);
}

XTCPFraming::Frame XTCPFraming::XfindLine (const unsigned char* bytes, size_t held, size_t scannedFrom)
{
    using namespace XTCPFramingDetail;

    size_t skip = 0;

    // Empty lines vanish here: CR, CR, A, B, CR gives a skip of 2 and a size of 3, and a buffer of
    // nothing but CR bytes is dropped whole.
    while (skip < held && bytes[skip] == XVarnelMessage::C_stopByte)
        ++skip;

    return upToCR (bytes, held, skip, scannedFrom, held > 0 && bytes[0] != XVarnelMessage::C_stopByte);
}

XTCPFraming::Frame XTCPFraming::XfindChunk (const unsigned char*, size_t held)
{
    return held > 0 ? XTCPFramingDetail::found (Found::whole, 0, held, true) : Frame {};
}

XTCPFraming::Frame XTCPFraming::XfindFor (XNetworkProtocol protocol, const unsigned char* bytes, size_t held)
{
    switch (protocol)
    {
        // No scannedFrom is passed from here, so the search for CR starts afresh at each call.
        case XNetworkProtocol::Varnel:                return XfindVarnel (bytes, held);
        case XNetworkProtocol::Varnel3rdPartyControl: return XfindLine (bytes, held);
        case XNetworkProtocol::Controller:            return XfindChunk (bytes, held);
        case XNetworkProtocol::Pelorand:
        case XNetworkProtocol::IP232:
        // A protocol without a case of its own is framed as Pelorand.
        default:                                      return XfindPelorand (bytes, held);
    }
}
