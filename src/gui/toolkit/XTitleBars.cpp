/*
 * Draws the title bars and turns their button presses, drags, zoom changes, preset picks and tab
 * changes into listener calls. One button index serves as the key throughout: it selects the look,
 * the slot and the shown flag in the base bar, and it is the number listeners receive. The project
 * and Lua bars hold their buttons as members instead, report them under the same numbers and fall
 * back to the base for a button they don't know. Showing or hiding decides which controls take
 * part, and resized() then gives them their places.
 */
#include "gui/toolkit/XTitleBars.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XListenerCall.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XTooltips.h"

namespace XTitleBarTables
{
    struct ButtonLook
    {
        const char* resource;
        int tooltipRow;   // -1: none
    };

    // Indexed by QueltoTitleBarButtons; the slots without a resource have no button.
    const ButtonLook looks[XTitleBar::C_buttonCount] = {
        { "CloseButton_png", 37 }, { "SaveButton_png", 17 }, { "PinButton_png", -1 }, { "PinnedButton_png", -1 },
        { "TileButton_png", 21 }, { "TileResumeButton_png", 22 }, { "MuteButton_png", 18 }, { "UnmuteButton_png", 19 },
        { "MaximizeButton_png", 38 }, { "MinimizeButton_png", 40 }, { "ResumeButton_png", 39 },
        { nullptr, -1 }, { nullptr, -1 }, { "DeviceResource_png", 41 }
    };

    // Tooltip row used for the close button of the project and Lua bars in place of the row in the
    // look table.
    constexpr int closeProjectTooltip = 20;
    constexpr int projectLabel = 298, noActivePresetLabel = 315, activePresetLabel = 314;
    constexpr int noPresetDefinedLabel = 316, selectPresetLabel = 317, zoomLabel = 346;
    // ID of the picker entry that stands for no preset. Presets use their number counted from 1 as
    // ID, and IDs in a ComboBox must be unique, so C_presetCount has to stay below 201.
    constexpr int noPresetItemID = 201;

    struct SwitchLook
    {
        juce::Colour colour;
        // textRow and modeRow are label rows, for the switch button and the mode label; tooltipRow
        // is a row of the tooltip table.
        int textRow, tooltipRow, modeRow;
        juce::Colour labelBackground;
    };

    const SwitchLook projectDesign { juce::Colours::red, 174, 11, 312, juce::Colours::darkgrey };
    const SwitchLook projectOnline { juce::Colours::lightblue, 175, 12, 313, juce::Colours::red };
    const SwitchLook luaDesign { juce::Colours::red, 920, 216, 923, juce::Colours::darkgrey };
    const SwitchLook luaTesting { juce::Colours::lightblue, 921, 215, 922, juce::Colours::red };

    // Dresses the switch button and the mode label for one state. It changes looks only; the bar's
    // online flag is set by the caller, XsetOnlineState.
    void applySwitch (const SwitchLook& look, juce::TextButton& button, juce::Label& label)
    {
        button.setColour (juce::TextButton::buttonColourId, look.colour);
        const auto& text = XLabelText::XgetLabel (look.textRow);

        if (button.getButtonText() != text)
            button.setButtonText (text);

        button.setTooltip (XTooltips::XgetTooltip (look.tooltipRow));
        label.setText (XLabelText::XgetLabel (look.modeRow), juce::dontSendNotification);
        label.setColour (juce::Label::backgroundColourId, look.labelBackground);
        label.setColour (juce::Label::textColourId, juce::Colours::white);
    }

    /** The background and the rounded field both switch bars paint. */
    void paintSwitchOutline (juce::Graphics& g, int w, int h, juce::Colour background, bool online)
    {
        // The margin is 18 percent of the width on either side: a bar 1000 wide gets m = 180 and a
        // field 640 wide. The layout code of both switch bars computes the same m, so a change
        // here has to be made there too.
        const int m = (int) (w * 0.18);
        g.setColour (background);
        g.fillRect (g.getClipBounds());
        g.setColour (online ? juce::Colours::pink : juce::Colours::white);
        g.fillRoundedRectangle ((float) m, 3.0f, (float) (w - 2 * m), (float) (h - 7), 10.0f);
    }

