/*
 * Holds the defaults that subclasses extend or replace. Loading attributes and printing DXF
 * succeed without doing anything, while a property update reports that nothing was stored. Writing
 * puts the attributes out first and then closes the start tag.
 */
#include "model/core/QueltoBaseObject.h"

#include "services/XPropertyDataList.h"
#include "services/XXMLUtility.h"

const juce::String XBaseObject::C_space (" ");
const juce::String XBaseObject::C_equalQuote ("=\"");
const juce::String XBaseObject::C_endQuote ("\"");
const juce::String XBaseObject::C_objectIDTag (" DEF_ID=\"");

void XBaseObject::XobjectInitialize()
{
    displayOrder = -1;
    viewObjectID = C_noObjectID;
    undoHold = false;
}

// The object ID and the parent are not copied: the target has its own from its creation. A null
// target is ignored.
void XBaseObject::XobjectClone (XBaseObject* target, bool)
{
    if (target == nullptr)
        return;

    target->componentID = componentID;
    target->displayOrder = displayOrder;
    target->viewObjectID = viewObjectID;
}

bool XBaseObject::XloadXML (juce::XmlElement* element)
{
    return XloadXMLAttribute (element);
}

bool XBaseObject::XloadXMLAttribute (juce::XmlElement*)
{
    return true;
}

bool XBaseObject::XupdateXML (juce::FileOutputStream* stream, bool, bool touchPanelForm, bool panelFileForm)
{
    // A virtual call, so the attributes of the most derived class are all written before the ">"
    // below; anything written after it is element content.
    if (! XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    return XXMLUtility::XappendText (stream, ">");
}

bool XBaseObject::XupdateXMLAttribute (juce::FileOutputStream* stream, bool, bool)
{
    return XXMLUtility::XappendTagValue (stream, C_objectIDTag, objectID);
}

bool XBaseObject::XloadPropertyAttributes (XPropertyDataList& list, bool, bool)
{
    list.XaddPropertyData (0, true, juce::var ((int) componentID));
    return true;
}

bool XBaseObject::XupdatePropertyAttributes (QueltoPropertyID, juce::var&)
{
    return false;
}

bool XBaseObject::XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle)
{
    return XprintDXFAttribute (stream, origin, second, handle, 0xFF000000);
}

bool XBaseObject::XprintDXFAttribute (juce::FileOutputStream*, juce::Point<int>*, juce::Point<int>*, unsigned int&, unsigned int)
{
    return true;
}

bool XBaseObject::XreMapObjectID (QueltoObjectID newObjectID)
{
    // Changes the number only; XComponent overrides this to refresh its definition too.
    objectID = newObjectID;
    return true;
}
