/*
 * Runs the channel loop the type converters share and supplies the conversions, settings and start
 * values that plug into it. Initialising fills four per-channel lists, reads the settings and
 * marks an update as pending; a pass then reads an input, compares it with the last one, converts
 * it and writes the output with its change text. Network values go into the same lists and
 * settings and mark the block pending again, so that the next pass uses them. The base class holds
 * blockMutex around these steps, so the hooks it calls take no lock themselves.
 */
#include "model/logic/XCTLConverterBlocks.h"

#include "model/logic/XCTLByteCodec.h"
#include "model/logic/XCTLNumericBlocks.h"
#include "services/XUtility.h"

XCTLConverterComponent::~XCTLConverterComponent()
{
    // The members' own clean-up ran with their destructors; this releases the shared part.
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    outputTargets.clear();
    lastInputs.clear();
    lastOutputs.clear();
}

void XCTLConverterComponent::XinitializeProcessControl()
{
    // Empties the lists first, since the loop below only appends: initialising twice would
    // otherwise leave twice as many channels.
    XcleanupProcessControl();
    const juce::ScopedLock lock (blockMutex);
    const int n = XgetTableInputCount();

    // The four lists grow together, so that one channel number indexes them all.
    for (int c = 0; c < n; ++c)
    {
        inputTargets.add (new juce::String (xtarget (9, c, 0)));
        outputTargets.add (new juce::String (xtarget (9, c, 1)));
        lastInputs.push_back (xstartInput (c));
        lastOutputs.push_back (xstartOutput (c));
    }

    xreadSettings();
    // Lets the first pass convert channels whose input is valid but not reported as changed.
    xsetUpdatePending();
}

void XCTLConverterComponent::XcleanupProcessControl()
{
    const juce::ScopedLock lock (blockMutex);
    inputTargets.clear();
    outputTargets.clear();
    lastInputs.clear();
    lastOutputs.clear();
    xclearSettings();
}

void XCTLConverterComponent::XprocessControlModule (juce::var** values, bool* validFlags, bool* changedFlags, int,
                                                    XCTLTargetList& targets, juce::StringArray& valueTexts)
{
    const juce::ScopedLock lock (blockMutex);
    const XCTLEvaluation e { values, validFlags, changedFlags, targets, valueTexts };
    // The size of lastInputs is part of the minimum so that a block not yet initialised, or
    // already cleaned up, runs no channel. With 4 inputs, 3 outputs and 4 list entries, channels 0
    // to 2 run.
    const int n = std::min ({ XgetTableInputCount(), XgetTableOutputCount(), (int) lastInputs.size() });

    for (int c = 0; c < n; ++c)
    {
        const auto k = (size_t) c;
        const int b = xin (c);
        juce::var input, output;

        // Validity is tested before the value is read. A pending update stands in for a change,
        // but not for a missing value; an input that cannot be read as the input kind skips the
        // channel as well.
        if (! e.XisValid (b) || ! (e.XisChanged (b) || updatePending) || ! XCTLValues::XreadAs (inputKind, e.Xvalue (b), input))
            continue;

        // The input is recorded and reported before the conversion, so one that yields no output
        // still appears in the change list. An input converted again because of a new setting is
        // not reported twice.
        if (! XCTLValues::XisSame (inputKind, input, lastInputs[k]))
        {
            lastInputs[k] = input;
            e.Xappend (inputTargets[c], xinputText (input));
        }

        // Leaves the output buffer and the last output as they were.
        if (! XconvertValue (input, output))
            continue;

        // The text and the kept copy must be taken before the write below, which moves the value
        // out of output.
        const auto text = XCTLValues::XtextOf (outputKind, output);

        if (xkeepsOutput())
            lastOutputs[k] = output;

        e.Xwrite (xout (c), std::move (output));
        e.Xappend (outputTargets[c], text);
    }

    xfinishEvaluation();
}

// Parameters 0 and 1 set a channel's last input and output, higher ones a setting of the whole
// block. With 4 channels, channel 2 with parameter 1 sets lastOutputs[2], channel 255 with
// parameter 3 goes to the settings, channel 255 with parameter 1 is ignored, and channel 7 is
// dropped whatever the parameter.
void XCTLConverterComponent::XupdateModuleParamFromNetwork (juce::uint8 channel, juce::uint8, juce::uint8 parameter, juce::String& valueText)
{
    const juce::ScopedLock lock (blockMutex);
    const bool channelBelow = channel < lastInputs.size();

    if (! channelBelow && channel != 255)
        return;

    if (parameter <= 1)
    {
        if (! channelBelow)
            return;

        if (parameter == 0)
            lastInputs[channel] = XCTLValues::XparseText (inputKind, valueText);
        else
            lastOutputs[channel] = XCTLValues::XparseText (outputKind, valueText);
    }
    else if (! xupdateSetting (parameter, valueText))
    {
        // A parameter the block refuses must not set off a fresh conversion.
        return;
    }

    // Inputs that have not changed are converted again on the next pass, so a new setting reaches
    // the outputs without waiting for an input to move.
    xsetUpdatePending();
}

