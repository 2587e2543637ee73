#include "gui/editors/DocumentEditorFixtures.h"

#include "dialogs/setup/XDeviceCardConfigDialog.h"
#include "model/project/XSystemComponent.h"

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
