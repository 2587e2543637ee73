#include "model/project/UndoStepFixtures.h"

#include "model/dsp/XDSPPhysicalIOCardComponent.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"

// An undo gives back everything its step took, also beyond the child it removed or added: each
// case takes a step, undoes it, saves and reopens the project, and the compile of the restored
// project writes what it wrote before the step.

using namespace UndoStepFixtures;

class XUndoRestoresStepTest : public UndoStepTest
{
protected:
    /** Offers a module's parameter to outside control under a name, as the configuration
        dialog does (through the device's register of names). */
    static bool offer (XDSPModuleComponent& module, juce::int32 key, const juce::String& name)
    {
        auto text = name;
        return module.XpropagateParentSet3rdPartyControlConfigRequest (key, 0, module.componentID, text);
    }

    /** The names a module offers, "key=name" in key order. */
    static juce::String offersOf (const XDSPModuleComponent& module)
    {
        juce::StringArray out;

        if (module.thirdPartyList != nullptr)
            for (auto& [key, config] : module.thirdPartyList->configs)
                out.add (juce::String (key) + "=" + config->name);

        return out.joinIntoString (" ");
    }

    static XDSPModuleComponent* moduleNamed (XVarnelDSPDevice& device, const juce::String& name)
    {
        for (auto* child : schematicOf (device)->children)
            if (auto* module = dynamic_cast<XDSPModuleComponent*> (child); module != nullptr && module->name == name)
                return module;

        return nullptr;
    }

    static constexpr juce::int32 gainKey = 0, muteKey = 1;   // parameters 0 and 1 of channel 0
};

// A module's 3rd-party names leave the device's register with the module and come back with its
// undo; held for the undo they are nowhere counted, listed or compiled.
TEST_F (XUndoRestoresStepTest, AModulesDeletionUndoneGivesItsThirdPartyNamesBack)
{
    auto* device = placeMappedDSP ("Rack", 7100);
    ASSERT_NE (device, nullptr);
    auto* gain = addModule (*device, levelID, "Gain");
    ASSERT_NE (gain, nullptr);
    ASSERT_TRUE (offer (*gain, gainKey, "MainGain"));
    ASSERT_TRUE (offer (*gain, muteKey, "MainMute"));
    const auto before = compileAsSaved (*project);
    ASSERT_EQ (device->Xget3rdPartyControlConfigCount(), 2u);

    auto* schematic = schematicOf (*device);
    asOneStep (*schematic, [&] { schematic->XremoveChild (gain); });
    juce::String free = "MainGain";
    EXPECT_EQ (device->Xget3rdPartyControlConfigCount(), 0u);
    EXPECT_TRUE (device->Xcheck3rdPartyControlConfigName (free)) << "the deleted module's name stays taken";
    EXPECT_NE (compileImages (*project).at ("Rack 3rd party"), before.at ("Rack 3rd party")) << "a module held for undo is compiled";

    schematic->XperformUndoAction();
    ASSERT_EQ (moduleNamed (*device, "Gain"), gain);
    EXPECT_EQ (offersOf (*gain), "0=MainGain 1=MainMute");
    EXPECT_EQ (device->Xget3rdPartyControlConfigCount(), 2u);
    EXPECT_FALSE (device->Xcheck3rdPartyControlConfigName (free));
    EXPECT_TRUE (warningsShown().isEmpty()) << warningsShown().joinIntoString ("\n");

    // Saved and opened again: the names are the module's, and the compile writes what it wrote.
    auto reopened = saveAndReopen (*project);
    ASSERT_NE (reopened, nullptr);
    auto* again = dynamic_cast<XVarnelDSPDevice*> (reopened->XgetChildComponent (device->componentID));
    ASSERT_NE (again, nullptr);
    auto* reopenedGain = moduleNamed (*again, "Gain");
    ASSERT_NE (reopenedGain, nullptr);
    EXPECT_EQ (offersOf (*reopenedGain), "0=MainGain 1=MainMute");
    EXPECT_EQ (again->Xget3rdPartyControlConfigCount(), 2u);
    EXPECT_EQ (differences (before, compileImages (*reopened)), "");
}

// A name another parameter took while the module was out stays with that one; the others come
// back, and the undo names the one that could not, once.
TEST_F (XUndoRestoresStepTest, ANameTakenMeanwhileStaysWithItsNewParameterAndIsNamedOnce)
{
    auto* device = placeMappedDSP ("Rack", 7101);
    ASSERT_NE (device, nullptr);
    auto* gain = addModule (*device, levelID, "Gain");
    auto* trim = addModule (*device, levelID, "Trim");
    ASSERT_TRUE (gain != nullptr && trim != nullptr);
    ASSERT_TRUE (offer (*gain, gainKey, "MainGain"));
    ASSERT_TRUE (offer (*gain, muteKey, "MainMute"));

    auto* schematic = schematicOf (*device);
    asOneStep (*schematic, [&] { schematic->XremoveChild (gain); });
    ASSERT_TRUE (offer (*trim, muteKey, "MainMute"));

    schematic->XperformUndoAction();
    EXPECT_EQ (offersOf (*gain), "0=MainGain");
    EXPECT_EQ (offersOf (*trim), "1=MainMute");
    EXPECT_EQ (device->Xget3rdPartyControlConfigCount(), 2u);
    const auto shown = warningsShown();
    ASSERT_EQ (shown.size(), 1);
    EXPECT_EQ (shown[0], XLiteral::XformatLiteral (XMessageRow::undoNotAllRestored,
                                                   { XLiteral::XformatLiteral (XMessageRow::undoThirdPartyNameTaken, { "MainMute", "Gain" }) }));

    auto reopened = saveAndReopen (*project);
    ASSERT_NE (reopened, nullptr);
    auto* again = dynamic_cast<XVarnelDSPDevice*> (reopened->XgetChildComponent (device->componentID));
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (offersOf (*moduleNamed (*again, "Gain")), "0=MainGain");
    EXPECT_EQ (offersOf (*moduleNamed (*again, "Trim")), "1=MainMute");
}

