/*
 * Reads, writes and copies the description of a protocol message: its fields, the proxies attached
 * to fields and the processing proxies with their hard-coded keys. A message loads its FIELD
 * children first and its PROCESS_PROXY children second, then rebuilds the list of proxy fields,
 * which points into the fields it holds. A field's defined value is kept both as text and as
 * bytes; the bytes are derived from the text and the field's data type, so the type has to be
 * known first. Writing runs through chains that stop at the first failed write.
 */
#include "definitions/XGenericMessageDescription.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

namespace XGenericMessageDescriptionDetail
{
    // Types whose value is taken as plain characters. The other ASCII types are left out, since
    // their values are numbers.
    bool isTextType (int type) noexcept
    {
        return type == X_FIELD_ASCII || type == X_FIELD_QUOTED_ASCII || type == X_FIELD_DOUBLE_QUOTED_ASCII;
    }

    juce::String hexForm (const void* data, size_t size)
    {
        return XUtility::XformatHexStringData (data, (unsigned int) size);
    }

    // Copies the value as it lies in memory, in the machine's own byte order; BYTE_ORDER_LE plays
    // no part here.
    template <typename Value>
    juce::MemoryBlock bytesOf (Value value)
    {
        return juce::MemoryBlock (&value, sizeof (value));
    }

    /** The bytes of a list of hexadecimal tokens (XUtility::XsplitTokens; each token gives the
        low 8 bits of its hexadecimal digits, an empty token the byte 0). */
    juce::MemoryBlock bytesOfHexTokens (const juce::String& text)
    {
        juce::MemoryBlock bytes;

        for (auto& token : XUtility::XsplitTokens (text))
        {
            // Digits above the low byte are dropped: "1FF" gives FF.
            const auto byte = (juce::uint8) (token.getHexValue32() & 0xff);
            bytes.append (&byte, 1);
        }

        return bytes;
    }
}

//==============================================================================
void XGenericHardcodedEntries::XloadXML (const juce::XmlElement* element, bool textWidthFromAttribute)
{
    using namespace XGenericMessageDescriptionDetail;

    if (element == nullptr)
        return;

    // An entry goes to the same index of four parallel lists, so it is added to all of them or to
    // none.
    for (auto* child : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (child, "HARDCODE_PARAM_ID"))
            continue;

        const auto key = XXMLUtility::XreadInt (child, "PARAM_KEY_NUM", -1);
        // The -1 stands for a width not known yet; it is then taken from the value itself.
        auto width = textWidthFromAttribute ? XXMLUtility::XreadInt (child, "VALUE_WIDTH", -1) : -1;
        const auto type = XXMLUtility::XreadInt (child, "FIELD_D_TYPE", X_FIELD_UNKNOW_TYPE);
        const auto text = XXMLUtility::XreadText (child, "HARDCODED_VALUE");

        if (text.isEmpty())
            continue;

        juce::MemoryBlock value;

        if (isTextType (type))
        {
            const auto utf8 = text.toRawUTF8();
            const auto length = (int) text.getNumBytesAsUTF8();

            // Counted in UTF-8 bytes, not in characters, to match the copy below.
            if (! textWidthFromAttribute)
                width = length;

            // A shorter text is padded with zero bytes; nothing is read beyond it.
            if (width > 0)
            {
                // The block starts zeroed, and the copy takes the smaller of the two lengths. "AB"
                // with width 4 gives 41 42 00 00, with width 1 just 41.
                value.setSize ((size_t) width, true);
                value.copyFrom (utf8, 0, (size_t) juce::jmin (width, length));
            }
        }
        else
        {
            value = bytesOfHexTokens (text);
            // For binary values the number of tokens decides and replaces a width read from the
            // attribute: "01 0A" has width 2.
            width = (int) value.getSize();
        }

        // Drops an entry without a key number (-1) or without bytes before any list has grown.
        if (key < 0 || width <= 0 || value.getSize() == 0)
            continue;

        keyNumbers.add (key);
        values.add (value);
        widths.add (width);
        dataTypes.add (type);
    }
}

