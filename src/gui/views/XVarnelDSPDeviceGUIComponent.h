#pragma once

#include "gui/views/XPelorandDeviceGUIComponent.h"

class XVarnelDSPDevice;

/** The Varnel family's level of the maker's device blocks. */
class XVarnelDeviceGUIComponent : public XPelorandDeviceGUIComponent
{
public:
    using XPelorandDeviceGUIComponent::XPelorandDeviceGUIComponent;
};

/** The block of a Varnel DSP device or QVT I/O plate: the maker's device block with a button at
    its foot for each editor the device leads to (project web interface, scheduler, controller,
    the device's CAN bus controller, the designs of its associated touch panels), shown as the
    device's options, definition and associations say. The block opens nothing itself: it asks
    its listeners (the project editor) for the special action. Message thread only. */
class XVarnelDSPDeviceGUIComponent : public XVarnelDeviceGUIComponent,
                                     public juce::Button::Listener
{
public:
    explicit XVarnelDSPDeviceGUIComponent (XComponent* model);
    ~XVarnelDSPDeviceGUIComponent() override;

    void XobjectInitialize() override;
    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void XobtainDataFromModel() override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

    enum PopupItem { C_webItem = 56, C_schedulerItem = 57, C_controllerItem = 58 };

    /** The special actions the block asks for. */
    enum Action
    {
        C_editWebInterface = 0, C_editScheduler = 1, C_editController = 2, C_editControlDevice = 3, C_editBuiltInControlDevice = 4,
        C_editCANController = 5
    };

    /** Fills the touch-panel menu from the device's associations (kept until the choice):
        "Edit ZYBTouch Design : " + name for each control device, id its position + 1. */
    void XbuildTouchPanelMenu (juce::PopupMenu& menu);

    /** Asks for the chosen touch panel's design (id of the menu): the built-in control device's
        (associated ID 0xFFFF) or the project control device's; other ids do nothing. */
    void XperformTouchPanelChoice (int choice);

    juce::TextButton webButton, schedulerButton, controllerButton, canButton, touchButton;

    /** Which buttons show, in the order of the buttons. */
    bool webShown = false, schedulerShown = false, controllerShown = false, canShown = false, touchShown = false;

private:
    XVarnelDSPDevice* xgetVarnelDSPDevice() const;

    /** Reads the five flags from the device; true when one changed. */
    bool xreadFlags (XVarnelDSPDevice& device);

    /** Adds or removes each button as its flag says. */
    void xshowButtons();

    void xsendAction (XBaseObject* object, int action);

    juce::Array<XBaseDevice*> touchDevices;
    juce::Array<unsigned short> touchIDs;
};

/** The Brimcastel DSP device's block: the Varnel DSP block under a class of its own. */
class XBrimcastelDSPDeviceGUIComponent : public XVarnelDSPDeviceGUIComponent
{
public:
    using XVarnelDSPDeviceGUIComponent::XVarnelDSPDeviceGUIComponent;
};
