#include "net/units/PhysicalDeviceTestSupport.h"

#include "model/devices/DeviceFixtures.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "ids/XIP232DeviceID.h"
#include "net/proxies/XIP232DeviceProxy.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "support/TestFolders.h"

namespace
{
    /** A proxy of the class that records the remote commands it is handed ("5 mode0 image")
        instead of running them, and answers with accept. */
    template <typename Base>
    class RecordingProxy : public Base,
                           public DeviceFixtures::CommandRecord
    {
    public:
        explicit RecordingProxy (XDeviceID* record) : Base (record) {}

        bool XprocessRemoteCommand (int mode, XProxyCommandType command, const juce::Array<juce::var>& values) override
        {
            return this->record (mode, command, values);
        }

        /** Recorded as the mode 0 command it is; a command taken answers true at once. */
        bool XprocessRemoteCommandThen (XProxyCommandType command, const juce::Array<juce::var>& values, std::function<void (bool)> done) override
        {
            const bool taken = this->record (0, command, values);

            if (taken && done != nullptr)
                done (true);

            return taken;
        }

        bool XprocessRemoteCommandEnding (XProxyCommandType command, const juce::Array<juce::var>& values, std::function<void (bool)> ended) override
        {
            return XprocessRemoteCommandThen (command, values, std::move (ended));
        }
    };

    using PelorandProxy = RecordingProxy<XPelorandDeviceProxy>;
    using PelorandDSPProxy = RecordingProxy<XPelorandDSPDeviceProxy>;
    using VarnelDSPProxy = RecordingProxy<XVarnelDSPDeviceProxy>;
    using VarnelControlProxy = RecordingProxy<XZorumDeviceProxy>;
    using OtherProxy = RecordingProxy<XDeviceProxy>;

    /** The record in the field order the unit's IP configuration command takes, as hex bytes. */
    juce::String bytesOf (const XQueltoNetworkConfig& c)
    {
        juce::MemoryOutputStream out;
        const auto add = [&out] (const unsigned char* bytes, size_t size) { out.write (bytes, size); };
        add (c.ipAddress, 4);
        add (c.subnetMask, 4);
        add (c.gateway, 4);
        add (&c.dhcpEnabled, 1);
        add (c.dnsServer, 4);
        add (c.danteIPAddress[0], 4);
        add (c.danteIPAddress[1], 4);
        add (c.danteSubnetMask[0], 4);
        add (c.danteSubnetMask[1], 4);
        add (c.danteGateway[0], 4);
        add (c.danteGateway[1], 4);
        add (c.danteDhcpEnabled, 2);
        return juce::String::toHexString (out.getData(), (int) out.getDataSize());
    }

    const unsigned char C_ip[4] { 192, 168, 1, 20 }, C_mask[4] { 255, 255, 255, 0 }, C_gateway[4] { 192, 168, 1, 1 },
                        C_dns[4] { 8, 8, 4, 4 };

    class XPelorandPhysicalDeviceTest : public ProxyFixture
    {
    protected:
        void TearDown() override
        {
            units.clear();
            proxies.clear();
            XPhysicalDeviceManager::XdeleteInstance();
            ProxyFixture::TearDown();
        }

        template <typename ProxyType, typename Record = XPelorandDeviceID>
        ProxyType& proxy (const std::function<void (std::type_identity_t<Record>&)>& fill = {})
        {
            auto* record = new Record();
            record->deviceID = 0x001C2A000010ull + (juce::uint64) proxies.size();

            if (fill)
                fill (*record);

            auto* made = new ProxyType (record);
            proxies.add (made);
            return *made;
        }

        template <typename UnitType = XPelorandPhysicalDevice>
        UnitType& unitOver (XDeviceProxy* p)
        {
            auto* unit = new UnitType (p);
            units.add (unit);
            return *unit;
        }

        /** A Dante device with two interfaces: 192.168.1.10/24 via .1 (DHCP) and 10.0.0.7/8 via
            10.0.0.1 (static). */
        void fillDante (XDanteDeviceProxy& d)
        {
            const juce::uint8 mac[6] { 0, 0x1C, 0x2A, 0, 0, 0x10 };
            d.XdeviceInterfaceUpdateHandler (2, 0, mac, 0x0A01A8C0);
            d.XdeviceInterfaceUpdateHandler (2, 1, mac, 0x0700000A);
            d.XdeviceInterfaceDetailUpdate (0, 0x00FFFFFF, 0x0101A8C0, 0, true);
            d.XdeviceInterfaceDetailUpdate (1, 0x000000FF, 0x0100000A, 0, false);
            pumpMessages();
        }

        std::unique_ptr<XDanteDeviceProxy> dante { newDanteProxy ("amp-1") };
        juce::OwnedArray<XPhysicalDevice> units;   // go before their proxies
        juce::OwnedArray<XDeviceProxy> proxies;
    };
}

