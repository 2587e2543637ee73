#pragma once

#include "net/XSocketIO.h"
#include "net/protocols/XBrimcastelService.h"

#include <atomic>
#include <map>
#include <optional>
#include <vector>

/** The Brimcastel units that announce themselves on the network, heard on one UDP port of this
    PC (XBrimcastelAnnouncement): an announcement of the service type adds or refreshes the
    record of its instance from its sender, stamped with the time it was heard (the program's
    monotonic clock, XMonotonicClock::XnowMs: a step of the time of day neither drops a record
    nor keeps one); a record not heard for 5 s is dropped. A record's address is where its
    announcements came from (the address it announces is not used), and the records keep the
    order in which they were first heard: an announcer cannot put its instances first by the IDs
    it picks, nor fill the list from one address. An instance heard from two addresses has a
    record from each (the service tries both hosts): one announcing another's instance takes
    nothing from it.

    A sender has at most C_servicesPerSender records. A full list makes room for a record whose
    description names a unit (the service's own reading, XBrimcastelMessage::XunitOfDescription):
    first a record that names none gives its place (the least recently heard), whatever its
    sender holds; then a record whose unit the service tried at its host and that did not
    answer (XnoteUnitFailed; those in their pause first, then the least recently heard); then
    a record naming a unit that the discovery has read since it came, of a sender holding the
    most, the least recently heard. A newcomer naming a unit in its pause takes no place but
    those of records naming none or naming units in their pause. A record through which the
    service last reached its unit (XnoteUnitReached) keeps its place, and so does one the
    discovery has not read yet, unless its unit did not answer. A record that names no unit is
    taken only while there is room. The failed units are kept past their records, at most
    C_maximumFailedUnits (the one longest out of its pause goes first); a unit reached is no
    longer one. Refusals and replaced records are logged as repeated events (a line a second of
    each kind).

    The framework's own list of announced services reads the same datagrams with its unchecked
    text and XML readers, which read past their buffer on malformed bytes that anyone on the
    network may send; this list reads them with the checked reader. Its records are the
    framework's, so the service reads either alike. */
class XBrimcastelServiceList : public XBrimcastelServiceSource,
                               private juce::Thread
{
public:
    /** Binds the port on every interface and starts listening; a port that cannot be bound is
        logged and the list stays empty (XisListening). Port 0 binds any free port. */
    XBrimcastelServiceList (const juce::String& serviceType, int port);

    /** Stops listening and waits for the receive thread. */
    ~XBrimcastelServiceList() override;

    bool XisListening() const noexcept { return listening; }

    /** The port bound; -1 when not listening. */
    int XgetPort() const { return listening ? socket.getBoundPort() : -1; }

    /** A copy of the records; they count as read by the discovery from now on. */
    std::vector<juce::NetworkServiceDiscovery::Service> XgetServices() override;

    /** The record of this instance from this address keeps its place while it stays listed:
        the unit was reached through it (the unit's last such record only). Kept in memory. */
    void XnoteUnitReached (juce::uint64 unit, const juce::String& instanceID, const juce::IPAddress& address) override;

    /** The records naming the unit at this host give way first from now on (kept in memory). */
    void XnoteUnitFailed (juce::uint64 unit, const juce::String& host, juce::int64 notBeforeMs) override;

    /** One received datagram heard at the given time (milliseconds of the monotonic clock)
        from the sender's address (the receive loop's step); a refused one is logged with its
        sender. */
    void XhandleDatagram (const void* data, size_t size, juce::Time now, const juce::String& sender);

    /** Drops the records not heard since C_serviceTimeoutMs before now. */
    void XremoveTimedOutServices (juce::Time now);

    static constexpr int C_serviceTimeoutMs = 5000;
    /** Instances beyond this many are not recorded until others time out (a flood of made-up
        instances cannot grow the list without bound). */
    static constexpr size_t C_maximumServices = 256;
    /** Instances from one address beyond this many are not recorded until one of its own times
        out: a unit announces itself, a host of a few units a few. */
    static constexpr size_t C_servicesPerSender = 4;
    /** Units that did not answer, remembered past their records. */
    static constexpr size_t C_maximumFailedUnits = 4096;

    /** Announcements taken (recorded or refreshed) since the start. */
    juce::uint64 XgetAnnouncementsTaken() const noexcept { return taken.load(); }
    /** Announcements are a few hundred bytes; a longer datagram is cut here and then refused. */
    static constexpr int C_maximumDatagram = 4096;

private:
    void run() override;

    const juce::String serviceType;
    XDatagramSocket socket { false };
    bool listening = false;

    /** A record and what the list knows of it. */
    struct Entry
    {
        juce::NetworkServiceDiscovery::Service service;
        /** The unit its description names (0: none), and the host it names. */
        juce::uint64 unit = 0;
        juce::String host;
        /** When that unit's pause ends, if it did not answer there (what failed holds for it). */
        std::optional<juce::int64> failedUntil;
        /** The discovery has read the list since the record came. */
        bool read = false;
    };

    using Entries = std::vector<Entry>;

    /** The record that gives its place in a full list to a newcomer that names a unit or not,
        in its pause or not at the time given; entries.end() when none may go. */
    Entries::iterator xplaceFor (bool newcomerNamesUnit, bool newcomerPaused, juce::int64 nowMs);
    /** When the pause of the unit at the host ends, if it did not answer; none otherwise. */
    std::optional<juce::int64> xfailedUntil (juce::uint64 unit, const juce::String& host) const;
    /** Sets what the records naming the unit at the host keep of its failure. */
    void xmarkEntries (juce::uint64 unit, const juce::String& host, std::optional<juce::int64> until);
    /** Whether the service last reached the record's unit through it. */
    bool xreachedThrough (const Entry& entry) const;

    juce::CriticalSection listLock;
    /** In the order first heard. */
    Entries entries;
    /** How many records each sender holds. */
    std::map<juce::IPAddress, size_t> held;
    /** Each unit's record (instance, address) through which it was last reached. */
    std::map<juce::uint64, std::pair<juce::String, juce::IPAddress>> reached;
    /** The units that did not answer at a host, and the end of their pause. */
    std::map<std::pair<juce::uint64, juce::String>, juce::int64> failed;
    std::atomic<juce::uint64> taken { 0 };

    JUCE_DECLARE_NON_COPYABLE (XBrimcastelServiceList)
};
