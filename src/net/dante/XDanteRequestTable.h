#pragma once

#include "services/XMonotonicClock.h"
#include "net/dante/XDanteTypes.h"
#include "services/XLogger.h"

#include <array>
#include <deque>
#include <functional>
#include <vector>

class XDanteProcessDevice;

/** The outstanding requests of one side of the Dante integration (ConMon or routing): 100
    entries, each with the identifier the stack gave the request, its device record, the ticks
    left before it times out and its kind.

    Requests are paced at least 50 ms apart and need a free entry. Nothing here ever sleeps: a
    request that cannot be reserved at once waits in a first-in first-out list that the
    processing thread tries every cycle. Pacing only delays: however long the list, every
    request leaves in its turn. A request is dropped, with its caller's text, only when every
    entry stays taken and none is freed (no answer, no time-out) for 10 s while it is the next
    to go. Lives on the Dante processing thread. */
template <typename RequestID>
class XDanteRequestTable
{
public:
    static constexpr int C_size = 100;
    static constexpr juce::int64 C_pacingMs = 50;
    static constexpr juce::int64 C_giveUpMs = 10000;

    /** Makes the stack call of a reserved request; the index names its entry. */
    using Sender = std::function<void (int index)>;

    struct Expired
    {
        XDanteProcessDevice* record;
        QueltoDanteRequestType type;
        RequestID id;
        XDanteChannelRequest request;
    };

    /** notFoundText starts the line logged when a result names no entry. */
    explicit XDanteRequestTable (const char* notFoundText) : notFound (notFoundText)
    {
        ids.fill (RequestID {});
        records.fill (nullptr);
        timeOuts.fill (-1);
        types.fill (DANTE_REQUEST_NONE);
    }

    /** Reserves an entry and calls send now when nothing waits, the pacing slot has come and
        an entry is free; otherwise the request waits. A waiting request that the full table
        keeps out for 10 s without freeing an entry is dropped: failText is logged and
        onDropped (when given) runs. A follow-up of a request being sent goes to the front, so
        that it leaves right after. The channel setting is the change a waiting request carries
        out: told when the request is purged with its device. */
    void XsubmitRequest (XDanteProcessDevice* record, QueltoDanteRequestType type, int ticks, Sender send, const juce::String& failText,
                         std::function<void()> onDropped = {}, bool atFront = false, XDanteChannelRequest request = {}, juce::uint16 query = 0)
    {
        Waiting item { record, type, ticks, std::move (send), failText, std::move (onDropped), XMonotonicClock::XnowMs(), request, query, ++submitted };

        if (waiting.empty())
        {
            const int index = xreserve (record, type, ticks);

            if (index >= 0)
            {
                xassign (index, item);
                item.send (index);
                return;
            }
        }

        if (atFront)
            waiting.push_front (std::move (item));
        else
            waiting.push_back (std::move (item));
    }

    /** One pass of the processing thread: drops what a full table kept out too long and sends
        what can go. */
    void XprocessWaiting()
    {
        while (! waiting.empty())
        {
            if (xheadGivenUp())
            {
                Waiting dropped = std::move (waiting.front());
                waiting.pop_front();
                XLogger::Xlog (XLOG_ERROR, dropped.failText);

                if (dropped.onDropped)
                    dropped.onDropped();

                continue;
            }

            Waiting& head = waiting.front();
            const int index = xreserve (head.record, head.type, head.ticks);

            if (index < 0)
                return;

            Waiting ready = std::move (head);
            waiting.pop_front();
            xassign (index, ready);
            ready.send (index);
        }
    }

    /** When the head of the waiting list can next be tried (its pacing slot, or its give-up
        time when no entry is free); -1 when nothing waits. */
    juce::int64 XnextWaitingDueMs() const
    {
        if (waiting.empty())
            return -1;

        return xfindFreeEntry() >= 0 ? lastRequestTime + C_pacingMs : xgiveUpTime();
    }

    /** Whether a request made now would be sent at once. */
    bool XcanReserveNow() const
    {
        return waiting.empty() && xpacingSlotDue() && xfindFreeEntry() >= 0;
    }

