/*
 * Stacks rows for a unit's name, identity, password, backup, diagnostic report, log and reboot,
 * showing those that its type, definition and login state allow. XactivateScreen decides this and
 * has xplaceRow store the row tops that resized and paint later read. Button clicks start the
 * actions, and the editing flag keeps incoming name reports from overwriting a name being typed.
 * Message boxes can outlast the unit, so the proxy is fetched again after them instead of being
 * kept. The log takes two clicks, with a timer polling in between until the unit has the file.
 */
#include "dialogs/setup/XDeviceSetupGeneralScreen.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "ids/XDeviceID.h"
#include "net/protocols/XVarnelMessage.h"
#include "net/protocols/XVarnelService.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"
#include "services/XSystemSetting.h"
#include "services/XTooltips.h"
#include "services/XUtility.h"

namespace GeneralTab
{
    // Label rows.
    constexpr int nameTitle = 131, identityTitle = 196, securityTitle = 217, backupTitle = 820, diagnosticTitle = 821,
                  logTitle = 994, resetTitle = 198, nameCaption = 188, serialCaption = 957, macCaption = 21, modelCaption = 23,
                  versionCaption = 192, modify = 220, apply = 225, cancel = 80, clearPassword = 222, changePassword = 223,
                  addPassword = 224, backup = 822, diagnostic = 786, requestLog = 991, logInProgress = 992, downloadLog = 993,
                  reboot = 218, saveReportTitle = 787, saveBackupTitle = 823;

    // Message rows.
    constexpr int withPassword = 39, noPassword = 38, proceed = 36, nameSet = 49, nameFailed = 50, enterPassword = 40, invalidPassword = 47, sureToClear = 48,
                  passwordCleared = 45, passwordFailed = 44, enterNewPassword = 41, confirmPassword = 42, passwordMismatch = 46,
                  passwordSet = 43, willReboot = 31, rebootKeepsData = 477, diagnosticQuestion = 354;

    // Tooltip rows.
    constexpr int backupTip = 186, diagnosticTip = 178, requestLogTip = 234, logInProgressTip = 235, logReadyTip = 236;

    const juce::String& label (int row) { return XLabelText::XgetLabel (row); }
    const juce::String& message (int row) { return XLiteral::XgetLiteral (row); }
}

XDeviceSetupGeneralScreen::XDeviceSetupGeneralScreen()
{
    nameField.setFont (XLookAndFeel::C_fontSizeLarge);
    nameField.setMultiLine (false);

    modifyButton.setButtonText (GeneralTab::label (GeneralTab::modify));
    cancelButton.setButtonText (GeneralTab::label (GeneralTab::cancel));
    clearPasswordButton.setButtonText (GeneralTab::label (GeneralTab::clearPassword));
    changePasswordButton.setButtonText (GeneralTab::label (GeneralTab::changePassword));
    backupButton.setButtonText (GeneralTab::label (GeneralTab::backup));
    backupButton.setTooltip (XTooltips::XgetTooltip (GeneralTab::backupTip));
    diagnosticButton.setButtonText (GeneralTab::label (GeneralTab::diagnostic));
    diagnosticButton.setTooltip (XTooltips::XgetTooltip (GeneralTab::diagnosticTip));
    logButton.setButtonText (GeneralTab::label (GeneralTab::requestLog));
    logButton.setTooltip (XTooltips::XgetTooltip (GeneralTab::requestLogTip));
    rebootButton.setButtonText (GeneralTab::label (GeneralTab::reboot));

    // The buttons share one listener; buttonClicked tells them apart by address.
    for (auto* b : { &modifyButton, &cancelButton, &clearPasswordButton, &changePasswordButton, &backupButton, &diagnosticButton,
                     &logButton, &rebootButton })
        b->addListener (this);

    setSize (576, 400);
}

XDeviceSetupGeneralScreen::~XDeviceSetupGeneralScreen()
{
    // The name field has a listener just during an edit. Removing one that isn't registered does
    // nothing, so no check of the editing flag is needed.
    stopTimer();
    nameField.removeListener (this);
}

//==============================================================================
XPelorandDeviceProxy* XDeviceSetupGeneralScreen::xfamilyProxy() const
{
    // Both the unit and its proxy must belong to the family. Null therefore covers an unbound tab,
    // a unit of another kind and a proxy of another kind, and callers need this one test.
    if (dynamic_cast<XPelorandPhysicalDevice*> (physicalDevice) == nullptr)
        return nullptr;

    return dynamic_cast<XPelorandDeviceProxy*> (xboundProxy());
}

