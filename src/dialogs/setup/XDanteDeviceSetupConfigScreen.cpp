/*
 * Fills a scrolling tab page with three stacked groups (sampling, clock, latency) from the bound
 * unit and sends the user's choices back to it. Binding runs xshowBoundDevice, which fills the
 * boxes, sets the toggles and stacks the groups; resized and paint then place controls and
 * captions from the same stored tops. User changes come in through comboBoxChanged and
 * buttonClicked, while unit reports come in through XdanteDeviceDetailUpdatedHandler. Values taken
 * from the unit are written without notification, so showing a setting does not send it back as a
 * new choice.
 */
#include "dialogs/setup/XDanteDeviceSetupConfigScreen.h"

#include "dialogs/setup/XDeviceSetupScreen.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "net/units/QueltoPhysicalDevice.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"

namespace DanteConfigTab
{
    // Label rows.
    constexpr int preferredMaster = 361, configTitle = 197, clockTitle = 365, latencyTitle = 364, rateCaption = 200, encodingCaption = 201,
                  clockCaption = 359, masterCaption = 360, latencyCaption = 202;
    // Runs parallel to C_latencies: toggle k takes its text from entry k here and its value from
    // entry k there, so both arrays must keep the same order and length.
    constexpr int latencyLabels[6] = { 366, 367, 368, 369, 370, 371 };

    // Message rows.
    constexpr int noRates = 106, noEncodings = 107;

    constexpr int latencyGroup = 1234;
    // The default minimum stands in when the unit reports a minimum of 0. With 200, the 150 toggle
    // is disabled and those from 250 up are enabled.
    constexpr juce::uint64 rawEncoding = 4864, defaultMinimumLatency = 200;
    constexpr int masterClockState = 6, syncServoState = 3;

    const juce::String& label (int row) { return XLabelText::XgetLabel (row); }
}

XDanteDeviceSetupConfigScreen::XDanteDeviceSetupConfigScreen()
{
    using namespace DanteConfigTab;
    // The boxes keep this listener through all bindings, since they are filled without
    // notification. The toggles get theirs on binding and lose it in xresetTab.
    rateBox.addListener (this);
    encodingBox.addListener (this);
    preferredMasterToggle.setButtonText (label (preferredMaster));

    for (size_t k = 0; k < latencyToggles.size(); ++k)
    {
        latencyToggles[k].setButtonText (label (latencyLabels[k]));
        latencyToggles[k].setRadioGroupId (latencyGroup);
    }

    // The height is provisional, as xshowBoundDevice sets the real one. The resized call this
    // triggers places nothing, because all three shown flags are still false.
    setSize (576, 10);
}

// Any value other than the raw one is appended as a number, so 24 reads "PCM24".
juce::String XDanteDeviceSetupConfigScreen::XencodingText (juce::uint64 encoding)
{
    return encoding == DanteConfigTab::rawEncoding ? juce::String ("RAW 32") : "PCM" + juce::String ((juce::int64) encoding);
}

// Item IDs are list indexes plus one, because a ComboBox reserves ID 0 for no selection. With
// 44100, 48000, 96000 and a current value of 48000, the second item gets ID 2 and is selected. A
// current value that the list lacks leaves the box with nothing selected.
void XDanteDeviceSetupConfigScreen::xfillBox (juce::ComboBox& box, juce::Array<juce::uint64>& offered, const juce::Array<juce::uint64>& list,
                                              juce::uint64 current, const std::function<juce::String (juce::uint64)>& text,
                                              const juce::String& unsupported)
{
    // This copy lets comboBoxChanged turn an item ID back into a value, so it must change together
    // with the items.
    offered = list;
    box.clear (juce::dontSendNotification);

    if (list.isEmpty())
    {
        // The single item shows the current value if there is one, else the text saying nothing is
        // offered. Its ID exceeds the size of the empty list, which is how comboBoxChanged rejects
        // it.
        box.addItem (current != 0 ? text (current) : unsupported, C_inertItemID);
        box.setSelectedId (C_inertItemID, juce::dontSendNotification);
        return;
    }

    int selected = 0;

    for (int i = 0; i < list.size(); ++i)
    {
        box.addItem (text (list[i]), i + 1);

        if (list[i] == current)
            selected = i + 1;
    }

    if (selected != 0)
        box.setSelectedId (selected, juce::dontSendNotification);
}

