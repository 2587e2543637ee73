#pragma once

#include "net/units/QueltoPhysicalDevice.h"

#include <juce_gui_basics/juce_gui_basics.h>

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

    /** The unit the screen is bound to; null while inactive. */
    XPhysicalDevice* XgetBoundDevice() const noexcept { return physicalDevice; }

protected:
    XPhysicalDevice* physicalDevice = nullptr; // not owned

private:
    void xunbind();

    JUCE_DECLARE_NON_COPYABLE (XDeviceSetupScreen)
};
