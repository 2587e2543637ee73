#pragma once

#include "gui/editors/XEditorListener.h"
#include "gui/panels/XBaseTitleBarPanel.h"

class XBaseEditor;

/** A titled panel that hosts one editor and opens, inside itself, the child editor panels its
    editor asks for (a device's schematic, the project schedule or controller ...). Child panels
    are keyed by (container kind << 16) | component ID, made once per key, then shown and
    hidden; they go only on a destroy or remove request or with this panel. Selection, preset
    and save requests of a child travel up to this panel's listeners; selection and operating
    mode come back down to every child. Message thread only. */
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

protected:
    /** Every child panel, in map order. */
    juce::Array<XBaseTitleBarPanel*> xchildPanels() const;

    /** The device ID and parameter a child editing the container works with online. */
    void xchildDeviceOf (XBaseContainer* container, juce::int64& deviceID, XDeviceGenericParameterID*& parameter, bool update) const;

    /** The editor component follows the container's size at the zoom; the view stays put. */
    void xlayOutEditor (double zoom);

    /** True when neither this panel nor any panel above it is hidden. */
    bool xisShownUpwards() const;
};
