#include "model/core/QueltoContainer.h"

#include "ids/XUniqueName.h"
#include "model/core/RUZ.h"
#include "model/core/XConnectivityComponent.h"
#include "model/core/XDxfDocWriter.h"
#include "model/core/XEditingAttributes.h"
#include "model/core/XLink.h"
#include "model/core/XNamedComponent.h"
#include "model/core/XObjectFactory.h"
#include "model/core/XObjectIDTable.h"
#include "services/XCachePrefetch.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XSameClassCast.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>
#include <utility>

const juce::String XBaseContainer::C_containerWidthTag (" CONTAINER_WIDTH=\"");
const juce::String XBaseContainer::C_containerHeightTag (" CONTAINER_HEIGHT=\"");
const juce::String XBaseContainer::C_endQuoteTag ("\"");

XBaseContainer::XBaseContainer() = default;

XBaseContainer::~XBaseContainer()
{
    auto remaining = children;
    children.clear();

    for (auto* child : remaining)
        delete child;
}

XComponentIDReservations* XBaseContainer::XfindIDReservations() const
{
    if (idReservations != nullptr)
        return idReservations;

    // A design is held by its device, which the project holds: the first container up the
    // chain with reservations answers.
    auto* self = XgetContainerObject();

    for (auto* holder = self != nullptr ? self->parent : nullptr; holder != nullptr; holder = holder->parent)
        if (auto* container = dynamic_cast<const XBaseContainer*> (holder); container != nullptr && container->idReservations != nullptr)
            return container->idReservations;

    return nullptr;
}

XBaseObject* XBaseContainer::XgetContainerObject() const
{
    return dynamic_cast<XBaseObject*> (const_cast<XBaseContainer*> (this));
}

void XBaseContainer::XsetNameRegistry (std::unique_ptr<XUniqueName> registry)
{
    nameRegistry = std::move (registry);
}

void XBaseContainer::XsetEditingAttributes (std::unique_ptr<XContainerEditingAttributes> attributes)
{
    editingAttributes = std::move (attributes);
}

void XBaseContainer::XaddContainerListener (XContainerListener* listener)            { listeners.addIfNotAlreadyThere (listener); }
void XBaseContainer::XremoveContainerListener (XContainerListener* listener)         { listeners.removeAllInstancesOf (listener); }
void XBaseContainer::XaddContainerRemovalListener (XContainerListener* listener)     { removalListeners.addIfNotAlreadyThere (listener); }
void XBaseContainer::XremoveContainerRemovalListener (XContainerListener* listener)  { removalListeners.removeAllInstancesOf (listener); }

void XBaseContainer::XcallListeners (juce::Array<XContainerListener*>& list, const std::function<void (XContainerListener&)>& f)
{
    XcallListenersLastFirst (list, f);
}

bool XBaseContainer::XacceptsChildObjectID (QueltoObjectID objectID) const
{
    QueltoObjectFamily family;

    // IDs the table does not list are left to the factory, which refuses and logs them.
    if (! XObjectFactory::XgetObjectFamily (objectID, family))
        return true;

    return family == QueltoObjectFamily::module || family == QueltoObjectFamily::component
        || family == QueltoObjectFamily::container || family == QueltoObjectFamily::device;
}

bool XBaseContainer::XisChildOfClass (QueltoObjectID objectID, const char* className)
{
    const auto* row = XObjectIDTable::XfindRow (objectID);
    return row == nullptr || std::strcmp (row->className, className) == 0;
}

