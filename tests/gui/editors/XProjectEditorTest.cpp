#include "gui/editors/DocumentEditorFixtures.h"

#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XPelorandDeviceDefinition.h"
#include "dialogs/setup/XDeviceCardConfigDialog.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "ids/XBrimcastelDeviceID.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "model/core/XObjectIDTable.h"
#include "model/project/XSystemComponent.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/units/PhysicalDeviceTestSupport.h"
#include "support/TestMenus.h"

using namespace DocumentEditorFixtures;

namespace
{
    constexpr QueltoObjectID speakerID = 70001;       // a system component
    constexpr QueltoObjectID controllerID = 701012;   // a Varnel device without option cards
    constexpr QueltoObjectID pelorandDSPID = 700800;  // neither option cards nor templates
    constexpr QueltoObjectID wallControllerID = 701021;

    /** A DSP device that answers a preset recall as told and counts the calls. */
    class PresetAnsweringDevice : public XVarnelDSPDevice
    {
    public:
        PresetAnsweringDevice (bool answerToGive, juce::StringArray& callLog, const juce::String& deviceName)
            : answer (answerToGive), log (callLog), label (deviceName)
        {
            objectID = varnelDSPID;
        }

        bool XactivateDevicePreset (bool online, juce::uint16 preset, const juce::String& presetName) override
        {
            log.add (label + " " + juce::String ((int) online) + " " + juce::String (preset) + " " + presetName);
            return answer;
        }

        bool answer;
        juce::StringArray& log;
        juce::String label;
    };

    /** The live units follow the proxies of the three families' managers, as after an online
        start; the units go before the proxies they wrap. */
    struct FamilyUnits
    {
        FamilyUnits()
        {
            auto* units = XPhysicalDeviceManager::XgetInstance();
            units->XsetDeviceListSwitch (false);
            XPelorandDeviceProxyManager::XgetInstance().XgetRegistry().XaddAddListener (units);
            XVarnelDeviceProxyManager::XgetInstance().XgetRegistry().XaddAddListener (units);
            XBrimcastelDeviceProxyManager::XgetInstance().XgetRegistry().XaddAddListener (units);
        }

        ~FamilyUnits()
        {
            XPhysicalDeviceManager::XdeleteInstance();
            XPelorandDeviceProxyManager::XdeleteInstance();
            XVarnelDeviceProxyManager::XdeleteInstance();
            XBrimcastelDeviceProxyManager::XdeleteInstance();
            XProxyProcessorPool::XdeleteInstance();
            drainMessageQueue();
        }

        /** A unit of the model reports itself (offline, as from the remembered list) to the
            manager of the family whose proxy class the model's kind names; the unit made of it. */
        static XPhysicalDevice* report (juce::uint64 id, const juce::String& unitName, const juce::String& model, int familyProxyID)
        {
            auto fill = [&] (XDeviceID& record)
            {
                record.deviceID = id;
                record.deviceName = unitName;
                record.deviceModelName = model;
            };

            if (ShippedModels::isPelorandFamily (familyProxyID))
            {
                XPelorandDeviceID record;
                fill (record);
                XPelorandDeviceProxyManager::XgetInstance().XDeviceInfoReceived (id, &record, false);
            }
            else if (ShippedModels::isVarnelFamily (familyProxyID))
            {
                XVarnelDeviceID record;
                fill (record);
                XVarnelDeviceProxyManager::XgetInstance().XDeviceInfoReceived (id, &record, false, false);
            }
            else
            {
                XBrimcastelDeviceID record;
                fill (record);
                XBrimcastelDeviceProxyManager::XgetInstance().XDeviceInfoReceived (id, &record, false);
            }

            drainMessageQueue();
            return XPhysicalDeviceManager::XgetInstance()->XgetDevice (id);
        }
    };

    /** The proxy class of the kind of unit that reports the model: that of the card-based
        definition the model names, else that of the device's own definition. */
    int familyProxyOf (const juce::String& model, const XObjectDefinition* own)
    {
        auto modelRowOf = [] (const XObjectDefinition* definition) -> const XDeviceModelDefinition*
        {
            if (auto* card = dynamic_cast<const XVarnelDeviceDefinition*> (definition))
                return card->deviceModel;

            if (auto* console = dynamic_cast<const XPelorandDeviceDefinition*> (definition))
                return console->deviceModel;

            return nullptr;
        };

        auto* row = modelRowOf (dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (model)));

