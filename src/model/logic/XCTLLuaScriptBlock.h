#pragma once

#include "model/logic/XCTLModuleComponent.h"
#include "model/logic/XCTLValueKinds.h"

#include <memory>

class XLuaSandbox;
struct lua_State;

/** The Lua script block: when an input changes, the user's script runs with a table of all the
    input values (keyed "1_Logic", "2_Numeric", "3_Binary" ... by point number and kind) and
    returns a table of output values keyed the same way and a debug message. The block's own
    sandboxed state (made at initialisation, closed at clean-up, made again after it reached its time or
    memory limit) runs it; a script that fails to load or run, or returns the wrong things,
    reports Script Error "1" with the reason. The state is touched only inside protected calls
    (outputs are read raw), so no script ends the program or holds the block's lock for good. */
class XCTLULUA___CComponent : public XCTLCompilableUserDefinedComponent
{
public:
    XCTLULUA___CComponent();
    ~XCTLULUA___CComponent() override;

    void XinitializeProcessControl() override;
    void XcleanupProcessControl() override;
    void XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int tableSize,
                                XCTLTargetList& targets, juce::StringArray& valueTexts) override;
    void XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8 aux, juce::uint8 parameter, juce::String& valueText) override;

    /** Pops the top of the stack; a string or number becomes the text (numbers in Lua's form),
        read without converting anything in the state. */
    static void xgetStringFromStack (lua_State* L, juce::String& text);

    /** The key of a point: its 1-based number and its kind. */
    static juce::String XpointName (int index, QueltoIOType type);

    juce::String errorTarget, debugTarget;
    juce::String scriptText;
    bool scriptError = false;
    juce::String lastDebugText;
    std::vector<juce::var> lastInputs, lastOutputs;
    juce::StringArray inputNames, outputNames;
    /** Logic, numeric and binary inputs, then the same of the outputs. */
    int pointCounts[6] {};

    static const char* const C_failureStack;
    static const char* const C_failureLoad;
    static const char* const C_failureCall;
    static const char* const C_failureResult;

private:
    /** The kind of input (output) point k: 17, 18 or 19. */
    QueltoIOType xinputType (int k) const noexcept;
    QueltoIOType xoutputType (int k) const noexcept;

    /** Ends a failed run: the message becomes the debug text and both are reported. */
    void xfail (const XCTLEvaluation& e, const juce::String& message);

    /** Empties the stack after a run; drops a state that reached its time or memory limit. */
    void xendRun();

    /** The protected part of a run (lua_CFunction): inputs in, script called, results out. */
    static int xrunProtected (lua_State* L);

    /** Made at initialisation and again after a state was dropped. */
    std::unique_ptr<XLuaSandbox> sandbox;
    juce::String sandboxName;
    bool initialised = false;
    /** Set by the protected part when the results are not a table and a debug message. */
    const char* resultFailure = nullptr;
};
