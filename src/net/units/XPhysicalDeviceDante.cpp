#include "net/units/QueltoPhysicalDevice.h"

#include "ids/XDanteDeviceID.h"
#include "model/devices/XDanteDevice.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "services/XLogger.h"

#include <cstring>

// The Dante side of a unit: every value and command goes to the unit's Dante device (its Dante
// proxy and that proxy's identity record). Message thread only, where the Dante integration
// alone writes them; the record is still read under the proxy's state lock, as the proxy does.

namespace XPhysicalDeviceDanteDetail
{
    using Texts = std::optional<juce::StringArray>;
    using Flags = std::optional<juce::Array<bool>>;
    using Numbers = std::optional<juce::Array<int>>;

    /** A channel table of the proxy, fitted to the device's counts first: one entry per channel
        the device reports. */
    template <typename T>
    juce::Array<T> channelsOf (XDanteDeviceProxy& proxy, XDanteChannelTable<T> XDanteDeviceProxy::* table)
    {
        proxy.XfitChannelTables();
        const auto& values = proxy.*table;
        juce::Array<T> copy;
        copy.ensureStorageAllocated (values.size());

        for (int i = 0; i < values.size(); ++i)
            copy.add (values[(size_t) i]);

        return copy;
    }

    inline Texts textsOf (XDanteDeviceProxy& proxy, XDanteChannelTable<juce::String> XDanteDeviceProxy::* table)
    {
        return juce::StringArray (channelsOf (proxy, table));
    }

    template <size_t N>
    std::optional<std::array<unsigned char, N>> bytesOf (const unsigned char* bytes)
    {
        if (bytes == nullptr)
            return std::nullopt;

        std::array<unsigned char, N> copy {};
        std::memcpy (copy.data(), bytes, N);
        return copy;
    }
}

XDanteDeviceProxy* XPhysicalDevice::XgetDanteSource() const
{
    return XgetDanteAuxDeviceProxy();
}

juce::String XPhysicalDevice::XwhyDanteNameReachesAnother (const juce::String& heldSubscription) const
{
    auto* source = XgetDanteSource();
    auto* manager = XDanteDeviceProxyManager::XgetInstanceIfExists();
    return source != nullptr && manager != nullptr ? manager->XwhyNameReachesAnother (*source, heldSubscription) : juce::String();
}

template <typename T, typename Read>
T XPhysicalDevice::xfromRecord (T without, Read&& read) const
{
    return XreadIdentity<XDanteDeviceID> (XgetDanteSource(), without, std::forward<Read> (read));
}

template <typename T, typename Read>
T XPhysicalDevice::xfromSource (T without, Read&& read) const
{
    auto* source = XgetDanteSource();
    return source != nullptr ? T (read (*source)) : without;
}

template <typename T, typename Read>
T XPhysicalDevice::xfromInterface (int n, const char* getter, const char* logClass, T without, Read&& read) const
{
    auto* source = XgetDanteSource();

    if (source == nullptr)
        return without;

    if (n != 0 && n != 1)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String (logClass) + "->" + getter + ": Invalid interface Number " + juce::String (n));
        return without;
    }

    return T (read (*source, (size_t) n));
}

template <typename Command>
bool XPhysicalDevice::xcommand (Command&& command)
{
    auto* source = XgetDanteSource();

    if (source == nullptr)
        return false;

    // A channel command tells whether it was refused before it left; the others always leave.
    if constexpr (std::is_same_v<decltype (command (*source)), bool>)
        return command (*source);
    else
    {
        command (*source);
        return true;
    }
}

