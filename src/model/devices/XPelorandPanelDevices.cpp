#include "model/devices/XPelorandPanelDevices.h"

#include "definitions/QueltoObjectDefinition.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XDeviceDanteSetup.h"
#include "model/devices/XDeviceEditors.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "model/panels/XPanelUnitImageNames.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"

namespace XPelorandPanelDevicesDetail
{
    /** Adds the images of the pages among the children; web pages alone when webOnly is set. */
    void collectImages (juce::Array<XBaseObject*>& children, XPelorandPanelImageConfig* images, QueltoResultStatus& status,
                        juce::String& message, bool webOnly)
    {
        if (images == nullptr)
            return;

        for (auto* child : children)
        {
            auto* page = dynamic_cast<XControlPanelContainer*> (child);

            if (page != nullptr && (! webOnly || dynamic_cast<XControlPanelWebContainer*> (page) != nullptr))
                page->XgenerateImageList (*images, status, message);
        }
    }
}

//==============================================================================
XPelorandMiniDevice::XPelorandMiniDevice (XPhysicalDevice* unit) : XPelorandDevice (unit)
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
}

XPelorandMiniDevice::~XPelorandMiniDevice()
{
    panelSchematic = nullptr;
    miniPanelConfig = nullptr;
}

bool XPelorandMiniDevice::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c)
{
    return xwriteDeviceElement (C_elementName, stream, a, b, c);
}

bool XPelorandMiniDevice::XcreateDefaultChild()
{
    auto page = XObjectFactory::XcreateOwned<XControlPanelMiniContainer> (130008, this);
    auto* device = XgetDeviceDefinition();

    if (page == nullptr || device == nullptr || device->CHILD.isEmpty() || ! page->XloadContainerXMLFromResource (device->CHILD.toRawUTF8()))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMiniDevice::XcreateDefaultChild: Error creating child mini panel");
        return false;
    }

    XaddChild (page.release());
    return true;
}

bool XPelorandMiniDevice::XvalidateDeviceForSave (QueltoResultStatus&, juce::String&)
{
    return true;
}

bool XPelorandMiniDevice::XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                          juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                          juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                                          bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                                          QueltoResultStatus& status)
{
    auto* unit = XDeviceCompileStep::XtakePart (*this, dynamic_cast<XPelorandMiniPhysicalDevice*> (mappedUnit) != nullptr,
                                                            included, target, status);

    if (unit == nullptr)
        return true;

    miniPanelConfig = new XPelorandMiniPanelConfig();
    miniPanelConfig->deviceID = (juce::uint64) mappedDeviceID;
    panelSchematic = new XDSPQueltoSchematic();
    panelSchematic->XsetDeviceID ((juce::uint64) mappedDeviceID, {}, 1000);
    modifiedType = QUELTO_NETLIST_NOT_COMPARED;

    if (! XgenericCompileMiniDevice (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, children, name, unit,
                                     miniPanelConfig.get(), status, message))
    {
        miniPanelConfig = nullptr;
        panelSchematic = nullptr;
        return false;
    }

    if (unit->XisUnitOnline())
        online = true;

    return true;
}

bool XPelorandMiniDevice::XgenericCompileMiniDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                                     juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                                     juce::HashMap<short, QueltoDSPType>& dspTypes, juce::Array<XBaseObject*>& pages,
                                                     const juce::String& deviceName, XPhysicalDevice* unit, XPelorandMiniPanelConfig* table,
                                                     QueltoResultStatus& status, juce::String& message)
{
    if (dynamic_cast<XPelorandMiniPhysicalDevice*> (unit) == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (deviceName);
        return false;
    }

    for (auto* child : pages)
        if (auto* page = dynamic_cast<XControlPanelMiniContainer*> (child))
            if (! page->XcompileMiniPanel (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, table, status, message))
                return false;

    return true;
}

