#include "app/Zudazev.h"

#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

namespace
{
    constexpr int captureQuestionRow = 337;
    constexpr int logFileTitleRow = 338;
    constexpr int heartbeatQuestionRow = 339;

    /** Explains the tool and asks for the file it writes; false when the user cancels either.
        The chosen file's folder becomes the last used folder. */
    bool askForLogFile (int questionRow, juce::File& file)
    {
        if (! XMessageBox::XshowYesCancelMessage (XLiteral::XgetLiteral (questionRow)))
            return false;

        auto& settings = XSystemSetting::C_Singleton;

        if (! XMessageBox::XbrowseForFileToSave (XLiteral::XgetLiteral (logFileTitleRow), settings.browseFolder, "*", true, file))
            return false;

        settings.browseFolder = file.getParentDirectory();
        return true;
    }

    /** One ONLINE line for a unit that is online now. */
    void recordIfOnline (XDeviceProxy& proxy)
    {
        if (! proxy.XgetProxyOnlineStatus())
            return;

        const auto record = proxy.XgetDeviceIDSnapshot();
        const auto mac = proxy.XgetDeviceMacAddress().value_or (XMacAddressBytes {});
        XLogger::XheartbeatMonitor (XHEARTBEAT_ONLINE, record != nullptr ? record->deviceName : juce::String(),
                                    XUtility::XconvertMacAddressToString (mac.data()), proxy.XgetDeviceIPAddressString());
    }

    template <typename Registry>
    void recordOnlineUnits (Registry& registry)
    {
        for (auto& proxy : registry.XgetAllProxies())
        {
            if (! XLogger::C_heartbeatMonitor)
                return;

            recordIfOnline (*proxy);
        }
    }
}

std::function<bool (const juce::String&)> Zudazev::C_openInBrowser = [] (const juce::String& address)
{
    return juce::URL (address).launchInDefaultBrowser();
};

void Zudazev::xopenHelpFile()
{
    const auto file = XgetHelpFile();

    if (! file.existsAsFile())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (353));
        return;
    }

    if (! C_openInBrowser (("file://" + file.getFullPathName()).replace (" ", "%20")))
        XLogger::Xlog (XLOG_ERROR, "Zudazev->xopenHelpFile: The browser did not open " + file.getFullPathName());
}

juce::String Zudazev::XgetOfferedHelpVersion()
{
    const auto& settings = XSystemSetting::C_Singleton;
    const auto language = juce::jlimit (0, XSystemSetting::C_languageCount - 1, settings.language);
    return settings.helpUpdatePending && settings.pendingHelpVersion.isNotEmpty() ? settings.pendingHelpVersion
                                                                                  : settings.lastDetectedHelpVersion[language];
}

void Zudazev::xofferHelpUpdate()
{
    XshowVersionDialog (false, false, true, XgetOfferedHelpVersion());
}

void Zudazev::xstartHeartbeatMonitor()
{
    juce::File file;

    if (! askForLogFile (heartbeatQuestionRow, file))
        return;

    // The file starts afresh with its first record, then the units online now, family by family.
    XLogger::XheartbeatMonitorStart (file);
    recordOnlineUnits (XPelorandDeviceProxyManager::XgetInstance().XgetRegistry());
    recordOnlineUnits (XVarnelDeviceProxyManager::XgetInstance().XgetRegistry());

    XDanteDeviceProxyManager::XgetInstance().XforEachKeyedProxy ([] (juce::int64, XDanteDeviceProxy& proxy)
    {
        if (XLogger::C_heartbeatMonitor)
            recordIfOnline (proxy);
    });
}

void Zudazev::xstartNetworkMessageCapture()
{
    juce::File file;

    if (! askForLogFile (captureQuestionRow, file))
        return;

    XLogger::XnetworkCaptureStart (file);

    if (stopCaptureButton != nullptr)
        stopCaptureButton->setVisible (true);
}
