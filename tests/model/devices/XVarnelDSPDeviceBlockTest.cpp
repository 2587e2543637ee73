#include "model/core/XDxfDocWriter.h"
#include "model/devices/VarnelFixtures.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

using namespace VarnelFixtures;

namespace XVarnelDSPDeviceBlockTestData
{
    constexpr QueltoObjectID genericDSPID = 702100;

    /** The y of the DXF text of a caption, or a large negative number without one. */
    inline int captionY (const juce::String& listing, const juce::String& caption)
    {
        for (auto& line : juce::StringArray::fromLines (listing))
            if (line.startsWith ("MTEXT " + caption + " |"))
                return line.fromLastOccurrenceOf (" ", false, false).getIntValue();

        return -100000;
    }
}

using namespace XVarnelDSPDeviceBlockTestData;

class XVarnelDSPDeviceBlockTest : public VarnelDeviceTest
{
protected:
    /** The drawing of the project read back by the system's DXF reader. */
    juce::String drawingOf (XProjectContainer& project, const juce::String& fileName)
    {
        juce::Array<XBaseContainer*> documents { &project };
        auto drawing = folder.child (fileName);
        EXPECT_TRUE (XDxfDocWriter::XsaveDXF (documents, drawing));
        int exitCode = -1;
        auto listing = ModelFixtures::readWithEzdxf (drawing, exitCode);
        EXPECT_EQ (exitCode, 0) << listing;
        EXPECT_TRUE (listing.contains ("AUDIT 0")) << listing;
        return listing;
    }
};

TEST_F (XVarnelDSPDeviceBlockTest, TheOptionBadgesStackAboveTheBlocksBottomEdge)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XVarnelDSPDevice> (*project, genericDSPID, "Rack");
    ASSERT_TRUE (device->scheduleOption && device->controllerOption);

    const auto both = drawingOf (*project, "both.dxf");
    const int controllerY = captionY (both, "Project Controller");
    const int schedulerY = captionY (both, "Project Scheduler");
    ASSERT_GT (controllerY, -100000) << both;
    EXPECT_EQ (schedulerY - controllerY, 17) << both;

    // The scheduler alone takes the lower place; no option draws no badge.
    device->controllerOption = false;
    const auto alone = drawingOf (*project, "alone.dxf");
    EXPECT_EQ (captionY (alone, "Project Controller"), -100000);
    EXPECT_EQ (captionY (alone, "Project Scheduler"), controllerY);

    device->scheduleOption = false;
    const auto none = drawingOf (*project, "none.dxf");
    EXPECT_FALSE (none.contains ("Project Scheduler"));
}

TEST_F (XVarnelDSPDeviceBlockTest, CardSlotsKeepTheSchematicsCardModulesInStep)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XVarnelDSPDevice> (*project, genericDSPID, "Rack");
    auto* schematic = dynamic_cast<XSchematicContainer*> (device->children[0]);
    ASSERT_NE (schematic, nullptr);

    auto modules = [&] { return elementText (*schematic); };

    device->xpostCardSlotChangedAction (3, 65527, 4);
    EXPECT_TRUE (modules().contains ("DEF_ID=\"65527\"")) << modules();

    // Emptying the slot removes its module.
    device->xpostCardSlotChangedAction (3, 9999999, 0);
    EXPECT_FALSE (modules().contains ("DEF_ID=\"65527\"")) << modules();

    device->xpostDanteCardSlotChangedAction (65525, 16);
    EXPECT_TRUE (modules().contains ("DEF_ID=\"65525\"")) << modules();

    // A fixed architecture takes no network card modules by hook.
    device->xpostDanteCardSlotChangedAction (9999999, 0);
    TestDefinitions::markChanged();
    device->XgetDeviceDefinition()->FIXED_ARCHI = true;
    device->xpostDanteCardSlotChangedAction (65525, 16);
    EXPECT_FALSE (modules().contains ("DEF_ID=\"65525\"")) << modules();
}

TEST_F (XVarnelDSPDeviceBlockTest, ACloneTakesTheOptionsControllerAndCANButNotTheServedList)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XVarnelDSPDevice> (*project, genericDSPID, "Rack");
    auto element = parse ("<VARNEL_DSP_DEVICE DEF_ID=\"702100\" WEB_OPTION=\"TRUE\" TAVLIN_ID=\"12\">"
                          "<VARNEL_CONTROL_DEVICE DEF_ID=\"701012\" NAME=\"Built-in\"><VARNEL_PANEL DEF_ID=\"130020\" NAME=\"Page 1\"/>"
                          "</VARNEL_CONTROL_DEVICE><CAN_CONTROLLER DEF_ID=\"130025\" NAME=\"Bus\"/></VARNEL_DSP_DEVICE>");
    ASSERT_TRUE (device->XloadXML (element.get()));

    auto copy = make<XVarnelDSPDevice> (genericDSPID, project.get());
    device->XobjectClone (copy.get(), true);
    EXPECT_TRUE (copy->webOption);
    ASSERT_NE (copy->builtInController, nullptr);
    EXPECT_NE (copy->builtInController.get(), device->builtInController.get());
    EXPECT_EQ (copy->builtInController->children.size(), 1);
    ASSERT_NE (copy->canController, nullptr);
    EXPECT_EQ (copy->canController->name, "Bus");
    EXPECT_EQ (copy->associatedControlDeviceIDs, juce::Array<unsigned short> ({ 0xFFFF }));

    // Cloning into another kind of object is logged and changes nothing there.
    clearLog();
    auto other = make<XVarnelControlDevice> (701012);
    device->XobjectClone (other.get(), true);
    EXPECT_EQ (countLog ("XVarnelDSPDevice::XobjectClone: Invalid object type!"), 1);
}

TEST_F (XVarnelDSPDeviceBlockTest, PresetRecallGoesToTheUnitOnlineAndToTheDesignOffline)
{
    auto project = make<XProjectContainer> (130001);
    auto* device = placeDevice<XVarnelDSPDevice> (*project, genericDSPID, "Rack");

    // Without a unit the online recall does nothing and succeeds.
    EXPECT_TRUE (device->XactivateDevicePreset (true, 4, "Four"));
    EXPECT_TRUE (device->XactivateDevicePreset (false, 4, "Four"));

    auto* unit = addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (7400);
    ASSERT_TRUE (device->XmapPhysicalDevice (7400));
    EXPECT_TRUE (device->XactivateDevicePreset (true, 4, "Four"));
    EXPECT_EQ (commandsOf (unit->XgetDeviceProxy()).joinIntoString ("|"), "21 mode0 4 Four");

    recordOf (unit->XgetDeviceProxy()).accept = false;
    EXPECT_FALSE (device->XactivateDevicePreset (true, 5, "Five"));
}
