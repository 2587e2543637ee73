#include "gui/panels/XProjectEditorPanel.h"

#include "dialogs/XZidadidGoOnlineDialog.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "gui/toolkit/XQuestionBox.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/devices/XBrimcastelDSPDevice.h"
#include "model/devices/XPelorandBaseDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/panels/XControlPanelContainer.h"
#include "net/XTCPClient.h"
#include "net/proxies/XDSPProxyManager.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XInstanceHome.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "thirdparty/X3rdPartyService.h"
#include "thirdparty/XGenericDSPService.h"
#include "thirdparty/XLuaDeviceDriverManager.h"

namespace ProjectOnlineText
{
    // Message table rows.
    constexpr int onlineErrorRow = 8, offlineErrorRow = 9, deviceQuoteRow = 12, noProjectRow = 14, alreadyGoingOnlineRow = 85,
                  saveRunTimeValuesRow = 173, samplingRateRow = 216, rateMismatchRow = 218, firmwareMismatchRow = 228,
                  passwordRow = 229, saveChangesRow = 469;
    // Label table rows.
    constexpr XLabelTextID cancelLabel = 80, loadDesignTitle = 174, preparingLabel = 275, saveLabel = 937, discardLabel = 938;

    juce::String noProject() { return "\n" + XLiteral::XgetLiteral (noProjectRow); }
}

namespace
{
    constexpr int goOnlineDelayMs = 200;
    constexpr int deviceListResultType = 1;
    constexpr int selectPresetItemID = 201;
    constexpr juce::uint32 localBusyBit = 0x01, firmwareMismatchBit = 0x08;

    /** The proxy of a maker's unit whose firmware, password and rate the go-online checks read. */
    XPelorandDeviceProxy* makerProxyOf (XPhysicalDevice* unit)
    {
        return dynamic_cast<XPelorandPhysicalDevice*> (unit) != nullptr ? dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy()) : nullptr;
    }

    juce::uint32 localStatusOf (const XDeviceProxy* proxy)
    {
        return XPhysicalDevice::XreadIdentity<XDeviceID> (proxy, juce::uint32 (0), [] (const XDeviceID& id) { return id.localStatusFlags; });
    }

    /** A project device's firmware agrees with the program: a Brimcastel unit always; a unit of the
        other families when the maker's proxy does not flag a mismatch (a Dante unit of a Varnel
        family device has none to flag). */
    bool firmwareAccepted (XBaseDevice& device, XPhysicalDevice* unit)
    {
        if (dynamic_cast<XBrimcastelDSPDevice*> (&device) != nullptr)
            return true;

        const bool varnelFamily = dynamic_cast<XVarnelBaseDevice*> (&device) != nullptr;
        const bool pelorandFamily = dynamic_cast<XPelorandBaseDevice*> (&device) != nullptr;

        if (! varnelFamily && ! pelorandFamily)
            return true;

        if (varnelFamily && dynamic_cast<XDantePhysicalDevice*> (unit) != nullptr)
            return true;

        auto* proxy = makerProxyOf (unit);
        return proxy != nullptr && (localStatusOf (proxy) & firmwareMismatchBit) == 0;
    }

    /** The model a maker's unit reports (a Pelorand- or Varnel-family unit, or a Brimcastel
        one); empty for any other unit (a Dante unit of a Varnel-family device has its own). */
    juce::String makerUnitModelOf (XPhysicalDevice* unit)
    {
        if (dynamic_cast<XPelorandPhysicalDevice*> (unit) == nullptr && dynamic_cast<XBrimcastelDSPPhysicalDevice*> (unit) == nullptr)
            return {};

        auto* proxy = unit->XgetDeviceProxy();
        return XPhysicalDevice::XreadIdentity<XDeviceID> (proxy, juce::String(), [] (const XDeviceID& id) { return id.deviceModelName; });
    }

    juce::String nameOf (XBaseDevice& device)
    {
        auto* named = dynamic_cast<XNamedComponent*> (&device);
        return named != nullptr ? named->name : juce::String();
    }

    /** The DSP unit IDs that the controls of a control device's pages address, each once, in
        the order met. */
    juce::Array<juce::int64> addressedUnitIDs (XVarnelControlDevice& control)
    {
        juce::Array<juce::int64> ids;

        for (auto* child : control.children)
            if (auto* page = dynamic_cast<XControlPanelContainer*> (child))
                for (auto* element : page->children)
                    if (auto* bound = dynamic_cast<XControlBaseComponent*> (element); bound != nullptr && bound->bindingType == QUELTO_CONTROL_DSP)
                        for (auto* parameter : bound->parameters)
                            if (auto* dsp = dynamic_cast<XDSPQueltoParameterID*> (parameter))
                                ids.addIfNotAlreadyThere ((juce::int64) dsp->XgetDevicePhysicalID());

        return ids;
    }

    /** Where a watched unit's load stands: its proxy's latest load; a unit without one (its
        proxy came after the push) counts by its ready status, as the watch always did. */
    enum class LoadEnd { running, took, failed };

    LoadEnd loadEndOf (const XPhysicalDevice& unit)
    {
        auto* proxy = unit.XgetDeviceProxy();

        if (proxy == nullptr)
            return LoadEnd::running;

        switch (proxy->XgetDesignLoad())
        {
            case XDeviceProxy::XDesignLoad::running: return LoadEnd::running;
            case XDeviceProxy::XDesignLoad::took:    return LoadEnd::took;
            case XDeviceProxy::XDesignLoad::failed:  return LoadEnd::failed;
            case XDeviceProxy::XDesignLoad::none:    break;
        }

        return proxy->XgetReadyStatus() == 1 ? LoadEnd::took : LoadEnd::running;
    }

    /** The ID of the unit a row's Varnel DSP device is mapped to, as its proxy's record tells
        it (0 without unit, proxy or record). */
    juce::int64 mappedRecordID (XVarnelDSPDevice& dsp)
    {
        auto* unit = dsp.mappedUnit;
        auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;
        return proxy != nullptr ? (juce::int64) proxy->XgetDeviceIDNumber() : 0;
    }
}

