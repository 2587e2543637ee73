#include "net/proxies/XDSPQueltoProxy.h"

#include "ids/XDSPQueltoParameterID.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/protocols/XPelorandService.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XDSPBrimcastelProxies.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

XDSPQueltoProxy::XDSPQueltoProxy() = default;
XDSPQueltoProxy::~XDSPQueltoProxy() = default;

void XDSPQueltoProxy::XinitializeDSPProxyObject (XDSPParameterID* parameter)
{
    XDSPProxy::XinitializeDSPProxyObject (parameter);
    auto* own = xtakeParameterCopy<XDSPQueltoParameterID> (parameter);

    if (own == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPQueltoProxy->XinitializeDSPProxyObject: Invalid DSP Parameter.");
        return;
    }

    own->XregenerateProxyKey();

    valueDataType = XDSPProxyManager::XgetInstance().XgetParamDataType (own->XgetModuleDefinitionName(), own->XgetDSPParamID());
}

XDSPQueltoParameterID* XDSPQueltoProxy::XgetQueltoParameterID() const
{
    return dynamic_cast<XDSPQueltoParameterID*> (parameterID.get());
}

bool XDSPQueltoProxy::XisPeriodicVarnel (XDSPParameterID* parameter)
{
    auto* own = dynamic_cast<XDSPQueltoParameterID*> (parameter);
    return own != nullptr && own->XgetDSPType() == QUELTO_DSP_VARNEL && (own->XgetDSPModType() & ~8) == 1;
}

XProxyHold<XDeviceProxy> XDSPQueltoProxy::XfindDeviceProxy() const
{
    auto* parameter = XgetQueltoParameterID();

    if (parameter == nullptr)
        return {};

    const auto unit = parameter->XgetDevicePhysicalID();

    // Text targets of Brimcastel units belong to the Brimcastel manager.
    if (parameter->XgetDSPType() == QUELTO_DSP_BRIMCASTEL)
        if (auto* brimcastel = XBrimcastelDeviceProxyManager::C_Singleton.load())
            if (auto proxy = brimcastel->XfindDeviceProxy (unit))
                return proxy;

    if (auto* pelorand = XPelorandDeviceProxyManager::C_Singleton.load())
        if (auto proxy = pelorand->XfindDeviceProxy (unit))
            return XProxyHold<XDeviceProxy> (std::move (proxy));

    if (auto* varnel = XVarnelDeviceProxyManager::C_Singleton.load())
        return varnel->XfindDeviceProxy (unit);

    return {};
}

std::unique_ptr<XDeviceID> XDSPQueltoProxy::XgetDeviceIDCache()
{
    auto proxy = XfindDeviceProxy();
    return proxy ? proxy->XgetDeviceIDSnapshot() : nullptr;
}

void XDSPQueltoProxy::XaddProxyListener (XDSPQueltoProxyListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    proxyListeners.addIfNotAlreadyThere (listener);
}

void XDSPQueltoProxy::XremoveProxyListener (XDSPQueltoProxyListener* listener)
{
    const juce::ScopedLock sl (listenerLock);
    proxyListeners.removeAllInstancesOf (listener);
}

bool XDSPQueltoProxy::XhasProxyListener (XDSPQueltoProxyListener* listener) const
{
    const juce::ScopedLock sl (listenerLock);
    return proxyListeners.contains (listener);
}

//==============================================================================
void XDSPQueltoProxy::XaddValueSubscriber()
{
    auto count = subscriptionCount.load();

    // Only the first subscriber asks the unit; the others are counted.
    while (true)
    {
        if (count <= 0)
        {
            if (subscriptionCount.compare_exchange_weak (count, 1))
                return xannounceSubscription (true);
        }
        else if (subscriptionCount.compare_exchange_weak (count, count + 1))
        {
            return;
        }
    }
}

void XDSPQueltoProxy::XremoveValueSubscriber()
{
    auto count = subscriptionCount.load();

    // Only the last subscriber tells the unit to stop.
    while (true)
    {
        if (count == 1)
        {
            if (subscriptionCount.compare_exchange_weak (count, 0))
                return xannounceSubscription (false);
        }
        else if (subscriptionCount.compare_exchange_weak (count, count - 1))
        {
            return;
        }
    }
}

void XDSPQueltoProxy::xannounceSubscription (bool subscribed)
{
    auto* parameter = XgetQueltoParameterID();

    if (parameter == nullptr)
        return;

    const auto& target = parameter->XgetControlString();

    if (auto record = XgetDeviceIDCache())
        if (auto* varnel = XVarnelService::XgetInstance())
        {
            const juce::StringArray targets (target);

            if (subscribed)
                varnel->XsendDSPSubscriptionMessage (record.get(), targets);
            else
                varnel->XsendDSPUnsubscriptionMessage (record.get(), targets);
        }

    juce::Array<XDSPQueltoProxyListener*> listeners;

    {
        const juce::ScopedLock sl (listenerLock);
        listeners = proxyListeners;
    }

    for (int i = listeners.size(); --i >= 0;)
        if (XhasProxyListener (listeners[i]))
            listeners[i]->XDSPSubscriptionStateChangedHandler (parameter->XgetDevicePhysicalID(), &target, subscribed);
}

