/*
 * Keeps one connection between two components as IDs and point indexes, and turns these into
 * component pointers once the link has a container. XreObtainSourceIOObject finds the source point
 * and makes it the parent, XreConnectLinks registers the link with the destination point, and
 * XdisconnectComponent takes it out of both ends again. The behavior field decides whether the
 * source index counts in the source's output list or its input list, while the destination index
 * counts in the input list. Label requests arriving at the link are handed on to the destination
 * point. Loading and saving work on the IDs, indexes and coordinates, so a link that was just
 * loaded or cloned still has to be connected.
 */
#include "model/core/XLink.h"

#include "model/core/QueltoContainer.h"
#include "model/core/RUZ.h"
#include "model/core/XConnectivityComponent.h"
#include "model/core/XDocumentContainer.h"
#include "model/core/XDxfDocWriter.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XXMLUtility.h"

#include <cstring>

// These texts open an attribute when saving: a leading space, the name, then the equals sign and
// quote. XloadXMLAttribute reads by the bare name, such as SRCID for this kind of tag, so a name
// changed here must be changed there too or saved values are no longer found.
const juce::String XLink::C_linkBehaviorTag (" B=\"");
const juce::String XLink::C_linkSourceCompIDTag (" SRCID=\"");
const juce::String XLink::C_linkDestCompIDTag (" DSTID=\"");
const juce::String XLink::C_linkSourceOutIndexTag (" SRCIDX=\"");
const juce::String XLink::C_linkDestInIndexTag (" DSTIDX=\"");
const juce::String XLink::C_linkXStartTag (" SX=\"");
const juce::String XLink::C_linkYStartTag (" SY=\"");
const juce::String XLink::C_linkXEndTag (" EX=\"");
const juce::String XLink::C_linkYEndTag (" EY=\"");
const juce::String XLink::C_linkTypeTag (" T=\"");
const juce::String XLink::C_linkIsTagTag (" TAG=\"");
const juce::String XLink::C_linkTagNameTag (" TAG_N=\"");
// A route point attribute is joined from this prefix, the point number and one of the two endings
// below, so the Y of point 3 is written as P3Y.
const juce::String XLink::C_linkPointTag (" P");
const juce::String XLink::C_linkXCoordTag ("X=\"");
const juce::String XLink::C_linkYCoordTag ("Y=\"");

namespace XLinkPoints
{
    // Gives null for an index outside the list, zero being the first valid one, so indexes read
    // from a file can be passed in unchecked. The entry itself can also be null, so callers test
    // the result either way.
    RUZ* pointAt (juce::Array<RUZ*>& list, int index)
    {
        return juce::isPositiveAndBelow (index, list.size()) ? list[index] : nullptr;
    }
}

// The two component pointers are only set to null here. The points at either end are not told, so
// a connected link has to go through XdisconnectComponent before it is initialized again.
void XLink::XobjectInitialize()
{
    sourceComponentID = destinationComponentID = 0;
    sourceIndex = destinationIndex = 0;
    behavior = 0;
    startX = startY = endX = endY = 0;

    for (int k = 0; k < 6; ++k)
        routeX[k] = routeY[k] = 0;

    linkType = routePointCount = 0;
    sourceComponent = destinationComponent = nullptr;
    hasRoutePoints = isTag = false;
    tagName = {};
    XComponent::XobjectInitialize();
}

// Copies the IDs and indexes but not the two component pointers, so the copy is not registered at
// any point until it is connected in its own container. The base part is copied even when the
// target turns out not to be a link.
void XLink::XobjectClone (XBaseObject* target, bool deep)
{
    XComponent::XobjectClone (target, deep);

    auto* link = dynamic_cast<XLink*> (target);

    if (link == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XLink::XobjectClone: Invalid object type!");
        return;
    }

    link->sourceComponentID = sourceComponentID;
    link->destinationComponentID = destinationComponentID;
    link->sourceIndex = sourceIndex;
    link->destinationIndex = destinationIndex;
    link->behavior = behavior;
    link->startX = startX;
    link->startY = startY;
    link->endX = endX;
    link->endY = endY;

    for (int k = 0; k < 6; ++k)
    {
        link->routeX[k] = routeX[k];
        link->routeY[k] = routeY[k];
    }

    link->linkType = linkType;
    link->routePointCount = routePointCount;
    link->hasRoutePoints = hasRoutePoints;
    link->isTag = isTag;
    link->tagName = tagName;
}

