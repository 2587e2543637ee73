/*
 * Pushes a project through the static routine of each of six device kinds and compares what
 * reaches the unit with an expected command text. The table from routines() hides the different
 * classes and argument lists behind function objects, so one loop can run every kind through
 * acceptance, refusal, a lacking proxy and a wrong unit. A recording proxy under each unit keeps
 * the commands and can be told to refuse. Two further tests cover absent images and who keeps the
 * pushed images alive. Units hold plain pointers to their proxies, so a proxy has to be created
 * before its unit and destroyed after it.
 */
#include "model/devices/DeviceFixtures.h"
#include "model/devices/XPelorandPanelDevices.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "services/XLiteral.h"

#include <juce_cryptography/juce_cryptography.h>

using namespace DeviceFixtures;

namespace XPushRoutinesTestHelpers
{
    /** The images a push hands over. */
    struct Images
    {
        // The routines take plain pointers from get(), so the struct keeps the objects referenced
        // for the length of the call.
        XPelorandPanelConfig::Ptr config = new XPelorandPanelConfig();
        XPelorandPanelImageConfig::Ptr images = new XPelorandPanelImageConfig();
        XPelorandMiniPanelConfig::Ptr table = new XPelorandMiniPanelConfig();
        XDSPQueltoSchematic::Ptr schematic = new XDSPQueltoSchematic();
        XPelorandWebFileListConfig::Ptr webFiles = new XPelorandWebFileListConfig();
    };

    /** One routine: how it is called and what it should ask of the unit's proxy. */
    struct Routine
    {
        const char* what;
        // Returns whether the load started. The array collects the units that took it, and the
        // string receives the text for the user.
        std::function<bool (XPhysicalDevice*, Images&, juce::Array<XPhysicalDevice*>&, juce::String&)> push;
        std::function<XPhysicalDevice* (XDeviceProxy*)> makeUnit;
        std::function<XDeviceProxy* (juce::uint64)> makeProxy;
        const char* command;
        // Row of the literal that opens the message when the proxy refuses the load or the unit
        // has none: 67 for the mini panel, 75 for the other five.
        int failureRow;
    };

    // Wraps a constructor in one common signature, so that unrelated unit classes fit in the same
    // table. The caller owns the object returned.
    template <typename UnitType>
    std::function<XPhysicalDevice* (XDeviceProxy*)> unit()
    {
        return [] (XDeviceProxy* proxy) -> XPhysicalDevice* { return new UnitType (proxy); };
    }

    // The explicit return type turns the recording subclass into its base pointer, which the
    // table's function type asks for. Ownership passes to the caller here too.
    template <typename ProxyType>
    std::function<XDeviceProxy* (juce::uint64)> proxy()
    {
        return [] (juce::uint64 id) -> XDeviceProxy* { return new RecordingProxy<ProxyType> (id); };
    }

    // Gives a reference into the proxy's own record, so it may not be used after the proxy is
    // gone.
    juce::StringArray& commandsOf (XDeviceProxy* proxy)
    {
        return recordOf (proxy).commands;
    }
}

using namespace XPushRoutinesTestHelpers;

class XPushRoutinesTest : public DeviceTest
{
protected:
    // Both Varnel rows call the same routine with "5 7", yet the text shows up only in the
    // touch-panel unit's command. The routine therefore has to tell the two apart by the class of
    // the unit it is given.
    std::vector<Routine> routines()
    {
        // Captured by value in the site master's row, because the row runs after this function has
        // returned.
        const auto web = folder.child ("web");
        return {
            { "mini panel", [] (XPhysicalDevice* u, Images& i, auto& units, auto& m)
              { return XPelorandMiniDevice::XgenericPushProjectToPhysicalDevice ("Wall", u, i.table.get(), i.schematic.get(), units, m); },
              unit<XPelorandMiniPhysicalDevice>(), proxy<XPelorandMiniDeviceProxy>(), "18 mode0 image image Wall 1", 67 },
            { "PC panel", [] (XPhysicalDevice* u, Images& i, auto& units, auto& m)
              { return XPelorandPCDevice::XgenericPushProjectToPhysicalDevice ("Desk", u, i.config.get(), i.images.get(), units, m); },
              unit<XPelorandPCPhysicalDevice>(), proxy<XPelorandPCDeviceProxy>(), "17 mode0 image image Desk", 75 },
            { "touch panel", [] (XPhysicalDevice* u, Images& i, auto& units, auto& m)
              { return XPelorandTouchDevice::XgenericPushProjectToPhysicalDevice ("Lobby", u, i.config.get(), i.images.get(), units, m); },
              unit<XPelorandTouchPhysicalDevice>(), proxy<XPelorandTouchDeviceProxy>(), "17 mode0 image image Lobby", 75 },
            { "Varnel control unit", [] (XPhysicalDevice* u, Images& i, auto& units, auto& m)
              { return XVarnelControlDevice::XgenericPushProjectToPhysicalDevice ("Ctl", u, i.config.get(), units, "5 7", m); },
              unit<XVarnelControlPhysicalDevice>(), proxy<XVarnelControlDeviceProxy>(), "19 mode0 image Ctl", 75 },
            { "Varnel touch-panel unit", [] (XPhysicalDevice* u, Images& i, auto& units, auto& m)
              { return XVarnelControlDevice::XgenericPushProjectToPhysicalDevice ("Tav", u, i.config.get(), units, "5 7", m); },
              unit<XTavlinPhysicalDevice>(), proxy<XTavlinDeviceProxy>(), "19 mode0 image 5 7 Tav", 75 },
            { "site master", [web] (XPhysicalDevice* u, Images& i, auto& units, auto& m)
              { juce::Array<XBaseObject*> pages;
                return XPelorandSMDevice::XgenericPushProjectToPhysicalDevice ("Site", u, pages, i.webFiles.get(), i.images.get(), units, m, web); },
              unit<XPelorandSMPhysicalDevice>(), proxy<XPelorandSMDeviceProxy>(), "20 mode0 image image Site", 75 },
        };
    }
};

