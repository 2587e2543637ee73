#pragma once

#include "model/core/QueltoBaseComponent.h"

#include <memory>

class XLink;
class RUZ;

/** Point types, 0 to 20 (names in RUZ::C_IOTypeName). */
using QueltoIOType = juce::int32;

/** Direction of a point: 0 input, 1 output, 2 input/output (held in the input list). */
using QueltoIOBehavior = juce::int32;

/** Implemented by the views of a point. Calls come last listener first. */
class RUZListener
{
public:
    virtual ~RUZListener() = default;
    virtual void RUZNewInputAndOutputSourceLinkCreatedHandler (XBaseObject* link, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex) = 0;
    virtual void RUZNewOutputSourceLinkCreatedHandler (XBaseObject* link, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex) = 0;
    virtual void RUZInputAndOutputSourceLinkDeletedHandler (XBaseObject* link) = 0;
    virtual void RUZOutputSourceLinkDeletedHandler (XBaseObject* link) = 0;
    virtual void RUZClearDanteConnectionName() {}
    virtual void RUZAddDanteConnectionName (const juce::String&) {}
};

/** One connection point of a component. It owns the links that start at it (output and in-out
    source links); the links that end at it belong to their source points. */
class RUZ : public XComponent
{
public:
    RUZ() = default;
    ~RUZ() override;

    static constexpr int C_typeCount = 21;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* anchor, juce::Point<int>* frame, unsigned int& handle) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* anchor, juce::Point<int>* frame,
                             unsigned int& handle, unsigned int colour) override;
    void XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber) override;
    bool XpropagateChildModifiedState (bool modified) override;
    bool XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* source, XComponent* excluded, juce::String& label, juce::String& message) override;
    bool XtriggerConnectivityComponentLabelChange (bool propagate, XComponent* source, XComponent* excluded, bool flag, juce::String& label) override;
    bool XtriggerConnectivityComponentPostLabelChangeProcessing (bool propagate, XComponent* source, XComponent* excluded, juce::String& label) override;
    XComponent* XgetContainerComponent() override;
    void XdisconnectComponent() override;
    void XupdateParentContainer (XComponent* container) override;

    /** Object ID of the links this point creates. */
    virtual QueltoObjectID XgetLinkObjectID();

    /** The element name: the type's prefix and _IN, _OUT or _INOUT. */
    virtual juce::String XgetElementName() const;

    virtual bool XaddOutputLink (XComponent* link);
    virtual bool XaddInputLink (XComponent* link);
    virtual bool XaddInOutSourceLink (XComponent* link);
    virtual bool XaddInOutDestLink (XComponent* link);
    virtual bool XremoveOutputLink (XComponent* link);
    virtual bool XremoveInputLink (XComponent* link);
    virtual bool XremoveInOutSourceLink (XComponent* link);
    virtual bool XremoveInOutDestLink (XComponent* link);

    bool XcheckLinkAlreadyExists (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);
    XLink* XcreateNewOutputLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);
    XLink* XcreateNewInputAndOutputSourceLink (juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);
    bool XreConnectIOLinks();
    bool XreConnectIOLinksFromPastedObjects (RUZ* copiedPoint, juce::Array<juce::uint16>& oldIDs, juce::Array<juce::uint16>& newIDs, int dx, int dy);
    bool XreConnectRemovedOutputLink (XComponent* link);
    bool XreConnectRemovedInputAndOutputLink (XComponent* link);
    void XremoveDuplicateOutputLinks();
    void XsetPointIndex (int index);
    bool XhasLinkTag (juce::String& tag);
    bool XapplyLinkTagName (juce::String& tag);
    bool XcheckLinkTagName (juce::String& tag);

    /** Tells the listeners that a link of this point went away (output or in-out source form). */
    void XnotifyLinkDeleted (XBaseObject* link, bool outputForm);

    void XaddListener (RUZListener* listener)    { listeners.addIfNotAlreadyThere (listener); }
    void XremoveListener (RUZListener* listener) { listeners.removeAllInstancesOf (listener); }

    /** The owner component's component ID; 0 without a parent. */
    juce::uint16 XgetOwnerComponentID() const;

    QueltoIOType pointType = 0;
    QueltoIOBehavior direction = 0;
    juce::int32 pointNumber = 0;
    juce::Array<XComponent*> outputLinks;
    XComponent* inputLink = nullptr;
    juce::Array<XComponent*> inOutSourceLinks;
    juce::Array<XComponent*> inOutDestLinks;

    /** Links a file holds under an input point (older versions wrote a cable's copy there). A
        cable belongs to its source's output point, so these connect and draw nothing; they are
        kept and written back, so that a save does not drop what the file held. */
    juce::Array<XComponent*> heldLinks;
    juce::Array<RUZListener*> listeners;
    juce::String label;
    juce::String baseLabel;
    juce::int32 typeIndex = 0;
    juce::int32 groupType = 0;
    juce::int32 groupIndex = 0;
    juce::int32 cardSlot = -1;
    bool connected = false;
    juce::uint32 labelColour = 0xFFFFFFFF;

    static const juce::String C_IOTypeName[C_typeCount];
    static const QueltoObjectID C_IOTypeToObjectID[C_typeCount];
    static const char* const C_IOTypeElementPrefix[C_typeCount];
    static const QueltoObjectID C_IOTypeLinkObjectID[C_typeCount];

    static const juce::String C_DSPAllowedInputIO[9];
    static const juce::String C_DSPAllowedOutputIO[9];
    static const juce::String C_DSPAllowedInputOutputIO[9];
    static const juce::String C_CTLAllowedInputIO[3];
    static const juce::String C_CTLAllowedOutputIO[3];
    static const juce::String C_CTLAllowedInputOutputIO[3];
    static const juce::String C_SystemAllowedInputIO[11];
    static const juce::String C_SystemAllowedOutputIO[11];
    static const juce::String C_SystemAllowedInputOutputIO[11];
    static const juce::String C_DeviceAllowedInputIO[11];
    static const juce::String C_DeviceAllowedOutputIO[11];
    static const juce::String C_DeviceAllowedInputOutputIO[11];

    static const juce::String C_ioLabelTag;
    static const juce::String C_ioBaseLabelTag;
    static const juce::String C_ioPointTypeTag;
    static const juce::String C_ioInOutTag;
    static const juce::String C_ioPointNumTag;
    static const juce::String C_ioGroupTypeTag;
    static const juce::String C_ioGroupIndexTag;

    /** Reads the link child elements of the given name (letter case ignored; without a DEF_ID,
        or with 9999999, skipped): each must name a link object, anything else fails the load,
        logged under the class name as not a `noun` object ID. Links under an output or in/out
        point are added to it, those under an input point are held. Point kinds call it for
        their own link element names. */
    bool XloadLinkElements (const juce::XmlElement* element, juce::StringRef linkElementName, juce::StringRef className,
                            const char* noun = "link");

    /** Writes the point's links, then the links it holds, as child elements; false at the
        first link that cannot be written. */
    bool XwriteLinkElements (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm);

