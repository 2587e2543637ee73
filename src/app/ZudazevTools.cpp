#include "app/Zudazev.h"

#include "app/ZudazevCommandTable.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/XAsyncUserSelectionDialog.h"
#include "dialogs/XZidadidDeviceUSBUpgradeDialog.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "ids/images/XVarnelFirmware.h"
#include "net/QueltoBaseSerialCommunication.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelDeviceProxy.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <optional>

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
    // A file that cannot be made is named with the reason, and the monitor stays off.
    if (const auto started = XLogger::XheartbeatMonitorStart (file); ! started)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (XMessageRow::heartbeatNotStarted) + "\n\n" + started.XuserText());
        return;
    }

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

    // Shown as recording only when its file stands.
    if (const auto started = XLogger::XnetworkCaptureStart (file); ! started)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (XMessageRow::captureNotStarted) + "\n\n" + started.XuserText());
        return;
    }

    if (stopCaptureButton != nullptr)
        stopCaptureButton->setVisible (true);
}

void Zudazev::xrecordingStopped (const juce::String& text)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (stopCaptureButton != nullptr && ! XLogger::C_networkCapture)
        stopCaptureButton->setVisible (false);

    XMessageBox::XshowWarningMessage (text);
}

//==============================================================================
// USB recovery and boot of a unit reached over a serial port.

namespace
{
    constexpr int fileChooserRow = 215;
    constexpr int diagnosticFirstFileRow = 221;
    constexpr int eraseWarningRow = 244;
    constexpr int serialPortPromptRow = 245;
    constexpr int modelPromptRow = 258;
    constexpr int invalidFirmwareRow = 298;
    constexpr int diagnosticBootRow = 333;
    constexpr int usbUpdateQuestionRow = 350;
    constexpr int diagnosticFileRow = 355;
    constexpr int cpuBoardRecoveryRow = 478;
    constexpr int wallPlateQuestionRow = 479;
    constexpr int recoveryBootRow = 493;

    constexpr int modelTitleRow = 682;
    constexpr int serialPortTitleRow = 679;
    constexpr int progressTitleRow = 681;

    // Result types of the lists this controller opens, and of the progress dialog it does not hear.
    constexpr int modelListType = 11;
    constexpr int pelorandPortType = 12;
    constexpr int varnelPortType = 13;
    constexpr int wallPlatePortType = 14;
    constexpr int bootPortType = 15;
    constexpr int progressType = 2;

    /** The recovery kind of a Pelorand unit's own firmware over USB. */
    constexpr int pelorandUSBRecovery = 0;

    /** The Varnel model a recovery boot and the I/O card and front-panel updates address. */
    const char* const varnelRecoveryModel = "GENERIC_VARNEL_DSP";

    /** The boot IDs of the wall plates and the amplifier are their option plus this. */
    constexpr int wallPlateBootBase = 24855;

    /** The file chooser of the firmware actions, in the last used folder; the chosen file's
        folder becomes the last used one. False when cancelled. */
    bool chooseFirmwareFile (const juce::String& pattern, juce::File& file)
    {
        auto& settings = XSystemSetting::C_Singleton;

        if (! XMessageBox::XbrowseForFileToOpen (XLiteral::XgetLiteral (fileChooserRow), settings.browseFolder, pattern, file))
            return false;

        settings.browseFolder = file.getParentDirectory();
        return true;
    }

    /** The model code in a Pelorand firmware file's trailer; nullopt for a missing, empty or
        oversized file or one without a trailer. Only files within the image limit are read. */
    std::optional<juce::uint16> readPelorandBootID (const juce::File& file)
    {
        const auto size = file.getSize();

        if (! file.existsAsFile() || size <= 0 || size > (juce::int64) XUtility::C_pelorandImageLimit)
            return std::nullopt;

        juce::MemoryBlock image;

        if (! file.loadFileAsData (image) || image.getSize() != (size_t) size)
            return std::nullopt;

        unsigned int records = 0, length = 0, high = 0, low = 0;

        if (! XUtility::XgetPelorandFirmwareInfo (static_cast<const unsigned char*> (image.getData()), (unsigned int) image.getSize(),
                                                  records, length, high, low))
            return std::nullopt;

        return (juce::uint16) ((high << 8) | low);
    }

