#include "model/project/ReferenceFixtures.h"

#include "ids/XControlGraphID.h"
#include "ids/XGenericParameterID.h"
#include "model/panels/XControlGraphComponent.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XDrawingComponents.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "model/project/XProjectSchedules.h"
#include "services/XLiteral.h"
#include "services/XMessageRows.h"

using namespace ReferenceFixtures;

// Each kind of binding of a project through the edits that apply to it: what it names after
// the edit, as the project's references see it, what a module or device placed next takes,
// and what the compile says.

namespace XProjectReferencesTable
{
    using State = XProjectReferences::State;

    /** A holder of the kind, bound to Hall's "Level" (or to Hall itself for device bindings). */
    struct Holder
    {
        XBaseObject* object = nullptr;
        XReferenceHolder* holder = nullptr;
        XBaseContainer* page = nullptr;        // the page it stands on, for the page's own undo
        juce::String text;                     // how the compile names it
    };

    enum Edit
    {
        deletedThenPlaced,       // the target deleted, another of its kind placed
        channelsLowered,         // the module lowered below the binding's channel
        designImported,          // a design imported whose module of the target's ID is another
        deletionUndone,          // the target deleted, then the deletion undone
        olderSnapshotUndone,     // the control bound elsewhere, the target deleted and another placed, the page's undo
        controlDeletionUndone,   // the control deleted, the target deleted and another placed, the control's deletion undone
        editCount
    };

    const char* const editNames[editCount] = { "target deleted, another placed", "channels lowered", "design imported", "deletion undone",
                                               "an older snapshot undone after the target went",
                                               "the control's deletion undone after the target went and another came" };
}

using namespace XProjectReferencesTable;

class XProjectReferencesTableTest : public ReferenceSiteTest
{
protected:
    void SetUp() override
    {
        ReferenceSiteTest::SetUp();
        level = addModule (*design, levelModuleID, "Level", 8);
        spare = addModule (*design, levelModuleID, "Spare", 8);
        master = addSiteMaster (*project, "Site");
        ASSERT_TRUE (level != nullptr && spare != nullptr && master != nullptr);
        hall->builtInController = XObjectFactory::XcreateOwned<XVarnelControlDevice> (controllerID, hall);
        ASSERT_NE (hall->builtInController, nullptr);
        hall->builtInController->XcreateDefaultChild();
        ASSERT_FALSE (hall->builtInController->XgetPanelPages().isEmpty());
    }

    /** The kinds of holder, each made on the site. */
    struct Kind
    {
        const char* name;
        bool device;                         // bound to the device, not to a module
        bool onPage;                         // a control on a page (its page's undo applies)
        std::function<Holder (XProjectReferencesTableTest&)> make;
        bool importedAway = false;           // an import brings the device's own (its built-in controller's page)
    };

    static Holder control (XControlBaseComponent* made, XBaseContainer* on)
    {
        return { made, made, on, made != nullptr ? XProjectReferences::XdescribeHolder (*made) : juce::String() };
    }

    std::vector<Kind> kinds()
    {
        return {
            { "a controller's page dial", false, true, [] (XProjectReferencesTableTest& t)
              { return control (addDial (*t.page, t.hall->componentID, t.level, 7, "Page dial"), t.page); } },
            { "a web-page dial", false, true, [] (XProjectReferencesTableTest& t)
              { auto* web = webPageOf (*t.master); return control (addDial (*web, t.hall->componentID, t.level, 7, "Web dial"), web); } },
            { "a built-in controller's dial", false, true, [] (XProjectReferencesTableTest& t)
              { auto* builtIn = t.hall->builtInController->XgetPanelPages().getFirst();
                return control (addDial (*builtIn, t.hall->componentID, t.level, 7, "Built-in dial"), builtIn); }, true },
            { "a control-logic block", false, false, [] (XProjectReferencesTableTest& t)
              { auto* block = t.addBridge (*t.project, t.hall->componentID, t.level, 7);
                return Holder { block, block, nullptr, XProjectReferences::XdescribeHolder (*block) }; } },
            { "a graph's band binding", false, true, [] (XProjectReferencesTableTest& t) { return t.addGraph(); } },
            { "a 3rd-party entry", false, false, [] (XProjectReferencesTableTest& t)
              { auto* entry = addEntry (*t.master, "StageLevel", t.hall->componentID, t.level, 7);
                return Holder { entry, entry, nullptr, XProjectReferences::XdescribeHolder (*entry) }; } },
            { "a Lua-driver control of the device", true, true, [] (XProjectReferencesTableTest& t) { return t.addDeviceControl(); } },
        };
    }

