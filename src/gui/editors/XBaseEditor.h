#pragma once

#include "gui/editors/XEditorListener.h"
#include "gui/editors/XSelectableDisplay.h"
#include "model/project/XProjectReferences.h"

class XDSPBaseDevice;
class XProjectContainer;
class XObjectDefinition;
class XPelorandDeviceGUIComponent;
class XSizableComponent;

/** The base of every editor: a canvas that may change its model container. It moves, resizes,
    deletes and restacks its selection, copies and pastes through one buffer shared by every
    editor, asks its host panel for child editors, takes keys, a Paste/Undo menu and drops, and
    refreshes the property sheet and the palette from its selection. Moves arrive as drag
    requests from the views, are clamped to the container, cut to the 10-unit grid and
    coalesced by the mouse-move filter; the first applied step of a gesture records one undo
    group. While the editing state is clear the editor is read-only (Escape still deselects). */
class XBaseEditor : public XSelectableDisplay,
                    public juce::DragAndDropTarget,
                    private juce::FocusChangeListener
{
public:
    explicit XBaseEditor (XBaseContainer* modelContainer);
    ~XBaseEditor() override;

    void XinstantiateContainerGUIComponent() override;
    void XsetSupportDragAndDrop (bool support) override;
    bool XprepareDisplayPopup (juce::PopupMenu* menu) override;
    void XperformDisplayPopupAction (int itemID) override;

    void XguiEndSelectRequestHandler() override;
    void XguiComponentDoubleClickRequestHandler (XBaseObject* view) override;
    void XguiComponentSpecialActionRequestHandler (XBaseObject* view, QueltoGUIAction action) override;
    void XguiComponentDestroyChildEditorRequestHandler (XBaseObject* view) override;
    void XguiComponentCheckChildEditorOpenedHandler (XBaseObject* view, bool& opened) override;
    void XguiComponentStartMoveResizeRequestHandler() override;
    void XguiComponentEndMoveResizeRequestHandler() override;
    void XguiComponentDragRequestHandler (int dx, int dy, int dw, int dh) override;
    void XguiComponentDeleteRequestHandler() override;
    void XguiComponentCopyRequestHandler() override;
    void XguiComponentPasteRequestHandler() override;
    void XguiComponentMoveToTopRequestHandler() override;
    void XguiComponentMoveToBackRequestHandler() override;
    void XmouseFilterEventHandler (QueltoMouseEventType type, int a, int b, int c, int d) override;
    void XcontainerSizeChangedHandler (int width, int height) override;
    void mouseUp (const juce::MouseEvent& e) override;

    virtual void XsetEditingState (bool editable);

    /** Inserts a new model object made by a drop or a paste: true when the container took it;
        on false the caller still owns it. Editors that take drops add their own checks. */
    virtual bool XdropOrPasteComponentToContainer (XSizableComponent* component);

    /** One pasted copy and the component ID its original had. */
    struct XPastedCopy
    {
        juce::uint16 originalID = 0;
        XSizableComponent* copy = nullptr;
    };

    /** Told once a paste has placed its copies (and their links among themselves); editors
        whose copies refer to one another by ID make them refer to the copies. */
    virtual void XpastedComponents (const juce::Array<XPastedCopy>&) {}

    /** The editor's own property rows: those of its model container when it is a named one. */
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    bool keyPressed (const juce::KeyPress& key) override;

    /** Stores detached clones of the selected copyable components in the shared copy buffer
        (3rd-party control configurations of modules are never copied). */
    void XcopySelectedDataModelComponents();

    /** Clones the copy buffer into the model container with a growing offset, rebuilds the
        links among the copies, records one undo group and selects what was pasted. */
    void XpasteSelectedDataModelComponents();

    /** Hands the selection to the property sheet and the container's tree kind to the palette. */
    void xupdatePropertyEditor (bool editing);

    /** Marks the views whose models hold values of the preset (1000 unmarks them all). */
    void XsetEditorComponentPresetHighlightState (juce::uint16 presetID);

    /** Marks the views whose models carry 3rd-party control configurations. */
    void XsetEditorComponent3rdPartyControlConfigHighlightState();

    void XaddEditorListener (XEditorListener* listener);
    void XremoveEditorListener (XEditorListener* listener);

    bool zoomable = false;
    XProjectContainer* projectContainer = nullptr;
    bool editingState = true;
    juce::Array<XEditorListener*> editorListeners;
    juce::OwnedArray<XGUIRectangle> moveOutlines;
    bool outlineMode = false;
    int lastMoveOffset[4] {};

    /** The bounding box and limits of the moving selection. */
    struct MoveBounds
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        int growW = 0, growH = 0, shrinkW = 0, shrinkH = 0;
        int width = 0, height = 0;
    } moveBounds;

    /** 0 idle, 1 a move started and nothing moved yet, 2 moving. */
    int moveState = 0;

    /** Takes the keyboard focus as a click on the canvas does: a window it showed closed
        holding the keys, and they come back here. */
    void XtakeKeyboardFocus() { xholdKeyboardFocus(); }

    /** Detached clones shared by every editor (null entries where the factory made none). */
    static juce::OwnedArray<XSizableComponent> C_globalCopyBuffer;
    /** The project the copy buffer was copied from (the buffer outlives it). */
    static XReferenceCopySource C_copySource;
    static int C_nextPasteOffset;

    /** Menu items of the canvas popup. */
    static constexpr int C_pasteMenuItem = 44;
    static constexpr int C_undoMenuItem = 45;

    /** Component IDs of the editors that belong to no component. */
    static constexpr juce::uint16 C_schedulerComponentID = 65535;
    static constexpr juce::uint16 C_controlSchematicComponentID = 65534;

