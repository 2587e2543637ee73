/*
 * Checks how the look-and-feels choose fonts and how the touch-panel one draws its controls. Font
 * choices read and write the settings singleton, and the resulting sizes sit in static members, so
 * the fixture resets both after each test. Drawing is checked by calling the draw methods on an
 * off-screen image and sampling pixels, with no window involved.
 */
#include "gui/toolkit/XLookAndFeels.h"
#include "services/XSystemSetting.h"
#include "support/TestImages.h"

#include <gtest/gtest.h>

struct LookAndFeelTest : ::testing::Test
{
    void SetUp() override
    {
        // An earlier test in the same process may already have built the singleton, so it is
        // initialised just once.
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        saved = XSystemSetting::C_Singleton.language;
    }

    void TearDown() override
    {
        auto& s = XSystemSetting::C_Singleton;
        s.language = saved;

        // The fonts and size classes go back to fixed defaults, not to the values found in SetUp;
        // the language alone is saved and restored.
        for (int n = 0; n < XSystemSetting::C_languageCount; ++n)
        {
            s.selectedFont[n] = {};
            s.fontSize[n] = 1;
        }

        // The sizes and scale factor are static. Without this, the 0.8 scale of class 3 would leak
        // into the next test.
        XLookAndFeel::XapplyFontSizeClass (1);
    }

    int saved = 0;
};

TEST_F (LookAndFeelTest, StoredFontsAtStartUp)
{
    auto& s = XSystemSetting::C_Singleton;
    // The language is the index into selectedFont and fontSize, so slot 0 is the one read and
    // written below.
    s.language = 0;

    // No preferred font installed and none stored: nothing changes and nothing is stored.
    XLookAndFeel none;
    // The list is filled by hand, which keeps the result independent of the fonts on the machine.
    none.installedTypefaceNames = { "DejaVu Sans" };
    XLookAndFeels::XapplyStoredFonts (none);
    EXPECT_TRUE (s.selectedFont[0].isEmpty());
    EXPECT_FLOAT_EQ (XLookAndFeel::C_fontSizeLarge, 15.0f);

    // A stored font that is gone: the preferred one is picked and stored, then the stored class.
    XLookAndFeel gone;
    gone.installedTypefaceNames = { "Arial", "Times New Roman" };
    s.selectedFont[0] = "Vanished Sans";
    s.fontSize[0] = 3;
    XLookAndFeels::XapplyStoredFonts (gone);
    EXPECT_EQ (s.selectedFont[0], "Arial");
    EXPECT_EQ (gone.fontSizeIndex, 3);
    EXPECT_FLOAT_EQ (XLookAndFeel::C_fontScaleFactor, 0.8f);

    // The current name again still switches (and says so).
    EXPECT_TRUE (gone.XsetDefaultFontTypeFaceName ("Arial"));
}

TEST_F (LookAndFeelTest, MenuBarItemsAreAtLeast40Wide)
{
    XLookAndFeel lookAndFeel;
    juce::MenuBarComponent bar;
    bar.setSize (400, 24);
    // The expected width is measured with the look-and-feel's own menu font, so the test holds for
    // whichever font that is.
    const auto font = lookAndFeel.getMenuBarFont (bar, 0, "i");

    // An item is its text plus 24, raised to 40 if narrower: a text 10 wide gives 34 and so 40,
    // one 100 wide gives 124.
    for (auto text : { "i", "Device Management" })
        EXPECT_EQ (lookAndFeel.getMenuBarItemWidth (bar, 0, text), juce::jmax (40, font.getStringWidth (text) + 24)) << text;
}

