#include "model/project/ProjectFixtures.h"
#include "net/dante/XDanteDeviceProxy.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "support/LiveUnits.h"
#include "support/TestGui.h"

using namespace ProjectFixtures;

namespace XBaseDeviceTestHelpers
{
    /** A proxy with a record and I/O counts. */
    class TestProxy : public XDeviceProxy
    {
    public:
        TestProxy (juce::uint64 id, const juce::String& model) : XDeviceProxy (new XDeviceID())
        {
            XgetDeviceIDObject()->deviceID = id;
            XgetDeviceIDObject()->deviceName = "Unit " + juce::String ((juce::int64) id);
            XgetDeviceIDObject()->deviceModelName = model;
        }

        juce::String XgetDeviceImageName() override { return "unit_png"; }
        int XgetNumIOPoints (juce::int32 type, juce::int32 direction) override { return type * 10 + direction; }
    };
}

using namespace XBaseDeviceTestHelpers;

class XBaseDeviceTest : public ProjectTest
{
protected:
    void TearDown() override
    {
        XPhysicalDeviceManager::XdeleteInstance();
        ProjectTest::TearDown();
    }

    /** A unit under the manager, with its own proxy. */
    template <typename UnitType = XPhysicalDevice>
    UnitType* addUnit (juce::uint64 id, bool online = true)
    {
        proxies.add (new TestProxy (id, "Model " + juce::String ((juce::int64) id)));
        proxies.getLast()->XsetProxyOnlineStatus (online);
        auto* unit = new UnitType (proxies.getLast());
        unit->XobjectInitialize();
        XPhysicalDeviceManagerTestAccess::XadoptUnit (id, unit);
        return unit;
    }

    std::unique_ptr<TestSiteDevice> newDevice() { return make<TestSiteDevice> (siteDeviceID); }

    template <typename ListenerType>
    static int entries (juce::Array<ListenerType*>& list, XBaseDevice* device)
    {
        return (int) std::count (list.begin(), list.end(), static_cast<ListenerType*> (device));
    }

    juce::OwnedArray<TestProxy> proxies;
};

TEST_F (XBaseDeviceTest, DefaultsOfADeviceThatOverridesNothing)
{
    auto device = newDevice();
    EXPECT_EQ (device->XgetDeviceProjectPermID(), 0);
    EXPECT_TRUE (device->XgetDeviceModel().isEmpty());
    EXPECT_TRUE (device->XisDeviceFixedArchitecture());
    EXPECT_FALSE (device->XisDeviceFixedModules());
    EXPECT_FALSE (device->XisOnline());
    EXPECT_EQ (device->XgetNetworkViewGUIObjectID(), 410000);
    EXPECT_EQ (device->XgetDeviceVendor(), "Unknown");
    EXPECT_EQ (device->XgetDeviceImageName(), "device_default_png");
    EXPECT_EQ (device->XgetNumIOPoints (4, 0), 0);
    EXPECT_EQ (device->XgetDeviceMaxAudioIO() + device->XgetDeviceSysModuleID(), 0);
    EXPECT_EQ (device->allowedChildElementNameCount, 9);
    EXPECT_EQ (device->allowedChildElementNames[8], "EXPANABLE_PANEL");

    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
    juce::Array<XPhysicalDevice*> units;
    EXPECT_TRUE (device->XpushProjectPreProcessing (status, message));
    EXPECT_TRUE (device->XpushProjectToPhysicalDevice (units, true, false, message));
    EXPECT_TRUE (device->XpushProjectPostProcessing (status, message));
    EXPECT_TRUE (device->XretreveDataFromPhysicalDevice (status, message));
    EXPECT_TRUE (message.isEmpty() && units.isEmpty());
}

TEST_F (XBaseDeviceTest, MappingFollowsTheUnitsListenerListsAndTheLookUp)
{
    auto* plain = addUnit (100);
    auto* dante = addUnit<XDantePhysicalDevice> (200);
    auto* module = addUnit (300);
    XDanteDeviceProxy moduleDante (new XDanteDeviceID());
    module->XsetDanteAuxDeviceProxy (&moduleDante);

    auto device = newDevice();
    ASSERT_TRUE (device->XmapPhysicalDevice (100));
    ASSERT_TRUE (device->XmapPhysicalDevice (100));
    EXPECT_EQ (entries (plain->statusListeners, device.get()), 1);
    EXPECT_TRUE (plain->danteListeners.isEmpty() && plain->danteDetailListeners.isEmpty());
    EXPECT_EQ (device->XgetDeviceModel(), "Model 100");
    EXPECT_EQ (device->XgetDeviceImageName(), "unit_png");
    EXPECT_EQ (device->XgetNumIOPoints (4, 1), 41);
    EXPECT_TRUE (device->XisOnline());

    for (auto* unit : { static_cast<XPhysicalDevice*> (dante), module })
    {
        const auto id = unit == dante ? 200 : 300;
        ASSERT_TRUE (device->XmapPhysicalDevice (id));
        EXPECT_EQ (entries (plain->statusListeners, device.get()), 0);
        EXPECT_EQ (entries (unit->statusListeners, device.get()), 1);
        EXPECT_EQ (entries (unit->danteListeners, device.get()), 1);
        EXPECT_EQ (entries (unit->danteDetailListeners, device.get()), 1);
        EXPECT_EQ (device->mappedDeviceID, id);
    }

    // No unit has the ID: the former mapping is gone and nothing is mapped.
    EXPECT_FALSE (device->XmapPhysicalDevice (999));
    EXPECT_EQ (device->mappedDeviceID, 0);
    EXPECT_EQ (device->mappedUnit, nullptr);
    EXPECT_TRUE (module->statusListeners.isEmpty() && module->danteListeners.isEmpty() && module->danteDetailListeners.isEmpty());

    // A loaded ID without a unit is simply cleared.
    device->mappedDeviceID = 12345;
    EXPECT_TRUE (device->XunMapPhysicalDevice());
    EXPECT_EQ (device->mappedDeviceID, 0);
    module->XsetDanteAuxDeviceProxy (nullptr);   // the module's proxy goes before the unit
}

