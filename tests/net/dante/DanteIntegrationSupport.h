/*
 * Turns the callbacks of the Dante processing side and of the hub into lines of text that tests
 * can compare as plain strings, and builds proxies and a ConMon message body as test input. Each
 * listener formats its arguments and appends the line to a list in order of arrival. The
 * processing-side recorder guards its list with a mutex, because its callbacks can come from
 * another thread. The two hub-side recorders have no lock and instead assert that they are called
 * on the message thread, so their lists are to be read there. The wording of the lines is a
 * contract with the tests: changing a prefix, a number base or a separator breaks their
 * comparisons.
 */
#pragma once

#include "dante/support/DanteFakeConmonServer.h"
#include "net/NetTestSupport.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/dante/XDanteListeners.h"
#include "net/dante/XDanteProcessDevice.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

/** Every event of the processing side as one line ("ping amp ok", "timeout amp 4" ...). Lines
    may be added on the processing thread and read on the test's. */
class RecordingProcessorListener : public XDanteProcessorListener
{
public:
    // Returns a copy made under the lock, so the caller can go through it while further events
    // arrive.
    std::vector<std::string> lines() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return events;
    }

    // Compares whole lines, not prefixes, and counts repeats, so a test can tell an event that
    // came once from one that came twice.
    int count (const std::string& line) const
    {
        std::lock_guard<std::mutex> guard (lock);
        return (int) std::count (events.begin(), events.end(), line);
    }

    // Later calls see only what arrives from now on. An event still on its way from the processing
    // thread can land after the clearing.
    void clear()
    {
        std::lock_guard<std::mutex> guard (lock);
        events.clear();
    }

    void XdanteConMonInitConnectionFailedHandler (const juce::String& text) override { add ("conmon failed " + text); }
    // The device name is read during the callback and stored as text, so a later rename does not
    // alter lines already recorded.
    void XdanteConMonKeepAliveRegistrationStatusHandler (XDanteProcessDevice* r, bool ok) override { add ("keepalive " + name (r) + (ok ? " ok" : " failed")); }
    void XdanteDeviceNodeDetectedHandler (const juce::String& n, juce::uint32 change) override { add ("node " + n + " " + juce::String (change)); }
    void XdanteChannelNodeDetectedHandler (const juce::String& n, juce::uint32 change) override { add ("channel node " + n + " " + juce::String (change)); }
    void XdanteLabelNodeDetectedHandler (const juce::String& n, juce::uint32 change) override { add ("label node " + n + " " + juce::String (change)); }
    void XdanteDeviceKeepAliveMessageDetectedHandler (XDanteProcessDevice* r, juce::uint16 status) override { add ("keepalive status " + name (r) + " " + juce::String (status)); }
    void XdanteDeviceRoutingOpenHandler (XDanteProcessDevice* r, bool open) override { add ("open " + name (r) + (open ? " ok" : " failed")); }
    void XdanteDevicePingResultHandler (XDanteProcessDevice* r, bool ok) override { add ("ping " + name (r) + (ok ? " ok" : " failed")); }
    // The request type is written as its enum number, so reordering QueltoDanteRequestType changes
    // the expected lines.
    void XdanteDeviceRequestTimeOutHandler (XDanteProcessDevice* r, QueltoDanteRequestType type) override { add ("timeout " + name (r) + " " + juce::String ((int) type)); }
    // Left out on purpose of the record: passes add no line, so tests that compare the whole list
    // need not allow for them.
    void XdanteDevicePassHandler (XDanteProcessDevice*) override {}
    void XdanteConmonReceiveChannelChangedHandler (XDanteProcessDevice* r) override { add ("rx channel change " + name (r)); }
    void XdanteConmonReceiveFlowChangedHandler (XDanteProcessDevice* r) override { add ("rx flow change " + name (r)); }
    void XdanteConmonTransmitChannelChangedHandler (XDanteProcessDevice* r) override { add ("tx channel change " + name (r)); }
    void XdanteConmonTransmitLabelChangedHandler (XDanteProcessDevice* r) override { add ("tx label change " + name (r)); }
    void XdanteConmonPropertyChangedHandler (XDanteProcessDevice* r) override { add ("property change " + name (r)); }
    void XdeviceIdentityUpdateHandler (XDanteProcessDevice* r) override { add ("identity " + name (r)); }
    void XdeviceInterfaceUpdateHandler (XDanteProcessDevice* r, int n) override { add ("interface " + name (r) + " " + juce::String (n)); }
    // Gives for example "interface online amp 0 on 1000". The hub recorder writes 1 or 0 in place
    // of on or off, so the two lines are not interchangeable.
    void XdeviceInterfaceOnlineStatusUpdateHandler (XDanteProcessDevice* r, int n, bool online, juce::uint32 speed) override
    {
        add ("interface online " + name (r) + " " + juce::String (n) + (online ? " on " : " off ") + juce::String (speed));
    }
    void XdeviceInterfaceDetailUpdateHandler (XDanteProcessDevice* r, int n) override { add ("interface detail " + name (r) + " " + juce::String (n)); }
    void XdeviceVersionUpdateHandler (XDanteProcessDevice* r) override { add ("version " + name (r)); }
    void XdeviceSamplingRateUpdateHandler (XDanteProcessDevice* r) override { add ("rate " + name (r)); }
    void XdeviceEncodingUpdateHandler (XDanteProcessDevice* r) override { add ("encoding " + name (r)); }
    void XdeviceClockingDetailUpdateHandler (XDanteProcessDevice* r) override { add ("clocking " + name (r)); }
    void XdeviceClockingStateUpdateHandler (XDanteProcessDevice* r, int n) override { add ("clock state " + name (r) + " " + juce::String (n)); }
    void XdeviceIfstatUpdateHandler (XDanteProcessDevice* r, int n) override { add ("ifstat " + name (r) + " " + juce::String (n)); }
    void XdeviceUnicastLatencyUpdateHandler (XDanteProcessDevice* r) override { add ("latency " + name (r)); }
    // Inputs come first, then outputs: "io amp 4 8" is 4 in and 8 out.
    void XdeviceNumberOfDanteIOUpdateHandler (XDanteProcessDevice* r, int in, int out) override
    {
        add ("io " + name (r) + " " + juce::String (in) + " " + juce::String (out));
    }
    void XdeviceDanteTransmitChannelNameChangedHandler (XDanteProcessDevice* r, int n) override { add ("tx name " + name (r) + " " + juce::String (n)); }
    void XdeviceDanteTransmitChannelInfoChangedHandler (XDanteProcessDevice* r, int n) override { add ("tx info " + name (r) + " " + juce::String (n)); }
    void XdeviceDanteReceiveChannelNameChangedHandler (XDanteProcessDevice* r, int n) override { add ("rx name " + name (r) + " " + juce::String (n)); }
    void XdeviceDanteReceiveChannelConnectionChangedHandler (XDanteProcessDevice* r, int n) override
    {
        add ("rx connection " + name (r) + " " + juce::String (n));
    }
    void XdeviceDanteReceiveChannelInfoChangedHandler (XDanteProcessDevice* r, int n) override { add ("rx info " + name (r) + " " + juce::String (n)); }
    void XdanteDeviceIDChangedHandler (XDanteProcessDevice* r, juce::int64 id) override { add ("id change " + name (r) + " " + juce::String (id)); }
    // Keeps the ID, the interface index and the online state; the unnamed arguments are dropped.
    // ID 7 with interface 1 online gives "former interface amp 7 1 1".
    void XdeviceFormerInterfaceHandler (XDanteProcessDevice* r, juce::int64 id, int, int n, const juce::uint8*, juce::uint32, bool online, juce::uint32) override
    {
        add ("former interface " + name (r) + " " + juce::String (id) + " " + juce::String (n) + (online ? " 1" : " 0"));
    }
    void XdanteDeviceFormerDeviceBackHandler (XDanteProcessDevice* r) override { add ("former back " + name (r)); }
    // The ending " by" with a number appears only when the request carries a proxy ID. Channel 3,
    // setting 1, reason 2 from proxy 7 gives "refused amp 3 1 2 by 7"; without a proxy the line
    // stops after the reason.
    void XdanteChannelRequestRefusedHandler (XDanteProcessDevice* r, XDanteChannelRequest request, QueltoDanteRefusal reason) override
    {
        add ("refused " + name (r) + " " + juce::String (request.channel) + " " + juce::String ((int) request.setting) + " " + juce::String ((int) reason)
             + (request.proxyID != XDanteChannelRequest::C_noProxyID ? " by " + juce::String (request.proxyID) : juce::String()));
    }
    void XdanteCMMCurrentPrimaryInterfaceUpdated (const juce::String& n) override { add ("cmm primary " + n); }
    // Names are joined by a bare comma, as in "cmm offer en0,en1". An empty list leaves "cmm offer
    // " with its trailing space.
    void XdanteCMMAvailableNetworkInterfaceUpdated (const juce::StringArray& names) override { add ("cmm offer " + names.joinIntoString (",")); }

