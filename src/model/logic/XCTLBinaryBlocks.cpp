/*
 * Cuts byte strings into fields, joins them and compares them with constants. Initialising a block
 * clears its old state, sizes its lists from the table's input or output count and marks an update
 * as pending. An evaluation then reads the inputs, writes outputs, appends target and text pairs
 * for what it reports, and ends in xfinishEvaluation. The two extractors share one evaluation and
 * differ in their settings and in xcutFields. Initialising, cleaning up, evaluating and applying
 * network settings work on the same members, so each holds blockMutex while it touches them.
 */
#include "model/logic/XCTLBinaryBlocks.h"

#include "definitions/XDSPModuleDefinition.h"
#include "model/logic/XCTLByteCodec.h"
#include "model/logic/XCTLValueKinds.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

//==============================================================================
XCTLExtractorComponent::~XCTLExtractorComponent()
{
    // The call is qualified because virtual dispatch inside a destructor no longer reaches a
    // derived class, whose part of the object is already destroyed.
    XCTLExtractorComponent::XcleanupProcessControl();
}

// Adds to outputTargets without clearing it, so a clean-up has to come first; otherwise a second
// initialisation would leave two targets per output.
void XCTLExtractorComponent::xbuildTargets()
{
    inputTarget = xtarget (9, 255, 0);

    for (int c = 0; c < XgetTableOutputCount(); ++c)
        outputTargets.add (new juce::String (xtarget (9, c, 1)));
}

void XCTLExtractorComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTarget = {};
    outputTargets.clear();
    lastInput.reset();
}

void XCTLExtractorComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                    XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int b = xin (0);
    // The input count is tested before the slot is read, so a block without inputs never looks at
    // the validity flags. A null result skips the whole evaluation except its closing call.
    const auto* bytes = XgetTableInputCount() > 0 && e.XisValid (b) ? xasBytes (e.Xvalue (b)) : nullptr;

    if (bytes != nullptr)
    {
        // The byte comparison catches an input that differs although its changed flag is not set.
        const bool isNew = e.XisChanged (b) || ! XCTLValues::XsameBytes (*bytes, lastInput);

        if (isNew)
        {
            lastInput = *bytes;
            e.Xappend (&inputTarget, xbinaryText (lastInput));
        }

        // A pending update cuts the fields again for an unchanged input, which is how new settings
        // reach the outputs. In that case lastInput already equals the current bytes, so cutting
        // from it is correct.
        if (isNew || updatePending)
        {
            std::vector<juce::MemoryBlock> fields;
            xcutFields (lastInput, fields);
            // Fields and targets exist only for initialised channels, so the smallest of the three
            // counts keeps every index below in range.
            const int n = std::min ({ XgetTableOutputCount(), (int) fields.size(), outputTargets.size() });

            for (int c = 0; c < n; ++c)
            {
                e.Xwrite (xout (c), fields[(size_t) c]);
                e.Xappend (outputTargets[c], xbinaryText (fields[(size_t) c]));
            }
        }
    }

    xfinishEvaluation();
}

//==============================================================================
void XCTLBEXTRA_CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    xbuildTargets();
    const int n = XgetTableOutputCount();
    // A refused setting keeps this 0. With both ends at 0 the range covers just byte 0, so the
    // channel yields the first byte of a non-empty input.
    fromBytes.assign ((size_t) n, 0);
    toBytes.assign ((size_t) n, 0);

    for (int c = 0; c < n; ++c)
    {
        const auto from = xasInteger (xstartValue (0, c, 2));
        const auto to = xasInteger (xstartValue (0, c, 3));

        if (xwithinLimits (2, from, "XCTLBEXTRA_CComponent::XinitializeProcessControl"))
            fromBytes[(size_t) c] = from;

        if (xwithinLimits (3, to, "XCTLBEXTRA_CComponent::XinitializeProcessControl"))
            toBytes[(size_t) c] = to;
    }

    xsetUpdatePending();
}

// Ranges are independent and may overlap. For a 10-byte input, 2 to 5 gives start 2 and count 4. A
// range beyond the input still adds an empty field, because the position in the list is what ties
// a field to its output.
void XCTLBEXTRA_CComponent::xcutFields (const juce::MemoryBlock& input, std::vector<juce::MemoryBlock>& fields)
{
    for (size_t c = 0; c < fromBytes.size(); ++c)
    {
        size_t start = 0, count = 0;
        XCTLByteCodec::XfixedField (input.getSize(), fromBytes[c], toBytes[c], start, count);
        fields.emplace_back (static_cast<const char*> (input.getData()) + start, count);
    }
}

