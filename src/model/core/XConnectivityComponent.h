#pragma once

#include "model/core/XNamedComponent.h"

class RUZ;

/** A named component that owns input and output points (RUZ) on which the links hang. The
    subclasses decide which points it has (XreConstructIOPointsFromDefinition). */
class XConnectivityComponent : public XNamedComponent
{
public:
    XConnectivityComponent() = default;
    ~XConnectivityComponent() override;

    /** The most points a list takes from a count the user sets (a module's channel count, a
        card's points). Points a unit reports (a Dante device's channels) are not bound by it:
        every operation here visits, writes and reads every point a list holds. */
    static constexpr int C_maxPointsVisited = 256;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXML (juce::XmlElement* element) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XprintDXF (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second, unsigned int& handle) override;
    bool XprintDXFAttribute (juce::FileOutputStream* stream, juce::Point<int>* origin, juce::Point<int>* second,
                             unsigned int& handle, unsigned int colour) override;
    bool XreMapObjectID (QueltoObjectID newObjectID) override;
    void XfillBOMList (XBOMData* data, bool add, bool& added, XBOMList& list, bool newItem, int& itemNumber, int& cableNumber) override;
    bool XpropagateChildModifiedState (bool modified) override;
    bool XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* source, XComponent* excluded, juce::String& label, juce::String& message) override;
    bool XtriggerConnectivityComponentLabelChange (bool propagate, XComponent* source, XComponent* excluded, bool flag, juce::String& label) override;
    bool XtriggerConnectivityComponentPostLabelChangeProcessing (bool propagate, XComponent* source, XComponent* excluded, juce::String& label) override;
    void XdisconnectComponent() override;
    void XupdateParentContainer (XComponent* container) override;

    /** Builds or rebuilds the point lists from the definition; not available at this level. */
    virtual bool XreConstructIOPointsFromDefinition();

    /** Loop check of the signal-flow subclasses; true (no loop) here. */
    virtual bool XcheckLinkLoop (XComponent* component, bool flag, unsigned int walk);

    bool XconnectInputPoint (int index, XComponent* link);
    bool XconnectInOutDestPoint (int index, XComponent* link);
    void XgetInputPointLabelList (int firstIndex, juce::Array<juce::String*>& labels);
    void XgetOutputPointLabelList (int firstIndex, juce::Array<juce::String*>& labels);

    /** Sets the DANTE_IDX of the network audio points, counting each list from 0. */
    void XnumberNetworkAudioPoints();

    /** Numbers a network audio point (the project model's point class answers). */
    static bool XsetNetworkChannelIndex (RUZ* point, int index);

    const juce::String* allowedInputTags = nullptr;
    const juce::String* allowedOutputTags = nullptr;
    const juce::String* allowedInOutTags = nullptr;
    juce::int32 allowedTagCount = 0;
    juce::Array<RUZ*> inputPoints;
    juce::Array<RUZ*> outputPoints;
    juce::int32 inputCount = 0;
    juce::int32 outputCount = 0;
    bool channelOffsetsComputed = false;
    juce::int32 inputOffset = 0;
    juce::int32 outputOffset = 0;

    static const juce::String C_numInPointTag;
    static const juce::String C_numOutPointTag;
    static const juce::String C_inOffsetTag;
    static const juce::String C_outOffsetTag;
    static const juce::String C_chOffsetDoneTag;

protected:
    /** Resets the fields of this level without destroying points (right after construction). */
    void xresetConnectivityFields();

    /** Destroys every point of both lists and empties them. */
    void xdestroyPoints();

    /** Logs each count, offset and flag the load made different from what the element says. */
    void xlogLoadedChanges (const juce::XmlElement* element, const int (&fileValues)[4], bool fileOffsetsComputed,
                            bool offsetsFromDefinition);

    /** Set while a loaded component's points are completed from its definition (a file
        written without computed offsets): the rebuild then keeps every point the file holds. */
    bool keepingLoadedPoints = false;
};

/** Told which points are network audio points and what their channel index is. The project
    model's network audio point implements it. */
class XNetworkAudioPoint
{
public:
    virtual ~XNetworkAudioPoint() = default;
    virtual void XsetNetworkChannelIndex (int index) = 0;
};
