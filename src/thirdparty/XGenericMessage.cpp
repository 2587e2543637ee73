#include "thirdparty/XGenericMessage.h"

#include "definitions/XGenericLookupTables.h"
#include "definitions/XGenericMessageDescription.h"
#include "ids/XGenericParameterID.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"
#include "services/XNumberScales.h"
#include "services/XUtility.h"

#include <cstring>
#include <limits>

namespace XGenericMessageDetail
{
    bool isText (int type) noexcept { return type >= X_FIELD_ASCII && type <= X_FIELD_DOUBLE_QUOTED_ASCII; }
    bool isWordOrText (int type) noexcept { return type >= X_FIELD_BOOL_TRUE_FALSE && type <= X_FIELD_ASCII_INT32; }
    bool isBinaryNumber (int type) noexcept { return type >= X_FIELD_UINT8 && type <= X_FIELD_FLOAT; }

    /** Where a received field ends, read from at with remaining bytes there. A field of a fixed
        size takes it, which may be more than remain; variable-width text or words take the
        bytes up to their terminator (and it, with READ_TERM), or all that remain while it has
        not come (terminated false). */
    struct Extent
    {
        int consumed = 0;
        int textLength = -1;
        bool variable = false;
        bool terminated = true;
    };

    Extent extentOf (const XGenericFieldDescription& field, const unsigned char* at, int remaining)
    {
        const int type = field.FIELD_D_TYPE;
        Extent extent;

        if (type == X_FIELD_BINARY || type == X_FIELD_CHECKSUM)
            extent.consumed = juce::jmax (0, field.WIDTH);
        else if (const int size = isBinaryNumber (type) ? XGenericMessage::xheldSize (type) : 0; size > 0)
            extent.consumed = size;
        else if (type == X_FIELD_MV_INT)
            extent.consumed = 4;
        else if (type == X_FIELD_MV_BYTE || type == X_FIELD_MV_DEVICE_ID)
            extent.consumed = 1;
        else if (isWordOrText (type))
        {
            if (field.fixedWidth)
                extent.consumed = extent.textLength = field.WIDTH;
            else if (field.WIDTH == 0)
                extent.consumed = extent.textLength = 0;
            else
            {
                const auto* found = remaining > 0 ? static_cast<const unsigned char*> (std::memchr (at, field.TERM_BYTE, (size_t) remaining))
                                                  : nullptr;
                extent.variable = true;
                extent.terminated = found != nullptr;
                extent.textLength = found != nullptr ? (int) (found - at) : juce::jmax (0, remaining);
                extent.consumed = extent.textLength + (found != nullptr && field.READ_TERM ? 1 : 0);
            }
        }

        return extent;
    }

    /** The fewest bytes a field takes: its fixed size, or for variable-width text its
        terminator when the field reads it. */
    int leastBytes (const XGenericFieldDescription& field)
    {
        const auto extent = extentOf (field, nullptr, 0);
        return extent.variable ? (field.READ_TERM ? 1 : 0) : extent.consumed;
    }

    /** Whether the bytes that came of a fixed-size field can still begin it: a validated
        binary or fixed-width text field's are its defined value, zero-padded. Numbers are
        compared once whole. */
    bool beginsFixedField (const XGenericFieldDescription& field, const unsigned char* at, int count)
    {
        const int type = field.FIELD_D_TYPE;

        if (! field.definedValueFlag || ! field.VALIDATE || ! (type == X_FIELD_BINARY || (isText (type) && field.fixedWidth)))
            return true;

        const auto definedSize = (int) field.definedValue.getSize();
        const auto* defined = static_cast<const unsigned char*> (field.definedValue.getData());

        for (int i = 0; i < count; ++i)
            if (at[i] != (i < definedSize ? defined[i] : 0))
                return false;

        return true;
    }

    const char* const words[3][2] = { { "TRUE", "FALSE" }, { "YES", "NO" }, { "ON", "OFF" } };

    /** The key attribute type a received field of this type is stored into; 0 for none. */
    int keyAttributeType (int type) noexcept
    {
        switch (type)
        {
            case X_FIELD_BINARY:               return X_BINARY;
            case X_FIELD_UINT8:
            case X_FIELD_ASCII_HEX_BYTE:
            case X_FIELD_MV_BYTE:              return X_UINT8;
            case X_FIELD_UINT16:               return X_UINT16;
            case X_FIELD_UINT32:               return X_UINT32;
            case X_FIELD_UINT64:               return X_UINT64;
            case X_FIELD_INT8:                 return X_INT8;
            case X_FIELD_INT16:                return X_INT16;
            case X_FIELD_INT32:
            case X_FIELD_BOOL_TRUE_FALSE:
            case X_FIELD_BOOL_YES_NO:
            case X_FIELD_BOOL_ON_OFF:
            case X_FIELD_ASCII_INT32:
            case X_FIELD_MV_INT:
            case X_FIELD_MV_DEVICE_ID:         return X_INT32;
            case X_FIELD_INT64:                return X_INT64;
            case X_FIELD_DOUBLE:
            case X_FIELD_ASCII_DOUBLE:         return X_DOUBLE;
            case X_FIELD_FLOAT:                return X_FLOAT;
            case X_FIELD_ASCII:
            case X_FIELD_QUOTED_ASCII:
            case X_FIELD_DOUBLE_QUOTED_ASCII:  return X_STRING;
            default:                           return 0;
        }
    }