bool XGenericHardcodedEntries::XupdateXML (juce::OutputStream* stream) const
{
    using namespace XGenericMessageDescriptionDetail;

    for (int i = 0; i < keyNumbers.size(); ++i)
    {
        const auto& value = values.getReference (i);
        // Holds the reads below within the stored bytes, even if the width says more.
        const auto width = juce::jmin (widths[i], (int) value.getSize());
        juce::String text;

        if (width > 0)
        {
            if (isTextType (dataTypes[i]))
            {
                // Stops at the first zero byte, so that padding is not written as text. The full
                // width still goes out in VALUE_WIDTH.
                for (int b = 0; b < width && value[b] != 0; ++b)
                    text += juce::String::charToString ((juce::juce_wchar) (juce::uint8) value[b]);

                text = XXMLUtility::XconvertTextForXML (text);
            }
            else
            {
                text = hexForm (value.getData(), (size_t) width);
            }
        }

        if (! (XXMLUtility::XappendText (stream, "\n<HARDCODE_PARAM_ID")
               && XXMLUtility::XappendAttribute (stream, "PARAM_KEY_NUM", juce::String (keyNumbers[i]))
               && XXMLUtility::XappendAttribute (stream, "FIELD_D_TYPE", juce::String (dataTypes[i]))
               && XXMLUtility::XappendAttribute (stream, "HARDCODED_VALUE", text)
               && XXMLUtility::XappendAttribute (stream, "VALUE_WIDTH", juce::String (widths[i]))
               && XXMLUtility::XappendText (stream, "></HARDCODE_PARAM_ID>")))
            return false;
    }

    return true;
}

//==============================================================================
void XGenericProxyParamDescription::XloadXML (const juce::XmlElement* element)
{
    using namespace XGenericMessageDescriptionDetail;

    if (element == nullptr)
        return;

    // A missing ID becomes 255 through the cast. Within a message the value is replaced afterwards
    // by the proxy's position.
    ID = (juce::uint8) XXMLUtility::XreadInt (element, "ID", -1);
    KEY_FIELDS.clear();
    const auto keyFields = XXMLUtility::XreadText (element, "KEY_FIELDS");

    // The check keeps an empty attribute from adding a key field.
    if (keyFields.isNotEmpty())
        for (auto& piece : XUtility::XsplitTokens (keyFields))
            KEY_FIELDS.add (XUtility::XatoiText (piece));

    VALUE_FIELD = XXMLUtility::XreadInt (element, "VALUE_FIELD", -1);
    CREATE_PROXY_IF_NEEDED = XXMLUtility::XreadFlag (element, "CREATE_PROXY_IF_NEEDED");
    // The mask is read as hexadecimal, the shift below as decimal: "10" means 16 here and 10
    // there.
    VALUE_BIT_MASK = (juce::uint8) (XXMLUtility::XreadText (element, "VALUE_BIT_MASK").getHexValue32() & 0xff);
    VALUE_BIT_SHIFT = (juce::uint8) XXMLUtility::XreadInt (element, "VALUE_BIT_SHIFT");
    // With false the width of a text entry comes from the text, and its VALUE_WIDTH attribute is
    // not consulted.
    XGenericHardcodedEntries::XloadXML (element, false);
}

bool XGenericProxyParamDescription::XupdateXML (juce::OutputStream* stream) const
{
    using namespace XGenericMessageDescriptionDetail;
    juce::StringArray keys;

    for (auto k : KEY_FIELDS)
        keys.add (juce::String (k));

    // A condition before "||" is true when there is nothing to write, so the attribute is skipped
    // and the chain goes on. A mask or shift of 0 and a false flag are left out this way.
    if (! (XXMLUtility::XappendText (stream, "\n<PROCESS_PROXY")
           && XXMLUtility::XappendAttribute (stream, "ID", juce::String ((unsigned int) ID))
           && XXMLUtility::XappendAttribute (stream, "KEY_FIELDS", keys.joinIntoString (" "))
           && XXMLUtility::XappendAttribute (stream, "VALUE_FIELD", juce::String (VALUE_FIELD))
           && (VALUE_BIT_MASK == 0 || XXMLUtility::XappendAttribute (stream, "VALUE_BIT_MASK", hexForm (&VALUE_BIT_MASK, 1)))
           && (VALUE_BIT_SHIFT == 0 || XXMLUtility::XappendAttribute (stream, "VALUE_BIT_SHIFT", juce::String ((unsigned int) VALUE_BIT_SHIFT)))
           && (! CREATE_PROXY_IF_NEEDED || XXMLUtility::XappendAttribute (stream, "CREATE_PROXY_IF_NEEDED", XXMLUtility::C_strue))
           && XXMLUtility::XappendText (stream, ">")))
        return false;

    // The line break is written only after entries, so a proxy without any closes directly behind
    // its opening tag.
    if (XgetCount() > 0 && ! (XGenericHardcodedEntries::XupdateXML (stream) && XXMLUtility::XappendText (stream, "\n")))
        return false;

    return XXMLUtility::XappendText (stream, "</PROCESS_PROXY>");
}

