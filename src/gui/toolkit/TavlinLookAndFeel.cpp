/*
 * Gives JUCE controls a common look. The constructor sets the colour table and picks one typeface
 * for the user's language; after that nothing here changes the object's state. The text fonts for
 * buttons, menus, combo boxes and labels come from xfontOfHeight, which reads fontName, and the
 * rounded frames come from xdrawRoundedOutline. Three small subclasses replace the label height
 * and inherit everything else.
 */
#include "gui/toolkit/TavlinLookAndFeel.h"

#include "gui/toolkit/XOutlineTypeface.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

// Each row of three belongs to one language and is in order of preference. The constructor reads
// entry language * 3 + choice, so language 3 with choice 1 gives index 10, "Courier New". A new
// language needs a full row here, a larger array size and a higher limit in the constructor's
// clamp.
const juce::String TavlinLookAndFeel::C_preferredFonts[7 * 3] = {
    "Avenir", "Arial Unicode MS", "Arial",
    "Arial Unicode MS", "Hiraqino Sans GB", "Hannotate SC",
    "Arial Unicode MS", "Hiraqino Sans GB", "Hannotate SC",
    "Arial", "Courier New", "Times New Roman",
    "Arial", "Times New Roman", "Courier",
    "Arial", "Times New Roman", "Courier",
    "Arial", "Times New Roman", "Courier",
};

namespace TavlinLookAndFeelDetail
{
    // Shared by text buttons, toggles, popup menus and combo boxes. The label fonts state their
    // heights as their own literals, so a change here does not reach them.
    constexpr float largeText = 28.0f;
    constexpr float cornerRadius = 10.0f;
    constexpr float outlineThickness = 2.0f;

    bool isShowingEnabled (const juce::Component& c)
    {
        return c.isEnabled();   // false when the component or any parent is disabled
    }
}

TavlinLookAndFeel::TavlinLookAndFeel() : TavlinLookAndFeel (XOutlineTypeface::XfamilyNames()) {}

TavlinLookAndFeel::TavlinLookAndFeel (const juce::StringArray& installed)
{
    const auto black = juce::Colour (0xff000000), white = juce::Colour (0xffffffff);
    const auto green = juce::Colour (C_green), darkGreen = juce::Colour (C_darkGreen);

    // These are the values a component's findColour falls back on; a colour set on the component
    // itself takes precedence.
    setColour (juce::ComboBox::backgroundColourId, black);
    setColour (juce::ComboBox::outlineColourId, black);
    setColour (juce::ComboBox::focusedOutlineColourId, black);
    setColour (juce::ComboBox::arrowColourId, green);
    setColour (juce::ComboBox::textColourId, white);
    setColour (juce::PopupMenu::backgroundColourId, darkGreen);
    setColour (juce::PopupMenu::textColourId, white);
    setColour (juce::TextButton::buttonColourId, darkGreen);
    setColour (juce::TextButton::textColourOnId, white);
    setColour (juce::TextButton::textColourOffId, white);
    setColour (juce::TextEditor::backgroundColourId, black);
    setColour (juce::TextEditor::outlineColourId, black);
    setColour (juce::TextEditor::focusedOutlineColourId, black);
    setColour (juce::TextEditor::highlightColourId, white);
    setColour (juce::TextEditor::highlightedTextColourId, green);
    setColour (juce::TextEditor::textColourId, white);
    setColour (juce::CaretComponent::caretColourId, white);
    setColour (juce::ToggleButton::tickColourId, white);
    setColour (juce::ToggleButton::textColourId, white);
    setColour (juce::Slider::thumbColourId, green);
    setColour (juce::Slider::trackColourId, darkGreen);
    setColour (juce::ScrollBar::thumbColourId, juce::Colour (C_lightGreen));

    // The language is a member of the settings singleton, so the singleton has to be initialised
    // before it is read below.
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    // Clamped because it becomes a table row: a stored language of 9 reads row 6, and -1 reads row
    // 0, instead of running outside the array.
    const auto language = juce::jlimit (0, 6, XSystemSetting::C_Singleton.language);

    for (int choice = 0; choice < 3; ++choice)
    {
        const auto& name = C_preferredFonts[language * 3 + choice];

        // The comparison is case-sensitive, so a name must be spelled in the table exactly as the
        // system reports it.
        if (installed.contains (name, false))
        {
            XLogger::Xlog (XLOG_INFO, "TavlinLookAndFeel::TavlinLookAndFeel: Pick preferred font for language :"
                                      + juce::String (language) + " Font name :" + name);
            fontName = name;
            // Fonts that ask for JUCE's default sans-serif name, rather than naming a face, then
            // resolve to the picked face too.
            setDefaultSansSerifTypefaceName (fontName);
            // The first match wins. When no choice matches, fontName stays empty and xfontOfHeight
            // falls back.
            break;
        }
    }
}

TavlinLookAndFeel::~TavlinLookAndFeel() = default;

juce::Font TavlinLookAndFeel::xfontOfHeight (float height) const
{
    // With none of the preferred fonts installed the default sans-serif face is used.
    if (fontName.isEmpty())
        return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain);

    return juce::Font (fontName, height, juce::Font::plain);
}

