/*
 * Keeps the last reported state of one Dante device and announces differences as action messages.
 * A report either goes into the identity record, written under the state lock, or into the proxy's
 * own fields, and an event goes out once the new value is stored, so that a reader of the event
 * finds it. Channel reports share one path that also settles requests still pending, and a refused
 * request takes the reverse path back to the device's own value. The channel tables are sized from
 * the identity's counts, so they are fitted before a channel index is checked. Link reports decide
 * whether the whole device counts as online.
 */
#include "net/dante/XDanteDeviceProxy.h"

#include "dante/conmon/vivavazo_messages/conmon_vivavazo.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteRefusals.h"
#include "services/XLogger.h"

#include <cstring>

const juce::String XDanteDeviceProxy::C_defaultDanteDeviceImageName ("device_dante_png");

namespace
{
    /** Stores a 32-bit IPv4 value into a 4-byte field, least significant byte first. */
    bool xstoreAddress (unsigned char (&field)[4], juce::uint32 value)
    {
        // Answers whether any of the four bytes differed, which the callers use to decide on an
        // event. The value 0x0100A8C0 is stored as C0 A8 00 01, that is 192.168.0.1.
        bool changed = false;

        // The store stands left of the || on purpose: with the operands swapped, the first changed
        // byte would short-circuit the rest and leave the later bytes old.
        for (int k = 0; k < 4; ++k)
            changed = XdanteStore (field[k], (unsigned char) (value >> (8 * k))) || changed;

        return changed;
    }

    void xlogNumber (const char* text, int n, const char* tail = "")
    {
        XLogger::Xlog (XLOG_ERROR, juce::String (text) + juce::String (n) + tail);
    }

    // The getters that return a reference need an object that outlives the call when the channel
    // number is not valid; this one lives as long as the program.
    const juce::String C_noText;
}

XDanteDeviceProxy::XDanteDeviceProxy (XDeviceID* identity) : XDeviceProxy (identity)
{
    // The base class already holds the identity here, so the tables have their size before the
    // first report arrives.
    XfitChannelTables();
}

// Cheap enough to run before every channel access, because it returns at once while the sizes fit.
// Without a Dante identity both counts are 0 and the tables are fitted to no channels.
void XDanteDeviceProxy::XfitChannelTables()
{
    int inputs = 0, outputs = 0;

    {
        // Only the counts are read under the lock; the tables belong to the proxy and are resized
        // after it is released.
        const juce::ScopedLock lock (XgetStateLock());

        if (auto* id = xdante())
        {
            inputs = XdanteChannelsKept ((int) id->danteNumOfInput);
            outputs = XdanteChannelsKept ((int) id->danteNumOfOutput);
        }
    }

    // The two name tables stand for all tables of their side. That holds only while each side's
    // tables are resized together below, so a new channel table has to be added there as well.
    // With 16 inputs and 8 outputs the sizes expected are 8, 16 and 16.
    if (transmitChannelNames.size() == outputs && receiveChannelNames.size() == inputs && channelPendingChanges.size() == juce::jmax (inputs, outputs))
        return;

    // The tables are grouped by element type, since one braced list can hold only pointers of one
    // type.
    for (auto* table : { &transmitChannelNames, &transmitChannelLabels, &reportedTransmitChannelLabels })
        table->XresizeTo (outputs);

    for (auto* table : { &transmitChannelMuteStates, &transmitChannelEnableStates, &reportedTransmitChannelEnableStates, &reportedTransmitChannelMuteStates })
        table->XresizeTo (outputs);

    transmitChannelSamplingRates.XresizeTo (outputs);

    for (auto* table : { &receiveChannelNames, &receiveConnectionNames, &reportedReceiveChannelNames, &reportedReceiveConnectionNames })
        table->XresizeTo (inputs);

    for (auto* table : { &receiveChannelMuteStates, &reportedReceiveChannelMuteStates })
        table->XresizeTo (inputs);

    receiveChannelSamplingRates.XresizeTo (inputs);
    // Both sides share this table, so it needs the longer length: input 12 of a device with 16
    // inputs and 8 outputs has its pending bits here too. Transmit and receive requests for the
    // same number are told apart by their bits.
    channelPendingChanges.XresizeTo (juce::jmax (inputs, outputs));
}

XDanteDeviceProxy::~XDanteDeviceProxy() = default;

XDanteDeviceID* XDanteDeviceProxy::xdante() const
{
    // Null both when there is no identity and when the identity is of another kind, so a caller
    // has to test the result before using it. Code that reads or writes the record's fields
    // through it generally holds the state lock.
    return dynamic_cast<XDanteDeviceID*> (XgetDeviceIDObject());
}