    int attributeSize (int attributeType) noexcept
    {
        switch (attributeType)
        {
            case X_UINT8: case X_INT8:                 return 1;
            case X_UINT16: case X_INT16:               return 2;
            case X_UINT32: case X_INT32: case X_FLOAT: return 4;
            case X_UINT64: case X_INT64: case X_DOUBLE: return 8;
            default:                                   return 0;
        }
    }

    template <typename T>
    T readHost (const unsigned char* data) noexcept
    {
        T value;
        std::memcpy (&value, data, sizeof (T));
        return value;
    }

    /** Wire bytes (big-endian unless littleEndian) to host order, n = 1, 2, 4 or 8. */
    void wireToHost (const unsigned char* wire, unsigned char* host, int n, bool littleEndian) noexcept
    {
        juce::uint64 value = 0;

        for (int i = 0; i < n; ++i)
            value |= (juce::uint64) wire[littleEndian ? i : n - 1 - i] << (8 * i);

        switch (n)
        {
            case 1: host[0] = (unsigned char) value; break;
            case 2: { const auto v = (juce::uint16) value; std::memcpy (host, &v, 2); break; }
            case 4: { const auto v = (juce::uint32) value; std::memcpy (host, &v, 4); break; }
            default: std::memcpy (host, &value, 8); break;
        }
    }

    juce::uint64 hostBits (const unsigned char* host, int n) noexcept
    {
        switch (n)
        {
            case 1: return host[0];
            case 2: return readHost<juce::uint16> (host);
            case 4: return readHost<juce::uint32> (host);
            default: return readHost<juce::uint64> (host);
        }
    }

    juce::var integerVar (juce::int64 value)
    {
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            return juce::var ((int) value);

        return juce::var (value);
    }

    /** Whether a format text from a file holds exactly one conversion of the allowed letters
        (flags, width and precision allowed, no length modifier, no other %) within 32
        characters: only then is it handed to snprintf. */
    bool isSafeFormat (const juce::String& format, const char* letters)
    {
        if (format.length() > 32)
            return false;

        const auto text = format.toStdString();
        int conversions = 0;

        for (size_t i = 0; i < text.size(); ++i)
        {
            if (text[i] != '%')
                continue;

            if (++conversions > 1)
                return false;

            size_t j = i + 1;
            while (j < text.size() && std::strchr ("-+ #0", text[j]) != nullptr) ++j;
            while (j < text.size() && std::isdigit ((unsigned char) text[j])) ++j;

            if (j < text.size() && text[j] == '.')
            {
                ++j;
                while (j < text.size() && std::isdigit ((unsigned char) text[j])) ++j;
            }

            if (j >= text.size() || std::strchr (letters, text[j]) == nullptr || text[j] == 0)
                return false;

            i = j;
        }

        return conversions == 1;
    }

    struct Writer
    {
        unsigned char* buffer;
        int capacity;
        int& position;
        bool fits = true;

        void put (const void* bytes, int n)
        {
            if (n <= 0)
                return;

            if (! fits || position + n > capacity)
            {
                fits = false;
                return;
            }

            if (bytes != nullptr)
                std::memcpy (buffer + position, bytes, (size_t) n);
            else
                std::memset (buffer + position, 0, (size_t) n);

            position += n;
        }

        void putByte (unsigned char b) { put (&b, 1); }
        void putText (const juce::String& text) { put (text.toRawUTF8(), (int) text.getNumBytesAsUTF8()); }

        /** The bytes cut or zero-padded to exactly width. */
        void putPadded (const unsigned char* bytes, int length, int width)
        {
            const int taken = juce::jmin (juce::jmax (0, length), width);
            put (bytes, taken);
            put (nullptr, width - taken);
        }
    };
}

/** One accumulator of each kind, the current kind and the checksum field met last. */
struct XGenericMessage::Checksum
{
    juce::uint32 sum = 0;
    juce::uint16 crc = 0;
    juce::uint8 xorValue = 0;
    int kind = CS_TYPE_SUM;
    int position = -1;
    int width = 0;
    bool littleEndian = false;

    void feed (const unsigned char* bytes, int n, int type)
    {
        kind = type;

        for (int i = 0; i < n; ++i)
        {
            const auto b = bytes[i];

            if (type == CS_TYPE_SUM || type == CS_TYPE_SUM_PRINTABLE)
                sum += b;
            else if (type == CS_TYPE_CRC16)
            {
                crc ^= b;

                for (int bit = 0; bit < 8; ++bit)
                    crc = (crc & 1) != 0 ? (juce::uint16) ((crc >> 1) ^ 0xA001) : (juce::uint16) (crc >> 1);
            }
            else if (type == CS_TYPE_XOR)
                xorValue ^= b;
        }
    }

    /** The checksum bytes the current kind gives for the recorded field; count says how many
        of them count (the printable sum and the XOR fill only the first byte). */
    void result (unsigned char* out, int& count) const
    {
        std::memset (out, 0, (size_t) width);
        count = width;

        if (kind == CS_TYPE_SUM || kind == CS_TYPE_CRC16)
        {
            juce::uint64 value = sum;

            if (kind == CS_TYPE_CRC16)
                value = littleEndian ? (juce::uint16) ((crc >> 8) | (crc << 8)) : crc;

            for (int i = width; --i >= 0;)
            {
                out[i] = (unsigned char) value;
                value >>= 8;
            }
        }
        else if (kind == CS_TYPE_SUM_PRINTABLE || kind == CS_TYPE_XOR)
        {
            if (width > 0)
                out[0] = kind == CS_TYPE_XOR ? xorValue : (unsigned char) ((sum & 0xFF) % 96 + 0x20);

            count = juce::jmin (width, 1);
        }
    }
};