//==============================================================================
void XGenericFieldDescription::XsetupDataValue (const juce::String& text)
{
    using namespace XGenericMessageDescriptionDetail;
    // Works from FIELD_D_TYPE, which must be set before the call. The old bytes go first, because
    // a type without a case below adds none.
    definedValue.reset();
    const auto integer = XUtility::XatoiText (text);

    switch (FIELD_D_TYPE)
    {
        case X_FIELD_BINARY:
            // One byte for each token: "01 FF" gives two bytes.
            definedValue = bytesOfHexTokens (text);
            break;

        // Signed and unsigned types of one width share a case because the stored bits are the
        // same: -1 gives FF either way. Larger numbers lose their high bits, so 300 gives 2C.
        case X_FIELD_UINT8:
        case X_FIELD_INT8:
        case X_FIELD_ASCII_HEX_BYTE:      definedValue = bytesOf ((juce::uint8) integer); break;
        case X_FIELD_UINT16:
        case X_FIELD_INT16:               definedValue = bytesOf ((juce::uint16) integer); break;
        case X_FIELD_UINT32:
        case X_FIELD_INT32:
        case X_FIELD_ASCII_INT32:         definedValue = bytesOf ((juce::int32) integer); break;
        // Parsed again from the text, since the integer read above cannot hold 64 bits.
        case X_FIELD_UINT64:
        case X_FIELD_INT64:               definedValue = bytesOf ((juce::int64) XUtility::XatollText (text)); break;
        case X_FIELD_DOUBLE:
        case X_FIELD_ASCII_DOUBLE:        definedValue = bytesOf (XUtility::XatofText (text)); break;
        case X_FIELD_FLOAT:               definedValue = bytesOf ((float) XUtility::XatofText (text)); break;
        // The three boolean types are stored as four-byte 1 or 0. Only the positive word gives 1,
        // in upper or lower case; other text gives 0.
        case X_FIELD_BOOL_TRUE_FALSE:     definedValue = bytesOf ((juce::int32) (text.equalsIgnoreCase ("TRUE") ? 1 : 0)); break;
        case X_FIELD_BOOL_YES_NO:         definedValue = bytesOf ((juce::int32) (text.equalsIgnoreCase ("YES") ? 1 : 0)); break;
        case X_FIELD_BOOL_ON_OFF:         definedValue = bytesOf ((juce::int32) (text.equalsIgnoreCase ("ON") ? 1 : 0)); break;

        case X_FIELD_ASCII:
        case X_FIELD_QUOTED_ASCII:
        case X_FIELD_DOUBLE_QUOTED_ASCII:
            // The bytes are stored without a terminating zero, and the quoted types get no quotes
            // here.
            definedValue.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
            break;

        default:
            break;
    }

    // Flag and text follow the bytes: if none came out, the text is cleared too, and XupdateXML
    // then writes no DEFINED_V.
    definedValueFlag = definedValue.getSize() > 0;
    DEFINED_V = definedValueFlag ? text : juce::String();
}

// Tests a range, so it depends on the numeric order of the type codes. A code placed between
// X_FIELD_ASCII and X_FIELD_ASCII_INT32 would count as text here.
bool XGenericFieldDescription::XisVariableWidthText() const noexcept
{
    return ! fixedWidth && FIELD_D_TYPE >= X_FIELD_ASCII && FIELD_D_TYPE <= X_FIELD_ASCII_INT32;
}