// Copies the drawn position only; IDs, indexes and tag of the target stay as they are. Route
// points beyond routePointCount are copied without the offset, so unused zeros stay zero and are
// still left out when saving. With linkType 2 and dx 10, a routeX[0] of 50 becomes 60 while a
// routeX[2] of 0 stays 0.
void XLink::XcopyLinkPositionWithOffset (XLink* target, int dx, int dy) const
{
    if (target == nullptr)
        return;

    target->startX = startX + dx;
    target->startY = startY + dy;
    target->endX = endX + dx;
    target->endY = endY + dy;

    for (int k = 0; k < 6; ++k)
    {
        const bool shifted = k < routePointCount;
        target->routeX[k] = routeX[k] + (shifted ? dx : 0);
        target->routeY[k] = routeY[k] + (shifted ? dy : 0);
    }

    target->linkType = linkType;
    target->routePointCount = routePointCount;
    target->hasRoutePoints = hasRoutePoints;
}

// A link is described by its attributes alone, so child elements are not looked at. A false result
// means the link was refused and must not be connected.
bool XLink::XloadXML (juce::XmlElement* element)
{
    return XloadXMLAttribute (element);
}

// Refuses the link with false for a component ID out of range or a route point numbered 6 or
// higher; coordinates that are too large are only limited. Fields read before a refusal keep their
// new values, so a refused link is not left as it was.
bool XLink::XloadXMLAttribute (juce::XmlElement* element)
{
    XComponent::XloadXMLAttribute (element);

    behavior = XXMLUtility::XreadInt (element, "B");

    // Component numbers are 16 bits: a number outside them would be cut, connecting the link
    // to another component or to none, so such a link is refused.
    for (const auto* tag : { "SRCID", "DSTID" })
    {
        // The test is made on the full int before the cast below: 65535 passes, whereas 65537
        // would turn into 1 once cut to 16 bits. Zero passes as well and means that this end names
        // no component, which XreConnectLinks skips.
        if (! juce::isPositiveAndBelow (XXMLUtility::XreadInt (element, tag), 65536))
        {
            XLogger::Xlog (XLOG_ERROR, juce::String ("XLink::XloadXMLAttribute: Component ID out of range:") + tag + "="
                                           + (element != nullptr ? element->getStringAttribute (tag) : juce::String()));
            return false;
        }
    }

    sourceComponentID = (juce::uint16) XXMLUtility::XreadInt (element, "SRCID");
    destinationComponentID = (juce::uint16) XXMLUtility::XreadInt (element, "DSTID");
    sourceIndex = XXMLUtility::XreadInt (element, "SRCIDX");
    destinationIndex = XXMLUtility::XreadInt (element, "DSTIDX");
    startX = XXMLUtility::XreadInt (element, "SX");
    startY = XXMLUtility::XreadInt (element, "SY");
    endX = XXMLUtility::XreadInt (element, "EX");
    endY = XXMLUtility::XreadInt (element, "EY");
    linkType = XXMLUtility::XreadInt (element, "T");
    // The count is not stored in the file but follows from the type: type 3 gives 2 * 3 - 2 = 4
    // points. A type outside 2 to 4 gives 0, even when the element carries route point attributes.
    routePointCount = XrouteCountForType (linkType);
    isTag = XXMLUtility::XreadFlag (element, "TAG");
    tagName = XXMLUtility::XreadText (element, "TAG_N");

    // A link holds six route points: a file with more would lose them on its next save. The
    // attributes are walked once (the framework's access by number walks them from the first).
    juce::String beyond;

    if (element != nullptr)
    {
        XXMLUtility::XforEachAttribute (*element, [&beyond] (const char* name, const juce::String&)
        {
            const auto length = std::strlen (name);

            // Tests the raw characters first, so that a String is only made for names that can be
            // route points. Three characters are the shortest form, as in P6X, and once one name
            // has been found the remaining ones are skipped.
            if (beyond.isNotEmpty() || length < 3 || name[0] != 'P' || (name[length - 1] != 'X' && name[length - 1] != 'Y'))
                return;

            const juce::String attribute (name);

            // Looks at what stands between the P and the last letter: P12Y gives 12 and is
            // refused, P5X gives 5 and passes. A name with anything but digits there is some other
            // attribute and is ignored.
            if (attribute.substring (1, attribute.length() - 1).containsOnly ("0123456789")
                && attribute.substring (1, attribute.length() - 1).getIntValue() >= 6)
                beyond = attribute;
        });
    }

    if (beyond.isNotEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, "XLink::XloadXMLAttribute: route point " + beyond + " of link ID " + juce::String ((int) componentID)
                                       + " beyond the 6 a link holds");
        return false;
    }

    static const char* const routeNames[6][2] = { { "P0X", "P0Y" }, { "P1X", "P1Y" }, { "P2X", "P2Y" },
                                                  { "P3X", "P3Y" }, { "P4X", "P4Y" }, { "P5X", "P5Y" } };

    for (int k = 0; k < 6; ++k)
    {
        routeX[k] = XXMLUtility::XreadInt (element, routeNames[k][0]);
        routeY[k] = XXMLUtility::XreadInt (element, routeNames[k][1]);

        // This flag is only ever raised here, so it relies on XobjectInitialize having cleared it.
        // It depends on a coordinate being nonzero, not on the link type, so a route whose points
        // all lie at 0,0 does not raise it.
        if (routeX[k] != 0 || routeY[k] != 0)
            hasRoutePoints = true;
    }

    // Points beyond the largest drawing extent are brought back to it, as component positions
    // are, so moving, fitting and drawing the link stays in range.
    bool clamped = false;

    // Limits the value in place and remembers whether anything changed, so a link with several
    // distant points gives one warning instead of one for each coordinate.
    auto clamp = [&clamped] (juce::int32& value)
    {
        const auto limited = juce::jlimit (-XDocumentContainer::C_largestExtent, XDocumentContainer::C_largestExtent, value);
        clamped = clamped || limited != value;
        value = limited;
    };

    for (auto* value : { &startX, &startY, &endX, &endY })
        clamp (*value);

    // All six points are limited, not just the first routePointCount, because saving writes any of
    // the six that is nonzero.
    for (int k = 0; k < 6; ++k)
    {
        clamp (routeX[k]);
        clamp (routeY[k]);
    }

    if (clamped)
        XLogger::Xlog (XLOG_WARNING, "XLink::XloadXMLAttribute: a point of link ID " + juce::String ((int) componentID) + " out of range, brought within "
                                         + juce::String (XDocumentContainer::C_largestExtent));

    return true;
}

