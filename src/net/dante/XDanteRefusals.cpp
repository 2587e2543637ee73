#include "net/dante/XDanteRefusals.h"

#include "services/XLabelText.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"

#include <juce_events/juce_events.h>

namespace DanteRefusalDetail
{
    constexpr int inputCaptionRow = 284, outputCaptionRow = 285;   // "Input ", "Output " as the channel tab's rows

    /** What waits to be told at the end of this turn of the message loop. */
    juce::StringArray waiting;
    bool tellPosted = false;
    XDanteRefusals::XCollection* collecting = nullptr;

    const char* settingText (QueltoDanteChannelSetting setting)
    {
        switch (setting)
        {
            case DANTE_CHANNEL_TX_LABEL:      return "label";
            case DANTE_CHANNEL_TX_ENABLE:     return "enable";
            case DANTE_CHANNEL_TX_MUTE:       return "mute";
            case DANTE_CHANNEL_RX_NAME:       return "name";
            case DANTE_CHANNEL_RX_MUTE:       return "mute";
            case DANTE_CHANNEL_RX_CONNECTION: return "subscription";
            case DANTE_CHANNEL_NONE:
            default:                          return "setting";
        }
    }

    bool transmitSide (QueltoDanteChannelSetting setting)
    {
        return setting == DANTE_CHANNEL_TX_LABEL || setting == DANTE_CHANNEL_TX_ENABLE || setting == DANTE_CHANNEL_TX_MUTE;
    }

    const char* reasonText (QueltoDanteRefusal reason)
    {
        switch (reason)
        {
            case DANTE_REFUSED_BY_DEVICE: return "refused by the device";
            case DANTE_REFUSED_NO_ANSWER: return "the device did not answer";
            case DANTE_REFUSED_NOT_SENT:
            default:                      return "refused before it was sent";
        }
    }

    juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }
}

juce::String XDanteRefusals::XchannelLine (const juce::String& device, int channel, QueltoDanteChannelSetting setting, QueltoDanteRefusal reason)
{
    using namespace DanteRefusalDetail;
    const auto caption = XLabelText::XgetLabel (transmitSide (setting) ? outputCaptionRow : inputCaptionRow);
    return quoted (device) + " " + caption + juce::String (channel + 1) + ", " + settingText (setting) + ": " + reasonText (reason);
}

void XDanteRefusals::XtellChannelRefused (const juce::String& device, int channel, QueltoDanteChannelSetting setting, QueltoDanteRefusal reason)
{
    xtell (XchannelLine (device, channel, setting, reason));
}

void XDanteRefusals::XtellRenameRefused (const juce::String& device, const juce::String& newName, const juce::String& why)
{
    using namespace DanteRefusalDetail;
    xtell (quoted (device) + " not renamed to " + quoted (newName) + ": " + why);
}

juce::String XDanteRefusals::xtext (const juce::StringArray& lines)
{
    return lines.isEmpty() ? juce::String() : C_heading + "\n" + lines.joinIntoString ("\n");
}

void XDanteRefusals::xtell (const juce::String& line)
{
    JUCE_ASSERT_MESSAGE_THREAD
    XLogger::Xlog (XLOG_WARNING, "XDanteRefusals::xtell: " + line);
    xkeepOrShow (line);
}

void XDanteRefusals::xkeepOrShow (const juce::String& line)
{
    using namespace DanteRefusalDetail;

    if (collecting != nullptr)
    {
        collecting->lines.addIfNotAlreadyThere (line);
        return;
    }

    waiting.addIfNotAlreadyThere (line);

    if (tellPosted)
        return;

    // What else is refused in this turn of the loop comes into the same warning.
    tellPosted = juce::MessageManager::callAsync ([]
    {
        tellPosted = false;
        const auto text = xtext (waiting);
        waiting.clear();

        if (text.isNotEmpty())
            XMessageBox::XshowWarningMessageAsync (text);
    });

    if (! tellPosted)
        waiting.clear();
}

//==============================================================================
XDanteRefusals::XCollection::XCollection() : previous (DanteRefusalDetail::collecting)
{
    JUCE_ASSERT_MESSAGE_THREAD
    DanteRefusalDetail::collecting = this;
}

XDanteRefusals::XCollection::~XCollection()
{
    using namespace DanteRefusalDetail;

    if (collecting == this)
        collecting = previous;

    // Nothing kept is lost: its owner did not tell it, so it is told now.
    for (const auto& line : lines)
        xkeepOrShow (line);
}

juce::String XDanteRefusals::XCollection::XtakeText()
{
    const auto text = xtext (lines);
    lines.clear();
    return text;
}
