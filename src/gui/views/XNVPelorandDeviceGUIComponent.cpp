/*
 * Fills the right-click menus of the tiles of a maker's units, carries out the chosen items, and
 * keeps the configuration button, icons and firmware notice in step with the unit. XpreparePopup
 * builds the menu through addUnitItems from the unit's definition, online state and two flag
 * words; XperformPopupAction passes the chosen ID to the XNVUnitActions helpers, or up to the base
 * class when it has no case for it. A firmware update spans two calls: the tile stores the boot
 * ID, opens the shared selection dialog with itself as listener, and goes on in
 * XmodalDialogResultCallback, which reads the chosen index back from that dialog. Without a
 * version list the tile calls that callback itself. The file choosers share one remembered folder,
 * settings().browseFolder.
 */
#include "gui/views/XNVPelorandDeviceGUIComponent.h"
#include "gui/views/XNVVarnelDeviceGUIComponent.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/XAsyncUserSelectionDialog.h"
#include "dialogs/XZidadidDeviceUSBUpgradeDialog.h"
#include "dialogs/setup/XDeviceSetupDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/QueltoBaseSerialCommunication.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XDeviceFirmwareInfo.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XTooltips.h"
#include "services/XUtility.h"

namespace
{
    namespace PelorandBit
    {
        // Bits of the status flag word. The same values carry another meaning in the local word
        // below: 0x2 is flashing here but a clock difference there, and 0x4 is muted here but
        // outdated firmware there. A mask must therefore be tested against the word it belongs to,
        // which the second argument of statusOf selects.
        constexpr juce::uint32 flashing = 0x2, muted = 0x4, recovery = 0x800;
        // Bits of the local status flag word, read with statusOf (unit, true) or received by
        // xupdateDeviceLocalStatusFlag.
        constexpr juce::uint32 localClockDiffers = 0x2, localOutdatedFirmware = 0x4, localIncompatibleFirmware = 0x8,
                               localSettingsDiffer = 0x80;
    }

    namespace Label
    {
        // Rows for label(). They are numbered separately from the Message rows, so equal numbers
        // are unrelated: 31 is the Mute label here and the reboot question there.
        constexpr XLabelTextID login = 27, logout = 28, firmwareUpdate = 30, mute = 31, unmute = 32, flash = 33,
                               stopFlash = 34, clearData = 36, reboot = 37, changePassword = 223, exportDesign = 250, firmwareOverlay = 624,
                               openConfiguration = 570, usbRecovery = 678, serialPortTitle = 679, usbRecoveryTitle = 681, syncClock = 684,
                               fromFileSystem = 747, notLoadedYet = 748, firmwareSelectionTitle = 749, firmwareSelectionHeading = 750,
                               recoveryBoot = 765, version = 381, resync = 783, wanReconnect = 931, ioCardUpdateAll = 985, ioCardUpdateSingle = 986,
                               firmwareRecovery = 753, reloadSettings = 978;
    }

    namespace Message
    {
        // Rows for literal(). Several are fragments that are joined around the unit's name, such
        // as question + name + proceedQuestion, so a changed text has to fit the sentence it is
        // built into.
        constexpr int rebootQuestion = 31, muteQuestion = 32, unmuteQuestion = 33, proceedQuestion = 36, enterPassword = 40, invalidPassword = 47,
                      logoutQuestion = 62, clearDataQuestion = 73, saveDesignChooser = 135, saveDesignFailed = 136, saveDesignDone = 137,
                      firmwareEraseWarning = 207, touchPanelActivation = 209, selectFirmwareFile = 215, usbRecoveryWarning = 244,
                      selectSerialPort = 245, firmwareNotDownloaded = 296, recoveryWarning = 328, clockDiffers = 397, rebootWarning = 398,
                      noUserDataAffected = 477, reloadSettingsQuestion = 489;
    }

    namespace Tip
    {
        // Rows for XTooltips::XgetTooltip, a third numbering beside Label and Message.
        constexpr int outdatedFirmware = 24, incompatibleFirmware = 25, locked = 26, clockOK = 30, clockDiffers = 31, loggedIn = 32, settingsDiffer = 225;
    }

    constexpr const char* frontPanelBiosText = "Front Panel BIOS Upgrade";

    /** Firmware kinds of the definition's FWTYPE. */
    constexpr int firmwarePelorandImage = 1, firmwareVarnel = 4;

    /** The request that boots a unit into its recovery system. */
    constexpr int recoveryBootRequest = 8;

    const juce::String& label (XLabelTextID row) { return XLabelText::XgetLabel (row); }
    const juce::String& literal (int row) { return XLiteral::XgetLiteral (row); }

    // Sets the singleton up on first use, so callers in this code can read and write settings
    // without caring who came first. It returns a reference: an assignment to browseFolder here
    // changes the one shared object, and the next file chooser starts from it.
    XSystemSetting& settings()
    {
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        return XSystemSetting::C_Singleton;
    }
}

//==============================================================================
namespace XNVUnitActions
{
    // The result says whether a password was entered, not whether it was accepted. A refused
    // password shows a warning and still returns true, so the tile refreshes its tooltip and
    // padlock in both cases; false means the prompt ended without an entry and nothing was sent.
    bool XloginToUnit (XDeviceProxy* proxy)
    {
        juce::String password;

        if (! XMessageBox::XgetUserStringInput (label (Label::changePassword), literal (Message::enterPassword), password, true))
            return false;

        // The entry is upper-cased before it goes to the unit, so users may type it in either
        // case.
        if (! XPelorandPhysicalDevice::XloginToDevice (proxy, password.toUpperCase(), false))
            XMessageBox::XshowWarningMessage (literal (Message::invalidPassword));

        return true;
    }

    // Logging out goes through the same XloginToDevice call as logging in, and its result is not
    // looked at. The caller refreshes the tile afterwards whether or not the user agreed.
    void XlogoutFromUnit (XDeviceProxy* proxy)
    {
        if (XMessageBox::XshowOkCancelMessage (literal (Message::logoutQuestion)))
            XPelorandPhysicalDevice::XloginToDevice (proxy, {}, false);
    }

    // Mutes or unmutes after a question that names the unit. The family cast comes first in the
    // condition, so a proxy that is null or of another family ends the call without asking a
    // question that could have no effect.
    void XconfirmMute (XDeviceProxy* proxy, const juce::String& unitName, bool mute)
    {
        auto* family = dynamic_cast<XPelorandDeviceProxy*> (proxy);

        if (family != nullptr
            && XMessageBox::XshowOkCancelMessage (literal (mute ? Message::muteQuestion : Message::unmuteQuestion) + unitName
                                                  + literal (Message::proceedQuestion)))
            family->XprocessRemoteCommand (0, C_proxyCommandMute, { mute });
    }

    // The question is the one barrier before the unit's user data is cleared; nothing here keeps a
    // copy.
    void XconfirmClearData (XDeviceProxy* proxy, const juce::String& unitName)
    {
        if (XMessageBox::XshowOkCancelMessage (literal (Message::clearDataQuestion) + unitName + literal (Message::proceedQuestion)))
            XPelorandPhysicalDevice::XperformClearAllUserData (proxy);
    }

    // The request is logged before the question is asked, so a log entry shows that the item was
    // chosen, not that the unit was reset. logClass names the calling tile in that entry.
    void XconfirmReboot (XDeviceProxy* proxy, const juce::String& unitName, const juce::String& logClass)
    {
        XLogger::Xlog (XLOG_DEBUG, logClass + "->XperformPopupAction ID pressed : 14");

        if (XMessageBox::XshowOkCancelMessage (literal (Message::rebootQuestion) + unitName + literal (Message::noUserDataAffected)
                                               + literal (Message::proceedQuestion)))
            XPelorandPhysicalDevice::XremoteResetDevice (proxy);
    }