//==============================================================================
bool XDanteDeviceProxy::XsetProxyOnlineStatus (bool online)
{
    // Link reports call this each time, changed or not; the early return keeps repeated reports
    // from sending the event again.
    if (online == XgetProxyOnlineStatus())
        return false;

    // The base stores the state first, so whoever handles the event and the timer registration
    // that follows both see the new value.
    XDeviceProxy::XsetProxyOnlineStatus (online);
    XsendAction (C_proxyActionDanteOnline);
    // Registered with the network tick while online: the tick sends the statistics queries.
    xfollowOnlineStateWithTimer();
    return true;
}

std::optional<XMacAddressBytes> XDanteDeviceProxy::XgetDeviceMacAddress()
{
    const juce::ScopedLock lock (XgetStateLock());

    if (auto* id = xdante())
    {
        XMacAddressBytes mac {};
        // Interface 0 speaks for the device in this getter and in the address and DHCP getters
        // below; the second interface is reached through the getters that take a number. The bytes
        // are copied, so the result stays valid after the lock is released.
        std::memcpy (mac.data(), id->danteMac[0], 6);
        return mac;
    }

    return std::nullopt;
}

std::optional<XIPv4AddressBytes> XDanteDeviceProxy::XgetDeviceIPAddress()
{
    const juce::ScopedLock lock (XgetStateLock());

    if (auto* id = xdante())
    {
        XIPv4AddressBytes address {};
        std::memcpy (address.data(), id->danteIP[0], 4);
        return address;
    }

    return std::nullopt;
}

bool XDanteDeviceProxy::XgetDeviceDHCPEnableFlag()
{
    const juce::ScopedLock lock (XgetStateLock());
    auto* id = xdante();
    return id != nullptr && id->danteDhcp[0];
}

int XDanteDeviceProxy::XgetNumIOPoints (juce::int32 ioType, juce::int32 ioBehavior)
{
    // Input and output counts exist for ioType 2 alone. Behaviour 0 gives the inputs and 1 the
    // outputs; other combinations answer 0.
    if (ioType != 2)
        return 0;

    if (ioBehavior == 0)
        return XgetDanteNumOfInput();

    return ioBehavior == 1 ? XgetDanteNumOfOutput() : 0;
}

void XDanteDeviceProxy::XtimerCallback()
{
    // The tick does nothing unless the device is online and the statistics were asked for through
    // XenableDanteIfstatPeriodicQuery.
    if (! XgetProxyOnlineStatus() || ! ifstatPeriodicQuery)
        return;

    // The name is copied out so that the query is sent without holding the lock. The optional
    // keeps a missing identity apart from a device whose name is empty.
    const auto name = [this]
    {
        const juce::ScopedLock lock (XgetStateLock());
        auto* id = XgetDeviceIDObject();
        return id != nullptr ? std::optional<juce::String> (id->deviceName) : std::nullopt;
    }();

    if (! name.has_value())
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteDeviceProxy->XsendDeviceIfstatQuery: Error getting Dante Device name.");
        return;
    }

    XDanteBase::XgetInstance().XsendDeviceIfstatQuery (*name);
}

//==============================================================================
int XDanteDeviceProxy::XgetDanteNumOfInterface()
{
    const juce::ScopedLock lock (XgetStateLock());
    auto* id = xdante();
    return id != nullptr ? id->danteNumOfInterface : 0;
}

int XDanteDeviceProxy::XgetDanteNumOfInput()
{
    const juce::ScopedLock lock (XgetStateLock());
    auto* id = xdante();
    return id != nullptr ? id->danteNumOfInput : 0;
}

int XDanteDeviceProxy::XgetDanteNumOfOutput()
{
    const juce::ScopedLock lock (XgetStateLock());
    auto* id = xdante();
    return id != nullptr ? id->danteNumOfOutput : 0;
}

// Checks against the fixed range 0 to 1 and not against the interfaces the device has, so
// interface 1 of a device with a single interface passes here and reads whatever is stored for it.
// The reports use the stricter xacceptInterface.
bool XDanteDeviceProxy::xvalidInterfaceGetter (int n, const char* text) const
{
    if (n == 0 || n == 1)
        return true;

    xlogNumber (text, n);
    return false;
}

juce::uint32 XDanteDeviceProxy::XgetDanteInterfaceSpeed (int n)
{
    return xvalidInterfaceGetter (n, "XDanteDeviceProxy->XgetDanteInterfaceSpeed: Invalid interface Number ") ? interfaceSpeed[(size_t) n] : 0;
}