//==============================================================================
juce::File XProjectEditorPanel::XgetProjectBackupFile()
{
    return XInstanceHome::XgetCompileFile ("TempProjectXML.zip");
}

void XProjectEditorPanel::xinitOnlineState()
{
    online = false;
    monitoring = false;
    backupMessage.clear();
    backupAllowed = false;
    skipDante = false;

    preparingLabel.setText (XLabelText::XgetLabel (ProjectOnlineText::preparingLabel), juce::dontSendNotification);
    preparingLabel.setColour (juce::Label::backgroundColourId, juce::Colour (XGUIConstant::C_projectGoingOnlineColour));
    preparingLabel.setColour (juce::Label::textColourId, juce::Colour (XGUIConstant::C_projectGoingOnlineTextColour));
    preparingLabel.setJustificationType (juce::Justification::centred);
    preparingLabel.setFont (XLookAndFeel::C_fontSizeTitle);

    progressBar = std::make_unique<juce::ProgressBar> (progressValue);
    progressBar->setPercentageDisplay (true);

    const juce::ScopedLock lock (monitorLock);
    deviceMonitorList.clear();
}

void XProjectEditorPanel::xleaveOnlineState()
{
    // Nothing may still call a panel that is gone: the units it watches, the dialog's result
    // list and the device list that refers to its rows.
    stopTimer();

    if (monitoring)
    {
        {
            const juce::ScopedLock lock (monitorLock);
            xdropWaitingLoads();
        }

        xstopMonitorDevieList();
    }

    // No unit keeps the channels muted for a load nobody watches any more; the preset list lives
    // as long as its project.
    xpostProcessDevices (presetList != nullptr ? project : nullptr);

    XModalDialog::C_callbackListener.remove (this);
    xunfollowMappedUnits();
    xclearDesignMarks();

    if (auto* screen = XZidadidGoOnlineDialog::C_onlineScreen; screen != nullptr && screen->rows.selectedFlags == &selectionFlags)
    {
        screen->xclearList();
        screen->XforgetRows();
    }

    xremovePreparing();
}

void XProjectEditorPanel::xlayoutPreparing()
{
    preparingLabel.setBounds (0, 33, getWidth(), getHeight() - 33);

    if (progressBar != nullptr)
        progressBar->setBounds (2, 30, getWidth() - 4, 15);
}

void XProjectEditorPanel::xshowPreparing()
{
    preparingLabel.setVisible (true);

    if (preparingLabel.getParentComponent() != this)
        addAndMakeVisible (preparingLabel);

    progressValue = 0.0;

    if (progressBar != nullptr)
    {
        progressBar->setVisible (true);

        if (progressBar->getParentComponent() != this)
            addAndMakeVisible (*progressBar);
    }

    xlayoutPreparing();
}

void XProjectEditorPanel::xremovePreparing()
{
    if (preparingLabel.getParentComponent() == this)
        removeChildComponent (&preparingLabel);

    if (progressBar != nullptr && progressBar->getParentComponent() == this)
        removeChildComponent (progressBar.get());
}

