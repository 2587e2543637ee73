// The wall controller's compile and push.

#include "model/devices/XZorumDevice.h"

#include "model/devices/XControlDeviceSupport.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLiteral.h"

bool XZorumDevice::XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                   juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                   juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                                   bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                                   QueltoResultStatus& status)
{
    // The cast tells the step whether the mapped unit really is a wall controller. A null result
    // returns true below, so a device without one does not stop the compile of the others.
    auto* unit = XDeviceCompileStep::XtakePart (*this, dynamic_cast<XZorumPhysicalDevice*> (mappedUnit) != nullptr,
                                                       included, target, status);

    if (unit == nullptr)
        return true;

    modifiedType = QUELTO_NETLIST_NOT_COMPARED;

    // A project file may carry any password; the unit's keypad enters four digits only.
    if (! XisValidPassword (password) || ! XisValidPassword (controlPassword))
    {
        XraiseStatus (status, QUELTO_RESULT_ERROR);
        message << XLiteral::XgetLiteral (12) << name << "\": " << XLiteral::XgetLiteral (424) << "\n";
        panelConfig = nullptr;
        return false;
    }

    const auto pages = XgetPanels();

    for (auto* panel : pages)
    {
        // The first panel that fails ends the compile. The driver list is then not collected again
        // and keeps its earlier content.
        if (! panel->XcompilePanel (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, status, message))
        {
            panelConfig = nullptr;
            return false;
        }
    }

    // Collected once all the panels have compiled. It replaces the list read from the project file
    // and is what a later save and push use.
    installedDriverIDs = XControlDeviceSupport::XcollectLuaDrivers (pages);

    // The flag is only ever raised here, so an offline unit does not clear what the caller passed
    // in.
    if (unit->XisUnitOnline())
        online = true;

    return true;
}

bool XZorumDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool, bool skipDante, juce::String& message)
{
    // Both the ID and the unit pointer are needed: the ID goes into the configuration, the pointer
    // leads to the proxy.
    if (mappedDeviceID == 0 || mappedUnit == nullptr)
    {
        panelConfig = nullptr;
        message << XDevicePushStep::XnotMappedText (name);
        return false;
    }

    panelConfig = new XPelorandPanelConfig();
    // The callback writes the device element without stored presets and in its touch panel form.
    // The result separates a file that could not be written (text 70) from the other failures
    // (text 68).
    const auto readBack = XControlDeviceSupport::XfillPanelConfig (*panelConfig, mappedDeviceID, QUELTO_XML_TYPE_WALL_CONTROLLER,
                                                                   [this] (juce::FileOutputStream* stream) { return XupdateXML (stream, false, true, false); },
                                                                   XgetPanels(), "XZorumDevice::XsaveZorumDeviceXML", "temp_ZorumDevice.xml");

    if (readBack != XDeviceFileReadBack::Result::done)
    {
        panelConfig = nullptr;
        message << XDevicePushStep::XlineFor (readBack == XDeviceFileReadBack::Result::notWritten ? 70 : 68, name);
        return false;
    }

    XpropagateChildModifiedState (false);
    const auto driverList = XControlDeviceSupport::XdriverListText (installedDriverIDs);

    if (dynamic_cast<XZorumPhysicalDevice*> (mappedUnit) == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (name);
        panelConfig = nullptr;
        return false;
    }

    // The hash is made when the configuration is complete and before the command receives it. A
    // field filled in after this line would leave the hash out of step with the content.
    panelConfig->XgenerateHash();
    // A juce::var made from a reference-counted object adds a reference of its own, so the
    // configuration outlives the device's pointer, which is cleared right after this call.
    const bool started = XDevicePushStep::XstartCommand (dynamic_cast<XZorumDeviceProxy*> (mappedUnit->XgetDeviceProxy()), mappedUnit,
                                                         C_proxyCommandLoadControlConfig,
                                                         { juce::var (panelConfig.get()), juce::var (driverList), juce::var (name) },
                                                         units, XLiteral::XgetLiteral (67), name, message);

    // The command holds its own reference while it runs.
    panelConfig = nullptr;

    // Without a started command the Dante step is skipped and the caller sees the failure.
    if (! started)
        return false;

    // The return value reports that the command was started, not that the unit has finished
    // loading.
    XVarnelBaseDevice::XpushProjectToPhysicalDevice (units, false, skipDante, message);
    return true;
}