XGenericMessage::XGenericMessage (const XGenericMessageDescription* messageDescription)
    : description (messageDescription)
{
    const auto count = description != nullptr ? (size_t) description->fields.size() : 0;
    valueOffsets.assign (count, -1);
    valueLengths.assign (count, 0);
    wireLengths.assign (count, 0);
}

XGenericMessage::~XGenericMessage() = default;

int XGenericMessage::xheldSize (int type) noexcept
{
    switch (type)
    {
        case X_FIELD_UINT8: case X_FIELD_INT8: case X_FIELD_ASCII_HEX_BYTE: case X_FIELD_MV_BYTE: case X_FIELD_MV_DEVICE_ID:
            return 1;
        case X_FIELD_UINT16: case X_FIELD_INT16:
            return 2;
        case X_FIELD_UINT32: case X_FIELD_INT32: case X_FIELD_FLOAT: case X_FIELD_BOOL_TRUE_FALSE: case X_FIELD_BOOL_YES_NO:
        case X_FIELD_BOOL_ON_OFF: case X_FIELD_ASCII_INT32: case X_FIELD_MV_INT:
            return 4;
        case X_FIELD_UINT64: case X_FIELD_INT64: case X_FIELD_DOUBLE: case X_FIELD_ASCII_DOUBLE:
            return 8;
        default:
            return 0;
    }
}

void XGenericMessage::xlogTooLong (const char* operation) const
{
    XLogger::Xlog (XLOG_ERROR, juce::String ("XGenericMessage::") + operation + ": Message \"" + XLogger::XoutsideText (description->NAME)
                                   + "\" (ID " + juce::String (description->ID) + ") exceeds " + juce::String (C_bufferSize) + " bytes. Aborted!");
}

void XGenericMessage::xforgetHeldValues()
{
    valueLength = 0;
    std::fill (valueOffsets.begin(), valueOffsets.end(), -1);
    std::fill (valueLengths.begin(), valueLengths.end(), 0u);
}

bool XGenericMessage::xstoreHeld (int index, const unsigned char* bytes, unsigned int length)
{
    valueOffsets[(size_t) index] = -1;
    valueLengths[(size_t) index] = 0;

    if (length == 0)
        return true;

    if ((int) length > C_bufferSize - valueLength)
        return false;

    std::memcpy (valueBuffer + valueLength, bytes, length);
    valueOffsets[(size_t) index] = valueLength;
    valueLengths[(size_t) index] = length;
    valueLength += (int) length;
    return true;
}

//==============================================================================
bool XGenericMessage::xloadDataValue (const XDSPGenericParameterID* parameter, int type, const XGenericStringToValueTable* table,
                                      unsigned char* destination, unsigned int& length, const juce::var& value)
{
    using namespace XGenericMessageDetail;
    const auto i = (juce::int64) value;
    const int decimals = parameter != nullptr ? parameter->DSP_DECIMAL : 0;
    const double scaled = XNumberScales::XdecimalOf (i, decimals);

    const auto put = [&] (const auto number)
    {
        std::memcpy (destination, &number, sizeof (number));
        length = (unsigned int) sizeof (number);
    };

    switch (type)
    {
        case X_FIELD_UINT8: case X_FIELD_INT8: case X_FIELD_ASCII_HEX_BYTE: case X_FIELD_MV_BYTE:
            put ((juce::uint8) i); break;
        case X_FIELD_MV_DEVICE_ID:
            put ((juce::uint8) ((juce::uint64) i - 1u)); break; // the low byte, also for the lowest value
        case X_FIELD_UINT16: case X_FIELD_INT16:
            put ((juce::uint16) i); break;
        case X_FIELD_UINT32: case X_FIELD_INT32: case X_FIELD_BOOL_TRUE_FALSE: case X_FIELD_BOOL_YES_NO: case X_FIELD_BOOL_ON_OFF:
        case X_FIELD_ASCII_INT32: case X_FIELD_MV_INT:
            put ((juce::int32) i); break;
        case X_FIELD_UINT64: case X_FIELD_INT64:
            put ((juce::int64) i); break;
        case X_FIELD_DOUBLE: case X_FIELD_ASCII_DOUBLE:
            put (scaled); break;
        case X_FIELD_FLOAT:
            put ((float) scaled); break;

        case X_FIELD_ASCII: case X_FIELD_QUOTED_ASCII: case X_FIELD_DOUBLE_QUOTED_ASCII:
        {
            juce::String text;

            if (table != nullptr)
                text = table->valueToText.contains ((int) i) ? table->valueToText[(int) i] : juce::String();
            else if (value.isString())
                text = value.toString();
            else
                text = XUtility::XformatDoubleValue (scaled);

            // A text that does not fit is refused whole: a cut one would reach the device as
            // another value.
            if (text.getNumBytesAsUTF8() > (size_t) C_bufferSize)
                return false;

            length = (unsigned int) text.getNumBytesAsUTF8();
            std::memcpy (destination, text.toRawUTF8(), length);
            break;
        }

        case X_FIELD_CHECKSUM:
            length = 0; break;

        default:
            break;
    }

    return true;
}