//==============================================================================
void XProjectEditorPanel::xgoOnline (bool goOnline, bool askUser)
{
    using namespace ProjectOnlineText;

    if (goOnline == online)
    {
        XLogger::Xlog (XLOG_ERROR, juce::String ("XProjectEditorPanel::xgoOnline: Already in the same mode. Abort! Mode is :") + (online ? "Online" : "Offline"));
        return;
    }

    if (XgetProjectTitleBar() == nullptr)
        return;

    if (goOnline)
    {
        if (monitoring)
        {
            XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (alreadyGoingOnlineRow));
            xstopMonitorDevieList();
            xpostProcessDevices (xproject());
            danteRefusals.reset();   // what it kept is told on its own
            return;
        }

        startTimer (goOnlineDelayMs);
        xsetMode (true);
        return;
    }

    // Going back to design mode. A push still waiting for its 200 ms never starts.
    bool save = false;
    stopTimer();

    if (monitoring)
    {
        // The load is given up before every unit is ready: its devices are finished all the same,
        // and what the Dante devices refused is told on its own.
        xstopMonitorDevieList();
        xpostProcessDevices (xproject());
        danteRefusals.reset();
    }
    else if (askUser)
    {
        const int answer = XshowThreeButtonQuestion (XLiteral::XgetLiteral (saveRunTimeValuesRow), XLabelText::XgetLabel (saveLabel),
                                                   XLabelText::XgetLabel (discardLabel), XLabelText::XgetLabel (cancelLabel));

        if (answer == 0)
            return;

        save = answer == 1;
    }

    xclearDeviceMonitorList();

    bool newMode = false;
    juce::String error;
    auto* project = xproject();

    if (project == nullptr)
    {
        error = noProject();
        newMode = true;
    }
    else
    {
        XGenericDSPService::XclearAllGenericProtocolProcessing();
        XLuaDeviceDriverManager::XclearAllLuaDeviceDriverProcessing();

        if (save && ! project->children.isEmpty())
            newMode = ! xsaveRunTimeValues (*project, error);
    }

    if (newMode)
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (offlineErrorRow) + error);

    // Whatever became of the mode, the periodic reads and the 3rd-party connections stop.
    XDSPProxyManager::XgetInstance().XsetPeriodicReadEnabled (false);

    if (auto client = X3rdPartyService::XgetTCPClient())
        client->XdropAllConnections();

    xremovePreparing();
    xsetMode (newMode);
}

bool XProjectEditorPanel::xsaveRunTimeValues (XProjectContainer& edited, juce::String& error)
{
    bool asked = false, failed = false;
    juce::String notGiven;
    juce::StringArray fromGoneUnits;

    for (auto* child : edited.children)
    {
        auto* device = dynamic_cast<XBaseDevice*> (child);

        if (device == nullptr)
            continue;

        // A unit that went offline during the spell still gave what its proxies hold; one back
        // online before "Save" is read as any unit online.
        const bool unitOnline = device->XisOnline();
        const auto* gone = unitOnline ? nullptr : xfollowedUnitOf (*device);

        if (! unitOnline && gone == nullptr)
            continue;

        asked = true;
        auto status = QUELTO_RESULT_OK;
        juce::String text;
        int taken = 0;
        const bool read = unitOnline ? device->XretreveDataFromPhysicalDevice (status, text)
                                     : device->XretreveDataFromGoneUnit (gone->valuesAfter, taken, status, text);

        if (! read)
            failed = true, error << text;
        else if (status >= QUELTO_RESULT_WARNING)
            notGiven << text;

        if (read && taken > 0)
            fromGoneUnits.add (nameOf (*device));
    }

    if (asked)
        edited.XpropagateParentModifiedState (true);

    // Told once: what kept the project's own values, and what came from units that had gone;
    // the step goes on with what the units gave.
    juce::StringArray told;

    if (notGiven.isNotEmpty())
        told.add (XLiteral::XformatLiteral (XMessageRow::unitValuesNotGiven, { notGiven.trim() }));

    if (! fromGoneUnits.isEmpty())
        told.add (XLiteral::XformatLiteral (XMessageRow::unitValuesFromGoneUnits, { fromGoneUnits.joinIntoString ("\n") }));

    if (! told.isEmpty())
        XMessageBox::XshowWarningMessage (told.joinIntoString ("\n\n"));

    return ! failed;
}

const XProjectEditorPanel::XFollowedUnit* XProjectEditorPanel::xfollowedUnitOf (const XBaseDevice& device) const
{
    const auto found = device.mappedUnit != nullptr ? followedUnits.find (device.mappedUnit) : followedUnits.end();

    if (found == followedUnits.end() || device.mappedDeviceID == 0 || found->second.unitID != (juce::uint64) device.mappedDeviceID)
        return nullptr;

    return &found->second;
}

void XProjectEditorPanel::xsetMode (bool newMode)
{
    if (newMode == online)
        return;

    online = newMode;

    // Offline the project drives nothing: no unit is followed or marked any more.
    if (! online)
    {
        xunfollowMappedUnits();
        xclearDesignMarks();
    }

    auto* bar = XgetProjectTitleBar();
    bar->XsetOnlineState (online);
    XsetPanelSelected (nullptr);

    if (! online)
        XsetPanelOperatingMode (QUELTO_GUI_DESIGN_MODE, 0, nullptr);

    XComponentSelectionPanel::XgetInstance()->XsetOnlineMode (online ? 1 : 0);
    XObjectPropertyPanel::XgetInstance()->XsetOnlineMode (online ? 1 : 0);
    bar->backgroundColour = juce::Colour (online ? XGUIConstant::C_editorProjectOnlineTitleBarColour : XGUIConstant::C_editorProjectTitleBarColour);
    bar->repaint();

    if (online)
        xshowPreparing();
}

