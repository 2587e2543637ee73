/*
 * Carries the five cable texts through reset, cloning, XML, the property list, the bill of
 * materials and the drawing. XLink mostly does the shared part first and the texts follow; for the
 * bill of materials the record is filled before XLink receives it. An empty text is a normal
 * value: it is not written to XML, adds nothing to the label and, for the colour, selects the
 * default.
 */
#include "model/project/XSystemLink.h"

#include "model/core/XDxfDocWriter.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// Each tag brings its leading space and opening quote, so attributes can follow one another in an
// open start tag. The names must match those in XloadXMLAttribute, or a saved text would not be
// found again.
const juce::String XSystemLink::C_cableIDTag (" CABLE=\"");
const juce::String XSystemLink::C_cableTypeTag (" CABLE_TYPE=\"");
const juce::String XSystemLink::C_cableLengthTag (" CABLE_LENGTH=\"");
const juce::String XSystemLink::C_cableDescTag (" CABLE_DESC=\"");
const juce::String XSystemLink::C_cableColorTag (" CABLE_COLOR=\"");

void XSystemLink::XobjectInitialize()
{
    cableID = cableType = cableLength = cableDescription = cableColour = {};
    XLink::XobjectInitialize();
}

void XSystemLink::XobjectClone (XBaseObject* target, bool deep)
{
    XLink::XobjectClone (target, deep);

    // The cast gives null for a null target as well as for another type, so the texts are copied
    // only into an XSystemLink.
    auto* cable = dynamic_cast<XSystemLink*> (target);

    if (cable == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSystemLink::XobjectClone: Invalid object type!");
        return;
    }

    cable->cableID = cableID;
    cable->cableType = cableType;
    cable->cableLength = cableLength;
    cable->cableDescription = cableDescription;
    cable->cableColour = cableColour;
}

bool XSystemLink::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! XLink::XloadXMLAttribute (element))
        return false;

    cableID = XXMLUtility::XreadText (element, "CABLE");
    cableType = XXMLUtility::XreadText (element, "CABLE_TYPE");
    cableLength = XXMLUtility::XreadText (element, "CABLE_LENGTH");
    cableDescription = XXMLUtility::XreadText (element, "CABLE_DESC");
    cableColour = XXMLUtility::XreadText (element, "CABLE_COLOR");
    return true;
}

bool XSystemLink::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XLink::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    const std::pair<const juce::String*, const juce::String*> texts[] = {
        { &C_cableIDTag, &cableID }, { &C_cableTypeTag, &cableType }, { &C_cableLengthTag, &cableLength },
        { &C_cableDescTag, &cableDescription }, { &C_cableColorTag, &cableColour }
    };

    // Values are escaped because a quote or ampersand typed by the user would otherwise break the
    // attribute. The first failed write ends the loop, with the earlier attributes already in the
    // stream.
    for (auto& text : texts)
        if (text.second->isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, *text.first, *text.second))
            return false;

    return true;
}

bool XSystemLink::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XLink::XloadPropertyAttributes (list, editing, layout);

    // These IDs must stay paired with the same fields as in XupdatePropertyAttributes, or an edit
    // in one row would change another text.
    const std::pair<QueltoPropertyID, const juce::String*> rows[] = {
        { 34, &cableID }, { 38, &cableType }, { 39, &cableLength }, { 40, &cableDescription }, { 41, &cableColour }
    };

    for (auto& row : rows)
        list.XaddPropertyData (row.first, ! editing, juce::var (*row.second));

    return true;
}

bool XSystemLink::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // XLink is asked first, and a property it accepts ends here. Otherwise the ID selects the
    // text, for example 39 the length; an unknown ID returns false and changes nothing.
    if (XLink::XupdatePropertyAttributes (property, value))
        return true;

    juce::String* field = property == 34 ? &cableID
                        : property == 38 ? &cableType
                        : property == 39 ? &cableLength
                        : property == 40 ? &cableDescription
                        : property == 41 ? &cableColour
                                         : nullptr;

    if (field == nullptr)
        return false;

    *field = value.toString();

    // The transparent and default colour names are both stored as empty text. XgetDXFColour then
    // returns the default cable colour, and no colour attribute is written.
    if (property == 41 && (*field == XUtility::C_transparentColourName || *field == XUtility::C_defaultColourName))
        *field = {};

    // Runs for every text accepted here, even if the new value equals the old one.
    XpropagateParentModifiedState (true);
    return true;
}

juce::String XSystemLink::XgetCableLabel() const
{
    juce::String label = cableType;

    if (cableID.isNotEmpty())
        label << (label.isNotEmpty() ? " " : "") << "ID:" << cableID;

    return label;
}

juce::uint32 XSystemLink::XgetDXFColour() const
{
    if (cableColour.isEmpty())
        return C_defaultCableColour;

    // A name JUCE does not know gives transparent black, which is 0, and not the default cable
    // colour.
    return juce::Colours::findColourForName (cableColour, juce::Colours::transparentBlack).getARGB();
}

bool XSystemLink::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                                      unsigned int& handle, unsigned int)
{
    // The colour passed by the caller is ignored, hence the unnamed parameter; the cable's own
    // colour is used.
    XLink::XprintDXFAttribute (stream, origin, second, handle, XgetDXFColour());

    const auto label = XgetCableLabel();

    if (label.isEmpty())
        return true;

    // The width is estimated from the character count and the fraction is cut off: 12 characters
    // give 57.4, so 57.
    const int boxWidth = (int) (label.length() * 4.7 + 1.0);
    const auto drawing = XDxfDocWriter::C_SingletonDXF.containerOrigin;
    // The y value is subtracted, so a larger startY gives a smaller drawing y: an origin of 500
    // and a startY of 100 give 399.
    const int boxY = drawing.y - startY - 1;
    // The box lies on the side to which the cable first runs. With startX 100, an origin x of 0
    // and a width of 57, it starts at 102 on the right, or at 41 on the left and so ends at 98, 2
    // short of the start.
    const int boxX = startX < routeX[0] ? startX + drawing.x + 2 : startX + drawing.x - boxWidth - 2;

    XDxfDocWriter::XwriteFillRectangle (stream, handle, { boxX, boxY }, boxWidth, 6, 0, 0xFFFF00);
    XDxfDocWriter::XwriteString (stream, handle, label, { boxX + 1, boxY }, boxWidth, 6, 5.0f, C_dxfMiddleLeft, 0);
    return true;
}

void XSystemLink::XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber)
{
    if (data == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XSystemLink::XfillBOMList: null bomData");
        return;
    }

    // The record points at the cable's own texts, so it must not be used after the cable is
    // deleted.
    data->wireType = &cableType;
    data->cableID = &cableID;
    data->cableLength = &cableLength;
    data->description = &cableDescription;
    XLink::XfillBOMList (data, add, added, list, newItem, itemNumber, cableNumber);
}

//==============================================================================
void XSystemDanteConnectionDetailLink::XobjectInitialize()
{
    removalPending = 0;
    XSystemLink::XobjectInitialize();
    // Follows the base initialisation, so that the cable ends up not editable whatever the base
    // sets.
    nonEditable = true;
}

// Copies nothing, not even the XLink part, and reports the attempt only in the log.
void XSystemDanteConnectionDetailLink::XobjectClone (XBaseObject*, bool)
{
    XLogger::Xlog (XLOG_ERROR, "XSystemDanteConnectionDetailLink::XobjectClone: Does NOT support object clone for Dante Connection Detail Link!");
}
