// The status and change messages Dante devices send over ConMon, decoded into their records.

#include "net/dante/XDanteBrowseProcessor.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/dante/XDanteProcessDevice.h"
#include "net/dante/XDanteText.h"

#include <algorithm>

namespace
{
    /** Tells the ConMon processor's listeners, as every decoder does for a changed group. */
    template <typename Function>
    void xtell (Function&& function)
    {
        // Without a processor instance the notice is dropped, so a decoder may still run while the
        // processor does not exist. XgetInstanceIfExists is used because it only reads the
        // pointer.
        if (auto* processor = XDanteConmonProcessor::XgetInstanceIfExists())
            processor->XnotifyListeners (function);
    }

    /** Eight identifier bytes as one number, the first byte least significant; 0 when absent. */
    juce::uint64 xidentifier (const juce::uint8* bytes)
    {
        // Works from byte 7 down to byte 0, shifting what it has left by 8 each time, so byte 0
        // ends up lowest: bytes 01 02 00 00 00 00 00 00 give 0x0201. A null pointer fails the loop
        // condition at once and leaves 0.
        juce::uint64 value = 0;

        for (int i = 8; bytes != nullptr && --i >= 0;)
            value = (value << 8) | bytes[i];

        return value;
    }

    juce::String xversionText (conmon_vivavazo_body body, bool firmware)
    {
        conmon_vivavazo_version version {};
        uint32_t build = 0;

        if (firmware)
            conmon_vivavazo_versions_status_get_dante_firmware_version_build (body, &version, &build);
        else
            conmon_vivavazo_versions_status_get_dante_software_version_build (body, &version, &build);

        return juce::String (version.major) + "." + juce::String (version.minor) + "." + juce::String (version.patch) + "." + juce::String (build);
    }

    /** The available rates or encodings of a status body, widened to 64 bits. */
    template <typename Count, typename At>
    juce::Array<juce::uint64> xavailable (conmon_vivavazo_body body, Count count, At at)
    {
        // Keeps the order of the body. An empty offer gives an empty list, which then replaces the
        // stored one.
        juce::Array<juce::uint64> list;

        for (unsigned k = 0; k < count (body); ++k)
            list.add ((juce::uint64) at (body, k));

        return list;
    }
}

void XDanteConmonProcessor::XdecodeStatusMessage (const conmon_message_head* head, conmon_vivavazo_body body, XDanteProcessDevice* record)
{
    using Decoder = void (*) (const conmon_message_head*, conmon_vivavazo_body, XDanteProcessDevice*);

    struct Row
    {
        juce::uint16 type;
        Decoder decoder;
    };

    // A null decoder marks a type that is recognised but has nothing to decode. A type absent from
    // the table ends the same way, with no effect on the record. Each type appears once, so the
    // search stops at the first match.
    static const Row rows[] {
        { 0x0011, xhandleINTERFACE_STATUS },   { 0x0020, xhandleCLOCKING_STATUS }, { 0x0040, xhandleIFSTATS_STATUS },
        { 0x0060, xhandleVERSION_STATUS },     { 0x0062, nullptr },                { 0x0080, xhandleSRATE_STATUS },
        { 0x0082, xhandleENC_STATUS },         { 0x00C0, xhandleMANF_VERSIONS_STATUS }, { 0x0100, nullptr },
        { 0x0101, xhandleTX_CHANNEL_CHANGE },  { 0x0102, xhandleRX_CHANNEL_CHANGE }, { 0x0103, xhandleTX_LABEL_CHANGE },
        { 0x0105, xhandleRX_FLOW_CHANGE },     { 0x0106, xhandleTX_PROPERTY_CHANGE },
    };

    // The decoders dereference the record without a check of their own; this test is what lets
    // them do so.
    if (record == nullptr)
        return;

    const auto type = conmon_vivavazo_message_get_type (body);
    (void) conmon_vivavazo_message_get_version (body);

    for (const auto& row : rows)
    {
        if (row.type == type)
        {
            if (row.decoder != nullptr)
                row.decoder (head, body, record);

            return;
        }
    }
}

