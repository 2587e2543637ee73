/*
 * Keeps what is known of each Dante device in one record and finds records by name or by device
 * ID. The record's setters compare before they store, so their answer tells a caller whether there
 * is news to pass on; the channel setters work on tables that XfitChannelTables must have sized
 * first. The list owns the records through its name map, while its ID map holds plain pointers
 * that every creation, ID change and removal must keep in step. Nothing here locks: records and
 * list rely on being used from one thread.
 */
#include "net/dante/XDanteProcessDevice.h"

#include "services/XLogger.h"

#include <cstring>

namespace
{
    // The number is appended directly, so the text must end with its own space: "Invalid interface
    // Number " and 2 give "Invalid interface Number 2".
    void xlogBadNumber (const char* what, int number)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String (what) + juce::String (number));
    }
}

XDanteProcessDevice::XDanteProcessDevice (const juce::String& name) : danteDeviceName (name)
{
}

// False means either "unchanged" or "bad number"; only the second is logged. The value is
// converted to the field's type before it is compared, so the test sees exactly what would be
// stored. Being a template defined in this source file, it can be used by the setters here but not
// from other sources.
template <typename T, typename V>
bool XDanteProcessDevice::xsetPerInterface (PerInterface<T>& field, int n, const V& value, const char* what)
{
    if (n < 0 || n >= MAX_DANTE_INTERFACES)
    {
        xlogBadNumber (what, n);
        return false;
    }

    if (field[(size_t) n] == (T) value)
        return false;

    field[(size_t) n] = (T) value;
    return true;
}

// The table itself is asked, not numTxChannels or numRxChannels: a count changed without a
// following XfitChannelTables does not alter which channels are accepted.
template <typename T>
bool XDanteProcessDevice::xvalidChannel (const PerChannel<T>& table, int channel, const char* what)
{
    if (table.XhasChannel (channel))
        return true;

    xlogBadNumber (what, channel);
    return false;
}

void XDanteProcessDevice::XfitChannelTables()
{
    // A device reporting more channels than are kept is read, relayed and commanded as one of
    // the channels kept: the rest is never read.
    if (numTxChannels > C_danteMaxChannels || numRxChannels > C_danteMaxChannels)
        XLogger::XlogRepeated (XLOG_WARNING, "XDanteProcessDevice channels :" + danteDeviceName,
                               "XDanteProcessDevice->XfitChannelTables: " + XLogger::XoutsideText (danteDeviceName) + " reports "
                                   + juce::String ((int) numTxChannels) + " transmit and " + juce::String ((int) numRxChannels)
                                   + " receive channels; the first " + juce::String (C_danteMaxChannels) + " of each side are kept");

    // The counts are cut only after the warning, which needs the numbers the device reported, and
    // before the resizing, so that counts and tables agree from here on.
    numTxChannels = (juce::uint16) XdanteChannelsKept (numTxChannels);
    numRxChannels = (juce::uint16) XdanteChannelsKept (numRxChannels);

    txChannelName.XresizeTo (numTxChannels);
    txChannelLabel.XresizeTo (numTxChannels);
    txChannelSampleRate.XresizeTo (numTxChannels);
    txChannelEnable.XresizeTo (numTxChannels);
    txChannelMute.XresizeTo (numTxChannels);

    rxChannelName.XresizeTo (numRxChannels);
    rxChannelConnection.XresizeTo (numRxChannels);
    rxChannelSampleRate.XresizeTo (numRxChannels);
    rxChannelMute.XresizeTo (numRxChannels);
}

// Each step moves the earlier bytes up by eight bits and adds the next: bytes 0, 0, 0, 0, 1, 2
// give 1 x 256 + 2 = 258. Six bytes fill at most 48 bits, so the result is never negative and
// stays below C_firstPlaceholderID. A null pointer gives 0, the same as six zero bytes.
juce::int64 XDanteProcessDevice::XmacID (const juce::uint8* mac) noexcept
{
    juce::int64 id = 0;

    for (int b = 0; mac != nullptr && b < 6; ++b)
        id = (id << 8) | mac[b];

    return id;
}

// The ID comes first, then the interfaces in order, without repeats: ID 258 with interface MACs
// 258 and 259 gives 258, 259. A placeholder ID is left out, so such a record yields its interface
// MACs alone.
juce::Array<juce::int64> XDanteProcessDevice::xmacsOf (juce::int64 id, juce::int32 count, const PerInterface<std::array<juce::uint8, 6>>& macs)
{
    juce::Array<juce::int64> held;

    if (XisMacID (id))
        held.add (id);

    // The count is bounded here because it may exceed the two entries the arrays have room for. A
    // MAC of 0 is an interface whose address was not stored yet and is passed over.
    for (int i = 0; i < juce::jmin (count, MAX_DANTE_INTERFACES); ++i)
        if (const auto mac = XmacID (macs[(size_t) i].data()); mac != 0)
            held.addIfNotAlreadyThere (mac);

    return held;
}