//==============================================================================
namespace
{
    /** A Pelorand DSP message of the parameter addressed as the proxies send it: to the unit,
        from the PC's own system device (zeros without one), by TCP. */
    template <typename Message>
    void addressPelorandFrame (Message& message, XDSPQueltoParameterID& parameter, const XDeviceID& record)
    {
        message.XinitializeMessage();
        message.XgetPayload().XloadDSPParameter (parameter);
        message.XsetDestination (record.deviceMac);
        message.XsetSource (XPelorandMessage::C_systemDevice != nullptr ? XPelorandMessage::C_systemDevice->deviceMac : nullptr);
        message.XsetTransport (XPelorandFrame::C_transportTCP);
    }

    juce::String frameText (XPelorandMessage& message)
    {
        message.XupdateMessageLengthAndCRC();
        return XUtility::XhexOfBytes (message.XgetBuffer(), juce::jmin (message.XgetFrameSize(), message.XgetBufferLength()), "");
    }
}

void XDSPQueltoProxy::XobtainDSPWriteCommandString (juce::var value, juce::String& text)
{
    xobtainCommandString (&value, text);
}

void XDSPQueltoProxy::XobtainDSPReadCommandString (juce::String& text)
{
    xobtainCommandString (nullptr, text);
}

void XDSPQueltoProxy::xobtainCommandString (const juce::var* value, juce::String& text)
{
    auto* parameter = XgetQueltoParameterID();
    auto record = XgetDeviceIDCache();

    if (parameter == nullptr || record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDSPQueltoProxy->") + (value != nullptr ? "XobtainDSPWriteCommandString" : "XobtainDSPReadCommandString")
                                       + ": Null device ID object or Null parameter ID.");
        text = {};
        return;
    }

    switch (parameter->XgetDSPType())
    {
        case QUELTO_DSP_PELORAND:
            if (value != nullptr)
            {
                XPelorandDSPWriteMessage message;
                addressPelorandFrame (message, *parameter, *record);
                message.XgetPayload().XsetValue ((int) *value);
                text = frameText (message);
            }
            else
            {
                XPelorandDSPReadMessage message;
                addressPelorandFrame (message, *parameter, *record);
                text = frameText (message);
            }

            break;

        case QUELTO_DSP_VARNEL:
        case QUELTO_DSP_BRIMCASTEL:
            if (auto* varnel = XVarnelService::XgetInstance())
            {
                if (value != nullptr)
                    varnel->XobtainDSPWriteCommandString (record.get(), parameter->XgetControlString(), (int) *value, text);
                else
                    varnel->XobtainDSPReadCommandString (record.get(), parameter->XgetControlString(), text);
            }

            break;

        default:
            break;
    }
}

//==============================================================================
bool XDSPQueltoProxy::xDSPWrite()
{
    return xrunWriteCycle ([this] (const juce::var& value)
    {
        auto record = XgetDeviceIDCache();
        auto* parameter = XgetQueltoParameterID();

        if (parameter == nullptr || record == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XDSPQueltoProxy->xDSPWrite: Null device ID object or Null parameter ID.");
            return false;
        }

        return xsendValue (*record, *parameter, value);
    });
}

bool XDSPQueltoProxy::xsendValue (XDeviceID& record, XDSPQueltoParameterID& parameter, const juce::var& value)
{
    const auto& target = parameter.XgetControlString();
    auto* varnel = XVarnelService::XgetInstance();

    const auto failed = [] (const char* line)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDSPQueltoProxy->xDSPWrite: ") + line);
        return false;
    };

    switch (parameter.XgetDSPType())
    {
        case QUELTO_DSP_PELORAND:
        {
            auto* service = XPelorandService::XgetInstance();
            XPelorandDSPWriteMessage request;
            XPelorandDSPMessage reply;   // the bare acknowledgement
            request.XinitializeMessage();
            request.XgetPayload().XloadDSPParameter (parameter);
            request.XgetPayload().XsetValue ((int) value);
            reply.XinitializeMessage();

            if (service == nullptr || service->XgetTCPClient() == nullptr || ! service->xtcpSendCommandAndGetReply (&record, request, reply))
            {
                XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendDSPWriteCommand: Error sending DSP write command. Send Aborted!");
                return failed ("Error sending Pelorand DSP write command");
            }

            return true;
        }

        case QUELTO_DSP_VARNEL:
            switch (parameter.XgetProcessType())
            {
                case VARNEL_PROCESS_DSP:
                    return (varnel != nullptr && varnel->XsendDSPWrite (&record, target, (int) value))
                        || failed ("Error sending Varnel DSP write command");

                case VARNEL_PROCESS_CTL:
                case VARNEL_PROCESS_BINARY:
                {
                    // Control-logic and binary targets take the value as text of its type.
                    const auto text = XUtility::XconvertVarDataValueToString (value, (QueltoValueDataType) valueDataType);

                    if (varnel != nullptr && varnel->XsendTCPStringCommand (&record, VARNEL_COMMAND_SET_STR, target, text))
                        return true;

                    return failed (parameter.XgetProcessType() == VARNEL_PROCESS_CTL ? "Error sending Varnel CLT write command"
                                                                                            : "Error sending Varnel DSP_BIN write command");
                }

                default:
                    return failed ("Invalid processor type. Operation aborted!");
            }

        case QUELTO_DSP_BRIMCASTEL:
            if (parameter.XgetProcessType() != VARNEL_PROCESS_DSP)
                return failed ("Invalid processor type. Operation aborted!");

            return XDSPBrimcastelProxy::XsendValueText (record, target, value.toString())
                || failed ("Error sending Brimcastel DSP write command");

        default:
            return true;   // no family to send to: the cycle goes on as after a send
    }
}