private:
    // A callback without a record gives "(none)", so it still leaves a line and the null pointer
    // is not followed.
    static juce::String name (XDanteProcessDevice* record) { return record != nullptr ? record->danteDeviceName : juce::String ("(none)"); }

    // The one place where events grows; each recording callback comes through here, so the lock is
    // taken in one spot for all of them.
    void add (const juce::String& line)
    {
        std::lock_guard<std::mutex> guard (lock);
        events.push_back (line.toStdString());
    }

    // Mutable so that the const readers can lock it as well.
    mutable std::mutex lock;
    std::vector<std::string> events;
};

//==============================================================================
/** The device changes the hub tells, one line each, on the message thread. */
class RecordingNetworkListener : public XDanteNetworkListener
{
public:
    // Open to tests without a lock, which holds only as long as they read it on the message
    // thread, where add() writes it.
    std::vector<std::string> lines;

    // Matches the complete line; for a part of one, use linesStartingWith.
    int count (const std::string& line) const { return (int) std::count (lines.begin(), lines.end(), line); }
    bool has (const std::string& line) const { return count (line) > 0; }

    void XdeviceOnlineStatusUpdateHandler (const juce::String& n, bool online) override { add ("online " + n + (online ? " 1" : " 0")); }
    // The two IDs are written in hex without prefix or padding, so 0x1dc1 gives "1dc1". The cast
    // keeps the bits, so an ID with its top bit set comes out as 16 digits and not as a negative
    // number.
    void XdeviceIdentityUpdateHandler (const juce::String& n, const juce::String& maker, juce::uint64 makerID, const juce::String& model, juce::uint64 modelID,
                                       const juce::String& version) override
    {
        add ("identity " + n + " " + maker + " " + juce::String::toHexString ((juce::int64) makerID) + " " + model + " "
             + juce::String::toHexString ((juce::int64) modelID) + " " + version);
    }
    // Reads six bytes from mac and writes them without gaps, as in "001dc1000005". The address is
    // a plain hex number, so 0x0a000005 loses its leading zero and gives "a000005".
    void XdeviceInterfaceUpdateHandler (const juce::String& n, juce::int64 id, int count, int i, const juce::uint8* mac, juce::uint32 ip) override
    {
        add ("interface " + n + " " + juce::String (id) + " " + juce::String (count) + " " + juce::String (i) + " " + juce::String::toHexString (mac, 6, 0) + " "
             + juce::String::toHexString ((juce::int64) ip));
    }
    void XdeviceInterfaceOnlineStatusUpdateHandler (const juce::String& n, juce::int64 id, int i, bool online, juce::uint32 speed) override
    {
        add ("interface online " + n + " " + juce::String (id) + " " + juce::String (i) + (online ? " 1 " : " 0 ") + juce::String (speed));
    }
    // Has the fields of the ordinary interface line behind a prefix of its own, so a search for
    // lines starting with "interface " does not pick up namesakes.
    void XdeviceNamesakeInterfaceUpdateHandler (const juce::String& n, juce::int64 id, int count, int i, const juce::uint8* mac, juce::uint32 ip) override
    {
        add ("namesake interface " + n + " " + juce::String (id) + " " + juce::String (count) + " " + juce::String (i) + " "
             + juce::String::toHexString (mac, 6, 0) + " " + juce::String::toHexString ((juce::int64) ip));
    }
    void XdeviceNamesakeInterfaceOnlineStatusUpdateHandler (const juce::String& n, juce::int64 id, int i, bool online, juce::uint32 speed) override
    {
        add ("namesake interface online " + n + " " + juce::String (id) + " " + juce::String (i) + (online ? " 1 " : " 0 ") + juce::String (speed));
    }
    // Widening the unsigned 32-bit values first keeps them positive: the mask 0xffffff00 gives
    // "ffffff00" with no further digits in front.
    void XdeviceInterfaceDetailUpdateHandler (const juce::String& n, int i, juce::uint32 subnet, juce::uint32 gateway, juce::uint32 dns, bool dhcp) override
    {
        add ("interface detail " + n + " " + juce::String (i) + " " + juce::String::toHexString ((juce::int64) subnet) + " "
             + juce::String::toHexString ((juce::int64) gateway) + " " + juce::String::toHexString ((juce::int64) dns) + (dhcp ? " dhcp" : " static"));
    }
    void XdeviceVersionUpdateHandler (const juce::String& n, const juce::String& model, const juce::String& software, const juce::String& firmware,
                                      juce::uint32 flags) override
    {
        add ("version " + n + " " + model + " " + software + " " + firmware + " " + juce::String::toHexString ((juce::int64) flags));
    }
    // The current value is followed by the available ones in the order given, for example "rate
    // amp 48000 [44100,48000]".
    void XdeviceSamplingRateUpdateHandler (const juce::String& n, juce::uint64 rate, const juce::Array<juce::uint64>& available) override
    {
        add ("rate " + n + " " + juce::String (rate) + " " + list (available));
    }
    void XdeviceEncodingUpdateHandler (const juce::String& n, juce::uint64 encoding, const juce::Array<juce::uint64>& available) override
    {
        add ("encoding " + n + " " + juce::String (encoding) + " " + list (available));
    }
    // A device that is not preferred gets a "-" in that place, so the number of fields stays the
    // same: "clocking amp 2 - -5 100 3" has a drift of -5.
    void XdeviceClockingDetailUpdateHandler (const juce::String& n, QueltoDanteClockServoState servo, bool preferred, int drift, int maxDrift,
                                             juce::uint16 capabilities) override
    {
        add ("clocking " + n + " " + juce::String (servo) + (preferred ? " preferred " : " - ") + juce::String (drift) + " " + juce::String (maxDrift) + " "
             + juce::String (capabilities));
    }
    void XdeviceClockingStateUpdateHandler (const juce::String& n, int i, QueltoDanteClockState state) override
    {
        add ("clock state " + n + " " + juce::String (i) + " " + juce::String (state));
    }
    // The two 64-bit values are in hex and the flags in decimal, so 255, 16 and 3 end the line as
    // "ff 10 3".
    void XdeviceIfstatUpdateHandler (const juce::String& n, int i, juce::uint64 tx, juce::uint64 rx, juce::uint16 flags) override
    {
        add ("ifstat " + n + " " + juce::String (i) + " " + juce::String::toHexString ((juce::int64) tx) + " " + juce::String::toHexString ((juce::int64) rx) + " "
             + juce::String (flags));
    }
    void XdeviceUnicastLatencyUpdateHandler (const juce::String& n, juce::uint64 latency, juce::uint64 fpp, juce::uint64 minimum) override
    {
        add ("latency " + n + " " + juce::String (latency) + " " + juce::String (fpp) + " " + juce::String (minimum));
    }
    void XdeviceNumberOfDanteIOUpdateHandler (const juce::String& n, int in, int out) override { add ("io " + n + " " + juce::String (in) + " " + juce::String (out)); }
    // Name and label are joined by a slash, which stays when the label is empty: "tx name amp 1
    // Left/".
    void XdeviceDanteTransmitChannelNameChangedHandler (const juce::String& n, int c, const juce::String& channel, const juce::String& label) override
    {
        add ("tx name " + n + " " + juce::String (c) + " " + channel + "/" + label);
    }
    // Two separate states follow the rate: on or off for enabled, then muted or open. The receive
    // line further down has only the second.
    void XdeviceDanteTransmitChannelInfoChangedHandler (const juce::String& n, int c, int rate, bool enabled, bool muted) override
    {
        add ("tx info " + n + " " + juce::String (c) + " " + juce::String (rate) + (enabled ? " on" : " off") + (muted ? " muted" : " open"));
    }
    void XdeviceDanteReceiveChannelNameChangedHandler (const juce::String& n, int c, const juce::String& channel) override
    {
        add ("rx name " + n + " " + juce::String (c) + " " + channel);
    }
    // An empty subscription leaves the line ending in a space, as in "rx connection amp 2 ", and
    // an expected string needs that space too.
    void XdeviceDanteReceiveChannelConnectionChangedHandler (const juce::String& n, int c, const juce::String& subscription) override
    {
        add ("rx connection " + n + " " + juce::String (c) + " " + subscription);
    }
    void XdeviceDanteReceiveChannelInfoChangedHandler (const juce::String& n, int c, int rate, bool muted) override
    {
        add ("rx info " + n + " " + juce::String (c) + " " + juce::String (rate) + (muted ? " muted" : " open"));
    }
    // Laid out like the refusal line of RecordingProcessorListener, so the same expected string
    // fits a refusal on both sides.
    void XdeviceDanteChannelRequestRefusedHandler (const juce::String& n, int c, QueltoDanteChannelSetting setting, QueltoDanteRefusal reason,
                                                   juce::int64 proxyID) override
    {
        add ("refused " + n + " " + juce::String (c) + " " + juce::String ((int) setting) + " " + juce::String ((int) reason)
             + (proxyID != XDanteChannelRequest::C_noProxyID ? " by " + juce::String (proxyID) : juce::String()));
    }

