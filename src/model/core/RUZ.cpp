/*
 * Models one connection point of a component: its direction, number and labels, and the links that
 * meet there. Direction 0 is an input, 1 an output and 2 an in/out point, and nearly every method
 * branches on it. Links sit in the lists of the point they start from, which owns them, while the
 * point they end at holds a plain pointer. New, loaded, pasted and restored links all pass through
 * the same add methods, which check the direction, record undo and set the connected flag. Label
 * changes, modified state, drawing and saving spread from the point along its links.
 */
#include "model/core/RUZ.h"

#include "model/core/XDxfDocWriter.h"
#include "model/core/XLink.h"
#include "model/core/XObjectFactory.h"
#include "model/core/XUndoableContainer.h"
#include "services/XLabelText.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// Indexed by pointType, as are the next three tables, so an entry must keep its position in all of
// them. Names repeat ("Audio" is both type 0 and type 4), so a name cannot be turned back into a
// type.
const juce::String RUZ::C_IOTypeName[C_typeCount] = {
    "Audio", "Logic", "Dante", "Net Logic", "Audio", "Logic", "Control", "Net Control", "Control", "Network", "RS232",
    "RS485", "POT", "Dante Detail", "H/W Audio", "H/W Logic", "H/W Control", "Controller Logic", "Controller Numeric",
    "Controller Byte Stream", "USB"
};

// Each ID is 280000 plus the type index, for instance 280009 for type 9.
const QueltoObjectID RUZ::C_IOTypeToObjectID[C_typeCount] = {
    280000, 280001, 280002, 280003, 280004, 280005, 280006, 280007, 280008, 280009, 280010,
    280011, 280012, 280013, 280014, 280015, 280016, 280017, 280018, 280019, 280020
};

// XgetElementName and XupdateXML put the direction suffix after these prefixes to form a point's
// XML element name. All prefixes differ, so unlike the display names they tell the types apart.
const char* const RUZ::C_IOTypeElementPrefix[C_typeCount] = {
    "LA", "LL", "NA", "NL", "SA", "SL", "LC", "NC", "SC", "SE", "S232", "S485", "SPOT", "DD", "PA", "PL", "PC", "CL", "CN", "CB", "SUSB"
};

// Not a plain run like the point IDs: types 14, 15 and 16 (PA, PL, PC) share the link IDs of types
// 0, 1 and 6 (LA, LL, LC). The numbering then goes on with 290014 at type 17, so an ID here cannot
// be computed from the type index.
const QueltoObjectID RUZ::C_IOTypeLinkObjectID[C_typeCount] = {
    290000, 290001, 290002, 290003, 290004, 290005, 290006, 290007, 290008, 290009, 290010,
    290011, 290012, 290013, 290000, 290001, 290006, 290014, 290015, 290016, 290017
};

// The allowed lists hold complete element names, prefix plus direction suffix, so a prefix changed
// in the table above must be changed here too.
const juce::String RUZ::C_DSPAllowedInputIO[9]        = { "LA_IN", "LL_IN", "LC_IN", "PA_IN", "PL_IN", "PC_IN", "SA_IN", "SL_IN", "SC_IN" };
const juce::String RUZ::C_DSPAllowedOutputIO[9]       = { "LA_OUT", "LL_OUT", "LC_OUT", "PA_OUT", "PL_OUT", "PC_OUT", "SA_OUT", "SL_OUT", "SC_OUT" };
// PA, PL and PC appear in the input and output lists but have no in/out form here.
const juce::String RUZ::C_DSPAllowedInputOutputIO[9]  = { "LA_INOUT", "LL_INOUT", "LC_INOUT", "SA_INOUT", "SL_INOUT", "SC_INOUT", "", "", "" };
const juce::String RUZ::C_CTLAllowedInputIO[3]        = { "CL_IN", "CN_IN", "CB_IN" };
const juce::String RUZ::C_CTLAllowedOutputIO[3]       = { "CL_OUT", "CN_OUT", "CB_OUT" };
const juce::String RUZ::C_CTLAllowedInputOutputIO[3]  = { "CL_INOUT", "CN_INOUT", "CB_INOUT" };
const juce::String RUZ::C_SystemAllowedInputIO[11]       = { "SA_IN", "SL_IN", "SC_IN", "NA_IN", "NL_IN", "NC_IN", "SE_IN", "S232_IN", "S485_IN", "SPOT_IN", "SUSB_IN" };
const juce::String RUZ::C_SystemAllowedOutputIO[11]      = { "SA_OUT", "SL_OUT", "SC_OUT", "NA_OUT", "NL_OUT", "NC_OUT", "SE_OUT", "S232_OUT", "S485_OUT", "SPOT_OUT", "SUSB_OUT" };
const juce::String RUZ::C_SystemAllowedInputOutputIO[11] = { "SA_INOUT", "SL_INOUT", "SC_INOUT", "NA_INOUT", "NL_INOUT", "NC_INOUT", "SE_INOUT", "S232_INOUT", "S485_INOUT", "SPOT_INOUT", "SUSB_INOUT" };
// The device lists match the system lists entry for entry, but they are separate arrays, so an
// addition to one does not reach the other.
const juce::String RUZ::C_DeviceAllowedInputIO[11]       = { "SA_IN", "SL_IN", "SC_IN", "NA_IN", "NL_IN", "NC_IN", "SE_IN", "S232_IN", "S485_IN", "SPOT_IN", "SUSB_IN" };
const juce::String RUZ::C_DeviceAllowedOutputIO[11]      = { "SA_OUT", "SL_OUT", "SC_OUT", "NA_OUT", "NL_OUT", "NC_OUT", "SE_OUT", "S232_OUT", "S485_OUT", "SPOT_OUT", "SUSB_OUT" };
const juce::String RUZ::C_DeviceAllowedInputOutputIO[11] = { "SA_INOUT", "SL_INOUT", "SC_INOUT", "NA_INOUT", "NL_INOUT", "NC_INOUT", "SE_INOUT", "S232_INOUT", "S485_INOUT", "SPOT_INOUT", "SUSB_INOUT" };

