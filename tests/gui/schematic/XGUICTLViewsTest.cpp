#include "model/logic/LogicFixtures.h"

#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/XGUICTLIO.h"
#include "gui/schematic/XGUICTLModuleComponent.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"
#include "ids/XDSPQueltoParameterID.h"
#include "support/TestImages.h"

/** An editor that records the requests the block boxes send it and says whether a block's
    editor is open. */
class CTLViewRecordingEditor : public XBaseEditor
{
public:
    using XBaseEditor::XBaseEditor;

    void XguiComponentDeleteRequestHandler() override { requests.add ("delete"); }
    void XguiComponentCopyRequestHandler() override   { requests.add ("copy"); }
    void XguiComponentDoubleClickRequestHandler (XBaseObject*) override { requests.add ("open editor"); }
    void XguiComponentCheckChildEditorOpenedHandler (XBaseObject*, bool& opened) override { opened = opened || editorOpen; }

    juce::StringArray requests;
    bool editorOpen = false;
};

namespace CTLBlockIDs
{
    constexpr QueltoObjectID logicIO = 800000, numericIO = 800001, binaryIO = 800006, andGate = 800100, notGate = 800102,
                             logicFeedback = 800600;
}

class XGUICTLViewsTest : public LogicFixtures::LogicTest
{
protected:
    void SetUp() override
    {
        LogicFixtures::LogicTest::SetUp();
        XGUIConstant::XinitializeConstant();
    }

    void TearDown() override
    {
        editor.reset();
        XMouseMoveEventFilter::XdeleteInstance();
        LogicFixtures::LogicTest::TearDown();
        XGUIConstant::XreleaseConstant();
    }

    XCTLCompilableComponent* placeAt (QueltoObjectID id, int x, int y, int w = 100, int h = 50)
    {
        auto* b = place (id);

        if (b != nullptr)
        {
            b->x = x;
            b->y = y;
            b->width = w;
            b->height = h;
        }

        return b;
    }

    void openEditor()
    {
        schematic->containerWidth = 2000;
        schematic->containerHeight = 1500;
        editor = std::make_unique<CTLViewRecordingEditor> (schematic.get());
        editor->setSize (2000, 1500);
        editor->XinstantiateContainerGUIComponent();
    }

    template <typename View = XGUICTLModuleComponent>
    View* viewOf (XBaseObject* model) { return dynamic_cast<View*> (editor->XgetChildComponent (model->componentID)); }

    static juce::StringArray popupOf (XGUICTLModuleComponent& view)
    {
        juce::PopupMenu menu;
        EXPECT_TRUE (view.XpreparePopup (&menu));
        juce::StringArray lines;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            lines.add (item.isSeparator ? juce::String ("-") : juce::String (item.itemID) + " " + item.text + (item.isEnabled ? "" : " (off)"));
        }

        return lines;
    }

    static juce::Image paintPin (XGUIIO& pin)
    {
        return TestImages::paintInto (pin.width, pin.height, [&pin] (juce::Graphics& g) { pin.paint (g); });
    }

    std::unique_ptr<CTLViewRecordingEditor> editor;
};

TEST_F (XGUICTLViewsTest, BlockBoxesTakeTheirSizeLimitsAndColourFromTheirModel)
{
    using namespace CTLBlockIDs;
    using C = XGUIConstant;
    auto* gate = placeAt (andGate, 100, 100, 40, 20);
    auto* io = placeAt (numericIO, 400, 100, 40, 20);
    auto* feedback = placeAt (logicFeedback, 700, 100);
    ASSERT_NE (feedback, nullptr);
    openEditor();

    auto* gateView = viewOf (gate);
    auto* ioView = viewOf<XGUICTLIOModuleComponent> (io);
    auto* feedbackView = viewOf<XGUICTLFeedbackModuleComponent> (feedback);
    ASSERT_NE (gateView, nullptr);
    ASSERT_NE (ioView, nullptr);
    ASSERT_NE (feedbackView, nullptr);

    // A block is at least 100 x 50 and at most 300 x 400; an I/O block at least 120 x 100.
    EXPECT_GE (gateView->width, 100);
    EXPECT_GE (gateView->height, 50);
    EXPECT_EQ (gateView->maximumWidth, 300);
    EXPECT_EQ (gateView->maximumHeight, 400);
    EXPECT_GE (ioView->width, 120);
    EXPECT_GE (ioView->height, 100);
    EXPECT_EQ (gateView->ioPointNameColour, juce::Colour (juce::Colours::white));

    // The fill by model class, chosen at paint: grey, green, lilac with the grey bar.
    const auto fillOf = [] (XGUICTLModuleComponent& v) { return TestImages::paintedImageOf (v).getPixelAt (v.width - 5, v.height - 3); };
    EXPECT_EQ (fillOf (*gateView), C::C_ctlModuleDefaultBaseColour);
    TestImages::paintedImageOf (*ioView);
    EXPECT_EQ (ioView->baseColour, C::C_controlAllowDropColour);
    EXPECT_EQ (fillOf (*feedbackView), C::C_ctlModuleInputOutputBaseColour);
    EXPECT_EQ (TestImages::paintedImageOf (*feedbackView).getPixelAt (feedbackView->width / 2, feedbackView->height - 6),
               juce::Colour (juce::Colours::grey));

    // No model or a model of another kind leaves the colour alone.
    EXPECT_EQ (XGUICTLModuleComponent::XgetBlockColour (nullptr, juce::Colours::pink), juce::Colour (juce::Colours::pink));
}

