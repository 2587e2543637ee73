#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/XGUICardConnectivityComponent.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIDragableComponent.h"
#include "gui/schematic/SchematicFixtures.h"

#include <typeinfo>

namespace CardViewFixtures
{
    /** A device block as the device views lay theirs out. */
    class TestCardView : public XGUICardConnectivityComponent
    {
    public:
        explicit TestCardView (XComponent* model) : XGUICardConnectivityComponent (model)
        {
            leastWidth = minimumWidth = 200;
            leastHeight = minimumHeight = 60;
            namedViewPaintStyle = 1;
        }
    };

    /** A panel element that counts what reaches its control hooks. */
    class TestElementView : public XGUIDragableComponent
    {
    public:
        explicit TestElementView (XComponent* model) : XGUIDragableComponent (model) {}

        void xcontrolMouseDown (const juce::MouseEvent&) override { hooks.add ("down"); }
        void xcontrolMouseUp (const juce::MouseEvent&) override { hooks.add ("up"); }
        void xcontrolMouseDoubleClick (const juce::MouseEvent&) override { hooks.add ("double"); }
        void xcontrolMosueDrag (const juce::MouseEvent&) override { hooks.add ("drag"); }
        void xeditMouseDoubleClick (const juce::MouseEvent&) override { hooks.add ("edit double"); }

        juce::StringArray hooks;
    };

    /** An editor that notes the views whose double click asked it to open their editor. */
    class DoubleClickRecordingEditor : public XBaseEditor
    {
    public:
        using XBaseEditor::XBaseEditor;

        void XguiComponentDoubleClickRequestHandler (XBaseObject* view) override { opened.add (view); }

        juce::Array<XBaseObject*> opened;
    };

    template <typename View>
    XObjectFactory::XCreator viewCreator()
    {
        return [] (const void* data) -> XBaseObject* { return new View (dynamic_cast<XComponent*> (static_cast<XBaseObject*> (const_cast<void*> (data)))); };
    }
}

class XGUICardAndDragableViewsTest : public ModelFixtures::ModelTest
{
protected:
    void SetUp() override
    {
        ModelFixtures::ModelTest::SetUp();
        XGUIConstant::XinitializeConstant();
        views.replace ("XVarnelDSPDeviceGUIComponent", CardViewFixtures::viewCreator<CardViewFixtures::TestCardView>());
        views.replace ("XGUIControlDialComponent", CardViewFixtures::viewCreator<CardViewFixtures::TestElementView>());
        document.containerWidth = 3000;
        document.containerHeight = 2000;
        editor = std::make_unique<CardViewFixtures::DoubleClickRecordingEditor> (&document);
        editor->setSize (3000, 2000);
    }

    void TearDown() override
    {
        editor.reset();
        document.XclearContainer();
        XMouseMoveEventFilter::XdeleteInstance();
        XGUIConstant::XreleaseConstant();
        ModelFixtures::ModelTest::TearDown();
    }

    ModelFixtures::TestDevice* addDevice (const juce::StringArray& slots)
    {
        auto* device = dynamic_cast<ModelFixtures::TestDevice*> (XBaseObject::XcreateObject (ModelFixtures::deviceID, &document, nullptr));

        for (int s = 0; s < slots.size(); ++s)
            device->slotCardNames[s] = slots[s];

        device->xreGenerateIOOptionCardObject();
        device->XreConstructIOPointsFromDefinition();
        device->x = 100;
        device->y = 100;
        device->width = 200;
        device->height = 300;
        document.XaddChild (device);
        return device;
    }

    /** A panel element of 80 x 40 at (x, 100). */
    XSizableComponent* addElement (int x)
    {
        auto* control = dynamic_cast<XSizableComponent*> (XBaseObject::XcreateObject (ModelFixtures::controlID, &document, nullptr));
        control->x = x;
        control->y = 100;
        control->width = 80;
        control->height = 40;
        document.XaddChild (control);
        return control;
    }

    template <typename View>
    View* viewOf (XBaseObject* model) { return dynamic_cast<View*> (editor->XgetChildComponent (model->componentID)); }

    ModelFixtures::ScopedFixtureClasses fixtureClasses;
    SchematicFixtures::ScopedRegistrations views;
    ModelFixtures::TestDocument document;
    std::unique_ptr<CardViewFixtures::DoubleClickRecordingEditor> editor;
};

