#pragma once

#include "gui/panels/XDanteConnectionViewPanel.h"
#include "gui/panels/XEditorPanel.h"
#include "gui/panels/XNetworkViewDisplay.h"
#include "gui/panels/XProjectEditorPanel.h"

class XBaseEditor;

/** The network view: the display of the live units' tiles under five buttons: a new project
    from the selected units, the clock of every unit set to the computer's, a search for a unit
    in another LAN segment, the removal of every offline unit, and a refresh. It tells its
    listeners (the main controller) when the user asks for a new project. */
class XNetworkViewPanel : public XBaseTitleBarPanel,
                          public XNetworkViewDisplayListener,
                          public juce::Button::Listener
{
public:
    XNetworkViewPanel();
    ~XNetworkViewPanel() override;

    void XaddListener (XNetworkViewPanelListener* listener) { listeners.addIfNotAlreadyThere (listener); }
    void XremoveListener (XNetworkViewPanelListener* listener) { listeners.removeFirstMatchingValue (listener); }

    void resized() override;

    /** Shows the display in the scroll window, which takes it over (the one shown before goes). */
    void XsetDisplay (XNetworkViewDisplay* newDisplay);

    // XNetworkViewDisplayListener
    void XupdateCreateButtonStateHandler (bool anySelected) override { createButton.setEnabled (anySelected); }
    void XopenDSPDeviceControlRequestHandler (XBaseObject* device, int x, int y) override;
    void XopenSimpleDSPDeviceControlRequestHandler (XBaseObject* device, int x, int y) override;

    void buttonClicked (juce::Button* button) override;

    XNetworkViewDisplay* display = nullptr;   // owned by the scroll window once shown
    juce::TextButton createButton, removeOfflineButton, syncClockButton, searchRemoteButton;
    juce::ImageButton refreshButton;
    juce::Array<XNetworkViewPanelListener*> listeners;

private:
    void xcreateProject();
    void xremoveOfflineUnits();
    void xsyncClocks();
    void xrefresh();
};

