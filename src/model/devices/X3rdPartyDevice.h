#pragma once

#include "model/devices/XVarnelBaseDevice.h"

/** A device of another maker placed as a plain block: card slots, points, bill-of-materials
    row, DXF block and mapping of the card-slot base; no design of its own. */
class X3rdPartyDevice : public XVarnelBaseDevice
{
public:
    explicit X3rdPartyDevice (XPhysicalDevice* unit = nullptr);
    ~X3rdPartyDevice() override = default;

    /** THIRD_PARTY_DEVICE: the card-slot attributes, the children, the points and a master card
        that is not fixed. */
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    static const juce::String C_elementName;
};
