#include "model/project/XDanteConnectionDetailContainer.h"

#include "model/core/XLink.h"
#include "model/project/XSystemIO.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

namespace XDanteDetailGrid
{
    /** What a device's unit reported; an unmapped device has no name, no channels, no texts. */
    struct UnitView
    {
        explicit UnitView (const XDanteConnectionDetailDevice& device)
            : unit (device.mappedUnit),
              subscriptions (unit != nullptr ? unit->XgetDanteReceiveConnectionNames() : std::nullopt),
              transmitNames (unit != nullptr ? unit->XgetDanteTransmitChannelNames() : std::nullopt),
              transmitLabels (unit != nullptr ? unit->XgetDanteTransmitChannelLabels() : std::nullopt)
        {
        }

        juce::String name() const                   { return unit != nullptr ? unit->XgetDanteDeviceName() : juce::String(); }
        int receiveCount() const                    { return unit != nullptr ? unit->XgetDanteNumOfInput() : 0; }
        int transmitCount() const                   { return unit != nullptr ? unit->XgetDanteNumOfOutput() : 0; }
        juce::String subscription (int i) const     { return text (subscriptions, i); }
        juce::String transmitName (int j) const     { return text (transmitNames, j); }
        juce::String transmitLabel (int j) const    { return text (transmitLabels, j); }

        /** Whether a subscription names this unit and its transmit channel j (name or label). */
        bool matches (const juce::String& device, const juce::String& channel, int j) const
        {
            return device.isNotEmpty() && device == name() && (channel == transmitName (j) || channel == transmitLabel (j));
        }

        static juce::String text (const std::optional<juce::StringArray>& texts, int i) { return texts.has_value() ? (*texts)[i] : juce::String(); }

        // Copies taken once: a grid walk asks for every channel of every device.
        XPhysicalDevice* unit;
        std::optional<juce::StringArray> subscriptions, transmitNames, transmitLabels;
    };

    RUZ* pointAt (const juce::Array<RUZ*>& points, int index)
    {
        return juce::isPositiveAndBelow (index, points.size()) ? points[index] : nullptr;
    }

    /** Sets the point's own modified flag and tells its views. */
    void mark (RUZ* point)
    {
        if (point != nullptr)
        {
            point->modified = true;
            point->sendChangeMessage();
        }
    }

    void tellPointListeners (RUZ* point, const std::function<void (RUZListener&)>& call)
    {
        if (dynamic_cast<XSystemDanteConnectionDetailIO*> (point) != nullptr)
            XcallListenersLastFirst (point->listeners, [&call] (RUZListener& l) { call (l); });
    }

    /** Draws the link from transmit channel j of one device to receive channel i of another. */
    void link (XDanteConnectionDetailDevice& transmitter, int j, XDanteConnectionDetailDevice& receiver, int i, bool checkExisting)
    {
        auto* output = pointAt (transmitter.outputPoints, j);

        if (output == nullptr)
            return;

        if (checkExisting && output->XcheckLinkAlreadyExists (transmitter.componentID, j, receiver.componentID, i))
            return;

        if (auto* created = output->XcreateNewOutputLink (transmitter.componentID, j, receiver.componentID, i))
            created->XreConnectLinks();

        mark (pointAt (receiver.inputPoints, i));
        mark (output);
    }
}

juce::Array<XDanteConnectionDetailDevice*> XDanteConnectionDetailContainer::xgetDevices() const
{
    juce::Array<XDanteConnectionDetailDevice*> devices;

    for (auto* child : children)
        if (auto* device = dynamic_cast<XDanteConnectionDetailDevice*> (child))
            devices.add (device);

    return devices;
}

void XDanteConnectionDetailContainer::xlinkSubscriptions (XDanteConnectionDetailDevice& transmitter, XDanteConnectionDetailDevice& receiver,
                                                          bool checkExisting)
{
    const XDanteDetailGrid::UnitView from (transmitter), to (receiver);
    const auto transmitterName = from.name();

    if (transmitterName.isEmpty())
        return;

    for (int i = 0; i < to.receiveCount(); ++i)
    {
        juce::String deviceName, channelName;
        XUtility::XbreakDanteConnectionName (to.subscription (i), deviceName, channelName);

        // Only a channel subscribed to this transmitter can match one of its channels.
        if (deviceName != transmitterName)
            continue;

        for (int j = 0; j < from.transmitCount(); ++j)
            if (from.matches (deviceName, channelName, j))
                XDanteDetailGrid::link (transmitter, j, receiver, i, checkExisting);
    }
}

