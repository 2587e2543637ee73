#include "net/units/XVarnelFamilyPhysicalDevices.h"

#include "ids/XVarnelDeviceID.h"
#include "net/protocols/XVarnelMessage.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "services/XLogger.h"

namespace
{
    const juce::String ampTarget ("/CPU/MIREL-AMP/");

    enum class Coding { number, text };

    /** The proxy when it is a wall plate's and holds a Varnel record, else null. */
    XVarnelQVTIODeviceProxy* plateOf (XDeviceProxy* proxy)
    {
        auto* plate = dynamic_cast<XVarnelQVTIODeviceProxy*> (proxy);
        const bool hasRecord = XPhysicalDevice::XreadIdentity<XVarnelDeviceID> (plate, false, [] (XVarnelDeviceID&) { return true; });
        return hasRecord ? plate : nullptr;
    }

    /** One "Set" (a number in decimal text) or "SetStr" segment to the plate, waiting for its
        reply; true when the plate took it. The service logs a failed send, a stopped service is
        logged here likewise. */
    bool send (XVarnelQVTIODeviceProxy* plate, const juce::String& target, const juce::String& data, Coding coding)
    {
        if (plate == nullptr)
            return false;

        auto record = plate->xgetVarnelSnapshot();
        auto* service = XVarnelService::XgetInstance();
        const bool number = coding == Coding::number;

        if (service == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, number ? "XVarnelService->XsendTCPCommand: Error sending message"
                                              : "XVarnelService->XsendTCPStringCommand: Error sending message");
            return false;
        }

        if (record == nullptr)
            return false;

        return number ? service->XsendTCPCommand (record.get(), VARNEL_COMMAND_SET, target, data)
                      : service->XsendTCPStringCommand (record.get(), VARNEL_COMMAND_SET_STR, target, data);
    }

    bool sendToPlate (XDeviceProxy* proxy, const juce::String& target, const juce::String& data, Coding coding)
    {
        return send (plateOf (proxy), target, data, coding);
    }

    juce::String flag (bool on) { return on ? "1" : "0"; }

    /** Sends, then writes the amplifier field into the plate's record (under its state lock)
        once the plate took it: the record holds what the plate holds. */
    template <typename Change>
    bool sendAndRecord (XDeviceProxy* proxy, Change&& change, const juce::String& target, const juce::String& data, Coding coding)
    {
        auto* plate = plateOf (proxy);

        if (plate == nullptr || ! send (plate, target, data, coding))
            return false;

        XPhysicalDevice::XreadIdentity<XVarnelDeviceID> (plate, false, [&change] (XVarnelDeviceID& r) {
            change (r.amplifierState);
            return true;
        });
        return true;
    }

    bool setChannelName (XDeviceProxy* proxy, int channel, const juce::String& name)
    {
        return sendAndRecord (proxy, [channel, &name] (XVarnelAmplifierState& a) { a.channelName[channel - 1] = name; },
                              ampTarget + "Ch" + juce::String (channel) + "Name", name, Coding::text);
    }

    bool setChannelMute (XDeviceProxy* proxy, int channel, bool mute)
    {
        return sendAndRecord (proxy, [channel, mute] (XVarnelAmplifierState& a) { a.channelMute[channel - 1] = mute; },
                              ampTarget + "Ch" + juce::String (channel) + "Mute", flag (mute), Coding::number);
    }

    bool setChannelTest (XDeviceProxy* proxy, int channel, juce::int32 value)
    {
        return sendAndRecord (proxy, [channel, value] (XVarnelAmplifierState& a) { a.channelTest[channel - 1] = value; },
                              ampTarget + "Ch" + juce::String (channel) + "Test", juce::String (value), Coding::number);
    }
}

//==============================================================================
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTBroadcastName (XDeviceProxy* proxy, const juce::String& name)
{
    return sendToPlate (proxy, "/CPU/BT/BroadcastName", name, Coding::text);
}

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTConnectionMode (XDeviceProxy* proxy, QueltoBluetoothConnectMode mode)
{
    return sendToPlate (proxy, "/CPU/BT/ConnectionMode", juce::String ((int) mode), Coding::number);
}

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTSupportedProfile (XDeviceProxy* proxy, QueltoBluetoothProfile profile)
{
    return sendToPlate (proxy, "/CPU/BT/SupportedProfile", juce::String ((int) profile), Coding::number);
}

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTPINEnable (XDeviceProxy* proxy, bool enable)
{
    return sendToPlate (proxy, "/CPU/BT/PIN", flag (enable), Coding::number);
}

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTPINCode (XDeviceProxy* proxy, const juce::String& code)
{
    return sendToPlate (proxy, "/CPU/BT/PinCode", code, Coding::text);
}

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTClearPairing (XDeviceProxy* proxy) { return sendToPlate (proxy, "/CPU/BT/ClearPairing", "1", Coding::number); }
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTDisconnect (XDeviceProxy* proxy)   { return sendToPlate (proxy, "/CPU/BT/Disconnect", "1", Coding::number); }
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTConfigApply (XDeviceProxy* proxy)  { return sendToPlate (proxy, "/CPU/BT/ConfigApply", "1", Coding::number); }

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceUSBConnectionType (XDeviceProxy* proxy, QueltoUSBConnectionType type)
{
    return sendToPlate (proxy, "/CPU/USB/ID", juce::String ((int) type), Coding::number);
}

