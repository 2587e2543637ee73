#include "net/units/XPelorandPhysicalDevices.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPhysicalDeviceManager.h"

#include <cstring>

const juce::String XPelorandPhysicalDevice::C_deviceDefaultImageName ("device_default_png");
const juce::String XPelorandPhysicalDevice::C_queltoVendorName ("Quelto");

namespace
{
    /** The Dante device holds two ports at most; the record has room for two. */
    constexpr int C_dantePortCount = 2;

    void copyAddress (unsigned char* target, const unsigned char* source)
    {
        if (source != nullptr)
            std::memcpy (target, source, 4);
    }

    void copyAddress (unsigned char* target, const std::optional<XIPv4AddressBytes>& source)
    {
        if (source.has_value())
            std::memcpy (target, source->data(), 4);
    }
}

XPelorandPhysicalDevice::XPelorandPhysicalDevice (XDeviceProxy* proxy) : XPhysicalDevice (proxy)
{
    width = 250;
    height = 120;
}

juce::String XPelorandPhysicalDevice::XgetDeviceVendor()
{
    auto* definition = XgetDeviceDefinitionCache (XgetDeviceProxy());
    return definition != nullptr ? definition->manufacturer : C_queltoVendorName;
}

juce::String XPelorandPhysicalDevice::XgetDeviceImageName()
{
    if (auto* proxy = XgetDeviceProxy())
        return proxy->XgetDeviceImageName();

    if (auto* own = dynamic_cast<XVarnelDeviceDefinition*> (definition))
        return own->image;

    return C_deviceDefaultImageName;
}

void XPelorandPhysicalDevice::actionListenerCallback (const juce::String& text)
{
    if (dynamic_cast<XPelorandDeviceProxy*> (XgetDeviceProxy()) != nullptr)
    {
        const bool progress = text == XBaseProxy::C_actionText[C_proxyActionUSBProgress];
        const bool succeeded = text == XBaseProxy::C_actionText[C_proxyActionUSBSucceeded];
        const bool failed = text == XBaseProxy::C_actionText[C_proxyActionUSBFailed];

        if (progress || succeeded || failed)
        {
            xtellStatusListeners ([this, succeeded, failed] (XPhysicalDeviceStatusListener& l) { l.XdeviceUSBStatusChangedHandler (this, succeeded, failed); });
            sendChangeMessage();
            return;
        }
    }

    XPhysicalDevice::actionListenerCallback (text);
}

//==============================================================================
template <typename T, typename FromDante, typename FromUnit>
T XPelorandPhysicalDevice::xfromDantePort (T without, FromDante&& fromDante, FromUnit&& fromUnit)
{
    if (XgetDanteSource() != nullptr)
        return fromDante();

    // Without a Dante device the unit's own record answers for its first Dante port.
    auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (XgetDeviceProxy());
    return proxy != nullptr ? fromUnit (*proxy) : without;
}

std::optional<XIPv4AddressBytes> XPelorandPhysicalDevice::XgetDanteDeviceIp (int port)
{
    return xfromDantePort<std::optional<XIPv4AddressBytes>> (std::nullopt, [this, port] { return XPhysicalDevice::XgetDanteDeviceIp (port); },
                                                               [] (XPelorandDeviceProxy& p) { return p.XgetDeviceDante1IPAddress(); });
}

std::optional<XIPv4AddressBytes> XPelorandPhysicalDevice::XgetDanteDeviceSubnetMask (int port)
{
    return xfromDantePort<std::optional<XIPv4AddressBytes>> (std::nullopt, [this, port] { return XPhysicalDevice::XgetDanteDeviceSubnetMask (port); },
                                                               [] (XPelorandDeviceProxy& p) { return p.XgetDeviceDante1SubnetMaskAddress(); });
}

std::optional<XIPv4AddressBytes> XPelorandPhysicalDevice::XgetDanteDeviceGateway (int port)
{
    return xfromDantePort<std::optional<XIPv4AddressBytes>> (std::nullopt, [this, port] { return XPhysicalDevice::XgetDanteDeviceGateway (port); },
                                                               [] (XPelorandDeviceProxy& p) { return p.XgetDeviceDante1GatewayAddress(); });
}

bool XPelorandPhysicalDevice::XgetDanteDeviceDHCP (int port)
{
    return xfromDantePort<bool> (false, [this, port] { return XPhysicalDevice::XgetDanteDeviceDHCP (port); },
                                 [] (XPelorandDeviceProxy& p) { return p.XgetDeviceDante1DHCPEnableFlag(); });
}

//==============================================================================
XQueltoNetworkConfig& XPelorandPhysicalDevice::xnewNetworkConfig()
{
    networkConfig = new XQueltoNetworkConfig();
    return *networkConfig;
}

