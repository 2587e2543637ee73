#pragma once

#include "gui/schematic/XGUIConnectivityComponent.h"

/** The view of a component whose points come from option cards in numbered slots (the base of
    the device blocks): a small "S<n>" label beside each run of points of one slot, thin lines
    between the runs, and the card change of the property sheet checked against the device's
    channel limits. Labels and pins are hidden while the block moves. */
class XGUICardConnectivityComponent : public XGUIConnectivityComponent
{
public:
    explicit XGUICardConnectivityComponent (XComponent* model) : XGUIConnectivityComponent (model) {}
    ~XGUICardConnectivityComponent() override;

    void XobjectInitialize() override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    void XinstantiateGUIChildObject() override;
    void XunInstantiateGUIChildObject() override;
    void XstartMoveResize() override;
    void XendMoveResize() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    bool xreConstructIOPoints (QueltoIOBehavior behaviour, int count, juce::Array<XGUIIO*>& points,
                               juce::Array<XGUIIO*>& kept, bool& changed) override;

    void xreConstructSlotLabels();
    void xclearIOCardSlotLabels();

    juce::OwnedArray<juce::Label> inputSlotLabels;
    juce::OwnedArray<juce::Label> outputSlotLabels;

    static constexpr QueltoPropertyID C_firstCardSlotProperty = 114;
    static constexpr QueltoPropertyID C_lastCardSlotProperty = 137;

private:
    void xshowPinsAndLabels (bool show);
};
