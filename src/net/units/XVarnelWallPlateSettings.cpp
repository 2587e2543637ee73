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
        reply; the service logs a failed send, a stopped service is logged here likewise. */
    void send (XVarnelQVTIODeviceProxy* plate, const juce::String& target, const juce::String& data, Coding coding)
    {
        if (plate == nullptr)
            return;

        auto record = plate->xgetVarnelSnapshot();
        auto* service = XVarnelService::XgetInstance();
        const bool number = coding == Coding::number;

        if (service == nullptr)
            XLogger::Xlog (XLOG_ERROR, number ? "XVarnelService->XsendTCPCommand: Error sending message"
                                              : "XVarnelService->XsendTCPStringCommand: Error sending message");
        else if (record != nullptr && number)
            service->XsendTCPCommand (record.get(), VARNEL_COMMAND_SET, target, data);
        else if (record != nullptr)
            service->XsendTCPStringCommand (record.get(), VARNEL_COMMAND_SET_STR, target, data);
    }

    void sendToPlate (XDeviceProxy* proxy, const juce::String& target, const juce::String& data, Coding coding)
    {
        send (plateOf (proxy), target, data, coding);
    }

    juce::String flag (bool on) { return on ? "1" : "0"; }

    /** Writes the amplifier field into the plate's record (under its state lock), then sends. */
    template <typename Change>
    void recordAndSend (XDeviceProxy* proxy, Change&& change, const juce::String& target, const juce::String& data, Coding coding)
    {
        auto* plate = plateOf (proxy);

        if (plate == nullptr)
            return;

        XPhysicalDevice::XreadIdentity<XVarnelDeviceID> (plate, false, [&change] (XVarnelDeviceID& r) {
            change (r.amplifierState);
            return true;
        });
        send (plate, target, data, coding);
    }

    void setChannelName (XDeviceProxy* proxy, int channel, const juce::String& name)
    {
        recordAndSend (proxy, [channel, &name] (XVarnelAmplifierState& a) { a.channelName[channel - 1] = name; },
                       ampTarget + "Ch" + juce::String (channel) + "Name", name, Coding::text);
    }

    void setChannelMute (XDeviceProxy* proxy, int channel, bool mute)
    {
        recordAndSend (proxy, [channel, mute] (XVarnelAmplifierState& a) { a.channelMute[channel - 1] = mute; },
                       ampTarget + "Ch" + juce::String (channel) + "Mute", flag (mute), Coding::number);
    }

    void setChannelTest (XDeviceProxy* proxy, int channel, juce::int32 value)
    {
        recordAndSend (proxy, [channel, value] (XVarnelAmplifierState& a) { a.channelTest[channel - 1] = value; },
                       ampTarget + "Ch" + juce::String (channel) + "Test", juce::String (value), Coding::number);
    }
}

//==============================================================================
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTBroadcastName (XDeviceProxy* proxy, const juce::String& name)
{
    sendToPlate (proxy, "/CPU/BT/BroadcastName", name, Coding::text);
}

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTConnectionMode (XDeviceProxy* proxy, QueltoBluetoothConnectMode mode)
{
    sendToPlate (proxy, "/CPU/BT/ConnectionMode", juce::String ((int) mode), Coding::number);
}

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTSupportedProfile (XDeviceProxy* proxy, QueltoBluetoothProfile profile)
{
    sendToPlate (proxy, "/CPU/BT/SupportedProfile", juce::String ((int) profile), Coding::number);
}

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTPINEnable (XDeviceProxy* proxy, bool enable)
{
    sendToPlate (proxy, "/CPU/BT/PIN", flag (enable), Coding::number);
}

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTPINCode (XDeviceProxy* proxy, const juce::String& code)
{
    sendToPlate (proxy, "/CPU/BT/PinCode", code, Coding::text);
}

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTClearPairing (XDeviceProxy* proxy) { sendToPlate (proxy, "/CPU/BT/ClearPairing", "1", Coding::number); }
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTDisconnect (XDeviceProxy* proxy)   { sendToPlate (proxy, "/CPU/BT/Disconnect", "1", Coding::number); }
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceBTConfigApply (XDeviceProxy* proxy)  { sendToPlate (proxy, "/CPU/BT/ConfigApply", "1", Coding::number); }

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceUSBConnectionType (XDeviceProxy* proxy, QueltoUSBConnectionType type)
{
    sendToPlate (proxy, "/CPU/USB/ID", juce::String ((int) type), Coding::number);
}