bool XBaseContainer::XloadContainerXML (juce::XmlElement* element)
{
    auto* self = XgetContainerObject();

    if (self == nullptr)
    {
        XLogger::Xlog (XLOG_INFO, "XBaseContainer->XloadContainerXML: Non Base Object passed in. Invalid object!");
        return false;
    }

    if (element == nullptr)
        return false;

    juce::Array<juce::XmlElement*> editingElements;

    // Through the reader's own walk: a document still being read hands each child over as it
    // is complete.
    for (auto* childElement : XXMLUtility::XchildrenOf (element))
    {
        XseeChildElement (*childElement);

        if (XXMLUtility::XtagIs (childElement, "EDIT_ATTR"))
            editingElements.add (childElement);

        // Tags are told by their bytes: equal UTF-8 text is equal bytes, and the framework's
        // comparison decodes every character of both.
        bool allowed = false;
        const auto* tag = XXMLUtility::XtagText (*childElement);

        for (int i = 0; ! allowed && i < allowedChildElementNameCount && allowedChildElementNames != nullptr; ++i)
            allowed = std::strcmp (tag, allowedChildElementNames[i].toRawUTF8()) == 0;

        if (! allowed)
            continue;

        // Every read of the child, these first ones too, goes through one index of its attributes.
        XXMLUtility::XAttributeReadScope attributeIndex (childElement);

        if (! XXMLUtility::XhasAttribute (childElement, "DEF_ID"))
            continue;

        QueltoObjectID objectID = XXMLUtility::XreadInt (childElement, "DEF_ID");

        // Older files stored the network audio transmitter and receiver under these two IDs.
        if (objectID == 70015 || objectID == 70016)
        {
            auto definitionName = childElement->getStringAttribute ("DEF_NAME");

            if (definitionName == "SYSTEM_DANTE_IO_TRANSMITTER")
                objectID = 70019;
            else if (definitionName == "SYSTEM_DANTE_IO_RECEIVER")
                objectID = 70020;
        }

        if (objectID == C_noObjectID)
            continue;

        // Component numbers are 16 bits: a number outside them would be cut and the cables
        // naming it would no longer connect, so such a file is refused.
        if (XXMLUtility::XhasAttribute (childElement, "COMP_ID") && ! juce::isPositiveAndBelow (XXMLUtility::XreadInt (childElement, "COMP_ID"), 65536))
        {
            XLogger::Xlog (XLOG_ERROR, "XBaseContainer->XloadContainerXML: Component ID out of range:" + childElement->getStringAttribute ("COMP_ID"));
            return false;
        }

        QueltoObjectFamily family;

        if (XObjectFactory::XgetObjectFamily (objectID, family) && ! XacceptsChildObjectID (objectID))
        {
            XLogger::Xlog (XLOG_ERROR, "XBaseContainer->XloadContainerXML: Object ID not allowed in this container:" + juce::String (objectID));
            return false;
        }

        auto child = XObjectFactory::XcreateOwned (objectID, self);

        if (child == nullptr)
            return false;

        if (! child->XloadXML (childElement) || ! XaddChild (child.get()))
            return false;

        child.release();
    }

    // The editing attributes are read after every child, from the elements found on the way.
    for (auto* childElement : editingElements)
    {
        auto attributes = std::make_unique<XContainerEditingAttributes>();
        attributes->objectID = 231001;
        attributes->XobjectInitialize();
        attributes->viewObjectID = C_noObjectID;

        if (! attributes->XloadXMLAttribute (childElement))
        {
            XLogger::Xlog (XLOG_ERROR, "XBaseContainer->XloadXML: Error loading Editing Attriubte!");
            editingAttributes.reset();
            return false;
        }

        editingAttributes = std::move (attributes);
    }

    if (! XreConnectChildComponentLinks())
    {
        XLogger::Xlog (XLOG_INFO, "XBaseContainer->XloadContainerXML: Error re-connecting all links");
        return false;
    }

    return true;
}

bool XBaseContainer::XupdateContainerXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    for (auto* child : children)
        if (child == nullptr || ! child->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm))
            return false;

    if (editingAttributes != nullptr)
        return editingAttributes->XupdateXML (stream, storedPresets, touchPanelForm, panelFileForm);

    return true;
}

bool XBaseContainer::XloadContainerXMLFromResource (const char* resourceName)
{
    XLogger::Xlog (XLOG_ERROR, "XBaseContainer->XloadContainerXMLFromResource: Not implemented for resource:" + juce::String (resourceName));
    return false;
}

bool XBaseContainer::XloadContainerXMLFromDataBuffer (unsigned char*, unsigned int)
{
    XLogger::Xlog (XLOG_ERROR, "XBaseContainer->XloadContainerXMLFromDataBuffer: Not implemented");
    return false;
}

bool XBaseContainer::XcreateObjectEditor (XBaseObject*, int&, juce::Array<XBaseObject*>&)
{
    XLogger::Xlog (XLOG_ERROR, "XBaseContainer->XcreateObjectEditor: No Editor defined for object!");
    return false;
}

