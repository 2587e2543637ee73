#include "gui/views/XDeviceGUIComponent.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "gui/views/XNVPelorandDeviceGUIComponent.h"
#include "model/devices/QueltoDevice.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

const juce::Colour XDeviceGUIComponent::C_mappingSetColour { 0xFF808080 };
const juce::Colour XDeviceGUIComponent::C_mappingUnsetColour { 0xFFA52A2A };

XDeviceGUIComponent::XDeviceGUIComponent (XComponent* m)
    : XGUICardConnectivityComponent (m)
{
    xsetBoxLayout (100, 70, 300, 800);
}

XBaseDevice* XDeviceGUIComponent::xgetDevice() const
{
    return dynamic_cast<XBaseDevice*> (model);
}

bool XDeviceGUIComponent::xisMapped() const
{
    auto* device = xgetDevice();
    return device != nullptr && device->mappedDeviceID != 0 && device->mappedUnit != nullptr;
}

int XDeviceGUIComponent::xsecondStatusLineHeight() const
{
    auto* device = xgetDevice();
    return device != nullptr && device->XisSupportConfigMapping() && device->XisSupportControlMapping() ? 10 : 0;
}

void XDeviceGUIComponent::xcomputeExtraHeight()
{
    if (xgetDevice() != nullptr)
        extraHeight = deviceExtraHeight + xsecondStatusLineHeight();
}

void XDeviceGUIComponent::XobjectInitialize()
{
    xcomputeExtraHeight();
    XGUICardConnectivityComponent::XobjectInitialize();
    ioPointNameColour = juce::Colours::black;

    if (auto* device = xgetDevice(); device != nullptr && iconFlag)
        xloadIcon (device->XgetDeviceImageName());

    borderColour = juce::Colours::black;
    baseColour = XGUIConstant::C_deviceDefaultBaseColour;
    blockInitialised = true;
}

bool XDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    if (menu != nullptr && operatingMode != QUELTO_GUI_CONTROL_MODE && editFlag)
        xaddCanvasItems (*menu);

    return true;
}

void XDeviceGUIComponent::XperformPopupAction (int itemID)
{
    if (! xperformCanvasItem (itemID))
        XGUIComponent::XperformPopupAction (itemID);
}

void XDeviceGUIComponent::XobtainDataFromModel()
{
    xcomputeExtraHeight();
    XGUICardConnectivityComponent::XobtainDataFromModel();

    // A block is outlined in black whatever border colour its model names.
    borderColour = juce::Colours::black;
}

std::optional<XDeviceGUIComponent::MappingLine> XDeviceGUIComponent::XgetMacLine()
{
    auto* device = xgetDevice();

    if (device == nullptr || ! device->XisSupportConfigMapping())
        return std::nullopt;

    if (! blockInitialised || ! xisMapped())
        return MappingLine { "Mac : Not Mapped", C_mappingUnsetColour };

    return MappingLine { "Mac : " + xgetMacText (device->mappedUnit).toUpperCase(), C_mappingSetColour };
}

juce::String XDeviceGUIComponent::XgetUnitText (XPhysicalDevice* unit)
{
    return XNVUnitActions::XgetUnitName (unit) + " <" + xgetMacText (unit) + ">";
}

void XDeviceGUIComponent::XaddOfferedUnitItems (juce::PopupMenu& menu, int firstItem, const std::function<juce::String (XPhysicalDevice&)>& text)
{
    auto* device = xgetDevice();
    auto* manager = XPhysicalDeviceManager::XgetInstance();

    for (int i = 0; i < mapCandidateIDs.size(); ++i)
        if (auto* unit = manager->XgetDevice ((juce::uint64) mapCandidateIDs[i]))
            menu.addItem (firstItem + i, text (*unit) + (unit->XisUnitOnline() ? "" : " [OFF]"), true,
                          device != nullptr && device->mappedDeviceID == mapCandidateIDs[i]);
}

void XDeviceGUIComponent::xmapOrUnmapOffered (int itemID, int firstItem, const juce::String& logClass)
{
    auto* device = xgetDevice();

    if (device == nullptr)
        return;

    const int i = itemID - firstItem;

    if (! juce::isPositiveAndBelow (i, mapCandidateIDs.size()))
    {
        XLogger::Xlog (XLOG_DEBUG, logClass + "->XperformPopupAction Unable to map device : ");
        return;
    }

    if (device->mappedDeviceID == mapCandidateIDs[i])
        device->XunMapPhysicalDevice();
    else
        device->XmapPhysicalDevice (mapCandidateIDs[i]);

    repaint();
}

juce::String XDeviceGUIComponent::xgetMacText (XPhysicalDevice* unit)
{
    auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;
    const auto mac = proxy != nullptr ? proxy->XgetDeviceMacAddress() : std::nullopt;
    return mac.has_value() ? XUtility::XconvertMacAddressToString (mac->data()) : juce::String();
}

std::optional<XDeviceGUIComponent::MappingLine> XDeviceGUIComponent::XgetControlIPLine()
{
    auto* device = xgetDevice();

    if (device == nullptr || ! device->XisSupportControlMapping())
        return std::nullopt;

    if (device->controlDeviceIP.isEmpty())
        return MappingLine { "Control IP : Not Defined", C_mappingUnsetColour };

    return MappingLine { "Control IP : " + device->controlDeviceIP, C_mappingSetColour };
}

void XDeviceGUIComponent::paint (juce::Graphics& g)
{
    auto* device = moving ? nullptr : xgetDevice();

    // A device that may be mapped but is not is drawn tinted; the base colour comes back at once.
    const auto ownColour = baseColour;

    if (device != nullptr && blockInitialised && device->XisSupportConfigMapping() && ! xisMapped())
        baseColour = XGUIConstant::C_deviceMappableBaseColour.withAlpha ((juce::uint8) 0x99);

    XGUICardConnectivityComponent::paint (g);
    baseColour = ownColour;

    if (device == nullptr)
        return;

    g.setFont (juce::Font (XLookAndFeel::C_fontSizeSmall));
    int y = height - 15;

    for (const auto& line : { XgetMacLine(), XgetControlIPLine() })
    {
        if (! line.has_value())
            continue;

        g.setColour (line->colour);
        g.drawText (line->text, juce::Rectangle<int> (0, y, width, 15), juce::Justification::centred, true);
        y = height - 25;
    }
}