// The stroke is centred on the edge of the area. Callers pass the full component bounds, so of the
// thickness of 2 one pixel lies inside and the outer one is normally clipped away. The graphics
// context is left with this colour, so a caller must set its own before drawing more.
void TavlinLookAndFeel::xdrawRoundedOutline (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour) const
{
    g.setColour (colour);
    g.drawRoundedRectangle (area, TavlinLookAndFeelDetail::cornerRadius, TavlinLookAndFeelDetail::outlineThickness);
}

juce::Typeface::Ptr TavlinLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The lambda names the base class explicitly, because an unqualified call would enter this
    // override again. It captures font by reference and so must not be kept beyond this call.
    return XOutlineTypeface::XforLookAndFeel (font, fontName, [&] { return juce::LookAndFeel_V3::getTypefaceForFont (font); });
}

// The hover and pressed flags are ignored, so a button changes its look only through the
// background colour handed in. The outline comes after the fill, which would otherwise cover its
// inner half.
void TavlinLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool, bool)
{
    const auto area = button.getLocalBounds().toFloat();
    g.setColour (backgroundColour);
    g.fillRoundedRectangle (area, TavlinLookAndFeelDetail::cornerRadius);
    xdrawRoundedOutline (g, area, juce::Colour (C_lightGreen));
}

juce::Font TavlinLookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return xfontOfHeight (TavlinLookAndFeelDetail::largeText);
}

// The whole area shows the state, dark green for on and black for off, in place of a tick box. The
// colours are fixed here, so a text or tick colour set on the button has no effect.
void TavlinLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool)
{
    const auto area = button.getLocalBounds().toFloat();
    g.setColour (button.getToggleState() ? juce::Colour (C_darkGreen) : juce::Colour (0xff000000));
    g.fillRoundedRectangle (area, TavlinLookAndFeelDetail::cornerRadius);
    xdrawRoundedOutline (g, area, juce::Colour (C_lightGreen));

    g.setColour (TavlinLookAndFeelDetail::isShowingEnabled (button) ? juce::Colours::white : juce::Colours::darkgrey);
    // Only the height changes; the face is whichever one the graphics context already holds, not
    // one from xfontOfHeight.
    g.setFont (g.getCurrentFont().withHeight (TavlinLookAndFeelDetail::largeText));
    // One line at a minimum scale of 1.0 means that long text is not squeezed but cut short with
    // an ellipsis.
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1, 1.0f);
}

// Left empty on purpose of the style: a toggle's state is shown by its fill, so callers of this
// method get no box drawn.
void TavlinLookAndFeel::drawTickBox (juce::Graphics&, juce::Component&, float, float, float, float, bool, bool, bool, bool)
{
}

void TavlinLookAndFeel::fillTextEditorBackground (juce::Graphics& g, int, int, juce::TextEditor& editor)
{
    // Fills the whole clip region with square corners, which is why the width and height are not
    // needed.
    g.fillAll (editor.findColour (juce::TextEditor::backgroundColourId));
}

void TavlinLookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // A disabled editor gets no outline at all, whereas a disabled combo box gets a grey one.
    if (TavlinLookAndFeelDetail::isShowingEnabled (editor))
        xdrawRoundedOutline (g, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height), juce::Colour (C_lightGreen));
}

void TavlinLookAndFeel::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                                           bool isHighlighted, bool, bool hasSubMenu, const juce::String& text,
                                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                                           const juce::Colour* textColour)
{
    // Passes false in place of the ticked flag, so a ticked item, such as the current choice of a
    // combo box, carries no tick mark.
    juce::LookAndFeel_V2::drawPopupMenuItem (g, area, isSeparator, isActive, isHighlighted, false, hasSubMenu,
                                             text, shortcutKeyText, icon, textColour);
}

juce::Font TavlinLookAndFeel::getPopupMenuFont()
{
    return xfontOfHeight (TavlinLookAndFeelDetail::largeText);
}

void TavlinLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int buttonX, int buttonY,
                                      int buttonW, int buttonH, juce::ComboBox& box)
{
    juce::LookAndFeel_V3::drawComboBox (g, width, height, false, buttonX, buttonY, buttonW, buttonH, box);
    // Drawn after the base class so that it lies over the frame the base has painted.
    xdrawRoundedOutline (g, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height),
                         juce::Colour (TavlinLookAndFeelDetail::isShowingEnabled (box) ? C_lightGreen : C_disabledGrey));
}

juce::Font TavlinLookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    return xfontOfHeight (TavlinLookAndFeelDetail::largeText);
}

// Keeps a square as wide as the box is high free on both sides, which leaves room for the arrow
// and keeps the text area centred. A box of 200 by 40 puts the label at x 40 with width 120. Below
// twice its height in width the result is negative, which setBounds treats as 0.
void TavlinLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    const auto h = box.getHeight();
    label.setBounds (h, 0, box.getWidth() - 2 * h, h);
}

// The font set on the label itself is ignored; the look-and-feel alone decides the height.
// Subclasses override this to change it.
juce::Font TavlinLookAndFeel::getLabelFont (juce::Label&)
{
    return xfontOfHeight (28.0f);
}

juce::Font TavlinSmallLabelLookAndFeel::getLabelFont (juce::Label&)
{
    return xfontOfHeight (20.0f);
}

juce::Font TavlinMediumLabelLookAndFeel::getLabelFont (juce::Label&)
{
    return xfontOfHeight (24.0f);
}

// Gives the same height as the base class, but stays at 28 should the base height change.
juce::Font TavlinLargeLabelLookAndFeel::getLabelFont (juce::Label&)
{
    return xfontOfHeight (28.0f);
}
