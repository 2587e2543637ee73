#include "model/devices/XDanteDevice.h"

#include "definitions/QueltoObjectDefinition.h"
#include "definitions/XGenericProtocolDefinition.h"
#include "definitions/XLuaDeviceDriverDefinition.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XDeviceEditors.h"
#include "model/devices/XDeviceDanteSetup.h"
#include "model/panels/XControlPanelContainer.h"
#include "resources/XResourceLibrary.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"
#include "thirdparty/XGenericDSPService.h"
#include "thirdparty/XLuaDeviceDriverManager.h"

void XDanteDevice::XobjectInitialize()
{
    XVarnelBaseDevice::XobjectInitialize();

    // The master card's counts are the device's own: the property sheet offers the Dante ones.
    danteMaster = true;
}

bool XDanteDevice::XloadXML (juce::XmlElement* element)
{
    const bool loaded = XVarnelBaseDevice::XloadXML (element);

    if (loaded)
        if (auto* parameters = XgetGenericControlDeviceParameter())
            parameters->XloadDeviceParamXMLAttribute (element);

    return loaded;
}

bool XDanteDevice::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return XXMLUtility::XappendText (stream, "\n<" + C_elementName)
        && XVarnelBaseDevice::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && (genericControlDeviceParameter == nullptr || genericControlDeviceParameter->XupdateDeviceParamXML (stream))
        && XXMLUtility::XappendText (stream, "\n</" + C_elementName + ">");
}

void XDanteDevice::XsetNumOfDanteInputOutput (int interfaces, int inputs, int outputs)
{
    if (interfaces < 0)
        interfaces = mappedUnit != nullptr ? mappedUnit->XgetDanteNumOfInterface() : 0;

    int in[XDeviceIOCard::C_kindCount] {}, inOut[XDeviceIOCard::C_kindCount] {}, out[XDeviceIOCard::C_kindCount] {};
    in[1] = inputs;
    out[1] = outputs;
    in[6] = interfaces;
    XsetCustomMasterCardConfig (in, inOut, out);
}

void XDanteDevice::XdeviceDanteNumberIOChangedHandler (int inputs, int outputs)
{
    XsetNumOfDanteInputOutput (-1, inputs, outputs);
    sendChangeMessage();
}

bool XDanteDevice::XisOnline()
{
    if (! XisSupportConfigMapping())
        return true;

    return XBaseDevice::XisOnline();
}

//==============================================================================
XDeviceGenericParameterID* XDanteDevice::XgetGenericControlDeviceParameter()
{
    if (genericControlDeviceParameter != nullptr)
        return genericControlDeviceParameter.get();

    auto* device = XgetCardBasedDefinition();

    if (device == nullptr || device->CTL_PCOL == XCardBasedDeviceDefinition::C_noProtocol)
        return nullptr;

    if (device->CTL_DRIVER_TYPE == 1)
    {
        auto* driver = XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition ((juce::uint32) device->CTL_PCOL);

        if (driver != nullptr && ! driver->deviceParameters.isEmpty())
        {
            genericControlDeviceParameter = std::make_unique<XDeviceGenericParameterID>();
            driver->XinitializeDeviceParameterIDData (genericControlDeviceParameter.get());
        }
    }
    else if (device->CTL_DRIVER_TYPE == 0)
    {
        auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) device->CTL_PCOL));

        if (protocol != nullptr && ! protocol->protocol.deviceParameterIDs.isEmpty())
        {
            genericControlDeviceParameter = std::make_unique<XDeviceGenericParameterID>();
            protocol->protocol.XinitializeDeviceParameterIDData (genericControlDeviceParameter.get());
        }
    }

    return genericControlDeviceParameter.get();
}

const juce::OwnedArray<XGenericParameterIDDescription>* XDanteDevice::XgetGenericControlDeviceParamDescription()
{
    auto* device = XgetCardBasedDefinition();

    if (device == nullptr || device->CTL_PCOL == XCardBasedDeviceDefinition::C_noProtocol)
        return nullptr;

    if (device->CTL_DRIVER_TYPE == 1)
    {
        auto* driver = XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition ((juce::uint32) device->CTL_PCOL);
        return driver != nullptr ? &driver->deviceParameters : nullptr;
    }

    if (device->CTL_DRIVER_TYPE == 0)
    {
        auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) device->CTL_PCOL));
        return protocol != nullptr ? &protocol->protocol.deviceParameterIDs : nullptr;
    }

    return nullptr;
}

