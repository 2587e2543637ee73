#pragma once

#include "gui/editors/XLuaDriverEditor.h"
#include "gui/editors/XLuaDriverScriptEditor.h"
#include "gui/panels/XMultiPageEditorPanel.h"
#include "gui/toolkit/XTitleBars.h"
#include "ids/XGenericParameterID.h"
#include "net/XDeviceServiceListeners.h"

class XGenericParameterIDDescription;
class XLuaDriverContainer;
class XLuaDeviceDriverDefinition;
class XLuaDeviceDriverProcessor;

/** The main-window panel in which a Lua driver document is designed and tested. Three tabs
    show the driver's form (0), its script (1) and its control-interface pages (2, with the
    page list). The title bar's switch starts testing: after the device's address is asked
    for, the driver runs against it through a driver processor, the pages operate the device
    and the processor's console shows in the script page; the switch stops it again.

    How the main controller fills it: it gives the document's form and script editors to
    driverEditor and scriptEditor (owned), the page editors and the document to
    XsetMultiPageEditors, and picks tab 0 with XtitleBarSelectionChanged.

    Message thread only, but for XLuaDeviceDriverZidadidLogUpdated, which a processor thread
    calls: it keeps the text under a lock and a 10 ms timer shows the last one. */
class XLuaDriverEditorPanel : public XMultiPageEditorPanel,
                              public XTabSelectionTitleBarListener,
                              public XLuaDeviceDriverListener,
                              public XLuaDriverScriptEditorListener,
                              public XComponentDestroyedListener,
                              private juce::Timer
{
public:
    XLuaDriverEditorPanel();
    ~XLuaDriverEditorPanel() override;

    /** Takes the pages as every multi-page panel does, follows the driver document's changes
        and hears the script page's apply and clear. */
    void XsetMultiPageEditors (XBaseObject* documentOwner, juce::Array<XBaseObject*>& editors, XBaseContainer* pages) override;

    /** The switch (button 12) starts or stops testing; other buttons as every editor panel. */
    void XtitleButtonActionHandler (int button) override;
    void XsetPanelOperatingMode (QueltoGUIOperatingMode mode, juce::int64 deviceID, XDeviceGenericParameterID* parameter) override;
    void resized() override;
    /** A change of the driver document offers Save. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void XmodalDialogResultCallback (int type, int result) override;

    void XLuaDeviceDriverDataUpdated (XDSPGenericParameterID*, juce::var&, bool, XDSPProxy*&) override {}
    void XLuaDeviceDriverDataGetState (XDSPGenericParameterID*, juce::var&) override {}
    void XLuaDeviceDriverZidadidLogUpdated (const juce::String& log) override;

    void XscriptApplied (juce::String& script) override;
    void XconsoleLogClear() override;

    void XtitleBarSelectionChanged (int tab, const juce::String& name) override;

    void XcomponentDestroyedHandler (XComponent* component) override;

    /** The device ID of a generically controlled device at an IPv4 address. */
    static juce::int64 XgenericDeviceID (juce::uint32 address) { return 0x0F00000000000000LL + (juce::int64) address; }

    static constexpr juce::uint32 C_noDriver = 9999999;
    static constexpr int C_ipDialogResultType = 1;

    bool testing = false;
    int selectedTab = 2;
    juce::Label tabBackground;
    std::unique_ptr<XTabSelectionTitleBar> tabBar;
    std::unique_ptr<XLuaDriverEditor> driverEditor;
    std::unique_ptr<XLuaDriverScriptEditor> scriptEditor;
    XLuaDriverContainer* driver = nullptr;
    juce::uint32 driverDefinitionID = C_noDriver;
    juce::String deviceIP;
    XDeviceGenericParameterID deviceParameters;
    XLuaDeviceDriverDefinition* driverDefinition = nullptr;
    XLuaDeviceDriverProcessor* processor = nullptr;
    juce::CriticalSection zidadidLock;
    juce::String zidadidText;

private:
    void timerCallback() override;

    void xstartTesting();
    void xstopTesting();
    void xopenIPDialog();
    /** Testing on or off in the title bar, the side panels and the panel's colour. */
    void xshowTestingState (bool on);
    /** The panel back in design mode after testing or a failed start. */
    void xreturnToDesign();
    /** Lets go of the processor, if it is still running. */
    void xleaveProcessor();
    /** The processor while it is still registered for the tested address, else null. */
    XLuaDeviceDriverProcessor* xliveProcessor() const;
    /** The UI names of the pages' Lua-driver controls, sorted, each on a line. */
    void xrebuildAvailableUINames();

    /** The descriptions the address dialog shows (the definition owns them). */
    juce::Array<XGenericParameterIDDescription*> dialogDescriptions;
};
