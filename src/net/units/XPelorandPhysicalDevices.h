#pragma once

#include "net/units/QueltoPhysicalDevice.h"

/** A live unit of the Pelorand family. */
class XPelorandPhysicalDevice : public XPhysicalDevice
{
public:
    using XPhysicalDevice::XPhysicalDevice;
};

/** A live Pelorand DSP unit: the hashes of the design it holds, as its proxy last reported
    them (plain state until the family protocol fills it), and the preset recall. */
class XPelorandDSPPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;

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
};

class XPelorandMiniPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
};

class XPelorandPCPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
};

class XPelorandTouchPhysicalDevice : public XPelorandPhysicalDevice
{
public:
    using XPelorandPhysicalDevice::XPelorandPhysicalDevice;
};