bool XBaseContainer::XcreateObjectControlPanel (XBaseObject*, juce::Array<XBaseObject*>&, juce::StringArray&)
{
    XLogger::Xlog (XLOG_ERROR, "XBaseContainer->XcreateObjectControlPanel: No Control Panel defined for object!");
    return false;
}

XBaseObject* XBaseContainer::XcreateObjectEditorForChild (XBaseObject*, XBaseObject*)
{
    XLogger::Xlog (XLOG_ERROR, "XBaseContainer->XcreateObjectEditorForChild: No Editor defined for object!");
    return nullptr;
}

bool XBaseContainer::XallowComponentPaste (unsigned int)
{
    return false;
}

XBaseObject* XBaseContainer::XgetChildComponent (juce::uint16 componentID)
{
    return childIndex[(juce::int16) componentID];
}

const juce::String& XBaseContainer::XgetChildComponentName (juce::uint16 componentID)
{
    if (auto* named = dynamic_cast<XNamedComponent*> (XgetChildComponent (componentID)))
        return named->name;

    return XUtility::C_stringEmpty;
}

void XBaseContainer::XsetContainerSize (int width, int height)
{
    if (width == containerWidth && height == containerHeight)
        return;

    containerWidth = width;
    containerHeight = height;
    XcallListeners (listeners, [width, height] (XContainerListener& l) { l.XcontainerSizeChangedHandler (width, height); });
}

bool XBaseContainer::XaddChild (XBaseObject* child)
{
    if (child == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBaseContainer::XaddChild: trying to add null child");
        return false;
    }

    // The answer is the container class's for the ID: an expansion adds thousands of one ID.
    if (! acceptedObjectID || *acceptedObjectID != child->objectID)
    {
        if (! XacceptsChildObjectID (child->objectID))
        {
            XLogger::Xlog (XLOG_ERROR, "XBaseContainer::XaddChild: Object ID not allowed in this container:" + juce::String (child->objectID));
            return false;
        }

        acceptedObjectID = child->objectID;
    }

    // A child without an ID takes a released one first, then the next unused one; with all
    // 65,534 taken it is refused before anything of the container changes. An ID that a
    // binding to a child that went still names is not handed out: the newcomer would take
    // over the binding.
    juce::uint16 freeID = 0;

    if (child->componentID == 0)
    {
        // Asked once, on the first candidate: the answer walks every binding of the project.
        auto* reservations = XareChildIDsNamedElsewhere() ? XfindIDReservations() : nullptr;
        std::optional<std::unordered_set<juce::uint16>> namedIDs;
        const auto named = [this, reservations, &namedIDs] (juce::uint32 id)
        {
            if (reservations == nullptr)
                return false;

            if (! namedIDs.has_value())
            {
                namedIDs.emplace();
                reservations->XforEachNamedComponentID (*this, [&namedIDs] (juce::uint16 n) { namedIDs->insert (n); });
            }

            return namedIDs->count ((juce::uint16) id) != 0;
        };

        // Taken out of the released IDs at once: nothing below refuses the child after this.
        // A released ID still named goes back into the table, for when nothing names it.
        juce::Array<juce::uint16> stillNamed;

        for (juce::int16 releasedKey = 0; freeID == 0 && releasedIDs.takeFirstNonZero (releasedKey, freeID);)
        {
            if (named (freeID))
            {
                stillNamed.add (freeID);
                freeID = 0;
            }
        }

        for (auto id : stillNamed)
            releasedIDs.set ((juce::int16) id, id);

        for (juce::uint32 id = nextID; freeID == 0 && id < 65535; ++id)
            if (! usedIDs.contains ((juce::int16) id) && ! named (id))
                freeID = (juce::uint16) id;

        // IDs below the last one handed out may have come free without being released.
        for (juce::uint32 id = 1; freeID == 0 && id < nextID; ++id)
            if (! usedIDs.contains ((juce::int16) id) && ! named (id))
                freeID = (juce::uint16) id;

        if (freeID == 0)
        {
            XLogger::Xlog (XLOG_ERROR, "XBaseContainer::XaddChild: No free component ID left. Child not added");
            return false;
        }
    }

    if (nameRegistry != nullptr)
    {
        // A load adds thousands of children of a few classes.
        thread_local XClassRunCast<XNamedComponent, 4> asNamed;

        if (auto* named = asNamed (child))
        {
            named->name = XobtainAvailableName (named->name);
            nameRegistry->XaddName (named->name);
        }
    }

    const auto key = (juce::int16) child->componentID;

    if (child->componentID != 0)
    {
        if (usedIDs.contains (key))
        {
            if (usedIDs[key] != child)
                XLogger::Xlog (XLOG_ERROR, "XBaseContainer::XaddChild: duplicate child compID. Cannot add to ID list :" + juce::String ((int) child->componentID));
        }
        else
        {
            usedIDs.set (key, child);
            releasedIDs.remove (key);

            if (child->componentID > nextID)
                nextID = child->componentID;
        }
    }
    else
    {
        usedIDs.set ((juce::int16) freeID, child);

        if (freeID > nextID)
            nextID = freeID;

        child->componentID = freeID;
    }

    const auto indexKey = (juce::int16) child->componentID;

    if (childIndex.contains (indexKey))
        XLogger::Xlog (XLOG_ERROR, "XBaseContainer::XaddChild: duplicate child compID :" + juce::String ((int) child->componentID));
    else
        childIndex.set (indexKey, child);

    children.add (child);

    // A container brought in (a device, a page, a pasted or restored document) may hold bindings.
    {
        thread_local XClassRunCast<XBaseContainer, 4> asContainer;

        if (asContainer (child) != nullptr)
            if (auto* reservations = XfindIDReservations())
                reservations->XcontainerAdded (*child);
    }

    if (child->displayOrder < 0)
        child->displayOrder = ++highestDisplayOrder;
    else if (child->displayOrder > highestDisplayOrder)
        highestDisplayOrder = child->displayOrder;

    if (! listeners.isEmpty())
        XcallListeners (listeners, [child] (XContainerListener& l) { l.XchildAddedHandler (child); });

    return true;
}

