#pragma once

#include "gui/panels/XBaseTitleBarPanel.h"

class XBaseEditor;

/** The network view: the units found on the network. Until its display lands it is a titled
    panel with its interface line; it keeps its listeners for the new-project request. */
class XNetworkViewPanel : public XBaseTitleBarPanel
{
public:
    XNetworkViewPanel();
    ~XNetworkViewPanel() override;

    void XaddListener (XNetworkViewPanelListener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void XremoveListener (XNetworkViewPanelListener* listener) { listeners.removeFirstMatchingValue (listener); }

    void resized() override;

    /** "Network View: Devices detected on all network interfaces: " and "  [address]" per
        interface, or "No interface detected." without one. */
    static juce::String XinterfaceLine (const juce::StringArray& addresses);

    juce::Label interfaceLabel;
    juce::Array<XNetworkViewPanelListener*> listeners;
};

/** The Dante view; a titled panel until its connection display lands. */
class XDanteConnectionViewPanel : public XBaseTitleBarPanel
{
public:
    XDanteConnectionViewPanel();
    ~XDanteConnectionViewPanel() override;
};

/** The project view: the project's title bar (name, save and close buttons, design or online
    mode) over the project's editor. */
class XProjectEditorPanel : public XBaseTitleBarPanel
{
public:
    XProjectEditorPanel();
    ~XProjectEditorPanel() override;

    /** Takes the editor (owned) and shows it below the title bar. */
    virtual void XsetEditor (XBaseEditor* editor);
    XBaseEditor* XgetEditor() const noexcept { return editor.get(); }

    /** With false the panel leaves online mode. */
    void xgoOnline (bool goOnline, bool ask);

    XProjectTitleBar* XgetProjectTitleBar() const { return static_cast<XProjectTitleBar*> (titleBar.get()); }

    void resized() override;

    bool online = false;

private:
    std::unique_ptr<XBaseEditor> editor;
    juce::Viewport viewport;
};
