#include "net/proxies/XPelorandDeviceProxies.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/images/XQueltoFirmware.h"
#include "net/protocols/XPelorandService.h"
#include "net/proxies/XSerialDialogue.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

// Firmware upgrades of the maker's units: over the network (loaded, read back, compared, then
// run), as one package for the panels that take an application package, and through a USB
// serial link to the unit's boot loader.

namespace XPelorandFirmwareDetail
{
    // Message rows of the texts shown by the USB upgrade dialog.
    constexpr int loadErrorRow = 214, userAbortedRow = 247, timeoutRow = 248, initializingRow = 249, powerCycleRow = 250,
                  powerUpRow = 251, sendingRow = 252, succeededRow = 253, systemErrorRow = 254;

    constexpr juce::uint32 androidMinimumSize = 14, androidMaximumSize = 40000000;
}

bool XPelorandDeviceProxy::XloadFirmwareFile (XQueltoFirmware* firmware, juce::String& error)
{
    return xqueueFirmware (C_proxyCommandFirmware, firmware, error);
}

bool XPelorandDeviceProxy::XloadUSBFirmwareFile (XQueltoFirmware* firmware, juce::String& error)
{
    return xqueueFirmware (C_proxyCommandUSBFirmware, firmware, error);
}

bool XPelorandDeviceProxy::xqueueFirmware (XProxyCommandType command, XQueltoFirmware* firmware, juce::String& error)
{
    if (firmware == nullptr)
        return false;

    // The queued value holds a reference: the image lives until the command has run.
    if (XprocessRemoteCommand (C_proxyModeAsynchronous, command, { juce::var (firmware) }))
        return true;

    error = XLiteral::XgetLiteral (XPelorandFirmwareDetail::loadErrorRow);
    return false;
}

bool XPelorandDeviceProxy::xcompareFirmwareCopy (const unsigned char* image, const unsigned char* copy, juce::uint32 size, const juce::String& logPrefix)
{
    for (juce::uint32 i = 0; i < size; ++i)
    {
        if (copy[i] != image[i])
        {
            XLogger::Xlog (XLOG_ERROR, logPrefix + juce::String (i) + " value:" + juce::String ((int) image[i]) + " device value:" + juce::String ((int) copy[i]));
            return false;
        }
    }

    return true;
}

//==============================================================================
bool XPelorandDeviceProxy::xloadDeviceFirmware (XQueltoFirmware* firmware)
{
    const auto refuse = [] (const char* why)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XPelorandDeviceProxy::xloadDeviceFirmware: ") + why);
        return false;
    };

    if (firmware == nullptr)
        return refuse ("Null firmware data passed in!");

    const bool zipped = firmware->firmwareType == QUELTO_FIRMWARE_PELORAND_ZIP;

    if (firmware->firmwareType != QUELTO_FIRMWARE_PELORAND && ! zipped)
        return false;

    auto record = xgetPelorandSnapshot();

    if (record == nullptr)
        return refuse ("Invalid Device ID object");

    const auto size = firmware->XgetSize();

    if (size == 0 || firmware->XgetData() == nullptr)
        return refuse ("Invalid buffer size!");

    auto* service = XPelorandService::XgetInstance();
    juce::HeapBlock<unsigned char> readBack (size, true);
    XbeginProgressPlan (2);

    const auto finish = [this] (bool result)
    {
        XendProgressPlan();
        return result;
    };

    if (service == nullptr || ! service->XloadFirmwareToDevice (record.get(), firmware->XgetData(), size, zipped)
        || ! (zipped ? service->XreadZipFirmwareFromDevice (record.get(), readBack.get(), size)
                     : service->XreadFirmwareFromDevice (record.get(), readBack.get(), size)))
        return finish (refuse ("error loading device firmware!"));

    if (! xcompareFirmwareCopy (firmware->XgetData(), readBack.get(), size, "XPelorandDeviceProxy::xloadDeviceFirmware: Validation error at positoin :"))
        return finish (false);

    if (! service->XsendDeviceFirmwareUpgradeRunRequest (record.get()))
        return finish (refuse ("error sending upgrade run command!"));

    xsetFirmwareUpgrading (true);
    finish (true);
    XsendAction (C_proxyActionFirmwareState);
    return true;
}