// A control device's deletion takes it from the DSP device that serves its pages; the deletion's
// undo serves it again at its place, and the saved file names it again (TAVLIN_ID).
TEST_F (XUndoRestoresStepTest, AControlDevicesDeletionUndoneIsServedAgainWhereItWas)
{
    constexpr QueltoObjectID controllerID = 701012;
    auto* rack = placeMappedDSP ("Rack", 7110);
    ASSERT_NE (rack, nullptr);
    auto* desk = placeDevice<XVarnelControlDevice> (*project, controllerID, "Desk");
    auto* wall = placeDevice<XVarnelControlDevice> (*project, controllerID, "Wall");
    ASSERT_TRUE (desk != nullptr && wall != nullptr);
    rack->XaddAssociatedControlDevice (desk);
    rack->XaddAssociatedControlDevice (wall);
    const auto servedBefore = rack->XgetAssociatedControlDeviceIDList();
    ASSERT_TRUE (servedBefore.contains (desk->componentID));
    const auto before = compileAsSaved (*project);

    asOneStep (*project, [&] { project->XremoveChild (desk); });
    EXPECT_FALSE (rack->XgetAssociatedControlDeviceIDList().contains (desk->componentID));

    juce::StringArray named;
    project->XforEachRestoredReference ([&] (const XBaseContainer& scope, juce::uint16 id)
    {
        named.add ((&scope == project.get() ? "project " : "elsewhere ") + juce::String (id));
    });
    EXPECT_EQ (named.joinIntoString ("|"), "project " + juce::String (desk->componentID)) << "the record names the device it will serve again";

    project->XperformUndoAction();
    EXPECT_EQ (rack->XgetAssociatedControlDeviceIDList(), servedBefore);
    EXPECT_EQ (rack->XgetAssociatedControlDeviceList().indexOf (desk), servedBefore.indexOf (desk->componentID));
    EXPECT_TRUE (warningsShown().isEmpty()) << warningsShown().joinIntoString ("\n");

    auto reopened = saveAndReopen (*project);
    ASSERT_NE (reopened, nullptr);
    auto* again = dynamic_cast<XVarnelDSPDevice*> (reopened->XgetChildComponent (rack->componentID));
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->XgetAssociatedControlDeviceIDList(), servedBefore);
    EXPECT_EQ (differences (before, compileImages (*reopened)), "");
}

// A site master takes the project's schedules from the DSP device that runs them; the undo of
// its placement gives them back, and the saved file and the compile say so.
TEST_F (XUndoRestoresStepTest, ASiteMastersPlacementUndoneGivesTheSchedulesBack)
{
    constexpr QueltoObjectID siteMasterID = 700070;
    auto* rack = placeMappedDSP ("Rack", 7120);
    ASSERT_NE (rack, nullptr);
    ASSERT_TRUE (rack->scheduleOption) << "the first DSP device runs the schedules";
    const auto before = compileAsSaved (*project);

    XPelorandSMDevice* site = nullptr;
    asOneStep (*project, [&] { site = placeDevice<XPelorandSMDevice> (*project, siteMasterID, "Site"); });
    ASSERT_NE (site, nullptr);
    EXPECT_FALSE (rack->scheduleOption);

    project->XperformUndoAction();
    EXPECT_EQ (project->children.size(), 1);
    EXPECT_TRUE (rack->scheduleOption);
    EXPECT_TRUE (warningsShown().isEmpty()) << warningsShown().joinIntoString ("\n");

    auto reopened = saveAndReopen (*project);
    ASSERT_NE (reopened, nullptr);
    auto* again = dynamic_cast<XVarnelDSPDevice*> (reopened->XgetChildComponent (rack->componentID));
    ASSERT_NE (again, nullptr);
    EXPECT_TRUE (again->scheduleOption);
    EXPECT_EQ (differences (before, compileImages (*reopened)), "");
}

// The schedules do not come back to a device that no longer stands as the placement left it:
// another device runs them now, and the undo says so.
TEST_F (XUndoRestoresStepTest, TheSchedulesStayWhereTheyAreWhenTheirDeviceChangedMeanwhile)
{
    constexpr QueltoObjectID siteMasterID = 700070;
    auto* rack = placeMappedDSP ("Rack", 7121);
    auto* annex = placeMappedDSP ("Annex", 7122);
    ASSERT_TRUE (rack != nullptr && annex != nullptr && rack->scheduleOption && ! annex->scheduleOption);

    asOneStep (*project, [&] { placeDevice<XPelorandSMDevice> (*project, siteMasterID, "Site"); });
    annex->scheduleOption = true;   // not a step of the undo buffer

    project->XperformUndoAction();
    EXPECT_FALSE (rack->scheduleOption);
    EXPECT_TRUE (annex->scheduleOption);
    ASSERT_EQ (warningsShown().size(), 1);
    EXPECT_TRUE (warningsShown()[0].contains (XLiteral::XformatLiteral (XMessageRow::undoScheduleNotReturned, { "Rack" })));
}

// A preset button cut out of its page leaves the preset list at the first change of the
// presets; brought back by the undo it follows the list again, under the name its preset has
// now, as a button that stayed would.
TEST_F (XUndoRestoresStepTest, APresetButtonsDeletionUndoneFollowsItsPresetAgain)
{
    constexpr QueltoObjectID controllerID = 701012, presetButtonID = 112012;
    auto* rack = placeMappedDSP ("Rack", 7130);
    auto* desk = placeDevice<XVarnelControlDevice> (*project, controllerID, "Desk");
    ASSERT_TRUE (rack != nullptr && desk != nullptr && ! desk->XgetPanelPages().isEmpty());
    rack->XaddAssociatedControlDevice (desk);
    auto* presets = project->XgetPresetContainer();
    ASSERT_TRUE (presets->XaddProjectPresetData (3, "Evening", false));

    auto* page = desk->XgetPanelPages().getFirst();
    auto made = XObjectFactory::XcreateOwned<XControlPresetButtonComponent> (presetButtonID, page);
    ASSERT_NE (made, nullptr);
    made->presetID = 3;
    made->XsetPresetName ("Evening");
    auto* button = made.get();
    ASSERT_TRUE (page->XaddChild (made.release()));
    ASSERT_EQ (button->XgetRegisteredPresetList(), presets);
    const auto before = compileAsSaved (*project);

    auto rename = [] (XProjectPresetContainer& list, const juce::String& name)
    {
        list.XgetProjectPreset (3)->name = name;
        list.XnotifyPresetModified();
    };

    // Deleted and undone with no change of the presets between: as it was.
    asOneStep (*page, [&] { page->XremoveChild (button); });
    page->XperformUndoAction();
    EXPECT_EQ (button->XgetRegisteredPresetList(), presets);
    EXPECT_EQ (button->presetNameText, "Evening");
    EXPECT_EQ (differences (before, compileAsSaved (*project, "Undone.pjxml")), "");

    // Deleted, the preset renamed, undone: the button has the new name and hears the next one.
    asOneStep (*page, [&] { page->XremoveChild (button); });
    rename (*presets, "Late");
    EXPECT_EQ (button->XgetRegisteredPresetList(), nullptr);
    page->XperformUndoAction();
    EXPECT_EQ (button->XgetRegisteredPresetList(), presets);
    EXPECT_EQ (button->presetNameText, "Late");
    EXPECT_TRUE (warningsShown().isEmpty()) << warningsShown().joinIntoString ("\n");

    // Saved and opened again, it compiles as the project renamed without the deletion does.
    auto renamedOnly = XProjectFile::XopenProjectFile (folder.child ("Before.pjxml"));
    ASSERT_NE (renamedOnly, nullptr);
    rename (*renamedOnly->XgetPresetContainer(), "Late");
    auto* renamedRack = dynamic_cast<XVarnelDSPDevice*> (renamedOnly->XgetChildComponent (rack->componentID));
    ASSERT_TRUE (renamedRack != nullptr && renamedRack->XmapPhysicalDevice (renamedRack->mappedDeviceID));
    const auto expected = compileImages (*renamedOnly);
    renamedOnly.reset();

    auto reopened = saveAndReopen (*project);
    ASSERT_NE (reopened, nullptr);
    EXPECT_TRUE (folder.child ("Restored.pjxml").loadFileAsString().contains ("PRESET_NAME=\"Late\""));
    EXPECT_EQ (differences (expected, compileImages (*reopened)), "");

    rename (*presets, "Night");
    EXPECT_EQ (button->presetNameText, "Night");
}

