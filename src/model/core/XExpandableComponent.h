/*
 * Declares the state that panel elements share: flags and offsets for replication, and a list of
 * display names with its own flag. The four XBaseObject-style overrides reset, copy, load and save
 * that state, while two further virtual methods copy or clear the names alone. XDragableComponent
 * adds no state or behaviour of its own.
 */
#pragma once

#include "model/core/XSizableComponent.h"

/** The common base of the elements of a control panel: the replication settings of a panel
    template element and the dynamic display names of a control. */
class XExpandableComponent : public XSizableComponent
{
public:
    /* Bounds both loading and saving: indices run from 0 to 256, and entries beyond that are not
       saved. */
    static constexpr int C_dynamicNameCount = 257;

    XExpandableComponent() = default;
    ~XExpandableComponent() override = default;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    virtual void XcloneDynamicDisplayNames (XBaseObject* target);
    virtual void XclearDynamicDisplayNames();

    /* Must be set for dynamicNames to be saved; a filled list alone is not enough. */
    bool hasDynamicNames = false;
    juce::StringArray dynamicNames;
    bool perInput = false;
    bool perOutput = false;
    bool perFrequency = false;
    bool perCard = false;
    /* Held in memory only: it is neither cloned nor stored in the XML. */
    bool generatedCopy = false;
    juce::int32 dynamicMaxOffset = 0;
    bool maxFromInputs = false;
    bool maxFromOutputs = false;
    bool maxFromBands = false;
    bool namesFromInputLabels = false;
    bool namesFromOutputLabels = false;
    /* False means horizontal. Saved only when at least one of the four per flags is set. */
    bool verticalDirection = false;
    juce::int32 multiXOffset = 0;
    juce::int32 multiYOffset = 0;

    static const juce::String C_dynMaxOffsetTag;
    static const juce::String C_dynInputMaxTag;
    static const juce::String C_dynOutputMaxTag;
    static const juce::String C_dynFreqMaxTag;
    static const juce::String C_dynInputLabelTag;
    static const juce::String C_dynOutputLabelTag;
    static const juce::String C_hasDynNameTag;
    static const juce::String C_perChInputTag;
    static const juce::String C_perChOutputTag;
    static const juce::String C_perChFreqTag;
    static const juce::String C_perChCardTag;
    static const juce::String C_perChDirTag;
    static const juce::String C_multiXOffsetTag;
    static const juce::String C_multiYOffsetTag;
};

/** The base of every concrete control and drawing element. */
class XDragableComponent : public XExpandableComponent
{
public:
    XDragableComponent() = default;
    ~XDragableComponent() override = default;
};
