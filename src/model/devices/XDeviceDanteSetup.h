#pragma once

#include "net/units/QueltoPhysicalDevice.h"

class XConnectivityComponent;

/** What a device block sends to its Dante-capable unit around a push: the mute of the transmit
    channels its network audio ports feed, their labels, the receive names and subscriptions,
    and the Dante names it takes back from the unit. Ports are counted in list order: the n-th
    network audio port of the output list is transmit channel n, of the input list receive
    channel n. Every change is checked; the changes a unit did not take are counted and logged
    in one warning line per device and step, the push goes on. */
class XDeviceDanteSetup
{
public:
    /** Mutes or unmutes the transmit channels of the block's network audio outputs. Nothing
        unless the unit is Dante-capable. */
    static void XmuteTransmitChannels (XConnectivityComponent& block, XPhysicalDevice* unit, bool mute, const juce::String& logPrefix);

    /** Sends labels, receive names and subscriptions to the unit and clears the unit's channels
        beyond the block's ports. A label equal to the unit's channel name is not sent; when the
        unit has not reported its names, every label is sent. */
    static void XpushLabelsAndSubscriptions (XConnectivityComponent& block, XPhysicalDevice* unit, const juce::String& logPrefix);

    /** Takes the unit's channel counts and names into the labels of the block's network audio
        ports (blank names give empty labels). Transmit ports prefer the unit's channel labels
        over its channel names when preferLabels is set and the unit reported both. Logs and
        changes nothing for a unit that is not Dante-capable. */
    static void XupdateNamesFromUnit (XConnectivityComponent& block, XPhysicalDevice* unit, int& inputs, int& outputs,
                                      bool preferLabels, const juce::String& logPrefix);

    /** The rule for renaming a network audio output of a block: it needs a label, and one no
        other network audio output of the block shows. False with the message for the user
        when the label is refused; true for every other point. */
    static bool XcheckOutputLabel (XConnectivityComponent& block, XComponent* point, const juce::String& newLabel, juce::String& message);

private:
    static void xlogRefused (int refused, XConnectivityComponent& block, const juce::String& logPrefix, const char* what);
};
