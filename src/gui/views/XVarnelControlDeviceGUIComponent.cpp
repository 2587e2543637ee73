/*
 * Builds the popup menus of two kinds of device block and carries out the picked item; for the
 * wall controller it also stores and draws a one-bit logo. Both blocks share the unit search, the
 * item numbers and the labels. Building a menu refills mapCandidateIDs, and on the control block
 * popupObjectList, so an item number is only meaningful against the menu built last. A new logo
 * goes from the property sheet into the device's bitmap and name, and paint reads the bitmap back
 * from there.
 */
#include "gui/views/XVarnelControlDeviceGUIComponent.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "gui/views/XNVPelorandDeviceGUIComponent.h"
#include "gui/widgets/XGUIControlFixedPanelComponents.h"
#include "model/devices/XVarnelBaseDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/devices/XZorumDevice.h"
#include "model/project/XProjectContainer.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "resources/XResourceLibrary.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

namespace
{
    namespace ControlBlockLabel
    {
        constexpr XLabelTextID mapUnit = 246, noUnit = 255, physicalDevices = 827, associateTouch = 828;
    }

    const juce::String& controlLabel (XLabelTextID row) { return XLabelText::XgetLabel (row); }

    /** The control device's entry for a DSP device of the project: its name and its definition's. */
    juce::String dspEntryText (XVarnelDSPDevice& dsp)
    {
        // A device without a definition still gets an entry, with empty brackets after its name.
        auto* definition = dsp.XgetDeviceDefinition();
        return dsp.name + " (" + (definition != nullptr ? definition->name : juce::String()) + ")";
    }
}

//==============================================================================
bool XVarnelControlDeviceGUIComponent::XaddMappableUnitItems (XDeviceGUIComponent& block, XBaseDevice& device, juce::PopupMenu& menu)
{
    // Cleared once ahead of the loop, since the lookups for all models are handed this one array;
    // clearing it inside the loop would lose the units of the earlier models.
    block.mapCandidateIDs.clear();
    auto* manager = XPhysicalDeviceManager::XgetInstance();

    for (const auto& model : device.XgetMappableUnitModels())
        manager->XgetDeviceListForModel (model, block.mapCandidateIDs);

    // The caller decides what an empty result looks like: the control block may show DSP devices
    // instead, the wall controller shows a disabled entry.
    if (block.mapCandidateIDs.isEmpty())
        return false;

    // Both blocks pass the same base, C_firstUnitItem, to xmapOrUnmapOffered when an item is
    // picked; the two must stay equal or a choice would lead to another unit. The callback only
    // supplies the text, and a unit without a proxy gets an empty description between the
    // brackets.
    block.XaddOfferedUnitItems (menu, C_firstUnitItem, [] (XPhysicalDevice& unit)
    {
        auto* proxy = unit.XgetDeviceProxy();
        const auto description = proxy != nullptr ? proxy->XgetDeviceModelDescription() : juce::String();
        return XNVUnitActions::XgetUnitName (&unit) + " (" + description + ") <" + xgetMacText (&unit) + ">";
    });

    return true;
}

bool XVarnelControlDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    auto* device = xgetDevice();

    // In control mode, or without a menu or a device, nothing is added here and the base class
    // alone decides the result.
    if (menu == nullptr || operatingMode == QUELTO_GUI_CONTROL_MODE || device == nullptr)
        return XDeviceGUIComponent::XpreparePopup (menu);

    if (device->XisSupportConfigMapping())
    {
        juce::PopupMenu units, dsps;
        const bool unitsFound = XaddMappableUnitItems (*this, *device, units);
        xaddAssociationItems (dsps);
        // xaddAssociationItems has just rebuilt popupObjectList, so a non-empty list means that at
        // least one DSP item was added.
        const bool dspsFound = ! popupObjectList.isEmpty();

        // With both kinds of target the two lists become submenus of one mapping menu. With DSP
        // devices only, their list goes straight into the popup and the lack of units is not
        // mentioned. Otherwise the unit list is shown, which also covers the case that nothing was
        // found.
        if (unitsFound && dspsFound)
        {
            juce::PopupMenu map;
            map.addSubMenu (controlLabel (ControlBlockLabel::physicalDevices), units);
            map.addSubMenu (controlLabel (ControlBlockLabel::associateTouch), dsps);
            menu->addSubMenu (controlLabel (ControlBlockLabel::mapUnit), map);
        }
        else if (dspsFound)
        {
            menu->addSubMenu (controlLabel (ControlBlockLabel::associateTouch), dsps);
        }
        else
        {
            // The disabled entry keeps the submenu from being empty and tells the user why there
            // is nothing to pick.
            if (! unitsFound)
                units.addItem (C_noUnitItem, controlLabel (ControlBlockLabel::noUnit), false);

            menu->addSubMenu (controlLabel (ControlBlockLabel::mapUnit), units);
        }

        menu->addSeparator();
    }

    if (XSystemSetting::C_Singleton.superUser)
        menu->addItem (C_exportPanelItem, "Export Universal Control Panel");

    return XDeviceGUIComponent::XpreparePopup (menu);
}

