#pragma once

#include "ids/XQueltoNetworkConfig.h"
#include "ids/images/XDSPQueltoPreset.h"
#include "ids/images/XVarnelFirmware.h"
#include "net/units/QueltoPhysicalDevice.h"

#include <functional>

class XVarnelDeviceDefinition;

/** A live unit of the maker (the Pelorand family and, below it, the Varnel family): the
    maker's vendor name, the USB firmware transfer events of its proxy, and the commands that
    change the unit's settings and run its network tests.

    Every command is queued on the unit's proxy in mode 0 (a processor thread runs it) and
    answers whether a thread took it; the outcome arrives later as proxy events. The static
    forms take the unit's proxy and do nothing (false, 0, empty) unless it is a proxy of the
    Pelorand family. Message thread. */
class XPelorandPhysicalDevice : public XPhysicalDevice
{
public:
    explicit XPelorandPhysicalDevice (XDeviceProxy* proxy = nullptr);

    int XgetNetworkViewGUIObjectID() override { return 410001; }

    /** The MANUFACTURER of the proxy's device definition; the maker's name without one. */
    juce::String XgetDeviceVendor() override;

    /** The proxy's image; without a proxy the IMAGE of the unit's own definition, else the
        default image. */
    juce::String XgetDeviceImageName() override;

    /** "l", "m" and "n" of a Pelorand-family proxy (USB firmware progress, success, failure)
        reach the status listeners; everything else goes to the base. */
    void actionListenerCallback (const juce::String& text) override;

    /** The Dante device's port values; without one, Dante port 1 of the unit's own record
        (whatever the port asked), and nothing without a Pelorand-family proxy. */
    std::optional<XIPv4AddressBytes> XgetDanteDeviceIp (int port) override;
    std::optional<XIPv4AddressBytes> XgetDanteDeviceSubnetMask (int port) override;
    std::optional<XIPv4AddressBytes> XgetDanteDeviceGateway (int port) override;
    bool XgetDanteDeviceDHCP (int port) override;

    //==============================================================================
    // Commands of the unit itself (its own proxy and Dante device). Addresses are 4 bytes,
    // first octet first.

    /** New control-port addressing; the Dante ports go along with their current values (at
        most ports 1 and 2 of the Dante device). The record is kept even when there is no
        Pelorand-family proxy to send it to (false then). */
    bool XsetDeviceEthernet (const unsigned char* ip, const unsigned char* mask, const unsigned char* gateway, bool dhcp,
                             const unsigned char* dns);

    /** New addressing for Dante ports 1 and 2; the control port goes along as the proxy
        reports it, the DNS server as 0.0.0.0. False (the previous record kept) without a
        Pelorand-family proxy. */
    bool XsetDeviceDanteEthernet (const unsigned char* ip1, const unsigned char* mask1, const unsigned char* gateway1, bool dhcp1,
                                  const unsigned char* ip2, const unsigned char* mask2, const unsigned char* gateway2, bool dhcp2);

    /** The DNS server as one number, first octet most significant; 0 for a null address. */
    bool XsetDeviceDNS (const unsigned char* address);

    /** The record handed to the last network-settings command; null before the first. */
    XQueltoNetworkConfig* XgetNetworkConfig() const noexcept { return networkConfig.get(); }

    //==============================================================================
    // Commands and getters on a unit's proxy.

    /** The new password (command 4); done is told on the message thread whether the unit took
        it. False, done never called, when the command could not be started. */
    static bool XsetDevicePassword (XDeviceProxy* proxy, const juce::String& password, std::function<void (bool)> done);
    static bool XsetTimeZone (XDeviceProxy* proxy, bool ntp, const juce::String& zone);
    static void XremoteResetDevice (XDeviceProxy* proxy);
    static void XperformClearAllUserData (XDeviceProxy* proxy);
    static void XperformTCPTest (XDeviceProxy* proxy);
    static void XperformUDPTest (XDeviceProxy* proxy);
    static void XperformUDPLoopTestStart (XDeviceProxy* proxy, const juce::String& networkInterface);
    static void XperformUDPLoopTestStop (XDeviceProxy* proxy);
    static void XsynchroniseDeviceClock (XDeviceProxy* proxy);

