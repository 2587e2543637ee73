#include "net/units/QueltoPhysicalDevice.h"

#include "ids/XDanteDeviceID.h"
#include "model/devices/XDanteDevice.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

const juce::String XPhysicalDevice::C_deviceDefaultImageName ("device_default_png");
const juce::String XPhysicalDevice::C_3rdPartyVendorName ("Unknown");
const juce::Array<juce::uint64> XPhysicalDevice::C_emptyAvailableList;

XPhysicalDevice::XPhysicalDevice (XDeviceProxy* proxy) : deviceProxy (proxy)
{
    width = 200;
    height = 300;

    if (proxy != nullptr)
    {
        xfollow (proxy);
        onlineStatus = proxy->XgetProxyOnlineStatus();
        readyStatus = proxy->XgetReadyStatus();
    }
}

XPhysicalDevice::~XPhysicalDevice()
{
    JUCE_ASSERT_MESSAGE_THREAD

    xtellStatusListeners ([this] (XPhysicalDeviceStatusListener& l) { l.XdeviceDestroyedHandler (this); });

    // A load waiting here would count as running on the proxy for ever.
    XdropWaitingLoad();
    xleave (deviceProxy.get());
    xleave (danteAuxProxy.get());
    deviceProxy.reset();
    danteAuxProxy.reset();

    statusListeners.clear();
    danteListeners.clear();
    danteDetailListeners.clear();
}

void XPhysicalDevice::xfollow (XBaseProxy* proxy)
{
    if (proxy == nullptr)
        return;

    proxy->addChangeListener (this);
    proxy->addActionListener (this);   // the broadcaster takes its own lock; a listener is held once
}

void XPhysicalDevice::xleave (XBaseProxy* proxy)
{
    if (proxy == nullptr)
        return;

    proxy->removeChangeListener (this);
    proxy->removeActionListener (this);
}

void XPhysicalDevice::XobjectInitialize()
{
    XNamedComponent::XobjectInitialize();

    if (auto* proxy = XgetDeviceProxy())
        XsetName (proxy->XgetDeviceName());
}

void XPhysicalDevice::XobjectClone (XBaseObject*, bool)
{
    XLogger::Xlog (XLOG_ERROR, "XPhysicalDevice::XobjectClone: Does NOT support object clone for Physical Device!");
}

int XPhysicalDevice::XgetNetworkViewGUIObjectID()
{
    auto* proxy = XgetDeviceProxy();
    return proxy != nullptr ? proxy->XgetNetworkViewGUIObjectID() : 410000;
}

juce::String XPhysicalDevice::XgetDeviceVendor()
{
    return C_3rdPartyVendorName;
}

juce::String XPhysicalDevice::XgetDeviceImageName()
{
    auto* proxy = XgetDeviceProxy();
    return proxy != nullptr ? proxy->XgetDeviceImageName() : C_deviceDefaultImageName;
}

juce::String XPhysicalDevice::XgetDeviceSerialNumber()
{
    auto* proxy = XgetDeviceProxy();
    return proxy != nullptr ? proxy->XgetDeviceSerialNumber() : juce::String();
}

juce::String XPhysicalDevice::XgetDeviceVersionString()
{
    auto* proxy = XgetDeviceProxy();
    return proxy != nullptr ? proxy->XgetDeviceVersionString() : juce::String();
}

juce::String XPhysicalDevice::XgetDeviceFullVersionString()
{
    auto* proxy = XgetDeviceProxy();
    return proxy != nullptr ? proxy->XgetDeviceFullVersionString() : juce::String();
}

int XPhysicalDevice::XgetNumIOPoints (juce::int32 ioType, juce::int32 ioBehavior)
{
    auto* proxy = XgetDeviceProxy();
    return proxy != nullptr ? proxy->XgetNumIOPoints (ioType, ioBehavior) : 0;
}

void XPhysicalDevice::XsetDanteAuxDeviceProxy (XDanteDeviceProxy* aux)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (aux != danteAuxProxy.get())
    {
        xleave (danteAuxProxy.get());
        danteAuxProxy = XProxyHold<XDanteDeviceProxy> (aux);
        xfollow (aux);
    }

    xtellStatusListeners ([this] (XPhysicalDeviceStatusListener& l) { l.XdeviceDanteComponentAddedHandler (this); });
}

bool XPhysicalDevice::XisDanteCapable() const
{
    return dynamic_cast<const XDantePhysicalDevice*> (this) != nullptr || danteAuxProxy;
}

juce::String XPhysicalDevice::XgetNameAndAddress() const
{
    auto* proxy = XgetDeviceProxy();
    const auto address = proxy != nullptr ? proxy->XgetDeviceIPAddressString() : juce::String();
    return name + (address.isNotEmpty() ? " (" + address + ")" : juce::String());
}