//==============================================================================
bool XDevicePanelFiles::XaddPanelsFrom (XBaseContainer& device, const juce::XmlElement& root, juce::StringRef tag, const juce::String& failureLog)
{
    for (auto* element : root.getChildIterator())
    {
        if (! XXMLUtility::XtagIs (element, tag))
            continue;

        auto panel = std::make_unique<XVarnelControlPanelContainer>();
        panel->objectID = 130020;
        panel->parent = device.XgetContainerObject();
        panel->XobjectInitialize();
        panel->viewObjectID = C_noObjectID;

        if (! panel->XloadXML (element))
        {
            XLogger::Xlog (XLOG_ERROR, failureLog);
            return false;
        }

        device.XaddChild (panel.release());
    }

    return true;
}

namespace
{
    constexpr QueltoObjectID pageEditorID = 220011;
}

bool XDevicePanelFiles::XcreatePageEditors (XBaseContainer& device, XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    panelType = 1;
    const int before = editors.size();
    XDeviceEditors::XcreatePageEditors (device, [owner] (XBaseObject* page)
    {
        return XDeviceEditors::XcreateEditorOfKind<XVarnelControlPanelContainer> (pageEditorID, owner, page);
    }, editors);

    return editors.size() > before;
}

XBaseObject* XDevicePanelFiles::XcreatePageEditor (XBaseContainer& device, XBaseObject* owner, XBaseObject* page, const juce::String& failureLog)
{
    auto* editor = device.children.contains (page) ? XDeviceEditors::XcreateEditorOfKind<XVarnelControlPanelContainer> (pageEditorID, owner, page)
                                                   : nullptr;

    if (editor == nullptr)
        XLogger::Xlog (XLOG_ERROR, failureLog);

    return editor;
}

std::unique_ptr<juce::XmlElement> XDevicePanelFiles::XreadScreenFile (const juce::String& child)
{
    const auto screens = juce::File (XSystemSetting::C_Singleton.appDataFolder).getChildFile ("ThirdPartyControlScreen");
    juce::File file;

    // CHILD names one file of the folder: no folder steps, nothing outside it.
    if (child.isEmpty() || child.containsAnyOf ("/\\") || child == "." || child == ".."
        || ! XUtility::XresolveInsideFolder (screens, child, file) || ! file.existsAsFile())
        return nullptr;

    juce::String application, version;
    QueltoOemID edition {};

    if (XXMLUtility::XretrieverQueltoXMLType (file, application, version, edition) != 4)
        return nullptr;

    return XXMLUtility::XreadXMLFile (file);
}

bool XDanteDevice::XcreateDefaultChild()
{
    auto* device = XgetDeviceDefinition();

    if (device == nullptr)
        return false;

    const int before = children.size();

    if (device->CTL_DRIVER_TYPE != 1)
    {
        if (device->CHILD.isEmpty())
            return false;

        std::unique_ptr<juce::XmlElement> root;
        const auto resourceName = XUtility::XconvertFileNameToResourceName (device->CHILD);

        if (XResourceLibrary::XhasResource (resourceName))
            root = XXMLUtility::XreadXMLText (XResourceLibrary::XgetResourceText (resourceName), resourceName);
        else
            root = XDevicePanelFiles::XreadScreenFile (device->CHILD);

        if (root == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XDanteDevice::XcreateDefaultChild: Cannot locate panel config. Aborted!");
            return false;
        }

        return XDevicePanelFiles::XaddPanelsFrom (*this, *root, "VARNEL_PANEL", "XDanteDevice::XcreateDefaultChild: Error loading panel. Aborted!")
            && children.size() > before;
    }

    if (! XDanteLuaDevice::XisLuaDriverID (device->CTL_PCOL))
        return false;

    const juce::File cache (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName ((juce::uint32) device->CTL_PCOL));
    juce::String application, version;
    QueltoOemID edition {};

    if (cache.getFullPathName().isEmpty() || ! cache.existsAsFile()
        || XXMLUtility::XretrieverQueltoXMLType (cache, application, version, edition) != 15)
        return false;

    auto root = XXMLUtility::XreadXMLFile (cache);

    if (root == nullptr || ! root->hasTagName ("QUELTO"))
        return false;

    for (auto* library : root->getChildIterator())
        if (XXMLUtility::XtagIs (library, "LIBRARY"))
            for (auto* definition : library->getChildIterator())
                if (XXMLUtility::XtagIs (definition, "LUA_INTERFACE_DEF")
                    && ! XDevicePanelFiles::XaddPanelsFrom (*this, *definition, "LUA_PANEL",
                                                           "XDanteDevice::XcreateDefaultChild: Error loading Lua driver panel. Aborted!"))
                    return false;

    return children.size() > before;
}