void XGenericMessage::xreadDataValue (int type, int decimals, const XGenericStringToValueTable* table, const unsigned char* data,
                                      unsigned int length, juce::var& result)
{
    using namespace XGenericMessageDetail;

    if (data == nullptr)
        return;

    const int size = xheldSize (type);

    if (size > 0 && length < (unsigned int) size)
        return;

    switch (type)
    {
        case X_FIELD_UINT8: case X_FIELD_ASCII_HEX_BYTE: case X_FIELD_MV_BYTE: result = (int) data[0]; break;
        case X_FIELD_INT8:                    result = (int) (juce::int8) data[0]; break;
        case X_FIELD_MV_DEVICE_ID:            result = (int) data[0] + 1; break;
        case X_FIELD_UINT16:                  result = (int) readHost<juce::uint16> (data); break;
        case X_FIELD_INT16:                   result = (int) readHost<juce::int16> (data); break;
        case X_FIELD_UINT32: case X_FIELD_INT32: case X_FIELD_BOOL_TRUE_FALSE: case X_FIELD_BOOL_YES_NO: case X_FIELD_BOOL_ON_OFF:
        case X_FIELD_ASCII_INT32: case X_FIELD_MV_INT:
            result = (int) readHost<juce::int32> (data); break;
        case X_FIELD_UINT64: case X_FIELD_INT64: result = readHost<juce::int64> (data); break;
        // The number as the decimal it reads as, only the digits beyond the decimals cut: 0.29 at
        // two decimals is 29 (in binary 0.29 x 100 is 28.999999999999996).
        case X_FIELD_DOUBLE: case X_FIELD_ASCII_DOUBLE: result = integerVar (XNumberScales::Xtruncated (readHost<double> (data), decimals)); break;
        case X_FIELD_FLOAT:                   result = integerVar (XNumberScales::Xtruncated (readHost<float> (data), decimals)); break;

        case X_FIELD_ASCII: case X_FIELD_QUOTED_ASCII: case X_FIELD_DOUBLE_QUOTED_ASCII:
        {
            const auto text = XUtility::XdecodeUTF8 (data, length);

            if (table == nullptr)
                result = text;
            else
            {
                const auto hash = XGenericStringToValueTable::XtextHash (text);
                result = text.isNotEmpty() && table->textHashToValue.contains (hash) ? table->textHashToValue[hash] : 0;
            }
            break;
        }

        default:
            break;
    }
}

//==============================================================================
bool XGenericMessage::XloadMessageParamID (XDSPGenericParameterID* parameter, juce::Array<juce::var*>* proxyValues, juce::var& value,
                                           juce::var& dynamicUdpPort, int& sequenceNumber)
{
    if (description == nullptr || parameter == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericMessage::XloadMessageParamID: Null messsage description");
        return false;
    }

    valueLength = 0;
    int p = 0;
    unsigned char held[C_bufferSize];

    const auto copyAttribute = [&] (const XGenericAttributeList& list, int index, int type, unsigned int& n)
    {
        if (index >= list.XgetCount())
            return true;

        const auto* bytes = list.XgetValue (index);
        const auto available = list.XgetValueLength (index);

        if (type == X_FIELD_BINARY || XGenericMessageDetail::isText (type))
        {
            if (available > (unsigned int) C_bufferSize)
                return false;

            n = available;
            std::memcpy (held, bytes, n);
        }
        else if (type == X_FIELD_MV_DEVICE_ID)
        {
            held[0] = available > 0 ? (unsigned char) (bytes[0] - 1) : (unsigned char) 0xFF;
            n = 1;
        }
        else if (const int size = xheldSize (type); size > 0)
        {
            // A shorter attribute is zero-extended: nothing past its bytes is read.
            std::memset (held, 0, (size_t) size);
            std::memcpy (held, bytes, juce::jmin ((unsigned int) size, available));
            n = (unsigned int) size;
        }

        return true;
    };

    for (int index = 0; index < description->fields.size(); ++index)
    {
        const auto* field = description->fields[index];
        valueOffsets[(size_t) index] = -1;
        valueLengths[(size_t) index] = 0;

        if (field == nullptr)
            continue;

        unsigned int n = 0;
        bool fits = true;
        const auto* table = field->stringLookupTable;

        if (proxyValues != nullptr && field->IS_PROXY && p < proxyValues->size() && (*proxyValues)[p] != nullptr)
        {
            fits = xloadDataValue (parameter, field->FIELD_D_TYPE, table, held, n, *(*proxyValues)[p]);
            ++p;
        }

        if (field->IS_KEY && field->PARAM_NUM >= 0)
        {
            n = 0;
            fits = copyAttribute (parameter->keyAttributes, field->PARAM_NUM, field->FIELD_D_TYPE, n);
        }
        else if (field->IS_DEVICE_KEY && field->PARAM_NUM >= 0)
        {
            n = 0;
            fits = copyAttribute (parameter->deviceAttributes, field->PARAM_NUM, field->FIELD_D_TYPE, n);
        }
        else if (field->IS_VALUE)
        {
            n = 0;
            fits = xloadDataValue (parameter, field->FIELD_D_TYPE, table, held, n, value);
        }
        else if (field->IS_DYNAMIC_UDP_PORT)
        {
            n = 0;
            fits = xloadDataValue (parameter, field->FIELD_D_TYPE, table, held, n, dynamicUdpPort);
        }
        else if (field->IS_SEQUENCE_NUMBER)
        {
            n = 0;
            fits = xloadDataValue (parameter, field->FIELD_D_TYPE, table, held, n, juce::var (sequenceNumber));
            ++sequenceNumber;
        }

        // A value longer than the buffer fails the message: a cut one would be sent as another.
        if (! fits || ! xstoreHeld (index, held, n))
        {
            xlogTooLong ("XloadMessageParamID");
            return false;
        }
    }

    return true;
}