bool XPelorandMiniDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool, bool skipDante, juce::String& message)
{
    if (mappedDeviceID == 0 || mappedUnit == nullptr)
    {
        miniPanelConfig = nullptr;
        panelSchematic = nullptr;
        message << XDevicePushStep::XnotMappedText (name);
        return false;
    }

    if (miniPanelConfig == nullptr || panelSchematic == nullptr)
    {
        miniPanelConfig = nullptr;
        panelSchematic = nullptr;
        message << XDevicePushStep::XlineFor (68, name);
        return false;
    }

    juce::MemoryBlock bytes;
    const auto readBack = XDeviceFileReadBack::XwriteAndReadBack (6, [this] (juce::FileOutputStream* stream)
                                                                  { return XupdateXML (stream, false, false, false); },
                                                                  bytes, "XPelorandMiniDevice::XsaveMiniPanelDeviceXML");

    if (readBack != XDeviceFileReadBack::Result::done)
    {
        miniPanelConfig = nullptr;
        panelSchematic = nullptr;
        message << XDevicePushStep::XlineFor (readBack == XDeviceFileReadBack::Result::notWritten ? 70 : 68, name);
        return false;
    }

    XpropagateChildModifiedState (false);
    std::memcpy (panelSchematic->XcreateSchematicBuffer ((juce::uint32) bytes.getSize()), bytes.getData(), bytes.getSize());
    panelSchematic->XgenerateHash();

    const bool started = XgenericPushProjectToPhysicalDevice (name, mappedUnit, miniPanelConfig.get(), panelSchematic.get(), units, message);
    miniPanelConfig = nullptr;
    panelSchematic = nullptr;

    if (! started)
        return false;

    XVarnelBaseDevice::XpushProjectToPhysicalDevice (units, false, skipDante, message);
    return true;
}

bool XPelorandMiniDevice::XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, XPhysicalDevice* unit, XPelorandMiniPanelConfig* table,
                                                               XDSPQueltoSchematic* schematic, juce::Array<XPhysicalDevice*>& units, juce::String& message)
{
    if (dynamic_cast<XPelorandMiniPhysicalDevice*> (unit) == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (deviceName);
        return false;
    }

    if (table == nullptr || schematic == nullptr)
    {
        message << XDevicePushStep::XlineFor (68, deviceName);
        return false;
    }

    table->XgenerateHash();
    return XDevicePushStep::XstartCommand (dynamic_cast<XPelorandMiniDeviceProxy*> (unit->XgetDeviceProxy()), unit, C_proxyCommandLoadMiniPanelConfig,
                                           { juce::var (table), juce::var (schematic), juce::var (deviceName), juce::var (true) },
                                           units, XLiteral::XgetLiteral (67), deviceName, message);
}

//==============================================================================
XPelorandPCDevice::XPelorandPCDevice (XPhysicalDevice* unit) : XPelorandDevice (unit)
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
}

XPelorandPCDevice::~XPelorandPCDevice()
{
    panelImageConfig = nullptr;
    panelConfig = nullptr;
}

bool XPelorandPCDevice::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c)
{
    return xwriteDeviceElement (C_elementName, stream, a, b, c);
}

bool XPelorandPCDevice::XcreateDefaultChild()
{
    auto page = XObjectFactory::XcreateOwned<XControlPanelPCContainer> (130007, this);

    if (page == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandPCDevice::XcreateDefaultChild: Error creating child PC panel");
        return false;
    }

    page->XsetName (C_deviceDefaultScreenName);
    XaddChild (page.release());
    return true;
}

bool XPelorandPCDevice::xcompilePages (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                       juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                       juce::HashMap<short, QueltoDSPType>& dspTypes, QueltoResultStatus& status, juce::String& message)
{
    return XControlPanelContainer::XcompilePanels (children, deviceIDs, dspDeviceIDs, genericParameters, dspTypes, status, message);
}

void XPelorandPCDevice::XsaveDevicePreProcessing (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                                  juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                                  juce::HashMap<short, QueltoDSPType>& dspTypes)
{
    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
    xcompilePages (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, status, message);
}

bool XPelorandPCDevice::XvalidateDeviceForSave (QueltoResultStatus&, juce::String&)
{
    return true;
}

bool XPelorandPCDevice::xisSuitableUnit (XPhysicalDevice* unit) const
{
    return dynamic_cast<XPelorandPCPhysicalDevice*> (unit) != nullptr;
}

