#pragma once

#include <juce_core/juce_core.h>

class XDeviceGenericParameterID;
class XGenericAttributeList;

/** One value that identifies a controllable value (KEY_PARAM_ID) or a device
    (DEVICE_PARAM_ID) of a protocol or Lua driver: a number, a data type (the codes of
    QueltoGenericParamIDDataType), a display name and a default text. */
class XGenericParameterIDDescription
{
public:
    /** Reads the four attributes; returns the ID read (-1 when absent). */
    int XloadXML (const juce::XmlElement* element);

    /** Writes the element under the given name on a line of its own; false at the first
        failed write. */
    bool XupdateXML (juce::OutputStream* stream, const juce::String& elementName) const;

    /** Parses the default text by the data type and appends one attribute of that type;
        types outside 1 to 13 (and a byte list of separators only) add nothing. */
    void XappendAttribute (XGenericAttributeList& target) const;

    /** The same into a device's attributes. */
    void XappendDeviceAttribute (XDeviceGenericParameterID& target) const;

    int ID = -1;
    int PARAM_ID_D_TYPE = 0;
    juce::String NAME;
    juce::String DEFAULT;
};
