#pragma once

#include "gui/editors/XEditorListener.h"
#include "gui/toolkit/XScrollWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

class XObjectPropertyDisplay;

/** The side panel of the main window that holds the property sheet. One exists, made on first
    use by whoever needs it first and deleted by the main controller. It shows the one property
    display in a scroll window, tells it its width (at least 200) and visible height on every
    resize, and tells its resize listeners when it is minimised or restored. */
class XObjectPropertyPanel : public juce::Component
{
public:
    XObjectPropertyPanel();
    ~XObjectPropertyPanel() override;

    /** The panel, made when it does not exist yet. */
    static XObjectPropertyPanel* XgetInstance();
    static void XdeleteInstance();

    /** Minimises (true) or restores the panel; the resize listeners hear of a change. */
    void xminimizePanel (bool minimise);

    void XaddResizeListener (XTopLevelPanelResizeListener* listener) { resizeListeners.addIfNotAlreadyThere (listener); }
    void XremoveResizeListener (XTopLevelPanelResizeListener* listener) { resizeListeners.removeFirstMatchingValue (listener); }

    void resized() override;

    static XObjectPropertyPanel* C_Singleton;

    XObjectPropertyDisplay* propertyDisplay = nullptr;
    XScrollWindow scrollWindow;
    juce::Array<XTopLevelPanelResizeListener*> resizeListeners;
    bool collapsed = false;

    JUCE_DECLARE_NON_COPYABLE (XObjectPropertyPanel)
};