    /** The zoom caption beside the slider. */
    void paintZoomCaption (juce::Graphics& g, int w)
    {
        const int m = (int) (w * 0.18);
        g.setColour (juce::Colours::darkgrey);
        g.setFont (juce::Font (XLookAndFeel::C_fontSizeLarge));
        // Follows the slider's left edge and width in placeSlider, one line lower. With w = 1000,
        // m is 180 and the caption is 100 wide; with w = 500, m is 90 and 15 remain; a margin of
        // 75 or less leaves no width.
        const int width = m >= 176 ? 100 : juce::jmax (m, 75) - 75;
        g.drawText (XLabelText::XgetLabel (zoomLabel), w - juce::jmin (m, 175), 13, width, 15, juce::Justification::centred, true);
    }

    void placeSlider (juce::Slider* slider, bool shown, int w)
    {
        if (slider == nullptr || ! shown)
            return;

        const int m = (int) (w * 0.18);
        // A margin under 75 gives a negative width here, which Component::setBounds turns into 0,
        // so the slider vanishes on a narrow bar just as its caption does.
        slider->setBounds (w - juce::jmin (m, 175), 5, m < 176 ? m - 75 : 100, 10);
    }
}

//==============================================================================
XTitleBar::XTitleBar() = default;

XTitleBar::~XTitleBar()
{
    for (int i = C_buttonCount; --i >= 0;)
        buttons[(size_t) i].reset();

    slider.reset();
}

// Returns null when the picture cannot be loaded, so callers have to test the result before using
// it. The button already reports to this bar but is not yet its child; the caller adds it.
std::unique_ptr<juce::ImageButton> XTitleBar::xmakeImageButton (const juce::String& resourceName, const juce::String& tooltip)
{
    const auto image = XGUIConstant::XloadImageResource (resourceName);

    if (! image.isValid())
        return nullptr;

    auto button = std::make_unique<juce::ImageButton> ();
    button->addListener (this);
    button->setBounds (0, 0, 13, 13);
    // One picture serves all three states: 70 percent opaque at rest and when pressed, fully
    // opaque under the mouse. It is scaled with the button, so the bars can give it sizes such as
    // 15, 20 or 25.
    button->setImages (false, true, true, image, 0.7f, juce::Colours::transparentBlack,
                       {}, 1.0f, juce::Colours::transparentBlack, {}, 0.7f, juce::Colours::transparentBlack);

    if (tooltip.isNotEmpty())
        button->setTooltip (tooltip);

    return button;
}

// The button is made on the first call and kept from then on. Its place comes from resized(),
// which this method does not call.
void XTitleBar::XshowButton (QueltoTitleBarButtons index)
{
    if (index < 0 || index >= C_buttonCount)
        return;

    const auto& look = XTitleBarTables::looks[index];
    auto& slot = buttons[(size_t) index];

    if (slot == nullptr)
    {
        if (look.resource == nullptr)
            return;

        slot = xmakeImageButton (look.resource, look.tooltipRow >= 0 ? XTooltips::XgetTooltip (look.tooltipRow) : juce::String());

        // The picture is missing: the slot stays empty and the shown flag unset, and the next call
        // tries again.
        if (slot == nullptr)
            return;

        addAndMakeVisible (*slot);
    }

    // resized() goes by this flag, so a button that is not shown takes no room in the row.
    buttonShown[(size_t) index] = true;

    if (! slot->isVisible())
        slot->setVisible (true);
}

void XTitleBar::XhideButton (QueltoTitleBarButtons index)
{
    if (index < 0 || index >= C_buttonCount)
        return;

    buttonShown[(size_t) index] = false;

    if (auto& slot = buttons[(size_t) index])
        slot->setVisible (false);
}

// Makes the slider on the first call, with the zoom at 1.0 whatever was stored before; later calls
// bring the same slider back with the value it had.
void XTitleBar::XshowSlider()
{
    if (slider == nullptr)
    {
        slider = std::make_unique<juce::Slider>();
        slider->setRange (0.3, 1.0, 0.01);
        // The report is asynchronous, so it reaches the bar although the listener is added on the
        // next line: sliderValueChanged runs later from the message loop and tells the listeners
        // of 1.0.
        slider->setValue (1.0, juce::sendNotificationAsync);
        slider->addListener (this);
        slider->setBounds (0, 0, 70, 13);
        addAndMakeVisible (*slider);
        zoomScale = 1.0;
    }

    sliderShown = true;
    slider->setVisible (true);
}

