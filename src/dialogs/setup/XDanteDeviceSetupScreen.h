#pragma once

#include "model/devices/XDanteDevice.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The base of the Dante set-up tabs. While it is the active tab a screen is bound to one Dante
    detail device (the Dante view of a unit): it hears the device's change messages, its own kind
    of Dante events and the device's destruction, which unbinds it. Activating again, with the
    same device or another, first drops the old registrations, so each is held once. Message
    thread only. */
class XDanteDeviceSetupScreen : public XComponentDestroyedListener,
                                public juce::Component,
                                public juce::ChangeListener,
                                public juce::Button::Listener
{
public:
    XDanteDeviceSetupScreen() = default;
    ~XDanteDeviceSetupScreen() override;

    /** The bound device going away unbinds the screen. The device is being destroyed: its own
        lists are not touched any more. */
    void XcomponentDestroyedHandler (XComponent* component) override;

    /** Binds the screen to the device; the flag is set where the Dante interface is a unit of
        its own (renaming and the Dante reset are offered only then). */
    virtual void XactivateScreen (XDanteConnectionDetailDevice* device, bool moduleOperations);

    /** Drops the binding, if any, and resets the tab. */
    virtual void XdeActivateScreen();

    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }
    void buttonClicked (juce::Button*) override {}

    XDanteConnectionDetailDevice* XgetBoundDevice() const noexcept { return detailDevice; }
    bool XhasModuleOperations() const noexcept { return moduleOperations; }

protected:
    /** The live unit behind the bound device; null while unbound or without one. */
    XPhysicalDevice* xboundUnit() const noexcept { return detailDevice != nullptr ? detailDevice->mappedUnit : nullptr; }

    /** The bound unit when Dante commands can reach it (a Dante unit, or one with its Dante
        module attached); null otherwise. */
    XPhysicalDevice* xdanteUnit() const
    {
        auto* unit = xboundUnit();
        return unit != nullptr && unit->XisDanteCapable() ? unit : nullptr;
    }

    /** The tab's own kind of Dante events: joining and leaving the device's list for it. */
    virtual void xjoinTabListeners (XDanteConnectionDetailDevice& device) = 0;
    virtual void xleaveTabListeners (XDanteConnectionDetailDevice& device) = 0;

    /** The tab's own work once bound (controls, values, height) and once unbound. */
    virtual void xshowBoundDevice() {}
    virtual void xresetTab() {}

    /** Leaves the device's lists; called by the destructor of each kind of tab, while its own
        list handling is still there. */
    void xunbind();

    XDanteConnectionDetailDevice* detailDevice = nullptr; // not owned
    bool moduleOperations = false;

    JUCE_DECLARE_NON_COPYABLE (XDanteDeviceSetupScreen)
};

/** A Dante tab that follows the device's detail reports. */
class XDanteDetailSetupScreen : public XDanteDeviceSetupScreen,
                                public XDanteDetailListener
{
public:
    ~XDanteDetailSetupScreen() override { xunbind(); }

    void XdanteDeviceDetailUpdatedHandler() override { repaint(); }

protected:
    void xjoinTabListeners (XDanteConnectionDetailDevice& device) override { device.XaddDetailListener (this); }
    void xleaveTabListeners (XDanteConnectionDetailDevice& device) override { device.XremoveDetailListener (this); }
};

/** A Dante tab that follows the device's per-channel events. */
class XDanteConnectionSetupScreen : public XDanteDeviceSetupScreen,
                                    public XDanteConnectionListener
{
public:
    ~XDanteConnectionSetupScreen() override { xunbind(); }

    void XdanteConnectionInputModifiedHandler (QueltoDanteConnectionChangeType, XBaseDevice*, int) override { repaint(); }
    void XdanteConnectionOutputModifiedHandler (QueltoDanteConnectionChangeType, XBaseDevice*, int) override { repaint(); }

protected:
    void xjoinTabListeners (XDanteConnectionDetailDevice& device) override { device.XaddConnectionListener (this); }
    void xleaveTabListeners (XDanteConnectionDetailDevice& device) override { device.XremoveConnectionListener (this); }
};