// Each tag carries its leading space, the attribute name, the equals sign and the opening quote.
// The names must stay the same as those XloadXMLAttribute reads, or saved points lose the value on
// loading.
const juce::String RUZ::C_ioLabelTag (" LBL=\"");
const juce::String RUZ::C_ioBaseLabelTag (" BLBL=\"");
const juce::String RUZ::C_ioPointTypeTag (" PT=\"");
const juce::String RUZ::C_ioInOutTag (" IO=\"");
const juce::String RUZ::C_ioPointNumTag (" NU=\"");
const juce::String RUZ::C_ioGroupTypeTag (" GT=\"");
const juce::String RUZ::C_ioGroupIndexTag (" GI=\"");

namespace RUZLinks
{
    // Links of a project are of one or two classes, and a load asks of every point's links.
    XLink* asLink (XComponent* c)
    {
        // thread_local gives each thread its own cast object, so whatever state it keeps between
        // calls is not shared and needs no lock.
        thread_local XClassRunCast<XLink, 2> cast;
        return cast (c);
    }

    void callListeners (juce::Array<RUZListener*>& list, const std::function<void (RUZListener&)>& f)
    {
        XcallListenersLastFirst (list, f);
    }
}

// Deletes the links this point owns: those that start here and the held ones. inputLink and
// inOutDestLinks are left alone, because those links belong to the point at their other end.
RUZ::~RUZ()
{
    // The pointers move to a local array and the members are emptied before anything is deleted,
    // so code that runs during a link's destruction and looks at this point finds no half-deleted
    // list.
    auto owned = outputLinks;
    owned.addArray (inOutSourceLinks);
    owned.addArray (heldLinks);
    outputLinks.clear();
    inOutSourceLinks.clear();
    heldLinks.clear();

    for (auto* link : owned)
        delete link;
}

// Drops the link pointers without deleting them, so it suits a point that does not own links yet.
// Zero in pointType, direction and pointNumber is also what a saved file leaves out, so a point
// loaded after this call gets those values back.
void RUZ::XobjectInitialize()
{
    pointType = 0;
    direction = 0;
    pointNumber = 0;
    outputLinks.clear();
    inputLink = nullptr;
    inOutSourceLinks.clear();
    inOutDestLinks.clear();
    label = {};
    baseLabel = {};
    typeIndex = 0;
    groupType = 0;
    groupIndex = 0;
    cardSlot = -1;
    connected = false;
    XComponent::XobjectInitialize();
}

// Copies the plain values in both modes; only a deep copy also duplicates the links. Incoming
// links are not duplicated, as they belong to the points they start from.
void RUZ::XobjectClone (XBaseObject* target, bool deep)
{
    XComponent::XobjectClone (target, deep);

    // The base class has already copied its part when the type is tested, so a target of another
    // class has the base values but none of the point's.
    auto* point = dynamic_cast<RUZ*> (target);

    if (point == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "RUZ::XobjectClone: Invalid object type!");
        return;
    }

    point->pointType = pointType;
    point->direction = direction;
    point->pointNumber = pointNumber;
    point->label = label;
    point->baseLabel = baseLabel;
    point->typeIndex = typeIndex;
    point->groupType = groupType;
    point->groupIndex = groupIndex;
    point->cardSlot = cardSlot;

    if (! deep)
    {
        // A shallow copy (an undo snapshot, and its restore) keeps the target's own links: the
        // target is connected when they say so, whatever the source was.
        point->xrecomputeConnected();
        return;
    }

    // Taken over as it stands, although the source may owe it to an incoming link that is not
    // copied. XreConnectIOLinksFromPastedObjects works the flag out again for pasted points.
    point->connected = connected;

    auto copyLinks = [this] (juce::Array<XComponent*>& from, juce::Array<XComponent*>& to)
    {
        for (auto* link : from)
        {
            if (link == nullptr)
                continue;

            // The copy stays in a smart pointer until its own clone is done, and only then does
            // the target's list take ownership. When the factory yields nothing, that link is left
            // out and the rest are still copied.
            if (auto copy = XObjectFactory::XcreateOwned<XComponent> (XgetLinkObjectID(), this))
            {
                link->XobjectClone (copy.get(), true);
                to.add (copy.release());
            }
        }
    };

    copyLinks (outputLinks, point->outputLinks);
    copyLinks (inOutSourceLinks, point->inOutSourceLinks);
    copyLinks (heldLinks, point->heldLinks);
}

// Returns false only for a direction that does not exist. PT and IO change their fields only when
// present, so a missing one keeps the value the point already had.
bool RUZ::XloadXMLAttribute (juce::XmlElement* element)
{
    XComponent::XloadXMLAttribute (element);

    if (XXMLUtility::XhasAttribute (element, "PT"))
    {
        auto type = XUtility::XatoiText (XXMLUtility::XreadText (element, "PT"));

        // 21 is one past the last entry of the type tables, which run from 0 to 20. It leaves the
        // current type in place, as does 99 for the direction below.
        if (type != 21)
            pointType = type;
    }

    if (XXMLUtility::XhasAttribute (element, "IO"))
    {
        auto value = XUtility::XatoiText (XXMLUtility::XreadText (element, "IO"));

        // Only in, out and in/out exist; another direction would lose the point's cables and
        // be written back as in/out, so the point is refused.
        if (value != 99 && (value < 0 || value > 2))
        {
            XLogger::Xlog (XLOG_ERROR, "RUZ::XloadXMLAttribute: Invalid direction IO=" + element->getStringAttribute ("IO") + " of point " + juce::String (pointNumber));
            return false;
        }

        if (value != 99)
            direction = value;
    }

    pointNumber = XXMLUtility::XreadInt (element, "NU");
    groupType = XXMLUtility::XreadInt (element, "GT");
    groupIndex = XXMLUtility::XreadInt (element, "GI");
    label = XXMLUtility::XreadText (element, "LBL");
    baseLabel = XXMLUtility::XreadText (element, "BLBL");
    return true;
}

