#pragma once

#include "gui/panels/XSidePanel.h"
#include "gui/toolkit/XScrollWindow.h"

class XObjectPropertyDisplay;

/** The right side panel, "Object Property": the property sheet in a scroll window. One exists,
    made on first use by whoever needs it first and deleted by the main controller. It tells the
    sheet its width (at least 200, so a narrow panel scrolls sideways) and visible height on
    every resize. */
class XObjectPropertyPanel : public XSidePanel
{
public:
    XObjectPropertyPanel();
    ~XObjectPropertyPanel() override;

    /** The panel, made when it does not exist yet. */
    static XObjectPropertyPanel* XgetInstance();
    static void XdeleteInstance();

    static XObjectPropertyPanel* C_Singleton;

    XObjectPropertyDisplay* propertyDisplay = nullptr;   // owned by the scroll window
    XScrollWindow scrollWindow;

protected:
    void xlayoutContent (juce::Rectangle<int> area) override;

    JUCE_DECLARE_NON_COPYABLE (XObjectPropertyPanel)
};