bool XDeviceSetupGeneralScreen::xisPasswordValid() const
{
    // Without a family proxy the password counts as not valid, which hides the backup and reboot
    // rows and disables Modify.
    auto* proxy = xfamilyProxy();
    return proxy != nullptr && proxy->XisDevicePasswordValid();
}

juce::String XDeviceSetupGeneralScreen::xdeviceName() const
{
    return XPhysicalDevice::XreadIdentity<XDeviceID> (xboundProxy(), juce::String(), [] (const XDeviceID& r) { return r.deviceName; });
}

//==============================================================================
void XDeviceSetupGeneralScreen::XactivateScreen (XPhysicalDevice* unit)
{
    // An edit left open for the previous unit is dropped before the new one is bound. The text
    // isn't restored here, because the field is filled with the new unit's name further down.
    if (editing)
        xleaveNameEdit();

    XDeviceSetupScreen::XactivateScreen (unit);

    auto* family = xfamilyProxy();
    auto* definition = family != nullptr ? family->XgetDeviceDefinitionCache() : nullptr;
    auto* dspProxy = dynamic_cast<XVarnelDSPDeviceProxy*> (xboundProxy());
    const bool isDSPUnit = dynamic_cast<XVarnelDSPPhysicalDevice*> (unit) != nullptr;
    const bool passwordValid = xisPasswordValid();
    const bool online = xisBoundDeviceOnline();

    // Security follows the definition alone, so it stays reachable without a valid password.
    // Backup and reboot also need the password, and backup and the diagnostic report need a DSP
    // unit whose proxy offers them.
    const bool showSecurity = definition != nullptr && definition->SET_PASS;
    const bool showBackup = isDSPUnit && dspProxy != nullptr && dspProxy->XisProjectBackupAvailable() && passwordValid;
    const bool showDiagnostic = isDSPUnit && dspProxy != nullptr && dspProxy->XisReportAvailable();
    const bool showLog = isDSPUnit || dynamic_cast<XQVTDorvePhysicalDevice*> (unit) != nullptr;
    const bool showReset = definition != nullptr && definition->REMOTE_RST && passwordValid;

    // The top of the next row. xplaceRow takes it by reference and moves it down by the row's
    // height when the row is shown.
    int y = 10;

    // Name.
    nameField.setText (xdeviceName(), juce::dontSendNotification);
    nameField.setEnabled (false);
    nameField.setColour (juce::TextEditor::backgroundColourId, XGUIConstant::C_fieldDisabledColour);
    modifyButton.setButtonText (GeneralTab::label (GeneralTab::modify));
    modifyButton.setEnabled (online && family != nullptr && passwordValid);
    // A height of 65 is the 55 of the drawn box plus a gap of 10.
    xplaceRow (nameRow, true, y, 65, { &nameField, &modifyButton });
    removeChildComponent (&cancelButton);

    // Identity.
    serialShown = unit != nullptr && unit->XgetDeviceSerialNumber().isNotEmpty();
    // The serial number adds one line of 25. The row takes 10 more than the box, so it fills 140
    // with a serial number and 115 without.
    identityHeight = serialShown ? 130 : 105;
    xplaceRow (identityRow, true, y, identityHeight + 10, {});

    // Security.
    hasPassword = family != nullptr && family->XisDeviceHasPassword();
    // The same button adds a first password or changes an existing one; just its text and the
    // check in xcheckCurrentPassword differ.
    changePasswordButton.setButtonText (GeneralTab::label (hasPassword ? GeneralTab::changePassword : GeneralTab::addPassword));
    changePasswordButton.setEnabled (online);
    clearPasswordButton.setEnabled (online && hasPassword);
    xplaceRow (securityRow, showSecurity, y, 65, { &clearPasswordButton, &changePasswordButton });

    // Backup and diagnostic report.
    backupButton.setEnabled (online);
    xplaceRow (backupRow, showBackup, y, 65, { &backupButton });
    diagnosticButton.setEnabled (online);
    xplaceRow (diagnosticRow, showDiagnostic, y, 65, { &diagnosticButton });

    // Log archive: every activation starts without a request.
    xresetLogButton();
    // Must follow xresetLogButton, which leaves the button enabled whether or not the unit is
    // online.
    logButton.setEnabled (online);
    xplaceRow (logRow, showLog, y, 65, { &logButton });

    // Reboot.
    rebootButton.setEnabled (online);
    xplaceRow (resetRow, showReset, y, 65, { &rebootButton });

    // After the last row y is the full height. With a serial number and all seven rows it is 10 +
    // 65 + 140 + 5 * 65 = 540; with just name and identity and no serial number it is 10 + 65 +
    // 115 = 190.
    setBounds (0, 0, getWidth(), y);
    // setBounds doesn't call resized when the size is unchanged, yet another unit may show
    // different rows at the same total height.
    resized();
    repaint();
}

