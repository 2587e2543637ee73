#pragma once

#include "gui/schematic/XGUIComponentListener.h"
#include "gui/views/XNVDeviceGUIComponent.h"
#include "model/core/QueltoContainer.h"
#include "net/units/XPhysicalDeviceManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** What the network view display tells the panel that shows it. */
class XNetworkViewDisplayListener
{
public:
    virtual ~XNetworkViewDisplayListener() = default;
    virtual void XupdateCreateButtonStateHandler (bool anySelected) = 0;
    virtual void XopenDSPDeviceControlRequestHandler (XBaseObject* device, int x, int y) = 0;
    virtual void XopenSimpleDSPDeviceControlRequestHandler (XBaseObject* device, int x, int y) = 0;
};

/** The canvas of the network view: one tile per live unit the device manager reports, laid out
    in rows, with the selection the new-project button works on. It removes offline units on their
    tile's request and makes exactly one unit flash its front panel. It owns its tiles (they are
    its container children and its component children) and leaves the device manager's lists
    when it goes. Message thread only. */
class XNetworkViewDisplay : public XBaseContainer,
                            public XNVDeviceGUIComponentListener,
                            public XPhysicalDeviceListener,
                            public XGUIComponentListener,
                            public juce::Component,
                            public juce::Timer
{
public:
    XNetworkViewDisplay();
    ~XNetworkViewDisplay() override;

    /** Takes network-view tiles only; each is laid out at once. */
    bool XaddChild (XBaseObject* object) override;

    /** Takes the tile out of the selection and destroys it (no report). */
    void XremoveChild (XBaseObject* object) override;
    using XBaseContainer::XremoveChild;

    /** The display holds tiles, which a model container refuses. */
    bool XacceptsChildObjectID (QueltoObjectID) const override { return true; }

    // XNVDeviceGUIComponentListener
    void XnvComponentDeleteRequestHandler (XBaseObject* tile) override;
    void XnvComponentOpenControlRequestHandler (XBaseObject* device, int x, int y) override;
    void XnvComponentLocateDeviceRequestHandler (XBaseObject* device) override;
    void XnvComponentSimpleDeviceOpenControlRequestHandler (XBaseObject* device, int x, int y) override;

    // XPhysicalDeviceListener
    void XdeviceAddedHandler (XComponent* component) override;
    void XdeviceRemovedHandler (XComponent* component) override;
    void XdeviceDanteAddedHandler (XComponent* component) override;

    // XGUIComponentListener: selection, repaint and the two questions; the rest is ignored.
    void XguiComponentDeSelectRequestHandler (XBaseObject* view) override;
    void XguiComponentSingleSelectRequestHandler (XBaseObject* view) override;
    void XguiComponentToggleSelectRequestHandler (XBaseObject* view) override;
    void XguiComponentCheckChildEditorOpenedHandler (XBaseObject*, bool& opened) override { opened = false; }
    void XguiComponentDanteLocateIOObjectRequestHandler (XBaseObject*, int, int, XBaseObject*& found) override { found = nullptr; }
    void XguiComponentClearSelectionHandler (XBaseObject*) override { xreportSelection(); }
    void XguiComponentParentContainerRepaintRequestHandler() override { repaint(); }

    void XguiAutoSelectNewlyCreatedComponentRequestHandler (bool) override {}
    void XguiContainerMultiObjectUndo (bool) override {}
    void XguiStartSelectRequestHandler() override {}
    void XguiEndSelectRequestHandler() override {}
    void XguiComponentMultipleSelectRequestHandler (XBaseObject*) override {}
    void XguiIODeSelectRequestHandler (XBaseObject*) override {}
    void XguiIOSingleSelectRequestHandler (XBaseObject*) override {}
    void XguiIOMultipleSelectRequestHandler (XBaseObject*) override {}
    void XguiIOToggleSelectRequestHandler (XBaseObject*) override {}
    void XguiLinkDeSelectRequestHandler (XBaseObject*) override {}
    void XguiLinkSingleSelectRequestHandler (XBaseObject*) override {}
    void XguiLinkMultipleSelectRequestHandler (XBaseObject*) override {}
    void XguiLinkToggleSelectRequestHandler (XBaseObject*) override {}
    void XguiLinkStartEndSelectRequestHandler (XBaseObject*) override {}
    void XguiLinkStartEndDeSelectRequestHandler (XBaseObject*) override {}
    void XguiComponentDoubleClickRequestHandler (XBaseObject*) override {}
    void XguiComponentSpecialActionRequestHandler (XBaseObject*, QueltoGUIAction) override {}
    void XguiComponentDestroyChildEditorRequestHandler (XBaseObject*) override {}
    void XguiComponentClearIOSelectionHandler (XBaseObject*) override {}
    void XguiComponentClearLinkSelectionHandler (XBaseObject*) override {}
    void XguiComponentDanteConnectionRequestHandler (XBaseObject*, int, int) override {}
    void XguiComponentParentSelectedComponentRequestHandler (juce::Array<XBaseObject*>&) override {}
    void XguiComponentGainFocusRequestHandler() override {}
    void XguiComponentStartMoveResizeRequestHandler() override {}
    void XguiComponentEndMoveResizeRequestHandler() override {}
    void XguiComponentDragRequestHandler (int, int, int, int) override {}
    void XguiComponentDeleteRequestHandler() override {}
    void XguiComponentCopyRequestHandler() override {}
    void XguiComponentPasteRequestHandler() override {}
    void XguiComponentMoveToTopRequestHandler() override {}
    void XguiComponentMoveToBackRequestHandler() override {}
    void XguiComponentCopyValueToPresetRequestHandler (unsigned short) override {}
    void XguiComponentRemovePresetRequestHandler (unsigned short) override {}

    void paint (juce::Graphics&) override {}
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void timerCallback() override;

    /** Places the tiles in rows inside the available size and sizes the display to hold them. */
    virtual void xlayoutChild();

    void XaddListener (XNetworkViewDisplayListener* listener) { displayListeners.addIfNotAlreadyThere (listener); }
    void XremoveListener (XNetworkViewDisplayListener* listener) { displayListeners.removeFirstMatchingValue (listener); }

    /** The tiles in the order they were added. */
    juce::Array<XNVDeviceGUIComponent*> XgetTiles() const;

    /** "Network View: Devices detected on all network interfaces: " with "  [name]" per
        interface, or "No interface detected." without one. */
    static juce::String XinterfaceLine (const juce::StringArray& interfaces);

    /** The 64-bit device ID of a tile's unit (0 without a unit or proxy). */
    static juce::uint64 XdeviceIDOf (XNVDeviceGUIComponent& tile);

    /** Asks the device manager to remove the tile's offline unit; on refusal warns with the
        tile's name. False when refused. */
    static bool XremoveOfflineUnit (XNVDeviceGUIComponent& tile);

    std::unique_ptr<juce::Label> headerLabel;
    juce::Array<XNetworkViewDisplayListener*> displayListeners;
    juce::Array<XNVDeviceGUIComponent*> selection;
    juce::int32 availableWidth = 0;
    juce::int32 availableHeight = 0;

    static constexpr int C_tileWidth = 320;
    static constexpr int C_tileHeight = 160;

private:
    /** Tells every display listener whether any tile is selected. */
    void xreportSelection();

    /** Empties the selection, every tile shown unselected. */
    void xclearSelection();

    /** Takes the display off the tile's lists and the tile off the display's component. */
    void xdetachTile (XNVDeviceGUIComponent& tile);

    void xtellListeners (const std::function<void (XNetworkViewDisplayListener&)>& call);

    JUCE_DECLARE_NON_COPYABLE (XNetworkViewDisplay)
};