TEST_F (XPelorandPhysicalDeviceTest, CommandsAreQueuedInModeZeroOnlyOnTheirFamilysProxy)
{
    auto& pelorand = proxy<PelorandProxy>();
    auto& dsp = proxy<PelorandDSPProxy>();
    auto& other = proxy<OtherProxy, XDeviceID>();
    auto& pelorandUnit = unitOver (&pelorand);
    auto& dspUnit = unitOver<XPelorandDSPPhysicalDevice> (&dsp);
    auto& otherUnit = unitOver (&other);
    const unsigned char dns[4] { 192, 168, 1, 2 };

    using U = XPelorandPhysicalDevice;
    struct Case { const char* name; std::function<void (XPelorandPhysicalDevice&)> run; const char* line; bool dspOnly; };

    const std::vector<Case> cases {
        { "password",   [] (U& u) { U::XsetDevicePassword (u.XgetDeviceProxy(), "s3cret", {}); },   "4 mode0 s3cret", false },
        { "time zone",  [] (U& u) { U::XsetTimeZone (u.XgetDeviceProxy(), true, "Europe/Oslo"); }, "27 mode0 1 Europe/Oslo", false },
        { "reset",      [] (U& u) { U::XremoteResetDevice (u.XgetDeviceProxy()); },                 "0 mode0", false },
        { "clear",      [] (U& u) { U::XperformClearAllUserData (u.XgetDeviceProxy()); },           "16 mode0", false },
        { "tcp",        [] (U& u) { U::XperformTCPTest (u.XgetDeviceProxy()); },                    "9 mode0", false },
        { "udp",        [] (U& u) { U::XperformUDPTest (u.XgetDeviceProxy()); },                    "10 mode0", false },
        { "loop start", [] (U& u) { U::XperformUDPLoopTestStart (u.XgetDeviceProxy(), "eth1"); },  "11 mode0 eth1", false },
        { "loop stop",  [] (U& u) { U::XperformUDPLoopTestStop (u.XgetDeviceProxy()); },            "12 mode0", false },
        { "clock",      [] (U& u) { U::XsynchroniseDeviceClock (u.XgetDeviceProxy()); },            "25 mode0", false },
        // The first octet is the most significant, beyond a signed 32-bit value.
        { "dns",        [&dns] (U& u) { u.XsetDeviceDNS (dns); },                                   "26 mode0 3232235778", false },
        { "null dns",   [] (U& u) { u.XsetDeviceDNS (nullptr); },                                   "26 mode0 0", false },
        { "ethernet",   [] (U& u) { u.XsetDeviceEthernet (C_ip, C_mask, C_gateway, false, C_dns); }, "5 mode0 image", false },
        { "recall",     [] (U& u) { XPelorandDSPPhysicalDevice::XrecallDevicePreset (u.XgetDeviceProxy(), 65535, "Night"); },
                        "21 mode0 65535 Night", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        for (auto* p : { &pelorand.commands, &dsp.commands, &other.commands })
            p->clear();

        c.run (pelorandUnit);
        c.run (dspUnit);
        c.run (otherUnit);
        EXPECT_EQ (pelorand.commands.joinIntoString ("|"), c.dspOnly ? "" : c.line);
        EXPECT_EQ (dsp.commands.joinIntoString ("|"), c.line);
        EXPECT_EQ (other.commands.size(), 0);
    }

    // The answer is whether a processor thread took the command; no proxy sends nothing.
    EXPECT_TRUE (U::XsetDevicePassword (&pelorand, "a", {}));
    EXPECT_TRUE (dspUnit.XrecallDevicePreset (3, "Day"));
    pelorand.accept = dsp.accept = false;
    EXPECT_FALSE (U::XsetDevicePassword (&pelorand, "a", {}));
    EXPECT_FALSE (U::XsetTimeZone (&pelorand, false, "UTC"));
    EXPECT_FALSE (dspUnit.XrecallDevicePreset (3, "Day"));
    EXPECT_FALSE (U::XsetDevicePassword (nullptr, "a", {}));
    EXPECT_FALSE (unitOver<XPelorandDSPPhysicalDevice> (nullptr).XrecallDevicePreset (3, "Day"));
    EXPECT_FALSE (unitOver (nullptr).XsetDeviceDNS (dns));
}

TEST_F (XPelorandPhysicalDeviceTest, NetworkSettingsCarryTheirRecordFieldByField)
{
    auto& p = proxy<PelorandProxy> ([] (XPelorandDeviceID& r)
    {
        const unsigned char ip[4] { 172, 16, 0, 5 }, gw[4] { 172, 16, 0, 1 }, mask[4] { 255, 255, 0, 0 };
        r.XsetDeviceIP (ip);
        std::memcpy (r.deviceGateway, gw, 4);
        std::memcpy (r.deviceSubnetMask, mask, 4);
        r.dhcpEnabled = 0;
    });

    // No Dante device: the Dante ports are all zero.
    auto& plain = unitOver (&p);
    ASSERT_TRUE (plain.XsetDeviceEthernet (C_ip, C_mask, C_gateway, true, C_dns));
    ASSERT_NE (plain.XgetNetworkConfig(), nullptr);
    EXPECT_EQ (bytesOf (*plain.XgetNetworkConfig()),
               "c0 a8 01 14 ff ff ff 00 c0 a8 01 01 01 08 08 04 04 "
               "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00");
    EXPECT_EQ (dynamic_cast<XQueltoNetworkConfig*> (p.lastValues[0].getObject()), plain.XgetNetworkConfig());

    // With a Dante device its two ports go along as they are.
    fillDante (*dante);
    auto& withDante = unitOver (&p);
    withDante.XsetDanteAuxDeviceProxy (dante.get());
    ASSERT_TRUE (withDante.XsetDeviceEthernet (C_ip, C_mask, C_gateway, false, nullptr));
    const juce::String bothPorts ("c0 a8 01 14 ff ff ff 00 c0 a8 01 01 00 00 00 00 00 "
                                  "c0 a8 01 0a 0a 00 00 07 ff ff ff 00 ff 00 00 00 c0 a8 01 01 0a 00 00 01 01 00");
    EXPECT_EQ (bytesOf (*withDante.XgetNetworkConfig()), bothPorts);

    // A Dante device that counts more interfaces fills the record's two ports and no more.
    {
        const juce::ScopedLock sl (dante->XgetStateLock());
        dynamic_cast<XDanteDeviceID*> (dante->XgetDeviceIDObject())->danteNumOfInterface = 3;
    }

    ASSERT_TRUE (withDante.XsetDeviceEthernet (C_ip, C_mask, C_gateway, false, nullptr));
    EXPECT_EQ (bytesOf (*withDante.XgetNetworkConfig()), bothPorts);

    // New Dante ports: the unit's own addressing as its proxy reports it, no DNS server.
    const unsigned char ip1[4] { 10, 1, 1, 2 }, mask1[4] { 255, 0, 0, 0 }, gw1[4] { 10, 1, 1, 1 };
    const unsigned char ip2[4] { 10, 2, 2, 3 }, mask2[4] { 255, 255, 0, 0 }, gw2[4] { 10, 2, 2, 1 };
    ASSERT_TRUE (withDante.XsetDeviceDanteEthernet (ip1, mask1, gw1, false, ip2, mask2, gw2, true));
    EXPECT_EQ (bytesOf (*withDante.XgetNetworkConfig()),
               "ac 10 00 05 ff ff 00 00 ac 10 00 01 00 00 00 00 00 "
               "0a 01 01 02 0a 02 02 03 ff 00 00 00 ff ff 00 00 0a 01 01 01 0a 02 02 01 00 01");
    EXPECT_EQ (p.commands.joinIntoString ("|"), "5 mode0 image|5 mode0 image|5 mode0 image|5 mode0 image");

    // Without a proxy of the family: control-port settings are kept but not sent; Dante port
    // settings are refused and the previous record stays.
    auto& other = proxy<OtherProxy, XDeviceID>();
    auto& otherUnit = unitOver (&other);
    EXPECT_FALSE (otherUnit.XsetDeviceEthernet (C_ip, C_mask, C_gateway, false, C_dns));
    auto* kept = otherUnit.XgetNetworkConfig();
    ASSERT_NE (kept, nullptr);
    EXPECT_TRUE (bytesOf (*kept).startsWith ("c0 a8 01 14"));
    EXPECT_FALSE (otherUnit.XsetDeviceDanteEthernet (ip1, mask1, gw1, false, ip2, mask2, gw2, true));
    EXPECT_EQ (otherUnit.XgetNetworkConfig(), kept);
    EXPECT_EQ (other.commands.size(), 0);
}

TEST_F (XPelorandPhysicalDeviceTest, GettersAnswerFromTheProxyRecordAndDefinition)
{
    XVarnelDeviceDefinition danteModel, optionModel, plainModel;
    danteModel.DANTE = true;
    danteModel.BOOT_ID = 0x4040;
    danteModel.manufacturer = "Maker";
    optionModel.DANTE = optionModel.DANTE_OPTION_AVAILABLE = true;
    optionModel.BOOT_ID = 0x2000;

    auto& pelorand = proxy<PelorandProxy> ([] (XPelorandDeviceID& r)
    {
        r.devicePassword = "pw";
        const unsigned char dns[4] { 1, 1, 1, 1 }, port1[4] { 192, 168, 5, 5 }, port2[4] { 192, 168, 6, 6 };
        std::memcpy (r.dnsServerIP, dns, 4);
        std::memcpy (r.danteIP[0], port1, 4);
        std::memcpy (r.danteIP[1], port2, 4);
        r.danteDhcp[0] = 0;
    });
    pelorand.XsetDeviceDefinitionCache (&danteModel);
    auto& noCard = proxy<VarnelControlProxy, XVarnelDeviceID>();
    noCard.XsetDeviceDefinitionCache (&optionModel);
    auto& withCard = proxy<VarnelControlProxy, XVarnelDeviceID> ([] (XVarnelDeviceID& r) { r.cardObjectID[0] = 600006; });
    withCard.XsetDeviceDefinitionCache (&optionModel);
    auto& cardNoOption = proxy<VarnelControlProxy, XVarnelDeviceID> ([] (XVarnelDeviceID& r) { r.cardObjectID[0] = 600006; });
    cardNoOption.XsetDeviceDefinitionCache (&danteModel);
    auto& noModel = proxy<PelorandProxy>();
    auto& other = proxy<OtherProxy, XDeviceID>();

    using U = XPelorandPhysicalDevice;
    const auto text = [] (const std::optional<XIPv4AddressBytes>& a)
    {
        return a.has_value() ? juce::String ((*a)[0]) + "." + juce::String ((*a)[3]) : juce::String ("none");
    };

    struct Case { XDeviceProxy* proxy; const char* password; bool dante; int bootID; const char* dns; const char* vendor; };
    const std::vector<Case> cases {
        { &pelorand,     "pw", true,  0x4040, "1.1",  "Maker" },
        { &noCard,       "",   false, 0x2000, "0.0",  "" },       // Varnel: the option, but no card
        { &withCard,     "",   true,  0x2000, "0.0",  "" },
        { &cardNoOption, "",   false, 0x4040, "0.0",  "Maker" },  // a card, but the model offers no option
        { &noModel,      "",   false, 0,      "0.0",  "Quelto" },
        { &other,        "",   false, 0,      "none", "Quelto" },
        { nullptr,       "",   false, 0,      "none", "Quelto" },
    };

    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (i);
        const auto& c = cases[i];
        EXPECT_EQ (U::XgetDevicePassword (c.proxy), c.password);
        EXPECT_EQ (U::XisDanteDefined (c.proxy), c.dante);
        EXPECT_EQ ((int) U::XgetDeviceBootID (c.proxy), c.bootID);
        EXPECT_EQ (text (U::XgetDeviceDNSIP (c.proxy)), c.dns);
        EXPECT_EQ (unitOver (c.proxy).XgetDeviceVendor(), c.vendor);
    }

    // The Dante port getters: the unit's record answers for port 1 whatever the index asked,
    // a Dante device answers by index, nothing without a proxy of the family.
    auto& unit = unitOver (&pelorand);
    EXPECT_EQ (text (unit.XgetDanteDeviceIp (0)), "192.5");
    EXPECT_EQ (text (unit.XgetDanteDeviceIp (1)), "192.5");
    EXPECT_FALSE (unit.XgetDanteDeviceDHCP (1));
    fillDante (*dante);
    unit.XsetDanteAuxDeviceProxy (dante.get());
    EXPECT_EQ (text (unit.XgetDanteDeviceIp (1)), "10.7");
    EXPECT_EQ (text (unit.XgetDanteDeviceGateway (0)), "192.1");
    EXPECT_TRUE (unit.XgetDanteDeviceDHCP (0));
    EXPECT_EQ (text (unitOver (&other).XgetDanteDeviceSubnetMask (0)), "none");
    EXPECT_FALSE (unitOver (nullptr).XgetDanteDeviceDHCP (0));
}

