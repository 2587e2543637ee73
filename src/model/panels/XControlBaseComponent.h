#pragma once

#include "model/core/XExpandableComponent.h"
#include "model/dsp/XModuleComponentListener.h"
#include "model/panels/XControlPanelElement.h"
#include "model/project/XReference.h"
#include "services/XSmallOwnedArray.h"
#include "services/XSmallSet.h"

#include <array>
#include <functional>

class XCompilableComponent;
class XControlGraphID;
class XDSP3rdPartyParameterID;
class XDSPGenericParameterID;
class XDSPParameterID;
class XDSPProxy;
class XDSPQueltoParameterID;
class XParameterDefinition;

/** The kind of parameter a control is bound to; every bound parameter is of the class the kind
    names. */
enum QueltoControlBindingType : juce::int32
{
    QUELTO_CONTROL_DSP = 1,          // XDSPQueltoParameterID, DSP_CONTROL
    QUELTO_CONTROL_3RD_PARTY = 2,    // XDSP3rdPartyParameterID, THIRD_PARTY_CONTROL
    QUELTO_CONTROL_GENERIC = 3,      // XDSPGenericParameterID, GENERIC_CONTROL
    QUELTO_CONTROL_LUA_DRIVER = 4,   // XDSPGenericParameterID, GENERIC_CONTROL
    QUELTO_CONTROL_BRIMCASTEL = 5    // XDSPBrimcastelParameterID, BRIMCASTEL_CONTROL
};

/** Where a control takes its value from and sends the user's changes to. */
enum QueltoControlDataValueMode : juce::int32
{
    QUELTO_CONTROL_OFFLINE = 0,   // the current values of the attached project DSP module
    QUELTO_CONTROL_ONLINE = 1     // the DSP proxies of the live units
};

/** How a control tells its views about itself. Called on the message thread, the last
    registered listener first; a listener may remove itself during the call. */
class XControlComponentListener
{
public:
    virtual ~XControlComponentListener() = default;
    virtual void XcontrolComponentOnlineStatusChangedHandler (XBaseObject* control, bool enabled) = 0;
    virtual void XcontrolComponentValueChangedHandler (XBaseObject* control) = 0;
    /** What the control's bindings name went, came back or was replaced. */
    virtual void XcontrolComponentBindingChangedHandler (XBaseObject* control) { juce::ignoreUnused (control); }
};

/** The base of every control element of a control panel: what it is bound to (own-family,
    3rd-party, generic, Lua-driver or Brimcastel parameters, and the graph bindings of response
    graphs), its range and behaviour settings, its value in four forms (device value, the integer
    the view moves, the number and the text the user reads), and where that value lives: the
    current values of a project DSP module offline, or one shared DSP proxy per bound parameter
    online.

    The control owns its parameter IDs and graph bindings; it shares its proxies with the other
    controls bound to the same parameter of the same unit (each proxy counts its users) and only
    refers to its module. Message thread only: the proxies reach it through change messages. */