//==============================================================================
void XDanteConmonProcessor::xhandleINTERFACE_STATUS (const conmon_message_head*, conmon_vivavazo_body body, XDanteProcessDevice* record)
{
    // A count of 0 makes the loops below do nothing, so a status without interfaces stores no
    // interface values.
    const int count = conmon_vivavazo_interface_status_num_interfaces (body);
    const juce::uint8* firstInterface = conmon_vivavazo_interface_status_interface_at_index (body, 0);
    juce::int64 macID = 0;
    // The MACs of all listed links, gathered before anything is stored, because the identity check
    // below compares the whole set with what the record holds.
    juce::Array<juce::int64> listed;

    for (int i = 0; i < count; ++i)
        if (const juce::uint8* iface = conmon_vivavazo_interface_status_interface_at_index (body, (unsigned) i))
            listed.add (XDanteProcessDevice::XmacID (conmon_vivavazo_interface_get_mac_address (iface)));

    if (firstInterface != nullptr)
    {
        // Interface 0 supplies the candidate ID. It is only a candidate: the record takes it when
        // none of the listed MACs is already known to it.
        macID = XDanteProcessDevice::XmacID (conmon_vivavazo_interface_get_mac_address (firstInterface));

        XLogger::Xlog (XLOG_DEBUG, "Interface Update - Device Name: \"" + XLogger::XoutsideText (record->danteDeviceName) + "\" ID: \"" + juce::String (macID)
                                       + "\" Number of Interfaces: \"" + juce::String (count) + "\"");
    }

    // When interface 0 already matches the record's ID there is nothing to settle, and the values
    // go straight to the storing loop. Example of the other case: a record with ID A holding A and
    // B gets a status listing B alone. B differs from A, but B is held, so the ID stays A.
    if (firstInterface != nullptr && record->deviceID != macID)
    {
        auto& list = XDanteProcessDeviceList::XgetInstance();
        // True when at least one listed MAC is in the given set; one common link is enough to
        // recognise the device.
        const auto lists = [&listed] (const juce::Array<juce::int64>& macs)
        { return std::any_of (listed.begin(), listed.end(), [&macs] (juce::int64 mac) { return macs.contains (mac); }); };
        // True when a different record has this ID at present. The record itself does not count,
        // since the lookup may well return it.
        const auto carriedElsewhere = [&] (juce::int64 id)
        {
            auto* other = list.XgetProcessDeviceByID (id);
            return other != nullptr && other != record;
        };

        // A device lists its links in any order, or one of them alone: while a MAC the record
        // holds is listed, it is the record's device and keeps its ID.
        if (! lists (record->XheldMacs()))
        {
            // The device the record was before, still under the name, and no other record's:
            // two live devices of one name. The record stays its own device's; the other's
            // values are relayed as they came, stored nowhere.
            if (record->formerDeviceID >= 0 && lists (record->XformerMacs()) && ! carriedElsewhere (record->formerDeviceID))
            {
                // Following the example of a record that went from device A to device C: a status
                // listing A again matches the former MACs, and if no other record carries A it is
                // relayed. The return matters, as falling through would write A's addresses over
                // those of C.
                record->formerHeard = true;
                xrelayFormerDevice (body, count, record);
                return;
            }

            // None of them: another device under the name (a chain of renames), whose record
            // it is from now on, what it held of the one before dropped first. A record with no
            // ID yet takes interface 0's.
            if (XDanteProcessDevice::XisMacID (record->deviceID))
            {
                XLogger::Xlog (XLOG_WARNING, "XDanteConmonProcessor->xhandleINTERFACE_STATUS: Another device under the name:"
                                                 + XLogger::XoutsideText (record->danteDeviceName));

                // If another record already carries the old ID, that device lives on there and
                // this record has nothing to remember. Otherwise the old device is remembered.
                // This has to come before the interfaces are cleared and the ID replaced, while
                // the record still holds the old device's values.
                if (carriedElsewhere (record->deviceID))
                    record->XforgetFormerDevice();
                else
                    record->XrememberFormerDevice();

                record->XclearInterfaces();
                // Listeners hear this while record->deviceID is still the old ID; the new one
                // comes as the argument. Moving the call below the ID change would take the old
                // value away from them.
                xtell ([&] (XDanteProcessorListener& listener) { listener.XdanteDeviceIDChangedHandler (record, macID); });
            }

            // The record is found by its device name here, not by pointer. xsettleOthersOf reads
            // the new ID from the record, so it has to follow this call.
            list.XchangeProcessDeviceID (record->danteDeviceName, macID);
            xsettleOthersOf (record);
        }
    }

    // Reached when the status belongs to the record's own device, whether recognised or just
    // adopted. Interfaces the body cannot supply are skipped, and the others keep their index.
    for (int i = 0; i < count; ++i)
    {
        const juce::uint8* iface = conmon_vivavazo_interface_status_interface_at_index (body, (unsigned) i);

        if (iface == nullptr)
            continue;

        const auto flags = conmon_vivavazo_interface_get_flags (iface);
        const auto* mac = conmon_vivavazo_interface_get_mac_address (iface);
        const auto ip = conmon_vivavazo_interface_get_ip_address (iface);
        const auto netmask = conmon_vivavazo_interface_get_netmask (iface);
        const auto dns = conmon_vivavazo_interface_get_dns_server (iface);
        const auto gateway = conmon_vivavazo_interface_get_gateway (iface);
        const auto speed = conmon_vivavazo_interface_get_link_speed (iface);

        // The count is stored inside the loop, so a changed count is noticed at the first usable
        // interface and reported with that index, even if its MAC and address stayed the same.
        bool changed = XdanteStore (record->numInterfaces, count);
        // The store stands left of the || on purpose. With the operands swapped, a change already
        // found would short-circuit the call and the new value would never be stored. The other
        // decoders rely on the same order.
        changed = record->XsetDanteDeviceInterfaceMac (i, mac) || changed;
        changed = record->XsetDanteDeviceInterfaceIP (i, ip) || changed;

        if (changed)
        {
            xtell ([&] (XDanteProcessorListener& listener) { listener.XdeviceInterfaceUpdateHandler (record, i); });

            // A change at interface 0 is taken as the moment to try opening routing to the device,
            // as long as it is not open yet. Changes at further interfaces do not queue this.
            if (i == 0 && ! record->routingOpen)
                XDanteBrowseProcessor::XgetInstance().XaddBackgroundRoutingQueryList (record, DANTE_ROUTING_OPEN_DEVICE);
        }

        // Sent for each usable interface of each status, changed or not, because the online state
        // and link speed are passed on without being compared with stored values here.
        xtell ([&] (XDanteProcessorListener& listener) { listener.XdeviceInterfaceOnlineStatusUpdateHandler (record, i, (flags & 0x0001) != 0, speed); });

        bool detail = record->XsetDanteDeviceInterfaceSubnet (i, netmask);
        detail = record->XsetDanteDeviceInterfaceGateway (i, gateway) || detail;
        detail = record->XsetDanteDeviceInterfaceDNS (i, dns) || detail;
        // Bit 0x0002 is inverted: set means DHCP is off. Flags 0x0001 therefore read as online
        // with DHCP, and 0x0003 as online without it.
        detail = record->XsetDanteDeviceInterfaceDHCP (i, (flags & 0x0002) == 0) || detail;

        // Subnet, gateway, DNS and DHCP form a group of their own, so a change in them alone does
        // not raise the interface update above or queue a routing query.
        if (detail)
            xtell ([&] (XDanteProcessorListener& listener) { listener.XdeviceInterfaceDetailUpdateHandler (record, i); });
    }
}