TEST_F (XPelorandPhysicalDeviceTest, DesignHashesAndVarnelCommandsComeFromTheDSPProxy)
{
    auto& pelorand = proxy<PelorandDSPProxy> ([] (XPelorandDeviceID& r)
    {
        r.netlistHash = "n1";
        r.schematicHash = "s1";
        r.XsetDevicePresetHash (69, "p69");
    });
    auto& varnel = proxy<VarnelDSPProxy, XVarnelDeviceID> ([] (XVarnelDeviceID& r)
    {
        r.netlistHash = "n2";
        r.schematicHash = "s2";
        r.touchConfigHash = "t2";
        r.samplingRate = 2;
        r.cardObjectID[0] = 600007;
        r.XsetDevicePresetHash (199, "p199");
    });
    auto& control = proxy<VarnelControlProxy, XVarnelDeviceID> ([] (XVarnelDeviceID& r)
    {
        r.netlistHash = "n3";
        r.cardObjectID[0] = 600007;
    });

    auto& pelorandUnit = unitOver<XPelorandDSPPhysicalDevice> (&pelorand);
    EXPECT_EQ (pelorandUnit.XgetPhysicalDeviceNetlistHash(), "n1");
    EXPECT_EQ (pelorandUnit.XgetPhysicalDeviceSchematicHash(), "s1");
    EXPECT_EQ (pelorandUnit.XgetPhysicalDevicePresetHash (69), "p69");
    EXPECT_EQ (pelorandUnit.XgetPhysicalDevicePresetHash (68), "");
    EXPECT_EQ (pelorandUnit.XgetPhysicalDevicePresetHash (-1), "");

    // What the proxy learns later is read, not a copy made earlier.
    {
        const juce::ScopedLock sl (pelorand.XgetStateLock());
        dynamic_cast<XPelorandDeviceID*> (pelorand.XgetDeviceIDObject())->netlistHash = "n1b";
    }

    EXPECT_EQ (pelorandUnit.XgetPhysicalDeviceNetlistHash(), "n1b");

    auto& varnelUnit = unitOver<XVarnelDSPPhysicalDevice> (&varnel);
    EXPECT_EQ (varnelUnit.XgetPhysicalDeviceNetlistHash(), "n2");
    EXPECT_EQ (varnelUnit.XgetPhysicalDeviceSchematicHash(), "s2");
    EXPECT_EQ (varnelUnit.XgetPhysicalTavlinConfigFileHash(), "t2");
    EXPECT_EQ (varnelUnit.XgetPhysicalDeviceSamplingRate(), 2);
    EXPECT_EQ (varnelUnit.XgetPhysicalDevicePresetHash (199), "p199");
    EXPECT_EQ (varnelUnit.XgetPhysicalDevicePresetHash (0), "");
    EXPECT_TRUE (varnelUnit.XhasDanteOptionCardInstalled());

    // A proxy of another class, or none, answers empty: a Varnel control unit has no DSP.
    for (auto* p : { (XDeviceProxy*) &control, (XDeviceProxy*) &pelorand, (XDeviceProxy*) nullptr })
    {
        auto& u = unitOver<XVarnelDSPPhysicalDevice> (p);
        EXPECT_EQ (u.XgetPhysicalDeviceNetlistHash(), "");
        EXPECT_EQ (u.XgetPhysicalDeviceSamplingRate(), 0);
        EXPECT_FALSE (u.XhasDanteOptionCardInstalled());
    }

    EXPECT_EQ (unitOver<XPelorandDSPPhysicalDevice> (&varnel).XgetPhysicalDeviceSchematicHash(), "");

    // The Varnel commands: each on its proxy class only.
    XVarnelPhysicalDevice::XreadDiagnosticZipFile (&control, "/tmp/unit.gz");
    XVarnelPhysicalDevice::XreadDiagnosticZipFile (&pelorand, "/tmp/unit.gz");
    XVarnelDSPPhysicalDevice::XreadProjectBackupFile (&varnel, "/tmp/p.pjxml");
    XVarnelDSPPhysicalDevice::XreadProjectBackupFile (&control, "/tmp/p.pjxml");
    XVarnelDSPPhysicalDevice::XsetDeviceSamplingRate (&varnel, 1);
    XVarnelDSPPhysicalDevice::XsetDeviceSamplingRate (nullptr, 1);
    EXPECT_EQ (control.commands.joinIntoString ("|"), "45 mode0 /tmp/unit.gz");
    EXPECT_EQ (varnel.commands.joinIntoString ("|"), "37 mode0 /tmp/p.pjxml|36 mode0 1");
    EXPECT_EQ (pelorand.commands.size(), 0);
}

