#pragma once

#include "gui/editors/XEditorListener.h"
#include "gui/panels/XBaseTitleBarPanel.h"

class XBaseDevice;
class XBaseEditor;
class XComponent;
class XCompilableComponent;
class XControlPanel;
class XExpandableControlPanelContainer;
class XMultiPageControlPanel;
class XSizableComponent;

/** A titled panel that hosts one editor and opens, inside itself, the child editor panels its
    editor asks for (a device's schematic, the project schedule or controller ...). Child panels
    are keyed by (container kind << 16) | component ID, made once per key, then shown and
    hidden; they go on a destroy or remove request (the editor's removal of the component asks
    for it), with this panel, or when another object asks under the key (a window belongs to
    the object it was opened for, not to the ID a newcomer takes). So do the control panels it
    opens for modules (keyed by the module's component ID, each with the expanded panel
    document it owns) and the multi-page control panels of devices. Selection, preset and save
    requests of a child travel up to this panel's listeners; selection and operating mode come
    back down to every child. Message thread only. */
class XEditorPanel : public XBaseTitleBarPanel,
                     public XPanelListener,
                     public XEditorListener,
                     public XControlPanelPageChangeListener
{
public:
    explicit XEditorPanel (XBaseTitleBarPanel* parent = nullptr, QueltoTitleBarTypes type = 0);
    ~XEditorPanel() override;

    /** Builds the editor's views and hosts it (owned while ownsEditor is set). */
    virtual void XsetEditor (XBaseEditor* editor);

    // XPanelListener: the requests of child panels.
    void XpanelSaveHandler (juce::Component*) override {}
    void XpanelCloseHandler (juce::Component* child) override;
    void XpanelSelectedRequestHandler (juce::Component* child) override;
    void XpanelPresetModifiedRequestHandler (juce::uint16 presetID) override;

    // XEditorListener
    void XeditContainerRequest (juce::uint16 componentID, QueltoContainerComponentType kind, XBaseContainer* container, int hint) override;
    void XdestroyContainerEditorRequest (juce::uint16 componentID, XBaseContainer* container) override;
    void XeditDSPParameterRequest (juce::uint16 componentID, XDSPModuleComponent* module) override;
    void XeditAWDSPParameterRequest (juce::uint16 componentID, XAWDSPModuleComponent* module) override;
    void XeditSimpleDSPDeviceParameterRequest (juce::uint16 componentID, XBaseDevice* device, juce::String& title, XDSPModuleComponent* module) override;
    void XeditDSPMicPreParameterRequest (juce::uint16 componentID, juce::String& name, XDSPModuleComponent* first,
                                         XDSPModuleComponent* second, XDSPModuleComponent* third) override;
    void XeditSystemMIPsRequest (juce::uint16 componentID, XDSPModuleComponent* first, XDSPModuleComponent* second) override;
    void XdestroyDSPCTLParameterEditorRequest (juce::uint16 componentID) override;
    void XcheckDSPCTLParameterEditorOpenedRequest (juce::uint16 componentID, bool& opened) override;
    void XeditCTLParameterRequest (juce::uint16 componentID, XCTLModuleComponent* block) override;
    void XeditDeviceControlContainerRequest (juce::uint16 componentID, XBaseDevice* device) override;
    void XdestroyDeviceControlContainerRequest (juce::uint16 componentID, XBaseDevice* device) override;
    void XeditComponentRemoveRequest (juce::uint16 componentID) override;
    void XeditorResized (int width, int height) override;
    void XeditorDragAndDropMousePosition (int x, int y) override;

    // XControlPanelPageChangeListener
    void XpageChangeRequestHandler (const juce::String& page) override;
    void XpageLogoutRequestHandler() override {}
    void XpanelLogoutRequestHandler() override {}

    // The base panel's operations as an editor host does them.
    void XtitleButtonActionHandler (int button) override;
    void XshowPanel() override;
    void XhidePanel() override;
    void XsetPanelSelected (XBaseTitleBarPanel* panel) override;
    void XsetPanelComponentPresetHighlightState (unsigned short presetID) override;
    void XsetPanelComponent3rdPartyControlConfigHighlightState() override;
    void XsetPanelOperatingMode (QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter) override;
    void XsynchronizePanel3rdPartyControlDataFromNetwork() override;
    void XsetContentModified() override;
    void XsetContentZoomScale (float scale) override;
    void resized() override;

    /** Hosts the editor without building its views (they are built already). */
    void xenableEditor (XBaseEditor* editor);

    /** Lets go of the hosted editor without deleting it. */
    void XclearEditor();

    /** Deletes the child editor panel of the key; false when there is none. */
    bool XdeleteChildEditorPanel (int key);

    /** Opens (not yet shows) the control panel of the modules, the first one giving its
        channels, from the panel template of that name; null when it cannot be made. */
    XControlPanel* XcreateChildControlPanel (juce::uint16 componentID, int x, int y, const juce::String& name,
                                             juce::Array<XCompilableComponent*>& modules);

    /** Deletes the module control panel of the ID with its panel document; false when none. */
    bool XdeleteChildControlPanel (juce::uint16 componentID);

    /** Value subscriptions run only in the control panels the user can see. */
    void XrecheckChildControlPanelVisibility();

    bool XisAnyChildPanelMaximized() const;

    XBaseEditor* XgetEditor() const noexcept { return editor; }

    /** The key of a child editor panel. */
    static int XchildKey (QueltoContainerComponentType kind, juce::uint16 componentID) { return ((int) kind << 16) | componentID; }

    XBaseEditor* editor = nullptr;
    bool ownsEditor = true;
    int openChildCount = 0;
    bool tileMode = false;
    juce::HashMap<int, XEditorPanel*> childEditorPanels { 101 };
    juce::HashMap<int, XBaseContainer*> childEditorContainers { 101 };
    juce::HashMap<int, XControlPanel*> childControlPanels { 101 };
    juce::HashMap<int, XExpandableControlPanelContainer*> childControlContainers { 101 };
    juce::HashMap<int, XBaseDevice*> childControlDevices { 101 };
    /** The module (or first module) each module control panel was opened for. */
    juce::HashMap<int, juce::WeakReference<XComponent>> childControlOwners { 101 };
    juce::HashMap<int, XMultiPageControlPanel*> deviceControlPanels { 101 };
    juce::HashMap<int, XBaseDevice*> deviceControlDevices { 101 };

protected:
    /** Every child panel: editor panels, module control panels, then (unless left out) the
        device control panels, each in map order. */
    juce::Array<XBaseTitleBarPanel*> xchildPanels (bool withDevicePanels = true) const;

    /** The hosted panel editor and the module control panels subscribe while they are seen. */
    void xrecheckSubscriptions();

    /** The device ID and parameter a child editing the container works with online: a device's
        own unit, the control-logic host's unit for the control schematic; with update (a mode
        change) the control schematic gets no parameter and other containers nothing. */
    void xchildDeviceOf (XBaseContainer* container, juce::int64& deviceID, XDeviceGenericParameterID*& parameter, bool update) const;

    /** The editor component follows the container's size at the zoom; the view stays put. */
    void xlayOutEditor (double zoom);

    /** True when neither this panel nor any panel above it is hidden. */
    bool xisShownUpwards() const;

private:
    /** The scroll window's view position (0, 0 without one). */
    juce::Point<int> xviewPosition() const;

    /** Where a child for a component at that place opens: 30 pixels in, less the scrolling;
        (10, 10) for what has no place. */
    juce::Point<int> xchildPlace (const XSizableComponent* component) const;

    /** Builds, places and binds a module control panel around its expanded document. */
    XControlPanel* xbuildChildControlPanel (juce::uint16 componentID, XComponent& owner, std::unique_ptr<XExpandableControlPanelContainer> document,
                                            XBaseDevice* device, XComponentEditingAttributes* attributes,
                                            juce::Rectangle<int> place, juce::int64 deviceID, XDeviceGenericParameterID* parameter);

    /** A module control panel open under the ID for another module than the owner goes (the
        ID passed on to a newcomer); true when one for the owner stays open. */
    bool xkeepControlPanelOf (juce::uint16 componentID, const XComponent& owner);

    /** The expanded document of an open module control panel, or null. */
    XExpandableControlPanelContainer* xopenControlDocument (juce::uint16 componentID) const;

    /** Re-expanded panels keep their place and take the title bar's zoom again. */
    void xrefitChildControlPanel (juce::uint16 componentID);

    /** A place of this panel's content as the zoom shows it (below the title bar). */
    juce::Point<int> xzoomedPlace (juce::Point<int> place) const;

    /** Sets the title, shows the child and counts it open. */
    void xshowChildPanel (XBaseTitleBarPanel& child, const juce::String& title);

    /** Expands the open panel's document again; false, after a warning, when it has none. */
    bool xexpandOpenPanel (juce::uint16 componentID, const std::function<void (XExpandableControlPanelContainer&)>& expand);

    /** Opens the module's panel the first time, expands it again later, then shows it. */
    void xopenModuleControlPanel (juce::uint16 componentID, XCompilableComponent& module,
                                 const std::function<void (XExpandableControlPanelContainer&)>& expandAgain);
};