    // Asks for a target file and hands it to write, whose result picks the closing message. write
    // is called at most once and before this method returns, so callers may capture a plain
    // pointer to their unit in it.
    void XexportDesign (const std::function<bool (const juce::File&)>& write, const juce::String& pattern)
    {
        juce::File file;

        if (! XMessageBox::XbrowseForFileToSave (literal (Message::saveDesignChooser), settings().browseFolder, pattern, true, file))
            return;

        // The folder is remembered before writing, so the next chooser opens there even when the
        // export fails.
        settings().browseFolder = file.getParentDirectory();

        if (write (file))
            XMessageBox::XshowInfoMessage (literal (Message::saveDesignDone));
        else
            XMessageBox::XshowWarningMessageAsync (literal (Message::saveDesignFailed));
    }

    // Prepares the shared selection dialog and shows it when there is a version list for the boot
    // ID. True means the answer will arrive later through the listener with resultType; false
    // means no dialog was shown and no listener was added, and the caller must run its result
    // callback itself. A boot ID of 0 skips the lookup and so gives false.
    bool XofferFirmwareVersions (juce::int16 bootID, XModalDialogResultListener* listener, int resultType)
    {
        // Row 0 is the "from file system" choice and the versions follow it. With two listed
        // versions the rows are 0 for the file system, 1 for versions[0] and 2 for versions[1];
        // XupgradeFromChoice relies on this shift by one.
        juce::StringArray options { label (Label::fromFileSystem) };
        const auto list = bootID != 0 ? XDeviceFirmwareInfo::XgetFirmwareList (bootID) : nullptr;

        // Versions that are not cached are listed too, with a note after the number; choosing one
        // leads to a message instead of an upgrade.
        if (list != nullptr)
            for (auto* entry : list->versions)
                options.add (label (Label::version) + entry->firmwareVersion + (entry->cached ? juce::String() : label (Label::notLoadedYet)));

        auto* dialog = XAsyncUserSelectionDialog::XgetInstance();
        // The options are replaced even when no dialog follows, because the instance is shared and
        // would otherwise keep the rows of an earlier question.
        dialog->XsetOptionList (label (Label::firmwareSelectionHeading), options);

        if (list == nullptr)
            return false;

        // The listener has to be in place before the dialog opens, as the result reaches the tile
        // through it. The result callbacks take it out again as their first step.
        XModalDialog::XaddDialogResultListener (listener);
        dialog->XshowDialog (label (Label::firmwareSelectionTitle), true, false, resultType);
        return true;
    }

    namespace
    {
        // The last step of both upgrade routes. The outcome text is shown when the unit refuses or
        // fails the upgrade; success is silent except for the touch panel firmware, which needs an
        // activation hint.
        void upgradeWithFile (XPelorandPhysicalDevice& unit, int firmwareType, QueltoVarnelFWUpgradeType kind, const juce::File& file)
        {
            juce::String outcome;

            if (! unit.XperformDeviceFirmwareUpgrade ((QueltoFirmwareType) firmwareType, kind, file, outcome))
                XMessageBox::XshowWarningMessage (outcome);
            else if (firmwareType == QUELTO_FIRMWARE_TAVLIN)
                XMessageBox::XshowInfoMessage (literal (Message::touchPanelActivation));
        }
    }

    // Turns the dialog's answer into an upgrade. A confirmed row from 1 to the number of versions
    // takes the catalogue route; row 0, a boot ID of 0 or a missing list leads to the file
    // chooser. Callers must sort out a cancelled result first, because here it would also open the
    // file chooser.
    void XupgradeFromChoice (XPelorandPhysicalDevice& unit, int result, juce::int16 bootID, int firmwareType,
                             QueltoVarnelFWUpgradeType kind, const juce::String& pattern, const juce::String& logClass)
    {
        const auto missing = logClass + "->XmodalDialogResultCallback Cannot locate firmware file: ";
        // The row comes from the shared dialog, not from an argument, so this has to run before
        // another question reuses the instance.
        const int option = XAsyncUserSelectionDialog::XgetInstance()->selectedIndex;
        // The list is looked up again from the stored boot ID, as the dialog held only its texts.
        // When it was null before the dialog and still is, the selected row no longer matters.
        const auto list = result == XAsyncUserSelectionDialog::C_confirmed && bootID != 0 ? XDeviceFirmwareInfo::XgetFirmwareList (bootID) : nullptr;

        if (list != nullptr && option >= 1 && option <= list->versions.size())
        {
            // Undoes the shift made by the file system row: option 3 of a three-version list is
            // versions[2], the last one.
            XFirmwareVersionDesc::Ptr entry = list->versions[option - 1];

            // There are three outcomes: a version that is not cached asks for its download, a
            // cached one whose file exists is sent to the unit, and a cached one whose file is
            // gone is only logged.
            if (! entry->cached)
                XMessageBox::XshowInfoMessage (literal (Message::firmwareNotDownloaded));
            else if (const juce::File file (entry->cacheFile); entry->cacheFile.isNotEmpty() && file.existsAsFile())
                upgradeWithFile (unit, firmwareType, kind, file);
            else
                XLogger::Xlog (XLOG_DEBUG, missing + entry->cacheFile);

            // A version chosen from the list never falls through to the file chooser, whatever
            // became of its file.
            return;
        }

        juce::File chosen;

        if (! XMessageBox::XbrowseForFileToOpen (literal (Message::selectFirmwareFile), settings().browseFolder, pattern, chosen))
            return;

        settings().browseFolder = chosen.getParentDirectory();

        if (chosen.existsAsFile())
            upgradeWithFile (unit, firmwareType, kind, chosen);
        else
            XLogger::Xlog (XLOG_DEBUG, missing + chosen.getFileName());
    }

    // Sends a recovery image to a unit that reports its recovery state. The warning comes before
    // the file chooser, and declining either one leaves the unit untouched. It uses the network
    // recovery call rather than the normal upgrade, and there is no version list: the file is
    // always picked by hand.
    void XrecoverFirmware (XPelorandPhysicalDevice& unit, int firmwareType, const juce::String& missingFileLog)
    {
        if (! XMessageBox::XshowOkCancelMessage (literal (Message::recoveryWarning)))
            return;

        juce::File chosen;

        if (! XMessageBox::XbrowseForFileToOpen (literal (Message::selectFirmwareFile), settings().browseFolder, "*.xfw", chosen))
            return;

        settings().browseFolder = chosen.getParentDirectory();

        if (! chosen.existsAsFile())
        {
            XLogger::Xlog (XLOG_DEBUG, missingFileLog + chosen.getFileName());
            return;
        }

        juce::String outcome;

        if (! unit.XperformDeviceNetworkRecovery ((QueltoFirmwareType) firmwareType, chosen, outcome))
            XMessageBox::XshowWarningMessage (outcome);
    }

    // Asks the unit to start its recovery system, without a question to the user. Nothing is sent
    // when the service is absent, the proxy is null, or its identity record is not an
    // XVarnelDeviceID.
    void XrequestRecoveryBoot (XDeviceProxy* proxy)
    {
        auto* service = XVarnelService::XgetInstance();
        // The snapshot is held in a local variable so that the record stays valid while the
        // request is put together from its raw pointer.
        const auto record = proxy != nullptr ? proxy->XgetDeviceIDSnapshot() : nullptr;

        if (service != nullptr && record != nullptr && dynamic_cast<XVarnelDeviceID*> (record.get()) != nullptr)
            service->XsendDeviceFirmwareUpgradeSetRequest (record.get(), recoveryBootRequest);
    }

    // Lays a white veil over what paint has drawn so far and writes the notice in red across the
    // tile. Alpha 0xB2 is 178 of 255, about 70 percent, so the tile stays faintly visible. It must
    // be the last thing drawn in paint, or later drawing would cover the notice.
    void XpaintFirmwareNotice (juce::Graphics& g, int width, int height)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xB2));
        g.fillRect (g.getClipBounds());
        g.setColour (juce::Colours::red);
        g.setFont (juce::Font (XLookAndFeel::C_fontSizeTitle));
        g.drawFittedText (label (Label::firmwareOverlay), 0, 0, width, height, juce::Justification::centred, 10);
    }

    // Accepts a null unit and then gives an empty name, so callers can join the result into a
    // question without testing first.
    juce::String XgetUnitName (XPhysicalDevice* unit)
    {
        return XPhysicalDevice::XreadIdentity<XDeviceID> (unit != nullptr ? unit->XgetDeviceProxy() : nullptr, juce::String(),
                                                          [] (const XDeviceID& record) { return record.deviceName; });
    }
}