// The buttons on the pages of a device that an undo brings back follow the presets again too:
// a control device's and those of a DSP device's own controller.
TEST_F (XUndoRestoresStepTest, ThePresetButtonsOfADeviceWhoseDeletionIsUndoneFollowTheirPresetsAgain)
{
    constexpr QueltoObjectID controllerID = 701012, presetButtonID = 112012;
    auto* rack = placeMappedDSP ("Rack", 7131);
    auto* desk = placeDevice<XVarnelControlDevice> (*project, controllerID, "Desk");
    ASSERT_TRUE (rack != nullptr && desk != nullptr);
    auto* presets = project->XgetPresetContainer();
    ASSERT_TRUE (presets->XaddProjectPresetData (3, "Evening", false));

    // The DSP device's own controller, as a design file gives it one.
    rack->builtInController = XObjectFactory::XcreateOwned<XVarnelControlDevice> (controllerID, rack);
    ASSERT_TRUE (rack->builtInController != nullptr && rack->builtInController->XcreateDefaultChild());
    juce::Array<XControlPresetButtonComponent*> buttons;

    for (auto* controller : { static_cast<XVarnelControlDevice*> (desk), rack->builtInController.get() })
    {
        ASSERT_FALSE (controller->XgetPanelPages().isEmpty());
        auto* page = controller->XgetPanelPages().getFirst();
        auto made = XObjectFactory::XcreateOwned<XControlPresetButtonComponent> (presetButtonID, page);
        ASSERT_NE (made, nullptr);
        made->presetID = 3;
        made->XsetPresetName ("Evening");
        buttons.add (made.get());
        ASSERT_TRUE (page->XaddChild (made.release()));
    }

    const std::pair<XBaseObject*, XControlPresetButtonComponent*> cases[] = { { desk, buttons[0] }, { rack, buttons[1] } };

    for (const auto& [removed, button] : cases)
    {
        auto* device = removed;
        SCOPED_TRACE (dynamic_cast<XNamedComponent*> (device)->name);
        const auto renamed = "Late " + juce::String (device->componentID);
        asOneStep (*project, [&] { project->XremoveChild (device); });
        presets->XgetProjectPreset (3)->name = renamed;
        presets->XnotifyPresetModified();
        project->XperformUndoAction();
        EXPECT_EQ (button->presetNameText, renamed);
        EXPECT_EQ (button->XgetRegisteredPresetList(), presets);
    }
}

namespace UndoRestoresCards
{
    /** The text the property sheet offers for a card in a slot (index 0 for slot 1) of the device. */
    inline juce::var slotChoice (XVarnelDSPDevice& device, const juce::String& card, int slotIndex = 0)
    {
        auto* definition = device.XgetDeviceDefinition();
        const auto position = definition != nullptr ? definition->slotChoiceNames[slotIndex][0].indexOf (card) : -1;
        return position >= 0 ? juce::var (definition->slotChoiceDescriptions[slotIndex][0][position]) : juce::var();
    }

    /** The card modules of a slot in the design, by definition name. */
    inline juce::StringArray cardModulesOf (XSchematicContainer& schematic, int slot)
    {
        juce::StringArray names;

        for (auto* child : schematic.children)
            if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child); card != nullptr && card->slotNumber == slot)
                names.add (card->definition != nullptr ? card->definition->name : juce::String ("?"));

        return names;
    }

    inline XDSPPhysicalIOCardComponent* firstCardOf (XSchematicContainer& schematic, int slot)
    {
        for (auto* child : schematic.children)
            if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child); card != nullptr && card->slotNumber == slot)
                return card;

        return nullptr;
    }

    constexpr QueltoPropertyID slot1Property = 114;
}

using namespace UndoRestoresCards;

// A card exchanged in a slot from the project's property sheet is one step of the project: its
// undo gives the slot its card back and the design that card's module with its cables, and the
// design's own buffer keeps nothing of it (an undo there would bring one card back beside the
// other).
TEST_F (XUndoRestoresStepTest, ACardExchangeUndoneGivesTheDesignItsCardModuleWithItsCables)
{
    auto* rack = placeMappedDSP ("Rack", 7140);
    ASSERT_NE (rack, nullptr);
    auto* schematic = schematicOf (*rack);
    auto analogue = slotChoice (*rack, "CARD_ANALOG_OUT_4"), logic = slotChoice (*rack, "CARD_LOGIC_OUT_4");
    ASSERT_FALSE (analogue.isVoid() || logic.isVoid());
    ASSERT_TRUE (rack->XupdatePropertyAttributes (slot1Property, analogue));
    auto* card = firstCardOf (*schematic, 1);
    ASSERT_NE (card, nullptr);
    auto* gain = addModule (*rack, levelID, "Gain");
    ASSERT_NE (gain, nullptr);
    ASSERT_NE (gain->outputPoints[0]->XcreateNewOutputLink (gain->componentID, 0, card->componentID, 0), nullptr);
    const auto cardsBefore = cardModulesOf (*schematic, 1);
    const auto before = compileAsSaved (*project);
    const auto designEntries = schematic->XgetUndoBuffer().size();

    // The sheet's step: the device's snapshot, then the edit.
    asOneStep (*project, [&]
    {
        project->XpushUndoBuffer (C_undoModified, rack);
        ASSERT_TRUE (rack->XupdatePropertyAttributes (slot1Property, logic));
    });
    EXPECT_EQ (rack->slotCardNames[0], "CARD_LOGIC_OUT_4");
    EXPECT_NE (cardModulesOf (*schematic, 1), cardsBefore);
    EXPECT_TRUE (gain->outputPoints[0]->outputLinks.isEmpty());
    EXPECT_EQ (schematic->XgetUndoBuffer().size(), designEntries) << "the exchange is no step of the design's own";

    juce::Array<XBaseObject*> held;
    project->XforEachHeldObject ([&] (XBaseObject& object) { held.add (&object); });
    EXPECT_TRUE (held.contains (card)) << "the analogue card's module is held for the undo";

    project->XperformUndoAction();
    EXPECT_EQ (rack->slotCardNames[0], "CARD_ANALOG_OUT_4");
    EXPECT_EQ (cardModulesOf (*schematic, 1), cardsBefore);
    EXPECT_EQ (firstCardOf (*schematic, 1), card);
    ASSERT_EQ (gain->outputPoints[0]->outputLinks.size(), 1);
    EXPECT_EQ (card->inputPoints[0]->inputLink, gain->outputPoints[0]->outputLinks[0]);
    EXPECT_EQ (schematic->XgetUndoBuffer().size(), designEntries);
    EXPECT_TRUE (warningsShown().isEmpty()) << warningsShown().joinIntoString ("\n");

    auto reopened = saveAndReopen (*project);
    ASSERT_NE (reopened, nullptr);
    auto* again = dynamic_cast<XVarnelDSPDevice*> (reopened->XgetChildComponent (rack->componentID));
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (again->slotCardNames[0], "CARD_ANALOG_OUT_4");
    EXPECT_EQ (cardModulesOf (*schematicOf (*again), 1), cardsBefore);
    EXPECT_EQ (differences (before, compileImages (*reopened)), "");
}

