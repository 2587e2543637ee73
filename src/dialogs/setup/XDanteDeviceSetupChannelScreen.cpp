#include "dialogs/setup/XDanteDeviceSetupChannelScreen.h"

#include "dialogs/setup/XDeviceSetupScreen.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "net/dante/XDanteTypes.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"
#include "services/XMessageBox.h"
#include "services/XNameByteLimit.h"

namespace DanteChannelTab
{
    // Label rows.
    constexpr int input = 284, output = 285, receiveTitle = 286, transmitTitle = 287, mute = 288, unmute = 289, muteAll = 290,
                  unmuteAll = 291, name = 114, labelHead = 112;

    constexpr int rowTop = 95, rowPitch = 23;

    const juce::String& label (int row) { return XLabelText::XgetLabel (row); }

    /** A channel count as rows: one per channel the unit has. */
    int rowsFor (int channels) { return juce::jlimit (0, C_danteMaxChannels, channels); }

    void showRow (juce::Component& tab, juce::Component& control, bool shown)
    {
        if (shown)
            tab.addAndMakeVisible (control);
        else
        {
            tab.removeChildComponent (&control);
            control.setVisible (false);
        }
    }
}

XDanteDeviceSetupChannelScreen::XDanteDeviceSetupChannelScreen()
{
    using namespace DanteChannelTab;
    muteAllButton.setButtonText (label (muteAll));
    unmuteAllButton.setButtonText (label (unmuteAll));
    muteAllButton.addListener (this);
    unmuteAllButton.addListener (this);
    setSize (576, 10);
}

XDanteDeviceSetupChannelScreen::~XDanteDeviceSetupChannelScreen()
{
    for (auto& box : receiveNameBoxes)
        box.listeners.removeAllInstancesOf (this);

    for (auto& box : transmitLabelBoxes)
        box.listeners.removeAllInstancesOf (this);
}

void XDanteDeviceSetupChannelScreen::xensureRows (int count)
{
    using namespace DanteChannelTab;

    while (XgetRowCount() < count)
    {
        const int r = XgetRowCount();
        auto& nameBox = receiveNameBoxes.emplace_back();
        nameBox.propertyID = C_receiveNameID + r;
        nameBox.listeners.add (this);
        auto& labelBox = transmitLabelBoxes.emplace_back();
        labelBox.propertyID = C_transmitLabelID + r;
        labelBox.listeners.add (this);

        auto& nameLabel = transmitNameLabels.emplace_back();
        nameLabel.setJustificationType (juce::Justification::right);
        nameLabel.setColour (juce::Label::backgroundColourId, XGUIConstant::C_dialogEditorDisabledBackgroundColour);
        nameLabel.setEditable (false);

        auto& button = muteButtons.emplace_back();
        button.setButtonText (label (mute));
        button.addListener (this);
        xlayoutRow (r);
    }
}

void XDanteDeviceSetupChannelScreen::xshowBoundDevice()
{
    using namespace DanteChannelTab;
    auto* unit = xboundUnit();
    const int receive = rowsFor (unit != nullptr ? unit->XgetDanteNumOfInput() : 0);
    const int transmit = rowsFor (unit != nullptr ? unit->XgetDanteNumOfOutput() : 0);
    xensureRows (juce::jmax (receive, transmit));

    // Rows are added or taken out only where the count changed, and only those that change.
    if (receive != shownReceiveRows)
    {
        for (int r = juce::jmin (receive, shownReceiveRows); r < juce::jmax (receive, shownReceiveRows); ++r)
            showRow (*this, receiveNameBoxes[(size_t) r].editor, r < receive);

        shownReceiveRows = receive;
    }

    if (transmit != shownTransmitRows)
    {
        for (int r = juce::jmin (transmit, shownTransmitRows); r < juce::jmax (transmit, shownTransmitRows); ++r)
        {
            const auto row = (size_t) r;
            showRow (*this, transmitLabelBoxes[row].editor, r < transmit);
            showRow (*this, transmitNameLabels[row], r < transmit);
            showRow (*this, muteButtons[row], r < transmit);
        }

        shownTransmitRows = transmit;
    }

    showRow (*this, muteAllButton, transmit > 0);
    addAndMakeVisible (unmuteAllButton);

    if (unit != nullptr)
    {
        if (const auto names = unit->XgetDanteReceiveChannelNames())
            for (int r = 0; r < shownReceiveRows; ++r)
                receiveNameBoxes[(size_t) r].XsetValue ((*names)[r]);

        const auto names = unit->XgetDanteTransmitChannelNames();
        const auto labels = unit->XgetDanteTransmitChannelLabels();
        const auto mutes = unit->XgetDanteTransmitChannelMuteStates();

        if (names && labels && mutes)
        {
            for (int r = 0; r < shownTransmitRows; ++r)
            {
                transmitLabelBoxes[(size_t) r].XsetValue ((*labels)[r]);
                transmitNameLabels[(size_t) r].setText ((*names)[r], juce::dontSendNotification);
                xshowMuteState (r, (*mutes)[r]);
            }
        }
    }

    setBounds (0, 0, getWidth(), juce::jmax (shownReceiveRows, shownTransmitRows) * rowPitch + 115);
    repaint();
}