void XProjectEditorPanel::timerCallback()
{
    stopTimer();

    if (! xprojectGoOnline())
        xgoOnline (false, false);
}

//==============================================================================
bool XProjectEditorPanel::xprojectGoOnline()
{
    using namespace ProjectOnlineText;
    juce::String error;

    auto fail = [&error]
    {
        XMessageBox::XshowWarningMessage (error + XLiteral::XgetLiteral (onlineErrorRow));
        return false;
    };

    if (xprojectEditor() == nullptr)
    {
        error = noProject();
        return fail();
    }

    if (auto* edited = dynamic_cast<XNamedContainer*> (xprojectEditor()->modelContainer); edited != nullptr && edited->modified)
    {
        if (! XMessageBox::XshowYesCancelMessage (XLiteral::XgetLiteral (saveChangesRow)))
            return false;

        xtellListeners ([this] (XPanelListener& l) { l.XpanelSaveHandler (this); });

        // The save asked for did not happen (a question of its own was cancelled, or it failed
        // and said so): the way online stops there, as the first question's Cancel does.
        if (auto* saved = xprojectEditor() != nullptr ? dynamic_cast<XNamedContainer*> (xprojectEditor()->modelContainer) : nullptr;
            saved == nullptr || saved->modified)
            return false;
    }

    for (auto* list : { &mappedFlags, &onlineFlags, &loadParameterFlags, &selectionFlags, &schedulerMasterFlags })
        list->clear();

    deviceList.clear();
    deviceNames.clear();
    unitNames.clear();
    designChangeKinds.clear();
    backupMessage.clear();
    backupAllowed = false;

    auto* project = xproject();

    if (project == nullptr)
    {
        error = noProject();
        return fail();
    }

    auto status = QUELTO_RESULT_OK;

    if (! project->xcompileProject (deviceList, deviceNames, mappedFlags, unitNames, onlineFlags, selectionFlags, designChangeKinds,
                                    loadParameterFlags, schedulerMasterFlags, backupMessage, backupAllowed, error, status))
        return fail();

    if (! xcheckUnits (*project, error))
        return fail();

    // What the compile could not put into the units as the project holds it (a preset past a
    // unit's count, a name cut by a unit's field) is told before the device list is shown: the
    // compile's warnings, not whatever else it wrote beside a clean result.
    if (status >= QUELTO_RESULT_WARNING && error.isNotEmpty())
        XMessageBox::XshowWarningMessage (error.trim());

    XModalDialog::XaddDialogResultListener (this);
    auto* dialog = XZidadidGoOnlineDialog::XgetInstance();

    if (XZidadidGoOnlineDialog::C_onlineScreen != nullptr)
    {
        XGoOnlineRowData rows;
        rows.projectDeviceNames = &deviceNames;
        rows.mappedFlags = &mappedFlags;
        rows.physicalDeviceNames = &unitNames;
        rows.onlineFlags = &onlineFlags;
        rows.loadDesignFlags = &loadParameterFlags;
        rows.selectedFlags = &selectionFlags;
        rows.skipDanteFlag = &skipDante;
        rows.backupMasterFlags = &schedulerMasterFlags;
        rows.modifiedTypes = &designChangeKinds;
        loadRunningFlags.clear();

        for (auto* device : deviceList)
        {
            auto* proxy = device != nullptr && device->mappedUnit != nullptr ? device->mappedUnit->XgetDeviceProxy() : nullptr;
            loadRunningFlags.add (proxy != nullptr && proxy->XisDesignLoadRunning());
        }

        rows.loadRunningFlags = &loadRunningFlags;
        rows.backupStatusText = backupMessage;
        rows.backupPossible = backupAllowed;
        dialog->XsetupDialog (deviceNames.size(), rows);
    }

    dialog->XshowDialog (XLabelText::XgetLabel (loadDesignTitle), true, false, deviceListResultType);
    return true;
}