const unsigned char* XDanteDeviceProxy::XgetDanteDeviceIp (int n)
{
    if (! xvalidInterfaceGetter (n, "XDanteDeviceProxy->XgetDanteDeviceIp: Invalid interface Number "))
        return nullptr;

    auto* id = xdante();
    return id != nullptr ? id->XgetDanteDeviceIP (n) : nullptr;
}

const unsigned char* XDanteDeviceProxy::XgetDanteDeviceSubnetMask (int n)
{
    if (! xvalidInterfaceGetter (n, "XDanteDeviceProxy->XgetDanteDeviceSubnetMask: Invalid interface Number "))
        return nullptr;

    auto* id = xdante();
    // Points into the identity record and is not a copy: a later XdeviceInterfaceDetailUpdate for
    // this interface changes the bytes it shows, and it is valid only as long as the record. The
    // four bytes lie in the order xstoreAddress wrote them.
    return id != nullptr ? id->danteSubnet[n] : nullptr;
}

const unsigned char* XDanteDeviceProxy::XgetDanteDeviceGateway (int n)
{
    if (! xvalidInterfaceGetter (n, "XDanteDeviceProxy->XgetDanteDeviceGateway: Invalid interface Number "))
        return nullptr;

    auto* id = xdante();
    return id != nullptr ? id->danteGatewayAddress[n] : nullptr;
}

bool XDanteDeviceProxy::XgetDanteDeviceDHCP (int n)
{
    if (! xvalidInterfaceGetter (n, "XDanteDeviceProxy->XgetDanteDeviceDHCP: Invalid interface Number "))
        return false;

    auto* id = xdante();
    return id != nullptr && id->danteDhcp[n];
}

const unsigned char* XDanteDeviceProxy::XgetDanteDeviceMac (int n)
{
    if (! xvalidInterfaceGetter (n, "XDanteDeviceProxy->XgetDanteDeviceMac: Invalid interface Number "))
        return nullptr;

    auto* id = xdante();
    return id != nullptr ? id->XgetDanteDeviceMac (n) : nullptr;
}

// The gate for reading and writing a single channel. A true answer means that n fits the tables of
// the chosen side, and the shared pending table as well because that has the longer length.
bool XDanteDeviceProxy::xvalidChannel (int n, bool transmit, const char* text)
{
    // Fitting comes before the test, otherwise a channel gained by a new count in the identity
    // would still be turned away by the old table size.
    XfitChannelTables();
    const bool valid = (transmit ? transmitChannelNames : receiveChannelNames).XhasChannel (n);

    if (! valid)
        xlogNumber (text, n);

    return valid;
}

const juce::String& XDanteDeviceProxy::XgetDanteTransmitChannelName (int n)
{
    return xvalidChannel (n, true, "XDanteDeviceProxy->XgetDanteTransmitChannelName: Invalid Output Channel Number ") ? transmitChannelNames[(size_t) n] : C_noText;
}

const juce::String& XDanteDeviceProxy::XgetDanteTransmitChannelLabel (int n)
{
    return xvalidChannel (n, true, "XDanteDeviceProxy->XgetDanteTransmitChannelLabel: Invalid Output Channel Number ") ? transmitChannelLabels[(size_t) n] : C_noText;
}

int XDanteDeviceProxy::XgetDanteTransmitChannelSamplingRate (int n)
{
    return xvalidChannel (n, true, "XDanteDeviceProxy->XgetDanteTransmitChannelSamplingRate: Invalid Output Channel Number ") ? transmitChannelSamplingRates[(size_t) n] : 0;
}

bool XDanteDeviceProxy::XgetDanteTransmitChannelMuteState (int n)
{
    // An unknown channel reads as muted, and as not enabled in the getter below, so a bad number
    // never looks like a channel that passes audio.
    return xvalidChannel (n, true, "XDanteDeviceProxy->XgetDanteTransmitChannelMuteState: Invalid Output Channel Number ") ? transmitChannelMuteStates[(size_t) n] : true;
}

bool XDanteDeviceProxy::XgetDanteTransmitChannelEnableState (int n)
{
    return xvalidChannel (n, true, "XDanteDeviceProxy->XgetDanteTransmitChannelEnableState: Invalid Output Channel Number ") && transmitChannelEnableStates[(size_t) n];
}

const juce::String& XDanteDeviceProxy::XgetDanteReceiveChannelName (int n)
{
    return xvalidChannel (n, false, "XDanteDeviceProxy->XgetDanteReceiveChannelName: Invalid Input Channel Number ") ? receiveChannelNames[(size_t) n] : C_noText;
}

