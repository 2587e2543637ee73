#pragma once

#include "gui/editors/XEditorListener.h"
#include "gui/panels/XPanelListener.h"
#include "model/project/XProjectSaveResult.h"
#include "net/dante/XDanteListeners.h"
#include "services/XMessageBox.h"
#include "services/XURLFileLoader.h"
#include "services/XVersionChecker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

class XComponentSelectionPanel;
class XDeviceModelDefinition;
class XDeviceProxy;
class XLuaDriverContainer;
class XLuaDriverEditorPanel;
class XPelorandDeviceProxy;
class XPelorandPhysicalDevice;
class XVarnelDeviceDefinition;
class XDanteConnectionViewPanel;
class XNetworkViewPanel;
class XObjectPropertyPanel;
class XProjectContainer;
class XProjectEditorPanel;

/** The main controller: content of the main window, model of its menu bar and target of its
    commands. Its timer runs the start-up in stages on the message thread (stage 1 the network
    interfaces and the computer's own record, stage 2 the libraries, panels, services and the
    first view, stage 3 the quit after the Exit command); it owns the one project document, the
    three views and their panels, and takes the system down in order when it is deleted. */
class Zudazev : public XNetworkViewPanelListener,
                public XPanelListener,
                public XTopLevelPanelResizeListener,
                public XModalDialogResultListener,
                public XURLFileLoaderListener,
                public XDanteSystemErrorListener,
                public XVersionCheckerListener,
                public juce::Timer,
                public juce::Component,
                public juce::MenuBarModel,
                public juce::Button::Listener,
                public juce::ApplicationCommandTarget
{
public:
    Zudazev();
    ~Zudazev() override;

    //==============================================================================
    // Listeners of the panels, dialogs and background threads.
    void XcreateNewProjectHandler (juce::Array<juce::int64>& deviceIDs) override;
    void XpanelSaveHandler (juce::Component* panel) override;
    void XpanelCloseHandler (juce::Component* panel) override;
    void XpanelSelectedRequestHandler (juce::Component* panel) override;
    void XpanelPresetModifiedRequestHandler (juce::uint16 presetID) override;
    void XmodalDialogResultCallback (int dialogID, int result) override;
    void XfileDownloadCompleted (juce::String localFileName, bool succeeded) override;
    void XdanteSystemErrorHandler (QueltoDanteErrorType type, const juce::String& text) override;
    void XtopLevelPanelResizedHandler (QueltoTopLevelPanelType panel) override;
    void XsoftwareVersionModifiedHandler (bool softwareNew, bool firmwareListChanged, juce::String& version,
                                          juce::String& helpVersion, juce::String& downloadURL, juce::String& releaseNote) override;
    void XluaDriverModifiedHandler (juce::String& note) override;

    // juce::Timer: the start-up stages and the quit.
    void timerCallback() override;

    // juce::Component
    void paint (juce::Graphics& g) override;
    void resized() override;

    // juce::Button::Listener: the view buttons and the capture stop.
    void buttonClicked (juce::Button* b) override;

    // juce::MenuBarModel
    juce::StringArray getMenuBarNames() override;
    juce::PopupMenu getMenuForIndex (int index, const juce::String& name) override;
    void menuItemSelected (int itemID, int topLevelMenuIndex) override;

    // juce::ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& info) override;
    bool perform (const juce::ApplicationCommandTarget::InvocationInfo& info) override;

    //==============================================================================
    /** Whether the program may end now: refuses while the project is online, closes the project
        with its save prompt and covers the window with the shutting-down label. */
    bool XcheckAndPrepareToExitApplication();

    // The project document.
    /** Saved, failed, cancelled by the user (a step that asked for the save stops too). */
    XProjectSaveResult xsaveProject();
    XProjectSaveResult xsaveAsProject();
    bool xcloseProject();
    void xnewProject();
    void xopenProject();
    void xopenProject (juce::String& path);

    // The Lua driver document: the driver list, the save to the driver cache, the close with
    // its save prompt.
    void xstartLuaDriverDialog();
    bool xsaveLuaDriver();
    bool xcloseLuaDriverEditor();

    // The views.
    void xnetworkViewSelected();
    void xprojectViewSelected();
    void xdanteViewSelected();

    //==============================================================================
    /** The IPv4 addresses of the computer's interfaces as text, each once, without 127.0.0.1,
        0.0.0.0 and multicast addresses, in the order given. */
    static juce::StringArray XfilterInterfaceAddresses (const juce::Array<juce::IPAddress>& addresses);

    /** Where stage 1 reads the computer's addresses from (tests put in their own list). */
    static std::function<juce::Array<juce::IPAddress>()> C_interfaceQuery;

    /** Where the USB recovery lists the computer's serial ports from: key the port's name, value
        its device path (tests put in their own list). */
    static std::function<juce::StringPairArray()> C_serialPortQuery;

    /** Opens an address in the system's browser (tests record it instead); false when nothing opened. */
    static std::function<bool (const juce::String& address)> C_openInBrowser;

    /** The help document of the current edition and language in the data folder (it may be missing). */
    static juce::File XgetHelpFile();

    /** The help version offered for download: the newer one the version check found, else the
        last one found for the current language. */
    static juce::String XgetOfferedHelpVersion();

    /** Shut-down's step that deletes the device proxy managers, then the DSP proxy manager:
        a unit's proxy gives back its DSP proxy uses while those still exist. */
    static void XdeleteProxyManagers();

    /** Result types of the main controller's dialogs: the start-up dialog's, the language
        dialog's, the project information's and the region dialog's (the first run's two
        questions: region, then language). */
    static constexpr int C_startupDialogID = 3;
    static constexpr int C_languageDialogID = 2;
    static constexpr int C_projectInfoDialogID = 6;
    static constexpr int C_regionDialogID = 1;

    //==============================================================================
    juce::ApplicationCommandManager* commandManager = nullptr; // not owned
    std::unique_ptr<XNetworkViewPanel> networkViewPanel;
    std::unique_ptr<XProjectEditorPanel> projectEditorPanel;
    std::unique_ptr<XDanteConnectionViewPanel> danteViewPanel;
    std::unique_ptr<juce::TextButton> danteViewButton;
    int startupStage = 1;
    std::unique_ptr<juce::Label> startupLabel;
    std::unique_ptr<juce::Label> exitLabel;

    // The user chose to exit although units were still taking their design (the exit check runs
    // again on the window's close path, which asks nothing more), and whether that was logged.
    bool exitCutsLoads = false, exitCutsLoadsLogged = false;
    std::unique_ptr<juce::TextButton> networkViewButton;
    std::unique_ptr<juce::TextButton> projectViewButton;
    std::unique_ptr<juce::Label> projectInfoLabel;
    std::unique_ptr<juce::TextButton> stopCaptureButton;
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    int currentView = 0;
    int leftPanelWidth = 250;
    bool leftPanelCollapsed = false;
    int rightPanelWidth = 250;
    bool rightPanelCollapsed = false;
    juce::String pendingProjectPath;
    std::unique_ptr<XProjectContainer> projectContainer;
    std::unique_ptr<XLuaDriverContainer> luaDriverContainer;
    /** The panel of the driver document; declared after it, so that it goes first. */
    std::unique_ptr<XLuaDriverEditorPanel> luaDriverEditorPanel;
    bool startupInProgress = false;
    XURLFileLoader urlFileLoader;
    bool deviceTreeRefreshPending = false;
    XComponentSelectionPanel* componentSelectionPanel = nullptr; // the process-wide panel
    XObjectPropertyPanel* objectPropertyPanel = nullptr;         // the process-wide panel
    juce::Component* menuBarComponent = nullptr;                 // not owned
    juce::Colour mainCanvasColour; // transparent until the GUI constants are set up

    /** No settings file existed when the program started: stage 1 asks the region and the
        language before anything else, once. */
    bool firstRunPending = false;

    /** Whether stage 2 started the online side (services, managers, Dante), which the
        destructor then stops. */
    bool servicesStarted = false;

    /** The result type of the dialog this controller registered for; 0 for none. Result types
        collide across the program, so only this one is acted on. */
    int awaitedDialogType = 0;

    //==============================================================================
    // A firmware recovery over a unit's USB serial line, from its first question to the
    // progress dialog: the recovery kind, the file, the model, and the lists the user chooses
    // from (a chosen row indexes the list as it was shown).
    int recoveryOption = 0;
    juce::String firmwareFilePath;
    juce::String firmwareModelName;
    juce::uint16 firmwareBootID = 0;
    juce::StringArray firmwareModelList;
    juce::StringArray serialPortList;

    /** The unit a recovery addresses, reached over a serial port only: owned here. The proxy
        is counted (a recovery running on a pool thread holds its own use); the unit holds a use
        of it and goes first. */
    std::unique_ptr<XPelorandPhysicalDevice> upgradePhysicalDevice;
    XDeviceProxy* upgradeDeviceProxy = nullptr;

    /** Dante errors reported while stage 2 runs, shown once it has finished. */
    juce::Array<std::pair<QueltoDanteErrorType, juce::String>> heldDanteErrors;

    /** The version checker thread of the program; started by stage 2 when online. */
    static std::unique_ptr<XVersionChecker> C_versionChecker;

    /** One report of the version checker, as it was made. */
    struct XVersionReport
    {
        bool softwareNew = false;
        bool firmwareNew = false;
        juce::String version, helpVersion, downloadURL, versionNote;
    };

    /** Weighs a version report against the settings (message thread): remembers the version,
        flags a new help file, and shows the new-software dialog when the user is to hear of it. */
    static void XtakeVersionReport (const XVersionReport& report);

    /** The new-software dialog for the last report kept in XVersionStatics (argument unused). */
    static void* XdisplayVersionDialog (void*);

    /** The new-software dialog with what it tells: new software, new firmware, a new help file
        of that version. */
    static void XshowVersionDialog (bool softwareNew, bool firmwareNew, bool helpNew, const juce::String& helpVersion);

    /** The notice of new official Lua drivers, followed by the text a juce::String pointer
        gives (none when null). */
    static void* XdisplayLuaDriverDialog (void* driverText);

    /** True while a project document is open. */
    bool xhasProject() const noexcept { return projectContainer != nullptr; }

private:
    // Start-up (ZudazevStartup.cpp).
    /** The capture or the heartbeat monitor stopped by itself (its file could not be written). */
    void xrecordingStopped (const juce::String& text);
    void xrunStartupStage1();
    /** Tells, once each, the files of the program's own that did not read and were set aside. */
    void xtellUnreadableFiles();
    void xaskRegionAndLanguage();
    void xrunStartupStage2();
    void xloadDefinitionLibraries();
    void xbuildPanels();
    void xopenFirstView();
    void xshowHeldDanteErrors();

    // Online side (ZudazevNetwork.cpp).
    void xstartNetworkServices();
    void xstartDante();
    void xstopNetworkServices();
    void xstopDante();

    // Projects (ZudazevProjects.cpp).
    void xshowProjectPanel (const juce::String& name, bool showSaveButton);
    void xafterProjectSaved();

    // Views (ZudazevViews.cpp).
    void xapplyView (int view);

    /** The driver list has closed: the editor on the driver chosen, or the network view. */
    void xluaDriverListClosed();

    /** Opens the driver editor view on a driver of the list (mode 5), a copy of it (6) or a
        new custom driver (7); false, with nothing opened, when a driver still open was kept
        or the chosen driver's file does not hold it. */
    bool xopenLuaDriverEditor (int mode, juce::uint32 driverID);

    /** Deletes the driver editor panel, if there is one (before its document). */
    void xdeleteLuaDriverEditorPanel();

    /** While the project is online (false) or the driver is tested (true): the warning that it
        cannot be closed, and true. */
    bool xrefuseWhileOnline (bool luaDriver);

    /** While units still take a design: asks whether to exit all the same, naming them, unless
        the user already chose to; true when the exit may go on. */
    bool xconfirmExitWhileLoading();

    /** The units whose load still runs, as the user finds them in the network view. */
    static juce::StringArray xunitsStillLoading();

    void xtakeDownPanels();

    // Troubleshooting tools (ZudazevTools.cpp).
    void xstartHeartbeatMonitor();
    void xstartNetworkMessageCapture();

    // Help (ZudazevTools.cpp): the help document in the browser, or the offer of a newer one.
    void xopenHelpFile();
    void xofferHelpUpdate();

    // USB recovery and boot commands and their dialog results (ZudazevTools.cpp).
    bool xperformRecoveryCommand (int command);
    XDeviceModelDefinition* xchoosePelorandFirmware (int secondQuestionRow, std::optional<int> recovery);
    void xperformPelorandDeviceUSBUpgrade();
    void xperformPelorandDeviceDiagnosticUpgrade();
    void xperformVarnelRecoeryBoot();
    void xperformUSBFileUpdate (int option);
    void xperformWallPlateUSBUpdate (int option);
    void xperformDiagnosticBoot (int option);
    bool xchooseUSBUpdateFile (int questionRow, juce::File& file);
    bool xtakeFirstModelName();
    void xshowSelectionList (int promptRow, const juce::StringArray& options, int titleRow, int resultType);
    void xshowSerialPortList (int resultType);
    void xrecoveryDialogResult (int type, int result);
    void xstartUSBRecovery (const juce::String& port, const juce::File& file);
    void xshowUSBProgress();
    void xmakeUpgradeDevice (XPelorandDeviceProxy* proxy, XVarnelDeviceDefinition* definition,
                             const std::function<XPelorandPhysicalDevice* (XDeviceProxy*)>& makeUnit);
    void xreplaceUpgradeDevice (XDeviceProxy* proxy, XPelorandPhysicalDevice* device);
    void xstopUpgradeDevice();

    /** Registers for the result of a dialog of that type, shown next. */
    void xawaitDialogResult (int type);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Zudazev)
};
