#include "WidgetFixtures.h"

#include "gui/widgets/XGUIDrawingComponents.h"
#include "model/panels/XDrawingComponents.h"
#include "resources/XResourceLibrary.h"
#include "services/XLabelText.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

namespace
{
    class XGUIDrawingComponentsTest : public WidgetFixtures::WidgetTest
    {
    protected:
        /** A drawing of the object ID on the page with its view placed on the editor. */
        template <typename Model, typename View>
        View* drawing (QueltoObjectID id, int w, int h, const std::function<void (Model&)>& prepare = {})
        {
            auto* element = addControl<Model> (id);

            if (prepare)
                prepare (*element);

            return place<View> (element, 10, 10, w, h);
        }

    };
}

TEST_F (XGUIDrawingComponentsTest, OutlinedShapesAreHitNearTheirOutlineOnly)
{
    // Ellipse 200 x 100, thickness 1: the top of the ring hits, the centre misses; filled, both
    // and the corner hit.
    auto* ellipse = drawing<XDrawingEllipseComponent, XGUIDrawingEllipseComponent> (112104, 200, 100);
    ASSERT_NE (ellipse, nullptr);
    EXPECT_TRUE (ellipse->hitTest (100, 2));
    EXPECT_FALSE (ellipse->hitTest (100, 50));
    ellipse->fillArea = true;
    EXPECT_TRUE (ellipse->hitTest (100, 50));
    EXPECT_TRUE (ellipse->hitTest (1, 1));

    // Rectangle 100 x 60, thickness 2: the band of 5 pixels hits, the inside misses.
    auto* rectangle = drawing<XDrawingRectangleComponent, XGUIDrawingRectangleComponent> (112102, 100, 60,
                                                                                          [] (XDrawingRectangleComponent& r) { r.lineThickness = 2; });
    for (auto [px, py, hit] : { std::tuple { 5, 30, true }, { 6, 30, false }, { 95, 30, true }, { 94, 30, false }, { 50, 5, true },
                                { 50, 55, true }, { 50, 30, false } })
        EXPECT_EQ (rectangle->hitTest (px, py), hit) << px << "," << py;

    // Line type 1 in 60 x 20: 6 < y < 14.
    auto* line = drawing<XDrawingLineComponent, XGUIDrawingLineComponent> (112103, 60, 20);
    EXPECT_FALSE (line->hitTest (30, 6));
    EXPECT_TRUE (line->hitTest (30, 7));
    EXPECT_TRUE (line->hitTest (59, 13));
    EXPECT_FALSE (line->hitTest (0, 14));

    // Selected: everything hits; in operation nothing does.
    rectangle->XsetSelectState (true);
    EXPECT_TRUE (rectangle->hitTest (50, 30));
    rectangle->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, false);
    EXPECT_FALSE (rectangle->hitTest (2, 2));

    // An unknown line type draws nothing but takes clicks while designed.
    line->lineType = 40;
    EXPECT_TRUE (line->hitTest (0, 0));
}

TEST_F (XGUIDrawingComponentsTest, ShapesPaintTheirFillAndOutline)
{
    auto* rectangle = drawing<XDrawingRectangleComponent, XGUIDrawingRectangleComponent> (112102, 100, 60, [] (XDrawingRectangleComponent& r)
    {
        r.lineThickness = 3;
        r.fillArea = true;
        r.objectColourName = "blue";
        r.borderColourName = "red";
    });
    auto image = TestImages::paintInto (100, 60, [&] (juce::Graphics& g) { rectangle->paint (g); });
    EXPECT_EQ (image.getPixelAt (50, 30), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (1, 30), juce::Colours::red);

    // A repaint of the inside alone leaves the border band untouched.
    image = TestImages::paintInto (100, 60, [&] (juce::Graphics& g)
    {
        g.reduceClipRegion (20, 20, 40, 20);
        rectangle->paint (g);
    });
    EXPECT_EQ (image.getPixelAt (30, 30), juce::Colours::blue);
    EXPECT_EQ (image.getPixelAt (1, 30).getAlpha(), 0);

    // Line type 1 at y = 10 in a 60 x 20 view.
    auto* line = drawing<XDrawingLineComponent, XGUIDrawingLineComponent> (112103, 60, 20, [] (XDrawingLineComponent& l) { l.borderColourName = "red"; });
    image = TestImages::paintInto (60, 20, [&] (juce::Graphics& g) { line->paint (g); });
    EXPECT_GT (image.getPixelAt (30, 10).getAlpha(), 0x40);
    EXPECT_EQ (image.getPixelAt (30, 3).getAlpha(), 0);
}