bool XProjectEditorPanel::xcheckUnits (XProjectContainer& project, juce::String& error)
{
    using namespace ProjectOnlineText;
    bool passed = true, ratesDisagree = false;
    juce::String rateList;
    juce::uint64 lastRate = 0;

    for (auto* child : project.children)
    {
        auto* device = dynamic_cast<XBaseDevice*> (child);

        if (device == nullptr || ! device->XisSupportConfigMapping() || device->mappedDeviceID == 0 || device->mappedUnit == nullptr
            || ! device->XisOnline())
            continue;

        auto* unit = device->mappedUnit;
        auto* proxy = unit->XgetDeviceProxy();
        const auto unitName = proxy != nullptr ? proxy->XgetDeviceName() : juce::String();
        const auto quoted = "\n" + XLiteral::XgetLiteral (deviceQuoteRow) + unitName;

        // A unit of another model than the device's (one that restarted as another, a wall
        // plate under a rack's ID) would take a design made for another model.
        if (const auto model = makerUnitModelOf (unit); model.isNotEmpty() && ! device->XacceptsUnitModel (model))
        {
            error += "\n" + XLiteral::XformatLiteral (XMessageRow::unitModelNotDevices,
                                                      { unitName, model, nameOf (*device), device->XgetMappableUnitModels().joinIntoString (", ") });
            passed = false;
        }

        if (! firmwareAccepted (*device, unit))
        {
            error += quoted + XLiteral::XgetLiteral (firmwareMismatchRow);
            passed = false;
        }

        if (auto* maker = makerProxyOf (unit);
            maker != nullptr && (dynamic_cast<XVarnelBaseDevice*> (device) != nullptr || dynamic_cast<XPelorandBaseDevice*> (device) != nullptr)
            && maker->XisDeviceHasPassword() && ! maker->XisDevicePasswordValid())
        {
            error += quoted + XLiteral::XgetLiteral (passwordRow);
            passed = false;
        }

        if (dynamic_cast<XDantePhysicalDevice*> (unit) != nullptr || unit->XgetDanteAuxDeviceProxy() != nullptr)
        {
            // A unit that does not know its rate (0) is listed but compared with nothing: the
            // units around it must still agree with each other.
            const auto rate = unit->XgetDanteDeviceSRate();
            rateList += "\n" + unitName + XLiteral::XgetLiteral (samplingRateRow) + juce::String ((juce::int64) rate);

            if (rate != 0)
            {
                ratesDisagree = ratesDisagree || (lastRate != 0 && rate != lastRate);
                lastRate = rate;
            }
        }
    }

    if (ratesDisagree)
    {
        error += "\n" + XLiteral::XgetLiteral (rateMismatchRow) + rateList;
        passed = false;
    }

    return passed;
}

//==============================================================================
void XProjectEditorPanel::XmodalDialogResultCallback (int resultType, int result)
{
    XModalDialog::C_callbackListener.remove (this);

    if (resultType == deviceListResultType)
        xloadDesigns (result);
}

void XProjectEditorPanel::xloadDesigns (int result)
{
    using namespace ProjectOnlineText;
    const juce::ScopedLock lock (monitorLock);

    xclearDeviceMonitorList();

    // The answer to a list whose online switch was given up meanwhile pushes nothing.
    if (! online)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectEditorPanel::XmodalDialogResultCallback: the project is no longer online, nothing loaded");
        return;
    }

    if (result == XZidadidGoOnlineDialog::C_cancelled)
    {
        xgoOnline (false, false);
        return;
    }

    juce::String error;
    auto* project = xproject();

    if (project == nullptr)
    {
        error = noProject();
        XMessageBox::XshowWarningMessage (error);
        xgoOnline (false, false);
        return;
    }

    XsetPanelOperatingMode (QUELTO_GUI_CONTROL_MODE, 0, nullptr);
    xwriteProjectBackup (*project);

    // What a Dante device refuses from here until the push ends is told in its result.
    danteRefusals = std::make_unique<XDanteRefusals::XCollection>();

    // Dante labels and subscriptions change with the transmit channels muted.
    xpreProcessDevices (*project);
    bool loaded = true;

    for (int row = 0; row < deviceList.size(); ++row)
    {
        auto* device = deviceList[row];

        if (auto* control = dynamic_cast<XVarnelControlDevice*> (device))
            xlistControlledUnits (*control);

        const bool selected = selectionFlags[row];
        const bool unitOnline = onlineFlags[row];
        const bool connectOnly = designChangeKinds[row] == QUELTO_NETLIST_CONTROL_IP_ONLY;

        if (device != nullptr && selected && (unitOnline || connectOnly)
            && ! device->XpushProjectToPhysicalDevice (deviceMonitorList, loadParameterFlags[row], skipDante, error))
            loaded = false;
    }

    if (! loaded)
    {
        xpostProcessDevices (project);

        if (const auto refused = xtakeDanteRefusals(); refused.isNotEmpty())
            error += "\n\n" + refused;

        XMessageBox::XshowWarningMessage (error);
        xgoOnline (false, false);
        return;
    }

    XsynchronizePanel3rdPartyControlDataFromNetwork();
    xstartMonitorDevieList();
    XdeviceReadyStatusChangedHandler (nullptr, 3);
}

