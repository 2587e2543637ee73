#include "net/dante/XDanteRefusals.h"

#include "services/XLabelText.h"
#include "services/XLiteral.h"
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

    int settingRow (QueltoDanteChannelSetting setting)
    {
        switch (setting)
        {
            case DANTE_CHANNEL_TX_LABEL:      return XMessageRow::danteSettingLabel;
            case DANTE_CHANNEL_TX_ENABLE:     return XMessageRow::danteSettingEnable;
            case DANTE_CHANNEL_TX_MUTE:       return XMessageRow::danteSettingMute;
            case DANTE_CHANNEL_RX_NAME:       return XMessageRow::danteSettingName;
            case DANTE_CHANNEL_RX_MUTE:       return XMessageRow::danteSettingMute;
            case DANTE_CHANNEL_RX_CONNECTION: return XMessageRow::danteSettingSubscription;
            case DANTE_CHANNEL_NONE:
            default:                          return XMessageRow::danteSettingOther;
        }
    }

    bool transmitSide (QueltoDanteChannelSetting setting)
    {
        return setting == DANTE_CHANNEL_TX_LABEL || setting == DANTE_CHANNEL_TX_ENABLE || setting == DANTE_CHANNEL_TX_MUTE;
    }

    int reasonRow (QueltoDanteRefusal reason)
    {
        switch (reason)
        {
            case DANTE_REFUSED_BY_DEVICE:  return XMessageRow::danteRefusedByDevice;
            case DANTE_REFUSED_NO_ANSWER:  return XMessageRow::danteRefusedNoAnswer;
            case DANTE_REFUSED_NO_CHANNEL: return XMessageRow::danteRefusedNoChannel;
            case DANTE_REFUSED_TABLE_FULL: return XMessageRow::danteRefusedTableFull;
            case DANTE_REFUSED_DEVICE_LEFT: return XMessageRow::danteRefusedDeviceLeft;
            case DANTE_REFUSED_NOT_SENT:
            default:                       return XMessageRow::danteRefusedNotSent;
        }
    }

    juce::String quoted (const juce::String& text) { return "\"" + text + "\""; }
}

juce::String XDanteRefusals::XheadingText()
{
    return XLiteral::XgetLiteral (XMessageRow::danteRefusalHeading);
}

juce::String XDanteRefusals::XreasonText (QueltoDanteRefusal reason)
{
    return XLiteral::XgetLiteral (DanteRefusalDetail::reasonRow (reason));
}

juce::String XDanteRefusals::XrenamedHereText (const juce::String& newName)
{
    return XLiteral::XformatLiteral (XMessageRow::danteRefusedRenamedHere, { newName });
}

juce::String XDanteRefusals::XchannelLine (const juce::String& device, int channel, QueltoDanteChannelSetting setting, const juce::String& why)
{
    using namespace DanteRefusalDetail;
    const auto caption = XLabelText::XgetLabel (transmitSide (setting) ? outputCaptionRow : inputCaptionRow) + juce::String ((juce::int64) channel + 1);

    // The device's name stays out of the formatted row: a name from the network is not a pattern.
    return quoted (device) + " " + XLiteral::XformatLiteral (XMessageRow::danteRefusedChannelLine, { caption, XLiteral::XgetLiteral (settingRow (setting)), why });
}

juce::String XDanteRefusals::XchannelLine (const juce::String& device, int channel, QueltoDanteChannelSetting setting, QueltoDanteRefusal reason)
{
    return XchannelLine (device, channel, setting, XreasonText (reason));
}

void XDanteRefusals::XtellChannelRefused (const juce::String& device, int channel, QueltoDanteChannelSetting setting, QueltoDanteRefusal reason)
{
    xtell (XchannelLine (device, channel, setting, reason));
}

void XDanteRefusals::XtellChannelRefused (const juce::String& device, int channel, QueltoDanteChannelSetting setting, const juce::String& why)
{
    xtell (XchannelLine (device, channel, setting, why));
}

void XDanteRefusals::XtellRenameRefused (const juce::String& device, const juce::String& newName, const juce::String& why)
{
    // The names are put in after the reason: a place holder a name holds is not filled with it.
    xtell (XLiteral::XformatLiteral (XMessageRow::danteRenameRefusedLine, { why, device, newName }));
}

juce::String XDanteRefusals::xtext (const juce::StringArray& lines)
{
    return lines.isEmpty() ? juce::String() : XheadingText() + "\n" + lines.joinIntoString ("\n");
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

    // Out of the chain wherever it stands: a newer collection may outlive this one (a push
    // begun while another push's collection lives replaces it).
    if (collecting == this)
        collecting = previous;
    else
        for (auto* newer = collecting; newer != nullptr; newer = newer->previous)
            if (newer->previous == this)
            {
                newer->previous = previous;
                break;
            }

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