void XTitleBar::XhideSlider()
{
    sliderShown = false;

    if (slider != nullptr)
        slider->setVisible (false);
}

// The number is the button's index in the look table, or 12 for the switch button of the project
// and Lua bars; slot 12 has no picture, so the two cannot clash.
void XTitleBar::xsendButtonAction (int index)
{
    XcallListeners (listeners, [index] (XTitleBarListener& l) { l.XtitleButtonActionHandler (index); });
}

void XTitleBar::buttonClicked (juce::Button* button)
{
    // Slots without a button hold null, so a null argument would match the first of them; the
    // second test prevents that.
    for (int i = 0; i < C_buttonCount; ++i)
        if (buttons[(size_t) i].get() == button && button != nullptr)
        {
            xsendButtonAction (i);
            return;
        }

    XLogger::Xlog (XLOG_ERROR, "XTitleBar::buttonClicked: Unknown Button clicked!");
}

void XTitleBar::sliderValueChanged (juce::Slider* changed)
{
    zoomScale = changed->getValue();
    // The lambda takes a copy, so every listener gets the same scale even if one of them changes
    // zoomScale through XsetSliderScale.
    const auto scale = zoomScale;
    XcallListeners (listeners, [scale] (XTitleBarListener& l) { l.XtitleZoomScaleChangedHandler (scale); });
}

void XTitleBar::XsetSliderScale (double scale)
{
    // The limits are those of the slider's range: 0.1 becomes 0.3 and 2.0 becomes 1.0. With a
    // slider, a changed value reaches the listeners later through sliderValueChanged; without one
    // it is just stored.
    zoomScale = juce::jlimit (0.3, 1.0, scale);

    if (slider != nullptr)
        slider->setValue (zoomScale, juce::sendNotificationAsync);
}

void XTitleBar::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    XcallListeners (listeners, [] (XTitleBarListener& l) { l.XtitleSelectedHandler(); });
    // Set after the selection call, so the bar ends up selected even if a listener cleared the
    // flag there, and before the drag start is reported.
    selected = true;
    repaint();
    XcallListeners (listeners, [] (XTitleBarListener& l) { l.XtitleDragStartHandler(); });
}

void XTitleBar::mouseDrag (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown())
        return;

    // The offset is the whole way from the point of the press, not the step since the last event,
    // so listeners must not add the offsets up.
    const auto d = e.getOffsetFromDragStart();
    XcallListeners (listeners, [d] (XTitleBarListener& l) { l.XtitleDragEventHandler (d.x, d.y); });
}

void XTitleBar::mouseUp (const juce::MouseEvent& e)
{
    // JUCE still lists the released button in the modifiers of a mouse-up event, so this test
    // recognises the end of a left-button drag.
    if (e.mods.isLeftButtonDown())
        XcallListeners (listeners, [] (XTitleBarListener& l) { l.XtitleDragEndHandler(); });
}

void XTitleBar::paint (juce::Graphics& g)
{
    g.fillAll (backgroundColour);

    // A half-transparent white veil pales the bar while it is not selected. The title is drawn
    // after it and keeps its full white.
    if (! selected)
        g.fillAll (juce::Colours::white.withAlpha ((juce::uint8) 0x80));

    if (title.isNotEmpty())
    {
        g.setColour (juce::Colours::white);
        g.drawText (title, 10, 0, 400, getHeight(), juce::Justification::centredLeft, true);
    }
}

void XTitleBar::resized()
{
    // Shown buttons are lined up from the right edge in index order, 14 pixels each. On a bar 300
    // wide with buttons 0 and 8 shown, they land at 286 and 272.
    int x = getWidth();

    for (int i = 0; i < C_buttonCount; ++i)
        if (auto& button = buttons[(size_t) i]; button != nullptr && buttonShown[(size_t) i])
        {
            x -= 14;
            button->setTopLeftPosition (x, 1);
        }

    if (slider != nullptr && sliderShown)
    {
        // The slider ends one pixel before the leftmost button. With x = 111 it starts at 40 and
        // is 70 wide; below that the start stays at 40 and the width shrinks, to 69 at x = 110.
        if (x >= 111)
            slider->setBounds (x - 71, 1, 70, 10);
        else
            slider->setBounds (40, 1, x - 41, 10);
    }
}

