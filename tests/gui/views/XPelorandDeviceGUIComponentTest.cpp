/*
 * Drives device blocks by popup item number and checks the outcome in menu lines, message boxes,
 * log lines, device state and the requests that reach a recording editor. A test typically places
 * a device in the project, opens the recording editor, fetches the device's block from it, calls
 * XperformPopupAction and reads recorder and boxes. Answers to questions and dialogs are queued in
 * boxes before the action that needs them, and a dialog's result reaches the block when the
 * message queue is drained. The tests alter a shared definition, shared settings and unit records,
 * so SetUp saves the values and TearDown restores them in a fixed order.
 */
#include "gui/views/DeviceBlockFixture.h"

#include "definitions/RUZBoardDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/XAsyncUserSelectionDialog.h"
#include "dialogs/XZidadidDesignTemplateSelectionDialog.h"
#include "dialogs/XZidadidNewPresetDialog.h"
#include "gui/views/XPelorandDeviceGUIComponent.h"
#include "gui/views/XVarnelDSPDeviceGUIComponent.h"
#include "ids/XVarnelDeviceID.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/project/XProjectPresets.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XSystemSetting.h"
#include "support/LiveUnits.h"
#include "support/TestMessageBoxes.h"

// The blocks of the maker's devices on the project schematic: the design workflow of their
// popup (presets, 3rd-party configurations, design import and export, mapping to a live unit
// with the card check) and, on Varnel DSP devices, the editor buttons at their foot.

namespace
{
    /** An editor that records what the blocks ask of it. */
    class RequestRecordingEditor : public XBaseEditor
    {
    public:
        using XBaseEditor::XBaseEditor;

        // The number is the zero-based slot, so popup item 204 is recorded as "to preset 4"
        // although the menu shows the slot as 5.
        void XguiComponentCopyValueToPresetRequestHandler (unsigned short n) override { requests.add ("to preset " + juce::String (n)); }
        void XguiComponentRemovePresetRequestHandler (unsigned short n) override      { requests.add ("remove preset " + juce::String (n)); }
        // The object is left out of the record, so a test can tell that closing was asked for but
        // not for which device.
        void XguiComponentDestroyChildEditorRequestHandler (XBaseObject*) override    { requests.add ("close editor"); }

        // The sender may be a block or a model object. For a block the name comes from its model,
        // otherwise from the object itself, so both kinds of request read alike, for example
        // "action 3 Lobby Panel". An object without a name leaves just the action number.
        void XguiComponentSpecialActionRequestHandler (XBaseObject* object, QueltoGUIAction action) override
        {
            auto* view = dynamic_cast<XGUIComponent*> (object);
            auto* named = view != nullptr ? dynamic_cast<XNamedComponent*> (view->XgetModel()) : dynamic_cast<XNamedComponent*> (object);
            requests.add ("action " + juce::String (action) + (named != nullptr ? " " + named->name : juce::String()));
        }

        // Kept in order of arrival. Tests compare the whole list, so an extra, missing or
        // reordered request fails them.
        juce::StringArray requests;
    };

}

// Fixture for blocks placed in a project or built loose. Blocks of an opened editor belong to that
// editor, loose ones to views; a pointer to either is dead once its owner is cleared.
class XPelorandDeviceGUIComponentTest : public DeviceBlockFixture
{
protected:
    // IDs of the boards SetUp registers. The relation between the line cards is one-way: lineIn
    // lists lineInNew, while lineInNew and micIn list nothing.
    static constexpr juce::int32 lineIn = 880101, lineInNew = 880102, micIn = 880103;

    void SetUp() override
    {
        DeviceBlockFixture::SetUp();
        // The map menu test counts a logged line, so the level must let it through.
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        // A successful design export moves this folder to that of the chosen file, so it is kept
        // for TearDown.
        savedFolder = settings().browseFolder;
        // CAN and FIXED_ARCHI belong to the derived type, and the tests switch them on the
        // definition itself; their old values are saved below before a test can touch them.
        varnelDefinition = dynamic_cast<XVarnelDeviceDefinition*> (definition);
        ASSERT_NE (varnelDefinition, nullptr);
        savedCAN = varnelDefinition->CAN;
        savedFixed = varnelDefinition->FIXED_ARCHI;
        auto& boards = XDefinitionLibraryManager::C_Singleton.ioBoardLibrary;

        // Line inputs that take the newer line card's place, and a microphone card that does not.
        for (auto [id, text] : { std::pair { lineIn, "Line In 4" }, { lineInNew, "Line In 4 B" }, { micIn, "Mic In 4" } })
        {
            // The library is a singleton that outlives the fixture, so from the second test on the
            // boards may be there already and must not be added again.
            if (boards.XgetDefinition ((juce::uint32) id) != nullptr)
                continue;

            auto* board = new RUZBoardDefinition();
            board->ID = (juce::uint32) id;
            board->description = text;

            // This makes a unit holding lineIn acceptable for a design that asks for lineInNew.
            // Without it the "Fits" unit of the map menu test would count as a conflict.
            if (id == lineIn)
                board->AFFELIATES.add (lineInNew);

            ASSERT_TRUE (boards.xaddDefinition (board));
        }
    }