TEST_F (XGUIDrawingComponentsTest, ElementMenuAndCoversFollowModeAndSelection)
{
    auto* line = drawing<XDrawingLineComponent, XGUIDrawingLineComponent> (112103, 60, 20);
    ASSERT_NE (line->designThumb, nullptr);
    EXPECT_EQ (line->designThumb->getParentComponent(), line);

    juce::PopupMenu menu;
    EXPECT_TRUE (line->XpreparePopup (&menu));
    juce::StringArray items;
    items.add ("41 " + XLabelText::XgetLabel (87));
    items.add ("40 " + XLabelText::XgetLabel (89));
    items.add ("-");
    items.add ("42 " + XLabelText::XgetLabel (438));
    items.add ("43 " + XLabelText::XgetLabel (439));
    EXPECT_EQ (TestMenus::describe (menu), items);

    line->XsetSelectState (true);
    ASSERT_NE (line->selectedThumb, nullptr);
    line->setSize (80, 30);
    EXPECT_EQ (line->selectedThumb->getBounds(), juce::Rectangle<int> (0, 0, 80, 30));
    line->XsetSelectState (false);
    EXPECT_EQ (line->selectedThumb->getParentComponent(), nullptr);

    // Operating: no design cover and an empty menu; the same mode again keeps the editable flag.
    line->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    EXPECT_EQ (line->designThumb->getParentComponent(), nullptr);
    juce::PopupMenu operating;
    line->XpreparePopup (&operating);
    EXPECT_EQ (TestMenus::describe (operating).size(), 0);
    line->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, false);
    EXPECT_TRUE (line->editFlag);

    // A fixed element offers nothing.
    auto* fixed = drawing<XDrawingLineComponent, XGUIDrawingLineComponent> (112103, 60, 20, [] (XDrawingLineComponent& l) { l.nonEditable = true; });
    juce::PopupMenu none;
    fixed->XpreparePopup (&none);
    EXPECT_EQ (TestMenus::describe (none).size(), 0);
}

TEST_F (XGUIDrawingComponentsTest, LabelsShowTheirTextAndTakeAnEditedOne)
{
    auto* label = drawing<XDrawingLabelComponent, XGUIDrawingLabelComponent> (112100, 120, 40, [] (XDrawingLabelComponent& l)
    {
        l.labelText = "Lobby";
        l.fontSize = 0;
        l.borderColourName = "black";
    });
    EXPECT_EQ (label->label.getText(), "Lobby");
    EXPECT_EQ (label->label.getBounds(), juce::Rectangle<int> (2, 2, 116, 36));
    EXPECT_FLOAT_EQ (label->label.getFont().getHeight(), 0.1f);

    // A committed text goes into the element; the closed editor sends the label under the covers.
    label->label.setText ("Lobby\nEast", juce::sendNotificationSync);
    auto* model = dynamic_cast<XDrawingLabelComponent*> (label->model);
    EXPECT_EQ (model->labelText, "Lobby\nEast");
    juce::TextEditor editor;
    label->label.toFront (false);
    label->editorHidden (&label->label, editor);
    EXPECT_EQ (label->getIndexOfChildComponent (&label->label), 0);
}

namespace
{
    struct RecordingPageListener : public XGUIDrawingPageButtonListener
    {
        void XpageButtonPressedHandler (const juce::String& page) override { calls.add ("page " + page); }
        void XpageLogoutPressedHandler() override { calls.add ("page logout"); }
        void XpanelLogoutPressedHandler() override { calls.add ("panel logout"); }
        juce::StringArray calls;
    };
}