bool XPelorandPhysicalDevice::XsetDeviceEthernet (const unsigned char* ip, const unsigned char* mask, const unsigned char* gateway,
                                                  bool dhcp, const unsigned char* dns)
{
    auto& config = xnewNetworkConfig();
    copyAddress (config.ipAddress, ip);
    copyAddress (config.subnetMask, mask);
    copyAddress (config.gateway, gateway);
    config.dhcpEnabled = dhcp ? 1 : 0;
    copyAddress (config.dnsServer, dns);

    // The Dante ports keep their current settings; the record holds two of them, whatever
    // number of interfaces the Dante device counts.
    if (XgetDanteSource() != nullptr)
    {
        const int ports = juce::jlimit (0, C_dantePortCount, XgetDanteNumOfInterface());

        for (int port = 0; port < ports; ++port)
        {
            copyAddress (config.danteIPAddress[port], XgetDanteDeviceIp (port));
            copyAddress (config.danteSubnetMask[port], XgetDanteDeviceSubnetMask (port));
            copyAddress (config.danteGateway[port], XgetDanteDeviceGateway (port));
            config.danteDhcpEnabled[port] = XgetDanteDeviceDHCP (port) ? 1 : 0;
        }
    }

    return xqueue<XPelorandDeviceProxy> (XgetDeviceProxy(), C_proxyCommandSetNetwork, { juce::var (networkConfig.get()) });
}

bool XPelorandPhysicalDevice::XsetDeviceDanteEthernet (const unsigned char* ip1, const unsigned char* mask1, const unsigned char* gateway1,
                                                       bool dhcp1, const unsigned char* ip2, const unsigned char* mask2,
                                                       const unsigned char* gateway2, bool dhcp2)
{
    auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (XgetDeviceProxy());

    if (proxy == nullptr)
        return false;

    auto& config = xnewNetworkConfig();
    copyAddress (config.ipAddress, proxy->XgetDeviceIPAddress());
    copyAddress (config.subnetMask, proxy->XgetDeviceSubnetMaskAddress());
    copyAddress (config.gateway, proxy->XgetDeviceGatewayAddress());
    config.dhcpEnabled = proxy->XgetDeviceDHCPEnableFlag() ? 1 : 0;

    const unsigned char* const ips[] = { ip1, ip2 };
    const unsigned char* const masks[] = { mask1, mask2 };
    const unsigned char* const gateways[] = { gateway1, gateway2 };
    const bool dhcps[] = { dhcp1, dhcp2 };

    for (int port = 0; port < C_dantePortCount; ++port)
    {
        copyAddress (config.danteIPAddress[port], ips[port]);
        copyAddress (config.danteSubnetMask[port], masks[port]);
        copyAddress (config.danteGateway[port], gateways[port]);
        config.danteDhcpEnabled[port] = dhcps[port] ? 1 : 0;
    }

    return xqueue<XPelorandDeviceProxy> (proxy, C_proxyCommandSetNetwork, { juce::var (networkConfig.get()) });
}

bool XPelorandPhysicalDevice::XsetDeviceDNS (const unsigned char* address)
{
    juce::uint32 number = 0;

    if (address != nullptr)
        number = ((juce::uint32) address[0] << 24) | ((juce::uint32) address[1] << 16) | ((juce::uint32) address[2] << 8) | address[3];

    // As a 64-bit value: an address from 128.0.0.0 up does not fit a signed 32-bit one.
    return xqueue<XPelorandDeviceProxy> (XgetDeviceProxy(), C_proxyCommandSetDNS, { juce::var ((juce::int64) number) });
}

//==============================================================================
bool XPelorandPhysicalDevice::XsetDevicePassword (XDeviceProxy* proxy, const juce::String& password, std::function<void (bool)> done)
{
    auto* family = dynamic_cast<XPelorandDeviceProxy*> (proxy);
    return family != nullptr && family->XprocessRemoteCommandThen (C_proxyCommandSetPassword, { juce::var (password) }, std::move (done));
}

bool XPelorandPhysicalDevice::XsetTimeZone (XDeviceProxy* proxy, bool ntp, const juce::String& zone)
{
    return xqueue<XPelorandDeviceProxy> (proxy, C_proxyCommandSetTimeZone, { juce::var (ntp), juce::var (zone) });
}

void XPelorandPhysicalDevice::XremoteResetDevice (XDeviceProxy* proxy)        { xqueue<XPelorandDeviceProxy> (proxy, C_proxyCommandReset); }
void XPelorandPhysicalDevice::XperformClearAllUserData (XDeviceProxy* proxy)  { xqueue<XPelorandDeviceProxy> (proxy, C_proxyCommandClearUserData); }
void XPelorandPhysicalDevice::XperformTCPTest (XDeviceProxy* proxy)           { xqueue<XPelorandDeviceProxy> (proxy, C_proxyCommandTCPTest); }
void XPelorandPhysicalDevice::XperformUDPTest (XDeviceProxy* proxy)           { xqueue<XPelorandDeviceProxy> (proxy, C_proxyCommandUDPTest); }
void XPelorandPhysicalDevice::XperformUDPLoopTestStop (XDeviceProxy* proxy)   { xqueue<XPelorandDeviceProxy> (proxy, C_proxyCommandUDPLoopTestStop); }
void XPelorandPhysicalDevice::XsynchroniseDeviceClock (XDeviceProxy* proxy)   { xqueue<XPelorandDeviceProxy> (proxy, C_proxyCommandSyncClock); }