    /** The proxy's password check, at once on this thread; false without a Pelorand-family
        proxy. The device list is written again in every case (it keeps the entered password). */
    static bool XloginToDevice (XDeviceProxy* proxy, const juce::String& password, bool force);

    static juce::String XgetDevicePassword (XDeviceProxy* proxy);

    /** Whether the unit has Dante audio: its definition's DANTE flag; for a Varnel unit also
        DANTE_OPTION_AVAILABLE and a Dante card in its record. */
    static bool XisDanteDefined (XDeviceProxy* proxy);

    /** The BOOT_ID of the proxy's definition; 0 without one. */
    static juce::uint16 XgetDeviceBootID (XDeviceProxy* proxy);
    static XVarnelDeviceDefinition* XgetDeviceDefinitionCache (XDeviceProxy* proxy);
    static std::optional<XIPv4AddressBytes> XgetDeviceDNSIP (XDeviceProxy* proxy);

    //==============================================================================
    // Firmware (message thread). True when the firmware went to the unit's proxy, which then
    // transfers it on a processor thread and reports its progress as proxy events; false when
    // nothing started, with the reason in message where one is known. Without a proxy of the
    // unit's family nothing happens and message stays as it is.

    /** Asks a unit reached over a WAN for its identity again (Varnel units only). */
    virtual bool XreconnectWanDevice();
    virtual bool XperformDeviceFirmwareUpgrade (QueltoFirmwareType type, QueltoVarnelFWUpgradeType upgrade, const juce::File& file,
                                                juce::String& message);
    virtual bool XperformDeviceNetworkRecovery (QueltoFirmwareType type, const juce::File& file, juce::String& message);

    /** Over the unit's USB serial link (the online state does not matter). For a Pelorand unit
        recovery 0 sends its own image, 1 the generic recovery image made the unit's own. */
    virtual bool XperformDeviceUSBFirmwareRecovery (QueltoVarnelRecoveryType recovery, const juce::String& serialPort, const juce::File& file,
                                                    juce::String& message);

    /** The image of the running or last firmware operation; null before one or after a failure. */
    XQueltoFirmware* XgetFirmware() const noexcept { return firmware.get(); }

    static const juce::String C_deviceDefaultImageName;
    static const juce::String C_queltoVendorName;

protected:
    /** A new firmware image of the class becomes the unit's (the earlier one is released). */
    template <typename FirmwareClass, typename... Args>
    FirmwareClass& xnewFirmware (Args&&... args)
    {
        auto* image = new FirmwareClass (std::forward<Args> (args)...);
        firmware = image;
        return *image;
    }

    /** Queues the command (23 network, 24 USB) with the unit's image; false with the loading
        error text, the image released, when no processor thread takes it. */
    bool xhandOverFirmware (XDeviceProxy& proxy, XProxyCommandType command, juce::String& message);

    /** Hands the image over unread: it carries the file and its type, and the proxy loads it
        before the transfer or refuses. */
    bool xhandOverUnread (XDeviceProxy& proxy, int type, const juce::File& file, juce::String& message);

    /** Releases the unit's image; false. */
    bool xdropFirmware();

    /** True online; else the not-online text. */
    bool xcheckOnline (juce::String& message);

    /** Online, loaded as the type and, for checkedType, checked against the unit's boot ID. */
    template <typename FirmwareClass>
    bool xupgradeCheckedAgainstBootID (XDeviceProxy& proxy, int type, int checkedType, const juce::File& file, juce::String& message);

    /** The upgrade of units whose Varnel firmware comes as a bundle of CPU and main-board
        images (wall plates): a bundle is loaded and checked against the boot ID, any other type
        handed over unread, and a Varnel file that is no bundle handed over unread only when
        handOverUnbundled (else refused, the image kept). */
    template <typename ProxyType>
    bool xupgradeBundle (QueltoFirmwareType type, QueltoVarnelFWUpgradeType upgrade, const juce::File& file, juce::String& message,
                         bool handOverUnbundled);

    /** Queues the command in mode 0 when the proxy is a ProxyType; false otherwise. */
    template <typename ProxyType>
    static bool xqueue (XDeviceProxy* proxy, XProxyCommandType command, const juce::Array<juce::var>& values = {})
    {
        auto* family = dynamic_cast<ProxyType*> (proxy);
        return family != nullptr && family->XprocessRemoteCommand (0, command, values);
    }

