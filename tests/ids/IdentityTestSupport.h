#pragma once

#include "ids/XDeviceID.h"
#include "ids/XPelorandDeviceID.h"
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
}
