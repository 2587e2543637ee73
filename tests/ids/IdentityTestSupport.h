#pragma once

#include "ids/XDeviceID.h"
#include "ids/QueltoID.h"
#include "services/ServicesTestSupport.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <functional>
#include <memory>
#include <vector>

namespace IdentityTestSupport
{
    /** The attribute text a record writes. */
    inline juce::String attributesOf (XDeviceID& record)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (record.XupdateDeviceIDXMLAttribute (&out));
        return out.toString();
    }

    /** The attribute text after the base attributes, which start the text and end at DHCP or at
        the last PRESET_HASH_n. */
    inline juce::String ownAttributesOf (XDeviceID& record)
    {
        const auto all = attributesOf (record);
        const auto dhcp = all.indexOf (" DHCP=\"");
        EXPECT_GE (dhcp, 0);
        auto rest = all.substring (all.indexOfChar (dhcp + 7, '"') + 1);

        while (rest.startsWith (" PRESET_HASH_"))
            rest = rest.substring (rest.indexOfChar (rest.indexOfChar ('"') + 1, '"') + 1);

        return rest;
    }

    /** The whole element a record writes. */
    inline juce::String elementOf (XDeviceID& record)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (record.XupdateDeviceIDXML (&out));
        return out.toString();
    }

    /** Parses one element with the program's reader for outside XML. */
    inline std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        auto element = XXMLUtility::XreadXMLText (text, "identity test");
        EXPECT_NE (element, nullptr) << text;
        return element;
    }

    /** Loads the record from element text, as the start-up does. */
    inline void load (XDeviceID& record, const juce::String& text)
    {
        const auto element = parse (text);
        ASSERT_NE (element, nullptr);
        EXPECT_TRUE (record.XloadDeviceIDXML (element.get()));
    }

    /** Writes the source's element and reads it into the target. */
    inline void roundTrip (XDeviceID& source, XDeviceID& target)
    {
        load (target, elementOf (source));
    }

    /** Attributes of an element and what a record reads from them. */
    template <typename Record>
    struct ReadCase
    {
        const char* attributes;
        std::function<void (const Record&)> check;
    };

    /** Loads one record per case from an element with the tag and the case's attributes, into a
        record made ready by prepare, and runs the case's checks, then the ones every case shares. */
    template <typename Record>
    void expectReadCases (const char* tag, const std::function<void (Record&)>& prepare,
                          const std::vector<ReadCase<Record>>& cases,
                          const std::function<void (const Record&)>& everyCase = {})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.attributes);
            Record record;
            prepare (record);
            load (record, juce::String ("<") + tag + " " + c.attributes + "/>");
            c.check (record);

            if (everyCase)
                everyCase (record);
        }
    }

    /** A change to one of two equal records and whether they still count as the same. */
    template <typename Record>
    struct SameIDCase
    {
        const char* what;
        std::function<void (Record&)> change;
        bool same;
    };

    /** Makes two records ready alike, changes the second one by each case and checks that the
        records count as the same (or not) in both directions. */
    template <typename Record>
    void expectSameIDCases (const std::function<void (Record&)>& prepare, const std::vector<SameIDCase<Record>>& cases)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.what);
            Record a, b;
            prepare (a);
            prepare (b);
            c.change (b);
            EXPECT_EQ (a.XisTheSameID (&b), c.same);
            EXPECT_EQ (b.XisTheSameID (&a), c.same);
        }
    }

    /** A device list file as the program writes it: the common header, DEVICES with one element
        per record, the footer. */
    inline juce::File writeDeviceList (const juce::File& file, const std::vector<XDeviceID*>& records)
    {
        file.deleteFile();
        juce::FileOutputStream out (file);
        EXPECT_TRUE (out.openedOk());
        EXPECT_TRUE (XXMLUtility::XwriteXMLHeader (&out, QUELTO_XML_TYPE_GENERAL));
        EXPECT_TRUE (XXMLUtility::XappendText (&out, "\n<DEVICES>"));

        for (auto* record : records)
            EXPECT_TRUE (record->XupdateDeviceIDXML (&out));

        EXPECT_TRUE (XXMLUtility::XappendText (&out, "\n</DEVICES>\n"));
        EXPECT_TRUE (XXMLUtility::XwriteXMLFooter (&out));
        out.flush();
        return file;
    }

    /** The children of DEVICES in a device list file, read back with the program's reader. */
    inline std::unique_ptr<juce::XmlElement> readDeviceList (const juce::File& file)
    {
        auto root = XXMLUtility::XreadXMLFile (file);
        EXPECT_NE (root, nullptr);
        return root;
    }

    /** Reads the first element with the tag under DEVICES of a device list file into the
        record, with the program's reader. */
    inline bool loadFromDeviceList (const juce::File& file, const char* tag, XDeviceID& record)
    {
        const auto root = readDeviceList (file);
        const auto* devices = root != nullptr ? root->getChildByName ("DEVICES") : nullptr;
        const auto* element = devices != nullptr ? devices->getChildByName (tag) : nullptr;
        EXPECT_NE (element, nullptr) << tag;
        return element != nullptr && record.XloadDeviceIDXML (element);
    }

    /** A stream that takes every write until one contains the marker, and refuses that one and
        every later one. */
    class RefusingStream : public juce::OutputStream
    {
    public:
        explicit RefusingStream (juce::String markerText) : marker (std::move (markerText)) {}

        bool write (const void* data, size_t size) override
        {
            const auto text = juce::String::fromUTF8 (static_cast<const char*> (data), (int) size);

            if (refused || text.contains (marker))
            {
                refused = true;
                ++refusedWrites;
                return false;
            }

            accepted << text;
            position += (juce::int64) size;
            return true;
        }

        void flush() override {}
        bool setPosition (juce::int64) override { return false; }
        juce::int64 getPosition() override { return position; }

        juce::String accepted;
        int refusedWrites = 0;

    private:
        juce::String marker;
        bool refused = false;
        juce::int64 position = 0;
    };

    /** A Pelorand record with every field away from its initial value. */
    inline void fillPelorand (XPelorandDeviceID& r)
    {
        r.deviceID = 0x001C2D3E4F5Aull;
        r.deviceName = "Stage Left";
        r.deviceModelName = "PL-8";
        r.deviceVersion = "2.4.1";
        r.localPassword = "entered";
        r.devicePassword = "unitpw";
        r.bootID = 65535;
        r.analogBoardID = 1;
        r.analogBoardVersion = 2;
        r.panelBoardID = 3;
        r.panelBoardVersion = 4;
        r.infoByte1 = 10;
        r.infoByte2 = 11;
        r.lastRecalledPreset = 5;
        r.uninitState = 6;
        const unsigned char ip1[4] = { 192, 168, 10, 2 }, ip2[4] = { 192, 168, 11, 2 };
        std::memcpy (r.danteIP[0], ip1, 4);
        std::memcpy (r.danteIP[1], ip2, 4);
        r.danteGatewayAddress[0][0] = 192;
        r.danteSubnet[1][0] = 255;
        r.danteDhcp[0] = 0;
        r.danteDhcp[1] = 0;
        r.dnsServerIP[3] = 53;
        r.ntpEnabled = true;
        r.timeZone = "UTC+8";
        r.zidadidApp = -3;
        r.netlistSize = 4096;
        r.netlistHash = "0123456789abcdef0123456789abcdef";
        r.schematicSize = 4294967295u;
        r.schematicHash = "fedcba9876543210fedcba9876543210";
        r.firmwareUpgradeMode = true;
        r.firmwareUpgrading = true;
    }

    /** A Varnel record with every field away from its initial value. */
    inline void fillVarnel (XVarnelDeviceID& r)
    {
        r.deviceID = 0x00AABBCCDDEEull;
        r.deviceName = "DSP \"Main\" & <Aux>";
        r.deviceModelName = "VX-16";
        r.deviceVersion = "5.0";
        r.controlPort = 19150;
        r.updatePort = 19151;
        r.serialNumber = "SN&001";
        r.localPassword = "mine'";
        r.devicePassword = "unit<pw>";
        r.lastRecalledPreset = 7;
        r.uninitState = 2;
        r.samplingRate = 2;
        r.recoveryCapable = true;
        r.thirdPartyControl = true;
        r.cardObjectID[0] = 301001;
        r.cardType[0] = 17;
        r.cardVersion[0] = "1.2.3-4.5";
        r.cardObjectID[3] = 5;
        r.cardType[3] = -2;
        r.cardVersion[3] = "2.0 <beta> & 'rc' \"x\"";
        r.cardObjectID[24] = 9999999;
        r.cardType[24] = 1;
        r.cardVersion[24] = "9";
        r.danteMac[0][0] = 0x00;
        r.danteMac[0][1] = 0x1D;
        r.danteMac[0][2] = 0xC1;
        r.danteMac[1][5] = 0xFF;
        r.danteIP[0][0] = 169;
        r.danteIP[1][0] = 172;
        r.danteGatewayAddress[1][3] = 1;
        r.danteSubnet[0][0] = 255;
        r.danteDhcp[0] = 0;
        r.realTimeClockText = "2024-01-01 00:00:00";
        r.dnsServer[0] = 1;
        r.ntpEnabled = true;
        r.timeZone = "Asia/Taipei";
        r.netlistSize = 3000000000u;
        r.netlistHash = "n&h";
        r.schematicSize = 12;
        r.schematicHash = "s<h";
        r.resourceUsage[0] = 10;
        r.resourceUsage[6] = 45;
        r.resourceUsage[XVarnelDeviceID::C_dspWriteErrorIndex] = 3;
        r.bluetoothState.enabled = true;
        r.bluetoothState.pinCode = "1234";
        r.usbState.name = "usb";
        r.amplifierState.channelName[2] = "Ch3";
        r.amplifierState.channelMute[1] = true;
        r.schedulerEnabled = true;
        r.controllerEnabled = true;
        r.schedulerHash = "sch";
        r.controllerHash = "ctl";
        r.projectBackupHash = "prj";
        r.touchConfigHash = "tp";
        r.firmwareUpgrading = true;
        r.wanBased = true;
    }

    /** A Dante record with two interfaces and every field away from its initial value. */
    inline void fillDante (XDanteDeviceID& r)
    {
        r.deviceID = 281474976710656ull;
        r.deviceName = "Stagebox";
        r.danteManufacturerID = 18446744073709551615ull;
        r.danteModelID = 9223372036854775808ull;
        r.danteVendor = "Vendor & Co";
        r.danteProductType = "Type";
        r.danteProductVersion = "1.0";
        r.danteModelName = "Model <X>";
        r.danteSWVersion = "4.2";
        r.danteFWVersion = "4.1";
        r.danteSRate = 48000;
        r.danteAvailableSRate = { 44100, 48000 };
        r.danteEnc = 24;
        r.danteAvailableEnc = { 16, 24, 32 };
        r.danteCapability = 0xFFFFFFFFu;
        r.danteClockPreferredMaster = true;
        r.danteClockSlaveOnly = true;
        r.danteNumOfInput = 64;
        r.danteNumOfOutput = -1;
        r.danteNumOfInterface = 2;
        const unsigned char mac[6] = { 0x00, 0x1D, 0xC1, 0x0A, 0x0B, 0x0C };
        std::memcpy (r.danteMac[0], mac, 6);
        r.danteMac[1][5] = 1;
        r.danteIP[0][0] = 169;
        r.danteIP[0][1] = 254;
        r.danteIP[1][0] = 172;
        r.danteSubnet[0][0] = 255;
        r.danteSubnet[1][1] = 255;
        r.danteGatewayAddress[1][3] = 1;
        r.danteDnsServer[0][3] = 53;
        r.danteDhcp[0] = true;
    }

    /** An IP232 record with every field away from its initial value. */
    inline void fillIP232 (XIP232DeviceID& r)
    {
        r.deviceID = 0x0000AABBCCDDull;
        r.deviceName = "Serial 1";
        r.ip232Version = 0x12;
        r.ip232VersionString = "1.2";
        const unsigned char target[4] = { 10, 0, 0, 9 };
        std::memcpy (r.targetIP, target, 4);
        r.targetIPString = "10.0.0.9";
        r.targetPort = (juce::int16) (juce::uint16) 40000;
        r.devicePort = 4001;
        r.ip232Mode = 1;
        r.baudRate = 9600;
        r.serialParam = 0x1F;
        r.ip232ID = 65535;
        r.ip232IDType = 2;
    }

    /** A Brimcastel record with every field away from its initial value. */
    inline void fillBrimcastel (XBrimcastelDeviceID& r)
    {
        r.deviceID = 0x0000112233445566ull;
        r.deviceName = "BC";
        r.netlistSize = 3000000000u;
        r.netlistHash = "<n>";
        r.schematicSize = 5;
        r.schematicHash = "s";
        r.presetsSize = 6;
        r.presetsHash = "p&";
        r.danteMac[0][0] = 0xAB;
        r.danteMac[1][5] = 0xCD;
        r.danteIP[0][0] = 192;
        r.danteIP[1][3] = 7;
        r.danteGatewayAddress[0][0] = 192;
        r.danteSubnet[1][0] = 255;
        r.danteDhcp[0] = 0;
        r.danteDhcp[1] = 0;
    }
}