//==============================================================================
bool XGenericMessage::xwriteField (int index, const XGenericFieldDescription& field, int& position, Checksum& checksum)
{
    using namespace XGenericMessageDetail;
    const int type = field.FIELD_D_TYPE;
    const int size = xheldSize (type);
    const bool anySize = type == X_FIELD_BINARY || isText (type);
    const int start = position;
    Writer out { wireBuffer, C_bufferSize, position };

    // The source: the defined value, else the held value, when of the type's size.
    const unsigned char* source = nullptr;
    int sourceLength = 0;
    const auto definedSize = (int) field.definedValue.getSize();
    const auto heldSize = (int) valueLengths[(size_t) index];

    if (field.definedValueFlag && (anySize ? definedSize > 0 : definedSize == size))
    {
        source = static_cast<const unsigned char*> (field.definedValue.getData());
        sourceLength = definedSize;
    }
    else if (valueOffsets[(size_t) index] >= 0 && (anySize ? heldSize > 0 : heldSize == size))
    {
        source = valueBuffer + valueOffsets[(size_t) index];
        sourceLength = heldSize;
    }

    const auto sourceBits = [&]() -> juce::uint64 { return source != nullptr && size > 0 ? hostBits (source, size) : 0; };
    const auto sourceInt = [&]() -> juce::int64
    {
        switch (size)
        {
            case 1: return (juce::int64) (juce::uint8) sourceBits();
            case 2: return (juce::int64) (juce::int16) sourceBits();
            case 4: return (juce::int64) (juce::int32) sourceBits();
            default: return (juce::int64) sourceBits();
        }
    };

    const auto putNumber = [&]
    {
        const auto bits = sourceBits();

        for (int i = 0; i < size; ++i)
            out.putByte ((unsigned char) (bits >> (8 * (field.BYTE_ORDER_LE ? i : size - 1 - i))));
    };

    const auto formatted = [&] (const char* letters, auto number, const juce::String& plain)
    {
        if (field.fixedWidth && field.STR_FORMAT.isNotEmpty())
        {
            if (isSafeFormat (field.STR_FORMAT, letters))
            {
                char text[128];
                XCLocale::Xprint (text, sizeof (text), field.STR_FORMAT.toRawUTF8(), number);
                return juce::String (text);
            }

            if (! formatRefusedLogged)
            {
                formatRefusedLogged = true;
                XLogger::Xlog (XLOG_ERROR, "XGenericMessage::XgenerateMessageBuffer: Refused STR_FORMAT \"" + XLogger::XoutsideText (field.STR_FORMAT)
                                               + "\" of message \"" + XLogger::XoutsideText (description->NAME) + "\". Number text sent.");
            }
        }

        return plain;
    };

    switch (type)
    {
        case X_FIELD_BINARY:
            out.putPadded (source, sourceLength, juce::jmax (0, field.WIDTH));
            break;

        case X_FIELD_UINT8: case X_FIELD_INT8: case X_FIELD_UINT16: case X_FIELD_INT16: case X_FIELD_UINT32: case X_FIELD_INT32:
        case X_FIELD_UINT64: case X_FIELD_INT64: case X_FIELD_DOUBLE: case X_FIELD_FLOAT:
            putNumber();
            break;

        case X_FIELD_BOOL_TRUE_FALSE: case X_FIELD_BOOL_YES_NO: case X_FIELD_BOOL_ON_OFF:
            out.putText (words[type - X_FIELD_BOOL_TRUE_FALSE][source != nullptr && sourceInt() != 0 ? 0 : 1]);
            break;

        case X_FIELD_ASCII: case X_FIELD_QUOTED_ASCII: case X_FIELD_DOUBLE_QUOTED_ASCII:
        {
            const unsigned char quote = type == X_FIELD_QUOTED_ASCII ? 0x27 : 0x22;
            const bool quoted = type != X_FIELD_ASCII;

            if (field.fixedWidth)
            {
                if (quoted && field.WIDTH >= 2)
                {
                    out.putByte (quote);
                    out.putPadded (source, sourceLength, field.WIDTH - 2);
                    out.putByte (quote);
                }
                else
                    out.putPadded (source, sourceLength, field.WIDTH);
            }
            else
            {
                if (quoted) out.putByte (quote);
                out.put (source, source != nullptr ? sourceLength : 0);
                if (quoted) out.putByte (quote);
                if (field.WRITE_TERM) out.putByte (field.TERM_BYTE);
            }
            break;
        }

        case X_FIELD_ASCII_HEX_BYTE:
        {
            char text[4];
            std::snprintf (text, sizeof (text), "%02x", (unsigned int) (juce::uint8) sourceBits());
            out.put (text, 2);
            break;
        }

        case X_FIELD_ASCII_DOUBLE:
        {
            const double number = source != nullptr ? readHost<double> (source) : 0.0;
            out.putText (formatted ("feEgG", number, XUtility::XformatDoubleValue (number)));
            break;
        }

        case X_FIELD_ASCII_INT32:
        {
            const auto number = (int) sourceInt();
            out.putText (formatted ("di", number, juce::String (number)));
            break;
        }

        case X_FIELD_MV_INT:
        {
            const auto v = (juce::int32) sourceInt();
            out.putByte (0x12);
            out.putByte ((unsigned char) ((v / 9216) % 96 + 0x20));
            out.putByte ((unsigned char) ((v / 96) % 96 + 0x20));
            out.putByte ((unsigned char) (v % 96 + 0x20));
            break;
        }

        case X_FIELD_MV_BYTE: case X_FIELD_MV_DEVICE_ID:
            out.putByte ((unsigned char) (sourceBits() + 0x20));
            break;

        case X_FIELD_CHECKSUM:
            checksum.kind = field.CS_TYPE;
            checksum.position = position;
            checksum.width = juce::jmax (0, field.WIDTH);
            checksum.littleEndian = field.BYTE_ORDER_LE;
            out.put (nullptr, checksum.width);
            break;

        default:
            break;
    }

    if (! out.fits)
        return false;

    wireLengths[(size_t) index] = position - start;

    if (field.CS_REQ && type != X_FIELD_CHECKSUM)
        checksum.feed (wireBuffer + start, position - start, field.CS_TYPE);

    return true;
}

