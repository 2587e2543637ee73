/*
 * Turns the address of one DSP parameter into a 64-bit key and, for Varnel and Brimcastel, into a
 * text target that can also be read back into the fields. A Pelorand key joins a hash of module
 * name and number with the parameter key; the other two types hash the control string. The keys
 * stay cached until regenerated, whereas the control string remembers the address it was built
 * from and is compared with it on each update. After setting fields, call XregenerateProxyKey,
 * because XgenerateProxyKey would return the earlier key. The comparison methods read the fields
 * and not these caches.
 */
#include "ids/XDSPQueltoParameterID.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <typeinfo>

// Takes a raw name field that may lack a terminator. The bytes must be readable up to the first
// zero, or for nine bytes when there is none. A null pointer leaves the present name alone.
void XDSPQueltoParameterID::XsetModuleDefinitionName (const char* field)
{
    if (field == nullptr)
        return;

    const auto* bytes = reinterpret_cast<const unsigned char*> (field);
    int length = 0;

    // Short zero-terminated names are taken whole; otherwise the 8-character field up to its
    // first 0x00 or 0xFF.
    while (length < 9 && bytes[length] != 0)
        ++length;

    // Reached only when none of the first nine bytes is zero, so the field is full or padded with
    // 0xFF: "GAIN" followed by 0xFF bytes gives length 4. In a name that ended with a zero
    // earlier, a 0xFF byte is kept as a character.
    if (length >= 9)
        for (length = 0; length < 8 && bytes[length] != 0 && bytes[length] != 0xFF; ++length) {}

    juce::String name;

    // Each byte becomes one character of the same code, so 0xE9 turns into U+00E9 and is not taken
    // as part of a UTF-8 sequence. Reading through unsigned char keeps values above 0x7F from
    // turning negative.
    for (int i = 0; i < length; ++i)
        name += juce::String::charToString ((juce::juce_wchar) bytes[i]);

    moduleDescription.moduleDefinitionName = name;
}

// The built address that XupdateQueltoControlString compares holds neither the DSP type nor the
// process type, so a change of either has to be signalled through the flag. The cached keys are
// not touched.
void XDSPQueltoParameterID::XsetDSPType (int type)
{
    dspType = type;
    controlStringStale = true;
}

void XDSPQueltoParameterID::XsetProcessType (int type)
{
    processType = type;
    controlStringStale = true;
}

// A type other than the CTL and binary ones falls back to "/DSP/". With type 1, name "EQ", number
// 12 and bytes 1, 2, 0, 7 the result is "/CTL/EQ/12/1/2/0/7". XdecodeParameterFromControlString
// relies on this order and on the five-character prefixes.
juce::String XDSPQueltoParameterID::XgenerateProtocolTargetString (int type, const juce::String& name, juce::uint16 number,
                                                                   juce::uint8 first, juce::uint8 second, juce::uint8 third,
                                                                   juce::uint8 fourth)
{
    const char* prefix = type == VARNEL_PROCESS_CTL ? "/CTL/" : (type == VARNEL_PROCESS_BINARY ? "/D_B/" : "/DSP/");

    return prefix + name + "/" + juce::String ((int) number) + "/" + juce::String ((int) first) + "/" + juce::String ((int) second)
           + "/" + juce::String ((int) third) + "/" + juce::String ((int) fourth);
}

void XDSPQueltoParameterID::XupdateQueltoControlString()
{
    // Other DSP types leave the string and the stale flag as they are, so a flag set meanwhile
    // still forces a build once the type becomes Varnel or Brimcastel.
    if (dspType != QUELTO_DSP_VARNEL && dspType != QUELTO_DSP_BRIMCASTEL)
        return;

    const auto& name = moduleDescription.moduleDefinitionName;
    const auto& p = paramDescription;

    // The address setters do not raise the flag; their changes are found here by comparison.
    // Moving from channel 2 to 3 makes builtChannelID differ and leads to a rebuild, while an
    // unchanged address costs only the comparison.
    if (! controlStringStale && builtName == name && builtModulePermID == moduleDescription.modulePermID
        && builtModType == p.dspModType && builtChannelID == p.dspChannelID && builtAuxID == p.dspAuxID && builtParamID == p.dspParamID)
        return;

    controlStringStale = false;
    builtName = name;
    builtModulePermID = moduleDescription.modulePermID;
    builtModType = p.dspModType;
    builtChannelID = p.dspChannelID;
    builtAuxID = p.dspAuxID;
    builtParamID = p.dspParamID;
    controlString = XgenerateProtocolTargetString (processType, name, builtModulePermID, builtModType, builtChannelID, builtAuxID, builtParamID);
}