void XBaseContainer::XremoveChild (XBaseObject* child)
{
    if (child == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XBaseContainer::XremoveChild: trying to remove null child");
        return;
    }

    // Removals come in runs of a few classes (a selection, an expansion's copies), and the
    // checked cast down a deep class tree cost as much as the rest of a removal.
    thread_local XClassRunCast<XSizableComponent, 4> asSizable;
    thread_local XClassRunCast<XNamedComponent, 4> asNamed;

    if (auto* sizable = asSizable (child))
        sizable->XdisconnectComponent();

    if (nameRegistry != nullptr)
        if (auto* named = asNamed (child))
            nameRegistry->XreleaseName (named->name);

    const auto key = (juce::int16) child->componentID;
    XnoteChildChange();

    if (usedIDs.contains (key) && usedIDs[key] == child)
        usedIDs.remove (key);

    if (! releasedIDs.contains (key))
        releasedIDs.set (key, child->componentID);

    // Looked up by its ID first; the walk over the whole index finds a child whose ID changed.
    if (childIndex.contains (key) && childIndex[key] == child)
        childIndex.remove (key);
    else
        childIndex.removeValue (child);

    if (takenOut == nullptr || ! std::binary_search (takenOut->begin(), takenOut->end(), child))
        children.removeAllInstancesOf (child);

    if (! renumberingHeld)
        XreArrangeChildDisplayOrder();

    highestDisplayOrder = children.size() - 1;

    XcallListeners (removalListeners, [child] (XContainerListener& l) { l.XchildRemovedHandler (child); });

    if (! child->undoHold)
        delete child;
}

void XBaseContainer::XremoveChildren (const std::function<bool (XBaseObject*)>& picked)
{
    juce::Array<XBaseObject*> leaving;
    leaving.ensureStorageAllocated (children.size());

    for (auto* child : children)
        if (picked (child))
            leaving.add (child);

    if (leaving.isEmpty())
        return;

    const XBatchRemoval removal (*this);
    const XTakeOut takeOut (*this, leaving);

    // Thousands of children taken away at once (an expansion's copies) are mostly out of the
    // cache by then, and each waited for its own memory in turn: the child two places ahead
    // is fetched while this one goes (1 KB covers a panel dial's own block, about 900 bytes).
    constexpr int ahead = 2, bytes = 1024;

    for (int i = 0; i < leaving.size(); ++i)
    {
        if (i + ahead < leaving.size())
            XprefetchBytes (leaving.getUnchecked (i + ahead), bytes);

        XremoveChild (leaving.getUnchecked (i));
    }
}

