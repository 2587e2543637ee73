#pragma once

#include "definitions/XGenericProtocolTypes.h"

#include <juce_core/juce_core.h>

class XGenericStringToValueTable;

/** Hard-coded key entries (HARDCODE_PARAM_ID children): four parallel lists, entry i of each
    belonging to hard-coded entry i. */
class XGenericHardcodedEntries
{
public:
    /** Reads the HARDCODE_PARAM_ID children. A field proxy takes a text value's width from
        VALUE_WIDTH; a processing proxy takes the whole text. */
    void XloadXML (const juce::XmlElement* element, bool textWidthFromAttribute);

    /** One HARDCODE_PARAM_ID element per entry, each on a line of its own. */
    bool XupdateXML (juce::OutputStream* stream) const;

    int XgetCount() const noexcept { return keyNumbers.size(); }

    juce::Array<int> keyNumbers;
    juce::Array<juce::MemoryBlock> values;
    juce::Array<int> widths;
    juce::Array<int> dataTypes;
};

/** How the other parameter of an IS_PROXY field is addressed (FIELD_PROXY). */
class XGenericProxyFieldDescription : public XGenericHardcodedEntries
{
};

/** How one received message yields a value for one parameter (PROCESS_PROXY). */
class XGenericProxyParamDescription : public XGenericHardcodedEntries
{
public:
    void XloadXML (const juce::XmlElement* element);
    bool XupdateXML (juce::OutputStream* stream) const;

    juce::uint8 ID = 0;
    juce::Array<int> KEY_FIELDS;
    int VALUE_FIELD = 0;
    bool CREATE_PROXY_IF_NEEDED = false;
    juce::uint8 VALUE_BIT_MASK = 0;
    juce::uint8 VALUE_BIT_SHIFT = 0;
};

/** One field of a message (FIELD). */
class XGenericFieldDescription
{
public:
    /** Replaces the defined value by the bytes the text gives under FIELD_D_TYPE; the flag and
        the DEFINED_V text follow (empty when the type carries no defined value). */
    void XsetupDataValue (const juce::String& text);

    void XloadXML (const juce::XmlElement* element);
    bool XupdateXML (juce::OutputStream* stream) const;

    /** Copies every member but the string table reference; the defined value is rebuilt. */
    void XcopyFrom (const XGenericFieldDescription& other);

    /** A field whose width is not fixed and whose type is one of the text types 30 to 35. */
    bool XisVariableWidthText() const noexcept;

    juce::uint8 ID = 0;
    bool IS_KEY = false;
    bool IS_DEVICE_KEY = false;
    bool IS_VALUE = false;
    bool definedValueFlag = false;
    bool IS_PROXY = false;
    bool IS_DYNAMIC_UDP_PORT = false;
    bool IS_SEQUENCE_NUMBER = false;
    juce::int8 PARAM_NUM = -1;
    bool fixedWidth = true;
    int WIDTH = 1;
    bool BYTE_ORDER_LE = false;
    bool WRITE_TERM = false;
    bool READ_TERM = false;
    juce::uint8 TERM_BYTE = 0;
    juce::String STR_FORMAT;
    int FIELD_D_TYPE = X_FIELD_UNKNOW_TYPE;
    int VALUE_NUM_DEC = 0;
    bool CS_REQ = false;
    int CS_TYPE = 0;
    bool VALIDATE = false;
    int STRING_LOOKUP_TABLE = -1;
    /** The protocol's table named by STRING_LOOKUP_TABLE; not owned. */
    XGenericStringToValueTable* stringLookupTable = nullptr;
    std::unique_ptr<XGenericProxyFieldDescription> fieldProxy;
    juce::String DEFINED_V;
    juce::MemoryBlock definedValue;
};

/** One message of a protocol (MSG): its fields in wire order and its processing proxies. */
class XGenericMessageDescription
{
public:
    XGenericMessageDescription() = default;
    ~XGenericMessageDescription() { xcleanup(); }

    /** Appends a new field with the values of a new field and returns it (owned here). */
    XGenericFieldDescription* xcreateField();

    /** Appends a new processing proxy and returns it (owned here). */
    XGenericProxyParamDescription* xcreateProcessingProxy();

    /** Rebuilds the list of IS_PROXY fields in field order. */
    void xregenerateDynamicProxyFieldList();

    /** Frees the fields and processing proxies; ID, texts, lookup table and direction stay. */
    void xcleanup();

    /** Reads ID, NAME, DESC, LOOKUP_TABLE, IN_OUT, then the fields, then the processing proxies. */
    void XloadXML (const juce::XmlElement* element);

    bool XupdateXML (juce::OutputStream* stream) const;

    /** A new message of the same content (the string table references stay empty). */
    std::unique_ptr<XGenericMessageDescription> XcreateCopy() const;

    juce::OwnedArray<XGenericFieldDescription> fields;
    juce::OwnedArray<XGenericProxyParamDescription> processingProxies;
    juce::Array<XGenericFieldDescription*> dynamicProxyFields;
    int ID = 0;
    juce::String NAME;
    juce::String DESC;
    int LOOKUP_TABLE = -1;
    int IN_OUT = 0;

    JUCE_DECLARE_NON_COPYABLE (XGenericMessageDescription)
};