// Passes the values along in the call itself, since the record's own fields describe a different
// device at this point. There is no comparison with earlier values, so a repeated status is
// relayed again in full.
void XDanteConmonProcessor::xrelayFormerDevice (conmon_vivavazo_body body, int count, XDanteProcessDevice* record)
{
    // The caller has checked that this is not negative. Listeners need it to tell these values
    // from those of the record's present device, as both arrive with the same record.
    const auto id = record->formerDeviceID;

    for (int i = 0; i < count; ++i)
    {
        const juce::uint8* iface = conmon_vivavazo_interface_status_interface_at_index (body, (unsigned) i);

        if (iface == nullptr)
            continue;

        const auto online = (conmon_vivavazo_interface_get_flags (iface) & 0x0001) != 0;
        const auto* mac = conmon_vivavazo_interface_get_mac_address (iface);
        const auto ip = conmon_vivavazo_interface_get_ip_address (iface);
        const auto speed = conmon_vivavazo_interface_get_link_speed (iface);
        xtell ([&] (XDanteProcessorListener& listener) { listener.XdeviceFormerInterfaceHandler (record, id, count, i, mac, ip, online, speed); });
    }
}

// Runs once the record has its new ID. Example: one record went from device A to B and remembers
// A. When a second record takes B, the first one has lost its device to it, and listeners are told
// that its former device A is back under its name.
void XDanteConmonProcessor::xsettleOthersOf (XDanteProcessDevice* record)
{
    const auto id = record->deviceID;

    for (auto* other : XDanteProcessDeviceList::XgetInstance().XgetAllProcessDevices())
    {
        if (other == record)
            continue;

        // The ID is this record's now: no other remembers it as its former device.
        if (other->formerDeviceID == id)
            other->XforgetFormerDevice();

        // The other record's device is under this one's name now (a rename chain undone): the
        // other's name reaches its former device again.
        else if (other->deviceID == id && other->formerDeviceID >= 0)
            xtell ([&] (XDanteProcessorListener& listener) { listener.XdanteDeviceFormerDeviceBackHandler (other); });
    }
}