bool XDanteConnectionDetailContainer::XaddChild (XBaseObject* child)
{
    if (! XNamedContainer::XaddChild (child))
        return false;

    auto* added = dynamic_cast<XDanteConnectionDetailDevice*> (child);

    if (added == nullptr)
        return true;

    added->XaddConnectionListener (this);

    const XDanteDetailGrid::UnitView unit (*added);
    XLogger::Xlog (XLOG_ERROR, "Adding Device :" + unit.name() + " numIn:" + juce::String (unit.receiveCount())
                                   + " numOut:" + juce::String (unit.transmitCount()));

    for (int i = 0; i < unit.receiveCount(); ++i)
    {
        const auto subscription = unit.subscription (i);
        XDanteDetailGrid::tellPointListeners (XDanteDetailGrid::pointAt (added->inputPoints, i),
                                              [&subscription] (RUZListener& l) { l.RUZAddDanteConnectionName (subscription); });
    }

    // A channel may be subscribed to its own device (a loop-back): its cable is drawn once.
    xlinkSubscriptions (*added, *added, false);

    for (auto* other : xgetDevices())
    {
        if (other == added)
            continue;

        xlinkSubscriptions (*added, *other, false);
        xlinkSubscriptions (*other, *added, false);
    }

    return true;
}

void XDanteConnectionDetailContainer::XremoveChild (XBaseObject* child)
{
    if (auto* device = dynamic_cast<XDanteConnectionDetailDevice*> (child))
        device->XremoveConnectionListener (this);

    XNamedContainer::XremoveChild (child);
}

bool XDanteConnectionDetailContainer::xremoveLinksInto (XDanteConnectionDetailDevice& receiver, RUZ& point, const juce::String* subscription)
{
    juce::String deviceName, channelName;

    if (subscription != nullptr)
        XUtility::XbreakDanteConnectionName (*subscription, deviceName, channelName);

    // Every device's outputs, the receiver's own included: a channel may be subscribed to its own
    // device (a loop-back), and linking draws that cable as any other.
    for (auto* other : xgetDevices())
    {
        if (other->mappedUnit == nullptr)
            continue;

        const XDanteDetailGrid::UnitView transmitter (*other);

        for (int j = 0; j < transmitter.transmitCount() && j < other->outputPoints.size(); ++j)
        {
            auto* output = other->outputPoints[j];

            if (output == nullptr || output->outputLinks.isEmpty())
                continue;

            XLink* found = nullptr;

            for (auto* item : output->outputLinks)
                if (auto* existing = dynamic_cast<XLink*> (item); existing != nullptr && existing->destinationComponentID == receiver.componentID
                                                                && XDanteDetailGrid::pointAt (receiver.inputPoints, existing->destinationIndex) == &point)
                {
                    found = existing;
                    break;
                }

            if (found == nullptr)
                continue;

            // The subscription is drawn already: nothing to change.
            if (subscription != nullptr && transmitter.matches (deviceName, channelName, j))
                return true;

            found->XdisconnectComponent();
            output->XnotifyLinkDeleted (found, true);
            output->XpropagateParentModifiedState (true);

            if (! found->undoHold)
                delete found;

            XDanteDetailGrid::mark (&point);
            XDanteDetailGrid::mark (output);
        }
    }

    return false;
}

bool XDanteConnectionDetailContainer::xhasLinkFrom (XDanteConnectionDetailDevice& transmitter, XDanteConnectionDetailDevice& receiver, int channel) const
{
    auto* point = XDanteDetailGrid::pointAt (receiver.inputPoints, channel);

    for (auto* output : transmitter.outputPoints)
        if (output != nullptr)
            for (auto* item : output->outputLinks)
                if (auto* link = dynamic_cast<XLink*> (item); link != nullptr && link->destinationComponentID == receiver.componentID
                                                                && XDanteDetailGrid::pointAt (receiver.inputPoints, link->destinationIndex) == point)
                    return true;

    return false;
}

