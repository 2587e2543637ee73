#pragma once

#include "model/devices/XVarnelBaseDevice.h"

class XVarnelControlPanelContainer;

/** The panel pages a new device takes from a panel file. */
class XDevicePanelFiles
{
public:
    /** The panel file of the ThirdPartyControlScreen folder that a definition's CHILD names:
        null when CHILD names anything but a file of that folder, or the file is missing, a
        folder, or not of XML type 4. */
    static std::unique_ptr<juce::XmlElement> XreadScreenFile (const juce::String& child);

    /** Adds one Varnel control page per child element of the tag (any letter case) to the
        device; false, logged with the text, at the first page that does not load (the pages
        added so far stay). */
    static bool XaddPanelsFrom (XBaseContainer& device, const juce::XmlElement& root, juce::StringRef tag, const juce::String& failureLog);

    /** The editors of the device's control pages, one per page in display order (panel kind 1,
        a page list beside them); false when the device has no page. */
    static bool XcreatePageEditors (XBaseContainer& device, XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors);

    /** The editor of one page of the device (a page just added), or null (logged). */
    static XBaseObject* XcreatePageEditor (XBaseContainer& device, XBaseObject* owner, XBaseObject* page, const juce::String& failureLog);
};

/** A Dante-networked unit of another maker (a Dante box, wall plate or amplifier): Dante input
    and output points set by its own master card, a mapped live Dante unit, control panels from
    the panel file its definition names, and control through a 3rd-party protocol description or
    a Lua driver when the definition says so. */
class XDanteDevice : public XVarnelBaseDevice
{
public:
    explicit XDanteDevice (XPhysicalDevice* unit = nullptr) : XVarnelBaseDevice (unit) {}
    ~XDanteDevice() override = default;

    void XobjectInitialize() override;

    /** Loads and maps as every card-slot device, then reads the DEV_ATTR children into the
        device-parameter object when the device has one. */
    bool XloadXML (juce::XmlElement* element) override;

    /** DANTE_DEVICE: the card-slot element, then the device parameters (when there are any). */
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    int XgetNetworkViewGUIObjectID() override { return 410007; }

    /** Installs a master card with the Dante inputs and outputs and the Network inputs (a
        negative interface count is the unit's number of Dante interfaces, 0 without one). */
    virtual void XsetNumOfDanteInputOutput (int interfaces, int inputs, int outputs);

    /** The panels of a new device: the VARNEL_PANEL pages of the panel file that CHILD names
        (an embedded resource, else a file of the ThirdPartyControlScreen folder), or the
        LUA_PANEL pages of the device's Lua driver. */
    bool XcreateDefaultChild() override;

    /** One operate-mode display per panel, in display order 0, 1, 2 ... up to the first gap. */
    bool XcreateObjectControlPanel (XBaseObject* owner, juce::Array<XBaseObject*>& panels, juce::StringArray& names) override;

    /** The page editors of its control pages, drawn in design. */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override;

    /** Online when it needs no mapped unit, else when its unit's proxy is online. */
    bool XisOnline() override;

    /** The device parameters of its protocol or driver, made on first demand. */
    XDeviceGenericParameterID* XgetGenericControlDeviceParameter() override;
    const juce::OwnedArray<XGenericParameterIDDescription>* XgetGenericControlDeviceParamDescription() override;

    bool XpushProjectPreProcessing (QueltoResultStatus& status, juce::String& message) override;

    /** The card-slot Dante step, then the registration with the Lua driver runtime or the
        generic control service when the device is controlled through its control IP. */
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;
    bool XpushProjectPostProcessing (QueltoResultStatus& status, juce::String& message) override;

    void XdeviceDanteNumberIOChangedHandler (int inputs, int outputs) override;

    /** Vendor logos of the Dante makers the program knows, by their manufacturer identifier. */
    struct XKnownVendorLogo
    {
        const char* identifier;   // the name the eight bytes spell
        bool reversed;            // spelled from the highest byte down (else from the lowest up)
        const char* logo;         // image resource
    };

