#include "model/project/UndoStepFixtures.h"

#include "model/dsp/XDSPPhysicalIOCardComponent.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XVarnelPanelContainers.h"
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
    /** The text the property sheet offers for a card in slot 1 (index 0) of the device. */
    inline juce::var slotChoice (XVarnelDSPDevice& device, const juce::String& card)
    {
        auto* definition = device.XgetDeviceDefinition();
        const auto position = definition != nullptr ? definition->slotChoiceNames[0][0].indexOf (card) : -1;
        return position >= 0 ? juce::var (definition->slotChoiceDescriptions[0][0][position]) : juce::var();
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