// The opening tag is left without its closing bracket, since the attributes written during the
// base call still belong inside it. The chain stops at the first write that fails, so a false
// result can leave a partial element in the stream. The first flag is ignored and the base is
// given false for it.
bool XLink::XupdateXML (juce::FileOutputStream* stream, bool, bool touchPanelForm, bool panelFileForm)
{
    const auto elementName = XgetElementName();

    return XXMLUtility::XappendJoined (stream, { "\n<", elementName })
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendJoined (stream, { "\n</", elementName, ">" });
}

// Writes attributes only where they differ from zero, false or empty, which keeps the elements
// short. The order of the calls is the order in the file; loading goes by name and does not depend
// on it.
bool XLink::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    // A zero counts as written, so the chain below goes on to the next attribute; only a failed
    // write ends it.
    auto number = [stream] (const juce::String& tag, int value) { return value == 0 || XXMLUtility::XappendTagValue (stream, tag, value); };

    if (! (number (C_linkBehaviorTag, behavior)
           && number (C_linkSourceCompIDTag, sourceComponentID)
           && number (C_linkDestCompIDTag, destinationComponentID)
           && number (C_linkSourceOutIndexTag, sourceIndex)
           && number (C_linkDestInIndexTag, destinationIndex)
           && number (C_linkXStartTag, startX)
           && number (C_linkYStartTag, startY)
           && number (C_linkXEndTag, endX)
           && number (C_linkYEndTag, endY)
           && number (C_linkTypeTag, linkType)))
        return false;

    if (isTag && ! XXMLUtility::XappendTagValue (stream, C_linkIsTagTag, "TRUE"))
        return false;

    // The tag name is free text and could hold quotes or angle brackets, so it is escaped, unlike
    // the numbers and the fixed word above.
    if (tagName.isNotEmpty() && ! XXMLUtility::XappendEscapedTagValue (stream, C_linkTagNameTag, tagName))
        return false;

    // The tags of route points are only made for the points that are written.
    for (int k = 0; k < 6; ++k)
    {
        // X and Y are written separately: a point at 0,40 leaves only its Y attribute. Points
        // beyond routePointCount are written as well, so stored coordinates are not lost for a
        // link type that does not use them.
        if (routeX[k] != 0 && ! number (C_linkPointTag + juce::String (k) + C_linkXCoordTag, routeX[k]))
            return false;

        if (routeY[k] != 0 && ! number (C_linkPointTag + juce::String (k) + C_linkYCoordTag, routeY[k]))
            return false;
    }

    return true;
}

