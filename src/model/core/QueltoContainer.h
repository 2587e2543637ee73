#pragma once

#include "model/core/QueltoBaseObject.h"
#include "model/core/XComponentIDIndex.h"
#include "model/core/XObjectIDTable.h"
#include "model/core/XReleasedIDTable.h"

#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <vector>

class XUniqueName;
class XContainerEditingAttributes;
class XBaseContainer;

/** Asked by a container whose child IDs other objects name (a project's devices, a design's
    modules) before it hands a component ID to a child that has none: whether something its
    owner keeps, live or held for undo, still names that ID. A binding to a component that went
    keeps naming it, and the next child placed must not take it over. The project installs one
    on itself; its designs find it through their parents. */
class XComponentIDReservations
{
public:
    virtual ~XComponentIDReservations() = default;
    /** Each ID of the container's children that a binding names (an ID may come more than once). */
    virtual void XforEachNamedComponentID (const XBaseContainer& container, const std::function<void (juce::uint16)>& visit) = 0;

    /** A container came in below the owner (a device, a page, a pasted or restored document):
        what its bindings name is named from now on. Only it is looked at, not everything the
        owner keeps again. */
    virtual void XcontainerAdded (XBaseObject& added) = 0;
};

/** Implemented by the views that follow a container. Calls come synchronously, last listener
    first; a listener may take itself off during a call. */
class XContainerListener
{
public:
    virtual ~XContainerListener() = default;
    virtual void XchildAddedHandler (XBaseObject* child) = 0;
    virtual void XchildRemovedHandler (XBaseObject* child) = 0;
    virtual void XcontainerSizeChangedHandler (int width, int height) = 0;
    virtual void XcontainerBackgroundChangedHandler (const juce::String&, const juce::String&) {}
    virtual void XcontainerUndoOperationStart() {}
    virtual void XcontainerUndoOperationEnd() {}
};

/** Owns child objects: hands out component IDs unique within the container, keeps the names of
    named children unique when it has a name registry, keeps a display order, rebuilds its
    children from XML through the object factory, writes them back, prints them to DXF, and
    reconnects the links between its children. Model containers are also components
    (XNamedContainer); the container reaches its object side by a cross cast. */
class XBaseContainer
{
public:
    XBaseContainer();
    virtual ~XBaseContainer();

