#pragma once

#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XPelorandDevice.h"

class XControlPanelContainer;

/** A Varnel control unit (a controller with a screen) as a project device. Its children are the
    Varnel panel pages its screen shows, whose controls address parameters of DSP units, 3rd-party
    protocol devices and Lua-driver devices. It carries the unit's access settings (three
    passwords, an access timeout, the launchpad switch), the Lua drivers its pages need and the
    DSP units its pages address with the design hash of each. Its compile rebinds the pages to the
    project's units; its push turns its own element and the protocols its controls use into a
    panel configuration image that the unit loads (remote command 19). A Varnel DSP device may
    own one as its built-in controller and serve the pages of others. */
class XVarnelControlDevice : public XPelorandDevice
{
public:
    explicit XVarnelControlDevice (XPhysicalDevice* unit = nullptr);
    ~XVarnelControlDevice() override;

    //==============================================================================
    void XobjectInitialize() override;

    /** The settings (not the driver and DSP lists) go into another control device. */
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    /** A first Varnel page, "Page 1". */
    bool XcreateDefaultChild() override;

    /** One editor per Varnel page in display order (a multi-page editor panel). */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override;

    //==============================================================================
    /** Whether the device is mapped to a control unit or a touch-panel unit (a warning
        otherwise); rebinds the pages and lists the Lua drivers they need. */
    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                         juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                         bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override;

    /** Rebinds the pages before the project is saved. */
    void XsaveDevicePreProcessing (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                   juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                   juce::HashMap<short, QueltoDSPType>& dspTypes) override;
    bool XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message) override;

    /** Builds the panel configuration image (the device's own element and the protocols its
        controls use) and starts the unit's load; then the Dante step. */
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;

    /** Writes the device's pages into a design file (XML type 3); an existing target is replaced
        only by a complete file. */
    bool XexportUniversalControlDesign (const juce::File& target);

    /** Starts command 19 on the unit's proxy: a control unit gets the configuration and the
        device name, a touch-panel unit also the driver list text. */
    static bool XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, XPhysicalDevice* unit, XPelorandPanelConfig* config,
                                                     juce::Array<XPhysicalDevice*>& units, const juce::String& driverList, juce::String& message);

    /** The pages among the children (every control-panel document, the LED panel too). */
    juce::Array<XControlPanelContainer*> XgetPanelPages() const;

    //==============================================================================
    XPelorandPanelConfig::Ptr panelConfig;
    juce::String password;
    juce::String loadPassword;
    juce::String accessPassword;
    juce::int32 accessTimeout = -1;
    bool displayScreenMenu = true;
    juce::Array<juce::uint32> installedDriverIDs;
    juce::Array<juce::int64> dspDeviceIDs;
    juce::StringArray dspDeviceHashes;

    static const juce::String C_elementName;
    static const juce::String C_allowedXMLNode[1];
    static const juce::String C_passwordTag;
    static const juce::String C_loadPasswordTag;
    static const juce::String C_displayScreenMenuTag;
    static const juce::String C_accessPasswordTag;
    static const juce::String C_accessTimeoutTag;

protected:
    /** The editor of one Varnel page, or null for a child of another kind. */
    static XBaseObject* xcreatePageEditor (XBaseObject* owner, XBaseObject* child);
};
