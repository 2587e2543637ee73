#pragma once

#include "model/logic/XCTLModuleComponent.h"

#include <deque>

/** Logic blocks that act on time. Each evaluation reads the control-logic clock once; events
    fall due at that clock's milliseconds, and time moves for a block only when it is
    evaluated, so the driver evaluates these blocks while they ask for it. */

/** Each channel's input shown at its output after the on-delay (a change to 1) or the
    off-delay (a change to 0); every reported change is scheduled, so pulses come out late, not
    filtered. */
class XCTLLDELAY_CComponent : public XCTLCompilableComponent
{
public:
    ~XCTLLDELAY_CComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    bool XneedToProcessModule (bool* changedFlags) override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::OwnedArray<juce::String> inputTargets, outputTargets;
    std::vector<bool> lastInputStates, lastOutputStates;
    int onTime = 0, offTime = 0;
    std::vector<std::deque<juce::int64>> onQueues, offQueues;
};

/** While started, a one-evaluation pulse every time the Trigger Time has run out. */
class XCTLLTIMER_CComponent : public XCTLCompilableComponent
{
public:
    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    bool XneedToProcessModule (bool* changedFlags) override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::String outputTarget;
    bool outputState = false;
    bool startTimer = false;
    int triggerTime = 0;
    juce::int64 dueTime = 0;
    bool pulseOut = false;
};

/** Every rising edge on any channel becomes one output pulse of the Pulse Width; pulses queue
    so that they follow each other with a gap of at least one width. */
class XCTLLTRIG__CComponent : public XCTLCompilableComponent
{
public:
    ~XCTLLTRIG__CComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    bool XneedToProcessModule (bool* changedFlags) override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::OwnedArray<juce::String> inputTargets;
    juce::String outputTarget;
    std::vector<bool> lastInputStates;
    bool outputState = false;
    int pulseWidth = 200;
    std::deque<juce::int64> riseQueue, fallQueue;
    juce::int64 lastFallTime = 0;
};

/** A channel's input state passes to its output only after it has held for the filter time. */
class XCTLLFLICK_CComponent : public XCTLCompilableComponent
{
public:
    ~XCTLLFLICK_CComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    bool XneedToProcessModule (bool* changedFlags) override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::OwnedArray<juce::String> inputTargets, outputTargets;
    std::vector<bool> lastInputStates, outputStates, candidates;
    std::vector<juce::int64> dueTimes;
    int filterTime = 0;
};

/** Set, reset and toggle of one state on the rising edges of three inputs; the state's module
    type (5) makes the unit keep it. */
class XCTLLFLIPF_CComponent : public XCTLCompilableComponent
{
public:
    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    juce::String inputTargets[3];
    juce::String stateTarget;
    bool lastInputStates[3] {};
    bool state = false;
};