int XDanteDeviceProxy::XgetDanteReceiveChannelSamplingRate (int n)
{
    return xvalidChannel (n, false, "XDanteDeviceProxy->XgetDanteReceiveChannelSamplingRate: Invalid Input Channel Number ") ? receiveChannelSamplingRates[(size_t) n] : 0;
}

bool XDanteDeviceProxy::XgetDanteReceiveChannelMuteState (int n)
{
    return xvalidChannel (n, false, "XDanteDeviceProxy->XgetDanteReceiveChannelMuteState: Invalid Input Channel Number ") ? receiveChannelMuteStates[(size_t) n] : true;
}

const juce::String& XDanteDeviceProxy::XgetDanteReceiveConnectionName (int n)
{
    return xvalidChannel (n, false, "XDanteDeviceProxy->XgetDanteReceiveConnectionName: Invalid Input Channel Number ") ? receiveConnectionNames[(size_t) n] : C_noText;
}

//==============================================================================
void XDanteDeviceProxy::XdeviceIdentityUpdate (const juce::String& name, const juce::String& manufacturerName, juce::uint64 manufacturerID,
                                               const juce::String& modelName, juce::uint64 modelID, const juce::String& modelVersion)
{
    bool changed = false;

    {
        // The lock covers only the writes to the identity; the event is sent after this block has
        // released it.
        const juce::ScopedLock lock (XgetStateLock());
        auto* id = xdante();

        if (id == nullptr)
            return;

        // Each store comes before the || so that it runs even when an earlier field has changed
        // already. One event then covers all six fields, and a report that repeats the known
        // values sends none.
        changed = XdanteStore (id->deviceName, name);
        changed = XdanteStore (id->danteVendor, manufacturerName) || changed;
        changed = XdanteStore (id->danteManufacturerID, manufacturerID) || changed;
        changed = XdanteStore (id->danteProductType, modelName) || changed;
        changed = XdanteStore (id->danteModelID, modelID) || changed;
        changed = XdanteStore (id->danteProductVersion, modelVersion) || changed;
    }

    if (changed)
        XsendAction (C_proxyActionDanteIdentity);
}

void XDanteDeviceProxy::XdeviceInterfaceUpdateHandler (int numInterfaces, int n, const juce::uint8* mac, juce::uint32 address)
{
    // The kind is noted before any check, so it records that such a report came in, not that it
    // changed something.
    reportedKinds |= C_reportedInterfaces;

    // The stored count never exceeds the length of the per-interface arrays after this, which the
    // loops and index checks over interfaces build on.
    if (numInterfaces > MAX_DANTE_INTERFACES)
    {
        xlogNumber ("XDanteDeviceProxy->XdeviceInterfaceUpdateHandler: max interface too large : ", numInterfaces);
        numInterfaces = MAX_DANTE_INTERFACES;
    }

    bool changed = false;

    {
        const juce::ScopedLock lock (XgetStateLock());
        auto* id = xdante();

        if (id == nullptr)
            return;

        changed = XdanteStore (id->danteNumOfInterface, numInterfaces);

        if (n != 0 && n != 1)
        {
            xlogNumber ("XDanteDeviceProxy->XdeviceInterfaceUpdateHandler: trying to set interface number : ", n, ". Aborted!");
            return;
        }

        // A null mac means the report carries none, and the stored one stays. The comparison keeps
        // a repeated address from counting as a change.
        if (mac != nullptr && std::memcmp (id->danteMac[n], mac, 6) != 0)
        {
            std::memcpy (id->danteMac[n], mac, 6);
            changed = true;
        }

        changed = xstoreAddress (id->danteIP[n], address) || changed;
    }

    if (changed)
    {
        // Two events, because the addresses are part of both the interface list and the device
        // details.
        XsendAction (C_proxyActionDanteInterfaces);
        XsendAction (C_proxyActionDanteDetails);
    }
}

// Reads the identity without locking, so the caller holds the state lock. While the stored
// interface count is 0 every number is refused, which means a count has to be stored before link,
// detail, clock or statistics reports for an interface can take effect. With a count of 1,
// interface 0 passes and 1 is logged and dropped.
bool XDanteDeviceProxy::xacceptInterface (int n, const char* text)
{
    auto* id = xdante();

    if (id != nullptr && n >= 0 && n <= 1 && n < id->danteNumOfInterface)
        return true;

    xlogNumber (text, n, ". Aborted!");
    return false;
}