TEST_F (XPelorandPhysicalDeviceTest, AnAdaptorsNewSettingsGoToItsProxyAndLiveWhileQueued)
{
    auto& adaptor = proxy<RecordingProxy<XIP232DeviceProxy>, XIP232DeviceID>();
    auto& pelorand = proxy<PelorandProxy>();
    XIP232DeviceID::Ptr config (new XIP232DeviceID());
    config->deviceName = "Serial 2";

    EXPECT_EQ (unitOver<XIP232PhysicalDevice> (&adaptor).XgetDeviceVendor(), "Quelto");
    EXPECT_TRUE (XIP232PhysicalDevice::XconfigIP232Device (&adaptor, config.get(), {}));
    EXPECT_FALSE (XIP232PhysicalDevice::XconfigIP232Device (&pelorand, config.get(), {}));
    EXPECT_FALSE (XIP232PhysicalDevice::XconfigIP232Device (nullptr, config.get(), {}));
    EXPECT_EQ (adaptor.commands.joinIntoString ("|"), "22 mode0 image");
    EXPECT_EQ (pelorand.commands.size(), 0);

    // The queued command keeps the record.
    auto* queued = config.get();
    config = nullptr;
    EXPECT_EQ (dynamic_cast<XIP232DeviceID*> (adaptor.lastValues[0].getObject()), queued);
    EXPECT_EQ (queued->deviceName, "Serial 2");
    adaptor.accept = false;
    EXPECT_FALSE (XIP232PhysicalDevice::XconfigIP232Device (&adaptor, queued, {}));
}

