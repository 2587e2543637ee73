#pragma once

#include "ids/XDeviceID.h"

/** The identity record of a Brimcastel unit: the base fields describe its control interface;
    it adds the addressing of its two Dante interfaces and the size and hash of the netlist,
    schematic and presets images it holds. Written as element DEVICE_BRIMCASTEL. A copy with
    identityOnly keeps the receiver's sizes and hashes. */
class XBrimcastelDeviceID : public XDeviceID
{
public:
    XBrimcastelDeviceID();
    ~XBrimcastelDeviceID() override;

    bool XloadDeviceIDXMLAttribute (const juce::XmlElement* element) override;
    bool XupdateDeviceIDXML (juce::OutputStream* stream) override;
    bool XupdateDeviceIDXMLAttribute (juce::OutputStream* stream) override;
    bool XisTheSameID (const XDeviceID* other) const override;
    void XcopyFromIDObject (const XDeviceID* other, bool identityOnly) override;
    std::unique_ptr<XDeviceID> XcloneDeviceID() const override { return xcloneAs<XBrimcastelDeviceID>(); }

    //==============================================================================
    juce::uint32 netlistSize = 0;
    juce::String netlistHash;
    juce::uint32 schematicSize = 0;
    juce::String schematicHash;
    juce::uint32 presetsSize = 0;
    juce::String presetsHash;
    /** Dante interface 1 at index 0, interface 2 at index 1. */
    unsigned char danteMac[2][6] = {};
    unsigned char danteIP[2][4] = {};
    unsigned char danteGatewayAddress[2][4] = {};
    unsigned char danteSubnet[2][4] = {};
    juce::uint8 danteDhcp[2] = { 1, 1 };

private:
    JUCE_DECLARE_NON_COPYABLE (XBrimcastelDeviceID)
};