namespace
{
    /** Which of the shared unit items a tile's menu holds. */
    struct UnitMenuScope
    {
        // The defaults suit the tiles derived from XNVPelorandDeviceGUIComponent, which change
        // recoveryBoot alone; the control tiles switch the groups they have no action for off. A
        // true flag is not enough to show an item, since the definition and the unit's state are
        // still asked.
        bool mute = true, clock = true, cardUpdates = true, usbRecovery = true, resync = true, recoveryBoot = false;
    };

    /** The items of a maker's unit from login to reboot, as its state and definition allow. */
    void addUnitItems (juce::PopupMenu& menu, XPelorandDeviceProxy& proxy, juce::uint32 status, juce::uint32 local, int readyStatus,
                       const UnitMenuScope& scope)
    {
        using namespace XNVUnitActions;
        // Items that need a connection are added but greyed out while the unit is offline, so the
        // menu keeps its shape. Items the definition does not support are left out altogether.
        const bool online = proxy.XgetProxyOnlineStatus();

        if (proxy.XisDeviceHasPassword())
        {
            // Login and logout are opposites: an online unit has exactly one of them enabled, and
            // an offline unit neither.
            const bool loggedIn = proxy.XisDevicePasswordValid();
            menu.addItem (XNVPelorandDeviceGUIComponent::C_loginItem, label (Label::login), online && ! loggedIn);
            menu.addItem (XNVPelorandDeviceGUIComponent::C_logoutItem, label (Label::logout), online && loggedIn);
            menu.addSeparator();
        }

        XNVDeviceGUIComponent::XaddDeviceSetupItem (menu);

        // Without a definition the features are unknown, so this whole block is skipped; login,
        // set-up, resync and WAN reconnect do not depend on it.
        if (auto* definition = proxy.XgetDeviceDefinitionCache())
        {
            // The paired items follow the status word. For an online unit with status 0x6 both the
            // muted and the flashing bit are set, so Unmute and Stop Flash are enabled while Mute
            // and Flash are grey.
            if (definition->MUTE && scope.mute)
            {
                menu.addItem (XNVPelorandDeviceGUIComponent::C_muteItem, label (Label::mute), online && (status & PelorandBit::muted) == 0);
                menu.addItem (XNVPelorandDeviceGUIComponent::C_unmuteItem, label (Label::unmute), online && (status & PelorandBit::muted) != 0);
                menu.addSeparator();
            }

            if (definition->FLASH)
            {
                menu.addItem (XNVPelorandDeviceGUIComponent::C_flashItem, label (Label::flash), online && (status & PelorandBit::flashing) == 0);
                menu.addItem (XNVPelorandDeviceGUIComponent::C_stopFlashItem, label (Label::stopFlash), online && (status & PelorandBit::flashing) != 0);
                menu.addSeparator();
            }

            if (definition->CLEAR_DATA)
                menu.addItem (XNVPelorandDeviceGUIComponent::C_clearDataItem, label (Label::clearData), online);

            // Offered while the clocks are known to differ and left out otherwise; the action
            // tests the bit once more when it is chosen.
            if (scope.clock && definition->CHECK_CLOCK && (local & PelorandBit::localClockDiffers) != 0)
                menu.addItem (XNVPelorandDeviceGUIComponent::C_syncClockItem, label (Label::syncClock), online);

            if (definition->FWUPGRADE)
            {
                menu.addSeparator();
                menu.addItem (XNVPelorandDeviceGUIComponent::C_firmwareUpdateItem, label (Label::firmwareUpdate), online);
            }

            if (scope.cardUpdates && definition->FPFWUPGRADE)
                menu.addItem (XNVPelorandDeviceGUIComponent::C_frontPanelBiosItem, frontPanelBiosText, online);

            if (scope.cardUpdates && definition->IOFWUPGRADE)
            {
                menu.addItem (XNVPelorandDeviceGUIComponent::C_ioCardUpdateAllItem, label (Label::ioCardUpdateAll), online);
                menu.addItem (XNVPelorandDeviceGUIComponent::C_ioCardUpdateSingleItem, label (Label::ioCardUpdateSingle), online);
            }

            // The definition describes the model, the identity record this particular unit.
            // Recovery boot needs both to agree, and also the advanced menu setting and a tile
            // that offers it.
            const bool recordRecovery = XPhysicalDevice::XreadIdentity<XVarnelDeviceID> (&proxy, false, [] (const XVarnelDeviceID& record)
                                                                                         { return record.recoveryCapable; });

            if (scope.recoveryBoot && definition->RUDEZ_RECOVERY && recordRecovery && settings().showAdvancedMenu)
            {
                menu.addSeparator();
                menu.addItem (XNVPelorandDeviceGUIComponent::C_recoveryBootItem, label (Label::recoveryBoot), online);
            }

            // The opposite of the other update items: it is for a unit that cannot be reached over
            // the network, so it appears while the unit is offline and is then enabled.
            if (scope.usbRecovery && ! online && definition->FWUPGRADE && definition->FWTYPE == firmwarePelorandImage)
                menu.addItem (XNVPelorandDeviceGUIComponent::C_usbRecoveryItem, label (Label::usbRecovery), true);

            if (definition->CLEAR_DATA || definition->FWUPGRADE)
                menu.addSeparator();
        }

        // Ready status 2 is the state from which a resync is offered; status 1 is the one that
        // enables the configuration button and the design export.
        if (scope.resync && online && readyStatus == 2)
        {
            menu.addItem (XNVPelorandDeviceGUIComponent::C_resyncItem, label (Label::resync), true);
            menu.addSeparator();
        }

        if (proxy.XisWanBasedDevice())
        {
            // Reconnecting makes sense while the connection is down, so this item is enabled
            // offline and grey online.
            menu.addItem (XNVPelorandDeviceGUIComponent::C_wanReconnectItem, label (Label::wanReconnect), ! online);
            menu.addSeparator();
        }

        // Reboot is kept apart from the other definition items so that it comes last, after resync
        // and WAN reconnect.
        if (auto* definition = proxy.XgetDeviceDefinitionCache(); definition != nullptr && definition->REMOTE_RST)
        {
            menu.addItem (XNVPelorandDeviceGUIComponent::C_rebootItem, label (Label::reboot), online);
            menu.addSeparator();
        }
    }

    /** The one item of a unit that reports its recovery state. */
    void addRecoveryOnly (juce::PopupMenu& menu, bool online)
    {
        // Uses the ID of the DSP tile for other tiles too, so a class that adds this item has to
        // handle XNVVarnelDSPDeviceGUIComponent::C_firmwareRecoveryItem in its
        // XperformPopupAction.
        menu.addItem (XNVVarnelDSPDeviceGUIComponent::C_firmwareRecoveryItem, label (Label::firmwareRecovery), online);
    }

    // Reads one of the two flag words from the identity record as it is now, not from the tile's
    // cached copy. A null unit gives 0, which reads as no flag set.
    juce::uint32 statusOf (XPhysicalDevice* unit, bool local)
    {
        return XPhysicalDevice::XreadIdentity<XDeviceID> (unit != nullptr ? unit->XgetDeviceProxy() : nullptr, (juce::uint32) 0,
                                                          [local] (const XDeviceID& r) { return local ? r.localStatusFlags : r.statusFlags; });
    }
}

//==============================================================================
XNVPelorandDeviceGUIComponent::XNVPelorandDeviceGUIComponent (XComponent* model)
    : XNVDeviceGUIComponent (model)
{
}

XNVPelorandDeviceGUIComponent::~XNVPelorandDeviceGUIComponent()
{
    // A selection dialog still open must not call a tile that is gone.
    XModalDialog::C_callbackListener.remove (this);
}

// Gives the unit only when its proxy is of the family as well. A non-null result therefore means
// that xgetPelorandProxy is non-null too, which XperformPopupAction relies on when it tests the
// unit alone.
XPelorandPhysicalDevice* XNVPelorandDeviceGUIComponent::xgetPelorandUnit() const
{
    auto* unit = dynamic_cast<XPelorandPhysicalDevice*> (XgetPhysicalDevice());
    return unit != nullptr && dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy()) != nullptr ? unit : nullptr;
}

