// The constant data of the services, defined in one place so that it is built in one fixed
// order before main runs (and destroyed in the reverse order at exit): the logger's names and
// locks, the edition table, the settings statics, the utility constants and the XML text
// pieces. The colour names live with their values in XUtilityColours.cpp.

#include "services/XLogFile.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

//==============================================================================
// Logger.

std::atomic<XLogLevel> XLogger::C_CurrentLogLevel { XLOG_ERROR };
juce::String XLogger::C_logName[6] = { "NONE   ", "ERROR  ", "WARNING", "INFO   ", "DEBUG  ", "TUNING " };
std::atomic<bool> XLogger::C_networkCapture { false };
std::atomic<bool> XLogger::C_heartbeatMonitor { false };
juce::CriticalSection XLogger::C_captureLock;
juce::CriticalSection XLogger::C_heartbeatLock;
juce::uint32 XLogger::C_captureIndex = 0;
juce::CriticalSection XLogger::C_logLock;
// Destroyed at the program's end: the file is synced and closed then.
std::unique_ptr<XLogFile> XLogger::C_logFilePtr;
std::unique_ptr<juce::File> XLogger::C_captureFilePtr;
std::unique_ptr<juce::File> XLogger::C_heartbeatFilePtr;
std::atomic<juce::uint64> XLogger::C_linesWritten { 0 };
std::atomic<juce::int64> XLogger::C_logFileLimit { XLogger::C_defaultLogFileLimit };
juce::int64 XLogger::C_logBytes = 0;

//==============================================================================
// Edition table.

QueltoOemID XOem::C_CurrentOEM = QUELTO_OEM_QUELTO;

juce::String XOem::C_oemName[C_oemCount] = {
    "Quelto", "OEM1", "OEM2", "OEM3", "OEM4", "OEM5", "OEM6",
    "QueltoChina", "Ferlin", "ZYB", "OEM10", " "
};

namespace XServicesStaticsDetail
{
    const char* const makerRecovery = "Pelorand / Varnel / Brimcastel";
    const char* const makerBios = "Varnel System (BIOS) Update";
    const char* const genericRecovery = "Device USB Firmware Recovery";
    const char* const genericBios = "Device System (BIOS) Update";

    const char* const makerCopyright = "\n\nCopyright (c) 2024 Quelto Audio. All rights reserved.";
    const char* const ferlinCopyright = "\n\nCopyright (c) 2024 Ferlin. All rights reserved.";
    const char* const zybCopyright = "\n\nCopyright (c) 2024 ZYB. All rights reserved.";

    // The maker's content server; the ZYB edition fetches nothing from it.
    const char* const contentServer = "https://content.quelto.example";
    const char* const helpPackage = "http://content.quelto.example/darevivo/QueltoDarevivoHelp/VarnelHelp.zip";
    const char* const helpDocument = "VarnelHelp/VarnelHelp.pdf";

    juce::URL listURL (int edition, const char* makerPath, const char* chinaPath = nullptr, const char* ferlinPath = nullptr)
    {
        switch (edition)
        {
            case QUELTO_OEM_QUELTO:       return juce::URL (juce::String (contentServer) + makerPath);
            case QUELTO_OEM_QUELTO_CHINA: return juce::URL (juce::String (contentServer) + (chinaPath != nullptr ? chinaPath : makerPath));
            case QUELTO_OEM_FERLIN:       return juce::URL (juce::String (contentServer) + (ferlinPath != nullptr ? ferlinPath : makerPath));
            default:                      return juce::URL();
        }
    }

    bool isMakerEdition (int edition)
    {
        return edition == QUELTO_OEM_QUELTO || edition == QUELTO_OEM_QUELTO_CHINA || edition == QUELTO_OEM_FERLIN;
    }
}

