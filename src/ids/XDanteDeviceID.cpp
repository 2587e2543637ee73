/*
 * Holds the Dante side of a device's identity: it writes it to XML attributes, reads it back,
 * compares it and copies it. Each of these operations involves the XDeviceID base part as well as
 * the Dante fields. The per-interface arrays have a fixed number of slots, and xusedInterfaces
 * turns the stored count into the loop bound that saving, loading, comparing and copying share.
 * Slots beyond that bound can hold older values, which those operations pass over, while
 * XcloneDeviceID takes the arrays whole.
 */
#include "ids/XDanteDeviceID.h"

#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <cstring>

namespace XDanteDeviceIDDetail
{
    // Puts exactly one blank between numbers, because the loader reads two separators in a row as
    // an extra 0 entry. 44100 and 48000 become "44100 48000", and an empty list gives an empty
    // text.
    juce::String joinNumbers (const juce::Array<juce::uint64>& numbers)
    {
        juce::StringArray texts;

        for (const auto n : numbers)
            texts.add (juce::String (n));

        return texts.joinIntoString (" ");
    }
}

XDanteDeviceID::XDanteDeviceID() = default;

XDanteDeviceID::~XDanteDeviceID() = default;

// Keeps loops inside the arrays whatever the stored count says: a negative count gives 0, one
// above C_maxInterfaces gives C_maxInterfaces. Use this and not danteNumOfInterface when indexing
// interface data.
int XDanteDeviceID::xusedInterfaces() const noexcept
{
    return juce::jlimit (0, C_maxInterfaces, (int) danteNumOfInterface);
}

//==============================================================================
bool XDanteDeviceID::XupdateDeviceIDXML (juce::OutputStream* stream)
{
    return xupdateElement (stream, "DEVICE_DANTE");
}

bool XDanteDeviceID::XupdateDeviceIDXMLAttribute (juce::OutputStream* stream)
{
    const auto used = xusedInterfaces();

    // The count written is the one whose interfaces follow, so a file never names more
    // interfaces than it holds.
    const auto count = danteNumOfInterface > C_maxInterfaces ? C_maxInterfaces : danteNumOfInterface;

    // Attributes are written in this order until one fails; those already in the stream stay
    // there, so on false the caller holds an incomplete element. Manufacturer and model IDs of 0
    // are left out, while sample rate and encoding are written even when 0.
    if (! (XDeviceID::XupdateDeviceIDXMLAttribute (stream)
           && (danteManufacturerID == 0 || XXMLUtility::XappendAttribute (stream, "DANTE_MANUFACTURER_ID", juce::String (danteManufacturerID)))
           && (danteModelID == 0 || XXMLUtility::XappendAttribute (stream, "DANTE_MODEL_ID", juce::String (danteModelID)))
           && xwriteTextIfSet (stream, "DANTE_VENDOR_NAME", danteVendor)
           && xwriteTextIfSet (stream, "DANTE_PRODUCT_TYPE", danteProductType)
           && xwriteTextIfSet (stream, "DANTE_PRODUCT_VERSION", danteProductVersion)
           && xwriteTextIfSet (stream, "DANTE_MODEL_NAME", danteModelName)
           && xwriteTextIfSet (stream, "DANTE_SW_VERSION", danteSWVersion)
           && xwriteTextIfSet (stream, "DANTE_FW_VERSION", danteFWVersion)
           && XXMLUtility::XappendAttribute (stream, "DANTE_SRATE", juce::String (danteSRate))
           && XXMLUtility::XappendAttribute (stream, "DANTE_ENC", juce::String (danteEnc))
           && xwriteNumber (stream, "DANTE_CAP_MASK", danteCapability)
           && xwriteFlagIfSet (stream, "DANTE_CLOCK_PREFERRED_MASTER", danteClockPreferredMaster)
           && xwriteFlagIfSet (stream, "DANTE_CLOCK_SLAVE_ONLY", danteClockSlaveOnly)
           && xwriteNumber (stream, "DANTE_NUM_IN", danteNumOfInput)
           && xwriteNumber (stream, "DANTE_NUM_OUT", danteNumOfOutput)
           && xwriteNumber (stream, "DANTE_NUM_INTERFACE", count)))
        return false;

    for (int i = 0; i < used; ++i)
    {
        // The zero-based index is the suffix of the attribute names, so the first interface gets
        // DANTE_MAC_ADDRESS_0. XloadDeviceIDXMLAttribute builds the same names, and a change here
        // has to be made there too.
        const juce::String n (i);

        if (! (XXMLUtility::XappendAttribute (stream, "DANTE_MAC_ADDRESS_" + n, XUtility::XconvertMacAddressToString (danteMac[i]))
               && XXMLUtility::XappendAttribute (stream, "DANTE_IP_ADDRESS_" + n, XUtility::XconvertIpAddressToString (danteIP[i]))
               && XXMLUtility::XappendAttribute (stream, "DANTE_SUBNET_" + n, XUtility::XconvertIpAddressToString (danteSubnet[i]))
               && XXMLUtility::XappendAttribute (stream, "DANTE_GATEWAY_" + n, XUtility::XconvertIpAddressToString (danteGatewayAddress[i]))
               && XXMLUtility::XappendAttribute (stream, "DANTE_DNS_" + n, XUtility::XconvertIpAddressToString (danteDnsServer[i]))
               && xwriteFlag (stream, "DANTE_DHCP_" + n, danteDhcp[i])))
            return false;
    }

    return XXMLUtility::XappendAttribute (stream, "DANTE_AVAIL_SRATE", XDanteDeviceIDDetail::joinNumbers (danteAvailableSRate))
        && XXMLUtility::XappendAttribute (stream, "DANTE_AVAIL_ENC", XDanteDeviceIDDetail::joinNumbers (danteAvailableEnc));
}