XPelorandDeviceProxy* XNVPelorandDeviceGUIComponent::xgetPelorandProxy() const
{
    auto* unit = xgetPelorandUnit();
    return unit != nullptr ? dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy()) : nullptr;
}

// May be null for two reasons: there is no family unit or proxy, or its proxy has no definition
// cached. Callers treat both as a unit without the feature in question.
XVarnelDeviceDefinition* XNVPelorandDeviceGUIComponent::xgetDefinition() const
{
    auto* proxy = xgetPelorandProxy();
    return proxy != nullptr ? proxy->XgetDeviceDefinitionCache() : nullptr;
}

juce::String XNVPelorandDeviceGUIComponent::xgetUnitName() const
{
    return XNVUnitActions::XgetUnitName (XgetPhysicalDevice());
}

// Gives 0 when there is no proxy, which matches neither 1 (configuration and export enabled) nor 2
// (resync offered).
int XNVPelorandDeviceGUIComponent::xgetReadyStatus() const
{
    auto* unit = XgetPhysicalDevice();
    auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;
    return proxy != nullptr ? (int) proxy->XgetReadyStatus() : 0;
}

// Does nothing without a family proxy, so callers need no test of their own.
void XNVPelorandDeviceGUIComponent::xsendCommand (int command, const juce::Array<juce::var>& values)
{
    if (auto* proxy = xgetPelorandProxy())
        proxy->XprocessRemoteCommand (0, (XProxyCommandType) command, values);
}

//==============================================================================
void XNVPelorandDeviceGUIComponent::XobtainDataFromModel()
{
    // Takes a copy of the upgrade state for paint to use. Without a family proxy the previous
    // value stays.
    if (auto* proxy = xgetPelorandProxy())
        firmwareUpgrading = proxy->XisFirmwareUpgrading();

    XNVDeviceGUIComponent::XobtainDataFromModel();
}

void XNVPelorandDeviceGUIComponent::paint (juce::Graphics& g)
{
    // The order sets the layers: the plain tile at the bottom, then the padlock, then the firmware
    // notice over both. Child components such as the configuration button are drawn by JUCE after
    // this method and stay on top of the notice.
    XNVDeviceGUIComponent::paint (g);
    const int w = getWidth(), h = getHeight();

    if (auto* proxy = xgetPelorandProxy(); proxy != nullptr && proxy->XisDeviceHasPassword())
    {
        const bool open = proxy->XisDevicePasswordValid();
        const auto& image = open ? XGUIConstant::C_unlockImageData : XGUIConstant::C_lockImageData;

        // The padlock sits 5 pixels from the right edge, and the closed one 5 pixels higher than
        // the open one. For a 20 by 20 image on a 200 by 150 tile the open lock is drawn at (175,
        // 100) and the closed one at (175, 95).
        if (image.isValid())
            g.drawImageAt (image, w - image.getWidth() - 5, h - image.getHeight() - (open ? 30 : 35));
    }

    if (firmwareUpgrading)
        XNVUnitActions::XpaintFirmwareNotice (g, w, h);
}

void XNVPelorandDeviceGUIComponent::xupdateDeviceLocalStatusFlag (juce::uint32 flags)
{
    // The cached word starts as 0xFFFFFFFF, so a first word of 0 still counts as a change and the
    // icons get their initial state. The test must come before the base call, which applies the
    // same word.
    if (flags == cachedLocalStatusFlags)
        return;

    XNVDeviceGUIComponent::xupdateDeviceLocalStatusFlag (flags);

    if (auto* definition = xgetDefinition(); definition != nullptr && definition->CHECK_CLOCK)
    {
        // Exactly one of the two clock icons is shown, but only for units whose definition checks
        // the clock. A word of 0x6, for example, shows the clock error icon and the outdated
        // firmware icon and hides the clock OK icon and the incompatible firmware icon.
        const bool differs = (flags & PelorandBit::localClockDiffers) != 0;
        xshowIcon (clockErrorIcon, differs, XGUIConstant::C_deviceClockErrorImageData, XTooltips::XgetTooltip (Tip::clockDiffers));
        xshowIcon (clockOKIcon, ! differs, XGUIConstant::C_deviceClockOKImageData, XTooltips::XgetTooltip (Tip::clockOK));
    }

    xshowIcon (outdatedFirmwareIcon, (flags & PelorandBit::localOutdatedFirmware) != 0, XGUIConstant::C_warningIconImageData,
               XTooltips::XgetTooltip (Tip::outdatedFirmware));
    xshowIcon (incompatibleFirmwareIcon, (flags & PelorandBit::localIncompatibleFirmware) != 0, XGUIConstant::C_errorIconImageData,
               XTooltips::XgetTooltip (Tip::incompatibleFirmware));
    // xshowIcon may just have created an icon, which has no bounds until the layout runs again.
    resized();
}

// Brings the tile's tooltip and its configuration button in line with the unit. It reads the live
// state each time and keeps nothing, so it may be called after any change; the handlers below call
// it after their base class has dealt with the event.
void XNVPelorandDeviceGUIComponent::xupdateUIButtonState()
{
    auto* proxy = xgetPelorandProxy();

    if (proxy == nullptr || ! proxy->XisDeviceHasPassword())
        setTooltip ({});
    else
        setTooltip (XTooltips::XgetTooltip (proxy->XisDevicePasswordValid() ? Tip::loggedIn : Tip::locked));

    // A tile without a configuration button gives null here, and then the tooltip is all that is
    // refreshed.
    if (auto* button = xgetConfigurationButton())
    {
        const bool online = proxy != nullptr && proxy->XgetProxyOnlineStatus();
        // The compatibility bit is taken from the identity record, so the result does not depend
        // on whether the tile has applied the latest word yet.
        const bool supported = (statusOf (XgetPhysicalDevice(), true) & PelorandBit::localIncompatibleFirmware) == 0;
        // Ready status 1 counts only together with online, so a status left over from before a
        // disconnection does not pass as ready.
        xsetConfigurationButtonState (*button, online, online && xgetReadyStatus() == 1, supported, proxy != nullptr && proxy->XisDevicePasswordValid());
    }
}

void XNVPelorandDeviceGUIComponent::XsetSelectState (bool selected)
{
    XNVDeviceGUIComponent::XsetSelectState (selected);
    xupdateUIButtonState();
}

void XNVPelorandDeviceGUIComponent::XdeviceOnlineStatusChangedHandler (XComponent* component, bool online)
{
    XNVDeviceGUIComponent::XdeviceOnlineStatusChangedHandler (component, online);
    xupdateUIButtonState();
}

void XNVPelorandDeviceGUIComponent::XdeviceReadyStatusChangedHandler (XComponent* component, QueltoDeviceReadyStatus status)
{
    XNVDeviceGUIComponent::XdeviceReadyStatusChangedHandler (component, status);
    xupdateUIButtonState();
}

void XNVPelorandDeviceGUIComponent::resized()
{
    XNVDeviceGUIComponent::resized();

    // The button keeps 70 pixels free on either side and starts 30 above the bottom edge: a 300 by
    // 200 tile gives it x 70, y 170, width 160 and height 20. On a tile 140 pixels wide or less it
    // would have no width.
    if (auto* button = xgetConfigurationButton())
        button->setBounds (70, getHeight() - 30, getWidth() - 140, 20);
}

void XNVPelorandDeviceGUIComponent::buttonClicked (juce::Button* button)
{
    // The null test matters for tiles without a configuration button: there
    // xgetConfigurationButton also gives null, and a null button would otherwise compare as a
    // match.
    if (button == nullptr || button != xgetConfigurationButton())
    {
        XNVDeviceGUIComponent::buttonClicked (button);
        return;
    }

    xrequestOpenControl();
}