    juce::StringArray withoutEmptyEntries (juce::StringArray list)
    {
        list.removeEmptyStrings();
        return list;
    }

    /** The entry the selection dialog confirmed from the list it showed; nullopt when it was
        cancelled or nothing was selected. */
    std::optional<juce::String> confirmedEntry (int result, const juce::StringArray& shown)
    {
        const auto* dialog = XAsyncUserSelectionDialog::C_Singleton;

        if (result != XAsyncUserSelectionDialog::C_confirmed || dialog == nullptr)
            return std::nullopt;

        if (! juce::isPositiveAndBelow (dialog->selectedIndex, shown.size()))
            return std::nullopt;

        return shown[dialog->selectedIndex];
    }

    /** The definition a recovery builds its unit from: the Varnel-family device of that name. */
    XVarnelDeviceDefinition* varnelDefinition (const juce::String& name)
    {
        return dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (name));
    }
}

std::function<juce::StringPairArray()> Zudazev::C_serialPortQuery = [] { return XSerialPort::getSerialPortPaths(); };

//==============================================================================
void Zudazev::xreplaceUpgradeDevice (XDeviceProxy* proxy, XPelorandPhysicalDevice* device)
{
    // The unit goes first: it holds a use of the proxy. A recovery still running on a pool
    // thread holds its own use, and the proxy is deleted when that ends.
    upgradePhysicalDevice.reset (device);

    if (upgradeDeviceProxy != nullptr)
        upgradeDeviceProxy->XretireProxy();

    upgradeDeviceProxy = proxy;

    if (proxy != nullptr)
        proxy->XadoptByManager();
}

void Zudazev::xmakeUpgradeDevice (XPelorandDeviceProxy* proxy, XVarnelDeviceDefinition* definition,
                                   const std::function<XPelorandPhysicalDevice* (XDeviceProxy*)>& makeUnit)
{
    proxy->XobjectInitialize();
    proxy->XsetDeviceDefinitionCache (definition);
    auto* unit = makeUnit (proxy);
    xreplaceUpgradeDevice (proxy, unit);
    unit->XobjectInitialize();
}

void Zudazev::xshowSelectionList (int promptRow, const juce::StringArray& options, int titleRow, int resultType)
{
    auto* dialog = XAsyncUserSelectionDialog::XgetInstance();
    dialog->XsetOptionList (XLiteral::XgetLiteral (promptRow), options);
    xawaitDialogResult (resultType);
    dialog->XshowDialog (XLabelText::XgetLabel (titleRow), true, false, resultType);
}

void Zudazev::xshowSerialPortList (int resultType)
{
    // The paths of the ports as listed now; the chosen row indexes this list.
    const auto ports = C_serialPortQuery();
    juce::StringArray names;
    serialPortList.clear();

    for (int i = 0; i < ports.size(); ++i)
    {
        if (ports.getAllKeys()[i].isEmpty())
            continue;

        names.add (ports.getAllKeys()[i]);
        serialPortList.add (ports.getAllValues()[i]);
    }

    xshowSelectionList (serialPortPromptRow, names, serialPortTitleRow, resultType);
}

//==============================================================================
XDeviceModelDefinition* Zudazev::xchoosePelorandFirmware (int secondQuestionRow, std::optional<int> recovery)
{
    if (! XMessageBox::XshowOkCancelMessage (XLiteral::XgetLiteral (eraseWarningRow))
        || ! XMessageBox::XshowOkCancelMessage (XLiteral::XgetLiteral (secondQuestionRow)))
        return nullptr;

    juce::File file;

    if (! chooseFirmwareFile ("*.img", file) || ! file.existsAsFile() || file.getSize() <= 0)
        return nullptr;

    // The user confirmed twice: a file no image can be is refused aloud, with the limit.
    if (file.getSize() > (juce::int64) XUtility::C_pelorandImageLimit)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XformatLiteral (XMessageRow::firmwareFileTooLarge,
                                                                    { file.getFileName(), juce::String (file.getSize()),
                                                                      juce::String (XUtility::C_pelorandImageLimit) }));
        return nullptr;
    }

    if (recovery.has_value())
    {
        firmwareFilePath = file.getFullPathName();
        recoveryOption = *recovery;
    }

    // A text whose trailer does not read is no firmware to send: the user hears which file.
    const auto bootID = readPelorandBootID (file);

    if (! bootID.has_value())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XformatLiteral (XMessageRow::pelorandFirmwareNoTrailer, { file.getFullPathName() }));
        return nullptr;
    }

    firmwareBootID = *bootID;
    return XDefinitionLibraryManager::XgetDeviceModelDefinition (firmwareBootID);
}