TEST_F (XBaseDeviceTest, OnlineNeedsAMappedUnitWithAnOnlineProxy)
{
    addUnit (1, false);
    auto* noProxy = new XPhysicalDevice (nullptr);
    XPhysicalDeviceManagerTestAccess::XadoptUnit (2, noProxy);

    auto device = newDevice();
    ASSERT_TRUE (device->XmapPhysicalDevice (1));
    EXPECT_FALSE (device->XisOnline());
    proxies[0]->XsetProxyOnlineStatus (true);
    EXPECT_TRUE (device->XisOnline());

    ASSERT_TRUE (device->XmapPhysicalDevice (2));
    EXPECT_FALSE (device->XisOnline());
    EXPECT_EQ (device->XgetDeviceImageName(), "device_default_png");
    EXPECT_TRUE (device->XgetDeviceModel().isEmpty());
}

TEST_F (XBaseDeviceTest, UnitsAndDevicesThatGoAwayLeaveNoPointerBehind)
{
    auto* unit = addUnit<XDantePhysicalDevice> (7);
    auto device = newDevice();
    auto other = newDevice();
    ASSERT_TRUE (device->XmapPhysicalDevice (7));
    ASSERT_TRUE (other->XmapPhysicalDevice (7));

    other.reset();
    EXPECT_EQ (unit->statusListeners.size(), 1);
    EXPECT_EQ (unit->danteListeners.size(), 1);

    // The unit goes: the device keeps its ID (a saved file keeps the mapping) and is mapped
    // again to the unit that comes under that ID (a unit back as one of another class).
    XPhysicalDeviceManagerTestAccess::XreportProxyRemoved (7);
    EXPECT_EQ (device->mappedUnit, nullptr);
    EXPECT_EQ (device->mappedDeviceID, 7);
    addUnit (9);
    drainMessageQueue();
    EXPECT_EQ (device->mappedUnit, nullptr);
    auto* back = addUnit (7);
    ASSERT_TRUE (pumpUntil ([&] { return device->mappedUnit == back; }));
    EXPECT_EQ (device->mappedDeviceID, 7);
    EXPECT_EQ (entries (back->statusListeners, device.get()), 1);

    // Unmapped by the user, it waits for no unit.
    ASSERT_TRUE (device->XunMapPhysicalDevice());
    XPhysicalDeviceManagerTestAccess::XreportProxyRemoved (7);
    addUnit (7);
    drainMessageQueue();
    EXPECT_EQ (device->mappedUnit, nullptr);
    EXPECT_EQ (device->mappedDeviceID, 0);

    // A device built for a unit starts mapped to it.
    auto* fresh = addUnit (8);
    TestSiteDevice built;
    EXPECT_EQ (built.mappedDeviceID, 0);
    XBaseDevice withUnit (fresh);
    EXPECT_EQ (withUnit.mappedUnit, fresh);
    EXPECT_EQ (withUnit.mappedDeviceID, 8);
    EXPECT_EQ (entries (fresh->statusListeners, &withUnit), 1);
}

TEST_F (XBaseDeviceTest, ControlDeviceIDsOfAddressTexts)
{
    auto device = newDevice();

    struct Case { juce::String text; juce::uint64 id; };
    const Case cases[] = {
        { "10.0.0.5", 0x0F0000000A000005ULL },
        { "192.168.1.254", 0x0F000000C0A801FEULL },
        { "not an address", 0x0F00000000000000ULL },
        { "", 0x0F00000000000000ULL },
        { "300.1.1.1", 0x0F00000000000000ULL },
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (device->XsetControlDeviceID (c.text));
        EXPECT_EQ (device->controlDeviceID, c.id) << c.text;
        EXPECT_EQ (device->controlDeviceIP, c.text);
    }

    EXPECT_TRUE (device->XclearControlDeviceID());
    EXPECT_EQ (device->controlDeviceID, 0u);
    EXPECT_TRUE (device->controlDeviceIP.isEmpty());
}