//==============================================================================
namespace
{
    /** The standard CRC-32 (reflected 0xEDB88320, inverted in and out), bit by bit. */
    juce::uint32 crc32Of (const juce::uint8* bytes, size_t size)
    {
        juce::uint32 crc = 0xFFFFFFFFu;

        for (size_t i = 0; i < size; ++i)
        {
            crc ^= bytes[i];

            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }

        return ~crc;
    }

    /** A Varnel recovery file: CRC-32 (big-endian) of what follows, the boot ID bytes, a payload. */
    juce::MemoryBlock recoveryFile (juce::uint8 high, juce::uint8 low)
    {
        juce::MemoryBlock body;
        const juce::uint8 head[2] { high, low };
        body.append (head, 2);
        body.append ("recovery payload", 16);
        const auto crc = crc32Of (static_cast<const juce::uint8*> (body.getData()), body.getSize());
        const juce::uint8 crcBytes[4] { (juce::uint8) (crc >> 24), (juce::uint8) (crc >> 16), (juce::uint8) (crc >> 8), (juce::uint8) crc };
        juce::MemoryBlock file (crcBytes, 4);
        file.append (body.getData(), body.getSize());
        return file;
    }

    /** A recording proxy whose unit model has the boot ID. */
    template <typename Base>
    class ModelProxy : public RecordingProxy<Base>
    {
    public:
        ModelProxy (XDeviceID* record, juce::uint16 bootID) : RecordingProxy<Base> (record)
        {
            model.BOOT_ID = bootID;
            this->definitionCache = &model;
        }