//==============================================================================
bool XNVPelorandDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    if (menu == nullptr)
        return true;

    if (auto* proxy = xgetPelorandProxy())
    {
        UnitMenuScope scope;
        // Whether recovery boot is on offer is left to the derived tile; the action for it must
        // then be in that tile's XperformPopupAction, as this class has no case for it.
        scope.recoveryBoot = xoffersRecoveryBoot();
        addUnitItems (*menu, *proxy, statusOf (XgetPhysicalDevice(), false), statusOf (XgetPhysicalDevice(), true), xgetReadyStatus(), scope);
    }
    else
    {
        // A unit or proxy outside the family still gets its set-up item, followed by what the base
        // class adds.
        XaddDeviceSetupItem (*menu);
    }

    return XNVDeviceGUIComponent::XpreparePopup (menu);
}

void XNVPelorandDeviceGUIComponent::XperformPopupAction (int itemID)
{
    auto* unit = xgetPelorandUnit();
    auto* proxy = xgetPelorandProxy();

    // Removing goes to the base class before the switch, so it works even when the unit is not of
    // the family. Past this point both unit and proxy are non-null.
    if (itemID == C_removeDeviceItem || unit == nullptr)
    {
        XNVDeviceGUIComponent::XperformPopupAction (itemID);
        return;
    }

    switch (itemID)
    {
        case C_loginItem:
            // When no password was entered nothing has changed, so the refresh is skipped.
            // Otherwise the tooltip and button are updated and the padlock, which paint draws, is
            // redrawn.
            if (! XNVUnitActions::XloginToUnit (proxy))
                return;

            xupdateUIButtonState();
            repaint();
            return;

        case C_logoutItem:
            XNVUnitActions::XlogoutFromUnit (proxy);
            xupdateUIButtonState();
            repaint();
            return;

        case C_deviceSetupItem:      XDeviceSetupDialog::XopenMakerUnitSetup (unit); return;
        case C_firmwareUpdateItem:   xstartFirmwareUpdate(); return;
        case C_clearDataItem:        XNVUnitActions::XconfirmClearData (proxy, xgetUnitName()); return;
        case C_rebootItem:           XNVUnitActions::XconfirmReboot (proxy, xgetUnitName(), "XNVPelorandDeviceGUIComponent"); return;
        case C_usbRecoveryItem:      xstartUSBRecovery(); return;
        case C_wanReconnectItem:     unit->XreconnectWanDevice(); return;

        case C_flashItem:
        case C_stopFlashItem:
            // One command serves both items; its value is true for Flash and false for Stop Flash.
            xsendCommand (C_proxyCommandFlashPanel, { itemID == C_flashItem });
            return;

        case C_syncClockItem:
        {
            // The menu may have been open for a while, so the bit is tested again and the question
            // is dropped if the clocks agree by now.
            if ((statusOf (unit, true) & PelorandBit::localClockDiffers) == 0)
                return;

            const auto now = XUtility::XgetCurrentTimeStampUpToSecond();

            if (XMessageBox::XshowOkCancelMessage (literal (Message::clockDiffers) + xgetUnitName() + " -> " + now + literal (Message::rebootWarning)))
            {
                // The clock is set first and the reset sent after it, in line with the reboot
                // warning at the end of the question. The time shown in the question was taken
                // before the user answered.
                XPelorandPhysicalDevice::XsynchroniseDeviceClock (proxy);
                xsendCommand (C_proxyCommandReset);
            }

            return;
        }

        case C_resyncItem:
            // Marked offline, the unit comes back with fresh data at its next discovery.
            proxy->XsetProxyOnlineStatus (false);
            return;

        default:
            XNVDeviceGUIComponent::XperformPopupAction (itemID);
            return;
    }
}

//==============================================================================
void XNVPelorandDeviceGUIComponent::xstartFirmwareUpdate()
{
    if (! XMessageBox::XshowOkCancelMessage (literal (Message::firmwareEraseWarning)))
        return;

    // Kept in a member because the choice may arrive later, in XmodalDialogResultCallback. Without
    // a definition it is 0, which means no version list.
    bootID = xgetDefinition() != nullptr ? (juce::int16) XPelorandPhysicalDevice::XgetDeviceBootID (xgetPelorandProxy()) : (juce::int16) 0;

    // Nothing to choose from: straight to the file chooser.
    if (! XNVUnitActions::XofferFirmwareVersions (bootID, this, C_firmwareVersionResult))
        XmodalDialogResultCallback (C_firmwareVersionResult, XAsyncUserSelectionDialog::C_confirmed);
}

void XNVPelorandDeviceGUIComponent::xstartUSBRecovery()
{
    auto* definition = xgetDefinition();

    // The menu offers this item for the same firmware kind; the test is repeated because the
    // definition may have changed or gone since the menu was built.
    if (definition == nullptr || definition->FWTYPE != firmwarePelorandImage)
        return;

    if (! XMessageBox::XshowOkCancelMessage (literal (Message::usbRecoveryWarning))
        || ! XMessageBox::XshowOkCancelMessage (literal (Message::selectFirmwareFile)))
        return;

    juce::File chosen;

    if (XMessageBox::XbrowseForFileToOpen (literal (Message::selectFirmwareFile), settings().browseFolder, "*.img", chosen))
    {
        settings().browseFolder = chosen.getParentDirectory();
        // The path waits here until the serial port is chosen, when xserialPortChosen checks that
        // it still names an existing file.
        pendingFirmwarePath = chosen.getFullPathName();
    }

    const auto ports = XSerialPort::getSerialPortPaths();
    auto* dialog = XAsyncUserSelectionDialog::XgetInstance();
    // The dialog lists the keys of the port map; the matching values are looked up by index in
    // xserialPortChosen.
    dialog->XsetOptionList (literal (Message::selectSerialPort), ports.getAllKeys());
    XModalDialog::XaddDialogResultListener (this);
    dialog->XshowDialog (label (Label::serialPortTitle), true, false, C_serialPortResult);
}

// The common return point of the version, serial port and USB recovery dialogs, told apart by
// resultType. A pair of type and result that no branch accepts is dropped, such as a cancelled
// version choice.
void XNVPelorandDeviceGUIComponent::XmodalDialogResultCallback (int resultType, int result)
{
    // This must come first: xserialPortChosen registers the tile again for the next dialog, and a
    // removal at the end would undo that.
    XModalDialog::C_callbackListener.remove (this);

    if (resultType == C_serialPortResult && result == XAsyncUserSelectionDialog::C_confirmed)
        xserialPortChosen();
    else if (resultType == C_usbRecoveryResult && result == -1)
    {
        // The result -1 of the USB dialog asks for an abort. This sets a flag on the proxy and
        // returns without waiting for the transfer to stop, and it does so only while an upgrade
        // is marked as running.
        if (auto* proxy = xgetPelorandProxy(); proxy != nullptr && proxy->usbUpgradeRunning.load())
            proxy->usbAbortRequest = true;
    }
    else if (resultType == C_firmwareVersionResult && result != XAsyncUserSelectionDialog::C_cancelled)
        xfirmwareVersionChosen (result);
}

// Second half of the USB recovery: pairs the chosen port with the file picked earlier, starts the
// recovery and then shows its progress dialog.
void XNVPelorandDeviceGUIComponent::xserialPortChosen()
{
    auto* unit = xgetPelorandUnit();

    if (unit == nullptr)
        return;

    const auto ports = XSerialPort::getSerialPortPaths();
    const int index = XAsyncUserSelectionDialog::XgetInstance()->selectedIndex;
    // An index outside the port list gives an empty path instead of an invalid access.
    const auto portPath = juce::isPositiveAndBelow (index, ports.size()) ? ports.getAllValues()[index] : juce::String();
    const juce::File file = pendingFirmwarePath.isNotEmpty() ? juce::File (pendingFirmwarePath) : juce::File();

    if (pendingFirmwarePath.isEmpty() || ! file.existsAsFile())
    {
        XLogger::Xlog (XLOG_DEBUG, "XNVPelorandDeviceGUIComponent->XmodalDialogResultCallback Cannot locate firmware file: " + pendingFirmwarePath);
        return;
    }

    juce::String outcome;

    // The progress dialog below is opened only once the recovery has started; a failure ends here
    // with its reason.
    if (! unit->XperformDeviceUSBFirmwareRecovery ((QueltoVarnelRecoveryType) 0, portPath, file, outcome))
    {
        XMessageBox::XshowWarningMessage (outcome);
        return;
    }

    XZidadidDeviceUSBUpgradeDialog::XsetupDialog (unit, 0);
    // The tile registers again so that the abort result of the progress dialog reaches
    // XmodalDialogResultCallback.
    XModalDialog::XaddDialogResultListener (this);
    XZidadidDeviceUSBUpgradeDialog::XgetInstance()->XshowDialog (label (Label::usbRecoveryTitle), true, false, C_usbRecoveryResult);
}