    void TearDown() override
    {
        // The proxies are members and live on after this function, so their pointer to the
        // definition is dropped before the base class tears down its part.
        for (auto* proxy : unitProxies)
            proxy->XsetDeviceDefinitionCache (nullptr);

        // Loose blocks and the editor with its blocks go while the project and its devices still
        // exist; the base class teardown comes last.
        views.clear (true);
        editor.reset();
        XBaseDialog::XdeleteAllDialogs();
        settings().browseFolder = savedFolder;
        varnelDefinition->CAN = savedCAN;
        varnelDefinition->FIXED_ARCHI = savedFixed;
        DeviceBlockFixture::TearDown();
    }

    // Initialises the singleton on first use, so a test works the same whether it runs alone or
    // after others.
    static XSystemSetting& settings()
    {
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        return XSystemSetting::C_Singleton;
    }

    // Replaces the editor by a new one with an empty request list and builds the views of the
    // project. Tests place their devices before calling this and look up blocks afterwards; blocks
    // of an earlier editor must not be used any more.
    void openRecordingEditor()
    {
        auto recording = std::make_unique<RequestRecordingEditor> (project.get());
        // Taken before the move, because the request list is reached through the derived type. It
        // points into editor and is valid until that is reset or replaced.
        recorder = recording.get();
        editor = std::move (recording);
        editor->setSize (3000, 2000);
        editor->XinstantiateContainerGUIComponent();
    }

    /** A Varnel DSP device of the test definition with its schematic, mappable. */
    XVarnelDSPDevice* varnelDSP (QueltoObjectID viewID = 400008, bool configMapping = true, bool controlMapping = false)
    {
        // The view ID decides which block class is built. The two mapping flags decide which
        // status lines the foot of the block shows, and with them how high the editor buttons sit.
        auto* device = place<XVarnelDSPDevice> (viewID, configMapping, controlMapping);
        // The default child is the device's schematic.
        device->XcreateDefaultChild();
        return device;
    }

    /** The block of the device with the options set, in a new recording editor, 200 x 300. */
    XVarnelDSPDeviceGUIComponent* optionBlock (XVarnelDSPDevice& device, bool web, bool schedule, bool controller)
    {
        // The options are set before the editor opens, so the block finds them when it is built. A
        // change made later needs XobtainDataFromModel, as the stacking test shows.
        device.webOption = web;
        device.scheduleOption = schedule;
        device.controllerOption = controller;
        openRecordingEditor();
        auto* block = dynamic_cast<XVarnelDSPDeviceGUIComponent*> (blockOf (&device));

        // A fixed width makes the button positions predictable: a button 90 wide centred in 200
        // starts at x = (200 - 90) / 2 = 55. A block of another class gives null, which callers
        // assert on.
        if (block != nullptr)
            block->XsetComponentSize (200, 300);

        return block;
    }

    /** A Varnel DSP unit of the device's physical model, reporting the cards given (slot 1 on;
        entry 0 the Dante card). */
    XVarnelDSPPhysicalDevice* unitFor (XBaseDevice& device, juce::uint64 id, const juce::String& unitName, juce::Array<juce::int32> cards,
                                       bool online = true)
    {
        auto* proxy = new RecordingProxy<XVarnelDSPDeviceProxy> (id, unitName);
        // This array owns the proxy; unitProxies merely lists it again under the type that
        // TearDown needs for clearing the definition.
        ownedProxies.add (proxy);
        unitProxies.add (proxy);
        proxy->XsetDeviceDefinitionCache (dynamic_cast<XVarnelDeviceDefinition*> (definition));
        proxy->XsetProxyOnlineStatus (online);
        auto& record = *dynamic_cast<XVarnelDeviceID*> (proxy->XgetDeviceIDObject());
        // Units are matched to a device by this name. The map menu test changes it on one unit to
        // keep that unit out of the menu.
        record.deviceModelName = device.XgetDevicePhysicalModelName();

        // The position in the list is the entry in the record, so { 0, lineIn } means no Dante
        // card and lineIn in slot 1. Entries beyond the list keep what the record already holds.
        for (int i = 0; i < cards.size(); ++i)
            record.cardObjectID[i] = cards[i];

        auto* unit = new XVarnelDSPPhysicalDevice (proxy);
        unit->XobjectInitialize();
        // From here on the manager knows the unit under the ID its proxy carries, and that ID is
        // what turns up in the candidate lists of a block's popup.
        XPhysicalDeviceManagerTestAccess::XadoptUnit (id, unit);
        return unit;
    }

    // Puts a card into the design. Design slots count from 0 while slot cards of a unit start at
    // entry 1, so design slot 0 is checked against entry 1 of the unit's record.
    static void designCard (XPelorandDevice& device, int slot, juce::int32 id)
    {
        auto* board = dynamic_cast<const RUZBoardDefinition*> (XDefinitionLibraryManager::C_Singleton.ioBoardLibrary.XgetDefinition ((juce::uint32) id));
        device.slotCards[slot] = std::make_unique<XDeviceIOCard> (board);
    }

    // Gives null when the model's block is of another class, so callers assert before using it.
    XPelorandDeviceGUIComponent* pelorandBlockOf (XBaseObject* model) { return dynamic_cast<XPelorandDeviceGUIComponent*> (blockOf (model)); }