// Stacks the groups from the top: bound, they start at 10, 100 and 215 and the page is 380 high;
// unbound, all controls are removed and the height is 10. Visibility follows the detail device,
// not the unit, so a device without a unit still shows its groups, with default values.
void XDanteDeviceSetupConfigScreen::xshowBoundDevice()
{
    using namespace DanteConfigTab;
    const bool bound = detailDevice != nullptr;
    auto* unit = xboundUnit();

    samplingShown = clockShown = latencyShown = bound;
    interfaceCount = unit != nullptr ? unit->XgetDanteNumOfInterface() : 0;
    int y = 10;

    if (samplingShown)
    {
        samplingTop = y;
        xfillBox (rateBox, offeredRates, unit != nullptr ? unit->XgetDanteDeviceAvailableSRate() : juce::Array<juce::uint64>(),
                  unit != nullptr ? unit->XgetDanteDeviceSRate() : 0, [] (juce::uint64 v) { return juce::String ((juce::int64) v); },
                  XLiteral::XgetLiteral (noRates));
        xfillBox (encodingBox, offeredEncodings, unit != nullptr ? unit->XgetDanteDeviceAvailabeEnc() : juce::Array<juce::uint64>(),
                  unit != nullptr ? unit->XgetDanteDeviceEnc() : 0, XencodingText, XLiteral::XgetLiteral (noEncodings));
        addAndMakeVisible (rateBox);
        addAndMakeVisible (encodingBox);
        y = 100;
    }
    else
    {
        removeChildComponent (&rateBox);
        removeChildComponent (&encodingBox);
    }

    if (clockShown)
    {
        clockTop = y;
        addAndMakeVisible (preferredMasterToggle);
        preferredMasterToggle.setToggleState (unit != nullptr && unit->XgetDanteDeviceClockPreferredMaster(), juce::dontSendNotification);
        preferredMasterToggle.addListener (this);
        y += 115;
    }
    else
    {
        removeChildComponent (&preferredMasterToggle);
        preferredMasterToggle.setVisible (false);
    }

    for (auto& toggle : latencyToggles)
    {
        if (latencyShown)
        {
            addAndMakeVisible (toggle);
            toggle.addListener (this);
        }
        else
        {
            removeChildComponent (&toggle);
            toggle.setVisible (false);
        }
    }

    if (latencyShown)
    {
        latencyTop = y;
        // The toggles must already be children here, since a radio group works among the buttons
        // of one parent.
        xshowLatency();
        y += 165;
    }

    setBounds (0, 0, getWidth(), y);
    // setBounds calls resized only when the size changes. Rebinding to another device gives the
    // same height, so the controls are placed explicitly.
    resized();
    repaint();
}

void XDanteDeviceSetupConfigScreen::xresetTab()
{
    preferredMasterToggle.removeListener (this);

    for (auto& toggle : latencyToggles)
        toggle.removeListener (this);
}

// Picks the first offered latency that is not below the unit's own: 300 selects 500, and 0 selects
// 150. A value above 5000 keeps the last toggle, which chosen starts with.
void XDanteDeviceSetupConfigScreen::xshowLatency()
{
    auto* unit = xboundUnit();
    const auto latency = unit != nullptr ? unit->XgetDanteDeviceUnicastLatency() : 0;
    auto minimum = unit != nullptr ? unit->XgetDanteDeviceLatencyMin() : 0;

    if (minimum == 0)
        minimum = DanteConfigTab::defaultMinimumLatency;

    size_t chosen = latencyToggles.size() - 1;

    for (size_t k = 0; k < latencyToggles.size(); ++k)
        if (C_latencies[k] >= latency)
        {
            chosen = k;
            break;
        }

    for (auto& toggle : latencyToggles)
        toggle.removeListener (this);

    // Turning this toggle on turns its radio group siblings off, also without notification.
    latencyToggles[chosen].setToggleState (true, juce::dontSendNotification);

    for (size_t k = 0; k < latencyToggles.size(); ++k)
    {
        // A minimum of 1000 leaves 1000, 2000 and 5000 enabled and disables the three smaller
        // ones.
        latencyToggles[k].setEnabled (C_latencies[k] >= minimum);

        if (detailDevice != nullptr)
            latencyToggles[k].addListener (this);
    }
}

//==============================================================================
void XDanteDeviceSetupConfigScreen::comboBoxChanged (juce::ComboBox* box)
{
    auto* unit = xboundUnit();

    if (detailDevice == nullptr)
        return;

    // One handler serves both boxes; this flag picks the matching list, current value and command.
    const bool rates = box == &rateBox;
    const auto& offered = rates ? offeredRates : offeredEncodings;
    const int id = box->getSelectedId();

    // The inert item of a unit without a list never sends.
    if (id < 1 || id > offered.size())
        return;

    // Undoes the plus one of xfillBox: ID 3 reads offered[2]. Choosing the value the unit already
    // reports sends nothing.
    const auto value = offered[id - 1];
    const auto current = unit == nullptr ? 0 : rates ? unit->XgetDanteDeviceSRate() : unit->XgetDanteDeviceEnc();

    // A unit without Dante sends nothing.
    if (unit == nullptr || value == current)
        return;

    if (rates)
        unit->XconfigDeviceSamplingRate (value);
    else
        unit->XconfigDeviceEncodingFormat (value);
}

