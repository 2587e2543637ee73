#pragma once

/** Kind of an XML document of the program, written as XML_TYPE in the common header.
    0 and 99 are only ever returned by the header probe. */
enum QueltoXMLType : int
{
    QUELTO_XML_TYPE_UNKNOWN = 0,
    QUELTO_XML_TYPE_DSP_SCHEMATIC = 1,
    QUELTO_XML_TYPE_CONTROL_IMAGE = 3,
    QUELTO_XML_TYPE_GENERAL = 4,
    QUELTO_XML_TYPE_MINI_PANEL = 6,
    QUELTO_XML_TYPE_LEGACY_SETTINGS = 7,
    QUELTO_XML_TYPE_MODULE_VALUES = 12,
    QUELTO_XML_TYPE_WALL_CONTROLLER = 13,
    QUELTO_XML_TYPE_LUA_DRIVER = 15,
    QUELTO_XML_TYPE_FOREIGN_APPLICATION = 99
};

/** Edition index into the edition table (0 to 11). */
enum QueltoOemID : int
{
    QUELTO_OEM_QUELTO = 0,
    QUELTO_OEM_1 = 1,
    QUELTO_OEM_2 = 2,
    QUELTO_OEM_3 = 3,
    QUELTO_OEM_4 = 4,
    QUELTO_OEM_5 = 5,
    QUELTO_OEM_6 = 6,
    QUELTO_OEM_QUELTO_CHINA = 7,
    QUELTO_OEM_FERLIN = 8,
    QUELTO_OEM_ZYB = 9,
    QUELTO_OEM_10 = 10,
    QUELTO_OEM_UNBRANDED = 11,
    QUELTO_OEM_COUNT = 12
};

/** How a parameter value is held in a juce::var and written as text. */
enum QueltoValueDataType : int
{
    QUELTO_VALUE_INTEGER = 0,
    QUELTO_VALUE_BOOLEAN = 1,
    QUELTO_VALUE_DOUBLE = 2,
    QUELTO_VALUE_STRING = 3,
    QUELTO_VALUE_BINARY = 4
};
