#pragma once

#include "model/devices/QueltoDevice.h"

#include <functional>

class XProjectContainer;

/** The 3rd-party protocols a project's designs use that this computer's protocol library lacks,
    with where each is used. A unit's load replaces the protocol file it holds by the list it is
    sent, so a protocol left out of that list would be taken from the unit: the way online stops
    before anything is sent while one is missing, and the open names them. What uses protocols
    that units receive: the pages of the Varnel control devices (and room controllers) and of the
    wall controllers, and the control logic that a project controller runs. Message thread. */
class XMissingProtocols
{
public:
    /** One missing protocol and one place that uses it. */
    struct XUse
    {
        QueltoObjectID protocolID = 0;
        juce::String where;    // "Protocol 2999001: device "Desk", page "Main"", in the current language
    };

    /** Whether the protocol library holds a protocol of the ID. */
    static bool XisInstalled (QueltoObjectID protocolID);

    /** The uses of missing protocols in the devices sent passes (every device when it is empty),
        each once, in device, page and control order; the control logic's after them when a
        project controller among those devices passes (any controller, or the control logic as
        such, when sent is empty). */
    static juce::Array<XUse> XfindIn (XProjectContainer& project, const std::function<bool (XBaseDevice&)>& sent = {});

    /** The compile's gate before units are loaded: false with the refusal (every use, one per
        line) appended to the message and the status raised to an error when a device the
        compile took part (its included flag set) uses a missing protocol. */
    static bool XcheckBeforeLoad (XProjectContainer& project, const juce::Array<XBaseDevice*>& devices, const juce::Array<bool>& included,
                                  juce::String& message, QueltoResultStatus& status);

    /** The warning of an open, or empty when no protocol is missing. */
    static juce::String XwarningOnOpen (XProjectContainer& project);

private:
    static juce::String xlistUses (const juce::Array<XUse>& uses);
};