void XDanteDeviceProxy::XdeviceInterfaceOnlineStatusUpdateHandler (int n, bool online, juce::uint32 linkSpeed)
{
    reportedKinds |= C_reportedLinks;

    int interfaces = 0;

    {
        const juce::ScopedLock lock (XgetStateLock());

        // Tested apart from the interface check so that a proxy without a Dante identity returns
        // silently, where xacceptInterface would log a bad interface number.
        if (xdante() == nullptr)
            return;

        if (! xacceptInterface (n, "XDanteDeviceProxy->XdeviceInterfaceOnlineStatusUpdateHandler: trying to set non-exists interface number : "))
            return;

        // The count is taken along for the loop below, which runs after the lock is released; the
        // limit keeps that loop inside the arrays.
        interfaces = juce::jmin (xdante()->danteNumOfInterface, MAX_DANTE_INTERFACES);
    }

    const auto i = (size_t) n;
    bool changed = XdanteStore (interfaceOnline[i], online);
    changed = XdanteStore (interfaceSpeed[i], linkSpeed) || changed;

    if (changed)
        XsendAction (C_proxyActionDanteLink);

    // The device is online while at least one of its interfaces is. With two interfaces, losing
    // interface 0 while 1 still has its link leaves the device online; it goes offline when the
    // second link is lost too. This reads the array after the new state was stored above.
    bool deviceOnline = false;

    for (int k = 0; k < interfaces; ++k)
        deviceOnline = deviceOnline || interfaceOnline[(size_t) k];

    // Link state and speed are already stored and announced here, so a handler of the online event
    // can read them. The online call ignores an unchanged state; the ready status is set with
    // every accepted report.
    XsetProxyOnlineStatus (deviceOnline);
    XsetProxyReadyStatus (deviceOnline ? 1 : 0);
}

void XDanteDeviceProxy::XdeviceInterfaceDetailUpdate (int n, juce::uint32 subnet, juce::uint32 gateway, juce::uint32 dns, bool dhcp)
{
    reportedKinds |= C_reportedInterfaceDetails;

    bool changed = false;

    {
        const juce::ScopedLock lock (XgetStateLock());
        auto* id = xdante();

        if (id == nullptr || ! xacceptInterface (n, "XDanteDeviceProxy->XdeviceInterfaceDetailUpdate: trying to set non-exists interface number : "))
            return;

        // Same pattern as the identity update: the store comes first in each line, so all four
        // settings are written whichever of them changed.
        changed = xstoreAddress (id->danteSubnet[n], subnet);
        changed = xstoreAddress (id->danteGatewayAddress[n], gateway) || changed;
        changed = xstoreAddress (id->danteDnsServer[n], dns) || changed;
        changed = XdanteStore (id->danteDhcp[n], dhcp) || changed;
    }

    if (changed)
        XsendAction (C_proxyActionDanteDetails);
}

// The callback returns whether it changed something. It runs while the state lock is held, so it
// should do no more than write the record; the event follows after the release.
void XDanteDeviceProxy::xstoreDetails (const std::function<bool (XDanteDeviceID&)>& store)
{
    bool changed = false;

    {
        const juce::ScopedLock lock (XgetStateLock());
        auto* id = xdante();

        if (id == nullptr)
            return;

        changed = store (*id);
    }

    if (changed)
        XsendAction (C_proxyActionDanteDetails);
}

void XDanteDeviceProxy::XdeviceVersionUpdate (const juce::String& danteModelName, const juce::String& softwareVersion,
                                              const juce::String& firmwareVersion, juce::uint32 capabilityMask)
{
    reportedKinds |= C_reportedVersions;

    // Capturing by reference is fine here, since the callback runs before xstoreDetails returns
    // and is not kept.
    xstoreDetails ([&] (XDanteDeviceID& id)
    {
        bool changed = XdanteStore (id.danteModelName, danteModelName);
        changed = XdanteStore (id.danteSWVersion, softwareVersion) || changed;
        changed = XdanteStore (id.danteFWVersion, firmwareVersion) || changed;
        return XdanteStore (id.danteCapability, capabilityMask) || changed;
    });
}

void XDanteDeviceProxy::XdeviceSamplingRateUpdate (juce::uint64 rate, const juce::Array<juce::uint64>& available)
{
    reportedKinds |= C_reportedRate;

    xstoreDetails ([&] (XDanteDeviceID& id)
    {
        // The list goes in before the rate is compared, so a reader of the details event finds the
        // new rate together with the rates to choose from. The encoding update below works the
        // same way.
        id.XsetDanteDeviceAvailableSRate (available);
        return XdanteStore (id.danteSRate, rate);
    });
}