bool XPelorandDeviceProxy::xloadAndroidDeviceFirmware (XQueltoFirmware* firmware)
{
    using namespace XPelorandFirmwareDetail;

    const auto refuse = [] (const char* why)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XPelorandDeviceProxy::xloadAndroidDeviceFirmware: ") + why);
        return false;
    };

    if (firmware == nullptr)
        return refuse ("Null firmware data passed in!");

    if (firmware->firmwareType != QUELTO_FIRMWARE_TAVLIN)
        return false;

    auto record = xgetPelorandSnapshot();

    if (record == nullptr)
        return refuse ("Invalid Device ID object");

    const auto size = firmware->XgetSize();

    if (size < androidMinimumSize || size > androidMaximumSize)
        return refuse ("Invalid buffer size!");

    auto* service = XPelorandService::XgetInstance();

    if (service == nullptr || ! service->XloadAndroidFirmwareToDevice (record.get(), firmware->XgetData(), size))
        return refuse ("error loading Android device firmware!");

    xsetFirmwareUpgrading (true);
    return true;
}

void XPelorandDeviceProxy::xsetFirmwareUpgrading (bool upgrading)
{
    xwithPelorandRecord (false, [upgrading] (XPelorandDeviceID& r) { r.firmwareUpgrading = upgrading; return true; });
}

//==============================================================================
bool XPelorandDeviceProxy::xloadDeviceUSBFirmware (XQueltoFirmware* firmware)
{
    const auto refuse = [] (const juce::String& why)
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxy::xloadDeviceUSBFirmware: " + why);
        return false;
    };

    if (firmware == nullptr || firmware->serialPortName.isEmpty())
        return refuse ("Null firmware data or null serial port passed in!");

    if (usbUpgradeRunning.load())
        return refuse ("Loading already in progress! Abort!");

    if (firmware->firmwareType != QUELTO_FIRMWARE_PELORAND)
        return false;

    if (xgetPelorandSnapshot() == nullptr)
        return refuse ("Invalid Device ID object");

    // The model name goes into a copy: the image object stays as the user loaded it.
    juce::MemoryBlock image (firmware->XgetData(), firmware->XgetSize());
    auto* bytes = static_cast<unsigned char*> (image.getData());
    unsigned int recordCount = 0, recordLength = 0, c = 0, d = 0;

    if (image.getSize() == 0 || ! XUtility::XgetPelorandFirmwareInfo (bytes, (unsigned int) image.getSize(), recordCount, recordLength, c, d))
        return refuse ("Invalid buffer size or invalid buffer data! " + firmware->sourceFile.getFullPathName()
                       + " has no trailer of hex characters before its end; nothing sent");

    auto* definition = definitionCache.load();
    const auto baseName = definition != nullptr ? definition->BASE_NAME : juce::String();
    XUtility::XinsertModelStringIntoPelorandFirmware (bytes, recordCount, recordLength, (unsigned int) image.getSize(), baseName, baseName);

    if (usbUpgradeRunning.exchange (true))
        return refuse ("Loading already in progress! Abort!");

    xsetFirmwareUpgrading (true);
    XsendAction (C_proxyActionFirmwareState);

    const bool result = xprocessPelorandUSBFirmwareUpgrade (firmware->serialPortName, bytes, recordCount, recordLength, c, d);

    xsetFirmwareUpgrading (false);
    usbUpgradeRunning = false;
    return result;
}

void XPelorandDeviceProxy::XsetUSBStatus (const std::optional<juce::String>& text, std::optional<double> fraction)
{
    const juce::ScopedLock sl (usbLock);

    if (text.has_value())
        usbProgressText = *text;

    if (fraction.has_value())
        usbProgressFraction = *fraction;
}

