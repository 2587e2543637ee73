#pragma once

#include "gui/views/XDeviceGUIComponent.h"

class XVarnelDSPDevice;
class XZorumDevice;

/** The block of a Varnel control device (touch or room controller). Its popup maps the device to
    a live unit of one of the models its definition lists, ties its touch-panel design to DSP
    devices of the project and, for a super user while the schematic is edited, exports the
    universal control panel to a file. Message thread only. */
class XVarnelControlDeviceGUIComponent : public XDeviceGUIComponent
{
public:
    using XDeviceGUIComponent::XDeviceGUIComponent;

    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;

    enum PopupItem
    {
        C_exportPanelItem = 61, C_noUnitItem = 1000, C_firstUnitItem = 1000001, C_firstDSPItem = 2000001
    };

    /** Fills mapCandidateIDs with the known units of the device's mappable models and adds their
        items (name, model, MAC, " [OFF]" when offline); false when none was found. */
    static bool XaddMappableUnitItems (XDeviceGUIComponent& block, XBaseDevice& device, juce::PopupMenu& menu);

private:
    void xaddAssociationItems (juce::PopupMenu& menu);
    void xtoggleAssociation (int itemID);
    void xexportControlPanel();
};

/** The block of a wall controller: the unit mapping of the control block, and its logo, a one-bit
    picture of 112 x 112 that the user picks as an image file in the property sheet and that is
    drawn inside the block. A file that is missing, larger than 2 MiB or a picture larger than the
    display is refused with a warning and the logo is kept. Message thread only. */
class XZorumDeviceGUIComponent : public XDeviceGUIComponent
{
public:
    using XDeviceGUIComponent::XDeviceGUIComponent;

    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void paint (juce::Graphics& g) override;

    static constexpr QueltoPropertyID C_logoFileProperty = 208;
    static constexpr int C_logoSide = 112;

private:
    bool xupdateLogo (XZorumDevice& device, const juce::String& text);
};
