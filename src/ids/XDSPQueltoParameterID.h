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

    bool XloadDSPParamXMLAttribute (juce::XmlElement* element) override;
    bool XupdateDSPParamXMLAttribute (juce::OutputStream* stream) override;
    bool XisTheSame (const XDSPParameterID* other) const override;
    void XcopyFromIDObject (const XDSPParameterID* other) override;

    /** The DSP type and the process type; changing either makes the control string stale. */
    int XgetDSPType() const noexcept { return dspType; }
    int XgetProcessType() const noexcept { return processType; }
    void XsetDSPType (int type);
    void XsetProcessType (int type);

    /** The text target (empty for DSP type 0). */
    const juce::String& XgetControlString() const noexcept { return controlString; }

    /** Rebuilds the control string of DSP types 1 and 2 when an address field changed. */
    void XupdateQueltoControlString();

    /** prefix + name + "/" + number + "/" + the four bytes, each "/"-separated, in decimal. */
    static juce::String XgenerateProtocolTargetString (int processType, const juce::String& name, juce::uint16 number,
                                                       juce::uint8 first, juce::uint8 second, juce::uint8 third, juce::uint8 fourth);

private:
    juce::int64 xcomputeProxyKey();

    XDSPModuleDescription moduleDescription;
    XDSPParameterDescription paramDescription;
    juce::uint32 paramKey = 0xFFFFFFFFu;
    int dspType = QUELTO_DSP_PELORAND;
    int processType = VARNEL_PROCESS_DSP;
    juce::String controlString;
    bool controlStringStale = true;
    juce::String builtName;
    juce::uint16 builtModulePermID = 0;
    juce::uint8 builtModType = 0, builtChannelID = 0, builtAuxID = 0, builtParamID = 0;
};
