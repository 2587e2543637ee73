/*
 * Drives the Dante block through its popup items and reads the outcome from the device, the log
 * and the recorded message boxes. placeDante puts a device into a project and leaves its block in
 * block; danteUnit and addUnit supply the units it may map to. The dialog tests depend on an
 * order: the answer is queued in boxes, the popup item opens the dialog, the text goes into the
 * dialog's screen, and drainMessageQueue then delivers the result. The router card test looks
 * instead at the block the editor builds on its canvas.
 */
#include "gui/views/DeviceBlockFixture.h"

#include "definitions/XGenericParameterIDDescription.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/XZidadidDeviceIPMappingDialog.h"
#include "gui/views/XDanteDeviceGUIComponent.h"
#include "support/LiveUnits.h"
#include "support/TestMessageBoxes.h"

// The Dante device's block: mapping to a live Dante unit of the same channel counts, and the
// control IP dialog with its checks.

namespace
{
    constexpr QueltoObjectID danteID = 900001; // control mapping, one device parameter

    /** A Dante device whose driver describes no parameters. */
    class DanteWithoutParameters : public XDanteDevice
    {
    public:
        using XDanteDevice::XDanteDevice;
        // Null stands for a driver without any description, not for an empty list. The dialog must
        // cope with it and then opens 130 high, against 205 with one parameter.
        const juce::OwnedArray<XGenericParameterIDDescription>* XgetGenericControlDeviceParamDescription() override { return nullptr; }
    };

    /** A project whose devices hold one control address already, as the project's check reports it. */
    class ProjectWithUsedAddress : public XProjectContainer
    {
    public:
        // True means the address is taken, and message then holds the text the block shows as its
        // warning. For other addresses message stays untouched. The wording is compared character
        // for character in the dialog test, so both copies must change together.
        bool XpropagateParentCheckConfigIPUsedRequest (juce::String& address, juce::String& message) override
        {
            if (address != "10.0.0.9")
                return false;

            message = "Device Config IP address 10.0.0.9 is being used by device Lobby\n\nPlease enter another IP Address.";
            return true;
        }
    };
}

class XDanteDeviceGUIComponentTest : public DeviceBlockFixture
{
protected:
    void SetUp() override
    {
        DeviceBlockFixture::SetUp();
        // The mapping test counts log lines, so the level is set before any block exists that
        // could write them.
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
    }

    void TearDown() override
    {
        // The blocks go before the dialogs are deleted, and both before the base class drops the
        // project that holds their devices. The base class clears views again, which does nothing
        // to an empty array.
        views.clear (true);
        XBaseDialog::XdeleteAllDialogs();
        DeviceBlockFixture::TearDown();
    }

