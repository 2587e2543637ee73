#pragma once

#include "model/devices/XVarnelBaseDevice.h"

#include <functional>

/** The base of the Pelorand family units (DSP, site master, mini, PC and touch panels) and of
    the Varnel devices: a card-slot device that names its maker. */
class XPelorandDevice : public XVarnelBaseDevice
{
public:
    explicit XPelorandDevice (XPhysicalDevice* unit = nullptr) : XVarnelBaseDevice (unit) {}

    /** The maker of the definition, "Quelto" without one. */
    juce::String XgetDeviceVendor() override;

protected:
    /** "\n<" + element name, the card-slot element (attributes, children, points, a master card
        that is not fixed), "\n</" + element name + ">". */
    bool xwriteDeviceElement (const juce::String& elementName, juce::FileOutputStream* stream,
                              bool storedPresets, bool touchPanelForm, bool panelFileForm);
};

/** A device element written into a scratch file of the data folder (a name unique to this use,
    with the common header of an XML type and the footer) and read back as bytes for an image;
    the scratch file is gone afterwards on every path. */
class XDeviceFileReadBack
{
public:
    enum class Result { done, notWritten, notReadable };

    /** Writes the header, the body and the footer, then reads the file into bytes. The scratch
        file's name is made unique from the given one. */
    static Result XwriteAndReadBack (int xmlType, const std::function<bool (juce::FileOutputStream*)>& writeBody,
                                     juce::MemoryBlock& bytes, const juce::String& logPrefix,
                                     const juce::String& scratchName = "temp_PanelDevice.xml");
};

/** The first step of every family compile: whether the device takes part in the push. */
class XDeviceCompileStep
{
public:
    /** The device's unit when the device is mapped (a mapped ID other than 0) to a unit that
        suits it; included and the target (the unit's name) are set. Otherwise null: the device
        is left out with a warning. */
    static XPhysicalDevice* XtakePart (XBaseDevice& device, bool suitable, bool& included, juce::String& target, QueltoResultStatus& status);

    /** NAME of the unit's identity record; empty without a proxy or record. */
    static juce::String XunitName (XPhysicalDevice* unit);
};

/** The remote-command step every push routine ends with: a unit enters the list of units pushed
    to, and goes to ready status 3, only when its proxy took the command; otherwise the failure
    line with the device name is appended. */
class XDevicePushStep
{
public:
    static bool XstartCommand (XBaseProxy* proxy, XPhysicalDevice* unit, XProxyCommandType command, const juce::Array<juce::var>& values,
                               juce::Array<XPhysicalDevice*>& units, const juce::String& failureText, const juce::String& deviceName,
                               juce::String& message);

    /** 'Device "name" is NOT mapped ...' and a line feed. */
    static juce::String XnotMappedText (const juce::String& deviceName);

    /** A literal-table line followed directly by the device name and a line feed. */
    static juce::String XlineFor (int literalRow, const juce::String& deviceName);
};