// Reads the attributes first, because the direction decides where each LNK child goes. Other
// children are skipped. A link that fails to load or to attach ends the load with false, and its
// smart pointer frees it, while links attached before it stay.
bool RUZ::XloadXML (juce::XmlElement* element)
{
    if (! XloadXMLAttribute (element))
        return false;

    for (auto* child : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (child, "LNK"))
            continue;

        auto link = XObjectFactory::XcreateOwned<XLink> (XgetLinkObjectID(), this);

        if (link == nullptr || ! link->XloadXML (child))
        {
            XLogger::Xlog (XLOG_ERROR, "RUZ::XloadXML: Error loading OLD Link for point #" + juce::String (pointNumber));
            return false;
        }

        // Direction 0 keeps the link in heldLinks, 1 adds it to outputLinks and 2 to
        // inOutSourceLinks. Both calls empty the smart pointer only on success, so a refused link
        // is freed here.
        if (direction == 0 ? ! xholdLink (link) : ! xadoptLink (link, direction != 1))
        {
            XLogger::Xlog (XLOG_ERROR, "RUZ::XloadXML: Error Adding OLD Link for point #" + juce::String (pointNumber));
            return false;
        }
    }

    return true;
}

// Loads links whose element states their class through DEF_ID, where XloadXML above uses the
// point's own link ID for all of them. A null element counts as having no links and succeeds.
// className and noun serve only the log messages.
bool RUZ::XloadLinkElements (const juce::XmlElement* element, juce::StringRef linkElementName, juce::StringRef className, const char* noun)
{
    if (element == nullptr)
        return true;

    for (auto* child : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (child, linkElementName) || ! XXMLUtility::XhasAttribute (child, "DEF_ID"))
            continue;

        const auto linkID = XXMLUtility::XreadInt (child, "DEF_ID");

        // An element without a real object ID is passed over and is no error, unlike an ID from
        // another family, which ends the load.
        if (linkID == C_noObjectID)
            continue;

        // Only links may hang on a point; another object's ID means a damaged file.
        if (! XObjectFactory::XisObjectOfFamily (linkID, { QueltoObjectFamily::link }))
        {
            XLogger::Xlog (XLOG_ERROR, juce::String (className) + "::XloadXML: Not a " + noun + " object ID:" + juce::String (linkID));
            return false;
        }

        auto link = XObjectFactory::XcreateOwned<XLink> (linkID, this);

        if (link == nullptr || ! link->XloadXML (child))
            return false;

        if (direction == 0 ? ! xholdLink (link) : ! xadoptLink (link, direction != 1))
        {
            XLogger::Xlog (XLOG_ERROR, juce::String (className) + "::XloadXML: Error Adding Link.");
            return false;
        }
    }

    return true;
}

// Keeps a link that the file lists under an input point, although links belong to the point they
// start from. XwriteLinkElements writes it out again, so loading and saving does not lose it. It
// is not counted by xrecomputeConnected, drawn or renumbered.
bool RUZ::xholdLink (std::unique_ptr<XLink>& link)
{
    if (link == nullptr)
        return false;

    XLogger::Xlog (XLOG_WARNING, "RUZ::XloadXML: a link from component " + juce::String ((int) link->sourceComponentID) + " output "
                                     + juce::String (link->sourceIndex) + " to component " + juce::String ((int) link->destinationComponentID)
                                     + " input " + juce::String (link->destinationIndex)
                                     + " under an input point is kept as the file holds it; it connects nothing");
    heldLinks.add (link.release());
    return true;
}

// Writes owned links only, so a cable is saved once, under its source point, and not again where
// it ends. Stops at the first link that fails to write.
bool RUZ::XwriteLinkElements (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    for (auto* links : { &outputLinks, &inOutSourceLinks, &heldLinks })
        for (auto* link : *links)
            if (link != nullptr && ! link->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
                return false;

    return true;
}

namespace RUZElementName
{
    const char* typePrefix (int pointType)
    {
        // A type outside the tables gets the prefix "IO", which keeps the lookup in range and
        // still gives the element a name.
        return juce::isPositiveAndBelow (pointType, RUZ::C_typeCount) ? RUZ::C_IOTypeElementPrefix[pointType] : "IO";
    }
}

// Built from the same prefix and suffix that XupdateXML writes, so both give the same name. An LA
// input, for example, is LA_IN, the form the allowed lists use.
juce::String RUZ::XgetElementName() const
{
    return juce::String (RUZElementName::typePrefix (pointType)) + xdirectionSuffix();
}

// The parts are joined with &&, so their order is the order in the file and the first failed write
// skips the rest. The prefix is a parameter, so a caller can write the point under another name
// than its type gives.
bool RUZ::xwritePointElement (juce::FileOutputStream* stream, const char* prefix, bool endOnNewLine,
                              bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    const auto* suffix = xdirectionSuffix();

    // The base class is named on purpose: an unqualified XupdateXML would be this class's own
    // method, which calls back into this one without end. storedPresets goes to the links, while
    // the point itself is written with false.
    return XXMLUtility::XappendJoined (stream, { "\n<", prefix, suffix })
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XwriteLinkElements (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendJoined (stream, { endOnNewLine ? "\n</" : "</", prefix, suffix, ">" });
}

bool RUZ::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    return xwritePointElement (stream, RUZElementName::typePrefix (pointType), true, storedPresets, touchPanelForm, panelFileForm);
}

// Leaves out empty texts and zero numbers to keep the file small. An LA input with number 0 and no
// labels or group therefore writes none of these attributes, and one with number 3 adds just NU.
bool RUZ::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    if (label.isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, C_ioLabelTag, label))                return false;
    if (baseLabel.isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, C_ioBaseLabelTag, baseLabel))    return false;
    if (groupType != 0 && ! XXMLUtility::XappendTagValue (stream, C_ioGroupTypeTag, groupType))    return false;
    if (groupIndex != 0 && ! XXMLUtility::XappendTagValue (stream, C_ioGroupIndexTag, groupIndex)) return false;
    if (pointType != 0 && ! XXMLUtility::XappendTagValue (stream, C_ioPointTypeTag, pointType))    return false;
    if (direction != 0 && ! XXMLUtility::XappendTagValue (stream, C_ioInOutTag, direction))        return false;
    if (pointNumber != 0 && ! XXMLUtility::XappendTagValue (stream, C_ioPointNumTag, pointNumber)) return false;
    return true;
}