juce::Array<juce::int64> XDanteProcessDevice::XheldMacs() const
{
    return xmacsOf (deviceID, numInterfaces, interfaceMac);
}

// Reads interfaceQueryCount but does not raise it; counting is left to the caller. At nowMs 50000
// a count of 9 gives 53000, a count of 10 gives 80000.
void XDanteProcessDevice::XinterfaceQueryLeft (juce::int64 nowMs) noexcept
{
    // Asked often at first (a lost answer is one datagram), seldom once it stays unanswered.
    nextInterfaceQueryTime = nowMs + (interfaceQueryCount >= 10 ? 30000 : 3000);
}

// deviceID is left alone, as are the clock states and the ifTx, ifRx and ifFlags values. Until new
// interfaces are stored, XheldMacs can then answer with the ID at most.
void XDanteProcessDevice::XclearInterfaces()
{
    numInterfaces = 0;
    interfaceMac = {};
    interfaceIP = {};
    interfaceSubnet = {};
    interfaceGateway = {};
    interfaceDNS = {};
    interfaceDHCP = {};
}

// Copies the current values, so it must run before XclearInterfaces and before the ID changes.
// Only one former device is kept: a second call replaces the first.
void XDanteProcessDevice::XrememberFormerDevice()
{
    formerDeviceID = deviceID;
    formerNumInterfaces = numInterfaces;
    formerInterfaceMac = interfaceMac;
    formerHeard = false;
}

// The test is for -1, the mark of "none". A former device that still had a placeholder ID passes
// it and gives its interface MACs only.
juce::Array<juce::int64> XDanteProcessDevice::XformerMacs() const
{
    return formerDeviceID >= 0 ? xmacsOf (formerDeviceID, formerNumInterfaces, formerInterfaceMac) : juce::Array<juce::int64>();
}

// Clearing first drops the addresses, masks and DHCP flags of the device that held the record
// meanwhile. The former fields stay as they are, so XforgetFormerDevice has to come after this
// call; before it, nothing would be left to restore.
void XDanteProcessDevice::XrestoreFormerInterfaces()
{
    XclearInterfaces();
    numInterfaces = formerNumInterfaces;
    interfaceMac = formerInterfaceMac;
}

void XDanteProcessDevice::XforgetFormerDevice()
{
    formerDeviceID = -1;
    formerNumInterfaces = 0;
    formerInterfaceMac = {};
    formerHeard = false;
}

bool XDanteProcessDevice::XsetDanteDevieIfTxUtil (int n, juce::uint32 value)
{
    return xsetPerInterface (ifTxUtil, n, value, "XDanteProcessDevice->XsetDanteDevieIfTxUtil: Invalid interface Number ");
}

bool XDanteProcessDevice::XsetDanteDevieIfRxUtil (int n, juce::uint32 value)
{
    return xsetPerInterface (ifRxUtil, n, value, "XDanteProcessDevice->XsetDanteDevieIfRxUtil: Invalid interface Number ");
}

bool XDanteProcessDevice::XsetDanteDevieIfTxError (int n, juce::uint32 value)
{
    return xsetPerInterface (ifTxError, n, value, "XDanteProcessDevice->XsetDanteDevieIfTxError: Invalid interface Number ");
}

bool XDanteProcessDevice::XsetDanteDevieIfRxError (int n, juce::uint32 value)
{
    return xsetPerInterface (ifRxError, n, value, "XDanteProcessDevice->XsetDanteDevieIfRxError: Invalid interface Number ");
}

bool XDanteProcessDevice::XsetDanteDevieIfFlags (int n, juce::uint16 value)
{
    return xsetPerInterface (ifFlags, n, value, "XDanteProcessDevice->XsetDanteDevieIfFlags: Invalid interface Number ");
}

bool XDanteProcessDevice::XsetDanteDeviceClockState (int n, QueltoDanteClockState state)
{
    return xsetPerInterface (clockState, n, state, "XDanteProcessDevice->XsetDanteDeviceClockState: Invalid interface Number ");
}

// The bytes are copied into an array so that they are compared by content, not by pointer. The
// copy happens before the interface number is checked: mac must point to six readable bytes
// whatever the number.
bool XDanteProcessDevice::XsetDanteDeviceInterfaceMac (int n, const juce::uint8* mac)
{
    std::array<juce::uint8, 6> value {};
    std::memcpy (value.data(), mac, 6);
    return xsetPerInterface (interfaceMac, n, value, "XDanteProcessDevice->XsetDanteDeviceInterfaceMac: Invalid interface Number ");
}

