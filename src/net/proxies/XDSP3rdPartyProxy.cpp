#include "net/proxies/XDSP3rdPartyProxy.h"

#include "ids/XDSP3rdPartyParameterID.h"
#include "net/QueltoBaseNetwork.h"
#include "net/XTCPClient.h"
#include "net/XUDPClient.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "thirdparty/X3rdPartyService.h"

#include <cmath>
#include <cstdio>

namespace
{
    /** Sends a request and reads the answer into a buffer as long as the answer pattern (or
        none), stopping at the end byte when there is one: the reply trimmed to what came, or
        false when nothing could be sent. */
    bool exchangeForAnswer (XTCPClient& client, const XDSP3rdPartyParameterID& parameter, const juce::MemoryBlock& request,
                            bool closeWhenIdle, juce::MemoryBlock& reply)
    {
        reply.setSize (parameter.XgetReadResultRawString().isNotEmpty() ? parameter.XgetReadResultMessage().getSize() : 0, true);
        const int got = client.XsendMessageAndGetReply (parameter.IP, parameter.PORT, closeWhenIdle, request.getData(),
                                                        (unsigned int) request.getSize(), reply.getData(), (unsigned int) reply.getSize(),
                                                        true, parameter.XgetEndByteType() != 0, parameter.XgetMessageFormat().endByte);

        if (got < 0)
        {
            XLogger::Xlog (XLOG_ERROR, "X3rdPartyService::xtcpSendCommandAndGetReply: Error writing TCP message to remote.");
            return false;
        }

        reply.setSize ((size_t) got);
        return true;
    }
}

XDSP3rdPartyProxy::XDSP3rdPartyProxy() = default;
XDSP3rdPartyProxy::~XDSP3rdPartyProxy() = default;

void XDSP3rdPartyProxy::XinitializeDSPProxyObject (XDSPParameterID* parameter)
{
    XDSPProxy::XinitializeDSPProxyObject (parameter);
    auto* copy = xtakeParameterCopy<XDSP3rdPartyParameterID> (parameter);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSP3rdPartyProxy->XinitializeDSPProxyObject: Invalid DSP 3rd party Parameter.");
        return;
    }

    if (! copy->XgetReadEnable())
        XsetValueValid();
}

XDSP3rdPartyParameterID* XDSP3rdPartyProxy::XgetThirdPartyParameterID() const
{
    return dynamic_cast<XDSP3rdPartyParameterID*> (parameterID.get());
}

juce::MemoryBlock XDSP3rdPartyProxy::XbuildWriteMessage (const XDSP3rdPartyParameterID& parameter, juce::int32 value)
{
    juce::MemoryBlock image (parameter.XgetWriteMessage());
    const int start = parameter.WRITE_VALUE_START, length = parameter.WRITE_VALUE_LENGTH;
    const int ends = parameter.XgetMessageFormat().endLength;
    const int format = parameter.XgetValueFormat();
    auto* bytes = static_cast<juce::uint8*> (image.getData());
    bool checksum = true;

    if (format != 0 && start >= 1 && length >= 1 && (int) image.getSize() >= start + length - 1 + ends)
    {
        auto* at = bytes + start - 1;

        switch (format)
        {
            case 1:
            {
                char text[128] = {};
                const int decimals = parameter.XgetDecimals();

                if (decimals >= 1 && decimals <= 4)
                    XCLocale::Xprint (text, sizeof (text), "%0*.*f", length, decimals, (double) value / std::pow (10.0, decimals));
                else
                    XCLocale::Xprint (text, sizeof (text), "%0*d", length, (int) value);

                for (int i = 0; i < length; ++i)
                    at[i] = (juce::uint8) (i < (int) sizeof (text) ? text[i] : 0);

                break;
            }

            case 2:
            case 3:
            case 4:
            {
                const int width = format == 2 ? 4 : format == 3 ? 2 : 1;

                if (length != width)
                {
                    checksum = false;
                    break;
                }

                for (int i = 0; i < width; ++i)
                    at[i] = (juce::uint8) ((juce::uint32) value >> (8 * (width - 1 - i)));

                break;
            }

            case 5:
            {
                auto rest = (juce::uint32) value;

                for (int i = length; --i >= 0;)
                {
                    at[i] = (juce::uint8) (rest % 96 + 32);
                    rest /= 96;
                }

                break;
            }

            default:
                checksum = false;
                break;
        }
    }

    if (checksum && parameter.XgetCheckSumType() != 0)
        parameter.xgenerateCheckSum (image);

    return image;
}