//==============================================================================
juce::String XPhysicalDevice::XgetDanteDeviceName()           { return xfromRecord (juce::String(), [] (XDanteDeviceID& r) { return r.deviceName; }); }
juce::String XPhysicalDevice::XgetDanteDeviceVendor()         { return xfromRecord (juce::String(), [] (XDanteDeviceID& r) { return r.danteVendor; }); }
juce::String XPhysicalDevice::XgetDanteDeviceProductType()    { return xfromRecord (juce::String(), [] (XDanteDeviceID& r) { return r.danteProductType; }); }
juce::String XPhysicalDevice::XgetDanteDeviceProductVersion() { return xfromRecord (juce::String(), [] (XDanteDeviceID& r) { return r.danteProductVersion; }); }
juce::String XPhysicalDevice::XgetDanteDeviceModelName()      { return xfromRecord (juce::String(), [] (XDanteDeviceID& r) { return r.danteModelName; }); }
juce::String XPhysicalDevice::XgetDanteDeviceSWVersion()      { return xfromRecord (juce::String(), [] (XDanteDeviceID& r) { return r.danteSWVersion; }); }
juce::String XPhysicalDevice::XgetDanteDeviceFWVersion()      { return xfromRecord (juce::String(), [] (XDanteDeviceID& r) { return r.danteFWVersion; }); }
juce::uint64 XPhysicalDevice::XgetDanteDeviceSRate()          { return xfromRecord (juce::uint64 (0), [] (XDanteDeviceID& r) { return r.danteSRate; }); }
juce::uint64 XPhysicalDevice::XgetDanteDeviceEnc()            { return xfromRecord (juce::uint64 (0), [] (XDanteDeviceID& r) { return r.danteEnc; }); }
juce::uint32 XPhysicalDevice::XgetDanteDeviceCapability()     { return xfromRecord (juce::uint32 (0), [] (XDanteDeviceID& r) { return r.danteCapability; }); }
bool XPhysicalDevice::XgetDanteDeviceClockPreferredMaster()   { return xfromRecord (false, [] (XDanteDeviceID& r) { return r.danteClockPreferredMaster; }); }
int XPhysicalDevice::XgetDanteNumOfInterface()                { return xfromRecord (0, [] (XDanteDeviceID& r) { return (int) r.danteNumOfInterface; }); }
int XPhysicalDevice::XgetDanteNumOfInput()                    { return xfromRecord (0, [] (XDanteDeviceID& r) { return (int) r.danteNumOfInput; }); }
int XPhysicalDevice::XgetDanteNumOfOutput()                   { return xfromRecord (0, [] (XDanteDeviceID& r) { return (int) r.danteNumOfOutput; }); }

juce::Array<juce::uint64> XPhysicalDevice::XgetDanteDeviceAvailableSRate()
{
    return xfromRecord (C_emptyAvailableList, [] (XDanteDeviceID& r) { return r.danteAvailableSRate; });
}

juce::Array<juce::uint64> XPhysicalDevice::XgetDanteDeviceAvailabeEnc()
{
    return xfromRecord (C_emptyAvailableList, [] (XDanteDeviceID& r) { return r.danteAvailableEnc; });
}

juce::uint64 XPhysicalDevice::XgetDanteDeviceUnicastLatency()  { return xfromSource (juce::uint64 (0), [] (XDanteDeviceProxy& d) { return d.deviceUnicastLatency; }); }
juce::uint64 XPhysicalDevice::XgetDanteDeviceLatencyFPP()      { return xfromSource (juce::uint64 (0), [] (XDanteDeviceProxy& d) { return d.deviceLatencyFPP; }); }
juce::uint64 XPhysicalDevice::XgetDanteDeviceLatencyMin()      { return xfromSource (juce::uint64 (0), [] (XDanteDeviceProxy& d) { return d.deviceLatencyMin; }); }
juce::String XPhysicalDevice::XgetDanteDeviceClockServoStateName() { return xfromSource (juce::String(), [] (XDanteDeviceProxy& d) { return d.deviceClockServoStateName; }); }
int XPhysicalDevice::XgetDanteDeviceClockDrift()               { return xfromSource (0, [] (XDanteDeviceProxy& d) { return (int) d.deviceClockDrift; }); }
int XPhysicalDevice::XgetDanteDeviceClockMaxDrift()            { return xfromSource (0, [] (XDanteDeviceProxy& d) { return (int) d.deviceClockMaxDrift; }); }
juce::uint16 XPhysicalDevice::XgetDanteDeviceClockCapabilityFlag() { return xfromSource (juce::uint16 (0), [] (XDanteDeviceProxy& d) { return d.deviceClockCapabilityFlag; }); }

QueltoDanteClockServoState XPhysicalDevice::XgetDanteDeviceClockServoState()
{
    return xfromSource (C_danteServoStateNone, [] (XDanteDeviceProxy& d) { return d.deviceClockServoState; });
}

//==============================================================================
// The clock-state getters name this class on every unit; the others name the unit's class.
QueltoDanteClockState XPhysicalDevice::XgetDanteDeviceClockState (int n)
{
    return xfromInterface (n, "XgetDanteDeviceClockState", "XPhysicalDevice", QueltoDanteClockState (0),
                           [] (XDanteDeviceProxy& d, size_t i) { return d.deviceClockStates[i]; });
}