void Zudazev::xperformPelorandDeviceUSBUpgrade()
{
    auto* model = xchoosePelorandFirmware (fileChooserRow, pelorandUSBRecovery);

    if (model == nullptr)
        return;

    // Only the models of this edition are offered.
    const auto brand = XOem::C_oemName[XOem::XcurrentIndex()];
    juce::StringArray kept;

    for (const auto& name : model->modelTypeNames)
        if (auto* definition = varnelDefinition (name); definition != nullptr && brand.isNotEmpty() && definition->OEM.contains (brand))
            kept.add (name);

    firmwareModelList = withoutEmptyEntries (kept);

    if (! firmwareModelList.isEmpty())
        xshowSelectionList (modelPromptRow, firmwareModelList, modelTitleRow, modelListType);
}

void Zudazev::xperformPelorandDeviceDiagnosticUpgrade()
{
    // The normal firmware names the model; the diagnostic file is loaded.
    auto* model = xchoosePelorandFirmware (diagnosticFirstFileRow, std::nullopt);

    if (model == nullptr)
        return;

    // Every model of the code is offered, whatever its edition.
    firmwareModelList = withoutEmptyEntries (model->modelTypeNames);

    if (firmwareModelList.isEmpty() || ! XMessageBox::XshowOkCancelMessage (XLiteral::XgetLiteral (diagnosticFileRow)))
        return;

    juce::File diagnostic;

    if (! chooseFirmwareFile ("*.img", diagnostic))
        return;

    firmwareFilePath = diagnostic.getFullPathName();
    recoveryOption = QUELTO_VARNEL_RECOVERY_PELORAND_DIAGNOSTIC;

    if (diagnostic.existsAsFile())
        xshowSelectionList (modelPromptRow, firmwareModelList, modelTitleRow, modelListType);
}

void Zudazev::xperformVarnelRecoeryBoot()
{
    if (! XMessageBox::XshowYesCancelMessage (XLiteral::XgetLiteral (recoveryBootRow)))
        return;

    recoveryOption = QUELTO_VARNEL_RECOVERY_BOOT;
    xshowSerialPortList (bootPortType);
}

//==============================================================================
bool Zudazev::xchooseUSBUpdateFile (int questionRow, juce::File& file)
{
    if (! XMessageBox::XshowYesCancelMessage (XLiteral::XgetLiteral (questionRow))
        || ! XMessageBox::XshowOkCancelMessage (XLiteral::XgetLiteral (fileChooserRow)))
        return false;

    return chooseFirmwareFile ("*.xfw", file) && file.existsAsFile();
}

bool Zudazev::xtakeFirstModelName()
{
    auto* model = XDefinitionLibraryManager::XgetDeviceModelDefinition (firmwareBootID);
    const auto names = model != nullptr ? withoutEmptyEntries (model->modelTypeNames) : juce::StringArray();

    if (names.isEmpty())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (invalidFirmwareRow));
        return false;
    }

    firmwareModelName = names[0];
    return true;
}

