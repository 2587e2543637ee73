#pragma once

#include "gui/panels/XEditorPanel.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "net/dante/XDanteRefusals.h"
#include "net/units/QueltoPhysicalDevice.h"
#include "services/XMessageBox.h"

#include <map>

class XProjectEditor;
class XVarnelControlDevice;

/** The project window: the project's title bar (name, save and close buttons, preset picker,
    tile and resume of the child windows, design or online mode) over the project's editor,
    which opens the child editor and control panels. A preset picked in design mode is recalled
    on the design, online on the live units. The window follows the project's preset list and
    3rd-party control configurations while it shows them.

    Going online, the window turns to online mode at once and 200 ms later compiles the
    project, refuses units that cannot take the design (firmware, password, Dante rates),
    shows the compiled devices in the go-online list and, when the user accepts it, writes the
    project backup, pushes the designs to the chosen units and watches them under an overlay
    until every one is ready. Message thread only: the units' reports reach it there. */
class XProjectEditorPanel : public XEditorPanel,
                            public XPhysicalDeviceStatusListener,
                            public XProjectPresetContainerListener,
                            public XProject3rdPartyConfigListener,
                            public XModalDialogResultListener,
                            public juce::Timer
{
public:
    /** Always a top-level panel with the project title bar, whatever is asked. */
    explicit XProjectEditorPanel (XBaseTitleBarPanel* parent = nullptr, QueltoTitleBarTypes type = 1);
    ~XProjectEditorPanel() override;

    void XsetEditor (XBaseEditor* editor) override;
    void XtitleButtonActionHandler (int button) override;
    void XtitleComboBoxActionHandler (int itemID) override;
    void XpanelCloseHandler (juce::Component* child) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void resized() override;

    // The child requests of the editor, after which the tile button follows the open children.
    void XeditContainerRequest (juce::uint16 componentID, QueltoContainerComponentType kind, XBaseContainer* container, int hint) override;
    void XeditDSPParameterRequest (juce::uint16 componentID, XDSPModuleComponent* module) override;
    void XeditAWDSPParameterRequest (juce::uint16 componentID, XAWDSPModuleComponent* module) override;
    void XeditDSPMicPreParameterRequest (juce::uint16 componentID, juce::String& name, XDSPModuleComponent* first,
                                         XDSPModuleComponent* second, XDSPModuleComponent* third) override;
    void XeditCTLParameterRequest (juce::uint16 componentID, XCTLModuleComponent* block) override;
    void XeditDeviceControlContainerRequest (juce::uint16 componentID, XBaseDevice* device) override;
    void XeditSimpleDSPDeviceParameterRequest (juce::uint16 componentID, XBaseDevice* device, juce::String& title, XDSPModuleComponent* module) override;

    // XProjectPresetContainerListener, XProject3rdPartyConfigListener
    void XpresetModified (XBaseObject* presetList) override;
    void X3rdPartyConfigModified() override;

    //==============================================================================
    // Going online and back (XProjectEditorPanelOnline.cpp).

    /** Switches to online (the push follows 200 ms later) or back to design mode, asking
        whether the units' run-time values are kept when askUser is set. */
    void xgoOnline (bool goOnline, bool askUser);

    /** The one way back to design mode that the user asked for (the title bar's switch, closing
        the project): while a load runs or waits, whether to leave it first ("No" stays; "Yes"
        lets a running one finish in the background), then xgoOnline (false, true). True once the
        window is in design mode (at once when it was), false when it stays online: the user
        stayed (No, Cancel) or the offline step failed. */
    bool XleaveOnline();

    /** The delayed step of going online: compile, checks and the device list. */
    void timerCallback() override;

    /** The answer to the device list (type 1): push the chosen rows, or go back. */
    void XmodalDialogResultCallback (int resultType, int result) override;

    // The watched units' reports.
    void XdeviceReadyStatusChangedHandler (XComponent*, QueltoDeviceReadyStatus) override;
    void XdeviceLocalStatusFlagChangedHandler (XComponent*) override;
    void XdeviceDestroyedHandler (XComponent* unit) override;

    /** Online, from the load's end until the project goes offline, the window follows the
        mapped units of its devices: a unit whose design changed (found empty, loaded by another
        computer) is compared, by the hashes its record names, with the design it held at the
        load's end, the one its device loaded, and one that holds none, or another, is marked: said once per change, the project's writes to it refused and none
        of its values saved (XDSPProxy::XmarkUnitWithoutProjectDesign) until it is loaded
        again or the project goes offline. A followed unit that goes is marked so too. */
    void XdeviceDesignChangedHandler (XComponent* unit) override;

    /** How a mapped unit stands against the project's design, once marked. */
    enum class XDesignMark { noDesign, otherDesign, gone };

    /** The units marked while online, by unit ID. */
    const std::map<juce::uint64, XDesignMark>& XgetDesignMarks() const noexcept { return designMarks; }

    /** Whether a watched unit's load still runs (its command has not ended). */
    bool XisLoadRunning() const;

    /** The project backup sent along to the unit that is the project's scheduler master. */
    static juce::File XgetProjectBackupFile();

    XProjectTitleBar* XgetProjectTitleBar() const { return dynamic_cast<XProjectTitleBar*> (titleBar.get()); }

    bool online = false;
    bool monitoring = false;   // units pushed to are still being watched
    juce::CriticalSection monitorLock;   // the monitor list and the monitoring flag
    juce::Label preparingLabel;
    juce::Array<XPhysicalDevice*> deviceMonitorList;
    /** Watched units gone during their load (removed, or back as a unit of another model that
        has a proxy of its own): their names and addresses, as they were, for the failure. */
    juce::StringArray unitsGoneDuringLoad;
    double progressValue = 0.0;
    std::unique_ptr<juce::ProgressBar> progressBar;

    // The compiled devices, one row each, as the device list shows and edits them.
    juce::Array<XBaseDevice*> deviceList;
    juce::Array<juce::String> deviceNames;
    juce::Array<bool> mappedFlags;
    juce::Array<juce::String> unitNames;
    juce::Array<bool> onlineFlags;
    juce::Array<bool> loadRunningFlags;   // per row: the unit's previous load still runs
    juce::Array<bool> loadParameterFlags;
    juce::Array<bool> selectionFlags;
    juce::Array<bool> schedulerMasterFlags;
    juce::String backupMessage;
    bool backupAllowed = false;
    bool skipDante = false;
    juce::Array<QueltoDSPNetlistModifiedType> designChangeKinds;

    // The devices prepared for the push (their Dante transmit channels muted) and not yet
    // finished: component IDs, in project order.
    juce::Array<juce::uint16> preProcessedDevices;

    // What Dante devices refused of the push's changes while it runs: told in its result.
    std::unique_ptr<XDanteRefusals::XCollection> danteRefusals;

private:
    /** The hosted project editor, its project and the project's preset list (null when any is missing). */
    XProjectEditor* xprojectEditor() const;
    XProjectContainer* xproject() const;

    /** Refills the preset picker from the list, its design-mode preset picked. */
    void xfillPresetPicker (XProjectPresetContainer& presets);

    /** Tiles the visible child windows of this panel by their place, top to bottom, then left to right. */
    void xtileChildren();
    void xresumeChildren();

    /** The tile button shows for two to four open children, none maximised; resume while tiled. */
    void xupdateTileButtons();

    /** Leaves the project's listener lists (while the project is still there). */
    void xleaveProject();

    void xrecallPreset (int itemID);

    // Going online (XProjectEditorPanelOnline.cpp).
    void xinitOnlineState();
    void xleaveOnlineState();
    void xlayoutPreparing();
    void xshowPreparing();
    void xremovePreparing();
    void xsetMode (bool newOnline);
    bool xprojectGoOnline();
    bool xcheckUnits (XProjectContainer& edited, juce::String& error);
    void xloadDesigns (int result);
    void xwriteProjectBackup (XProjectContainer& edited);
    void xlistControlledUnits (XVarnelControlDevice& control);
    void xstartMonitorDevieList();
    void xstopMonitorDevieList();
    void xclearDeviceMonitorList();
    /** Drops the loads of the watched units that still wait for another load (monitor lock held). */
    void xdropWaitingLoads();
    void xcompleteMonitoring();

    /** The Dante refusals the push kept, as one text (empty when there were none); the push
        keeps no more of them. */
    juce::String xtakeDanteRefusals();

    /** Ends the watch once every watched unit's load has ended: all of them took their design
        (online control), or not (the units named, back to design mode). */
    void xcheckMonitoredLoads();

    /** Prepares every online device of the project for the push, in project order, and keeps
        which it prepared. */
    void xpreProcessDevices (XProjectContainer& edited);

    /** Finishes the push on the devices prepared for it that the project still holds (also when
        the load failed or was given up), until one refuses; none stays prepared. */
    void xpostProcessDevices (XProjectContainer* edited);

    /** Follows the mapped units of the project's online devices (the load has ended). */
    void xfollowMappedUnits();
    void xunfollowMappedUnits();

    /** Marks the unit (once per change: a mark it has already is not said again). */
    void xmarkUnit (juce::uint64 unitID, XDesignMark mark, const juce::String& unitName);

    /** Lifts the unit's mark (a load of the project to it ended well), or every mark. */
    void xunmarkUnit (juce::uint64 unitID);
    void xclearDesignMarks();

    XProjectContainer* project = nullptr;
    juce::WeakReference<XProjectPresetContainer> presetList;

    /** The followed units: their unit ID, name as last seen (a unit that goes is named so), the
        design they held as the following began, the one its device loaded, and the value mark
        taken then (XDSPProxy::XnextValueMark): once such a unit is offline, "Save" takes only
        the values it gave after it. */
    struct XFollowedUnit
    {
        juce::uint64 unitID = 0;
        juce::String name;
        juce::String design;
        juce::uint64 valuesAfter = 0;
    };

    /** The entry of the unit the device is mapped to when the window follows it under the
        device's unit ID; null otherwise. */
    const XFollowedUnit* xfollowedUnitOf (const XBaseDevice& device) const;

    /** "Save" on the way back to design mode: every online device of the project takes its
        unit's values, and every device whose followed unit went offline those the unit last
        gave; what they did not give, and which devices took values from a unit gone, is told
        in one box. False when a device could not take them (error says why). */
    bool xsaveRunTimeValues (XProjectContainer& edited, juce::String& error);

    std::map<XPhysicalDevice*, XFollowedUnit> followedUnits;
    std::map<juce::uint64, XDesignMark> designMarks;
};
