#pragma once

#include "ids/XDSPModuleDescription.h"
#include "ids/XDSPParameterID.h"

/** A control of an AW module on a Brimcastel DSP device, addressed by its AW names: the text
    target "/awdsp/" + module name + "/" + control name + "/" + offset is its control string,
    and its proxy key is the 64-bit text hash of that string. Kept in BRIMCASTEL_CONTROL
    elements. */
class XDSPBrimcastelParameterID : public XDSPParameterID
{
public:
    XDSPBrimcastelParameterID() = default;

    /** Reads DESC_NAME, the module description (either form) and the AW attributes; the
        control string and the keys stay. */
    bool XloadDSPParamXMLAttribute (juce::XmlElement* element) override;
    /** Writes the BRIMCASTEL_CONTROL element. */
    bool XupdateDSPParamXML (juce::OutputStream* stream) override;
    /** The module description, then INST, MOD, CTL_NAME, HANDLE, MASK and OFFSET. */
    bool XupdateDSPParamXMLAttribute (juce::OutputStream* stream) override;

    /** Same AW control on the same module of the same device (a non-empty definition name). */
    bool XisTheSame (const XDSPParameterID* other) const override;
    bool XisTheSameDevice (const XDSPParameterID* other) const override;
    void XcopyFromIDObject (const XDSPParameterID* other) override;

    juce::uint64 XgetDevicePhysicalID() const override { return moduleDescription.devicePhysicalID; }
    juce::uint16 XgetDeviceProjectPermID() const override { return moduleDescription.deviceProjectPermID; }
    const juce::String& XgetModuleDefinitionName() const override { return moduleDescription.moduleDefinitionName; }
    void XsetDevicePhysicalID (juce::uint64 id) override { moduleDescription.devicePhysicalID = id; }
    void XsetDeviceProjectPermID (juce::uint16 id) override { moduleDescription.deviceProjectPermID = id; }

    /** Rebuilds the control string (always) and keys the proxy by its 64-bit hash. */
    juce::int64 XgenerateProxyKey() override;
    juce::int64 XregenerateProxyKey() override;
    /** The 32-bit hash of the control string as it stands; nothing is stored or rebuilt. */
    juce::uint32 XgenerateParamKey() override;
    juce::uint32 XregenerateParamKey() override;

    /** Every value is accepted. */
    bool XvalidateDataValueRange (juce::var&) override { return true; }

    /** "/awdsp/" + module name + "/" + control name + "/" + offset. */
    virtual void XupdateBrimcastelControlString();

    /** Reads "/awdsp/<module>/<control>/<offset>" into the AW fields (instance 1). False, with
        nothing changed, without the prefix or without both names and separators. */
    virtual bool XdecodeParameterFromControlString (const juce::String& text);

    const juce::String& XgetControlString() const noexcept { return controlString; }

    XDSPModuleDescription moduleDescription;
    XDSPAWParameterDescription awDescription;

protected:
    juce::String controlString;
};

/** A local value of the Brimcastel kind: a value with a data type and bounds whose control
    string is given rather than built. Made only as the private copy a Brimcastel local DSP
    proxy takes of a local ID handed to it. */
class XDSPBrimcastelLocalParameterID : public XDSPBrimcastelParameterID
{
public:
    enum XLocalDataType : int
    {
        X_LOCAL_INTEGER = 0,
        X_LOCAL_BOOLEAN = 1,
        X_LOCAL_TEXT = 2
    };

    XDSPBrimcastelLocalParameterID() = default;

    /** Against another local ID: the local fields alone; against a plain Brimcastel ID the
        Brimcastel comparison. */
    bool XisTheSame (const XDSPParameterID* other) const override;
    void XcopyFromIDObject (const XDSPParameterID* other) override;

    /** Integer: a 32-bit integer within the bounds; boolean: a boolean; text: a text. */
    bool XvalidateDataValueRange (juce::var& value) override;

    /** The control string is given, never built. */
    void XupdateBrimcastelControlString() override {}

    /** Stores the text as the control string. */
    bool XdecodeParameterFromControlString (const juce::String& text) override;

    juce::String localText1;
    juce::String localText2;
    juce::String localText3;
    int localDataType = X_LOCAL_INTEGER;
    juce::var localValue { 0 };
    juce::int32 localMaximum = 0;
    juce::int32 localMinimum = 0;
};
