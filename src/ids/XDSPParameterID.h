#pragma once

#include <juce_core/juce_core.h>

/** The address of one value on a device: what a control or a control-logic block is bound
    to, what a DSP proxy is kept under, and what online write and read messages are built
    from. Abstract base of every parameter-ID class; a class overrides the getters and setters
    of the fields it has, for all others the base answers 0 or empty text and ignores the
    setter.

    Owners keep an ID inside the element of the bound control, one child element per ID whose
    name selects the class (DSP_CONTROL, BRIMCASTEL_CONTROL, THIRD_PARTY_CONTROL,
    GENERIC_CONTROL). Copies are made by constructing an object of the same class and calling
    XcopyFromIDObject. No lock of its own: even the key getters store into the object, so an ID
    shared between threads needs its owner's lock (the DSP proxies work on private copies). */
class XDSPParameterID
{
public:
    XDSPParameterID() = default;
    virtual ~XDSPParameterID() = default;

    /** Reads the ID from its element (the base runs XloadDSPParamXMLAttribute). Never fails on
        missing or malformed attributes: texts read as empty, numbers as 0. */
    virtual bool XloadDSPParamXML (juce::XmlElement* element);

    /** Reads the class's attributes; the base reads DESC_NAME. */
    virtual bool XloadDSPParamXMLAttribute (juce::XmlElement* element);

    /** The base writes the attribute part of a start tag: the class's attributes, DESC_NAME
        (escaped) when the description is not empty, and ">". A class writes its element around
        it. The first failed write ends the operation with false. */
    virtual bool XupdateDSPParamXML (juce::OutputStream* stream);

    /** Writes the class's own attributes into the start tag; nothing in the base. */
    virtual bool XupdateDSPParamXMLAttribute (juce::OutputStream* stream);

    /** Whether the device sends the value by itself at intervals. */
    virtual bool XisPeriodicBroadcastFromNetwork() const { return false; }
    /** Whether the program must read the value at intervals. */
    virtual bool XneedPeriodicQueryFromNetwork() const { return true; }

    /** Comparisons with an ID of any class; null or another class gives false. */
    virtual bool XisTheSame (const XDSPParameterID* other) const;
    virtual bool XisSimilarModuleType (const XDSPParameterID*) const { return false; }
    virtual bool XisTheSameDevice (const XDSPParameterID*) const { return false; }
    virtual bool XisTheSameModulePermID (const XDSPParameterID*) const { return false; }
    virtual bool XisSimilarModuleParamType (const XDSPParameterID*) const { return false; }
    virtual bool XisTheSameChannel (const XDSPParameterID*) const { return false; }
    virtual bool XisTheSameAux (const XDSPParameterID*) const { return false; }
    virtual bool XisTheSameParamID (const XDSPParameterID*) const { return false; }

    /** Copies the other ID's fields into this one (the base: the description name). A null
        argument changes nothing; one of another class gives only the description name. */
    virtual void XcopyFromIDObject (const XDSPParameterID* other);

    /** A new ID of this very class holding what XcopyFromIDObject would copy into one, its
        keys not yet computed; null for a class that makes no such copy (construct one and
        copy into it). */
    virtual XDSPParameterID* XcreateCopy() const { return nullptr; }

    virtual juce::uint64 XgetDevicePhysicalID() const { return 0; }
    virtual juce::uint16 XgetDeviceProjectPermID() const { return 0; }
    virtual juce::uint16 XgetModulePermID() const { return 0; }
    virtual const juce::String& XgetModuleDefinitionName() const { return C_emptyText; }
    virtual juce::uint8 XgetDSPModType() const { return 0; }
    virtual juce::uint8 XgetDSPChannelID() const { return 0; }
    virtual juce::uint8 XgetDSPAuxID() const { return 0; }
    virtual juce::uint8 XgetDSPParamID() const { return 0; }

    virtual void XsetDevicePhysicalID (juce::uint64) {}
    virtual void XsetDeviceProjectPermID (juce::uint16) {}
    virtual void XsetModulePermID (juce::uint16) {}
    virtual void XsetModuleDefinitionName (const juce::String&) {}
    /** From a fixed 8-character field of a netlist record (padded with 0xFF, maybe unterminated). */
    virtual void XsetModuleDefinitionName (const char*) {}
    virtual void XsetDSPModType (juce::uint8) {}
    virtual void XsetDSPChannelID (juce::uint8) {}
    virtual void XsetDSPAuxID (juce::uint8) {}
    virtual void XsetDSPParamID (juce::uint8) {}

    /** The 64-bit key of the value's DSP proxy: cached after the first computation. */
    virtual juce::int64 XgenerateProxyKey() { return (juce::int64) proxyKey; }
    virtual juce::uint32 XgenerateParamKey() { return 0; }
    /** Recompute and store (after a field has changed). */
    virtual juce::int64 XregenerateProxyKey() { return (juce::int64) proxyKey; }
    virtual juce::uint32 XregenerateParamKey() { return 0; }

    /** Whether the value is acceptable for this parameter (kind and range). */
    virtual bool XvalidateDataValueRange (juce::var& value) = 0;

    void XsetParameterDescriptionName (const juce::String& name) { descriptionName = name; }
    const juce::String& XgetParameterDescriptionName() const noexcept { return descriptionName; }

    /** The cached proxy key as it stands, without computing it. */
    juce::uint64 XgetStoredProxyKey() const noexcept { return proxyKey; }

    static constexpr juce::uint64 C_keyNotComputed = ~(juce::uint64) 0;
    static constexpr juce::uint32 C_paramKeyNotComputed = 0xFFFFFFFFu;

protected:
    /** A raw value's display text by its decimals: divided by 10, 100 or 1000 and written with
        1, 2 or 3 decimals; the integer for any other number of decimals. */
    static juce::String xformatByDecimals (int decimals, int raw);

    /** Writes "\n<" + element, the base part, and "\n</" + element + ">": the whole element of
        a class whose element has no children. */
    bool xwriteElement (juce::OutputStream* stream, const char* elementName);

    juce::String descriptionName;
    juce::uint64 proxyKey = C_keyNotComputed;

    static const juce::String C_emptyText;
};