    // Names a path without creating the file, which lets a test use a missing file as well.
    juce::File designFile (const juce::String& name) const { return folder.child (name); }

    // Not owned; see openRecordingEditor for how long it is valid.
    RequestRecordingEditor* recorder = nullptr;
    // Second list of the proxies in ownedProxies, not an owner.
    juce::Array<XPelorandDeviceProxy*> unitProxies;
    juce::OwnedArray<XDeviceProxy> ownedProxies; // the manager deletes the units first
    juce::File savedFolder;
    // The same object as definition, seen through its derived type.
    XVarnelDeviceDefinition* varnelDefinition = nullptr;
    bool savedCAN = false, savedFixed = false;
};

TEST_F (XPelorandDeviceGUIComponentTest, TheFactoryBuildsEachFamilysBlockForItsViewID)
{
    // One Varnel DSP device serves for all the view IDs, which shows that the factory goes by the
    // ID and not by the class of the device.
    auto* device = varnelDSP();

    const std::pair<QueltoObjectID, const char*> cases[] = {
        { 400001, "XPelorandDeviceGUIComponent" },  { 400002, "XPelorandDSPDeviceGUIComponent" },
        { 400003, "XPelorandMiniDeviceGUIComponent" }, { 400004, "XPelorandTouchDeviceGUIComponent" },
        { 400005, "XPelorandPCDeviceGUIComponent" }, { 400006, "XPelorandSMDeviceGUIComponent" },
        { 400008, "XVarnelDSPDeviceGUIComponent" },  { 400014, "XVarnelDSPDeviceGUIComponent" },
        { 400015, "XBrimcastelDSPDeviceGUIComponent" },
    };

    for (auto [viewID, className] : cases)
    {
        auto* block = looseBlock (viewID, device);
        ASSERT_NE (block, nullptr) << viewID;
        // The text of a type name depends on the compiler, which may put a length or the word
        // "class" in front, so just the end is compared. The leading X in the expected names keeps
        // XPelorandDSPDeviceGUIComponent from passing as XPelorandDeviceGUIComponent.
        const juce::String name (typeid (*block).name());
        EXPECT_TRUE (name.endsWith (className)) << viewID << " " << name;
        EXPECT_NE (dynamic_cast<XPelorandDeviceGUIComponent*> (block), nullptr) << viewID;
    }
}

TEST_F (XPelorandDeviceGUIComponentTest, ThePresetPartOffersTheNamedSlotsOfTheDevicesTypeAndTheCurrentPreset)
{
    auto* presets = project->XgetPresetContainer();
    ASSERT_NE (presets, nullptr);
    // Slots are zero-based here. Slot n becomes item 200 + n and is shown as n + 1, so slot 4 is
    // listed as "204 (5) - Loud".
    ASSERT_TRUE (presets->XaddProjectPresetData (0, "Quiet", false));
    ASSERT_TRUE (presets->XaddProjectPresetData (4, "Loud", false));

    auto* varnel = varnelDSP();
    openRecordingEditor();
    auto* block = pelorandBlockOf (varnel);
    ASSERT_NE (block, nullptr);

    // Slots with names, a free one to create; no current preset: nothing to remove from.
    auto lines = popupOf (*block);
    EXPECT_EQ (submenuOf (lines, "Copy Device Values to Preset ..."),
               juce::StringArray ({ "200 (1) - Quiet", "204 (5) - Loud", "-", "401 Create New Preset ..." }));
    // Adding named presets does not make one of them current, so the removal item stays disabled.
    EXPECT_TRUE (lines.contains ("50 Remove from Current Preset (off)"));

    // A chosen slot takes the device's values; so does the slot the new-preset dialog creates,
    // which offers the 200 numbers of this device type.
    block->XperformPopupAction (204);
    // The queued 7 is the slot the new-preset dialog returns, recorded later as "to preset 7".
    boxes.answer (7);
    block->XperformPopupAction (401);
    ASSERT_FALSE (boxes.requests.empty());
    EXPECT_EQ (boxes.requests.back().title, "Create New Preset");
    // With 200 slots the slot items run from 200 to 399, so 401 for a new preset cannot be taken
    // for a slot.
    EXPECT_EQ (XZidadidNewPresetDialog::XgetInstance()->numberCount, 200u);
    // The dialog's result is delivered here; before this the second request has not reached the
    // editor.
    drainMessageQueue();

    // A cancelled dialog adds nothing.
    block->XperformPopupAction (401);
    // With no answer queued the dialog counts as cancelled.
    drainMessageQueue();
    EXPECT_EQ (recorder->requests, juce::StringArray ({ "to preset 4", "to preset 7" }));
    // A listener left behind would be called by a later dialog, so cancelling has to remove it
    // too.
    EXPECT_EQ (XModalDialog::C_callbackListener.size(), 0);

    // With a current preset the removal goes to the editor for it.
    presets->lastOfflinePreset = 4;
    // The request carries the number of the current preset, not the item number 50.
    block->XperformPopupAction (50);
    EXPECT_EQ (recorder->requests.joinIntoString (","), "to preset 4,to preset 7,remove preset 4");
}

