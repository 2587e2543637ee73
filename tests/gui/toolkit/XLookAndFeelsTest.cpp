#include "gui/toolkit/XLookAndFeels.h"
#include "services/XSystemSetting.h"

#include <gtest/gtest.h>

struct LookAndFeelTest : ::testing::Test
{
    void SetUp() override
    {
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        saved = XSystemSetting::C_Singleton.language;
    }

    void TearDown() override
    {
        auto& s = XSystemSetting::C_Singleton;
        s.language = saved;

        for (int n = 0; n < XSystemSetting::C_languageCount; ++n)
        {
            s.selectedFont[n] = {};
            s.fontSize[n] = 1;
        }

        XLookAndFeel::XapplyFontSizeClass (1);
    }

    template <typename Paint>
    static juce::Image paintInto (int w, int h, Paint&& paint)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        juce::Graphics g (image);
        paint (g);
        return image;
    }

    static bool hasPixel (const juce::Image& image, juce::Colour colour)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    return true;

        return false;
    }

    static bool same (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    int saved = 0;
};

TEST_F (LookAndFeelTest, StoredFontsAtStartUp)
{
    auto& s = XSystemSetting::C_Singleton;
    s.language = 0;

    // No preferred font installed and none stored: nothing changes and nothing is stored.
    XLookAndFeel none;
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
    const auto font = lookAndFeel.getMenuBarFont (bar, 0, "i");

    for (auto text : { "i", "Device Management" })
        EXPECT_EQ (lookAndFeel.getMenuBarItemWidth (bar, 0, text), juce::jmax (40, font.getStringWidth (text) + 24)) << text;
}

TEST_F (LookAndFeelTest, TouchPanelFontsAndDrawing)
{
    auto& s = XSystemSetting::C_Singleton;
    s.language = 0;
    TavlinLookAndFeel both ({ "Arial Unicode MS", "Avenir" });
    EXPECT_EQ (both.fontName, "Avenir");
    TavlinLookAndFeel fallback ({ "Arial", "Courier" });
    EXPECT_EQ (fallback.fontName, "Arial");
    TavlinLookAndFeel nothing { juce::StringArray() };
    EXPECT_TRUE (nothing.fontName.isEmpty());

    // Toggles: dark green when on, black when off, dark grey text when disabled.
    juce::ToggleButton toggle ("MMMM");
    toggle.setSize (100, 40);
    toggle.setToggleState (true, juce::dontSendNotification);
    auto on = paintInto (100, 40, [&] (juce::Graphics& g) { nothing.drawToggleButton (g, toggle, false, false); });
    EXPECT_EQ (on.getPixelAt (8, 20), juce::Colour (0xff1b4201));
    toggle.setToggleState (false, juce::dontSendNotification);
    auto off = paintInto (100, 40, [&] (juce::Graphics& g) { nothing.drawToggleButton (g, toggle, false, false); });
    EXPECT_EQ (off.getPixelAt (8, 20), juce::Colour (0xff000000));
    EXPECT_TRUE (hasPixel (off, juce::Colours::white));
    toggle.setEnabled (false);
    auto disabled = paintInto (100, 40, [&] (juce::Graphics& g) { nothing.drawToggleButton (g, toggle, false, false); });
    EXPECT_TRUE (hasPixel (disabled, juce::Colour (0xff555555)));
    EXPECT_FALSE (hasPixel (disabled, juce::Colours::white));

    // Combo outlines: light green enabled, grey disabled; a disabled editor has no outline.
    juce::ComboBox box;
    box.setSize (200, 40);
    auto enabledCombo = paintInto (200, 40, [&] (juce::Graphics& g) { nothing.drawComboBox (g, 200, 40, true, 160, 0, 40, 40, box); });
    EXPECT_EQ (enabledCombo.getPixelAt (0, 20), juce::Colour (0xff38a401));
    box.setEnabled (false);
    auto disabledCombo = paintInto (200, 40, [&] (juce::Graphics& g) { nothing.drawComboBox (g, 200, 40, false, 160, 0, 40, 40, box); });
    EXPECT_EQ (disabledCombo.getPixelAt (0, 20), juce::Colour (0xff303030));

    juce::TextEditor editor;
    editor.setSize (100, 30);
    editor.setEnabled (false);
    auto noOutline = paintInto (100, 30, [&] (juce::Graphics& g) { nothing.drawTextEditorOutline (g, 100, 30, editor); });
    EXPECT_FALSE (hasPixel (noOutline, juce::Colour (0xff38a401)));
    EXPECT_EQ (noOutline.getPixelAt (0, 15).getAlpha(), 0);

    // A ticked popup item looks like an unticked one.
    const juce::Rectangle<int> area (0, 0, 200, 30);
    auto item = [&] (bool ticked)
    {
        return paintInto (200, 30, [&] (juce::Graphics& g)
        {
            nothing.drawPopupMenuItem (g, area, false, true, false, ticked, false, "Item", {}, nullptr, nullptr);
        });
    };
    EXPECT_TRUE (same (item (true), item (false)));
}