// Property 73 is the point's label. Property 74 is offered for output points alone and starts out
// blank, since it is not stored: setting it changes the label and carries it along the links.
bool RUZ::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XComponent::XloadPropertyAttributes (list, editing, layout);
    list.XaddPropertyData (73, ! editing, juce::var (label));

    if (direction == 1)
        list.XaddPropertyData (74, ! editing, juce::var (juce::String()));

    return true;
}

// The base class gets the first chance at the property, and only 73 and 74 are handled here. The
// name is checked along the whole path before anything changes, so a refused name leaves the old
// labels in place and shows the message.
bool RUZ::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property != 73 && property != 74)
        return false;

    const bool propagate = (property == 74);
    auto newLabel = value.toString();
    juce::String message;

    if (! XtriggerConnectivityComponentCheckLabelName (propagate, this, this, newLabel, message))
    {
        xshowWarningMessage (message);
        return false;
    }

    // The three steps must keep this order: change the labels, let the components finish their
    // work on the new names, then tell the view and mark the project modified.
    XtriggerConnectivityComponentLabelChange (propagate, this, this, false, newLabel);
    XtriggerConnectivityComponentPostLabelChangeProcessing (propagate, this, this, newLabel);
    XtriggerSizableComponentDataModelUpdatedCallback();
    XpropagateParentModifiedState (true);
    return true;
}

// A non-null source means the owner must approve the name too, and a point without an owner
// refuses. With propagate set, an output point then asks each of its links, naming itself as their
// source. The first refusal ends the search, and message is there to carry the reason.
bool RUZ::XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* source, XComponent* excluded, juce::String& newLabel, juce::String& message)
{
    if (source != nullptr)
    {
        auto* owner = XgetParentComponent();

        if (owner == nullptr || ! owner->XtriggerConnectivityComponentCheckLabelName (propagate, source, excluded, newLabel, message))
            return false;
    }

    if (! propagate || direction != 1)
        return true;

    for (auto* link : outputLinks)
        if (link != nullptr && ! link->XtriggerConnectivityComponentCheckLabelName (true, this, excluded, newLabel, message))
            return false;

    return true;
}

// Sets the label here, then passes it on by direction: an input hands it to its owning component,
// an output to its links, and an in/out point ends the chain. A propagated change to an input
// without an owner returns false, though its own label is already set.
bool RUZ::XtriggerConnectivityComponentLabelChange (bool propagate, XComponent* source, XComponent* excluded, bool flag, juce::String& newLabel)
{
    // A name of nothing but spaces becomes an empty label, so XprintDXFAttribute falls back to the
    // base label. Any other name is stored untrimmed: " Mic " keeps its spaces.
    label = newLabel.trim().isNotEmpty() ? newLabel : juce::String();

    if (! propagate)
        return true;

    if (direction == 0)
    {
        auto* owner = XgetParentComponent();
        return owner != nullptr && owner->XtriggerConnectivityComponentLabelChange (true, source, excluded, flag, newLabel);
    }

    if (direction == 1)
    {
        for (auto* link : outputLinks)
            if (link != nullptr && ! link->XtriggerConnectivityComponentLabelChange (true, this, excluded, flag, newLabel))
                return false;
    }

    return true;
}

// Follows the same path as the name check, owner first and then the links of an output. Here a
// missing owner is no failure, because the label has already been changed.
bool RUZ::XtriggerConnectivityComponentPostLabelChangeProcessing (bool propagate, XComponent* source, XComponent* excluded, juce::String& newLabel)
{
    if (source != nullptr)
        if (auto* owner = XgetParentComponent())
            if (! owner->XtriggerConnectivityComponentPostLabelChangeProcessing (propagate, source, excluded, newLabel))
                return false;

    if (! propagate || direction != 1)
        return true;

    for (auto* link : outputLinks)
        if (link != nullptr && ! link->XtriggerConnectivityComponentPostLabelChangeProcessing (true, this, excluded, newLabel))
            return false;

    return true;
}

// Draws the label and then the links that start here. Incoming links are left to their source
// point, so each cable is drawn once. handle is passed by reference through all the calls, so
// numbering can run on from one entity to the next.
bool RUZ::XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* anchor, juce::Point<int>* frame, unsigned int& handle)
{
    if (! XprintDXFAttribute (stream, anchor, frame, handle, 0xFF000000))
        return false;

    for (auto* link : outputLinks)
        if (link != nullptr && ! link->XprintDXF (stream, anchor, frame, handle))
            return false;

    for (auto* link : inOutSourceLinks)
        if (link != nullptr && ! link->XprintDXF (stream, anchor, frame, handle))
            return false;

    return true;
}

bool RUZ::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* anchor, juce::Point<int>* frame,
                              unsigned int& handle, unsigned int)
{
    if (anchor == nullptr || frame == nullptr)
        return false;

    // The user's label wins, and the base label shows only while there is none.
    const auto& text = label.isNotEmpty() ? label : baseLabel;

    // Output text lies left of the anchor and is aligned right, all other text lies to the right
    // and is aligned left. With anchor x 100 and frame x 60, an output starts at 100 - 60 - 2 = 38
    // and an input at 115.
    if (direction == 1)
        return XDxfDocWriter::XwriteString (stream, handle, text, { anchor->x - frame->x - 2, anchor->y - 1 }, frame->x, 6, 5.0f,
                                            C_dxfMiddleRight, labelColour);

    return XDxfDocWriter::XwriteString (stream, handle, text, { anchor->x + 15, anchor->y - 1 }, frame->x, 6, 5.0f,
                                        C_dxfMiddleLeft, labelColour);
}