void XDeviceSetupGeneralScreen::XdeActivateScreen()
{
    // Done before the base call, because cancelling reads the unit's name back into the field.
    if (editing)
        xcancelNameChange();

    // Stops the polling as well, so a request doesn't carry over to the next activation.
    xresetLogButton();
    XDeviceSetupScreen::XdeActivateScreen();
}

// Stores whether a row is shown and where, and adds or removes its controls. A hidden row gets top
// 0 and takes no space, so the rows after it move up. Rows must be placed from top to bottom,
// since each call starts where the last one ended.
void XDeviceSetupGeneralScreen::xplaceRow (Row row, bool shown, int& y, int height, std::initializer_list<juce::Component*> controls)
{
    rowShown[(size_t) row] = shown;
    rowTop[(size_t) row] = shown ? y : 0;

    if (shown)
        y += height;

    for (auto* c : controls)
    {
        if (shown)
        {
            addAndMakeVisible (c);
            continue;
        }

        // The caller sets the enabled state before placing the row, so this comes last and a
        // hidden control ends up disabled whatever was set.
        c->setEnabled (false);
        removeChildComponent (c);
    }
}

void XDeviceSetupGeneralScreen::XdeviceNameChangedHandler (XComponent* unit, const juce::String&)
{
    // The cast to the base makes both sides the same pointer type, so the addresses compare
    // correctly. Reports from other units are ignored.
    if (unit == static_cast<XComponent*> (physicalDevice) && ! editing)
        nameField.setText (xdeviceName(), juce::dontSendNotification);
}

void XDeviceSetupGeneralScreen::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // New identity data: the name (unless being edited) and the identity values.
    if (physicalDevice != nullptr && ! editing)
        nameField.setText (xdeviceName(), juce::dontSendNotification);

    // paint reads the identity values from the unit at drawing time, so a repaint is enough to
    // refresh them.
    repaint();
}

//==============================================================================
void XDeviceSetupGeneralScreen::resized()
{
    const int w = getWidth();
    const int name = rowTop[nameRow], security = rowTop[securityRow];

    // The field ends 5 before the Modify button: at a width of 576 it runs from 195 to 401, Modify
    // from 406 to 456 and Cancel from 456 to 506. Controls of hidden rows are placed too, at top
    // 0, but they aren't children then and don't appear.
    nameField.setBounds (195, name + 20, w - 370, 20);
    modifyButton.setBounds (w - 170, name + 20, 50, 25);
    cancelButton.setBounds (w - 120, name + 20, 50, 25);
    clearPasswordButton.setBounds (w - 250, security + 20, 90, 25);
    changePasswordButton.setBounds (w - 160, security + 20, 90, 25);
    backupButton.setBounds ((w - 200) / 2, rowTop[backupRow] + 20, 200, 25);
    diagnosticButton.setBounds ((w - 200) / 2, rowTop[diagnosticRow] + 20, 200, 25);
    logButton.setBounds ((w - 200) / 2, rowTop[logRow] + 20, 200, 25);
    rebootButton.setBounds ((w - 150) / 2, rowTop[resetRow] + 20, 150, 25);
}

