#include "gui/editors/XControlDisplay.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/widgets/WidgetFixtures.h"
#include "gui/widgets/XGUIDrawingComponents.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XDrawingComponents.h"
#include "model/project/XProjectPresets.h"
#include "services/XLiteral.h"
#include "thirdparty/XLuaDriverContainer.h"

using namespace WidgetFixtures;

namespace
{
    /** A palette drag of a kind over its payload, dropped at a local position. */
    juce::DragAndDropTarget::SourceDetails paletteDrag (juce::int32 kind, void* payload, juce::Point<int> at)
    {
        return { juce::var (new XDragAndDropData (kind, payload)), nullptr, at };
    }

    /** Writes down what a run-time display passes on, one line per call. */
    class PageChangeRecorder : public XControlPanelPageChangeListener
    {
    public:
        explicit PageChangeRecorder (juce::String n, juce::StringArray& l) : name (std::move (n)), lines (l) {}

        void XpageChangeRequestHandler (const juce::String& page) override { lines.add (name + " page " + page); onCall(); }
        void XpageLogoutRequestHandler() override { lines.add (name + " page logout"); onCall(); }
        void XpanelLogoutRequestHandler() override { lines.add (name + " panel logout"); onCall(); }

        juce::String name;
        juce::StringArray& lines;
        std::function<void()> onCall = [] {};
    };
}

/** The control-panel editor and the run-time display on the device's page (its owner keeps
    Varnel-family controls off its panels) and on a Lua driver's page (which takes them). */
class XControlPanelEditorTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        editor.reset();
        page->XsetContainerSize (800, 600);
        panelEditor = openEditor (page);
    }

    void TearDown() override
    {
        panelEditor.reset();
        sourceEditor.reset();
        luaEditor.reset();
        display.reset();
        driver.reset();
        WidgetTest::TearDown();
    }

    static std::unique_ptr<XControlPanelEditor> openEditor (XControlPanelContainer* onPage)
    {
        auto made = std::make_unique<XControlPanelEditor> (onPage);
        made->setSize (onPage->containerWidth, onPage->containerHeight);
        made->XinstantiateContainerGUIComponent();
        return made;
    }

    /** The first page of a new Lua driver document, with its editor. */
    XControlPanelContainer* luaPage (int width = 800, int height = 600)
    {
        driver = XObjectFactory::XcreateOwned<XLuaDriverContainer> (130026, nullptr);
        EXPECT_TRUE (driver->XcreateDefaultChild());
        auto* made = dynamic_cast<XControlPanelContainer*> (driver->children.getFirst());
        made->XsetContainerSize (width, height);
        luaEditor = openEditor (made);
        return made;
    }

    template <typename View = XGUIControlComponent>
    static View* viewOn (XSelectableDisplay& canvas, XBaseObject* model)
    {
        return dynamic_cast<View*> (canvas.XgetChildComponent (model->componentID));
    }

    static juce::Point<int> positionOf (XBaseObject* element)
    {
        auto* sizable = dynamic_cast<XSizableComponent*> (element);
        return sizable != nullptr ? juce::Point<int> (sizable->x, sizable->y) : juce::Point<int> (-9999, -9999);
    }

    juce::StringArray warnings() const
    {
        juce::StringArray out;

        for (auto& request : boxes.requests)
            out.add (request.message);

        return out;
    }

    std::unique_ptr<XControlPanelEditor> panelEditor, sourceEditor, luaEditor;
    std::unique_ptr<XControlDisplay> display;
    std::unique_ptr<XLuaDriverContainer> driver;
    const juce::String item = "\n\n    - ";
};