juce::String XOem::C_oemLabel[C_labelRows * C_oemCount] = {
    // Row 0: USB firmware-recovery submenu.
    XServicesStaticsDetail::makerRecovery, XServicesStaticsDetail::genericRecovery, XServicesStaticsDetail::genericRecovery,
    XServicesStaticsDetail::genericRecovery, XServicesStaticsDetail::genericRecovery, XServicesStaticsDetail::genericRecovery,
    XServicesStaticsDetail::genericRecovery, XServicesStaticsDetail::makerRecovery, XServicesStaticsDetail::makerRecovery,
    "Pelorand", XServicesStaticsDetail::genericRecovery, XServicesStaticsDetail::genericRecovery,
    // Row 1: system (BIOS) update submenu.
    XServicesStaticsDetail::makerBios, XServicesStaticsDetail::genericBios, XServicesStaticsDetail::genericBios,
    XServicesStaticsDetail::genericBios, XServicesStaticsDetail::genericBios, XServicesStaticsDetail::genericBios,
    XServicesStaticsDetail::genericBios, XServicesStaticsDetail::makerBios, XServicesStaticsDetail::makerBios,
    "Veska System (BIOS) Update", XServicesStaticsDetail::genericBios, XServicesStaticsDetail::genericBios,
    // Rows 2 and 3 are not used.
};