void XDanteDeviceSetupChannelScreen::xshowMuteState (int row, bool muted)
{
    using namespace DanteChannelTab;
    muteButtons[(size_t) row].setButtonText (label (muted ? unmute : mute));
}

//==============================================================================
void XDanteDeviceSetupChannelScreen::XpropertyDataChangedHandler (int propertyID, juce::var& value)
{
    const bool receive = propertyID >= C_receiveNameID && propertyID < C_receiveNameID + XgetRowCount();
    const bool transmit = propertyID >= C_transmitLabelID && propertyID < C_transmitLabelID + XgetRowCount();

    if (! receive && ! transmit)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteDeviceSetupChannelScreen::XpropertyDataChangedHandler: Invalid Property ID:" + juce::String (propertyID));
        return;
    }

    auto* unit = xdanteUnit();

    if (unit == nullptr)
        return;

    const int channel = receive ? propertyID - C_receiveNameID : propertyID - C_transmitLabelID;
    const auto text = value.toString();
    juce::String refusal;

    // The channel's field holds a fixed number of bytes: a name that does not fit is refused
    // here, saying why, and the box shows the unit's own again.
    if (! XNameByteLimit::Xcheck (text, C_danteChannelNameBytes, refusal))
    {
        XMessageBox::XshowWarningMessage (refusal);

        // The box forgets the refused text (its own change report may not have come yet).
        auto& box = receive ? receiveNameBoxes[(size_t) channel] : transmitLabelBoxes[(size_t) channel];
        box.currentText = box.lastValidText = {};
        box.XsetValue (receive ? unit->XgetDanteReceiveChannelName (channel) : unit->XgetDanteTransmitChannelLabel (channel));
        return;
    }

    // Sent as typed: the unit's confirmation writes its value back into the box.
    if (receive)
        unit->XconfigSetDeviceReceiveChannelName (channel, text);
    else
        unit->XconfigSetDeviceTransmitChannelLabel (channel, text);
}

void XDanteDeviceSetupChannelScreen::buttonClicked (juce::Button* button)
{
    if (detailDevice == nullptr)
        return;

    if (button == &muteAllButton || button == &unmuteAllButton)
    {
        xmuteAll (button == &muteAllButton);
        return;
    }

    // The button's text follows the unit's report, not the click.
    for (int r = 0; r < shownTransmitRows; ++r)
    {
        if (button != &muteButtons[(size_t) r])
            continue;

        auto* unit = xboundUnit();
        const auto mutes = unit != nullptr ? unit->XgetDanteTransmitChannelMuteStates() : std::nullopt;

        if (mutes && unit->XisDanteCapable())
            unit->XconfigSetDeviceTransmitChannelMute (r, ! (*mutes)[r]);

        return;
    }
}

void XDanteDeviceSetupChannelScreen::xmuteAll (bool mute)
{
    for (int r = 0; r < shownTransmitRows; ++r)
        if (auto* unit = xdanteUnit())
            unit->XconfigSetDeviceTransmitChannelMute (r, mute);
}

//==============================================================================
bool XDanteDeviceSetupChannelScreen::xisRowOfEvent (int channel, XBaseDevice* device, const char* handler) const
{
    if (channel >= XgetRowCount())
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XDanteDeviceSetupChannelScreen::") + handler + ": channel number too large:" + juce::String (channel));
        return false;
    }

    return channel >= 0 && device != nullptr;
}

void XDanteDeviceSetupChannelScreen::XdanteConnectionInputModifiedHandler (QueltoDanteConnectionChangeType type, XBaseDevice* device, int channel)
{
    if (! xisRowOfEvent (channel, device, "XdanteConnectionInputModifiedHandler"))
        return;

    if (type == C_danteReceiveNameChanged || type == C_danteReceiveNameSettled)
    {
        auto* unit = device->mappedUnit;
        receiveNameBoxes[(size_t) channel].XsetValue (unit != nullptr ? unit->XgetDanteReceiveChannelName (channel) : juce::String());
    }
}