// An input card's exchange sets the slot's channels on the system modules back to their
// defaults (the mic gain of its first channel here); the exchange's undo gives their values back.
TEST_F (XUndoRestoresStepTest, ACardExchangeUndoneGivesTheSlotsChannelsTheirValuesBack)
{
    auto* rack = placeMappedDSP ("Rack", 7142);
    ASSERT_NE (rack, nullptr);
    auto* schematic = schematicOf (*rack);
    auto analogue = slotChoice (*rack, "CARD_ANALOG_IN_4"), logic = slotChoice (*rack, "CARD_LOGIC_IN_4");
    ASSERT_TRUE (rack->XupdatePropertyAttributes (slot1Property, analogue));
    auto* hardware = schematic->XgetSystemComponent (XSchematicContainer::C_hwSlot);
    ASSERT_TRUE (hardware != nullptr && hardware->XgetCurrentValues() != nullptr);
    const auto micGain = [hardware]
    {
        juce::var value;
        hardware->XgetCurrentValues()->XgetValue (0, 0, 0, 0, value);
        return (int) value;
    };
    ASSERT_TRUE (hardware->XgetCurrentValues()->XsetValue (0, 0, 0, 0, juce::var (30)));
    const auto before = compileAsSaved (*project);

    asOneStep (*project, [&]
    {
        project->XpushUndoBuffer (C_undoModified, rack);
        ASSERT_TRUE (rack->XupdatePropertyAttributes (slot1Property, logic));
    });
    EXPECT_EQ (micGain(), 0) << "the exchange leaves the channel at its default";

    project->XperformUndoAction();
    EXPECT_EQ (rack->slotCardNames[0], "CARD_ANALOG_IN_4");
    EXPECT_EQ (micGain(), 30);

    auto reopened = saveAndReopen (*project);
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (differences (before, compileImages (*reopened)), "");
}

// When the design changed after the exchange, its undo leaves the design alone and the slot
// keeps the card the design has, so that the two agree; the undo says so.
TEST_F (XUndoRestoresStepTest, ACardExchangeWhoseDesignChangedMeanwhileKeepsSlotAndDesignAgreed)
{
    auto* rack = placeMappedDSP ("Rack", 7141);
    ASSERT_NE (rack, nullptr);
    auto* schematic = schematicOf (*rack);
    auto analogue = slotChoice (*rack, "CARD_ANALOG_OUT_4");
    ASSERT_TRUE (rack->XupdatePropertyAttributes (slot1Property, analogue));

    auto logic = slotChoice (*rack, "CARD_LOGIC_OUT_4");
    asOneStep (*project, [&]
    {
        project->XpushUndoBuffer (C_undoModified, rack);
        ASSERT_TRUE (rack->XupdatePropertyAttributes (slot1Property, logic));
    });
    const auto cardsAfter = cardModulesOf (*schematic, 1);
    ASSERT_NE (addModule (*rack, levelID, "Gain"), nullptr);   // a step of the design's own

    project->XperformUndoAction();
    EXPECT_EQ (rack->slotCardNames[0], "CARD_LOGIC_OUT_4");
    EXPECT_EQ (cardModulesOf (*schematic, 1), cardsAfter);
    ASSERT_EQ (warningsShown().size(), 1);
    EXPECT_TRUE (warningsShown()[0].contains (XLiteral::XformatLiteral (XMessageRow::undoCardKept, { "1", "Rack", "CARD_LOGIC_OUT_4" })));

    // The design's own undo takes back only its own step.
    schematic->XperformUndoAction();
    EXPECT_EQ (cardModulesOf (*schematic, 1), cardsAfter);
}

namespace UndoRestoresSlots
{
    constexpr QueltoObjectID audioInputModuleID = 116;   // card channels into the design
    constexpr QueltoObjectID micID = 70004;              // a microphone of the project's drawing
    constexpr QueltoPropertyID danteCardProperty = 162, dantePointsProperty = 184;
    constexpr XLabelTextID danteCardLabel = 657;   // the sheet's name of the Dante card's row

    /** The card modules of the design, one line each: slot, definition, points in/out and the
        number among the cards of their kind (which decides their channels). */
    inline juce::String cardsOf (XSchematicContainer& schematic)
    {
        juce::StringArray lines;

        for (auto* child : schematic.children)
            if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child))
                lines.add (juce::String (card->slotNumber) + " " + (card->definition != nullptr ? card->definition->name : juce::String ("?")) + " "
                           + juce::String (card->inputPoints.size()) + "/" + juce::String (card->outputPoints.size()) + " #"
                           + juce::String (card->typeOrder));

        lines.sort (false);
        return lines.joinIntoString ("; ");
    }

    /** Whether every child of the design has a component ID of its own. */
    inline bool idsUnique (XSchematicContainer& schematic)
    {
        juce::Array<int> ids;

        for (auto* child : schematic.children)
            if (ids.contains (child->componentID))
                return false;
            else
                ids.add (child->componentID);

        return true;
    }

    /** The Dante card's text on the property sheet ("None" for none). */
    inline juce::var danteChoice (XVarnelDSPDevice& device, const juce::String& card)
    {
        auto* definition = device.XgetDeviceDefinition();
        const auto position = definition != nullptr ? definition->danteChoiceNames[0].indexOf (card) : -1;
        return position >= 0 ? juce::var (definition->danteChoiceDescriptions[0][position]) : juce::var();
    }

    /** What the device's slots hold, as the property sheet shows them: the cards of the I/O
        slots, the Dante card and the network cards' point counts. */
    inline juce::String slotsOf (const XVarnelDSPDevice& device)
    {
        juce::StringArray cards;

        for (auto& card : device.slotCardNames)
            cards.add (card);

        return cards.joinIntoString (",") + " | " + device.danteCardName + " " + juce::String (device.dantePointCount) + " | "
               + juce::String (device.networkLogicPointCount) + " " + juce::String (device.networkControlPointCount);
    }
}

