/*
 * Checks how an editor panel opens, places, reuses, closes and removes the child windows it shows
 * for containers. Requests go in through the panel's public calls, and the results are read back
 * from its child maps, its open count, the containers' editing attributes, the log and a recording
 * listener. The cases run from one window to nested panels, where selection and mode go down and
 * clicks go up. The last case maps two devices to units and checks which one the control logic
 * editor works with. Containers are handed over as plain pointers, so a panel has to go before
 * what it shows.
 */
#include "gui/panels/TitledPanelFixtures.h"

#include "model/dsp/XControlSchematicContainer.h"
#include "model/project/XProjectSchedules.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

using namespace TitledPanelFixtures;

// Gives each test a fresh top-level panel of 800 by 700 with a hosted editor, and owns the
// containers the tests open in it. The listener hears what the top-level panel reports, including
// what nested panels pass up to it.
class XEditorPanelTest : public TitledPanelTest
{
protected:
    void SetUp() override
    {
        TitledPanelTest::SetUp();
        // The log level is static and outlives the test, so TearDown sets it back to XLOG_INFO.
        XLogger::C_CurrentLogLevel = XLOG_DEBUG;
        panel = topLevel<XEditorPanel> (0, 800, 700);
        // The hosted editor is needed before a request is made: a panel without one turns
        // container requests down, as the refused requests test shows.
        panel->XsetEditor (new XBaseEditor (project.get()));
        panel->XaddPanelListener (&listener);
    }

    // Undoes SetUp from the inside out: the panel leaves its host, is destroyed, then its
    // containers go, and the base fixture comes last. The null check lets this run when no panel
    // was made.
    void TearDown() override
    {
        if (panel != nullptr)
            host.removeChildComponent (panel.get());

        // The children's editors and attributes point into the containers, so the panel has to go
        // first. Left to the destructor, the members would go in reverse order and the containers
        // would be deleted before the panel.
        panel.reset();
        containers.clear();
        XLogger::C_CurrentLogLevel = XLOG_INFO;
        TitledPanelTest::TearDown();
    }

    // Makes a container that stays valid until TearDown, so its reference may be kept while others
    // are added. The default place (170, 70) gives a window at (200, 100) at zoom 1. Panel type 0
    // opens a window; type 7 is refused.
    SizedContainer& container (int width, int height, int panelType, juce::Point<int> at = { 170, 70 }, const juce::String& name = "Zone")
    {
        auto* made = containers.add (new SizedContainer (width, height, panelType));
        made->x = at.x;
        made->y = at.y;
        made->name = name;
        return *made;
    }

    // Finds a direct child by kind and component ID together, or gives nullptr when the key is
    // absent. Deeper panels are not searched: for those, pass the child that opened them as the
    // parent.
    XEditorPanel* childOf (XEditorPanel& parent, int componentID, QueltoContainerComponentType kind = QUELTO_CONTAINER_COMPONENT_SELF)
    {
        const auto key = XEditorPanel::XchildKey (kind, (juce::uint16) componentID);
        return parent.childEditorPanels.contains (key) ? parent.childEditorPanels[key] : nullptr;
    }

    std::unique_ptr<XEditorPanel> panel;
    juce::OwnedArray<SizedContainer> containers;
    RecordingPanelListener listener;
};