TEST_F (XPushRoutinesTest, EachRoutineStartsItsCommandOnlyOnItsOwnKindOfUnit)
{
    // Counted up twice per routine, once for the proper proxy and once for the wrong one: the mini
    // panel gets 1001 and 1002, the site master 1011 and 1012.
    juce::uint64 id = 1000;

    for (auto& r : routines())
    {
        SCOPED_TRACE (r.what);

        // Accepted: the command with its values, the unit listed once and ready.
        std::unique_ptr<XDeviceProxy> proxy (r.makeProxy (++id));
        // Declared after the proxy, so it is destroyed first and never outlives the pointer it was
        // built with.
        std::unique_ptr<XPhysicalDevice> unit (r.makeUnit (proxy.get()));
        Images images;
        juce::Array<XPhysicalDevice*> units;
        juce::String message;
        EXPECT_TRUE (r.push (unit.get(), images, units, message));
        // Joining the list checks number and text at once: a second command would add a "|" that
        // no expected text contains.
        EXPECT_EQ (commandsOf (proxy.get()).joinIntoString ("|"), r.command);
        EXPECT_EQ (units.size(), 1);
        EXPECT_EQ (unit->readyStatus, 3);
        EXPECT_EQ (proxy->XgetReadyStatus(), 3);
        EXPECT_TRUE (message.isEmpty()) << message;

        // Refused by the proxy (the load before it has ended: one load at a time on a unit):
        // not listed, not ready, the failure line.
        recordOf (proxy.get()).endCommand (false);
        recordOf (proxy.get()).accept = false;
        // The accepted push left 3 here and one entry in the list. Both are reset, or the checks
        // below could not tell a refusal from leftovers.
        unit->readyStatus = 0;
        units.clear();
        EXPECT_FALSE (r.push (unit.get(), images, units, message));
        EXPECT_TRUE (units.isEmpty());
        EXPECT_EQ (unit->readyStatus, 0);
        EXPECT_TRUE (message.startsWith (XLiteral::XgetLiteral (r.failureRow))) << message;

        // A unit without a proxy: not listed, the failure line.
        std::unique_ptr<XPhysicalDevice> bare (r.makeUnit (nullptr));
        // The refusal above left the same opening line in the message. Without clearing it, the
        // prefix check would pass even if this push said nothing.
        message.clear();
        EXPECT_FALSE (r.push (bare.get(), images, units, message));
        EXPECT_TRUE (units.isEmpty());
        EXPECT_TRUE (message.startsWith (XLiteral::XgetLiteral (r.failureRow))) << message;

        // A unit of another kind, or none: the not-mapped line, nothing started.
        std::unique_ptr<XDeviceProxy> otherProxy (new RecordingProxy<XPelorandDSPDeviceProxy> (++id));
        XPelorandDSPPhysicalDevice other (otherProxy.get());

        // The casts give both entries one type, which the braced list needs. A DSP unit stands for
        // a kind that no routine in the table accepts.
        for (XPhysicalDevice* wrong : { static_cast<XPhysicalDevice*> (&other), static_cast<XPhysicalDevice*> (nullptr) })
        {
            message.clear();
            EXPECT_FALSE (r.push (wrong, images, units, message));
            EXPECT_TRUE (message.startsWith (XLiteral::XgetLiteral (12))) << message;
            EXPECT_TRUE (message.contains (XLiteral::XgetLiteral (15))) << message;
        }

        // Checked after both rounds, since the wrong unit's proxy must stay untouched throughout.
        EXPECT_TRUE (commandsOf (otherProxy.get()).isEmpty());
        EXPECT_TRUE (units.isEmpty());
    }
}