TEST_F (XControlPanelEditorTest, ElementsArePlacedOnTheGridInsideThePage)
{
    // A palette drop: its point cut to the grid toward zero, the new element selected.
    auto* definition = dynamic_cast<XControlDefinition*> (XDefinitionLibraryManager::XgetDefinition (112000u));
    ASSERT_NE (definition, nullptr);
    panelEditor->itemDropped (paletteDrag (QUELTO_DRAG_CONTROL, definition, { 37, -4 }));
    ASSERT_EQ (page->children.size(), 1);
    EXPECT_EQ (positionOf (page->children[0]), juce::Point<int> (30, 0));
    EXPECT_EQ (panelEditor->selectedComponents.size(), 1);
    EXPECT_TRUE (warnings().isEmpty());

    // Placing: moved inside the 800 x 600 page and cut to the grid only when moved; an element
    // larger than the page goes negative.
    struct Case { int x, y, w, h; juce::Point<int> placed; } cases[] = {
        { 795, 10, 20, 20, { 780, 10 } },
        { 775, 15, 20, 20, { 775, 15 } },
        { 305, 595, 20, 20, { 300, 580 } },
        { 797, 597, 20, 20, { 780, 580 } },
        { 10, 10, 905, 20, { -100, 10 } },
    };

    for (auto& c : cases)
    {
        auto element = XObjectFactory::XcreateOwned<XSizableComponent> (112000, page);
        ASSERT_NE (element, nullptr);
        element->x = c.x, element->y = c.y, element->width = c.w, element->height = c.h;
        ASSERT_TRUE (panelEditor->XdropOrPasteComponentToContainer (element.get())) << c.x;
        EXPECT_EQ (positionOf (element.release()), c.placed) << c.x << "," << c.y;
    }

    clearLog();
    EXPECT_FALSE (panelEditor->XdropOrPasteComponentToContainer (nullptr));
    EXPECT_EQ (countLog ("XControlPanelEditor::XdropOrPasteComponentToContainer: Null object or container"), 1);
}

TEST_F (XControlPanelEditorTest, APageWithoutVarnelSupportRefusesOtherControlKindsWithAWarning)
{
    XControlDefinition projector;
    projector.ID = 112000;
    projector.name = "Projector Power";

    for (juce::int32 kind : { QUELTO_DRAG_3RD_PARTY_CONTROL, QUELTO_DRAG_GENERIC_CONTROL, QUELTO_DRAG_LUA_GENERIC_CONTROL })
    {
        boxes.requests.clear();
        panelEditor->itemDropped (paletteDrag (kind, &projector, { 100, 100 }));
        EXPECT_TRUE (page->children.isEmpty()) << kind;
        EXPECT_EQ (warnings(), juce::StringArray (XLiteral::XgetLiteral (226) + item + "Projector Power")) << kind;
    }

    // A control restricted to the family is refused too; kinds that are not asked for are
    // not taken at all.
    boxes.requests.clear();
    projector.varnelOnly = true;
    panelEditor->itemDropped (paletteDrag (QUELTO_DRAG_CONTROL, &projector, { 100, 100 }));
    EXPECT_TRUE (page->children.isEmpty());
    EXPECT_EQ (warnings().size(), 1);
    EXPECT_FALSE (panelEditor->isInterestedInDragSource (paletteDrag (QUELTO_DRAG_DSP_MODULE, &projector, {})));
    EXPECT_TRUE (panelEditor->isInterestedInDragSource (paletteDrag (QUELTO_DRAG_PRESET, &projector, {})));

    // A driver's page takes the 3rd-party control, bound to a new 3rd-party parameter.
    boxes.requests.clear();
    projector.varnelOnly = false;
    auto* lua = luaPage();
    luaEditor->itemDropped (paletteDrag (QUELTO_DRAG_3RD_PARTY_CONTROL, &projector, { 100, 100 }));
    ASSERT_EQ (lua->children.size(), 1);
    auto* control = dynamic_cast<XControlBaseComponent*> (lua->children[0]);
    ASSERT_NE (control, nullptr);
    EXPECT_EQ (control->bindingType, QUELTO_CONTROL_3RD_PARTY);
    ASSERT_EQ (control->XgetParameterCount(), 1);
    EXPECT_NE (dynamic_cast<XDSP3rdPartyParameterID*> (control->XgetFirstParameter()), nullptr);
    EXPECT_EQ (control->parameterKeys.size(), 1u);
    EXPECT_TRUE (warnings().isEmpty());
}