// Lists the cables that end at this point. The caller either passes a row to fill or sets add to
// have rows made; both together are refused, and with neither nothing is filled.
void RUZ::XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool, int& itemNumber, int& cableNumber)
{
    if (data != nullptr && add)
    {
        XLogger::Xlog (XLOG_ERROR, "RUZ::XfillBOMList: bomData should be null");
        return;
    }

    // Numbers are stored from 0 but shown from 1, so point 0 of type 0 reads "Input 1(Audio)". A
    // type outside the table leaves the brackets empty.
    const auto description = "Input " + juce::String (pointNumber + 1) + "("
                            + (juce::isPositiveAndBelow (pointType, C_typeCount) ? C_IOTypeName[pointType] : juce::String()) + ")";

    // The caller's row takes the first cable only; every further cable into this point (an
    // in-out port may end several) gets a row of its own instead of overwriting that one.
    bool newRows = add;

    auto fillFor = [&] (XComponent* link)
    {
        // Rows made here belong to the caller's list once the link has added them.
        std::unique_ptr<XBOMData> fresh;
        XBOMData* row = data;

        if (newRows)
        {
            fresh = std::make_unique<XBOMData>();
            row = fresh.get();
        }

        // Reached with no row when the caller gave neither data nor add. newRows then stays false,
        // so the later cables are skipped as well.
        if (row == nullptr)
            return;

        row->inputConnections = description;
        link->XfillBOMList (row, newRows, added, list, false, itemNumber, cableNumber);
        newRows = true;

        // The list is asked for the row itself, not for success, because a link may decline to add
        // it. A row the list did not take is freed when fresh goes out of scope.
        if (fresh != nullptr && list.contains (fresh.get()))
            fresh.release();
    };

    if (inputLink != nullptr)
        fillFor (inputLink);

    for (auto* link : inOutDestLinks)
        if (link != nullptr)
            fillFor (link);
}

// Returns true if the flag changed here or on a link that starts here. Listeners are told only
// when the state becomes modified, even if it already was, and not when it is cleared. The loops
// do not stop early, so every such link gets the new state.
bool RUZ::XpropagateChildModifiedState (bool newModified)
{
    bool changed = modified != newModified;
    modified = newModified;

    if (newModified)
        sendChangeMessage();

    for (auto* link : outputLinks)
        if (link != nullptr && link->XpropagateChildModifiedState (newModified))
            changed = true;

    for (auto* link : inOutSourceLinks)
        if (link != nullptr && link->XpropagateChildModifiedState (newModified))
            changed = true;

    return changed;
}

// Asked of the parent chain each time, so it follows the point when it is moved. Null means the
// point has no owner or the owner has no container.
XComponent* RUZ::XgetContainerComponent()
{
    auto* owner = XgetParentComponent();
    return owner != nullptr ? owner->XgetContainerComponent() : nullptr;
}

void RUZ::XupdateParentContainer (XComponent* container)
{
    containerComponent = container;

    for (auto* link : outputLinks)
        if (link != nullptr)
            link->XupdateParentContainer (container);

    for (auto* link : inOutSourceLinks)
        if (link != nullptr)
            link->XupdateParentContainer (container);
}

// The ID used when links are cloned, read from LNK elements, newly drawn or pasted.
// XloadLinkElements takes the ID from the file instead.
QueltoObjectID RUZ::XgetLinkObjectID()
{
    return 90000;
}

// 0 stands for a point without an owner, so a caller cannot tell it from an owner whose ID is 0.
juce::uint16 RUZ::XgetOwnerComponentID() const
{
    return parent != nullptr ? parent->componentID : 0;
}

//==============================================================================
void RUZ::xpushUndo (int action, XComponent* link)
{
    // Recording needs a container that supports undo. A point without one, for example while it is
    // not yet placed in a design, changes its links with no undo entry and no error.
    if (auto* undoable = dynamic_cast<XUndoableContainer*> (XgetContainerComponent()))
    {
        undoable->XpushUndoBufferStart();
        undoable->XpushUndoBuffer ((QueltoUndoActionType) action, link);
    }
}

// Held links are left out on purpose, as they connect nothing. Removals must use this instead of
// clearing the flag, because another link may still keep the point connected.
void RUZ::xrecomputeConnected()
{
    connected = ! outputLinks.isEmpty() || inputLink != nullptr || ! inOutSourceLinks.isEmpty() || ! inOutDestLinks.isEmpty();
}

// Shared by the output and in/out lists, with the caller testing the direction. Adding a link
// twice gives a warning but returns true, so the list never holds it twice and no second undo
// entry is made.
bool RUZ::xaddListedLink (juce::Array<XComponent*>& links, XComponent* link, bool directionFits, bool undoable,
                          const char* operation, const char* refusal)
{
    if (! directionFits)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String (operation) + ": Wrong point type cannot " + refusal + juce::String (pointNumber));
        return false;
    }

    if (links.contains (link))
    {
        XLogger::Xlog (XLOG_WARNING, juce::String (operation) + ": IO point already has the link added to point: " + juce::String (pointNumber));
        return true;
    }

    // The undo entry is pushed before the list changes, and so is the one in xremoveListedLink.
    // The buffer therefore sees the point as it was before the step.
    if (undoable)
        xpushUndo (C_undoAdded, link);

    links.add (link);
    connected = true;
    return true;
}

// Takes the link out of the list but does not delete it; whoever removes it becomes responsible
// for it. Unlike a repeated add, removing a link that is not listed is an error and returns false.
bool RUZ::xremoveListedLink (juce::Array<XComponent*>& links, XComponent* link, bool directionFits, bool undoable, const char* operation)
{
    if (! directionFits)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String (operation) + ": Wrong point type cannot remote output to input point: " + juce::String (pointNumber));
        return false;
    }

    if (! links.contains (link))
    {
        XLogger::Xlog (XLOG_ERROR, juce::String (operation) + ": Cannot remove output link for point: " + juce::String (pointNumber));
        return false;
    }

    if (undoable)
        xpushUndo (C_undoRemoved, link);

    links.removeAllInstancesOf (link);
    xrecomputeConnected();
    return true;
}