//==============================================================================
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh1Name (XDeviceProxy* proxy, const juce::String& name) { return setChannelName (proxy, 1, name); }
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh2Name (XDeviceProxy* proxy, const juce::String& name) { return setChannelName (proxy, 2, name); }
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh3Name (XDeviceProxy* proxy, const juce::String& name) { return setChannelName (proxy, 3, name); }
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh4Name (XDeviceProxy* proxy, const juce::String& name) { return setChannelName (proxy, 4, name); }

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpStandby (XDeviceProxy* proxy, bool standby)
{
    return sendAndRecord (proxy, [standby] (XVarnelAmplifierState& a) { a.standby = standby; }, ampTarget + "Standby", flag (standby), Coding::number);
}

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpMasterMute (XDeviceProxy* proxy, bool mute)
{
    return sendAndRecord (proxy, [mute] (XVarnelAmplifierState& a) { a.masterMute = mute; }, ampTarget + "MasterMute", flag (mute), Coding::number);
}

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh1Mute (XDeviceProxy* proxy, bool mute) { return setChannelMute (proxy, 1, mute); }
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh2Mute (XDeviceProxy* proxy, bool mute) { return setChannelMute (proxy, 2, mute); }
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh3Mute (XDeviceProxy* proxy, bool mute) { return setChannelMute (proxy, 3, mute); }
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh4Mute (XDeviceProxy* proxy, bool mute) { return setChannelMute (proxy, 4, mute); }

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh1Test (XDeviceProxy* proxy, juce::int32 value) { return setChannelTest (proxy, 1, value); }
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh2Test (XDeviceProxy* proxy, juce::int32 value) { return setChannelTest (proxy, 2, value); }
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh3Test (XDeviceProxy* proxy, juce::int32 value) { return setChannelTest (proxy, 3, value); }
bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh4Test (XDeviceProxy* proxy, juce::int32 value) { return setChannelTest (proxy, 4, value); }

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpTestTone (XDeviceProxy* proxy, juce::int32 value)
{
    return sendAndRecord (proxy, [value] (XVarnelAmplifierState& a) { a.testTone = value; }, ampTarget + "TestTone", juce::String (value), Coding::number);
}

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpTestVolume (XDeviceProxy* proxy, juce::int32 value)
{
    return sendAndRecord (proxy, [value] (XVarnelAmplifierState& a) { a.testVolume = value; }, ampTarget + "TestVol", juce::String (value), Coding::number);
}

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpStartTest (XDeviceProxy* proxy, juce::int32)
{
    return sendAndRecord (proxy, [] (XVarnelAmplifierState& a) { a.startTest = 1; }, ampTarget + "StartTest", "1", Coding::number);
}

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpTestCmd (XDeviceProxy* proxy, const juce::MemoryBlock& block)
{
    constexpr size_t blockSize = 8;
    auto* plate = plateOf (proxy);

    if (plate == nullptr || block.getSize() != blockSize)
        return false;

    auto record = plate->xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();

    if (service == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendTCPBinaryCommand: Error sending message");
        return false;
    }

    return record != nullptr
        && service->XsendTCPBinaryCommand (record.get(), VARNEL_COMMAND_UPLOAD, ampTarget + "PowerTest", block.getData(), (juce::int32) blockSize);
}

bool XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpChannelConfig (XDeviceProxy* proxy, juce::int32 out1, juce::int32 out2, juce::int32 out3,
                                                                     juce::int32 out4)
{
    auto* plate = plateOf (proxy);

    if (plate == nullptr)
        return false;

    XVarnelNumericMessage message;
    message.XinitializeMessage (VARNEL_COMMAND_SET);
    const juce::int32 outs[] = { out1, out2, out3, out4 };

    for (int i = 0; i < 4; ++i)
        message.XaddSegment (VARNEL_COMMAND_SET, ampTarget + "Out" + juce::String (i + 1) + "Config", juce::String (outs[i]));

    message.XaddSegment (VARNEL_COMMAND_SET, ampTarget + "ConfigApply", "1");

    auto record = plate->xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();
    juce::MemoryBlock reply (1024);
    juce::uint32 replyLength = 0;

    if (service == nullptr || record == nullptr || ! service->xtcpSendControlCommandAndGetReply (record.get(), message, reply, replyLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendDeviceAmpChannelConfig: Error sending message");
        return false;
    }

    return true;
}