    /** A Dante device of the definition in the project, its flags as given, with its block. */
    XDanteDevice* placeDante (XProjectContainer& into, bool configMapping, bool controlMapping, bool parameters = true, int inputs = 16, int outputs = 16)
    {
        // Comes before the flags of this library definition are altered; the savedFlags of the
        // base fixture cover a different definition.
        TestDefinitions::markChanged();
        auto* danteDefinition = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) danteID));
        EXPECT_NE (danteDefinition, nullptr);
        danteDefinition->CONF_MAP = configMapping;
        danteDefinition->CTL_MAP = controlMapping;
        // Must be set before the device is created, because the registered lambda reads it during
        // XcreateOwned to pick the class.
        withoutParameters = ! parameters;
        auto device = XObjectFactory::XcreateOwned<XDanteDevice> (danteID, &into);
        device->XsetNumOfDanteInputOutput (0, inputs, outputs);
        // The size is read before the device is added, so the first device of an empty project is
        // "Stage 1" and the next "Stage 2".
        device->XsetName ("Stage " + juce::String (into.children.size() + 1));
        // The pointer is taken while the unique_ptr still holds the device; after release() the
        // unique_ptr is null.
        auto* placed = device.get();
        into.XaddChild (device.release());
        block = dynamic_cast<XDanteDeviceGUIComponent*> (looseBlock (400007, placed));
        EXPECT_NE (block, nullptr);
        return placed;
    }

    /** A live Dante unit reporting the channel counts. */
    RecordingDanteUnit<>* danteUnit (juce::uint64 id, const juce::String& unitName, int inputs, int outputs, bool online = true)
    {
        auto* unit = addUnit<RecordingDanteUnit<>> (id, online, unitName);
        unit->report (inputs, outputs);
        return unit;
    }

    /** The popup's unit items by text (their order follows the manager's map). */
    juce::StringPairArray unitItems()
    {
        juce::StringPairArray items;

        // A line such as "1000 No Device Available. (off)" is split at its first space, giving the
        // key "No Device Available. (off)" and the value "1000". The inner call narrows the popup
        // to the mapping submenu, the outer one to the Dante list in it; if either title is
        // missing the result is empty.
        for (const auto& line : submenuOf (submenuOf (popupOf (*block), "Map Physical Device ..."), "Dante Device Mapping"))
            items.set (line.fromFirstOccurrenceOf (" ", false, false), line.upToFirstOccurrenceOf (" ", false, false));

        return items;
    }

    /** Chooses item 999, lets the user put the text into the dialog and answer with the button. */
    void enterControlIP (const juce::String& text, int button = XZidadidDeviceIPMappingDialog::C_ok)
    {
        // Queued before the dialog opens and good for one box. A box that finds no answer waiting
        // is cancelled, which is what ends the dialog that reopens after a warning.
        boxes.answer (button);
        block->XperformPopupAction (XDanteDeviceGUIComponent::C_controlIPItem);
        // Has to follow the popup action, since opening the dialog loads the device's present
        // address into this field and would overwrite the text.
        XZidadidDeviceIPMappingDialog::C_genericScreen->ipAddressText = text;
        // The result reaches the block only here, so a test can still change things between
        // opening and answering.
        drainMessageQueue();
    }

    // Replaces the way the factory builds "XDanteDevice", so one flag decides the class for the
    // next device. The lambda reads withoutParameters when it runs, not when it is registered,
    // which is why the flag may be declared after it.
    ProjectFixtures::ScopedClassRegistration realDanteDevice { "XDanteDevice", [this] (const void* data) -> XBaseObject*
    {
        auto* unit = static_cast<XPhysicalDevice*> (const_cast<void*> (data));
        return withoutParameters ? new DanteWithoutParameters (unit) : new XDanteDevice (unit);
    } };
    bool withoutParameters = false;
    // Not owned: it dangles once views is cleared or the block is removed from it.
    XDanteDeviceGUIComponent* block = nullptr;
    TestMessageBoxes boxes;
};

// Of the four units two are offered: "Half" fails on its 8 outputs against the device's 16, and
// "Not Dante" on its type. Being offline does not exclude a unit, it only adds [OFF] to the text.
TEST_F (XDanteDeviceGUIComponentTest, OnlyUnitsOfTheDevicesChannelCountsAreOfferedAndTheChosenOneMapsAndUnmaps)
{
    auto* device = placeDante (*project, true, false);
    // The id becomes the end of the address in the item text, so 0xD1 is looked up as
    // 00-1A-2B-3C-4D-D1.
    auto* stage = danteUnit (0xD1, "Stage A", 16, 16);
    danteUnit (0xD2, "Half", 16, 8);
    danteUnit (0xD3, "Spare", 16, 16, false);
    addUnit<XPhysicalDevice> (0xD4, true, "Not Dante");

    auto items = unitItems();
    EXPECT_EQ (items.size(), 2) << items.getDescription();
    EXPECT_TRUE (items.containsKey ("Stage A <00-1A-2B-3C-4D-D1>")) << items.getDescription();
    EXPECT_TRUE (items.containsKey ("Spare <00-1A-2B-3C-4D-D3> [OFF]")) << items.getDescription();

    // The chosen unit maps the device and is ticked next time; chosen again, it unmaps.
    const int stageItem = items["Stage A <00-1A-2B-3C-4D-D1>"].getIntValue();
    block->XperformPopupAction (stageItem);
    EXPECT_EQ (device->mappedUnit, stage);
    // The tick is part of the text and so changes the key, while the item number stays the same.
    // That is why the number was read before mapping and serves for unmapping too.
    EXPECT_TRUE (unitItems().containsKey ("Stage A <00-1A-2B-3C-4D-D1> (on)"));
    block->XperformPopupAction (stageItem);
    EXPECT_EQ (device->mappedDeviceID, 0);

    // Items outside the list, and the placeholder, are logged and change nothing.
    clearLog();
    block->XperformPopupAction (XDanteDeviceGUIComponent::C_firstUnitItem + 5);
    block->XperformPopupAction (1001);
    block->XperformPopupAction (XDanteDeviceGUIComponent::C_noUnitItem);
    EXPECT_EQ (device->mappedDeviceID, 0);
    // Two units are listed, so the first item plus 5 is past the end, and 1001 names no unit
    // either: one line for each. The placeholder 1000 logs just its ID.
    EXPECT_EQ (countLog ("XDanteDeviceGUIComponent->XperformPopupAction Unable to map device :"), 2) << logLines().joinIntoString ("\n");
    EXPECT_EQ (countLog ("XDanteDeviceGUIComponent->XperformPopupAction ID pressed : 1000"), 1);
}