using namespace UndoRestoresSlots;

class XUndoRestoresSlotsTest : public UndoStepTest
{
protected:
    /** A channel of a card wired into the design as the editor lets it be drawn: a card's
        point meets an I/O module's physical point, and the module carries the signal on. */
    XDSPModuleComponent* wire (XVarnelDSPDevice& rack, XDSPPhysicalIOCardComponent& card, int channel, QueltoObjectID ioModule)
    {
        auto* io = addModule (rack, ioModule, "Into design " + juce::String (card.slotNumber));
        EXPECT_NE (io, nullptr);

        if (io == nullptr || ! juce::isPositiveAndBelow (channel, card.outputPoints.size()))
            return nullptr;

        EXPECT_NE (card.outputPoints[channel]->XcreateNewOutputLink (card.componentID, channel, io->componentID, 0), nullptr);

        if (ioModule == audioInputModuleID)
            if (auto* gain = addModule (rack, levelID, "Gain " + juce::String (card.slotNumber)))
                EXPECT_NE (io->outputPoints[0]->XcreateNewOutputLink (io->componentID, 0, gain->componentID, 0), nullptr);

        return io;
    }

    /** A microphone on the project's drawing, cabled to the first input the card in the slot
        gives the device's block. */
    XConnectivityComponent* cableIntoSlot (XVarnelDSPDevice& rack, int slot)
    {
        auto mic = XObjectFactory::XcreateOwned<XConnectivityComponent> (micID, project.get());

        if (mic == nullptr)
            return nullptr;

        mic->XreConstructIOPointsFromDefinition();
        mic->XsetName ("Mic " + juce::String (slot));
        auto* placed = mic.get();

        if (! project->XaddChild (mic.release()))
            return nullptr;

        for (int i = 0; i < rack.inputPoints.size(); ++i)
            if (rack.inputPoints[i]->cardSlot == slot)
                return placed->outputPoints[0]->XcreateNewOutputLink (placed->componentID, 0, rack.componentID, i) != nullptr ? placed : nullptr;

        return nullptr;
    }

    /** Whether the microphone's cable reaches an input of the card in the slot. */
    static bool cabledToSlot (const XConnectivityComponent& mic, const XVarnelDSPDevice& rack, int slot)
    {
        auto* cable = mic.outputPoints[0]->outputLinks.isEmpty() ? nullptr : dynamic_cast<XLink*> (mic.outputPoints[0]->outputLinks[0]);

        if (cable == nullptr || cable->destinationComponent != &rack)
            return false;

        auto* point = juce::isPositiveAndBelow (cable->destinationIndex, rack.inputPoints.size()) ? rack.inputPoints[cable->destinationIndex] : nullptr;
        return point != nullptr && point->cardSlot == slot && point->inputLink == cable;
    }

    /** The card whose channel feeds the module's first input, or null. */
    static const XBaseObject* feederOf (const XDSPModuleComponent& io)
    {
        auto* link = dynamic_cast<XLink*> (io.inputPoints[0]->inputLink);
        return link != nullptr ? link->sourceComponent : nullptr;
    }

    /** The channel values the design's hardware module keeps for the input cards: the mic gain
        of the first channel. */
    static int micGain (XSchematicContainer& schematic)
    {
        juce::var value;
        schematic.XgetSystemComponent (XSchematicContainer::C_hwSlot)->XgetCurrentValues()->XgetValue (0, 0, 0, 0, value);
        return (int) value;
    }

    /** A change made on the design window's own property sheet: one step of the design. */
    static void onDesignsSheet (XSchematicContainer& schematic, QueltoPropertyID property, juce::var value)
    {
        asOneStep (schematic, [&] { EXPECT_TRUE (schematic.XupdatePropertyAttributes (property, value)); });
    }

    /** A change made on the project's property sheet: a snapshot of the device, then the edit. */
    void onProjectsSheet (XVarnelDSPDevice& rack, QueltoPropertyID property, juce::var value)
    {
        asOneStep (*project, [&]
        {
            project->XpushUndoBuffer (C_undoModified, &rack);
            EXPECT_TRUE (rack.XupdatePropertyAttributes (property, value));
        });
    }
};

// A card exchanged on the design window's own sheet is one step of the design: Ctrl+Z there gives
// the slot its card back together with the design's card module, its cables, the values of its
// channels and the numbers of the other cards; the project's buffer has no part of it.
TEST_F (XUndoRestoresSlotsTest, ACardExchangeOnTheDesignsSheetIsUndoneThereWithTheSlot)
{
    auto* rack = placeMappedDSP ("Rack", 7150);
    ASSERT_NE (rack, nullptr);
    auto* schematic = schematicOf (*rack);
    auto analogue = slotChoice (*rack, "CARD_ANALOG_IN_4"), second = slotChoice (*rack, "CARD_ANALOG_IN_4", 1);
    auto logic = slotChoice (*rack, "CARD_LOGIC_IN_4");
    ASSERT_TRUE (rack->XupdatePropertyAttributes (slot1Property, analogue));
    ASSERT_TRUE (rack->XupdatePropertyAttributes (slot1Property + 1, second));
    auto* card = firstCardOf (*schematic, 1);
    ASSERT_NE (card, nullptr);
    auto* inputs = wire (*rack, *card, 0, audioInputModuleID);
    ASSERT_NE (inputs, nullptr);
    ASSERT_TRUE (schematic->XgetSystemComponent (XSchematicContainer::C_hwSlot)->XgetCurrentValues()->XsetValue (0, 0, 0, 0, juce::var (30)));
    auto* mic = cableIntoSlot (*rack, 1);
    ASSERT_NE (mic, nullptr);
    const auto slotsBefore = slotsOf (*rack);
    const auto cardsBefore = cardsOf (*schematic);
    const auto before = compileAsSaved (*project);
    const auto projectEntries = project->XgetUndoBuffer().size();

    onDesignsSheet (*schematic, slot1Property, logic);
    EXPECT_EQ (rack->slotCardNames[0], "CARD_LOGIC_IN_4");
    EXPECT_EQ (cardModulesOf (*schematic, 1), juce::StringArray ("LCardIn0"));
    EXPECT_EQ (feederOf (*inputs), nullptr);
    EXPECT_EQ (micGain (*schematic), 0);
    EXPECT_FALSE (mic->outputPoints[0]->connected) << "the analogue input's cable stayed";
    EXPECT_EQ (project->XgetUndoBuffer().size(), projectEntries) << "the design's step left entries in the project's buffer";

    juce::Array<XBaseObject*> held;
    schematic->XforEachHeldObject ([&] (XBaseObject& object) { held.add (&object); });
    EXPECT_TRUE (held.contains (card)) << "the analogue card's module is held for the undo";

    schematic->XperformUndoAction();
    EXPECT_EQ (slotsOf (*rack), slotsBefore);
    EXPECT_EQ (cardsOf (*schematic), cardsBefore);
    EXPECT_EQ (firstCardOf (*schematic, 1), card);
    EXPECT_TRUE (idsUnique (*schematic));
    EXPECT_EQ (feederOf (*inputs), card);
    EXPECT_EQ (micGain (*schematic), 30);
    EXPECT_TRUE (cabledToSlot (*mic, *rack, 1)) << "the microphone's cable is back at the analogue input";
    EXPECT_EQ (project->XgetUndoBuffer().size(), projectEntries);
    EXPECT_FALSE (schematic->XcanUndo() && schematic->XgetUndoBuffer().back()->record != nullptr) << "the step is undone once";
    EXPECT_TRUE (warningsShown().isEmpty()) << warningsShown().joinIntoString ("\n");

    auto reopened = saveAndReopen (*project);
    ASSERT_NE (reopened, nullptr);
    auto* again = dynamic_cast<XVarnelDSPDevice*> (reopened->XgetChildComponent (rack->componentID));
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (slotsOf (*again), slotsBefore);
    EXPECT_EQ (cardsOf (*schematicOf (*again)), cardsBefore);
    EXPECT_EQ (differences (before, compileImages (*reopened)), "");
}

