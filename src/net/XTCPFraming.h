#pragma once

#include "net/QueltoBaseNetwork.h"

#include <cstddef>

/** Where the first message stands in the bytes held from a TCP stream, by the framing of a
    server's protocol. The one home of each framing: the connection processors cut their
    streams with it, and the accept thread looks with it at what a newcomer waiting for a place
    sent (a peek of its first bytes), so that the two never judge the same bytes apart. */
namespace XTCPFraming
{
    enum class Found
    {
        nothing,   ///< no message is held: the first skip bytes are dropped (junk, or a damaged frame)
        begun,     ///< a message has begun (from skip) and is not whole yet
        whole,     ///< a whole message is held, from skip
        refused    ///< a message the framing never takes (larger than its maximum, a foreign extended frame)
    };

    struct Frame
    {
        Found found = Found::nothing;
        /** The bytes before the message (nothing: the bytes to drop). */
        size_t skip = 0;
        /** whole: the message's size; begun: the size it announced (0: not known yet);
            refused: its announced size (0 when it is refused for another reason). */
        juce::uint64 size = 0;
        /** Whether the first byte held begins a message (its time then runs, see
            XTCPProcessor::frameDeadlineMs). */
        bool beginsAtFront = false;
        /** refused for another reason than its size: what the message is (for the log). */
        const char* refusal = nullptr;
        /** refused for another reason than its size: a number that names it (a payload type). */
        int refusalDetail = 0;
    };

    /** Pelorand frames: 0x04, big-endian 16-bit length L (0xFFFF: the 32-bit length at bytes
        21-24, and only PC-data frames, payload type 3, come so), L + 2 bytes ending in 0x05, at
        most C_maximumPelorandFrame. A first byte that is not 0x04, or a frame whose last byte is
        not 0x05, drops everything held. */
    Frame XfindPelorand (const unsigned char* bytes, size_t held);

    /** Varnel messages: from ESC (0x1B) up to and including CR (0x0D); what precedes the ESC is
        dropped. scannedFrom: the bytes after an ESC at the front already searched for CR (a
        loop's earlier reads; at least 1). No maximum here: the size is the block's business. */
    Frame XfindVarnel (const unsigned char* bytes, size_t held, size_t scannedFrom = 1);

    /** Lines of 3rd-party controllers: CR bytes in front are dropped; the line runs from the
        first byte that is not CR up to and including the next CR. */
    Frame XfindLine (const unsigned char* bytes, size_t held, size_t scannedFrom = 1);

    /** The control-logic and Lua servers' framing: whatever is held (one read) is a message. */
    Frame XfindChunk (const unsigned char* bytes, size_t held);

    /** The framing of the processor a server of the protocol gives its connections. */
    Frame XfindFor (XNetworkProtocol protocol, const unsigned char* bytes, size_t held);

    constexpr juce::uint64 C_maximumPelorandFrame = 8 * 1024 * 1024;
}