bool XPhysicalDevice::XisUnitOnline() const
{
    auto* proxy = XgetDeviceProxy();
    return proxy != nullptr ? proxy->XgetProxyOnlineStatus() : onlineStatus;
}

void XPhysicalDevice::XsetReadyStatus (QueltoDeviceReadyStatus status)
{
    auto* proxy = XgetDeviceProxy();

    if (proxy != nullptr)
        proxy->XsetProxyReadyStatus (status);

    // The unit's own status and its listeners together: storing the status first and leaving the
    // telling to the proxy's event hid the change from the listeners, as that event then found
    // nothing changed. What they hear is what the proxy kept (a load may hold "ready" back).
    xreportReadyStatus (proxy != nullptr ? proxy->XgetReadyStatus() : status);
}

bool XPhysicalDevice::XstartLoadCommand (XBaseProxy& commandProxy, XProxyCommandType command, const juce::Array<juce::var>& values)
{
    auto* proxy = XgetDeviceProxy();

    if (proxy == nullptr)
    {
        if (! commandProxy.XprocessRemoteCommand (C_proxyModeAsynchronous, command, values))
            return false;

        xreportReadyStatus (3);
        return true;
    }

    // The unit is marked loading before the load is queued: a load that ends at once sets the
    // status it leaves after this one, never before it. Only this load's own command ends it
    // (a check that ends meanwhile leaves the unit loading), on the pool thread before the
    // command lets go of the proxy; the end holds a use of the unit's proxy too.
    const auto before = proxy->XgetReadyStatus();
    const auto load = proxy->XbeginDesignLoad();

    // Two loads at once on a unit failed or mixed their files there: a load asked while
    // another runs waits for it, loading from now on, so that whoever watches the unit never
    // takes the first load's end for its own.
    if (proxy->XisLoadCommandRunning())
    {
        if (waitingLoad != nullptr)
            XLogger::Xlog (XLOG_WARNING, "XPhysicalDevice::XstartLoadCommand: " + XgetNameAndAddress() + ": a newer load takes the place of the load waiting");

        waitingLoad.reset (new XWaitingLoad { XProxyHold<XBaseProxy> (&commandProxy), command, values, load, before });
        XLogger::Xlog (XLOG_INFO, "XPhysicalDevice::XstartLoadCommand: " + XgetNameAndAddress() + ": waiting for the load in progress");
        xreportReadyStatus (3);
        return true;
    }

    return xqueueLoad (commandProxy, command, values, load, before);
}

bool XPhysicalDevice::xqueueLoad (XBaseProxy& commandProxy, XProxyCommandType command, const juce::Array<juce::var>& values,
                                  juce::uint32 load, QueltoDeviceReadyStatus before)
{
    auto* proxy = XgetDeviceProxy();
    XProxyHold<XDeviceProxy> loading (proxy);
    proxy->XloadCommandQueued (load);

    // The unit may be gone when the command ends: only a weak reference crosses threads, and
    // it is read on the message thread.
    const juce::WeakReference<XComponent> self (this);
    const auto ended = [loading, load, self] (bool took)
    {
        loading->XendDesignLoad (load, took);
        juce::MessageManager::callAsync ([self]
        {
            if (auto* unit = dynamic_cast<XPhysicalDevice*> (self.get()))
                unit->xstartWaitingLoad();
        });
    };

    if (! commandProxy.XprocessRemoteCommandEnding (command, values, ended))
    {
        // A refused command leaves the status as it was, unless the unit changed it meanwhile.
        proxy->XabandonDesignLoad (load, before);
        return false;
    }

    // The unit and its listeners hear of it now; the status of a load that already ended
    // follows with the proxy's event.
    xreportReadyStatus (3);
    return true;
}

void XPhysicalDevice::xstartWaitingLoad()
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* proxy = XgetDeviceProxy();

    if (waitingLoad == nullptr || proxy == nullptr || proxy->XisLoadCommandRunning())
        return;

    const auto waiting = std::move (waitingLoad);
    XLogger::Xlog (XLOG_INFO, "XPhysicalDevice::xstartWaitingLoad: " + XgetNameAndAddress() + ": the load waiting starts");

    // Not started is not taken: the unit is named as one that did not take its design.
    if (! xqueueLoad (*waiting->commandProxy, waiting->command, waiting->values, waiting->load, proxy->XgetReadyStatus()))
    {
        XLogger::Xlog (XLOG_ERROR, "XPhysicalDevice::xstartWaitingLoad: " + XgetNameAndAddress() + ": the load waiting could not start");
        proxy->XendDesignLoad (waiting->load, false);
    }
}