// A card exchanged in the design window, then an older step of the project undone (the device's
// move): the device keeps the card its design has; the design's own undo then takes both back.
TEST_F (XUndoRestoresSlotsTest, AnOlderProjectStepUndoneLeavesTheCardsTheDesignFollows)
{
    auto* rack = placeMappedDSP ("Rack", 7151);
    ASSERT_NE (rack, nullptr);
    auto* schematic = schematicOf (*rack);
    auto analogue = slotChoice (*rack, "CARD_ANALOG_IN_4"), logic = slotChoice (*rack, "CARD_LOGIC_IN_4");
    ASSERT_TRUE (rack->XupdatePropertyAttributes (slot1Property, analogue));
    auto* inputs = wire (*rack, *firstCardOf (*schematic, 1), 0, audioInputModuleID);
    ASSERT_NE (inputs, nullptr);
    const auto cardsBefore = cardsOf (*schematic);
    const auto before = compileAsSaved (*project);
    const auto x = rack->x;

    asOneStep (*project, [&]
    {
        project->XpushUndoBuffer (C_undoModified, rack);
        rack->x += 100;
    });
    onDesignsSheet (*schematic, slot1Property, logic);
    const auto cardsAfter = cardsOf (*schematic);

    project->XperformUndoAction();
    EXPECT_EQ (rack->x, x);
    EXPECT_EQ (rack->slotCardNames[0], "CARD_LOGIC_IN_4") << "the slot left the card its design has";
    EXPECT_EQ (cardsOf (*schematic), cardsAfter);

    schematic->XperformUndoAction();
    EXPECT_EQ (rack->slotCardNames[0], "CARD_ANALOG_IN_4");
    EXPECT_EQ (cardsOf (*schematic), cardsBefore);
    EXPECT_EQ (feederOf (*inputs), firstCardOf (*schematic, 1));
    EXPECT_TRUE (warningsShown().isEmpty()) << warningsShown().joinIntoString ("\n");

    auto reopened = saveAndReopen (*project);
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (differences (before, compileImages (*reopened)), "");
}

// The slot exchanged on the design's sheet and again on the project's: undone in the order they
// were made, each gives back its card; the design's undo first finds the slot changed since and
// leaves slot and design as they agree, saying so once.
TEST_F (XUndoRestoresSlotsTest, ExchangesFromBothSheetsAreUndoneWhileTheSlotStandsAsEachLeftIt)
{
    for (const bool projectFirst : { true, false })
    {
        SCOPED_TRACE (projectFirst ? "the project's undo first" : "the design's undo first");
        boxes.requests.clear();
        auto* rack = placeMappedDSP (projectFirst ? "Rack A" : "Rack B", projectFirst ? 7152 : 7153);
        ASSERT_NE (rack, nullptr);
        auto* schematic = schematicOf (*rack);
        auto analogue = slotChoice (*rack, "CARD_ANALOG_IN_4"), logic = slotChoice (*rack, "CARD_LOGIC_IN_4");
        auto output = slotChoice (*rack, "CARD_ANALOG_OUT_4"), secondOutput = slotChoice (*rack, "CARD_ANALOG_OUT_4", 1);
        ASSERT_TRUE (rack->XupdatePropertyAttributes (slot1Property, analogue));
        ASSERT_TRUE (rack->XupdatePropertyAttributes (slot1Property + 1, secondOutput));   // numbered after slot 1's output card
        auto* mic = cableIntoSlot (*rack, 1);
        ASSERT_NE (mic, nullptr);
        const auto cardsBefore = cardsOf (*schematic);

        onDesignsSheet (*schematic, slot1Property, logic);
        const auto cardsBetween = cardsOf (*schematic);
        const auto firstPointOfSlot1 = [rack]() -> RUZ*
        {
            for (auto* point : rack->inputPoints)
                if (point->cardSlot == 1)
                    return point;

            return nullptr;
        };
        ASSERT_NE (firstPointOfSlot1(), nullptr);
        firstPointOfSlot1()->label = "Podium";
        onProjectsSheet (*rack, slot1Property, output);
        const auto cardsAfter = cardsOf (*schematic);

        if (projectFirst)
        {
            project->XperformUndoAction();
            EXPECT_EQ (rack->slotCardNames[0], "CARD_LOGIC_IN_4");
            EXPECT_EQ (cardsOf (*schematic), cardsBetween);
            ASSERT_NE (firstPointOfSlot1(), nullptr);
            EXPECT_EQ (firstPointOfSlot1()->label, "Podium") << "the block's point came back with its label";
            schematic->XperformUndoAction();
            EXPECT_EQ (rack->slotCardNames[0], "CARD_ANALOG_IN_4");
            EXPECT_EQ (cardsOf (*schematic), cardsBefore);
            EXPECT_TRUE (cabledToSlot (*mic, *rack, 1));
            EXPECT_TRUE (warningsShown().isEmpty()) << warningsShown().joinIntoString ("\n");
        }
        else
        {
            schematic->XperformUndoAction();
            EXPECT_EQ (rack->slotCardNames[0], "CARD_ANALOG_OUT_4");
            EXPECT_EQ (cardsOf (*schematic), cardsAfter);
            ASSERT_EQ (warningsShown().size(), 1);
            EXPECT_TRUE (warningsShown()[0].contains (XLiteral::XformatLiteral (XMessageRow::undoCardKept, { "1", "Rack B", "CARD_ANALOG_OUT_4" })))
                << warningsShown()[0];
        }

        EXPECT_TRUE (idsUnique (*schematic));
    }
}

