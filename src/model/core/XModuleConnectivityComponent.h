#pragma once

#include "model/core/XConnectivityComponent.h"

/** A connectivity component whose points follow from its module definition and the channel
    counts the user chooses (or, for user-defined blocks, the user's point counts). Rebuilding
    keeps every point whose position, type and direction stay, with its label and links. */
class XModuleConnectivityComponent : public XConnectivityComponent
{
public:
    XModuleConnectivityComponent() = default;
    ~XModuleConnectivityComponent() override = default;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XreConstructIOPointsFromDefinition() override;

    juce::int32 inputChannelCount = 0;
    juce::int32 outputChannelCount = 0;
    juce::int32 userInputCounts[21] {};
    juce::int32 userOutputCounts[21] {};
    bool userPoints = false;

    static const juce::String C_numInGroupTag;
    static const juce::String C_numOutGroupTag;
    static const juce::String C_numUserInTag;
    static const juce::String C_numUserOutTag;
    static const juce::int32 C_userPointTypes[6];

private:
    /** Places a point of the type and direction at the list position, keeping the point there
        when it matches; false when no point could be made. */
    bool xplacePoint (juce::Array<RUZ*>& list, int oldCount, int& position, int type, int direction,
                      const juce::String& baseLabel, int group, int groupIndex);
};
