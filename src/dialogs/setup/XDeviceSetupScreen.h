#pragma once

#include "net/units/QueltoPhysicalDevice.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

/** The base of every tab of the device set-up dialogs. While it is the active tab a screen is
    bound to one live unit: it hears the unit's status events and change messages; leaving the
    tab drops the binding. A concrete tab overrides the handlers it needs and extends
    XactivateScreen / XdeActivateScreen, calling these for the binding. Message thread only. */
class XDeviceSetupScreen : public XPhysicalDeviceStatusListener,
                           public juce::Component,
                           public juce::ChangeListener,
                           public juce::Button::Listener
{
public:
    XDeviceSetupScreen() = default;

    /** Drops the binding. */
    ~XDeviceSetupScreen() override;

    void XdeviceOnlineStatusChangedHandler (XComponent*, bool) override { repaint(); }
    void XdeviceStatusFlagChangedHandler (XComponent*) override { repaint(); }
    void XdeviceLocalStatusFlagChangedHandler (XComponent*) override { repaint(); }
    void XdeviceNetworkTestResultChangedHandler (XComponent*) override { repaint(); }

    /** The bound unit going away unbinds the screen. */
    void XdeviceDestroyedHandler (XComponent* unit) override;

    /** Binds the screen to the unit, leaving the unit bound before; binding the same unit
        again keeps one registration. */
    virtual void XactivateScreen (XPhysicalDevice* unit);

    /** Drops the binding, if any. */
    virtual void XdeActivateScreen();

    void changeListenerCallback (juce::ChangeBroadcaster*) override {}
    void buttonClicked (juce::Button*) override {}

    // The drawing every set-up tab shares (the Dante tabs too): the screen colour, one titled
    // group box per function, captions at x 75 and values at x 195.
    static void XfillBackground (juce::Graphics& g, juce::Rectangle<int> area);
    static void XdrawGroupBox (juce::Graphics& g, int width, int top, int height, const juce::String& title, int titleOffset = 2);
    /** A rounded frame in the group-box colour. */
    static void XdrawFrame (juce::Graphics& g, juce::Rectangle<int> area);
    static void XdrawCaption (juce::Graphics& g, const juce::String& text, int x, int y, int width = 120, int height = 20);

    /** The checks of a new unit name typed in a tab: not the current name, not blank, within the
        unit's field (byteLimit bytes of UTF-8, when it has one), not the name of another unit on
        the network, then the rename question. A name refused by a check puts the current name
        back in the field (after the warning); true only when the user answered Yes to the
        question. Sends nothing. */
    static bool XconfirmNewDeviceName (const juce::String& currentName, juce::TextEditor& nameField,
                                       std::optional<int> byteLimit = std::nullopt);

    /** The one red line of a tab with nothing to show for its unit. */
    static void XdrawNothingToShow (juce::Graphics& g, const juce::String& text);

    /** The unit the screen is bound to; null while inactive. */
    XPhysicalDevice* XgetBoundDevice() const noexcept { return physicalDevice; }

protected:
    /** The proxy of the bound unit; null while inactive or without one. */
    XDeviceProxy* xboundProxy() const noexcept { return physicalDevice != nullptr ? physicalDevice->XgetDeviceProxy() : nullptr; }

    /** The bound unit is online (its proxy's flag, else its own); false while inactive. */
    bool xisBoundDeviceOnline() const { return physicalDevice != nullptr && physicalDevice->XisUnitOnline(); }

    XPhysicalDevice* physicalDevice = nullptr; // not owned

private:
    void xunbind();

    JUCE_DECLARE_NON_COPYABLE (XDeviceSetupScreen)
};

/** The rename flow of a tab's name field, owned by the tab beside the field and its Modify and
    Cancel buttons: Modify starts the edit (the field is enabled and takes the focus, the button
    reads Apply, Cancel appears); Apply or Return ends it through the tab's own check; Cancel,
    Escape or a name the check refused end it showing the stored name again. The tab routes its
    button clicks and the field's Return and Escape here. */
class XNameEditFlow
{
public:
    /** storedName: the unit's name as it is now. applyName: the tab's checks (and request) of
        the typed name; true when it was accepted. */
    XNameEditFlow (juce::Component& tab, juce::TextEditor& nameField, juce::Button& modifyButton, juce::Button& cancelButton,
                   std::function<juce::String()> storedName, std::function<bool()> applyName);

    /** Handles Modify/Apply and Cancel; false for any other button. */
    bool XbuttonClicked (juce::Button* button);

    /** Return applies an edit, Escape cancels it; neither does anything outside an edit. */
    void XreturnKeyPressed();
    void XescapeKeyPressed();

    /** Ends the edit through the tab's check; true when the name was accepted. */
    bool XapplyNameChange();

    /** Ends the edit showing the stored name. */
    void XcancelNameChange();

    /** Leaves the edit without touching the field's text: shown only, Modify, no Cancel. */
    void XendEdit();

    bool editing = false;

private:
    juce::Component& tab;
    juce::TextEditor& nameField;
    juce::Button& modifyButton;
    juce::Button& cancelButton;
    std::function<juce::String()> storedName;
    std::function<bool()> applyName;

    JUCE_DECLARE_NON_COPYABLE (XNameEditFlow)
};