bool XDanteDeviceID::XloadDeviceIDXMLAttribute (const juce::XmlElement* element)
{
    // When the base part cannot be loaded, the Dante fields keep their former values.
    if (! XDeviceID::XloadDeviceIDXMLAttribute (element))
        return false;

    danteManufacturerID = xreadUnsigned64 (element, "DANTE_MANUFACTURER_ID");
    danteModelID = xreadUnsigned64 (element, "DANTE_MODEL_ID");
    danteVendor = XXMLUtility::XreadText (element, "DANTE_VENDOR_NAME");
    danteProductType = XXMLUtility::XreadText (element, "DANTE_PRODUCT_TYPE");
    danteProductVersion = XXMLUtility::XreadText (element, "DANTE_PRODUCT_VERSION");
    danteModelName = XXMLUtility::XreadText (element, "DANTE_MODEL_NAME");
    danteSWVersion = XXMLUtility::XreadText (element, "DANTE_SW_VERSION");
    danteFWVersion = XXMLUtility::XreadText (element, "DANTE_FW_VERSION");
    danteSRate = xreadUnsigned64 (element, "DANTE_SRATE");
    danteEnc = xreadUnsigned64 (element, "DANTE_ENC");
    // The cast keeps the bit pattern of a negative number, so -1 becomes the mask 0xFFFFFFFF.
    danteCapability = (juce::uint32) xreadInt32 (element, "DANTE_CAP_MASK");
    danteClockPreferredMaster = XXMLUtility::XreadFlag (element, "DANTE_CLOCK_PREFERRED_MASTER");
    danteClockSlaveOnly = XXMLUtility::XreadFlag (element, "DANTE_CLOCK_SLAVE_ONLY");
    danteNumOfInput = xreadInt32 (element, "DANTE_NUM_IN");
    danteNumOfOutput = xreadInt32 (element, "DANTE_NUM_OUT");

    // Every blank, tab, CR or LF ends an entry: two in a row give a 0 between them.
    const auto readList = [element] (const char* name, juce::Array<juce::uint64>& list)
    {
        // Loading into an object that already has a list replaces the entries instead of adding to
        // them.
        list.clear();

        for (const auto& token : XUtility::XsplitTokens (XXMLUtility::XreadText (element, name)))
            list.add (xparseUnsigned64 (token));
    };

    readList ("DANTE_AVAIL_SRATE", danteAvailableSRate);
    readList ("DANTE_AVAIL_ENC", danteAvailableEnc);

    // Without a count no interface is read, even when interface attributes are present.
    danteNumOfInterface = element->hasAttribute ("DANTE_NUM_INTERFACE") ? xreadInt32 (element, "DANTE_NUM_INTERFACE") : 0;

    // The stored count itself is lowered, not just the loop bound, so later comparisons and copies
    // see the number of interfaces really kept. This has to come before the loop, which takes its
    // bound from that count.
    if (danteNumOfInterface > C_maxInterfaces)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteDeviceID->XloadDeviceIDXMLAttribute: Interface count "
                                         + juce::String (danteNumOfInterface) + " above " + juce::String (C_maxInterfaces)
                                         + ", keeping " + juce::String (C_maxInterfaces) + " for device " + juce::String (deviceID));
        danteNumOfInterface = C_maxInterfaces;
    }

    // Only slots below the count are read. When an object is loaded again with fewer interfaces,
    // the higher slots keep their earlier addresses, and XgetDanteDeviceMac and XgetDanteDeviceIP
    // can still reach them.
    for (int i = 0; i < xusedInterfaces(); ++i)
    {
        const juce::String n (i);
        xreadMac (element, "DANTE_MAC_ADDRESS_" + n, danteMac[i]);
        xreadAddress (element, "DANTE_IP_ADDRESS_" + n, danteIP[i]);
        xreadAddress (element, "DANTE_SUBNET_" + n, danteSubnet[i]);
        xreadAddress (element, "DANTE_GATEWAY_" + n, danteGatewayAddress[i]);
        xreadAddress (element, "DANTE_DNS_" + n, danteDnsServer[i]);
        danteDhcp[i] = XXMLUtility::XreadFlag (element, "DANTE_DHCP_" + n);
    }

    return true;
}