    /** A graph on the page whose first binding is on the spare gain and whose graph binding
        is on Level. */
    Holder addGraph()
    {
        auto made = XObjectFactory::XcreateOwned<XControlGraphComponent> (112010, page);
        made->bindingType = QUELTO_CONTROL_DSP;
        made->controlDescription = "Graph";
        made->XaddDSPParameter (parameterOf (hall->componentID, spare, 0).release());
        auto binding = std::make_unique<XControlGraphID>();
        binding->graphType = QUELTO_GRAPH_PEQ;
        binding->moduleID = level->componentID;
        binding->moduleDefinitionName = level->XgetModuleDefinitionName();
        binding->paramID[XControlGraphID::C_gainSlot] = 0;
        binding->numOfBand = 1;
        made->graphBindings[0] = std::move (binding);
        made->XsetNumberOfFrequencyBand (1);
        auto* graph = made.get();
        page->XaddChild (made.release());
        return control (graph, page);
    }

    /** A control of the device through its driver, on the page (the controller's first). */
    Holder addDeviceControl (XBaseContainer* on = nullptr)
    {
        if (on == nullptr)
            on = page;

        auto made = XObjectFactory::XcreateOwned<XControlBaseComponent> (116001, on->XgetContainerObject());
        made->bindingType = QUELTO_CONTROL_LUA_DRIVER;
        made->controlDescription = "Driver dial";
        auto parameter = std::make_unique<XDSPGenericParameterID>();
        parameter->XsetDeviceProjectPermID (hall->componentID);
        parameter->PROTOCOL = 4500077;
        made->parameters.add (parameter.release());
        auto* placed = made.get();
        on->XaddChild (made.release());
        return control (placed, on);
    }

    State stateOf (const Holder& h)
    {
        auto& references = project->XgetReferences();

        if (references.XhasDanglingReference (*h.holder, *h.object))
            return State::dangles;

        return references.XhasDanglingReference (*h.holder, *h.object, true) ? State::unchecked : State::stands;
    }

    /** Deletes the target and places another of its kind; the newcomer's ID. */
    juce::uint16 deleteAndPlace (bool device)
    {
        if (device)
        {
            project->XremoveChild (hall);
            auto* newcomer = placeDevice<XVarnelDSPDevice> (*project, varnelDSPID, "Foyer DSP");
            return newcomer != nullptr ? newcomer->componentID : 0;
        }

        design->XremoveChild (level);
        auto* newcomer = addModule (*design, levelModuleID, "Trim", 8);
        return newcomer != nullptr ? newcomer->componentID : 0;
    }

    /** The design file of a device whose modules of Level's and Spare's IDs are a mute and a
        gain. */
    juce::File otherDesign()
    {
        auto source = makeProject ("Source");
        auto* other = placeDevice<XVarnelDSPDevice> (*source, varnelDSPID, "Other");
        auto* otherDesign = designOf (*other);
        auto* mute = addModule (*otherDesign, muteModuleID, "Imported mute");
        auto* gain = addModule (*otherDesign, levelModuleID, "Imported gain", 8);
        EXPECT_EQ (mute->componentID, level->componentID);
        EXPECT_EQ (gain->componentID, spare->componentID);
        const auto file = folder.child ("Other.sxml");
        EXPECT_TRUE (other->XexportSchematic (file));
        return file;
    }

    XDSPModuleComponent* level = nullptr;
    XDSPModuleComponent* spare = nullptr;
    XPelorandSMDevice* master = nullptr;
};

