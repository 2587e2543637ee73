#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

/** The button slots of a title bar. */
enum QueltoTitleBarButtons : juce::int32
{
    QUELTO_TITLE_BUTTON_CLOSE = 0,
    QUELTO_TITLE_BUTTON_SAVE = 1,
    QUELTO_TITLE_BUTTON_PIN = 2,
    QUELTO_TITLE_BUTTON_PINNED = 3,
    QUELTO_TITLE_BUTTON_TILE = 4,
    QUELTO_TITLE_BUTTON_TILE_RESUME = 5,
    QUELTO_TITLE_BUTTON_MUTE = 6,
    QUELTO_TITLE_BUTTON_UNMUTE = 7,
    QUELTO_TITLE_BUTTON_MAXIMIZE = 8,
    QUELTO_TITLE_BUTTON_MINIMIZE = 9,
    QUELTO_TITLE_BUTTON_RESUME = 10,
    QUELTO_TITLE_BUTTON_NONE = 11,
    QUELTO_TITLE_BUTTON_SWITCH = 12,
    QUELTO_TITLE_BUTTON_RESOURCE = 13
};

/** The kind of title bar a panel carries: 0 plain, 1 project, 2 Lua driver editor, other none. */
using QueltoTitleBarTypes = juce::int32;

/** Implemented by the titled panel that owns a title bar. */
class XTitleBarListener
{
public:
    virtual ~XTitleBarListener() = default;
    virtual void XtitleDragStartHandler() = 0;
    virtual void XtitleDragEndHandler() = 0;
    virtual void XtitleDragEventHandler (int dx, int dy) = 0;
    virtual void XtitleDoubleClickedHandler() = 0;
    virtual void XtitleSelectedHandler() = 0;
    virtual void XtitleButtonActionHandler (int button) = 0;
    virtual void XtitleComboBoxActionHandler (int itemID) = 0;
    virtual void XtitleZoomScaleChangedHandler (double scale) = 0;
};

/** The strip at the top of a panel: its title, small icon buttons lined up from the right, an
    optional zoom slider; presses select and drag the panel. */
class XTitleBar : public juce::Component,
                  public juce::Button::Listener,
                  public juce::Slider::Listener
{
public:
    XTitleBar();
    ~XTitleBar() override;

    virtual void XshowButton (QueltoTitleBarButtons index);
    virtual void XhideButton (QueltoTitleBarButtons index);
    virtual void XshowSlider();
    virtual void XhideSlider();
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Moves the zoom slider (0.3 to 1.0); the listeners hear of a change from the message loop. */
    void XsetSliderScale (double scale);

    static constexpr int C_buttonCount = 14;

    juce::String title;
    juce::Colour backgroundColour { juce::Colours::darkgrey };
    juce::ListenerList<XTitleBarListener> listeners;
    std::array<std::unique_ptr<juce::ImageButton>, C_buttonCount> buttons;
    std::array<bool, C_buttonCount> buttonShown {};
    std::unique_ptr<juce::Slider> slider;
    bool sliderShown = false;
    double zoomScale = 1.0;
    bool selected = false;

protected:
    /** An image button of a resource, at 0.7 opacity and 1.0 under the mouse; null without it. */
    std::unique_ptr<juce::ImageButton> xmakeImageButton (const juce::String& resourceName, const juce::String& tooltip);
    void xsendButtonAction (int index);
};

/** The strip of the project panel: project name, preset picker, mute/unmute, tile and the switch
    between design and online mode. It cannot be dragged. */
class XProjectTitleBar : public XTitleBar,
                         public juce::ComboBox::Listener
{
public:
    XProjectTitleBar();
    ~XProjectTitleBar() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    /** The "Project:" caption as drawn, in the current language. */
    static juce::String XprojectCaption();

    /** Where the "Project:" caption and the project's name are drawn. */
    std::pair<juce::Rectangle<int>, juce::Rectangle<int>> XcaptionAndTitleAreas() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void XshowButton (QueltoTitleBarButtons index) override;
    void XhideButton (QueltoTitleBarButtons index) override;
    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox*) override;

    void XsetOnlineState (bool online);

    /** Fills the preset picker from 200 names (entry n - 1 for preset n; null entries allowed). */
    void XsetPresetItems (juce::String** names, juce::uint16 currentPreset);

    static constexpr juce::uint16 C_noActivePreset = 200;
    static constexpr juce::uint16 C_noPresetDefined = 1000;
    static constexpr int C_presetCount = 200;

    bool online = false;
    std::unique_ptr<juce::ImageButton> closeButton, saveButton, muteButton, unmuteButton, tileButton, tileResumeButton;
    juce::TextButton switchButton;
    juce::Label modeLabel;
    juce::ComboBox presetPicker;
    juce::uint16 currentPreset = C_noPresetDefined;

private:
    juce::ImageButton* xmemberButton (int index) const;
};

/** The strip of the Lua driver editor panel: the switch between design and testing mode. */
class XLuaEditorTitleBar : public XTitleBar
{
public:
    XLuaEditorTitleBar();
    ~XLuaEditorTitleBar() override;

    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void paint (juce::Graphics& g) override;
    void resized() override;
    void XshowButton (QueltoTitleBarButtons index) override;
    void XhideButton (QueltoTitleBarButtons index) override;
    void XshowSlider() override;
    void XhideSlider() override;
    void buttonClicked (juce::Button* button) override;

    void XsetOnlineState (bool testing);

    bool online = false;
    std::unique_ptr<juce::ImageButton> closeButton, saveButton;
    juce::TextButton switchButton;
    juce::Label modeLabel;
};

/** Told which tab of a tab row was picked. */
class XTabSelectionTitleBarListener
{
public:
    virtual ~XTabSelectionTitleBarListener() = default;
    virtual void XtitleBarSelectionChanged (int index, const juce::String& name) = 0;
};

/** A row of tabs that picks one of several editors. */
class XTabSelectionTitleBar : public juce::TabbedComponent
{
public:
    XTabSelectionTitleBar (juce::Array<juce::String>& names, int unused, juce::Colour tabColour);
    ~XTabSelectionTitleBar() override = default;

    void currentTabChanged (int index, const juce::String& name) override;
    void paint (juce::Graphics& g) override;

    juce::ListenerList<XTabSelectionTitleBarListener> tabListeners;
    int currentIndex = 0;
};