void XDanteConnectionDetailContainer::xmatchReceiveChannel (XDanteConnectionDetailDevice& receiver, int channel)
{
    auto* point = XDanteDetailGrid::pointAt (receiver.inputPoints, channel);
    XDanteDetailGrid::tellPointListeners (point, [] (RUZListener& l) { l.RUZClearDanteConnectionName(); });

    if (point == nullptr)
        return;

    const auto subscription = XDanteDetailGrid::UnitView (receiver).subscription (channel);
    juce::String deviceName, channelName;
    XUtility::XbreakDanteConnectionName (subscription, deviceName, channelName);

    if (deviceName.isEmpty())
    {
        xremoveLinksInto (receiver, *point, nullptr);
        return;
    }

    // The point shows its subscription again, also when a link already draws it.
    const bool drawn = xremoveLinksInto (receiver, *point, &subscription);
    XDanteDetailGrid::tellPointListeners (point, [&subscription] (RUZListener& l) { l.RUZAddDanteConnectionName (subscription); });

    if (drawn)
        return;

    for (auto* transmitter : xgetDevices())
    {
        const XDanteDetailGrid::UnitView unit (*transmitter);

        if (unit.name() != deviceName)
            continue;

        for (int j = 0; j < unit.transmitCount(); ++j)
            if (unit.matches (deviceName, channelName, j))
                XDanteDetailGrid::link (*transmitter, j, receiver, channel, true);
    }
}

void XDanteConnectionDetailContainer::xmatchChannelsFrom (XDanteConnectionDetailDevice& transmitter)
{
    const auto transmitterName = XDanteDetailGrid::UnitView (transmitter).name();

    // The transmitter's own receive channels too: a channel may be subscribed to its own device.
    for (auto* receiver : xgetDevices())
    {
        if (receiver->mappedUnit == nullptr)
            continue;

        const XDanteDetailGrid::UnitView to (*receiver);

        for (int i = 0; i < to.receiveCount() && i < receiver->inputPoints.size(); ++i)
        {
            juce::String deviceName, channelName;
            XUtility::XbreakDanteConnectionName (to.subscription (i), deviceName, channelName);

            if ((transmitterName.isNotEmpty() && deviceName == transmitterName) || xhasLinkFrom (transmitter, *receiver, i))
                xmatchReceiveChannel (*receiver, i);
        }
    }
}

void XDanteConnectionDetailContainer::XdanteConnectionInputModifiedHandler (QueltoDanteConnectionChangeType type, XBaseDevice* device, int channel)
{
    auto* receiver = dynamic_cast<XDanteConnectionDetailDevice*> (device);

    if (receiver == nullptr)
        return;

    if (type > C_danteReceiveConnectionSettled)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteConnectionDetailContainer::XdanteConnectionInputModifiedHandler: Invalid event type:" + juce::String ((int) type));
        return;
    }

    if (type != C_danteReceiveConnectionChanged && type != C_danteReceiveConnectionSettled)
        return;

    // The channel's subscription is reported (taken, refused, or changed by another program):
    // a square shown for a subscription asked for here goes, whatever the report says.
    if (auto* point = dynamic_cast<XSystemDanteConnectionDetailIO*> (XDanteDetailGrid::pointAt (receiver->inputPoints, channel));
        point != nullptr && point->pendingSubscriptionMarker != -1)
        point->XclearPendingSubscription();

    xmatchReceiveChannel (*receiver, channel);
}

void XDanteConnectionDetailContainer::XdanteConnectionOutputModifiedHandler (QueltoDanteConnectionChangeType type, XBaseDevice* device, int)
{
    auto* transmitter = dynamic_cast<XDanteConnectionDetailDevice*> (device);

    if (transmitter == nullptr)
        return;

    if (type < C_danteTransmitNameChanged || type > C_danteTransmitEnableSettled)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteConnectionDetailContainer::XdanteConnectionOutputModifiedHandler: Invalid event type:" + juce::String ((int) type));
        return;
    }

    // A name or a label is what subscriptions name: a route that no longer resolves goes, a
    // moved one is drawn where it resolves now.
    if (type == C_danteTransmitNameChanged || type == C_danteTransmitNameSettled || type == C_danteTransmitLabelChanged || type == C_danteTransmitLabelSettled)
        xmatchChannelsFrom (*transmitter);
}

void XDanteConnectionDetailContainer::XdanteConnectionDeviceRenamedHandler (XBaseDevice* device)
{
    if (auto* transmitter = dynamic_cast<XDanteConnectionDetailDevice*> (device))
        xmatchChannelsFrom (*transmitter);
}
