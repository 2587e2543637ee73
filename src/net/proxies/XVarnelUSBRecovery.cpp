#include "net/proxies/XVarnelFamilyDeviceProxies.h"

#include "ids/XVarnelDeviceID.h"
#include "ids/images/XVarnelFirmware.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XVarnelUSBDialogue.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

#include <algorithm>
#include <vector>

// The USB serial side of Varnel-family units: the recovery boot, the dispatch of a recovery
// image to its board's dialogue, and the three boot-loader dialogues (CPU board; main, I/O and
// front-panel boards; wall plates, amplifiers and Dorve plates).

namespace XVarnelUSBRecoveryDetail
{
    using Step = XVarnelUSBDialogue::XStep;

    constexpr int C_rowInitializing = 249;
    constexpr int C_rowSending = 252;
    constexpr int C_rowSucceeded = 253;
    constexpr int C_rowBootIDRefused = 301;
    constexpr int C_rowCannotReopen = 303;
    constexpr int C_rowCRCError = 310;
    constexpr int C_rowWriteError = 313;
    constexpr int C_rowRecoveryBootDetected = 315;
    constexpr int C_rowRecoveryStarted = 316;
    constexpr int C_rowEraseFailed = 484;

    constexpr int C_waiting = 0, C_started = 1;

    // The boot-loader dialogue logs its refusals as the main and I/O boards' does.
    const char* const C_mainIORefusal = "XVarnelDeviceProxy::xprocessVarnelUSBMainIOFirmwareUpgrade: Invalid firmware data or serial port";

    /** A state list as the time-out rule reads it: the states the time-out does not apply to. */
    std::function<bool (int)> timedExcept (std::initializer_list<int> untimed)
    {
        const std::vector<int> states (untimed);
        return [states] (int state) { return std::find (states.begin(), states.end(), state) == states.end(); };
    }
}

using namespace XVarnelUSBRecoveryDetail;

//==============================================================================
bool XVarnelDeviceProxy::XbootDeviceIntoRecoveryMode (const juce::String& portName, int recoveryType)
{
    return XprocessRemoteCommand (C_proxyModeAsynchronous, C_proxyCommandRecoveryBoot, { juce::var (portName), juce::var (recoveryType) });
}

bool XVarnelDeviceProxy::xbootDeviceIntoRecoveryMode (const juce::String& portName, int recoveryType)
{
    if (portName.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxy::xbootDeviceIntoRecoveryMode: Invalid serial port");
        return false;
    }

    if (recoveryType < QUELTO_VARNEL_RECOVERY_BOOT || recoveryType > QUELTO_VARNEL_RECOVERY_FULL_TEST)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxy::xbootDeviceIntoRecoveryMode: Invalid boot type");
        return false;
    }

    XVarnelUSBDialogue usb (*this, portName);

    if (! usb.XopenPort())
        return false;

    usb.Xreport (329, 0.0);
    usb.serial.XclearBuffer();
    usb.state = C_waiting;
    const bool recovery = recoveryType == QUELTO_VARNEL_RECOVERY_BOOT;

    // No time limit: the prompt comes when the user power-cycles the unit, or the user aborts.
    return usb.Xrun ([&]
    {
        if (usb.state == C_waiting)
        {
            if (recovery && (usb.XreceivedText (XVarnelUSBDialogue::C_autobootPrompts[0]) || usb.XreceivedText (XVarnelUSBDialogue::C_autobootPrompts[1])))
            {
                usb.XstartRecoverySystem();
                usb.Xreport (330, 1.0);
                usb.state = C_started;
            }
            else if (! recovery && usb.XreceivedText ("Seting MAC Address"))
            {
                const bool quick = recoveryType == QUELTO_VARNEL_RECOVERY_QUICK_TEST;
                usb.Xsend (quick ? "g1" : "g0", 2);
                usb.XreportText (quick ? "Running diagnostic Quick Test mode" : "Running diagnostic Full Test mode", 1.0);
                usb.state = C_started;
            }

            return Step::C_continue;
        }

        // The unit starts what it was told; it then shows up in the network view.
        XProxyClock::XsleepMs (recovery ? 60000 : 5000);
        return Step::C_succeeded;
    }, [] (int) { return false; }, 331);
}