    /** A hash text of the proxy's identity record when the record is a Record; empty else. */
    template <typename Record>
    static juce::String xdesignHash (XDeviceProxy* proxy, juce::String Record::*field)
    {
        return XreadIdentity<Record> (proxy, juce::String(), [field] (Record& r) { return r.*field; });
    }

    /** The hash the proxy's identity record (a Record) holds for the preset; empty when it
        holds none. */
    template <typename Record>
    static juce::String xpresetHash (XDeviceProxy* proxy, int preset)
    {
        return XreadIdentity<Record> (proxy, juce::String(), [preset] (Record& r)
        {
            const auto found = juce::isPositiveAndBelow (preset, 65536) ? r.presetHashes.find ((juce::uint16) preset) : r.presetHashes.end();
            return found != r.presetHashes.end() ? found->second : juce::String();
        });
    }

    /** The name of the preset in the proxy's images of the unit's presets (cache() gives them,
        read under the proxy's design lock) when the proxy is a ProxyType; empty else. */
    template <typename ProxyType, typename Presets>
    static juce::String xpresetName (XDeviceProxy* proxy, int preset, Presets& (ProxyType::*cache)() noexcept)
    {
        auto* family = dynamic_cast<ProxyType*> (proxy);

        if (family == nullptr || ! juce::isPositiveAndBelow (preset, (int) XDSPQueltoPreset::C_maxSlots))
            return {};

        const juce::ScopedLock design (family->XgetDesignLock());
        return (family->*cache)().XgetPresetName ((juce::uint16) preset);
    }

    /** The proxy's Dante-port value when the unit has no Dante device of its own. */
    template <typename T, typename FromDante, typename FromUnit>
    T xfromDantePort (T without, FromDante&& fromDante, FromUnit&& fromUnit);

private:
    /** Replaces the unit's network record (the queued command keeps its own reference). */
    XQueltoNetworkConfig& xnewNetworkConfig();

    XQueltoNetworkConfig::Ptr networkConfig;
    XQueltoFirmware::Ptr firmware;
};

/** A live Pelorand DSP unit: the hashes of the design it holds, as its DSP proxy's identity
    record last reported them, and the preset recall. */
class XPelorandDSPPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;

    int XgetNetworkViewGUIObjectID() override { return 410002; }

    static constexpr int C_presetSlotCount = 70;

    /** Empty without a Pelorand record (or before the unit reported one). */
    virtual juce::String XgetPhysicalDeviceNetlistHash();
    virtual juce::String XgetPhysicalDeviceSchematicHash();

    /** Netlist hash and, where the unit keeps one, schematic hash. */
    std::optional<juce::String> XgetDesignHashes() override;

    /** Empty for a preset the unit never reported. */
    virtual juce::String XgetPhysicalDevicePresetHash (int preset);

    /** The name the unit holds the preset under, as the proxy last read the unit's presets;
        empty when it holds none there or no DSP proxy of the family read them. */
    virtual juce::String XgetPhysicalDevicePresetName (int preset);

    /** Asks the unit's DSP proxy to recall the preset (command 21); false without one or when
        no processor thread takes it. */
    virtual bool XrecallDevicePreset (juce::uint16 preset, const juce::String& presetName);
    static bool XrecallDevicePreset (XDeviceProxy* proxy, juce::uint16 preset, const juce::String& presetName);

    /** Writes the design the unit's DSP proxy read back as a schematic file: its modules with
        the unit's current values and every stored preset value (presets 0-69). False, logged,
        when the proxy holds no schematic or the file cannot be written; the file is replaced
        only at the end. Runs on the message thread. */
    bool XexportDeviceSchamaticAndPresetToFile (const juce::File& file);

private:
    /** The unit's proxy when it is a Pelorand DSP proxy, else null. */
    XDeviceProxy* dspProxy() const;
};

class XPelorandSMPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410006; }
};

class XPelorandMiniPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410003; }
};

class XPelorandPCPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410005; }
};

class XPelorandTouchPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410004; }
};