bool XDanteProcessDevice::XsetDanteDeviceInterfaceIP (int n, juce::uint32 address)
{
    return xsetPerInterface (interfaceIP, n, address, "XDanteProcessDevice->XsetDanteDeviceInterfaceIP: Invalid interface Number ");
}

bool XDanteProcessDevice::XsetDanteDeviceInterfaceSubnet (int n, juce::uint32 mask)
{
    return xsetPerInterface (interfaceSubnet, n, mask, "XDanteProcessDevice->XsetDanteDeviceInterfaceSubnet: Invalid interface Number ");
}

bool XDanteProcessDevice::XsetDanteDeviceInterfaceGateway (int n, juce::uint32 address)
{
    return xsetPerInterface (interfaceGateway, n, address, "XDanteProcessDevice->XsetDanteDeviceInterfaceGateway: Invalid interface Number ");
}

bool XDanteProcessDevice::XsetDanteDeviceInterfaceDNS (int n, juce::uint32 address)
{
    return xsetPerInterface (interfaceDNS, n, address, "XDanteProcessDevice->XsetDanteDeviceInterfaceDNS: Invalid interface Number ");
}

bool XDanteProcessDevice::XsetDanteDeviceInterfaceDHCP (int n, bool dhcp)
{
    return xsetPerInterface (interfaceDHCP, n, dhcp, "XDanteProcessDevice->XsetDanteDeviceInterfaceDHCP: Invalid interface Number ");
}

// Name and label count as one value: a change in either stores both and answers true once.
// Checking one table is enough for both, as XfitChannelTables gives all transmit tables the same
// size.
bool XDanteProcessDevice::XupdateTransmitChannelName (int channel, const juce::String& name, const juce::String& label)
{
    if (! xvalidChannel (txChannelName, channel, "XDanteProcessDevice->XupdateTransmitChannelName: Invalid Out Channel "))
        return false;

    auto& storedName = txChannelName[(size_t) channel];
    auto& storedLabel = txChannelLabel[(size_t) channel];

    if (storedName == name && storedLabel == label)
        return false;

    storedName = name;
    storedLabel = label;
    return true;
}

// One answer covers the three values; a caller learns that something changed, not which of them.
bool XDanteProcessDevice::XupdateTransmitChannelInfo (int channel, juce::int32 rate, bool enabled, bool muted)
{
    if (! xvalidChannel (txChannelSampleRate, channel, "XDanteProcessDevice->XupdateTransmitChannelInfo: Invalid Out Channel "))
        return false;

    const auto i = (size_t) channel;

    if (txChannelSampleRate[i] == rate && txChannelEnable[i] == enabled && txChannelMute[i] == muted)
        return false;

    txChannelSampleRate[i] = rate;
    txChannelEnable[i] = enabled;
    txChannelMute[i] = muted;
    return true;
}

bool XDanteProcessDevice::XupdateReceiveChannelName (int channel, const juce::String& name)
{
    if (! xvalidChannel (rxChannelName, channel, "XDanteProcessDevice->XupdateReceiveChannelName: Invalid Input Channel "))
        return false;

    if (rxChannelName[(size_t) channel] == name)
        return false;

    rxChannelName[(size_t) channel] = name;
    return true;
}

// An empty subscription is compared like any other text, so the loss of a connection is reported
// as a change too.
bool XDanteProcessDevice::XupdateReceiveChannelConnectionName (int channel, const juce::String& subscription)
{
    if (! xvalidChannel (rxChannelConnection, channel, "XDanteProcessDevice->XupdateReceiveChannelConnectionName: Invalid Input Channel "))
        return false;

    if (rxChannelConnection[(size_t) channel] == subscription)
        return false;

    rxChannelConnection[(size_t) channel] = subscription;
    return true;
}

bool XDanteProcessDevice::XudpateReceiveChannelInfo (int channel, juce::int32 rate, bool muted)
{
    if (! xvalidChannel (rxChannelSampleRate, channel, "XDanteProcessDevice->XudpateReceiveChannelInfo: Invalid Input Channel "))
        return false;

    const auto i = (size_t) channel;

    if (rxChannelSampleRate[i] == rate && rxChannelMute[i] == muted)
        return false;

    rxChannelSampleRate[i] = rate;
    rxChannelMute[i] = muted;
    return true;
}

//==============================================================================
std::unique_ptr<XDanteProcessDeviceList> XDanteProcessDeviceList::C_Singleton;

// Room for 101 records before the maps have to rehash, not a limit. Growth leaves record pointers
// valid, since the records live outside the map's own storage.
XDanteProcessDeviceList::XDanteProcessDeviceList()
{
    byID.reserve (101);
    byName.reserve (101);
}

// Created at first use and without a lock, which holds only while one thread calls it. The private
// constructor is out of reach of std::make_unique, hence the plain new.
XDanteProcessDeviceList& XDanteProcessDeviceList::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton.reset (new XDanteProcessDeviceList());

    return *C_Singleton;
}

