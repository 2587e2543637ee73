#pragma once

#include "gui/schematic/XGUICardConnectivityComponent.h"

#include <optional>

class XBaseDevice;
class XPhysicalDevice;

/** The block of one project device on the project schematic: name, image, option-card slots,
    input points down the left and output points down the right edge and, for a device that can
    be tied to a live unit or a control IP, the unit's MAC and the control IP on its bottom lines
    (a mappable device not yet mapped is drawn tinted). Its popup offers the canvas's copy,
    delete and restacking while the schematic is edited. The family blocks derive from it; it
    serves unchanged for devices that need nothing more. */
class XDeviceGUIComponent : public XGUICardConnectivityComponent
{
public:
    explicit XDeviceGUIComponent (XComponent* model);
    ~XDeviceGUIComponent() override = default;

    void XobjectInitialize() override;
    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;
    void XobtainDataFromModel() override;
    void paint (juce::Graphics& g) override;

    /** The mapping lines as drawn: the MAC line when the device can be mapped, the control IP
        line when it has a control IP; each with its colour (grey when set, brown when not). */
    struct MappingLine
    {
        juce::String text;
        juce::Colour colour;
    };

    /** A live unit as the lists of units name it: its name and " <" + MAC + ">" (both empty
        without a proxy). */
    static juce::String XgetUnitText (XPhysicalDevice* unit);

    /** One item per unit of mapCandidateIDs still known (item firstItem + its index; a unit gone
        meanwhile gets none): the unit's text, then " [OFF]" when it is offline; ticked for the
        unit the device is mapped to. */
    void XaddOfferedUnitItems (juce::PopupMenu& menu, int firstItem, const std::function<juce::String (XPhysicalDevice&)>& text);

    std::optional<MappingLine> XgetMacLine();
    std::optional<MappingLine> XgetControlIPLine();

    bool blockInitialised = false;

    // Filled when a popup of a derived block is built and read back when its item is chosen.
    juce::Array<XBaseObject*> popupObjectList;
    juce::Array<juce::int64> mapCandidateIDs;
    juce::Array<bool> mapCandidateCardMatch;
    juce::Array<juce::int64> importCandidateIDs;

    /** Height a derived block keeps free below its points. */
    int deviceExtraHeight = 0;

    static const juce::Colour C_mappingSetColour, C_mappingUnsetColour;

protected:
    /** The model as a device, or null. */
    XBaseDevice* xgetDevice() const;

    /** Whether the device is tied to a unit that is present. */
    bool xisMapped() const;

    /** The room the block's foot takes beyond one status line: 10 when it shows the control IP
        line above the MAC line, else 0. */
    int xsecondStatusLineHeight() const;

    /** The unit's MAC as text, empty without a proxy or MAC. */
    static juce::String xgetMacText (XPhysicalDevice* unit);

    /** Unmaps the device when the offered unit of the item is the one it is mapped to, else maps
        it to that unit, then repaints; an item outside the offered list is logged under the
        class's name and does nothing. */
    void xmapOrUnmapOffered (int itemID, int firstItem, const juce::String& logClass);

private:
    void xcomputeExtraHeight();
};

/** Blocks that add nothing to the plain device block: their classes give each kind of device
    a view ID of its own. */
class X3rdPartyDeviceGUIComponent : public XDeviceGUIComponent
{
public:
    using XDeviceGUIComponent::XDeviceGUIComponent;
};

class XGenericDeviceGUIComponent : public XDeviceGUIComponent
{
public:
    using XDeviceGUIComponent::XDeviceGUIComponent;
};

class XIP232DeviceGUIComponent : public XDeviceGUIComponent
{
public:
    using XDeviceGUIComponent::XDeviceGUIComponent;
};