//==============================================================================
bool XVarnelDeviceProxy::xrunUSBLoad (const juce::String& logPrefix, const std::function<bool()>& dialogue)
{
    bool idle = false;

    // Two loads of one proxy must not share its port and progress.
    if (! usbUpgradeRunning.compare_exchange_strong (idle, true))
    {
        XLogger::Xlog (XLOG_ERROR, logPrefix + "Loading already in progress! Abort!");
        return false;
    }

    const auto markUpgrading = [this] (bool on)
    {
        return xwithVarnelRecord<bool> (false, [on] (XVarnelDeviceID& record)
        {
            record.firmwareUpgrading = on;
            return true;
        });
    };

    if (! markUpgrading (true))
    {
        XLogger::Xlog (XLOG_ERROR, logPrefix + "Invalid Device ID object");
        usbUpgradeRunning = false;
        return false;
    }

    XsendAction (C_proxyActionFirmwareState);
    const bool loaded = dialogue();
    markUpgrading (false);
    usbUpgradeRunning = false;
    return loaded;
}

bool XVarnelDeviceProxy::xloadDeviceUSBFirmware (XQueltoFirmware* firmware)
{
    auto* recovery = dynamic_cast<XVarnelRecoveryFirmware*> (firmware);

    if (recovery == nullptr || recovery->serialPortName.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelDeviceProxy::xloadDeviceUSBFirmware: Null firmware data or null serial port passed in!");
        return false;
    }

    return xrunUSBLoad ("XVarnelDeviceProxy::xloadDeviceUSBFirmware: ", [this, recovery]
    {
        const auto& port = recovery->serialPortName;

        switch (recovery->recoveryType)
        {
            case QUELTO_VARNEL_RECOVERY_DSP:
                return xprocessVarnelUSBDSPFirmwareUpgrade (port, recovery->part1, recovery->part2);

            case QUELTO_VARNEL_RECOVERY_MAIN_BOARD:
            case QUELTO_VARNEL_RECOVERY_IO_BOARDS:
            case QUELTO_VARNEL_RECOVERY_FRONT_PANEL:
                return xprocessVarnelUSBMainIOFirmwareUpgrade (recovery->recoveryType, port, recovery->part1, recovery->fileBootID[0],
                                                               recovery->fileBootID[1]);

            default:
                return false;
        }
    });
}