//==============================================================================
bool XDanteDeviceID::XisTheSameID (const XDeviceID* other) const
{
    // A null pointer or an ID of another class gives null here and counts as different. The
    // manufacturer and model IDs and the lists of available sample rates and encodings take no
    // part in the comparison, so two IDs that differ only in those are the same.
    const auto* o = dynamic_cast<const XDanteDeviceID*> (other);

    if (o == nullptr
        || ! XDeviceID::XisTheSameID (o)
        || danteNumOfInput != o->danteNumOfInput
        || danteNumOfOutput != o->danteNumOfOutput
        || danteNumOfInterface != o->danteNumOfInterface
        || danteVendor != o->danteVendor
        || danteProductType != o->danteProductType
        || danteProductVersion != o->danteProductVersion
        || danteModelName != o->danteModelName
        || danteSWVersion != o->danteSWVersion
        || danteFWVersion != o->danteFWVersion
        || danteSRate != o->danteSRate
        || danteEnc != o->danteEnc
        || danteCapability != o->danteCapability
        || danteClockPreferredMaster != o->danteClockPreferredMaster
        || danteClockSlaveOnly != o->danteClockSlaveOnly)
        return false;

    // The counts were found equal above, so one bound serves both objects. A MAC address takes 6
    // bytes and each IPv4 value 4. Slots past the count are not compared, so leftovers there
    // cannot make equal devices differ.
    for (int i = 0; i < xusedInterfaces(); ++i)
        if (std::memcmp (danteMac[i], o->danteMac[i], 6) != 0
            || std::memcmp (danteIP[i], o->danteIP[i], 4) != 0
            || std::memcmp (danteSubnet[i], o->danteSubnet[i], 4) != 0
            || std::memcmp (danteGatewayAddress[i], o->danteGatewayAddress[i], 4) != 0
            || std::memcmp (danteDnsServer[i], o->danteDnsServer[i], 4) != 0
            || danteDhcp[i] != o->danteDhcp[i])
            return false;

    return true;
}

// Adds to the clone what XcopyFromIDObject leaves out: the manufacturer and model IDs, and the
// interface slots beyond the current count. A new field that XcopyFromIDObject skips has to be
// added here to reach a clone.
std::unique_ptr<XDeviceID> XDanteDeviceID::XcloneDeviceID() const
{
    auto copy = xcloneAs<XDanteDeviceID>();
    auto& d = static_cast<XDanteDeviceID&> (*copy);
    d.danteManufacturerID = danteManufacturerID;
    d.danteModelID = danteModelID;
    // sizeof covers the whole array with all its slots, so this copy does not depend on the
    // interface count.
    std::memcpy (d.danteMac, danteMac, sizeof (danteMac));
    std::memcpy (d.danteIP, danteIP, sizeof (danteIP));
    std::memcpy (d.danteSubnet, danteSubnet, sizeof (danteSubnet));
    std::memcpy (d.danteGatewayAddress, danteGatewayAddress, sizeof (danteGatewayAddress));
    std::memcpy (d.danteDnsServer, danteDnsServer, sizeof (danteDnsServer));
    std::memcpy (d.danteDhcp, danteDhcp, sizeof (danteDhcp));
    return copy;
}