const unsigned char* XGenericMessage::XgenerateMessageBuffer (unsigned int& length)
{
    length = 0;

    if (description == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericMessage::XgenerateMessageBuffer: Null messsage description");
        return nullptr;
    }

    wireLength = 0;
    Checksum checksum;
    int position = 0;

    for (int index = 0; index < description->fields.size(); ++index)
    {
        if (const auto* field = description->fields[index])
        {
            if (! xwriteField (index, *field, position, checksum))
            {
                xlogTooLong ("XgenerateMessageBuffer");
                return nullptr;
            }
        }
    }

    if (checksum.position >= 0)
    {
        unsigned char bytes[C_bufferSize];
        int count = 0;
        checksum.result (bytes, count);
        std::memcpy (wireBuffer + checksum.position, bytes, (size_t) checksum.width);
    }

    wireLength = position;
    length = (unsigned int) wireLength;
    return wireBuffer;
}

//==============================================================================
int XGenericMessage::xreadField (int index, const XGenericFieldDescription& field, const unsigned char* data, int offset, int length,
                                 Checksum& checksum, bool& match)
{
    using namespace XGenericMessageDetail;
    const int type = field.FIELD_D_TYPE;
    const int remaining = length - offset;
    const unsigned char* at = data + offset;
    const auto extent = extentOf (field, at, remaining);
    const int consumed = extent.consumed;
    const int textLength = extent.textLength;
    unsigned char held[C_bufferSize];
    unsigned int heldLength = 0;

    if (consumed > remaining)
        return C_needsMore;

    if (consumed > C_bufferSize)
        return C_tooLong;

    // The held value decoded from the bytes.
    if (type == X_FIELD_BINARY || isText (type))
    {
        heldLength = (unsigned int) (type == X_FIELD_BINARY ? consumed : textLength);
        std::memcpy (held, at, heldLength);
    }
    else if (isBinaryNumber (type))
    {
        wireToHost (at, held, consumed, field.BYTE_ORDER_LE && consumed > 1);
        heldLength = (unsigned int) consumed;
    }
    else if (type >= X_FIELD_BOOL_TRUE_FALSE && type <= X_FIELD_BOOL_ON_OFF)
    {
        const auto text = XUtility::XdecodeUTF8 (at, (size_t) textLength);
        const juce::int32 flag = text.equalsIgnoreCase (words[type - X_FIELD_BOOL_TRUE_FALSE][0]) ? 1 : 0;
        std::memcpy (held, &flag, 4);
        heldLength = 4;
    }
    else if (type == X_FIELD_ASCII_HEX_BYTE)
    {
        unsigned int number = 0;

        for (int i = 0; i < textLength; ++i)
        {
            const int digit = juce::CharacterFunctions::getHexDigitValue (at[i]);

            if (digit >= 0)
                number = (number << 4) | (unsigned int) digit;
        }

        held[0] = (unsigned char) number;
        heldLength = 1;
    }
    else if (type == X_FIELD_ASCII_DOUBLE)
    {
        const double number = XUtility::XatofText (XUtility::XdecodeUTF8 (at, (size_t) textLength));
        std::memcpy (held, &number, 8);
        heldLength = 8;
    }
    else if (type == X_FIELD_ASCII_INT32)
    {
        const juce::int32 number = XUtility::XatoiText (XUtility::XdecodeUTF8 (at, (size_t) textLength));
        std::memcpy (held, &number, 4);
        heldLength = 4;
    }
    else if (type == X_FIELD_MV_INT)
    {
        const juce::int32 number = (juce::int32) at[1] * 9216 + (juce::int32) at[2] * 96 + (juce::int32) at[3] - 298016;
        std::memcpy (held, &number, 4);
        heldLength = 4;
    }
    else if (type == X_FIELD_MV_BYTE || type == X_FIELD_MV_DEVICE_ID)
    {
        held[0] = (unsigned char) (at[0] - 0x20);
        heldLength = 1;
    }

    // A defined value stands for the received one (zero-padded to the received extent).
    const auto definedSize = (int) field.definedValue.getSize();
    const auto* defined = static_cast<const unsigned char*> (field.definedValue.getData());

    if (field.definedValueFlag && heldLength > 0)
    {
        unsigned char decoded[C_bufferSize];
        std::memcpy (decoded, held, heldLength);

        if (type == X_FIELD_BINARY || isText (type))
        {
            std::memset (held, 0, heldLength);
            std::memcpy (held, defined, (size_t) juce::jmin ((int) heldLength, definedSize));
        }
        else if (definedSize == (int) heldLength)
            std::memcpy (held, defined, heldLength);

        if (field.VALIDATE)
        {
            if (type == X_FIELD_BINARY || (isText (type) && field.fixedWidth))
                match = std::memcmp (at, held, heldLength) == 0;
            else if (isText (type))
                match = (int) heldLength <= definedSize && std::memcmp (decoded, defined, heldLength) == 0;
            else if (type == X_FIELD_MV_BYTE || type == X_FIELD_MV_DEVICE_ID)
                match = definedSize == 1 && at[0] == (unsigned char) (defined[0] + 0x20);
            else if (definedSize != (int) heldLength)
                match = false;
            else if (type == X_FIELD_DOUBLE || type == X_FIELD_ASCII_DOUBLE)
                match = readHost<double> (decoded) == readHost<double> (defined);
            else if (type == X_FIELD_FLOAT)
                match = readHost<float> (decoded) == readHost<float> (defined);
            else
                match = std::memcmp (decoded, defined, heldLength) == 0;
        }
    }

    if (type == X_FIELD_CHECKSUM)
    {
        checksum.kind = field.CS_TYPE;
        checksum.position = offset;
        checksum.width = consumed;
        checksum.littleEndian = field.BYTE_ORDER_LE;
    }
    else if (field.CS_REQ)
        checksum.feed (at, consumed, field.CS_TYPE);

    if (! xstoreHeld (index, held, heldLength))
        return C_tooLong;

    wireLengths[(size_t) index] = consumed;
    return consumed;
}

