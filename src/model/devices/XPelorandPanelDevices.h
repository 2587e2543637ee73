#pragma once

#include "ids/images/XDSPQueltoSchematic.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XPelorandDevice.h"

/** A Pelorand mini wall panel: one mini page compiled into a fixed table of records, pushed to
    the unit with a copy of the device's own XML (remote command 18). */
class XPelorandMiniDevice : public XPelorandDevice
{
public:
    explicit XPelorandMiniDevice (XPhysicalDevice* unit = nullptr);
    ~XPelorandMiniDevice() override;

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** The page of the definition's CHILD template; false (logged) without one. */
    bool XcreateDefaultChild() override;

    /** The mini page's editor (one editor panel). */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override;

    bool XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message) override;
    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                         juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                         bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override;
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;

    /** Compiles every mini page of the children into the table; false (with the not-mapped line)
        when the unit is no mini panel, or at the first page that fails. */
    static bool XgenericCompileMiniDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                           juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                           juce::HashMap<short, QueltoDSPType>& dspTypes, juce::Array<XBaseObject*>& children,
                                           const juce::String& deviceName, XPhysicalDevice* unit, XPelorandMiniPanelConfig* table,
                                           QueltoResultStatus& status, juce::String& message);

    /** Starts command 18 with the table, the schematic image, the name and the force flag. */
    static bool XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, XPhysicalDevice* unit, XPelorandMiniPanelConfig* table,
                                                     XDSPQueltoSchematic* schematic, juce::Array<XPhysicalDevice*>& units, juce::String& message);

    XPelorandMiniPanelConfig::Ptr miniPanelConfig;
    XDSPQueltoSchematic::Ptr panelSchematic;

    static const juce::String C_allowedXMLNode[1];
    static const juce::String C_elementName;
};

/** A Pelorand PC control panel: pages whose controls are rebound on every save and compile,
    pushed as a panel configuration that carries the device's own XML (remote command 17). */
class XPelorandPCDevice : public XPelorandDevice
{
public:
    explicit XPelorandPCDevice (XPhysicalDevice* unit = nullptr);
    ~XPelorandPCDevice() override;

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** One page named "Page 1". */
    bool XcreateDefaultChild() override;

    /** One editor per page, in display order (a multi-page editor panel). */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override;

    void XsaveDevicePreProcessing (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                   juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                   juce::HashMap<short, QueltoDSPType>& dspTypes) override;
    bool XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message) override;
    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                         juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                         bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override;
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;

    /** The images of every panel page among the children, into the list. */
    static void XgenericGenerateImageList (juce::Array<XBaseObject*>& children, XPelorandPanelImageConfig* images,
                                          QueltoResultStatus& status, juce::String& message);

    /** Starts command 17 with the configuration, the image list and the name. */
    static bool XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, XPhysicalDevice* unit, XPelorandPanelConfig* config,
                                                     XPelorandPanelImageConfig* images, juce::Array<XPhysicalDevice*>& units, juce::String& message);

    XPelorandPanelConfig::Ptr panelConfig;
    XPelorandPanelImageConfig::Ptr panelImageConfig;

    static const juce::String C_allowedXMLNode[1];
    static const juce::String C_elementName;

protected:
    /** The push shared with the touch panel: writes and reads back the device element into a
        new panel configuration and hands both images to the unit. */
    bool xpushPanels (int xmlType, bool touchPanelForm, const juce::String& logPrefix, bool dropImageList,
                      juce::Array<XPhysicalDevice*>& units, bool skipDante, juce::String& message);

    /** Rebinds every page (status and message of the caller, or local ones). */
    bool xcompilePages (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                        juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                        juce::HashMap<short, QueltoDSPType>& dspTypes, QueltoResultStatus& status, juce::String& message);

    /** The kind of unit this device is pushed to. */
    virtual bool xisSuitableUnit (XPhysicalDevice* unit) const;

    /** The generic push of this kind of panel. */
    virtual bool xstartPush (juce::Array<XPhysicalDevice*>& units, juce::String& message);

    /** The editor of one page of this kind, or null for another child. */
    virtual XBaseObject* xcreatePageEditor (XBaseObject* owner, XBaseObject* child);
    virtual const char* xgetClassName() const { return "XPelorandPCDevice"; }
};

/** A Pelorand touch panel: as the PC panel, with the images of all its pages collected into
    one list by the compile. */
class XPelorandTouchDevice : public XPelorandPCDevice
{
public:
    explicit XPelorandTouchDevice (XPhysicalDevice* unit = nullptr);

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** One 800 x 430 page named "Page 1". */
    bool XcreateDefaultChild() override;

    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                         juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                         bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override;
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;

    /** Starts command 17 on a touch unit's proxy. */
    static bool XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, XPhysicalDevice* unit, XPelorandPanelConfig* config,
                                                     XPelorandPanelImageConfig* images, juce::Array<XPhysicalDevice*>& units, juce::String& message);

    static const juce::String C_allowedXMLNode[1];
    static const juce::String C_elementName;

protected:
    bool xisSuitableUnit (XPhysicalDevice* unit) const override;
    bool xstartPush (juce::Array<XPhysicalDevice*>& units, juce::String& message) override;
    XBaseObject* xcreatePageEditor (XBaseObject* owner, XBaseObject* child) override;
    const char* xgetClassName() const override { return "XPelorandTouchDevice"; }
};