    /** Reserves an entry now when the pacing slot has come and one is free; -1 otherwise. */
    int xreserve (XDanteProcessDevice* record, QueltoDanteRequestType type, int ticks)
    {
        if (! xpacingSlotDue())
            return -1;

        const int index = xfindFreeEntry();

        if (index < 0)
            return -1;

        if (index == requestCount)
            ++requestCount;

        records[(size_t) index] = record;
        types[(size_t) index] = type;
        timeOuts[(size_t) index] = ticks;
        ids[(size_t) index] = RequestID {};
        requests[(size_t) index] = {};
        queries[(size_t) index] = 0;
        sequences[(size_t) index] = 0;
        lastRequestTime = XMonotonicClock::XnowMs();
        return index;
    }

    /** The slot in which the stack stores the identifier of the request of an entry. */
    RequestID* XidSlot (int index) { return &ids[(size_t) index]; }
    RequestID XgetID (int index) const { return ids[(size_t) index]; }
    XDanteProcessDevice* XgetRecord (int index) const { return records[(size_t) index]; }
    QueltoDanteRequestType XgetType (int index) const { return types[(size_t) index]; }

    /** The channel setting an entry's request asks for (none by default): told when the request
        is refused by the device or times out. */
    void XsetChannelRequest (int index, XDanteChannelRequest request) { requests[(size_t) index] = request; }
    XDanteChannelRequest XgetChannelRequest (int index) const { return requests[(size_t) index]; }

    /** Frees an entry whose request was not made after all. */
    void XreleaseEntry (int index)
    {
        xfree ((size_t) index);

        if (index == requestCount - 1)
            --requestCount;
    }

    /** Frees the entry of a request whose result arrived. False (logged) when no entry holds
        the identifier; record then stays untouched. */
    bool xclearOutstandingRequest (RequestID id, XDanteProcessDevice*& record, XDanteChannelRequest* request = nullptr)
    {
        const int limit = juce::jmin (requestCount, C_size);

        for (int i = 0; i < limit; ++i)
        {
            if (ids[(size_t) i] == id && id != RequestID {})
            {
                record = records[(size_t) i];

                if (request != nullptr)
                    *request = requests[(size_t) i];

                XreleaseEntry (i);
                return true;
            }
        }

        XLogger::Xlog (XLOG_ERROR, notFound + "0x" + juce::String::toHexString ((juce::pointer_sized_int) id));
        return false;
    }

    /** One tick: every request in use counts down; those already at 0 expire and are freed.
        The expired ones in table order. */
    std::vector<Expired> xcheckRequestTimeOuts()
    {
        std::vector<Expired> expired;
        int highestInUse = -1;

        for (int i = 0; i < juce::jmin (requestCount, C_size); ++i)
        {
            const auto n = (size_t) i;

            if (types[n] != DANTE_REQUEST_NONE && timeOuts[n] >= 0)
            {
                if (timeOuts[n] == 0)
                {
                    expired.push_back ({ records[n], types[n], ids[n], requests[n] });
                    xfree (n);
                    continue;
                }

                --timeOuts[n];
            }

            if (types[n] != DANTE_REQUEST_NONE)
                highestInUse = i;
        }

        requestCount = highestInUse + 1;
        return expired;
    }

    /** Forgets the record everywhere: its entries are freed and its waiting requests are
        dropped without being sent (no fallback runs). The channel settings they carried, the
        entries' first (in table order), then the waiting ones' (in their order): each a change
        the device never confirmed, for the caller to tell. */
    std::vector<XDanteChannelRequest> xclearDeviceRequests (XDanteProcessDevice* record)
    {
        std::vector<XDanteChannelRequest> unconfirmed;

        if (record == nullptr)
            return unconfirmed;

        int highestKept = -1;

        for (int i = 0; i < juce::jmin (requestCount, C_size); ++i)
        {
            const auto n = (size_t) i;

            if (types[n] != DANTE_REQUEST_NONE && records[n] == record)
            {
                if (requests[n].XisSet())
                    unconfirmed.push_back (requests[n]);

                xfree (n);
            }
            else if (types[n] != DANTE_REQUEST_NONE)
            {
                highestKept = i;
            }
        }

        requestCount = highestKept + 1;

        for (auto it = waiting.begin(); it != waiting.end();)
        {
            if (it->record != record)
            {
                ++it;
                continue;
            }

            if (it->request.XisSet())
                unconfirmed.push_back (it->request);

            it = waiting.erase (it);
        }

        return unconfirmed;
    }

    int XgetRequestCount() const noexcept { return requestCount; }
    int XgetWaitingCount() const noexcept { return (int) waiting.size(); }