bool XGenericMessage::XinterpretMessageBuffer (const void* data, int length)
{
    if (description == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericMessage::XinterpretMessageBuffer: Null messsage description");
        return false;
    }

    xforgetHeldValues();

    if (description->fields.isEmpty() || length < 1 || data == nullptr)
        return true;

    const auto* bytes = static_cast<const unsigned char*> (data);
    bool match = true;
    int consumed = 0;
    Checksum checksum;

    for (int index = 0; index < description->fields.size() && consumed < length && match; ++index)
    {
        const auto* field = description->fields[index];

        if (field == nullptr)
            continue;

        const int taken = xreadField (index, *field, bytes, consumed, length, checksum, match);

        if (taken == C_tooLong)
            xlogTooLong ("XinterpretMessageBuffer");

        // A field that needs more bytes than remain ends the match.
        if (taken < 0)
            return false;

        consumed += taken;
    }

    if (checksum.position >= 0 && match)
    {
        unsigned char expected[C_bufferSize];
        int count = 0;
        checksum.result (expected, count);

        for (int i = count; --i >= 0;)
            if (bytes[checksum.position + i] != expected[i])
                return false;
    }

    return match;
}

int XGenericMessage::XbytesStillWanted (const void* data, int length)
{
    using namespace XGenericMessageDetail;

    if (description == nullptr || length < 0 || (data == nullptr && length > 0))
        return 0;

    xforgetHeldValues();

    static const unsigned char none = 0;
    const auto& fields = description->fields;
    const auto* bytes = data != nullptr ? static_cast<const unsigned char*> (data) : &none;
    const auto bytesAfter = [&fields] (int index)
    {
        int least = 0;

        for (int later = index + 1; later < fields.size(); ++later)
            if (fields[later] != nullptr)
                least += leastBytes (*fields[later]);

        return least;
    };

    bool match = true;
    int offset = 0;
    Checksum checksum;

    for (int index = 0; index < fields.size(); ++index)
    {
        const auto* field = fields[index];

        if (field == nullptr)
            continue;

        const int remaining = length - offset;
        const auto extent = extentOf (*field, bytes + offset, remaining);

        if (extent.variable && ! extent.terminated)
        {
            // Without a terminator of its own and with nothing after it, the text ends with
            // the message.
            const int after = bytesAfter (index);

            if (! field->READ_TERM && after == 0)
                return 0;

            // What came of the text must still begin it: within what the codec holds, and a
            // prefix of a validated defined value.
            if (remaining > C_bufferSize)
                return 0;

            if (remaining > 0 && isText (field->FIELD_D_TYPE)
                && (xreadField (index, *field, bytes, offset, length, checksum, match) < 0 || ! match))
                return 0;

            // A terminator left to the next field is among the bytes that field takes.
            return field->READ_TERM ? 1 + after : juce::jmax (1, after);
        }

        if (extent.consumed > C_bufferSize)
            return 0;

        if (extent.consumed > remaining)
            return beginsFixedField (*field, bytes + offset, remaining) ? extent.consumed - remaining + bytesAfter (index) : 0;

        const int taken = xreadField (index, *field, bytes, offset, length, checksum, match);

        if (taken < 0 || ! match)
            return 0;

        offset += taken;
    }

    return 0;
}