juce::String XPhysicalDevice::XgetDanteDeviceClockStateName (int n)
{
    return xfromInterface (n, "XgetDanteDeviceClockStateName", "XPhysicalDevice", juce::String(),
                           [] (XDanteDeviceProxy& d, size_t i) { return d.deviceClockStateNames[i]; });
}

bool XPhysicalDevice::XgetDanteInterfaceOnline (int n)
{
    return xfromInterface (n, "XgetDanteInterfaceOnline", xdanteLogClass(), false, [] (XDanteDeviceProxy& d, size_t i) { return d.interfaceOnline[i]; });
}

std::optional<XIPv4AddressBytes> XPhysicalDevice::XgetDanteDeviceIp (int n)
{
    return xfromInterface (n, "XgetDanteDeviceIp", xdanteLogClass(), std::optional<XIPv4AddressBytes>(),
                           [] (XDanteDeviceProxy& d, size_t i) { return XPhysicalDeviceDanteDetail::bytesOf<4> (d.XgetDanteDeviceIp ((int) i)); });
}

std::optional<XIPv4AddressBytes> XPhysicalDevice::XgetDanteDeviceSubnetMask (int n)
{
    return xfromInterface (n, "XgetDanteDeviceSubnetMask", xdanteLogClass(), std::optional<XIPv4AddressBytes>(),
                           [] (XDanteDeviceProxy& d, size_t i) { return XPhysicalDeviceDanteDetail::bytesOf<4> (d.XgetDanteDeviceSubnetMask ((int) i)); });
}

std::optional<XIPv4AddressBytes> XPhysicalDevice::XgetDanteDeviceGateway (int n)
{
    return xfromInterface (n, "XgetDanteDeviceGateway", xdanteLogClass(), std::optional<XIPv4AddressBytes>(),
                           [] (XDanteDeviceProxy& d, size_t i) { return XPhysicalDeviceDanteDetail::bytesOf<4> (d.XgetDanteDeviceGateway ((int) i)); });
}

std::optional<XIPv4AddressBytes> XPhysicalDevice::XgetDanteDeviceDNS (int n)
{
    return xfromInterface (n, "XgetDanteDeviceDNS", xdanteLogClass(), std::optional<XIPv4AddressBytes>(), [this] (XDanteDeviceProxy&, size_t i)
    {
        return xfromRecord (std::optional<XIPv4AddressBytes>(), [i] (XDanteDeviceID& r) { return XPhysicalDeviceDanteDetail::bytesOf<4> (r.danteDnsServer[i]); });
    });
}

bool XPhysicalDevice::XgetDanteDeviceDHCP (int n)
{
    return xfromInterface (n, "XgetDanteDeviceDHCP", xdanteLogClass(), false, [] (XDanteDeviceProxy& d, size_t i) { return d.XgetDanteDeviceDHCP ((int) i); });
}

std::optional<XMacAddressBytes> XPhysicalDevice::XgetDanteDeviceMac (int n)
{
    return xfromInterface (n, "XgetDanteDeviceMac", xdanteLogClass(), std::optional<XMacAddressBytes>(), [this] (XDanteDeviceProxy&, size_t i)
    {
        return xfromRecord (std::optional<XMacAddressBytes>(), [i] (XDanteDeviceID& r) { return XPhysicalDeviceDanteDetail::bytesOf<6> (r.danteMac[i]); });
    });
}

int XPhysicalDevice::XgetDanteInterfaceSpeed (int n)
{
    return xfromInterface (n, "XgetDanteInterfaceSpeed", xdanteLogClass(), 0, [] (XDanteDeviceProxy& d, size_t i) { return (int) d.interfaceSpeed[i]; });
}

juce::uint32 XPhysicalDevice::XgetDanteInterfaceTxUtil (int n)
{
    return xfromInterface (n, "XgetDanteInterfaceTxUtil", xdanteLogClass(), juce::uint32 (0), [] (XDanteDeviceProxy& d, size_t i) { return d.interfaceTxUtil[i]; });
}

juce::uint32 XPhysicalDevice::XgetDanteInterfaceTxError (int n)
{
    return xfromInterface (n, "XgetDanteInterfaceTxError", xdanteLogClass(), juce::uint32 (0), [] (XDanteDeviceProxy& d, size_t i) { return d.interfaceTxError[i]; });
}