// Both kinds of links end in the input list, since input/output points are kept there too. The
// result is null until destinationComponent is set, and the label methods take that as nothing to
// pass on.
RUZ* XLink::xgetDestinationPoint() const
{
    auto* component = dynamic_cast<XConnectivityComponent*> (destinationComponent);
    return component != nullptr ? XLinkPoints::pointAt (component->inputPoints, destinationIndex) : nullptr;
}

// Works from the stored component pointer and not from the ID, so it gives null until the source
// has been looked up in the container.
RUZ* XLink::xgetSourceOutputPoint() const
{
    auto* component = dynamic_cast<XConnectivityComponent*> (sourceComponent);

    if (component == nullptr)
        return nullptr;

    // A link from an input/output point starts in the source's input list.
    return XLinkPoints::pointAt (behavior == 0 ? component->outputPoints : component->inputPoints, sourceIndex);
}

// Adds a row only for an end that is connected. Each row shows the point's own label, or its base
// label when that is empty, and can be changed only while editing. The numbers must match those
// handled in XupdatePropertyAttributes.
bool XLink::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XComponent::XloadPropertyAttributes (list, editing, layout);

    if (auto* source = xgetSourceOutputPoint())
        list.XaddPropertyData (35, ! editing, juce::var (source->label.isNotEmpty() ? source->label : source->baseLabel));

    if (auto* destination = xgetDestinationPoint())
    {
        list.XaddPropertyData (36, ! editing, juce::var (destination->label.isNotEmpty() ? destination->label : destination->baseLabel));
        // This row starts empty because it has no value of its own: text entered here is given to
        // both ends at once.
        list.XaddPropertyData (37, ! editing, juce::var (juce::String()));
    }

    if (isTag)
        list.XaddPropertyData (199, ! editing, juce::var (tagName));

    return true;
}