protected:
    /** The child editors of the component and what it holds close, then the host hears of
        the removal and closes whatever else it keeps under the component's ID. */
    void xcloseWindowsOfRemoved (XGUIComponent& view) override;

    /** Calls f on every editor listener, the last added first; removals during a call are safe. */
    void xnotifyEditorListeners (const std::function<void (XEditorListener&)>& f);

    /** The place of a new component on the page: moved left and up until it fits the
        container, both coordinates cut to the grid only when one of them moved. */
    void xkeepOnPage (XSizableComponent& component) const;

    /** A drag of points over the canvas (the framework may have missed the point under the
        pointer): the point the pointer is over is lit and takes the drop, and the canvas stays
        the drag's target, so that it scrolls while the drag runs. */
    bool xaimPointDrag (const SourceDetails& details);
    void xdropPointDrag (const SourceDetails& details);

    /** The start and end of a drop that creates objects: the canvas becomes the active one,
        the selection is cleared and what is created gets selected; the end refreshes the
        property sheet and takes the keyboard focus. */
    void xbeginDrop();
    void xendDrop();

    /** Takes the keyboard focus while the canvas shows: Delete, the arrows and the command keys
        reach the canvas after a drop or a click on it, on a box or on a link. */
    void xholdKeyboardFocus();

    /** A drop of a palette entry: the definition's component, named after it, at the drop
        point cut to the grid, dropped into the container between xbeginDrop and xendDrop;
        the placed component, or null when none could be made or placed. */
    XSizableComponent* xdropNewComponent (XObjectDefinition& definition, juce::Point<int> where);

    /** The same for a component already made: named, placed and dropped; null (and the
        component deleted) when it is no sizable component or the container refused it. */
    XSizableComponent* xdropMadeComponent (std::unique_ptr<XBaseObject> object, const juce::String& name, juce::Point<int> where);

    /** A coordinate of a drop cut to the 10-unit grid toward zero. */
    static int xgrid (int value) { return value / 10 * 10; }

    /** Set while a paste places its copies, until XpastedComponents: what an editor does once
        per paste waits for the copies' presets and bindings (XProjectReferences::XfollowPaste). */
    bool pasting = false;

private:
    /** A window that gets the window system's focus back after a press (right after a message
        box closed) gives its keyboard focus to itself, not to the canvas that was clicked: the
        canvas that held the focus last in its window takes it back. */
    void globalFocusChanged (juce::Component* focused) override;

    /** Whether this canvas held the keyboard focus last among the components of its window. */
    bool heldFocusLast = false;

    /** Deletes the selected links, their models and their views. */
    void xdeleteSelectedLinks();

    /** Asks the device of a device block of the Pelorand kind, when it has a DSP face; false otherwise. */
    static bool xdeviceOfBlock (XPelorandDeviceGUIComponent& block, const std::function<bool (XDSPBaseDevice&)>& ask);

    void xapplyMoveStep (int dx, int dy, int dw, int dh);
    void xfollowLinkEnds();
    bool xisMovable (XGUISizableComponent* view) const;
    void xkeyboardMove (int dx, int dy);
    void xundo();

    /** The paste offset for the buffer's entries and whether links among them were lost. */
    juce::Point<int> xpasteOffset() const;
};