TEST_F (XProjectReferencesTableTest, EachKindOfBindingThroughTheEditsThatApplyToIt)
{
    // The edits each kind takes (device bindings have no channel, no module to import).
    const auto applies = [] (const Kind& kind, Edit edit)
    {
        switch (edit)
        {
            case channelsLowered:       return ! kind.device;
            case designImported:        return ! kind.device && ! kind.importedAway;
            case olderSnapshotUndone:
            case controlDeletionUndone: return kind.onPage;
            default:                    return true;
        }
    };

    const int kindCount = (int) kinds().size();
    int combinations = 0;

    for (int k = 0; k < kindCount; ++k)
    {
        for (int e = 0; e < editCount; ++e)
        {
            const auto kind = kinds()[(size_t) k];
            const auto edit = (Edit) e;

            if (! applies (kind, edit))
                continue;

            SCOPED_TRACE (juce::String (kind.name) + ", " + editNames[e]);
            ++combinations;
            TearDown();
            SetUp();
            auto h = kind.make (*this);
            ASSERT_NE (h.object, nullptr);
            ASSERT_EQ (stateOf (h), State::stands);
            const auto targetID = kind.device ? hall->componentID : level->componentID;
            State expected = State::dangles;
            juce::uint16 newcomer = 0;

            switch (edit)
            {
                case deletedThenPlaced:
                    newcomer = deleteAndPlace (kind.device);
                    break;

                case channelsLowered:
                {
                    juce::var four (4);
                    ASSERT_TRUE (level->XupdatePropertyAttributes (10, four));

                    // A graph binds the module as a whole: the channels do not touch it.
                    if (dynamic_cast<XControlGraphComponent*> (h.object) != nullptr)
                        expected = State::stands;

                    break;
                }

                case designImported:
                {
                    juce::String message;
                    boxes.requests.clear();
                    ASSERT_TRUE (hall->XimportSchematic (otherDesign(), message)) << message;
                    design = designOf (*hall);

                    // The import named the holder once.
                    ASSERT_EQ (boxes.messages().size(), 1) << boxes.messages().joinIntoString ("\n");
                    EXPECT_TRUE (boxes.messages()[0].contains (h.text)) << boxes.messages()[0];

                    // The imported Mute holds Level's ID: the binding names a free one instead.
                    newcomer = targetID;
                    break;
                }

                case deletionUndone:
                    if (kind.device)
                    {
                        project->XremoveChild (hall);
                        project->XperformUndoAction();
                    }
                    else
                    {
                        design->XremoveChild (level);
                        design->XperformUndoAction();
                    }

                    expected = State::stands;
                    break;

                case olderSnapshotUndone:
                {
                    // Bound to the spare gain (the page keeps a snapshot of the binding to
                    // Level), Level deleted and Trim placed, then the page's undo.
                    auto* holderControl = dynamic_cast<XControlBaseComponent*> (h.object);
                    ASSERT_NE (holderControl, nullptr);
                    auto* pageUndo = dynamic_cast<XUndoableContainer*> (h.page);
                    ASSERT_NE (pageUndo, nullptr);
                    pageUndo->XpushUndoBufferStart();
                    pageUndo->XpushUndoBuffer (C_undoModified, holderControl);

                    if (kind.device)
                        holderControl->XsetDSPParameterDeviceProjectID (master->componentID);
                    else
                        holderControl->XsetDSPParameterModuleID (spare->componentID);

                    newcomer = deleteAndPlace (kind.device);
                    pageUndo->XperformUndoAction();
                    break;
                }

                case controlDeletionUndone:
                {
                    auto* pageUndo = dynamic_cast<XUndoableContainer*> (h.page);
                    ASSERT_NE (pageUndo, nullptr);
                    pageUndo->XremoveChild (h.object);
                    newcomer = deleteAndPlace (kind.device);
                    pageUndo->XperformUndoAction();
                    ASSERT_TRUE (h.page->children.contains (h.object));
                    break;
                }

                case editCount:
                    break;
            }

            EXPECT_EQ ((int) stateOf (h), (int) expected);

            // Nothing placed later took the ID the binding names.
            if (newcomer != 0)
            {
                bool named = false;
                h.holder->XforEachReference ([&] (XReference& r)
                {
                    named = named || (kind.device ? r.deviceID == newcomer : r.kind == XReference::Kind::module && r.moduleID == newcomer
                                                                                && r.deviceID == hall->componentID);
                });
                EXPECT_FALSE (named) << "the newcomer " << newcomer << " took over the binding";
            }

            // The compile names a holder that dangles, once.
            juce::String message;
            auto status = QUELTO_RESULT_OK;
            ASSERT_TRUE (compileProject (*project, message, status)) << message;

            if (expected == State::dangles)
            {
                EXPECT_EQ (status, QUELTO_RESULT_WARNING);
                EXPECT_TRUE (message.contains (XLiteral::XformatLiteral (XMessageRow::bindingsToNothingLeftOut, { "" }).trim())) << message;
                EXPECT_TRUE (message.contains (h.text)) << message;
            }
            else
            {
                EXPECT_FALSE (message.contains (h.text)) << message;
            }
        }
    }

    EXPECT_EQ (combinations, 35);
}