TEST_F (XGUICTLViewsTest, AnIOBlockShowsItsKindAndTheParameterItBridges)
{
    using namespace CTLBlockIDs;
    struct Case { QueltoObjectID id; const char* title; };

    for (auto [id, title] : { Case { logicIO, "Logic" }, Case { numericIO, "Numeric" }, Case { binaryIO, "Binary" } })
    {
        auto* io = placeAt (id, 100 + 200 * (int) (id % 10), 100);
        ASSERT_NE (io, nullptr) << id;
        auto view = std::unique_ptr<XGUICTLIOModuleComponent> (dynamic_cast<XGUICTLIOModuleComponent*> (
            XBaseObject::XcreateObject (500005, nullptr, io)));
        ASSERT_NE (view, nullptr);
        EXPECT_EQ (view->XgetTitle(), title);
        EXPECT_EQ (view->XgetCaption(), "");
    }

    auto* io = placeAt (numericIO, 100, 400, 120, 100);
    XDSPQueltoParameterID parameter;
    parameter.XsetParameterDescriptionName ("Zone 3 gain");
    ASSERT_TRUE (io->XaddDSPParameter (&parameter));
    openEditor();
    auto* view = viewOf<XGUICTLIOModuleComponent> (io);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->XgetCaption(), "Zone 3 gain");

    // The title in white and the caption in light grey are drawn into the box.
    const auto image = TestImages::paintedImageOf (*view);
    EXPECT_TRUE (TestImages::hasColour (image, juce::Colours::white, { 0, 20, view->width, 15 }));
    EXPECT_TRUE (TestImages::hasColour (image, juce::Colours::lightgrey, { 0, 36, view->width, view->height - 36 }));

    // A box of another model has no title.
    auto gateView = std::unique_ptr<XGUICTLIOModuleComponent> (dynamic_cast<XGUICTLIOModuleComponent*> (
        XBaseObject::XcreateObject (500005, nullptr, placeAt (andGate, 700, 400))));
    ASSERT_NE (gateView, nullptr);
    EXPECT_EQ (gateView->XgetTitle(), "");
}

TEST_F (XGUICTLViewsTest, ThePopupCopiesAndDeletesInEditModeOnlyAndAShapeEditReopensAnOpenEditor)
{
    using namespace CTLBlockIDs;
    auto* gate = placeAt (andGate, 100, 100);
    auto* io = placeAt (logicIO, 400, 100, 120, 100);
    openEditor();
    auto* gateView = viewOf (gate);
    auto* ioView = viewOf (io);

    gateView->XsetGUIOperatingMode (QUELTO_GUI_DESIGN_MODE, true);
    ioView->XsetGUIOperatingMode (QUELTO_GUI_DESIGN_MODE, true);
    EXPECT_EQ (popupOf (*gateView), (juce::StringArray { "41 Copy", "40 Delete" }));
    EXPECT_EQ (popupOf (*ioView), (juce::StringArray { "41 Copy (off)", "40 Delete" }));

    gateView->XsetGUIOperatingMode (QUELTO_GUI_DESIGN_MODE, false);
    EXPECT_TRUE (popupOf (*gateView).isEmpty());

    gateView->XperformPopupAction (XGUICTLModuleComponent::C_copyItem);
    gateView->XperformPopupAction (XGUICTLModuleComponent::C_deleteItem);
    gateView->XperformPopupAction (XGUICTLModuleComponent::C_moveToTopItem);
    EXPECT_EQ (editor->requests, (juce::StringArray { "copy", "delete" }));
    editor->requests.clear();

    // A changed input count reopens the block's editor only while it is open; a refused edit
    // answers false.
    juce::var three (3);
    ASSERT_TRUE (gateView->XupdatePropertyAttributes (XGUICTLModuleComponent::C_inputCountProperty, three));
    EXPECT_TRUE (editor->requests.isEmpty());
    editor->editorOpen = true;
    juce::var four (4);
    ASSERT_TRUE (gateView->XupdatePropertyAttributes (XGUICTLModuleComponent::C_inputCountProperty, four));
    EXPECT_EQ (editor->requests, (juce::StringArray { "open editor" }));

    juce::var tooMany (500);
    EXPECT_FALSE (gateView->XupdatePropertyAttributes (XGUICTLModuleComponent::C_inputCountProperty, tooMany));
    XGUICTLModuleComponent orphan (nullptr);
    EXPECT_FALSE (orphan.XupdatePropertyAttributes (XGUICTLModuleComponent::C_inputCountProperty, four));
}