void XVarnelControlDeviceGUIComponent::xaddAssociationItems (juce::PopupMenu& menu)
{
    // Emptied even when there is no project, so entries of an earlier popup cannot be mistaken for
    // those of this one.
    popupObjectList.clear();
    auto* project = XProjectContainer::XgetEnclosingProject (model);

    if (project == nullptr)
        return;

    for (auto* child : project->children)
        if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (child))
            popupObjectList.add (dsp);

    // The position in the list is coded into the item number: the third DSP device gets 2000001 +
    // 2 = 2000003, which xtoggleAssociation turns back into 2. The tick shows that the DSP device
    // already lists this control device.
    for (int j = 0; j < popupObjectList.size(); ++j)
    {
        auto* dsp = static_cast<XVarnelDSPDevice*> (popupObjectList[j]);
        menu.addItem (C_firstDSPItem + j, dspEntryText (*dsp), true, dsp->XgetAssociatedControlDeviceList().contains (xgetDevice()));
    }
}

//==============================================================================
void XVarnelControlDeviceGUIComponent::XperformPopupAction (int itemID)
{
    // The ranges are tested from the highest base down, because an ID of the DSP range is also
    // greater than C_firstUnitItem. With the two tests swapped, 2000001 would go to the unit
    // mapping.
    if (itemID == C_noUnitItem)
        XLogger::Xlog (XLOG_DEBUG, "XVarnelControlDeviceGUIComponent->XperformPopupAction ID pressed : " + juce::String (C_noUnitItem));
    else if (itemID >= C_firstDSPItem)
        xtoggleAssociation (itemID);
    else if (itemID >= C_firstUnitItem)
        xmapOrUnmapOffered (itemID, C_firstUnitItem, "XVarnelControlDeviceGUIComponent");
    else if (itemID == C_exportPanelItem)
        xexportControlPanel();
    else
        XDeviceGUIComponent::XperformPopupAction (itemID);
}

void XVarnelControlDeviceGUIComponent::xtoggleAssociation (int itemID)
{
    auto* device = xgetDevice();

    if (device == nullptr)
        return;

    const int j = itemID - C_firstDSPItem;
    auto* dsp = dynamic_cast<XVarnelDSPDevice*> (juce::isPositiveAndBelow (j, popupObjectList.size()) ? popupObjectList[j] : nullptr);

    // The DSP device may have been deleted since the popup was built: only one still in the
    // project is touched.
    auto* project = XProjectContainer::XgetEnclosingProject (model);

    if (dsp == nullptr || project == nullptr || ! project->children.contains (dsp))
    {
        XLogger::Xlog (XLOG_DEBUG, "XVarnelControlDeviceGUIComponent->XperformPopupAction Unable to map device : ");
        return;
    }

    // The DSP device's own list decides which way the click goes: picking a ticked item unties the
    // two devices, picking an unticked one ties them.
    if (dsp->XgetAssociatedControlDeviceList().contains (device))
        dsp->XremoveAssoicatedControlDevice (device);
    else
        dsp->XaddAssociatedControlDevice (device);

    repaint();
}

void XVarnelControlDeviceGUIComponent::xexportControlPanel()
{
    // The control device writes the file itself, through the callback given to the export helper.
    // For a model of another class the action does nothing.
    if (auto* control = dynamic_cast<XVarnelControlDevice*> (model))
        XNVUnitActions::XexportDesign ([control] (const juce::File& file) { return control->XexportUniversalControlDesign (file); }, "*.xml");
}

//==============================================================================
bool XZorumDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    auto* device = xgetDevice();

    // There is no list of DSP devices to fall back on here, so the unit submenu appears whenever
    // mapping is supported, if need be with just the disabled entry.
    if (menu != nullptr && operatingMode != QUELTO_GUI_CONTROL_MODE && device != nullptr && device->XisSupportConfigMapping())
    {
        juce::PopupMenu units;

        if (! XVarnelControlDeviceGUIComponent::XaddMappableUnitItems (*this, *device, units))
            units.addItem (XVarnelControlDeviceGUIComponent::C_noUnitItem, controlLabel (ControlBlockLabel::noUnit), false);

        menu->addSubMenu (controlLabel (ControlBlockLabel::mapUnit), units);
        menu->addSeparator();
    }

    return XDeviceGUIComponent::XpreparePopup (menu);
}