juce::uint32 XDSPQueltoParameterID::XregenerateParamKey()
{
    paramKey = paramDescription.XgetParamKey();
    return paramKey;
}

// Returns the cached key even if a parameter field has changed since; XregenerateParamKey is the
// call that reads the fields again.
juce::uint32 XDSPQueltoParameterID::XgenerateParamKey()
{
    return paramKey != C_paramKeyNotComputed ? paramKey : XregenerateParamKey();
}

juce::int64 XDSPQueltoParameterID::xcomputeProxyKey()
{
    if (dspType == QUELTO_DSP_PELORAND)
    {
        // The hash of the module name followed by the module number in decimal. The framework's
        // 64-bit text hash is h = h * 101 + code point, wrapping, so it is carried on over the
        // digits instead of building the text for every key.
        // Re-addressing a control regenerates its key for each field it sets: the name's hash
        // is kept while the name is the same text.
        const auto& name = moduleDescription.moduleDefinitionName;

        // Compares the addresses of the texts, which is cheaper than comparing characters.
        // hashedName keeps its text alive, so that memory cannot be reused for a different name.
        // An equal name stored elsewhere merely costs one more hash.
        if (name.getCharPointer().getAddress() != hashedName.getCharPointer().getAddress())
        {
            hashedName = name;
            nameHash = (juce::uint64) name.hashCode64();
            // A 16-bit module number is never -1, so the digits are hashed again on top of the new
            // name's hash.
            hashedModulePermID = -1;
        }

        if (hashedModulePermID != (int) moduleDescription.modulePermID)
        {
            auto hash = nameHash;
            char digits[8];
            int count = 0;

            // Digits come out lowest first: 305 is stored as '5', '0', '3'. The test for count ==
            // 0 lets module number 0 still yield one "0". A 16-bit number has at most five digits,
            // which fits the buffer.
            for (unsigned int number = moduleDescription.modulePermID; count == 0 || number != 0; number /= 10)
                digits[count++] = (char) ('0' + number % 10);

            // Walks the buffer backwards to restore reading order, so 12 gives (h * 101 + '1') *
            // 101 + '2', the hash of the name with "12" appended.
            while (count > 0)
                hash = hash * 101 + (juce::uint64) digits[--count];

            moduleHash = hash;
            hashedModulePermID = (int) moduleDescription.modulePermID;
        }

        // The parameter key is added as a signed 32-bit number.
        const auto key = (juce::int64) (juce::int32) XgenerateParamKey();
        // Only the low 32 bits of moduleHash survive the shift. A parameter key with its top bit
        // set is negative here and takes one from the upper half: hash 5 and key 0xFFFFFFFF give
        // 0x00000004FFFFFFFF. Combining the halves with a bitwise OR would produce different keys.
        proxyKey = (moduleHash << 32) + (juce::uint64) key;
    }
    else
    {
        // The string has to be brought up to date before it is hashed, since the address setters
        // leave it alone.
        XupdateQueltoControlString();
        proxyKey = (juce::uint64) controlString.hashCode64();
    }

    return (juce::int64) proxyKey;
}

juce::int64 XDSPQueltoParameterID::XgenerateProxyKey()
{
    return proxyKey != C_keyNotComputed ? (juce::int64) proxyKey : xcomputeProxyKey();
}

// Ignores the cached proxy key. For a DSP type outside the three known ones it computes nothing
// and returns the stored value, which may still be C_keyNotComputed.
juce::int64 XDSPQueltoParameterID::XregenerateProxyKey()
{
    if (dspType == QUELTO_DSP_PELORAND)
    {
        // xcomputeProxyKey takes the parameter key from its cache, so that cache must be refreshed
        // first or the new proxy key would carry the old parameter numbers.
        XregenerateParamKey();
        return xcomputeProxyKey();
    }

    if (dspType == QUELTO_DSP_VARNEL || dspType == QUELTO_DSP_BRIMCASTEL)
        return xcomputeProxyKey();

    return (juce::int64) proxyKey;
}

