/*
 * Holds the label lists and code lists of the message field data types and looks up a label by its
 * code. A label and its code are tied by nothing but their equal index.
 */
#include "definitions/XGUIBuilderMessageField.h"

const juce::StringArray XGUIBuilderMessageField::C_valueDataTypeName {
    "Binary Data", "uint8", "uint16", "uint32", "uint64", "int8", "int16", "int32", "int64", "double", "float",
    "boolean (True/False)", "boolean (Yes/No)", "boolean (On/off)",
    "ASCII", "Quoted ASCII", "Double Quoted ASCII", "ASCII (Hex Byte)", "ASCII (Double)", "ASCII (int32)"
};

// Has to follow the order of the labels above, entry for entry: X_FIELD_UINT16 at index 2 belongs
// to "uint16". Inserting a type in one list alone shifts every later label.
const juce::Array<int> XGUIBuilderMessageField::C_valueDataTypeCode {
    X_FIELD_BINARY, X_FIELD_UINT8, X_FIELD_UINT16, X_FIELD_UINT32, X_FIELD_UINT64, X_FIELD_INT8, X_FIELD_INT16, X_FIELD_INT32,
    X_FIELD_INT64, X_FIELD_DOUBLE, X_FIELD_FLOAT, X_FIELD_BOOL_TRUE_FALSE, X_FIELD_BOOL_YES_NO, X_FIELD_BOOL_ON_OFF,
    X_FIELD_ASCII, X_FIELD_QUOTED_ASCII, X_FIELD_DOUBLE_QUOTED_ASCII, X_FIELD_ASCII_HEX_BYTE, X_FIELD_ASCII_DOUBLE, X_FIELD_ASCII_INT32
};

const juce::StringArray XGUIBuilderMessageField::C_checksumDataTypeName { "CheckSum" };
const juce::Array<int> XGUIBuilderMessageField::C_checksumDataTypeCode { X_FIELD_CHECKSUM };

const juce::StringArray XGUIBuilderMessageField::C_hardcodeDataTypeName { "Binary Data", "ASCII" };
const juce::Array<int> XGUIBuilderMessageField::C_hardcodeDataTypeCode { X_FIELD_BINARY, X_FIELD_ASCII };

juce::String XGUIBuilderMessageField::XgetDataTypeName (int code)
{
    // The hard-code lists need no search of their own, because both of their codes also stand in
    // the value list with the same labels.
    if (const int i = C_valueDataTypeCode.indexOf (code); i >= 0)
        return C_valueDataTypeName[i];

    if (const int i = C_checksumDataTypeCode.indexOf (code); i >= 0)
        return C_checksumDataTypeName[i];

    return {};
}