TEST_F (XProjectReferencesTableTest, AModulesOwnNameDanglesWhileItsChannelIsGone)
{
    // The module's own 3rd-party name of channel 8: dangling once the module has 4 channels,
    // standing again at 8.
    juce::uint32 total = 0;
    XUniqueName names;
    ASSERT_TRUE (level->Xset3rdPartyConfig ((juce::int32) XQueltoModuleValue::XmakeParamKey (0, 7, 0, 0), "Ch8Gain", names, total));
    auto& references = project->XgetReferences();
    EXPECT_FALSE (references.XhasDanglingReference (*level, *level));

    juce::var four (4), eight (8);
    ASSERT_TRUE (level->XupdatePropertyAttributes (10, four));
    EXPECT_TRUE (references.XhasDanglingReference (*level, *level));

    juce::String message;
    auto status = QUELTO_RESULT_OK;
    ASSERT_TRUE (compileProject (*project, message, status));
    EXPECT_TRUE (message.contains ("Level")) << message;

    juce::Array<XDSP3rdPartyConfigData*> rows;
    project->XfillProject3rdPartyControlConfigList (rows);
    ASSERT_EQ (rows.size(), 1);
    EXPECT_TRUE (rows[0]->channelGone);

    ASSERT_TRUE (level->XupdatePropertyAttributes (10, eight));
    EXPECT_FALSE (references.XhasDanglingReference (*level, *level));
    rows.clear();
    project->XfillProject3rdPartyControlConfigList (rows);
    EXPECT_FALSE (rows[0]->channelGone);
}

TEST_F (XProjectReferencesTableTest, TheAllocatorCountsWhatUndoHoldsAndGivesADesignWithoutDanglingBindingsTheSameIDs)
{
    // Without a binding to it, a deleted module's ID goes to the next module, as it always did.
    const auto spareID = spare->componentID;
    design->XremoveChild (spare);
    auto* next = addModule (*design, levelModuleID, "Next", 8);
    ASSERT_NE (next, nullptr);
    EXPECT_EQ (next->componentID, spareID);

    // A control deleted from its page (held by the page's undo) still names its module.
    auto* dial = addDial (*page, hall->componentID, level, 0, "Held");
    ASSERT_NE (dial, nullptr);
    const auto levelID = level->componentID;
    page->XremoveChild (dial);
    design->XremoveChild (level);
    auto* newcomer = addModule (*design, levelModuleID, "Newcomer", 8);
    ASSERT_NE (newcomer, nullptr);
    EXPECT_NE (newcomer->componentID, levelID);

    // Once the page forgets it, the ID is free again.
    page->XclearUndoBuffer();
    design->XremoveChild (newcomer);
    auto* last = addModule (*design, levelModuleID, "Last", 8);
    ASSERT_NE (last, nullptr);
    EXPECT_EQ (last->componentID, levelID);
}

TEST_F (XProjectReferencesTableTest, ADriverMovedIsFollowedByEveryBindingOfItsDevice)
{
    auto h = addDeviceControl();
    auto* second = dynamic_cast<XControlBaseComponent*> (addDeviceControl (hall->builtInController->XgetPanelPages().getFirst()).object);
    ASSERT_NE (second, nullptr);

    project->XgetReferences().XfollowMovedDrivers ({ { hall->componentID, 4500021 } });

    for (auto* control : { dynamic_cast<XControlBaseComponent*> (h.object), second })
        EXPECT_EQ (dynamic_cast<XDSPGenericParameterID*> (control->parameters[0])->PROTOCOL, 4500021);
}

