#pragma once

#include "model/logic/XCTLModuleComponent.h"

#include <functional>
#include <map>
#include <vector>

class XControlSchematicContainer;
class XCTLFeedbackModuleComponent;
class XCTLIOModuleComponent;

/** Runs the control logic of one compiled control schematic outside a unit: the value table
    for every logic buffer the blocks name, passes over the blocks in evaluation order (the
    feedback blocks first and, after every other block, once more), the change list of each
    pass handed to a callback, values for block parameters from outside, and the proxies of
    the I/O bridges.

    The blocks stay the schematic's; the driver is their only evaluator between XopenEvaluation
    and XcloseEvaluation, and the schematic must not change in between. Passes run on the
    driver's own thread (XstartThread): when a block reports received data, when a parameter
    value arrives, and every interval while blocks ask to be evaluated. Without the thread,
    XrunPass runs one pass on the caller's thread. */
class XCTLEvaluationDriver : private juce::Thread,
                             private XCTLModuleListener
{
public:
    /** The targets and value texts of one pass; called on the thread that ran the pass. */
    using XChangeCallback = std::function<void (const XCTLTargetList& targets, const juce::StringArray& valueTexts)>;

    /** The proxy of a bridge's parameter (counted), or empty. */
    using XProxyResolver = std::function<XDSPProxyHold (XCTLIOModuleComponent& bridge)>;

    explicit XCTLEvaluationDriver (XChangeCallback onChanges);
    ~XCTLEvaluationDriver() override;

    /** Takes the blocks (not owned), sizes the value table to cover MAX_IO_BUF and every buffer
        a block names, binds the bridges' proxies (by default the proxy manager's proxy of
        their parameter), registers for received data and initialises every block. Refused
        (ERROR) while open, and for a buffer number below 0 or above 65535. */
    bool XopenEvaluation (const juce::Array<XCTLModuleComponent*>& blocks, int maxIOBuffer, XProxyResolver resolver = {});

    /** The blocks and MAX_IO_BUF of a control schematic. */
    bool XopenEvaluation (XControlSchematicContainer& schematic, XProxyResolver resolver = {});

    /** Starts the driver's thread; intervalMs paces the passes while blocks ask for them. */
    void XstartThread (int intervalMs = 10);

    /** Stops the thread, unregisters, cleans every block up and unbinds the bridges. */
    void XcloseEvaluation();

    /** One pass on the calling thread; refused while the driver's thread runs. */
    bool XrunPass();

    /** Asks the driver's thread for a pass. */
    void XrequestPass();

    /** A value for the block parameter the control-logic target names. False when no block
        of the schematic bears the target's definition name and component ID. Applied before
        the next pass on the driver's thread (at once without the thread). */
    bool XupdateParameterFromNetwork (const juce::String& target, const juce::String& valueText);

    /** Puts a value into a buffer for the next pass (valid and changed), as a block would. */
    void XsetBufferValue (int buffer, const juce::var& value);
    juce::var XgetBufferValue (int buffer) const;
    bool XisBufferValid (int buffer) const;

    int XgetTableSize() const noexcept { return (int) values.size(); }
    bool XisOpen() const noexcept { return open; }

    /** Passes run so far. */
    juce::int64 XgetPassCount() const noexcept { return passCount.load(); }

    static constexpr int C_largestBuffer = 65535;

private:
    void run() override;
    void XctlModuleDataPending() override;

    /** One pass with the table lock held; whether blocks still want evaluation. */
    bool xrunPassLocked();
    void xapplyQueuedUpdates();

    struct XQueuedUpdate
    {
        XCTLModuleComponent* block;
        juce::uint8 channel, aux, parameter;
        juce::String text;
    };

    XChangeCallback onChanges;
    std::vector<XCTLModuleComponent*> order;
    std::vector<XCTLFeedbackModuleComponent*> feedbackBlocks;
    std::map<std::pair<juce::String, juce::uint16>, XCTLModuleComponent*> blocksByTarget;

    mutable juce::CriticalSection tableLock;
    std::vector<juce::var> values;
    std::vector<juce::var*> valuePointers;
    std::unique_ptr<bool[]> validFlags, changedFlags;
    XCTLTargetList targets;
    juce::StringArray valueTexts;

    juce::CriticalSection updateLock;
    std::vector<XQueuedUpdate> queuedUpdates;

    std::atomic<bool> passRequested { false };
    std::atomic<juce::int64> passCount { 0 };
    int intervalMs = 10;
    bool open = false;

    JUCE_DECLARE_NON_COPYABLE (XCTLEvaluationDriver)
};