// Checks the label before anything is changed, so a refused one leaves the point as it was and
// only shows the message. The label is passed by reference through all steps, so a later step
// works with whatever an earlier one left in it.
bool XLink::xrelabel (RUZ* point, juce::String& newLabel)
{
    juce::String message;

    if (! point->XtriggerConnectivityComponentCheckLabelName (false, point, point, newLabel, message))
    {
        xshowWarningMessage (message);
        return false;
    }

    point->XtriggerConnectivityComponentLabelChange (false, point, point, false, newLabel);
    point->XtriggerConnectivityComponentPostLabelChangeProcessing (false, point, point, newLabel);
    point->XtriggerSizableComponentDataModelUpdatedCallback();
    return true;
}

// The base class gets the property first, and only what it does not take is handled here. False
// means either an unknown property or a refused label, and in both cases the parent is not marked
// as modified.
bool XLink::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XComponent::XupdatePropertyAttributes (property, value))
        return true;

    auto newLabel = value.toString();

    if (property == 35 || property == 36)
    {
        auto* point = property == 35 ? xgetSourceOutputPoint() : xgetDestinationPoint();

        if (point == nullptr || ! xrelabel (point, newLabel))
            return false;

        XpropagateParentModifiedState (true);
        return true;
    }

    if (property == 37)
    {
        auto* source = xgetSourceOutputPoint();
        auto* destination = xgetDestinationPoint();

        if (source == nullptr || destination == nullptr)
            return false;

        juce::String message;

        // Both ends are checked before either is changed; otherwise a label refused by the
        // destination would already stand at the source. The second check is skipped when the
        // first refuses, so the message shown is that of the end that refused.
        if (! source->XtriggerConnectivityComponentCheckLabelName (false, source, source, newLabel, message)
            || ! destination->XtriggerConnectivityComponentCheckLabelName (true, destination, destination, newLabel, message))
        {
            xshowWarningMessage (message);
            return false;
        }

        // The source finishes its change, its follow-up work and its notification before the
        // destination begins. Both use the same newLabel, so a change made to it at the source
        // would carry over.
        source->XtriggerConnectivityComponentLabelChange (false, source, source, false, newLabel);
        source->XtriggerConnectivityComponentPostLabelChangeProcessing (false, source, source, newLabel);
        source->XtriggerSizableComponentDataModelUpdatedCallback();
        destination->XtriggerConnectivityComponentLabelChange (true, destination, destination, false, newLabel);
        destination->XtriggerConnectivityComponentPostLabelChangeProcessing (true, destination, destination, newLabel);
        destination->XtriggerSizableComponentDataModelUpdatedCallback();
        XpropagateParentModifiedState (true);
        return true;
    }

    return false;
}

// Black with full alpha stands for no colour of its own here: XprintDXFAttribute then leaves out
// the colour entry. A caller that wants a colour written has to pass another value.
bool XLink::XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle)
{
    return XprintDXFAttribute (stream, origin, second, handle, 0xFF000000);
}

