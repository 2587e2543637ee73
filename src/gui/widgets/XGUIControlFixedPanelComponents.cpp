#include "gui/widgets/XGUIControlFixedPanelComponents.h"

#include "definitions/XParameterDefinition.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XDSPQueltoParameterID.h"
#include "model/panels/XControlFixedPanelComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/project/XProjectPresets.h"
#include "services/XLabelText.h"

namespace
{
    constexpr XLabelTextID panelClearControlRow = 283;

    const juce::Array<XBaseObject*>* draggedViews (XDragAndDropData& data)
    {
        return data.dragKind == QUELTO_DRAG_VIEWS ? static_cast<juce::Array<XBaseObject*>*> (data.payload) : nullptr;
    }

    XControlBaseComponent* controlOfView (XBaseObject* entry)
    {
        auto* view = dynamic_cast<XGUIControlComponent*> (entry);
        return view != nullptr ? view->XgetControlModel() : nullptr;
    }
}

//==============================================================================
bool XGUIControlFixedPanelComponent::XpreparePopup (juce::PopupMenu* menu)
{
    auto* control = XgetControlModel();

    if (menu != nullptr && control != nullptr && operatingMode != QUELTO_GUI_CONTROL_MODE)
    {
        menu->addSeparator();
        menu->addItem (C_clearControlItem, XLabelText::XgetLabel (panelClearControlRow), control->XgetParameterCount() > 0);
        menu->addSeparator();
    }

    return XGUIControlComponent::XpreparePopup (menu);
}

void XGUIControlFixedPanelComponent::XperformPopupAction (int itemID)
{
    auto* control = XgetControlModel();

    if (itemID != C_clearControlItem || control == nullptr)
    {
        XGUIControlComponent::XperformPopupAction (itemID);
        return;
    }

    control->XclearAllDSPControlParameters();
    repaint();
}

void XGUIControlFixedPanelComponent::paint (juce::Graphics& g)
{
    XGUIControlComponent::paint (g);
    auto* control = XgetControlModel();

    if (control == nullptr || ! xisPanelControl())
        return;

    g.setColour (control->XgetParameterCount() > 0 ? XGUIConstant::C_controlMiniHasDataColour : XGUIConstant::C_controlMiniNoDataColour);
    g.fillRect (g.getClipBounds());
    const auto text = xlabel();

    if (text.isNotEmpty())
    {
        g.setColour (juce::Colour (0xFFD3D3D3));
        g.setFont (XLookAndFeel::C_fontSizeMedium);
        g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
    }
}

bool XGUIControlFixedPanelComponent::xcheckDropOkay (XDragAndDropData* data)
{
    auto* control = XgetControlModel();

    if (control == nullptr || data == nullptr)
        return false;

    if (data->dragKind == QUELTO_DRAG_PRESET)
        return data->payload != nullptr && xtakesPreset (*data);

    auto* views = draggedViews (*data);

    if (views == nullptr)
        return false;

    const auto ownDevice = control->XgetAssociatedDeviceProjectID();
    XControlBaseComponent* reference = control->XgetParameterCount() > 0 ? control : nullptr;

    for (auto* entry : *views)
    {
        auto* source = controlOfView (entry);

        if (source == nullptr || (source->bindingType != QUELTO_CONTROL_DSP && source->bindingType != QUELTO_CONTROL_BRIMCASTEL)
            || source->XgetParameterCount() == 0)
            return false;

        auto* parameter = dynamic_cast<XDSPQueltoParameterID*> (source->XgetFirstParameter());

        if (parameter == nullptr || ! xtakesDSPType (parameter->XgetDSPType())
            || ! xtakesDevice (parameter->XgetDeviceProjectPermID(), ownDevice))
            return false;

        auto* definition = dynamic_cast<XDSPParameterDefinition*> (source->definitionCache);

        if (definition == nullptr || ! xtakesMiniControlType (definition->miniControlType))
            return false;

        if (reference == nullptr)
            reference = source;
        else if (reference->XgetParameterCount() > 0 && ! reference->XgetFirstParameter()->XisSimilarModuleParamType (parameter))
            return false;
    }

    return true;
}

//==============================================================================
bool XGUIControlMiniControlComponent::xisPanelControl() const
{
    return dynamic_cast<XControlMiniControlComponent*> (model) != nullptr;
}