    // Here the proxy ID is written without a test for C_noProxyID, so this line has its " by" part
    // in each case.
    void XdeviceDanteChannelRequestRenamedHandler (const juce::String& n, int c, QueltoDanteChannelSetting setting, juce::int64 proxyID,
                                                   const juce::String& newName) override
    {
        add ("renamed " + n + " " + juce::String (c) + " " + juce::String ((int) setting) + " to " + newName + " by " + juce::String (proxyID));
    }

private:
    // The assertion takes the place of a lock: a callback from another thread would change the
    // list while a test may be reading it. It is checked in debug builds.
    void add (const juce::String& line)
    {
        JUCE_ASSERT_MESSAGE_THREAD
        lines.push_back (line.toStdString());
    }

    // The brackets keep an empty list visible as "[]", and so distinct from a value that is
    // missing.
    static juce::String list (const juce::Array<juce::uint64>& values)
    {
        juce::StringArray texts;

        for (auto value : values)
            texts.add (juce::String (value));

        return "[" + texts.joinIntoString (",") + "]";
    }
};

/** Errors the hub reports, one line each, on the message thread. */
class RecordingSystemErrorListener : public XDanteSystemErrorListener
{
public:
    // The line begins with the enum number of the error type, followed by the text as reported.
    void XdanteSystemErrorHandler (QueltoDanteErrorType type, const juce::String& text) override
    {
        JUCE_ASSERT_MESSAGE_THREAD
        lines.push_back (juce::String ((int) type).toStdString() + " " + text.toStdString());
    }