// Writes the link as one polyline from the start through the route points to the end. The two
// point arguments are not used; the offset comes from the shared writer's containerOrigin, which
// has to be set before links are printed.
bool XLink::XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>*, juce::Point<int>*, unsigned int& handle, unsigned int colour)
{
    const auto origin = XDxfDocWriter::C_SingletonDXF.containerOrigin;
    using W = XDxfDocWriter;

    juce::Array<juce::Point<int>> vertices;
    vertices.add ({ startX, startY });

    // The second condition guards the fixed arrays, as routePointCount is a public field. With
    // linkType 2 the polyline gets 1 + 2 + 1 = 4 vertices, and with no route points just its two
    // ends.
    for (int k = 0; k < routePointCount && k < 6; ++k)
        vertices.add ({ routeX[k], routeY[k] });

    vertices.add ({ endX, endY });

    // The handle is taken and the caller's counter advanced before anything is written, so the
    // next entity gets a different number even if this one fails.
    const auto entityHandle = handle++;

    if (! (W::XwriteToken (stream, "0") && W::XwriteToken (stream, "LWPOLYLINE")
           && W::XwriteToken (stream, "5") && W::XwriteInt (stream, (int) entityHandle)
           && W::XwriteToken (stream, "100") && W::XwriteToken (stream, "AcDbEntity")))
        return false;

    if (colour != 0xFF000000 && ! (W::XwriteToken (stream, "420") && W::XwriteInt (stream, (int) colour)))
        return false;

    // The vertex count is written ahead of the vertices and must equal the number of coordinate
    // pairs that follow, which is why they are collected first.
    if (! (W::XwriteToken (stream, "100") && W::XwriteToken (stream, "AcDbPolyline")
           && W::XwriteToken (stream, "90") && W::XwriteInt (stream, vertices.size())))
        return false;

    // Y is subtracted from the origin because DXF counts upwards while the drawing counts
    // downwards: with an origin of 1000, a y of 300 becomes 700. The sums are made in 64 bits so
    // that they cannot overflow before XcoordinateOf receives them.
    for (auto& v : vertices)
        if (! (W::XwriteToken (stream, "10") && W::XwriteInt (stream, W::XcoordinateOf ((juce::int64) v.x + origin.x))
               && W::XwriteToken (stream, "20") && W::XwriteInt (stream, W::XcoordinateOf ((juce::int64) origin.y - v.y))))
            return false;

    return true;
}

// Null data is logged and leaves the list, the counters and added untouched. Otherwise added is
// true afterwards, whatever the base call set it to.
void XLink::XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber)
{
    if (data == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XLink::XfillBOMList: null bomData");
        return;
    }

    XComponent::XfillBOMList (data, add, added, list, newItem, itemNumber, cableNumber);

    // The row now describes this cable, whether it was listed here or is the caller's own.
    added = true;
}

// Lets a label check travel along the connection: the destination point takes the place of the
// source argument, while excluded is passed on unchanged. A link without a destination point has
// nothing to object to and accepts.
bool XLink::XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent*, XComponent* excluded, juce::String& newLabel, juce::String& message)
{
    auto* point = xgetDestinationPoint();
    return point == nullptr || point->XtriggerConnectivityComponentCheckLabelName (propagate, point, excluded, newLabel, message);
}

bool XLink::XtriggerConnectivityComponentLabelChange (bool propagate, XComponent*, XComponent* excluded, bool flag, juce::String& newLabel)
{
    auto* point = xgetDestinationPoint();

    if (point == nullptr)
        return true;

    // A refusal returns before the notification below, so the callback is only triggered for a
    // label that was accepted.
    if (! point->XtriggerConnectivityComponentLabelChange (propagate, point, excluded, flag, newLabel))
        return false;

    point->XtriggerSizableComponentDataModelUpdatedCallback();
    return true;
}

bool XLink::XtriggerConnectivityComponentPostLabelChangeProcessing (bool propagate, XComponent*, XComponent* excluded, juce::String& newLabel)
{
    auto* point = xgetDestinationPoint();
    return point == nullptr || point->XtriggerConnectivityComponentPostLabelChangeProcessing (propagate, point, excluded, newLabel);
}

// The parent is the source point, set by XreObtainSourceIOObject, so the container is found
// through it. A link without a parent gives null, which makes XcheckLinkTagName report the name as
// not usable.
XComponent* XLink::XgetContainerComponent()
{
    auto* point = XgetParentComponent();
    return point != nullptr ? point->XgetContainerComponent() : nullptr;
}

// Stores the two ends and connects at once. The container must be set beforehand: without one
// XreConnectLinks returns true although nothing was connected. After a failure the new IDs and
// indexes stay in the fields, so the caller should drop the link.
bool XLink::XinitializeNewLink (QueltoLinkBehavior newBehavior, juce::uint16 newSourceID, int newSourceIndex,
                                juce::uint16 newDestinationID, int newDestinationIndex)
{
    behavior = newBehavior;
    sourceComponentID = newSourceID;
    sourceIndex = newSourceIndex;
    destinationComponentID = newDestinationID;
    destinationIndex = newDestinationIndex;
    linkType = 0;

    if (XreConnectLinks())
        return true;

    XLogger::Xlog (XLOG_ERROR, "XLink::XinitializeNewLink: Error connecting link! Abourt link add");
    return false;
}