TEST_F (XPushRoutinesTest, MissingImagesAreReportedBeforeAnythingStarts)
{
    std::unique_ptr<XDeviceProxy> proxy (new RecordingProxy<XPelorandPCDeviceProxy> (7));
    XPelorandPCPhysicalDevice unit (proxy.get());
    juce::Array<XPhysicalDevice*> units;
    juce::String message;

    XPelorandPanelImageConfig::Ptr images = new XPelorandPanelImageConfig();
    // Here the configuration is the absent image, while in the mini panel's call below it is the
    // schematic. Both lead to row 68 followed by the device name and a line break.
    EXPECT_FALSE (XPelorandPCDevice::XgenericPushProjectToPhysicalDevice ("Desk", &unit, nullptr, images.get(), units, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (68) + "Desk\n");

    std::unique_ptr<XDeviceProxy> miniProxy (new RecordingProxy<XPelorandMiniDeviceProxy> (8));
    XPelorandMiniPhysicalDevice mini (miniProxy.get());
    // The comparison is for the whole text, so the line about "Desk" has to go first.
    message.clear();
    XPelorandMiniPanelConfig::Ptr table = new XPelorandMiniPanelConfig();
    EXPECT_FALSE (XPelorandMiniDevice::XgenericPushProjectToPhysicalDevice ("Wall", &mini, table.get(), nullptr, units, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (68) + "Wall\n");

    // A site master without a file list is refused without a word.
    std::unique_ptr<XDeviceProxy> smProxy (new RecordingProxy<XPelorandSMDeviceProxy> (9));
    XPelorandSMPhysicalDevice site (smProxy.get());
    juce::Array<XBaseObject*> pages;
    message.clear();
    EXPECT_FALSE (XPelorandSMDevice::XgenericPushProjectToPhysicalDevice ("Site", &site, pages, nullptr, nullptr, units, message, folder.get()));
    EXPECT_TRUE (message.isEmpty());

    // All three calls share this list, so one check at the end covers them.
    EXPECT_TRUE (units.isEmpty());
    EXPECT_TRUE (commandsOf (proxy.get()).isEmpty() && commandsOf (miniProxy.get()).isEmpty() && commandsOf (smProxy.get()).isEmpty());
}

TEST_F (XPushRoutinesTest, TheImagesTravelWithTheCommandAndOutliveTheDevicesReferences)
{
    std::unique_ptr<XDeviceProxy> proxy (new RecordingProxy<XPelorandTouchDeviceProxy> (11));
    XPelorandTouchPhysicalDevice unit (proxy.get());
    juce::Array<XPhysicalDevice*> units;
    juce::String message;

    XPelorandPanelConfig::Ptr config = new XPelorandPanelConfig();
    // Fills exactly the three bytes asked for, without a terminating zero, so that the hash below
    // is that of "abc" alone.
    std::memcpy (config->XcreatePanelConfigBuffer (3), "abc", 3);
    XPelorandPanelImageConfig::Ptr images = new XPelorandPanelImageConfig();
    ASSERT_TRUE (XPelorandTouchDevice::XgenericPushProjectToPhysicalDevice ("Lobby", &unit, config.get(), images.get(), units, message));

    // The configuration was hashed before it went; the command's values hold their own references.
    EXPECT_EQ (config->XgetHashText(), juce::MD5 ("abc", 3).toHexString());
    // A plain pointer adds no reference. It stays usable after the two releases below only because
    // the recorded command still holds the object.
    auto* weak = config.get();
    config = nullptr;
    images = nullptr;
    auto& values = recordOf (proxy.get()).lastValues;
    // Configuration, images and name, in the order of the command text. Stops the test before the
    // indexing below if one is absent.
    ASSERT_EQ (values.size(), 3);
    EXPECT_EQ (dynamic_cast<XPelorandPanelConfig*> (values[0].getObject()), weak);
    // One reference is the recorded value's own; a count of 2 would mean that something else still
    // held the configuration.
    EXPECT_EQ (weak->getReferenceCount(), 1);
    EXPECT_EQ (values[2].toString(), "Lobby");
}