// Values for the whole device are stored first and reported together in one call; port states
// follow and are reported port by port. A status that changes a single port thus raises one state
// call and no detail call.
void XDanteConmonProcessor::xhandleCLOCKING_STATUS (const conmon_message_head*, conmon_vivavazo_body body, XDanteProcessDevice* record)
{
    bool changed = XdanteStore (record->clockServoState, (QueltoDanteClockServoState) conmon_vivavazo_clocking_status_get_servo_state (body));
    changed = XdanteStore (record->clockPreferred, conmon_vivavazo_clocking_status_is_clock_preferred (body) != 0) || changed;
    changed = XdanteStore (record->clockDrift, (juce::int32) conmon_vivavazo_clocking_status_get_drift (body)) || changed;
    changed = XdanteStore (record->clockMaxDrift, (juce::int32) conmon_vivavazo_clocking_status_get_max_drift (body)) || changed;
    changed = XdanteStore (record->clockCapabilities, conmon_vivavazo_clocking_status_get_capabilities (body)) || changed;

    if (changed)
        xtell ([&] (XDanteProcessorListener& listener) { listener.XdeviceClockingDetailUpdateHandler (record); });

    for (unsigned p = 0; p < conmon_vivavazo_clocking_status_num_ports (body); ++p)
    {
        const juce::uint8* port = conmon_vivavazo_clocking_status_port_at_index (body, p);

        // A port the body cannot supply is skipped without shifting the numbers of those after it.
        if (port == nullptr)
            continue;

        const int n = (int) p;

        // The setter both stores the state and says whether it differed, so a repeated state
        // raises no call.
        if (record->XsetDanteDeviceClockState (n, (QueltoDanteClockState) conmon_vivavazo_port_status_get_port_state (port)))
            xtell ([&] (XDanteProcessorListener& listener) { listener.XdeviceClockingStateUpdateHandler (record, n); });
    }
}

void XDanteConmonProcessor::xhandleIFSTATS_STATUS (const conmon_message_head*, conmon_vivavazo_body body, XDanteProcessDevice* record)
{
    for (unsigned i = 0; i < conmon_vivavazo_ifstats_status_num_interfaces (body); ++i)
    {
        // Reads port 0 of each interface only. The index stored in the record is therefore the
        // interface number, not a port number.
        const juce::uint8* stats = conmon_vivavazo_ifstats_status_interface_port_at_index (body, i, 0);

        if (stats == nullptr)
            continue;

        const int n = (int) i;
        // As the device's own arithmetic: the product wraps in 32 bits before the division.
        const juce::uint32 txUtil = (juce::uint32) (conmon_vivavazo_ifstats_get_tx_util (stats) * 8u) / 1024u;
        // Below the wrap this equals the raw value divided by 128: 64000 * 8 / 1024 gives 500. The
        // integer division drops the remainder, so raw values under 128 become 0.
        const juce::uint32 rxUtil = (juce::uint32) (conmon_vivavazo_ifstats_get_rx_util (stats) * 8u) / 1024u;

        bool changed = record->XsetDanteDevieIfTxUtil (n, txUtil);
        changed = record->XsetDanteDevieIfRxUtil (n, rxUtil) || changed;
        changed = record->XsetDanteDevieIfTxError (n, conmon_vivavazo_ifstats_get_tx_errors (stats)) || changed;
        changed = record->XsetDanteDevieIfRxError (n, conmon_vivavazo_ifstats_get_rx_errors (stats)) || changed;
        changed = record->XsetDanteDevieIfFlags (n, conmon_vivavazo_ifstats_get_flags (stats)) || changed;

        // One call covers utilisation, errors and flags of this interface, after all five have
        // been stored, so a listener reading the record does not see a mix of old and new values.
        if (changed)
            xtell ([&] (XDanteProcessorListener& listener) { listener.XdeviceIfstatUpdateHandler (record, n); });
    }
}

