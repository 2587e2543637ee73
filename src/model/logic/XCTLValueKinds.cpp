/*
 * Every function here switches on the kind the caller passes, not on the type the juce::var
 * happens to hold, so the same var can be read as logic in one place and as a number in another.
 * Logic and numbers lean on juce::var's own conversions; bytes need a real block inside the var.
 * Nothing is stored between calls, so the functions can be called in any order.
 */
#include "model/logic/XCTLValueKinds.h"

#include "model/logic/XCTLByteCodec.h"
#include "services/XUtility.h"

#include <cstring>

namespace XCTLValues
{
    namespace
    {
        // A double goes through XtoInt32 because a plain C++ cast of a double outside the int
        // range, or of a NaN, is undefined.
        int xintegerOf (const juce::var& value)
        {
            return value.isDouble() ? XCTLByteCodec::XtoInt32 ((double) value) : (int) value;
        }
    }

    // Logic and numbers always succeed, since juce::var converts whatever it holds and a void
    // becomes false or 0.0. Only a byte read can fail, and result then keeps its old content.
    bool XreadAs (XCTLValueKind kind, const juce::var& value, juce::var& result)
    {
        switch (kind)
        {
            case XCTLValueKind::logic:  result = (bool) value; return true;
            case XCTLValueKind::number: result = (double) value; return true;
            case XCTLValueKind::bytes:
                if (auto* bytes = value.getBinaryData())
                {
                    result = *bytes;
                    return true;
                }

                return false;
        }

        return false;
    }

    bool XisSame (XCTLValueKind kind, const juce::var& a, const juce::var& b)
    {
        // Void is settled before any conversion: it would otherwise read as false or 0.0 and count
        // as equal to a real false or 0.0.
        if (a.isVoid() || b.isVoid())
            return a.isVoid() && b.isVoid();

        switch (kind)
        {
            case XCTLValueKind::logic:  return (bool) a == (bool) b;
            case XCTLValueKind::number: return (double) a == (double) b;
            case XCTLValueKind::bytes:
            {
                const auto* x = a.getBinaryData();
                const auto* y = b.getBinaryData();
                return x != nullptr && y != nullptr && XsameBytes (*x, *y);
            }
        }

        return false;
    }

    juce::String XtextOf (XCTLValueKind kind, const juce::var& value)
    {
        switch (kind)
        {
            case XCTLValueKind::logic:  return (bool) value ? XUtility::C_string1 : XUtility::C_string0;
            case XCTLValueKind::number: return XUtility::XformatDoubleValue ((double) value);
            case XCTLValueKind::bytes:  return XUtility::XconvertVarDataValueToString (value, QUELTO_VALUE_BINARY);
        }

        return {};
    }

    juce::var XparseText (XCTLValueKind kind, const juce::String& text, bool integerLogic)
    {
        switch (kind)
        {
            case XCTLValueKind::logic:
                return integerLogic ? XUtility::XatoiText (text) == 1 : text == XUtility::C_string1;

            case XCTLValueKind::number:
                return XUtility::XatofText (text);

            case XCTLValueKind::bytes:
                return XbytesFromHex (text);
        }

        return {};
    }

    juce::var XfromStart (XCTLValueKind kind, const juce::var& start, bool integerLogic)
    {
        switch (kind)
        {
            // With integerLogic a start value of integer 2 gives false, as 2 is not 1; without it
            // the same 2 gives true.
            case XCTLValueKind::logic:  return integerLogic ? xintegerOf (start) == 1 : (bool) start;
            case XCTLValueKind::number: return (double) start;
            case XCTLValueKind::bytes:
                if (auto* bytes = start.getBinaryData())
                    return *bytes;

                // The result still holds a block, so XisSame can compare it with another empty
                // block and find them equal.
                return juce::MemoryBlock();
        }

        return {};
    }

    bool XsameBytes (const juce::MemoryBlock& a, const juce::MemoryBlock& b) noexcept
    {
        // Compared here rather than with the block's own ==, which hands empty blocks' null
        // data to memcmp.
        return a.getSize() == b.getSize() && (a.getSize() == 0 || std::memcmp (a.getData(), b.getData(), a.getSize()) == 0);
    }

    juce::MemoryBlock XbytesFromHex (const juce::String& text)
    {
        juce::MemoryBlock bytes;
        bytes.loadFromHexString (text);
        return bytes;
    }

    juce::var XemptyOf (XCTLValueKind kind)
    {
        switch (kind)
        {
            case XCTLValueKind::logic:  return false;
            case XCTLValueKind::number: return 0.0;
            case XCTLValueKind::bytes:  return juce::MemoryBlock();
        }

        return {};
    }
}