TEST_F (XControlPanelEditorTest, ViewsDraggedFromAnotherCanvasAreCopiedAndRefusalsListedOnce)
{
    auto* source = PanelFixtures::PanelTest::addPage (*device);
    source->XsetContainerSize (800, 600);
    sourceEditor = openEditor (source);

    XControlDefinition restricted[2];
    const juce::String names[] = { "Amp Mute", "Zone Gain" };
    const juce::Rectangle<int> bounds[] = { { 10, 10, 80, 60 }, { 110, 10, 80, 60 }, { 210, 40, 80, 60 } };
    juce::Array<XControlBaseComponent*> models;

    for (int i = 0; i < 3; ++i)
    {
        auto* control = addControl (112000, source);
        control->x = bounds[i].getX(), control->y = bounds[i].getY();
        control->width = bounds[i].getWidth(), control->height = bounds[i].getHeight();
        models.add (control);

        if (i < 2)
        {
            restricted[i].ID = 112000;
            restricted[i].name = names[i];
            restricted[i].varnelOnly = true;
            control->definition = &restricted[i];
        }
    }

    auto drag = [&] (juce::Point<int> at)
    {
        auto details = widgetDrag ({ viewOn (*sourceEditor, models[0]), viewOn (*sourceEditor, models[1]), viewOn (*sourceEditor, models[2]) });
        details.localPosition = at;
        return details;
    };

    // The device's page: the two restricted ones named in one warning, the third copied with
    // the whole group moved to the drop point; the dragged views are deselected.
    for (auto* model : models)
        sourceEditor->XguiComponentMultipleSelectRequestHandler (viewOn (*sourceEditor, model));

    panelEditor->itemDropped (drag ({ 100, 50 }));
    EXPECT_EQ (warnings(), juce::StringArray (XLiteral::XgetLiteral (226) + item + "Amp Mute\n" + item + "Zone Gain\n" + "\n" + XLiteral::XgetLiteral (227)));
    ASSERT_EQ (page->children.size(), 1);
    EXPECT_EQ (positionOf (page->children[0]), juce::Point<int> (300, 80));
    EXPECT_NE (page->children[0], models[2]);
    EXPECT_TRUE (sourceEditor->selectedComponents.isEmpty());
    EXPECT_EQ (source->children.size(), 3);

    // A page narrower than the group: the group starts at the grid-cut drop point, each
    // element then kept on the page by itself.
    boxes.requests.clear();
    auto* lua = luaPage (200, 600);
    luaEditor->itemDropped (drag ({ 37, -4 }));
    EXPECT_TRUE (warnings().isEmpty());
    ASSERT_EQ (lua->children.size(), 3);
    EXPECT_EQ (positionOf (lua->children[0]), juce::Point<int> (30, 0));
    EXPECT_EQ (positionOf (lua->children[1]), juce::Point<int> (120, 0));
    EXPECT_EQ (positionOf (lua->children[2]), juce::Point<int> (120, 30));

    // A Varnel-bound control among the dragged views: nothing is taken, one warning.
    boxes.requests.clear();
    auto varnel = PanelFixtures::PanelTest::parameter (PanelFixtures::testModuleName, 1, 1);
    varnel->XsetDSPType (QUELTO_DSP_VARNEL);
    models[2]->bindingType = QUELTO_CONTROL_DSP;
    ASSERT_TRUE (models[2]->XaddDSPParameter (varnel.release()));
    panelEditor->itemDropped (drag ({ 100, 50 }));
    EXPECT_EQ (warnings(), juce::StringArray (XLiteral::XgetLiteral (340)));
    EXPECT_EQ (page->children.size(), 1);
}

TEST_F (XControlPanelEditorTest, APresetDropBecomesAPresetButtonForEveryUnit)
{
    XProjectPreset preset;
    preset.presetID = 3;
    preset.name = "Evening";
    panelEditor->itemDropped (paletteDrag (QUELTO_DRAG_PRESET, &preset, { 54, 21 }));

    EXPECT_TRUE (warnings().isEmpty());
    ASSERT_EQ (page->children.size(), 1);
    auto* button = dynamic_cast<XControlPresetButtonComponent*> (page->children[0]);
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (positionOf (button), juce::Point<int> (50, 20));
    EXPECT_EQ (button->presetID, 3);
    EXPECT_EQ (button->presetNameText, "Evening");
    EXPECT_TRUE (button->toAllDevices);
    auto* parameter = dynamic_cast<XDSPQueltoParameterID*> (button->XgetFirstParameter());
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->XgetModuleDefinitionName(), "CPU____0");
    EXPECT_EQ (parameter->XgetDeviceProjectPermID(), 0);
    EXPECT_EQ (parameter->XgetModulePermID(), 1);
    EXPECT_EQ (parameter->XgetDSPModType(), 7);
    EXPECT_EQ (parameter->XgetDSPChannelID(), 255);
    EXPECT_EQ (parameter->XgetDSPParamID(), 0);
}