void XDeviceSetupGeneralScreen::paint (juce::Graphics& g)
{
    const int w = getWidth();
    XfillBackground (g, getLocalBounds());

    // Indexed by row number, so the titles must keep the order of the Row values.
    static constexpr int titles[rowCount] = { GeneralTab::nameTitle,       GeneralTab::identityTitle, GeneralTab::securityTitle,
                                              GeneralTab::backupTitle,     GeneralTab::diagnosticTitle, GeneralTab::logTitle,
                                              GeneralTab::resetTitle };

    for (int row = 0; row < rowCount; ++row)
        if (rowShown[(size_t) row])
            XdrawGroupBox (g, w, rowTop[(size_t) row], row == identityRow ? identityHeight : 55, GeneralTab::label (titles[row]));

    const int name = rowTop[nameRow], identity = rowTop[identityRow];
    XdrawCaption (g, GeneralTab::label (GeneralTab::nameCaption), 75, name + 20);

    // The top of the MAC address line, moved down by 25 when a serial number comes first. With the
    // identity row at 75, the serial number is at 95 and the MAC address, model and version at
    // 120, 145 and 170; without it they start at 95.
    const int first = serialShown ? identity + 45 : identity + 20;

    if (serialShown)
        XdrawCaption (g, GeneralTab::label (GeneralTab::serialCaption), 75, identity + 20);

    XdrawCaption (g, GeneralTab::label (GeneralTab::macCaption), 75, first);
    XdrawCaption (g, GeneralTab::label (GeneralTab::modelCaption), 75, first + 25);
    XdrawCaption (g, GeneralTab::label (GeneralTab::versionCaption), 75, first + 50);

    // With no unit bound the captions are still drawn, but there are no values to put beside them.
    if (physicalDevice == nullptr)
        return;

    auto* proxy = xboundProxy();
    const auto mac = proxy != nullptr ? proxy->XgetDeviceMacAddress() : std::nullopt;

    if (serialShown)
        XdrawCaption (g, physicalDevice->XgetDeviceSerialNumber(), 195, identity + 20, w - 265);

    // The optional address is a local copy, so the pointer into it stays valid during the call;
    // with no address, null is passed instead.
    XdrawCaption (g, XUtility::XconvertMacAddressToString (mac ? mac->data() : nullptr), 195, first, w - 265);
    XdrawCaption (g, proxy != nullptr ? proxy->XgetDeviceModelDescription() : juce::String(), 195, first + 25, w - 265);
    XdrawCaption (g, physicalDevice->XgetDeviceFullVersionString(), 195, first + 50, w - 265);

    // The text starts at 75 and is w - 325 wide, so it ends at w - 250, where the Clear Password
    // button begins.
    if (rowShown[securityRow])
        XdrawCaption (g, GeneralTab::message (hasPassword ? GeneralTab::withPassword : GeneralTab::noPassword), 75, rowTop[securityRow] + 20, w - 325);
}

//==============================================================================
void XDeviceSetupGeneralScreen::buttonClicked (juce::Button* button)
{
    if (button == &modifyButton)
    {
        // The button reads Modify or Apply depending on the editing flag. A name that wasn't
        // applied falls through to xcancelNameChange, which brings the unit's own name back.
        if (! editing)
            xstartNameEdit();
        else if (! xapplyNameChange())
            xcancelNameChange();
    }
    else if (button == &cancelButton)
        xcancelNameChange();
    else if (button == &clearPasswordButton)
        xclearPassword();
    else if (button == &changePasswordButton)
        xchangePassword();
    else if (button == &rebootButton)
        xrebootDevice();
    else if (button == &diagnosticButton)
        xdownloadDiagnosticReport();
    else if (button == &backupButton)
        xdownloadProjectBackup();
    else if (button == &logButton)
    {
        // The first click asks the unit to prepare the log and later ones download it;
        // xresetLogButton turns the button back into a request.
        if (logRequested)
            xdownloadLogFiles();
        else
            xrequestLogFiles();
    }
}

void XDeviceSetupGeneralScreen::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Return does the same as Apply, including the return to the old name on failure.
    if (! xapplyNameChange())
        xcancelNameChange();
}

void XDeviceSetupGeneralScreen::textEditorEscapeKeyPressed (juce::TextEditor&)
{
    xcancelNameChange();
}

//==============================================================================
void XDeviceSetupGeneralScreen::xstartNameEdit()
{
    // From here on, name reports and change messages leave the field alone.
    editing = true;
    modifyButton.setButtonText (GeneralTab::label (GeneralTab::apply));
    nameField.setEnabled (true);
    nameField.setColour (juce::TextEditor::backgroundColourId, XGUIConstant::C_fieldEnabledColour);
    nameField.addListener (this);
    addAndMakeVisible (cancelButton);

    // JUCE expects a component to be on screen before it takes the keyboard focus.
    if (isShowing())
        nameField.grabKeyboardFocus();
}