void XDanteConmonProcessor::xhandleVERSION_STATUS (const conmon_message_head*, conmon_vivavazo_body body, XDanteProcessDevice* record)
{
    // The model name here is the Dante one and goes into its own field. The manufacturer's model
    // name comes from xhandleMANF_VERSIONS_STATUS and does not overwrite it.
    bool changed = XdanteStore (record->danteModelName, XdanteText (conmon_vivavazo_versions_status_get_dante_model_name (body)));
    changed = XdanteStore (record->softwareVersion, xversionText (body, false)) || changed;
    changed = XdanteStore (record->firmwareVersion, xversionText (body, true)) || changed;
    changed = XdanteStore (record->capabilityFlags, conmon_vivavazo_versions_status_get_capability_flags (body)) || changed;

    if (changed)
        xtell ([&] (XDanteProcessorListener& listener) { listener.XdeviceVersionUpdateHandler (record); });
}

void XDanteConmonProcessor::xhandleSRATE_STATUS (const conmon_message_head*, conmon_vivavazo_body body, XDanteProcessDevice* record)
{
    // The cast widens the current rate to 64 bits, the same type as the entries of the available
    // list, so the two can be compared directly.
    bool changed = XdanteStore (record->sampleRate, (juce::uint64) conmon_vivavazo_srate_get_current (body));
    const auto available = xavailable (body, conmon_vivavazo_srate_get_available_count, conmon_vivavazo_srate_get_available);
    changed = XdanteStore (record->availableSampleRates, available) || changed;

    if (changed)
        xtell ([&] (XDanteProcessorListener& listener) { listener.XdeviceSamplingRateUpdateHandler (record); });
}

void XDanteConmonProcessor::xhandleENC_STATUS (const conmon_message_head*, conmon_vivavazo_body body, XDanteProcessDevice* record)
{
    // Handled like the sample rate: current value and offer are both stored before the single
    // call, so a listener finds them consistent with each other.
    bool changed = XdanteStore (record->encoding, (juce::uint64) conmon_vivavazo_enc_get_current (body));
    const auto available = xavailable (body, conmon_vivavazo_enc_get_available_count, conmon_vivavazo_enc_get_available);
    changed = XdanteStore (record->availableEncodings, available) || changed;

    if (changed)
        xtell ([&] (XDanteProcessorListener& listener) { listener.XdeviceEncodingUpdateHandler (record); });
}

void XDanteConmonProcessor::xhandleMANF_VERSIONS_STATUS (const conmon_message_head*, conmon_vivavazo_body body, XDanteProcessDevice* record)
{
    const char* manufacturer = conmon_vivavazo_manf_versions_status_get_manufacturer_name (body);
    const char* model = conmon_vivavazo_manf_versions_status_get_model_name (body);
    const auto version = conmon_vivavazo_manf_versions_status_get_model_version (body);
    // The version number is packed as 8 bits major, 8 bits minor and 16 bits for the rest:
    // 0x01020003 becomes "1.2.3", and 0x01020304 becomes "1.2.772".
    const auto versionText = juce::String ((version >> 24) & 0xFF) + "." + juce::String ((version >> 16) & 0xFF) + "." + juce::String (version & 0xFFFF);

    bool changed = XdanteStore (record->manufacturerName, XdanteText (manufacturer));
    changed = XdanteStore (record->modelName, XdanteText (model)) || changed;
    changed = XdanteStore (record->modelVersion, versionText) || changed;
    // An absent identifier is stored as 0 through xidentifier, so an ID known earlier is replaced
    // by 0 when a later status lacks it.
    changed = XdanteStore (record->manufacturerID, xidentifier (conmon_vivavazo_manf_versions_status_get_manufacturer (body))) || changed;
    changed = XdanteStore (record->modelID, xidentifier (conmon_vivavazo_manf_versions_status_get_model_id (body))) || changed;

    if (changed)
        xtell ([&] (XDanteProcessorListener& listener) { listener.XdeviceIdentityUpdateHandler (record); });

    // The two warnings do not depend on a change, so they are logged again for each status that
    // lacks the name. Decoding carries on regardless.
    if (manufacturer == nullptr)
        XLogger::Xlog (XLOG_WARNING, "Null Manufacturer detected for Device:" + XLogger::XoutsideText (record->danteDeviceName));

    if (model == nullptr)
        XLogger::Xlog (XLOG_WARNING, "Null Product Type detected for Device:" + XLogger::XoutsideText (record->danteDeviceName));

    // The identity counts as known once such a status has arrived, even with missing names or with
    // values equal to the stored ones.
    record->identityKnown = true;
    record->nextIdentityQueryTime = 0;

    auto& processor = XDanteBrowseProcessor::XgetInstance();
    // Both queries are queued after each status of this type, changed or not. The flag and the
    // counter are updated along with the interface query, so a change to that call has to keep
    // them in step.
    processor.XaddBackgroundQueryList (record, 0x0061);
    processor.XaddBackgroundQueryList (record, XDanteProcessDevice::C_interfaceQuery);
    record->interfaceQueryQueued = true;
    ++record->interfaceQueryCount;
}