XBaseContainer::XTakeOut::XTakeOut (XBaseContainer& c, const juce::Array<XBaseObject*>& leaving)
    : container (c), sorted (leaving.begin(), leaving.end()), outer (c.takenOut), outerTakeOut (c.takeOutInForce)
{
    // One block searched by halves: a node per child made taking thousands away cost as
    // much in the allocator as in the removal itself.
    std::sort (sorted.begin(), sorted.end());
    taken.reserve (sorted.size());

    // In the list's order: the framework's removeIf walks the list backwards, which counted
    // the children after each one taken out as those before it (and put a child still held
    // at the end back at the wrong place), and shifted the list once per child taken.
    juce::Array<XBaseObject*> staying;
    staying.ensureStorageAllocated (container.children.size());

    for (auto* child : container.children)
    {
        if (std::binary_search (sorted.begin(), sorted.end(), child))
            taken.push_back ({ child, (juce::int16) child->componentID, staying.size() });
        else
            staying.add (child);
    }

    container.children.swapWith (staying);

    // The place each had, for an undo that puts it back there.
    indexBefore.assign (sorted.size(), -1);

    for (size_t i = 0; i < taken.size(); ++i)
    {
        const auto at = std::lower_bound (sorted.begin(), sorted.end(), taken[i].child);
        indexBefore[(size_t) (at - sorted.begin())] = taken[i].stayingBefore + (int) i;
    }

    container.takenOut = &sorted;
    container.takeOutInForce = this;
}

int XBaseContainer::XTakeOut::XindexBefore (const XBaseObject* child) const
{
    const auto at = std::lower_bound (sorted.begin(), sorted.end(), child);
    return at != sorted.end() && *at == child ? indexBefore[(size_t) (at - sorted.begin())] : -1;
}

const XBaseContainer::XTakeOut* XBaseContainer::XfindTakeOutOf (const XBaseObject* child) const
{
    for (auto* t = takeOutInForce; t != nullptr; t = t->outerTakeOut)
        if (t->XindexBefore (child) >= 0)
            return t;

    return nullptr;
}

XBaseContainer::XTakeOut::~XTakeOut()
{
    container.takenOut = outer;
    container.takeOutInForce = outerTakeOut;

    // A removed child has left the index (and may be deleted: only its address is compared).
    int back = 0;

    for (const auto& t : taken)
        if (container.childIndex.contains (t.key) && container.childIndex[t.key] == t.child)
            container.children.insert (juce::jmin (t.stayingBefore + back++, container.children.size()), t.child);
}

void XBaseContainer::XremoveChild (juce::uint16 componentID)
{
    if (auto* child = XgetChildComponent (componentID))
        XremoveChild (child);
}

void XBaseContainer::XclearContainer()
{
    auto copy = children;

    for (auto* child : copy)
        XremoveChild (child);
}

bool XBaseContainer::XcreateDefaultChild()
{
    return false;
}

juce::Array<XBaseObject*> XBaseContainer::XgetChildrenInDisplayOrder() const
{
    // The first child of each order, then the orders from 0 up to the first missing one.
    std::map<juce::int32, XBaseObject*> firstOfOrder;

    for (auto* child : children)
        if (child != nullptr && child->displayOrder >= 0)
            firstOfOrder.emplace (child->displayOrder, child);

    juce::Array<XBaseObject*> ordered;

    for (auto it = firstOfOrder.begin(); it != firstOfOrder.end() && it->first == ordered.size(); ++it)
        ordered.add (it->second);

    return ordered;
}

std::unique_ptr<XBaseObject> XBaseContainer::XcreateEditorObject (QueltoObjectID editorID, XBaseObject* owner, XBaseContainer* document)
{
    // The data pointer is the document as an XBaseContainer, whatever class holds it.
    auto editor = XObjectFactory::XcreateOwned (editorID, owner, static_cast<const void*> (document));

    if (editor != nullptr)
        editor->viewObjectID = C_noObjectID;

    return editor;
}