//==============================================================================
bool XVarnelDeviceProxy::xprocessVarnelUSBDSPFirmwareUpgrade (const juce::String& portName, const juce::MemoryBlock& program,
                                                              const juce::MemoryBlock& image)
{
    constexpr juce::uint32 blockSize = 16384, blockCount = C_usbFlashImageSize / blockSize;

    XVarnelUSBDialogue usb (*this, portName);

    if (! usb.XopenPortFor (image.getSize() == C_usbFlashImageSize && ! program.isEmpty(),
                            "XVarnelDeviceProxy::xprocessVarnelUSBDSPFirmwareUpgrade: Invalid firmware data or serial port"))
        return false;

    const auto* flash = static_cast<const unsigned char*> (image.getData());
    const auto eraseCode = XSystemSetting::C_Singleton.cpuBoardEraseCode.load();
    juce::uint32 block = 0;
    int eraseClockMs = 0;

    return usb.Xrun ([&]
    {
        switch (usb.state)
        {
            case 6:
                if (usb.Xreceived ({ 0x0C, 0x06, 0x09 }))
                {
                    usb.XreportText (XLiteral::XgetLiteral (299));
                    usb.timeoutMs = 0;
                    usb.state = 9;
                }
                break;

            case 9:
                usb.serial.XcollectInput();

                if (usb.serial.XgetReceived().isEmpty())
                    break;

                if (usb.Xreceived ({ 0x20, 0x50 }) || usb.Xreceived ({ 0x21, 0x50 }))
                {
                    usb.Xreport (300, 0.0);
                    block = 0;
                    usb.timeoutMs = 60000;
                    usb.state = 7;
                }
                else
                {
                    usb.Xfail (C_rowBootIDRefused);
                }
                break;

            case 7:
                if (! usb.XreopenPort (115200))
                {
                    usb.Xfail (C_rowCannotReopen);
                    break;
                }

                XProxyClock::XsleepMs (3000);
                usb.Xsend ({ 0x40 });
                usb.Xreport (302, 0.0);
                usb.timeoutMs = 60000;
                usb.state = 10;
                break;

            case 10:
                if (usb.Xreceived ({ 0xBF, 0x0D, 0x00, 0x00 }))
                {
                    usb.Xreport (304, 0.0);
                    const auto* words = static_cast<const unsigned char*> (program.getData());

                    // Whole words only: a remainder of 1 to 3 bytes is not part of the program.
                    for (size_t at = 0; at + 4 <= program.getSize(); at += 4)
                    {
                        usb.Xsend (words + at, 4);
                        XProxyClock::XsleepMs (1);
                    }

                    if (! usb.XreopenPort (460800))
                    {
                        usb.Xfail (C_rowCannotReopen);
                        break;
                    }

                    usb.Xreport (305, 0.0);
                    usb.timeoutMs = 60000;
                    usb.state = 11;
                }
                break;

            case 11:
                if (usb.Xreceived ({ 0x03, 0x03 }))
                {
                    usb.XsendCode (eraseCode);
                    usb.Xreport (306, 0.0);
                    usb.timeoutMs = 600000;
                    usb.state = 12;
                }
                else
                {
                    usb.Xsend ({ 0x7E });
                }
                break;

            case 12:
                if (usb.Xreceived ({ 0x06, 0x02, 0x03 }))
                {
                    usb.timeoutMs = 60000;
                    usb.state = 13;
                    break;
                }

                if (usb.Xreceived ({ 0x05, 0x08, 0x01 }))
                    usb.Xfail (C_rowEraseFailed);

                eraseClockMs += XSerialDialogue::C_cycleMs;

                if (eraseClockMs % 1000 == 0)
                {
                    const int seconds = eraseClockMs / 1000;
                    usb.XreportText (XLiteral::XgetLiteral (307) + juce::String (seconds / 60) + ":" + juce::String (seconds % 60));
                }
                break;

            case 13:
                usb.XsendFlashBlock (flash, block, blockSize, 10000);
                usb.state = 14;
                break;

            case 14:
                if (usb.XflashBlockReply (309) == XVarnelUSBDialogue::C_accepted)
                {
                    ++block;

                    if (block < blockCount)
                    {
                        usb.Xreport (C_rowSending, (double) block / blockCount);
                        usb.timeoutMs = 0;
                        usb.state = 13;

                        // The port is opened afresh every hundred blocks.
                        if (block % 100 == 0 && ! usb.XreopenPort (460800))
                            usb.Xfail (C_rowCannotReopen);
                    }
                    else
                    {
                        usb.Xreport (308, 0.0);

                        if (! usb.XreopenPort (57600))
                            usb.Xfail (C_rowCannotReopen);

                        usb.timeoutMs = 999000;
                        usb.state = 15;
                    }
                }
                break;

            case 15:
                if (usb.XreceivedText (XVarnelUSBDialogue::C_autobootPrompts[0]) || usb.XreceivedText (XVarnelUSBDialogue::C_autobootPrompts[1]))
                {
                    usb.XstartRecoverySystem();
                    usb.timeoutMs = 0;
                    usb.state = 16;
                }
                break;

            case 16:
                return Step::C_succeeded;

            default:
                usb.Xreport (C_rowInitializing, 0.0);
                usb.serial.XdrainInput();
                usb.Xsend ({ 0x07, 0x01, 0x06 });
                usb.timeoutMs = 60000;
                usb.serial.XclearBuffer();
                usb.state = 6;
                break;
        }

        return Step::C_continue;
    }, timedExcept ({ 0, 9, 13, 16 }), C_rowSucceeded);
}

