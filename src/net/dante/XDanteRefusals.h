#pragma once

#include "net/dante/XDanteTypes.h"

/** Tells the user, once, what of the Dante control commands was not carried out: a channel
    setting (refused before it left, refused by the device, never answered, a channel the device
    does not have, no request entry free, a name too long) or a rename. Message thread only; the
    texts are the message table's, in the current language.

    The refusals that arrive in one turn of the message loop are told together in one warning.
    While a collection lives (a design push runs), they are kept for it instead, and its owner
    tells them in its own result. */
class XDanteRefusals
{
public:
    static void XtellChannelRefused (const juce::String& device, int channel, QueltoDanteChannelSetting setting, QueltoDanteRefusal reason);

    /** A channel setting refused for a reason of its own (a name the channel's field cannot
        hold, the text saying why). */
    static void XtellChannelRefused (const juce::String& device, int channel, QueltoDanteChannelSetting setting, const juce::String& why);
    static void XtellRenameRefused (const juce::String& device, const juce::String& newName, const juce::String& why);

    /** The line of a refused channel setting: the device, the channel as the channel tab
        captions it ("Input 6"), the setting and why. */
    static juce::String XchannelLine (const juce::String& device, int channel, QueltoDanteChannelSetting setting, QueltoDanteRefusal reason);
    static juce::String XchannelLine (const juce::String& device, int channel, QueltoDanteChannelSetting setting, const juce::String& why);

    /** Why a channel setting was not made, as the lines say it. */
    static juce::String XreasonText (QueltoDanteRefusal reason);

    /** Why a channel setting asked while this program's rename of the device waited was not
        made: the device is newName now. */
    static juce::String XrenamedHereText (const juce::String& newName);

    /** Keeps the refusals told while it lives; what it still holds when it ends is told as a
        warning. The newest collection keeps them. */
    class XCollection
    {
    public:
        XCollection();
        ~XCollection();

        /** The kept refusals as one text (the heading, then a line each), or empty; they are
            forgotten then. */
        juce::String XtakeText();

    private:
        friend class XDanteRefusals;
        XCollection* previous = nullptr;
        juce::StringArray lines;

        JUCE_DECLARE_NON_COPYABLE (XCollection)
    };

    /** The first line of every told list. */
    static juce::String XheadingText();

private:
    /** Logs the line, then keeps or shows it. */
    static void xtell (const juce::String& line);
    static void xkeepOrShow (const juce::String& line);
    static juce::String xtext (const juce::StringArray& lines);
};