void XDanteDeviceSetupChannelScreen::XdanteConnectionOutputModifiedHandler (QueltoDanteConnectionChangeType type, XBaseDevice* device, int channel)
{
    if (! xisRowOfEvent (channel, device, "XdanteConnectionOutputModifiedHandler"))
        return;

    auto* unit = device->mappedUnit;
    const auto row = (size_t) channel;

    switch (type)
    {
        case C_danteTransmitNameChanged:
        case C_danteTransmitNameSettled:
            transmitNameLabels[row].setText (unit != nullptr ? unit->XgetDanteTransmitChannelName (channel) : juce::String(),
                                             juce::dontSendNotification);
            break;

        case C_danteTransmitLabelChanged:
        case C_danteTransmitLabelSettled:
            transmitLabelBoxes[row].XsetValue (unit != nullptr ? unit->XgetDanteTransmitChannelLabel (channel) : juce::String());
            break;

        case C_danteTransmitMuteChanged:
        case C_danteTransmitMuteSettled:
            xshowMuteState (channel, unit == nullptr || unit->XgetDanteTransmitChannelMuteState (channel));
            break;

        default:
            break;
    }
}

//==============================================================================
void XDanteDeviceSetupChannelScreen::xlayoutRow (int r)
{
    using namespace DanteChannelTab;
    const int w = getWidth(), left = (int) (0.4 * w), right = (int) (0.6 * w), half = (right - 160) / 2;
    const auto row = (size_t) r;
    const int y = rowTop + rowPitch * r;
    receiveNameBoxes[row].editor.setBounds (90, y, left - 120, 20);
    transmitNameLabels[row].setBounds (left + 90, y, half, 20);
    transmitLabelBoxes[row].editor.setBounds (left + half + 100, y, half, 20);
    muteButtons[row].setBounds (w - 60, y, 40, 20);
}

void XDanteDeviceSetupChannelScreen::resized()
{
    // Only a new width moves the rows: a new height (the rows shown) leaves them where they are.
    if (getWidth() != laidOutWidth)
    {
        laidOutWidth = getWidth();

        for (int r = 0; r < XgetRowCount(); ++r)
            xlayoutRow (r);
    }

    const int w = getWidth();
    muteAllButton.setBounds (w - 120, 30, 100, 20);
    unmuteAllButton.setBounds (w - 120, 50, 100, 20);
}

void XDanteDeviceSetupChannelScreen::paint (juce::Graphics& g)
{
    using namespace DanteChannelTab;
    XDeviceSetupScreen::XfillBackground (g, g.getClipBounds());

    if (detailDevice == nullptr)
        return;

    const int w = getWidth(), h = getHeight(), left = (int) (0.4 * w), right = (int) (0.6 * w), half = (right - 160) / 2;
    XDeviceSetupScreen::XdrawFrame (g, { 10, 10, left - 20, h - 20 });
    XDeviceSetupScreen::XdrawFrame (g, { left + 10, 10, right - 20, h - 20 });

    g.setColour (XGUIConstant::C_dialogScreenTextColour);
    g.setFont (XLookAndFeel::C_fontSizeLarge);
    g.drawText (label (receiveTitle), 20, 10, left - 40, 20, juce::Justification::centred, true);
    g.drawText (label (transmitTitle), left + 20, 10, right - 40, 20, juce::Justification::centred, true);
    g.drawText (label (name), 80, 75, left - 120, 20, juce::Justification::centred, true);
    g.drawText (label (name), left + 80, 75, half, 20, juce::Justification::centred, true);
    g.drawText (label (labelHead), left + half + 100, 75, half, 20, juce::Justification::centred, true);

    // Only the captions of the rows in the area being drawn: a unit may have hundreds.
    const auto clip = g.getClipBounds();
    const int first = juce::jmax (0, (clip.getY() - rowTop) / rowPitch - 1);
    const int last = (clip.getBottom() - rowTop) / rowPitch + 1;

    for (int r = first; r < juce::jmin (shownReceiveRows, last + 1); ++r)
        g.drawText (label (input) + juce::String (r + 1), 20, rowTop + rowPitch * r, 60, 20, juce::Justification::centredRight, true);

    for (int r = first; r < juce::jmin (shownTransmitRows, last + 1); ++r)
        g.drawText (label (output) + juce::String (r + 1), left + 20, rowTop + rowPitch * r, 60, 20, juce::Justification::centredRight, true);
}
