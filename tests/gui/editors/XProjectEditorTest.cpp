#include "gui/editors/DocumentEditorFixtures.h"

#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XPelorandDeviceDefinition.h"
#include "dialogs/setup/XDeviceCardConfigDialog.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "ids/XBrimcastelDeviceID.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "model/core/XObjectIDTable.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "model/project/XProjectPresets.h"
#include "model/project/XSystemComponent.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XProxyProcessorPool.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/units/PhysicalDeviceTestSupport.h"
#include "services/XLiteral.h"
#include "services/XMessageRows.h"
#include "support/TestMenus.h"

using namespace DocumentEditorFixtures;

namespace
{
    constexpr QueltoObjectID speakerID = 70001;       // a system component
    constexpr QueltoObjectID controllerID = 701012;   // a Varnel device without option cards
    constexpr QueltoObjectID pelorandDSPID = 700800;  // neither option cards nor templates
    constexpr QueltoObjectID wallControllerID = 701021;
    constexpr QueltoObjectID brimcastelDSPID = 701500;  // a web server of its own

    /** The first object of a class below a device, depth first (its documents and theirs). */
    template <typename T>
    T* firstOf (XBaseContainer& container)
    {
        for (auto* child : container.children)
        {
            if (auto* found = dynamic_cast<T*> (child))
                return found;

            if (auto* inner = dynamic_cast<XBaseContainer*> (child))
                if (auto* below = firstOf<T> (*inner))
                    return below;
        }

        return nullptr;
    }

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

TEST_F (XProjectEditorTest, ADeviceIsPastedAsANewDeviceWithItsOwnCopyOfItsDesignAndNoUnit)
{
    // Copied and pasted as the user does (select, Ctrl+C, Ctrl+V), into another project and
    // back into its own: a second device each time, with its own ID, name and design, mapped
    // to no unit, its presets in the project's list, its pages bound to itself.
    struct Case { QueltoObjectID id; bool design; };
    const Case cases[] = { { varnelDSPID, true }, { pelorandDSPID, true }, { brimcastelDSPID, true },
                           { controllerID, false }, { wallControllerID, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        editors.clear (true);
        project = make<XProjectContainer> (130001);
        editor = openProject();
        ASSERT_NE (editor, nullptr);

        // A device no copy includes, for a binding that must stay where it is.
        auto* bystander = dynamic_cast<XSizableComponent*> (dropDefinition (QUELTO_DRAG_DEVICE, controllerID, { 100, 100 }));
        auto* dropped = dropDefinition (QUELTO_DRAG_DEVICE, c.id, { 400, 300 });
        drainMessageQueue();
        XModalDialog::C_callbackListener.remove (editor);
        auto* original = dynamic_cast<XBaseDevice*> (dropped);
        auto* originalBlock = dynamic_cast<XSizableComponent*> (dropped);
        ASSERT_TRUE (bystander != nullptr && original != nullptr && originalBlock != nullptr);

        // The original is mapped (to a unit that is not present) and reached through its IP.
        original->mappedDeviceID = 0x001C2A0F0042;
        original->controlDeviceIP = "192.168.1.40";

        XDSPModuleComponent* module = nullptr;
        juce::int32 key = 0;
        juce::var value;
        XControlBaseComponent* ownBinding = nullptr;
        XControlBaseComponent* otherBinding = nullptr;

        if (c.design)
        {
            auto* schematic = firstOf<XSchematicContainer> (*original);
            ASSERT_NE (schematic, nullptr);
            auto made = XObjectFactory::XcreateOwned<XDSPModuleComponent> (gainModuleID, schematic);
            ASSERT_NE (made, nullptr);
            made->XreConstructIOPointsFromDefinition();
            made->x = 300;
            made->y = 200;
            module = made.get();
            ASSERT_TRUE (schematic->XaddChild (made.release()));
            ASSERT_NE (module->XgetCurrentValues(), nullptr);
            ASSERT_FALSE (module->XgetCurrentValues()->XgetValues().empty());
            key = module->XgetCurrentValues()->XgetValues().begin()->first;
            ASSERT_TRUE (module->XsetCurrentValueToPreset (7));
            project->XregenerateMissingPresetEntry();
            ASSERT_NE (project->XgetPresetContainer()->XgetProjectPreset (7), nullptr);
            module->XgetCurrentValues()->XgetValue (key, value);

            // The design runs at another rate than its first.
            if (schematic->supportedSamplingRates.size() > 1)
                schematic->samplingRate = schematic->supportedSamplingRates[1];

            // A page of the device's web server: one control bound to the device itself, one
            // to another device.
            if (auto* page = firstOf<XControlPanelWebContainer> (*original))
            {
                for (auto** control : { &ownBinding, &otherBinding })
                {
                    auto button = XObjectFactory::XcreateOwned<XControlButtonComponent> (112005, page);
                    ASSERT_NE (button, nullptr);
                    auto parameter = std::make_unique<XDSPQueltoParameterID>();
                    parameter->XsetDeviceProjectPermID (control == &ownBinding ? originalBlock->componentID : bystander->componentID);
                    parameter->XsetModulePermID (module->componentID);
                    button->bindingType = QUELTO_CONTROL_DSP;
                    ASSERT_TRUE (button->XaddDSPParameter (parameter.release()));
                    *control = button.get();
                    ASSERT_TRUE (page->XaddChild (button.release()));
                }
            }
        }

        editor->XguiComponentSingleSelectRequestHandler (editor->XgetChildComponent (originalBlock->componentID));
        editor->keyPressed (EditorFixtures::key ('c', EditorFixtures::command));

        // Into another project first, then into its own.
        auto other = make<XProjectContainer> (130001);
        auto otherEditorOwned = XBaseContainer::XcreateEditorObject (220000, other.get(), other.get());   // goes before its project
        auto* otherEditor = dynamic_cast<XProjectEditor*> (otherEditorOwned.get());
        ASSERT_NE (otherEditor, nullptr);
        otherEditor->setSize (other->containerWidth, other->containerHeight);

        for (auto* target : { other.get(), project.get() })
        {
            SCOPED_TRACE (target == project.get() ? "its own project" : "another project");
            auto* targetEditor = target == project.get() ? editor : otherEditor;
            boxes.requests.clear();
            const auto before = target->children.size();
            targetEditor->keyPressed (EditorFixtures::key ('v', EditorFixtures::command));
            drainMessageQueue();
            XModalDialog::C_callbackListener.remove (targetEditor);

            // A binding to a device not copied names, in another project, whatever holds its ID
            // there (here the copy itself): it is left on nothing, and the paste says so.
            const bool strayBinding = otherBinding != nullptr && target != project.get();

            if (strayBinding)
                EXPECT_EQ (boxes.messages().joinIntoString ("|"), XLiteral::XformatLiteral (XMessageRow::pastedBindingNamedToNothing,
                                                                                             { "On/OFF Red Button 2 (Name, Web Server Page Editor, GENERIC_BRIMCASTEL_DSP)" }));
            else
                EXPECT_TRUE (boxes.messages().isEmpty()) << boxes.messages().joinIntoString ("\n");

            ASSERT_EQ (target->children.size(), before + 1);

            auto* pasted = target->children.getLast();
            auto* copy = dynamic_cast<XBaseDevice*> (pasted);
            auto* copyBlock = dynamic_cast<XSizableComponent*> (pasted);
            ASSERT_TRUE (copy != nullptr && copyBlock != nullptr);
            EXPECT_NE (copy, original);
            EXPECT_EQ (pasted->objectID, c.id);

            // Its own ID and name in the project it went to.
            for (auto* child : target->children)
                if (child != pasted)
                {
                    EXPECT_NE (child->componentID, copyBlock->componentID);
                    EXPECT_NE (dynamic_cast<XNamedComponent*> (child)->name, dynamic_cast<XNamedComponent*> (pasted)->name);
                }

            // The unit stays with the original.
            EXPECT_EQ (copy->mappedDeviceID, 0);
            EXPECT_TRUE (copy->controlDeviceIP.isEmpty());
            EXPECT_EQ (original->mappedDeviceID, (juce::int64) 0x001C2A0F0042);
            EXPECT_EQ (original->controlDeviceIP, "192.168.1.40");

            if (! c.design)
                continue;

            // A design of its own, with the original's values and presets; the project the copy
            // went to lists the preset.
            auto* copiedSchematic = firstOf<XSchematicContainer> (*copy);
            ASSERT_NE (copiedSchematic, nullptr);
            EXPECT_NE (copiedSchematic, firstOf<XSchematicContainer> (*original));
            EXPECT_EQ (copiedSchematic->samplingRate, firstOf<XSchematicContainer> (*original)->samplingRate);
            EXPECT_EQ (copiedSchematic->maxMIPSPerCore, firstOf<XSchematicContainer> (*original)->maxMIPSPerCore);
            auto* copiedModule = dynamic_cast<XDSPModuleComponent*> (copiedSchematic->XgetChildComponent (module->componentID));
            ASSERT_NE (copiedModule, nullptr);
            ASSERT_NE (copiedModule, module);
            juce::var copiedValue;
            ASSERT_TRUE (copiedModule->XgetCurrentValues()->XgetValue (key, copiedValue));
            EXPECT_EQ (copiedValue, value);
            EXPECT_NE (copiedModule->XgetPreset (7), nullptr);
            EXPECT_NE (target->XgetPresetContainer()->XgetProjectPreset (7), nullptr) << "the copy's preset is not in the project's list";
            ASSERT_TRUE (copiedModule->XgetCurrentValues()->XsetValue (key, juce::var ("changed")));
            juce::var originalValue;
            module->XgetCurrentValues()->XgetValue (key, originalValue);
            EXPECT_EQ (originalValue, value);
            ASSERT_TRUE (copiedModule->XgetCurrentValues()->XsetValue (key, value));

            // The copy's pages drive the copy; a binding to a device that was not copied stays.
            if (ownBinding != nullptr)
            {
                auto* copiedPage = firstOf<XControlPanelWebContainer> (*copy);
                ASSERT_NE (copiedPage, nullptr);
                auto* copiedOwn = dynamic_cast<XControlBaseComponent*> (copiedPage->XgetChildComponent (ownBinding->componentID));
                auto* copiedOther = dynamic_cast<XControlBaseComponent*> (copiedPage->XgetChildComponent (otherBinding->componentID));
                ASSERT_TRUE (copiedOwn != nullptr && copiedOther != nullptr);
                EXPECT_EQ (copiedOwn->parameters[0]->XgetDeviceProjectPermID(), copyBlock->componentID);
                EXPECT_EQ (ownBinding->parameters[0]->XgetDeviceProjectPermID(), originalBlock->componentID);

                if (strayBinding)
                    EXPECT_EQ (target->XgetChildComponent (copiedOther->parameters[0]->XgetDeviceProjectPermID()), nullptr);
                else
                    EXPECT_EQ (copiedOther->parameters[0]->XgetDeviceProjectPermID(), bystander->componentID);
            }
        }

        editors.clear (true);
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