// Decides by the definition's firmware type. Type 0, a missing definition or a missing unit is
// logged and skipped, and so are type 4 and higher values. Type 1 goes on with "*.img" files and
// types 2 and 3 with "*.zip".
void XNVPelorandDeviceGUIComponent::xfirmwareVersionChosen (int result)
{
    auto* unit = xgetPelorandUnit();
    auto* definition = xgetDefinition();
    const int type = definition != nullptr ? (int) definition->FWTYPE : 0;
    const juce::String logStart ("XNVPelorandDeviceGUIComponent->XmodalDialogResultCallback ");

    if (unit == nullptr || type == 0)
        XLogger::Xlog (XLOG_DEBUG, logStart + "FW Type NONE. Skip operation");
    else if (type == firmwareVarnel)
        XLogger::Xlog (XLOG_DEBUG, logStart + "Invalid firmware type. Skip operation");
    else if (type > firmwareVarnel)
        XLogger::Xlog (XLOG_DEBUG, logStart + "Unknow fw type : " + juce::String (type));
    else
        XNVUnitActions::XupgradeFromChoice (*unit, result, bootID, type, QUELTO_VARNEL_UPGRADE_XFW, type == firmwarePelorandImage ? "*.img" : "*.zip",
                                            "XNVPelorandDeviceGUIComponent");
}

//==============================================================================
XNVPelorandDSPDeviceGUIComponent::XNVPelorandDSPDeviceGUIComponent (XComponent* model)
    : XNVPelorandDeviceGUIComponent (model)
{
    xshowConfigurationButton (openConfigurationButton);
}

bool XNVPelorandDSPDeviceGUIComponent::xisDSPUnit() const
{
    return dynamic_cast<XPelorandDSPPhysicalDevice*> (xgetPelorandUnit()) != nullptr;
}

bool XNVPelorandDSPDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    if (menu != nullptr && xisDSPUnit())
    {
        // Export needs the unit online with ready status 1, the same condition the configuration
        // button starts from.
        menu->addItem (C_exportDesignItem, label (Label::exportDesign), XisDeviceOnline() && xgetReadyStatus() == 1);
        menu->addSeparator();
    }

    return XNVPelorandDeviceGUIComponent::XpreparePopup (menu);
}

// Adds the actions for mute and export, which the parent class has no case for, and passes the
// rest on. When the unit is not a DSP unit everything goes to the parent.
void XNVPelorandDSPDeviceGUIComponent::XperformPopupAction (int itemID)
{
    auto* unit = dynamic_cast<XPelorandDSPPhysicalDevice*> (xgetPelorandUnit());

    if (unit != nullptr && (itemID == C_muteItem || itemID == C_unmuteItem))
        XNVUnitActions::XconfirmMute (unit->XgetDeviceProxy(), xgetUnitName(), itemID == C_muteItem);
    else if (unit != nullptr && itemID == C_exportDesignItem)
        XNVUnitActions::XexportDesign ([unit] (const juce::File& file) { return unit->XexportDeviceSchamaticAndPresetToFile (file); });
    else
        XNVPelorandDeviceGUIComponent::XperformPopupAction (itemID);
}

//==============================================================================
XNVVarnelDSPDeviceGUIComponent::XNVVarnelDSPDeviceGUIComponent (XComponent* model)
    : XNVVarnelDeviceGUIComponent (model)
{
    // The button is set up only for a DSP unit, so on other units the tile neither shows it nor
    // listens to it through this call.
    if (xisVarnelDSPUnit())
        xshowConfigurationButton (configurationButton);
}

bool XNVVarnelDSPDeviceGUIComponent::xisVarnelDSPUnit() const
{
    return dynamic_cast<XVarnelDSPPhysicalDevice*> (XgetPhysicalDevice()) != nullptr;
}

bool XNVVarnelDSPDeviceGUIComponent::xisInRecovery() const
{
    return (statusOf (XgetPhysicalDevice(), false) & PelorandBit::recovery) != 0;
}

bool XNVVarnelDSPDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    if (menu == nullptr)
        return true;

    // A unit in its recovery system gets the recovery item alone. Returning here also leaves out
    // what the parent classes would add, login, set-up and reboot among them.
    if (xisInRecovery())
    {
        addRecoveryOnly (*menu, XisDeviceOnline());
        return true;
    }

    if (xisVarnelDSPUnit())
    {
        menu->addItem (C_exportDesignItem, label (Label::exportDesign), XisDeviceOnline() && xgetReadyStatus() == 1);
        menu->addSeparator();
    }

    return XNVVarnelDeviceGUIComponent::XpreparePopup (menu);
}

// Starts an upgrade whose choice is completed in XmodalDialogResultCallback. The kind and the boot
// ID are stored because the dialog may answer after this method has returned. If there is no
// version list, the callback is run directly as if confirmed, which leads to the file chooser.
void XNVVarnelDSPDeviceGUIComponent::xofferUpgrade (QueltoVarnelFWUpgradeType kind, juce::int16 catalogueBootID, bool warnFirst)
{
    pendingUpgradeKind = kind;

    if (warnFirst && ! XMessageBox::XshowOkCancelMessage (literal (Message::firmwareEraseWarning)))
        return;

    bootID = catalogueBootID;

    if (! XNVUnitActions::XofferFirmwareVersions (bootID, this, C_firmwareChoiceResult))
        XmodalDialogResultCallback (C_firmwareChoiceResult, XAsyncUserSelectionDialog::C_confirmed);
}

// Handles what needs a DSP unit and leaves the rest to the parent class. The update items differ
// in three ways: the kind of upgrade, the boot ID whose versions are listed, and whether the erase
// warning is shown first.
void XNVVarnelDSPDeviceGUIComponent::XperformPopupAction (int itemID)
{
    auto* unit = dynamic_cast<XVarnelDSPPhysicalDevice*> (xgetPelorandUnit());

    if (unit == nullptr)
    {
        XNVVarnelDeviceGUIComponent::XperformPopupAction (itemID);
        return;
    }

    switch (itemID)
    {
        case C_firmwareUpdateItem:
            xofferUpgrade (QUELTO_VARNEL_UPGRADE_BUNDLE, (juce::int16) XPelorandPhysicalDevice::XgetDeviceBootID (unit->XgetDeviceProxy()), true);
            return;

        case C_ioCardUpdateAllItem:
            // The I/O cards' firmware is listed under boot ID 1, whatever the unit's own.
            xofferUpgrade (QUELTO_VARNEL_UPGRADE_PLAIN_ZIP, 1, false);
            return;

        case C_ioCardUpdateSingleItem:
        case C_frontPanelBiosItem:
            pendingUpgradeKind = QUELTO_VARNEL_UPGRADE_NETWORK_MAIN_ONLY;
            // Boot ID 0 means no version list, so the direct call to the callback below goes
            // straight to the file chooser. The options of the shared dialog are emptied first so
            // that no rows of an earlier question remain.
            bootID = 0;
            XAsyncUserSelectionDialog::XgetInstance()->XsetOptionList (label (Label::firmwareSelectionHeading), {});
            XmodalDialogResultCallback (C_firmwareChoiceResult, XAsyncUserSelectionDialog::C_confirmed);
            return;

        case C_muteItem:
        case C_unmuteItem:
            XNVUnitActions::XconfirmMute (unit->XgetDeviceProxy(), xgetUnitName(), itemID == C_muteItem);
            return;

        case C_exportDesignItem:
            XNVUnitActions::XexportDesign ([unit] (const juce::File& file) { return unit->XexportDeviceSchamaticAndPresetToFile (file); });
            return;

        case C_firmwareRecoveryItem:
            XNVUnitActions::XrecoverFirmware (*unit, QUELTO_FIRMWARE_VARNEL,
                                              "XNVVarnelDSPDeviceGUIComponent->XperformPopupAction Cannot locate firmware recovery file: ");
            return;

        default:
            XNVVarnelDeviceGUIComponent::XperformPopupAction (itemID);
            return;
    }
}

