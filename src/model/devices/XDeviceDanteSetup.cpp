/*
 * Carries channel mutes, labels and subscriptions from a device block to its physical unit and
 * takes channel names back. The push steps use a port's position among the network audio ports as
 * the channel number, whereas the way back uses the danteIndex that each port carries. A refusal
 * does not end a push: it is added to a sum that is logged at the end. The check of an output
 * label works on the block alone and needs no unit.
 */
#include "model/devices/XDeviceDanteSetup.h"

#include "model/core/XConnectivityComponent.h"
#include "model/project/XSystemIO.h"
#include "net/dante/XDanteRefusals.h"
#include "net/units/QueltoPhysicalDevice.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"

namespace XDeviceDanteSetupPorts
{
    /** The network audio ports of a point list, in list order: all of them, as many as the
        block has (no channel of the unit is written from a cap of the program's own). */
    juce::Array<XSystemNetworkAudioIO*> ports (const juce::Array<RUZ*>& points)
    {
        juce::Array<XSystemNetworkAudioIO*> found;

        // The cast gives null for a null point as well as for another kind of point, so the result
        // holds no null entries. In a list of one other point followed by two network ports, those
        // two become channels 0 and 1.
        for (auto* point : points)
            if (auto* port = dynamic_cast<XSystemNetworkAudioIO*> (point))
                found.add (port);

        return found;
    }

    /** The label a port shows: its own, else its default name. */
    juce::String shownLabel (const RUZ& port)
    {
        return port.label.isNotEmpty() ? port.label : port.baseLabel;
    }

    /** The text itself, or empty when it is blank. */
    juce::String unlessBlank (const juce::String& text)
    {
        // Only a text made up of blanks becomes empty; any other text keeps its leading and
        // trailing spaces.
        return text.trim().isEmpty() ? juce::String() : text;
    }
}

void XDeviceDanteSetup::xlogRefused (int refused, XConnectivityComponent& block, const juce::String& logPrefix, const char* what)
{
    if (refused > 0)
        XLogger::Xlog (XLOG_WARNING, logPrefix + ": Dante device \"" + block.name + "\" did not take " + juce::String (refused) + " " + what);
}

void XDeviceDanteSetup::XmuteTransmitChannels (XConnectivityComponent& block, XPhysicalDevice* unit, bool mute, const juce::String& logPrefix)
{
    if (unit == nullptr || ! unit->XisDanteCapable())
        return;

    const auto outputs = XDeviceDanteSetupPorts::ports (block.outputPoints);
    int refused = 0;

    for (int n = 0; n < outputs.size(); ++n)
        if (! unit->XconfigSetDeviceTransmitChannelMute (n, mute))
            ++refused;

    xlogRefused (refused, block, logPrefix, mute ? "transmit channel mutes" : "transmit channel unmutes");
}

void XDeviceDanteSetup::XpushLabelsAndSubscriptions (XConnectivityComponent& block, XPhysicalDevice* unit, const juce::String& logPrefix)
{
    if (unit == nullptr || ! unit->XisDanteCapable())
        return;

    int refused = 0;
    auto count = [&refused] (bool sent) { if (! sent) ++refused; };

    // Transmit side: labels of the output ports, then empty labels for the unit's other channels.
    const auto outputs = XDeviceDanteSetupPorts::ports (block.outputPoints);
    const int transmitChannels = unit->XgetDanteNumOfOutput();
    // Fetched once, before the first label goes out, so the loop compares with what the unit
    // reported before this push.
    const auto transmitNames = unit->XgetDanteTransmitChannelNames();
    int k = 0;

    // k runs on into the next loop. With 3 ports and 8 channels this loop handles channels 0 to 2
    // and the next one empties 3 to 7. With 10 ports and 8 channels it stops at 8, and the last
    // two ports are neither sent nor counted as refused.
    for (; k < outputs.size() && k < transmitChannels; ++k)
    {
        const auto label = XDeviceDanteSetupPorts::shownLabel (*outputs[k]);

        // A port with nothing to show sends nothing, so its channel keeps the label it has. The
        // names are read only after has_value has been tested.
        if (label.isNotEmpty() && (! transmitNames.has_value() || label != (*transmitNames)[k]))
            count (unit->XconfigSetDeviceTransmitChannelLabel (k, label));
    }

    for (; k < transmitChannels; ++k)
        count (unit->XconfigSetDeviceTransmitChannelLabel (k, {}));

    // Receive side: names and subscriptions of the input ports, then the unit's other channels
    // lose their subscriptions.
    const auto inputs = XDeviceDanteSetupPorts::ports (block.inputPoints);
    const int receiveChannels = unit->XgetDanteNumOfInput();
    const auto receiveNames = unit->XgetDanteReceiveChannelNames();
    k = 0;

    for (; k < inputs.size() && k < receiveChannels; ++k)
    {
        const auto label = XDeviceDanteSetupPorts::shownLabel (*inputs[k]);

        if (label.isNotEmpty() && (! receiveNames.has_value() || label != (*receiveNames)[k]))
            count (unit->XconfigSetDeviceReceiveChannelName (k, label));

        // Declared inside the loop, so each channel starts with empty texts and a null source and
        // takes nothing over from the port before.
        juce::String sourceUnit, sourceChannel, sourceDevice;
        XPhysicalDevice* source = nullptr;

        // Unlike a label, a subscription is sent without asking whether the unit already has it.
        switch (inputs[k]->XgetConnectedDanteSourceInfo (sourceUnit, sourceChannel, &sourceDevice, &source))
        {
            case XSystemNetworkAudioIO::XDanteSource::named:
            {
                // A name another device carries now would bring that device's audio: the channel
                // keeps what it has (a spare given the name holds its routes so), and the user
                // hears it.
                const auto subscription = sourceChannel + "@" + sourceUnit;
                // Source channel "Left" of unit "StageA" gives "Left@StageA". held is that text
                // when the unit already reports it for channel k, and empty otherwise.
                const auto held = unit->XgetDanteReceiveConnectionName (k) == subscription ? subscription : juce::String();

                // Without a source object there is nothing to ask, and the name is used as it
                // stands.
                if (const auto why = source != nullptr ? source->XwhyDanteNameReachesAnother (held) : juce::String(); why.isNotEmpty())
                {
                    count (false);
                    XDanteRefusals::XtellChannelRefused (unit->XgetDanteDeviceName(), k, DANTE_CHANNEL_RX_CONNECTION, why);
                    // Leaves the switch, not the loop: the next channel is still handled.
                    break;
                }

                count (unit->XconfigConnectDeviceReceiveChannel (k, sourceUnit, sourceChannel));
                break;
            }

            case XSystemNetworkAudioIO::XDanteSource::nameUnknown:
                // Subscribed to no device: the channel keeps what the device has, and the user hears it.
                count (false);
                XDanteRefusals::XtellChannelRefused (unit->XgetDanteDeviceName(), k, DANTE_CHANNEL_RX_CONNECTION,
                                                     XLiteral::XformatLiteral (XMessageRow::danteSourceNameUnknown, { sourceDevice }));
                break;

            case XSystemNetworkAudioIO::XDanteSource::none:
            default:
                // A port without a source clears its channel, whereas a source whose name is
                // unknown leaves the channel alone.
                count (unit->XconfigClearDeviceReceiveChannel (k));
                break;
        }
    }

    for (; k < receiveChannels; ++k)
        count (unit->XconfigClearDeviceReceiveChannel (k));

    xlogRefused (refused, block, logPrefix, "channel label, name or subscription changes");
}