TEST_F (XPelorandDeviceGUIComponentTest, APelorandDSPDeviceHasSeventySlotsAndItsThirdPartyItem)
{
    auto* presets = project->XgetPresetContainer();

    // Fills slots 0 to 69, exactly as many as this device type has.
    for (int n = 0; n < 70; ++n)
        ASSERT_TRUE (presets->XaddProjectPresetData ((juce::uint16) n, "P" + juce::String (n), false));

    definition->CONF_MAP = false;
    auto device = cardDevice<XPelorandDSPDevice> (pelorandDSPDefinitionID, project.get());
    // Set before the editor opens, since the view ID picks the block class.
    device->viewObjectID = 400002;
    device->XcreateDefaultChild();
    // Kept because release below hands the device to the project and empties the smart pointer.
    auto* placed = device.get();
    project->XaddChild (device.release());
    openRecordingEditor();
    auto* block = pelorandBlockOf (placed);
    ASSERT_NE (block, nullptr);
    // The slot count depends on the DSP type, and the 70 expected below holds for type 0.
    ASSERT_EQ ((int) placed->XgetDSPDeviceType(), 0);

    // Every one of the 70 slots is named: no slot left to create; no configuration to remove.
    const auto lines = popupOf (*block);
    const auto slots = submenuOf (lines, "Copy Device Values to Preset ...");
    // Exactly 70 lines means that the separator has gone along with the item for a new preset.
    EXPECT_EQ (slots.size(), 70);
    EXPECT_FALSE (slots.contains ("401 Create New Preset ..."));
    EXPECT_TRUE (lines.contains ("51 Remove All 3rd Party Control Configuration (off)"));

    // In online control mode the device items are gone.
    block->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, false);
    EXPECT_TRUE (popupOf (*block).isEmpty());
}

TEST_F (XPelorandDeviceGUIComponentTest, TheMapMenuListsUnitsOfTheModelWithTheCardCheckAndTogglesTheMapping)
{
    auto* device = varnelDSP();
    // The design asks for the newer line card, which a unit can satisfy with that card or with
    // lineIn.
    designCard (*device, 0, lineInNew);
    openRecordingEditor();
    auto* block = pelorandBlockOf (device);
    ASSERT_NE (block, nullptr);
    const auto model = device->XgetDevicePhysicalModelName();
    ASSERT_TRUE (model.isNotEmpty());

    // No unit of the model yet.
    EXPECT_EQ (submenuOf (popupOf (*block), "Map Physical Device ..."), juce::StringArray ({ "1000 No Device Available. (off)" }));

    // A unit whose card takes the design's place, one whose card does not (offline), an empty
    // slot, and a unit of another model that is not offered.
    const auto fits = XDeviceGUIComponent::XgetUnitText (unitFor (*device, 0xA1, "Fits", { 0, lineIn }));
    // Created offline, so its line carries " [OFF] " in addition to the card warning.
    const auto conflict = XDeviceGUIComponent::XgetUnitText (unitFor (*device, 0xA2, "Conflict", { 0, micIn }, false));
    const auto empty = XDeviceGUIComponent::XgetUnitText (unitFor (*device, 0xA3, "Empty", { 0, 0 }));
    EXPECT_TRUE (conflict.startsWith ("Conflict <") && conflict.endsWith (">")) << conflict;
    // The model name is altered after the unit is known to the manager but before the next popup,
    // which is when the names are compared.
    auto* stranger = unitFor (*device, 0xA4, "Stranger", {});
    identityOf<XVarnelDeviceID> (stranger).deviceModelName = model + "X";

    auto items = submenuOf (popupOf (*block), "Map Physical Device ...");
    // Four units exist, and the one of the other model is missing.
    ASSERT_EQ (items.size(), 3) << items.joinIntoString ("\n");
    const auto warning = XLabelText::XgetLabel (675);
    // An item number is 1000001 plus the position in mapCandidateIDs, which the popup fills, so
    // the first candidate is 1000001. The position is looked up because the test does not rely on
    // the order of the units. A missing ID gives -1 and thus 1000000, which no line carries.
    EXPECT_TRUE (items.contains (juce::String (1000001 + block->mapCandidateIDs.indexOf (0xA1)) + " " + fits)) << items.joinIntoString ("\n");
    EXPECT_TRUE (items.contains (juce::String (1000001 + block->mapCandidateIDs.indexOf (0xA2)) + " " + conflict + " [OFF] " + warning))
        << items.joinIntoString ("\n");
    EXPECT_TRUE (items.contains (juce::String (1000001 + block->mapCandidateIDs.indexOf (0xA3)) + " " + empty));

    // Choosing the conflicting unit maps it all the same and shows the card warning.
    const int conflictItem = 1000001 + block->mapCandidateIDs.indexOf (0xA2);
    block->XperformPopupAction (conflictItem);
    // The warning informs and does not block, so the mapping is already in place when the box has
    // been shown.
    EXPECT_EQ (device->mappedDeviceID, 0xA2);
    ASSERT_FALSE (boxes.requests.empty());
    EXPECT_EQ (boxes.requests.back().title, "Device I/O Config Conflict Warning");

    // Its item is ticked now; choosing it again unmaps; a fitting unit maps without a warning.
    items = submenuOf (popupOf (*block), "Map Physical Device ...");
    EXPECT_TRUE (items.contains (juce::String (1000001 + block->mapCandidateIDs.indexOf (0xA2)) + " " + conflict + " [OFF] " + warning + " (on)"));
    block->XperformPopupAction (1000001 + block->mapCandidateIDs.indexOf (0xA2));
    EXPECT_EQ (device->mappedDeviceID, 0);
    // Remembering the count shows that mapping the fitting unit adds no box; the last box alone
    // would still be the old warning.
    const auto shown = boxes.requests.size();
    block->XperformPopupAction (1000001 + block->mapCandidateIDs.indexOf (0xA1));
    EXPECT_EQ (device->mappedDeviceID, 0xA1);
    EXPECT_EQ (boxes.requests.size(), shown);

    // A stale item is logged and maps nothing.
    clearLog();
    // Position 40 lies beyond the three candidates, as when a popup was built from a longer list.
    // The mapping to 0xA1 has to survive the failed choice.
    block->XperformPopupAction (1000001 + 40);
    EXPECT_EQ (device->mappedDeviceID, 0xA1);
    EXPECT_EQ (countLog ("XPelorandDeviceGUIComponent->XperformPopupAction Unable to map device :"), 1) << logLines().joinIntoString ("\n");
}