//==============================================================================
bool XGenericMessage::XreadMessageProxyParam (const XGenericProxyParamDescription* proxy, XDSPGenericParameterID* parameter, juce::var& value)
{
    if (description == nullptr || proxy == nullptr || parameter == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XGenericMessage::XreadMessageProxyParam: Null messsage description");
        return false;
    }

    const int fieldCount = description->fields.size();

    for (int k = 0; k < proxy->KEY_FIELDS.size(); ++k)
    {
        const int f = proxy->KEY_FIELDS[k];

        if (f >= fieldCount)
            continue;

        const unsigned char* bytes = nullptr;
        unsigned int length = 0;
        int type = X_FIELD_UNKNOW_TYPE;

        if (f >= 0)
        {
            if (valueOffsets[(size_t) f] >= 0)
            {
                bytes = valueBuffer + valueOffsets[(size_t) f];
                length = valueLengths[(size_t) f];
            }

            if (const auto* field = description->fields[f])
                type = field->FIELD_D_TYPE;
        }
        else
        {
            for (int j = 0; j < proxy->XgetCount(); ++j)
            {
                if (proxy->keyNumbers[j] == k && proxy->values[j].getSize() > 0)
                {
                    bytes = static_cast<const unsigned char*> (proxy->values.getReference (j).getData());
                    length = (unsigned int) proxy->values[j].getSize();
                    type = proxy->dataTypes[j];
                    break;
                }
            }
        }

        if (bytes != nullptr && length > 0)
            XreplaceParamIDKeyAttribute (parameter, type, (unsigned int) k, bytes, length);
    }

    const int v = proxy->VALUE_FIELD;

    if (v >= 0 && v < fieldCount && description->fields[v] != nullptr && valueOffsets[(size_t) v] >= 0 && valueLengths[(size_t) v] > 0)
    {
        const auto& field = *description->fields[v];
        xreadDataValue (field.FIELD_D_TYPE, field.VALUE_NUM_DEC, field.stringLookupTable, valueBuffer + valueOffsets[(size_t) v],
                        valueLengths[(size_t) v], value);
    }

    if (proxy->VALUE_BIT_MASK != 0)
        value = ((int) value & (int) proxy->VALUE_BIT_MASK) >> (int) proxy->VALUE_BIT_SHIFT;

    return true;
}

void XGenericMessage::XreplaceParamIDKeyAttribute (XDSPGenericParameterID* parameter, int type, unsigned int attributeIndex,
                                                   const unsigned char* data, unsigned int length)
{
    using namespace XGenericMessageDetail;

    if (parameter == nullptr || data == nullptr)
        return;

    if (type == X_FIELD_BINARY)
    {
        parameter->XreplaceKeyAttr (attributeIndex, data, length);
        return;
    }

    if (isText (type))
    {
        parameter->XreplaceKeyAttr (attributeIndex, XUtility::XdecodeUTF8 (data, length));
        return;
    }

    auto& keys = parameter->keyAttributes;
    const int attributeType = keyAttributeType (type);

    if (attributeType == 0 || (int) attributeIndex >= keys.XgetCount() || keys.XgetType ((int) attributeIndex) != attributeType)
        return;

    if (type == X_FIELD_MV_DEVICE_ID)
    {
        const juce::int32 number = (juce::int32) data[0] + 1;
        keys.XreplaceAttribute (attributeIndex, attributeType, &number, 4);
        return;
    }

    const int size = attributeSize (attributeType);

    if (size > 0 && length >= (unsigned int) size)
        keys.XreplaceAttribute (attributeIndex, attributeType, data, (juce::uint32) size);
}

//==============================================================================
void XGenericMessage::XprocessMVMessage (XDSPGenericParameterID* parameter, const unsigned char* data, unsigned int length,
                                         const std::function<void (juce::var&)>& notify)
{
    if (parameter == nullptr || data == nullptr || length < 4 || data[0] != 0x01)
        return;

    juce::var current;
    auto& keys = parameter->keyAttributes;

    for (unsigned int offset = 3; offset < length;)
    {
        const int tag = data[offset];
        const unsigned int payload = tag >= 3 && tag <= 7 ? (unsigned int) tag + 1
                                   : tag >= 8 && tag <= 12 ? 1u
                                   : tag >= 16 && tag <= 24 ? (unsigned int) tag - 15
                                   : 0u;

        if (tag == 2)
            return;

        // An item that would run past the data ends the message.
        if (payload > length - offset - 1)
            return;

        const auto* item = data + offset + 1;

        if (tag >= 3 && tag <= 7)
        {
            parameter->XreplaceKeyAttr (0, item, payload);
        }
        else if (tag >= 9 && tag <= 12)
        {
            static constexpr int attributeOfTag[] = { 3, 4, 1, 2 };
            const int index = attributeOfTag[tag - 9];
            const unsigned char byte = (unsigned char) (item[0] - 0x20);

            if (index < keys.XgetCount() && keys.XgetType (index) == X_UINT8)
                keys.XreplaceAttribute ((juce::uint32) index, X_UINT8, &byte, 1);
        }
        else if (tag >= 16 && tag <= 24)
        {
            juce::uint32 number = 0;

            for (unsigned int k = 0; k < payload; ++k)
                number = number * 96u + (juce::uint32) (item[k] - 0x20);

            current = (int) number;
        }
        else if (tag == 31)
        {
            parameter->XregenerateProxyKey();
            notify (current);
        }

        offset += 1 + payload;
    }
}