TEST_F (XGUIDrawingComponentsTest, PicturesAreStretchedAndAMissingOneIsTheBlankPlaceholder)
{
    // Stored bytes of a 100 x 50 picture fill a 200 x 200 view, distorted.
    auto* image = drawing<XDrawingImageComponent, XGUIDrawingImageComponent> (112101, 200, 200, [] (XDrawingImageComponent& i)
    {
        i.imageName = "deleted.png";
        i.imageData = WidgetFixtures::pngOf (100, 50, juce::Colours::green);
    });
    EXPECT_EQ (image->iconWidth, 100);
    const auto shown = TestImages::paintInto (200, 200, [&] (juce::Graphics& g) { image->paint (g); });
    EXPECT_EQ (shown.getPixelAt (190, 190), juce::Colours::green);
    EXPECT_EQ (shown.getPixelAt (5, 5), juce::Colours::green);

    // No file of that name and no stored bytes: the blank placeholder; bytes that do not decode
    // are not kept.
    auto* missing = drawing<XDrawingImageComponent, XGUIDrawingImageComponent> (112101, 50, 50, [] (XDrawingImageComponent& i)
    {
        i.imageName = "nowhere-to-be-found.png";
        i.imageReloadPending = true;
    });
    const auto blank = juce::ImageFileFormat::loadFrom (XResourceLibrary::XgetNamedResource ("BlankImage_png").getData(),
                                                        XResourceLibrary::XgetNamedResource ("BlankImage_png").getSize());
    EXPECT_EQ (missing->iconWidth, blank.getWidth());
    EXPECT_TRUE (dynamic_cast<XDrawingImageComponent*> (missing->model)->imageData.isEmpty());
}

TEST_F (XGUIDrawingComponentsTest, PageAndLogoutButtonsTellTheirListenersAtTheRelease)
{
    RecordingPageListener listener;
    auto* page = drawing<XDrawingPageButtonComponent, XGUIDrawingPageButtonComponent> (112016, 80, 30, [] (XDrawingPageButtonComponent& b) { b.pageName = "Lobby"; });
    auto* pageLogout = drawing<XDrawingPageLogoutButtonComponent, XGUIDrawingPageLogoutButtonComponent> (112022, 80, 30);
    auto* panelLogout = drawing<XDrawingPanelLogoutButtonComponent, XGUIDrawingPanelLogoutButtonComponent> (112023, 80, 30);

    for (auto* button : { static_cast<XGUIDrawingPageButtonComponent*> (page), static_cast<XGUIDrawingPageButtonComponent*> (pageLogout),
                          static_cast<XGUIDrawingPageButtonComponent*> (panelLogout) })
    {
        button->pageButtonListeners.add (&listener);
        button->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, false);
    }

    // The page named at the release counts; the release is reported wherever the pointer is.
    page->mouseDown (WidgetFixtures::mouseEvent (*page, { 5, 5 }, WidgetFixtures::leftButton));
    EXPECT_TRUE (page->pressed);
    dynamic_cast<XDrawingPageButtonComponent*> (page->model)->pageName = "Stage";
    page->mouseUp (WidgetFixtures::mouseEvent (*page, { 500, 500 }, WidgetFixtures::leftButton));
    EXPECT_FALSE (page->pressed);

    for (auto* button : { static_cast<XGUIDrawingPageButtonComponent*> (pageLogout), static_cast<XGUIDrawingPageButtonComponent*> (panelLogout) })
    {
        button->mouseDown (WidgetFixtures::mouseEvent (*button, { 5, 5 }, WidgetFixtures::leftButton));
        button->mouseUp (WidgetFixtures::mouseEvent (*button, { 5, 5 }, WidgetFixtures::leftButton));
    }

    EXPECT_EQ (listener.calls, juce::StringArray ({ "page Stage", "page logout", "panel logout" }));

    // A caption button turned into a picture button at the next refresh.
    auto* model = dynamic_cast<XDrawingPageButtonComponent*> (page->model);
    EXPECT_EQ (page->buttonType, 1);
    model->buttonType = 2;
    page->XobtainDataFromModel();
    EXPECT_EQ (page->buttonType, 2);
}