TEST_F (XPelorandDeviceGUIComponentTest, TheCardCheckFollowsTheUnitsBoardsSlotBySlot)
{
    auto* device = varnelDSP();
    // A conflict needs a unit card with a known board that neither equals the design's card nor
    // lists it. An empty slot or an ID without a board cannot be judged and counts as fitting.
    struct Case { const char* name; juce::int32 unitCard, designCard; bool fits; };
    const Case cases[] = {
        { "same card", lineIn, lineIn, true },
        { "unit card lists the design's", lineIn, lineInNew, true },
        { "unit card does not list it", micIn, lineInNew, false },
        { "empty unit slot", 0, micIn, true },
        { "unit card without a board", 123, micIn, true },
        { "no card reported", 9999999, micIn, true },
    };

    // Raised before each use, so the twelve units of the six cases get the distinct IDs 0xC1 to
    // 0xCC.
    juce::uint64 id = 0xC0;

    for (const auto& c : cases)
    {
        auto* unit = unitFor (*device, ++id, c.name, { 0, c.unitCard });
        // The Dante entries are 0 on both sides, so the result depends on slot 1 alone.
        EXPECT_EQ (XPelorandDeviceGUIComponent::XunitCardsFitDesign (unit, 0, { c.designCard }), c.fits) << c.name;

        // The Dante card is compared by the same rule.
        auto* danteUnit = unitFor (*device, ++id, c.name, { c.unitCard });
        // Here the card sits in entry 0 and no slot cards are passed, so the result depends on the
        // Dante card alone.
        EXPECT_EQ (XPelorandDeviceGUIComponent::XunitCardsFitDesign (danteUnit, c.designCard, {}), c.fits) << c.name << " (Dante)";
    }
}

TEST_F (XPelorandDeviceGUIComponentTest, ADesignExportedToAFileImportsIntoAnotherDevice)
{
    auto* source = varnelDSP();
    auto* target = varnelDSP();
    openRecordingEditor();
    auto* sourceBlock = pelorandBlockOf (source);
    auto* targetBlock = pelorandBlockOf (target);
    ASSERT_NE (targetBlock, nullptr);
    const auto file = designFile ("rack.sxml");

    const auto lines = popupOf (*sourceBlock);
    EXPECT_TRUE (lines.contains ("53 Import Device Design from File ...")) << lines.joinIntoString ("\n");
    EXPECT_TRUE (lines.contains ("55 Export Device Design to File ..."));

    // Cancelling the chooser changes nothing, not even the design folder.
    const auto folderBefore = settings().browseFolder;
    // No answer is queued, so the file chooser counts as cancelled.
    sourceBlock->XperformPopupAction (55);
    EXPECT_FALSE (file.exists());
    EXPECT_EQ (settings().browseFolder, folderBefore);

    boxes.answer (1, file.getFullPathName());
    sourceBlock->XperformPopupAction (55);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (boxes.requests.back().message, "Successfully saved device design to file");
    // The folder follows a completed export, in contrast to the cancelled one above.
    EXPECT_EQ (settings().browseFolder, file.getParentDirectory());

    // No at the question: nothing asked further, nothing imported.
    const auto asked = boxes.requests.size();
    // Without a queued answer the question counts as No. One new box means that the file chooser
    // was not opened.
    targetBlock->XperformPopupAction (53);
    EXPECT_EQ (boxes.requests.size(), asked + 1);
    EXPECT_TRUE (recorder->requests.isEmpty());

    // Two answers in the order they are used: Yes to the question, then the file for the chooser.
    boxes.answer (1);
    boxes.answer (1, file.getFullPathName());
    targetBlock->XperformPopupAction (53);
    // An editor open on the device would show the design being replaced, so the block asks for it
    // to be closed.
    EXPECT_EQ (recorder->requests, juce::StringArray ({ "close editor" }));
    EXPECT_EQ (boxes.requests.back().message, XLiteral::XgetLiteral (141));
}