void XDanteDeviceSetupConfigScreen::buttonClicked (juce::Button* button)
{
    auto* unit = xboundUnit();

    if (detailDevice == nullptr || unit == nullptr)
        return;

    if (button == &preferredMasterToggle)
    {
        // A JUCE toggle has already flipped when the click arrives, so its state is the new
        // setting.
        unit->XconfigDeviceClockingPerferredMaster (preferredMasterToggle.getToggleState());
        return;
    }

    // When one radio toggle goes on, the one going off can report a click too. The state test lets
    // only the toggle that is now on send its latency. The FPP value goes back as the unit reports
    // it, so only the latency is chosen here.
    for (size_t k = 0; k < latencyToggles.size(); ++k)
        if (button == &latencyToggles[k] && latencyToggles[k].getToggleState())
            unit->XconfigDeviceUnicastPerformance (C_latencies[k], unit->XgetDanteDeviceLatencyFPP());
}

// Refreshes the toggles only; the boxes and interfaceCount keep what was read at binding. The
// clock lines need just the repaint, because paint reads them from the unit.
void XDanteDeviceSetupConfigScreen::XdanteDeviceDetailUpdatedHandler()
{
    if (auto* unit = xboundUnit(); detailDevice != nullptr)
    {
        preferredMasterToggle.removeListener (this);
        preferredMasterToggle.setToggleState (unit != nullptr && unit->XgetDanteDeviceClockPreferredMaster(), juce::dontSendNotification);
        preferredMasterToggle.addListener (this);
        xshowLatency();
    }

    repaint();
}

//==============================================================================
juce::String XDanteDeviceSetupConfigScreen::xclockSummary() const
{
    auto* unit = xboundUnit();

    if (unit == nullptr)
        return {};

    // One interface in the master state is enough, and it takes precedence over the servo state.
    for (int i = 0; i < interfaceCount; ++i)
        if ((int) unit->XgetDanteDeviceClockState (i) == DanteConfigTab::masterClockState)
            return "SYNC";

    return unit->XgetDanteDeviceClockServoStateName();
}

void XDanteDeviceSetupConfigScreen::resized()
{
    // Leaves 195 for the captions on the left and 70 on the right: a width of 576 gives controls
    // 311 wide, ending at 506.
    const int w = getWidth() - 265;

    if (samplingShown)
    {
        rateBox.setBounds (195, samplingTop + 20, w, 20);
        encodingBox.setBounds (195, samplingTop + 45, w, 20);
    }

    if (clockShown)
        preferredMasterToggle.setBounds (195, clockTop + 70, w, 20);

    if (latencyShown)
        for (size_t k = 0; k < latencyToggles.size(); ++k)
            latencyToggles[k].setBounds (195, latencyTop + 20 + 20 * (int) k, w, 20);
}

// Captions use the same offsets from the group tops as resized uses for the controls, so a row
// moved in one must be moved in the other.
void XDanteDeviceSetupConfigScreen::paint (juce::Graphics& g)
{
    using namespace DanteConfigTab;
    using S = XDeviceSetupScreen;
    S::XfillBackground (g, g.getClipBounds());
    const int w = getWidth();

    if (samplingShown)
    {
        S::XdrawGroupBox (g, w, samplingTop, 80, label (configTitle));
        S::XdrawCaption (g, label (rateCaption), 75, samplingTop + 20);
        S::XdrawCaption (g, label (encodingCaption), 75, samplingTop + 45);
    }

    if (clockShown)
    {
        S::XdrawGroupBox (g, w, clockTop, 105, label (clockTitle));
        S::XdrawCaption (g, label (clockCaption), 75, clockTop + 20);
        S::XdrawCaption (g, label (masterCaption), 75, clockTop + 70);
    }

    if (latencyShown)
    {
        S::XdrawGroupBox (g, w, latencyTop, 155, label (latencyTitle));
        S::XdrawCaption (g, label (latencyCaption), 75, latencyTop + 20);
    }

    // The shown flags outlive a device that is destroyed, so the frames may still be drawn with no
    // device to read a clock status from.
    if (detailDevice == nullptr || ! clockShown)
        return;

    auto* unit = xboundUnit();
    const auto summary = xclockSummary();
    S::XdrawCaption (g, summary, 215, clockTop + 20, w - 265);

    // With no interfaces, the second line repeats the summary.
    juce::String states = summary;

    if (unit != nullptr && interfaceCount == 1)
        states = "Primary: " + unit->XgetDanteDeviceClockStateName (0);
    else if (unit != nullptr && interfaceCount >= 2)
        states = "Primary: " + unit->XgetDanteDeviceClockStateName (0) + "    Secondary: " + unit->XgetDanteDeviceClockStateName (1);

    S::XdrawCaption (g, states, 195, clockTop + 45, w - 265);

    // Lime needs either the "SYNC" summary or the servo's sync state; anything else, including no
    // unit, gives yellow.
    const bool inSync = summary == "SYNC" || (unit != nullptr && (int) unit->XgetDanteDeviceClockServoState() == syncServoState);
    g.setColour (inSync ? juce::Colours::lime : juce::Colours::yellow);
    g.fillRoundedRectangle (195.0f, (float) clockTop + 23.0f, 15.0f, 15.0f, 5.0f);
}