TEST_F (XProjectReferencesTableTest, PresetsAndPagesRenamedOrDeleted)
{
    // A schedule and a preset button of preset 5 ("Evening"); a page button on the desk's first
    // page opening its page "Lobby".
    auto* presets = project->XgetPresetContainer();
    ASSERT_TRUE (presets->XaddProjectPresetData (4, "Evening", false));
    auto* scheduler = project->XgetScheduler();
    auto made = XObjectFactory::XcreateOwned<XProjectScheduleComponent> (78103, scheduler);
    made->XsetName ("Nightly");
    made->presetID = 4;
    auto* schedule = made.get();
    ASSERT_TRUE (scheduler->XaddChild (made.release()));
    auto button = XObjectFactory::XcreateOwned<XControlPresetButtonComponent> (112012, page);
    button->presetID = 4;
    auto* presetButton = button.get();
    ASSERT_TRUE (page->XaddChild (button.release()));
    auto* recallDial = addPresetRecall (*page, ReferenceFixtures::dialID, 4, "Evening dial");
    ASSERT_NE (recallDial, nullptr);

    auto lobby = XObjectFactory::XcreateOwned<XControlPanelContainer> (desk->XgetPanelPages().getFirst()->objectID, desk);
    lobby->XsetName ("Lobby");
    auto* lobbyPage = lobby.get();
    ASSERT_TRUE (desk->XaddChild (lobby.release()));
    auto opener = XObjectFactory::XcreateOwned<XDrawingPageButtonComponent> (112016, page);
    opener->pageName = "Lobby";
    opener->buttonLabel = "To the lobby";
    auto* pageButton = opener.get();
    ASSERT_TRUE (page->XaddChild (opener.release()));

    auto& references = project->XgetReferences();
    const auto dangles = [&] (XReferenceHolder& holder, XBaseObject& object) { return references.XhasDanglingReference (holder, object); };

    // Renamed: the preset keeps its number, the page button follows the page.
    presets->XgetProjectPreset (4)->name = "Late";
    presets->XnotifyPresetModified();
    EXPECT_FALSE (dangles (*schedule, *schedule));
    EXPECT_FALSE (dangles (*presetButton, *presetButton));
    EXPECT_EQ (presetButton->presetNameText, "Late");

    EXPECT_FALSE (dangles (*recallDial, *recallDial));
    ASSERT_TRUE (lobbyPage->XreplaceName ("Foyer"));
    EXPECT_EQ (pageButton->pageName, "Foyer") << "renamed past the page window, the button names no page";
    EXPECT_FALSE (dangles (*pageButton, *pageButton));

    // Deleted: the preset's holders dangle and are named by the compile; the page's buttons
    // are named by the deletion and open no page after it.
    presets->XremoveChild (presets->XgetProjectPreset (4));
    EXPECT_TRUE (dangles (*schedule, *schedule));
    EXPECT_TRUE (dangles (*presetButton, *presetButton));
    EXPECT_TRUE (presetButton->XisPresetGone());
    EXPECT_TRUE (dangles (*recallDial, *recallDial));
    EXPECT_FALSE (recallDial->XbindingStands (*recallDial->parameters[0]));
    EXPECT_EQ (references.XholdersOfPreset (4).size(), 3) << references.XholdersOfPreset (4).joinIntoString (" | ");
    EXPECT_TRUE (references.XholdersOfPreset (4).joinIntoString (" | ").contains ("Evening dial"));
    EXPECT_EQ (references.XgetNamedPresets(), (std::set<juce::uint16> { 4 }));

    juce::String message;
    auto status = QUELTO_RESULT_OK;
    ASSERT_TRUE (compileProject (*project, message, status));
    EXPECT_EQ (status, QUELTO_RESULT_WARNING);
    EXPECT_TRUE (message.contains ("Nightly")) << message;
    EXPECT_TRUE (message.contains ("Evening dial")) << message;

    // With the schedule and the preset button gone, the dial alone keeps the number from a
    // new preset.
    page->XremoveChild (presetButton);
    page->XclearUndoBuffer();
    scheduler->XremoveChild (schedule);
    EXPECT_EQ (references.XholdersOfPreset (4), juce::StringArray ({ XProjectReferences::XdescribeHolder (*recallDial) }));
    EXPECT_EQ (references.XgetNamedPresets(), (std::set<juce::uint16> { 4 }));

    EXPECT_TRUE (XProjectReferences::XholdersOfPage (*desk, "Foyer").joinIntoString ("").contains ("To the lobby"));
    desk->XremoveChild (lobbyPage);
    XProjectReferences::XunassignPage (*desk, "Foyer");
    EXPECT_TRUE (pageButton->pageName.isEmpty());
    EXPECT_FALSE (dangles (*pageButton, *pageButton));
}

