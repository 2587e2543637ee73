#include "gui/views/XDanteDeviceGUIComponent.h"

#include "dialogs/XZidadidDeviceIPMappingDialog.h"
#include "model/devices/XVarnelBaseDevice.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

namespace
{
    namespace DanteBlockLabel
    {
        constexpr XLabelTextID mapUnit = 246, noUnit = 255, danteMapping = 637, controlIPSetting = 638, setupIP = 639, dialogTitle = 640;
    }

    constexpr int invalidIPMessage = 53;

    /** Dante points: network audio, in and out. */
    constexpr QueltoIOType networkAudio = 2;
    constexpr QueltoIOBehavior danteIn = 0, danteOut = 1;

    const juce::String& danteLabel (XLabelTextID row) { return XLabelText::XgetLabel (row); }
}

XDanteDeviceGUIComponent::~XDanteDeviceGUIComponent()
{
    // The control IP dialog still open when the block goes must not call it back.
    XModalDialog::C_callbackListener.remove (this);
}

//==============================================================================
bool XDanteDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    auto* device = xgetDevice();

    if (menu == nullptr || operatingMode == QUELTO_GUI_CONTROL_MODE || device == nullptr)
        return XDeviceGUIComponent::XpreparePopup (menu);

    const bool mapping = device->XisSupportConfigMapping();
    const bool control = device->XisSupportControlMapping();

    if (mapping || control)
    {
        juce::PopupMenu map;

        if (mapping)
        {
            juce::PopupMenu units;
            xaddMapItems (units);
            map.addSubMenu (danteLabel (DanteBlockLabel::danteMapping), units);
        }

        if (control)
        {
            juce::PopupMenu ip;
            const auto current = device->controlDeviceIP;

            if (current.isNotEmpty())
                ip.addItem (C_controlIPItem, "(" + current + ") - Change IP setting ...", true, true);
            else
                ip.addItem (C_controlIPItem, danteLabel (DanteBlockLabel::setupIP), true, false);

            map.addSubMenu (danteLabel (DanteBlockLabel::controlIPSetting), ip);
        }

        menu->addSubMenu (danteLabel (DanteBlockLabel::mapUnit), map);
        menu->addSeparator();
    }

    return XDeviceGUIComponent::XpreparePopup (menu);
}

void XDanteDeviceGUIComponent::xaddMapItems (juce::PopupMenu& menu)
{
    auto* device = xgetDevice();
    mapCandidateIDs.clear();
    const int inputs = device->XgetNumIOPoints (networkAudio, danteIn);
    const int outputs = device->XgetNumIOPoints (networkAudio, danteOut);

    // Only units whose Dante channel counts are the device's take its routing.
    XPhysicalDeviceManager::XgetInstance()->XgetDeviceListWhere ([inputs, outputs] (XPhysicalDevice& unit)
    {
        auto* dante = dynamic_cast<XDantePhysicalDevice*> (&unit);
        return dante != nullptr && dante->XgetDanteNumOfInput() == inputs && dante->XgetDanteNumOfOutput() == outputs;
    }, mapCandidateIDs);

    if (mapCandidateIDs.isEmpty())
        menu.addItem (C_noUnitItem, danteLabel (DanteBlockLabel::noUnit), false);
    else
        XaddOfferedUnitItems (menu, C_firstUnitItem, [] (XPhysicalDevice& unit) { return XgetUnitText (&unit); });
}

//==============================================================================
void XDanteDeviceGUIComponent::XperformPopupAction (int itemID)
{
    if (itemID == C_noUnitItem)
        XLogger::Xlog (XLOG_DEBUG, "XDanteDeviceGUIComponent->XperformPopupAction ID pressed : " + juce::String (C_noUnitItem));
    else if (itemID == C_controlIPItem)
    {
        if (xgetDevice() != nullptr)
            xopenControlIPDialog();
    }
    else if (itemID > C_noUnitItem)
        xmapOrUnmapOffered (itemID, C_firstUnitItem, "XDanteDeviceGUIComponent");
    else
        XDeviceGUIComponent::XperformPopupAction (itemID);
}

void XDanteDeviceGUIComponent::xopenControlIPDialog()
{
    auto* device = xgetDevice();
    const auto ip = device->controlDeviceIP;
    juce::Array<XGenericParameterIDDescription*> descriptions;

    if (const auto* listed = device->XgetGenericControlDeviceParamDescription())
        for (auto* description : *listed)
            descriptions.add (description);

    XModalDialog::XaddDialogResultListener (this);
    auto* dialog = XZidadidDeviceIPMappingDialog::XgetInstance();
    dialog->XsetupDialog (ip, device->XgetGenericControlDeviceParameter(), &descriptions);
    const auto size = XZidadidDeviceIPMappingDialog::XdialogSizeFor (descriptions.size());
    dialog->setSize (size.x, size.y);
    dialog->XshowDialog (danteLabel (DanteBlockLabel::dialogTitle), true, true, C_controlIPResult);
}

void XDanteDeviceGUIComponent::XmodalDialogResultCallback (int resultType, int result)
{
    XModalDialog::C_callbackListener.remove (this);

    if (resultType != C_controlIPResult || result == XZidadidDeviceIPMappingDialog::C_cancelled)
        return;

    auto* screen = XZidadidDeviceIPMappingDialog::C_genericScreen;
    xapplyControlIP (screen != nullptr ? screen->ipAddressText.trim() : juce::String());
    repaint();
}

void XDanteDeviceGUIComponent::xapplyControlIP (const juce::String& entered)
{
    auto* device = dynamic_cast<XVarnelBaseDevice*> (model);

    if (device == nullptr)
        return;

    if (entered.isEmpty())
    {
        device->XclearControlDeviceID();
        device->XpropagateParentModifiedState (true);
        return;
    }

    if (entered == device->controlDeviceIP)
    {
        device->XpropagateParentModifiedState (true);
        return;
    }

    auto message = XLiteral::XgetLiteral (invalidIPMessage);
    unsigned char address[4] {};
    auto checked = entered;

    if (XUtility::XconvertStringToIPAddress (entered, address) && ! device->XpropagateParentCheckConfigIPUsedRequest (checked, message))
    {
        device->XsetControlDeviceID (entered);
        device->XpropagateParentModifiedState (true);
        return;
    }

    // The rejected text is dropped: the dialog opens again on the device's address.
    XMessageBox::XshowWarningMessage (message);
    xopenControlIPDialog();
}

//==============================================================================
void XDanteConnectionDetailDeviceGUIComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    XobtainDataFromModel();
    XrefreshGUIObject();
    xsendRequest ([] (XGUIComponentListener& l) { l.XguiComponentParentContainerRepaintRequestHandler(); });
}