TEST_F (XPelorandDeviceGUIComponentTest, AFixedDeviceRefusesAnUnsignedOrMissingDesignFile)
{
    // Switched on before the device is placed, and confirmed through the device below, because the
    // refusal depends on it.
    varnelDefinition->FIXED_ARCHI = true;
    auto* placed = varnelDSP();
    ASSERT_TRUE (placed->XisDeviceFixedArchitecture());
    openRecordingEditor();
    auto* block = pelorandBlockOf (placed);
    ASSERT_NE (block, nullptr);

    const auto unsigned_ = designFile ("plain.sxml");
    unsigned_.replaceWithText ("<QUELTO/>");

    // The two refusals have their own messages: 142 for a file without a signature, 395 for a file
    // that does not exist.
    const std::pair<juce::File, int> cases[] = { { unsigned_, 142 }, { designFile ("gone.sxml"), 395 } };

    for (const auto& [file, message] : cases)
    {
        boxes.answer (1);
        boxes.answer (1, file.getFullPathName());
        block->XperformPopupAction (53);
        EXPECT_EQ (boxes.requests.back().message, XLiteral::XgetLiteral (message)) << file.getFileName();
    }

    // A refused file must not cost the user the open editor, so the closing request comes after
    // the file checks.
    EXPECT_TRUE (recorder->requests.isEmpty());
}

TEST_F (XPelorandDeviceGUIComponentTest, ImportingFromAUnitNeedsItOnlineAndLeavesNoTemporaryFile)
{
    auto* device = varnelDSP();
    openRecordingEditor();
    auto* block = pelorandBlockOf (device);
    unitFor (*device, 0xD1, "Rack", {});
    // Online while the popup is built, so the unit becomes a candidate although it is offline when
    // chosen.
    auto* offline = unitFor (*device, 0xD2, "Spare", {});

    auto lines = popupOf (*block);
    ASSERT_TRUE (lines.contains ("54 Import from Physical Device ...")) << lines.joinIntoString ("\n");
    // The popup fills this list, and the index chosen in the dialog refers to it, so the popup has
    // to be built before item 54 is used.
    ASSERT_EQ (block->importCandidateIDs.size(), 2);

    // The unit ID appears in decimal in the name, so unit 0xD2 would use temp_210_Schematic.xml.
    const auto temporary = [] (juce::uint64 id) { return XSystemSetting::XgetApplicationDataFolder().getChildFile ("temp_" + juce::String ((juce::int64) id) + "_Schematic.xml"); };

    // The unit went offline after the popup: a warning, nothing written.
    offline->XgetDeviceProxy()->XsetProxyOnlineStatus (false);
    // The dialog is a shared instance, so the pointer stays good for the later rounds of this
    // test.
    auto* dialog = XAsyncUserSelectionDialog::XgetInstance();
    boxes.answer (XAsyncUserSelectionDialog::C_confirmed);
    block->XperformPopupAction (54);
    EXPECT_EQ (boxes.requests.back().title, "Device");
    EXPECT_EQ (dialog->optionBox.getNumItems(), 2);
    // The choice is made after the dialog has opened and before the queue is drained, because the
    // block reads the index when the result arrives.
    dialog->selectedIndex = block->importCandidateIDs.indexOf (0xD2);
    drainMessageQueue();
    EXPECT_EQ (boxes.requests.back().message, XLiteral::XgetLiteral (284));
    EXPECT_FALSE (temporary (0xD2).exists());

    // An online unit whose design was never read back: the unit writes nothing, the device
    // keeps its design and the temporary file is gone.
    boxes.answer (XAsyncUserSelectionDialog::C_confirmed);
    block->XperformPopupAction (54);
    dialog->selectedIndex = block->importCandidateIDs.indexOf (0xD1);
    drainMessageQueue();
    // An online unit gets past the first check and fails for want of a design, hence a different
    // message from 284.
    EXPECT_EQ (boxes.requests.back().message, XLiteral::XgetLiteral (136));
    EXPECT_FALSE (temporary (0xD1).exists());
    EXPECT_TRUE (recorder->requests.isEmpty());

    // Cancelled: nothing at all.
    const auto asked = boxes.requests.size();
    block->XperformPopupAction (54);
    drainMessageQueue();
    // The one new box is the selection dialog itself; no message follows it.
    EXPECT_EQ (boxes.requests.size(), asked + 1);
    EXPECT_EQ (XModalDialog::C_callbackListener.size(), 0);
}

TEST_F (XPelorandDeviceGUIComponentTest, TheTemplateImportAsksClosesTheEditorAndTellsOnlyWhatWasImported)
{
    auto* device = varnelDSP();
    openRecordingEditor();
    auto* block = pelorandBlockOf (device);

    // No: nothing else happens.
    block->XperformPopupAction (52);
    // Just the question was asked, so the unanswered box counts as No and no template dialog
    // opened.
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, XLiteral::XgetLiteral (138));

    // Yes: the open editor closes, the template dialog opens for the device; closed without a
    // template taken, no success is told.
    boxes.answer (1);
    boxes.answer (-1);
    block->XperformPopupAction (52);
    EXPECT_EQ (recorder->requests, juce::StringArray ({ "close editor" }));
    EXPECT_EQ (boxes.requests.back().title, "Select Design Template");
    EXPECT_EQ (XZidadidDesignTemplateSelectionDialog::C_designScreen->device, device);
    // Counted before the queue is drained, so a success message sent on closing would show up as
    // one box more.
    const auto asked = boxes.requests.size();
    drainMessageQueue();
    EXPECT_EQ (boxes.requests.size(), asked);

    // A template that went in is told.
    boxes.answer (1);
    boxes.answer (-1);
    block->XperformPopupAction (52);
    // Stands in for a template being taken. It is set while the result is still pending, because
    // the block looks at the flag when the dialog's close is delivered.
    XZidadidDesignTemplateSelectionDialog::C_designScreen->designImported = true;
    drainMessageQueue();
    EXPECT_EQ (boxes.requests.back().message, XLiteral::XgetLiteral (141));
}