TEST_F (XGUICTLViewsTest, PinsAndLinksLookAsTheirSignalType)
{
    using namespace CTLBlockIDs;
    using C = XGUIConstant;
    auto* gate = placeAt (andGate, 100, 100);
    auto* inverter = placeAt (notGate, 500, 100);
    openEditor();

    auto* output = dynamic_cast<XGUICTLLogicIO*> (viewOf (gate)->outputPoints[0]);
    auto* input = dynamic_cast<XGUICTLLogicIO*> (viewOf (inverter)->inputPoints[0]);
    ASSERT_NE (output, nullptr);
    ASSERT_NE (input, nullptr);
    EXPECT_EQ (output->width, 15);
    EXPECT_EQ (output->height, 10);

    // Colour by precedence: drop highlight, selection, connection, plain; the shape is the
    // logic output triangle (the pixel left of it stays clear).
    const auto shapeColour = [&] (XGUIIO& pin)
    {
        const auto bounds = C::C_logicOutputPath->getBounds().toNearestInt();
        return paintPin (pin).getPixelAt (bounds.getCentreX(), bounds.getCentreY());
    };

    // The translucent plain colour comes back from the image within rounding.
    const auto plain = shapeColour (*output);
    EXPECT_EQ (plain.getAlpha(), C::C_ctlIOColour.getAlpha());
    EXPECT_NEAR (plain.getRed(), C::C_ctlIOColour.getRed(), 3);
    EXPECT_NEAR (plain.getGreen(), C::C_ctlIOColour.getGreen(), 3);
    EXPECT_NEAR (plain.getBlue(), C::C_ctlIOColour.getBlue(), 3);
    output->selectState = true;
    EXPECT_EQ (shapeColour (*output), C::C_highlightedIOColour);
    output->dropHighlight = true;
    EXPECT_EQ (shapeColour (*output), C::C_allowDropIOColour);
    output->dropHighlight = output->selectState = false;

    // Points of one type connect; the link is the logic link in the control-logic link colour.
    auto* model = gate->outputPoints[0]->XcreateNewOutputLink (gate->componentID, 0, inverter->componentID, 0);
    ASSERT_NE (model, nullptr);
    ASSERT_EQ (output->outputLinks.size(), 1);
    auto* link = dynamic_cast<XGUICTLLogicLink*> (output->outputLinks[0]);
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (shapeColour (*output), C::C_localIOConnectedColour);

    const auto style = [link] { return juce::String::toHexString ((int) link->getStrokeFill().colour.getARGB()) + " " + juce::String (link->getStrokeType().getStrokeThickness()); };
    EXPECT_EQ (style(), "ff00008b 1");

    for (int i = 0; i < link->cornerCount; ++i)
        link->cornerSelected[i] = true;

    link->XsetSelectState (true);
    EXPECT_EQ (style(), "ffffa500 4");
    link->XshowLinkLoop (true);
    EXPECT_EQ (style(), "ffff0000 4");
    link->XshowLinkLoop (false);
    EXPECT_EQ (style(), "ff00008b 1");
    link->XsetSelectState (false);
    EXPECT_EQ (style(), "ff00008b 1");

    // A pin without a signal type, or without a model, is the red rectangle.
    XGUICTLIO untyped (nullptr);
    EXPECT_EQ (paintPin (untyped).getPixelAt (7, 5), juce::Colour (juce::Colours::red));
    XGUICTLNumericIO orphan (nullptr);
    EXPECT_EQ (paintPin (orphan).getPixelAt (7, 5), juce::Colour (juce::Colours::red));
}