void XDanteDeviceProxy::XdeviceEncodingUpdate (juce::uint64 encoding, const juce::Array<juce::uint64>& available)
{
    reportedKinds |= C_reportedEncoding;

    xstoreDetails ([&] (XDanteDeviceID& id)
    {
        id.XsetDanteDeviceAvailableEnc (available);
        return XdanteStore (id.danteEnc, encoding);
    });
}

void XDanteDeviceProxy::XdeviceClockingDetailUpdate (QueltoDanteClockServoState servo, bool preferredMaster, int drift, int maxDrift,
                                                     juce::uint16 capabilities)
{
    reportedKinds |= C_reportedClocking;

    bool changed = false;

    {
        const juce::ScopedLock lock (XgetStateLock());
        auto* id = xdante();

        if (id == nullptr)
            return;

        // State and text are set together so they cannot drift apart. The text stays empty until a
        // state other than C_danteServoStateNone arrives, because that is the value the field
        // starts with.
        if (servo != deviceClockServoState)
        {
            deviceClockServoState = servo;
            deviceClockServoStateName = conmon_vivavazo_servo_state_string ((juce::uint16) servo);
            changed = true;
        }

        changed = XdanteStore (id->danteClockPreferredMaster, preferredMaster) || changed;
    }

    // These are the proxy's own fields, not part of the identity record, and are written outside
    // its lock; they rely on reports being applied on the message thread.
    changed = XdanteStore (deviceClockDrift, drift) || changed;
    changed = XdanteStore (deviceClockMaxDrift, maxDrift) || changed;
    changed = XdanteStore (deviceClockCapabilityFlag, capabilities) || changed;

    if (changed)
        XsendAction (C_proxyActionDanteClocking);
}

void XDanteDeviceProxy::XdeviceClockingStateUpdate (int n, QueltoDanteClockState state)
{
    reportedKinds |= C_reportedClockStates;

    {
        const juce::ScopedLock lock (XgetStateLock());

        if (xdante() == nullptr || ! xacceptInterface (n, "XDanteDeviceProxy->XdeviceClockingStateUpdate: trying to set non-exists interface number : "))
            return;
    }

    // An unchanged state returns before the text is looked up. State and text of an interface are
    // replaced as a pair, then announced.
    if (deviceClockStates[(size_t) n] == state)
        return;

    deviceClockStates[(size_t) n] = state;
    deviceClockStateNames[(size_t) n] = conmon_vivavazo_port_state_string ((juce::uint16) state);
    XsendAction (C_proxyActionDanteClocking);
}

void XDanteDeviceProxy::XdeviceIfstatUpdate (int n, juce::uint64 transmit, juce::uint64 receive, juce::uint16 flags)
{
    reportedKinds |= C_reportedIfstats;

    {
        const juce::ScopedLock lock (XgetStateLock());

        if (xdante() == nullptr || ! xacceptInterface (n, "XDanteDeviceProxy->XdeviceIfstatUpdate: trying to set non-exists interface number : "))
            return;
    }

    const auto i = (size_t) n;
    // Each 64-bit counter carries two values: the upper half is the utilisation, the lower half
    // the errors. A transmit value of 0x0000000500000002 stores 5 in interfaceTxUtil and 2 in
    // interfaceTxError.
    bool changed = XdanteStore (interfaceTxUtil[i], (juce::uint32) (transmit >> 32));
    changed = XdanteStore (interfaceTxError[i], (juce::uint32) transmit) || changed;
    changed = XdanteStore (interfaceRxUtil[i], (juce::uint32) (receive >> 32)) || changed;
    changed = XdanteStore (interfaceRxError[i], (juce::uint32) receive) || changed;
    changed = XdanteStore (interfaceFlags[i], flags) || changed;

    // The message carries the interface number, so a receiver needs to read back only that
    // interface.
    if (changed)
        XsendActionMessage (C_proxyActionDanteInterfaceStats, n);
}

void XDanteDeviceProxy::XdeviceUnicastLatencyUpdate (juce::uint64 latency, juce::uint64 framesPerPacket, juce::uint64 minimum)
{
    reportedKinds |= C_reportedLatency;

    bool changed = XdanteStore (deviceUnicastLatency, latency);
    changed = XdanteStore (deviceLatencyFPP, framesPerPacket) || changed;
    changed = XdanteStore (deviceLatencyMin, minimum) || changed;

    if (changed)
        XsendAction (C_proxyActionDanteLatency);
}