bool XDSP3rdPartyProxy::xDSPWrite()
{
    auto* parameter = XgetThirdPartyParameterID();

    if (parameter == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSP3rdPartyProxy->xDSPWrite: Null parameter ID.");
        return false;
    }

    return xrunWriteCycle ([parameter] (const juce::var& value)
    {
        const auto image = XbuildWriteMessage (*parameter, (juce::int32) (int) value);
        bool sent = false;

        if (parameter->TRANSPORT == 0)
        {
            if (auto client = X3rdPartyService::XgetTCPClient())
            {
                sent = client->XsendMessageAndGetReply (parameter->IP, parameter->PORT, ! parameter->TCP_KEEP, image.getData(),
                                                        (unsigned int) image.getSize(), nullptr, 0, true, false, 0) >= 0;

                if (! sent)
                    XLogger::Xlog (XLOG_ERROR, "X3rdPartyService::xtcpSendCommandAndGetReply: Error writing TCP message to remote.");
            }

            if (! sent)
                XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPWriteCommand: Error sending TCP DSP write command. Send Aborted!");
        }
        else if (parameter->TRANSPORT == 1)
        {
            auto client = X3rdPartyService::XgetUDPClient();
            XUtility::XdumpBuffer ("sending UDP DSP write:", image.getData(), (unsigned int) image.getSize());
            sent = client != nullptr && client->XsendMessage (parameter->IP, parameter->PORT, 0, image.getData(), (unsigned int) image.getSize()) == 1;

            if (! sent)
            {
                XLogger::Xlog (XLOG_ERROR, "XPelorandService->xudpSendCommand: Error writing 3rd party UDP message to remote");
                XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPWriteCommand: Error sending UDP DSP write command. Send Aborted!");
            }
        }
        else
        {
            XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPWriteCommand: Invalid transport type. Send Aborted!");
        }

        if (! sent)
            XLogger::Xlog (XLOG_ERROR, "XDSP3rdPartyProxy->xDSPWrite: Error sending DSP write command");

        return sent;
    });
}

bool XDSP3rdPartyProxy::xcanReadBack() const
{
    auto* parameter = XgetThirdPartyParameterID();
    return parameter != nullptr && parameter->XgetReadEnable();
}

bool XDSP3rdPartyProxy::xDSPRead()
{
    auto* parameter = XgetThirdPartyParameterID();

    if (parameter == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSP3rdPartyProxy->xDSPRead: Null parameter ID.");
        return false;
    }

    if (! parameter->XgetReadEnable())
    {
        XsetValueValid();
        return true;
    }

    int value = 0;
    juce::MemoryBlock reply;
    bool accepted = false;

    {
        const juce::ScopedLock sl (sendLock);
        auto client = X3rdPartyService::XgetTCPClient();

        if (parameter->TRANSPORT != 0)
        {
            XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPReadCommand: Error sending DSP read command. Does not support NON-TCP Read. Send Aborted!");
        }
        else if (client == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPReadCommand: Error sending DSP read command. Send Aborted!");
        }
        else
        {
            if (! exchangeForAnswer (*client, *parameter, parameter->XgetReadMessage(), ! parameter->TCP_KEEP, reply))
            {
                XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPReadCommand: Error sending DSP read command. Send Aborted!");
            }
            else
            {
                accepted = parameter->XinterpretReadResultString (reply, value);

                if (! accepted)
                    XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPReadCommand: Error sending DSP read command. Send Aborted!");
                else
                    X3rdPartyService::XnotifyDSPDataUpdated (parameter, reply);
            }
        }
    }

    if (! accepted)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSP3rdPartyProxy->xDSPRead: Error sending DSP read command");
        return false;
    }

    xfinishRead (juce::var (value));
    return true;
}

//==============================================================================
XDSP3rdPartyTestProcessor::XDSP3rdPartyTestProcessor (Quelto3rdPartyTestType type, const XDSP3rdPartyParameterID& p, XResultCallback callback)
    : juce::Thread ("3rdPartyTest_Processor"), testType (type), parameter (std::make_unique<XDSP3rdPartyParameterID>()),
      onResult (std::move (callback))
{
    parameter->XcopyFromIDObject (&p);
}

XDSP3rdPartyTestProcessor::~XDSP3rdPartyTestProcessor()
{
    XNetworkUtility::XstopThread (*this, 10000);
}