void Zudazev::xperformUSBFileUpdate (int option)
{
    juce::File file;

    if (! xchooseUSBUpdateFile (usbUpdateQuestionRow, file))
        return;

    firmwareFilePath = file.getFullPathName();
    recoveryOption = option;
    firmwareBootID = XVarnelRecoveryFirmware::XValidategetFWFileBootID (file);

    if (firmwareBootID == 0)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (invalidFirmwareRow));
        return;
    }

    // The I/O cards and the front panel are not matched with a model: any unit takes them.
    if (option == QUELTO_VARNEL_RECOVERY_IO_BOARDS || option == QUELTO_VARNEL_RECOVERY_FRONT_PANEL)
        firmwareModelName = varnelRecoveryModel;
    else if (! xtakeFirstModelName())
        return;

    xreplaceUpgradeDevice (nullptr, nullptr);

    if (auto* definition = varnelDefinition (firmwareModelName))
    {
        xmakeUpgradeDevice (new XVarnelDeviceProxy (new XVarnelDeviceID()), definition,
                            [] (XDeviceProxy* p) { return new XVarnelPhysicalDevice (p); });
        xshowSerialPortList (varnelPortType);
    }
}

void Zudazev::xperformWallPlateUSBUpdate (int option)
{
    juce::File file;

    if (! xchooseUSBUpdateFile (wallPlateQuestionRow, file))
        return;

    // The file is not examined: the option alone names the model.
    firmwareFilePath = file.getFullPathName();
    recoveryOption = option;
    firmwareBootID = (juce::uint16) (option + wallPlateBootBase);

    if (! xtakeFirstModelName())
        return;

    xreplaceUpgradeDevice (nullptr, nullptr);

    if (auto* definition = varnelDefinition (firmwareModelName))
    {
        if (option == QUELTO_VARNEL_RECOVERY_DORVE)
            xmakeUpgradeDevice (new XQVTDorveDeviceProxy (new XVarnelDeviceID()), definition,
                                [] (XDeviceProxy* p) { return new XQVTDorvePhysicalDevice (p); });
        else
            xmakeUpgradeDevice (new XVarnelQVTIODeviceProxy (new XVarnelDeviceID()), definition,
                                [] (XDeviceProxy* p) { return new XVarnelQVTIOPhysicalDevice (p); });

        xshowSerialPortList (wallPlatePortType);
    }
}

void Zudazev::xperformDiagnosticBoot (int option)
{
    if (! XMessageBox::XshowOkCancelMessage (XLiteral::XgetLiteral (diagnosticBootRow)))
        return;

    recoveryOption = option;
    xshowSerialPortList (bootPortType);
}

bool Zudazev::xperformRecoveryCommand (int command)
{
    using namespace ZudazevCommandTable;

    switch (command)
    {
        case pelorandRecovery:          xperformPelorandDeviceUSBUpgrade(); return true;
        case pelorandDiagnostic:        xperformPelorandDeviceDiagnosticUpgrade(); return true;
        case varnelMainBoardRecovery:   xperformUSBFileUpdate (QUELTO_VARNEL_RECOVERY_MAIN_BOARD); return true;
        case varnelLogicBoardRecovery:  xperformUSBFileUpdate (QUELTO_VARNEL_RECOVERY_IO_BOARDS); return true;
        case varnelFrontPanelRecovery:  xperformUSBFileUpdate (QUELTO_VARNEL_RECOVERY_FRONT_PANEL); return true;
        case varnelRecoveryBoot:        xperformVarnelRecoeryBoot(); return true;
        case varnelQuickDiagnosticBoot: xperformDiagnosticBoot (QUELTO_VARNEL_RECOVERY_QUICK_TEST); return true;
        case varnelFullDiagnosticBoot:  xperformDiagnosticBoot (QUELTO_VARNEL_RECOVERY_FULL_TEST); return true;

        case varnelCpuBoardRecovery:
            if (XMessageBox::XshowOkCancelMessage (XLiteral::XgetLiteral (cpuBoardRecoveryRow)))
                xperformUSBFileUpdate (QUELTO_VARNEL_RECOVERY_DSP);
            return true;

        case dorveRecovery:  xperformWallPlateUSBUpdate (QUELTO_VARNEL_RECOVERY_DORVE); return true;
        case vynBtRecovery:  xperformWallPlateUSBUpdate (QUELTO_VARNEL_RECOVERY_BLUETOOTH_PLATE); return true;
        case vynUsbRecovery: xperformWallPlateUSBUpdate (QUELTO_VARNEL_RECOVERY_USB_PLATE); return true;
        case vynXlrRecovery: xperformWallPlateUSBUpdate (QUELTO_VARNEL_RECOVERY_XLR_PLATE); return true;
        case mirelRecovery:  xperformWallPlateUSBUpdate (QUELTO_VARNEL_RECOVERY_AMPLIFIER); return true;
        default:             return false;
    }
}