//==============================================================================
template <typename T>
void XDanteDeviceProxy::xreportChannelValue (int n, PerChannel<T>& field, const T& value, XProxyActionType changed, juce::uint16 pendingBit,
                                             XProxyActionType confirmed, PerChannel<T>* reported)
{
    // The caller has checked n with xvalidChannel. Example: a channel is unmuted and a command
    // asks for mute, so field is true, the bit is set and reported holds false. When the device
    // reports true, field already matches, the bit is cleared and the confirmation is sent. Had it
    // reported false, field would go back to false with a change event, and the bit would stay
    // set.
    const auto i = (size_t) n;

    // Taken before the comparison and whatever its result, so that a refusal arriving later puts
    // back the device's newest value and not the one from the time of the request.
    if (reported != nullptr && pendingBit != 0 && (channelPendingChanges[i] & pendingBit) != 0)
        (*reported)[i] = value;

    // A differing value is never a confirmation: the bit is kept, and only a later report equal to
    // field clears it.
    if (field[i] != value)
    {
        field[i] = value;
        XsendActionMessage (changed, n);
    }
    else if (pendingBit != 0 && (channelPendingChanges[i] & pendingBit) != 0)
    {
        // Clears one bit and keeps requests for other settings of the channel: 0b0101 without
        // 0b0001 leaves 0b0100. The cast is there because ~ and & work on int.
        channelPendingChanges[i] = (juce::uint16) (channelPendingChanges[i] & ~pendingBit);
        XsendActionMessage (confirmed, n);
    }
}

void XDanteDeviceProxy::XdeviceDanteTransmitChannelNameChanged (int n, const juce::String& name, const juce::String& label)
{
    reportedKinds |= C_reportedChannels;

    if (! xvalidChannel (n, true, "XDanteDeviceProxy->XdeviceDanteTransmitChannelNameChanged: Invalid Out Channel "))
        return;

    // The name cannot be requested from here, so it has no pending bit; with 0 the function only
    // compares, stores and sends the change event. The label can be pending and brings its table
    // for the reported value.
    xreportChannelValue (n, transmitChannelNames, name, C_proxyActionTxName, 0, C_proxyActionTxNameConfirmed);
    xreportChannelValue (n, transmitChannelLabels, label, C_proxyActionTxLabel, PENDING_TX_LABEL, C_proxyActionTxLabelConfirmed,
                         &reportedTransmitChannelLabels);
}

void XDanteDeviceProxy::XdeviceDanteTransmitChannelInfoChanged (int n, int sampleRate, bool enabled, bool muted)
{
    reportedKinds |= C_reportedChannels;

    if (! xvalidChannel (n, true, "XDanteDeviceProxy->XdeviceDanteTransmitChannelInfoChanged: Invalid Out Channel "))
        return;

    // With a pending bit of 0 the confirmation branch is not reached, so the last argument only
    // fills the parameter. The same goes for the receive sampling rate.
    xreportChannelValue (n, transmitChannelSamplingRates, sampleRate, C_proxyActionTxSampling, 0, C_proxyActionTxSampling);
    xreportChannelValue (n, transmitChannelEnableStates, enabled, C_proxyActionTxEnable, PENDING_TX_ENABLE, C_proxyActionTxEnableConfirmed,
                         &reportedTransmitChannelEnableStates);
    xreportChannelValue (n, transmitChannelMuteStates, muted, C_proxyActionTxMute, PENDING_TX_MUTE, C_proxyActionTxMuteConfirmed,
                         &reportedTransmitChannelMuteStates);
}

void XDanteDeviceProxy::XdeviceDanteReceiveChannelNameChanged (int n, const juce::String& name)
{
    reportedKinds |= C_reportedChannels;

    if (xvalidChannel (n, false, "XDanteDeviceProxy->XdeviceDanteReceiveChannelNameChanged: Invalid Out Channel "))
        xreportChannelValue (n, receiveChannelNames, name, C_proxyActionRxName, PENDING_RX_NAME, C_proxyActionRxNameConfirmed,
                             &reportedReceiveChannelNames);
}

void XDanteDeviceProxy::XdeviceDanteReceiveChannelConnectionChanged (int n, const juce::String& subscription)
{
    reportedKinds |= C_reportedChannels;

    // The text stored is the subscription as reported. It settles a pending connect or clear
    // request when it equals the text that request stored in the field.
    if (xvalidChannel (n, false, "XDanteDeviceProxy->XdeviceDanteReceiveChannelConnectionChanged: Invalid Out Channel "))
        xreportChannelValue (n, receiveConnectionNames, subscription, C_proxyActionRxSubscription, PENDING_RX_CONNECTION,
                             C_proxyActionRxSubscriptionConfirmed, &reportedReceiveConnectionNames);
}