//==============================================================================
XProjectTitleBar::XProjectTitleBar()
{
    using namespace XTitleBarTables;
    auto tooltip = [] (int row) { return XTooltips::XgetTooltip (row); };
    // Apart from the close button, these are only made here; XshowButton puts them on the bar when
    // they are wanted. Any of them is null if its picture did not load.
    closeButton = xmakeImageButton (looks[0].resource, tooltip (closeProjectTooltip));
    saveButton = xmakeImageButton (looks[1].resource, tooltip (looks[1].tooltipRow));
    muteButton = xmakeImageButton (looks[6].resource, tooltip (looks[6].tooltipRow));
    unmuteButton = xmakeImageButton (looks[7].resource, tooltip (looks[7].tooltipRow));
    tileButton = xmakeImageButton (looks[4].resource, tooltip (looks[4].tooltipRow));
    tileResumeButton = xmakeImageButton (looks[5].resource, tooltip (looks[5].tooltipRow));

    if (closeButton != nullptr)
        addAndMakeVisible (*closeButton);

    modeLabel.setFont (juce::Font (XLookAndFeel::C_fontSizeTitle, juce::Font::plain));
    modeLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (modeLabel);

    presetPicker.addItem (XLabelText::XgetLabel (noPresetDefinedLabel), noPresetItemID);
    presetPicker.setSelectedId (noPresetItemID, juce::dontSendNotification);
    presetPicker.addListener (this);
    addAndMakeVisible (presetPicker);

    switchButton.addListener (this);

    // The settings must be loaded before noNetworkInterface is read. Without a network interface
    // the switch button is never added to the bar, though it is still dressed and given bounds.
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    if (! XSystemSetting::C_Singleton.noNetworkInterface)
        addAndMakeVisible (switchButton);
}

XProjectTitleBar::~XProjectTitleBar()
{
    presetPicker.removeListener (this);
    switchButton.removeListener (this);
}

// Gives the member button for an index, or null for other indices. The close button is left out on
// purpose of the switch's default, so XhideButton has no effect on it.
juce::ImageButton* XProjectTitleBar::xmemberButton (int index) const
{
    switch (index)
    {
        case QUELTO_TITLE_BUTTON_SAVE:        return saveButton.get();
        case QUELTO_TITLE_BUTTON_TILE:        return tileButton.get();
        case QUELTO_TITLE_BUTTON_TILE_RESUME: return tileResumeButton.get();
        case QUELTO_TITLE_BUTTON_MUTE:        return muteButton.get();
        case QUELTO_TITLE_BUTTON_UNMUTE:      return unmuteButton.get();
        default:                              return nullptr;
    }
}

// Tile and tile resume replace each other, as do mute and unmute: showing one first takes its
// partner off the bar. An index not listed here is ignored.
void XProjectTitleBar::XshowButton (QueltoTitleBarButtons index)
{
    auto putUp = [this] (juce::ImageButton* button)
    {
        if (button == nullptr)
            return;

        // A button that was never shown, or that XhideButton took off, is no child of the bar and
        // has to be added again; setVisible alone would not bring it back.
        if (button->getParentComponent() != this)
            addAndMakeVisible (button);
        else
            button->setVisible (true);
    };

    switch (index)
    {
        case QUELTO_TITLE_BUTTON_SAVE: putUp (saveButton.get()); break;
        case QUELTO_TITLE_BUTTON_TILE: XhideButton (QUELTO_TITLE_BUTTON_TILE_RESUME); putUp (tileButton.get()); break;
        case QUELTO_TITLE_BUTTON_TILE_RESUME: XhideButton (QUELTO_TITLE_BUTTON_TILE); putUp (tileResumeButton.get()); break;
        case QUELTO_TITLE_BUTTON_MUTE: XhideButton (QUELTO_TITLE_BUTTON_UNMUTE); putUp (muteButton.get()); break;
        case QUELTO_TITLE_BUTTON_UNMUTE: XhideButton (QUELTO_TITLE_BUTTON_MUTE); putUp (unmuteButton.get()); break;
        default: return;
    }

    resized();
}