// True does not prove that the link is connected: a missing container, an ID of 0 or a component
// that is not found also give true. False comes only when the destination exists but its point is
// missing, has the wrong direction or does not accept the link.
bool XLink::XreConnectLinks()
{
    // A load reconnects every link of a project, between components of a few classes.
    thread_local XClassRunCast<XConnectivityComponent, 4> asConnectivity;
    auto* container = dynamic_cast<XBaseContainer*> (containerComponent);

    if (container == nullptr)
        return true;

    if (sourceComponentID != 0)
    {
        if (auto* source = asConnectivity (container->XgetChildComponent (sourceComponentID)))
        {
            if (sourceComponent != nullptr && sourceComponent != source)
                XLogger::Xlog (XLOG_WARNING, "XLink::XreConnectLinks: Reconnecting with a different source object");

            // The source is only remembered here, and the link is not entered at the source point,
            // unlike at the destination below.
            sourceComponent = source;
        }
    }

    if (destinationComponentID == 0)
        return true;

    auto* destination = asConnectivity (container->XgetChildComponent (destinationComponentID));

    if (destination == nullptr)
        return true;

    if (destinationComponent != nullptr && destinationComponent != destination)
        XLogger::Xlog (XLOG_WARNING, "XLink::XreConnectLinks: Reconnecting with a different destination object");

    auto* point = XLinkPoints::pointAt (destination->inputPoints, destinationIndex);

    if (point == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XLink::XreConnectLinks: Cannot get point. Error connecting inputs for destination object :" + juce::String ((int) destinationComponentID));
        return false;
    }

    // The direction of the point decides which of its connections takes the link: 2 is an
    // input/output point, 0 a plain input. destinationComponent is set only after the point
    // accepted the link, so a refused link does not later try to leave a point that never held it.
    if (point->direction == 2)
    {
        if (destination->XconnectInOutDestPoint (destinationIndex, this))
        {
            destinationComponent = destination;
            return true;
        }

        XLogger::Xlog (XLOG_ERROR, "XLink::XreConnectLinks: Error connecting inout for destination object :" + juce::String ((int) destinationComponentID));
        return false;
    }

    if (point->direction == 0)
    {
        if (destination->XconnectInputPoint (destinationIndex, this))
        {
            destinationComponent = destination;
            return true;
        }

        XLogger::Xlog (XLOG_ERROR, "XLink::XreConnectLinks: Error connecting inputs for destination object :" + juce::String ((int) destinationComponentID));
        return false;
    }

    // Reached when the input list holds a point of any other direction, such as 1 for an output;
    // such a point cannot end a link.
    XLogger::Xlog (XLOG_ERROR, "XLink::XreConnectLinks: Invlid type. Error connecting inputs for destination object :" + juce::String ((int) destinationComponentID));
    return false;
}

// Finds the point that the link starts from and makes it the parent. Unlike in XreConnectLinks, a
// source that cannot be found is logged, and the result is null. An index outside the list also
// gives null and leaves the link without a parent.
XBaseObject* XLink::XreObtainSourceIOObject()
{
    auto* container = dynamic_cast<XBaseContainer*> (containerComponent);

    if (container == nullptr || sourceComponentID == 0)
        return nullptr;

    auto* source = dynamic_cast<XConnectivityComponent*> (container->XgetChildComponent (sourceComponentID));

    if (source == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XLink::XreObtainSourceDestintaionIOObject: Source Component Not found for ID :" + juce::String ((int) sourceComponentID));
        return nullptr;
    }

    sourceComponent = source;
    auto* point = XLinkPoints::pointAt (behavior == 0 ? source->outputPoints : source->inputPoints, sourceIndex);
    parent = point;
    return point;
}

