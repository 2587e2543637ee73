#pragma once

// Live units and proxies that record what the device model asks of them, and the device tests'
// fixture with the built-in definition libraries loaded.

#include "definitions/XDefinitionLibraryManager.h"
#include "model/devices/XVarnelBaseDevice.h"
#include "model/project/ProjectFixtures.h"
#include "ids/XBrimcastelDeviceID.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/proxies/XVarnelDeviceProxy.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "support/LiveUnits.h"

class XBrimcastelDeviceProxy;

namespace DeviceFixtures
{
    /** A proxy with an identity record. */
    class IdentityProxy : public XDeviceProxy
    {
    public:
        explicit IdentityProxy (juce::uint64 id, const juce::String& unitName = {}) : XDeviceProxy (new XDeviceID())
        {
            auto* record = XgetDeviceIDObject();
            record->deviceID = id;
            record->deviceName = unitName.isNotEmpty() ? unitName : "Unit " + juce::String ((juce::int64) id);
            record->deviceModelName = "Model " + juce::String ((juce::int64) id);
            const unsigned char mac[6] = { 0x00, 0x1a, 0x2b, 0x3c, 0x4d, (unsigned char) id };
            std::memcpy (record->deviceMac, mac, 6);
        }

        juce::String XgetDeviceImageName() override { return "unit_png"; }
    };

    /** What a recording proxy heard: the remote commands it was asked to start ("13 mode0 a b")
        with their values, and whether it takes them. */
    struct CommandRecord
    {
        virtual ~CommandRecord() = default;

        bool record (int mode, XProxyCommandType command, const juce::Array<juce::var>& values)
        {
            juce::StringArray parts { juce::String ((int) command), "mode" + juce::String (mode) };

            for (auto& v : values)
                parts.add (v.isObject() ? juce::String ("image") : v.toString());

            commands.add (parts.joinIntoString (" "));
            lastValues = values;
            return accept;
        }

        /** A command whose answer is wanted (a load): recorded as an asynchronous one, its
            answer kept for the test to give (endCommand). */
        bool recordQueued (XProxyCommandType command, const juce::Array<juce::var>& values, std::function<void (bool)> whenEnded)
        {
            if (! record (C_proxyModeAsynchronous, command, values))
                return false;

            ended = std::move (whenEnded);
            return true;
        }

        /** The last queued command ends with the result, as its answer would come. */
        void endCommand (bool result)
        {
            if (auto end = std::exchange (ended, nullptr))
                end (result);
        }

        juce::StringArray commands;
        juce::Array<juce::var> lastValues;
        std::function<void (bool)> ended;
        bool accept = true;
    };

    /** A fresh identity record of the family a proxy class serves. */
    template <typename ProxyBase>
    XDeviceID* newRecordFor()
    {
        if constexpr (std::is_base_of_v<XVarnelDeviceProxy, ProxyBase>)
            return new XVarnelDeviceID();
        else if constexpr (std::is_base_of_v<XPelorandDeviceProxy, ProxyBase>)
            return new XPelorandDeviceID();
        else if constexpr (std::is_base_of_v<XBrimcastelDeviceProxy, ProxyBase>)
            return new XBrimcastelDeviceID();
        else
            return new XDeviceID();
    }

    /** The identity record of a unit's proxy, as its family's record class (tests set what the
        unit reported there). */
    template <typename Record>
    Record& identityOf (XPhysicalDevice* unit)
    {
        auto* record = dynamic_cast<Record*> (unit->XgetDeviceProxy()->XgetDeviceIDObject());
        jassert (record != nullptr);
        return *record;
    }

    /** A proxy of a family that records its remote commands; online from the start. Its
        identity record is of the family's class. */
    template <typename ProxyBase>
    class RecordingProxy : public ProxyBase,
                           public CommandRecord
    {
    public:
        explicit RecordingProxy (juce::uint64 id, const juce::String& unitName = {}) : ProxyBase (newRecordFor<ProxyBase>())
        {
            auto* identity = this->XgetDeviceIDObject();
            identity->deviceID = id;
            identity->deviceName = unitName.isNotEmpty() ? unitName : "Unit " + juce::String ((juce::int64) id);
            this->XsetProxyOnlineStatus (true);
        }

        // A load's end not given holds a use of this proxy: it goes while the proxy still is one.
        ~RecordingProxy() override { this->ended = nullptr; }

        bool XprocessRemoteCommand (int mode, XProxyCommandType command, const juce::Array<juce::var>& values) override
        {
            return record (mode, command, values);
        }

        bool XprocessRemoteCommandEnding (XProxyCommandType command, const juce::Array<juce::var>& values, std::function<void (bool)> ended) override
        {
            return recordQueued (command, values, std::move (ended));
        }
    };

    /** The record of a recording proxy. */
    inline CommandRecord& recordOf (XDeviceProxy* proxy)
    {
        return *dynamic_cast<CommandRecord*> (proxy);
    }

