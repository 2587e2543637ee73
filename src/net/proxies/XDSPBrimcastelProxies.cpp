/*
 * Carries one parameter value between the program and a unit as text, named by its control string,
 * and offers a variant whose value stays in the program. Each write or read fetches a new copy of
 * the unit's record, checks the parameter's type and passes both to the static text helpers, which
 * talk to the service. Writes run inside the base class's write cycle, which holds sendLock while
 * sending, and reads take sendLock themselves, so the two do not overlap on one proxy. The local
 * variant replaces both commands and changes only the proxy state.
 */
#include "net/proxies/XDSPBrimcastelProxies.h"

#include "ids/XBrimcastelDeviceID.h"
#include "ids/XDSPBrimcastelParameterID.h"
#include "net/protocols/XBrimcastelMessage.h"
#include "net/protocols/XBrimcastelService.h"
#include "net/proxies/XBrimcastelDeviceProxyManager.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

#include <jansson.h>

XDSPBrimcastelProxy::XDSPBrimcastelProxy() = default;
XDSPBrimcastelProxy::~XDSPBrimcastelProxy() = default;

void XDSPBrimcastelProxy::XinitializeDSPProxyObject (XDSPParameterID* parameter)
{
    XDSPProxy::XinitializeDSPProxyObject (parameter);

    // A parameter of another type is only logged, as the caller gets no result; the methods below
    // therefore check the type of parameterID again before they use it.
    if (xtakeParameterCopy<XDSPBrimcastelParameterID> (parameter) == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->XinitializeDSPProxyObject: Invalid DSP Parameter.");
}

std::unique_ptr<XDeviceID> XDSPBrimcastelProxy::XgetDeviceIDCache()
{
    // Until a parameter is set there is no unit address to look up. Callers get null for this case
    // and for a unit the manager does not know, and treat both alike.
    if (parameterID == nullptr)
        return nullptr;

    auto proxy = XBrimcastelDeviceProxyManager::XgetInstance().XfindDeviceProxy (parameterID->XgetDevicePhysicalID());
    return proxy ? proxy->XgetDeviceIDSnapshot() : nullptr;
}

void XDSPBrimcastelProxy::XobtainDSPWriteCommandString (juce::var, juce::String& text)
{
    // This family has no native message text: a known unit leaves the text as it is.
    if (dynamic_cast<XDSPBrimcastelParameterID*> (parameterID.get()) == nullptr || XgetDeviceIDCache() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->XobtainDSPWriteCommandString: Null device ID object or Null parameter ID.");
        text = {};
    }
}

void XDSPBrimcastelProxy::XobtainDSPReadCommandString (juce::String& text)
{
    if (dynamic_cast<XDSPBrimcastelParameterID*> (parameterID.get()) == nullptr || XgetDeviceIDCache() == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->XobtainDSPReadCommandString: Null device ID object or Null parameter ID.");
        text = {};
    }
}

// Takes no lock itself: xDSPWrite reaches it through the write cycle, which already holds
// sendLock.
bool XDSPBrimcastelProxy::XsendValueText (XDeviceID& record, const juce::String& controlString, const juce::String& value)
{
    auto* service = XBrimcastelService::XgetInstance();
    int status = 0;
    return service != nullptr && service->XsendDSPWrite (&record, controlString, value, status);
}

bool XDSPBrimcastelProxy::XreadValueText (XDeviceID& record, const juce::String& controlString, juce::String& value)
{
    auto* service = XBrimcastelService::XgetInstance();
    juce::String reply;
    int status = 0;

    // On any of these failures value stays untouched, so a caller must look at the result before
    // using it.
    if (dynamic_cast<XBrimcastelDeviceID*> (&record) == nullptr || service == nullptr
        || ! service->XsendDSPRead (&record, controlString, reply, status))
        return false;

    XBrimcastelJSON document (XUtility::XunescapeString (reply));

    if (document.value == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelDSPDeviceProxy->XsendDSPRead: invalid value format: " + XLogger::XoutsideText (document.errorText));
        return false;
    }

    // jansson lends the property without passing ownership, so it must be used while document is
    // alive. Asked for "a", an answer of {"b": 1} or [1] gives an empty text and still returns
    // true: the unit did answer.
    auto* property = json_is_object (document.value) ? json_object_get (document.value, controlString.toRawUTF8()) : nullptr;
    value = property != nullptr ? XBrimcastelMessage::XvalueText (property) : juce::String();
    return true;
}

bool XDSPBrimcastelProxy::xDSPWrite()
{
    return xrunWriteCycle ([this] (const juce::var& value)
    {
        auto* parameter = dynamic_cast<XDSPBrimcastelParameterID*> (parameterID.get());
        auto record = XgetDeviceIDCache();

        // Checked inside the cycle, not before it: returning false here still ends the pending
        // state, whereas leaving before the cycle would keep the write pending and unit values
        // would go on being ignored.
        if (parameter == nullptr || record == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->xDSPWrite: Null device ID object or Null parameter ID.");
            return false;
        }

        if (XsendValueText (*record, parameter->XgetControlString(), value.toString()))
            return true;

        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->xDSPWrite: Error sending Brimcastel DSP write command");
        return false;
    });
}

bool XDSPBrimcastelProxy::xDSPRead()
{
    auto* parameter = dynamic_cast<XDSPBrimcastelParameterID*> (parameterID.get());
    auto record = XgetDeviceIDCache();

    if (parameter == nullptr || record == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->xDSPRead: Null device ID object or Null parameter ID.");
        return false;
    }

    juce::String text;
    bool read = false;

    {
        // Held for the request only; xfinishRead needs just the text, so another request may start
        // while the value is being announced.
        const juce::ScopedLock sl (sendLock);
        read = XreadValueText (*record, parameter->XgetControlString(), text);
    }

    // Leaving without xfinishRead keeps the cached value, and keeps a read owed after a given-up
    // write on record, so it is tried again when the unit comes back online.
    if (! read)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelProxy->xDSPRead: Error sending Brimcastel DSP read command");
        return false;
    }

    xfinishRead (text);
    return true;
}

//==============================================================================
XDSPBrimcastelLocalProxy::XDSPBrimcastelLocalProxy() = default;

void XDSPBrimcastelLocalProxy::XinitializeDSPProxyObject (XDSPParameterID* parameter)
{
    XDSPBrimcastelProxy::XinitializeDSPProxyObject (parameter);

    if (xtakeParameterCopy<XDSPBrimcastelLocalParameterID> (parameter) == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelLocalProxy->XinitializeDSPProxyObject: Invalid DSP Parameter.");
}

bool XDSPBrimcastelLocalProxy::xDSPWrite()
{
    XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelLocalProxy->xDSPWrite: Unexpected DSP write for local proxy.");

    // Left pending, the first value the user put in would shut out every later program value.
    {
        const juce::ScopedLock sl (proxyLock);

        // Only a pending write is ended here. In any other state the write was already ended or a
        // program value is being announced, and that state belongs to the other caller.
        if (proxyState != C_stateWritePending)
            return true;

        proxyState = C_stateIdle;
    }

    // Sent after proxyLock is released. If the user enters 7, cachedValue already holds 7 from
    // XupdateNetwork; this step only returns the state to idle and tells the listeners.
    sendChangeMessage();
    return true;
}

bool XDSPBrimcastelLocalProxy::xDSPRead()
{
    XLogger::Xlog (XLOG_ERROR, "XDSPBrimcastelLocalProxy->xDSPRead: Unexpected DSP read for local proxy.");
    return true;
}
