#include "gui/widgets/XGUIControlFixedPanelComponents.h"

#include "definitions/XParameterDefinition.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XDSPQueltoParameterID.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlFixedPanelComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "services/XLiteral.h"
#include "services/XPropertyDataList.h"

#include <vector>

namespace
{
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
    xaddClearControlItem (menu);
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
        if (button == nullptr || ! xbindDroppedPreset (*data))
            return false;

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
    g.drawText (button->XgetShownPresetName(), 12, 0, W - 12, H, juce::Justification::centred, true);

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

//==============================================================================
namespace
{
    constexpr int labelTooLongLiteral = 473, labelEmptyLiteral = 474, imageNotFoundLiteral = 80,
                  imageFileTooLargeLiteral = 81, imageTooLargeLiteral = 476;

    const juce::Colour paleGreen (0xFF98FB98), lightGrey (0xFFD3D3D3), grey (0xFF808080), darkGrey (0xFF555555);

    /** The lower half of an item: its shapes and its caption, by kind. */
    struct ItemLook
    {
        struct Shape { juce::Colour colour; int x, yAfterHalf, width, heightLess; float corner; };
        std::vector<Shape> shapes;
        const char* text;
        int x, yAfterHalf, width, heightLess;
    };

    ItemLook lookOfKind (int actionType)
    {
        switch (actionType)
        {
            case 1: return { { { lightGrey, 65, 0, 60, 2, 10.0f }, { juce::Colours::white, 67, 2, 25, 6, 10.0f } }, "On", 67, 2, 25, 6 };
            case 2: return { { { lightGrey, 65, 0, 60, 4, 10.0f } }, "Action", 67, 2, 56, 8 };
            case 3: return { { { darkGrey, 10, 0, 174, 4, 1.0f }, { juce::Colours::white, 12, 2, 120, 8, 1.0f } }, "Slider", 12, 2, 120, 8 };
            case 4: return { { { lightGrey, 65, 0, 60, 4, 10.0f } }, "List", 67, 2, 56, 8 };
            default: return { { { lightGrey, 55, 0, 80, 4, 10.0f } }, "Momentary", 57, 2, 76, 8 };
        }
    }
}

XControlZorumControlComponent* XGUIControlZorumComponent::xgetItem() const
{
    return dynamic_cast<XControlZorumControlComponent*> (model);
}

bool XGUIControlZorumComponent::XisDarkPixel (juce::Colour colour)
{
    // Alpha is not looked at: a cleared pixel is black and so dark.
    return juce::jmax (colour.getRed(), colour.getGreen(), colour.getBlue()) / 255.0f < 0.5f;
}

juce::MemoryBlock XGUIControlZorumComponent::XlabelBitmapOfImage (const juce::Image& image)
{
    juce::MemoryBlock bits ((size_t) C_bitmapBytes, true);
    const int w = image.isValid() ? image.getWidth() : 0, h = image.isValid() ? image.getHeight() : 0;
    const int xOff = (C_bitmapWidth - w) / 2, yOff = (C_bitmapHeight - h) / 2;

    for (int r = juce::jmax (0, yOff); r < juce::jmin (C_bitmapHeight, yOff + h); ++r)
        for (int c = juce::jmax (0, xOff); c < juce::jmin (C_bitmapWidth, xOff + w); ++c)
            if (XisDarkPixel (image.getPixelAt (c - xOff, r - yOff)))
                bits[(size_t) (r * C_bitmapRowBytes + c / 8)] |= (char) (0x80 >> (c % 8));

    return bits;
}

void XGUIControlZorumComponent::xconvertPNGImageFromLabel (const juce::String& text, juce::MemoryBlock& block)
{
    juce::Image image (juce::Image::ARGB, C_bitmapWidth, C_bitmapHeight, true);

    {
        juce::Graphics g (image);
        g.fillAll (juce::Colours::white);
        g.setColour (juce::Colours::black);
        g.setFont (24.0f);
        g.drawFittedText (text, 0, 0, C_bitmapWidth, C_bitmapHeight, juce::Justification::centred, 1);
    }

    block = XlabelBitmapOfImage (image);
}

void XGUIControlZorumComponent::xdrawItemLabel (juce::Graphics& g, int width, int height)
{
    auto* item = xgetItem();

    if (item == nullptr)
        return;

    if (! item->labelImage || item->imageData.isEmpty())
    {
        g.drawText (item->label, 5, 0, width, height, juce::Justification (1), true);
        return;
    }

    // A bitmap read from a project may be short: only the bytes it holds are drawn.
    const auto* bytes = static_cast<const juce::uint8*> (item->imageData.getData());
    const int available = (int) juce::jmin ((size_t) C_bitmapBytes, item->imageData.getSize());

    for (int i = 0; i < available; ++i)
        for (int bit = 0; bit < 8; ++bit)
            if ((bytes[i] & (0x80 >> bit)) != 0)
                g.fillRect ((i % C_bitmapRowBytes) * 8 + bit, i / C_bitmapRowBytes, 1, 1);
}

void XGUIControlZorumComponent::paint (juce::Graphics& g)
{
    XGUIControlComponent::paint (g);
    auto* item = xgetItem();

    if (item == nullptr)
        return;

    const int W = getWidth(), H = getHeight(), h2 = H / 2;
    g.setFont (XLookAndFeel::C_fontSizeTitle);

    if (item->actionType < 1 || item->actionType > 5)
    {
        g.setColour (lightGrey);
        g.fillRect (g.getClipBounds());
        g.setColour (grey);
        g.drawRoundedRectangle (1.0f, 1.0f, (float) W - 2.0f, (float) H - 2.0f, 2.0f, 3.0f);
        g.drawText (item->label, 0, 0, W, H, juce::Justification::centred, true);
        return;
    }

    g.setColour (paleGreen);
    g.fillRect (0, 0, W, H);
    g.setColour (juce::Colours::black);
    g.drawRoundedRectangle (1.0f, 1.0f, (float) W - 2.0f, (float) H - 2.0f, 2.0f, 2.0f);
    xdrawItemLabel (g, W - 10, h2);

    const auto look = lookOfKind (item->actionType);

    for (const auto& shape : look.shapes)
    {
        g.setColour (shape.colour);
        g.fillRoundedRectangle ((float) shape.x, (float) (h2 + shape.yAfterHalf), (float) shape.width,
                                (float) (h2 - shape.heightLess), shape.corner);
    }

    g.setColour (grey);
    g.drawText (look.text, look.x, h2 + look.yAfterHalf, look.width, h2 - look.heightLess, juce::Justification::centred, true);

    if (item->actionType == 1)
        g.drawText ("Off", 95, h2 + 2, 30, h2 - 6, juce::Justification::centred, true);
}

bool XGUIControlZorumComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    auto* control = XgetControlModel();