// Puts the controls back into their resting state but leaves the text alone, because the callers
// differ: some restore the unit's name and one keeps the new name. Running it twice does no harm.
void XDeviceSetupGeneralScreen::xleaveNameEdit()
{
    editing = false;
    nameField.removeListener (this);
    nameField.setEnabled (false);
    nameField.setColour (juce::TextEditor::backgroundColourId, XGUIConstant::C_fieldDisabledColour);
    modifyButton.setButtonText (GeneralTab::label (GeneralTab::modify));
    removeChildComponent (&cancelButton);
}

void XDeviceSetupGeneralScreen::xcancelNameChange()
{
    xleaveNameEdit();

    // A unit destroyed while the tab was active is not read any more: the field keeps its text.
    if (physicalDevice != nullptr)
        nameField.setText (xdeviceName(), juce::dontSendNotification);
}

bool XDeviceSetupGeneralScreen::xapplyNameChange()
{
    // The listener goes before the first message box, so Return or Escape in the field can't start
    // a second apply or a cancel while this one is running.
    editing = false;
    nameField.removeListener (this);

    auto* family = xfamilyProxy();

    // Button text and field colour are still those of an edit here. Returning false makes the
    // callers run xcancelNameChange, which resets them.
    if (family == nullptr)
        return false;

    // Copied before the confirmation: with editing already false, a name report could replace the
    // field's text while the box is open.
    const auto newName = nameField.getText();

    if (! XconfirmNewDeviceName (xdeviceName(), nameField, family->XgetNameByteLimit()))
    {
        xleaveNameEdit();
        return false;
    }

    // The box may have outlasted the unit.
    family = xfamilyProxy();

    // The unit may have gone during the confirmation, in which case this counts as a failed change
    // and is reported like one.
    if (family != nullptr && family->XprocessRemoteCommand (0, C_proxyCommandSetName, { juce::var (newName) }))
    {
        XMessageBox::XshowInfoMessage (GeneralTab::message (GeneralTab::nameSet));
        xleaveNameEdit();
        // Shows the accepted name at once, without depending on the unit's record having been
        // updated yet.
        nameField.setText (newName, juce::dontSendNotification);
        return true;
    }

    XMessageBox::XshowInfoMessage (GeneralTab::message (GeneralTab::nameFailed));
    xleaveNameEdit();

    if (physicalDevice != nullptr)
        nameField.setText (xdeviceName(), juce::dontSendNotification);

    return false;
}

//==============================================================================
bool XDeviceSetupGeneralScreen::xcheckCurrentPassword()
{
    // A unit without a password passes with no question, which is what lets the same path add a
    // first one.
    if (! hasPassword)
        return true;

    juce::String entered;

    if (! XMessageBox::XgetUserStringInput (GeneralTab::label (GeneralTab::changePassword), GeneralTab::message (GeneralTab::enterPassword), entered, true))
        return false;

    // The entry is put into upper case before comparing, in line with xchangePassword, which sends
    // new passwords in upper case. Letter case in the typed text therefore makes no difference.
    if (entered.toUpperCase() != XPelorandPhysicalDevice::XgetDevicePassword (xboundProxy()))
    {
        XMessageBox::XshowWarningMessage (GeneralTab::message (GeneralTab::invalidPassword));
        return false;
    }

    return true;
}

void XDeviceSetupGeneralScreen::xclearPassword()
{
    // The current password is asked for before the confirmation; failing or cancelling either step
    // leaves the unit unchanged.
    if (xfamilyProxy() == nullptr || ! xcheckCurrentPassword())
        return;

    if (! XMessageBox::XshowYesNoMessage (GeneralTab::message (GeneralTab::sureToClear)))
        return;

    xsendPassword ({}, GeneralTab::passwordCleared);
}