juce::uint32 XPhysicalDevice::XgetDanteInterfaceRxUtil (int n)
{
    return xfromInterface (n, "XgetDanteInterfaceRxUtil", xdanteLogClass(), juce::uint32 (0), [] (XDanteDeviceProxy& d, size_t i) { return d.interfaceRxUtil[i]; });
}

juce::uint32 XPhysicalDevice::XgetDanteInterfaceRxError (int n)
{
    return xfromInterface (n, "XgetDanteInterfaceRxError", xdanteLogClass(), juce::uint32 (0), [] (XDanteDeviceProxy& d, size_t i) { return d.interfaceRxError[i]; });
}

juce::uint16 XPhysicalDevice::XgetDanteInterfaceFlags (int n)
{
    return xfromInterface (n, "XgetDanteInterfaceFlags", xdanteLogClass(), juce::uint16 (0), [] (XDanteDeviceProxy& d, size_t i) { return d.interfaceFlags[i]; });
}

//==============================================================================
std::optional<juce::StringArray> XPhysicalDevice::XgetDanteTransmitChannelNames()          { return xfromSource (XPhysicalDeviceDanteDetail::Texts(), [] (XDanteDeviceProxy& d) { return XPhysicalDeviceDanteDetail::textsOf (d, &XDanteDeviceProxy::transmitChannelNames); }); }
std::optional<juce::StringArray> XPhysicalDevice::XgetDanteTransmitChannelLabels()         { return xfromSource (XPhysicalDeviceDanteDetail::Texts(), [] (XDanteDeviceProxy& d) { return XPhysicalDeviceDanteDetail::textsOf (d, &XDanteDeviceProxy::transmitChannelLabels); }); }
std::optional<juce::Array<bool>> XPhysicalDevice::XgetDanteTransmitChannelMuteStates()     { return xfromSource (XPhysicalDeviceDanteDetail::Flags(), [] (XDanteDeviceProxy& d) { return XPhysicalDeviceDanteDetail::channelsOf (d, &XDanteDeviceProxy::transmitChannelMuteStates); }); }
std::optional<juce::Array<bool>> XPhysicalDevice::XgetDanteTransmitChannelEnableStates()   { return xfromSource (XPhysicalDeviceDanteDetail::Flags(), [] (XDanteDeviceProxy& d) { return XPhysicalDeviceDanteDetail::channelsOf (d, &XDanteDeviceProxy::transmitChannelEnableStates); }); }
std::optional<juce::Array<int>> XPhysicalDevice::XgetDanteTransmitChannelSamplingRates() { return xfromSource (XPhysicalDeviceDanteDetail::Numbers(), [] (XDanteDeviceProxy& d) { return XPhysicalDeviceDanteDetail::channelsOf (d, &XDanteDeviceProxy::transmitChannelSamplingRates); }); }
std::optional<juce::StringArray> XPhysicalDevice::XgetDanteReceiveChannelNames()           { return xfromSource (XPhysicalDeviceDanteDetail::Texts(), [] (XDanteDeviceProxy& d) { return XPhysicalDeviceDanteDetail::textsOf (d, &XDanteDeviceProxy::receiveChannelNames); }); }
std::optional<juce::StringArray> XPhysicalDevice::XgetDanteReceiveConnectionNames()        { return xfromSource (XPhysicalDeviceDanteDetail::Texts(), [] (XDanteDeviceProxy& d) { return XPhysicalDeviceDanteDetail::textsOf (d, &XDanteDeviceProxy::receiveConnectionNames); }); }
std::optional<juce::Array<bool>> XPhysicalDevice::XgetDanteReceiveChannelMuteStates()      { return xfromSource (XPhysicalDeviceDanteDetail::Flags(), [] (XDanteDeviceProxy& d) { return XPhysicalDeviceDanteDetail::channelsOf (d, &XDanteDeviceProxy::receiveChannelMuteStates); }); }
std::optional<juce::Array<int>> XPhysicalDevice::XgetDanteReceiveChannelSamplingRates() { return xfromSource (XPhysicalDeviceDanteDetail::Numbers(), [] (XDanteDeviceProxy& d) { return XPhysicalDeviceDanteDetail::channelsOf (d, &XDanteDeviceProxy::receiveChannelSamplingRates); }); }