    if (control == nullptr || ! control->XloadPropertyAttributes (list, editing, layout))
        return false;

    if (auto* item = xgetItem())
    {
        const bool readOnly = ! (editing && layout);
        list.XaddPropertyData (C_bitmapLabelProperty, readOnly, item->labelImage);

        if (item->labelImage)
        {
            list.XaddPropertyData (C_bitmapTextProperty, readOnly, item->label);
            list.XaddPropertyData (C_imageFileProperty, readOnly, item->imageName);
        }
        else
        {
            list.XaddPropertyData (C_labelTextProperty, readOnly, item->label);
        }
    }

    return true;
}

bool XGUIControlZorumComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    auto* control = XgetControlModel();

    if (control == nullptr)
        return false;

    if (control->XupdatePropertyAttributes (property, value))
        return true;

    auto* item = xgetItem();

    if (item == nullptr)
        return false;

    switch (property)
    {
        case C_bitmapLabelProperty:
            if ((bool) value == item->labelImage)
                return false;

            item->labelImage = (bool) value;
            item->XpropagateParentModifiedState (true);
            return true;

        case C_bitmapTextProperty:  return xsetBitmapText (*item, value.toString());
        case C_imageFileProperty:   return xsetImageFile (*item, value.toString());
        default:                    return false;
    }
}

bool XGUIControlZorumComponent::xsetBitmapText (XControlZorumControlComponent& item, const juce::String& text)
{
    // Characters, not bytes: the device shows ten of them whatever their encoding.
    if (text.length() > XControlZorumControlComponent::C_maximumLabelLength)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (labelTooLongLiteral) + juce::String (XControlZorumControlComponent::C_maximumLabelLength));
        return false;
    }

    if (text.isEmpty())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (labelEmptyLiteral));
        return false;
    }

    xconvertPNGImageFromLabel (text, item.imageData);
    item.XsetLabelText (text);
    repaint();
    return true;
}

bool XGUIControlZorumComponent::XreadPictureFile (const juce::String& name, int maxWidth, int maxHeight, juce::MemoryBlock& bytes, juce::Image& picture)
{
    // The name is the path the user just chose or typed: only an absolute one is looked up.
    const juce::File file (juce::File::isAbsolutePath (name) ? name : juce::String());

    if (! file.existsAsFile())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (imageNotFoundLiteral) + name);
        return false;
    }

    if (file.getSize() > C_largestImageFile)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (imageFileTooLargeLiteral) + juce::String (file.getSize()));
        return false;
    }

    picture = {};

    if (file.loadFileAsData (bytes) && ! bytes.isEmpty())
        picture = juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getSize());

    if (picture.isValid() && (picture.getWidth() > maxWidth || picture.getHeight() > maxHeight))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (imageTooLargeLiteral) + juce::String (maxWidth) + " X " + juce::String (maxHeight));
        return false;
    }

    return true;
}

