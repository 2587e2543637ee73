/*
 * Loads and saves where an editor window stood, its size and its zoom. Loading takes the values
 * from the XML element's attributes; saving wraps the base class's output in an EDIT_ATTR element
 * and appends the same attributes after the base ones. Values that carry no information, such as a
 * zero position, are left out.
 */
#include "model/core/XEditingAttributes.h"

#include "services/XCLocale.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// Each tag holds the leading space and the opening quote, so the value follows directly; the names
// must match those read in XloadXMLAttribute.
const juce::String XComponentEditingAttributes::C_editorXTag (" X=\"");
const juce::String XComponentEditingAttributes::C_editorXYTag (" Y=\"");
const juce::String XComponentEditingAttributes::C_editorWidthTag (" WIDTH=\"");
const juce::String XComponentEditingAttributes::C_editorHeightTag (" HEIGHT=\"");
const juce::String XComponentEditingAttributes::C_editorScaleTag (" SCALE=\"");

bool XComponentEditingAttributes::XloadXMLAttribute (juce::XmlElement* element)
{
    x = XXMLUtility::XreadInt (element, "X");
    y = XXMLUtility::XreadInt (element, "Y");
    width = XXMLUtility::XreadInt (element, "WIDTH");
    height = XXMLUtility::XreadInt (element, "HEIGHT");
    // A null element or a missing SCALE gives 1.0, which matches the writer leaving out a scale of
    // 1.0.
    scale = (element != nullptr && element->hasAttribute ("SCALE")) ? XUtility::XatofText (element->getStringAttribute ("SCALE")) : 1.0;
    return true;
}

bool XComponentEditingAttributes::XupdateXML (juce::FileOutputStream* stream, bool, bool touchPanelForm, bool panelFileForm)
{
    return XXMLUtility::XappendText (stream, "\n<EDIT_ATTR")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</EDIT_ATTR>");
}

bool XComponentEditingAttributes::XupdateXMLAttribute (juce::FileOutputStream* stream, bool, bool)
{
    if (! XBaseObject::XupdateXMLAttribute (stream, false, false))
        return false;

    // A window may stand left of or above the main screen, so any non-zero position is kept.
    if (x != 0 && ! XXMLUtility::XappendTagValue (stream, C_editorXTag, x))               return false;
    if (y != 0 && ! XXMLUtility::XappendTagValue (stream, C_editorXYTag, y))              return false;
    if (width > 0 && ! XXMLUtility::XappendTagValue (stream, C_editorWidthTag, width))    return false;
    if (height > 0 && ! XXMLUtility::XappendTagValue (stream, C_editorHeightTag, height)) return false;

    // "%g" keeps up to six significant digits: 0.75 is stored as 0.75.
    if (scale < 1.0)
    {
        char text[32];
        XCLocale::Xprint (text, sizeof (text), "%g", scale);

        if (! XXMLUtility::XappendTagValue (stream, C_editorScaleTag, text))
            return false;
    }

    return true;
}