void XProjectEditorPanel::xwriteProjectBackup (XProjectContainer& project)
{
    if (project.projectFilePath.isEmpty())
        return;

    const auto backup = XgetProjectBackupFile();

    if (backup.existsAsFile())
        backup.deleteFile();

    juce::String message;
    const juce::File projectFile (project.projectFilePath);

    if (! project.XcheckProjectBackupFileSizeLimit (message) || ! projectFile.existsAsFile())
        return;

    // Written beside the old place and renamed over it: a unit never reads half a backup.
    juce::TemporaryFile temporary (backup);
    bool written = false;

    {
        juce::FileOutputStream stream (temporary.getFile(), 32768);

        if (stream.openedOk())
        {
            juce::ZipFile::Builder builder;
            builder.addFile (projectFile, 9, "zipFile.zip");
            written = builder.writeToStream (stream, nullptr) && stream.getStatus().wasOk();
            stream.flush();
            written = written && stream.getStatus().wasOk();
        }
    }

    if (! written || ! temporary.overwriteTargetFileWithTemporary())
        XLogger::Xlog (XLOG_ERROR, "XProjectEditorPanel::xwriteProjectBackup: cannot write " + backup.getFullPathName());
}

void XProjectEditorPanel::xlistControlledUnits (XVarnelControlDevice& control)
{
    control.dspDeviceIDs = addressedUnitIDs (control);
    control.dspDeviceHashes.clear();

    for (auto id : control.dspDeviceIDs)
    {
        juce::String hash;

        for (auto* device : deviceList)
        {
            auto* dsp = dynamic_cast<XVarnelDSPDevice*> (device);

            if (dsp == nullptr || mappedRecordID (*dsp) != id || (id != 0 && dsp->mappedUnit == nullptr))
                continue;

            if (auto* netlist = dynamic_cast<XDSPVarnelNetlist*> (dsp->netlistImage.get()))
                hash = netlist->XgetHashText();

            break;
        }

        control.dspDeviceHashes.add (hash);
    }
}

//==============================================================================
void XProjectEditorPanel::xstartMonitorDevieList()
{
    if (monitoring)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectEditorPanel::xstartMonitorDevieList: Monitoring already started! Error!");
        return;
    }

    const juce::ScopedLock lock (monitorLock);
    monitoring = true;
    unitsGoneDuringLoad.clear();

    for (auto* unit : deviceMonitorList)
        if (unit != nullptr)
            unit->statusListeners.addIfNotAlreadyThere (this);
}

void XProjectEditorPanel::xstopMonitorDevieList()
{
    if (! monitoring)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectEditorPanel::xstopMonitorDevieList: Monitoring NOT started! Error!");
        return;
    }

    {
        const juce::ScopedLock lock (monitorLock);

        for (auto* unit : deviceMonitorList)
            if (unit != nullptr)
                unit->statusListeners.removeAllInstancesOf (this);

        monitoring = false;
    }

    xremovePreparing();
}

void XProjectEditorPanel::xclearDeviceMonitorList()
{
    if (monitoring)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectEditorPanel::xclearDeviceMonitorList: Monitoring in progress! Cannot clear list! Error!");
        return;
    }

    const juce::ScopedLock lock (monitorLock);
    xdropWaitingLoads();
    deviceMonitorList.clear();
    unitsGoneDuringLoad.clear();
}

void XProjectEditorPanel::xdropWaitingLoads()
{
    // A load of this project still waiting for another on its unit never starts once the
    // project no longer watches it.
    for (auto* unit : deviceMonitorList)
        if (unit != nullptr)
            unit->XdropWaitingLoad();
}

void XProjectEditorPanel::XdeviceReadyStatusChangedHandler (XComponent*, QueltoDeviceReadyStatus)
{
    if (! monitoring)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectEditorPanel::xcheckMonitoredDeviceReady: Monitoring NOT started! Error!");
        xcompleteMonitoring();
        return;
    }

    xcheckMonitoredLoads();
}

void XProjectEditorPanel::xcheckMonitoredLoads()
{
    juce::StringArray failed;

    {
        const juce::ScopedLock lock (monitorLock);

        // A unit that went during its load did not take the design, whatever its load did.
        failed = unitsGoneDuringLoad;

        for (auto* unit : deviceMonitorList)
        {
            if (unit == nullptr)
                continue;

            const auto end = loadEndOf (*unit);

            if (end == LoadEnd::running)
                return;

            if (end == LoadEnd::failed)
                failed.add (unit->XgetNameAndAddress());
        }
    }

    // Every load has ended, well or not: the devices prepared for the push are finished.
    xpostProcessDevices (xproject());

    if (failed.isEmpty())
    {
        // The units the load went to hold the project's design now.
        {
            const juce::ScopedLock lock (monitorLock);

            for (auto* unit : deviceMonitorList)
                if (auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr)
                    xunmarkUnit (proxy->XgetDeviceIDNumber());
        }

        XDSPProxyManager::XgetInstance().XsetPeriodicReadEnabled (true);
        xcompleteMonitoring();
        xfollowMappedUnits();
        return;
    }

    // Not online on units without their design: the user is told which, and may load again
    // once they are back.
    xstopMonitorDevieList();
    xclearDeviceMonitorList();
    XLogger::Xlog (XLOG_ERROR, "XProjectEditorPanel::xcheckMonitoredDeviceReady: the design was not loaded to " + failed.joinIntoString (", "));
    XMessageBox::XshowWarningMessage (XLiteral::XformatLiteral (XMessageRow::loadNotTakenByDevices, { failed.joinIntoString ("\n") }));
    xgoOnline (false, false);
}