void XNVVarnelDSPDeviceGUIComponent::XmodalDialogResultCallback (int resultType, int result)
{
    // The tile leaves the listener list before any test, so a cancelled or foreign result also
    // ends its registration.
    XModalDialog::C_callbackListener.remove (this);
    auto* unit = xgetPelorandUnit();

    if (resultType != C_firmwareChoiceResult || result == XAsyncUserSelectionDialog::C_cancelled || unit == nullptr)
        return;

    auto* definition = xgetDefinition();
    // The file filter follows the stored kind: the two NETWORK_MAIN kinds take "*.xfw", others
    // "*.zip". A single I/O card update stores NETWORK_MAIN_ONLY and so asks for an .xfw file,
    // while updating all cards stores PLAIN_ZIP and asks for a .zip.
    const bool xfwKind = pendingUpgradeKind == QUELTO_VARNEL_UPGRADE_NETWORK_MAIN || pendingUpgradeKind == QUELTO_VARNEL_UPGRADE_NETWORK_MAIN_ONLY;
    XNVUnitActions::XupgradeFromChoice (*unit, result, bootID, definition != nullptr ? (int) definition->FWTYPE : 0, pendingUpgradeKind,
                                        xfwKind ? "*.xfw" : "*.zip", "XNVVarnelDSPDeviceGUIComponent");
}

//==============================================================================
bool XNVVarnelQVTIODeviceGUIComponent::xsettingsDiffer() const
{
    return (statusOf (XgetPhysicalDevice(), true) & PelorandBit::localSettingsDiffer) != 0;
}

// The parent sets the enabled state and tooltip first; only then is the tooltip replaced for a
// unit whose settings differ. In the other order the parent would overwrite the reload hint.
void XNVVarnelQVTIODeviceGUIComponent::xupdateUIButtonState()
{
    XNVVarnelDSPDeviceGUIComponent::xupdateUIButtonState();
    const bool reload = xsettingsDiffer() && XisDeviceOnline();
    const auto& text = label (reload ? Label::reloadSettings : Label::openConfiguration);

    if (reload)
        configurationButton.setTooltip (XTooltips::XgetTooltip (Tip::settingsDiffer));

    // The text switches both ways, so the button returns to its configuration label once the
    // settings agree or the unit goes offline. An unchanged text is not set again.
    if (configurationButton.getButtonText() != text)
        configurationButton.setButtonText (text);
}

// The parent returns early for an unchanged word, but the button is refreshed in either case. The
// refresh reads the settings bit from the identity record, not from flags.
void XNVVarnelQVTIODeviceGUIComponent::xupdateDeviceLocalStatusFlag (juce::uint32 flags)
{
    XNVVarnelDSPDeviceGUIComponent::xupdateDeviceLocalStatusFlag (flags);
    xupdateUIButtonState();
}

// The one button has two jobs. While the settings differ it asks and then sends
// C_proxyCommandClearUserData, and the panel does not open even if the user declines; otherwise it
// asks the display for the simple control panel of the unit.
void XNVVarnelQVTIODeviceGUIComponent::buttonClicked (juce::Button* button)
{
    auto* unit = dynamic_cast<XVarnelQVTIOPhysicalDevice*> (XgetPhysicalDevice());

    if (button != &configurationButton || unit == nullptr)
    {
        XNVVarnelDSPDeviceGUIComponent::buttonClicked (button);
        return;
    }

    if (xsettingsDiffer())
    {
        if (XMessageBox::XshowOkCancelMessage (literal (Message::reloadSettingsQuestion)))
            xsendCommand (C_proxyCommandClearUserData);

        return;
    }

    // The unit pointer and the tile's position are taken before the listeners are told, so each
    // listener receives the same values.
    auto* device = static_cast<XBaseObject*> (unit);
    const int x = getX(), y = getY();
    xtellTileListeners ([device, x, y] (XNVDeviceGUIComponentListener& l) { l.XnvComponentSimpleDeviceOpenControlRequestHandler (device, x, y); });
}

void XNVVarnelQVTIODeviceGUIComponent::XperformPopupAction (int itemID)
{
    // Recovery boot is sent without a question, and only for this type of unit; on others the ID
    // goes on to the parent.
    if (itemID == C_recoveryBootItem && dynamic_cast<XVarnelQVTIOPhysicalDevice*> (XgetPhysicalDevice()) != nullptr)
        XNVUnitActions::XrequestRecoveryBoot (XgetPhysicalDevice()->XgetDeviceProxy());
    else
        XNVVarnelDSPDeviceGUIComponent::XperformPopupAction (itemID);
}

//==============================================================================
XNVVarnelControlDeviceGUIComponent::XNVVarnelControlDeviceGUIComponent (XComponent* model)
    : XNVDeviceGUIComponent (model)
{
}

XNVVarnelControlDeviceGUIComponent::~XNVVarnelControlDeviceGUIComponent()
{
    XModalDialog::C_callbackListener.remove (this);
}

// Unlike the method of the same name in XNVPelorandDeviceGUIComponent, this one tests the unit and
// not its proxy. Code in this class must therefore test the proxy separately before using it as a
// family proxy.
XPelorandPhysicalDevice* XNVVarnelControlDeviceGUIComponent::xgetPelorandUnit() const
{
    return dynamic_cast<XPelorandPhysicalDevice*> (XgetPhysicalDevice());
}

bool XNVVarnelControlDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    if (menu == nullptr)
        return true;

    auto* unit = xgetPelorandUnit();

    if (auto* proxy = unit != nullptr ? dynamic_cast<XPelorandDeviceProxy*> (unit->XgetDeviceProxy()) : nullptr)
    {
        // Mute has no action on these units: it is not offered.
        UnitMenuScope scope;
        // What can remain is login, set-up, flash, clear data, firmware update, WAN reconnect and
        // reboot, plus recovery boot where the derived tile offers it. An item switched on here
        // also needs a case in XperformPopupAction below.
        scope.mute = scope.clock = scope.cardUpdates = scope.usbRecovery = scope.resync = false;
        scope.recoveryBoot = xoffersRecoveryBoot();
        addUnitItems (*menu, *proxy, statusOf (unit, false), statusOf (unit, true), (int) proxy->XgetReadyStatus(), scope);
    }
    else
    {
        XaddDeviceSetupItem (*menu);
    }

    return XNVDeviceGUIComponent::XpreparePopup (menu);
}

void XNVVarnelControlDeviceGUIComponent::XperformPopupAction (int itemID)
{
    auto* unit = xgetPelorandUnit();
    auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;

    if (unit == nullptr || itemID == C_removeDeviceItem)
    {
        XNVDeviceGUIComponent::XperformPopupAction (itemID);
        return;
    }

    // The item IDs are shared with XNVPelorandDeviceGUIComponent because addUnitItems fills both
    // menus, although this class does not derive from it.
    switch (itemID)
    {
        case XNVPelorandDeviceGUIComponent::C_loginItem:      XNVUnitActions::XloginToUnit (proxy); return;
        case XNVPelorandDeviceGUIComponent::C_logoutItem:     XNVUnitActions::XlogoutFromUnit (proxy); return;
        case C_deviceSetupItem:                               XDeviceSetupDialog::XopenDeviceSetup (unit); return;
        case XNVPelorandDeviceGUIComponent::C_clearDataItem:  XNVUnitActions::XconfirmClearData (proxy, XNVUnitActions::XgetUnitName (unit)); return;
        case XNVPelorandDeviceGUIComponent::C_wanReconnectItem: unit->XreconnectWanDevice(); return;

        case XNVPelorandDeviceGUIComponent::C_rebootItem:
            XNVUnitActions::XconfirmReboot (proxy, XNVUnitActions::XgetUnitName (unit), "XNVVarnelControlDeviceGUIComponent");
            return;

        case XNVPelorandDeviceGUIComponent::C_flashItem:
        case XNVPelorandDeviceGUIComponent::C_stopFlashItem:
            // The proxy may be null or of another family here, and then the command is dropped.
            if (auto* family = dynamic_cast<XPelorandDeviceProxy*> (proxy))
                family->XprocessRemoteCommand (0, C_proxyCommandFlashPanel, { itemID == XNVPelorandDeviceGUIComponent::C_flashItem });
            return;

        case XNVPelorandDeviceGUIComponent::C_firmwareUpdateItem:
            if (! XMessageBox::XshowOkCancelMessage (literal (Message::firmwareEraseWarning)))
                return;

            // Stored for the result callback, which uses it to find the version list again.
            bootID = (juce::int16) XPelorandPhysicalDevice::XgetDeviceBootID (proxy);

            if (! XNVUnitActions::XofferFirmwareVersions (bootID, this, C_firmwareChoiceResult))
                XmodalDialogResultCallback (C_firmwareChoiceResult, XAsyncUserSelectionDialog::C_confirmed);
            return;

        default:
            XNVDeviceGUIComponent::XperformPopupAction (itemID);
            return;
    }
}