        XVarnelDeviceDefinition model;
    };

    class XPhysicalDeviceFirmwareTest : public XPelorandPhysicalDeviceTest
    {
    protected:
        juce::File write (const juce::String& name, const juce::MemoryBlock& bytes)
        {
            auto file = files.get().getChildFile (name);
            EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
            return file;
        }

        juce::File writeText (const juce::String& name, const juce::String& text)
        {
            return write (name, juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));
        }

        template <typename ProxyType, typename Record>
        ProxyType& modelProxy (juce::uint16 bootID, const std::function<void (std::type_identity_t<Record>&)>& fill = {})
        {
            auto* record = new Record();
            record->deviceID = 0x001C2A000100ull + (juce::uint64) proxies.size();

            if (fill)
                fill (*record);

            auto* made = new ProxyType (record, bootID);
            made->XsetProxyOnlineStatus (true);
            proxies.add (made);
            return *made;
        }

        static juce::String tail (XQueltoFirmware* image, int count)
        {
            if (image == nullptr || image->XgetSize() < (juce::uint32) count)
                return "none";

            return juce::String ((const char*) image->XgetData() + image->XgetSize() - count, (size_t) count);
        }

        ScopedTestFolder files;
    };

    const juce::String C_keep ("kept");
}

TEST_F (XPhysicalDeviceFirmwareTest, PelorandImagesAreCheckedAgainstTheUnitsBootID)
{
    auto& unitProxy = modelProxy<ModelProxy<XPelorandDeviceProxy>, XPelorandDeviceID> (0x4041);
    auto& unit = unitOver (&unitProxy);
    const auto own = writeText ("own.bin", "firmware-bytes404100");
    const auto generic = writeText ("generic.bin", "firmware-bytes404000");
    juce::String message;

    // Network upgrade: online, then the trailer must name the unit.
    unitProxy.XsetProxyOnlineStatus (false);
    EXPECT_FALSE (unit.XperformDeviceFirmwareUpgrade (QUELTO_FIRMWARE_PELORAND, QUELTO_VARNEL_UPGRADE_NETWORK_MAIN, own, message));
    EXPECT_EQ (message, "Device is NOT online. Aborting firmware upgrade");
    unitProxy.XsetProxyOnlineStatus (true);
    EXPECT_FALSE (unit.XperformDeviceFirmwareUpgrade (QUELTO_FIRMWARE_PELORAND, QUELTO_VARNEL_UPGRADE_NETWORK_MAIN, generic, message));
    EXPECT_EQ (message, "Invalid Firmware File Type. (Expected->Actual) : 4041->0x4040");
    EXPECT_EQ (unit.XgetFirmware(), nullptr);
    EXPECT_TRUE (unit.XperformDeviceFirmwareUpgrade (QUELTO_FIRMWARE_PELORAND, QUELTO_VARNEL_UPGRADE_NETWORK_MAIN, own, message));
    EXPECT_EQ (dynamic_cast<XQueltoFirmware*> (unitProxy.lastValues[0].getObject()), unit.XgetFirmware());

    message = C_keep;
    EXPECT_FALSE (unit.XperformDeviceNetworkRecovery (QUELTO_FIRMWARE_PELORAND, own, message));
    EXPECT_EQ (message, "Operation not supported by this device type.");

    // USB recovery: kind 2 is none of the unit's; the generic image becomes the unit's own.
    message = C_keep;
    EXPECT_FALSE (unit.XperformDeviceUSBFirmwareRecovery ((QueltoVarnelRecoveryType) 2, "/dev/ttyUSB0", own, message));
    EXPECT_EQ (message, C_keep);
    EXPECT_FALSE (unit.XperformDeviceUSBFirmwareRecovery ((QueltoVarnelRecoveryType) 0, "/dev/ttyUSB0", generic, message));
    unitProxy.XsetProxyOnlineStatus (false);   // the serial link does not need the network
    ASSERT_TRUE (unit.XperformDeviceUSBFirmwareRecovery ((QueltoVarnelRecoveryType) 1, "/dev/ttyUSB0", generic, message));
    EXPECT_EQ (tail (unit.XgetFirmware(), 6), "404100");
    EXPECT_EQ (unit.XgetFirmware()->serialPortName, "/dev/ttyUSB0");
    EXPECT_EQ (unitProxy.commands.joinIntoString ("|"), "23 mode0 image|24 mode0 image");

    // No processor thread: the loading text, no image kept.
    unitProxy.accept = false;
    EXPECT_FALSE (unit.XperformDeviceUSBFirmwareRecovery ((QueltoVarnelRecoveryType) 0, "/dev/ttyUSB0", own, message));
    EXPECT_EQ (message, "Error loading in Firmware File. Abort.");
    EXPECT_EQ (unit.XgetFirmware(), nullptr);

    // Another class of proxy, or none: nothing, the message as it was.
    message = C_keep;
    auto& other = proxy<OtherProxy, XDeviceID>();
    EXPECT_FALSE (unitOver (&other).XperformDeviceFirmwareUpgrade (QUELTO_FIRMWARE_PELORAND, QUELTO_VARNEL_UPGRADE_NETWORK_MAIN, own, message));
    EXPECT_FALSE (unitOver (nullptr).XperformDeviceUSBFirmwareRecovery ((QueltoVarnelRecoveryType) 0, "x", own, message));
    EXPECT_FALSE (unit.XreconnectWanDevice());
    EXPECT_EQ (message, C_keep);
}

