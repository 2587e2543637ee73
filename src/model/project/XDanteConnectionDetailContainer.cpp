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
        bool online() const                         { return unit != nullptr && unit->XisUnitOnline(); }
        int receiveCount() const                    { return unit != nullptr ? unit->XgetDanteNumOfInput() : 0; }
        int transmitCount() const                   { return unit != nullptr ? unit->XgetDanteNumOfOutput() : 0; }
        juce::String subscription (int i) const     { return text (subscriptions, i); }
        juce::String transmitName (int j) const     { return text (transmitNames, j); }
        juce::String transmitLabel (int j) const    { return text (transmitLabels, j); }

        /** The transmit channel a subscription of this unit's name reaches: the first whose name
            is the channel part, else the first whose label is; -1 when none is. */
        int channelFor (const juce::String& channel) const
        {
            for (int j = 0; j < transmitCount(); ++j)
                if (channel == transmitName (j))
                    return j;

            for (int j = 0; j < transmitCount(); ++j)
                if (channel == transmitLabel (j))
                    return j;

            return -1;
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

    /** The one transmit channel a subscription is drawn from. */
    struct Source
    {
        XDanteConnectionDetailDevice* device = nullptr;
        int channel = -1;

        bool is (const XDanteConnectionDetailDevice* d, int j) const { return device != nullptr && device == d && channel == j; }
    };

    /** The devices of the grid with what their units report, read once for a walk. */
    struct Units
    {
        explicit Units (const juce::Array<XDanteConnectionDetailDevice*>& devices)
        {
            for (auto* device : devices)
                views.emplace_back (device, UnitView (*device));
        }

        /** Where a subscription to the device name and channel is drawn from: a receive channel
            takes one source. Among devices of that name an online one comes first (an old
            record of a device reset, or a namesake gone, stays in the grid offline), then the
            grid's order; in a device, a channel's name before another's label. */
        Source sourceOf (const juce::String& deviceName, const juce::String& channelName) const
        {
            if (deviceName.isEmpty())
                return {};

            for (const bool online : { true, false })
                for (const auto& [device, unit] : views)
                    if (unit.online() == online && unit.name() == deviceName)
                        if (const int j = unit.channelFor (channelName); j >= 0 && pointAt (device->outputPoints, j) != nullptr)
                            return { device, j };

            return {};
        }

        std::vector<std::pair<XDanteConnectionDetailDevice*, UnitView>> views;
    };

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

        auto* created = output->XcreateNewOutputLink (transmitter.componentID, j, receiver.componentID, i);

        // A link that reaches no receive channel (one taken already) is not kept.
        if (created != nullptr && ! created->XreConnectLinks())
        {
            XLogger::Xlog (XLOG_ERROR, "XDanteConnectionDetailContainer: no link drawn into receive channel " + juce::String (i) + " of \""
                                           + XLogger::XoutsideText (receiver.name) + "\"");
            created->XdisconnectComponent();
            output->XnotifyLinkDeleted (created, true);

            if (! created->undoHold)
                delete created;

            return;
        }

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

    // The new device's subscriptions (a loop-back among them, drawn once), then every other
    // device's subscriptions to its name: each drawn from its one source.
    const XDanteDetailGrid::Units units (xgetDevices());

    for (int i = 0; i < unit.receiveCount(); ++i)
        xdrawSource (*added, i, unit.subscription (i), units);

    const auto name = unit.name();

    for (const auto& [other, view] : units.views)
    {
        if (other == added || name.isEmpty())
            continue;

        for (int i = 0; i < view.receiveCount(); ++i)
        {
            juce::String deviceName, channelName;
            XUtility::XbreakDanteConnectionName (view.subscription (i), deviceName, channelName);

            if (deviceName == name)
                xdrawSource (*other, i, view.subscription (i), units);
        }
    }

    return true;
}

void XDanteConnectionDetailContainer::XremoveChild (XBaseObject* child)
{
    if (auto* device = dynamic_cast<XDanteConnectionDetailDevice*> (child))
        device->XremoveConnectionListener (this);

    XNamedContainer::XremoveChild (child);
}

bool XDanteConnectionDetailContainer::xremoveLinksInto (XDanteConnectionDetailDevice& receiver, RUZ& point, const XDanteDetailGrid::Source& source,
                                                        const XDanteDetailGrid::Units& units)
{
    bool drawn = false;

    // Every device's outputs, the receiver's own included: a channel may be subscribed to its own
    // device (a loop-back), and linking draws that cable as any other.
    for (const auto& [other, transmitter] : units.views)
    {
        if (other->mappedUnit == nullptr)
            continue;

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

            // The subscription's source is drawn already: that link stays.
            if (source.is (other, j))
            {
                drawn = true;
                continue;
            }

            found->XdisconnectComponent();
            output->XnotifyLinkDeleted (found, true);
            output->XpropagateParentModifiedState (true);

            if (! found->undoHold)
                delete found;

            XDanteDetailGrid::mark (&point);
            XDanteDetailGrid::mark (output);
        }
    }

    return drawn;
}

void XDanteConnectionDetailContainer::xdrawSource (XDanteConnectionDetailDevice& receiver, int channel, const juce::String& subscription,
                                                   const XDanteDetailGrid::Units& units)
{
    auto* point = XDanteDetailGrid::pointAt (receiver.inputPoints, channel);

    if (point == nullptr)
        return;

    juce::String deviceName, channelName;
    XUtility::XbreakDanteConnectionName (subscription, deviceName, channelName);
    const auto source = units.sourceOf (deviceName, channelName);

    if (! xremoveLinksInto (receiver, *point, source, units) && source.device != nullptr)
        XDanteDetailGrid::link (*source.device, source.channel, receiver, channel, true);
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

void XDanteConnectionDetailContainer::xmatchReceiveChannel (XDanteConnectionDetailDevice& receiver, int channel, const XDanteDetailGrid::Units& units)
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
        xremoveLinksInto (receiver, *point, {}, units);
        return;
    }

    // The point shows its subscription again, also when a link already draws it.
    const auto source = units.sourceOf (deviceName, channelName);
    const bool drawn = xremoveLinksInto (receiver, *point, source, units);
    XDanteDetailGrid::tellPointListeners (point, [&subscription] (RUZListener& l) { l.RUZAddDanteConnectionName (subscription); });

    if (! drawn && source.device != nullptr)
        XDanteDetailGrid::link (*source.device, source.channel, receiver, channel, true);
}

void XDanteConnectionDetailContainer::xmatchChannelsFrom (XDanteConnectionDetailDevice& transmitter)
{
    const auto transmitterName = XDanteDetailGrid::UnitView (transmitter).name();
    const XDanteDetailGrid::Units units (xgetDevices());

    // The transmitter's own receive channels too: a channel may be subscribed to its own device.
    for (const auto& [receiver, to] : units.views)
    {
        if (receiver->mappedUnit == nullptr)
            continue;

        for (int i = 0; i < to.receiveCount() && i < receiver->inputPoints.size(); ++i)
        {
            juce::String deviceName, channelName;
            XUtility::XbreakDanteConnectionName (to.subscription (i), deviceName, channelName);

            if ((transmitterName.isNotEmpty() && deviceName == transmitterName) || xhasLinkFrom (transmitter, *receiver, i))
                xmatchReceiveChannel (*receiver, i, units);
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

    xmatchReceiveChannel (*receiver, channel, XDanteDetailGrid::Units (xgetDevices()));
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