void XGenericFieldDescription::XloadXML (const juce::XmlElement* element)
{
    using namespace XGenericMessageDescriptionDetail;

    if (element == nullptr)
        return;

    ID = (juce::uint8) XXMLUtility::XreadInt (element, "ID");
    IS_KEY = XXMLUtility::XreadFlag (element, "IS_KEY");
    IS_DEVICE_KEY = XXMLUtility::XreadFlag (element, "IS_DEVICE_KEY");
    IS_VALUE = XXMLUtility::XreadFlag (element, "IS_VALUE");
    IS_PROXY = XXMLUtility::XreadFlag (element, "IS_PROXY");
    IS_DYNAMIC_UDP_PORT = XXMLUtility::XreadFlag (element, "IS_DYNAMIC_UDP_PORT");
    IS_SEQUENCE_NUMBER = XXMLUtility::XreadFlag (element, "IS_SEQUENCE_NUMBER");
    PARAM_NUM = (juce::int8) XXMLUtility::XreadInt (element, "PARAM_NUM", -1);
    WIDTH = XXMLUtility::XreadInt (element, "WIDTH", -1);
    BYTE_ORDER_LE = XXMLUtility::XreadFlag (element, "BYTE_ORDER_LE");
    // Both a missing width (-1) and a width of 0 make the field variable.
    fixedWidth = WIDTH > 0;

    WRITE_TERM = XXMLUtility::XreadFlag (element, "WRITE_TERM");
    READ_TERM = XXMLUtility::XreadFlag (element, "READ_TERM");
    // The terminator is given in hexadecimal, so "0D" is the byte 13.
    TERM_BYTE = (juce::uint8) (XXMLUtility::XreadText (element, "TERM_BYTE").getHexValue32() & 0xff);
    STR_FORMAT = XXMLUtility::XreadText (element, "STR_FORMAT");
    FIELD_D_TYPE = XXMLUtility::XreadInt (element, "FIELD_D_TYPE", X_FIELD_UNKNOW_TYPE);
    VALUE_NUM_DEC = XXMLUtility::XreadInt (element, "VALUE_NUM_DEC");
    CS_TYPE = XXMLUtility::XreadInt (element, "CS_TYPE");
    CS_REQ = XXMLUtility::XreadFlag (element, "CS_REQ");
    VALIDATE = XXMLUtility::XreadFlag (element, "VALIDATE");
    STRING_LOOKUP_TABLE = XXMLUtility::XreadInt (element, "STRING_LOOKUP_TABLE", -1);

    const auto defined = XXMLUtility::XreadText (element, "DEFINED_V");
    // Cleared even when the element defines no value, so that nothing stays from an earlier load.
    definedValue.reset();
    definedValueFlag = false;
    DEFINED_V = {};

    // Comes after FIELD_D_TYPE has been read, since the same text gives different bytes: "12" is
    // one byte, 0C, as uint8 but 31 32 as ASCII.
    if (defined.isNotEmpty())
        XsetupDataValue (defined);

    fieldProxy.reset();

    // A FIELD_PROXY child is ignored unless the flag is set. The flag may also stand without a
    // child, so fieldProxy can be null while IS_PROXY is true.
    if (IS_PROXY)
    {
        if (auto* proxy = XXMLUtility::XfindFirstChild (element, "FIELD_PROXY"))
        {
            fieldProxy = std::make_unique<XGenericProxyFieldDescription>();
            fieldProxy->XloadXML (proxy, true);
        }
    }
}