TEST_F (XEditorPanelTest, AFirstOpeningStoresItsPlaceFromTheContainerTheZoomAndTheTitleBar)
{
    // The size is limited but not zoomed: 600 by 900 is stored as 400 by 400, and 200 by 150 as
    // 220 by 150 at either zoom. For zoom 0.5, R is (200, 100), so X is 100 and Y is 15 + 85 * 0.5
    // = 57.5, stored as 57.
    struct Case
    {
        int width, height;
        double zoom;
        juce::Point<int> at;
        juce::Rectangle<int> stored;
    };

    // R = the container's place + 30; X = R.x * zoom, Y = 15 + (R.y - 15) * zoom.
    const Case cases[] = {
        { 600, 900, 1.0, { 170, 70 }, { 200, 100, 400, 400 } },
        { 200, 150, 1.0, { 170, 70 }, { 200, 100, 220, 150 } },
        { 200, 150, 0.5, { 170, 70 }, { 100, 57, 220, 150 } },
    };

    // A new ID for each case, since a key already in use would not be a first opening.
    int id = 1;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (id);
        // The zoom has to be set before the request, because the place is worked out while the
        // window opens.
        panel->XgetTitleBar()->XsetSliderScale (c.zoom);
        auto& zone = container (c.width, c.height, 0, c.at);
        panel->XeditContainerRequest ((juce::uint16) id, QUELTO_CONTAINER_COMPONENT_SELF, &zone, 0);

        auto* attributes = zone.XgetEditingAttributes();
        ASSERT_NE (attributes, nullptr);
        EXPECT_EQ (attributes->objectID, 231001u);
        EXPECT_EQ (juce::Rectangle<int> (attributes->x, attributes->y, attributes->width, attributes->height), c.stored);

        auto* child = childOf (*panel, id);
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getParentComponent(), panel.get());
        EXPECT_EQ (child->normalBounds, c.stored);
        // The same object, not a copy: the child works on the attributes kept in the container.
        EXPECT_EQ (child->editingAttributes, attributes);
        EXPECT_EQ (child->XgetPanelName(), "Zone");
        EXPECT_TRUE (child->isVisible());
        EXPECT_NE (child->XgetEditor(), nullptr);
        EXPECT_EQ (child->XgetEditor()->modelContainer, &zone);
        ++id;
    }

    EXPECT_EQ (panel->openChildCount, 3);
}

TEST_F (XEditorPanelTest, OpeningAgainShowsTheSamePanelAndClosingHidesIt)
{
    auto& zone = container (300, 200, 0);
    panel->XeditContainerRequest (4, QUELTO_CONTAINER_COMPONENT_SELF, &zone, 0);
    auto* child = childOf (*panel, 4);
    ASSERT_NE (child, nullptr);

    child->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_CLOSE);
    // The close need not take effect within the call, so messages are pumped until the child is
    // hidden.
    ASSERT_TRUE (pumpUntil ([&] { return child->hidden; }));
    EXPECT_EQ (panel->openChildCount, 0);
    EXPECT_TRUE (listener.events.isEmpty()) << "a child's close reaches only its parent";

    panel->XeditContainerRequest (4, QUELTO_CONTAINER_COMPONENT_SELF, &zone, 0);
    panel->XeditContainerRequest (4, QUELTO_CONTAINER_COMPONENT_SELF, &zone, 0);
    EXPECT_EQ (childOf (*panel, 4), child);
    // The container was asked once, at the first opening. Showing the window again reuses what is
    // there.
    EXPECT_EQ (zone.requests, 1);
    EXPECT_FALSE (child->hidden);
    // The count follows requests, not windows: the close took it from 1 to 0, and two requests for
    // the one window make it 2.
    EXPECT_EQ (panel->openChildCount, 2);

    // The held container of the same component is a panel of its own.
    auto& held = container (300, 200, 0, { 10, 10 }, "Web");
    // Same component ID, other kind: the kind is part of the key, so the two windows live side by
    // side.
    panel->XeditContainerRequest (4, QUELTO_CONTAINER_COMPONENT_HELD, &held, 0);
    ASSERT_NE (childOf (*panel, 4, QUELTO_CONTAINER_COMPONENT_HELD), nullptr);
    EXPECT_NE (childOf (*panel, 4, QUELTO_CONTAINER_COMPONENT_HELD), child);

    // The component goes: both panels go; a second removal finds none and says so.
    panel->XeditComponentRemoveRequest (4);
    EXPECT_EQ (panel->childEditorPanels.size(), 0);
    // The map of containers has to be emptied along with the map of panels, or a later request
    // would be compared with a container that is gone.
    EXPECT_EQ (panel->childEditorContainers.size(), 0);
    EXPECT_EQ (countLog ("component editing panel not found"), 0);
    panel->XeditComponentRemoveRequest (4);
    EXPECT_EQ (countLog ("XEditorPanel::XeditComponentRemoveRequest: component editing panel not found. ID:4"), 1);
}