bool XGUIControlZorumComponent::xsetImageFile (XControlZorumControlComponent& item, const juce::String& name)
{
    if (name.isEmpty() && item.imageName.isNotEmpty())
    {
        item.imageData.reset();
        item.XsetLabelImageFileName ({});
        repaint();
        return true;
    }

    juce::MemoryBlock bytes;
    juce::Image image;

    if (! XreadPictureFile (name, C_bitmapWidth, C_bitmapHeight, bytes, image))
        return false;

    // A file that does not decode gives a clear bitmap.
    item.imageData = XlabelBitmapOfImage (image);
    item.XsetLabelImageFileName (name);
    repaint();
    return true;
}

bool XGUIControlZorumComponent::XpreparePopup (juce::PopupMenu* menu)
{
    xaddClearControlItem (menu);
    return XGUIControlComponent::XpreparePopup (menu);
}

void XGUIControlZorumComponent::XperformPopupAction (int itemID)
{
    auto* item = xgetItem();

    if (itemID != C_clearControlItem || item == nullptr)
    {
        XGUIControlComponent::XperformPopupAction (itemID);
        return;
    }

    item->XclearAllDSPControlParameters();
    item->XsetLabelText ("Item " + juce::String ((int) item->controllerID + 1));
    item->actionType = 0;
    item->advanceOnly = false;
    item->XclearDynamicDisplayNames();
    repaint();
}

bool XGUIControlZorumComponent::xcheckDropOkay (XDragAndDropData* data)
{
    auto* control = XgetControlModel();

    if (control == nullptr || data == nullptr)
        return false;

    if (data->dragKind == QUELTO_DRAG_PRESET)
        return data->payload != nullptr && control->XgetParameterCount() == 0;

    auto* views = draggedViews (*data);

    if (views == nullptr)
        return false;

    // Unlike other widgets, a non-controllable item still takes bindings.
    XControlBaseComponent* reference = control->XgetParameterCount() > 0 ? control : nullptr;

    for (auto* entry : *views)
    {
        auto* source = controlOfView (entry);

        if (source == nullptr)
            return false;

        if (reference == nullptr)
            reference = source;
        else if (reference->XgetParameterCount() > 0 && source->XgetParameterCount() > 0
                 && ! reference->XgetFirstParameter()->XisSimilarModuleParamType (source->XgetFirstParameter()))
            return false;
    }

    return true;
}

void XGUIControlZorumComponent::xtakeStyleOf (XControlZorumControlComponent& item, XControlBaseComponent& source)
{
    item.XsetGenericControlOptionStringList ({});

    if (source.bindingType == QUELTO_CONTROL_GENERIC)
    {
        item.controlMax = source.XgetDSPMaxValue();
        item.controlMin = source.XgetDSPMinValue();
        item.controlStep = source.controlStep;

        if (source.definitionCache != nullptr && (item.controlStep == XControlBaseComponent::C_unset || item.controlStep < source.definitionCache->rawStep))
            item.controlStep = source.definitionCache->rawStep;

        if (auto* own = item.definitionCache)
        {
            item.controlMax = juce::jmin (item.controlMax, own->rawMaximum);
            item.controlMin = juce::jmax (item.controlMin, own->rawMinimum);

            if (item.controlStep == XControlBaseComponent::C_unset || item.controlStep < own->rawStep)
                item.controlStep = own->rawStep;
        }
    }

    auto* dial = dynamic_cast<XControlDialComponent*> (&source);

    if (dynamic_cast<XControlButtonComponent*> (&source) != nullptr)
    {
        const bool switching = XisSwitchingButton (&source);
        item.actionType = switching ? 1 : 2;
        item.actionValue = switching ? -1 : source.actionValue;
    }
    else if (dial != nullptr && dial->dialType == 7)
    {
        item.actionType = 4;
        item.actionValue = -1;

        if (source.bindingType == QUELTO_CONTROL_GENERIC)
            item.XsetGenericControlOptionStringList (dial->optionLabel);
    }
    else
    {
        item.actionType = 3;
        item.actionValue = -1;
    }

    // The source's own names and range win over the generic range above.
    source.XcloneDynamicDisplayNames (&item);
}

bool XGUIControlZorumComponent::xperformDrop (XDragAndDropData* data)
{
    auto* control = XgetControlModel();

    if (control == nullptr || data == nullptr)
        return false;

    auto* item = xgetItem();

    if (data->dragKind == QUELTO_DRAG_PRESET)
    {
        if (! xbindDroppedPreset (*data))
            return false;

        if (item != nullptr)
            item->actionType = 2;

        repaint();
        return true;
    }

    auto* views = draggedViews (*data);

    if (views == nullptr)
        return false;

    if (item != nullptr && control->XgetParameterCount() == 0 && ! views->isEmpty())
        if (auto* source = controlOfView (views->getFirst()))
            xtakeStyleOf (*item, *source);

    return XGUIControlComponent::xperformDrop (data);
}