juce::String XPhysicalDevice::XgetDanteTransmitChannelName (int c)  { return xfromSource (juce::String(), [c] (XDanteDeviceProxy& d) { return d.XgetDanteTransmitChannelName (c); }); }
juce::String XPhysicalDevice::XgetDanteTransmitChannelLabel (int c) { return xfromSource (juce::String(), [c] (XDanteDeviceProxy& d) { return d.XgetDanteTransmitChannelLabel (c); }); }
bool XPhysicalDevice::XgetDanteTransmitChannelMuteState (int c)     { return xfromSource (true, [c] (XDanteDeviceProxy& d) { return d.XgetDanteTransmitChannelMuteState (c); }); }
bool XPhysicalDevice::XgetDanteTransmitChannelEnableState (int c)   { return xfromSource (false, [c] (XDanteDeviceProxy& d) { return d.XgetDanteTransmitChannelEnableState (c); }); }
int XPhysicalDevice::XgetDanteTransmitChannelSamplingRate (int c)   { return xfromSource (0, [c] (XDanteDeviceProxy& d) { return d.XgetDanteTransmitChannelSamplingRate (c); }); }
juce::String XPhysicalDevice::XgetDanteReceiveChannelName (int c)   { return xfromSource (juce::String(), [c] (XDanteDeviceProxy& d) { return d.XgetDanteReceiveChannelName (c); }); }
juce::String XPhysicalDevice::XgetDanteReceiveConnectionName (int c) { return xfromSource (juce::String(), [c] (XDanteDeviceProxy& d) { return d.XgetDanteReceiveConnectionName (c); }); }
bool XPhysicalDevice::XgetDanteReceiveChannelMuteState (int c)      { return xfromSource (true, [c] (XDanteDeviceProxy& d) { return d.XgetDanteReceiveChannelMuteState (c); }); }
int XPhysicalDevice::XgetDanteReceiveChannelSamplingRate (int c)    { return xfromSource (0, [c] (XDanteDeviceProxy& d) { return d.XgetDanteReceiveChannelSamplingRate (c); }); }

//==============================================================================
bool XPhysicalDevice::XenableDanteIfstatPeriodicQuery (bool on)
{
    return xcommand ([on] (XDanteDeviceProxy& d) { d.XenableDanteIfstatPeriodicQuery (on); });
}

bool XPhysicalDevice::XcleanupAndDisconnectDevice()
{
    return xhubCommand ("XcleanupAndDisconnectDevice", [] (XDanteBase& hub, const juce::String& name) { hub.xcheckForRemoveDevice (name); });
}

bool XPhysicalDevice::XsendDeviceIfstatQuery()
{
    return xhubCommand ("XsendDeviceIfstatQuery", [] (XDanteBase& hub, const juce::String& name) { hub.XsendDeviceIfstatQuery (name); });
}

bool XPhysicalDevice::xhubCommand (const char* command, const std::function<void (XDanteBase&, const juce::String&)>& send)
{
    return xcommand ([this, command, &send] (XDanteDeviceProxy&)
    {
        if (xfromRecord (false, [] (XDanteDeviceID&) { return true; }))
            send (XDanteBase::XgetInstance(), XgetDanteDeviceName());
        else
            XLogger::Xlog (XLOG_ERROR, juce::String ("XDanteDeviceProxy->") + command + ": Error getting Dante Device name.");
    });
}

bool XPhysicalDevice::XsendDeviceSoftReset()        { return xcommand ([] (XDanteDeviceProxy& d) { d.XsendDeviceSoftReset(); }); }
bool XPhysicalDevice::XsendDeviceIdentify()         { return xcommand ([] (XDanteDeviceProxy& d) { d.XsendDeviceIdentify(); }); }
bool XPhysicalDevice::XsendDeviceIfstatClearError() { return xcommand ([] (XDanteDeviceProxy& d) { d.XsendDeviceIfstatClearError(); }); }