// A window belongs to its container: another container asking under the key gets a window of
// its own, and a container's removal closes its window under whatever key it opened.
TEST_F (XEditorPanelTest, AWindowBelongsToItsContainerNotToItsKey)
{
    auto& first = container (300, 200, 0, { 10, 10 }, "Controller");
    panel->XeditContainerRequest (4, QUELTO_CONTAINER_COMPONENT_HELD, &first, 0);
    // A SafePointer turns null when its component is deleted. Comparing plain addresses would
    // prove nothing, since a new window may be given the old one's memory.
    const juce::Component::SafePointer<juce::Component> firstWindow (childOf (*panel, 4, QUELTO_CONTAINER_COMPONENT_HELD));
    ASSERT_NE (firstWindow.getComponent(), nullptr);

    auto& second = container (300, 200, 0, { 10, 10 }, "Bus");
    panel->XeditContainerRequest (4, QUELTO_CONTAINER_COMPONENT_HELD, &second, 0);
    auto* secondWindow = childOf (*panel, 4, QUELTO_CONTAINER_COMPONENT_HELD);
    ASSERT_NE (secondWindow, nullptr);
    EXPECT_EQ (firstWindow.getComponent(), nullptr) << "the first container's window stayed";
    EXPECT_EQ (secondWindow->XgetEditor()->modelContainer, &second);
    EXPECT_EQ (secondWindow->XgetPanelName(), "Bus");

    // The second container removed as component 9 (opened under component 4's key): its
    // window goes, nothing else.
    auto& own = container (300, 200, 0);
    panel->XeditContainerRequest (9, QUELTO_CONTAINER_COMPONENT_SELF, &own, 0);
    // No window was opened under ID 12, so only the container pointer can lead to the one to
    // close. Window 9 staying open shows that the match is exact.
    panel->XdestroyContainerEditorRequest (12, &second);
    EXPECT_EQ (childOf (*panel, 4, QUELTO_CONTAINER_COMPONENT_HELD), nullptr);
    EXPECT_NE (childOf (*panel, 9), nullptr);
}

TEST_F (XEditorPanelTest, RefusedRequestsOpenNothingAndAreLogged)
{
    auto& invalid = container (300, 200, 7);
    panel->XeditContainerRequest (5, QUELTO_CONTAINER_COMPONENT_SELF, &invalid, 0);
    EXPECT_EQ (childOf (*panel, 5), nullptr);
    EXPECT_EQ (countLog ("XEditorPanel::XcreateChildEditorPanel: Invalid panelType"), 1);
    // The attributes are attached before the panel type is checked, so a refused request still
    // leaves them in the container.
    EXPECT_NE (invalid.XgetEditingAttributes(), nullptr) << "the new attributes stay attached";

    panel->XeditContainerRequest (6, QUELTO_CONTAINER_COMPONENT_SELF, nullptr, 0);
    EXPECT_EQ (countLog ("XEditorPanel::XeditContainerRequest: Cannot edit child container component."), 1);

    // Without a hosted editor nothing is asked of the container.
    XEditorPanel bare (nullptr, 0);
    auto& zone = container (300, 200, 0);
    bare.XeditContainerRequest (7, QUELTO_CONTAINER_COMPONENT_SELF, &zone, 0);
    // The editor check comes before the container is touched, so its request count stays at 0.
    EXPECT_EQ (zone.requests, 0);
    EXPECT_EQ (panel->openChildCount, 0);

    // Mute and unmute: nothing on a top-level panel, logged on a child.
    panel->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_MUTE);
    EXPECT_EQ (countLog ("Unexpected title bar button ID"), 0);
    panel->XeditContainerRequest (8, QUELTO_CONTAINER_COMPONENT_SELF, &zone, 0);
    childOf (*panel, 8)->XtitleButtonActionHandler (QUELTO_TITLE_BUTTON_UNMUTE);
    EXPECT_EQ (countLog ("XEditorPanel::XtitleButtonActionHandler: Unexpected title bar button ID:7"), 1);
}