bool XGenericFieldDescription::XupdateXML (juce::OutputStream* stream) const
{
    using namespace XGenericMessageDescriptionDetail;
    // An unset flag counts as success, since it needs no attribute; that lets the flags join the
    // chain below.
    const auto flag = [stream] (bool set, const char* name) { return ! set || XXMLUtility::XappendAttribute (stream, name, XXMLUtility::C_strue); };

    // Terminator settings go with every variable-width field of a word or text type and the
    // checksum kind with every field that takes part in the checksum, so that a written
    // description reads back with what the message codec uses.
    const bool terminated = ! fixedWidth && FIELD_D_TYPE >= X_FIELD_BOOL_TRUE_FALSE && FIELD_D_TYPE <= X_FIELD_ASCII_INT32;

    // Attributes go out in chain order, and those left out are mostly at the value a load gives
    // when they are missing. A width of -1 is dropped, for instance, but 0 is written. PARAM_NUM
    // needs a key flag as well as a number of at least 0, and TERM_BYTE is written for a
    // terminated field even when it is 0.
    const bool written = XXMLUtility::XappendText (stream, "\n<FIELD")
        && XXMLUtility::XappendAttribute (stream, "ID", juce::String ((unsigned int) ID))
        && flag (IS_KEY, "IS_KEY") && flag (IS_DEVICE_KEY, "IS_DEVICE_KEY") && flag (IS_VALUE, "IS_VALUE")
        && flag (IS_PROXY, "IS_PROXY") && flag (IS_DYNAMIC_UDP_PORT, "IS_DYNAMIC_UDP_PORT")
        && flag (IS_SEQUENCE_NUMBER, "IS_SEQUENCE_NUMBER")
        && (! ((IS_KEY || IS_DEVICE_KEY) && PARAM_NUM >= 0) || XXMLUtility::XappendAttribute (stream, "PARAM_NUM", juce::String ((int) PARAM_NUM)))
        && (WIDTH == -1 || XXMLUtility::XappendAttribute (stream, "WIDTH", juce::String (WIDTH)))
        && flag (BYTE_ORDER_LE, "BYTE_ORDER_LE")
        && flag (terminated && WRITE_TERM, "WRITE_TERM")
        && flag (terminated && READ_TERM, "READ_TERM")
        && (! terminated || XXMLUtility::XappendAttribute (stream, "TERM_BYTE", hexForm (&TERM_BYTE, 1)))
        && (STR_FORMAT.isEmpty() || XXMLUtility::XappendEscapedAttribute (stream, "STR_FORMAT", STR_FORMAT))
        && XXMLUtility::XappendAttribute (stream, "FIELD_D_TYPE", juce::String (FIELD_D_TYPE))
        && flag (CS_REQ, "CS_REQ")
        && (! (FIELD_D_TYPE == X_FIELD_CHECKSUM || (CS_REQ && CS_TYPE != 0)) || XXMLUtility::XappendAttribute (stream, "CS_TYPE", juce::String (CS_TYPE)))
        && (VALUE_NUM_DEC == 0 || XXMLUtility::XappendAttribute (stream, "VALUE_NUM_DEC", juce::String (VALUE_NUM_DEC)))
        && flag (VALIDATE, "VALIDATE")
        && (STRING_LOOKUP_TABLE < 0 || XXMLUtility::XappendAttribute (stream, "STRING_LOOKUP_TABLE", juce::String (STRING_LOOKUP_TABLE)))
        && (DEFINED_V.isEmpty() || XXMLUtility::XappendEscapedAttribute (stream, "DEFINED_V", DEFINED_V))
        && XXMLUtility::XappendText (stream, ">");

    if (! written)
        return false;

    // Both parts are tested because the flag alone does not promise a proxy object.
    if (IS_PROXY && fieldProxy != nullptr
        && ! (XXMLUtility::XappendText (stream, "\n<FIELD_PROXY>") && fieldProxy->XupdateXML (stream) && XXMLUtility::XappendText (stream, "\n</FIELD_PROXY>")))
        return false;

    return XXMLUtility::XappendText (stream, "</FIELD>");
}

// Gives this field its own copy of the other's settings. The members are listed one by one, so a
// new member has to be added here or copies will lack it.
void XGenericFieldDescription::XcopyFrom (const XGenericFieldDescription& other)
{
    ID = other.ID;
    IS_KEY = other.IS_KEY;
    IS_DEVICE_KEY = other.IS_DEVICE_KEY;
    IS_VALUE = other.IS_VALUE;
    IS_PROXY = other.IS_PROXY;
    IS_DYNAMIC_UDP_PORT = other.IS_DYNAMIC_UDP_PORT;
    IS_SEQUENCE_NUMBER = other.IS_SEQUENCE_NUMBER;
    PARAM_NUM = other.PARAM_NUM;
    fixedWidth = other.fixedWidth;
    WIDTH = other.WIDTH;
    BYTE_ORDER_LE = other.BYTE_ORDER_LE;
    WRITE_TERM = other.WRITE_TERM;
    READ_TERM = other.READ_TERM;
    TERM_BYTE = other.TERM_BYTE;
    STR_FORMAT = other.STR_FORMAT;
    FIELD_D_TYPE = other.FIELD_D_TYPE;
    VALUE_NUM_DEC = other.VALUE_NUM_DEC;
    CS_REQ = other.CS_REQ;
    CS_TYPE = other.CS_TYPE;
    VALIDATE = other.VALIDATE;
    STRING_LOOKUP_TABLE = other.STRING_LOOKUP_TABLE;
    // The table's number is copied but not the pointer, so the copy starts without a linked table.
    stringLookupTable = nullptr;
    fieldProxy.reset();

    // The proxy is duplicated, not shared, so changing one field's proxy leaves the other's as it
    // was.
    if (other.fieldProxy != nullptr)
        fieldProxy = std::make_unique<XGenericProxyFieldDescription> (*other.fieldProxy);

    definedValue.reset();
    definedValueFlag = false;
    DEFINED_V = {};

    // The bytes are built anew from the text, which works because FIELD_D_TYPE was copied further
    // up.
    if (other.DEFINED_V.isNotEmpty())
        XsetupDataValue (other.DEFINED_V);
}

