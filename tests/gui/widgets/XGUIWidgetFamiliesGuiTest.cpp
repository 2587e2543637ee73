/*
 * Places one model per widget kind on a page at a known rectangle, renders the page in an 800 by
 * 480 window and searches the pixels for a telling colour. The element helper stores each
 * rectangle under its component ID, and the check table looks it up again, so a colour counts only
 * where its own widget stands. The models have to be complete before the editor builds its views
 * from the page. A second stage selects the wall item through the editor and renders the property
 * sheet. Saving pictures is a side output that no assertion depends on.
 */
#include "WidgetFixtures.h"

#include "gui/sheet/XObjectPropertyDisplay.h"
#include "gui/widgets/XGUIControlFixedPanelComponents.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlFixedPanelComponents.h"
#include "model/panels/XControlGraphComponent.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XDrawingComponents.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

// One panel page holding an element of every widget family, shown by the editor in a real window:
// the window's own snapshot is checked for each family's colours where the family stands, and
// saved (with a snapshot of the property sheet) as PNG files into ZUDAZEV_SCREENSHOT_DIR when
// that is set.

namespace
{
    class XGUIWidgetFamiliesGuiTest : public WidgetFixtures::WidgetWindowTest
    {
    protected:
        // Runs prepare after the geometry is set, so prepare sees the final position, but a move
        // made there would not reach areas. Returns null before recording anything if the model
        // can't be made; the test checks the pointers together later.
        template <typename Model>
        Model* element (QueltoObjectID id, juce::Rectangle<int> area, const std::function<void (Model&)>& prepare = {})
        {
            auto* made = addControl<Model> (id);

            if (made == nullptr)
                return nullptr;

            made->x = area.getX();
            made->y = area.getY();
            made->width = area.getWidth();
            made->height = area.getHeight();

            if (prepare)
                prepare (*made);

            // Two elements with the same componentID would share one entry, and the later
            // rectangle would win.
            areas.set (made->componentID, area);
            return made;
        }

        // A relative folder is ignored like an unset one, and a file that can't be opened is
        // skipped silently, so a missing screenshot never fails the test.
        static void save (const juce::Image& image, const juce::String& name)
        {
            const auto folder = juce::SystemStats::getEnvironmentVariable ("ZUDAZEV_SCREENSHOT_DIR", {});

            if (folder.isEmpty() || ! juce::File::isAbsolutePath (folder))
                return;

            const auto file = juce::File (folder).getChildFile (name);
            file.getParentDirectory().createDirectory();
            juce::FileOutputStream out (file);

            if (out.openedOk())
            {
                // FileOutputStream opens an existing file at its end. Without the rewind and
                // truncate, a second run would append its PNG behind the old one.
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (image, out);
            }
        }

        juce::HashMap<int, juce::Rectangle<int>> areas;
    };

    // The limits leave out blended edges: pure red (255, 0, 0) passes, but red mixed half with
    // white, about (255, 127, 127), fails on green and blue.
    bool reddish (juce::Colour c) { return c.getRed() > 0xC0 && c.getGreen() < 0x50 && c.getBlue() < 0x50; }
    bool bluish (juce::Colour c) { return c.getBlue() > 0xC0 && c.getRed() < 0x50 && c.getGreen() < 0x50; }
    // Brightness is the largest channel over 255, so a grey of 76 (0.298) passes and 77 (0.302)
    // does not.
    bool dark (juce::Colour c) { return c.getBrightness() < 0.3f; }
    // Compares channels with each other to catch a pale tint: (240, 220, 225) passes, (240, 230,
    // 230) does not. Strong red passes too.
    bool pinkish (juce::Colour c) { return c.getRed() > c.getGreen() + 12 && c.getRed() > c.getBlue() + 12; }
}