        if (row == nullptr)
            row = modelRowOf (own);

        return row != nullptr ? row->proxyObjectID : 0;
    }
}

class XProjectEditorTest : public DocumentEditorTest
{
protected:
    void SetUp() override
    {
        DocumentEditorTest::SetUp();
        editor = openProject();
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        drainMessageQueue();
        XModalDialog::C_callbackListener.remove (editor);
        DocumentEditorTest::TearDown();
        XDeviceCardConfigDialog::XdeleteInstance();
    }

    /** Drops a definition of a kind at a point; the new child, or null when none was added. */
    XBaseObject* dropDefinition (int kind, QueltoObjectID id, juce::Point<int> at)
    {
        const auto before = project->children.size();
        editor->itemDropped (drop (kind, XDefinitionLibraryManager::XgetDefinition ((juce::uint32) id), at));
        return project->children.size() == before + 1 ? project->children.getLast() : nullptr;
    }

    XProjectEditor* editor = nullptr;
    TestMessageBoxes boxes;
};

TEST_F (XProjectEditorTest, DropsAreSetUpOnTheGridAndOpenTheDialogTheirDeviceNeeds)
{
    struct Case
    {
        const char* name;
        int kind;
        QueltoObjectID id;
        bool added;
        const char* dialog;   // the title of the dialog it opens, or null
    };

    const Case cases[] = {
        { "card-configurable DSP device", QUELTO_DRAG_DEVICE, varnelDSPID, true, "Device Option Configuration" },
        { "Varnel device without cards or templates", QUELTO_DRAG_DEVICE, controllerID, true, nullptr },
        { "system component", QUELTO_DRAG_SYSTEM_COMPONENT, speakerID, true, nullptr },
        { "a device dragged as a system component", QUELTO_DRAG_SYSTEM_COMPONENT, varnelDSPID, false, nullptr },
        { "a system component dragged as a device", QUELTO_DRAG_DEVICE, speakerID, false, nullptr },
        { "a Pelorand DSP unit", QUELTO_DRAG_DEVICE, pelorandDSPID, true, nullptr },
        { "points: taken while hovering, dropped nowhere", QUELTO_DRAG_IO_POINTS, speakerID, false, nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        boxes.requests.clear();
        auto* definition = XDefinitionLibraryManager::XgetDefinition ((juce::uint32) c.id);
        ASSERT_NE (definition, nullptr);
        // The three kinds are taken while hovering, whatever they carry.
        EXPECT_TRUE (editor->isInterestedInDragSource (drop (c.kind, definition, {})));

        auto* added = dropDefinition (c.kind, c.id, { 1234, 567 });
        ASSERT_EQ (added != nullptr, c.added);

        if (added != nullptr)
        {
            auto* placed = dynamic_cast<XSizableComponent*> (added);
            EXPECT_EQ (juce::Point<int> (placed->x, placed->y), juce::Point<int> (1230, 560));
            EXPECT_EQ (dynamic_cast<XNamedComponent*> (added)->name, definition->name);
        }

        if (c.dialog == nullptr)
        {
            EXPECT_TRUE (boxes.requests.empty()) << boxes.requests.front().title;
            continue;
        }

        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::dialog);
        EXPECT_EQ (boxes.requests[0].title, c.dialog);
        EXPECT_EQ (boxes.requests[0].resultType, 2);
        EXPECT_EQ (XDeviceCardConfigDialog::C_configScreen->device, dynamic_cast<XVarnelDevice*> (added));

        // The end of the dialog reaches the editor once and takes it off the listener list.
        drainMessageQueue();
        int listed = 0;
        XModalDialog::C_callbackListener.call ([&] (XModalDialogResultListener& l) { listed += &l == editor ? 1 : 0; });
        EXPECT_EQ (listed, 0);
    }

    // Nothing is taken while the editor is read-only.
    editor->editingState = false;
    EXPECT_FALSE (editor->isInterestedInDragSource (drop (QUELTO_DRAG_DEVICE, XDefinitionLibraryManager::XgetDefinition (varnelDSPID), {})));
    EXPECT_EQ (dropDefinition (QUELTO_DRAG_DEVICE, varnelDSPID, { 100, 100 }), nullptr);
}