TEST_F (XProjectReferencesTableTest, EveryRenameOfAPageTakesItsPageButtonsAlong)
{
    // Each way a page is renamed in the model, on a desk page and on a CAN panel of Hall: a
    // button on the page opens it, one deleted from the page (kept by its undo) did too.
    ASSERT_NE (hall->canController, nullptr);
    auto* canPanel = hall->canController->XcreateSpecificChild ("CAN_S4_xml", "Wall", 1);
    ASSERT_NE (canPanel, nullptr);
    ASSERT_EQ (canPanel->name, "Wall (ID:1)");

    auto lobby = XObjectFactory::XcreateOwned<XControlPanelContainer> (desk->XgetPanelPages().getFirst()->objectID, desk);
    lobby->XsetName ("Lobby");
    auto* lobbyPage = lobby.get();
    ASSERT_TRUE (desk->XaddChild (lobby.release()));

    const auto addOpener = [] (XBaseContainer& onPage, const juce::String& pageName) -> XDrawingPageButtonComponent*
    {
        auto made = XObjectFactory::XcreateOwned<XDrawingPageButtonComponent> (112016, onPage.XgetContainerObject());
        made->pageName = pageName;
        auto* placed = made.get();
        return onPage.XaddChild (made.release()) ? placed : nullptr;
    };

    struct Rename
    {
        const char* how;
        XControlPanelContainer* renamed;
        std::function<void()> apply;
        juce::String expected;
    };

    const std::vector<Rename> renames {
        { "the model's rename", lobbyPage, [&] { lobbyPage->XreplaceName ("Foyer"); }, "Foyer" },
        { "the property row", lobbyPage, [&] { juce::var value ("Hall"); lobbyPage->XupdatePropertyAttributes (1, value); }, "Hall" },
        { "a CAN panel's rename", canPanel, [&] { canPanel->XreplaceName ("Door"); }, "Door" },
        { "a CAN panel's new bus ID", canPanel, [&] { canPanel->XsetCANBusID (2); }, "Door (ID:2)" },
    };

    for (const auto& rename : renames)
    {
        SCOPED_TRACE (rename.how);
        auto* document = dynamic_cast<XBaseContainer*> (const_cast<XBaseObject*> (rename.renamed->parent));
        ASSERT_NE (document, nullptr);
        auto* onPage = dynamic_cast<XControlPanelContainer*> (document->children.getFirst());
        ASSERT_NE (onPage, nullptr);
        auto* opener = addOpener (*onPage, rename.renamed->name);
        auto* other = addOpener (*onPage, "Elsewhere");
        auto* deleted = addOpener (*onPage, rename.renamed->name);
        ASSERT_TRUE (opener != nullptr && other != nullptr && deleted != nullptr);
        onPage->XremoveChild (deleted);

        rename.apply();
        ASSERT_EQ (rename.renamed->name, rename.expected);
        EXPECT_EQ (opener->pageName, rename.expected) << "the button opens a page that is not there";
        EXPECT_EQ (other->pageName, "Elsewhere");

        onPage->XperformUndoAction();
        ASSERT_TRUE (onPage->children.contains (deleted));
        EXPECT_EQ (deleted->pageName, rename.expected) << "the deletion undone brings back a button to no page";
    }
}