// Parameter 2 sets the first byte of the range and parameter 3 the last. A refused value returns
// before the update is marked, so the old range stays in force and nothing is cut again.
void XCTLBEXTRA_CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);

    if ((parameter != 2 && parameter != 3) || channel >= fromBytes.size())
        return;

    const auto value = XUtility::XatoiText (valueText);

    if (! xwithinLimits (parameter, value, "XCTLBEXTRA_CComponent::XupdateModuleParamFromNetwork"))
        return;

    (parameter == 2 ? fromBytes : toBytes)[channel] = value;
    xsetUpdatePending();
}

//==============================================================================
void XCTLBEXVAR_CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    xbuildTargets();
    const int n = XgetTableOutputCount();
    // These defaults mean fixed fields one byte wide; a channel whose width is refused keeps width
    // 1.
    variableLength.assign ((size_t) n, false);
    dataWidths.assign ((size_t) n, 1);
    terminators.assign ((size_t) n, 0);

    for (int c = 0; c < n; ++c)
    {
        variableLength[(size_t) c] = xasLogic (xstartValue (0, c, 2));
        const auto width = xasInteger (xstartValue (0, c, 3));

        if (xwithinLimits (3, width, "XCTLBEXVAR_CComponent::XinitializeProcessControl"))
            dataWidths[(size_t) c] = (juce::uint32) width;

        // Only the low eight bits count: 266 becomes 10 and -1 becomes 255.
        terminators[(size_t) c] = (juce::uint8) (xasInteger (xstartValue (0, c, 4)) & 0xFF);
    }

    xsetUpdatePending();
}

void XCTLBEXVAR_CComponent::xcutFields (const juce::MemoryBlock& input, std::vector<juce::MemoryBlock>& fields)
{
    // Each field starts where the one before it ended, so changing one channel's width moves all
    // later fields. With fixed widths 2, 3 and 1 and a 4-byte input, the fields get 2, 2 and 0
    // bytes.
    size_t position = 0;

    for (size_t c = 0; c < dataWidths.size(); ++c)
    {
        const auto length = XCTLByteCodec::XnextField (input.getData(), input.getSize(), position, variableLength[c], dataWidths[c],
                                                       terminators[c]);
        fields.emplace_back (static_cast<const char*> (input.getData()) + position, length);
        position += length;
    }
}

void XCTLBEXVAR_CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);

    if (parameter < 2 || parameter > 4 || channel >= dataWidths.size())
        return;

    const auto value = XUtility::XatoiText (valueText);

    if (parameter == 2)
    {
        // Only the number 1 selects a variable field; any other number selects a fixed one.
        variableLength[channel] = value == 1;
    }
    else if (parameter == 3)
    {
        if (! xwithinLimits (3, value, "XCTLBEXVAR_CComponent::XupdateModuleParamFromNetwork"))
            return;

        dataWidths[channel] = (juce::uint32) value;
    }
    else
    {
        terminators[channel] = (juce::uint8) (value & 0xFF);
    }

    xsetUpdatePending();
}

//==============================================================================
XCTLBCOMB__CComponent::~XCTLBCOMB__CComponent()
{
    XCTLBCOMB__CComponent::XcleanupProcessControl();
}

void XCTLBCOMB__CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);

    for (int c = 0; c < XgetTableInputCount(); ++c)
        inputTargets.add (new juce::String (xtarget (9, c, 0)));

    // Empty parts make a first non-empty input count as new even when it is not flagged as
    // changed.
    lastParts.assign ((size_t) XgetTableInputCount(), {});
    outputTarget = xtarget (9, 255, 1);
    xsetUpdatePending();
}

void XCTLBCOMB__CComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    lastParts.clear();
    outputTarget = {};
    lastOutput.reset();
}