TEST_F (XPelorandDeviceGUIComponentTest, ABlockGoneWhileItsDialogIsOpenHearsNothing)
{
    auto* device = varnelDSP();
    // A loose block belongs to views, so the test can delete it while the device and the dialog
    // stay alive.
    auto* block = looseBlock (400008, device);
    ASSERT_NE (block, nullptr);
    unitFor (*device, 0xE1, "Rack", {});
    // Built for its side effect: it fills the list of import candidates that item 54 works from.
    popupOf (*block);

    // The selection's result arrives after the block is gone.
    boxes.answer (XAsyncUserSelectionDialog::C_confirmed);
    dynamic_cast<XPelorandDeviceGUIComponent*> (block)->XperformPopupAction (54);
    // Deletes the block, which has to take itself off the listener list. Otherwise the drain below
    // would call into a deleted object.
    views.removeObject (block);
    EXPECT_EQ (XModalDialog::C_callbackListener.size(), 0);
    drainMessageQueue();
}

//==============================================================================
TEST_F (XPelorandDeviceGUIComponentTest, AVarnelDSPBlockStacksItsEditorButtonsAsTheOptionsSay)
{
    // Keeps the CAN button out of the stack, which would otherwise take a row of its own.
    varnelDefinition->CAN = false;
    auto* device = varnelDSP();
    auto* block = optionBlock (*device, true, false, true);
    ASSERT_NE (block, nullptr);
    // The expected positions are measured from the bottom edge, as the stack grows upwards from
    // the foot.
    const int h = block->getHeight();

    // Each visible button takes 20, so two need 40 and, with the scheduler below, three need 60.
    EXPECT_EQ (block->deviceExtraHeight, 40);
    EXPECT_TRUE (block->controllerButton.isVisible());
    EXPECT_EQ (block->controllerButton.getParentComponent(), block);
    EXPECT_EQ (block->controllerButton.getBounds(), juce::Rectangle<int> (55, h - 32, 90, 20));
    EXPECT_EQ (block->webButton.getBounds(), juce::Rectangle<int> (55, h - 52, 90, 20));
    // A button that is not wanted is taken out of the block, not merely hidden.
    EXPECT_EQ (block->schedulerButton.getParentComponent(), nullptr);
    EXPECT_EQ (block->controllerButton.getButtonText(), "Project Controller");

    auto lines = popupOf (*block);
    ASSERT_GE (lines.size(), 3);
    EXPECT_EQ (lines[0], "56 Edit Project Web Interface Configuration");
    EXPECT_EQ (lines[1], "58 Edit Project Universal Controller Configuration");
    EXPECT_EQ (lines[2], "-");

    // The scheduler switched on: its button comes between the two, the block grows.
    device->scheduleOption = true;
    // Setting the option changes nothing on screen until the block reads the model again.
    block->XobtainDataFromModel();
    EXPECT_EQ (block->deviceExtraHeight, 60);
    EXPECT_EQ (block->schedulerButton.getParentComponent(), block);
    // The controller button stays at h - 32, the scheduler takes h - 52 and the web button moves
    // up one row to h - 72.
    EXPECT_EQ (block->schedulerButton.getY(), h - 52);
    EXPECT_EQ (block->webButton.getY(), h - 72);

    device->scheduleOption = false;
    block->XobtainDataFromModel();
    EXPECT_EQ (block->schedulerButton.getParentComponent(), nullptr);
    EXPECT_EQ (block->webButton.getY(), h - 52);

    // Items and buttons ask the editor for the special actions.
    block->XperformPopupAction (56);
    block->XperformPopupAction (58);
    block->buttonClicked (&block->controllerButton);
    // The handler goes by the button passed in, so this sends action 5 although the CAN button is
    // not on display for this model.
    block->buttonClicked (&block->canButton);
    const auto& n = device->name;
    // The controller item and the controller button both send action 2, so they lead to the same
    // editor.
    EXPECT_EQ (recorder->requests.joinIntoString (","), "action 0 " + n + ",action 2 " + n + ",action 2 " + n + ",action 5 " + n);
}