//==============================================================================
namespace
{
    /** Relays a change notice when the record has a routing handle; logs the text otherwise. */
    template <typename Function>
    void xrelayChange (XDanteProcessDevice* record, const char* missingText, Function&& function)
    {
        // Change notices matter only to a device whose routing handle exists. Without one the
        // notice is logged and dropped; nothing is kept to replay it once the handle is there.
        if (record->routingDevice == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, missingText + XLogger::XoutsideText (record->danteDeviceName));
            return;
        }

        xtell (function);
    }
}

void XDanteConmonProcessor::xhandleTX_CHANNEL_CHANGE (const conmon_message_head*, conmon_vivavazo_body, XDanteProcessDevice* record)
{
    // The body is not read: the message only says that something changed, and listeners get the
    // record without new values. The text names the decoder, so the log shows which notice was
    // dropped. The four decoders below work alike, each with its own listener call.
    xrelayChange (record, "XDanteConmonProcessor->xhandleTX_CHANNEL_CHANGE: Route Device Not Connected :",
                  [&] (XDanteProcessorListener& listener) { listener.XdanteConmonTransmitChannelChangedHandler (record); });
}

void XDanteConmonProcessor::xhandleRX_CHANNEL_CHANGE (const conmon_message_head*, conmon_vivavazo_body, XDanteProcessDevice* record)
{
    xrelayChange (record, "XDanteConmonProcessor->xhandleRX_CHANNEL_CHANGE: Route Device Not Connected :",
                  [&] (XDanteProcessorListener& listener) { listener.XdanteConmonReceiveChannelChangedHandler (record); });
}

void XDanteConmonProcessor::xhandleTX_LABEL_CHANGE (const conmon_message_head*, conmon_vivavazo_body, XDanteProcessDevice* record)
{
    xrelayChange (record, "XDanteConmonProcessor->xhandleTX_LABEL_CHANGE: Route Device Not Connected :",
                  [&] (XDanteProcessorListener& listener) { listener.XdanteConmonTransmitLabelChangedHandler (record); });
}

void XDanteConmonProcessor::xhandleRX_FLOW_CHANGE (const conmon_message_head*, conmon_vivavazo_body, XDanteProcessDevice* record)
{
    xrelayChange (record, "XDanteConmonProcessor->xhandleRX_FLOW_CHANGE: Route Device Not Connected :",
                  [&] (XDanteProcessorListener& listener) { listener.XdanteConmonReceiveFlowChangedHandler (record); });
}

void XDanteConmonProcessor::xhandleTX_PROPERTY_CHANGE (const conmon_message_head*, conmon_vivavazo_body, XDanteProcessDevice* record)
{
    // The listener call for this notice carries no direction in its name, but it is raised here
    // for the transmit side only.
    xrelayChange (record, "XDanteConmonProcessor->xhandleTX_PROPERTY_CHANGE: Route Device Not Connected :",
                  [&] (XDanteProcessorListener& listener) { listener.XdanteConmonPropertyChangedHandler (record); });
}
