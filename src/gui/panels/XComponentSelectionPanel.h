#pragma once

#include "gui/editors/XEditorListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class XComponentSelectionDisplay;
class XProjectPresetContainer;

/** The side panel of the main window that holds the component palette. One exists, made on
    first use by whoever needs it first and deleted by the main controller; it makes and owns
    the palette, attaches it to the open project's preset list and tells its resize listeners
    when it is minimised or restored. */
class XComponentSelectionPanel : public juce::Component
{
public:
    XComponentSelectionPanel();
    ~XComponentSelectionPanel() override;

    /** The panel, made when it does not exist yet. */
    static XComponentSelectionPanel* XgetInstance();
    static void XdeleteInstance();

    /** Attaches the palette to a project's preset list (null for none): it leaves the former
        list, shows the new one's presets and follows it from then on. */
    void XsetProjectPreset (XProjectPresetContainer* presets);

    /** Minimises (true) or restores the panel; the resize listeners hear of a change. */
    void xminimizePanel (bool minimise);

    void XaddResizeListener (XTopLevelPanelResizeListener* listener) { resizeListeners.addIfNotAlreadyThere (listener); }
    void XremoveResizeListener (XTopLevelPanelResizeListener* listener) { resizeListeners.removeFirstMatchingValue (listener); }

    void resized() override;

    static XComponentSelectionPanel* C_Singleton;

    std::unique_ptr<XComponentSelectionDisplay> selectionDisplay;
    juce::Array<XTopLevelPanelResizeListener*> resizeListeners;
    bool collapsed = false;

    JUCE_DECLARE_NON_COPYABLE (XComponentSelectionPanel)
};