TEST_F (XGUIDrawingComponentsTest, WebBrowserPlaceholderShowsItsPictureCaptionAndButtonRow)
{
    // Embedded browsing is off as the start-up leaves it: no live browser.
    ASSERT_FALSE (XSystemSetting::C_Singleton.webViewEnabled);
    const auto all = [] (XDrawingWebBrowserComponent& b)
    {
        b.homeURL = "http://127.0.0.1:9/";
        b.showMenuBar = b.showBackButton = b.showForwardButton = b.showReloadButton = true;
    };
    auto* view = drawing<XDrawingWebBrowserComponent, XGUIDrawingWebBrowserComponent> (112105, 300, 200, all);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->browser, nullptr);
    EXPECT_EQ (view->homeURL, "http://127.0.0.1:9/");

    // Four buttons centred 45 apart in the bottom strip.
    const juce::ImageButton* row[] = { view->homeButton.get(), view->backButton.get(), view->forwardButton.get(), view->reloadButton.get() };
    const int lefts[] = { 68, 113, 158, 203 };
    const char* icons[] = { "WebHome_png", "WebBack_png", "WebForward_png", "WebRefresh_png" };

    for (int i = 0; i < 4; ++i)
    {
        ASSERT_NE (row[i], nullptr);
        EXPECT_EQ (row[i]->getBounds(), juce::Rectangle<int> (lefts[i], 171, 25, 25)) << i;
        EXPECT_TRUE (row[i]->isVisible());

        // Each button shows its own icon, the same picture in every state.
        const auto icon = XGUIConstant::XloadImageResource (icons[i]);
        ASSERT_TRUE (icon.isValid()) << icons[i];
        for (const auto& shown : { row[i]->getNormalImage(), row[i]->getOverImage(), row[i]->getDownImage() })
            EXPECT_TRUE (TestImages::sameImage (shown, icon)) << icons[i];
    }

    // Too narrow for that: from the left edge with shrinking gaps (100: step 25; 120: 25 + 5).
    EXPECT_EQ (XGUIDrawingWebBrowserComponent::XbuttonRow (100, 4), std::make_pair (0, 25));
    EXPECT_EQ (XGUIDrawingWebBrowserComponent::XbuttonRow (120, 4), std::make_pair (0, 30));
    EXPECT_EQ (XGUIDrawingWebBrowserComponent::XbuttonRow (10, 1), std::make_pair (0, 25));

    // The placeholder stretched over all but the strip, with the caption; clicks do nothing.
    const auto image = TestImages::paintInto (300, 200, [&] (juce::Graphics& g) { view->paint (g); });
    const auto blank = XGUIConstant::XloadImageResource ("BlankImage_png");
    EXPECT_EQ (image.getPixelAt (150, 80), blank.getPixelAt (16, 16));
    EXPECT_EQ (image.getPixelAt (2, 80), blank.getPixelAt (0, 16));
    EXPECT_NE (image.getPixelAt (150, 180), blank.getPixelAt (16, 16));
    view->homeButton->triggerClick();
    view->reloadButton->triggerClick();
    drainMessageQueue();

    // Menu bar off: the picture takes the strip, the home button goes, the others stay unplaced.
    auto* element = dynamic_cast<XDrawingWebBrowserComponent*> (view->model);
    element->showMenuBar = false;
    element->showForwardButton = false;
    view->XobtainDataFromModel();
    EXPECT_EQ (view->homeButton, nullptr);
    EXPECT_EQ (view->forwardButton, nullptr);
    ASSERT_NE (view->backButton, nullptr);
    EXPECT_EQ (view->backButton->getBounds(), juce::Rectangle<int> (113, 171, 25, 25));
    const auto taller = TestImages::paintInto (300, 200, [&] (juce::Graphics& g) { view->paint (g); });
    EXPECT_EQ (taller.getPixelAt (150, 180), blank.getPixelAt (16, 16));

    // A new back button while the menu bar is off is never placed.
    auto* hidden = drawing<XDrawingWebBrowserComponent, XGUIDrawingWebBrowserComponent> (112105, 300, 200, [] (XDrawingWebBrowserComponent& b)
                                                                                          { b.showBackButton = true; });
    ASSERT_NE (hidden->backButton, nullptr);
    EXPECT_TRUE (hidden->backButton->getBounds().isEmpty());

    // The factory builds the view for the element's view ID.
    auto built = XObjectFactory::XcreateOwned<XGUIDrawingWebBrowserComponent> (501316, nullptr, static_cast<XBaseObject*> (element));
    EXPECT_NE (built, nullptr);
}
