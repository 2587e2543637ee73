#pragma once

#include "ids/XDeviceID.h"

/** The identity record of one Dante unit of any maker, as the Dante integration knows it: the
    common identity plus what the unit reports over Dante (manufacturer and model identifiers,
    names and versions, sample rates and encodings, capabilities, clocking, channel counts) and
    the addressing of its Dante interfaces (0 the primary, 1 the secondary).

    Written as element DEVICE_DANTE. There is room for two interfaces only: an interface count
    above 2 read from a file is taken as 2, and no entry beyond interface 1 is ever read,
    written, compared or copied. */
class XDanteDeviceID : public XDeviceID
{
public:
    static constexpr int C_maxInterfaces = 2;

    XDanteDeviceID();
    ~XDanteDeviceID() override;

    bool XloadDeviceIDXMLAttribute (const juce::XmlElement* element) override;
    bool XupdateDeviceIDXML (juce::OutputStream* stream) override;
    bool XupdateDeviceIDXMLAttribute (juce::OutputStream* stream) override;
    bool XisTheSameID (const XDeviceID* other) const override;
    void XcopyFromIDObject (const XDeviceID* other, bool identityOnly) override;
    /** Everything, the manufacturer and model IDs and every interface included. */
    std::unique_ptr<XDeviceID> XcloneDeviceID() const override;

    /** The six MAC bytes of interface 0 or 1 (whatever the interface count); null, with a log
        line, for any other number. */
    unsigned char* XgetDanteDeviceMac (int interfaceNumber);

    /** The four IPv4 bytes of interface 0 or 1; null, with a log line, for any other number. */
    unsigned char* XgetDanteDeviceIP (int interfaceNumber);

    /** Replace the lists by copies of the given ones. */
    void XsetDanteDeviceAvailableSRate (const juce::Array<juce::uint64>& rates);
    void XsetDanteDeviceAvailableEnc (const juce::Array<juce::uint64>& encodings);

    //==============================================================================
    juce::uint64 danteManufacturerID = 0;
    juce::uint64 danteModelID = 0;
    juce::String danteVendor;
    juce::String danteProductType;
    juce::String danteProductVersion;
    juce::String danteModelName;
    juce::String danteSWVersion;
    juce::String danteFWVersion;
    juce::uint64 danteSRate = 0;
    juce::Array<juce::uint64> danteAvailableSRate;
    juce::uint64 danteEnc = 0;
    juce::Array<juce::uint64> danteAvailableEnc;
    juce::uint32 danteCapability = 0;
    bool danteClockPreferredMaster = false;
    bool danteClockSlaveOnly = false;
    juce::int32 danteNumOfInput = 0;
    juce::int32 danteNumOfOutput = 0;
    /** How many leading interface entries are meaningful. */
    juce::int32 danteNumOfInterface = 0;
    /** Per interface number, addresses first octet first. */
    unsigned char danteMac[C_maxInterfaces][6] = {};
    unsigned char danteIP[C_maxInterfaces][4] = {};
    unsigned char danteSubnet[C_maxInterfaces][4] = {};
    unsigned char danteGatewayAddress[C_maxInterfaces][4] = {};
    unsigned char danteDnsServer[C_maxInterfaces][4] = {};
    bool danteDhcp[C_maxInterfaces] = {};

private:
    /** The number of interface entries in use: the count within 0 to 2. */
    int xusedInterfaces() const noexcept;

    JUCE_DECLARE_NON_COPYABLE (XDanteDeviceID)
};