void XDSP3rdPartyTestProcessor::run()
{
    const XCLocaleScope cLocale;

    XResult result;

    if (testType == C_3rdPartyTestRead)
        xreadTest (result);
    else if (testType == C_3rdPartyTestWrite)
        xwriteTest (result);
    else
        xconnectionTest (result);

    if (onResult != nullptr && ! juce::MessageManager::callAsync ([callback = onResult, result] { callback (result); }))
        XLogger::Xlog (XLOG_ERROR, "XDSP3rdPartyTestProcessor->run: the result could not be handed over");
}

void XDSP3rdPartyTestProcessor::xreadTest (XResult& result)
{
    juce::MemoryBlock request (parameter->XgetReadMessage());

    if (parameter->XgetCheckSumType() != 0)
        parameter->xgenerateCheckSum (request);

    if (parameter->TRANSPORT != 0)
    {
        XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPTestReadCommand: Error sending DSP Test read command. Does not support NON-TCP Read. Send Aborted!");
        return;
    }

    auto client = X3rdPartyService::XgetTCPClient();

    if (client == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPTestReadCommand: Error sending DSP read command. Null value. Send Aborted!");
        return;
    }

    // Blocks move into the result: copy-assigning an empty juce::MemoryBlock copies from a null pointer.
    result.sent = std::move (request);
    juce::MemoryBlock reply;

    if (! exchangeForAnswer (*client, *parameter, result.sent, true, reply))
    {
        XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPTestReadCommand: Error sending DSP Test read command. Send Aborted!");
        return;
    }

    int value = 0;
    parameter->XinterpretReadResultString (reply, value);
    result.received = std::move (reply);
}

void XDSP3rdPartyTestProcessor::xwriteTest (XResult& result)
{
    juce::MemoryBlock message (parameter->XgetWriteMessage());

    if (parameter->XgetCheckSumType() != 0)
        parameter->xgenerateCheckSum (message);

    result.sent = std::move (message);
    const auto& sent = result.sent;

    if (parameter->TRANSPORT == 0)
    {
        auto client = X3rdPartyService::XgetTCPClient();

        if (client == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPTestWriteCommand: Error sending TCP DSP Test write command. null value. Send Aborted!");
            return;
        }

        const bool endDetection = parameter->XgetEndByteType() != 0;
        juce::MemoryBlock reply (endDetection ? 100 : 0, true);
        const int got = client->XsendMessageAndGetReply (parameter->IP, parameter->PORT, true, sent.getData(), (unsigned int) sent.getSize(),
                                                         reply.getData(), (unsigned int) reply.getSize(), true, endDetection,
                                                         parameter->XgetMessageFormat().endByte);

        if (got < 0)
        {
            XLogger::Xlog (XLOG_ERROR, "X3rdPartyService::xtcpSendCommandAndGetReply: Error writing TCP message to remote.");
            XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPTestWriteCommand: Error sending TCP DSP Test write command. Send Aborted!");
            return;
        }

        reply.setSize ((size_t) got);
        result.received = std::move (reply);
    }
    else if (parameter->TRANSPORT == 1)
    {
        auto client = X3rdPartyService::XgetUDPClient();

        if (client == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPTestWriteCommand: Error sending UDP DSP Test write command. null value. Send Aborted!");
            return;
        }

        if (client->XsendMessage (parameter->IP, parameter->PORT, 0, sent.getData(), (unsigned int) sent.getSize()) != 1)
        {
            XLogger::Xlog (XLOG_ERROR, "XPelorandService->xudpSendCommand: Error writing 3rd party UDP message to remote");
            XLogger::Xlog (XLOG_ERROR, "X3rdPartyService->XsendDSPTestWriteCommand: Error sending UDP DSP Test write command. Send Aborted!");
        }
    }
}

void XDSP3rdPartyTestProcessor::xconnectionTest (XResult& result)
{
    unsigned char address[4] = {};
    const bool validIP = XUtility::XconvertStringToIPAddress (parameter->IP, address)
                         && (address[0] | address[1] | address[2] | address[3]) != 0;
    result.testStatus = 3;

    if (validIP && parameter->PORT >= 1 && parameter->PORT <= 65535 && X3rdPartyService::XgetTCPClient() != nullptr
        && XTCPClient::XtestTCPConnection (parameter->IP, parameter->PORT))
        result.testStatus = 2;
}