bool XPelorandPCDevice::XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                        juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                        juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                                        bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                                        QueltoResultStatus& status)
{
    auto* unit = XDeviceCompileStep::XtakePart (*this, xisSuitableUnit (mappedUnit), included, target, status);

    if (unit == nullptr)
        return true;

    panelImageConfig = new XPelorandPanelImageConfig();
    panelImageConfig->deviceID = (juce::uint64) mappedDeviceID;
    modifiedType = QUELTO_NETLIST_NOT_COMPARED;

    if (! xcompilePages (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, status, message))
        return false;

    if (unit->XisUnitOnline())
        online = true;

    return true;
}

bool XPelorandPCDevice::xpushPanels (int xmlType, bool touchPanelForm, const juce::String& logPrefix, bool dropImageList,
                                     juce::Array<XPhysicalDevice*>& units, bool skipDante, juce::String& message)
{
    if (mappedDeviceID == 0 || mappedUnit == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (name);
        return false;
    }

    panelConfig = new XPelorandPanelConfig();
    panelConfig->deviceID = (juce::uint64) mappedDeviceID;

    auto release = [this, dropImageList]
    {
        panelConfig = nullptr;

        if (dropImageList)
            panelImageConfig = nullptr;
    };

    juce::MemoryBlock bytes;
    const auto readBack = XDeviceFileReadBack::XwriteAndReadBack (xmlType, [this, touchPanelForm] (juce::FileOutputStream* stream)
                                                                  {
                                                                      // The unit's file names the pictures as its image list sends them.
                                                                      const XPanelUnitImageNames::XScope unitNames (panelImageConfig.get());
                                                                      return XupdateXML (stream, false, touchPanelForm, true);
                                                                  },
                                                                  bytes, logPrefix);

    if (readBack != XDeviceFileReadBack::Result::done)
    {
        release();
        message << XDevicePushStep::XlineFor (readBack == XDeviceFileReadBack::Result::notWritten ? 74 : 68, name);
        return false;
    }

    XpropagateChildModifiedState (false);
    std::memcpy (panelConfig->XcreatePanelConfigBuffer ((juce::uint32) bytes.getSize()), bytes.getData(), bytes.getSize());
    panelConfig->XgenerateHash();

    const bool started = xstartPush (units, message);
    release();

    if (! started)
        return false;

    XVarnelBaseDevice::XpushProjectToPhysicalDevice (units, false, skipDante, message);
    return true;
}

bool XPelorandPCDevice::xstartPush (juce::Array<XPhysicalDevice*>& units, juce::String& message)
{
    return XgenericPushProjectToPhysicalDevice (name, mappedUnit, panelConfig.get(), panelImageConfig.get(), units, message);
}

bool XPelorandPCDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool, bool skipDante, juce::String& message)
{
    return xpushPanels (3, false, "XPelorandPCDevice::XsavePCDeviceXML", false, units, skipDante, message);
}

void XPelorandPCDevice::XgenericGenerateImageList (juce::Array<XBaseObject*>& pages, XPelorandPanelImageConfig* images,
                                                   QueltoResultStatus& status, juce::String& message)
{
    XPelorandPanelDevicesDetail::collectImages (pages, images, status, message, false);
}

namespace XPelorandPanelDevicesDetail
{
    template <typename UnitType, typename ProxyType>
    bool pushPanelConfig (const juce::String& deviceName, XPhysicalDevice* unit, XPelorandPanelConfig* config, XPelorandPanelImageConfig* images,
                          juce::Array<XPhysicalDevice*>& units, juce::String& message)
    {
        if (dynamic_cast<UnitType*> (unit) == nullptr)
        {
            message << XDevicePushStep::XnotMappedText (deviceName);
            return false;
        }

        if (config == nullptr || images == nullptr)
        {
            message << XDevicePushStep::XlineFor (68, deviceName);
            return false;
        }

        config->XgenerateHash();
        return XDevicePushStep::XstartCommand (dynamic_cast<ProxyType*> (unit->XgetDeviceProxy()), unit, C_proxyCommandLoadPanelConfig,
                                               { juce::var (config), juce::var (images), juce::var (deviceName) },
                                               units, XLiteral::XgetLiteral (75), deviceName, message);
    }
}

bool XPelorandPCDevice::XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, XPhysicalDevice* unit, XPelorandPanelConfig* config,
                                                             XPelorandPanelImageConfig* images, juce::Array<XPhysicalDevice*>& units, juce::String& message)
{
    return XPelorandPanelDevicesDetail::pushPanelConfig<XPelorandPCPhysicalDevice, XPelorandPCDeviceProxy> (deviceName, unit, config, images, units, message);
}