void XDanteDeviceProxy::XdeviceDanteReceiveChannelInfoChanged (int n, int sampleRate, bool muted)
{
    reportedKinds |= C_reportedChannels;

    if (! xvalidChannel (n, false, "XDanteDeviceProxy->XdeviceDanteReceiveChannelInfoChanged: Invalid Out Channel "))
        return;

    xreportChannelValue (n, receiveChannelSamplingRates, sampleRate, C_proxyActionRxSampling, 0, C_proxyActionRxSampling);
    xreportChannelValue (n, receiveChannelMuteStates, muted, C_proxyActionRxMute, PENDING_RX_MUTE, C_proxyActionRxMuteConfirmed,
                         &reportedReceiveChannelMuteStates);
}

// Call this only while the pending bit is set, as xputBackRefused ensures: without it, reported
// may be out of date and would overwrite a good value. Example: the device has the label "Mic 1"
// and "Vox" was asked for; field goes from "Vox" back to "Mic 1" and the bit is cleared.
template <typename T>
void XDanteDeviceProxy::xputBack (int n, PerChannel<T>& field, const PerChannel<T>& reported, juce::uint16 pendingBit, XProxyActionType changed)
{
    const auto i = (size_t) n;
    field[i] = reported[i];
    channelPendingChanges[i] = (juce::uint16) (channelPendingChanges[i] & ~pendingBit);

    // Sent even when the value equals the one asked for: whoever showed the request reads the
    // device's value again.
    XsendActionMessage (changed, n);
}

bool XDanteDeviceProxy::xputBackRefused (int n, QueltoDanteChannelSetting setting)
{
    // The side decides which count n is checked against: on a device with 8 outputs and 16 inputs,
    // channel 10 is valid for a receive setting and refused for a transmit one.
    const bool transmit = setting == DANTE_CHANNEL_TX_LABEL || setting == DANTE_CHANNEL_TX_ENABLE || setting == DANTE_CHANNEL_TX_MUTE;

    if (! xvalidChannel (n, transmit, "XDanteDeviceProxy->XdeviceDanteChannelRequestRefused: Invalid Channel "))
        return false;

    // Not pending: the device reported the value asked for (it took it after all), or an
    // earlier refusal already put its value back.
    if ((channelPendingChanges[(size_t) n] & setting) == 0)
    {
        XLogger::Xlog (XLOG_DEBUG, "XDanteDeviceProxy->XdeviceDanteChannelRequestRefused: nothing pending for channel " + juce::String (n));
        return false;
    }

    // The setting serves as its own pending bit, since the PENDING_ values are defined from the
    // DANTE_CHANNEL_ ones. A new setting that can be pending needs a case here, and a transmit one
    // also a place in the test above.
    switch (setting)
    {
        case DANTE_CHANNEL_TX_LABEL:      xputBack (n, transmitChannelLabels, reportedTransmitChannelLabels, setting, C_proxyActionTxLabel); break;
        case DANTE_CHANNEL_TX_ENABLE:     xputBack (n, transmitChannelEnableStates, reportedTransmitChannelEnableStates, setting, C_proxyActionTxEnable); break;
        case DANTE_CHANNEL_TX_MUTE:       xputBack (n, transmitChannelMuteStates, reportedTransmitChannelMuteStates, setting, C_proxyActionTxMute); break;
        case DANTE_CHANNEL_RX_NAME:       xputBack (n, receiveChannelNames, reportedReceiveChannelNames, setting, C_proxyActionRxName); break;
        case DANTE_CHANNEL_RX_MUTE:       xputBack (n, receiveChannelMuteStates, reportedReceiveChannelMuteStates, setting, C_proxyActionRxMute); break;
        case DANTE_CHANNEL_RX_CONNECTION: xputBack (n, receiveConnectionNames, reportedReceiveConnectionNames, setting, C_proxyActionRxSubscription); break;
        // A value that is not exactly one known setting, such as two bits combined, ends here with
        // the fields and the pending marks untouched.
        case DANTE_CHANNEL_NONE:
        default:                          return false;
    }

    return true;
}

void XDanteDeviceProxy::XdeviceDanteChannelRequestRefused (int n, QueltoDanteChannelSetting setting, QueltoDanteRefusal reason)
{
    XdeviceDanteChannelRequestRefused (n, setting, XDanteRefusals::XreasonText (reason));
}

void XDanteDeviceProxy::XdeviceDanteChannelRequestRefused (int n, QueltoDanteChannelSetting setting, const juce::String& why)
{
    // The user hears of a refusal only when a value was really put back. One that comes after the
    // device confirmed the setting, or a second one for the same request, stays silent. The old
    // value is in place before the message is shown.
    if (xputBackRefused (n, setting))
        XDanteRefusals::XtellChannelRefused (XgetDeviceName(), n, setting, why);
}
