// The channel counts of a Dante proxy, and a placeholder proxy's reports taken over by the proxy
// of the device's real ID (a device renamed elsewhere is found under its new name before its ID
// is known).

#include "net/dante/XDanteDeviceProxy.h"

namespace
{
    /** A 4-byte address field (least significant byte first) as the 32-bit value a report carries. */
    juce::uint32 xaddressOf (const unsigned char (&field)[4])
    {
        juce::uint32 value = 0;

        for (int k = 3; k >= 0; --k)
            value = (value << 8) | field[k];

        return value;
    }
}

bool XDanteDeviceProxy::XstoreChannelCounts (int inputs, int outputs)
{
    const juce::ScopedLock lock (XgetStateLock());
    auto* record = xdante();

    if (record == nullptr)
        return false;

    if (record->danteNumOfInput != inputs)
    {
        record->danteNumOfInput = inputs;
        record->danteNumOfOutput = outputs;
        return true;
    }

    return XdanteStore (record->danteNumOfOutput, outputs);
}

void XDanteDeviceProxy::XtellChannelCounts()
{
    // Every channel the device now reports has its place before anyone hears of the count.
    XfitChannelTables();
    XsendAction (C_proxyActionDanteChannelCount);
}

template <typename T>
void XDanteDeviceProxy::xtakeChannelValue (const XDanteDeviceProxy& from, int n, PerChannel<T> XDanteDeviceProxy::* field,
                                           PerChannel<T> XDanteDeviceProxy::* reported, juce::uint16 pendingBit, XProxyActionType changed, bool reports)
{
    const auto i = (size_t) n;
    const bool theirs = pendingBit != 0 && (from.channelPendingChanges[i] & pendingBit) != 0;
    const bool mine = pendingBit != 0 && (channelPendingChanges[i] & pendingBit) != 0;
    auto& value = (this->*field)[i];

    const auto show = [&] (const T& shown)
    {
        if (value != shown)
        {
            value = shown;
            XsendActionMessage (changed, n);
        }
    };

    if (theirs)
    {
        // The change asked on the placeholder is the newest: pending here too. What a refusal
        // puts back is the device's newest value known: the placeholder's when the device
        // reported to it, else this proxy's (its own still pending request's, when it has one).
        if (reports)
            (this->*reported)[i] = (from.*reported)[i];
        else if (! mine)
            (this->*reported)[i] = value;

        show ((from.*field)[i]);
        channelPendingChanges[i] = (juce::uint16) (channelPendingChanges[i] | pendingBit);
        return;
    }

    if (! reports)
        return;

    // The device's newest value: shown, or kept under this proxy's own pending request for its
    // refusal to put back.
    if (mine)
        (this->*reported)[i] = (from.*field)[i];
    else
        show ((from.*field)[i]);
}

void XDanteDeviceProxy::xtakeChannelsOf (XDanteDeviceProxy& placeholder, bool reports)
{
    placeholder.XfitChannelTables();
    XfitChannelTables();

    if (reports)
        reportedKinds |= C_reportedChannels;

    using P = XDanteDeviceProxy;

    for (int n = 0; n < placeholder.transmitChannelNames.size() && n < transmitChannelNames.size(); ++n)
    {
        xtakeChannelValue (placeholder, n, &P::transmitChannelNames, &P::transmitChannelNames, 0, C_proxyActionTxName, reports);
        xtakeChannelValue (placeholder, n, &P::transmitChannelLabels, &P::reportedTransmitChannelLabels, PENDING_TX_LABEL, C_proxyActionTxLabel, reports);
        xtakeChannelValue (placeholder, n, &P::transmitChannelSamplingRates, &P::transmitChannelSamplingRates, 0, C_proxyActionTxSampling, reports);
        xtakeChannelValue (placeholder, n, &P::transmitChannelEnableStates, &P::reportedTransmitChannelEnableStates, PENDING_TX_ENABLE,
                           C_proxyActionTxEnable, reports);
        xtakeChannelValue (placeholder, n, &P::transmitChannelMuteStates, &P::reportedTransmitChannelMuteStates, PENDING_TX_MUTE, C_proxyActionTxMute, reports);
    }

    for (int n = 0; n < placeholder.receiveChannelNames.size() && n < receiveChannelNames.size(); ++n)
    {
        xtakeChannelValue (placeholder, n, &P::receiveChannelNames, &P::reportedReceiveChannelNames, PENDING_RX_NAME, C_proxyActionRxName, reports);
        xtakeChannelValue (placeholder, n, &P::receiveConnectionNames, &P::reportedReceiveConnectionNames, PENDING_RX_CONNECTION,
                           C_proxyActionRxSubscription, reports);
        xtakeChannelValue (placeholder, n, &P::receiveChannelSamplingRates, &P::receiveChannelSamplingRates, 0, C_proxyActionRxSampling, reports);
        xtakeChannelValue (placeholder, n, &P::receiveChannelMuteStates, &P::reportedReceiveChannelMuteStates, PENDING_RX_MUTE, C_proxyActionRxMute, reports);
    }
}

