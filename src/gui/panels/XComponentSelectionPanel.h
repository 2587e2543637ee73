#pragma once

#include "gui/panels/XSidePanel.h"

#include <memory>

class XComponentSelectionDisplay;
class XProjectPresetContainer;

/** The left side panel, "Component Library": the component palette. One exists, made on first
    use by whoever needs it first and deleted by the main controller; it makes and owns the
    palette and attaches it to the open project's preset list. Online, the palette's tree is
    hidden under the online notice. */
class XComponentSelectionPanel : public XSidePanel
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

    void XsetOnlineMode (int mode) override;

    static XComponentSelectionPanel* C_Singleton;

    std::unique_ptr<XComponentSelectionDisplay> selectionDisplay;

protected:
    void xlayoutContent (juce::Rectangle<int> area) override;

    JUCE_DECLARE_NON_COPYABLE (XComponentSelectionPanel)
};