//==============================================================================
bool XDSPQueltoParameterID::XloadDSPParamXMLAttribute (juce::XmlElement* element)
{
    XDSPParameterID::XloadDSPParamXMLAttribute (element);
    dspType = XXMLUtility::XreadInt (element, "DSP_TYPE");
    processType = XXMLUtility::XreadInt (element, "VRN_PROC_T");
    moduleDescription.XloadDSPModuleDescriptionXMLAttribute (element);
    paramDescription.XloadDSPParamDescriptionXMLAttribute (element);
    XupdateQueltoControlString();
    return true;
}

bool XDSPQueltoParameterID::XupdateDSPParamXML (juce::OutputStream* stream)
{
    return xwriteElement (stream, "DSP_CONTROL");
}

bool XDSPQueltoParameterID::XupdateDSPParamXMLAttribute (juce::OutputStream* stream)
{
    // The chain stops at the first failed write, and attributes already written stay in the
    // stream. A process type of 0 counts as success without writing anything.
    return (processType == 0 || XXMLUtility::XappendAttribute (stream, "VRN_PROC_T", juce::String (processType)))
        && XXMLUtility::XappendAttribute (stream, "DSP_TYPE", juce::String (dspType))
        && moduleDescription.XupdateDSPModuleDescriptionXMLAttribute (stream)
        && paramDescription.XupdateDSPParamDescriptionXMLAttribute (stream);
}

//==============================================================================
namespace XDSPQueltoParameterIDDetail
{
    bool sameDefinition (const XDSPModuleDescription& a, const XDSPModuleDescription& b)
    {
        // Two empty names do not match, so an ID without a module name is not even the same as
        // itself in XisTheSame.
        return a.moduleDefinitionName.isNotEmpty() && a.moduleDefinitionName == b.moduleDefinitionName;
    }
}

bool XDSPQueltoParameterID::XisTheSame (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPQueltoParameterID*> (other);

    if (same == nullptr)
        return false;

    const auto& m = moduleDescription;
    const auto& o = same->moduleDescription;

    // Both parameter keys are computed afresh from the descriptions, so a cached key that lags
    // behind its fields cannot sway the result.
    return dspType == same->dspType && processType == same->processType
        && XDSPQueltoParameterIDDetail::sameDefinition (m, o)
        && m.devicePhysicalID == o.devicePhysicalID && m.deviceProjectPermID == o.deviceProjectPermID
        && m.modulePermID == o.modulePermID && paramDescription.XgetParamKey() == same->paramDescription.XgetParamKey();
}

bool XDSPQueltoParameterID::XisSimilarModuleType (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPQueltoParameterID*> (other);
    return same != nullptr && XDSPQueltoParameterIDDetail::sameDefinition (moduleDescription, same->moduleDescription);
}

// Channel, aux, module number and device are left out: the same parameter on channels 1 and 2, or
// in two modules with the same definition name, counts as similar.
bool XDSPQueltoParameterID::XisSimilarModuleParamType (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPQueltoParameterID*> (other);
    return same != nullptr && paramDescription.dspModType == same->paramDescription.dspModType
        && paramDescription.dspParamID == same->paramDescription.dspParamID
        && XDSPQueltoParameterIDDetail::sameDefinition (moduleDescription, same->moduleDescription);
}

bool XDSPQueltoParameterID::XisTheSameDevice (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPQueltoParameterID*> (other);
    return same != nullptr && moduleDescription.devicePhysicalID == same->moduleDescription.devicePhysicalID
        && moduleDescription.deviceProjectPermID == same->moduleDescription.deviceProjectPermID;
}

// Compares the number alone. Modules numbered 5 on two devices match, so combine this with
// XisTheSameDevice to find one particular module. The channel, aux and parameter checks below are
// equally narrow.
bool XDSPQueltoParameterID::XisTheSameModulePermID (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPQueltoParameterID*> (other);
    return same != nullptr && moduleDescription.modulePermID == same->moduleDescription.modulePermID;
}

bool XDSPQueltoParameterID::XisTheSameChannel (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPQueltoParameterID*> (other);
    return same != nullptr && paramDescription.dspChannelID == same->paramDescription.dspChannelID;
}

