#pragma once

#include "gui/panels/XEditorPanel.h"

class XBaseEditor;

/** The network view: the units found on the network. Until its display lands it is a panel
    without a title bar showing its interface line; it keeps its listeners for the new-project
    request. */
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

/** The project window: the project's title bar (name, save and close buttons, preset picker,
    design or online mode) over the project's editor, which opens the child editor panels. */
class XProjectEditorPanel : public XEditorPanel
{
public:
    XProjectEditorPanel();
    ~XProjectEditorPanel() override;

    /** With false the panel leaves online mode. */
    void xgoOnline (bool goOnline, bool ask);

    XProjectTitleBar* XgetProjectTitleBar() const { return static_cast<XProjectTitleBar*> (titleBar.get()); }

    bool online = false;
};