void XZorumDeviceGUIComponent::XperformPopupAction (int itemID)
{
    if (itemID == XVarnelControlDeviceGUIComponent::C_noUnitItem)
        XLogger::Xlog (XLOG_DEBUG, "XZorumDeviceGUIComponent->XperformPopupAction ID pressed : " + juce::String (itemID));
    else if (itemID >= XVarnelControlDeviceGUIComponent::C_firstUnitItem)
        xmapOrUnmapOffered (itemID, XVarnelControlDeviceGUIComponent::C_firstUnitItem, "XZorumDeviceGUIComponent");
    else
        XDeviceGUIComponent::XperformPopupAction (itemID);
}

//==============================================================================
bool XZorumDeviceGUIComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    if (! XDeviceGUIComponent::XloadPropertyAttributes (list, editing, layout))
        return false;

    // The flag handed over is false only when editing and layout are both true.
    if (auto* device = dynamic_cast<XZorumDevice*> (model))
        list.XaddPropertyData (C_logoFileProperty, ! (editing && layout), juce::var (device->logoName));

    return true;
}

bool XZorumDeviceGUIComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // The base class goes first; the logo is tried only for a property that it did not take.
    if (XDeviceGUIComponent::XupdatePropertyAttributes (property, value))
        return true;

    auto* device = dynamic_cast<XZorumDevice*> (model);
    return device != nullptr && property == C_logoFileProperty && xupdateLogo (*device, value.toString());
}

bool XZorumDeviceGUIComponent::xupdateLogo (XZorumDevice& device, const juce::String& text)
{
    juce::MemoryBlock bitmap;

    // Clearing the name of a set logo restores the built-in one below.
    if (text.isNotEmpty() || device.logoName.isEmpty())
    {
        // The file is read into locals and the device is left alone until the file is accepted, so
        // a refused one returns false with the old logo and name intact.
        juce::MemoryBlock bytes;
        juce::Image picture;

        if (! XGUIControlZorumComponent::XreadPictureFile (text, C_logoSide, C_logoSide, bytes, picture))
            return false;

        // A file that does not decode gives a clear logo.
        XUtility::XloadPNGImageDataToBitmap (static_cast<const char*> (bytes.getData()), (int) bytes.getSize(), bitmap, 0, 0);
    }

    // The picture travels as its bitmap: the name keeps no folder of this computer.
    device.logoBitmap = std::move (bitmap);
    // An absolute path such as /home/u/logo.png is stored as logo.png; other text is kept as it
    // was typed.
    device.logoName = juce::File::isAbsolutePath (text) ? juce::File (text).getFileName() : text;

    // An empty name selects the built-in picture, and its name is stored with it so that name and
    // bitmap keep describing the same logo.
    if (device.logoName.isEmpty())
    {
        const auto picture = XResourceLibrary::XgetNamedResource (XZorumDevice::C_initialLogoResource);
        XUtility::XloadPNGImageDataToBitmap (static_cast<const char*> (picture.getData()), (int) picture.getSize(), device.logoBitmap, 0, 0);
        device.logoName = XZorumDevice::C_initialLogoName;
    }

    device.XpropagateParentModifiedState (true);
    repaint();
    return true;
}

void XZorumDeviceGUIComponent::paint (juce::Graphics& g)
{
    XDeviceGUIComponent::paint (g);

    auto* device = dynamic_cast<XZorumDevice*> (model);

    if (device == nullptr || device->logoBitmap.isEmpty())
        return;

    const int w = getWidth(), h = getHeight();
    // From a width of 143 on, the full 112 pixels are centred; below that the logo starts at 15
    // and is cut to leave 15 pixels at the right. The two cases meet without a jump: at 143 the
    // centred start is (143 - 112) / 2 = 15, and at 142 the cut width is 142 - 30 = 112.
    const bool wide = w >= 143;
    const int x0 = wide ? (w - C_logoSide) / 2 : 15;
    g.setColour (baseColour);
    g.fillRect (x0, 18, wide ? C_logoSide : w - 30, h >= 149 ? C_logoSide : h - 36);

    // Bits past the end of a short bitmap (a hand-edited file) stay clear.
    const auto* bits = static_cast<const juce::uint8*> (device->logoBitmap.getData());
    const auto size = device->logoBitmap.getSize();
    // A row takes 112 / 8 = 14 bytes, so a full bitmap has 14 * 112 = 1568. The highest bit is the
    // leftmost pixel: pixel x = 10, y = 2 is found in byte 2 * 14 + 1 = 29 under the mask 0x80 >>
    // 2 = 0x20.
    constexpr int rowBytes = C_logoSide / 8;
    g.setColour (juce::Colours::black);

    // The loops stop at the same margins as the background: a block 120 wide and 100 high shows
    // the first 90 columns and 64 rows.
    for (int y = 0; y < C_logoSide && 18 + y < h - 18; ++y)
        for (int x = 0; x < C_logoSide && x0 + x < w - x0; ++x)
            if (const auto index = (size_t) (y * rowBytes + x / 8); index < size && (bits[index] & (0x80 >> (x % 8))) != 0)
                g.fillRect (x0 + x, 18 + y, 1, 1);
}
