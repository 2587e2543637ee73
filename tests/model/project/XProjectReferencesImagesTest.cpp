#include "model/project/ReferenceFixtures.h"

#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XPelorandPanelDevices.h"
#include "model/panels/XControlFixedPanelComponents.h"
#include "model/project/XProjectPresets.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

using namespace ReferenceFixtures;

// The images the controllers' units receive (a mini panel's records, a controller's panel
// file, the file of the controllers a DSP unit serves) hold no binding to what the project no
// longer holds: each is left out, and the compile names its control.

class XProjectReferencesImagesTest : public ReferenceSiteTest
{
protected:
    void SetUp() override
    {
        ReferenceSiteTest::SetUp();
        level = addModule (*design, levelModuleID, "Level");
        mute = addModule (*design, muteModuleID, "Mute");
        ASSERT_TRUE (level != nullptr && mute != nullptr);
        ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (4, "Evening", false));
    }

    /** Hall's "Level" and preset 4 deleted: what was bound to them dangles. */
    void deleteLevelAndPreset()
    {
        design->XremoveChild (level);
        level = nullptr;
        auto* presets = project->XgetPresetContainer();
        presets->XremoveChild (presets->XgetProjectPreset (4));
    }

    static bool bind (XControlBaseComponent& control, juce::uint16 device, const XDSPModuleComponent* module, const juce::String& controlName)
    {
        control.bindingType = QUELTO_CONTROL_DSP;
        control.controlDescription = controlName;
        return control.XaddDSPParameter (parameterOf (device, module, 0).release());
    }

    /** The project compiled on the way online: a warning naming the holders bound to nothing
        and only them. */
    void compileNaming (std::initializer_list<const char*> named, const char* notNamed)
    {
        juce::String message;
        auto status = QUELTO_RESULT_OK;
        ASSERT_TRUE (compileProject (*project, message, status)) << message;
        EXPECT_EQ (status, QUELTO_RESULT_WARNING);

        for (auto* holder : named)
            EXPECT_TRUE (message.contains (holder)) << holder << " is not named: " << message;

        EXPECT_FALSE (message.contains (notNamed)) << message;
    }

    static int countOf (const juce::String& text, const juce::String& part)
    {
        int count = 0;

        for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + 1, part))
            ++count;

        return count;
    }

    XDSPModuleComponent* level = nullptr;
    XDSPModuleComponent* mute = nullptr;
};

TEST_F (XProjectReferencesImagesTest, AMiniPanelWritesNoRecordForABindingToNothing)
{
    // The wall panel's first key is bound to Hall's Level, the second to its Mute, the third
    // recalls preset 4.
    addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (0x7100, "Hall unit");
    ASSERT_TRUE (hall->XmapPhysicalDevice (0x7100));
    auto* wall = placeDevice<XPelorandMiniDevice> (*project, 700110, "Wall");
    ASSERT_NE (wall, nullptr);
    addRecordingUnit<XPelorandMiniPhysicalDevice, XPelorandMiniDeviceProxy> (4300);
    ASSERT_TRUE (wall->XmapPhysicalDevice (4300));
    auto* miniPage = dynamic_cast<XBaseContainer*> (wall->children.getFirst());
    ASSERT_NE (miniPage, nullptr);
    juce::Array<XControlMiniControlComponent*> keys;

    for (auto* child : miniPage->children)
        if (auto* key = dynamic_cast<XControlMiniControlComponent*> (child))
            keys.add (key);

    ASSERT_GE (keys.size(), 3);
    ASSERT_TRUE (bind (*keys[0], hall->componentID, level, "Level key"));
    ASSERT_TRUE (bind (*keys[1], hall->componentID, mute, "Mute key"));
    ASSERT_TRUE (bindPresetRecall (*keys[2], 4, "Evening key"));
    deleteLevelAndPreset();

    ASSERT_NO_FATAL_FAILURE (compileNaming ({ "Level key", "Evening key" }, "Mute key"));

    // One record a key, as for the unbound ones: those bound to nothing are all 0xFF.
    ASSERT_NE (wall->miniPanelConfig, nullptr);
    const auto* buffer = wall->miniPanelConfig->buffer;
    EXPECT_EQ (wall->miniPanelConfig->writePosition, (juce::uint32) keys.size() * 64);
    const auto record = [buffer] (int index) { return juce::String::toHexString (buffer + 64 * index, 64, 0); };
    const auto unbound = juce::String::repeatedString ("ff", 64);

    EXPECT_EQ (record (0), unbound) << "the key bound to the deleted module addresses a unit";
    EXPECT_EQ (record (1).substring (16, 20), juce::String::toHexString ((int) mute->componentID).paddedLeft ('0', 4)) << record (1);
    EXPECT_EQ (record (2), unbound) << "the key recalls whatever preset takes number 4";
}

TEST_F (XProjectReferencesImagesTest, AControllersPanelFilesLeaveOutABindingToNothingAndTheSaveKeepsIt)
{
    // Desk's page: dials on Level and Mute, one recalling preset 4; Hall serves Desk, both
    // mapped to their units.
    ASSERT_NE (addDial (*page, hall->componentID, level, 0, "Hall level"), nullptr);
    ASSERT_NE (addDial (*page, hall->componentID, mute, 0, "Hall mute"), nullptr);
    ASSERT_NE (addPresetRecall (*page, ReferenceFixtures::dialID, 4, "Evening dial"), nullptr);
    auto* dspUnit = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (0x7100, "Hall unit");
    ASSERT_NE (dspUnit, nullptr);
    ASSERT_TRUE (hall->XmapPhysicalDevice (0x7100));
    auto* deskUnit = addRecordingUnit<XVarnelControlPhysicalDevice, XVarnelControlDeviceProxy> (0x5100, "Desk unit");
    ASSERT_TRUE (desk->XmapPhysicalDevice (0x5100));
    hall->XaddAssociatedControlDevice (desk);
    deleteLevelAndPreset();

    ASSERT_NO_FATAL_FAILURE (compileNaming ({ "Hall level", "Evening dial" }, "Hall mute"));

    // The file the DSP unit gets for the controllers it serves: Mute's binding alone.
    const auto served = XVarnelDSPDevice::XgetTouchPanelConfigFile (0x7100).loadFileAsString();
    EXPECT_EQ (countOf (served, "<DSP_CONTROL"), 1) << served;
    EXPECT_TRUE (served.contains ("Mute___0")) << served;

    // The controller's own panel file, as pushed.
    juce::Array<XPhysicalDevice*> units;
    juce::String pushed;
    ASSERT_TRUE (desk->XpushProjectToPhysicalDevice (units, false, true, pushed)) << pushed;
    auto* sent = dynamic_cast<XPelorandPanelConfig*> (DeviceFixtures::recordOf (deskUnit->XgetDeviceProxy()).lastValues[0].getObject());
    ASSERT_NE (sent, nullptr);
    const auto sentText = sent->XgetConfig().toString();
    EXPECT_EQ (countOf (sentText, "<DSP_CONTROL"), 1) << sentText;
    EXPECT_TRUE (sentText.contains ("Mute___0")) << sentText;

    // The project file keeps every binding as it stands.
    const auto file = folder.child ("Hall.zdz");
    ASSERT_TRUE (project->XsaveProjectXML (file));
    const auto saved = file.loadFileAsString();
    EXPECT_TRUE (saved.contains ("Level__0")) << "the save lost the binding to the deleted module";
    EXPECT_TRUE (saved.contains ("CPU____0") || saved.contains ("VRNCPU_0")) << "the save lost the preset recall";
}
