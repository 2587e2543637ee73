#pragma once

#include "dialogs/setup/XDanteDeviceSetupScreen.h"

#include <array>

/** The "Dante Config" tab: a Dante unit's sample rate and encoding (chosen from what it offers),
    its clock status and preferred-master setting, and its unicast latency. Every choice goes to
    the unit at once; the unit's detail reports refresh the toggles and the clock lines. The lists
    of the boxes are read when the tab is bound. */
class XDanteDeviceSetupConfigScreen : public XDanteDetailSetupScreen,
                                      public juce::ComboBox::Listener
{
public:
    XDanteDeviceSetupConfigScreen();

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void XdanteDeviceDetailUpdatedHandler() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** How an encoding is shown: "RAW 32" or "PCM" with its value. */
    static juce::String XencodingText (juce::uint64 encoding);

    /** The ID of the one inert item of a box whose list the unit does not offer. */
    static constexpr int C_inertItemID = 99999;
    /** The unicast latencies offered, in microseconds. */
    static constexpr juce::uint64 C_latencies[6] = { 150, 250, 500, 1000, 2000, 5000 };

    bool samplingShown = false, clockShown = false, latencyShown = false;
    int samplingTop = 0, clockTop = 0, latencyTop = 0;
    int interfaceCount = 0;
    juce::Array<juce::uint64> offeredRates, offeredEncodings;
    juce::ComboBox rateBox, encodingBox;
    juce::ToggleButton preferredMasterToggle;
    std::array<juce::ToggleButton, 6> latencyToggles;

protected:
    void xshowBoundDevice() override;
    void xresetTab() override;

private:
    /** Fills a box from the unit's list; a unit without a list gets one inert item. */
    void xfillBox (juce::ComboBox& box, juce::Array<juce::uint64>& offered, const juce::Array<juce::uint64>& list, juce::uint64 current,
                   const std::function<juce::String (juce::uint64)>& text, const juce::String& unsupported);

    /** Turns on the latency the unit uses and enables those it supports, without notice. */
    void xshowLatency();

    /** The clock line: "SYNC" when an interface is the clock master, else the servo state. */
    juce::String xclockSummary() const;
};