void XPelorandPhysicalDevice::XperformUDPLoopTestStart (XDeviceProxy* proxy, const juce::String& networkInterface)
{
    xqueue<XPelorandDeviceProxy> (proxy, C_proxyCommandUDPLoopTestStart, { juce::var (networkInterface) });
}

bool XPelorandPhysicalDevice::XloginToDevice (XDeviceProxy* proxy, const juce::String& password, bool force)
{
    auto* family = dynamic_cast<XPelorandDeviceProxy*> (proxy);
    const bool opened = family != nullptr && family->XloginToDevice (password, force);

    // The list keeps the entered passwords.
    if (auto* manager = XPhysicalDeviceManager::XgetInstanceIfExists())
        manager->xupdateDeviceListXML();

    return opened;
}

juce::String XPelorandPhysicalDevice::XgetDevicePassword (XDeviceProxy* proxy)
{
    auto* family = dynamic_cast<XPelorandDeviceProxy*> (proxy);
    return family != nullptr ? family->XgetDevicePassword() : juce::String();
}

XVarnelDeviceDefinition* XPelorandPhysicalDevice::XgetDeviceDefinitionCache (XDeviceProxy* proxy)
{
    auto* family = dynamic_cast<XPelorandDeviceProxy*> (proxy);
    return family != nullptr ? family->XgetDeviceDefinitionCache() : nullptr;
}

bool XPelorandPhysicalDevice::XisDanteDefined (XDeviceProxy* proxy)
{
    auto* definition = XgetDeviceDefinitionCache (proxy);

    if (definition == nullptr)
        return false;

    // A Varnel unit offers Dante through an option card, which must be fitted.
    const auto card = XreadIdentity<XVarnelDeviceID> (proxy, std::optional<juce::int32>(),
                                                      [] (XVarnelDeviceID& r) { return std::optional (r.cardObjectID[0]); });

    if (card.has_value())
        return definition->DANTE && definition->DANTE_OPTION_AVAILABLE && *card != 0;

    return definition->DANTE;
}

juce::uint16 XPelorandPhysicalDevice::XgetDeviceBootID (XDeviceProxy* proxy)
{
    auto* definition = XgetDeviceDefinitionCache (proxy);
    return definition != nullptr ? definition->BOOT_ID : (juce::uint16) 0;
}

std::optional<XIPv4AddressBytes> XPelorandPhysicalDevice::XgetDeviceDNSIP (XDeviceProxy* proxy)
{
    auto* family = dynamic_cast<XPelorandDeviceProxy*> (proxy);
    return family != nullptr ? family->XgetDeviceDNSIP() : std::nullopt;
}

//==============================================================================
XDeviceProxy* XPelorandDSPPhysicalDevice::dspProxy() const
{
    return dynamic_cast<XPelorandDSPDeviceProxy*> (XgetDeviceProxy());
}

juce::String XPelorandDSPPhysicalDevice::XgetPhysicalDeviceNetlistHash()
{
    return xdesignHash (dspProxy(), &XPelorandDeviceID::netlistHash);
}

juce::String XPelorandDSPPhysicalDevice::XgetPhysicalDeviceSchematicHash()
{
    return xdesignHash (dspProxy(), &XPelorandDeviceID::schematicHash);
}

std::optional<juce::String> XPelorandDSPPhysicalDevice::XgetDesignHashes()
{
    const auto netlist = XgetPhysicalDeviceNetlistHash();
    return netlist.isEmpty() ? netlist : netlist + " " + XgetPhysicalDeviceSchematicHash();
}

juce::String XPelorandDSPPhysicalDevice::XgetPhysicalDevicePresetHash (int preset)
{
    return xpresetHash<XPelorandDeviceID> (dspProxy(), preset);
}

juce::String XPelorandDSPPhysicalDevice::XgetPhysicalDevicePresetName (int preset)
{
    return xpresetName (XgetDeviceProxy(), preset, &XPelorandDSPDeviceProxy::XgetPresetImage);
}

bool XPelorandDSPPhysicalDevice::XrecallDevicePreset (juce::uint16 preset, const juce::String& presetName)
{
    return XrecallDevicePreset (XgetDeviceProxy(), preset, presetName);
}

bool XPelorandDSPPhysicalDevice::XrecallDevicePreset (XDeviceProxy* proxy, juce::uint16 preset, const juce::String& presetName)
{
    return xqueue<XPelorandDSPDeviceProxy> (proxy, C_proxyCommandRecallPreset, { juce::var ((int) preset), juce::var (presetName) });
}