XBaseContainer::XBatchRemoval::XBatchRemoval (XBaseContainer& c)
    : container (c),
      held (! c.renumberingHeld && std::none_of (c.children.begin(), c.children.end(), [] (XBaseObject* child) { return child->displayOrder < 0; }))
{
    if (held)
    {
        container.renumberingHeld = true;
        ++container.removalBatch;
    }
}

XBaseContainer::XBatchRemoval::~XBatchRemoval()
{
    if (! held)
        return;

    container.renumberingHeld = false;
    container.XreArrangeChildDisplayOrder();
}

XBaseContainer::XSizeFitHold::XSizeFitHold (XBaseContainer& c)
    : container (c)
{
    ++container.sizeFitHolds;
}

XBaseContainer::XSizeFitHold::~XSizeFitHold()
{
    if (--container.sizeFitHolds == 0)
        container.xsizeFitReleased();
}

void XBaseContainer::XreArrangeChildDisplayOrder()
{
    const int n = children.size();

    if (n == 0)
    {
        highestDisplayOrder = -1;
        return;
    }

    // Children with a place are numbered 0, 1, ... in their order (equal places in list
    // order); one without a place (negative) stays out of the numbering, moved up by n.
    // Sorted once: removing many children renumbers after each of them.
    std::vector<XBaseObject*> placed;
    placed.reserve ((size_t) n);

    for (auto* child : children)
    {
        if (child->displayOrder >= 0)
            placed.push_back (child);
        else
            child->displayOrder += n;
    }

    // Places are mostly 0 .. n - 1 already: counted into buckets in list order (a stable sort
    // in linear time: a window losing thousands of elements renumbers after each of them).
    int highestPlace = -1;

    for (auto* child : placed)
        highestPlace = std::max (highestPlace, (int) child->displayOrder);

    if (highestPlace < 4 * n + 16)
    {
        std::vector<size_t> firstOfPlace ((size_t) highestPlace + 2, 0);

        for (auto* child : placed)
            ++firstOfPlace[(size_t) child->displayOrder + 1];

        for (size_t i = 1; i < firstOfPlace.size(); ++i)
            firstOfPlace[i] += firstOfPlace[i - 1];

        std::vector<XBaseObject*> inOrder (placed.size());

        for (auto* child : placed)
            inOrder[firstOfPlace[(size_t) child->displayOrder]++] = child;

        placed.swap (inOrder);
    }
    else
    {
        std::stable_sort (placed.begin(), placed.end(), [] (const XBaseObject* a, const XBaseObject* b) { return a->displayOrder < b->displayOrder; });
    }

    for (size_t i = 0; i < placed.size(); ++i)
        placed[i]->displayOrder = (int) i;

    highestDisplayOrder = n - 1;
}

bool XBaseContainer::XreConnectChildComponentLinks()
{
    bool result = true;
    XClassRunCast<XConnectivityComponent, 4> asConnectivity;

    for (auto* child : children)
    {
        auto* component = asConnectivity (child);

        if (component == nullptr)
            continue;

        bool failed = false;

        for (int i = 0; i < component->outputCount && i < component->outputPoints.size(); ++i)
        {
            if (auto* point = component->outputPoints[i])
            {
                if (! point->XreConnectIOLinks())
                {
                    XLogger::Xlog (XLOG_ERROR, "XConnectivityComponent::XreConnectComponentLinks: Error conencting Output Point index:" + juce::String (i));
                    failed = true;
                }
            }
        }

        for (int i = 0; i < component->inputCount && i < component->inputPoints.size(); ++i)
        {
            if (auto* point = component->inputPoints[i])
            {
                if (! point->XreConnectIOLinks())
                {
                    XLogger::Xlog (XLOG_ERROR, "XConnectivityComponent::XreConnectComponentLinks: Error conencting Input Point index:" + juce::String (i));
                    failed = true;
                }
            }
        }

        if (failed)
        {
            XLogger::Xlog (XLOG_ERROR, "XBaseContainer::XreConnectChildComponentLinks: Error connecting component ID:"
                                           + juce::String ((int) component->componentID) + " Component Name:" + component->name);
            result = false;
        }
    }

    return result;
}

