#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's look-and-feel: the typeface of the current user-interface language, taken
    from a table of three preferred fonts per language, and one scale factor for all text
    sizes, chosen by a font-size class. */
class XLookAndFeel : public juce::LookAndFeel_V3
{
public:
    XLookAndFeel();
    ~XLookAndFeel() override;

    /** Applies the first installed preferred font of the current language and its font-size
        class; false, changing nothing, when none of them is installed. */
    bool XpickPerferredFonts();

    /** Applies an installed typeface by its exact name; false when it is not installed. */
    bool XsetDefaultFontTypeFaceName (const juce::String& name);

    /** Stores the class and recomputes the scale factor (classes 0 to 5) and the sizes. */
    void XsetFontSizeClass (int fontSizeClass);

    /** Sets the scale factor of a class (any other class keeps the factor) and the sizes. */
    static void XapplyFontSizeClass (int fontSizeClass);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    juce::Font getPopupMenuFont() override;
    int getMenuBarItemWidth (juce::MenuBarComponent& bar, int itemIndex, const juce::String& itemText) override;
    juce::Font getMenuBarFont (juce::MenuBarComponent& bar, int itemIndex, const juce::String& itemText) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;

    /** Every menu window (of the menu bar, a canvas, a list box) is followed by the window
        focus return: clicked, it takes the window system's focus, which its going leaves on
        no window. */
    void preparePopupMenuWindow (juce::Component& newWindow) override;

    /** Installed typeface names, as the system lists them. */
    juce::StringArray installedTypefaceNames;
    /** The typeface applied last; empty until one is. */
    juce::String currentTypefaceName;
    /** The font-size class applied last. */
    int fontSizeIndex = 1;

    static constexpr int C_languages = 7;
    static constexpr int C_choices = 3;
    static const juce::String C_preferredFonts[C_languages * C_choices];
    static const int C_preferredFontSize[C_languages * C_choices];

    static float C_fontScaleFactor;
    static float C_fontSizeHuge;
    static float C_fontSizeTitle;
    static float C_fontSizeLarge;
    static float C_fontSizeMedium;
    static float C_fontSizeSmall;
    static float C_fontSizeTinny;

private:
    static int xcurrentLanguage();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (XLookAndFeel)
};