    /** A live Dante unit that records the Dante changes it is asked for ("mute 0 1", "label 2
        Out", "name 1 In", "connect 0 Dev Ch", "clear 3") and answers with accept. */
    template <typename UnitBase = XDantePhysicalDevice>
    class RecordingDanteUnit : public UnitBase
    {
    public:
        explicit RecordingDanteUnit (XDeviceProxy* proxy = nullptr) : UnitBase (proxy) {}

        bool XconfigSetDeviceTransmitChannelMute (int c, bool mute) override   { return record ("mute " + juce::String (c) + (mute ? " 1" : " 0")); }
        bool XconfigSetDeviceTransmitChannelLabel (int c, const juce::String& t) override { return record ("label " + juce::String (c) + " " + t); }
        bool XconfigSetDeviceReceiveChannelName (int c, const juce::String& t) override   { return record ("name " + juce::String (c) + " " + t); }
        bool XconfigClearDeviceReceiveChannel (int c) override                  { return record ("clear " + juce::String (c)); }

        bool XconfigConnectDeviceReceiveChannel (int c, const juce::String& device, const juce::String& channel) override
        {
            return record ("connect " + juce::String (c) + " " + device + " " + channel);
        }

        /** Reports channel counts and names as the Dante integration would, through a Dante
            device of the test's own that stands for the unit's (see danteRecord()). */
        void report (int receive, int transmit, juce::StringArray receiveNames = {}, juce::StringArray transmitNames = {},
                     juce::StringArray transmitLabels = {})
        {
            danteRecord().danteNumOfInput = receive;
            danteRecord().danteNumOfOutput = transmit;
            dante->XfitChannelTables();
            copyInto (dante->receiveChannelNames, receiveNames);
            copyInto (dante->transmitChannelNames, transmitNames);
            copyInto (dante->transmitChannelLabels, transmitLabels);
        }

        /** The Dante device's identity record (made on first use), for names, rates and counts. */
        XDanteDeviceID& danteRecord()
        {
            if (dante == nullptr)
                dante = std::make_unique<XDanteDeviceProxy> (new XDanteDeviceID());

            return *dynamic_cast<XDanteDeviceID*> (dante->XgetDeviceIDObject());
        }

        /** The Dante device, once reported or given a record; the unit's own rule before. */
        XDanteDeviceProxy* XgetDanteSource() const override { return dante != nullptr ? dante.get() : UnitBase::XgetDanteSource(); }

        /** Sets the Dante device's channel texts from the first channel on (the rest empty). */
        template <typename Field>
        static void copyInto (Field& field, const juce::StringArray& texts)
        {
            for (int i = 0; i < field.size(); ++i)
                field[(size_t) i] = texts[i];
        }

        std::unique_ptr<XDanteDeviceProxy> dante;
        juce::StringArray calls;
        bool accept = true;

    private:
        bool record (const juce::String& call)
        {
            calls.add (call.trimEnd());
            return accept;
        }
    };

    /** The device tests: their own folder, log and message-box answers, the built-in definition
        libraries, and the live units they add under the physical device manager. */
    class DeviceTest : public ProjectFixtures::ProjectTest
    {
    protected:
        void SetUp() override
        {
            ProjectFixtures::ProjectTest::SetUp();
            ASSERT_TRUE (TestDefinitions::useBuiltIn());
            clearLog();
        }

        void TearDown() override
        {
            XPhysicalDeviceManager::XdeleteInstance();
            ProjectFixtures::ProjectTest::TearDown();
        }

        /** A unit of the class under the manager, with its own proxy (online or not). */
        template <typename UnitType>
        UnitType* addUnit (juce::uint64 id, bool online = true, const juce::String& unitName = {})
        {
            proxies.add (new IdentityProxy (id, unitName));
            proxies.getLast()->XsetProxyOnlineStatus (online);
            auto* unit = new UnitType (proxies.getLast());
            unit->XobjectInitialize();
            XPhysicalDeviceManagerTestAccess::XadoptUnit (id, unit);
            return unit;
        }

        /** A card-slot device of the class, built as the factory does but under any definition. */
        template <typename DeviceType>
        std::unique_ptr<DeviceType> cardDevice (QueltoObjectID definitionID, const XBaseObject* parent = nullptr, XPhysicalDevice* unit = nullptr)
        {
            auto device = std::make_unique<DeviceType> (unit);
            device->objectID = definitionID;
            device->parent = parent;
            device->XobjectInitialize();
            return device;
        }

        /** Gives a card-slot device a custom master card with Dante inputs and outputs. */
        static void setDantePorts (XCardConnectivityComponent& device, int inputs, int outputs)
        {
            int in[12] {}, io[12] {}, out[12] {};
            in[1] = inputs;
            out[1] = outputs;
            device.XsetCustomMasterCardConfig (in, io, out);
        }