    /** How many of the record's requests carrying the query (a ConMon query type given at
        submission) wait or are out. */
    int XcountQuery (const XDanteProcessDevice* record, juce::uint16 query) const
    {
        int count = 0;

        for (int i = 0; i < juce::jmin (requestCount, C_size); ++i)
            if (types[(size_t) i] != DANTE_REQUEST_NONE && records[(size_t) i] == record && queries[(size_t) i] == query)
                ++count;

        for (const auto& item : waiting)
            if (item.record == record && item.query == query)
                ++count;

        return count;
    }

    /** The mark of the requests submitted so far: those submitted later are after it. */
    juce::uint64 XsubmittedMark() const noexcept { return submitted; }

    /** Whether a request of the record submitted up to the mark still waits or is out. */
    bool XholdsUpTo (const XDanteProcessDevice* record, juce::uint64 mark) const
    {
        for (int i = 0; i < juce::jmin (requestCount, C_size); ++i)
            if (types[(size_t) i] != DANTE_REQUEST_NONE && records[(size_t) i] == record && sequences[(size_t) i] <= mark)
                return true;

        for (const auto& item : waiting)
            if (item.record == record && item.sequence <= mark)
                return true;

        return false;
    }

    /** Whether a waiting request belongs to the record. */
    bool XisWaiting (const XDanteProcessDevice* record) const
    {
        for (const auto& item : waiting)
            if (item.record == record)
                return true;

        return false;
    }

private:
    struct Waiting
    {
        XDanteProcessDevice* record;
        QueltoDanteRequestType type;
        int ticks;
        Sender send;
        juce::String failText;
        std::function<void()> onDropped;
        juce::int64 submittedMs;
        XDanteChannelRequest request;
        juce::uint16 query;
        juce::uint64 sequence;
    };

    /** What an entry keeps of the request it was reserved for. */
    void xassign (int index, const Waiting& item)
    {
        queries[(size_t) index] = item.query;
        sequences[(size_t) index] = item.sequence;
    }

    bool xpacingSlotDue() const { return XMonotonicClock::XnowMs() >= lastRequestTime + C_pacingMs || lastRequestTime == 0; }

    /** When the head is given up if the table stays full: 10 s after it came to wait or after an
        entry was last freed, whichever is later. */
    juce::int64 xgiveUpTime() const { return juce::jmax (waiting.front().submittedMs, lastFreedTime) + C_giveUpMs; }

    /** Whether the head of the waiting list is given up: every entry taken, none freed for 10 s. */
    bool xheadGivenUp() const { return xfindFreeEntry() < 0 && XMonotonicClock::XnowMs() >= xgiveUpTime(); }

    /** The entry a reservation takes: the next never-used one while fewer than 100 were counted,
        else the first free one. */
    int xfindFreeEntry() const
    {
        if (requestCount < C_size)
            return requestCount;

        for (int i = 0; i < C_size; ++i)
            if (ids[(size_t) i] == RequestID {} && types[(size_t) i] == DANTE_REQUEST_NONE)
                return i;

        return -1;
    }

    void xfree (size_t n)
    {
        if (types[n] != DANTE_REQUEST_NONE)
            lastFreedTime = XMonotonicClock::XnowMs();

        ids[n] = RequestID {};
        records[n] = nullptr;
        timeOuts[n] = -1;
        types[n] = DANTE_REQUEST_NONE;
        requests[n] = {};
        queries[n] = 0;
        sequences[n] = 0;
    }

    const juce::String notFound;
    std::array<RequestID, C_size> ids;
    std::array<XDanteProcessDevice*, C_size> records;
    std::array<juce::int32, C_size> timeOuts;
    std::array<QueltoDanteRequestType, C_size> types;
    std::array<XDanteChannelRequest, C_size> requests {};
    std::array<juce::uint16, C_size> queries {};
    /** The order of submission of each entry's request (from 1). */
    std::array<juce::uint64, C_size> sequences {};
    juce::uint64 submitted = 0;
    int requestCount = 0;
    juce::int64 lastRequestTime = 0;
    /** When an entry in use was last freed (an answer, a time-out, a release or a purge). */
    juce::int64 lastFreedTime = 0;
    std::deque<Waiting> waiting;

    JUCE_DECLARE_NON_COPYABLE (XDanteRequestTable)
};