//==============================================================================
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh1Name (XDeviceProxy* proxy, const juce::String& name) { setChannelName (proxy, 1, name); }
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh2Name (XDeviceProxy* proxy, const juce::String& name) { setChannelName (proxy, 2, name); }
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh3Name (XDeviceProxy* proxy, const juce::String& name) { setChannelName (proxy, 3, name); }
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh4Name (XDeviceProxy* proxy, const juce::String& name) { setChannelName (proxy, 4, name); }

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpMasterMute (XDeviceProxy* proxy, bool mute)
{
    recordAndSend (proxy, [mute] (XVarnelAmplifierState& a) { a.masterMute = mute; }, ampTarget + "MasterMute", flag (mute), Coding::number);
}

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh1Mute (XDeviceProxy* proxy, bool mute) { setChannelMute (proxy, 1, mute); }
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh2Mute (XDeviceProxy* proxy, bool mute) { setChannelMute (proxy, 2, mute); }
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh3Mute (XDeviceProxy* proxy, bool mute) { setChannelMute (proxy, 3, mute); }
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh4Mute (XDeviceProxy* proxy, bool mute) { setChannelMute (proxy, 4, mute); }

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh1Test (XDeviceProxy* proxy, juce::int32 value) { setChannelTest (proxy, 1, value); }
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh2Test (XDeviceProxy* proxy, juce::int32 value) { setChannelTest (proxy, 2, value); }
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh3Test (XDeviceProxy* proxy, juce::int32 value) { setChannelTest (proxy, 3, value); }
void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpCh4Test (XDeviceProxy* proxy, juce::int32 value) { setChannelTest (proxy, 4, value); }

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpTestTone (XDeviceProxy* proxy, juce::int32 value)
{
    recordAndSend (proxy, [value] (XVarnelAmplifierState& a) { a.testTone = value; }, ampTarget + "TestTone", juce::String (value), Coding::number);
}

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpTestVolume (XDeviceProxy* proxy, juce::int32 value)
{
    recordAndSend (proxy, [value] (XVarnelAmplifierState& a) { a.testVolume = value; }, ampTarget + "TestVol", juce::String (value), Coding::number);
}

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpStartTest (XDeviceProxy* proxy, juce::int32)
{
    recordAndSend (proxy, [] (XVarnelAmplifierState& a) { a.startTest = 1; }, ampTarget + "StartTest", "1", Coding::number);
}

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpTestCmd (XDeviceProxy* proxy, const juce::MemoryBlock& block)
{
    constexpr size_t blockSize = 8;
    auto* plate = plateOf (proxy);

    if (plate == nullptr || block.getSize() != blockSize)
        return;

    auto record = plate->xgetVarnelSnapshot();
    auto* service = XVarnelService::XgetInstance();

    if (service == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendTCPBinaryCommand: Error sending message");
    else if (record != nullptr)
        service->XsendTCPBinaryCommand (record.get(), VARNEL_COMMAND_UPLOAD, ampTarget + "PowerTest", block.getData(), (juce::int32) blockSize);
}

void XVarnelQVTIOPhysicalDevice::XsetPhysicalDeviceAmpChannelConfig (XDeviceProxy* proxy, juce::int32 out1, juce::int32 out2, juce::int32 out3,
                                                                     juce::int32 out4)
{
    auto* plate = plateOf (proxy);

    if (plate == nullptr)
        return;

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
        XLogger::Xlog (XLOG_ERROR, "XVarnelService->XsendDeviceAmpChannelConfig: Error sending message");
}