//==============================================================================
bool XCTLLTON___CComponent::XconvertValue (const juce::var& input, juce::var& output)
{
    output = (bool) input ? onValue : offValue;
    return true;
}

void XCTLLTON___CComponent::xreadSettings()
{
    onValue = xasNumber (xstartValue (0, 255, 2));
    offValue = xasNumber (xstartValue (0, 255, 3));
}

juce::var XCTLLTON___CComponent::xstartInput (int c)  { return xasLogic (xstartValue (9, c, 0)); }
juce::var XCTLLTON___CComponent::xstartOutput (int c) { return xasNumber (xstartValue (9, c, 1)); }

bool XCTLLTON___CComponent::xupdateSetting (int parameter, const juce::String& text)
{
    // Only the upper bound needs a test, because the caller has already dealt with parameters 0
    // and 1; what remains is 2 for the on value and 3 for the off value.
    if (parameter > 3)
        return false;

    (parameter == 2 ? onValue : offValue) = XUtility::XatofText (text);
    return true;
}

//==============================================================================
bool XCTLLTOB___CComponent::XconvertValue (const juce::var& input, juce::var& output)
{
    // The var takes its own copy of the bytes, so a later change of setting does not alter an
    // output already written.
    output = (bool) input ? onBytes : offBytes;
    return true;
}

void XCTLLTOB___CComponent::xreadSettings()
{
    onBytes = xbytesOf (xstartValue (0, 255, 2));
    offBytes = xbytesOf (xstartValue (0, 255, 3));
}

bool XCTLLTOB___CComponent::xupdateSetting (int parameter, const juce::String& text)
{
    if (parameter > 3)
        return false;

    (parameter == 2 ? onBytes : offBytes) = XCTLValues::XbytesFromHex (text);
    // Network text is read as hex into whichever block the parameter selects, replacing its former
    // bytes.
    return true;
}

void XCTLLTOB___CComponent::xclearSettings()
{
    onBytes.reset();
    offBytes.reset();
}

//==============================================================================
bool XCTLNTOL___CComponent::XconvertValue (const juce::var& input, juce::var& output)
{
    // Both sides are scaled to thousandths and compared as integers, so that noise far down in the
    // fraction does not decide the result: 2.5 is compared as 2500, and 1.0001 and 1.0002 count as
    // equal.
    output = XCTLNIF____CComponent::XconditionHolds (comparison, XCTLByteCodec::XtoInt64 ((double) input * 1000.0),
                                                     XCTLByteCodec::XtoInt64 (constant * 1000.0));
    return true;
}

void XCTLNTOL___CComponent::xreadSettings()
{
    comparison = xasInteger (xstartValue (0, 255, 2));
    constant = xasNumber (xstartValue (0, 255, 3));
}

bool XCTLNTOL___CComponent::xupdateSetting (int parameter, const juce::String& text)
{
    if (parameter == 2)
        comparison = XUtility::XatoiText (text);
    else if (parameter == 3)
        constant = XUtility::XatofText (text);
    else
        return false;

    return true;
}

juce::String XCTLNTOL___CComponent::xinputText (const juce::var& input)
{
    // Three decimals match the precision of the comparison. The size is passed along because the
    // length comes from the block and not from a terminator.
    const auto text = XCTLByteCodec::XformatNumberText ((double) input, 3, 0, false);
    return juce::String::fromUTF8 (static_cast<const char*> (text.getData()), (int) text.getSize());
}

//==============================================================================
bool XCTLNTOB___CComponent::XconvertValue (const juce::var& input, juce::var& output)
{
    output = XCTLByteCodec::XencodeNumber ((double) input, dataType, swap);
    return true;
}

void XCTLNTOB___CComponent::xreadSettings()
{
    dataType = xasInteger (xstartValue (0, 255, 2));
    // Only the value 1 turns swapping on; any other number leaves it off.
    swap = xasInteger (xstartValue (0, 255, 3)) == 1;
}

bool XCTLNTOB___CComponent::xupdateSetting (int parameter, const juce::String& text)
{
    if (parameter == 2)
        dataType = XUtility::XatoiText (text);
    else if (parameter == 3)
        swap = xisOneText (text);
    else
        return false;

    return true;
}

//==============================================================================
bool XCTLNTOBS__CComponent::XconvertValue (const juce::var& input, juce::var& output)
{
    output = XCTLByteCodec::XformatNumberText ((double) input, decimals, byteCount, leftJustify);
    return true;
}

