#pragma once

#include "gui/panels/XDanteConnectionViewPanel.h"
#include "gui/panels/XEditorPanel.h"
#include "gui/panels/XNetworkViewDisplay.h"
#include "gui/panels/XProjectEditorPanel.h"

class XBaseEditor;

class XControlPanel;
class XDSPModuleComponent;
class XExpandableControlPanelContainer;
class XSchematicContainer;

/** The network view: the display of the live units' tiles under five buttons: a new project
    from the selected units, the clock of every unit set to the computer's, a search for a unit
    in another LAN segment, the removal of every offline unit, and a refresh. It tells its
    listeners (the main controller) when the user asks for a new project.

    A tile may ask for a unit's live controls: a DSP unit's schematic as the unit holds it, in
    an editor panel, or a fixed unit's hardware controls, in a control panel. They float over
    the view, operate on the unit, one of each kind per unit, until their close button. */
class XNetworkViewPanel : public XBaseTitleBarPanel,
                          public XPanelListener,
                          public XNetworkViewDisplayListener,
                          public XPhysicalDeviceStatusListener,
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

    // XPanelListener: the unit panels opened here; only their close is acted on.
    void XpanelSaveHandler (juce::Component*) override {}
    void XpanelCloseHandler (juce::Component* panel) override;
    void XpanelSelectedRequestHandler (juce::Component*) override {}
    void XpanelPresetModifiedRequestHandler (juce::uint16) override {}

    void buttonClicked (juce::Button* button) override;

    // XPhysicalDeviceStatusListener: a DSP window follows its unit's design (it is built again
    // from the design the unit now holds, or closed when the unit holds none it can show).
    void XdeviceDesignChangedHandler (XComponent* unit) override;
    void XdeviceDestroyedHandler (XComponent* unit) override;

    XNetworkViewDisplay* display = nullptr;   // owned by the scroll window once shown
    juce::TextButton createButton, removeOfflineButton, syncClockButton, searchRemoteButton;
    juce::ImageButton refreshButton;
    juce::Array<XNetworkViewPanelListener*> listeners;

    // The unit panels by the unit's 64-bit device ID, each with what it shows (all owned).
    juce::HashMap<juce::uint64, XEditorPanel*> deviceEditorPanels;
    juce::HashMap<juce::uint64, XSchematicContainer*> deviceSchematics;
    juce::HashMap<juce::uint64, XControlPanel*> deviceControlPanels;
    juce::HashMap<juce::uint64, XExpandableControlPanelContainer*> deviceControlContainers;
    juce::HashMap<juce::uint64, XBaseDevice*> deviceModels;

private:
    void xcreateProject();
    void xremoveOfflineUnits();
    void xsyncClocks();
    void xrefresh();

    // The unit panels (XNetworkViewDevicePanels.cpp).
    XEditorPanel* xcreateDSPDeviceControlPanel (const juce::String& name, juce::uint64 deviceID, const juce::String& modelName,
                                                const juce::String& processorName, int x, int y, XSchematicContainer* schematic);
    XControlPanel* xcreateSimpleDSPDeviceControlPanel (const juce::String& name, juce::uint64 deviceID, XDSPModuleComponent* module,
                                                       int x, int y, XExpandableControlPanelContainer*& container);
    void xdestroyDevicePanels();

    /** The units whose DSP windows follow their design (their status listener is this). */
    juce::Array<XPhysicalDevice*> followedUnits;
};