bool XDanteDevice::XcreateObjectControlPanel (XBaseObject* owner, juce::Array<XBaseObject*>& panels, juce::StringArray& names)
{
    for (auto* holder : XgetChildrenInDisplayOrder())
    {
        if (auto* panel = dynamic_cast<XVarnelControlPanelContainer*> (holder))
        {
            if (auto display = XObjectFactory::XcreateOwned (215000, owner, panel))
            {
                display->viewObjectID = C_noObjectID;
                names.add (panel->name);
                panels.add (display.release());
            }
        }
    }

    return true;
}

bool XDanteDevice::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    return XDevicePanelFiles::XcreatePageEditors (*this, owner, panelType, editors);
}

XBaseObject* XDanteDevice::XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child)
{
    return XDevicePanelFiles::XcreatePageEditor (*this, owner, child, "XDanteDevice->XcreateObjectEditorForChild: Child not found!");
}

//==============================================================================
bool XDanteDevice::XpushProjectPreProcessing (QueltoResultStatus& status, juce::String& message)
{
    return XVarnelBaseDevice::XpushProjectPreProcessing (status, message);
}

bool XDanteDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message)
{
    XVarnelBaseDevice::XpushProjectToPhysicalDevice (units, fullLoad, skipDante, message);

    auto* device = XgetCardBasedDefinition();

    if (! XisSupportControlMapping() || device == nullptr || controlDeviceIP.isEmpty() || device->CTL_PCOL == XCardBasedDeviceDefinition::C_noProtocol)
        return true;

    if (device->CTL_DRIVER_TYPE == 1)
    {
        if (auto* driver = XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition ((juce::uint32) device->CTL_PCOL))
            return XLuaDeviceDriverManager::XregisterLuaDeviceDriverProcessing (controlDeviceIP, driver, XgetGenericControlDeviceParameter(), message);
    }
    else if (device->CTL_DRIVER_TYPE == 0)
    {
        if (auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) device->CTL_PCOL)))
            return XGenericDSPService::XregisterGenericProtocolProcessing (controlDeviceIP, &protocol->protocol, XgetGenericControlDeviceParameter(), message);
    }

    return true;
}

bool XDanteDevice::XpushProjectPostProcessing (QueltoResultStatus& status, juce::String& message)
{
    return XVarnelBaseDevice::XpushProjectPostProcessing (status, message);
}

//==============================================================================
juce::String XDanteDevice::XgetKnownVendorLogo (juce::uint64 manufacturerID)
{
    if (manufacturerID == 0)
        return {};

    for (auto& row : C_danteKnownVendorLogo)
    {
        unsigned char key[8] {};
        const juce::String name (row.identifier);

        for (int i = 0; i < name.length() && i < 8; ++i)
            key[row.reversed ? 7 - i : i] = (unsigned char) name[i];

        // The first byte is the lowest of the 64-bit value.
        juce::uint64 value = 0;

        for (int b = 7; b >= 0; --b)
            value = (value << 8) | key[b];

        if (value == manufacturerID)
            return row.logo;
    }

    return {};
}

//==============================================================================
void XDanteConnectionDetailDevice::XobjectInitialize()
{
    danteName = {};
    XDanteDevice::XobjectInitialize();
}

void XDanteConnectionDetailDevice::XobjectClone (XBaseObject* target, bool deep)
{
    XDanteDevice::XobjectClone (target, deep);

    if (auto* copy = dynamic_cast<XDanteConnectionDetailDevice*> (target))
        copy->danteName = danteName;
    else
        XLogger::Xlog (XLOG_ERROR, "XDanteConnectionDetailDevice::XobjectClone: Invalid object type!");
}

bool XDanteConnectionDetailDevice::XconfigDeviceUnicastPerformance (XPhysicalDevice* unit, juce::uint64 latency, juce::uint64 performance)
{
    return unit != nullptr && unit->XisDanteCapable() && unit->XconfigDeviceUnicastPerformance (latency, performance);
}

bool XDanteConnectionDetailDevice::XconfigConnectDeviceReceiveChannel (XPhysicalDevice* unit, int channel, const juce::String& sourceDevice,
                                                                       const juce::String& sourceChannel)
{
    return unit != nullptr && unit->XisDanteCapable() && unit->XconfigConnectDeviceReceiveChannel (channel, sourceDevice, sourceChannel);
}

void XDanteConnectionDetailDevice::XsetNumOfDanteInputOutput (int, int inputs, int outputs)
{
    int in[XDeviceIOCard::C_kindCount] {}, inOut[XDeviceIOCard::C_kindCount] {}, out[XDeviceIOCard::C_kindCount] {};
    in[10] = inputs;
    out[10] = outputs;
    XsetCustomMasterCardConfig (in, inOut, out);
}