void XCTLBCOMB__CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    // After a clean-up lastParts is empty, so the loop does not run, anyNew stays false and
    // nothing is written.
    const int n = juce::jmin (XgetTableInputCount(), (int) lastParts.size());
    juce::MemoryBlock joined;
    bool allValid = true, anyNew = false;

    for (int c = 0; c < n; ++c)
    {
        const int b = xin (c);

        if (! e.XisValid (b))
        {
            // A missing input holds back the output, but the loop goes on so that later inputs are
            // still recorded and reported.
            allValid = false;
            continue;
        }

        const auto* bytes = xasBytes (e.Xvalue (b));

        // A valid input that yields no bytes adds nothing to the result and does not hold back the
        // output.
        if (bytes == nullptr)
            continue;

        if (e.XisChanged (b) || ! XCTLValues::XsameBytes (*bytes, lastParts[(size_t) c]))
        {
            lastParts[(size_t) c] = *bytes;
            e.Xappend (inputTargets[c], xbinaryText (*bytes));
            anyNew = true;
        }

        // Unchanged parts are joined too, since the output is always the complete string: 01 02,
        // 03 and 04 05 give 01 02 03 04 05 even if only 03 is new.
        joined.append (bytes->getData(), bytes->getSize());
    }

    if (allValid && anyNew && XgetTableOutputCount() > 0)
    {
        lastOutput = joined;
        e.Xwrite (xout (0), joined);
        e.Xappend (&outputTarget, xbinaryText (joined));
    }

    xfinishEvaluation();
}

//==============================================================================
XCTLBIF____CComponent::~XCTLBIF____CComponent()
{
    XCTLBIF____CComponent::XcleanupProcessControl();
}

void XCTLBIF____CComponent::XinitializeProcessControl()
{
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    inputTarget = xtarget (9, 255, 0);
    matchTarget = xtarget (9, 255, 1);

    // stateTargets, constants and lastStates all get one entry per output, so a channel number
    // checked against one of them is valid for the others.
    for (int j = 0; j < XgetTableOutputCount(); ++j)
    {
        stateTargets.add (new juce::String (xtarget (9, j, 2)));
        constants.push_back (xbytesOf (xstartValue (0, j, 3)));
    }

    lastStates.assign ((size_t) XgetTableOutputCount(), false);
    xsetUpdatePending();
}

void XCTLBIF____CComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTarget = matchTarget = {};
    stateTargets.clear();
    lastStates.clear();
    constants.clear();
    lastInput.reset();
    lastCondition = 0.0;
}

void XCTLBIF____CComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                   XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    const int b = xin (0);
    const auto* bytes = XgetTableInputCount() > 0 && e.XisValid (b) ? xasBytes (e.Xvalue (b)) : nullptr;

    if (bytes != nullptr)
    {
        // The input is recorded and reported on each evaluation that has bytes, while the
        // comparison below waits for a change or a pending update.
        lastInput = *bytes;
        e.Xappend (&inputTarget, xbinaryText (lastInput));

        if (e.XisChanged (b) || updatePending)
        {
            // Output 0 carries the condition number and outputs 1 onwards the states, so there is
            // one channel fewer than outputs. The lower bound covers a table without outputs.
            const int channels = juce::jmax (0, juce::jmin (XgetTableOutputCount(), (int) constants.size()) - 1);
            int condition = 0;

            for (int c = 0; c < channels; ++c)
            {
                // Once condition is set, later channels come out false even if their constants are
                // equal. With constants AA, BB, BB and input BB the states are false, true, false
                // and the condition is 2; without a match it stays 0.
                const bool state = condition == 0 && XCTLValues::XsameBytes (constants[(size_t) c], lastInput);

                if (state)
                    condition = c + 1;

                e.Xappend (stateTargets[c], xlogicText (state));
                lastStates[(size_t) c] = state;
                e.Xwrite (xout (1 + c), state);
            }

            lastCondition = condition;
            e.Xwrite (xout (0), (double) condition);
            e.Xappend (&matchTarget, xnumberText (condition));
        }
    }

    xfinishEvaluation();
}

void XCTLBIF____CComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);
    const bool channelBelow = channel < constants.size();

    // Parameters 0 and 1 belong to the whole block and are also accepted with channel 255, the
    // number their targets carry. Parameters 2 and 3 index a list, so they need an existing
    // channel.
    if (parameter > 3 || (! channelBelow && (channel != 255 || parameter >= 2)))
        return;

    switch (parameter)
    {
        case 0:  lastInput = XCTLValues::XbytesFromHex (valueText); break;
        case 1:  lastCondition = XUtility::XatofText (valueText); break;
        case 2:  lastStates[channel] = xisOneText (valueText); break;
        default: constants[channel] = XCTLValues::XbytesFromHex (valueText); break;
    }

    // Makes the next evaluation with bytes compare again, so a new constant takes effect although
    // the input has not changed.
    xsetUpdatePending();
}