// Every record pointer handed out earlier dangles after this call.
void XDanteProcessDeviceList::XteardownInstance()
{
    C_Singleton.reset();
}

// The cast keeps all 64 bits and merely reads them as unsigned. With the rule of the hash, "ab"
// gives 97 x 101 + 98 = 9895; upper and lower case give different keys.
juce::uint64 XDanteProcessDeviceList::XhashName (const juce::String& name) noexcept
{
    return (juce::uint64) name.hashCode64();
}

// The ID is drawn before the name is checked, which is why the refusal path has to hand it back.
// The returned pointer is borrowed: it lasts until XdestroyProcessDevice or XteardownInstance.
XDanteProcessDevice* XDanteProcessDeviceList::XcreateProcessDevice (const juce::String& name)
{
    const auto hash = XhashName (name);
    const auto id = (juce::int64) idGenerator.XnextID (this);

    if (byName.count (hash) > 0 || byID.count (id) > 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteProcessDeviceList->XcreateProcessDevice: Device name " + XLogger::XoutsideText (name) + " or Device ID:" + juce::String (id)
                                       + " already exists!");
        // The drawn ID stays free for the next creation.
        if (id >= C_firstPlaceholderID)
            idGenerator.XreleaseID ((juce::uint64) id);

        return nullptr;
    }

    XLogger::Xlog (XLOG_ERROR, "**** Creating Process Device name:" + XLogger::XoutsideText (name) + " ID:" + juce::String (id));
    auto record = std::make_unique<XDanteProcessDevice> (name);
    record->deviceID = id;
    // Taken before the move below, which leaves the unique_ptr empty.
    auto* created = record.get();
    byID[id] = created;
    byName[hash] = std::move (record);
    return created;
}

XDanteProcessDevice* XDanteProcessDeviceList::XgetProcessDevice (const juce::String& name) const
{
    const auto found = byName.find (XhashName (name));
    return found != byName.end() ? found->second.get() : nullptr;
}

XDanteProcessDevice* XDanteProcessDeviceList::XgetProcessDeviceByID (juce::int64 deviceID) const
{
    const auto found = byID.find (deviceID);
    return found != byID.end() ? found->second : nullptr;
}

// Works in the order ID entry, generator, record, because the record must still exist while its ID
// is read and its pointer compared.
void XDanteProcessDeviceList::XdestroyProcessDevice (const juce::String& name)
{
    const auto found = byName.find (XhashName (name));

    if (found == byName.end())
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteProcessDeviceList->XdestroyProcessDevice: Device Name not found :" + XLogger::XoutsideText (name));
        return;
    }

    const auto id = found->second->deviceID;
    const auto byIDEntry = byID.find (id);

    // The ID entry may belong to another record by now: if A and B both got ID 258, B last, the
    // entry points to B, and removing A must not make B unreachable by ID.
    if (byIDEntry != byID.end() && byIDEntry->second == found->second.get())
        byID.erase (byIDEntry);

    // Only drawn IDs go back to the generator; a MAC-derived one never came from it.
    if (id >= C_firstPlaceholderID)
        idGenerator.XreleaseID ((juce::uint64) id);

    // This destroys the record. The name is not read afterwards, as it may be a reference to the
    // record's own danteDeviceName.
    byName.erase (found);
}

// Moves the record to a new ID while its name entry, and so its address, stays the same. If
// another record holds newID, that one keeps its deviceID and name entry but is no longer found by
// ID.
void XDanteProcessDeviceList::XchangeProcessDeviceID (const juce::String& name, juce::int64 newID)
{
    auto* record = XgetProcessDevice (name);

    if (record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteProcessDeviceList->XchangeProcessDeviceID: Device Name not found :" + XLogger::XoutsideText (name));
        return;
    }

    const auto oldID = record->deviceID;
    record->deviceID = newID;

    const auto oldEntry = byID.find (oldID);

    if (oldEntry != byID.end() && oldEntry->second == record)
        byID.erase (oldEntry);

    if (oldID >= C_firstPlaceholderID)
        idGenerator.XreleaseID ((juce::uint64) oldID);

    // Written after the old entry is erased: were newID equal to oldID, the reverse order would
    // erase the entry just made.
    byID[newID] = record;
}

// Walks the name map, which holds each record once, whereas the ID map can lack a record whose ID
// another one took. The array is a copy, so the list may change while a caller loops over it, but
// pointers to records destroyed meanwhile dangle.
juce::Array<XDanteProcessDevice*> XDanteProcessDeviceList::XgetAllProcessDevices() const
{
    juce::Array<XDanteProcessDevice*> all;

    for (const auto& [hash, record] : byName)
        all.add (record.get());

    return all;
}
