#pragma once

#include "ids/XGenericParameterID.h"

/** The text form of one typed generic attribute in the dialogs' editors, and the reading of an
    edited text back into it. An attribute is shown or written only when it exists at the index
    and has the type its description gives. */
namespace XGenericAttributeText
{
    /** Bytes as lower-case hex pairs joined by blanks, integers in decimal (unsigned types
        unsigned), doubles and floats in the framework's form, flags as 1 or 0, texts as they are;
        empty for a missing attribute, another type, or a type without a text form. */
    juce::String XshowAttribute (const XGenericAttributeList& attributes, int index, int type);

    /** Reads the text by the type and stores it: bytes from blank-separated hex tokens (non-hex
        characters skipped, each cut to one byte; no token changes nothing), integers from their
        leading decimal number cut to the width, doubles and floats from the text (0 when
        unreadable), flags true when not 0, texts whole. */
    void XapplyAttributeText (XGenericAttributeList& attributes, int index, int type, const juce::String& text);
}
