#pragma once

#include "model/panels/XControlBaseComponent.h"
#include "ids/XControlGraphID.h"

class XDSPParameterDefinition;

/** Told which graph type of a response graph changed its band values (10: all of them). */
class XControlGraphComponentListener
{
public:
    virtual ~XControlGraphComponentListener() = default;
    virtual void XcontrolGraphComponentValueChangedHandler (XBaseObject* graph, juce::uint32 graphType) = 0;
};

/** The response graph of EQ and filter modules. From its graph bindings (one per graph type)
    and its first ordinary binding it builds one own-family parameter binding per graph type,
    quantity and band, keeps every band's value, follows the unit through one proxy per band
    binding online and the module's current values offline, and sends an edited band value to
    either. Its own bindings only give the band bindings their device and family. */
class XControlGraphComponent : public XControlBaseComponent
{
public:
    static constexpr int C_typeCount = QUELTO_GRAPH_TYPE_COUNT;
    static constexpr int C_kindCount = XControlGraphID::C_slotCount;
    static constexpr int C_bandCount = 32;
    static constexpr juce::uint32 C_allTypes = 10;

    XControlGraphComponent();
    ~XControlGraphComponent() override;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void XupdateDSPParameterPhysicalDeviceID (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                              juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                              juce::HashMap<short, QueltoDSPType>& dspTypes) override;
    void XupdateQueltoDSPParameterDSPDeviceType (QueltoDSPType type) override;
    void XsetDSPParameterDeviceProjectID (juce::uint16 deviceProjectID) override;
    void XsetDSPParameterModuleID (juce::uint16 moduleID) override;
    void XsynchronizeWithProxyDSPValue() override;
    void XsynchronizeWithRemoteDSPValue() override;
    void XcurrentValueUpdatedHandler (juce::uint32 key, bool allValues) override;
    void XnumOfFrequencyBandUpdatedHandler (juce::uint32 count) override;
    void xdetachAllDSPProxy() override;
    bool xremapAllDSPProxy() override;

    /** Besides its own bindings, each graph binding names a module of the first binding's
        device; the band bindings are made again when either is re-pointed. */
    void XforEachReference (const XReferenceVisit& visit) override;
    bool xremapAllDSPProxyToNewDevice (juce::int64 deviceID, XDeviceGenericParameterID* deviceRecord) override;

    /** Sets the band count of every bound graph type (clamped to the type's range) and
        rebuilds the band bindings; proxies wait for the next remap. */
    void XsetNumberOfFrequencyBand (juce::uint8 count);

    /** Rebuilds the band bindings of one graph type. */
    void xexpandDSPParameterBasedOnBand (int graphType);
    void xclearGraphDSPParameters();
    void xclearGraphDSPProxys();

    /** A band value edited on the graph: stored, then sent to the proxy or the module. */
    void XupdateGraphNetworkDSPValue (int graphType, int kind, int band, int rawValue);

    /** Stores the view's display range and curve choices with the attached module. */
    void XsetGraphEditingAttributes (double graphMaximum, double graphMinimum, juce::int32 showMagnitude, juce::int32 showPhase);

    void XaddGraphListener (XControlGraphComponentListener* listener) { graphListeners.addIfNotAlreadyThere (listener); }
    void XremoveGraphListener (XControlGraphComponentListener* listener) { graphListeners.removeAllInstancesOf (listener); }

    /** One band's value in its forms. */
    struct XBandValue
    {
        juce::int32 raw = 0;
        juce::MemoryBlock data;
        double display = 0.0;
        double roundedDisplay = 0.0;
        juce::String text;
    };

    const XBandValue& XgetBandValue (int graphType, int kind, int band) const { return values[graphType][kind][band]; }
    /** Sets a band's display value without sending it: the graph's view keeps a graphic EQ's
        band frequencies and a frequency below the plot's 20 Hz in step with what it draws. */
    void XsetBandDisplayValue (int graphType, int kind, int band, double display);

    /** The parameter description of a graph type's quantity, or null. */
    const XDSPParameterDefinition* XgetBandDefinition (int graphType, int kind) const;

    const juce::OwnedArray<XDSPQueltoParameterID>& XgetBandBindings (int graphType, int kind) const { return bandBindings[graphType][kind]; }
    const juce::Array<XDSPProxy*>& XgetBandProxies (int graphType, int kind) const { return bandProxies[graphType][kind]; }

    juce::uint8 bandCounts[C_typeCount] {};
    juce::Array<XControlGraphComponentListener*> graphListeners;

private:
    void xnotifyGraphListeners (juce::uint32 graphType);

    /** Attaches the band proxies (of the bindings' units, or of one unit). */
    bool xattachBandProxies (const juce::int64* newDevice);

    /** Releases and forgets the proxies of one graph type. */
    void xreleaseTypeProxies (int graphType);

    /** Sets a band value and its display forms; true when something changed. */
    bool xupdateBandValue (int graphType, int kind, int band, const juce::var& value, bool onlyWhenDifferent);

    /** Online: the value of one proxy (the graph's key sets route it), or all values. */
    void xfullOnlineRefresh();

    juce::OwnedArray<XDSPQueltoParameterID> bandBindings[C_typeCount][C_kindCount];
    std::set<juce::uint32> keySets[C_typeCount];
    juce::Array<XDSPProxy*> bandProxies[C_typeCount][C_kindCount];
    XDSPParameterDefinition* definitions[C_typeCount][C_kindCount] {};
    XBandValue values[C_typeCount][C_kindCount][C_bandCount];
};
