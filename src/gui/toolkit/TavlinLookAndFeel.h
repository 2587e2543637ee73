/*
 * Declares a JUCE look-and-feel and three variants that differ from it in the label font alone.
 * The typeface is chosen during construction and kept in fontName, which later font requests read,
 * so a change of language needs a new object. As with JUCE look-and-feels in general, an instance
 * must outlive its use by components.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The touch-panel style: green on black, rounded controls with a light-green outline and
    large texts in a font picked per user-interface language. */
class TavlinLookAndFeel : public juce::LookAndFeel_V3
{
public:
    TavlinLookAndFeel();

    /** Picks the font from the given installed typeface names (the default constructor asks the
        system for them). */
    explicit TavlinLookAndFeel (const juce::StringArray& installedTypefaces);
    ~TavlinLookAndFeel() override;

    /* Lets the program's own outline typefaces be tried with fontName, with the JUCE lookup
       supplied as the fallback. */
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool isMouseOverButton, bool isButtonDown) override;
    juce::Font getTextButtonFont (juce::TextButton& button, int buttonHeight) override;
    void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool isMouseOverButton, bool isButtonDown) override;
    void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                      bool ticked, bool isEnabled, bool isMouseOverButton, bool isButtonDown) override;
    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont (juce::ComboBox& box) override;
    void positionComboBoxText (juce::ComboBox& box, juce::Label& label) override;
    /* Virtual, so the subclasses below can set another height while the face stays the same. */
    juce::Font getLabelFont (juce::Label& label) override;

    /** Preferred fonts, three per language. */
    static const juce::String C_preferredFonts[7 * 3];

    /** The typeface every font of this look-and-feel uses; empty when none was found. */
    juce::String fontName;

    /* Colours are written as alpha, red, green, blue. Here alpha is ff, fully opaque, with red
       0x1b (27), green 0x42 (66) and blue 0x01 (1). */
    static constexpr juce::uint32 C_darkGreen = 0xff1b4201;
    static constexpr juce::uint32 C_green = 0xff019b08;
    static constexpr juce::uint32 C_lightGreen = 0xff38a401;
    /* Frames a disabled combo box. Disabled toggle text uses JUCE's own dark grey instead. */
    static constexpr juce::uint32 C_disabledGrey = 0xff303030;

protected:
    /* Protected so that subclasses can ask for another height without repeating the fallback for
       an empty fontName. */
    juce::Font xfontOfHeight (float height) const;

private:
    void xdrawRoundedOutline (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour) const;

    /* Components refer to a look-and-feel by pointer, so it is shared and not copied. */
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavlinLookAndFeel)
};

/* Has no constructor of its own, so it picks its typeface from the system's installed names like
   the default base constructor. Buttons, menus and combo box fonts keep the base height. */
class TavlinSmallLabelLookAndFeel : public TavlinLookAndFeel
{
public:
    ~TavlinSmallLabelLookAndFeel() override = default;
    juce::Font getLabelFont (juce::Label& label) override;
};

class TavlinMediumLabelLookAndFeel : public TavlinLookAndFeel
{
public:
    ~TavlinMediumLabelLookAndFeel() override = default;
    juce::Font getLabelFont (juce::Label& label) override;
};

class TavlinLargeLabelLookAndFeel : public TavlinLookAndFeel
{
public:
    ~TavlinLargeLabelLookAndFeel() override = default;
    juce::Font getLabelFont (juce::Label& label) override;
};
