#pragma once

#include "services/XMessageBox.h"
#include "gui/views/XDeviceGUIComponent.h"

/** The block of a Dante device on the project schematic. */
class XDanteDeviceGUIComponent : public XDeviceGUIComponent,
                                 public XModalDialogResultListener
{
public:
    using XDeviceGUIComponent::XDeviceGUIComponent;

    void XmodalDialogResultCallback (int, int) override {}
};

/** The base of the Dante view's device views: a change of the model's Dante data makes the
    view read its model again and ask its editor for a new layout. */
class XDanteConnectionDetailDeviceGUIComponent : public XDanteDeviceGUIComponent
{
public:
    using XDanteDeviceGUIComponent::XDanteDeviceGUIComponent;

    void changeListenerCallback (juce::ChangeBroadcaster*) override
    {
        XobtainDataFromModel();
        XrefreshGUIObject();
        xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentParentContainerRepaintRequestHandler(); });
    }
};