bool RUZ::XaddOutputLink (XComponent* link)
{
    return xaddListedLink (outputLinks, link, direction == 1, true, "RUZ::XaddOutputLink", "add output to input point: ");
}

// An input takes a single cable here: a second, different link is refused, while the same link
// again is accepted, so reconnecting is harmless. The pointer is not owned and no undo entry is
// made, since the source point records the link.
bool RUZ::XaddInputLink (XComponent* link)
{
    if (direction != 0 && direction != 2)
    {
        XLogger::Xlog (XLOG_ERROR, "RUZ::XaddInputLink: Wrong point type cannot add input link pointer to point: " + juce::String (pointNumber));
        return false;
    }

    if (inputLink != nullptr && inputLink != link)
    {
        XLogger::Xlog (XLOG_ERROR, "RUZ::XaddInputLink: Input alrady connected, cannot add link: " + juce::String (pointNumber));
        return false;
    }

    inputLink = link;
    connected = true;
    return true;
}

bool RUZ::XaddInOutSourceLink (XComponent* link)
{
    return xaddListedLink (inOutSourceLinks, link, direction == 2, true, "RUZ::XaddInOutSourceLink", "add INOUT link to point: ");
}

// No undo entry at this end. The source point records the link when it joins inOutSourceLinks, so
// one cable gives one entry and not two.
bool RUZ::XaddInOutDestLink (XComponent* link)
{
    return xaddListedLink (inOutDestLinks, link, direction == 2, false, "RUZ::XaddInOutDestLink", "add INOUT link to point: ");
}

bool RUZ::XremoveOutputLink (XComponent* link)
{
    return xremoveListedLink (outputLinks, link, direction == 1, true, "RUZ::XremoveOutputLink");
}

bool RUZ::XremoveInputLink (XComponent* link)
{
    if (direction != 0 && direction != 2)
    {
        XLogger::Xlog (XLOG_ERROR, "RUZ::XremoveInputLink: Wrong point type cannot remove input to output point: " + juce::String (pointNumber));
        return false;
    }

    // The null test matters for an unconnected point, where a null link would otherwise equal
    // inputLink and count as removed.
    if (inputLink != link || link == nullptr)
    {
        XLogger::Xlog (XLOG_WARNING, "RUZ::XremoveInputLink: Cannot remove input link for point : " + juce::String (pointNumber));
        return false;
    }

    inputLink = nullptr;
    xrecomputeConnected();
    return true;
}

bool RUZ::XremoveInOutSourceLink (XComponent* link)
{
    return xremoveListedLink (inOutSourceLinks, link, direction == 2, true, "RUZ::XremoveInOutSourceLink");
}

bool RUZ::XremoveInOutDestLink (XComponent* link)
{
    return xremoveListedLink (inOutDestLinks, link, direction == 2, false, "RUZ::XremoveInOutDestLink");
}

// Compares all four values, so two cables between the same components but different points are not
// duplicates. Only links that start here are searched, which is why sourceID must be the owner's
// ID; any other ID is logged and answered with false.
bool RUZ::XcheckLinkAlreadyExists (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    if (parent == nullptr || parent->componentID != sourceID)
    {
        XLogger::Xlog (XLOG_ERROR, "RUZ::XcheckLinkAlreadyExists: Cannot Add link. Expected Comp ID : " + juce::String ((int) sourceID));
        return false;
    }

    auto matches = [&] (XComponent* c)
    {
        auto* link = RUZLinks::asLink (c);
        return link != nullptr && link->sourceComponentID == sourceID && link->sourceIndex == sourceIndex
            && link->destinationComponentID == destinationID && link->destinationIndex == destinationIndex;
    };

    for (auto* link : outputLinks)
        if (matches (link))
            return true;

    for (auto* link : inOutSourceLinks)
        if (matches (link))
            return true;

    return false;
}

// The values are copied before the listeners run, so each one gets the same numbers even if an
// earlier one alters the link.
void RUZ::xnotifyNewLink (XLink* link, bool inOutForm)
{
    const auto sourceID = link->sourceComponentID;
    const auto sourceIndex = link->sourceIndex;
    const auto destinationID = link->destinationComponentID;
    const auto destinationIndex = link->destinationIndex;

    RUZLinks::callListeners (listeners, [&] (RUZListener& l)
    {
        if (inOutForm)
            l.RUZNewInputAndOutputSourceLinkCreatedHandler (link, sourceID, sourceIndex, destinationID, destinationIndex);
        else
            l.RUZNewOutputSourceLinkCreatedHandler (link, sourceID, sourceIndex, destinationID, destinationIndex);
    });
}

// Moves a link from the caller's smart pointer into the list. If the add is refused the pointer
// stays filled, so the caller still owns the link and can disconnect or free it.
bool RUZ::xadoptLink (std::unique_ptr<XLink>& link, bool inOutForm)
{
    if (link == nullptr || ! (inOutForm ? XaddInOutSourceLink (link.get()) : XaddOutputLink (link.get())))
        return false;

    link.release(); // the list owns it now
    return true;
}