TEST_F (LookAndFeelTest, TouchPanelFontsAndDrawing)
{
    auto& s = XSystemSetting::C_Singleton;
    s.language = 0;
    // Avenir wins although it is listed second, so the order of preference decides, not the order
    // of the list.
    TavlinLookAndFeel both ({ "Arial Unicode MS", "Avenir" });
    EXPECT_EQ (both.fontName, "Avenir");
    TavlinLookAndFeel fallback ({ "Arial", "Courier" });
    EXPECT_EQ (fallback.fontName, "Arial");
    // Braces are needed here: with round brackets the line would declare a function. This
    // font-less object does all the drawing below.
    TavlinLookAndFeel nothing { juce::StringArray() };
    EXPECT_TRUE (nothing.fontName.isEmpty());

    // Toggles: dark green when on, black when off, dark grey text when disabled.
    juce::ToggleButton toggle ("MMMM");
    toggle.setSize (100, 40);
    toggle.setToggleState (true, juce::dontSendNotification);
    auto on = TestImages::paintInto (100, 40, [&] (juce::Graphics& g) { nothing.drawToggleButton (g, toggle, false, false); });
    EXPECT_EQ (on.getPixelAt (8, 20), juce::Colour (0xff1b4201));
    toggle.setToggleState (false, juce::dontSendNotification);
    auto off = TestImages::paintInto (100, 40, [&] (juce::Graphics& g) { nothing.drawToggleButton (g, toggle, false, false); });
    EXPECT_EQ (off.getPixelAt (8, 20), juce::Colour (0xff000000));
    // Where the glyphs fall depends on the font, so the text colour is searched for in the whole
    // image instead of at a fixed pixel.
    EXPECT_TRUE (TestImages::hasColour (off, juce::Colours::white));
    toggle.setEnabled (false);
    auto disabled = TestImages::paintInto (100, 40, [&] (juce::Graphics& g) { nothing.drawToggleButton (g, toggle, false, false); });
    EXPECT_TRUE (TestImages::hasColour (disabled, juce::Colour (0xff555555)));
    EXPECT_FALSE (TestImages::hasColour (disabled, juce::Colours::white));

    // Combo outlines: light green enabled, grey disabled; a disabled editor has no outline.
    juce::ComboBox box;
    box.setSize (200, 40);
    auto enabledCombo = TestImages::paintInto (200, 40, [&] (juce::Graphics& g) { nothing.drawComboBox (g, 200, 40, true, 160, 0, 40, 40, box); });
    // Column 0, halfway down, lies on the outline itself.
    EXPECT_EQ (enabledCombo.getPixelAt (0, 20), juce::Colour (0xff38a401));
    box.setEnabled (false);
    auto disabledCombo = TestImages::paintInto (200, 40, [&] (juce::Graphics& g) { nothing.drawComboBox (g, 200, 40, false, 160, 0, 40, 40, box); });
    EXPECT_EQ (disabledCombo.getPixelAt (0, 20), juce::Colour (0xff303030));

    juce::TextEditor editor;
    editor.setSize (100, 30);
    editor.setEnabled (false);
    auto noOutline = TestImages::paintInto (100, 30, [&] (juce::Graphics& g) { nothing.drawTextEditorOutline (g, 100, 30, editor); });
    EXPECT_FALSE (TestImages::hasColour (noOutline, juce::Colour (0xff38a401)));
    // The check above rules out the green outline; a transparent edge pixel rules out an outline
    // of another colour there too.
    EXPECT_EQ (noOutline.getPixelAt (0, 15).getAlpha(), 0);

    // A ticked popup item looks like an unticked one.
    const juce::Rectangle<int> area (0, 0, 200, 30);
    auto item = [&] (bool ticked)
    {
        return TestImages::paintInto (200, 30, [&] (juce::Graphics& g)
        {
            // The flags after the area are separator, active, highlighted, ticked and submenu, so
            // the tick is the one difference between the two images.
            nothing.drawPopupMenuItem (g, area, false, true, false, ticked, false, "Item", {}, nullptr, nullptr);
        });
    };
    EXPECT_TRUE (TestImages::sameImage (item (true), item (false)));
}