TEST_F (XProjectEditorTest, ADroppedDeviceGetsItsChildrenOnceAndAPastedOneKeepsItsOwn)
{
    auto* device = dynamic_cast<XVarnelDSPDevice*> (dropDefinition (QUELTO_DRAG_DEVICE, varnelDSPID, { 200, 200 }));
    ASSERT_NE (device, nullptr);
    ASSERT_NE (schematicOf (*device), nullptr);
    EXPECT_GT (static_cast<XBaseContainer*> (device)->children.size(), 0);

    // A copy arrives with its children (here an extra module in its schematic): it keeps them.
    auto copy = XObjectFactory::XcreateOwned<XVarnelDSPDevice> (varnelDSPID, project.get());
    ASSERT_NE (copy, nullptr);
    ASSERT_TRUE (static_cast<XBaseContainer*> (copy.get())->XcreateDefaultChild());
    auto* schematic = schematicOf (*copy);
    ASSERT_NE (schematic, nullptr);
    ASSERT_TRUE (schematic->XaddChild (XObjectFactory::XcreateOwned (gainModuleID, schematic).release()));
    const auto childCount = static_cast<XBaseContainer*> (copy.get())->children.size();
    const auto modules = countModules (*schematic, gainModuleID);

    auto* pasted = copy.get();
    ASSERT_TRUE (editor->XdropOrPasteComponentToContainer (copy.release()));
    EXPECT_EQ (static_cast<XBaseContainer*> (pasted)->children.size(), childCount);
    ASSERT_EQ (schematicOf (*pasted), schematic);
    EXPECT_EQ (countModules (*schematic, gainModuleID), modules);
}

TEST_F (XProjectEditorTest, ControllersPasteIntoTheProjectAndDSPDevicesAreRefused)
{
    // Copied and pasted as the user does (select, copy, paste): a controller and a wall
    // controller come back as a second device each; a DSP device is refused with the notice.
    struct Case { QueltoObjectID id; bool pasted; };
    const Case cases[] = { { controllerID, true }, { wallControllerID, true }, { varnelDSPID, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* original = dropDefinition (QUELTO_DRAG_DEVICE, c.id, { 400, 300 });
        ASSERT_NE (original, nullptr);
        boxes.requests.clear();
        const auto before = project->children.size();

        editor->XguiComponentSingleSelectRequestHandler (editor->XgetChildComponent (original->componentID));
        editor->XcopySelectedDataModelComponents();
        editor->XpasteSelectedDataModelComponents();

        if (! c.pasted)
        {
            EXPECT_EQ (project->children.size(), before);
            EXPECT_EQ (boxes.messages(), juce::StringArray ("Some components cannot be pasted into this container. Please try again."));
            continue;
        }

        ASSERT_EQ (project->children.size(), before + 1);
        auto* copy = dynamic_cast<XVarnelBaseDevice*> (project->children.getLast());
        ASSERT_NE (copy, nullptr);
        EXPECT_NE (copy, original);
        EXPECT_EQ (copy->objectID, c.id);
        EXPECT_NE (copy->componentID, original->componentID);
        EXPECT_EQ (static_cast<XBaseContainer*> (copy)->children.size(), static_cast<XBaseContainer*> (dynamic_cast<XVarnelBaseDevice*> (original))->children.size());
        EXPECT_TRUE (boxes.messages().isEmpty()) << boxes.messages().joinIntoString ("\n");
    }
}

TEST_F (XProjectEditorTest, ComponentsOverhangingThePageArePulledBackAndRefusalsAreNotKept)
{
    // The page fits itself to its content, so each case is placed against the page as it is.
    using Place = std::function<std::pair<juce::Rectangle<int>, juce::Point<int>> (int W, int H)>;
    const Place places[] = {
        [] (int W, int) { return std::make_pair (juce::Rectangle<int> (W - 55, 35, 60, 40), juce::Point<int> ((W - 60) / 10 * 10, 30)); },
        [] (int, int H) { return std::make_pair (juce::Rectangle<int> (45, H - 5, 60, 40), juce::Point<int> (40, (H - 40) / 10 * 10)); },
        [] (int, int) { return std::make_pair (juce::Rectangle<int> (45, 35, 60, 40), juce::Point<int> (45, 35)); },
    };

    for (auto& place : places)
    {
        const auto [at, expect] = place (project->containerWidth, project->containerHeight);
        auto component = XObjectFactory::XcreateOwned<XSizableComponent> (speakerID, project.get());
        ASSERT_NE (component, nullptr);
        component->x = at.getX();
        component->y = at.getY();
        component->width = at.getWidth();
        component->height = at.getHeight();
        auto* raw = component.get();
        ASSERT_TRUE (editor->XdropOrPasteComponentToContainer (component.release()));
        EXPECT_EQ (juce::Point<int> (raw->x, raw->y), expect) << at.toString();
    }

    // A project with no component ID left refuses the drop: nothing stays (ASan sees a leak),
    // and null is refused with its log line.
    for (int id = 1; id < 65535; ++id)
        project->usedIDs.set ((juce::int16) id, project.get());

    const auto before = project->children.size();
    EXPECT_EQ (dropDefinition (QUELTO_DRAG_SYSTEM_COMPONENT, speakerID, { 100, 100 }), nullptr);
    EXPECT_EQ (project->children.size(), before);
    EXPECT_FALSE (editor->XdropOrPasteComponentToContainer (nullptr));
}

TEST_F (XProjectEditorTest, APresetIsRecalledOnEveryDSPDeviceAndOneFailureFailsTheWhole)
{
    juce::StringArray calls;
    EXPECT_FALSE (XProjectEditor::XprojectActivatePreset (nullptr, false, 1, "A"));
    EXPECT_TRUE (XProjectEditor::XprojectActivatePreset (project.get(), true, 1, "A"));

    ASSERT_TRUE (project->XaddChild (XObjectFactory::XcreateOwned (speakerID, project.get()).release()));
    ASSERT_TRUE (project->XaddChild (new PresetAnsweringDevice (true, calls, "first")));
    ASSERT_TRUE (project->XaddChild (new PresetAnsweringDevice (false, calls, "second")));
    ASSERT_TRUE (project->XaddChild (new PresetAnsweringDevice (true, calls, "third")));

    EXPECT_FALSE (XProjectEditor::XprojectActivatePreset (project.get(), true, 7, "Evening"));
    EXPECT_EQ (calls, juce::StringArray ({ "first 1 7 Evening", "second 1 7 Evening", "third 1 7 Evening" }));
}

TEST_F (XProjectEditorTest, EveryChangeOfTheProjectMarksTheEditorAndIsPassedOn)
{
    struct Counter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } counter;

    editor->addChangeListener (&counter);
    editor->modified = false;
    project->sendSynchronousChangeMessage();
    EXPECT_TRUE (editor->modified);
    drainMessageQueue();
    EXPECT_GE (counter.count, 1);
    editor->removeChangeListener (&counter);

    // An editor that went no longer hears the project.
    editors.clear (true);
    project->sendSynchronousChangeMessage();
}