TEST_F (XPelorandDeviceGUIComponentTest, TheEditorButtonsLeaveTheStatusLinesOfTheFootReadable)
{
    // The lowest button keeps the same distance from the upper status line whether the foot
    // shows the MAC line alone or the control IP line above it; it covered the control IP line.
    varnelDefinition->CAN = false;

    struct Case { bool config, control; int upperLineTop; };   // from the block's foot

    // The button top lies 17 above the upper status line. With both lines it is at h - 25 - 17 = h
    // - 42, with a single line at h - 15 - 17 = h - 32; the scheduler sits 20 higher.
    for (const auto& c : { Case { true, true, 25 }, Case { true, false, 15 }, Case { false, true, 15 } })
    {
        SCOPED_TRACE (juce::String ("config ") + (c.config ? "yes" : "no") + ", control " + (c.control ? "yes" : "no"));
        auto* block = optionBlock (*varnelDSP (400008, c.config, c.control), false, true, true);
        ASSERT_NE (block, nullptr);
        const int h = block->getHeight();

        EXPECT_EQ (block->controllerButton.getBounds(), juce::Rectangle<int> (55, h - c.upperLineTop - 17, 90, 20));
        EXPECT_EQ (block->schedulerButton.getY(), h - c.upperLineTop - 37);
        // The next round opens a new editor, so the blocks and the editor of this one are removed
        // first.
        views.clear (true);
        editor.reset();
    }
}

TEST_F (XPelorandDeviceGUIComponentTest, ACANBusModelShowsItsButtonWithoutAnyOptionAndNoItem)
{
    // Set before the block is built. This button depends on the device model and not on the
    // options, which are off below.
    varnelDefinition->CAN = true;
    auto* device = varnelDSP();
    device->webOption = device->scheduleOption = device->controllerOption = false;
    openRecordingEditor();
    auto* block = dynamic_cast<XVarnelDSPDeviceGUIComponent*> (blockOf (device));
    ASSERT_NE (block, nullptr);
    block->XsetComponentSize (200, 300);

    // One button, so a single row of 20.
    EXPECT_EQ (block->deviceExtraHeight, 20);
    EXPECT_EQ (block->canButton.getParentComponent(), block);
    EXPECT_EQ (block->canButton.getBounds(), juce::Rectangle<int> (55, block->getHeight() - 32, 90, 20));
    EXPECT_EQ (block->canButton.getButtonText(), "CAN Bus Controller");

    // The option items are absent because their options are off, and the CAN button has no popup
    // item that replaces them.
    for (const auto& line : popupOf (*block))
        EXPECT_FALSE (line.startsWith ("56 ") || line.startsWith ("57 ") || line.startsWith ("58 ")) << line;
}

TEST_F (XPelorandDeviceGUIComponentTest, TheTouchPanelMenuOpensTheChosenDesign)
{
    auto* device = varnelDSP();
    auto* panel = place<XVarnelControlDevice> (400009, false, false, 600);
    // The name appears both in the menu line and in the recorded request, which ties the choice to
    // this panel.
    panel->XsetName ("Lobby Panel");
    openRecordingEditor();
    auto* block = dynamic_cast<XVarnelDSPDeviceGUIComponent*> (blockOf (device));
    ASSERT_NE (block, nullptr);
    EXPECT_FALSE (block->touchShown);

    device->XaddAssociatedControlDevice (panel);
    // The association alone does not update the block; the touch button appears when the model is
    // read again.
    block->XobtainDataFromModel();
    EXPECT_TRUE (block->touchShown);
    EXPECT_EQ (block->touchButton.getParentComponent(), block);

    juce::PopupMenu menu;
    // Items count from 1 in the order of the associated panels, which leaves 0 free for a menu
    // closed without a choice.
    block->XbuildTouchPanelMenu (menu);
    const auto lines = TestMenus::describe (menu);
    ASSERT_EQ (lines.size(), 1);
    EXPECT_EQ (lines[0], "1 Edit ZYBTouch Design : Lobby Panel");

    block->XperformTouchPanelChoice (1);
    // One panel is associated, so 2 is out of range and 0 means nothing was chosen; neither may
    // reach the editor.
    block->XperformTouchPanelChoice (2);
    block->XperformTouchPanelChoice (0);
    EXPECT_EQ (recorder->requests, juce::StringArray ({ "action 3 Lobby Panel" }));

    // A device no longer associated when the choice arrives is not asked for.
    block->XbuildTouchPanelMenu (menu);
    // Removed between building the menu and choosing, so item 1 refers to a panel that the device
    // no longer has.
    device->XremoveAssoicatedControlDevice (panel);
    block->XperformTouchPanelChoice (1);
    EXPECT_EQ (recorder->requests.size(), 1);
}

TEST_F (XPelorandDeviceGUIComponentTest, APelorandDSPBlockMarksItsHighlightedThirdPartyControlWhileEdited)
{
    auto* device = varnelDSP();
    // View ID 400002 gives the Pelorand DSP block even for a Varnel device.
    auto* block = looseBlock (400002, device);
    ASSERT_NE (block, nullptr);

    // The pixel at (6, 6) lies within the marker. Checking it before the highlight is set shows
    // that the red is not part of the normal look.
    EXPECT_FALSE (near (paintOf (*block).getPixelAt (6, 6), juce::Colours::red));
    block->Xset3rdPartyControlHighlightState (true);
    EXPECT_TRUE (near (paintOf (*block).getPixelAt (6, 6), juce::Colours::red));

    // Not in online control.
    block->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, false);
    EXPECT_FALSE (near (paintOf (*block).getPixelAt (6, 6), juce::Colours::red));
}
