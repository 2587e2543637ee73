/*
 * Saves the device as one XML element, with the base class writing what stands between the two
 * tags.
 */
#include "model/devices/X3rdPartyDevice.h"

#include "services/XXMLUtility.h"

const juce::String X3rdPartyDevice::C_elementName ("THIRD_PARTY_DEVICE");

X3rdPartyDevice::X3rdPartyDevice (XPhysicalDevice* unit) : XVarnelBaseDevice (unit)
{
}

bool X3rdPartyDevice::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    // The start tag is left open for the base's attributes; a failed write stops the chain.
    return XXMLUtility::XappendText (stream, "\n<" + C_elementName)
        && XVarnelBaseDevice::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</" + C_elementName + ">");
}