void XDeviceDanteSetup::XupdateNamesFromUnit (XConnectivityComponent& block, XPhysicalDevice* unit, int& inputs, int& outputs,
                                              bool preferLabels, const juce::String& logPrefix)
{
    if (unit == nullptr || ! unit->XisDanteCapable())
    {
        XLogger::Xlog (XLOG_WARNING, logPrefix + ": NON Dante device called. Ignored");
        return;
    }

    // Set before the names are asked for, so the caller gets the count even when the unit has
    // reported no names.
    inputs = unit->XgetDanteNumOfInput();

    if (const auto names = unit->XgetDanteReceiveChannelNames())
        for (auto* port : XDeviceDanteSetupPorts::ports (block.inputPoints))
            if (juce::isPositiveAndBelow (port->danteIndex, inputs))
                port->label = XDeviceDanteSetupPorts::unlessBlank ((*names)[port->danteIndex]);

    outputs = unit->XgetDanteNumOfOutput();
    const auto names = unit->XgetDanteTransmitChannelNames();
    const auto labels = unit->XgetDanteTransmitChannelLabels();

    // Both counts and the receive labels are already updated here; a return leaves only the
    // transmit labels as they were. The test also ensures that the optionals read below hold a
    // value.
    if (! names.has_value() || (preferLabels && ! labels.has_value()))
        return;

    for (auto* port : XDeviceDanteSetupPorts::ports (block.outputPoints))
    {
        if (! juce::isPositiveAndBelow (port->danteIndex, outputs))
            continue;

        auto text = preferLabels ? (*labels)[port->danteIndex] : juce::String();

        // The channel name stands in when labels are not preferred or when the unit's label for
        // this channel is empty.
        if (text.isEmpty())
            text = (*names)[port->danteIndex];

        port->label = XDeviceDanteSetupPorts::unlessBlank (text);
    }
}

bool XDeviceDanteSetup::XcheckOutputLabel (XConnectivityComponent& block, XComponent* source, const juce::String& newLabel, juce::String& message)
{
    auto* point = dynamic_cast<RUZ*> (source);

    // A source that is no point at all is accepted too, since the rule does not apply to it.
    if (point == nullptr || point->pointType != 2 || point->direction != 1)
        return true;

    if (newLabel.isEmpty())
    {
        message = XLiteral::XgetLiteral (224);
        return false;
    }

    for (auto* other : block.outputPoints)
    {
        // Leaving out the point itself lets a port keep its own label. The comparison is with the
        // shown label, so an unlabelled port still reserves its default: if its baseLabel is "Out
        // 3", no other port can be named "Out 3".
        if (other != nullptr && other != point && other->pointType == 2 && XDeviceDanteSetupPorts::shownLabel (*other) == newLabel)
        {
            message = XLiteral::XgetLiteral (225) + newLabel;
            return false;
        }
    }

    return true;
}