void XDanteDeviceProxy::XtakeReportsOf (XDanteDeviceProxy& placeholder)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (&placeholder == this || xdante() == nullptr)
        return;

    // The placeholder's record as it stands; it is no longer reported to.
    const auto snapshot = placeholder.XgetDeviceIDSnapshot();
    const auto* from = dynamic_cast<const XDanteDeviceID*> (snapshot.get());

    if (from == nullptr)
        return;

    const auto kinds = placeholder.reportedKinds;
    const auto had = [kinds] (juce::uint32 kind) { return (kinds & kind) != 0; };
    const int interfaces = juce::jlimit (0, (int) MAX_DANTE_INTERFACES, (int) from->danteNumOfInterface);

    if (placeholder.identityReceived)
    {
        XdeviceIdentityUpdate (XgetDeviceName(), from->danteVendor, from->danteManufacturerID, from->danteProductType, from->danteModelID,
                               from->danteProductVersion);
        identityReceived = true;
    }

    if (placeholder.ioCountsReceived)
    {
        if (XstoreChannelCounts ((int) from->danteNumOfInput, (int) from->danteNumOfOutput))
            XtellChannelCounts();

        ioCountsReceived = true;
    }

    for (int n = 0; n < interfaces; ++n)
    {
        if (had (C_reportedInterfaces))
            XdeviceInterfaceUpdateHandler ((int) from->danteNumOfInterface, n, from->danteMac[n], xaddressOf (from->danteIP[n]));

        if (had (C_reportedInterfaceDetails))
            XdeviceInterfaceDetailUpdate (n, xaddressOf (from->danteSubnet[n]), xaddressOf (from->danteGatewayAddress[n]), xaddressOf (from->danteDnsServer[n]),
                                          from->danteDhcp[n]);

        if (had (C_reportedLinks))
            XdeviceInterfaceOnlineStatusUpdateHandler (n, placeholder.interfaceOnline[(size_t) n], placeholder.interfaceSpeed[(size_t) n]);

        if (had (C_reportedClockStates))
            XdeviceClockingStateUpdate (n, placeholder.deviceClockStates[(size_t) n]);

        if (had (C_reportedIfstats))
            XdeviceIfstatUpdate (n, ((juce::uint64) placeholder.interfaceTxUtil[(size_t) n] << 32) | placeholder.interfaceTxError[(size_t) n],
                                 ((juce::uint64) placeholder.interfaceRxUtil[(size_t) n] << 32) | placeholder.interfaceRxError[(size_t) n],
                                 placeholder.interfaceFlags[(size_t) n]);
    }

    if (had (C_reportedVersions))
        XdeviceVersionUpdate (from->danteModelName, from->danteSWVersion, from->danteFWVersion, from->danteCapability);

    if (had (C_reportedRate))
        XdeviceSamplingRateUpdate (from->danteSRate, from->danteAvailableSRate);

    if (had (C_reportedEncoding))
        XdeviceEncodingUpdate (from->danteEnc, from->danteAvailableEnc);

    if (had (C_reportedClocking))
        XdeviceClockingDetailUpdate (placeholder.deviceClockServoState, from->danteClockPreferredMaster, placeholder.deviceClockDrift,
                                     placeholder.deviceClockMaxDrift, placeholder.deviceClockCapabilityFlag);

    if (had (C_reportedLatency))
        XdeviceUnicastLatencyUpdate (placeholder.deviceUnicastLatency, placeholder.deviceLatencyFPP, placeholder.deviceLatencyMin);

    // The channels as they stand, not as reports: a report would take a change asked on the
    // placeholder, still pending, for the device's answer.
    xtakeChannelsOf (placeholder, had (C_reportedChannels));

    // Online by a report of its own (the device answered under its new name).
    if (placeholder.XgetProxyOnlineStatus())
    {
        XsetProxyOnlineStatus (true);
        XsetProxyReadyStatus (1);
    }
}
