#pragma once

#include "services/QueltoServiceTypes.h"

#include <juce_core/juce_core.h>

/** The program's static helpers: addresses, texts, typed values, hex forms, fixed-width
    fields and time stamps. No instances and no state apart from constant texts.
    Functions never throw, log or show anything unless their description says so;
    functions that give text give empty text when they have no result. */
class XUtility
{
public:
    XUtility() = delete;

    // Shared constants.
    static const juce::String C_stringEmpty;
    static const juce::String C_string0;
    static const juce::String C_string1;
    static const juce::String C_validDecimalChar;
    static const juce::String C_validHexChar;
    static const juce::String C_validHexCharWithSpace;
    static const juce::String C_validMacSeparacter;
    static const juce::String C_minusSignChar;
    static const juce::String C_timeFormat;
    static const juce::String C_cr;
    static const juce::String C_escapedCr;
    static const juce::String C_filterOutIPs[2];

    // Time stamps.
    /** Local time now as "YYYY-MM-DD hh:mm:ss.mmm". */
    static juce::String XgetCurrentTimeStamp();
    /** Local time now as "YYYY-MM-DD hh:mm:ss". */
    static juce::String XgetCurrentTimeStampUpToSecond();

    // Addresses.
    /** Parses dotted IPv4 text into four bytes (network order); all zero on failure. */
    static bool XconvertStringToIPAddress (const juce::String& text, unsigned char* address);
    /** The same parse as a number with the first byte in the top 8 bits; 0 on failure. */
    static unsigned int XconvertStringToIPAddress (const juce::String& text);
    static juce::String XconvertIpAddressToString (const unsigned char* address);
    /** Parses "xx:xx:xx:xx:xx:xx" (":" or "-" between the bytes) into six bytes; all zero on failure. */
    static bool XconvertStringToMacAddress (const juce::String& text, unsigned char* mac);
    /** Six upper-case hex pairs joined by "-". */
    static juce::String XconvertMacAddressToString (const unsigned char* mac);
    /** Twelve upper-case hex digits, for file names. */
    static juce::String XconvertMacAddressToFileNameUse (const unsigned char* mac);
    /** Twelve characters back into six groups joined by "-"; empty for any other length. */
    static juce::String XconvertMacFileNameToMacAddressString (const juce::String& text);

    // Texts.
    static juce::String XunescapeString (const juce::String& text);
    static juce::String XreplaceEscapedCRtoStringCR (const juce::String& text);
    static juce::String XconvertLabelStringToWebLabelString (const juce::String& text);
    static juce::String XconvertFileNameToResourceName (const juce::String& name);
    static juce::String XgetFileName (const juce::File& file);
    static unsigned char XconvertHexToNum (unsigned char high, unsigned char low);

    // Typed values.
    static void XconvertStringToVarDataValue (juce::var& value, QueltoValueDataType type, const juce::String& text);
    static juce::String XconvertVarDataValueToString (const juce::var& value, QueltoValueDataType type);

    // Hex display forms.
    static juce::String XconvertStringToHexDisplayStirng (const juce::String& text);
    static juce::String XconvertMemoryBlockToDisplayString (const juce::MemoryBlock& block);
    static juce::String XconvertByteToASCII (const juce::MemoryBlock& block);
    static bool XloadMemoryBlockWithHexString (const juce::String& text, juce::MemoryBlock& block);

    // Fixed-width char fields.
    static void XfillCharArrayWithString (char* field, int size, const juce::String& text);
    static juce::String XcreateStringFromCharArray (const char* field, int size);

    // Files.
    /** Moves source onto target in one step (a rename that replaces target), so that a reader
        sees either the old or the new file, never none. Both must lie on the same file system. */
    static bool XreplaceFile (const juce::File& source, const juce::File& target);

    /** C's atoi over a text: leading white space, an optional sign, then decimal digits up to
        the first other character; 0 without digits. Saturates instead of overflowing. */
    static int XatoiText (const juce::String& text);

    /** Lower-case hex digits of the bytes, with the given separator between them. */
    static juce::String XhexOfBytes (const void* data, size_t size, const char* separator);

    /** Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
        above U+10FFFF). */
    static bool XisValidUTF8 (const void* data, size_t size) noexcept;

    /** Text of bytes from outside (devices, files) read as UTF-8 without ever reading past
        them; every malformed sequence becomes U+FFFD. */
    static juce::String XdecodeUTF8 (const void* data, size_t size);
};