bool XBaseContainer::XprintContainerDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle)
{
    if (origin != nullptr)
        XDxfDocWriter::C_SingletonDXF.containerOrigin = *origin;

    // Every child is printed, in display order; gaps and repeated orders do not hide anyone.
    auto ordered = children;
    std::stable_sort (ordered.begin(), ordered.end(),
                      [] (const XBaseObject* a, const XBaseObject* b) { return a->displayOrder < b->displayOrder; });

    for (auto* child : ordered)
    {
        if (child == nullptr)
            continue;

        if (auto* container = dynamic_cast<XBaseContainer*> (child))
            if (container->separateDrawing)
                continue;

        auto originCopy = origin != nullptr ? *origin : juce::Point<int>();
        auto secondCopy = second != nullptr ? *second : juce::Point<int>();

        if (! child->XprintDXF (stream, &originCopy, &secondCopy, handle))
            return false;
    }

    return true;
}

juce::String XBaseContainer::XobtainAvailableName (juce::String name)
{
    return nameRegistry == nullptr ? name : nameRegistry->XfirstFreeName (name);
}

namespace XContainerClone
{
    /** Points the links that start at the copies to the copies' new component IDs; each link
        is changed once, so an ID that moved to another copy's old ID is not followed twice. */
    void renumberLinks (const juce::Array<XBaseObject*>& copies, const std::map<juce::uint16, juce::uint16>& movedIDs)
    {
        auto moved = [&movedIDs] (juce::uint16 id)
        {
            auto it = movedIDs.find (id);
            return it != movedIDs.end() ? it->second : id;
        };

        for (auto* copy : copies)
        {
            auto* component = dynamic_cast<XConnectivityComponent*> (copy);

            if (component == nullptr)
                continue;

            for (auto* points : { &component->inputPoints, &component->outputPoints })
                for (auto* point : *points)
                    if (point != nullptr)
                        for (auto* links : { &point->outputLinks, &point->inOutSourceLinks })
                            for (auto* item : *links)
                                if (auto* link = dynamic_cast<XLink*> (item))
                                {
                                    link->sourceComponentID = moved (link->sourceComponentID);
                                    link->destinationComponentID = moved (link->destinationComponentID);
                                }
        }
    }
}

void XBaseContainer::XcontainerClone (XBaseContainer* target)
{
    if (target == nullptr)
        return;

    auto* targetObject = target->XgetContainerObject();

    if (targetObject == nullptr)
        return;

    target->containerWidth = containerWidth;
    target->containerHeight = containerHeight;

    // A copy keeps its component ID when the target has it free and gets a new one otherwise;
    // the links between the copies then follow the new IDs.
    std::map<juce::uint16, juce::uint16> movedIDs;
    juce::Array<XBaseObject*> copies;

    for (auto* child : juce::Array<XBaseObject*> (children))
    {
        if (child == nullptr)
            continue;

        auto copy = XObjectFactory::XcreateOwned (child->objectID, targetObject);

        if (copy == nullptr)
            continue;

        child->XobjectClone (copy.get(), true);

        auto* childContainer = dynamic_cast<XBaseContainer*> (child);
        auto* copyContainer = dynamic_cast<XBaseContainer*> (copy.get());

        if (childContainer != nullptr && copyContainer != nullptr)
            childContainer->XcontainerClone (copyContainer);

        const auto copiedID = copy->componentID;

        if (copiedID != 0 && target->usedIDs.contains ((juce::int16) copiedID))
            copy->componentID = 0;

        if (! target->XaddChild (copy.get()))
            continue;

        copies.add (copy.release());

        if (copiedID != 0 && copies.getLast()->componentID != copiedID)
            movedIDs[copiedID] = copies.getLast()->componentID;
    }

    if (! movedIDs.empty())
        XContainerClone::renumberLinks (copies, movedIDs);

    if (auto* targetComponent = dynamic_cast<XComponent*> (targetObject))
    {
        for (auto* child : target->children)
            if (auto* component = dynamic_cast<XConnectivityComponent*> (child))
                component->XupdateParentContainer (targetComponent);
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XBaseContainer::XupdateChildParentContainer: Invalid parent container object!");
    }

    target->XreConnectChildComponentLinks();
}