void XDeviceSetupGeneralScreen::xchangePassword()
{
    if (xfamilyProxy() == nullptr || ! xcheckCurrentPassword())
        return;

    juce::String first, second;

    // The second box opens only if the first was confirmed, and cancelling either one ends the
    // change without a message.
    if (! XMessageBox::XgetUserStringInput (GeneralTab::label (GeneralTab::changePassword), GeneralTab::message (GeneralTab::enterNewPassword), first, true)
        || ! XMessageBox::XgetUserStringInput (GeneralTab::label (GeneralTab::changePassword), GeneralTab::message (GeneralTab::confirmPassword), second, true))
        return;

    // Both entries are compared in upper case, so "Gate7" and "GATE7" match and GATE7 is what gets
    // sent.
    const auto password = first.toUpperCase();

    if (password != second.toUpperCase())
    {
        XMessageBox::XshowInfoMessage (GeneralTab::message (GeneralTab::passwordMismatch));
        return;
    }

    // An empty password is no password: clearing has its own button.
    if (password.isEmpty())
    {
        XMessageBox::XshowWarningMessage (GeneralTab::message (GeneralTab::invalidPassword));
        return;
    }

    // A unit with a fixed field would keep only its start, which the user never typed.
    if (const auto limit = xfamilyProxy()->XgetPasswordByteLimit(); limit.has_value() && (int) password.getNumBytesAsUTF8() > *limit)
    {
        // The limit counts UTF-8 bytes, not characters: with a limit of 8, seven plain letters and
        // one É take 9 bytes and are refused. A unit that gives no limit skips this check.
        XMessageBox::XshowWarningMessage (XLiteral::XformatLiteral (XMessageRow::passwordTooManyBytes, { juce::String (*limit) }));
        return;
    }

    xsendPassword (password, GeneralTab::passwordSet);
}

void XDeviceSetupGeneralScreen::xsendPassword (const juce::String& password, int doneRow)
{
    // The unit's answer decides what is said; the local login follows only a password the unit took.
    XProxyHold<XDeviceProxy> unitProxy (xboundProxy());
    // The answer may arrive after this method has returned, so the callback keeps its own copies
    // of the password and the proxy hold. The screen is held through a SafePointer, which turns
    // null if the tab is deleted in the meantime.
    const auto answered = [unitProxy, password, doneRow, screen = juce::Component::SafePointer<XDeviceSetupGeneralScreen> (this)] (bool taken)
    {
        // The login is tried only after the unit took the password, and the success message needs
        // both to work.
        const bool opened = taken && XPelorandPhysicalDevice::XloginToDevice (unitProxy.get(), password, true);
        XMessageBox::XshowInfoMessage (GeneralTab::message (opened ? doneRow : GeneralTab::passwordFailed));

        // The message above doesn't need the tab, so it appears even when the screen has gone;
        // just the repaint depends on it.
        if (screen != nullptr)
            screen->repaint();
    };

    // A false result is reported here at once instead of through the callback.
    if (! XPelorandPhysicalDevice::XsetDevicePassword (unitProxy.get(), password, answered))
        XMessageBox::XshowInfoMessage (GeneralTab::message (GeneralTab::passwordFailed));
}

//==============================================================================
void XDeviceSetupGeneralScreen::xrebootDevice()
{
    if (xfamilyProxy() == nullptr)
        return;

    // The question is put together from a warning, the unit's name, a second text and the request
    // to proceed. The proxy is read after the answer, not before.
    if (XMessageBox::XshowOkCancelMessage (GeneralTab::message (GeneralTab::willReboot) + xdeviceName() + GeneralTab::message (GeneralTab::rebootKeepsData) + GeneralTab::message (GeneralTab::proceed)))
        XPelorandPhysicalDevice::XremoteResetDevice (xboundProxy());
}

bool XDeviceSetupGeneralScreen::xchooseFileToSave (int titleRow, const juce::String& pattern, juce::File& chosen)
{
    // A reference to the shared setting, so the folder chosen here is where the next file box that
    // uses the setting opens.
    auto& folder = XSystemSetting::C_Singleton.browseFolder;

    if (! XMessageBox::XbrowseForFileToSave (GeneralTab::label (titleRow), folder, pattern, true, chosen))
        return false;

    // Reached only after a file was chosen, so cancelling keeps the remembered folder. The file
    // passed back is meant to be used just when the result is true.
    folder = chosen.getParentDirectory();
    return true;
}

void XDeviceSetupGeneralScreen::xdownloadDiagnosticReport()
{
    if (dynamic_cast<XVarnelDSPPhysicalDevice*> (physicalDevice) == nullptr
        || ! XMessageBox::XshowOkCancelMessage (GeneralTab::message (GeneralTab::diagnosticQuestion)))
        return;

    juce::File file;

    if (! xchooseFileToSave (GeneralTab::saveReportTitle, "*", file))
        return;

    // Fetched after both boxes are closed. If the unit has gone by then the cast gives null and
    // nothing is sent.
    if (auto* dsp = dynamic_cast<XVarnelDSPDeviceProxy*> (xboundProxy()))
        dsp->XprocessRemoteCommand (0, C_proxyCommandReadDiagnostic, { juce::var (file.getFullPathName()) });
}

