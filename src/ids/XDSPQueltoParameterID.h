#pragma once

#include "ids/XDSPModuleDescription.h"
#include "ids/XDSPParameterID.h"

/** DSP type of a device of the program's own families. */
enum QueltoDSPType : int
{
    QUELTO_DSP_PELORAND = 0,
    QUELTO_DSP_VARNEL = 1,
    QUELTO_DSP_BRIMCASTEL = 2
};

/** Selects the prefix of a Varnel text target. */
enum XVarnelProcessType : int
{
    VARNEL_PROCESS_DSP = 0,      // "/DSP/"
    VARNEL_PROCESS_CTL = 1,      // "/CTL/"
    VARNEL_PROCESS_BINARY = 2    // "/D_B/"
};

/** A parameter of one DSP module on a device of the program's own families. Pelorand
    messages carry its module and parameter numbers; Varnel and Brimcastel messages its text
    target (the control string). The keys are cached; owners that change a field afterwards
    call XregenerateParamKey and XregenerateProxyKey. No lock of its own. */
class XDSPQueltoParameterID : public XDSPParameterID
{
public:
    XDSPQueltoParameterID() = default;

    juce::uint64 XgetDevicePhysicalID() const override { return moduleDescription.devicePhysicalID; }
    juce::uint16 XgetDeviceProjectPermID() const override { return moduleDescription.deviceProjectPermID; }
    juce::uint16 XgetModulePermID() const override { return moduleDescription.modulePermID; }
    const juce::String& XgetModuleDefinitionName() const override { return moduleDescription.moduleDefinitionName; }
    juce::uint8 XgetDSPModType() const override { return paramDescription.dspModType; }
    juce::uint8 XgetDSPChannelID() const override { return paramDescription.dspChannelID; }
    juce::uint8 XgetDSPAuxID() const override { return paramDescription.dspAuxID; }
    juce::uint8 XgetDSPParamID() const override { return paramDescription.dspParamID; }

    void XsetDevicePhysicalID (juce::uint64 id) override { moduleDescription.devicePhysicalID = id; }
    void XsetDeviceProjectPermID (juce::uint16 id) override { moduleDescription.deviceProjectPermID = id; }
    void XsetModulePermID (juce::uint16 id) override { moduleDescription.modulePermID = id; }
    void XsetModuleDefinitionName (const juce::String& name) override { moduleDescription.moduleDefinitionName = name; }
    void XsetModuleDefinitionName (const char* field) override;
    void XsetDSPModType (juce::uint8 value) override { paramDescription.dspModType = value; }
    void XsetDSPChannelID (juce::uint8 value) override { paramDescription.dspChannelID = value; }
    void XsetDSPAuxID (juce::uint8 value) override { paramDescription.dspAuxID = value; }
    void XsetDSPParamID (juce::uint8 value) override { paramDescription.dspParamID = value; }

    juce::int64 XgenerateProxyKey() override;
    juce::uint32 XgenerateParamKey() override;
    juce::int64 XregenerateProxyKey() override;
    juce::uint32 XregenerateParamKey() override;

    /** Every value is accepted. */
    bool XvalidateDataValueRange (juce::var&) override { return true; }

    /** Meters (module type 1) are sent by the device by itself; everything else is read. */
    bool XisPeriodicBroadcastFromNetwork() const override { return paramDescription.dspModType == 1; }
    bool XneedPeriodicQueryFromNetwork() const override { return paramDescription.dspModType != 1; }

    /** Reads DESC_NAME, DSP_TYPE, VRN_PROC_T and both descriptions (either form), then
        rebuilds the control string; the cached keys stay. */
    bool XloadDSPParamXMLAttribute (juce::XmlElement* element) override;
    /** Writes the DSP_CONTROL element. */
    bool XupdateDSPParamXML (juce::OutputStream* stream) override;
    /** VRN_PROC_T (when not 0), DSP_TYPE, the module and the parameter description. */
    bool XupdateDSPParamXMLAttribute (juce::OutputStream* stream) override;

    /** Same value: DSP and process type, a non-empty definition name, device, module and the
        four numbers; the description, the control string and the keys take no part. */
    bool XisTheSame (const XDSPParameterID* other) const override;
    bool XisSimilarModuleType (const XDSPParameterID* other) const override;
    bool XisTheSameDevice (const XDSPParameterID* other) const override;
    bool XisTheSameModulePermID (const XDSPParameterID* other) const override;
    bool XisSimilarModuleParamType (const XDSPParameterID* other) const override;
    bool XisTheSameChannel (const XDSPParameterID* other) const override;
    bool XisTheSameAux (const XDSPParameterID* other) const override;
    bool XisTheSameParamID (const XDSPParameterID* other) const override;

    /** Copies every field but the two keys from another own-family ID (the description name
        from an ID of any class). */
    void XcopyFromIDObject (const XDSPParameterID* other) override;

    /** Copy-constructed, with the keys left to compute (null for an object of a derived class). */
    XDSPParameterID* XcreateCopy() const override;

    /** Reads a text target a Varnel or Brimcastel unit reports ("/DSP/", "/CTL/" or "/D_B/",
        name, permanent ID and the four numbers) back into the fields. Only for DSP types 1 and
        2; pieces read before a failure keep their new values. On success the control string is
        rebuilt; the keys stay as they were. */
    bool XdecodeParameterFromControlString (const juce::String& text);

    /** The DSP type and the process type; changing either makes the control string stale. */
    int XgetDSPType() const noexcept { return dspType; }
    int XgetProcessType() const noexcept { return processType; }
    void XsetDSPType (int type);
    void XsetProcessType (int type);

    /** The text target (empty for DSP type 0). */
    const juce::String& XgetControlString() const noexcept { return controlString; }

    const XDSPModuleDescription& XgetModuleDescription() const noexcept { return moduleDescription; }
    const XDSPParameterDescription& XgetParamDescription() const noexcept { return paramDescription; }

    /** Rebuilds the control string of DSP types 1 and 2 when an address field changed. */
    void XupdateQueltoControlString();

    /** prefix + name + "/" + number + "/" + the four bytes, each "/"-separated, in decimal. */
    static juce::String XgenerateProtocolTargetString (int processType, const juce::String& name, juce::uint16 number,
                                                       juce::uint8 first, juce::uint8 second, juce::uint8 third, juce::uint8 fourth);

private:
    juce::int64 xcomputeProxyKey();

    XDSPModuleDescription moduleDescription;
    XDSPParameterDescription paramDescription;
    juce::uint32 paramKey = C_paramKeyNotComputed;
    int dspType = QUELTO_DSP_PELORAND;
    int processType = VARNEL_PROCESS_DSP;
    juce::String controlString;
    bool controlStringStale = true;
    juce::String builtName;
    juce::uint16 builtModulePermID = 0;
    juce::uint8 builtModType = 0, builtChannelID = 0, builtAuxID = 0, builtParamID = 0;

    /** The module name the proxy key last hashed, holding its text, and that hash: a name
        with the same text object has the same hash (a shared text is never changed in place;
        the empty name hashes to 0). */
    juce::String hashedName;
    juce::uint64 nameHash = 0;

    /** The module number whose digits were carried on over the name's hash (-1 for none since
        the name's hash was taken), and that hash: re-addressing a copy of a control changes its
        channel, not its module. */
    int hashedModulePermID = -1;
    juce::uint64 moduleHash = 0;
};