TEST_F (XProjectEditorTest, AnUndoneDropOrPasteLeavesTheSavedProjectByteForByte)
{
    ASSERT_NE (dropDefinition (QUELTO_DRAG_SYSTEM_COMPONENT, speakerID, { 300, 300 }), nullptr);
    const auto file = folder.child ("project.pjx");
    ASSERT_TRUE (project->XsaveProjectXML (file));
    juce::MemoryBlock before;
    file.loadFileAsData (before);

    auto gestures = std::vector<std::pair<const char*, std::function<void()>>> {
        { "drop", [&] { dropDefinition (QUELTO_DRAG_SYSTEM_COMPONENT, speakerID, { 700, 500 }); } },
        { "device drop", [&] { dropDefinition (QUELTO_DRAG_DEVICE, controllerID, { 900, 500 }); } },
        { "paste", [&]
          {
              editor->XguiComponentSingleSelectRequestHandler (editor->XgetChildComponent (project->children.getLast()->componentID));
              editor->XcopySelectedDataModelComponents();
              editor->XpasteSelectedDataModelComponents();
          } },
    };

    for (auto& [name, gesture] : gestures)
    {
        SCOPED_TRACE (name);
        gesture();
        editor->keyPressed (EditorFixtures::key ('z', EditorFixtures::command));
        ASSERT_TRUE (project->XsaveProjectXML (file));
        juce::MemoryBlock after;
        file.loadFileAsData (after);
        EXPECT_EQ (after, before);
    }
}

