/*
 * Reads, writes, compares and copies the identity record of one device family. Each override runs
 * the base class's version for the shared fields and then handles its own: two Dante interfaces,
 * and a size and hash for each of three images. The addressing counts as identity, while sizes and
 * hashes are only carried along.
 */
#include "ids/XBrimcastelDeviceID.h"

#include "services/XXMLUtility.h"

#include <cstring>

// The starting values come from the initialisers in the header: DHCP on for both interfaces,
// addresses and sizes zero.
XBrimcastelDeviceID::XBrimcastelDeviceID() = default;

XBrimcastelDeviceID::~XBrimcastelDeviceID() = default;

//==============================================================================
bool XBrimcastelDeviceID::XupdateDeviceIDXML (juce::OutputStream* stream)
{
    return xupdateElement (stream, "DEVICE_BRIMCASTEL");
}

bool XBrimcastelDeviceID::XupdateDeviceIDXMLAttribute (juce::OutputStream* stream)
{
    // The chain stops at the first failed write, leaving what was already written in the stream.
    // The attribute names must stay equal to those read in XloadDeviceIDXMLAttribute.
    return XDeviceID::XupdateDeviceIDXMLAttribute (stream)
        && xwriteDanteInterface (stream, 1, danteMac[0], danteIP[0], danteGatewayAddress[0], danteSubnet[0], danteDhcp[0])
        && xwriteDanteInterface (stream, 2, danteMac[1], danteIP[1], danteGatewayAddress[1], danteSubnet[1], danteDhcp[1])
        && xwriteNumber (stream, "NETLIST_SIZE", netlistSize)
        && XXMLUtility::XappendEscapedAttribute (stream, "NETLIST_HASH", netlistHash)
        && xwriteNumber (stream, "SCHEMATIC_SIZE", schematicSize)
        && XXMLUtility::XappendEscapedAttribute (stream, "SCHEMATIC_HASH", schematicHash)
        && xwriteNumber (stream, "PRESETS_SIZE", presetsSize)
        && XXMLUtility::XappendEscapedAttribute (stream, "PRESETS_HASH", presetsHash);
}

bool XBrimcastelDeviceID::XloadDeviceIDXMLAttribute (const juce::XmlElement* element)
{
    // When the base refuses the element, none of this class's own fields has been touched.
    if (! XDeviceID::XloadDeviceIDXMLAttribute (element))
        return false;

    netlistSize = (juce::uint32) xreadInteger (element, "NETLIST_SIZE");
    netlistHash = XXMLUtility::XreadText (element, "NETLIST_HASH");
    schematicSize = (juce::uint32) xreadInteger (element, "SCHEMATIC_SIZE");
    schematicHash = XXMLUtility::XreadText (element, "SCHEMATIC_HASH");
    presetsSize = (juce::uint32) xreadInteger (element, "PRESETS_SIZE");
    presetsHash = XXMLUtility::XreadText (element, "PRESETS_HASH");

    // Interfaces count from 1 in the XML and from 0 in the arrays: i = 0 reads interface 1.
    for (int i = 0; i < 2; ++i)
        xreadDanteInterface (element, i + 1, danteMac[i], danteIP[i], danteGatewayAddress[i], danteSubnet[i], danteDhcp[i]);

    return true;
}

//==============================================================================
bool XBrimcastelDeviceID::XisTheSameID (const XDeviceID* other) const
{
    // The cast gives null for a null pointer and for a record of another family, so both compare
    // as different.
    const auto* o = dynamic_cast<const XBrimcastelDeviceID*> (other);

    // Sizes and hashes are not part of the identity.
    return o != nullptr
        && XDeviceID::XisTheSameID (o)
        && xsameDanteInterfaces (*this, *o);
}

void XBrimcastelDeviceID::XcopyFromIDObject (const XDeviceID* other, bool identityOnly)
{
    XDeviceID::XcopyFromIDObject (other, identityOnly);

    const auto* o = dynamic_cast<const XBrimcastelDeviceID*> (other);

    // The base fields have been handled by now, even when the other record is of another family;
    // only the fields of this class are skipped.
    if (o == nullptr || o == this)
        return;

    xcopyDanteInterfaces (*this, *o);

    if (identityOnly)
        return;

    // With 500 here and 800 in the other record, a full copy gives 800 and an identityOnly copy
    // leaves 500.
    netlistSize = o->netlistSize;
    netlistHash = o->netlistHash;
    schematicSize = o->schematicSize;
    schematicHash = o->schematicHash;
    presetsSize = o->presetsSize;
    presetsHash = o->presetsHash;
}
