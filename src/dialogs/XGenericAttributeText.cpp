/*
 * Converts typed attribute values to text for editing and back again. Both directions first
 * require that the stored type equals the requested one; otherwise showing gives an empty string
 * and applying changes nothing. Numbers pass through a 64-bit pattern kept as little-endian bytes,
 * so storedBits and storeBits must agree on byte order. Binary and string values are read and
 * written directly as bytes.
 */
#include "dialogs/XGenericAttributeText.h"

#include "services/XUtility.h"

namespace AttributeBits
{
    bool attributeOfType (const XGenericAttributeList& attributes, int index, int type)
    {
        // The bounds are tested first, so XgetType is not asked for an index outside the list.
        return index >= 0 && index < attributes.XgetCount() && attributes.XgetType (index) == type;
    }

    /** The little-endian number of an attribute's value bytes. */
    juce::uint64 storedBits (const XGenericAttributeList& attributes, int index)
    {
        juce::uint64 bits = 0;
        // At most 8 bytes fit the result; a shorter value leaves the upper bits zero.
        const auto length = juce::jmin ((juce::uint32) 8, attributes.XgetValueLength (index));
        auto* value = attributes.XgetValue (index);

        for (juce::uint32 i = 0; i < length; ++i)
            bits |= (juce::uint64) value[i] << (8 * i);

        return bits;
    }

    int widthOf (int type)
    {
        switch (type)
        {
            case X_UINT8: case X_INT8:   return 1;
            case X_UINT16: case X_INT16: return 2;
            case X_UINT32: case X_INT32: case X_FLOAT: return 4;
            // Covers the 64-bit integers and X_DOUBLE.
            default: return 8;
        }
    }

    juce::int64 signExtended (juce::uint64 bits, int width)
    {
        if (width >= 8)
            return (juce::int64) bits;

        const auto shift = 64 - 8 * width;
        // Moves the value's sign bit to the top, then shifts back as a signed number to copy it
        // down. For 0xFE of width 1 the shift is 56 and the result -2.
        return (juce::int64) (bits << shift) >> shift;
    }

    void storeBits (XGenericAttributeList& attributes, int index, int type, juce::uint64 bits, int width)
    {
        // Room for the largest width that widthOf returns; width must not exceed 8.
        unsigned char bytes[8];

        for (int i = 0; i < width; ++i)
            bytes[i] = (unsigned char) (bits >> (8 * i));

        attributes.XreplaceAttribute ((juce::uint32) index, type, bytes, (juce::uint32) width);
    }
}

juce::String XGenericAttributeText::XshowAttribute (const XGenericAttributeList& attributes, int index, int type)
{
    if (! AttributeBits::attributeOfType (attributes, index, type))
        return {};

    const auto bits = AttributeBits::storedBits (attributes, index);

    switch (type)
    {
        case X_BINARY:
        {
            juce::StringArray pairs;
            auto* value = attributes.XgetValue (index);

            for (juce::uint32 i = 0; i < attributes.XgetValueLength (index); ++i)
                pairs.add (juce::String::toHexString (value[i]).paddedLeft ('0', 2));

            return pairs.joinIntoString (" ");
        }

        case X_UINT8: case X_UINT16: case X_UINT32: case X_UINT64:
            return juce::String ((juce::uint64) bits);

        case X_INT8: case X_INT16: case X_INT32: case X_INT64:
            return juce::String (AttributeBits::signExtended (bits, AttributeBits::widthOf (type)));

        case X_DOUBLE:
        {
            double value;
            // Copies the bit pattern; a cast would convert the integer's numeric value instead.
            std::memcpy (&value, &bits, sizeof (value));
            return XUtility::XformatDoubleValue (value);
        }

        case X_FLOAT:
        {
            float value;
            // Narrowed first so that the copy takes the low four bytes whatever the byte order of
            // the machine. Stored bytes 00 00 80 3F become 0x3F800000, which is 1.0.
            const auto low = (juce::uint32) bits;
            std::memcpy (&value, &low, sizeof (value));
            return XUtility::XformatFloatValue (value);
        }

        case X_BOOL:
            return bits != 0 ? "1" : "0";

        case X_STRING:
        {
            juce::String text;
            attributes.XreadText ((juce::uint32) index, text);
            return text;
        }

        default:
            return {};
    }
}

void XGenericAttributeText::XapplyAttributeText (XGenericAttributeList& attributes, int index, int type, const juce::String& text)
{
    if (! AttributeBits::attributeOfType (attributes, index, type))
        return;

    switch (type)
    {
        case X_BINARY:
        {
            juce::StringArray tokens;
            tokens.addTokens (text, " \t\r\n", {});
            // Repeated spaces produce empty tokens, which would otherwise be stored as zero bytes.
            tokens.removeEmptyStrings();

            // Blank text keeps the old bytes instead of storing an empty value.
            if (tokens.isEmpty())
                return;

            juce::MemoryBlock bytes;

            for (auto& token : tokens)
            {
                // Other characters are dropped and the low byte is kept: "0x1f" becomes "01f" and
                // stores 1F, "1ff" stores FF, and a token without hex digits stores 0.
                const auto digits = token.retainCharacters ("0123456789abcdefABCDEF");
                const auto value = (unsigned char) (digits.getHexValue64() & 0xff);
                bytes.append (&value, 1);
            }

            attributes.XreplaceAttribute ((juce::uint32) index, X_BINARY, bytes.getData(), (juce::uint32) bytes.getSize());
            return;
        }

        case X_UINT8: case X_UINT16: case X_UINT32: case X_UINT64:
        case X_INT8: case X_INT16: case X_INT32: case X_INT64:
            // Text that does not start with a number parses as 0. A negative number keeps its low
            // bytes, so -1 in X_UINT16 stores FF FF and shows as 65535.
            AttributeBits::storeBits (attributes, index, type, (juce::uint64) text.getLargeIntValue(), AttributeBits::widthOf (type));
            return;

        case X_BOOL:
        {
            // Any non-zero number is stored as 1, while a word such as "true" parses as 0.
            const unsigned char flag = text.getLargeIntValue() != 0 ? 1 : 0;
            attributes.XreplaceAttribute ((juce::uint32) index, X_BOOL, &flag, 1);
            return;
        }

        case X_DOUBLE:
        {
            const double value = XUtility::XatofText (text);
            juce::uint64 bits;
            std::memcpy (&bits, &value, sizeof (bits));
            AttributeBits::storeBits (attributes, index, type, bits, 8);
            return;
        }

        case X_FLOAT:
        {
            // Converted to float before its bits are taken, because the two formats differ: 1.0 is
            // 0x3F800000 as a float but 0x3FF0000000000000 as a double.
            const float value = (float) XUtility::XatofText (text);
            juce::uint32 bits;
            std::memcpy (&bits, &value, sizeof (bits));
            AttributeBits::storeBits (attributes, index, type, bits, 4);
            return;
        }

        case X_STRING:
            // The length counts UTF-8 bytes, not characters, and leaves out the terminating zero:
            // "né" stores 3 bytes.
            attributes.XreplaceAttribute ((juce::uint32) index, X_STRING, text.toRawUTF8(), (juce::uint32) text.getNumBytesAsUTF8());
            return;

        default:
            return;
    }
}