juce::String XGUIControlMiniControlComponent::xlabel() const
{
    auto* control = dynamic_cast<XControlMiniControlComponent*> (model);
    return control != nullptr ? control->miniLabel : juce::String();
}

bool XGUIControlMiniControlComponent::xtakesDSPType (int dspType) const
{
    return dspType == QUELTO_DSP_PELORAND;
}

bool XGUIControlMiniButtonComponent::xtakesPreset (XDragAndDropData&)
{
    auto* control = XgetControlModel();
    return control != nullptr && control->XgetParameterCount() == 0;
}

bool XGUIControlMiniButtonComponent::xperformDrop (XDragAndDropData* data)
{
    auto* control = XgetControlModel();

    if (control == nullptr || data == nullptr)
        return false;

    auto* button = dynamic_cast<XControlMiniButtonComponent*> (control);

    if (data->dragKind == QUELTO_DRAG_PRESET)
    {
        auto* preset = static_cast<XProjectPreset*> (data->payload);

        if (preset == nullptr || button == nullptr || control->XgetParameterCount() > 0)
            return false;

        auto parameter = XnewPresetRecallParameter();

        if (! control->XaddDSPParameter (parameter.get()))
            return false;

        parameter.release();
        control->toAllDevices = true;
        control->actionValue = preset->presetID;
        button->actAsAction = true;
        repaint();
        return true;
    }

    // The first binding decides what kind of key this is.
    auto* views = draggedViews (*data);

    if (button != nullptr && control->XgetParameterCount() == 0 && views != nullptr && ! views->isEmpty())
    {
        if (auto* source = controlOfView (views->getFirst()))
        {
            if (XisSwitchingButton (source))
            {
                button->actAsAction = false;
                control->actionValue = -1;
            }
            else
            {
                button->actAsAction = true;
                control->actionValue = source->definitionCache != nullptr ? juce::jmax (source->controlMin, source->definitionCache->rawMinimum)
                                                                          : source->controlMin;
            }
        }
    }

    return XGUIControlComponent::xperformDrop (data);
}

//==============================================================================
bool XGUIControlCANControlComponent::xisPanelControl() const
{
    return dynamic_cast<XControlCANControlComponent*> (model) != nullptr;
}

bool XGUIControlCANControlComponent::xtakesDSPType (int dspType) const
{
    return dspType == QUELTO_DSP_VARNEL || dspType == QUELTO_DSP_BRIMCASTEL;
}

//==============================================================================
XControlPresetButtonComponent* XGUIControlPresetButtonComponent::xgetPresetButton() const
{
    return dynamic_cast<XControlPresetButtonComponent*> (model);
}

void XGUIControlPresetButtonComponent::XobjectInitialize()
{
    pressed = false;
    XGUIControlComponent::XobjectInitialize();
}

void XGUIControlPresetButtonComponent::paint (juce::Graphics& g)
{
    baseColour = bodyColour;
    XGUIControlComponent::paint (g);
    auto* button = xgetPresetButton();

    if (button == nullptr)
        return;

    const int W = getWidth(), H = getHeight();
    g.setColour (textColour);
    g.setFont ((float) button->fontSize);
    g.drawText (button->presetNameText, 12, 0, W - 12, H, juce::Justification::centred, true);

    if (button->displayRawValue == (int) button->presetID)
    {
        g.setColour (juce::Colours::red);
        g.drawRoundedRectangle (0.0f, 0.0f, (float) W, (float) H, 5.0f, 5.0f);
    }

    if (pressed)
    {
        g.setColour (XGUIConstant::C_controlButtonPressedCoverColour);
        g.fillRoundedRectangle (0.0f, 0.0f, (float) W, (float) H, 5.0f);
    }
}

void XGUIControlPresetButtonComponent::xcontrolMouseDown (const juce::MouseEvent&)
{
    pressed = true;
    repaint();
}

void XGUIControlPresetButtonComponent::xcontrolMouseUp (const juce::MouseEvent&)
{
    pressed = false;

    if (auto* button = xgetPresetButton())
        button->XupdateNetworkDSPValue ((int) button->presetID);

    repaint();
}

//==============================================================================
void XGUIControlPresetUpdateComponent::paint (juce::Graphics& g)
{
    baseColour = bodyColour;
    XGUIControlComponent::paint (g);
}
