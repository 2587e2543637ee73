#include "model/dsp/XControlSchematicContainer.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

const juce::String XControlSchematicContainer::C_allowedXMLNode[1] = { "COMPONENT" };
const juce::String XControlSchematicContainer::C_maxIOBufferTag (" MAX_IO_BUF=\"");

XControlSchematicContainer::XControlSchematicContainer()
{
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
    growsOnPaste = true;
}

bool XControlSchematicContainer::XallowComponentPaste (unsigned int pasteTargetMask)
{
    return (pasteTargetMask & 256u) != 0;
}

bool XControlSchematicContainer::XloadXML (juce::XmlElement* element)
{
    loading = true;
    bool ok = XloadXMLAttribute (element) && XloadContainerXML (element);
    loading = false;
    return ok;
}

bool XControlSchematicContainer::XloadXMLAttribute (juce::XmlElement* element)
{
    XDocumentContainer::XloadXMLAttribute (element);
    maxIOBuffer = XXMLUtility::XreadInt (element, "MAX_IO_BUF");
    installedDriverIDs.clear();

    const auto drivers = XXMLUtility::XreadText (element, "INSTALLED_DRIVERS");

    if (drivers.isNotEmpty())
    {
        // Every delimiter ends one token, so neighbouring delimiters give empty tokens (0).
        juce::String token;

        for (auto p = drivers.getCharPointer();; )
        {
            const auto c = p.getAndAdvance();

            if (c == 0 || c == ' ' || c == '\n' || c == '\r' || c == '\t')
            {
                installedDriverIDs.add ((juce::uint32) XUtility::XatoiText (token));
                token = {};

                if (c == 0)
                    break;
            }
            else
            {
                token += juce::String::charToString (c);
            }
        }
    }

    return true;
}

bool XControlSchematicContainer::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return XXMLUtility::XappendText (stream, "\n<CTL_SCHEMATIC")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</CTL_SCHEMATIC>");
}

bool XControlSchematicContainer::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XDocumentContainer::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    if (! XXMLUtility::XappendTagValue (stream, C_maxIOBufferTag, juce::String (maxIOBuffer)))
        return false;

    if (installedDriverIDs.isEmpty())
        return true;

    juce::StringArray ids;

    for (auto id : installedDriverIDs)
        ids.add (juce::String (id));

    return XXMLUtility::XappendTagValue (stream, " INSTALLED_DRIVERS=\"", ids.joinIntoString (" "));
}