void XProjectTitleBar::XhideButton (QueltoTitleBarButtons index)
{
    if (auto* button = xmemberButton (index))
    {
        // The button leaves the bar but stays owned by its member, ready to be shown again.
        // resized() tests the parent, so the others close the gap.
        removeChildComponent (button);
        resized();
    }
}

void XProjectTitleBar::buttonClicked (juce::Button* button)
{
    // Numbers match the look table's indices, with 12 for the switch button. Members can be null
    // when a picture was missing, hence the test in the loop.
    const std::pair<juce::Button*, int> map[] = {
        { closeButton.get(), 0 }, { saveButton.get(), 1 }, { tileButton.get(), 4 }, { tileResumeButton.get(), 5 },
        { muteButton.get(), 6 }, { unmuteButton.get(), 7 }, { &switchButton, 12 }
    };

    for (auto& entry : map)
        if (entry.first != nullptr && entry.first == button)
        {
            xsendButtonAction (entry.second);
            return;
        }

    XTitleBar::buttonClicked (button);
}

// Pressing the switch button only reports action 12; the look changes when this method is called.
// The repaint is needed because the field's colour depends on the flag.
void XProjectTitleBar::XsetOnlineState (bool isOnline)
{
    online = isOnline;
    XTitleBarTables::applySwitch (isOnline ? XTitleBarTables::projectOnline : XTitleBarTables::projectDesign, switchButton, modeLabel);
    repaint();
}

void XProjectTitleBar::XsetPresetItems (juce::String** names, juce::uint16 current)
{
    using namespace XTitleBarTables;

    // Filling the picker is no pick: nothing is reported, now or later from the message loop
    // (an asynchronous report arrived after the listener was back and recalled a preset).
    presetPicker.removeListener (this);
    presetPicker.clear (juce::dontSendNotification);
    bool anyNamed = false;

    // Stops at the first name that is not empty. A null array or one with only null or empty names
    // counts as no preset defined.
    for (int n = 0; names != nullptr && n < C_presetCount && ! anyNamed; ++n)
        anyNamed = names[n] != nullptr && names[n]->isNotEmpty();

    if (! anyNamed)
    {
        presetPicker.addItem (XLabelText::XgetLabel (noPresetDefinedLabel), noPresetItemID);
        presetPicker.setSelectedId (noPresetItemID, juce::dontSendNotification);
        currentPreset = C_noPresetDefined;
    }
    else
    {
        presetPicker.addItem (XLabelText::XgetLabel (selectPresetLabel), noPresetItemID);

        // Empty places are skipped but the numbering is kept: a name "Hall" at names[4] is listed
        // as "(5) - Hall" with ID 5, whatever comes before it.
        for (int n = 1; n <= C_presetCount; ++n)
            if (names[n - 1] != nullptr && names[n - 1]->isNotEmpty())
                presetPicker.addItem ("(" + juce::String (n) + ") - " + *names[n - 1], n);

        // current counts from 0 and the IDs from 1, so current = 4 selects the entry with ID 5.
        presetPicker.setSelectedId (current + 1, juce::dontSendNotification);
        currentPreset = current;
    }

    presetPicker.addListener (this);
}

void XProjectTitleBar::comboBoxChanged (juce::ComboBox*)
{
    const int id = presetPicker.getSelectedId();

    // The entry that is already current was picked again, so there is nothing to report.
    if (id == currentPreset + 1)
        return;

    // Stored counting from 0 but reported counting from 1: picking the entry with ID 5 stores 4
    // and tells the listeners 5.
    currentPreset = (juce::uint16) (id - 1);
    XcallListeners (listeners, [id] (XTitleBarListener& l) { l.XtitleComboBoxActionHandler (id); });
}

juce::String XProjectTitleBar::XprojectCaption()
{
    // The table's text ends in a blank that a drawn line keeps and would count against the room.
    return XLabelText::XgetLabel (XTitleBarTables::projectLabel).trimEnd();
}

