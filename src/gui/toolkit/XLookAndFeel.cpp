/*
 * Chooses a typeface and a text scale for the user's language and derives menu, button and combo
 * box fonts from them. Construction reads the installed names, then XpickPerferredFonts takes the
 * first preferred one and applies its size class. The scale and the named sizes are static, so
 * they are shared by all instances and the latest size class applied counts for each of them.
 */
#include "gui/toolkit/XLookAndFeel.h"
#include "gui/toolkit/XWindowFocusReturn.h"

#include "gui/toolkit/XOutlineTypeface.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

const juce::String XLookAndFeel::C_preferredFonts[C_languages * C_choices] = {
    "Arial Unicode MS", "Arial", "Times New Roman",
    "Arial Unicode MS", "Hiraqino Sans GB", "Hannotate SC",
    "Arial Unicode MS", "Hiraqino Sans GB", "Hannotate SC",
    "Arial", "Courier New", "Times New Roman",
    "Arial", "Times New Roman", "Courier",
    "Arial", "Times New Roman", "Courier",
    "Arial", "Times New Roman", "Courier",
};

// Holds the size class for the font at the same index of the table above, so both must be edited
// together. For language 0, "Arial" is index 1, whose class 2 gives the factor 0.9.
const int XLookAndFeel::C_preferredFontSize[C_languages * C_choices] = {
    1, 2, 2,
    1, 2, 0,
    1, 2, 0,
    2, 2, 2,
    2, 2, 2,
    2, 2, 2,
    2, 2, 2,
};

// The starting values equal those of size class 1, whose factor is 1.0.
float XLookAndFeel::C_fontScaleFactor = 1.0f;
float XLookAndFeel::C_fontSizeHuge = 30.0f;
float XLookAndFeel::C_fontSizeTitle = 18.0f;
float XLookAndFeel::C_fontSizeLarge = 15.0f;
float XLookAndFeel::C_fontSizeMedium = 12.0f;
float XLookAndFeel::C_fontSizeSmall = 11.0f;
float XLookAndFeel::C_fontSizeTinny = 10.0f;

XLookAndFeel::XLookAndFeel()
    : installedTypefaceNames (XOutlineTypeface::XfamilyNames())
{
    if (! XpickPerferredFonts())
        XLogger::Xlog (XLOG_WARNING, "XLookAndFeel::XLookAndFeel: Preferred font not found. Use system default font");
}

XLookAndFeel::~XLookAndFeel() = default;

int XLookAndFeel::xcurrentLanguage()
{
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    // Only the seven rows of the tables can be read.
    return juce::jlimit (0, C_languages - 1, XSystemSetting::C_Singleton.language);
}

void XLookAndFeel::XapplyFontSizeClass (int fontSizeClass)
{
    static constexpr float factors[] = { 1.3f, 1.0f, 0.9f, 0.8f, 1.2f, 1.1f };

    // A class outside 0 to 5 leaves the previous factor in force.
    if (fontSizeClass >= 0 && fontSizeClass < (int) std::size (factors))
        C_fontScaleFactor = factors[fontSizeClass];

    // Computed from the fixed base sizes, not the current ones, so repeated calls do not add up:
    // class 2 gives a title size of 16.2 however often it is applied.
    C_fontSizeHuge = 30.0f * C_fontScaleFactor;
    C_fontSizeTitle = 18.0f * C_fontScaleFactor;
    C_fontSizeLarge = 15.0f * C_fontScaleFactor;
    C_fontSizeMedium = 12.0f * C_fontScaleFactor;
    C_fontSizeSmall = 11.0f * C_fontScaleFactor;
    C_fontSizeTinny = 10.0f * C_fontScaleFactor;
}

void XLookAndFeel::XsetFontSizeClass (int fontSizeClass)
{
    fontSizeIndex = fontSizeClass;
    XapplyFontSizeClass (fontSizeClass);
}

bool XLookAndFeel::XpickPerferredFonts()
{
    const auto language = xcurrentLanguage();

    if (installedTypefaceNames.isEmpty())
        return false;

    for (int choice = 0; choice < C_choices; ++choice)
    {
        const auto& name = C_preferredFonts[language * C_choices + choice];

        if (! installedTypefaceNames.contains (name, false))
            continue;

        XLogger::Xlog (XLOG_INFO, "XLookAndFeel::xpickPerferredFonts: Pick preferred font for language :"
                                  + juce::String (language) + " Font name :" + name);
        currentTypefaceName = name;
        // The size class belongs to the matched font and is set with it.
        XsetFontSizeClass (C_preferredFontSize[language * C_choices + choice]);
        setDefaultSansSerifTypefaceName (currentTypefaceName);
        return true;
    }

    return false;
}

// Accepts any installed face, not just the language's preferred ones; the language serves only the
// log. The name must match in case, and on failure nothing changes. The size class stays as it
// was.
bool XLookAndFeel::XsetDefaultFontTypeFaceName (const juce::String& name)
{
    const auto language = xcurrentLanguage();

    if (installedTypefaceNames.isEmpty() || ! installedTypefaceNames.contains (name, false))
        return false;

    XLogger::Xlog (XLOG_INFO, "XLookAndFeel::XsetDefaultFontTypeFaceName: Switching font for language :"
                              + juce::String (language) + " Font name :" + name);
    currentTypefaceName = name;
    setDefaultSansSerifTypefaceName (currentTypefaceName);
    return true;
}

juce::Typeface::Ptr XLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The fallback calls the base class by name, since a plain call would come back here.
    return XOutlineTypeface::XforLookAndFeel (font, currentTypefaceName, [&] { return juce::LookAndFeel_V3::getTypefaceForFont (font); });
}

juce::Font XLookAndFeel::getTextButtonFont (juce::TextButton&, int buttonHeight)
{
    // The scaled height is cut to a whole number first: 25 at 0.9 is 22.5, then 22, giving a font
    // of 13.2. The cap of 15 applies after scaling, so a height of 30 at 1.0 gives 15, not 18.
    const auto scaled = (float) (int) ((float) buttonHeight * C_fontScaleFactor);
    return juce::Font (juce::jmin (15.0f, scaled * 0.6f));
}

juce::Font XLookAndFeel::getPopupMenuFont()
{
    return juce::Font (17.0f * C_fontScaleFactor);
}

int XLookAndFeel::getMenuBarItemWidth (juce::MenuBarComponent& bar, int itemIndex, const juce::String& itemText)
{
    // Measured with the same font the bar draws with, so the width follows the scale. The added
    // bar height is the padding: text 10 wide in a bar 24 high gives 34, raised to 40.
    const auto width = getMenuBarFont (bar, itemIndex, itemText).getStringWidth (itemText) + bar.getHeight();
    return juce::jmax (40, width);
}

juce::Font XLookAndFeel::getMenuBarFont (juce::MenuBarComponent& bar, int, const juce::String&)
{
    return juce::Font ((float) bar.getHeight() * 0.7f * C_fontScaleFactor);
}

juce::Font XLookAndFeel::getComboBoxFont (juce::ComboBox& box)
{
    // A box 25 high at factor 0.9 gets a font of height 18.
    return juce::Font ((float) box.getHeight() * 0.8f * C_fontScaleFactor);
}

void XLookAndFeel::preparePopupMenuWindow (juce::Component& newWindow)
{
    // JUCE calls this hook for popup menu windows, submenus included, so each is handed over for
    // watching.
    XWindowFocusReturn::XwatchWindow (newWindow);
}
