#pragma once

#include "services/QueltoObjectID.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

class XPropertyDataList;

/** The root of every object the object factory builds: model components, points, links,
    containers, cards, editing attributes, proxies and views. It carries the object's identity
    and declares the protocol every class extends: initialisation, copying, the XML element,
    the property sheet, DXF printing and re-typing. */
class XBaseObject
{
public:
    XBaseObject() = default;
    virtual ~XBaseObject() = default;

    /** Display order -1, no view, not held by an undo buffer. */
    virtual void XobjectInitialize();

    /** Copies component ID, display order and view object ID into the target. */
    virtual void XobjectClone (XBaseObject* target, bool deep);

    virtual bool XloadXML (juce::XmlElement* element);
    virtual bool XloadXMLAttribute (juce::XmlElement* element);

    /** Writes the attributes and ">" of this object's element (the element name and the end
        tag belong to the class that names the element). The flags travel down the tree. */
    virtual bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm);

    /** Writes DEF_ID; subclasses append their attributes after their base's. */
    virtual bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm);

    virtual bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout);
    virtual bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value);

    virtual bool XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle);
    virtual bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                                     unsigned int& handle, unsigned int colour);

    /** Stores another object ID of the same class; components also reload their definition. */
    virtual bool XreMapObjectID (QueltoObjectID newObjectID);

    /** Builds the object named by the ID, or null (logged) for refused and unknown IDs. */
    static XBaseObject* XcreateObject (QueltoObjectID objectID, const XBaseObject* parent, const void* data);

    // Identity, set by the factory and the containers.
    QueltoObjectID objectID = C_noObjectID;
    const XBaseObject* parent = nullptr;
    juce::uint16 componentID = 0;
    juce::int32 displayOrder = -1;
    QueltoObjectID viewObjectID = C_noObjectID;

    /** Set while an undo buffer keeps the object alive after its removal. */
    bool undoHold = false;

    static const juce::String C_space;
    static const juce::String C_equalQuote;
    static const juce::String C_endQuote;
    static const juce::String C_objectIDTag;

    JUCE_DECLARE_NON_COPYABLE (XBaseObject)
};
