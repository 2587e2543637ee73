#pragma once

#include "gui/views/XDeviceGUIComponent.h"
#include "services/XMessageBox.h"

class XDSPBaseDevice;
class XProjectPresetContainer;

/** The block of a device of the maker's families: the design workflow of its popup. A DSP device
    copies its current values into a project preset (or a new one), leaves the current preset,
    drops its 3rd-party control configurations, imports a design from a template, a design file
    or a live unit and exports its design to a file; a device that may be mapped is tied to a
    live unit of its model, with a warning when the unit's option cards do not fit the design.
    What the device answers decides which parts the popup shows, not the block class.

    The new-preset, template and unit-selection dialogs answer through the dialog-result list;
    the block leaves that list at its first result, and when it goes, so a dialog still open then
    reaches nothing. Message thread only. */
class XPelorandDeviceGUIComponent : public XDeviceGUIComponent,
                                    public XModalDialogResultListener
{
public:
    explicit XPelorandDeviceGUIComponent (XComponent* model);
    ~XPelorandDeviceGUIComponent() override;

    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void XmodalDialogResultCallback (int resultType, int result) override;

    enum PopupItem
    {
        C_removeFromPresetItem = 50, C_removeThirdPartyItem = 51, C_importTemplateItem = 52, C_importFileItem = 53,
        C_importUnitItem = 54, C_exportDesignItem = 55, C_noUnitItem = 1000, C_firstUnitItem = 1000001
    };

    /** Dialog result types: new preset, unit selection, design template. */
    static constexpr int C_newPresetResult = 1, C_unitSelectionResult = 2, C_designTemplateResult = 3;

    /** Whether a unit's option cards (its identity record's Dante card and slots) fit the design
        cards: a slot does not fit when the unit has a card there, another than the design's,
        whose board definition does not list the design's card as compatible. */
    static bool XunitCardsFitDesign (XPhysicalDevice* unit, juce::int32 designDante, const juce::Array<juce::int32>& designSlots);

protected:
    /** The model as a DSP device (a device that holds a DSP design), or null. */
    XDSPBaseDevice* xgetDSPDevice() const;

    /** The preset list of the project the device belongs to, or null. */
    XProjectPresetContainer* xgetPresets() const;

    /** Preset slots offered: 200 on a maker's device of a DSP type other than 0, else 70. */
    int xgetPresetSlotCount() const;

private:
    void xaddPresetItems (juce::PopupMenu& menu, XDSPBaseDevice& dsp);
    void xaddDesignItems (juce::PopupMenu& menu);
    void xaddMapItems (juce::PopupMenu& menu);

    void xmapOrUnmap (int itemID);
    void xshowNewPresetDialog();
    void ximportTemplate();
    void ximportFile();
    void xchooseUnitToImport();
    void ximportFromUnit();

    /** Asks before a design is replaced; false on No. */
    static bool xconfirmDesignOverwrite();

    /** Tells the listeners to close an open editor of the device before its design changes. */
    void xcloseChildEditor();
};

/** The Pelorand DSP device's block marks, while the schematic is edited, that one of its modules
    is the one a 3rd-party control configuration is highlighted for. */
class XPelorandDSPDeviceGUIComponent : public XPelorandDeviceGUIComponent
{
public:
    using XPelorandDeviceGUIComponent::XPelorandDeviceGUIComponent;
    void paint (juce::Graphics& g) override;
};

/** The panel and site-master devices: the family block under a class of their own for each kind. */
class XPelorandMiniDeviceGUIComponent : public XPelorandDeviceGUIComponent
{
public:
    using XPelorandDeviceGUIComponent::XPelorandDeviceGUIComponent;
};

class XPelorandTouchDeviceGUIComponent : public XPelorandDeviceGUIComponent
{
public:
    using XPelorandDeviceGUIComponent::XPelorandDeviceGUIComponent;
};

class XPelorandPCDeviceGUIComponent : public XPelorandDeviceGUIComponent
{
public:
    using XPelorandDeviceGUIComponent::XPelorandDeviceGUIComponent;
};

class XPelorandSMDeviceGUIComponent : public XPelorandDeviceGUIComponent
{
public:
    using XPelorandDeviceGUIComponent::XPelorandDeviceGUIComponent;
};