void XPhysicalDevice::XdropWaitingLoad()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (waitingLoad == nullptr)
        return;

    const auto waiting = std::move (waitingLoad);
    XLogger::Xlog (XLOG_INFO, "XPhysicalDevice::XdropWaitingLoad: " + XgetNameAndAddress() + ": the load waiting is dropped");

    if (auto* proxy = XgetDeviceProxy())
        proxy->XabandonDesignLoad (waiting->load, waiting->before);
}

void XPhysicalDevice::xreportReadyStatus (QueltoDeviceReadyStatus status)
{
    if (status == readyStatus)
        return;

    readyStatus = status;
    xtellStatusListeners ([this, status] (XPhysicalDeviceStatusListener& l) { l.XdeviceReadyStatusChangedHandler (this, status); });
}

//==============================================================================
void XPhysicalDevice::actionListenerCallback (const juce::String& text)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* proxy = XgetDeviceProxy();

    if (proxy == nullptr || xhandleUnitAction (*proxy, text))
        return;

    auto* dante = dynamic_cast<XDanteDeviceProxy*> (proxy);

    if (dante == nullptr)
        dante = XgetDanteAuxDeviceProxy();

    if (dante != nullptr && ! xhandleDanteAction (*dante, text))
        XComponent::actionListenerCallback (text);
}

namespace XPhysicalDeviceActions
{
    /** The event of a bare letter; C_proxyActionCount for any other text. */
    int letterOf (const juce::String& text)
    {
        for (int i = 0; i < C_proxyActionCount; ++i)
            if (text == XBaseProxy::C_actionText[i])
                return i;

        return C_proxyActionCount;
    }
}

bool XPhysicalDevice::xhandleUnitAction (XDeviceProxy& proxy, const juce::String& text)
{
    switch (XPhysicalDeviceActions::letterOf (text))
    {
        case C_proxyActionIdentityChanged:
        case C_proxyActionFirmwareState:
        case C_proxyActionExtendedInfo:
            sendChangeMessage();
            return true;

        case C_proxyActionReadyStatus:
            xreportReadyStatus (proxy.XgetReadyStatus());
            return true;

        case C_proxyActionOnlineStatus:
        case C_proxyActionIP232Online:
        {
            const bool online = proxy.XgetProxyOnlineStatus();

            if (online != onlineStatus)
            {
                onlineStatus = online;
                xtellStatusListeners ([this, online] (XPhysicalDeviceStatusListener& l) { l.XdeviceOnlineStatusChangedHandler (this, online); });
            }

            return true;
        }

        case C_proxyActionNameChanged:
        {
            const auto newName = proxy.XgetDeviceName();

            if (newName != name)
                XsetName (newName);

            sendChangeMessage();
            return true;
        }

        case C_proxyActionStatusFlags:
            xtellStatusListeners ([this] (XPhysicalDeviceStatusListener& l) { l.XdeviceStatusFlagChangedHandler (this); });
            return true;

        case C_proxyActionLocalStatus:
            xtellStatusListeners ([this] (XPhysicalDeviceStatusListener& l) { l.XdeviceLocalStatusFlagChangedHandler (this); });
            return true;

        case C_proxyActionTCPTest:
        case C_proxyActionUDPTest:
            xtellStatusListeners ([this] (XPhysicalDeviceStatusListener& l) { l.XdeviceNetworkTestResultChangedHandler (this); });
            return true;

        case C_proxyActionDesignFiles:
            // The manager rewrites the device list itself; whatever shows the unit's design
            // (its live windows) follows it.
            xtellStatusListeners ([this] (XPhysicalDeviceStatusListener& l) { l.XdeviceDesignChangedHandler (this); });
            return true;

        default:
            return false;
    }
}

