#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <vector>

/** Interfaces per Dante device (numbers 0 and 1) that the integration keeps. */
constexpr int MAX_DANTE_INTERFACES = 2;

/** The most transmit or receive channels the integration keeps of one Dante device: twice the
    largest device in use (512 a side). The routing API counts channels in 16 bits and anyone on
    the network can announce a device: one that reports more has its first C_danteMaxChannels
    kept, as a device of that count. Past a few thousand channels its Dante view and its block
    would hold the message thread for minutes (16,384 a side: 24 s) and take hundreds of MiB. */
constexpr int C_danteMaxChannels = 1024;

/** The channels kept of a side a device reports count channels of. */
constexpr int XdanteChannelsKept (int count) noexcept { return std::clamp (count, 0, C_danteMaxChannels); }

/** One value per channel of one side of a Dante device, as many as the device reports: the
    table is sized from the device's count, and channels it gains start with the table's
    initial value. */
template <typename T>
class XDanteChannelTable
{
public:
    explicit XDanteChannelTable (const T& initialValue = T {}) : initial (initialValue) {}

    int size() const noexcept { return (int) cells.size(); }
    bool XhasChannel (int n) const noexcept { return juce::isPositiveAndBelow (n, size()); }

    T& operator[] (size_t n) { return cells[n].value; }
    const T& operator[] (size_t n) const { return cells[n].value; }

    /** Keeps the first count channels (at most C_danteMaxChannels), new ones at the initial
        value. */
    void XresizeTo (int count) { cells.resize ((size_t) XdanteChannelsKept (count), Cell { initial }); }

    void fill (const T& value)
    {
        for (auto& cell : cells)
            cell.value = value;
    }

private:
    // Each value in a cell of its own: a table of flags stays a table of real bools.
    struct Cell { T value; };

    std::vector<Cell> cells;
    T initial;
};

/** The kind of an outstanding request in the ConMon and routing request tables. */
enum QueltoDanteRequestType : juce::int32
{
    DANTE_REQUEST_NONE = 0,
    DANTE_REQUEST_CONMON = 1,
    DANTE_REQUEST_CONMON_KEEPALIVE = 2,
    DANTE_REQUEST_ROUTING = 3,
    DANTE_REQUEST_PING = 4,
    DANTE_REQUEST_CHANNEL_SUBSCRIBE = 5,
    DANTE_REQUEST_CAPABILITY = 6,
    DANTE_REQUEST_ROUTING_UPDATE = 7,
    DANTE_REQUEST_CHANNEL_OPERATION = 8
};

/** A routing action queued on the processing thread to run a little later. */
enum QueltoDanteRoutingRequestType : juce::int32
{
    DANTE_ROUTING_QUERY_CAPABILITIES = 0,
    DANTE_ROUTING_OPEN_DEVICE = 1
};

/** Errors reported to the system error listeners. */
enum QueltoDanteErrorType : juce::int32
{
    DANTE_ERROR_FATAL = 1
};

/** A channel setting the control commands ask a device for. The values are the bits the device
    proxy marks pending while a request for the setting is out. */
enum QueltoDanteChannelSetting : juce::uint16
{
    DANTE_CHANNEL_NONE = 0,
    DANTE_CHANNEL_TX_LABEL = 0x0002,
    DANTE_CHANNEL_TX_ENABLE = 0x0004,
    DANTE_CHANNEL_TX_MUTE = 0x0008,
    DANTE_CHANNEL_RX_NAME = 0x0020,
    DANTE_CHANNEL_RX_MUTE = 0x0040,
    DANTE_CHANNEL_RX_CONNECTION = 0x0080
};

/** Why a request of a control command was not carried out. */
enum QueltoDanteRefusal : juce::int32
{
    DANTE_REFUSED_NOT_SENT = 0,    // refused before it left: by the stack, or the device is not known
    DANTE_REFUSED_BY_DEVICE = 1,   // the device answered with an error status
    DANTE_REFUSED_NO_ANSWER = 2,   // no result came before the request timed out
    DANTE_REFUSED_NO_CHANNEL = 3,  // the device reports no channel of that number
    DANTE_REFUSED_TABLE_FULL = 4,  // never sent: every request entry stayed taken, unanswered, too long
    DANTE_REFUSED_DEVICE_LEFT = 5  // the device left the network before it took the change
};

/** The bytes a Dante channel name or transmit label may take: the stack's field holds 31 bytes
    of UTF-8 and its terminating zero. */
constexpr int C_danteChannelNameBytes = 31;

/** The channel setting a routing request carries, so that its refusal can be told to the proxy
    that asked for it, whatever the device is named by then. It stays in the process: the device
    gets the same bytes. */
struct XDanteChannelRequest
{
    /** No proxy of a real ID asked (a placeholder's request: its refusal goes by the name). */
    static constexpr juce::int64 C_noProxyID = -1;

    juce::uint32 channel = 0;
    QueltoDanteChannelSetting setting = DANTE_CHANNEL_NONE;
    /** The real device ID of the proxy that asked, or C_noProxyID. */
    juce::int64 proxyID = C_noProxyID;

    bool XisSet() const noexcept { return setting != DANTE_CHANNEL_NONE; }
};

/** ConMon clock port and clock servo states, kept as the clocking status carries them. */
using QueltoDanteClockState = juce::int32;
using QueltoDanteClockServoState = juce::int32;

/** The servo state of a device nothing has been heard from ("NONE"). */
constexpr QueltoDanteClockServoState C_danteServoStateNone = 6;

/** Stores a differing value; true when it changed (every report compares before it stores). */
template <typename T, typename V>
bool XdanteStore (T& field, const V& value)
{
    if (field == (T) value)
        return false;

    field = (T) value;
    return true;
}
