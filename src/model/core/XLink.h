#pragma once

#include "model/core/QueltoBaseComponent.h"

/** 0: from an output point; any other value: from an input/output point. */
using QueltoLinkBehavior = juce::int32;

/** One connection from a source point to a destination point of two components of the same
    container, named by component IDs and point indexes so that it survives saving, pasting and
    undo; with its drawn route and an optional tag. Owned by its source point. */
class XLink : public XComponent
{
public:
    XLink() = default;
    ~XLink() override = default;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    void XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber) override;
    bool XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* source, XComponent* excluded, juce::String& label, juce::String& message) override;
    bool XtriggerConnectivityComponentLabelChange (bool propagate, XComponent* source, XComponent* excluded, bool flag, juce::String& label) override;
    bool XtriggerConnectivityComponentPostLabelChangeProcessing (bool propagate, XComponent* source, XComponent* excluded, juce::String& label) override;
    XComponent* XgetContainerComponent() override;
    void XdisconnectComponent() override;

    virtual bool XinitializeNewLink (QueltoLinkBehavior behavior, juce::uint16 sourceComponentID, int sourceIndex,
                                     juce::uint16 destinationComponentID, int destinationIndex);

    /** The element name; kinds of links name their own elements. */
    virtual juce::String XgetElementName() const { return "LNK"; }

    bool XreConnectLinks();
    XBaseObject* XreObtainSourceIOObject();
    bool XcheckLinkTagName (juce::String& name);
    void XcopyLinkPositionWithOffset (XLink* target, int dx, int dy) const;

    /** Route points in use for a link type: 2, 4 or 6 for types 2 to 4, else 0. */
    static int XrouteCountForType (int type) { return (type >= 2 && type <= 4) ? 2 * type - 2 : 0; }

    juce::uint16 sourceComponentID = 0;
    juce::uint16 destinationComponentID = 0;
    juce::int32 sourceIndex = 0;
    juce::int32 destinationIndex = 0;
    XComponent* sourceComponent = nullptr;
    XComponent* destinationComponent = nullptr;
    QueltoLinkBehavior behavior = 0;
    juce::int32 startX = 0, startY = 0, endX = 0, endY = 0;
    juce::int32 routeX[6] {};
    juce::int32 routeY[6] {};
    juce::int32 linkType = 0;
    juce::int32 routePointCount = 0;
    bool hasRoutePoints = false;
    bool isTag = false;
    juce::String tagName;

    static const juce::String C_linkBehaviorTag;
    static const juce::String C_linkSourceCompIDTag;
    static const juce::String C_linkDestCompIDTag;
    static const juce::String C_linkSourceOutIndexTag;
    static const juce::String C_linkDestInIndexTag;
    static const juce::String C_linkXStartTag;
    static const juce::String C_linkYStartTag;
    static const juce::String C_linkXEndTag;
    static const juce::String C_linkYEndTag;
    static const juce::String C_linkTypeTag;
    static const juce::String C_linkIsTagTag;
    static const juce::String C_linkTagNameTag;
    static const juce::String C_linkPointTag;
    static const juce::String C_linkXCoordTag;
    static const juce::String C_linkYCoordTag;

private:
    class RUZ* xgetDestinationPoint() const;
    class RUZ* xgetSourceOutputPoint() const;
    bool xrelabel (class RUZ* point, juce::String& newLabel);
};
