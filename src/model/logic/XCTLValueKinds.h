#pragma once

#include <juce_core/juce_core.h>

/** The three kinds of value that control-logic points carry, and the rules the blocks share
    for them: how a table value is read as the kind, when two values are the same, their
    change-list texts and how a text from outside gives one. Values are held as juce::var
    (bool, double, or a byte block); a void var stands for "none seen yet". */
enum class XCTLValueKind { logic, number, bytes };

namespace XCTLValues
{
    /** The table value read as the kind; false for a byte read of a value that holds none. */
    bool XreadAs (XCTLValueKind kind, const juce::var& value, juce::var& result);

    /** Same kind and content: logic and numbers by value (a NaN is never the same), bytes by
        length and content; a void var is the same as nothing. */
    bool XisSame (XCTLValueKind kind, const juce::var& a, const juce::var& b);

    /** "1"/"0", the default text of a double, or lower-case hex without separators. */
    juce::String XtextOf (XCTLValueKind kind, const juce::var& value);

    /** A value from outside: logic true for exactly "1" (or, with integerLogic, for text whose
        leading integer is 1), numbers as the leading decimal number, bytes from hex pairs. */
    juce::var XparseText (XCTLValueKind kind, const juce::String& text, bool integerLogic = false);

    /** A start value from the current values: logic read as a bool (or, with integerLogic, as
        an integer compared with 1), numbers as a double, bytes as the block it holds (empty when
        it holds none). */
    juce::var XfromStart (XCTLValueKind kind, const juce::var& start, bool integerLogic = false);

    /** Same length and bytes (two empty blocks are the same). */
    bool XsameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b) noexcept;

    /** The bytes of hex text: pairs of hex digits of either case, anything else skipped. */
    juce::MemoryBlock XbytesFromHex (const juce::String& text);

    /** The empty value of the kind: false, 0.0 or an empty block. */
    juce::var XemptyOf (XCTLValueKind kind);
}