bool XPhysicalDevice::xhandleDanteAction (XDanteDeviceProxy& dante, const juce::String& text)
{
    auto tellDante = [this] (auto&& f) { XcallListenersLastFirst (danteListeners, f); };
    auto tellDetail = [this] { XcallListenersLastFirst (danteDetailListeners, [] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteDeviceDetailChangedHandler(); }); };

    // The bare letters first; at most the two interfaces the proxy keeps are walked.
    const auto interfaces = [&dante] { return juce::jlimit (0, (int) MAX_DANTE_INTERFACES, dante.XgetDanteNumOfInterface()); };

    switch (XPhysicalDeviceActions::letterOf (text))
    {
        case C_proxyActionDanteIdentity:
        {
            juce::String name, vendor, model;
            const auto record = dante.XgetDeviceIDSnapshot();

            if (auto* id = dynamic_cast<XDanteDeviceID*> (record.get()))
            {
                name = id->deviceName;
                vendor = id->danteVendor;
                model = id->danteProductType;
            }

            tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteIdentityChangedHandler (name, vendor, model); });
            return true;
        }

        case C_proxyActionDanteOnline:
        {
            const bool online = dante.XgetProxyOnlineStatus();
            tellDante ([this, online] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteDeviceOnlineStatusChangedHandler (this, online); });
            sendChangeMessage();
            return true;
        }

        case C_proxyActionDanteInterfaces:
        {
            const int count = interfaces();

            for (int i = 0; i < count; ++i)
            {
                const auto* mac = dante.XgetDanteDeviceMac (i);
                const auto* ip = dante.XgetDanteDeviceIp (i);
                tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteInterfaceChangedHandler (count, i, mac, ip); });
            }

            return true;
        }

        case C_proxyActionDanteLink:
        {
            const int count = interfaces();

            for (int i = 0; i < count; ++i)
            {
                const bool online = dante.interfaceOnline[(size_t) i];
                const int speed = (int) dante.XgetDanteInterfaceSpeed (i);
                tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteInterfaceOnlineStatusChangedHandler (i, online, speed); });
            }

            sendChangeMessage();
            return true;
        }

        case C_proxyActionDanteDetails:
        case C_proxyActionDanteLatency:
        case C_proxyActionDanteClocking:
            tellDetail();
            return true;

        case C_proxyActionDanteChannelCount:
        {
            const int inputs = dante.XgetDanteNumOfInput(), outputs = dante.XgetDanteNumOfOutput();
            tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteNumberIOChangedHandler (inputs, outputs); });
            return true;
        }

        default:
            break;
    }

    // The per-channel and per-interface letters: "name@n".
    juce::String name;
    int n = 0;
    XUtility::XbreakActionEventString (text, name, n);
    const auto event = XPhysicalDeviceActions::letterOf (name);

    switch (event)
    {
        case C_proxyActionTxName:
        case C_proxyActionTxNameConfirmed:
        {
            const auto value = dante.XgetDanteTransmitChannelName (n);
            const bool requested = event == C_proxyActionTxNameConfirmed;
            tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteTransmitNameChanged (requested, n, value); });
            return true;
        }

        case C_proxyActionTxLabel:
        case C_proxyActionTxLabelConfirmed:
        {
            const auto value = dante.XgetDanteTransmitChannelLabel (n);
            const bool requested = event == C_proxyActionTxLabelConfirmed;
            tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteTransmitLabelChanged (requested, n, value); });
            return true;
        }

        case C_proxyActionTxSampling:
        {
            const int rate = dante.XgetDanteTransmitChannelSamplingRate (n);
            tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteTransmitSamplingChanged (n, rate); });
            return true;
        }

        case C_proxyActionTxMute:
        case C_proxyActionTxMuteConfirmed:
        {
            const bool muted = dante.XgetDanteTransmitChannelMuteState (n);
            const bool requested = event == C_proxyActionTxMuteConfirmed;
            tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteTransmitMuteChanged (requested, n, muted); });
            return true;
        }

        case C_proxyActionTxEnable:
        case C_proxyActionTxEnableConfirmed:
        {
            const bool enabled = dante.XgetDanteTransmitChannelEnableState (n);
            const bool requested = event == C_proxyActionTxEnableConfirmed;
            tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteTransmitEnabledChanged (requested, n, enabled); });
            return true;
        }

        case C_proxyActionRxName:
        case C_proxyActionRxNameConfirmed:
        {
            const auto value = dante.XgetDanteReceiveChannelName (n);
            const bool requested = event == C_proxyActionRxNameConfirmed;
            tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteReceiveNameChanged (requested, n, value); });
            return true;
        }

        case C_proxyActionRxSampling:
        {
            const int rate = dante.XgetDanteReceiveChannelSamplingRate (n);
            tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteReceiveSamplingChanged (n, rate); });
            return true;
        }

        case C_proxyActionRxMute:
        case C_proxyActionRxMuteConfirmed:
        {
            const bool muted = dante.XgetDanteReceiveChannelMuteState (n);
            const bool requested = event == C_proxyActionRxMuteConfirmed;
            tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteReceiveMuteChanged (requested, n, muted); });
            return true;
        }

        case C_proxyActionRxSubscription:
        case C_proxyActionRxSubscriptionConfirmed:
        {
            const auto value = dante.XgetDanteReceiveConnectionName (n);
            const bool requested = event == C_proxyActionRxSubscriptionConfirmed;
            tellDante ([&] (XPhysicalDanteDeviceStatusListener& l) { l.XdeviceDanteReceiveConnectionChanged (requested, n, value); });
            return true;
        }

        case C_proxyActionDanteInterfaceStats:
            tellDetail();
            return true;

        default:
            return false;
    }
}

//==============================================================================
XDantePhysicalDevice::XDantePhysicalDevice (XDeviceProxy* proxy) : XPhysicalDevice (proxy)
{
    width = 250;
    height = 120;
}
