#pragma once

#include "gui/schematic/XGUIConnectivityComponent.h"

/** The box of a system component on the project schematic: grey, outlined in black, with the
    picture its definition names and its ports down both sides; its menu copies, deletes and
    restacks the selection. */
class XGUISystemComponent : public XGUIModuleConnectivityComponent
{
public:
    explicit XGUISystemComponent (XComponent* model);
    ~XGUISystemComponent() override = default;

    void XobjectInitialize() override;
    bool XpreparePopup (juce::PopupMenu* menu) override;
    void XperformPopupAction (int itemID) override;

    static constexpr int C_deleteItem = 40, C_copyItem = 41, C_moveToTopItem = 42, C_moveToBackItem = 43;

protected:
    /** Wide enough that every port's name shows whole beside its port. */
    int xwidthForNames() const override;
};