        juce::OwnedArray<IdentityProxy> proxies;
    };

    /** Device tests with units of a kind that record what their proxies are asked, and devices
        placed in a project as the program places them. */
    class RecordingUnitTest : public DeviceTest
    {
    protected:
        /** A unit of the kind with a recording proxy of the kind, under the manager. */
        template <typename UnitType, typename ProxyType>
        UnitType* addRecordingUnit (juce::uint64 id, const juce::String& unitName = {})
        {
            recordingProxies.add (new RecordingProxy<ProxyType> (id, unitName));
            auto* unit = new UnitType (recordingProxies.getLast());
            unit->XobjectInitialize();
            XPhysicalDeviceManagerTestAccess::XadoptUnit (id, unit);
            return unit;
        }

        /** A device of the ID built by the factory, with its default children, in the project
            (their creation checked when defaultChildExpected). */
        template <typename DeviceType>
        DeviceType* placeDevice (XProjectContainer& project, QueltoObjectID id, const juce::String& deviceName)
        {
            auto device = XObjectFactory::XcreateOwned<DeviceType> (id, &project);
            EXPECT_NE (device, nullptr);

            if (device == nullptr)
                return nullptr;

            const bool created = device->XcreateDefaultChild();
            EXPECT_TRUE (created || ! defaultChildExpected) << deviceName;
            device->XsetName (deviceName);
            auto* placed = device.get();
            project.XaddChild (device.release());
            return placed;
        }

        /** Files of the data folder other than the log. */
        juce::StringArray dataFiles() const
        {
            juce::StringArray names;

            for (auto& f : folder.get().findChildFiles (juce::File::findFiles, false))
                if (f.getFileName() != "VarnelSystem.log")
                    names.add (f.getFileName());

            return names;
        }

        /** The commands a recording proxy heard. */
        static juce::StringArray& commandsOf (XDeviceProxy* proxy) { return recordOf (proxy).commands; }

        juce::OwnedArray<XDeviceProxy> recordingProxies;
        bool defaultChildExpected = false;
    };

    /** The compile of a device with fresh outputs. */
    struct Compile
    {
        XDeviceCompileMaps maps;
        bool included = false, online = false;
        juce::String target, message;
        QueltoDSPNetlistModifiedType modified = (QueltoDSPNetlistModifiedType) 9;
        QueltoResultStatus status = QUELTO_RESULT_OK;

        bool run (XBaseDevice& device)
        {
            return device.XcompileDevice (maps.deviceIDs, maps.dspDeviceIDs, maps.genericParameters, maps.dspTypes,
                                          included, target, online, modified, message, status);
        }
    };

    constexpr QueltoObjectID varnelDSPDefinitionID = 702100;   // card slots, Dante option, CONF_MAP, CTL_MAP
    constexpr QueltoObjectID pelorandDSPDefinitionID = 700800; // fixed master card, CONF_MAP

    /** An installed Lua driver with its device definition (channel counts of the device side)
        and, when asked, a cache file that marks it cached. */
    inline XLuaDeviceDriverDefinition* installLuaDriver (juce::uint32 id, const juce::String& signature, bool cacheFile = true,
                                                         int numIn = 2, int numNetIn = 2)
    {
        auto& manager = XDefinitionLibraryManager::C_Singleton;
        auto driver = std::make_unique<XLuaDeviceDriverDefinition>();
        driver->ID = id;
        driver->name = "Driver " + juce::String (id);
        driver->description = "Amp \"X\" driver";
        driver->manufacturer = "Acme & Sons";
        driver->AUTHOR = "Ann";
        driver->C_DATE = "2026-01-02";
        driver->SIGN = signature;
        auto* placed = driver.get();
        manager.luaDriverLibrary.xaddDefinition (driver.release());
        manager.luaDriverLibrary.XindexSignature (id, signature);

        auto device = std::make_unique<XVarnelDeviceDefinition>();
        device->ID = id;
        device->name = "Driver device " + juce::String (id);
        device->MASTER_IO_CARD = "CARD_CUSTOM_MASTER";
        device->CTL_MAP = true;
        device->CTL_DRIVER_TYPE = 1;
        device->CTL_PCOL = (juce::int32) id;
        device->NUM_IN = (juce::uint16) numIn;
        device->NUM_OUT = 2;
        device->NUM_NET_IN = (juce::uint16) numNetIn;
        device->NUM_NET_OUT = 2;
        manager.varnelDeviceLibrary.xaddDefinition (device.release());

        if (cacheFile)
        {
            const juce::File cache (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (id));
            cache.getParentDirectory().createDirectory();
            cache.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO>\n<QUELTO_HEADER XML_TYPE=\"15\"></QUELTO_HEADER>\n</QUELTO>\n");
        }

        return placed;
    }
}