juce::String XOem::C_oemLiteral[C_literalRows * C_oemCount] = {
    // Row 0 is not used.
    {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
    // Row 1: copyright line of the about box.
    XServicesStaticsDetail::makerCopyright, " ", " ", " ", " ", " ", " ",
    XServicesStaticsDetail::makerCopyright, XServicesStaticsDetail::ferlinCopyright, XServicesStaticsDetail::zybCopyright, " ", " ",
    // Row 2: product title.
    "Quelto Darevivo", "Design Platform", "Design Platform", "Design Platform", "Design Platform", "Design Platform", "Design Platform",
    "Quelto Darevivo (China)", "Ferlin Darevivo", "ZYB Zudazev", "Design Platform", "Design Platform",
    // Rows 3 and 4 are not used.
};

juce::String XOem::C_oemImageName[C_oemCount] = {
    "LogoWhiteOnBlack_png", {}, {}, {}, {}, {}, {},
    "LogoWhiteOnBlack_png", "FerlinWhiteOnBlack_png", "zybLogoWhiteOnBlack_png", {}, {}
};

juce::String XOem::C_oemHelpURLZIPName[C_oemCount * C_languageCount];
juce::String XOem::C_oemHelpFileLocalName[C_oemCount * C_languageCount];
juce::URL XOem::C_oemZidadidVersionCheckURL[C_oemCount];
juce::URL XOem::C_oemZidadidFirmwareDetailURL[C_oemCount];
juce::URL XOem::C_oemZidadidTemplateDetailURL[C_oemCount];
juce::URL XOem::C_oemZidadidLuaDriverDetailURL[C_oemCount];

namespace XServicesStaticsDetail
{
    // Fills the help and list columns right after the arrays above are built.
    const bool editionAddressesFilled = []
    {
        for (int edition = 0; edition < XOem::C_oemCount; ++edition)
        {
            for (int language = 0; language < XOem::C_languageCount; ++language)
            {
                const auto cell = edition * XOem::C_languageCount + language;
                XOem::C_oemHelpURLZIPName[cell] = isMakerEdition (edition) ? helpPackage : "";
                XOem::C_oemHelpFileLocalName[cell] = isMakerEdition (edition) ? helpDocument : "";
            }

            XOem::C_oemZidadidVersionCheckURL[edition] = listURL (edition, "/darevivo/Software/QueltoDarevivoVersion.xml",
                                                                  "/darevivo/Software/QueltoDarevivoChinaVersion.xml",
                                                                  "/darevivo/Software/FerlinDarevivoVersion.xml");
            XOem::C_oemZidadidFirmwareDetailURL[edition] = listURL (edition, "/darevivo/Software/FirmwareVersion.xml");
            XOem::C_oemZidadidTemplateDetailURL[edition] = listURL (edition, "/darevivo/Software/DSPTemplateList.xml");
            XOem::C_oemZidadidLuaDriverDetailURL[edition] = listURL (edition, "/darevivo/Software/LuaOfficalDriver.xml");
        }

        return true;
    }();
}

//==============================================================================
// Settings.

// The build's version (the project version in CMakeLists.txt), the one the application reports.
const char* const XSystemSetting::C_programVersion = JUCE_APPLICATION_VERSION_STRING;

const juce::String XSystemSetting::C_swReleaseNote =
    "Version 4.11.2\n"
    "\n"
    "New features\n"
    "- Design templates can be downloaded and applied from the new-project screen.\n"
    "- Network capture and heartbeat monitor for troubleshooting.\n"
    "\n"
    "Enhancements\n"
    "- Faster loading of large projects.\n"
    "\n"
    "Fixes\n"
    "- Settings are saved safely when the program is closed during a save.\n"
    "\n"
    "Known problems\n"
    "- None.\n";

juce::CriticalSection XSystemSetting::C_saveLock;
juce::CriticalSection XSystemSetting::C_logonLock;
const juce::String XSystemSetting::C_defaultBrimcastelLogon ("username=admin&password=hubnorek");
const juce::String XSystemSetting::C_defaultBrimcastelPresetResource ("/system/preset.recall");
juce::String XSystemSetting::C_brimcastelLogon (C_defaultBrimcastelLogon);
juce::String XSystemSetting::C_brimcastelPresetResource (C_defaultBrimcastelPresetResource);
XSystemSetting XSystemSetting::C_Singleton;
bool XSystemSetting::C_classInitialized = false;
std::function<void()> XSystemSetting::C_userInterfaceStartUp;

const juce::String XSystemSetting::C_languageName[C_languageCount] = {
    "English", "Simplify Chinese", "Traditional Chinese", "German", "Italian", "French", "Spanish"
};

const juce::String XSystemSetting::C_regionName[C_regionCount] = {
    "All", "Europe", "North_America", "South_America", "Africa", "Asia_Pacific", "China", "Others"
};

const juce::String XSystemSetting::C_samplingRateName[3] = { "48KHz", "96KHz", "192KHz" };
const juce::String XSystemSetting::C_bluetoothProfileName[3] = { "HFP", "A2DP + AVRCP", "HFP + A2DP + AVRCP" };
const juce::String XSystemSetting::C_bluetoothConnectModeName[2] = {
    "Manual - Always require pairing button press", "Reconnect - Allow reconnection from host device"
};
const juce::String XSystemSetting::C_usbConnectionTypeName[3] = {
    "Speakerphone: Disable Computer AEC", "Speakerphone: Enabled Computer AEC", "Line In/Out"
};
juce::StringArray XSystemSetting::C_defaultFontArray;

//==============================================================================
// Utility constants.

const juce::String XUtility::C_stringEmpty;
const juce::String XUtility::C_string0 = "0";
const juce::String XUtility::C_string1 = "1";
const juce::String XUtility::C_validDecimalChar = "0123456789-";
const juce::String XUtility::C_validHexChar = "0123456789AaBbCcDdEeFf";
const juce::String XUtility::C_validHexCharWithSpace = "0123456789AaBbCcDdEeFf ";
const juce::String XUtility::C_validMacSeparacter = ":-";
const juce::String XUtility::C_minusSignChar = "-";
const juce::String XUtility::C_cr = "\r";
const juce::String XUtility::C_escapedCr = "\\r";
const juce::String XUtility::C_filterOutIPs[2] = { "127.0.0.1", "0.0.0.0" };

const juce::String XUtility::C_validDoubleChar = "0123456789.-";
const juce::String XUtility::C_decimalChar = ".";
const juce::String XUtility::C_validDanteDeviceNameChar = "ABCDEFGHIJKLMONPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-0123456789";
const juce::String XUtility::C_invalid3rdPartyNameChar = "=\" ";
const juce::String XUtility::C_versionSeparatorChar = " .-_";
const juce::String XUtility::C_validSimplePasswordCharacter = "0123456789";

const juce::String XUtility::C_signatureHashName = "FILE_HASH";
const juce::String XUtility::C_signatureEmptyHash = juce::String::repeatedString (" ", 32);
juce::uint32 XUtility::C_crcLookupTable[256] = {};
std::atomic<bool> XUtility::C_crc32Initialized { false };

const juce::String XUtility::C_ctlTargetPrefix = "/CTL";
const juce::String XUtility::C_d_bTargetPrefix = "/D_B";

