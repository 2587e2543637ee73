#include "definitions/XGenericParameterIDDescription.h"

#include "ids/XGenericParameterID.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

int XGenericParameterIDDescription::XloadXML (const juce::XmlElement* element)
{
    if (element == nullptr)
        return ID;

    ID = XXMLUtility::XreadInt (element, "ID", ID);
    PARAM_ID_D_TYPE = XXMLUtility::XreadInt (element, "PARAM_ID_D_TYPE", PARAM_ID_D_TYPE);

    if (element->hasAttribute ("NAME"))
        NAME = element->getStringAttribute ("NAME");

    if (element->hasAttribute ("DEFAULT"))
        DEFAULT = element->getStringAttribute ("DEFAULT");

    return ID;
}

bool XGenericParameterIDDescription::XupdateXML (juce::OutputStream* stream, const juce::String& elementName) const
{
    return XXMLUtility::XappendText (stream, XXMLUtility::C_snewline + XXMLUtility::C_slt + elementName)
        && XXMLUtility::XappendAttribute (stream, "ID", juce::String (ID))
        && XXMLUtility::XappendAttribute (stream, "PARAM_ID_D_TYPE", juce::String (PARAM_ID_D_TYPE))
        && XXMLUtility::XappendEscapedAttribute (stream, "NAME", NAME)
        && XXMLUtility::XappendEscapedAttribute (stream, "DEFAULT", DEFAULT)
        && XXMLUtility::XappendText (stream, "></" + elementName + ">");
}

void XGenericParameterIDDescription::XappendDeviceAttribute (XDeviceGenericParameterID& target) const
{
    XappendAttribute (target.deviceAttributes);
}

void XGenericParameterIDDescription::XappendAttribute (XGenericAttributeList& target) const
{
    const auto i = XUtility::XatoiText (DEFAULT);

    switch (PARAM_ID_D_TYPE)
    {
        case X_BINARY:
        {
            if (DEFAULT.isEmpty())
            {
                const unsigned char zero = 0;
                target.XaddAttribute (X_BINARY, &zero, 1);
                break;
            }

            // Empty tokens are no bytes here, so a text of separators only adds nothing.
            juce::MemoryBlock bytes;

            for (auto& token : XUtility::XsplitTokens (DEFAULT))
            {
                if (token.isEmpty())
                    continue;

                const auto byte = (juce::uint8) (token.getHexValue32() & 0xff);
                bytes.append (&byte, 1);
            }

            if (bytes.getSize() > 0)
                target.XaddAttribute (X_BINARY, bytes.getData(), (juce::uint32) bytes.getSize());

            break;
        }

        case X_UINT8:   target.XaddValue ((unsigned char) i); break;
        case X_UINT16:  target.XaddValue ((unsigned short) i); break;
        case X_UINT32:  target.XaddValue ((unsigned int) i); break;
        case X_UINT64:  target.XaddValue ((unsigned long long) XUtility::XatoullText (DEFAULT)); break;
        case X_INT8:    target.XaddValue ((signed char) i); break;
        case X_INT16:   target.XaddValue ((short) i); break;
        case X_INT32:   target.XaddValue ((int) i); break;
        case X_INT64:   target.XaddValue ((long long) XUtility::XatollText (DEFAULT)); break;
        case X_DOUBLE:  target.XaddValue (XUtility::XatofText (DEFAULT)); break;
        case X_BOOL:    target.XaddValue (i == 1); break;
        case X_STRING:  target.XaddValue (DEFAULT); break;
        case X_FLOAT:   target.XaddValue ((float) XUtility::XatofText (DEFAULT)); break;
        default:        break;
    }
}