std::pair<juce::Rectangle<int>, juce::Rectangle<int>> XProjectTitleBar::XcaptionAndTitleAreas() const
{
    using namespace XTitleBarTables;
    const int w = getWidth(), m = (int) (w * 0.18);

    // The caption takes the room its text needs in the current language, the name the rest of
    // its half of the bar.
    const auto text = XprojectCaption();
    // Rounded up with two pixels to spare, so that the text is not cut by its own measured width;
    // never under 50.
    const int captionWidth = juce::jmax (50, (int) std::ceil (juce::Font (XLookAndFeel::C_fontSizeLarge).getStringWidthFloat (text)) + 2);
    const juce::Rectangle<int> caption (m + 10, 2, captionWidth, 25);
    // The right edge does not depend on the caption, so a longer caption takes room from the name.
    // With w = 1000, m is 180, the edge is at 535, and a caption 50 wide ends at 240 and leaves
    // 291 for the name from 244 on.
    const int titleRight = m + 60 + juce::jmax (0, (w - m - 130) / 2 - 50);
    const int nameLeft = caption.getRight() + 4; // the blank the caption's text ends in
    return { caption, { nameLeft, 2, juce::jmax (0, titleRight - nameLeft), 25 } };
}

void XProjectTitleBar::paint (juce::Graphics& g)
{
    using namespace XTitleBarTables;
    const int w = getWidth(), h = getHeight(), m = (int) (w * 0.18);
    paintSwitchOutline (g, w, h, backgroundColour, online);

    const auto [captionArea, titleArea] = XcaptionAndTitleAreas();
    g.setFont (juce::Font (XLookAndFeel::C_fontSizeLarge));
    g.setColour (juce::Colours::grey);
    g.drawText (XprojectCaption(), captionArea, juce::Justification::centredRight, true);

    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    g.setColour (juce::Colours::darkgrey);
    const auto shownTitle = title + (XSystemSetting::C_Singleton.superUser ? " (Super User Mode)" : "");
    g.drawText (shownTitle, titleArea, juce::Justification::centredLeft, true);
    // The right-aligned text ends at w - m - 170, ten pixels before the preset picker that
    // resized() places at w - m - 160.
    g.drawText (XLabelText::XgetLabel (currentPreset == C_noActivePreset ? noActivePresetLabel : activePresetLabel),
                (w + 120) / 2, (h - 20) / 2, juce::jmax (0, (w - 120) / 2 - m - 170), 20, juce::Justification::centredRight, true);

    if (sliderShown)
        paintZoomCaption (g, w);
}

void XProjectTitleBar::resized()
{
    const int w = getWidth(), h = getHeight(), m = (int) (w * 0.18);

    if (closeButton != nullptr)
        closeButton->setBounds (w - 17, 2, 15, 15);

    // Buttons on the bar are packed leftwards from the close button, 25 pixels each. With w =
    // 1000, save gets 956 and a tile button 931; without save, the tile button moves to 956.
    int x = w - 19;

    for (auto* button : { saveButton.get(), tileButton.get(), tileResumeButton.get() })
        if (button != nullptr && button->getParentComponent() == this && button->isVisible())
        {
            x -= 25;
            button->setBounds (x, 2, 25, 25);
        }

    // Both get the same place, which works because XshowButton keeps at most one of them on the
    // bar.
    for (auto* button : { muteButton.get(), unmuteButton.get() })
        if (button != nullptr)
            button->setBounds ((w + 120) / 2 + 5, 5, 20, 20);

    switchButton.setBounds ((w - 120) / 2, (h - 20) / 2, 120, 20);
    presetPicker.setBounds (w - m - 160, (h - 20) / 2, 150, 20);
    modeLabel.setBounds (10, 5, m - 20, h - 10);
    XTitleBarTables::placeSlider (slider.get(), sliderShown, w);
}

//==============================================================================
XLuaEditorTitleBar::XLuaEditorTitleBar()
{
    using namespace XTitleBarTables;
    closeButton = xmakeImageButton (looks[0].resource, XTooltips::XgetTooltip (closeProjectTooltip));
    saveButton = xmakeImageButton (looks[1].resource, XTooltips::XgetTooltip (looks[1].tooltipRow));

    if (closeButton != nullptr)
        addAndMakeVisible (*closeButton);

    modeLabel.setFont (juce::Font (XLookAndFeel::C_fontSizeTitle, juce::Font::plain));
    modeLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (modeLabel);
    switchButton.addListener (this);

    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    if (! XSystemSetting::C_Singleton.noNetworkInterface)
        addAndMakeVisible (switchButton);

    // Gives the switch button and the mode label their design texts and colours, so the bar starts
    // in a defined state.
    XsetOnlineState (false);
}

