#pragma once

#include "net/units/QueltoPhysicalDevice.h"

/** A live unit of the maker (the Pelorand family and, below it, the Varnel family): the
    maker's vendor name and the USB firmware transfer events of its proxy. */
class XPelorandPhysicalDevice : public XPhysicalDevice
{
public:
    using XPhysicalDevice::XPhysicalDevice;

    int XgetNetworkViewGUIObjectID() override { return 410001; }

    /** The MANUFACTURER of the proxy's device definition; the maker's name without one. */
    juce::String XgetDeviceVendor() override;

    /** "l", "m" and "n" of a Pelorand-family proxy (USB firmware progress, success, failure)
        reach the status listeners; everything else goes to the base. */
    void actionListenerCallback (const juce::String& text) override;

    static const juce::String C_deviceDefaultImageName;
    static const juce::String C_queltoVendorName;
};

/** A live Pelorand DSP unit: the hashes of the design it holds, as its proxy last reported
    them (plain state until the family protocol fills it), and the preset recall. */
class XPelorandDSPPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;

    int XgetNetworkViewGUIObjectID() override { return 410002; }

    static constexpr int C_presetSlotCount = 70;

    virtual juce::String XgetPhysicalDeviceNetlistHash() { return netlistHash; }
    virtual juce::String XgetPhysicalDeviceSchematicHash() { return schematicHash; }
    virtual juce::String XgetPhysicalDevicePresetHash (int slot);

    /** Asks the unit's DSP proxy to recall the preset (command 21); false without one or when
        the proxy does not take it. */
    virtual bool XrecallDevicePreset (juce::uint16 preset, const juce::String& presetName);

    juce::String netlistHash;
    juce::String schematicHash;
    juce::String presetHashes[C_presetSlotCount];
};

class XPelorandSMPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410006; }
};

class XPelorandMiniPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410003; }
};

class XPelorandPCPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410005; }
};

class XPelorandTouchPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
    int XgetNetworkViewGUIObjectID() override { return 410004; }
};