//==============================================================================
XGenericFieldDescription* XGenericMessageDescription::xcreateField()
{
    return fields.add (new XGenericFieldDescription());
}

XGenericProxyParamDescription* XGenericMessageDescription::xcreateProcessingProxy()
{
    return processingProxies.add (new XGenericProxyParamDescription());
}

// Rebuilds the list from scratch in field order. It holds pointers to entries of fields, so it has
// to run again after fields are added or removed or an IS_PROXY flag changes.
void XGenericMessageDescription::xregenerateDynamicProxyFieldList()
{
    dynamicProxyFields.clear();

    for (auto* field : fields)
        if (field != nullptr && field->IS_PROXY)
            dynamicProxyFields.add (field);
}

void XGenericMessageDescription::xcleanup()
{
    // Emptied before the fields, so that it never points to fields already removed.
    dynamicProxyFields.clear();
    fields.clear();
    processingProxies.clear();
}

void XGenericMessageDescription::XloadXML (const juce::XmlElement* element)
{
    using namespace XGenericMessageDescriptionDetail;

    if (element == nullptr)
        return;

    ID = XXMLUtility::XreadInt (element, "ID");
    NAME = XXMLUtility::XreadText (element, "NAME");
    DESC = XXMLUtility::XreadText (element, "DESC");
    LOOKUP_TABLE = XXMLUtility::XreadInt (element, "LOOKUP_TABLE", -1);
    IN_OUT = XXMLUtility::XreadInt (element, "IN_OUT");

    for (auto* child : element->getChildIterator())
        if (XXMLUtility::XtagIs (child, "FIELD"))
            xcreateField()->XloadXML (child);

    // A processing proxy is numbered by its place among all children of the message.
    int position = 0;

    for (auto* child : element->getChildIterator())
    {
        if (XXMLUtility::XtagIs (child, "PROCESS_PROXY"))
        {
            auto* proxy = xcreateProcessingProxy();
            proxy->XloadXML (child);
            // Set after loading, because the proxy's XloadXML stores the ID attribute in the same
            // member. Behind two FIELD children the first proxy gets 2. The cast keeps the low 8
            // bits, so position 256 would give 0.
            proxy->ID = (juce::uint8) position;
        }

        ++position;
    }

    // Has to wait until the fields are loaded, since it reads their IS_PROXY flags.
    xregenerateDynamicProxyFieldList();
}

bool XGenericMessageDescription::XupdateXML (juce::OutputStream* stream) const
{
    using namespace XGenericMessageDescriptionDetail;

    if (! (XXMLUtility::XappendText (stream, "\n<MSG")
           && XXMLUtility::XappendAttribute (stream, "ID", juce::String (ID))
           && XXMLUtility::XappendEscapedAttribute (stream, "NAME", NAME)
           && XXMLUtility::XappendEscapedAttribute (stream, "DESC", DESC)
           && (LOOKUP_TABLE < 0 || XXMLUtility::XappendAttribute (stream, "LOOKUP_TABLE", juce::String (LOOKUP_TABLE)))
           && XXMLUtility::XappendAttribute (stream, "IN_OUT", juce::String (IN_OUT))
           && XXMLUtility::XappendText (stream, ">")))
        return false;

    // Fields are written first and proxies after them, whatever order the children had when they
    // were read.
    for (auto* field : fields)
        if (field != nullptr && ! field->XupdateXML (stream))
            return false;

    for (auto* proxy : processingProxies)
        if (proxy != nullptr && ! proxy->XupdateXML (stream))
            return false;

    return XXMLUtility::XappendText (stream, "\n</MSG>");
}

// Builds an independent message whose fields and proxies are new objects; the caller owns the
// result.
std::unique_ptr<XGenericMessageDescription> XGenericMessageDescription::XcreateCopy() const
{
    auto copy = std::make_unique<XGenericMessageDescription>();
    copy->ID = ID;
    copy->NAME = NAME;
    copy->DESC = DESC;
    copy->LOOKUP_TABLE = LOOKUP_TABLE;
    copy->IN_OUT = IN_OUT;

    for (auto* field : fields)
        copy->xcreateField()->XcopyFrom (*field);

    // Plain assignment takes the proxy's ID along, so the copy keeps the numbers given at loading.
    for (auto* proxy : processingProxies)
        *copy->xcreateProcessingProxy() = *proxy;

    // The list is rebuilt rather than copied, because its pointers must lead to the copy's own
    // fields and not to those of this message.
    copy->xregenerateDynamicProxyFieldList();
    return copy;
}