XLuaEditorTitleBar::~XLuaEditorTitleBar()
{
    switchButton.removeListener (this);
}

void XLuaEditorTitleBar::XshowButton (QueltoTitleBarButtons index)
{
    // Save is the one button that can be shown or hidden here; other indices, and a save button
    // whose picture did not load, are ignored.
    if (index != QUELTO_TITLE_BUTTON_SAVE || saveButton == nullptr)
        return;

    if (saveButton->getParentComponent() != this)
        addAndMakeVisible (*saveButton);
    else
        saveButton->setVisible (true);

    resized();
}

void XLuaEditorTitleBar::XhideButton (QueltoTitleBarButtons index)
{
    if (index != QUELTO_TITLE_BUTTON_SAVE || saveButton == nullptr)
        return;

    removeChildComponent (saveButton.get());
    resized();
}

void XLuaEditorTitleBar::XshowSlider()
{
    XTitleBar::XshowSlider();
    // The zoom caption is painted by the bar and not by the slider, so the bar has to be redrawn
    // when the slider comes or goes.
    repaint();
}

void XLuaEditorTitleBar::XhideSlider()
{
    XTitleBar::XhideSlider();
    repaint();
}

void XLuaEditorTitleBar::buttonClicked (juce::Button* button)
{
    // closeButton and saveButton can be null, so a null argument is ruled out before comparing;
    // the address of switchButton is never null.
    if (button != nullptr && button == closeButton.get())
        xsendButtonAction (0);
    else if (button != nullptr && button == saveButton.get())
        xsendButtonAction (1);
    else if (button == &switchButton)
        xsendButtonAction (12);
    else
        XTitleBar::buttonClicked (button);
}

void XLuaEditorTitleBar::XsetOnlineState (bool testing)
{
    online = testing;
    XTitleBarTables::applySwitch (testing ? XTitleBarTables::luaTesting : XTitleBarTables::luaDesign, switchButton, modeLabel);
    repaint();
}

void XLuaEditorTitleBar::paint (juce::Graphics& g)
{
    XTitleBarTables::paintSwitchOutline (g, getWidth(), getHeight(), backgroundColour, online);

    if (sliderShown)
        XTitleBarTables::paintZoomCaption (g, getWidth());
}

void XLuaEditorTitleBar::resized()
{
    const int w = getWidth(), h = getHeight(), m = (int) (w * 0.18);

    if (closeButton != nullptr)
        closeButton->setBounds (w - 17, 2, 15, 15);

    // The same place the project bar gives its save button: w - 19 - 25 = w - 44.
    if (saveButton != nullptr && saveButton->getParentComponent() == this && saveButton->isVisible())
        saveButton->setBounds (w - 44, 2, 25, 25);

    switchButton.setBounds ((w - 120) / 2, (h - 20) / 2, 120, 20);
    modeLabel.setBounds (10, 5, m - 20, h - 10);
    // A hidden slider is placed as well, so it already has the right bounds when XshowSlider
    // brings it back.
    XTitleBarTables::placeSlider (slider.get(), slider != nullptr, w);
}

//==============================================================================
XTabSelectionTitleBar::XTabSelectionTitleBar (juce::Array<juce::String>& names, int, juce::Colour tabColour)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    // Each tab gets an empty page that the tabbed component owns and deletes; the bar serves for
    // choosing, and listeners react to the choice.
    for (auto& name : names)
        addTab (name, tabColour, new juce::Component(), true);

    setTabBarDepth (25);
}

void XTabSelectionTitleBar::currentTabChanged (int index, const juce::String& name)
{
    // Stored before the listeners are told, so a listener that reads currentIndex finds the new
    // tab.
    currentIndex = index;
    XcallListeners (tabListeners, [index, &name] (XTabSelectionTitleBarListener& l) { l.XtitleBarSelectionChanged (index, name); });
}

void XTabSelectionTitleBar::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    g.setColour (juce::Colours::grey);
    g.drawRect (getLocalBounds(), 1);
}