bool XProjectEditorPanel::XisLoadRunning() const
{
    const juce::ScopedLock lock (monitorLock);

    if (! monitoring)
        return false;

    for (auto* unit : deviceMonitorList)
        if (unit != nullptr && unit->XgetDeviceProxy() != nullptr && unit->XgetDeviceProxy()->XisDesignLoadRunning())
            return true;

    return false;
}

void XProjectEditorPanel::xpreProcessDevices (XProjectContainer& edited)
{
    // Devices a load given up before left prepared are finished first.
    xpostProcessDevices (&edited);

    for (auto* child : edited.children)
    {
        auto* device = dynamic_cast<XBaseDevice*> (child);

        if (device == nullptr || ! device->XisOnline())
            continue;

        auto status = QUELTO_RESULT_OK;
        juce::String text;

        if (! device->XpushProjectPreProcessing (status, text))
            XLogger::Xlog (XLOG_ERROR, "XProjectEditorPanel::xpreProcessDevices: device " + juce::String (child->componentID)
                                           + " not prepared for the push" + (text.isNotEmpty() ? ": " + text : juce::String()));

        // Kept whatever it answered: what it did prepare is undone after the push.
        preProcessedDevices.add (child->componentID);
    }
}

void XProjectEditorPanel::xpostProcessDevices (XProjectContainer* edited)
{
    juce::Array<juce::uint16> prepared;
    prepared.swapWith (preProcessedDevices);

    if (edited == nullptr)
        return;

    for (auto id : prepared)
    {
        auto* device = dynamic_cast<XBaseDevice*> (edited->XgetChildComponent (id));

        if (device == nullptr)
            continue;

        auto status = QUELTO_RESULT_OK;
        juce::String text;

        if (! device->XpushProjectPostProcessing (status, text))
            break;
    }
}

juce::String XProjectEditorPanel::xtakeDanteRefusals()
{
    const auto text = danteRefusals != nullptr ? danteRefusals->XtakeText() : juce::String();
    danteRefusals.reset();
    return text;
}

void XProjectEditorPanel::xcompleteMonitoring()
{
    // The push's result: what the Dante devices did not take (a push that went well says nothing).
    if (const auto refused = xtakeDanteRefusals(); refused.isNotEmpty())
        XMessageBox::XshowWarningMessageAsync (refused);

    if (monitoring)
        xstopMonitorDevieList();

    xclearDeviceMonitorList();
    xremovePreparing();

    // The picker then reports "Select Preset" as if the user had chosen it.
    if (auto* bar = XgetProjectTitleBar(); bar != nullptr && bar->presetPicker.getSelectedId() != selectPresetItemID)
        bar->presetPicker.setSelectedId (selectPresetItemID, juce::sendNotificationAsync);
}

void XProjectEditorPanel::XdeviceLocalStatusFlagChangedHandler (XComponent*)
{
    {
        const juce::ScopedLock lock (monitorLock);

        if (deviceMonitorList.isEmpty())
            return;

        double sum = 0.0;

        for (auto* unit : deviceMonitorList)
        {
            auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;
            const auto record = proxy != nullptr ? proxy->XgetDeviceIDSnapshot() : nullptr;

            if (record == nullptr)
                continue;

            sum += (record->localStatusFlags & localBusyBit) != 0 && proxy->XisMultiStepBusy() ? record->localProgressFraction : 1.0;
        }

        progressValue = sum / deviceMonitorList.size();
    }

    // A load that failed says so with its download-failed bit, not with a ready status.
    if (monitoring)
        xcheckMonitoredLoads();
}

