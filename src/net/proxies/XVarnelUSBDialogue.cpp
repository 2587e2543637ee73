#include "net/proxies/XVarnelUSBDialogue.h"

#include "net/proxies/XProxyClock.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

#include <cstring>

namespace XVarnelUSBDialogueDetail
{
    // Message rows of the texts every conversation may end with.
    constexpr int C_rowAborted = 247;
    constexpr int C_rowTimeout = 248;
    constexpr int C_rowSystemError = 254;

    XSerialPortConfig lineAt (int speed)
    {
        XSerialPortConfig config;
        config.speed = speed;
        config.dataBits = 8;
        config.parity = 0;
        config.stopBits = 0;
        config.flowControl = XSerialPortConfig::FlowControlNone;
        return config;
    }

    juce::MemoryBlock blockOf (std::initializer_list<int> bytes)
    {
        juce::MemoryBlock block;

        for (const int b : bytes)
        {
            const auto byte = (unsigned char) b;
            block.append (&byte, 1);
        }

        return block;
    }
}

using namespace XVarnelUSBDialogueDetail;

const char* const XVarnelUSBDialogue::C_autobootPrompts[2] = { "Hit any key to stop autoboot: ", "Hit 'ENTER' to stop autoboot: " };

XVarnelUSBDialogue::XVarnelUSBDialogue (XPelorandDeviceProxy& p, const juce::String& port) : proxy (p), portName (port) {}

bool XVarnelUSBDialogue::XopenPort()
{
    proxy.usbAbortRequest = false;
    return XreopenPort (57600);
}

bool XVarnelUSBDialogue::XopenPortFor (bool imageFits, const char* refusal)
{
    if (! imageFits || portName.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, refusal);
        return false;
    }

    return XopenPort();
}

bool XVarnelUSBDialogue::XreopenPort (int speed)
{
    return serial.XopenPort (portName, lineAt (speed));
}

//==============================================================================
void XVarnelUSBDialogue::XsetText (int row)
{
    proxy.XsetUSBStatus (XLiteral::XgetLiteral (row), std::nullopt);
}

void XVarnelUSBDialogue::XreportText (const juce::String& text, double fraction, XProxyActionType action)
{
    proxy.XreportUSBStatus (text, fraction, action);
}

void XVarnelUSBDialogue::XreportText (const juce::String& text, XProxyActionType action)
{
    proxy.XreportUSBStatus (text, std::nullopt, action);
}

void XVarnelUSBDialogue::Xreport (int row, double fraction, XProxyActionType action)
{
    XreportText (XLiteral::XgetLiteral (row), fraction, action);
}

void XVarnelUSBDialogue::Xfail (int row)
{
    XsetText (row);
    failed = true;
}

//==============================================================================
bool XVarnelUSBDialogue::Xreceived (std::initializer_list<int> bytes)
{
    serial.XcollectInput();
    return serial.XtakeThrough (blockOf (bytes));
}

bool XVarnelUSBDialogue::XreceivedText (const char* text)
{
    serial.XcollectInput();
    return serial.XtakeThrough (juce::MemoryBlock (text, std::strlen (text)));
}

void XVarnelUSBDialogue::Xsend (std::initializer_list<int> bytes)
{
    const auto block = blockOf (bytes);
    serial.XsendBytes (block.getData(), block.getSize());
}

void XVarnelUSBDialogue::XsendCode (juce::uint32 code)
{
    Xsend ({ (int) (code & 0xFF), (int) ((code >> 8) & 0xFF), (int) ((code >> 16) & 0xFF), (int) (code >> 24) });
}

void XVarnelUSBDialogue::XsendBlock (const unsigned char* data, size_t count)
{
    bool erased = true;

    for (size_t i = 0; i < count && erased; ++i)
        erased = data[i] == 0xFF;

    if (erased)
    {
        Xsend ({ 0x02 });
        return;
    }

    XUtility::XinitializeCRC32Table (0xEDB88320u);
    const auto crc = XUtility::XcalculateCRC32 (0xFFFFFFFFu, data, (int) count) ^ 0xFFFFFFFFu;
    Xsend ({ 0x01 });
    Xsend (data, count);
    Xsend ({ (int) (crc >> 24), (int) ((crc >> 16) & 0xFF), (int) ((crc >> 8) & 0xFF), (int) (crc & 0xFF) });
}

void XVarnelUSBDialogue::XsendFlashBlock (const unsigned char* flash, juce::uint32 index, size_t blockSize, int replyTimeoutMs)
{
    serial.XdrainInput();
    XsendBlock (flash + (size_t) index * blockSize, blockSize);
    timeoutMs = replyTimeoutMs;
    serial.XclearBuffer();
}

XVarnelUSBDialogue::XBlockReply XVarnelUSBDialogue::XflashBlockReply (int writeErrorRow)
{
    if (Xreceived ({ 0x06, 0x02, 0x03 }))
        return C_accepted;

    if (Xreceived ({ 0x09, 0x04, 0x07 }))
        Xfail (writeErrorRow);
    else if (Xreceived ({ 0x08, 0x02, 0x09 }))
        Xfail (310);
    else
        return C_noReply;

    return C_refused;
}

void XVarnelUSBDialogue::XstartRecoverySystem()
{
    for (int i = 0; i < 5; ++i)
        Xsend ({ 0x0D });

    XProxyClock::XsleepMs (3000);
    Xsend ("run rcvboot\r", 12);
}

//==============================================================================
bool XVarnelUSBDialogue::Xrun (const std::function<XStep()>& step, const std::function<bool (int)>& timed, int successRow)
{
    try
    {
        for (;;)
        {
            if (proxy.usbAbortRequest.load())
            {
                serial.XdrainInput();
                Xfail (C_rowAborted);
            }

            if (! failed && timeoutMs <= 0 && timed (state))
            {
                serial.XdrainInput();
                Xfail (C_rowTimeout);
            }

            if (failed)
                return xfinish (false, successRow);

            if (step() == C_succeeded)
                return xfinish (true, successRow);

            // A pool thread asked to end takes it as the user's abort.
            if (! XProxyClock::XsleepMs (XSerialDialogue::C_cycleMs))
                proxy.usbAbortRequest = true;

            if (timeoutMs > 0)
                timeoutMs -= XSerialDialogue::C_cycleMs;
        }
    }
    catch (...)
    {
        serial.XclosePort();
        Xreport (C_rowSystemError, 0.0, C_proxyActionUSBFailed);
        return false;
    }
}

bool XVarnelUSBDialogue::xfinish (bool succeeded, int successRow)
{
    serial.XclosePort();

    if (succeeded)
    {
        Xreport (successRow, 1.0, C_proxyActionUSBSucceeded);
        return true;
    }

    proxy.XreportUSBStatus (std::nullopt, 0.0, C_proxyActionUSBFailed);
    return false;
}