TEST_F (XDanteDeviceGUIComponentTest, ThePopupFollowsTheMappingAndControlFlagsAndTheMode)
{
    struct Case
    {
        const char* name;
        bool mapping, control;
        juce::String controlIP;
        juce::StringArray expected; // lines before the block's own items
    };

    const Case cases[] = {
        { "both, no unit, no IP", true, true, {},
          { "[Map Physical Device ...", "[Dante Device Mapping", "1000 No Device Available. (off)", "]", "[Universal Control IP setting",
            "999 Setup IP Address ...", "]", "]", "-" } },
        { "control with an IP", false, true, "192.168.1.20",
          { "[Map Physical Device ...", "[Universal Control IP setting", "999 (192.168.1.20) - Change IP setting ... (on)", "]", "]", "-" } },
        { "mapping only", true, false, {}, { "[Map Physical Device ...", "[Dante Device Mapping", "1000 No Device Available. (off)", "]", "]", "-" } },
        { "neither", false, false, {}, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case adds one more device to the same project; block moves on to the newest, so the
        // earlier ones do not affect the popup that is read.
        auto* device = placeDante (*project, c.mapping, c.control);
        // Set after the block was built. The popup still shows it, because popupOf has the menu
        // prepared anew on each call.
        device->controlDeviceIP = c.controlIP;
        const auto lines = popupOf (*block);
        juce::StringArray head;
        // Takes as many leading lines as the case expects, which leaves the canvas items after the
        // separator out of the comparison.
        head.addArray (lines, 0, c.expected.size());
        EXPECT_EQ (head, c.expected) << lines.joinIntoString (" | ");

        // Online control: nothing of the block's own.
        block->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, false);
        // The mode needs no reset afterwards, as the next case gets a new block.
        EXPECT_FALSE (popupOf (*block).contains ("[Map Physical Device ..."));
    }
}