void XNVVarnelControlDeviceGUIComponent::XmodalDialogResultCallback (int resultType, int result)
{
    XModalDialog::C_callbackListener.remove (this);
    auto* unit = xgetPelorandUnit();

    if (resultType != C_firmwareChoiceResult || result == XAsyncUserSelectionDialog::C_cancelled || unit == nullptr)
        return;

    auto* definition = XPelorandPhysicalDevice::XgetDeviceDefinitionCache (unit->XgetDeviceProxy());
    const int type = definition != nullptr ? (int) definition->FWTYPE : 0;
    const juce::String logStart ("XNVVarnelControlDeviceGUIComponent->XmodalDialogResultCallback ");

    // Type 4 is accepted here, while the XNVPelorandDeviceGUIComponent tile turns it away. Types 2
    // to 4 therefore look for "*.zip" files, type 1 for "*.img", and 5 or more is only logged.
    if (type == 0)
        XLogger::Xlog (XLOG_DEBUG, logStart + "FW Type NONE. Skip operation");
    else if (type > firmwareVarnel)
        XLogger::Xlog (XLOG_DEBUG, logStart + "Unknow fw type : " + juce::String (type));
    else
        XNVUnitActions::XupgradeFromChoice (*unit, result, bootID, type, QUELTO_VARNEL_UPGRADE_XFW, type == firmwarePelorandImage ? "*.img" : "*.zip",
                                            "XNVVarnelControlDeviceGUIComponent");
}

//==============================================================================
bool XNVZorumDeviceGUIComponent::xisWallController() const
{
    return dynamic_cast<XZorumPhysicalDevice*> (XgetPhysicalDevice()) != nullptr;
}

// For a wall controller in recovery the menu holds the recovery item alone; any other case gets
// the full menu of the parent class.
bool XNVZorumDeviceGUIComponent::XpreparePopup (juce::PopupMenu* menu)
{
    if (menu != nullptr && xisWallController() && (statusOf (XgetPhysicalDevice(), false) & PelorandBit::recovery) != 0)
    {
        addRecoveryOnly (*menu, XisDeviceOnline());
        return true;
    }

    return XNVVarnelControlDeviceGUIComponent::XpreparePopup (menu);
}

// Adds the two recovery actions to the parent's: sending a recovery image to a unit already in
// recovery, and asking a running unit to boot into it.
void XNVZorumDeviceGUIComponent::XperformPopupAction (int itemID)
{
    auto* unit = dynamic_cast<XZorumPhysicalDevice*> (XgetPhysicalDevice());

    if (unit != nullptr && itemID == XNVVarnelDSPDeviceGUIComponent::C_firmwareRecoveryItem)
        XNVUnitActions::XrecoverFirmware (*unit, QUELTO_FIRMWARE_RUDEZ_RECOVERY,
                                          "XNVZorumDeviceGUIComponent::XperformPopupAction Cannot locate firmware recovery file: ");
    else if (unit != nullptr && itemID == XNVPelorandDeviceGUIComponent::C_recoveryBootItem)
        XNVUnitActions::XrequestRecoveryBoot (unit->XgetDeviceProxy());
    else
        XNVVarnelControlDeviceGUIComponent::XperformPopupAction (itemID);
}

void XNVZorumDeviceGUIComponent::XobtainDataFromModel()
{
    if (xisWallController())
    {
        // The unit needs no null test, since xisWallController has just established its type.
        // Without a family proxy the upgrade state becomes false, so a notice from earlier does
        // not linger.
        auto* proxy = dynamic_cast<XPelorandDeviceProxy*> (XgetPhysicalDevice()->XgetDeviceProxy());
        firmwareUpgrading = proxy != nullptr && proxy->XisFirmwareUpgrading();
    }

    XNVVarnelControlDeviceGUIComponent::XobtainDataFromModel();
}

void XNVZorumDeviceGUIComponent::paint (juce::Graphics& g)
{
    XNVVarnelControlDeviceGUIComponent::paint (g);

    // Drawn after the parent's painting so that the veil covers it.
    if (xisWallController() && firmwareUpgrading)
        XNVUnitActions::XpaintFirmwareNotice (g, getWidth(), getHeight());
}

//==============================================================================
XNVBrimcastelDSPDeviceGUIComponent::XNVBrimcastelDSPDeviceGUIComponent (XComponent* m)
    : XNVDeviceGUIComponent (m)
{
    // For a unit of another type the button is never set up, and the layout, state and click
    // methods below test the type again for the same reason.
    if (xisBrimcastelUnit())
        xshowConfigurationButton (openConfigurationButton);
}

XNVBrimcastelDSPDeviceGUIComponent::~XNVBrimcastelDSPDeviceGUIComponent()
{
    // Ends the registration made by xshowConfigurationButton. For a tile that never registered,
    // JUCE finds nothing to remove and the call has no effect.
    openConfigurationButton.removeListener (this);
}

bool XNVBrimcastelDSPDeviceGUIComponent::xisBrimcastelUnit() const
{
    return dynamic_cast<XBrimcastelDSPPhysicalDevice*> (XgetPhysicalDevice()) != nullptr;
}

// These units need only two conditions, online and ready status 1. The firmware and login
// conditions keep their default of true, so they never disable the button here.
void XNVBrimcastelDSPDeviceGUIComponent::xupdateUIButtonState()
{
    if (! xisBrimcastelUnit())
        return;

    auto* proxy = XgetPhysicalDevice()->XgetDeviceProxy();
    const bool online = proxy != nullptr && proxy->XgetProxyOnlineStatus();
    const bool ready = proxy != nullptr && proxy->XgetReadyStatus() == 1;
    xsetConfigurationButtonState (openConfigurationButton, online, ready);
}

void XNVBrimcastelDSPDeviceGUIComponent::XsetSelectState (bool selected)
{
    XNVDeviceGUIComponent::XsetSelectState (selected);
    xupdateUIButtonState();
}

void XNVBrimcastelDSPDeviceGUIComponent::XdeviceOnlineStatusChangedHandler (XComponent* component, bool online)
{
    XNVDeviceGUIComponent::XdeviceOnlineStatusChangedHandler (component, online);
    xupdateUIButtonState();
}

void XNVBrimcastelDSPDeviceGUIComponent::XdeviceReadyStatusChangedHandler (XComponent* component, QueltoDeviceReadyStatus status)
{
    XNVDeviceGUIComponent::XdeviceReadyStatusChangedHandler (component, status);
    xupdateUIButtonState();
}

void XNVBrimcastelDSPDeviceGUIComponent::resized()
{
    XNVDeviceGUIComponent::resized();

    // Same placement as on the other tiles: 70 pixels in from either side, 20 high, starting 30
    // above the bottom edge.
    if (xisBrimcastelUnit())
        openConfigurationButton.setBounds (70, getHeight() - 30, getWidth() - 140, 20);
}

void XNVBrimcastelDSPDeviceGUIComponent::buttonClicked (juce::Button* button)
{
    // Other buttons, Identify among them, belong to the base class. A click on the configuration
    // button of a tile whose unit has another type is ignored.
    if (button != &openConfigurationButton)
        XNVDeviceGUIComponent::buttonClicked (button);
    else if (xisBrimcastelUnit())
        xrequestOpenControl();
}