void XDanteConnectionDetailDevice::XdeviceDanteIdentityChangedHandler (const juce::String& deviceName, const juce::String&, const juce::String&)
{
    const bool renamed = deviceName != name;
    XsetName (deviceName);

    if (renamed)
        XcallListenersLastFirst (connectionListeners, [this] (XDanteConnectionListener& l) { l.XdanteConnectionDeviceRenamedHandler (this); });

    sendChangeMessage();
}

void XDanteConnectionDetailDevice::XdeviceDanteDeviceDetailChangedHandler()
{
    XcallListenersLastFirst (detailListeners, [] (XDanteDetailListener& l) { l.XdanteDeviceDetailUpdatedHandler(); });
}

void XDanteConnectionDetailDevice::xtellInput (QueltoDanteConnectionChangeType type, int channel)
{
    XcallListenersLastFirst (connectionListeners, [this, type, channel] (XDanteConnectionListener& l)
                             { l.XdanteConnectionInputModifiedHandler (type, this, channel); });
}

void XDanteConnectionDetailDevice::xtellOutput (QueltoDanteConnectionChangeType type, int channel)
{
    XcallListenersLastFirst (connectionListeners, [this, type, channel] (XDanteConnectionListener& l)
                             { l.XdanteConnectionOutputModifiedHandler (type, this, channel); });
}

void XDanteConnectionDetailDevice::XdeviceDanteTransmitNameChanged (bool settled, int channel, const juce::String&)
{
    xtellOutput (settled ? C_danteTransmitNameSettled : C_danteTransmitNameChanged, channel);
    sendChangeMessage();
}

void XDanteConnectionDetailDevice::XdeviceDanteTransmitLabelChanged (bool settled, int channel, const juce::String&)
{
    xtellOutput (settled ? C_danteTransmitLabelSettled : C_danteTransmitLabelChanged, channel);
    sendChangeMessage();
}

void XDanteConnectionDetailDevice::XdeviceDanteTransmitEnabledChanged (bool settled, int channel, bool)
{
    xtellOutput (settled ? C_danteTransmitEnableSettled : C_danteTransmitEnableChanged, channel);
}

void XDanteConnectionDetailDevice::XdeviceDanteTransmitMuteChanged (bool settled, int channel, bool)
{
    xtellOutput (settled ? C_danteTransmitMuteSettled : C_danteTransmitMuteChanged, channel);
    sendChangeMessage();
}

void XDanteConnectionDetailDevice::XdeviceDanteTransmitSamplingChanged (int channel, int)
{
    xtellOutput (C_danteTransmitSamplingChanged, channel);
}

void XDanteConnectionDetailDevice::XdeviceDanteReceiveNameChanged (bool settled, int channel, const juce::String&)
{
    xtellInput (settled ? C_danteReceiveNameSettled : C_danteReceiveNameChanged, channel);
    sendChangeMessage();
}

void XDanteConnectionDetailDevice::XdeviceDanteReceiveMuteChanged (bool settled, int channel, bool)
{
    xtellInput (settled ? C_danteReceiveMuteSettled : C_danteReceiveMuteChanged, channel);
}

void XDanteConnectionDetailDevice::XdeviceDanteReceiveConnectionChanged (bool settled, int channel, const juce::String&)
{
    xtellInput (settled ? C_danteReceiveConnectionSettled : C_danteReceiveConnectionChanged, channel);
}

void XDanteConnectionDetailDevice::XdeviceDanteReceiveSamplingChanged (int channel, int)
{
    xtellInput (C_danteReceiveSamplingChanged, channel);
}

//==============================================================================
bool XGenericDevice::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return XXMLUtility::XappendText (stream, "\n<" + C_elementName)
        && XVarnelBaseDevice::XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</" + C_elementName + ">");
}

bool XGenericDevice::XcreateDefaultChild()
{
    auto* device = XgetDeviceDefinition();

    if (device == nullptr || device->CHILD.isEmpty())
        return false;

    // Only the ThirdPartyControlScreen folder is consulted, never the embedded resources.
    auto root = XDevicePanelFiles::XreadScreenFile (device->CHILD);
    const int before = children.size();

    return root != nullptr
        && XDevicePanelFiles::XaddPanelsFrom (*this, *root, "VARNEL_PANEL", "XGenericDevice::XcreateDefaultChild: Error loading panel. Aborted!")
        && children.size() > before;
}

bool XGenericDevice::XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors)
{
    return XDevicePanelFiles::XcreatePageEditors (*this, owner, panelType, editors);
}

XBaseObject* XGenericDevice::XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child)
{
    return XDevicePanelFiles::XcreatePageEditor (*this, owner, child, "XGenericDevice->XcreateObjectEditorForChild: Child not found!");
}