    virtual void XcontainerClone (XBaseContainer* target);
    virtual bool XloadContainerXML (juce::XmlElement* element);
    virtual bool XupdateContainerXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm);
    virtual bool XloadContainerXMLFromResource (const char* resourceName);
    virtual bool XloadContainerXMLFromDataBuffer (unsigned char* data, unsigned int size);
    virtual bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors);
    virtual bool XcreateObjectControlPanel (XBaseObject* owner, juce::Array<XBaseObject*>& panels, juce::StringArray& names);
    virtual XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child);
    virtual bool XallowComponentPaste (unsigned int pasteTargetMask);
    virtual XBaseObject* XgetChildComponent (juce::uint16 componentID);
    virtual const juce::String& XgetChildComponentName (juce::uint16 componentID);
    virtual void XsetContainerSize (int width, int height);
    /** Adds the child, which the container owns from then on: a free component ID when it has
        none, a unique name, the next display order, then the listeners hear of it. False (the
        caller keeps the child) for null, an object ID the container does not hold, or no free
        component ID. */
    virtual bool XaddChild (XBaseObject* child);
    virtual void XremoveChild (XBaseObject* child);
    virtual void XremoveChild (juce::uint16 componentID);

    /** Removes every child the predicate picks, as XremoveChild does one by one (the class's
        own removal runs for each, in the children's order), but takes them out of the child
        list in one pass and renumbers once: removing thousands of children one by one searched
        and shifted the list for each. */
    void XremoveChildren (const std::function<bool (XBaseObject*)>& picked);
    virtual void XclearContainer();
    virtual bool XcreateDefaultChild();

    /** Asked of the owner of control panels: whether Varnel-family control elements may be
        placed on its panels. */
    virtual bool XisSupportVarnelControlElement() { return false; }

    /** Whether other objects name this container's children by component ID (a project's
        devices, a design's modules): such a container asks the reservations above it before
        handing out an ID. */
    virtual bool XareChildIDsNamedElsewhere() const { return false; }

    /** The reservations this container or the nearest container holding it has installed;
        null when none has. */
    XComponentIDReservations* XfindIDReservations() const;

    /** Counts the changes that may change which IDs are named: a removal, a snapshot recorded
        for undo, an undo buffer emptied (a container added tells the reservations itself,
        XComponentIDReservations::XcontainerAdded). What the reservations learnt by walking the
        bindings stands while the count does: building a site of thousands of components
        walked them again for each. */
    static juce::uint64 XgetChildChangeCount() noexcept { return C_childChanges; }
    static void XnoteChildChange() noexcept { ++C_childChanges; }

    /** Told where a child's position or size changes other than by adding or removing it
        (property edits, undo, editors), for containers that follow their children's extent. */
    virtual void XchildMoved (XBaseObject*) {}

    /** Whether a child element with this DEF_ID may be built in this container. Model containers
        hold modules, components, containers and devices; views, proxies, editors, points, links,
        cards and attachments are refused, so a crafted file cannot make them stand here. The
        answer depends on the container's class and the ID alone (XaddChild keeps the last yes). */
    virtual bool XacceptsChildObjectID (QueltoObjectID objectID) const;

    /** Sees each child element of the container's element while XloadContainerXML walks them,
        in their order, before the child is loaded or passed over; every child of a load that
        succeeds is seen once. A container with members of its own beside its components (a
        project's presets, say) finds their elements here, while each child has just been
        read, instead of walking tens of thousands of children again after the load. */
    virtual void XseeChildElement (juce::XmlElement&) {}

    /** For containers of one class of child: true for the IDs of that class, and for IDs the
        object table does not list (the factory refuses and logs those). */
    static bool XisChildOfClass (QueltoObjectID objectID, const char* className);

    void XreArrangeChildDisplayOrder();

    /** While one lives, a container whose size follows its children (a document) fits it once,
        when the last hold ends, instead of after each child added or removed: each change of
        size resizes every open editor of the container. */
    class XSizeFitHold
    {
    public:
        explicit XSizeFitHold (XBaseContainer& c);
        ~XSizeFitHold();

    private:
        XBaseContainer& container;
        JUCE_DECLARE_NON_COPYABLE (XSizeFitHold)
    };

    /** While one lives, removed children leave the numbering of the others as it was; the
        container is renumbered once at its end, and a document fits its size once after.
        Removing thousands of children one by one renumbered the rest after each of them.
        The renumbering is held only where no child stands outside the
        numbering (a negative order is moved up by the count at each renumbering), so that
        the orders come out as removals one by one give them. */
    class XBatchRemoval
    {
    public:
        explicit XBatchRemoval (XBaseContainer& c);
        ~XBatchRemoval();

    private:
        XBaseContainer& container;
        const bool held;
        const XSizeFitHold fitting { container };
    };

    /** While one lives, the given children (of this container or not) are out of the child
        list already, taken out in one pass keeping the order of the others, so that removing
        each of them neither searches the list nor shifts the children after it (thousands
        removed one by one grew with their square). One still held at its end, not removed
        meanwhile, goes back to its place. Nothing may be added while one lives. */
    class XTakeOut
    {
    public:
        XTakeOut (XBaseContainer& c, const juce::Array<XBaseObject*>& leaving);
        ~XTakeOut();

        /** The index a child taken out had in the child list before the take-out; -1 for a
            child this one did not take out. */
        int XindexBefore (const XBaseObject* child) const;

    private:
        friend class XBaseContainer;

        struct Taken
        {
            XBaseObject* child;
            juce::int16 key;
            int stayingBefore;   // children before it that were not taken out
        };

        XBaseContainer& container;
        std::vector<XBaseObject*> sorted;
        std::vector<int> indexBefore;   // by the place in sorted
        std::vector<Taken> taken;   // in their former order
        const std::vector<XBaseObject*>* outer;
        const XTakeOut* outerTakeOut;
        JUCE_DECLARE_NON_COPYABLE (XTakeOut)
    };

    /** The batch the removals made now belong to: a number of its own for each batch that
        holds the renumbering, 0 outside one. A removal in a batch keeps the order the child
        had before the batch; one outside keeps the order the removals before it left. */
    juce::uint32 XgetRemovalBatch() const { return renumberingHeld ? removalBatch : 0; }

    /** The children an XTakeOut of this container takes out, sorted by address; null outside one. */
    const std::vector<XBaseObject*>* XgetChildrenTakenOut() const { return takenOut; }

    /** The take-out of this container that holds the child out of the list; null for none. */
    const XTakeOut* XfindTakeOutOf (const XBaseObject* child) const;

    /** The editor of a document, built through the factory with the requesting object as
        parent and the document as its data (every editor class takes its document that way),
        initialised, without a view of its own; null when the ID builds nothing (the editor
        classes register themselves beside the views). */
    static std::unique_ptr<XBaseObject> XcreateEditorObject (QueltoObjectID editorID, XBaseObject* owner, XBaseContainer* document);

    /** The children of display order 0, 1, 2 ... up to the first order no child holds (the
        first child of each order). */
    juce::Array<XBaseObject*> XgetChildrenInDisplayOrder() const;
    bool XreConnectChildComponentLinks();
    bool XprintContainerDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle);
    juce::String XobtainAvailableName (juce::String name);

    /** The container seen as the object that holds it, or null for a plain container. */
    XBaseObject* XgetContainerObject() const;

    XUniqueName* XgetNameRegistry() const { return nameRegistry.get(); }
    void XsetNameRegistry (std::unique_ptr<XUniqueName> registry);

    XContainerEditingAttributes* XgetEditingAttributes() const { return editingAttributes.get(); }
    void XsetEditingAttributes (std::unique_ptr<XContainerEditingAttributes> attributes);

    void XaddContainerListener (XContainerListener* listener);
    void XremoveContainerListener (XContainerListener* listener);
    void XaddContainerRemovalListener (XContainerListener* listener);
    void XremoveContainerRemovalListener (XContainerListener* listener);

    /** Calls f on every listener of the list, last first, tolerating removals during calls. */
    static void XcallListeners (juce::Array<XContainerListener*>& list, const std::function<void (XContainerListener&)>& f);

    juce::Array<XBaseObject*> children;
    const juce::String* allowedChildElementNames = nullptr;
    juce::int32 containerType = 0;
    juce::int32 allowedChildElementNameCount = 0;
    juce::int32 highestDisplayOrder = -1;
    juce::int32 containerWidth = 3000;
    juce::int32 containerHeight = 2000;
    juce::int32 allowedSizeCount = 0;
    const juce::String* allowedSizeNames = nullptr;
    const juce::int32* allowedWidths = nullptr;
    const juce::int32* allowedHeights = nullptr;
    bool sizeRestricted = false;
    juce::Array<XContainerListener*> listeners;
    bool userResizable = true;
    bool growsOnPaste = false;
    bool separateDrawing = false;
    XComponentIDIndex childIndex;
    XComponentIDIndex usedIDs;
    XReleasedIDTable releasedIDs;
    juce::uint16 nextID = 1;
    juce::Array<XContainerListener*> removalListeners;
    /** The children an XTakeOut has already taken out of the list, sorted by address (null
        outside one). */
    const std::vector<XBaseObject*>* takenOut = nullptr;
    /** The innermost take-out alive (each keeps the one it stood inside). */
    const XTakeOut* takeOutInForce = nullptr;
    bool renumberingHeld = false;
    juce::uint32 removalBatch = 0;
    int sizeFitHolds = 0;
    /** The object ID XaddChild last found accepted. */
    std::optional<QueltoObjectID> acceptedObjectID;
    /** Installed by the owner that answers which child IDs are still named (not owned). */
    XComponentIDReservations* idReservations = nullptr;

    static const juce::String C_containerWidthTag;
    static const juce::String C_containerHeightTag;
    static const juce::String C_endQuoteTag;

protected:
    static inline juce::uint64 C_childChanges = 0;

    /** Called when the last size-fit hold ends: the container fits its size to what changed
        meanwhile. */
    virtual void xsizeFitReleased() {}

    std::unique_ptr<XUniqueName> nameRegistry;
    std::unique_ptr<XContainerEditingAttributes> editingAttributes;

    JUCE_DECLARE_NON_COPYABLE (XBaseContainer)
};