//==============================================================================
bool XVarnelDeviceProxy::xprocessVarnelUSBMainIOFirmwareUpgrade (int recoveryType, const juce::String& portName, const juce::MemoryBlock& image,
                                                                 juce::uint8 idByte1, juce::uint8 idByte2)
{
    constexpr juce::uint32 blockStride = 4098;
    const auto size = (juce::uint32) image.getSize();
    const juce::uint32 blockCount = size >= 256 ? (size - 256) / 4096 : 0;

    XVarnelUSBDialogue usb (*this, portName);

    // An image too short for its blocks is refused before anything is sent.
    if (! usb.XopenPortFor (size >= 256 && (juce::uint64) blockCount * blockStride <= size, C_mainIORefusal))
        return false;

    const auto* bytes = static_cast<const unsigned char*> (image.getData());
    const bool mainBoard = recoveryType == QUELTO_VARNEL_RECOVERY_MAIN_BOARD;
    juce::uint32 block = 0;

    return usb.Xrun ([&]
    {
        switch (usb.state)
        {
            case 6:
                if (usb.Xreceived ({ 0x0C, 0x06, 0x09 }))
                {
                    if (mainBoard)
                    {
                        usb.XreportText ("Main board " + XLiteral::XgetLiteral (C_rowRecoveryBootDetected));
                        usb.state = 9;
                    }
                    else
                    {
                        usb.XreportText ("I/O board " + XLiteral::XgetLiteral (C_rowRecoveryStarted), 0.0);
                        block = 0;
                        usb.state = 14;
                    }

                    usb.timeoutMs = 240000;
                }
                break;

            case 9:
                usb.serial.XcollectInput();

                if (usb.serial.XgetReceived().isEmpty())
                    break;

                // The board names itself with the two ID bytes, the second first.
                if (usb.Xreceived ({ idByte2, idByte1 }))
                {
                    usb.XreportText ("Main board " + XLiteral::XgetLiteral (C_rowRecoveryStarted), 0.0);
                    block = 0;
                    usb.timeoutMs = 240000;
                    usb.state = 14;
                }
                else
                {
                    usb.Xfail (C_rowBootIDRefused);
                }
                break;

            case 13:
                usb.Xsend (bytes + (size_t) block * blockStride, blockStride);

                if (recoveryType == QUELTO_VARNEL_RECOVERY_IO_BOARDS && block == 1)
                    XProxyClock::XsleepMs (1000);

                ++block;
                usb.timeoutMs = 240000;
                usb.serial.XclearBuffer();
                usb.state = 14;
                break;

            case 14:
                usb.serial.XcollectInput();

                if (usb.serial.XgetReceived().getSize() < 4)
                    break;

                if (usb.Xreceived ({ 0x01, 0x02, 0x03, 0x04 }))
                {
                    if (block == blockCount)
                    {
                        usb.state = 16;
                        break;
                    }

                    usb.Xreport (C_rowSending, (double) block / blockCount);
                    usb.serial.XclearBuffer();
                    usb.timeoutMs = 0;
                    usb.state = 13;
                }
                else if (usb.Xreceived ({ 0x01, 0x02, 0x03, 0x05 }))
                {
                    usb.Xfail (C_rowWriteError);
                }
                else if (usb.Xreceived ({ 0x01, 0x02, 0x03, 0x06 }))
                {
                    usb.Xfail (C_rowCRCError);
                }
                else if (usb.Xreceived ({ 0x01, 0x02, 0x03, 0x07 }))
                {
                    usb.Xfail (314);
                }
                break;

            case 16:
                return Step::C_succeeded;

            default:
                usb.Xreport (mainBoard ? 311 : 312, 0.0);
                usb.serial.XdrainInput();

                if (mainBoard)
                    usb.Xsend ({ 0x05, 0x03, 0x08 });
                else if (recoveryType == QUELTO_VARNEL_RECOVERY_IO_BOARDS)
                    usb.Xsend ({ 0x06, 0x09, 0x02, idByte1, idByte2 });
                else
                    usb.Xsend ({ 0x08, 0x02, 0x07, idByte1, idByte2 });

                usb.timeoutMs = 240000;
                usb.serial.XclearBuffer();
                usb.state = 6;
                break;
        }

        return Step::C_continue;
    }, timedExcept ({ 0, 13, 16 }), C_rowSucceeded);
}