void XDeviceSetupGeneralScreen::xdownloadProjectBackup()
{
    juce::File file;

    // The unit's type is tested first, so no file box opens for a unit that isn't a DSP unit.
    if (dynamic_cast<XVarnelDSPPhysicalDevice*> (physicalDevice) == nullptr || ! xchooseFileToSave (GeneralTab::saveBackupTitle, "*.pjxml", file))
        return;

    // Tested again because the unit can disappear while the file box is open.
    if (physicalDevice != nullptr)
        XVarnelDSPPhysicalDevice::XreadProjectBackupFile (xboundProxy(), file.getFullPathName());
}

//==============================================================================
namespace
{
    /** A copy of the unit's Varnel record to address the unit with (the proxy's threads replace
        the record's fields); null without a Varnel proxy and record. */
    std::unique_ptr<XVarnelDeviceID> varnelRecordOf (XDeviceProxy* proxy)
    {
        auto* varnel = dynamic_cast<XVarnelDeviceProxy*> (proxy);
        // The caller owns the returned copy, which must live until the service call that uses it
        // has returned.
        return varnel != nullptr ? varnel->xgetVarnelSnapshot() : nullptr;
    }
}

void XDeviceSetupGeneralScreen::xrequestLogFiles()
{
    if (dynamic_cast<XVarnelPhysicalDevice*> (physicalDevice) == nullptr)
        return;

    // Marks the request as made, so that a later click on the same button downloads the file.
    logRequested = true;
    auto record = varnelRecordOf (xboundProxy());
    auto* service = XVarnelService::XgetInstance();

    if (record != nullptr && service != nullptr)
        service->XsendTCPCommand (record.get(), VARNEL_COMMAND_SET, "/CPU/Log/Prepare", "1");

    // Polls once a second. The button keeps its request text until the first tick, because nothing
    // here changes it.
    startTimer (1000);
}

void XDeviceSetupGeneralScreen::timerCallback()
{
    if (! isShowing())
        stopTimer();

    // Copied anew on each tick, so the unit is addressed with its current data; a unit that has
    // gone gives null and counts as not ready.
    auto record = varnelRecordOf (xboundProxy());
    auto* service = XVarnelService::XgetInstance();
    juce::uint32 size = 0;
    juce::String information;
    // Ready means the unit answered for the file and gave a size other than zero. A failed read
    // and an empty file both count as still in progress.
    const bool ready = record != nullptr && service != nullptr
                       && service->XreadDeviceFileInfo (record.get(), XVarnelDeviceProxy::C_diagnosticZipFileName, size, information)
                       && size != 0;

    // The timer isn't stopped when the file is ready, so a later tick can set the button back to
    // "in progress" if the file can no longer be read.
    logButton.setButtonText (GeneralTab::label (ready ? GeneralTab::downloadLog : GeneralTab::logInProgress));
    logButton.setTooltip (XTooltips::XgetTooltip (ready ? GeneralTab::logReadyTip : GeneralTab::logInProgressTip));
    logButton.setEnabled (ready);
}

void XDeviceSetupGeneralScreen::xdownloadLogFiles()
{
    juce::File file;

    // As with the backup, the type is tested before the file box opens and the unit again after it
    // closes.
    if (dynamic_cast<XVarnelPhysicalDevice*> (physicalDevice) == nullptr || ! xchooseFileToSave (GeneralTab::saveReportTitle, "*.gz", file))
        return;

    logButton.setTooltip ({});

    if (physicalDevice != nullptr)
        XVarnelPhysicalDevice::XreadDiagnosticZipFile (xboundProxy(), file.getFullPathName());
}

// Returns the button to its first state: no request pending, no polling, and the next click asks
// the unit for a new log. It enables the button without looking at the connection, so
// XactivateScreen sets that afterwards.
void XDeviceSetupGeneralScreen::xresetLogButton()
{
    logRequested = false;
    stopTimer();
    logButton.setButtonText (GeneralTab::label (GeneralTab::requestLog));
    logButton.setTooltip (XTooltips::XgetTooltip (GeneralTab::requestLogTip));
    logButton.setEnabled (true);
}