TEST_F (XPhysicalDeviceFirmwareTest, VarnelRecoveriesCheckTheFilesBootIDUnlessTheKindCarriesAnotherBoard)
{
    auto& unitProxy = modelProxy<ModelProxy<XZorumDeviceProxy>, XVarnelDeviceID> (0x5021);
    auto& unit = unitOver<XZorumPhysicalDevice> (&unitProxy);
    const auto other = write ("other.rec", recoveryFile (0x50, 0x20));
    const auto own = write ("own.rec", recoveryFile (0x50, 0x21));
    juce::String message;

    EXPECT_FALSE (unit.XperformDeviceUSBFirmwareRecovery ((QueltoVarnelRecoveryType) 2, "/dev/ttyACM0", other, message));
    EXPECT_EQ (message, "Invalid Firmware File Type. (Expected->Actual) : 5021->5020");
    EXPECT_EQ (unit.XgetFirmware(), nullptr);

    for (int kind : { 4, 5, 9, 13 })
    {
        EXPECT_TRUE (unit.XperformDeviceUSBFirmwareRecovery ((QueltoVarnelRecoveryType) kind, "/dev/ttyACM0", other, message)) << kind;
        auto* image = dynamic_cast<XVarnelRecoveryFirmware*> (unit.XgetFirmware());
        ASSERT_NE (image, nullptr);
        EXPECT_EQ (image->recoveryType, kind);
        EXPECT_EQ (image->serialPortName, "/dev/ttyACM0");
    }

    EXPECT_TRUE (unit.XperformDeviceUSBFirmwareRecovery ((QueltoVarnelRecoveryType) 2, "/dev/ttyACM0", own, message));
    EXPECT_FALSE (unit.XperformDeviceUSBFirmwareRecovery ((QueltoVarnelRecoveryType) 2, "/dev/ttyACM0", files.get().getChildFile ("none"), message));
    EXPECT_EQ (message, "Error loading in Firmware File. Abort.");

    // Network recovery: online, and the file (its CRC checked) built for this unit.
    message = C_keep;
    EXPECT_FALSE (unit.XperformDeviceNetworkRecovery (QUELTO_FIRMWARE_VARNEL, other, message));
    EXPECT_EQ (message, "Boot ID not supported by this device. Abort.");
    auto damaged = recoveryFile (0x50, 0x21);
    static_cast<char*> (damaged.getData())[10] ^= 1;
    message = C_keep;
    EXPECT_FALSE (unit.XperformDeviceNetworkRecovery (QUELTO_FIRMWARE_RUDEZ_RECOVERY, write ("damaged.rec", damaged), message));
    EXPECT_EQ (message, "Boot ID not supported by this device. Abort.");
    EXPECT_TRUE (unit.XperformDeviceNetworkRecovery (QUELTO_FIRMWARE_RUDEZ_RECOVERY, own, message));
    EXPECT_EQ (unitProxy.commands.joinIntoString ("|"), "24 mode0 image|24 mode0 image|24 mode0 image|24 mode0 image|24 mode0 image|23 mode0 image");

    // Only a unit reached over a WAN is asked again.
    EXPECT_FALSE (unit.XreconnectWanDevice());
    {
        const juce::ScopedLock sl (unitProxy.XgetStateLock());
        dynamic_cast<XVarnelDeviceID*> (unitProxy.XgetDeviceIDObject())->wanBased = true;
    }
    EXPECT_TRUE (unit.XreconnectWanDevice());
    EXPECT_TRUE (unitProxy.commands[unitProxy.commands.size() - 1] == "39 mode0");
}