TEST_F (XEditorPanelTest, SelectionPresetsAndModesTravelThroughTheNestedPanels)
{
    auto& outer = container (600, 500, 0, { 10, 10 }, "Outer");
    panel->XeditContainerRequest (1, QUELTO_CONTAINER_COMPONENT_SELF, &outer, 0);
    auto* first = childOf (*panel, 1);
    ASSERT_NE (first, nullptr);

    auto& inner = container (200, 100, 0, { 0, 0 }, "Inner");
    // Asked of the first child, not the top panel, so the inner window is nested two levels deep.
    first->XeditContainerRequest (2, QUELTO_CONTAINER_COMPONENT_SELF, &inner, 0);
    auto* second = childOf (*first, 2);
    ASSERT_NE (second, nullptr);

    // A click in the inner editor is passed up unchanged; the answer selects only it.
    second->XdisplaySelectedRequest (&inner);
    second->XdisplayPresetModifiedRequest (12);
    // Both events start at the inner panel and pass through the outer one to the top panel's
    // listener, in the order they were made. A close, by contrast, stops at the parent.
    EXPECT_EQ (listener.events, (juce::StringArray { "selected Inner", "preset 12" }));

    panel->XsetPanelSelected (second);
    EXPECT_FALSE (panel->selected);
    EXPECT_FALSE (first->selected);
    EXPECT_TRUE (second->selected);

    // Online mode reaches every level; a device's own unit is taken for its panel.
    auto device = make<XVarnelDSPDevice> (DocumentEditorFixtures::varnelDSPID, project.get());
    ASSERT_NE (device, nullptr);
    ASSERT_TRUE (static_cast<XBaseContainer*> (device.get())->XcreateDefaultChild());
    // Set before the opening, because the child takes over the device's unit when it is made.
    device->mappedDeviceID = 77;
    panel->XeditContainerRequest (3, QUELTO_CONTAINER_COMPONENT_SELF, device.get(), 0);
    auto* devicePanel = childOf (*panel, 3);
    ASSERT_NE (devicePanel, nullptr);
    EXPECT_NE (dynamic_cast<XSchematicEditor*> (devicePanel->XgetEditor()), nullptr);
    EXPECT_EQ (devicePanel->mappedDeviceID, 77);

    // Unit 5 is passed in to show where it does not go: the device's panel keeps its own 77, and
    // the plain container's panel stays at 0.
    panel->XsetPanelOperatingMode (1, 5, nullptr);
    EXPECT_EQ (first->operatingMode, 1);
    EXPECT_EQ (second->operatingMode, 1);
    EXPECT_EQ (devicePanel->operatingMode, 1);
    EXPECT_EQ (devicePanel->mappedDeviceID, 77);
    EXPECT_EQ (first->mappedDeviceID, 0);
    EXPECT_FALSE (first->XgetEditor()->editingState);
    EXPECT_TRUE (devicePanel->XgetTitleBar()->buttonShown[QUELTO_TITLE_BUTTON_RESOURCE]);
    EXPECT_EQ (second->XgetTitleBar()->backgroundColour, juce::Colour (0xFFD06060u));

    panel->XsetPanelOperatingMode (0, 0, nullptr);
    EXPECT_TRUE (second->XgetEditor()->editingState);
    EXPECT_FALSE (devicePanel->XgetTitleBar()->buttonShown[QUELTO_TITLE_BUTTON_RESOURCE]);

    // The device's panel goes before the device.
    panel->XdestroyContainerEditorRequest (3, nullptr);
    EXPECT_EQ (childOf (*panel, 3), nullptr);
}

TEST_F (XEditorPanelTest, AMovedChildMarksItsDocumentAndDragsScrollTheEditor)
{
    auto device = make<XVarnelDSPDevice> (DocumentEditorFixtures::varnelDSPID, project.get());
    ASSERT_TRUE (static_cast<XBaseContainer*> (device.get())->XcreateDefaultChild());
    auto* raw = device.get();
    // The project takes ownership here; the raw pointer stays usable for the rest of the test.
    ASSERT_TRUE (project->XaddChild (device.release()));

    // Saved: nothing on the way up is marked.
    project->modified = false;
    raw->modified = false;

    // With the flags of the device's parts cleared too, a mark found later can only come from the
    // drag.
    for (auto* part : static_cast<XBaseContainer*> (raw)->children)
        if (auto* component = dynamic_cast<XComponent*> (part))
            component->modified = false;

    panel->XeditContainerRequest (raw->componentID, QUELTO_CONTAINER_COMPONENT_SELF, raw, 0);
    auto* child = childOf (*panel, raw->componentID);
    ASSERT_NE (child, nullptr);
    // Opening stores a place in the device, yet that alone does not mark the project.
    EXPECT_FALSE (project->modified);

    child->XtitleDragStartHandler();
    child->XtitleDragEventHandler (40, 40);
    child->XtitleDragEndHandler();
    EXPECT_TRUE (project->modified) << "the schematic's change reaches the project";

    // Auto-scroll: 20 pixels toward the edge the drag is near, never beyond the content.
    auto& view = *panel->scrollWindow;
    // The content is made larger than the view, so that there is room to scroll both ways.
    panel->XeditorResized (3000, 2000);
    EXPECT_EQ (panel->contentComponent->getWidth(), 3000);
    view.setViewPosition (100, 100);
    // Positions are in content coordinates: with the view at (100, 100), the point (110, 110) lies
    // 10 pixels inside its top left corner, so the view moves back by 20 to (80, 80).
    panel->XeditorDragAndDropMousePosition (110, 110);
    EXPECT_EQ (view.getViewPosition(), juce::Point<int> (80, 80));
    // Five pixels inside the right and bottom edges of the view now at (80, 80), which moves it
    // forward by 20.
    panel->XeditorDragAndDropMousePosition (80 + view.getViewWidth() - 5, 80 + view.getViewHeight() - 5);
    EXPECT_EQ (view.getViewPosition(), juce::Point<int> (100, 100));
    view.setViewPosition (0, 0);
    // Near the top left edge again, but a step of 20 would go below zero, so the view stays at the
    // origin.
    panel->XeditorDragAndDropMousePosition (5, 5);
    EXPECT_EQ (view.getViewPosition(), juce::Point<int> (0, 0));
}