    std::vector<std::string> lines;
};

/** A proxy of the named device with its channel counts, as its manager makes one. */
inline std::unique_ptr<XDanteDeviceProxy> makeDanteProxy (const juce::String& name, int inputs, int outputs)
{
    // Name and channel counts are filled in before the proxy is built, so its constructor already
    // sees them. The pointer is handed over raw and is not freed here.
    auto* identity = new XDanteDeviceID();
    identity->deviceName = name;
    identity->danteNumOfInput = inputs;
    identity->danteNumOfOutput = outputs;
    return std::make_unique<XDanteDeviceProxy> (identity);
}

/** The lines of the listener that begin with the prefix. */
inline std::vector<std::string> linesStartingWith (const std::vector<std::string>& lines, const std::string& prefix)
{
    // Matches keep their order and their repeats, so the result can be compared with a full list
    // of expected lines.
    std::vector<std::string> found;

    // rfind with start position 0 can match only at the beginning, so the prefix is not searched
    // for further along the line. An empty prefix matches every line.
    for (const auto& line : lines)
        if (line.rfind (prefix, 0) == 0)
            found.push_back (line);

    return found;
}

/** The ConMon interface status of a device's interfaces in the order listed, each online,
    MAC 00:1d:c1:00:00:last. */
inline std::string danteInterfaceStatus (const std::vector<uint8_t>& lasts)
{
    // The size is fixed in advance from a 12-byte start and 28 bytes per interface: two interfaces
    // make 12 + 56 = 68. An empty list gives the start alone, with a count of 0.
    DanteBodyWriter body (0x0738, 0x0011, 12 + 28 * lasts.size());
    body.u16 (8, (uint16_t) lasts.size());

    for (size_t i = 0; i < lasts.size(); ++i)
    {
        // Records follow each other without gaps, the first at offset 12 and the second at 40. The
        // offsets written below are relative to this.
        const size_t at = 12 + 28 * i;
        const auto last = lasts[i];
        body.u32 (at, 1000).u16 (at + 4, 0x0001);
        // The length 5 is needed because the text begins with a zero byte, where a plain literal
        // would end at once. The appended byte completes the six of the MAC address.
        body.bytes (at + 6, std::string ("\x00\x1d\xc1\x00\x00", 5) + (char) last);
        body.bytes (at + 12, std::string ("\x0a\x00\x00", 3) + (char) last).bytes (at + 16, "\xff\xff\xff\x00");
    }

    return body.data();
}
