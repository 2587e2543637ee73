#pragma once

#include "model/core/XUndoableContainer.h"
#include "model/devices/XDanteDevice.h"

namespace XDanteDetailGrid
{
    struct Source;
    struct Units;
}

/** The Dante view's channel grid: one connection detail device per live Dante unit, and one
    link per subscription the units report, from the transmit channel of one device to the
    receive channel subscribed to it. Not part of a project; never saved. */
class XDanteConnectionDetailContainer : public XNamedContainer,
                                        public XDanteConnectionListener
{
public:
    XDanteConnectionDetailContainer() = default;
    ~XDanteConnectionDetailContainer() override = default;

    /** Adds the child; a detail device is followed and linked with the devices already here. */
    bool XaddChild (XBaseObject* child) override;

    /** Stops following a detail device, then removes it. */
    void XremoveChild (XBaseObject* child) override;
    using XBaseContainer::XremoveChild;

    void XdanteConnectionInputModifiedHandler (QueltoDanteConnectionChangeType type, XBaseDevice* device, int channel) override;

    /** A transmit name or label changed: the receive channels it may concern are matched again. */
    void XdanteConnectionOutputModifiedHandler (QueltoDanteConnectionChangeType type, XBaseDevice* device, int channel) override;

    /** A device renamed: the receive channels it may concern are matched again. */
    void XdanteConnectionDeviceRenamedHandler (XBaseDevice* device) override;

private:
    /** The detail devices among the children. */
    juce::Array<XDanteConnectionDetailDevice*> xgetDevices() const;

    /** Deletes the first link of every output (of every device, the receiver's own included)
        that ends at the point, but the source's: true when the source's link is there. */
    bool xremoveLinksInto (XDanteConnectionDetailDevice& receiver, RUZ& point, const XDanteDetailGrid::Source& source,
                           const XDanteDetailGrid::Units& units);

    /** Draws the receive channel's subscription from its one source (XDanteDetailGrid::Units::
        sourceOf): every other link into it goes. */
    void xdrawSource (XDanteConnectionDetailDevice& receiver, int channel, const juce::String& subscription, const XDanteDetailGrid::Units& units);

    /** Whether a link from a transmit channel of the transmitter ends at the receive channel. */
    bool xhasLinkFrom (XDanteConnectionDetailDevice& transmitter, XDanteConnectionDetailDevice& receiver, int channel) const;

    /** Draws the receive channel's subscription as it resolves now: the links that no longer
        match go, its source's is drawn, the point shows the subscription's text. */
    void xmatchReceiveChannel (XDanteConnectionDetailDevice& receiver, int channel, const XDanteDetailGrid::Units& units);

    /** Matches again every receive channel with a link from the transmitter or a subscription
        that names it (the routes are the devices'; none is changed). */
    void xmatchChannelsFrom (XDanteConnectionDetailDevice& transmitter);
};