//==============================================================================
XPelorandTouchDevice::XPelorandTouchDevice (XPhysicalDevice* unit) : XPelorandPCDevice (unit)
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
}

bool XPelorandTouchDevice::XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c)
{
    return xwriteDeviceElement (C_elementName, stream, a, b, c);
}

bool XPelorandTouchDevice::XcreateDefaultChild()
{
    auto page = std::make_unique<XControlPanelTouchContainer>();
    page->objectID = 130013;
    page->parent = XgetContainerObject();
    page->XobjectInitialize();
    page->viewObjectID = C_noObjectID;
    page->XsetName (C_deviceDefaultScreenName);
    XaddChild (page.release());
    return true;
}

bool XPelorandTouchDevice::xisSuitableUnit (XPhysicalDevice* unit) const
{
    return dynamic_cast<XPelorandTouchPhysicalDevice*> (unit) != nullptr;
}

bool XPelorandTouchDevice::XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                           juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                           juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                                           bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                                           QueltoResultStatus& status)
{
    if (! XPelorandPCDevice::XcompileDevice (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, included, target, online,
                                             modifiedType, message, status))
        return false;

    // The pages' images go into the one list; an empty image warns and the compile goes on.
    if (included)
        XgenericGenerateImageList (children, panelImageConfig.get(), status, message);

    return true;
}

bool XPelorandTouchDevice::xstartPush (juce::Array<XPhysicalDevice*>& units, juce::String& message)
{
    return XgenericPushProjectToPhysicalDevice (name, mappedUnit, panelConfig.get(), panelImageConfig.get(), units, message);
}

bool XPelorandTouchDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool, bool skipDante, juce::String& message)
{
    return xpushPanels (3, true, "XPelorandTouchDevice::XsaveTouchDeviceXML", true, units, skipDante, message);
}

bool XPelorandTouchDevice::XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, XPhysicalDevice* unit, XPelorandPanelConfig* config,
                                                                XPelorandPanelImageConfig* images, juce::Array<XPhysicalDevice*>& units, juce::String& message)
{
    return XPelorandPanelDevicesDetail::pushPanelConfig<XPelorandTouchPhysicalDevice, XPelorandTouchDeviceProxy> (deviceName, unit, config, images, units, message);
}

//==============================================================================
bool XPelorandMiniDevice::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    panelType = 0;
    auto* page = children.isEmpty() ? nullptr : dynamic_cast<XControlPanelMiniContainer*> (children[0]);

    if (page == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMiniDevice::XcreateObjectEditor: Not able to obtain mini panel for device");
        return false;
    }

    if (auto* editor = XDeviceEditors::XcreateEditor (220005, owner, page))
        editors.add (editor);

    return true;
}

XBaseObject* XPelorandMiniDevice::XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child)
{
    auto* page = dynamic_cast<XControlPanelMiniContainer*> (child);

    if (page == nullptr || ! children.contains (child))
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandMiniDevice->XcreateObjectEditorForChild: Child not found!");
        return nullptr;
    }

    return XDeviceEditors::XcreateEditor (220005, owner, page);
}

bool XPelorandPCDevice::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    panelType = 1;
    XDeviceEditors::XcreatePageEditors (*this, [this, owner] (XBaseObject* child) { return xcreatePageEditor (owner, child); }, editors);
    return true;
}

XBaseObject* XPelorandPCDevice::xcreatePageEditor (XBaseObject* owner, XBaseObject* child)
{
    return XDeviceEditors::XcreateEditorOfKind<XControlPanelPCContainer> (220004, owner, child);
}

XBaseObject* XPelorandTouchDevice::xcreatePageEditor (XBaseObject* owner, XBaseObject* child)
{
    return XDeviceEditors::XcreateEditorOfKind<XControlPanelTouchContainer> (220011, owner, child);
}

XBaseObject* XPelorandPCDevice::XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child)
{
    auto* editor = children.contains (child) ? xcreatePageEditor (owner, child) : nullptr;

    if (editor == nullptr)
        XLogger::Xlog (XLOG_ERROR, juce::String (xgetClassName()) + "->XcreateObjectEditorForChild: Child not found!");

    return editor;
}