TEST_F (XControlPanelEditorTest, EditingSwitchesControlsBetweenDesignAndOperation)
{
    auto* control = addControl (112000);
    bindGain (*control, 1);
    auto* view = viewOn (*panelEditor, control);
    ASSERT_NE (view, nullptr);

    // Leaving editing puts the control in operation; device 0 binds it to the offline values
    // even with a device record passed.
    panelEditor->XsetEditingState (false);
    EXPECT_EQ (view->operatingMode, QUELTO_GUI_CONTROL_MODE);
    panelEditor->XsetDisplayAssociatedDevice (0, nullptr);
    EXPECT_EQ (control->dataValueMode, QUELTO_CONTROL_OFFLINE);

    // Editing again: design mode, bound to nothing, showing 0.
    control->dspValue = 55;
    panelEditor->XsetEditingState (true);
    EXPECT_EQ (view->operatingMode, QUELTO_GUI_DESIGN_MODE);
    EXPECT_EQ (control->attachedModule, nullptr);
    EXPECT_EQ ((int) control->dspValue, 0);
}

TEST_F (XControlPanelEditorTest, TheEmptyPageShowsAHintUntilItsFirstElement)
{
    auto greyPixels = [this]
    {
        auto image = panelEditor->createComponentSnapshot ({ 0, 0, 400, 60 });
        int count = 0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                count += image.getPixelAt (x, y).withAlpha (1.0f) == juce::Colours::grey ? 1 : 0;

        return count;
    };

    const int empty = greyPixels();
    EXPECT_GT (empty, 50);

    auto* control = addControl (112000);
    control->x = 600, control->y = 400;
    EXPECT_LT (greyPixels(), empty / 10);

    deleteChild (*page, control);
    EXPECT_EQ (greyPixels(), empty);
}

TEST_F (XControlPanelEditorTest, BackgroundColoursAndPicturesOfThePage)
{
    display = std::make_unique<XControlDisplay> (page);

    struct Case { const char* name; bool shown; juce::Colour colour; bool darkTile; } cases[] = {
        { "", false, {}, false },
        { "transparentBlack", false, {}, false },
        { "TransparentBlack", true, juce::Colours::transparentBlack, false },
        { "transparentwhite", true, juce::Colours::transparentBlack, false },
        { "TRANSPARENT", true, juce::Colours::transparentBlack, false },
        { "red", true, juce::Colours::red, true },
        { "no such colour", true, juce::Colours::transparentBlack, true },
    };

    for (auto& c : cases)
    {
        for (XSelectableDisplay* canvas : { static_cast<XSelectableDisplay*> (panelEditor.get()), static_cast<XSelectableDisplay*> (display.get()) })
        {
            canvas->XcontainerBackgroundChangedHandler (c.name, {});
            EXPECT_EQ (canvas->showBackgroundColour, c.shown) << c.name;

            if (c.shown)
                EXPECT_EQ (canvas->backgroundColour, c.colour) << c.name;
        }

        EXPECT_EQ (panelEditor->blackTileBackground, c.darkTile) << c.name;
    }

    // A picture: the editor holds it at its own size, the display at the page's design size;
    // no colour under it, the dark tile in the editor. An empty name takes it away.
    page->backgroundImageName = "back.png";
    page->backgroundImageData = pngOf (40, 30, juce::Colours::blue);
    page->imageReloadPending = false;
    panelEditor->XcontainerBackgroundChangedHandler ("red", {});
    display->XcontainerBackgroundChangedHandler ("red", {});
    EXPECT_EQ (juce::Point<int> (panelEditor->backgroundImageWidth, panelEditor->backgroundImageHeight), juce::Point<int> (40, 30));
    EXPECT_EQ (juce::Point<int> (display->backgroundImageWidth, display->backgroundImageHeight), juce::Point<int> (800, 600));
    EXPECT_FALSE (panelEditor->showBackgroundColour);
    EXPECT_FALSE (display->showBackgroundColour);
    EXPECT_TRUE (panelEditor->blackTileBackground);

    // Painted (resampled, so a shade of the picture's blue): the whole picture stretched over
    // the editor; the display shows at a zoom the part of the design-sized picture under the clip.
    display->setSize (400, 300);
    const auto zoomed = display->createComponentSnapshot ({ 100, 100, 10, 10 }).getPixelAt (5, 5);
    EXPECT_TRUE (zoomed.getBlue() > 128 && zoomed.getRed() == 0 && zoomed.getGreen() == 0) << zoomed.toDisplayString (true);
    const auto stretched = panelEditor->createComponentSnapshot ({ 700, 500, 10, 10 }).getPixelAt (5, 5);
    EXPECT_TRUE (stretched.getBlue() > 128 && stretched.getRed() == 0 && stretched.getGreen() == 0) << stretched.toDisplayString (true);

    // Bytes that do not decode leave no picture; an empty name clears the picture and its size.
    page->backgroundImageName.clear();
    panelEditor->XcontainerBackgroundChangedHandler ("", {});
    display->XcontainerBackgroundChangedHandler ("", {});
    EXPECT_FALSE (panelEditor->backgroundImage.isValid());
    EXPECT_EQ (panelEditor->backgroundImageWidth + panelEditor->backgroundImageHeight, 0);
    EXPECT_EQ (display->backgroundImageWidth + display->backgroundImageHeight, 0);
}

