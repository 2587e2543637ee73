#pragma once

#include "dante/support/DanteTestHost.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

/** An ARC message written byte by byte as a device writes it (big-endian header, body, heap),
    independently of the stack's own builders. */
class DanteArcWriter
{
public:
    DanteArcWriter (uint16_t version, uint16_t seqnum, uint16_t opcode, uint16_t status);

    void u8 (size_t at, uint8_t value);
    void u16 (size_t at, uint16_t value);
    void u32 (size_t at, uint32_t value);
    /** Makes the body (everything after the 10-byte header) at least this long. */
    void body (size_t size);
    /** Appends data at the given alignment; its offset from the message start. */
    uint16_t heap (const void* data, size_t size, size_t alignment = 1);
    uint16_t text (const std::string& value) { return heap (value.c_str(), value.size() + 1); }
    uint16_t u32Block (uint32_t value);
    /** An array body: reserved byte at 10, count at 11. */
    void array (uint8_t count, size_t entrySize);

    std::string bytes() const;

private:
    std::vector<uint8_t> data;
};

/** A received ARC request. */
struct DanteArcRequest
{
    std::string bytes;
    uint16_t version() const { return u16 (0); }
    uint16_t seqnum() const { return u16 (4); }
    uint16_t opcode() const { return u16 (6); }
    uint16_t u16 (size_t at) const;
    /** The {first, last} entries of a query range body. */
    std::vector<std::pair<uint16_t, uint16_t>> ranges() const;
};

/** A routing device on 127.0.0.1 that answers the ARC requests of the routing handles from a
    small channel table; the test drives it by pumping between turns of the stack. */
class DanteFakeArcDevice
{
public:
    struct RxChannel
    {
        std::string name;
        std::string txChannel;
        std::string txDevice;
    };

    /** A transmit channel: its canonical name and the device's flags (0x2 enabled, 0x8 muted). */
    struct TxChannel
    {
        std::string name;
        uint16_t flags = 0x2;
    };

    /** A transmit label: its id (from 1), the id of the channel carrying it and its text. */
    struct TxLabel
    {
        uint16_t id;
        uint16_t channel;
        std::string name;
    };

    DanteFakeArcDevice();

    int port() const { return socket.port; }
    /** Answers every request that has arrived; the number answered. */
    int pump();
    /** Answers (or only records, while answering is off) requests for up to the time. */
    void pumpFor (int milliseconds);
    /** Sends a reply to the stack (the port the requests came from). */
    void reply (const std::string& bytes);

    /** Replaces the default answer of an opcode: return false to fall back to it. */
    std::function<bool (const DanteArcRequest&, DanteFakeArcDevice&)> override;

    std::string defaultReply (const DanteArcRequest& request);

    // The device as it describes itself.
    std::string name = "fake-box";
    uint16_t version = 0x2809;
    uint16_t nodeFlags = 0;
    uint16_t txChannels = 8;
    uint16_t txLabels = 4;
    uint16_t txFlows = 4;
    uint16_t rxFlows = 8;
    uint16_t slots = 16;
    uint16_t interfaces = 1;
    uint32_t nodeStatus = 0;
    std::vector<RxChannel> rx;
    /** Answered to the transmit channel query when not empty (else an empty answer). */
    std::vector<TxChannel> tx;
    /** Answered to the label query, from the first id asked for. */
    std::vector<TxLabel> labels;
    std::vector<std::pair<uint16_t, uint16_t>> availability { { 0x8205, 3 }, { 0x0310, 3 }, { 0x0210, 1 } };
    uint32_t txLatencyNs = 1500999;
    uint16_t txFpp = 16;
    /** Receive channel entries per answer; the rest follows after a continuation. */
    unsigned perReply = 32;
    bool answering = true;

    std::vector<DanteArcRequest> requests;
    int stackPort = 0;

private:
    /** The first id a range query asks for. */
    static unsigned firstAsked (const DanteArcRequest& request);
    /** How many entries one answer from first holds. */
    unsigned countAnswered (unsigned first, size_t available) const;
    /** The channel format block (48 kHz, one encoding of 24) in the answer's heap. */
    static uint16_t channelFormat (DanteArcWriter& out);
    /** Marks an answer that a continuation follows. */
    static void markMore (DanteArcWriter& out, unsigned first, unsigned count, size_t available);

    DanteTestUdpPeer socket;
};