TEST_F (XGUICardAndDragableViewsTest, SlotLabelsSeparatorsAndCardChecks)
{
    auto* device = addDevice ({ "ANALOG_8IN", "ANALOG_4OUT" });
    auto* view = viewOf<CardViewFixtures::TestCardView> (device);
    ASSERT_NE (view, nullptr);
    const int T = view->firstPointOffsetY, C = view->width / 2;

    // The master card's four inputs have no slot; slot 1 follows with eight inputs.
    ASSERT_EQ (view->inputSlotLabels.size(), 1);
    auto* s1 = view->inputSlotLabels[0];
    EXPECT_EQ (s1->getText(), "S1");
    EXPECT_EQ (s1->getBounds(), juce::Rectangle<int> (C - 29, T + 40, 28, 79));
    EXPECT_EQ (s1->getTooltip(), "Option Card Slot 1: ");
    bool clicks = true, childClicks = true;
    s1->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    ASSERT_EQ (view->outputSlotLabels.size(), 1);
    EXPECT_EQ (view->outputSlotLabels[0]->getText(), "S2");
    EXPECT_EQ (view->outputSlotLabels[0]->getX(), C + 1);
    EXPECT_TRUE (view->outputSlotLabels[0]->getTooltip().startsWith ("Option Card Slot 2 - "));
    EXPECT_EQ (view->ioPointNameColour, juce::Colours::black);

    // A separator above and below the run.
    juce::Image image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
    {
        juce::Graphics g (image);
        view->paint (g);
    }
    EXPECT_NE (image.getPixelAt (30, T + 40), image.getPixelAt (30, T + 45));
    EXPECT_NE (image.getPixelAt (30, T + 120), image.getPixelAt (30, T + 125));

    // Moving hides the labels and the pins.
    view->XstartMoveResize();
    EXPECT_FALSE (s1->isVisible());
    EXPECT_FALSE (view->inputPoints[0]->isVisible());
    view->XendMoveResize();
    EXPECT_TRUE (s1->isVisible());

    // A third analog card would pass the device's limit: the warning, and the edit is refused.
    auto* full = addDevice ({ "ANALOG_8IN", "ANALOG_8IN" });
    auto* fullView = viewOf<CardViewFixtures::TestCardView> (full);
    EXPECT_EQ (fullView->inputSlotLabels.size(), 2);
    juce::var eightIn ("8 Analog In");
    EXPECT_FALSE (fullView->XupdatePropertyAttributes (116, eightIn));
    ASSERT_FALSE (boxes.requests.empty());
    EXPECT_EQ (boxes.requests.back().kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (boxes.requests.back().message, "The number of analog input channels is limited to a maximum of 16.");
    EXPECT_TRUE (full->slotCardNames[2].isEmpty());

    // Other properties go straight to the model.
    juce::var name ("Rack A");
    EXPECT_TRUE (view->XupdatePropertyAttributes (1, name));
    EXPECT_EQ (device->name, "Rack A");
}

TEST_F (XGUICardAndDragableViewsTest, PanelElementsAreOperatedInControlModeAndEditedInDesignMode)
{
    auto* control = addElement (100);
    auto* element = viewOf<CardViewFixtures::TestElementView> (control);
    ASSERT_NE (element, nullptr);

    const juce::Point<float> at (10.0f, 10.0f);
    auto event = [&] (juce::ModifierKeys mods, juce::Point<float> where = { 10.0f, 10.0f })
    {
        return SchematicFixtures::mouseEvent (*element, where, mods, at);
    };

    // Design mode: a sizable view (selection and a move).
    element->mouseDown (event (SchematicFixtures::leftButton));
    EXPECT_TRUE (element->selectState);
    EXPECT_EQ (editor->moveState, 1);
    element->mouseUp (event (SchematicFixtures::leftButton));
    EXPECT_EQ (editor->moveState, 0);
    EXPECT_TRUE (element->hooks.isEmpty());

    // Control mode: plain gestures reach the element; Ctrl or Command selects.
    editor->xdeSelectAll();
    editor->XsetGUIContainerMode (QUELTO_GUI_CONTROL_MODE);
    element->mouseDown (event (SchematicFixtures::leftButton));
    element->mouseDrag (event (SchematicFixtures::leftButton, { 30.0f, 10.0f }));
    element->mouseUp (event (SchematicFixtures::leftButton));
    element->mouseDoubleClick (event (SchematicFixtures::leftButton));
    EXPECT_EQ (element->hooks, (juce::StringArray { "down", "drag", "up", "double" }));
    EXPECT_FALSE (element->selectState);

    element->mouseDown (event (SchematicFixtures::leftWithCommand));
    EXPECT_TRUE (element->selectState);
    element->mouseDoubleClick (event (SchematicFixtures::leftWithCommand));
    EXPECT_EQ (element->hooks.size(), 4);   // reached the canvas, not the element

    // A right press on the selected element goes to its menu, not to the element.
    element->mouseDown (event (SchematicFixtures::rightButton));
    EXPECT_EQ (element->hooks.size(), 4);

    // A drag of the selection: one at a time, and the shared list never keeps a deleted view.
    XGUIDragableComponent::C_draggingComponent = true;
    element->xstartDraggingComponent();
    EXPECT_TRUE (XGUIDragableComponent::C_draggingComponents.isEmpty());
    XGUIDragableComponent::C_draggingComponent = false;
    XGUIDragableComponent::C_draggingComponents.add (element);
    document.XremoveChild (control);
    EXPECT_TRUE (XGUIDragableComponent::C_draggingComponents.isEmpty());
}

TEST_F (XGUICardAndDragableViewsTest, OnlyALeftDoubleClickOpensABlocksOrAnElementsEditor)
{
    auto* device = addDevice ({});
    auto* control = addElement (400);
    juce::Array<XGUISizableComponent*> views { viewOf<CardViewFixtures::TestCardView> (device), viewOf<CardViewFixtures::TestElementView> (control) };
    ASSERT_FALSE (views.contains (nullptr));

    // The framework hands a double click the buttons of its second press.
    const std::pair<juce::ModifierKeys, bool> clicks[] = {
        { SchematicFixtures::leftButton, true },
        { SchematicFixtures::rightButton, false },
        { juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier), false },
        { juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::ctrlModifier), false },
    };

    for (auto* view : views)
    {
        for (auto [mods, opens] : clicks)
        {
            editor->opened.clear();
            view->mouseDoubleClick (SchematicFixtures::mouseEvent (*view, { 10.0f, 10.0f }, mods, { 10.0f, 10.0f }));
            EXPECT_EQ (editor->opened, opens ? juce::Array<XBaseObject*> { view } : juce::Array<XBaseObject*>())
                << typeid (*view).name() << " with buttons " << mods.getRawFlags();
        }
    }
}