// Creates, sets up and adopts a link, then announces it. The listeners run only after the link is
// in the list, so a lookup from a handler finds it, and the project is marked modified last.
// Returns null on failure, otherwise a pointer that this point owns.
XLink* RUZ::xcreateNewLink (bool inOutForm, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    const juce::String operation = inOutForm ? "RUZ::XcreateNewInputAndOutputSourceLink" : "RUZ::XcreateNewOutputLink";

    if (parent == nullptr || parent->componentID != sourceID)
    {
        XLogger::Xlog (XLOG_ERROR, operation + ": Cannot Add link. Expected Comp ID : " + juce::String ((int) sourceID));
        return nullptr;
    }

    auto owned = XObjectFactory::XcreateOwned<XLink> (XgetLinkObjectID(), this);

    if (owned == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, operation + ": Cannot create link object");
        return nullptr;
    }

    owned->XinitializeNewLink (inOutForm ? 1 : 0, sourceID, sourceIndex, destinationID, destinationIndex);
    auto* link = owned.get();

    // A refused link is still held by owned, so the raw pointer is valid for this call.
    // Disconnecting comes first, as the link is freed on return.
    if (! xadoptLink (owned, inOutForm))
    {
        link->XdisconnectComponent();
        return nullptr;
    }

    xnotifyNewLink (link, inOutForm);
    XpropagateParentModifiedState (true);
    return link;
}

XLink* RUZ::XcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    return xcreateNewLink (false, sourceID, sourceIndex, destinationID, destinationIndex);
}

XLink* RUZ::XcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex)
{
    return xcreateNewLink (true, sourceID, sourceIndex, destinationID, destinationIndex);
}

// Links the loaded cables to the points at their far end. An input has nothing to do, because each
// cable is handled from its source. One failure does not stop the rest; it only makes the result
// false.
bool RUZ::XreConnectIOLinks()
{
    if (direction == 0)
        return true;

    bool ok = true;

    for (auto* links : { &outputLinks, &inOutSourceLinks })
    {
        for (int i = 0; i < links->size(); ++i)
        {
            auto* link = RUZLinks::asLink (links->getUnchecked (i));

            if (link != nullptr && ! link->XreConnectLinks())
            {
                XLogger::Xlog (XLOG_ERROR, "RUZ::XreConnectIOLinks: Error reconnecting output link number:" + juce::String (i));
                ok = false;
            }
        }
    }

    return ok;
}

// Rebuilds the cables of a copied point on this pasted one. oldIDs and newIDs run in parallel:
// entry j gives a component's ID before and after pasting. dx and dy shift the drawn path of each
// cable.
bool RUZ::XreConnectIOLinksFromPastedObjects (RUZ* copiedPoint, juce::Array<juce::uint16>& oldIDs, juce::Array<juce::uint16>& newIDs, int dx, int dy)
{
    if (parent == nullptr)
        return false;

    if (direction == 0 || copiedPoint == nullptr)
    {
        xrecomputeConnected();
        return true;
    }

    bool ok = true;

    auto pasteLinks = [&] (juce::Array<XComponent*>& copiedLinks, bool inOutForm)
    {
        for (int i = 0; i < copiedLinks.size() && ! oldIDs.isEmpty(); ++i)
        {
            auto* copied = RUZLinks::asLink (copiedLinks[i]);

            if (copied == nullptr)
                continue;

            // With oldIDs {5, 9} and newIDs {21, 22}, a cable to component 9 finds j = 1 and goes
            // to 22. A cable to a component outside the copied set gives -1 and is left out, so a
            // paste adds no cable to the original parts.
            const int j = oldIDs.indexOf (copied->destinationComponentID);

            if (j < 0)
                continue;

            const auto newDestination = j < newIDs.size() ? newIDs[j] : (juce::uint16) 0;
            auto owned = XObjectFactory::XcreateOwned<XLink> (XgetLinkObjectID(), this);
            auto* link = owned.get();
            bool attached = false;

            if (link == nullptr)
            {
                XLogger::Xlog (XLOG_ERROR, inOutForm ? "RUZ::XcreateNewInputAndOutputSourceLinkWithExistingPosition: Cannot create link object"
                                                     : "RUZ::XcreateNewOutputLinkWithExistingPosition: Cannot create link object");
            }
            else
            {
                // The source becomes this point's owner, while both point indexes stay as copied,
                // because pasted components number their points alike. The path is copied after
                // the set-up, so the set-up cannot overwrite it.
                link->XinitializeNewLink (inOutForm ? 1 : 0, parent->componentID, copied->sourceIndex, newDestination, copied->destinationIndex);
                copied->XcopyLinkPositionWithOffset (link, dx, dy);

                if (! xadoptLink (owned, inOutForm))
                {
                    link->XdisconnectComponent();
                    owned.reset();
                }
                else
                {
                    attached = true;
                    xnotifyNewLink (link, inOutForm);
                    XpropagateParentModifiedState (true);
                }
            }

            // attached is tested first: after a refusal the link has been freed and must not be
            // touched. A link that is attached but fails to reconnect stays in the list and only
            // turns the result false.
            if (attached && link->XreConnectLinks())
                continue;

            XLogger::Xlog (XLOG_ERROR, "RUZ::XreConnectIOLinksFromPastedObjects: Error reconnecting output link number:" + juce::String (i));
            ok = false;
        }
    };

    pasteLinks (copiedPoint->outputLinks, false);
    pasteLinks (copiedPoint->inOutSourceLinks, true);
    xrecomputeConnected();
    return ok;
}

// Puts back a link that an earlier step took off, such as one an undo restores. It must still name
// this point's owner as its source. The link joins the list only after it has reconnected, and
// from then on the point owns it again.
bool RUZ::xreConnectRemovedLink (XComponent* component, bool inOutForm)
{
    const juce::String operation = inOutForm ? "RUZ::XreConnectRemovedInputAndOutputLink" : "RUZ::XreConnectRemovedOutputLink";
    auto* link = RUZLinks::asLink (component);

    if (link == nullptr || parent == nullptr || link->sourceComponentID != parent->componentID)
    {
        XLogger::Xlog (XLOG_ERROR, operation + ": Cannot Add link. Unexpected Comp ID ");
        return false;
    }

    if (! link->XreConnectLinks() || ! (inOutForm ? XaddInOutSourceLink (link) : XaddOutputLink (link)))
    {
        XLogger::Xlog (XLOG_ERROR, operation + ": Cannot Add link.");
        return false;
    }

    xnotifyNewLink (link, inOutForm);
    return true;
}

