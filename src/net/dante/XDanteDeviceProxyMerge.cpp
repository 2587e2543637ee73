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

    if (had (C_reportedChannels))
    {
        placeholder.XfitChannelTables();
        XfitChannelTables();

        for (int n = 0; n < placeholder.transmitChannelNames.size() && n < transmitChannelNames.size(); ++n)
        {
            const auto i = (size_t) n;
            XdeviceDanteTransmitChannelNameChanged (n, placeholder.transmitChannelNames[i], placeholder.transmitChannelLabels[i]);
            XdeviceDanteTransmitChannelInfoChanged (n, placeholder.transmitChannelSamplingRates[i], placeholder.transmitChannelEnableStates[i],
                                                    placeholder.transmitChannelMuteStates[i]);
        }

        for (int n = 0; n < placeholder.receiveChannelNames.size() && n < receiveChannelNames.size(); ++n)
        {
            const auto i = (size_t) n;
            XdeviceDanteReceiveChannelNameChanged (n, placeholder.receiveChannelNames[i]);
            XdeviceDanteReceiveChannelConnectionChanged (n, placeholder.receiveConnectionNames[i]);
            XdeviceDanteReceiveChannelInfoChanged (n, placeholder.receiveChannelSamplingRates[i], placeholder.receiveChannelMuteStates[i]);
        }
    }

    // Online by a report of its own (the device answered under its new name).
    if (placeholder.XgetProxyOnlineStatus())
    {
        XsetProxyOnlineStatus (true);
        XsetProxyReadyStatus (1);
    }
}
