/*
 * Measures a name's UTF-8 bytes against a limit and builds the refusal from both numbers.
 */
#include "services/XNameByteLimit.h"

#include "services/XLiteral.h"

juce::String XNameByteLimit::XrefusalText (const juce::String& name, int maxBytes)
{
    return XLiteral::XformatLiteral (XMessageRow::nameTooManyBytes, { juce::String (maxBytes), juce::String (XbytesOf (name)) });
}

bool XNameByteLimit::Xcheck (const juce::String& name, int maxBytes, juce::String& refusal)
{
    if (Xfits (name, maxBytes))
        return true;

    // Set only on failure; a fitting name leaves the caller's text untouched.
    refusal = XrefusalText (name, maxBytes);
    return false;
}