TEST_F (XGUIWidgetFamiliesGuiTest, EveryFamilyDrawsItsColoursInARealWindow)
{
    // A lit toggle button, a dial, a response graph, a lit LED and a meter.
    auto* button = element<XControlButtonComponent> (112005, { 20, 20, 120, 50 }, [this] (XControlButtonComponent& b)
    {
        bindGain (b);
        b.buttonType = 4;
        // The range 0 to 1 and the attached module are in place before the value 1, the top of the
        // range, is delivered.
        b.controlMax = 1;
        b.controlMin = 0;
        b.offText.clear();
        b.onText.clear();
        b.dataValueMode = QUELTO_CONTROL_OFFLINE;
        b.xattachOfflineDSPModule (gain);
        b.XupdateNetworkDSPValue (1);
    });
    auto* dial = element<XControlDialComponent> (112000, { 160, 20, 100, 100 });
    auto* graph = element<XControlGraphComponent> (112010, { 280, 20, 300, 150 });
    auto* led = element<XControlLedComponent> (112006, { 600, 20, 40, 40 }, [] (XControlLedComponent& l)
    {
        l.ledColour = "red";
        l.threshold = 0;
        l.displayRawValue = 1;
    });
    auto* meter = element<XControlMeterComponent> (112003, { 660, 20, 30, 150 });

    // Text boxes, a wall-controller slider item, a mini knob, a CAN key and a selected preset.
    auto* text = element<XControlTextBoxComponent> (116004, { 20, 200, 120, 30 }, [] (XControlTextBoxComponent& t) { t.dspValue = "Lobby"; });
    auto* valueBox = element<XControlCTLTextBoxComponent> (116005, { 20, 240, 160, 30 }, [] (XControlCTLTextBoxComponent& t)
    {
        t.valueForm = 4;
        t.hexConversion = 1;
        // MemoryBlock copies the bytes, so the array may end with the lambda; there is no
        // terminator to count.
        const juce::uint8 bytes[] = { 0x4f, 0x4b };
        t.dspValue = juce::MemoryBlock (bytes, sizeof (bytes));
    });
    auto* wall = element<XControlZorumControlComponent> (113003, { 200, 200, 200, 60 }, [] (XControlZorumControlComponent& z)
    {
        z.label = "Zone 1";
        z.actionType = 3;
    });
    auto* mini = element<XControlMiniDialComponent> (113001, { 420, 200, 80, 60 }, [] (XControlMiniDialComponent& m) { m.miniLabel = "VOL"; });
    auto* can = element<XControlCANButtonComponent> (113004, { 520, 200, 80, 60 });
    auto* preset = element<XControlPresetButtonComponent> (112012, { 620, 200, 120, 40 }, [] (XControlPresetButtonComponent& p)
    {
        // The raw value below equals this ID, which is what makes the preset the selected one with
        // a red frame.
        p.presetID = 3;
        p.XsetPresetName ("Evening");
        p.displayRawValue = 3;
    });

    // Drawings: a filled blue rectangle, an ellipse, a label, a page button and the browser's
    // placeholder.
    auto* rectangle = element<XDrawingRectangleComponent> (112102, { 20, 300, 100, 60 }, [] (XDrawingRectangleComponent& r)
    {
        r.fillArea = true;
        r.objectColourName = "blue";
    });
    auto* ellipse = element<XDrawingEllipseComponent> (112104, { 140, 300, 100, 60 });
    auto* label = element<XDrawingLabelComponent> (112100, { 260, 300, 120, 30 }, [] (XDrawingLabelComponent& l) { l.labelText = "Stage"; });
    auto* pageButton = element<XDrawingPageButtonComponent> (112016, { 400, 300, 120, 40 }, [] (XDrawingPageButtonComponent& p)
    {
        p.pageName = "Main";
        p.buttonLabel = "Main";
    });
    auto* browser = element<XDrawingWebBrowserComponent> (112105, { 540, 300, 220, 160 }, [] (XDrawingWebBrowserComponent& w)
    {
        w.showMenuBar = w.showReloadButton = true;
    });

    // Stops the test here, because the checks and the wall item's lookup dereference these
    // pointers.
    for (auto* made : std::initializer_list<XSizableComponent*> { button, dial, graph, led, meter, text, valueBox, wall, mini, can, preset,
                                                                  rectangle, ellipse, label, pageButton, browser })
        ASSERT_NE (made, nullptr);

    // The page opened in a new editor, as the program opens it: every element as it stands now.
    editor = std::make_unique<WidgetFixtures::RecordingEditor> (page);
    editor->XinstantiateContainerGUIComponent();
    showWindow();
    window->setSize (800, 480);
    // With the editor at the window's origin, the elements' page coordinates serve directly as
    // snapshot coordinates.
    editor->setBounds (0, 0, 800, 480);
    // Posted updates run only when messages are dispatched, so they are handled before the
    // snapshot is taken.
    drainMessageQueue();

    const auto shot = window->createComponentSnapshot (window->getLocalBounds());
    save (shot, "widget-families.png");
    // Has to stay clear of every element: the furthest, the browser, ends at x 760 and y 460. An
    // element covering this pixel would turn its own colour into the background that drawn
    // compares with.
    const auto background = shot.getPixelAt (790, 470);
    const auto drawn = [&] (juce::Colour c) { return c != background; };
    const auto in = [&] (XSizableComponent* made) { return areas[made->componentID]; };

    // One matching pixel inside the model's area is enough to pass; family is only the text
    // printed on failure.
    struct Check { const char* family; XSizableComponent* made; std::function<bool (juce::Colour)> colour; };
    const Check checks[] = {
        { "button lit red", button, reddish },
        { "dial", dial, dark },
        { "graph", graph, drawn },
        { "LED lit red", led, reddish },
        { "meter", meter, drawn },
        { "text box", text, dark },
        { "value box", valueBox, dark },
        { "wall item pale green", wall, [] (juce::Colour c) { return c == juce::Colour (0xFF98FB98); } },
        { "mini knob pink wash", mini, pinkish },
        { "CAN key pink wash", can, pinkish },
        { "preset frame red", preset, reddish },
        { "rectangle blue", rectangle, bluish },
        { "ellipse", ellipse, drawn },
        { "label", label, dark },
        { "page button", pageButton, drawn },
        { "browser placeholder", browser, drawn },
    };

    // EXPECT lets the loop go on, so one run reports every family that fails.
    for (const auto& check : checks)
        EXPECT_TRUE (TestImages::hasPixel (shot, check.colour, in (check.made))) << check.family;

    // The property sheet of the selected wall item: its own rows, shown as widgets.
    auto* wallView = editor->XgetChildComponent (wall->componentID);
    ASSERT_NE (wallView, nullptr);
    auto* sheet = XObjectPropertyPanel::XgetInstance()->propertyDisplay;
    ASSERT_NE (sheet, nullptr);
    // Set before the selection, so the size is already there when the sheet is updated for the
    // wall item.
    sheet->sheetWidth = 300;
    sheet->visibleHeight = 2000;
    editor->XguiComponentSingleSelectRequestHandler (wallView);
    editor->xupdatePropertyEditor (true);
    EXPECT_TRUE (sheet->propertyShown[XGUIControlZorumComponent::C_bitmapLabelProperty]);
    // Enlarges only: a width of 250 becomes 300, while 320 stays. A sheet of zero size would give
    // no picture to search.
    sheet->setSize (juce::jmax (300, sheet->getWidth()), juce::jmax (400, sheet->getHeight()));
    const auto sheetShot = sheet->createComponentSnapshot (sheet->getLocalBounds());
    save (sheetShot, "property-sheet.png");
    EXPECT_TRUE (TestImages::hasPixel (sheetShot, dark));
}
