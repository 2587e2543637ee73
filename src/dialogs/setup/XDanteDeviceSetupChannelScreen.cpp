#include "dialogs/setup/XDanteDeviceSetupChannelScreen.h"

#include "dialogs/setup/XDeviceSetupScreen.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"

namespace DanteChannelTab
{
    // Label rows.
    constexpr int input = 284, output = 285, receiveTitle = 286, transmitTitle = 287, mute = 288, unmute = 289, muteAll = 290,
                  unmuteAll = 291, name = 114, labelHead = 112;

    constexpr int rowTop = 95, rowPitch = 23;

    const juce::String& label (int row) { return XLabelText::XgetLabel (row); }

    /** A channel count as rows: at most the grid's. */
    int rowsFor (int channels) { return juce::jlimit (0, XDanteDeviceSetupChannelScreen::C_rows, channels); }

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

    for (int r = 0; r < C_rows; ++r)
    {
        const auto row = (size_t) r;
        receiveNameBoxes[row].propertyID = C_receiveNameID + r;
        receiveNameBoxes[row].listeners.add (this);
        transmitLabelBoxes[row].propertyID = C_transmitLabelID + r;
        transmitLabelBoxes[row].listeners.add (this);

        auto& nameLabel = transmitNameLabels[row];
        nameLabel.setJustificationType (juce::Justification::right);
        nameLabel.setColour (juce::Label::backgroundColourId, XGUIConstant::C_dialogEditorDisabledBackgroundColour);
        nameLabel.setEditable (false);

        muteButtons[row].setButtonText (label (mute));
        muteButtons[row].addListener (this);
    }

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

void XDanteDeviceSetupChannelScreen::xshowBoundDevice()
{
    using namespace DanteChannelTab;
    auto* unit = xboundUnit();
    const int receive = rowsFor (unit != nullptr ? unit->XgetDanteNumOfInput() : 0);
    const int transmit = rowsFor (unit != nullptr ? unit->XgetDanteNumOfOutput() : 0);

    // Rows are added or taken out only where the count changed.
    if (receive != shownReceiveRows)
    {
        for (int r = 0; r < C_rows; ++r)
            showRow (*this, receiveNameBoxes[(size_t) r].editor, r < receive);

        shownReceiveRows = receive;
    }

    if (transmit != shownTransmitRows)
    {
        for (int r = 0; r < C_rows; ++r)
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
    resized();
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
    const bool receive = propertyID >= C_receiveNameID && propertyID < C_receiveNameID + C_rows;
    const bool transmit = propertyID >= C_transmitLabelID && propertyID < C_transmitLabelID + C_rows;

    if (! receive && ! transmit)
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteDeviceSetupChannelScreen::XpropertyDataChangedHandler: Invalid Property ID:" + juce::String (propertyID));
        return;
    }

    // Sent as typed: the unit's confirmation writes its value back into the box.
    auto* unit = xdanteUnit();

    if (unit == nullptr)
        return;

    if (receive)
        unit->XconfigSetDeviceReceiveChannelName (propertyID - C_receiveNameID, value.toString());
    else
        unit->XconfigSetDeviceTransmitChannelLabel (propertyID - C_transmitLabelID, value.toString());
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
bool XDanteDeviceSetupChannelScreen::xisRowOfEvent (int channel, XBaseDevice* device, const char* handler)
{
    if (channel >= C_rows)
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
void XDanteDeviceSetupChannelScreen::resized()
{
    using namespace DanteChannelTab;
    const int w = getWidth(), left = (int) (0.4 * w), right = (int) (0.6 * w), half = (right - 160) / 2;

    for (int r = 0; r < C_rows; ++r)
    {
        const auto row = (size_t) r;
        const int y = rowTop + rowPitch * r;
        receiveNameBoxes[row].editor.setBounds (90, y, left - 120, 20);
        transmitNameLabels[row].setBounds (left + 90, y, half, 20);
        transmitLabelBoxes[row].editor.setBounds (left + half + 100, y, half, 20);
        muteButtons[row].setBounds (w - 60, y, 40, 20);
    }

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

    for (int r = 0; r < shownReceiveRows; ++r)
        g.drawText (label (input) + juce::String (r + 1), 20, rowTop + rowPitch * r, 60, 20, juce::Justification::centredRight, true);

    for (int r = 0; r < shownTransmitRows; ++r)
        g.drawText (label (output) + juce::String (r + 1), left + 20, rowTop + rowPitch * r, 60, 20, juce::Justification::centredRight, true);
}
