/*
 * Loads and saves the graph settings of a DSP module as XML attributes, after the base class has
 * handled its own. Saving leaves out values equal to their defaults and loading puts the same
 * defaults back, so the two methods must agree on them.
 */
#include "model/dsp/XDSPComponentEditingAttributes.h"

#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// Each tag carries its leading space and opening quote, while loading uses the bare name; a
// renamed attribute must change in both places.
const juce::String XDSPComponentEditingAttributes::C_graphMaxTag (" GRAPH_MAX=\"");
// The minimum's attribute has always been spelled this way; files depend on it.
const juce::String XDSPComponentEditingAttributes::C_graphMinTag (" GARPH_MIN=\"");
const juce::String XDSPComponentEditingAttributes::C_graphShowMagTag (" GRAPH_SHOW_MAG=\"");
const juce::String XDSPComponentEditingAttributes::C_graphShowPhaseTag (" GRAPH_SHOW_PHASE=\"");

bool XDSPComponentEditingAttributes::XloadXMLAttribute (juce::XmlElement* element)
{
    XComponentEditingAttributes::XloadXMLAttribute (element);

    const auto readDouble = [element] (const char* name, double absent)
    {
        return (element != nullptr && element->hasAttribute (name)) ? XUtility::XatofText (element->getStringAttribute (name)) : absent;
    };

    // These fallbacks must match the values tested when saving, or an omitted attribute would come
    // back changed.
    graphMax = readDouble ("GRAPH_MAX", 40.0);
    graphMin = readDouble ("GARPH_MIN", -40.0);
    graphShowMag = XXMLUtility::XreadInt (element, "GRAPH_SHOW_MAG");
    graphShowPhase = XXMLUtility::XreadInt (element, "GRAPH_SHOW_PHASE");
    return true;
}

bool XDSPComponentEditingAttributes::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XComponentEditingAttributes::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    // A graphMax of 20 is written, 40 is not. The first failed write ends the method, leaving the
    // later attributes unwritten.
    if (graphMax != 40.0 && ! XXMLUtility::XappendTagValue (stream, C_graphMaxTag, XUtility::XformatDoubleValue (graphMax)))  return false;
    if (graphMin != -40.0 && ! XXMLUtility::XappendTagValue (stream, C_graphMinTag, XUtility::XformatDoubleValue (graphMin))) return false;
    if (graphShowMag != 0 && ! XXMLUtility::XappendTagValue (stream, C_graphShowMagTag, juce::String (graphShowMag)))          return false;
    if (graphShowPhase != 0 && ! XXMLUtility::XappendTagValue (stream, C_graphShowPhaseTag, juce::String (graphShowPhase)))    return false;
    return true;
}