bool XDSPQueltoProxy::xDSPRead()
{
    auto record = XgetDeviceIDCache();
    auto* parameter = XgetQueltoParameterID();

    if (parameter == nullptr || record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPQueltoProxy->xDSPRead: Null device ID object or Null parameter ID.");
        return false;
    }

    juce::var value;
    bool read = false;
    const auto readMark = XnextValueMark();

    {
        const juce::ScopedLock sl (sendLock);
        read = xreadValue (*record, *parameter, value);
    }

    if (! read)
        return false;

    // The answer is as new as the request: a value the unit pushed meanwhile is newer (over a
    // slow link, or queued behind another exchange, the answer may come seconds later).
    if (XtookPushedValueSince (readMark))
    {
        xendWriteState();
        return true;
    }

    // A unit value reaches every DSP listener (the manager included).
    if (parameter->XgetDSPType() == QUELTO_DSP_PELORAND)
        if (auto* service = XPelorandService::XgetInstance())
            service->XreportDSPValue (parameter->XgetDevicePhysicalID(), parameter, (int) value);

    xfinishRead (value);
    return true;
}

bool XDSPQueltoProxy::xreadValue (XDeviceID& record, XDSPQueltoParameterID& parameter, juce::var& value)
{
    const auto& target = parameter.XgetControlString();
    auto* varnel = XVarnelService::XgetInstance();

    const auto failed = [] (const char* line)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDSPQueltoProxy->xDSPRead: ") + line);
        return false;
    };

    switch (parameter.XgetDSPType())
    {
        case QUELTO_DSP_PELORAND:
        {
            auto* service = XPelorandService::XgetInstance();
            XPelorandDSPReadMessage request;
            XPelorandDSPWriteMessage reply;
            request.XinitializeMessage();
            request.XgetPayload().XloadDSPParameter (parameter);
            reply.XinitializeMessage();
            XDSPQueltoParameterID answered;
            juce::int32 number = 0;

            if (service == nullptr || service->XgetTCPClient() == nullptr || ! service->xtcpSendCommandAndGetReply (&record, request, reply)
                || ! reply.XreadDSPParameter (answered, number))
            {
                XLogger::Xlog (XLOG_ERROR, "XPelorandService->XsendDSPReadCommand: Error sending DSP read command. Send Aborted!");
                return failed ("Error sending Pelorand DSP read command");
            }

            value = number;
            return true;
        }

        case QUELTO_DSP_VARNEL:
            switch (parameter.XgetProcessType())
            {
                case VARNEL_PROCESS_DSP:
                {
                    juce::int32 number = 0;

                    if (varnel == nullptr || ! varnel->XsendDSPRead (&record, target, parameter.XgenerateProxyKey(), number))
                        return failed ("Error sending Varnel DSP read command");

                    value = number;
                    return true;
                }

                case VARNEL_PROCESS_CTL:
                case VARNEL_PROCESS_BINARY:
                {
                    juce::String text;

                    if (varnel == nullptr || ! varnel->XsendCTLRead (&record, target, parameter.XgenerateProxyKey(), text))
                        return failed (parameter.XgetProcessType() == VARNEL_PROCESS_CTL ? "Error sending Varnel CLT read command"
                                                                                                : "Error sending Varnel DSP_BIN read command");

                    XUtility::XconvertStringToVarDataValue (value, (QueltoValueDataType) valueDataType, text);
                    return true;
                }

                default:
                    return failed ("Invalid processor type. Operation aborted!");
            }

        case QUELTO_DSP_BRIMCASTEL:
        {
            // A Brimcastel unit's text target is read over its own interface, as its unit's other values.
            juce::String text;

            if (parameter.XgetProcessType() != VARNEL_PROCESS_DSP)
                return failed ("Invalid processor type. Operation aborted!");

            if (! XDSPBrimcastelProxy::XreadValueText (record, target, text))
                return failed ("Error sending Brimcastel DSP read command");

            XUtility::XconvertStringToVarDataValue (value, (QueltoValueDataType) valueDataType, text);
            return true;
        }

        default:
            return true;   // nothing to read: a void value
    }
}
