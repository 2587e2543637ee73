#pragma once

#include "gui/views/XDeviceGUIComponent.h"
#include "services/XMessageBox.h"

/** The block of a Dante device of any maker (plain or driven by a Lua driver). Its popup ties
    the device to a live Dante unit with the same numbers of Dante inputs and outputs, and sets
    the IP address through which the device is controlled in the control IP dialog. The block
    hears the dialog's result only from opening it to the next result; an address that is not
    valid or already used keeps the old one and opens the dialog again. Message thread only. */
class XDanteDeviceGUIComponent : public XDeviceGUIComponent,
                                 public XModalDialogResultListener
{
public:
    using XDeviceGUIComponent::XDeviceGUIComponent;
    ~XDanteDeviceGUIComponent() override;

    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void XmodalDialogResultCallback (int resultType, int result) override;

    enum PopupItem
    {
        C_controlIPItem = 999, C_noUnitItem = 1000, C_firstUnitItem = 1000001
    };

    static constexpr int C_controlIPResult = 100;

private:
    void xaddMapItems (juce::PopupMenu& menu);
    void xopenControlIPDialog();
    void xapplyControlIP (const juce::String& entered);
};

/** The base of the Dante view's device views: a change of the model's Dante data makes the
    view read its model again and ask its container for a repaint. */
class XDanteConnectionDetailDeviceGUIComponent : public XDanteDeviceGUIComponent
{
public:
    using XDanteDeviceGUIComponent::XDanteDeviceGUIComponent;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
};