bool XDSPQueltoParameterID::XisTheSameAux (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPQueltoParameterID*> (other);
    return same != nullptr && paramDescription.dspAuxID == same->paramDescription.dspAuxID;
}

bool XDSPQueltoParameterID::XisTheSameParamID (const XDSPParameterID* other) const
{
    auto* same = dynamic_cast<const XDSPQueltoParameterID*> (other);
    return same != nullptr && paramDescription.dspParamID == same->paramDescription.dspParamID;
}

void XDSPQueltoParameterID::XcopyFromIDObject (const XDSPParameterID* other)
{
    XDSPParameterID::XcopyFromIDObject (other);

    auto* source = dynamic_cast<const XDSPQueltoParameterID*> (other);

    if (source == nullptr)
        return;

    dspType = source->dspType;
    processType = source->processType;
    // The string travels with its stale flag and the address it was built from; without them the
    // next update would compare the copied fields with the address of another string.
    controlString = source->controlString;
    controlStringStale = source->controlStringStale;
    builtModulePermID = source->builtModulePermID;
    builtName = source->builtName;
    builtModType = source->builtModType;
    builtChannelID = source->builtChannelID;
    builtAuxID = source->builtAuxID;
    builtParamID = source->builtParamID;
    moduleDescription = source->moduleDescription;
    paramDescription = source->paramDescription;
    hashedName = source->hashedName;
    nameHash = source->nameHash;
}

XDSPParameterID* XDSPQueltoParameterID::XcreateCopy() const
{
    // Copy construction would slice an object of a derived class down to this one, so only the
    // exact class is copied. The caller owns the returned object.
    if (typeid (*this) != typeid (XDSPQueltoParameterID))
        return nullptr;

    // Every field is one XcopyFromIDObject copies, but the keys.
    auto* copy = new XDSPQueltoParameterID (*this);
    // With both keys reset, a copy that is given a new address before its first key request
    // computes the key from its own fields.
    copy->proxyKey = C_keyNotComputed;
    copy->paramKey = C_paramKeyNotComputed;
    return copy;
}

//==============================================================================
bool XDSPQueltoParameterID::XdecodeParameterFromControlString (const juce::String& text)
{
    if (dspType != QUELTO_DSP_VARNEL && dspType != QUELTO_DSP_BRIMCASTEL)
        return false;

    if (text.startsWith ("/DSP/"))
        processType = VARNEL_PROCESS_DSP;
    else if (text.startsWith ("/D_B/"))
        processType = VARNEL_PROCESS_BINARY;
    else if (text.startsWith ("/CTL/"))
        processType = VARNEL_PROCESS_CTL;
    else
        return false;

    const int length = text.length();
    constexpr int prefixLength = 5;

    if (length <= prefixLength)
        return false;

    // Each field runs up to the next "/" and is stored the moment it has been read.
    int start = prefixLength;
    // Returns false when no "/" closes the field. In "/DSP/EQ/12/1/2/0/7" the first call reads
    // from 5 to 7, gives "EQ" and moves start to 8. Two slashes in a row give an empty field,
    // which counts as read.
    auto nextField = [&] (juce::String& field) -> bool
    {
        if (start >= length)
            return false;

        const auto end = text.indexOfChar (start, '/');

        if (end < 0)
            return false;

        field = text.substring (start, end);
        start = end + 1;
        return true;
    };

    juce::String field;

    if (! nextField (field))
        return false;

    moduleDescription.moduleDefinitionName = field;

    if (! nextField (field))
        return false;

    moduleDescription.modulePermID = (juce::uint16) XUtility::XatoiText (field);

    // Same order as XgenerateProtocolTargetString writes them. The parameter number is read
    // separately because no "/" follows it.
    juce::uint8* numbers[] = { &paramDescription.dspModType, &paramDescription.dspChannelID, &paramDescription.dspAuxID };

    for (auto* number : numbers)
    {
        if (! nextField (field))
            return false;

        *number = (juce::uint8) XUtility::XatoiText (field);
    }

    // A text that stops right after the aux number's "/" has no parameter number and is refused.
    if (start >= length)
        return false;

    paramDescription.dspParamID = (juce::uint8) XUtility::XatoiText (text.substring (start));

    // The process type may be the only thing that changed, which the address comparison would not
    // notice, so the rebuild is forced.
    controlStringStale = true;
    XupdateQueltoControlString();
    return true;
}