void XDanteDeviceID::XcopyFromIDObject (const XDeviceID* other, bool identityOnly)
{
    // identityOnly matters to the base part alone; the Dante fields below are copied whichever
    // value it has.
    XDeviceID::XcopyFromIDObject (other, identityOnly);

    const auto* o = dynamic_cast<const XDanteDeviceID*> (other);

    // With an ID of another class, only the base part has been copied by now. Copying an object
    // onto itself stops here, since memcpy must not be given overlapping memory.
    if (o == nullptr || o == this)
        return;

    // The manufacturer and model IDs stay as they are.
    danteVendor = o->danteVendor;
    danteProductType = o->danteProductType;
    danteProductVersion = o->danteProductVersion;
    danteModelName = o->danteModelName;
    danteSWVersion = o->danteSWVersion;
    danteFWVersion = o->danteFWVersion;
    danteNumOfInput = o->danteNumOfInput;
    danteNumOfOutput = o->danteNumOfOutput;
    danteNumOfInterface = o->danteNumOfInterface;
    danteSRate = o->danteSRate;
    danteEnc = o->danteEnc;
    danteAvailableSRate = o->danteAvailableSRate;
    danteAvailableEnc = o->danteAvailableEnc;
    danteCapability = o->danteCapability;
    danteClockPreferredMaster = o->danteClockPreferredMaster;
    danteClockSlaveOnly = o->danteClockSlaveOnly;

    // The count was taken over above, so the bound is already that of the source: a target with
    // one interface copying from a source with two receives both. In the opposite case the
    // target's second slot keeps its old bytes, outside the new count.
    for (int i = 0; i < xusedInterfaces(); ++i)
    {
        std::memcpy (danteMac[i], o->danteMac[i], 6);
        std::memcpy (danteIP[i], o->danteIP[i], 4);
        std::memcpy (danteSubnet[i], o->danteSubnet[i], 4);
        std::memcpy (danteGatewayAddress[i], o->danteGatewayAddress[i], 4);
        std::memcpy (danteDnsServer[i], o->danteDnsServer[i], 4);
        danteDhcp[i] = o->danteDhcp[i];
    }
}

//==============================================================================
unsigned char* XDanteDeviceID::XgetDanteDeviceMac (int interfaceNumber)
{
    // The index is checked against the array size and not the interface count, so a slot can be
    // filled before the count is raised. The pointer leads straight into this object: writing
    // through it changes the stored 6-byte address, and it is valid only as long as the object
    // lives. Callers must be ready for null.
    if (interfaceNumber < 0 || interfaceNumber >= C_maxInterfaces)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteDeviceID->XgetDanteDeviceMac: Invalid interface Number " + juce::String (interfaceNumber));
        return nullptr;
    }

    return danteMac[interfaceNumber];
}

// Follows the same index and lifetime rules as XgetDanteDeviceMac, but the slot holds a 4-byte
// address.
unsigned char* XDanteDeviceID::XgetDanteDeviceIP (int interfaceNumber)
{
    if (interfaceNumber < 0 || interfaceNumber >= C_maxInterfaces)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteDeviceID->XgetDanteDeviceIP: Invalid interface Number " + juce::String (interfaceNumber));
        return nullptr;
    }

    return danteIP[interfaceNumber];
}

// Replaces the whole list, keeping the order and any duplicates as given. The address test covers
// a caller that passes this object's own list back by reference, in which case nothing has to be
// done.
void XDanteDeviceID::XsetDanteDeviceAvailableSRate (const juce::Array<juce::uint64>& rates)
{
    if (&rates != &danteAvailableSRate)
        danteAvailableSRate = rates;
}

void XDanteDeviceID::XsetDanteDeviceAvailableEnc (const juce::Array<juce::uint64>& encodings)
{
    if (&encodings != &danteAvailableEnc)
        danteAvailableEnc = encodings;
}