// The Dante card fitted on the design's sheet, its channels then changed on the project's: the
// design's undo finds the card changed since and keeps it, naming it once.
TEST_F (XUndoRestoresSlotsTest, ADanteCardChangedSinceItWasFittedStaysAndTheUndoSaysSo)
{
    auto* rack = placeMappedDSP ("Rack", 7159);
    ASSERT_NE (rack, nullptr);
    auto* schematic = schematicOf (*rack);
    onDesignsSheet (*schematic, danteCardProperty, danteChoice (*rack, "CARD_DANTE_48K"));
    onProjectsSheet (*rack, dantePointsProperty, 4);
    const auto cardsAfter = cardsOf (*schematic);

    schematic->XperformUndoAction();
    EXPECT_EQ (rack->danteCardName, "CARD_DANTE_48K");
    EXPECT_EQ (rack->dantePointCount, 4);
    EXPECT_EQ (cardsOf (*schematic), cardsAfter);
    ASSERT_EQ (warningsShown().size(), 1);
    EXPECT_TRUE (warningsShown()[0].contains (XLiteral::XformatLiteral (XMessageRow::undoCardSettingKept,
                                                                        { XLabelText::XgetLabel (danteCardLabel), "Rack", "CARD_DANTE_48K" })))
        << warningsShown()[0];
}

// The Dante card and the point counts of the network cards change their card modules in the
// design as a card exchange does; from either sheet, the undo gives slots and design back together:
// the card modules come and go, their channel counts and the cables of their channels come back.
TEST_F (XUndoRestoresSlotsTest, NetworkCardChangesAreUndoneWithTheirDesignFromEitherSheet)
{
    struct Case
    {
        const char* what;
        QueltoPropertyID property;
        bool danteFitted;          // the Dante card with 8 channels before the step
        juce::var value;           // the step (the Dante card: its name, resolved below)
        int wiredSlot, wiredChannel;
    };

    const Case cases[] = {
        { "the Dante card fitted", danteCardProperty, false, "CARD_DANTE_48K", 0, 0 },
        { "the Dante card taken out", danteCardProperty, true, "", 31, 7 },
        { "the Dante card's channels fewer", dantePointsProperty, true, 4, 31, 7 },
        { "the Dante card's channels more", dantePointsProperty, true, 12, 31, 7 },
    };

    juce::uint64 unit = 7160;

    for (const auto& c : cases)
    {
        for (const bool designsSheet : { false, true })
        {
            SCOPED_TRACE (juce::String (c.what) + (designsSheet ? " on the design's sheet" : " on the project's sheet"));
            project = make<XProjectContainer> (130001);
            boxes.requests.clear();
            auto* rack = placeMappedDSP ("Rack", ++unit);
            ASSERT_NE (rack, nullptr);
            auto* schematic = schematicOf (*rack);

            if (c.danteFitted)
            {
                auto dante = danteChoice (*rack, "CARD_DANTE_48K");
                ASSERT_TRUE (rack->XupdatePropertyAttributes (danteCardProperty, dante));
                juce::var eight (8);
                ASSERT_TRUE (rack->XupdatePropertyAttributes (dantePointsProperty, eight));
            }

            XDSPModuleComponent* wired = nullptr;
            const XDSPPhysicalIOCardComponent* feeder = nullptr;

            if (c.wiredSlot != 0)
            {
                for (auto* child : schematic->children)
                    if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child); card != nullptr && card->slotNumber == c.wiredSlot && card->inputCard)
                        feeder = card;

                ASSERT_NE (feeder, nullptr);
                wired = wire (*rack, *const_cast<XDSPPhysicalIOCardComponent*> (feeder), c.wiredChannel, audioInputModuleID);
                ASSERT_NE (wired, nullptr);
            }

            const auto slotsBefore = slotsOf (*rack);
            const auto cardsBefore = cardsOf (*schematic);
            const auto before = compileAsSaved (*project);
            auto& acting = designsSheet ? static_cast<XUndoableContainer&> (*schematic) : *project;
            auto& other = designsSheet ? static_cast<XUndoableContainer&> (*project) : *schematic;
            const auto otherEntries = other.XgetUndoBuffer().size();
            auto value = c.property == danteCardProperty ? danteChoice (*rack, c.value.toString()) : c.value;
            ASSERT_FALSE (value.isVoid());

            if (designsSheet)
                onDesignsSheet (*schematic, c.property, value);
            else
                onProjectsSheet (*rack, c.property, value);

            EXPECT_NE (slotsOf (*rack), slotsBefore);
            EXPECT_NE (cardsOf (*schematic), cardsBefore);
            EXPECT_EQ (other.XgetUndoBuffer().size(), otherEntries) << "the step left entries in the other container's buffer";

            acting.XperformUndoAction();
            EXPECT_EQ (slotsOf (*rack), slotsBefore);
            EXPECT_EQ (cardsOf (*schematic), cardsBefore);
            EXPECT_TRUE (idsUnique (*schematic));
            EXPECT_EQ (other.XgetUndoBuffer().size(), otherEntries);
            EXPECT_TRUE (warningsShown().isEmpty()) << warningsShown().joinIntoString ("\n");

            if (wired != nullptr)
                EXPECT_EQ (feederOf (*wired), feeder) << "the cable of the card's channel is back";

            // The cards still reach the design's system modules that keep their channels' values.
            for (auto* child : schematic->children)
                if (auto* card = dynamic_cast<XDSPPhysicalIOCardComponent*> (child))
                    EXPECT_EQ (card->XgetHardwareComponent(), schematic->XgetSystemComponent (XSchematicContainer::C_hwSlot)) << card->name;

            auto reopened = saveAndReopen (*project);
            ASSERT_NE (reopened, nullptr);
            EXPECT_EQ (differences (before, compileImages (*reopened)), "");
        }
    }
}