TEST_F (XEditorPanelTest, TheControlLogicEditorWorksWithTheUnitOfTheDeviceThatHostsTheControlLogic)
{
    // The first Varnel DSP device gives its controller option up; the second then takes it and
    // hosts the control logic. Each is mapped to a unit of its own.
    auto* other = placeDevice<XVarnelDSPDevice> (*project, DocumentEditorFixtures::varnelDSPID, "Other");
    ASSERT_NE (other, nullptr);
    // This has to happen before the second device is placed, so that the option is free for it to
    // take.
    other->controllerOption = false;
    auto* host = placeDevice<XVarnelDSPDevice> (*project, DocumentEditorFixtures::varnelDSPID, "Host");
    ASSERT_NE (host, nullptr);
    ASSERT_TRUE (host->controllerOption);
    // The units have to exist before the devices are mapped to them. Their differing IDs tell
    // which device the editor follows.
    addUnit<XVarnelDSPPhysicalDevice> (0x51);
    addUnit<XVarnelDSPPhysicalDevice> (0x52);
    ASSERT_TRUE (other->XmapPhysicalDevice (0x51));
    ASSERT_TRUE (host->XmapPhysicalDevice (0x52));
    EXPECT_EQ (project->XgetProjectOptionComponentDevice (1), host);
    EXPECT_EQ (project->XgetProjectOptionComponentDevice (0), host);

    // Opened online, the editor takes the host's unit and its control parameter.
    auto* logic = project->XgetControlSchematic();
    // The unit passed is 0, so the 0x52 found below can only come from the host. The mode is set
    // first to show that a window opened later takes it over.
    panel->XsetPanelOperatingMode (QUELTO_GUI_CONTROL_MODE, 0, nullptr);
    panel->XeditContainerRequest (XBaseEditor::C_controlSchematicComponentID, QUELTO_CONTAINER_COMPONENT_SELF, logic, 0);
    auto* logicPanel = childOf (*panel, XBaseEditor::C_controlSchematicComponentID);
    ASSERT_NE (logicPanel, nullptr);
    EXPECT_EQ (logicPanel->XgetPanelName(), "Project Controller Editor");
    EXPECT_EQ (logicPanel->operatingMode, QUELTO_GUI_CONTROL_MODE);
    EXPECT_EQ (logicPanel->mappedDeviceID, 0x52);
    EXPECT_EQ (logicPanel->genericParameter, host->XgetGenericControlDeviceParameter());

    // Every mode change gives it the same unit, without a parameter.
    for (const auto mode : { QUELTO_GUI_DESIGN_MODE, QUELTO_GUI_CONTROL_MODE })
    {
        panel->XsetPanelOperatingMode (mode, 0, nullptr);
        EXPECT_EQ (logicPanel->operatingMode, mode);
        EXPECT_EQ (logicPanel->mappedDeviceID, 0x52);
        // The parameter handed over at the opening is replaced by the null passed with the mode
        // change, while the unit is looked up from the host again.
        EXPECT_EQ (logicPanel->genericParameter, nullptr);
    }

    // Without a host the control logic acts on no unit.
    host->controllerOption = false;
    EXPECT_EQ (project->XgetProjectOptionComponentDevice (1), nullptr);
    // The open editor is given its unit anew with each mode change, so this call is what takes
    // 0x52 away.
    panel->XsetPanelOperatingMode (QUELTO_GUI_CONTROL_MODE, 0, nullptr);
    EXPECT_EQ (logicPanel->mappedDeviceID, 0);
    panel->XdestroyContainerEditorRequest (XBaseEditor::C_controlSchematicComponentID, nullptr);
}