// Leaves the destination first and the source second. Each pointer is cleared even when the point
// did not know the link, so a second call does nothing and logs nothing. The removals must not
// delete this link, because its fields are still used after them.
void XLink::XdisconnectComponent()
{
    if (auto* destination = dynamic_cast<XConnectivityComponent*> (destinationComponent))
    {
        auto* point = XLinkPoints::pointAt (destination->inputPoints, destinationIndex);

        if (behavior == 0)
        {
            if (point == nullptr || ! point->XremoveInputLink (this))
                XLogger::Xlog (XLOG_ERROR, "XConnectivityComponent::XdisconnectInputPoint: Error disconnecting Input Point index:" + juce::String (destinationIndex));
        }
        else
        {
            if (point == nullptr || point->direction != 2 || ! point->XremoveInOutDestLink (this))
                XLogger::Xlog (XLOG_ERROR, "XConnectivityComponent::XdisconnectInOutDestPoint: Error disconnecting InOut Destination Point index:" + juce::String (destinationIndex));
        }

        destinationComponent = nullptr;
    }

    if (auto* source = dynamic_cast<XConnectivityComponent*> (sourceComponent))
    {
        // The same choice of list as in XreObtainSourceIOObject: the index only has meaning
        // together with behavior, so neither may change while the link is connected.
        if (behavior == 0)
        {
            auto* point = XLinkPoints::pointAt (source->outputPoints, sourceIndex);

            if (point == nullptr || ! point->XremoveOutputLink (this))
                XLogger::Xlog (XLOG_ERROR, "XConnectivityComponent::XdisconnectOutputPoint: Error disconnecting Output Point index:" + juce::String (sourceIndex));
        }
        else
        {
            auto* point = XLinkPoints::pointAt (source->inputPoints, sourceIndex);

            if (point == nullptr || point->direction != 2 || ! point->XremoveInOutSourceLink (this))
                XLogger::Xlog (XLOG_ERROR, "XConnectivityComponent::XdisconnectInOutSourcePoint: Error disconnecting InOut Source Point index:" + juce::String (sourceIndex));
        }

        sourceComponent = nullptr;
    }
}

// True means that no tagged link at another output point of the container has this name; upper and
// lower case count as different. Links at the same source point may share a name, since they carry
// the same output. An unconnected link or one without a container gets false, as the name cannot
// be checked.
bool XLink::XcheckLinkTagName (juce::String& candidate)
{
    auto* source = dynamic_cast<XConnectivityComponent*> (sourceComponent);

    if (source == nullptr)
        return false;

    auto* own = XLinkPoints::pointAt (behavior != 0 ? source->inputPoints : source->outputPoints, sourceIndex);

    if (own == nullptr)
        return false;

    auto* container = dynamic_cast<XBaseContainer*> (XgetContainerComponent());

    if (container == nullptr)
        return false;

    for (auto* child : container->children)
    {
        auto* component = dynamic_cast<XConnectivityComponent*> (child);

        if (component == nullptr)
            continue;

        // Looks at indexes 0 to 255 at most. An outputCount larger than the list does no harm, as
        // pointAt gives null for the missing entries and they are skipped.
        for (int i = 0; i < component->outputCount && i <= 255; ++i)
        {
            auto* point = XLinkPoints::pointAt (component->outputPoints, i);

            if (point == nullptr || point == own)
                continue;

            if (point->direction != 1)
            {
                XLogger::Xlog (XLOG_ERROR, "RUZ::XcheckLinkTagName: Trying to check name tag for an input point");
                return false;
            }

            for (auto* held : point->outputLinks)
                if (auto* link = dynamic_cast<XLink*> (held); link != nullptr && link->isTag && link->tagName == candidate)
                    return false;
        }
    }

    return true;
}