TEST_F (XProjectEditorTest, EveryMappableDeviceOfThePaletteAndOfOlderProjectsIsOfferedTheUnitsOfItsModel)
{
    FamilyUnits families;
    auto& palette = *XComponentSelectionPanel::XgetInstance()->selectionDisplay;
    palette.XsetSelectionTree (QUELTO_TREE_SYSTEM);

    // The card-based devices the palette offers that map to a unit of the maker, dropped from
    // their leaves (a Dante device is offered the Dante units of its channel counts instead).
    juce::Array<XObjectDefinition*> definitions;
    int at = 100;

    for (auto* leaf : palette.systemSearch)
    {
        auto* definition = static_cast<XObjectDefinition*> (leaf->payload);
        auto* card = dynamic_cast<XVarnelDeviceDefinition*> (definition);
        auto* row = card != nullptr ? XObjectIDTable::XfindRow ((QueltoObjectID) card->ID) : nullptr;

        if (leaf->dragKind != QUELTO_DRAG_DEVICE || card == nullptr || ! card->CONF_MAP || row == nullptr
            || juce::String (row->className) == "XDanteDevice")
            continue;

        const auto before = project->children.size();
        editor->itemDropped ({ leaf->getDragSourceDescription(), nullptr, { at, 200 } });
        ASSERT_EQ (project->children.size(), before + 1) << definition->name;
        definitions.add (definition);
        at += 300;
        drainMessageQueue();
    }

    // The palette offers each family's devices, the Pelorand DSP unit among them.
    EXPECT_GE (definitions.size(), 20);
    EXPECT_TRUE (std::any_of (definitions.begin(), definitions.end(), [] (auto* d) { return d->ID == 700800; }));

    // The console rows come from older project files.
    for (juce::uint32 id = 200000; id <= 200006; ++id)
    {
        auto* definition = XDefinitionLibraryManager::XgetDefinition (id);
        ASSERT_NE (definition, nullptr) << id;
        auto device = XObjectFactory::XcreateOwned<XSizableComponent> (id, project.get());
        ASSERT_NE (device, nullptr) << id;
        device->x = at;
        device->y = 600;
        ASSERT_TRUE (editor->XdropOrPasteComponentToContainer (device.get())) << id;
        device.release();
        definitions.add (definition);
        at += 300;
    }

    boxes.requests.clear();
    juce::uint64 unitID = 0x001C2A0F0001ull;

    auto offersItsUnit = [&] (XObjectDefinition& definition, XBaseObject& child)
    {
        auto* device = dynamic_cast<XBaseDevice*> (&child);
        ASSERT_NE (device, nullptr);
        ASSERT_EQ (child.objectID, (QueltoObjectID) definition.ID);
        ASSERT_TRUE (device->XisSupportConfigMapping());

        // The model names a card-based definition: the one a unit of it gets its proxy under,
        // and the one the device's schematic editor looks its rules up in.
        const auto model = device->XgetDevicePhysicalModelName();
        EXPECT_NE (dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (model)), nullptr) << model;

        const auto id = unitID++;
        const auto unitName = "Unit of " + juce::String (definition.ID);
        auto* unit = FamilyUnits::report (id, unitName, model, familyProxyOf (model, &definition));
        ASSERT_NE (unit, nullptr) << model;

        // The block offers the unit; choosing it maps the device.
        auto* block = dynamic_cast<XGUIComponent*> (editor->XgetChildComponent (child.componentID));
        ASSERT_NE (block, nullptr);
        juce::PopupMenu menu;
        ASSERT_TRUE (block->XpreparePopup (&menu));
        const auto lines = TestMenus::describe (menu);
        const int start = lines.indexOf ("[Map Physical Device ...");
        ASSERT_GE (start, 0) << lines.joinIntoString ("\n");
        int item = 0;

        for (int k = start + 1; k < lines.size() && lines[k] != "]"; ++k)
            if (lines[k].contains (unitName))
                item = lines[k].getIntValue();

        ASSERT_GT (item, 0) << lines.joinIntoString ("\n");
        block->XperformPopupAction (item);
        EXPECT_EQ (device->mappedDeviceID, (juce::int64) id);
        EXPECT_EQ (device->mappedUnit, unit);
    };

    const int first = project->children.size() - definitions.size();

    for (int i = 0; i < definitions.size(); ++i)
    {
        SCOPED_TRACE (definitions[i]->name.toStdString() + " " + juce::String (definitions[i]->ID).toStdString());
        offersItsUnit (*definitions[i], *project->children[first + i]);
    }

    EXPECT_EQ (countLog ("Unknown device model proxy object NOT created!"), 0);
}