class XControlBaseComponent : public XDragableComponent,
                              public XComponentDestroyedListener,
                              public XModuleComponentListener,
                              public XControlPanelElement,
                              public XReferenceHolder
{
public:
    XControlBaseComponent();
    ~XControlBaseComponent() override;

    //==============================================================================
    // Object life, XML and property rows.
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;

    /** While one lives (on the message thread), the controls bound, cloned and reset meanwhile
        share their parameter definitions' look-ups by module name and the display forms of the
        definitions' defaults, each worked out once: for a container that makes many controls
        of a few kinds at once, during which nothing changes the definitions. Scopes nest. */
    class XSharedDefinitionScope
    {
    public:
        XSharedDefinitionScope();
        ~XSharedDefinitionScope();

    private:
        JUCE_DECLARE_NON_COPYABLE (XSharedDefinitionScope)
    };

    /** While one lives (on the message thread), a clone leaves the keys of its copy's bindings
        (each binding's keys and the control's set of them) to the caller, which re-addresses
        every copy it makes and then rebuilds the keys (XsetDSPParameterChannelAndAuxID and
        XrebuildParameterKeys): the clone worked out each key only for the re-addressing to
        work it out again. A binding's key left so is worked out when first asked. Scopes nest. */
    class XReaddressedCopiesScope
    {
    public:
        XReaddressedCopiesScope();
        ~XReaddressedCopiesScope();

    private:
        JUCE_DECLARE_NON_COPYABLE (XReaddressedCopiesScope)
    };

    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    /** The reply path: a bound proxy stored a value or finished a write. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Web control pages: the common lines and the control's script fields, and its binding
        lines (XControlWebOutput.cpp). */
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;
    bool XgenerateWebConfigFiles (juce::FileOutputStream* stream, XWebControlHash& controlHash) override;

    /** The fields every control's script object holds after the common lines: its bound
        parameters (how the page addresses them), range, step, unit and precision, with the
        page recorded for each parameter in the control hash. The last field ends without a
        comma or a line feed. False when the common lines fail. */
    bool XwriteWebControlFields (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash& controlHash, int pageIndex);

    /** The control hash key of a bound parameter: its unit's physical ID, ":", its proxy key. */
    static juce::String XgetWebControlKey (XDSPParameterID& parameter);

    /** Besides the names, a control target takes MAX, MIN and STEP (not VALUE). */
    void XcloneDynamicDisplayNames (XBaseObject* target) override;
    /** Clears the names and returns MAX, MIN, STEP and VALUE to unset. */
    void XclearDynamicDisplayNames() override;

    //==============================================================================
    // Binding to units and modules (the value path).

    /** Writes the units' physical device IDs into the bound parameters before a panel is
        compiled (a control that drives every DSP unit rebuilds its unit list). */
    void XupdateDSPParameterPhysicalDeviceID (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                              juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                              juce::HashMap<short, QueltoDSPType>& dspTypes) override;

    /** Gives the own-family parameters of kinds 1 and 5 the DSP type and regenerates their keys. */
    virtual void XupdateQueltoDSPParameterDSPDeviceType (QueltoDSPType type);

    //==============================================================================
    // Value forms and conversions.

    virtual const juce::String& XgetDisplayString();

    /** The value texts of the cached definition (kinds 1 and 5); never a null reference. */
    virtual const juce::StringArray& XgetParameterStringList();

    virtual juce::String XgetDSPDisplayStringFromDSPValue (int dspRaw);
    virtual juce::String XgetDSPDisplayStirngFromDisplayRawValue (int displayRaw);

    /** Stores the DSP value of a display value when it is valid (see the kinds); returns the
        control's DSP value in every case. */
    virtual juce::var& XconvertDisplayDoubleToDSPRawValue (double displayValue);

    /** Display value to display raw value; an out-of-range result gives the current one. */
    virtual int XconvertDisplayDoubleToDisplayRawValue (double displayValue);
    virtual int XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (double displayValue);
    virtual double XconvertDisplayRawValueToDisplayDouble (int displayRaw);

    //==============================================================================
    virtual void XsetDSPParameterDeviceProjectID (juce::uint16 deviceProjectID);
    virtual void XsetDSPParameterModuleID (juce::uint16 moduleID);

    /** With one bound parameter: its channel or aux, and its keys; refused (logged) for more. */
    void XsetDSPParameterChannelID (juce::uint8 channel);
    void XsetDSPParameterAuxID (juce::uint8 aux);
    /** Both at once, the keys made once: a negative number leaves that one as it is (each
        number is cut to 8 bits); refused (logged as each of the two) for more than one. */
    void XsetDSPParameterChannelAndAuxID (int channel, int aux);

    /** The set of parameter keys made again from every bound parameter's fresh key. */
    void XrebuildParameterKeys();

    /** Takes the value of the first proxy, or asks it to read the unit. */
    virtual void XsynchronizeWithProxyDSPValue();
    virtual void XsynchronizeWithRemoteDSPValue();

    void XcomponentDestroyedHandler (XComponent* component) override;
    void XcurrentValueUpdatedHandler (juce::uint32 key, bool allValues) override;
    void XnumOfFrequencyBandUpdatedHandler (juce::uint32) override {}
    void XmoduleResourceUpdateRequestHandler (XBaseObject*) override {}

    /** Offline: the module (null: the remembered one) whose current values the control reads
        and writes; kinds 2 to 4 only raise their offline flag. */
    virtual void xattachOfflineDSPModule (XCompilableComponent* module);
    virtual void xdetachOfflineDSPModule();

    /** Starts fetching into the cache the module's listener entries that attaching this control
        to it takes; changes nothing. A module followed by thousands of controls keeps them in
        indexes larger than the cache, and each attachment waited for memory in turn. */
    void XprefetchOfflineAttachment (XCompilableComponent* module) noexcept;

    /** Online: release every proxy; attach one proxy per bound parameter (of the units the
        parameters name, or of one given unit). False when a proxy cannot be had. */
    virtual void xdetachAllDSPProxy();
    virtual bool xremapAllDSPProxy();
    virtual bool xremapAllDSPProxyToNewDevice (juce::int64 deviceID, XDeviceGenericParameterID* deviceRecord);

    /** A value from the module or a proxy; the listeners hear of it. */
    virtual void xupdateObjectDSPValue (juce::var& value);

    //==============================================================================
    // Bindings and queries.

    /** Builds the cache of the parameter's kind and resets the value forms from it; the cached
        definition (kinds 1 and 5) or null. */
    XParameterDefinition* xobtainDSPParameterCache (XDSPParameterID* parameter);
    void XupdateDSPParameterCache();

    /** Kinds 1 and 5: takes the parameter (ownership passes on success). */
    bool XaddDSPParameter (XDSPParameterID* parameter);
    /** Kinds 1, 3, 4, 5: removes and deletes one of the bound parameters. */
    bool XremoveDSPParameter (XDSPParameterID* parameter);
    void XclearAllDSPControlParameters();
    void XcreateInitialGenericControlParameter();
    void XcreateInitialLuaDriverControlParameter();
    void xupdateLuaControlParameterMaxMinFromUI();

    /** Replaces the parameter list by one copy of the template per unit of ALL_DEVICE_ID. */
    void xexpandToAllDeviceDSPParameterList (XDSPQueltoParameterID* templateParameter);

    /** The user's value: snapped to the step grid, set, and sent to the proxies or the module. */
    void XupdateNetworkDSPValue (int displayRaw);
    void XupdateNetworkDSPValue (juce::String& text);
    /** A number (generic and Lua-driver kinds, or a defined own parameter), sent as it stands. */
    void XupdateNetworkDSPValue (double value);
    /** A byte block (own parameters of kinds 1 and 5 only), sent as it stands. */
    void XupdateNetworkDSPValue (const juce::MemoryBlock& block);

    /** Switches the Varnel value subscription of the control's proxies on or off. */
    void XsubscribeVarnelDSPValueUpdate (bool subscribe);

    /** Recomputes the display forms from the DSP value and tells the listeners. */
    void XforceUpdateDisplayString();
    double XconvertDSPtoDoubleDisplayValue (int dspRaw);
    int XgetDSPMaxValue();
    int XgetDSPMinValue();

    void xupdateToolTips();
    /** The same with the project above the control already looked up (null for none), for
        callers that update many controls of one container. */
    void xupdateToolTips (XProjectContainer* project);
    /** The parameter name a tooltip gives, as the project names it (empty without one). */
    juce::String xtoolTipParameterName (XProjectContainer& project) const;
    /** Makes the tooltip again for the control's own binding, with the parameter name already
        looked up: an expanded window's copies come with their template's text, made for the
        template's channel, and share its parameter name. */
    void xremakeToolTips (const juce::String& parameterName);
    juce::String XgetFirstControlParamDescriptionName();
    void XdetermineGenericProtocol (juce::Array<QueltoObjectID>& protocolIDs) override;
    void XdetermineLuaDriverProtocol (juce::Array<QueltoObjectID>& driverIDs) override;
    QueltoDSPType XgetDSPDeviceType();
    XComponent* XgetDSPComponentProjectObject();
    bool XhasPresetDefined (juce::uint16 preset);
    bool Xhas3rdPartyConfigDefined();
    bool Xget3rdPartyConfigName (juce::String& name);
    juce::uint8 Xget3rdPartyConfigDataType();
    juce::String Xget3rdPartyVarnelControlTargetString();
    juce::String Xget3rdPartyVarnelControlPrecision();
    bool Xremove3rdPartyConfigRequest();

    //==============================================================================
    // The bindings as the project's references see them (XControlBaseComponentReferences.cpp).

    /** Each bound parameter; a re-pointed one takes its new IDs and keys. */
    void XforEachReference (const XReferenceVisit& visit) override;
    /** Tells the views (their covers and tooltips follow). */
    void XreferencesChanged() override;

    /** The tooltip the views show: a control bound to what the project no longer holds says
        so first. */
    juce::String XgetShownTooltip() const;
    /** Its description, else its type and ID as its properties show them. */
    juce::String XgetHolderText() const override;

    /** Whether a binding of the control names what the project no longer holds as it names it. */
    bool XhasDanglingBinding() const;

    /** Whether the project holds the target of the parameter, as the compile and the online
        path ask before they address it (true outside a project). */
    bool XbindingStands (const XDSPParameterID& parameter) const;

    /** The project preset the control recalls by number, -1 for none: a control bound to the
        units' preset-recall parameter sends its action value as the preset. */
    virtual int XgetRecalledPreset() const;

    /** Whether the preset it recalls went from the project's list (false outside a project or
        when it recalls none). */
    bool XisPresetGone() const;

    /** Whether the parameter is the units' preset-recall parameter (module 1 of no device,
        the preset module's whole-module parameter 0). */
    static bool XisPresetRecallParameter (const XDSPParameterID& parameter);

    /** The binding that makes a control recall a project preset (its value) on every unit: the
        processor's preset recall, device 0, module 1. */
    static std::unique_ptr<XDSPQueltoParameterID> XnewPresetRecallParameter();

    //==============================================================================
    // Compile-time operations the panel documents ask for.
    void XreMapLuaDriver (QueltoObjectID driverID) override;
    void XupdateVarnelControlObjectTargetDeviceID (juce::uint16 componentID, juce::uint64 deviceID) override;

    //==============================================================================
    void XaddControlListener (XControlComponentListener* listener) { controlListeners.addIfNotAlreadyThere (listener); }
    void XremoveControlListener (XControlComponentListener* listener) { controlListeners.removeAllInstancesOf (listener); }

    /** Tells every listener, the last registered first. */
    void XnotifyOnlineStatus (bool enabled);
    void XnotifyValueChanged();

    /** The limits and step the value path and the property rows use: the control's own,
        narrowed by the cached definition (kinds 1 and 5). */
    void XgetEffectiveRange (int& lowest, int& highest, int& step) const;

    /** The lower limit a push-style control takes as its action value. */
    int XgetLowestActionValue() const;

    XDSPParameterID* XgetFirstParameter() const noexcept { return parameters.getFirst(); }
    int XgetParameterCount() const noexcept { return parameters.size(); }
    bool XisUnsetStep() const noexcept { return controlStep == C_unset; }

    static constexpr juce::int32 C_unset = 2147483647;

    /** Option texts (OPTION_LABEL, OPT_STR) split at commas outside single quotes. */
    static constexpr const char* C_optionStringTokens = ",";
    static constexpr const char* C_optionStringQuotes = "'";
    static constexpr juce::int32 C_unsetMinimum = -2147483647;

    //==============================================================================
    // Binding.
    QueltoControlBindingType bindingType = QUELTO_CONTROL_DSP;
    /** The bound parameters, owned; most controls have one, kept inside the control. */
    using XParameterList = XSmallOwnedArray<XDSPParameterID, 1>;
    XParameterList parameters;
    XSmallSet<juce::uint32, 2> parameterKeys;    // the bound parameters' keys (most controls have one)
    std::array<std::unique_ptr<XControlGraphID>, 10> graphBindings;

    // Range and presentation (the XML attribute of each in its comment).
    juce::int32 controlMax = C_unset;             // MAX
    juce::int32 controlMin = C_unsetMinimum;      // MIN
    juce::int32 controlStep = C_unset;            // STEP
    juce::int32 actionValue = -1;                 // VALUE
    bool showUnit = true;                         // SHOW_UNIT
    juce::String controlDescription;              // CTRL_DESC

    // Behaviour.
    bool nonControllable = false;                 // NON_CONTROLLABLE
    bool onlineDisable = false;                   // ONLINE_DISABLE
    bool useAux = false;                          // USE_AUX
    bool alwaysOnline = false;                    // ALWAYS_ONLINE
    juce::int32 networkDelay = -1;                // NET_DELAY
    bool forceSend = false;
    bool toAllDevices = false;                    // TO_ALL_DEVICES
    juce::Array<juce::int64> allDeviceIDs;        // ALL_DEVICE_ID
    juce::Array<juce::int32> allDSPTypes;         // ALL_DSP_TYPE

    // Value forms.
    juce::var dspValue { -1 };
    juce::int32 displayRawValue = 0;
    double displayValue = 0.0;
    double roundedDisplayValue = 0.0;
    juce::String displayText;
    juce::String tooltipText;

    // Caches of the first bound parameter; none owned.
    XParameterDefinition* definitionCache = nullptr;
    XDSP3rdPartyParameterID* thirdPartyCache = nullptr;
    XDSPGenericParameterID* genericCache = nullptr;
    bool periodicBroadcast = false;

    // Attachments.
    QueltoControlDataValueMode dataValueMode = QUELTO_CONTROL_ONLINE;
    XCompilableComponent* attachedModule = nullptr;
    XCompilableComponent* rememberedModule = nullptr;
    bool offlineAttached = false;
    juce::Array<XDSPProxy*> proxies;

    /** Where the control obtains the counted proxy of a unit and parameter: the proxy manager
        when empty (a test hands in a source that refuses some). */
    std::function<XDSPProxy* (juce::int64 unit, XDSPParameterID* parameter)> proxySource;
    bool onlineAvailable = true;
    bool subscribed = false;
    juce::Array<XControlComponentListener*> controlListeners;

    //==============================================================================
    static const juce::StringArray C_emptyStringArray;
    static const juce::String C_controlThirdPartyTag;
    static const juce::String C_controlGenericTag;
    static const juce::String C_controlLuaDriverTag;
    static const juce::String C_controlBrimcastelTag;
    static const juce::String C_controlShowUnitTag;
    static const juce::String C_controlMaxTag;
    static const juce::String C_controlMinTag;
    static const juce::String C_controlStepTag;
    static const juce::String C_controlTargetTag;
    static const juce::String C_controlDescriptionTag;
    static const juce::String C_nonControlTag;
    static const juce::String C_onlineDisabledTag;
    static const juce::String C_controlUseAuxTag;
    static const juce::String C_controlAlwaysOnlineTag;
    static const juce::String C_controlNetworkDelayTag;
    static const juce::String C_controlToAllDeviceTag;
    static const juce::String C_controlDeviceListTag;
    static const juce::String C_controlDSPTypeListTag;

protected:
    /** Re-points the preset the control recalls (its action value; a preset button's ID). */
    virtual void xsetRecalledPreset (juce::uint16 preset);

    /** Whether the kind has its record cached (definition, 3rd-party or generic parameter). */
    bool xhasRecord() const noexcept;

    /** The precision of kinds 2 to 4 when it applies (1 to 4), else 0. */
    int xrecordPrecision() const noexcept;

    /** Linear maps between the display raw range MIN..MAX and the parameter's DSP range, in
        64-bit arithmetic; equal limits map to the lower limit of the other side. */
    int xmapToDSP (int displayRaw) const;
    int xmapFromDSP (int dspRaw) const;

    /** Hands the DSP value as it stands to the proxies online or to the module offline. */
    void xsendDSPValue();

    /** Whether the control's value may go to the unit: not from a live window of a design the
        unit no longer holds (logged). */
    bool xsendsToTheUnit() const;

    /** Whether the control's writes are for the unit's own design (a live window's, which
        xsendsToTheUnit checks) rather than the project's, which the proxies check. */
    bool xwritesForTheUnitsDesign() const;

    /** The online step of xsendDSPValue: the value to every proxy, when it may go. */
    void xsendToProxies();

    /** Recomputes the display forms from the DSP value (no notification). */
    void xrefreshFromDSPValue();

    /** Sets the value forms from a display raw value (the reverse direction). */
    void xsetFromDisplayRaw (int displayRaw);

    /** Resets the value to the cached definition's default (kinds 1 and 5). */
    void xresetToDefinitionDefault();

    /** The definition's text of a raw value, with its unit; the dynamic names first when asked. */
    juce::String xdefinitionText (int raw, bool useDynamicNames) const;

    /** Appends a parameter and its key. */
    void xappendParameter (XDSPParameterID* parameter);

    /** Deletes every bound parameter, with the caches that refer to them. */
    void xdeleteParameters();

    /** A new parameter ID of the kind's class holding what it shares with the source (all of
        it when the source is of that class); null for another kind. */
    XDSPParameterID* xcopyParameterOfKind (const XDSPParameterID& source) const;

    /** Releases one proxy: the control leaves its listeners and gives its use back. */
    void xreleaseProxy (XDSPProxy* proxy);

    /** Attaches one proxy per bound parameter: of the units the parameters name, or (with a
        device) of that unit after re-targeting the parameters to it. */
    bool xattachProxies (const juce::int64* newDevice, XDeviceGenericParameterID* deviceRecord, const char* noProxy, const char* noParameter);

    /** The counted proxy of a unit and parameter, from the proxy source; null when refused. */
    XDSPProxy* xobtainProxy (juce::int64 unit, XDSPParameterID* parameter);

    /** Makes the control a listener of a proxy the manager counted for it. */
    void xholdProxy (XDSPProxy* proxy);

    /** The project document above the control, or null. */
    XProjectContainer* xgetProject() const;

    /** The action-value rows (26 as text, 27 as a choice of the value texts) that push-style
        controls share, and their edits. */
    void xaddActionValueRows (XPropertyDataList& list, bool readOnly);
    bool xupdateActionValueRow (QueltoPropertyID property, juce::var& value, bool& changed);
};