TEST_F (XDanteDeviceGUIComponentTest, TheControlIPDialogTakesOnlyValidUnusedAddressesAndReopensOnTheOldOne)
{
    // A local project, for its address check. It is destroyed when the test body ends, before
    // TearDown runs, so the blocks over its devices have to be cleared inside the test.
    ProjectWithUsedAddress used;
    used.XobjectInitialize();
    auto* device = placeDante (used, false, true);
    device->controlDeviceIP = "10.0.0.1";
    ASSERT_NE (device->XgetGenericControlDeviceParamDescription(), nullptr);
    ASSERT_EQ (device->XgetGenericControlDeviceParamDescription()->size(), 1);

    // The dialog: titled, type 100, sized for one parameter, loaded with the address.
    block->XperformPopupAction (XDanteDeviceGUIComponent::C_controlIPItem);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].title, "Device Control IP Setup");
    EXPECT_EQ (boxes.requests[0].resultType, 100);
    // The same instance serves each opening, so this pointer is still good for the height check
    // after the cases.
    auto* dialog = XZidadidDeviceIPMappingDialog::XgetInstance();
    EXPECT_EQ (boxes.requests[0].content, static_cast<juce::Component*> (dialog));
    EXPECT_EQ (dialog->getWidth(), 640);
    EXPECT_EQ (dialog->getHeight(), 205);
    EXPECT_EQ (XZidadidDeviceIPMappingDialog::C_genericScreen->ipAddressText, "10.0.0.1");
    drainMessageQueue(); // cancelled

    struct Case
    {
        const char* name;
        juce::String entered;
        int button;
        juce::String expectedIP, warning;
        bool modified;
    };

    const Case cases[] = {
        { "cancelled", "10.0.0.7", XZidadidDeviceIPMappingDialog::C_cancelled, "10.0.0.1", {}, false },
        { "a new address", "10.0.0.7", XZidadidDeviceIPMappingDialog::C_ok, "10.0.0.7", {}, true },
        { "the same address", "10.0.0.7", XZidadidDeviceIPMappingDialog::C_ok, "10.0.0.7", {}, true },
        { "letters", "ten.zero", XZidadidDeviceIPMappingDialog::C_ok, "10.0.0.7", "Invalid IP address format. Please retry.", false },
        { "used by another device", "10.0.0.9", XZidadidDeviceIPMappingDialog::C_ok, "10.0.0.7",
          "Device Config IP address 10.0.0.9 is being used by device Lobby\n\nPlease enter another IP Address.", false },
        { "emptied", "", XZidadidDeviceIPMappingDialog::C_ok, "", {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared for each case, so that a mark left by an accepted address cannot pass for one
        // set by a refused one.
        used.modified = device->modified = false;
        boxes.requests.clear();
        enterControlIP (c.entered, c.button);
        EXPECT_EQ (device->controlDeviceIP, c.expectedIP);
        EXPECT_EQ (used.modified, c.modified);
        EXPECT_FALSE (XModalDialog::C_callbackListener.contains (block)); // left at the result

        if (c.warning.isEmpty())
        {
            // The one request is the dialog itself: neither a cancel nor an accepted address
            // brings up a further box.
            EXPECT_EQ (boxes.requests.size(), 1u);
            continue;
        }

        // The warning, then the dialog again, on the address kept; cancelled there, it rests.
        ASSERT_EQ (boxes.requests.size(), 3u);
        EXPECT_EQ (boxes.requests[1].kind, XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (boxes.requests[1].message, c.warning);
        EXPECT_EQ (boxes.requests[2].title, "Device Control IP Setup");
        EXPECT_EQ (XZidadidDeviceIPMappingDialog::C_genericScreen->ipAddressText, c.expectedIP);
    }

    // Without parameters the dialog is 130 high.
    placeDante (*project, false, true, false);
    block->XperformPopupAction (XDanteDeviceGUIComponent::C_controlIPItem);
    // 75 less than the 205 with one parameter, since DanteWithoutParameters returns null for its
    // description.
    EXPECT_EQ (dialog->getHeight(), 130);
    drainMessageQueue();
    views.clear (true); // before the project that holds their devices
}

TEST_F (XDanteDeviceGUIComponentTest, ABlockGoneWhileItsDialogIsOpenHearsNothing)
{
    auto* device = placeDante (*project, false, true);
    boxes.answer (XZidadidDeviceIPMappingDialog::C_ok);
    block->XperformPopupAction (XDanteDeviceGUIComponent::C_controlIPItem);
    XZidadidDeviceIPMappingDialog::C_genericScreen->ipAddressText = "10.0.0.3";
    // Deletes the block between the OK being queued and its delivery. The device lives on in the
    // project, so its address shows whether the result was still applied.
    views.removeObject (block);
    drainMessageQueue();
    EXPECT_TRUE (device->controlDeviceIP.isEmpty());
}

TEST_F (XDanteDeviceGUIComponentTest, ARouterCardsBlockShowsEveryChannelOfEachSide)
{
    auto* device = placeDante (*project, false, false, true, 512, 512);
    // Points count from 0, so index 511 is channel 512. The labels are set before openEditor,
    // which builds the block that is examined here; the loose block from placeDante plays no part.
    device->inputPoints[511]->label = "Rec 512";
    device->outputPoints[399]->label = "Bus 400";
    openEditor();
    auto* shown = dynamic_cast<XDanteDeviceGUIComponent*> (blockOf (device));
    ASSERT_NE (shown, nullptr);
    ASSERT_EQ (shown->inputPoints.size(), 512);
    ASSERT_EQ (shown->outputPoints.size(), 512);
    EXPECT_EQ (shown->shownInputCount, 512);

    // The last channel of each side is a pin of the block, inside it, with its name beside it.
    for (auto* pin : { shown->inputPoints[511], shown->outputPoints[511], shown->outputPoints[399] })
    {
        ASSERT_NE (pin, nullptr);
        EXPECT_EQ (pin->getParentComponent(), shown);
        EXPECT_TRUE (shown->getLocalBounds().contains (pin->getBounds())) << pin->getBounds().toString() << " in " << shown->getLocalBounds().toString();
    }

    EXPECT_EQ (XGUIConnectivityComponent::XioPointName (shown->inputPoints[511]), "Rec 512");
    EXPECT_EQ (XGUIConnectivityComponent::XioPointName (shown->outputPoints[399]), "Bus 400");
    EXPECT_TRUE (shown->getLocalBounds().contains (shown->XioNameArea (true, 511)));
    // At least 10 pixels a channel plus 35, here 5155. That is far above the 2000 pixels
    // openEditor gives the canvas, so the rows are not squeezed to fit it.
    EXPECT_GE (shown->minimumHeight, 35 + 10 * 512);
}