void XCTLNTOBS__CComponent::xreadSettings()
{
    const auto places = xasInteger (xstartValue (0, 255, 2));
    const auto width = xasInteger (xstartValue (0, 255, 3));
    // A start value outside its limits falls back to 0 and the block still starts, whereas a
    // network value outside them is refused and the current setting stays.
    decimals = xwithinLimits (2, places, "XCTLNTOBS__CComponent::XinitializeProcessControl") ? places : 0;
    byteCount = xwithinLimits (3, width, "XCTLNTOBS__CComponent::XinitializeProcessControl") ? width : 0;
    leftJustify = xasLogic (xstartValue (0, 255, 4));
}

bool XCTLNTOBS__CComponent::xupdateSetting (int parameter, const juce::String& text)
{
    const auto value = XUtility::XatoiText (text);

    // Only the two numeric settings have limits to pass. The check comes before the switch so that
    // a refused value changes nothing.
    if ((parameter == 2 || parameter == 3) && ! xwithinLimits (parameter, value, "XCTLNTOBS__CComponent::XupdateModuleParamFromNetwork"))
        return false;

    switch (parameter)
    {
        case 2:  decimals = value; return true;
        case 3:  byteCount = value; return true;
        case 4:  leftJustify = value == 1; return true;
        default: return false;
    }
}

//==============================================================================
bool XCTLBTOL___CComponent::XconvertValue (const juce::var& input, juce::var& output)
{
    const auto* bytes = input.getBinaryData();
    // An input that holds no binary data counts as unequal. The result is false and is still
    // written, not skipped.
    output = bytes != nullptr && XCTLValues::XsameBytes (*bytes, constantBytes);
    return true;
}

void XCTLBTOL___CComponent::xreadSettings()
{
    constantBytes = xbytesOf (xstartValue (0, 255, 2));
}

juce::var XCTLBTOL___CComponent::xstartInput (int c)  { return xbytesOf (xstartValue (9, c, 0)); }
juce::var XCTLBTOL___CComponent::xstartOutput (int c) { return xasInteger (xstartValue (9, c, 1)) == 1; }

// There is one setting, so parameter 3 and above are refused.
bool XCTLBTOL___CComponent::xupdateSetting (int parameter, const juce::String& text)
{
    if (parameter != 2)
        return false;

    constantBytes = XCTLValues::XbytesFromHex (text);
    return true;
}

void XCTLBTOL___CComponent::xclearSettings()
{
    constantBytes.reset();
}

//==============================================================================
bool XCTLBTON___CComponent::XconvertValue (const juce::var& input, juce::var& output)
{
    const auto* bytes = input.getBinaryData();
    double value = 0.0;

    // Bytes that cannot be decoded give no output, so the buffer keeps its earlier number instead
    // of dropping to 0.
    if (bytes == nullptr || ! XCTLByteCodec::XdecodeNumber (bytes->getData(), bytes->getSize(), dataType, swap, value))
        return false;

    output = value;
    return true;
}

void XCTLBTON___CComponent::xreadSettings()
{
    // The two settings sit the other way round from the number-to-bytes block: here 2 is the swap
    // and 3 the data type. Network updates below follow the same order.
    swap = xasInteger (xstartValue (0, 255, 2)) == 1;
    dataType = xasInteger (xstartValue (0, 255, 3));
}

juce::var XCTLBTON___CComponent::xstartOutput (int c) { return xasNumber (xstartValue (9, c, 1)); }

bool XCTLBTON___CComponent::xupdateSetting (int parameter, const juce::String& text)
{
    if (parameter == 2)
        swap = xisOneText (text);
    else if (parameter == 3)
        dataType = XUtility::XatoiText (text);
    else
        return false;

    return true;
}

//==============================================================================
bool XCTLBSTON__CComponent::XconvertValue (const juce::var& input, juce::var& output)
{
    const auto* bytes = input.getBinaryData();
    // Missing binary data gives 0.0 and the channel is still written, unlike the binary decoder
    // above, which leaves its output alone.
    output = bytes != nullptr ? XCTLByteCodec::XparseNumberText (bytes->getData(), bytes->getSize(), dataType) : 0.0;
    return true;
}

void XCTLBSTON__CComponent::xreadSettings()
{
    dataType = xasInteger (xstartValue (0, 255, 2));
}

juce::var XCTLBSTON__CComponent::xstartOutput (int c) { return xasNumber (xstartValue (9, c, 1)); }

bool XCTLBSTON__CComponent::xupdateSetting (int parameter, const juce::String& text)
{
    if (parameter != 2)
        return false;

    // The new type takes effect when the text is next parsed; the pending update set by the caller
    // brings that about even for an unchanged input.
    dataType = XUtility::XatoiText (text);
    return true;
}
