#pragma once

#include <juce_core/juce_core.h>

/** The address of one value on a device: what a control or a control-logic block is bound
    to, what a DSP proxy is kept under, and what online write and read messages are built
    from. Abstract base of every parameter-ID class; a class overrides the getters and setters
    of the fields it has, for all others the base answers 0 or empty text and ignores the
    setter. */
class XDSPParameterID
{
public:
    XDSPParameterID() = default;
    virtual ~XDSPParameterID() = default;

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

    /** Whether the value is acceptable for this parameter. */
    virtual bool XvalidateDataValueRange (juce::var& value) = 0;

    /** Reads the class's attributes from the element of its owner; the base reads DESC_NAME. */
    virtual bool XloadDSPParamXMLAttribute (juce::XmlElement* element);

    /** Writes the class's own attributes into the owner's start tag; nothing in the base. */
    virtual bool XupdateDSPParamXMLAttribute (juce::OutputStream* stream);

    /** Whether the other ID addresses the same value (same class and address). */
    virtual bool XisTheSame (const XDSPParameterID* other) const;

    /** Copies the other ID's fields into this one (the base: the description name). */
    virtual void XcopyFromIDObject (const XDSPParameterID* other);

    void XsetParameterDescriptionName (const juce::String& name) { descriptionName = name; }
    const juce::String& XgetParameterDescriptionName() const noexcept { return descriptionName; }

    static constexpr juce::uint64 C_keyNotComputed = ~(juce::uint64) 0;

protected:
    juce::String descriptionName;
    juce::uint64 proxyKey = C_keyNotComputed;

    static const juce::String C_emptyText;
};
