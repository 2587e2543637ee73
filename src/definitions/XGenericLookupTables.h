#pragma once

#include <juce_core/juce_core.h>

/** A value lookup table of a protocol (VALUE_TABLE): the device's value, the control's value
    and the display text of one controllable value, related both ways. */
class XGenericValueTable
{
public:
    /** Fills the table from a VALUE_TABLE element. Duplicate device values are logged. */
    void XloadXML (const juce::XmlElement* element);

    /** Writes the element, entries in the order they were read; false at the first failed write. */
    bool XupdateXML (juce::OutputStream* stream) const;

    int TABLE_ID = -1;
    int NUM_DECIMAL = 0;
    juce::HashMap<int, int> dspToUI;
    juce::HashMap<int, juce::String> dspToText;
    /** The first entry of a control value wins. */
    juce::HashMap<int, int> uiToDSP;
    /** UI value of the display number as written, cut to k decimals and scaled by 10^k
        (k = 0 to 4; "0.29" is 29 at k 2, 2 at k 1), held within 32 bits; the first entry wins. */
    juce::HashMap<int, int> numberToUI[5];
    /** Device values in the order they were read (the order they are written in). */
    juce::Array<int> dspOrder;
};

/** A string-to-integer table of a protocol (STRING_TO_INT_TABLE), keyed by the 32-bit hash
    of the text (h = 31 x h + code point). */
class XGenericStringToValueTable
{
public:
    void XloadXML (const juce::XmlElement* element);
    bool XupdateXML (juce::OutputStream* stream) const;

    static juce::uint32 XtextHash (const juce::String& text);

    int TABLE_ID = -1;
    juce::HashMap<juce::uint32, int> textHashToValue;
    juce::HashMap<int, juce::String> valueToText;
    juce::Array<int> valueOrder;
};