//==============================================================================
void Zudazev::xrecoveryDialogResult (int type, int result)
{
    if (type == modelListType)
    {
        if (const auto model = confirmedEntry (result, firmwareModelList))
        {
            firmwareModelName = *model;
            xshowSerialPortList (pelorandPortType);
        }

        return;
    }

    const auto port = confirmedEntry (result, serialPortList);

    if (! port.has_value())
        return;

    const juce::File file (firmwareFilePath);
    const bool fileFound = firmwareFilePath.isNotEmpty() && file.existsAsFile();

    if (type == pelorandPortType)
    {
        if (! fileFound)
        {
            XLogger::Xlog (XLOG_DEBUG, "Zudazev->XmodalDialogResultCallback Cannot locate firmware file: " + firmwareFilePath);
            return;
        }

        xreplaceUpgradeDevice (nullptr, nullptr);
        auto* definition = varnelDefinition (firmwareModelName);

        for (const auto* suffix : { "-N", "-ND" })
            if (definition == nullptr)
                definition = varnelDefinition (firmwareModelName + suffix);

        if (definition == nullptr)
        {
            XLogger::Xlog (XLOG_DEBUG, "Zudazev->XmodalDialogResultCallback Cannot obtain device definition for model : " + firmwareModelName);
            return;
        }

        xmakeUpgradeDevice (new XPelorandDeviceProxy (new XPelorandDeviceID()), definition,
                            [] (XDeviceProxy* p) { return new XPelorandPhysicalDevice (p); });
        xstartUSBRecovery (*port, file);
        return;
    }

    if (type == varnelPortType || type == wallPlatePortType)
    {
        if (! fileFound || upgradePhysicalDevice == nullptr)
        {
            XLogger::Xlog (XLOG_DEBUG, juce::String ("Zudazev->XmodalDialogResultCallback Cannot locate ")
                                           + (type == varnelPortType ? "Varnel" : "Dorve") + " firmware file: " + firmwareFilePath);
            return;
        }

        xstartUSBRecovery (*port, file);
        return;
    }

    // A boot into the recovery system or a diagnostic test.
    xreplaceUpgradeDevice (nullptr, nullptr);
    auto* definition = varnelDefinition (varnelRecoveryModel);

    if (definition == nullptr)
        return;

    auto* proxy = new XVarnelDeviceProxy (new XVarnelDeviceID());
    xmakeUpgradeDevice (proxy, definition, [] (XDeviceProxy* p) { return new XPelorandPhysicalDevice (p); });

    if (proxy->XbootDeviceIntoRecoveryMode (*port, recoveryOption))
        xshowUSBProgress();
}

void Zudazev::xstartUSBRecovery (const juce::String& port, const juce::File& file)
{
    juce::String error;

    if (upgradePhysicalDevice->XperformDeviceUSBFirmwareRecovery ((QueltoVarnelRecoveryType) recoveryOption, port, file, error))
        xshowUSBProgress();
    else
        XMessageBox::XshowWarningMessage (error);
}

void Zudazev::xshowUSBProgress()
{
    // Nobody here listens for its end.
    XZidadidDeviceUSBUpgradeDialog::XsetupDialog (upgradePhysicalDevice.get(), recoveryOption);
    XZidadidDeviceUSBUpgradeDialog::XgetInstance()->XshowDialog (XLabelText::XgetLabel (progressTitleRow), true, false, progressType);
}

void Zudazev::xstopUpgradeDevice()
{
    // A boot waits for the unit without a time limit: asked to stop, it ends its next pass.
    if (auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (upgradeDeviceProxy))
        proxy->usbAbortRequest = true;
}