protected:
    /** Writes the point's element, named by the kind's prefix and the direction's suffix (as
        XgetElementName joins them, without making that name): its attributes, its links and
        the end tag, on a new line or not. */
    bool xwritePointElement (juce::FileOutputStream* stream, const char* prefix, bool endOnNewLine,
                             bool storedPresets, bool touchPanelForm, bool panelFileForm);

    /** "_IN", "_OUT" or "_INOUT", the suffix of the point's element name. */
    const char* xdirectionSuffix() const { return direction == 0 ? "_IN" : direction == 1 ? "_OUT" : "_INOUT"; }

    /** Keeps a link read under an input point (logged as kept, not connected). */
    bool xholdLink (std::unique_ptr<XLink>& link);

    void xpushUndo (int action, XComponent* link);

    /** Adding to and removing from one of the link lists: refused (and logged under the
        operation's name) when the point's direction does not fit. The links that start here
        go through the undo buffer; those that end here are their source point's business. */
    bool xaddListedLink (juce::Array<XComponent*>& links, XComponent* link, bool directionFits, bool undoable,
                         const char* operation, const char* refusal);
    bool xremoveListedLink (juce::Array<XComponent*>& links, XComponent* link, bool directionFits, bool undoable, const char* operation);
    void xrecomputeConnected();
    /** Tells the listeners of a new output or in-out source link. */
    void xnotifyNewLink (XLink* link, bool inOutForm);
    /** Adds an owned link to the in-out source links (inOutForm) or the output links; the point
        takes it over (the pointer is released) only when it is added. */
    bool xadoptLink (std::unique_ptr<XLink>& link, bool inOutForm);
    XLink* xcreateNewLink (bool inOutForm, juce::uint16 sourceID, int sourceIndex, juce::uint16 destinationID, int destinationIndex);
    bool xreConnectRemovedLink (XComponent* link, bool inOutForm);
};