bool RUZ::XreConnectRemovedOutputLink (XComponent* link)
{
    return xreConnectRemovedLink (link, false);
}

bool RUZ::XreConnectRemovedInputAndOutputLink (XComponent* link)
{
    return xreConnectRemovedLink (link, true);
}

// Only tells the listeners; the lists must already be, or still have to be, changed by the caller.
// outputForm selects which of the two handlers is called.
void RUZ::XnotifyLinkDeleted (XBaseObject* link, bool outputForm)
{
    RUZLinks::callListeners (listeners, [&] (RUZListener& l)
    {
        if (outputForm)
            l.RUZOutputSourceLinkDeletedHandler (link);
        else
            l.RUZInputAndOutputSourceLinkDeletedHandler (link);
    });
}

// Two links count as duplicates when source and destination, component and index, all agree. The
// first of each group stays and the later ones go: if entries 0, 2 and 5 match, 2 and 5 are
// deleted. As one always remains, the connected flag stays right.
void RUZ::XremoveDuplicateOutputLinks()
{
    juce::Array<XComponent*> collected;

    for (int b = 0; b < outputLinks.size(); ++b)
    {
        auto* first = RUZLinks::asLink (outputLinks[b]);

        if (first == nullptr || collected.contains (first))
            continue;

        for (int k = b + 1; k < outputLinks.size(); ++k)
        {
            auto* other = RUZLinks::asLink (outputLinks[k]);

            if (other == nullptr || other == first || collected.contains (other))
                continue;

            if (other->sourceComponentID == first->sourceComponentID && other->sourceIndex == first->sourceIndex
                && other->destinationComponentID == first->destinationComponentID && other->destinationIndex == first->destinationIndex)
                collected.add (other);
        }
    }

    // Deleting waits until the search is over. Removing entries during the loops would shift the
    // indexes and leave first or other pointing at freed links.
    for (auto* link : collected)
    {
        outputLinks.removeAllInstancesOf (link);
        delete link;
        XLogger::Xlog (XLOG_ERROR, "RUZ::XremoveDuplicateOutputLinks: Detected duplicate links! Removing duplicates");
    }
}

// Renumbers the point and the matching end of each cable that meets it. Links store point numbers
// and not pointers to points, so a stale index would make them reconnect elsewhere after a load.
void RUZ::XsetPointIndex (int index)
{
    if (index == pointNumber)
        return;

    pointNumber = index;

    auto renumber = [index] (XComponent* c, bool destinationEnd)
    {
        auto* link = RUZLinks::asLink (c);

        if (link == nullptr)
            return;

        // Incoming cables carry this point's number in destinationIndex, outgoing ones in
        // sourceIndex. Only links whose value really changes send a change message.
        auto& field = destinationEnd ? link->destinationIndex : link->sourceIndex;

        if (field != index)
        {
            field = index;
            link->sendChangeMessage();
        }
    };

    renumber (inputLink, true);

    for (auto* link : inOutDestLinks)
        renumber (link, true);

    for (auto* link : inOutSourceLinks)
        renumber (link, false);

    for (auto* link : outputLinks)
        renumber (link, false);
}

void RUZ::XdisconnectComponent()
{
    // Works on a copy, because disconnecting a link may take it out of the very lists being
    // walked.
    juce::Array<XComponent*> all (outputLinks);
    all.addArray (inOutSourceLinks);

    if (inputLink != nullptr)
        all.add (inputLink);

    all.addArray (inOutDestLinks);

    for (auto* link : all)
    {
        if (link == nullptr)
            continue;

        link->XdisconnectComponent();

        // The link may already be gone from this point's lists; it is freed once, here,
        // unless an undo buffer keeps it.
        outputLinks.removeAllInstancesOf (link);
        inOutSourceLinks.removeAllInstancesOf (link);
        inOutDestLinks.removeAllInstancesOf (link);

        if (inputLink == link)
            inputLink = nullptr;

        // A link with undoHold set is kept alive for the undo buffer, which may put it back
        // through xreConnectRemovedLink. Incoming links are freed here too, unlike in the
        // destructor, since disconnecting has detached them from their source.
        if (! link->undoHold)
            delete link;
    }

    outputLinks.clear();
    inOutSourceLinks.clear();
    inputLink = nullptr;
    inOutDestLinks.clear();
}

// Returns the name of the first tagged link. On false, tag is left as the caller set it, both when
// no link is tagged and when the point is not an output.
bool RUZ::XhasLinkTag (juce::String& tag)
{
    if (direction != 1)
    {
        XLogger::Xlog (XLOG_ERROR, "RUZ::XhasLinkTag: Trying to check name tag for an input point");
        return false;
    }

    for (auto* c : outputLinks)
        if (auto* link = RUZLinks::asLink (c); link != nullptr && link->isTag)
        {
            tag = link->tagName;
            return true;
        }

    return false;
}

// Gives every tagged link of the point the same name, so they keep agreeing with what XhasLinkTag
// reports. True means the direction was right, even if no link is tagged.
bool RUZ::XapplyLinkTagName (juce::String& tag)
{
    if (direction != 1)
    {
        XLogger::Xlog (XLOG_ERROR, "RUZ::XapplyLinkTagName: Trying to modify name tag for an input point");
        return false;
    }

    for (auto* c : outputLinks)
        if (auto* link = RUZLinks::asLink (c); link != nullptr && link->isTag)
        {
            link->tagName = tag;
            link->sendChangeMessage();
        }

    return true;
}

// True means the name is free on this point; false means a tagged link already has it or the point
// is not an output. The comparison is exact, so "Bus" and "bus" count as different names.
bool RUZ::XcheckLinkTagName (juce::String& tag)
{
    if (direction != 1)
    {
        XLogger::Xlog (XLOG_ERROR, "RUZ::XcheckLinkTagName: Trying to check name tag for an input point");
        return false;
    }

    for (auto* c : outputLinks)
        if (auto* link = RUZLinks::asLink (c); link != nullptr && link->isTag && link->tagName == tag)
            return false;

    return true;
}