void XPelorandDeviceProxy::XreportUSBStatus (const std::optional<juce::String>& text, std::optional<double> fraction, XProxyActionType action)
{
    XsetUSBStatus (text, fraction);
    XsendAction (action);
}

bool XPelorandDeviceProxy::xprocessPelorandUSBFirmwareUpgrade (const juce::String& portName, unsigned char* image, unsigned int recordCount,
                                                               unsigned int recordLength, unsigned int c, unsigned int d)
{
    using namespace XPelorandFirmwareDetail;

    if (image == nullptr || portName.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, "XPelorandDeviceProxy::xprocessPelorandUSBFirmwareUpgrade: Invalid firmware data or serial port");
        return false;
    }

    usbAbortRequest = false;
    XSerialDialogue dialogue;

    const auto report = [this] (int messageRow, double fraction, XProxyActionType action)
    { XreportUSBStatus (XLiteral::XgetLiteral (messageRow), fraction, action); };

    if (! dialogue.XopenPort (portName, XSerialPortConfig {}))
        return false;

    const auto bytesOf = [] (std::initializer_list<unsigned int> values)
    {
        juce::MemoryBlock block;

        for (auto v : values)
        {
            const auto byte = (unsigned char) v;
            block.append (&byte, 1);
        }

        return block;
    };

    const auto prompt = bytesOf ({ 0x03, 0x03 });
    const auto acknowledgement = bytesOf ({ 0x06, 0x02, 0x03 });
    const auto startPacket = bytesOf ({ 0x02, c, d, 0x03 });

    const auto fail = [&] (int row)
    {
        dialogue.XdrainInput();
        dialogue.XclosePort();
        report (row, 0.0, C_proxyActionUSBFailed);
        return false;
    };

    // Each wait: found, or the time-out or abort that ends the upgrade.
    const auto waitFor = [&] (const juce::MemoryBlock& pattern, int timeoutMs) { return dialogue.XwaitFor (pattern, timeoutMs, &usbAbortRequest); };

    try
    {
        if (usbAbortRequest.load())
            return fail (userAbortedRow);

        report (initializingRow, 0.0, C_proxyActionUSBProgress);
        dialogue.XdrainInput();

        // A unit already in its boot loader shows the prompt within the first second; any
        // other is asked to power-cycle and has two minutes for it.
        auto result = waitFor (prompt, 1000);

        if (result == XSerialDialogue::C_timedOut)
        {
            report (powerCycleRow, 0.0, C_proxyActionUSBProgress);
            dialogue.XclearBuffer();
            result = waitFor (prompt, 120000);

            if (result == XSerialDialogue::C_found)
            {
                report (powerUpRow, 0.0, C_proxyActionUSBProgress);
                dialogue.XdrainInput();
            }
        }

        if (result != XSerialDialogue::C_found)
            return fail (result == XSerialDialogue::C_aborted ? userAbortedRow : timeoutRow);

        dialogue.XsendBytes (startPacket.getData(), startPacket.getSize());
        dialogue.XclearBuffer();

        if ((result = waitFor (acknowledgement, 4000)) != XSerialDialogue::C_found)
            return fail (result == XSerialDialogue::C_aborted ? userAbortedRow : timeoutRow);

        for (unsigned int index = 0; index < recordCount; ++index)
        {
            if (index > 0)
                report (sendingRow, (double) index / (double) recordCount, C_proxyActionUSBProgress);

            dialogue.XdrainInput();
            dialogue.XsendBytes (image + (size_t) index * recordLength, recordLength);

            if ((result = waitFor (acknowledgement, 10000)) != XSerialDialogue::C_found)
                return fail (result == XSerialDialogue::C_aborted ? userAbortedRow : timeoutRow);

            dialogue.XclearBuffer();
        }
    }
    catch (...)
    {
        dialogue.XclosePort();
        report (systemErrorRow, 0.0, C_proxyActionUSBFailed);
        return false;
    }

    dialogue.XclosePort();
    report (succeededRow, 1.0, C_proxyActionUSBSucceeded);
    return true;
}