    static const XKnownVendorLogo C_danteKnownVendorLogo[9];

    /** The logo of a manufacturer identifier (its bytes most significant first), or empty. */
    static juce::String XgetKnownVendorLogo (juce::uint64 manufacturerID);

    static const juce::String C_elementName;

};

/** What a Dante connection detail device tells about its channels: 0-6 receive side, 7-15
    transmit side; the second half of each side is the settled form of a change this program
    had requested. */
enum QueltoDanteConnectionChangeType : juce::int32
{
    C_danteReceiveNameChanged = 0,
    C_danteReceiveMuteChanged = 1,
    C_danteReceiveSamplingChanged = 2,
    C_danteReceiveConnectionChanged = 3,
    C_danteReceiveNameSettled = 4,
    C_danteReceiveMuteSettled = 5,
    C_danteReceiveConnectionSettled = 6,
    C_danteTransmitNameChanged = 7,
    C_danteTransmitLabelChanged = 8,
    C_danteTransmitMuteChanged = 9,
    C_danteTransmitSamplingChanged = 10,
    C_danteTransmitEnableChanged = 11,
    C_danteTransmitNameSettled = 12,
    C_danteTransmitLabelSettled = 13,
    C_danteTransmitMuteSettled = 14,
    C_danteTransmitEnableSettled = 15
};

/** Told of the channel changes of a Dante connection detail device. */
class XDanteConnectionListener
{
public:
    virtual ~XDanteConnectionListener() = default;
    virtual void XdanteConnectionInputModifiedHandler (QueltoDanteConnectionChangeType type, XBaseDevice* device, int channel) = 0;
    virtual void XdanteConnectionOutputModifiedHandler (QueltoDanteConnectionChangeType type, XBaseDevice* device, int channel) = 0;

    /** The device's Dante name changed. */
    virtual void XdanteConnectionDeviceRenamedHandler (XBaseDevice*) {}
};

/** Told when the details of a Dante unit changed. */
class XDanteDetailListener
{
public:
    virtual ~XDanteDetailListener() = default;
    virtual void XdanteDeviceDetailUpdatedHandler() = 0;
};

/** The model of one live Dante unit in the Dante view and the Dante set-up dialogs: Dante Detail
    points for its channels, and the unit's per-channel events passed on to listeners. It is
    never saved in a project. */
class XDanteConnectionDetailDevice : public XDanteDevice
{
public:
    explicit XDanteConnectionDetailDevice (XPhysicalDevice* unit = nullptr) : XDanteDevice (unit) {}

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    int XgetNetworkViewGUIObjectID() override { return 410007; }

    /** Dante Detail inputs and outputs only; the first argument is not used. */
    void XsetNumOfDanteInputOutput (int interfaces, int inputs, int outputs) override;

    void XdeviceDanteIdentityChangedHandler (const juce::String& deviceName, const juce::String&, const juce::String&) override;
    void XdeviceDanteDeviceDetailChangedHandler() override;

    /** Stays with its unit: the Dante view makes one entry per unit. */
    void XdeviceReplacedHandler (XComponent*, XComponent*) override {}
    void XdeviceDanteTransmitNameChanged (bool settled, int channel, const juce::String&) override;
    void XdeviceDanteTransmitLabelChanged (bool settled, int channel, const juce::String&) override;
    void XdeviceDanteTransmitEnabledChanged (bool settled, int channel, bool) override;
    void XdeviceDanteTransmitMuteChanged (bool settled, int channel, bool) override;
    void XdeviceDanteTransmitSamplingChanged (int channel, int) override;
    void XdeviceDanteReceiveNameChanged (bool settled, int channel, const juce::String&) override;
    void XdeviceDanteReceiveMuteChanged (bool settled, int channel, bool) override;
    void XdeviceDanteReceiveConnectionChanged (bool settled, int channel, const juce::String&) override;
    void XdeviceDanteReceiveSamplingChanged (int channel, int) override;