TEST_F (XPhysicalDeviceFirmwareTest, VarnelDSPAndTouchPanelUpgradesTakeTheirOwnKinds)
{
    auto& dsp = modelProxy<ModelProxy<XVarnelDSPDeviceProxy>, XVarnelDeviceID> (0x5021, [] (XVarnelDeviceID& r)
    {
        r.deviceVersion = "4.0.9";      // the CPU runs an older version than a network upgrade needs
        r.cardVersion[0] = "4.2-1.3";   // the main board is recent enough
    });
    auto& unit = unitOver<XVarnelDSPPhysicalDevice> (&dsp);
    const auto file = writeText ("unit.xfw", "not read");
    juce::String message = C_keep;

    EXPECT_FALSE (unit.XperformDeviceFirmwareUpgrade (QUELTO_FIRMWARE_TAVLIN, QUELTO_VARNEL_UPGRADE_NETWORK_MAIN, file, message));
    EXPECT_EQ (message, C_keep);
    EXPECT_FALSE (unit.XperformDeviceFirmwareUpgrade (QUELTO_FIRMWARE_VARNEL, QUELTO_VARNEL_UPGRADE_NETWORK_MAIN, file, message));
    EXPECT_EQ (message, "Device Firmware version does not support network upgrade of your device components.\n\n"
                        "Please upgrade the device to latest firmware version first.\n\n");
    EXPECT_NE (unit.XgetFirmware(), nullptr);   // kept: nothing was loaded

    // Kinds the unit reads itself go unread, with their file and type.
    ASSERT_TRUE (unit.XperformDeviceFirmwareUpgrade (QUELTO_FIRMWARE_VARNEL, (QueltoVarnelFWUpgradeType) 5, file, message));
    EXPECT_EQ (unit.XgetFirmware()->sourceFile, file);
    EXPECT_EQ (unit.XgetFirmware()->firmwareType, (int) QUELTO_FIRMWARE_VARNEL);
    EXPECT_EQ (unit.XgetFirmware()->XgetSize(), 0u);
    EXPECT_EQ (dsp.commands.joinIntoString ("|"), "23 mode0 image");

    // A touch panel takes its own packages only.
    auto& panel = modelProxy<ModelProxy<XTavlinDeviceProxy>, XVarnelDeviceID> (0x6001);
    auto& touch = unitOver<XTavlinPhysicalDevice> (&panel);
    message = C_keep;
    EXPECT_FALSE (touch.XperformDeviceFirmwareUpgrade (QUELTO_FIRMWARE_VARNEL, QUELTO_VARNEL_UPGRADE_NETWORK_MAIN, file, message));
    EXPECT_EQ (message, C_keep);
    EXPECT_EQ (touch.XgetFirmware(), nullptr);
    EXPECT_TRUE (touch.XperformDeviceFirmwareUpgrade (QUELTO_FIRMWARE_TAVLIN, QUELTO_VARNEL_UPGRADE_NETWORK_MAIN, file, message));
    EXPECT_EQ (tail (touch.XgetFirmware(), 8), "not read");
    EXPECT_EQ (panel.commands.joinIntoString ("|"), "23 mode0 image");
}

TEST_F (XPhysicalDeviceFirmwareTest, AVarnelProxyReadsAnImageHandedOverUnreadOrRefusesIt)
{
    XZorumDeviceProxy proxy (new XVarnelDeviceID());
    const auto file = writeText ("panel.bin", "panel package");

    // Read before the transfer (which has no service to go through here).
    XQueltoFirmware::Ptr unread (new XQueltoFirmware());
    unread->firmwareType = QUELTO_FIRMWARE_TAVLIN;
    unread->sourceFile = file;
    proxy.XperformRemoteCommand (C_proxyCommandFirmware, { juce::var (unread.get()) });
    EXPECT_EQ (tail (unread.get(), 13), "panel package");
    EXPECT_EQ (logCount ("no firmware image to send"), 0);

    // A file that is gone: refused, never sent as an empty image.
    XQueltoFirmware::Ptr missing (new XQueltoFirmware());
    missing->firmwareType = QUELTO_FIRMWARE_TAVLIN;
    missing->sourceFile = files.get().getChildFile ("gone.bin");
    EXPECT_FALSE (proxy.XperformRemoteCommand (C_proxyCommandFirmware, { juce::var (missing.get()) }));
    EXPECT_EQ (logCount ("no firmware image to send"), 1);
}
