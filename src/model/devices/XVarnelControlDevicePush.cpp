// The Varnel control device's compile, push and design export, and the push step the family
// shares with the Pelorand console.

#include "model/devices/XVarnelControlDevice.h"

#include "model/devices/XControlDeviceSupport.h"
#include "model/panels/XControlPanelContainer.h"
#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/units/XVarnelControlPhysicalDevices.h"
#include "services/XLiteral.h"

// Takes part in the push only when a fitting unit is mapped, but compiles the pages either way. A
// page that fails ends the method early, and the driver list and the online flag then keep their
// previous values.
bool XVarnelControlDevice::XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                           juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                           juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                                           bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                                           QueltoResultStatus& status)
{
    // Casting a null mappedUnit gives null, so an unmapped device counts as not its own kind
    // without a separate test.
    const bool ownKind = dynamic_cast<XVarnelControlPhysicalDevice*> (mappedUnit) != nullptr
                      || dynamic_cast<XTavlinPhysicalDevice*> (mappedUnit) != nullptr;

    // An unmapped device still rebinds its pages: the project file keeps the bindings.
    auto* unit = XDeviceCompileStep::XtakePart (*this, ownKind, included, target, status);
    // No netlist is compared for this device, and the caller is told so instead of being given a
    // result.
    modifiedType = QUELTO_NETLIST_NOT_COMPARED;
    const auto pages = XgetPanelPages();

    for (auto* page : pages)
        if (! page->XcompilePanel (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, status, message))
            return false;

    // Collected from the pages only after the loop has compiled each of them; the push later turns
    // this list into the driver text.
    installedDriverIDs = XControlDeviceSupport::XcollectLuaDrivers (pages);
    online = unit != nullptr && unit->XisUnitOnline();
    return true;
}

void XVarnelControlDevice::XsaveDevicePreProcessing (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                                     juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                                     juce::HashMap<short, QueltoDSPType>& dspTypes)
{
    // Both are local and dropped at the end: this step has no way to report, so a page that fails
    // ends the rebinding but does not stop the caller.
    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;

    for (auto* page : XgetPanelPages())
        if (! page->XcompilePanel (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, status, message))
            return;
}

bool XVarnelControlDevice::XvalidateDeviceForSave (QueltoResultStatus& status, juce::String&)
{
    // Nothing is checked here, so a status left by an earlier device is overwritten with OK.
    status = QUELTO_RESULT_OK;
    return true;
}

bool XVarnelControlDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool, bool skipDante, juce::String& message)
{
    if (mappedDeviceID == 0 || mappedUnit == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (name);
        return false;
    }

    // The unit receives the device's own element, read back through a scratch file.
    panelConfig = new XPelorandPanelConfig();
    // The writer lambda leaves out stored presets and uses neither the touch-panel nor the
    // panel-file form. The pages are passed separately, as the source of the protocols their
    // controls use.
    const auto readBack = XControlDeviceSupport::XfillPanelConfig (*panelConfig, mappedDeviceID, QUELTO_XML_TYPE_CONTROL_IMAGE,
                                                                   [this] (juce::FileOutputStream* stream) { return XupdateXML (stream, false, false, false); },
                                                                   XgetPanelPages(), "XVarnelControlDevice::XsaveVarnelControlDeviceXML",
                                                                   "temp_PanelDevice.xml");

    if (readBack != XDeviceFileReadBack::Result::done)
    {
        panelConfig = nullptr;
        // Text 74 reports that the scratch file was not written; each other failure gets text 68.
        message << XDevicePushStep::XlineFor (readBack == XDeviceFileReadBack::Result::notWritten ? 74 : 68, name);
        return false;
    }

    // Comes after the read-back has succeeded, so a failure there leaves the modified marks as
    // they were.
    XpropagateChildModifiedState (false);
    const auto driverList = XControlDeviceSupport::XdriverListText (installedDriverIDs);
    const bool started = XgenericPushProjectToPhysicalDevice (name, mappedUnit, panelConfig.get(), units, driverList, message);

    // The command holds its own reference while it runs.
    panelConfig = nullptr;

    if (! started)
        return false;

    // The Dante step follows only a started command. Its own result is not returned: true from
    // this method means that the load was started, and the Dante step can still add to the
    // message.
    XVarnelBaseDevice::XpushProjectToPhysicalDevice (units, false, skipDante, message);
    return true;
}

bool XVarnelControlDevice::XexportUniversalControlDesign (const juce::File& target)
{
    // Uses the container form of the XML, not the XupdateXML that the push uses, so the file gets
    // the pages and not the device's own element.
    return XControlDeviceSupport::XwriteDesignFile (target, QUELTO_XML_TYPE_CONTROL_IMAGE, [this] (juce::FileOutputStream* stream)
                                                    { return XupdateContainerXML (stream, false, false, false); },
                                                    "XVarnelControlDevice::XexportUniversalControlDesign");
}

//==============================================================================
bool XVarnelControlDevice::XgenericPushProjectToPhysicalDevice (const juce::String& deviceName, XPhysicalDevice* unit, XPelorandPanelConfig* config,
                                                                juce::Array<XPhysicalDevice*>& units, const juce::String& driverList, juce::String& message)
{
    // The unit's class decides the proxy and the argument list. A null unit fails both casts and
    // ends with the not-mapped text.
    const bool touchPanel = dynamic_cast<XTavlinPhysicalDevice*> (unit) != nullptr;

    if (! touchPanel && dynamic_cast<XVarnelControlPhysicalDevice*> (unit) == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (deviceName);
        return false;
    }

    if (config == nullptr)
    {
        message << XDevicePushStep::XlineFor (68, deviceName);
        return false;
    }

    // The hash has to be made once the content is complete and before the configuration is handed
    // to the command.
    config->XgenerateHash();
    auto* proxy = unit->XgetDeviceProxy();

    // The order of the arguments differs: a touch panel takes configuration, driver list and name,
    // a control unit only configuration and name. Each var keeps a counted reference to the
    // configuration, which lets the caller drop its own.
    if (touchPanel)
        return XDevicePushStep::XstartCommand (dynamic_cast<XTavlinDeviceProxy*> (proxy), unit, C_proxyCommandLoadControlConfig,
                                               { juce::var (config), juce::var (driverList), juce::var (deviceName) },
                                               units, XLiteral::XgetLiteral (75), deviceName, message);

    return XDevicePushStep::XstartCommand (dynamic_cast<XVarnelControlDeviceProxy*> (proxy), unit, C_proxyCommandLoadControlConfig,
                                           { juce::var (config), juce::var (deviceName) },
                                           units, XLiteral::XgetLiteral (75), deviceName, message);
}