TEST_F (XControlPanelEditorTest, TheDisplayRunsThePageAndPassesOnItsButtons)
{
    auto* dial = addControl (112000);
    dial->periodicBroadcast = true;
    auto* button = addControl<XDrawingPageButtonComponent> (112016);
    ASSERT_NE (button, nullptr);

    display = std::make_unique<XControlDisplay> (page);
    display->setSize (800, 600);
    display->XinstantiateContainerGUIComponent();
    auto* buttonView = viewOn<XGUIDrawingPageButtonComponent> (*display, button);
    auto* dialView = viewOn (*display, dial);
    ASSERT_NE (buttonView, nullptr);
    ASSERT_NE (dialView, nullptr);

    // Every view in operation; the display listens to its page button once.
    EXPECT_EQ (dialView->operatingMode, QUELTO_GUI_CONTROL_MODE);
    EXPECT_EQ (display->guiOperatingMode, QUELTO_GUI_CONTROL_MODE);
    display->XsetGUIContainerMode (QUELTO_GUI_DESIGN_MODE);
    EXPECT_EQ (display->guiOperatingMode, QUELTO_GUI_CONTROL_MODE);
    EXPECT_EQ (buttonView->pageButtonListeners.size(), 1);

    // Presses reach the hosting panels, the last registered first, even when one leaves
    // during its call.
    juce::StringArray lines;
    PageChangeRecorder first ("first", lines), second ("second", lines);
    second.onCall = [&] { display->pageChangeListeners.removeAllInstancesOf (&second); };
    display->pageChangeListeners.add (&first);
    display->pageChangeListeners.add (&second);
    display->XpageButtonPressedHandler ("Lobby");
    display->XpageLogoutPressedHandler();
    display->XpanelLogoutPressedHandler();
    EXPECT_EQ (lines, juce::StringArray ({ "second page Lobby", "first page Lobby", "first page logout", "first panel logout" }));

    // Subscriptions follow (shown and online), touching the controls only on a change; a
    // control not in operation (the editor's, in design) is left alone.
    panelEditor->XcheckEditorVarnelSubscriptionState (true, true);
    EXPECT_FALSE (dial->subscribed);
    display->XcheckControlDisplayVarnelSubscriptionState (true, true);
    EXPECT_TRUE (dial->subscribed);
    dial->subscribed = false;
    display->XcheckControlDisplayVarnelSubscriptionState (true, true);
    EXPECT_FALSE (dial->subscribed);
    display->XcheckControlDisplayVarnelSubscriptionState (false, true);
    dial->subscribed = true;
    display->XcheckControlDisplayVarnelSubscriptionState (true, false);
    EXPECT_TRUE (dial->subscribed);
}