void XProjectEditorPanel::XdeviceDestroyedHandler (XComponent* component)
{
    auto* unit = dynamic_cast<XPhysicalDevice*> (component);

    if (unit == nullptr)
        return;

    // Whatever comes under a followed unit's ID (a unit of another model) holds not the design
    // its device loaded.
    if (const auto followed = followedUnits.find (unit); followed != followedUnits.end())
    {
        const auto gone = followed->second;
        followedUnits.erase (followed);
        xmarkUnit (gone.unitID, XDesignMark::gone, gone.name);
    }

    bool watched = false;

    {
        const juce::ScopedLock lock (monitorLock);
        unit->statusListeners.removeAllInstancesOf (this);
        watched = deviceMonitorList.contains (unit);
        deviceMonitorList.removeAllInstancesOf (unit);

        // Named as it was: the unit (and its record) goes once this handler returns.
        if (watched && monitoring)
            unitsGoneDuringLoad.addIfNotAlreadyThere (unit->XgetNameAndAddress());
    }

    // The unit that is gone may have been the last one not ready: the others are looked at
    // again once it has been taken away, rather than at their next report that may never come.
    if (watched && monitoring)
    {
        juce::Component::SafePointer<XProjectEditorPanel> self (this);
        juce::MessageManager::callAsync ([self]
        {
            if (self != nullptr && self->monitoring)
                self->XdeviceReadyStatusChangedHandler (nullptr, 3);
        });
    }
}

//==============================================================================
void XProjectEditorPanel::xfollowMappedUnits()
{
    auto* edited = xproject();

    if (edited == nullptr || ! online)
        return;

    // Values a unit gave before the load ended are not of this spell's tuning.
    const auto valuesAfter = XDSPProxy::XnextValueMark();

    for (auto* child : edited->children)
    {
        auto* device = dynamic_cast<XBaseDevice*> (child);
        auto* unit = device != nullptr ? device->mappedUnit : nullptr;
        auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;

        if (proxy == nullptr || ! device->XisOnline() || followedUnits.count (unit) != 0)
            continue;

        // A unit whose record names no design (a Brimcastel unit) cannot be compared: it is
        // followed for its going only.
        followedUnits[unit] = { proxy->XgetDeviceIDNumber(), proxy->XgetDeviceName(), unit->XgetDesignHashes().value_or (juce::String()), valuesAfter };
        unit->statusListeners.addIfNotAlreadyThere (this);
    }
}

void XProjectEditorPanel::xunfollowMappedUnits()
{
    // A unit still being watched for a load keeps the window as its listener.
    const juce::ScopedLock lock (monitorLock);

    for (auto& entry : followedUnits)
        if (! (monitoring && deviceMonitorList.contains (entry.first)))
            entry.first->statusListeners.removeAllInstancesOf (this);

    followedUnits.clear();
}

void XProjectEditorPanel::XdeviceDesignChangedHandler (XComponent* component)
{
    auto* unit = dynamic_cast<XPhysicalDevice*> (component);
    const auto followed = followedUnits.find (unit);

    if (unit == nullptr || followed == followedUnits.end() || ! online)
        return;

    auto* proxy = unit->XgetDeviceProxy();

    // A load of the unit that runs tells at its end what the unit holds.
    if (proxy == nullptr || proxy->XisDesignLoadRunning())
        return;

    followed->second.name = proxy->XgetDeviceName();
    const auto design = unit->XgetDesignHashes();

    if (! design.has_value())
        return;

    if (design->isEmpty())
        xmarkUnit (followed->second.unitID, XDesignMark::noDesign, followed->second.name);
    else if (*design != followed->second.design)
        xmarkUnit (followed->second.unitID, XDesignMark::otherDesign, followed->second.name);
}

void XProjectEditorPanel::xmarkUnit (juce::uint64 unitID, XDesignMark mark, const juce::String& unitName)
{
    if (unitID == 0)
        return;

    if (const auto found = designMarks.find (unitID); found != designMarks.end() && found->second == mark)
        return;

    designMarks[unitID] = mark;
    XDSPProxy::XmarkUnitWithoutProjectDesign (unitID, true);

    juce::StringArray devices;

    if (auto* edited = xproject())
        for (auto* child : edited->children)
            if (auto* device = dynamic_cast<XBaseDevice*> (child); device != nullptr && device->mappedDeviceID == (juce::int64) unitID)
                devices.add (nameOf (*device));

    const auto row = mark == XDesignMark::noDesign ? XMessageRow::unitHoldsNoDesign
                   : mark == XDesignMark::otherDesign ? XMessageRow::unitHoldsOtherDesign : XMessageRow::unitGoneFromProject;
    const auto text = XLiteral::XformatLiteral (row, { devices.joinIntoString (", "), unitName });
    XLogger::Xlog (XLOG_WARNING, "XProjectEditorPanel::XdeviceDesignChangedHandler: " + text);
    XMessageBox::XshowWarningMessageAsync (text);
}

void XProjectEditorPanel::xunmarkUnit (juce::uint64 unitID)
{
    if (designMarks.erase (unitID) != 0)
        XDSPProxy::XmarkUnitWithoutProjectDesign (unitID, false);
}

void XProjectEditorPanel::xclearDesignMarks()
{
    for (const auto& entry : designMarks)
        XDSPProxy::XmarkUnitWithoutProjectDesign (entry.first, false);

    designMarks.clear();
}