//==============================================================================
bool XVarnelDeviceProxy::xprocessDorveUSBFirmwareUpgrade (const juce::String& portName, const juce::MemoryBlock& image)
{
    constexpr juce::uint32 blockSize = 8192, blockCount = C_usbFlashImageSize / blockSize;

    XVarnelUSBDialogue usb (*this, portName);

    // The dialogue sends every block of the flash: a shorter image is refused before anything is sent.
    if (! usb.XopenPortFor (image.getSize() >= C_usbFlashImageSize, C_mainIORefusal))
        return false;

    const auto* flash = static_cast<const unsigned char*> (image.getData());
    const auto eraseCode = XSystemSetting::C_Singleton.bootLoaderEraseCode.load();
    juce::uint32 block = 0;
    int reconnections = 0;

    return usb.Xrun ([&]
    {
        switch (usb.state)
        {
            case 8:
                usb.Xreport (485, 0.0);
                usb.Xsend ({ 0x7E });

                if (usb.Xreceived ({ 0x0C, 0x06, 0x09 }))
                {
                    usb.XreportText (XLiteral::XgetLiteral (C_rowRecoveryBootDetected));
                    usb.timeoutMs = 240000;
                    usb.state = 17;
                }
                break;

            case 17:
                if (usb.Xreceived ({ 0x03 }))
                {
                    usb.XreportText (XLiteral::XgetLiteral (480));
                    usb.XsendCode (eraseCode);

                    if (! usb.XreopenPort (460800))
                    {
                        usb.Xfail (C_rowCannotReopen);
                        break;
                    }

                    usb.XreportText (XLiteral::XgetLiteral (482) + juce::String (reconnections) + "s", 0.0);
                    ++reconnections;
                    usb.timeoutMs = 500000;
                    usb.serial.XclearBuffer();
                    usb.state = 19;
                }
                break;

            case 19:
                if (usb.Xreceived ({ 0x06, 0x02, 0x03 }))
                {
                    usb.Xreport (C_rowSending, 0.0);
                    usb.timeoutMs = 240000;
                    usb.state = 13;
                }
                else if (usb.Xreceived ({ 0x05, 0x08, 0x01 }))
                {
                    usb.Xfail (C_rowEraseFailed);
                }
                break;

            case 13:
                usb.XsendFlashBlock (flash, block, blockSize, 240000);
                usb.state = 14;
                break;

            case 14:
                if (usb.XflashBlockReply (C_rowWriteError) == XVarnelUSBDialogue::C_accepted)
                {
                    usb.state = ++block == blockCount ? 16 : 13;

                    if (block < blockCount)
                        usb.Xreport (C_rowSending, (double) block / blockCount);
                }
                break;

            case 16:
                return Step::C_succeeded;

            default:
                usb.Xreport (C_rowInitializing, 0.0);
                usb.serial.XdrainInput();
                usb.timeoutMs = 240000;
                usb.serial.XclearBuffer();
                usb.state = 8;
                break;
        }

        return Step::C_continue;
    }, timedExcept ({ 0, 13, 16 }), C_rowSucceeded);
}

//==============================================================================
bool XVarnelQVTIODeviceProxy::xloadDeviceUSBFirmware (XQueltoFirmware* firmware)
{
    static const juce::String prefix ("XVarnelQVTIODeviceProxy::xloadDeviceUSBFirmware: ");
    auto* recovery = dynamic_cast<XVarnelRecoveryFirmware*> (firmware);

    if (recovery == nullptr || recovery->serialPortName.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, prefix + "Null firmware data or null serial port passed in!");
        return false;
    }

    if (recovery->recoveryType < QUELTO_VARNEL_RECOVERY_BLUETOOTH_PLATE || recovery->recoveryType > QUELTO_VARNEL_RECOVERY_AMPLIFIER)
    {
        XLogger::Xlog (XLOG_ERROR, prefix + "Invalid recovery type! Operation aborted");
        return false;
    }

    // Each plate kind's boot ID is its recovery type plus 24,865.
    if (! recovery->XreplaceDorveFirmwareInfo ((juce::uint16) (recovery->recoveryType + 24865)))
    {
        XLogger::Xlog (XLOG_ERROR, prefix + "Error replacing data to FW file!");
        return false;
    }

    return xrunUSBLoad (prefix, [this, recovery] { return xprocessDorveUSBFirmwareUpgrade (recovery->serialPortName, recovery->part1); });
}

bool XQVTDorveDeviceProxy::xloadDeviceUSBFirmware (XQueltoFirmware* firmware)
{
    static const juce::String prefix ("XQVTDorveDeviceProxy::xloadDeviceUSBFirmware: ");
    auto* recovery = dynamic_cast<XVarnelRecoveryFirmware*> (firmware);

    if (recovery == nullptr || recovery->serialPortName.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, prefix + "Null firmware data or null serial port passed in!");
        return false;
    }

    // Whatever the recovery type, a Dorve plate's boot loader takes the boot ID 0x6120.
    if (! recovery->XreplaceDorveFirmwareInfo (0x6120))
    {
        XLogger::Xlog (XLOG_ERROR, prefix + "Error replacing data to FW file!");
        return false;
    }

    return xrunUSBLoad (prefix, [this, recovery] { return xprocessDorveUSBFirmwareUpgrade (recovery->serialPortName, recovery->part1); });
}
