#include "net/proxies/XVarnelControlDeviceProxies.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"

#include "definitions/XLuaDeviceDriverDefinition.h"
#include "ids/XVarnelDeviceID.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "net/protocols/XVarnelService.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"

// The panel configuration push of wall controllers and touch panels (command 19), and what the
// two do when their unit comes online or goes offline.

void XVarnelDeviceProxy::xuploadLuaDrivers (XVarnelService& service, XVarnelDeviceID& unit, const juce::String& driverList,
                                            const juce::String& folder, const juce::String& failureText, juce::StringArray& notTaken)
{
    for (auto& token : juce::StringArray::fromTokens (driverList, " \n\r\t", {}))
    {
        const auto driverID = (juce::uint32) token.getIntValue();
        const juce::File cache (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID));
        const auto unitPath = folder + "/" + XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileName (driverID);
        juce::MemoryBlock bytes;

        if (token.isEmpty())
            continue;

        if (! cache.loadFileAsData (bytes))
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxy::xuploadLuaDrivers: Lua driver " + juce::String (driverID)
                                           + " not sent, its cache file cannot be read: " + cache.getFullPathName());
            notTaken.add (XLiteral::XformatLiteral (XMessageRow::luaDriverFileUnreadable, { juce::String (driverID), cache.getFullPathName() }));
            continue;
        }

        if (! service.XloadDeviceFile (&unit, unitPath, bytes.getData(), (juce::uint32) bytes.getSize()))
        {
            XLogger::Xlog (XLOG_ERROR, failureText);
            notTaken.add (XLiteral::XformatLiteral (XMessageRow::luaDriverNotTakenByUnit, { juce::String (driverID), unitPath }));
        }
    }
}

void XVarnelDeviceProxy::xreportFilesNotTaken (const XVarnelDeviceID& unit, const juce::StringArray& notTaken)
{
    if (notTaken.isEmpty())
        return;

    // A unit without an address yet is named by its ID.
    const auto address = unit.deviceIPString.isNotEmpty() ? unit.deviceIPString : juce::String::toHexString ((juce::int64) unit.deviceID);
    auto text = XLiteral::XformatLiteral (XMessageRow::filesNotTakenByUnit, { unit.deviceName, address });

    for (auto& line : notTaken)
        text << "\n  " << line;

    juce::MessageManager::callAsync ([text] { XMessageBox::XshowWarningMessageAsync (text); });
}

bool XVarnelDeviceProxy::xloadDevicePanelConfig (const juce::Array<juce::var>& values, const XPanelPushPaths& paths)
{
    auto* panel = values.size() == 3 ? dynamic_cast<XPelorandPanelConfig*> (values[0].getObject()) : nullptr;

    if (panel == nullptr)
        return false;

    const auto driverList = values[1].toString();
    const auto name = values[2].toString();
    auto unit = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();

    const auto push = [&]
    {
        const auto fail = [&paths] (const char* text) { XLogger::Xlog (XLOG_ERROR, paths.logPrefix + text); return false; };

        if (unit == nullptr || service == nullptr)
            return fail ("Invalid Device ID object");

        const auto& config = panel->XgetConfig();

        if (! service->XloadDeviceFile (unit.get(), paths.panelConfig, config.getData(), (juce::uint32) config.getSize()))
            return fail ("error updating device Panel Config!");

        const auto& generic = panel->XgetGenericProtocol();

        if (generic.getSize() != 0)
        {
            if (! service->XloadDeviceFile (unit.get(), paths.genericProtocol, generic.getData(), (juce::uint32) generic.getSize()))
                return fail ("error updating device generic protocol definition!");
        }
        else if (! service->XdeleteDeviceFile (unit.get(), paths.genericProtocol))
        {
            return fail ("error deleting device generic protocol definition!");
        }

        if (driverList.isNotEmpty())
        {
            // The push goes on without the drivers that did not reach the unit; the user is told which.
            juce::StringArray notTaken;
            xuploadLuaDrivers (*service, *unit, driverList, paths.luaDriverFolder, paths.logPrefix + "error updating Lua device driver definition!",
                               notTaken);
            xreportFilesNotTaken (*unit, notTaken);
        }

        if (! panel->XwriteToCacheFile())
            return fail ("error writing panel config to cache file!");

        if (! service->XsendTCPStringCommand (unit.get(), VARNEL_COMMAND_SET_STR, "/Dev/Name", name))
            return fail ("error setting device name!");

        if (! service->XsendTCPStringCommand (unit.get(), VARNEL_COMMAND_RUN, "/Dev/NetlistRun", "1"))
            return fail ("error sending netwlist run command to device!");

        return true;
    };

    const bool pushed = push();
    XsetProxyReadyStatus (pushed ? 1 : 2);
    return pushed;
}

//==============================================================================
bool XZorumDeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    if (values.size() <= 1 && command == C_proxyCommandOnlineAction)
    {
        xcheckZorumDeviceOnlineAction();
        XsetProxyReadyStatus (1);
        return true;
    }

    if (values.isEmpty() && command == C_proxyCommandOfflineAction)
    {
        logFileAvailable = false;
        return true;
    }

    if (values.size() == 3 && command == C_proxyCommandLoadControlConfig)
        return xloadDevicePanelConfig (values, { "/./ControlPanelConfig.xml", "/root/data/CustomGenericProtocolConf.xml", "/root/data/LuaDriverCache",
                                                 "XZorumDeviceProxy::xloadDevicePanelConfig: " });

    const bool result = XVarnelDeviceProxy::XperformRemoteCommand (command, values);
    return values.size() < 3 && result;
}

void XZorumDeviceProxy::xcheckZorumDeviceOnlineAction()
{
    auto unit = xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();

    if (unit == nullptr)
        return;

    juce::uint32 size = 0;
    juce::String hash;
    logFileAvailable = C_varnelDeviceProxyMode.load() == 1 && service != nullptr
                    && service->XreadDeviceFileInfo (unit.get(), C_logfileFileName, size, hash) && size != 0;
}

//==============================================================================
XTavlinDeviceProxy::XTavlinDeviceProxy (XDeviceID* record) : XVarnelDeviceProxy (record)
{
    deviceFirmwarePath = "/./Firmware.zip";
}

bool XTavlinDeviceProxy::XperformRemoteCommand (XProxyCommandType command, const juce::Array<juce::var>& values)
{
    if (values.size() <= 1 && command == C_proxyCommandOnlineAction)
    {
        XsetProxyReadyStatus (1);
        return true;
    }

    if (values.isEmpty() && command == C_proxyCommandOfflineAction)
        return true;

    if (values.size() == 3 && command == C_proxyCommandLoadControlConfig)
        return xloadDevicePanelConfig (values, { "/./ControlPanelConfig.xml", "/./ConfigXML/CustomGenericProtocolConf.xml", "/./LuaDriverCache",
                                                 "XTavlinDeviceProxy::xloadDevicePanelConfig: " });

    const bool result = XVarnelDeviceProxy::XperformRemoteCommand (command, values);
    return values.size() < 3 && result;
}