    void XaddConnectionListener (XDanteConnectionListener* listener) { connectionListeners.addIfNotAlreadyThere (listener); }
    void XremoveConnectionListener (XDanteConnectionListener* listener) { connectionListeners.removeFirstMatchingValue (listener); }
    void XaddDetailListener (XDanteDetailListener* listener) { detailListeners.addIfNotAlreadyThere (listener); }
    void XremoveDetailListener (XDanteDetailListener* listener) { detailListeners.removeFirstMatchingValue (listener); }

    /** Dante settings sent to a unit; nothing for none or for a unit without Dante. */
    static bool XconfigDeviceUnicastPerformance (XPhysicalDevice* unit, juce::uint64 latency, juce::uint64 performance);
    static bool XconfigConnectDeviceReceiveChannel (XPhysicalDevice* unit, int channel, const juce::String& sourceDevice, const juce::String& sourceChannel);

    juce::String danteName;
    juce::Array<XDanteConnectionListener*> connectionListeners;
    juce::Array<XDanteDetailListener*> detailListeners;

private:
    void xtellInput (QueltoDanteConnectionChangeType type, int channel);
    void xtellOutput (QueltoDanteConnectionChangeType type, int channel);
};

/** A device whose behaviour comes from a Lua device driver; its object ID is the driver ID
    (4,000,000 to 4,499,999 official drivers, 4,500,000 to 5,999,999 custom ones). It carries
    the identity of its driver in the project file so that a project on another computer finds
    the matching driver again. */
class XDanteLuaDevice : public XDanteDevice
{
public:
    explicit XDanteLuaDevice (XPhysicalDevice* unit = nullptr) : XDanteDevice (unit) {}

    bool XloadXMLAttribute (juce::XmlElement* element) override;

    /** The card-slot attributes, then LUA_MANF, LUA_AUTHOR, LUA_CDATE, LUA_DESC (refreshed from
        the installed driver) and, for a custom driver, LUA_SIGN; none of them without the
        driver. */
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** Moves the device to another driver: its definition, points and panel controls follow. */
    bool XreMapObjectID (QueltoObjectID newObjectID) override;

    /** Sets the master card's counts from the definition's channel counts, then rebuilds. */
    bool XreConstructIOPointsFromDefinition() override;

    /** Whether the device's driver is installed (official) or found by its signature (custom,
        its ID out); otherwise false with the message that says what is missing. */
    bool XcheckAndValidateCustomLuaDriver (juce::int32& driverID, bool& changed, juce::String& message);

    static bool XisLuaDriverID (juce::int64 id) noexcept { return id >= C_firstDriverID && id <= C_lastDriverID; }

    static constexpr juce::int64 C_firstDriverID = 4000000;
    static constexpr juce::int64 C_firstCustomDriverID = 4500000;
    static constexpr juce::int64 C_lastDriverID = 5999999;

    juce::String luaManufacturer;
    juce::String luaDescription;
    juce::String luaAuthor;
    juce::String luaCreateDate;
    juce::String luaSignature;
};

/** A unit of another maker described only by its definition: card-slot I/O, a mapped unit and
    control panels from a panel file of the ThirdPartyControlScreen folder. */
class XGenericDevice : public XVarnelBaseDevice
{
public:
    explicit XGenericDevice (XPhysicalDevice* unit = nullptr) : XVarnelBaseDevice (unit) {}

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    int XgetNetworkViewGUIObjectID() override { return 410000; }

    /** The VARNEL_PANEL pages of the panel file CHILD names in ThirdPartyControlScreen. */
    bool XcreateDefaultChild() override;

    /** A generic device offers no operate-mode panel. */
    bool XcreateObjectControlPanel (XBaseObject*, juce::Array<XBaseObject*>&, juce::StringArray&) override { return true; }

    /** The page editors of its control pages, drawn in design. */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override;

    static const juce::String C_elementName;
};