// Labels typed in the design window on the points a card fitted there brings (the Dante card,
// more of its channels) name the device's points of that card too; an older step of the project undone afterwards (the device's move)
// leaves the cards as the design has them and the labels as they were typed. A label the older
// step itself changed, on a point of a card that stayed, goes back as that step's undo.
TEST_F (XUndoRestoresSlotsTest, LabelsTypedOnAFittedCardsPointsOutliveAnOlderProjectStepsUndo)
{
    struct Case
    {
        const char* what;
        QueltoPropertyID property;
        bool danteFitted;   // the Dante card with 2 channels before the older step
        juce::var value;    // the Dante card by its name, resolved below
        int slot, channel;   // the card module's slot in the design and the channel labelled
    };

    const Case cases[] = {
        { "the Dante card fitted", danteCardProperty, false, "CARD_DANTE_48K", 31, 0 },
        { "the Dante card's channels more", dantePointsProperty, true, 4, 31, 2 },
    };

    juce::uint64 unit = 7170;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        project = make<XProjectContainer> (130001);
        boxes.requests.clear();
        auto* rack = placeMappedDSP ("Rack", ++unit);
        ASSERT_NE (rack, nullptr);
        auto* schematic = schematicOf (*rack);
        auto analogue = slotChoice (*rack, "CARD_ANALOG_IN_4");
        ASSERT_TRUE (rack->XupdatePropertyAttributes (slot1Property, analogue));

        if (c.danteFitted)
        {
            auto dante = danteChoice (*rack, "CARD_DANTE_48K");
            juce::var two (2);
            ASSERT_TRUE (rack->XupdatePropertyAttributes (danteCardProperty, dante));
            ASSERT_TRUE (rack->XupdatePropertyAttributes (dantePointsProperty, two));
        }

        ASSERT_FALSE (rack->inputPoints.isEmpty());
        auto* masterPoint = rack->inputPoints[0];
        ASSERT_EQ (masterPoint->cardSlot, -1);
        const auto masterLabel = masterPoint->label;
        const auto x = rack->x;

        // The older step of the project: the device moved and a label typed on one of its
        // master card's points, on the project's sheet.
        asOneStep (*project, [&]
        {
            project->XpushUndoBuffer (C_undoModified, rack);
            rack->x += 100;
            juce::var lectern ("Lectern");
            ASSERT_TRUE (masterPoint->XupdatePropertyAttributes (73, lectern));
        });
        ASSERT_EQ (rack->inputPoints[0]->label, "Lectern");

        // In the design window: the card fitted on its sheet, then a label typed on the first
        // channel of its card module.
        auto choice = c.property == danteCardProperty ? danteChoice (*rack, c.value.toString()) : c.value;
        ASSERT_FALSE (choice.isVoid());
        onDesignsSheet (*schematic, c.property, choice);
        XDSPPhysicalIOCardComponent* card = nullptr;

        for (auto* child : schematic->children)
            if (auto* candidate = dynamic_cast<XDSPPhysicalIOCardComponent*> (child);
                candidate != nullptr && candidate->slotNumber == c.slot && candidate->inputCard)
                card = candidate;

        ASSERT_NE (card, nullptr);
        ASSERT_GT (card->outputPoints.size(), c.channel);
        auto* channel = card->outputPoints[c.channel];
        asOneStep (*schematic, [&]
        {
            schematic->XpushUndoBuffer (C_undoModified, card);
            juce::var podium ("Podium");
            ASSERT_TRUE (channel->XupdatePropertyAttributes (73, podium));
        });

        const auto labelsOfCard = [&]
        {
            juce::StringArray labels;

            for (auto* point : rack->inputPoints)
                if (point != rack->inputPoints[0] && point->label.isNotEmpty())
                    labels.add (point->label);

            return labels.joinIntoString (", ");
        };
        ASSERT_EQ (labelsOfCard(), "Podium") << "the label typed in the design names the device's point";
        const auto cardsAfter = cardsOf (*schematic);
        const auto slotsAfter = slotsOf (*rack);

        project->XperformUndoAction();
        EXPECT_EQ (rack->x, x);
        EXPECT_EQ (rack->inputPoints[0]->label, masterLabel) << "the older step's own label change is undone";
        EXPECT_EQ (slotsOf (*rack), slotsAfter) << "the device keeps the cards its design has";
        EXPECT_EQ (cardsOf (*schematic), cardsAfter);
        EXPECT_EQ (labelsOfCard(), "Podium") << "the typed label went back to the card's default";
        EXPECT_EQ (channel->label, "Podium");
        EXPECT_TRUE (warningsShown().isEmpty()) << warningsShown().joinIntoString ("\n");

        // Saved and opened again, the device's point keeps its label.
        auto reopened = saveAndReopen (*project);
        ASSERT_NE (reopened, nullptr);
        auto* again = dynamic_cast<XVarnelDSPDevice*> (reopened->XgetChildComponent (rack->componentID));
        ASSERT_NE (again, nullptr);
        int podiums = 0;

        for (auto* point : again->inputPoints)
            podiums += point->label == "Podium" ? 1 : 0;

        EXPECT_EQ (podiums, 1);
    }
}

// A deletion's undo puts the component back at its place in its container: the design, the
// control logic and the saved file come out byte-equal to before the deletion (a component put
// back last reordered the netlist, so the unit counted as changed and was loaded again).
TEST_F (XUndoRestoresStepTest, AMiddleComponentsDeletionUndoneGivesTheSameImagesAndFile)
{
    auto* device = placeMappedDSP ("Rack", 7102);
    ASSERT_NE (device, nullptr);
    juce::Array<XDSPModuleComponent*> gains;

    for (auto name : { "Gain A", "Gain B", "Gain C" })
    {
        gains.add (addModule (*device, levelID, name));
        ASSERT_NE (gains.getLast(), nullptr);
        ASSERT_TRUE (offer (*gains.getLast(), gainKey, juce::String (name).removeCharacters (" ")));
    }

    auto* logic = project->XgetControlSchematic();
    ASSERT_NE (logic, nullptr);
    juce::Array<XBaseObject*> blocks;

    for (QueltoObjectID id : { 800100, 800101, 800102 })   // AND, OR, NOT
    {
        auto block = XObjectFactory::XcreateOwned<XSizableComponent> (id, logic);
        ASSERT_NE (block, nullptr);
        if (auto* connectable = dynamic_cast<XConnectivityComponent*> (block.get()))
            connectable->XreConstructIOPointsFromDefinition();
        blocks.add (block.get());
        ASSERT_TRUE (logic->XaddChild (block.release()));
    }

    const auto savedBefore = folder.child ("Three.pjxml");
    ASSERT_TRUE (project->XsaveProjectXML (savedBefore));
    const auto before = compileAsSaved (*project);
    ASSERT_GT (before.count ("Rack schematic"), 0u);

    struct Case
    {
        const char* what;
        XUndoableContainer* container;
        XBaseObject* middle;
    };

    for (const auto& c : { Case { "a module", schematicOf (*device), gains[1] }, Case { "a control-logic block", logic, blocks[1] } })
    {
        SCOPED_TRACE (c.what);
        const auto order = c.container->children;
        asOneStep (*c.container, [&] { c.container->XremoveChild (c.middle); });
        ASSERT_FALSE (c.container->children.contains (c.middle));
        c.container->XperformUndoAction();
        EXPECT_EQ (c.container->children, order) << "the undo put the component back elsewhere";
    }

    const auto savedAfter = folder.child ("Undone.pjxml");
    ASSERT_TRUE (project->XsaveProjectXML (savedAfter));
    EXPECT_TRUE (savedAfter.hasIdenticalContentTo (savedBefore)) << "the saved file differs";
    EXPECT_EQ (differences (before, compileImages (*project)), "");

    auto reopened = saveAndReopen (*project);
    ASSERT_NE (reopened, nullptr);
    EXPECT_EQ (differences (before, compileImages (*reopened)), "");
}