bool XPhysicalDevice::XconfigDeviceClockingPerferredMaster (bool v) { return xcommand ([v] (XDanteDeviceProxy& d) { d.XconfigDeviceClockingPerferredMaster (v); }); }
bool XPhysicalDevice::XconfigDeviceClockingSlaveOnly (bool v)       { return xcommand ([v] (XDanteDeviceProxy& d) { d.XconfigDeviceClockingSlaveOnly (v); }); }
bool XPhysicalDevice::XconfigDeviceSamplingRate (juce::uint64 v)    { return xcommand ([v] (XDanteDeviceProxy& d) { d.XconfigDeviceSamplingRate (v); }); }
bool XPhysicalDevice::XconfigDeviceEncodingFormat (juce::uint64 v)  { return xcommand ([v] (XDanteDeviceProxy& d) { d.XconfigDeviceEncodingFormat (v); }); }
bool XPhysicalDevice::XconfigDeviceInterfaceDynamic (int n)         { return xcommand ([n] (XDanteDeviceProxy& d) { d.XconfigDeviceInterfaceDynamic (n); }); }
bool XPhysicalDevice::XconfigSetDeviceName (const juce::String& v)  { return xcommand ([&v] (XDanteDeviceProxy& d) { d.XconfigSetDeviceName (v); }); }

bool XPhysicalDevice::XconfigDeviceInterfaceStatic (int n, int address, int subnet, int dns, int gateway)
{
    return xcommand ([=] (XDanteDeviceProxy& d) { d.XconfigDeviceInterfaceStatic (n, address, subnet, dns, gateway); });
}

bool XPhysicalDevice::XconfigDeviceUnicastPerformance (juce::uint64 latency, juce::uint64 framesPerPacket)
{
    return xcommand ([=] (XDanteDeviceProxy& d) { d.XconfigDeviceUnicastPerformance (latency, framesPerPacket); });
}

bool XPhysicalDevice::XconfigConnectDeviceReceiveChannel (int c, const juce::String& device, const juce::String& channel)
{
    return xcommand ([&] (XDanteDeviceProxy& d) { return d.XconfigConnectDeviceReceiveChannel ((unsigned) c, device, channel); });
}

bool XPhysicalDevice::XconfigClearDeviceReceiveChannel (int c)                       { return xcommand ([c] (XDanteDeviceProxy& d) { return d.XconfigClearDeviceReceiveChannel ((unsigned) c); }); }
bool XPhysicalDevice::XconfigSetDeviceReceiveChannelName (int c, const juce::String& v) { return xcommand ([&] (XDanteDeviceProxy& d) { return d.XconfigSetDeviceReceiveChannelName ((unsigned) c, v); }); }
bool XPhysicalDevice::XconfigSetDeviceTransmitChannelLabel (int c, const juce::String& v) { return xcommand ([&] (XDanteDeviceProxy& d) { return d.XconfigSetDeviceTransmitChannelLabel ((unsigned) c, v); }); }
bool XPhysicalDevice::XconfigSetDeviceReceiveChannelMute (int c, bool v)             { return xcommand ([=] (XDanteDeviceProxy& d) { return d.XconfigSetDeviceReceiveChannelMute ((unsigned) c, v); }); }
bool XPhysicalDevice::XconfigSetDeviceTransmitChannelMute (int c, bool v)            { return xcommand ([=] (XDanteDeviceProxy& d) { return d.XconfigSetDeviceTransmitChannelMute ((unsigned) c, v); }); }
bool XPhysicalDevice::XconfigSetDeviceTransmitChannelEnable (int c, bool v)          { return xcommand ([=] (XDanteDeviceProxy& d) { return d.XconfigSetDeviceTransmitChannelEnable ((unsigned) c, v); }); }

//==============================================================================
XDanteDeviceProxy* XDantePhysicalDevice::XgetDanteSource() const
{
    return dynamic_cast<XDanteDeviceProxy*> (XgetDeviceProxy());
}

juce::String XDantePhysicalDevice::XgetDeviceVendor()
{
    auto* dante = XgetDanteSource();

    if (dante == nullptr)
        return C_3rdPartyVendorName;

    const juce::ScopedLock lock (dante->XgetStateLock());
    auto* record = dynamic_cast<XDanteDeviceID*> (dante->XgetDeviceIDObject());
    return record != nullptr ? record->danteVendor : juce::String();
}

juce::String XDantePhysicalDevice::XgetDeviceImageName()
{
    auto* proxy = XgetDeviceProxy();

    if (proxy == nullptr)
        return C_deviceDefaultImageName;

    const auto snapshot = proxy->XgetDeviceIDSnapshot();

    if (auto* record = dynamic_cast<XDanteDeviceID*> (snapshot.get()))
    {
        const auto logo = XDanteDevice::XgetKnownVendorLogo (record->danteManufacturerID);

        if (logo.isNotEmpty())
            return logo;
    }

    return proxy->XgetDeviceImageName();
}
