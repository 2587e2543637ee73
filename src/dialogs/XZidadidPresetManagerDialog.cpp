/*
 * Lets the user rename, copy, delete and inspect a project's presets in a fixed list of rows,
 * where the row index is the preset number counted from 0. A row is in use when the preset
 * container has a record for that number. Changes go straight into the records and the DSP
 * devices, so closing the dialog has nothing left to apply. Copying takes two stages: xstartCopy
 * opens the new-preset dialog, and its result returns through XmodalDialogResultCallback to
 * xfinishCopy. XsetupDialog binds the project and the presets and has to run before the rows mean
 * anything.
 */
#include "dialogs/XZidadidPresetManagerDialog.h"

#include "dialogs/XZidadidNewPresetDialog.h"
#include "dialogs/XZidadidPresetDetailDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/devices/XPelZidadidDevice.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectPresets.h"
#include "ids/images/XDSPPelorandPreset.h"
#include "ids/images/XDSPQueltoPreset.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XMessageRows.h"
#include "services/XNameByteLimit.h"

namespace PresetManagerText
{
    constexpr XLabelTextID doneRow = 219, presetNameRow = 304, muteDuringApplyRow = 305, copyToRow = 306, copyPresetRow = 308, copyingFromRow = 310,
                           deleteRow = 89, detailsRow = 552, presetDetailsRow = 553;
    constexpr int invalidNumberLiteral = 86, emptyNameLiteral = 87, duplicateNameLiteral = 88, deleteQuestionLiteral = 91,
                  deleteFailedLiteral = 92, copyFailedLiteral = 93, above70Literal = 262;
    // Row i starts at 35 + 25 * i, so row 0 is at 35 and row 7 at 210. The red frame in paint uses
    // fixed numbers that depend on these two.
    constexpr int rowTop = 35, rowPitch = 25;

    /** "(n) - name" as the questions show a preset. */
    juce::String presetTitle (int row, const juce::String& name)
    {
        return "(" + juce::String (row + 1) + ") - " + name;
    }
}

XZidadidPresetManagerDialog* XZidadidPresetManagerDialog::C_Singleton = nullptr;
XZidadidPresetManagerScreen* XZidadidPresetManagerDialog::C_managerScreen = nullptr;
XScrollWindow* XZidadidPresetManagerDialog::C_managerScroll = nullptr;

//==============================================================================
XZidadidPresetManagerScreen::XZidadidPresetManagerScreen()
{
    for (auto [label, row] : { std::pair { &nameHeader, PresetManagerText::presetNameRow }, std::pair { &muteHeader, PresetManagerText::muteDuringApplyRow } })
    {
        label->setText (XLabelText::XgetLabel (row), juce::dontSendNotification);
        label->setFont (XLookAndFeel::C_fontSizeLarge);
        label->setColour (juce::Label::textColourId, juce::Colours::darkgrey);
        addAndMakeVisible (label);
    }

    nameHeader.setBounds (125, 10, 300, 20);
    muteHeader.setBounds (430, 10, 80, 20);

    // The label, field, toggle and button arrays run in parallel: index i in each of them belongs
    // to preset number i. Later methods rely on this to get from a widget to its preset.
    for (int i = 0; i < C_rowCount; ++i)
    {
        const int y = PresetManagerText::rowTop + PresetManagerText::rowPitch * i;

        auto* number = numberLabels.add (new juce::Label ({}, XLiteral::XformatLiteral (XMessageRow::presetNumberCaption, { juce::String (i + 1) })));
        number->setFont (XLookAndFeel::C_fontSizeLarge);
        number->setBounds (50, y, 70, 20);
        addAndMakeVisible (number);

        auto* name = nameFields.add (new XTextEditor());
        name->setFont (XLookAndFeel::C_fontSizeLarge);
        name->setColour (juce::TextEditor::textColourId, juce::Colours::black);
        name->addListener (this);
        name->setBounds (125, y, 300, 20);
        addAndMakeVisible (name);

        auto* mute = muteToggles.add (new juce::ToggleButton());
        mute->setBounds (460, y, 30, 20);
        mute->addListener (this);
        addAndMakeVisible (mute);

        // The list owns the button. It is added hidden, because xsetRowState decides when it
        // shows; the returned pointer serves only to colour the Delete button.
        auto addButton = [this, y] (juce::OwnedArray<juce::TextButton>& list, XLabelTextID row, int x)
        {
            auto* button = list.add (new juce::TextButton (XLabelText::XgetLabel (row)));
            button->setBounds (x, y, 40, 17);
            button->addListener (this);
            addChildComponent (button);
            return button;
        };

        // The buttons are 40 wide and start 43 apart, so the last one ends at 581 + 40 = 621,
        // inside the screen's 650.
        addButton (detailButtons, PresetManagerText::detailsRow, 495);
        addButton (copyButtons, PresetManagerText::copyToRow, 538);
        addButton (deleteButtons, PresetManagerText::deleteRow, 581)->setColour (juce::TextButton::buttonColourId, juce::Colours::pink);

        // The free state never looks up a preset, so it can be set before any container is bound.
        xsetRowState (i, RowState::free);
    }

    // The height is fixed and not derived from C_rowCount. It has room for 200 rows: the last
    // would start at 35 + 25 * 199 = 5010 and end at 5030.
    setSize (650, 5050);
}

XZidadidPresetManagerScreen::~XZidadidPresetManagerScreen()
{
    // xshowDetails and xstartCopy register this screen as a listener; without the removal, a
    // dialog closing later would call a destroyed object.
    XModalDialog::C_callbackListener.remove (this);
}

// Returns nullptr for an unbound container, for a row outside the list and for an unused number
// alike, and callers read nullptr as "no preset here". The range is checked before the cast, since
// -1 would turn into 65535.
XProjectPreset* XZidadidPresetManagerScreen::xpreset (int row) const
{
    return presetContainer != nullptr && juce::isPositiveAndBelow (row, C_rowCount) ? presetContainer->XgetProjectPreset ((juce::uint16) row)
                                                                                    : nullptr;
}

void XZidadidPresetManagerScreen::XsetupScreen (XProjectContainer* newProject, XProjectPresetContainer* newPresets)
{
    project = newProject;
    presetContainer = newPresets;

    for (int i = 0; i < C_rowCount; ++i)
        xsetRowState (i, xpreset (i) != nullptr ? RowState::used : RowState::free);

    // Has to follow the loop: xsetRowState enables Copy on each used row, and this call takes it
    // back when no number is free.
    xcheckCopyStatus();
}

// Used rows show enabled buttons and free rows hide them. A deleted row keeps its buttons visible
// but disabled, with an empty name, until the screen is set up again. The toggle is set without
// notification, so that filling a row does not come back through buttonClicked as a user's change.
void XZidadidPresetManagerScreen::xsetRowState (int row, RowState state)
{
    const bool used = state == RowState::used;
    auto* preset = used ? xpreset (row) : nullptr;

    numberLabels[row]->setColour (juce::Label::textColourId, used ? juce::Colours::black : juce::Colours::darkgrey);
    nameFields[row]->setText (preset != nullptr ? preset->name : juce::String(), juce::dontSendNotification);
    nameFields[row]->setEnabled (used);
    muteToggles[row]->setToggleState (preset != nullptr && preset->noMute, juce::dontSendNotification);
    muteToggles[row]->setEnabled (used);

    for (auto* list : { &detailButtons, &copyButtons, &deleteButtons })
    {
        (*list)[row]->setVisible (state != RowState::free);
        (*list)[row]->setEnabled (used);
    }
}

// A copy needs a free number to go to, so a single free row is enough to enable Copy on the used
// rows, and a full list disables it everywhere. The first loop ends at the first free row.
void XZidadidPresetManagerScreen::xcheckCopyStatus()
{
    bool allUsed = true;

    for (int i = 0; i < C_rowCount && allUsed; ++i)
        allUsed = xpreset (i) != nullptr;

    for (int i = 0; i < C_rowCount; ++i)
        copyButtons[i]->setEnabled (! allUsed && xpreset (i) != nullptr);
}

void XZidadidPresetManagerScreen::xmarkProjectModified()
{
    if (project != nullptr)
        project->XpropagateParentModifiedState (true);
}

void XZidadidPresetManagerScreen::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
    g.setColour (juce::Colours::red);
    // The frame spans y 32 to 234 and so encloses the first eight rows, the eighth of which ends
    // at 230.
    g.drawRect (10, 32, getWidth() - 20, 202, 1);
}

void XZidadidPresetManagerScreen::resized() {}

void XZidadidPresetManagerScreen::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    // The cast holds because this screen listens only to its own name fields, which are all
    // XTextEditor objects. indexOf compares pointers and gives -1 for an unknown one.
    const int row = nameFields.indexOf (static_cast<XTextEditor*> (&editor));

    if (row >= 0)
        xsetPresetName (row, editor.getText());
}

// Leaving the field commits the name just as Return does, so typed text is not left unapplied when
// the focus moves on.
void XZidadidPresetManagerScreen::textEditorFocusLost (juce::TextEditor& editor)
{
    textEditorReturnKeyPressed (editor);
}

// Runs the checks in the order range, empty, byte length, duplicate; the first that fails warns
// and returns before anything has changed. After that, a row with a preset is renamed and a row
// without one gets a new preset.
void XZidadidPresetManagerScreen::xsetPresetName (int row, const juce::String& name)
{
    if (row > C_rowCount - 1 || row < 0 || presetContainer == nullptr)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PresetManagerText::invalidNumberLiteral));
        return;
    }

    if (name.isEmpty())
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PresetManagerText::emptyNameLiteral));
        return;
    }

    // As for duplicates, the field keeps the typed text.
    if (juce::String refusal; ! XNameByteLimit::Xcheck (name, XDSPQueltoPreset::C_nameSize, refusal))
    {
        XMessageBox::XshowWarningMessage (refusal);
        return;
    }

    // Names are compared exactly, including case, so "Hall" and "hall" may both exist. The row
    // itself is skipped, otherwise committing an unchanged name would be refused as its own
    // duplicate.
    for (int j = 0; j < C_rowCount; ++j)
        if (auto* other = j != row ? xpreset (j) : nullptr; other != nullptr && other->name == name)
        {
            XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PresetManagerText::duplicateNameLiteral));
            return;
        }

    if (auto* preset = xpreset (row))
    {
        // The name is written directly into the record, so the option list must be rebuilt here.
        // That comes before the notification, so that whoever reacts to it finds the new name in
        // the list.
        preset->name = name;
        presetContainer->xregeneratePresetOptionNameIDList();
        presetContainer->XnotifyPresetModified();
    }
    else if (presetContainer->XaddProjectPresetData ((juce::uint16) row, name, true))
    {
        xsetRowState (row, RowState::used);
        XZidadidNewPresetDialog::XtellDevicesBeyondPreset (*presetContainer, row);
    }

    xcheckCopyStatus();
    xmarkProjectModified();
}

void XZidadidPresetManagerScreen::buttonClicked (juce::Button* button)
{
    // Finds the row by comparing the pointer with each row's four widgets; a button belongs to one
    // row only, so the search ends at the first match.
    for (int i = 0; i < C_rowCount; ++i)
    {
        if (button == muteToggles[i])       { xmuteChanged (i); return; }
        if (button == detailButtons[i])     { xshowDetails (i); return; }
        if (button == copyButtons[i])       { xstartCopy (i); return; }
        if (button == deleteButtons[i])     { xdeletePreset (i); return; }
    }
}

void XZidadidPresetManagerScreen::xmuteChanged (int row)
{
    // The click has already flipped the toggle when the listener is called, so this is the new
    // state.
    const bool state = muteToggles[row]->getToggleState();

    if (auto* preset = xpreset (row))
    {
        preset->noMute = state;
        muteToggles[row]->setToggleState (state, juce::dontSendNotification);
        xcheckCopyStatus();
        xmarkProjectModified();
        return;
    }

    XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PresetManagerText::invalidNumberLiteral));
}

// Applies the operation to every child that is one of the three device classes below and skips
// other children. Without a project the result is false; with a project that holds no such device
// it is true and the project is not marked.
bool XZidadidPresetManagerScreen::xforEachPresetDevice (const std::function<bool (XDSPBaseDevice&)>& operation)
{
    if (project == nullptr)
        return false;

    bool called = false, allSucceeded = true;

    for (auto* child : project->children)
    {
        XDSPBaseDevice* device = nullptr;

        if (auto* pelorand = dynamic_cast<XPelorandDSPDevice*> (child))
            device = pelorand;
        else if (auto* zidadid = dynamic_cast<XPelZidadidDevice*> (child))
            device = zidadid;
        else if (auto* varnel = dynamic_cast<XVarnelDSPDevice*> (child))
            device = varnel;

        if (device == nullptr)
            continue;

        called = true;
        // The operation stands left of && so that it still runs after an earlier failure. With
        // results true, false, true all three devices are called and the method returns false;
        // swapped operands would leave the third device untouched.
        allSucceeded = operation (*device) && allSucceeded;
    }

    // Also marks the project after a failure, since other devices may have changed by then.
    if (called)
        xmarkProjectModified();

    return allSucceeded;
}

void XZidadidPresetManagerScreen::xshowDetails (int row)
{
    if (project == nullptr)
        return;

    XModalDialog::XaddDialogResultListener (this);
    // Must come before the next line, because the dialog's constructor creates the static screen
    // used there.
    auto* dialog = XZidadidPresetDetailDialog::XgetInstance();
    auto& detail = *XZidadidPresetDetailDialog::C_presetDetailScreen;
    detail.XresetList (project);

    for (auto* child : project->children)
        if (auto* device = dynamic_cast<XBaseDevice*> (child); device != nullptr && device->XisDSPDevice())
            if (auto* dsp = dynamic_cast<XDSPBaseDevice*> (child))
                dsp->XfillDevicePresetList (detail.values, (juce::uint16) row);

    // A list box asks for its row count again only when told to, so this follows the filling and
    // precedes the showing.
    detail.table.updateContent();
    dialog->XshowDialog (XLabelText::XgetLabel (PresetManagerText::presetDetailsRow), true, true, C_detailDialog);
}

void XZidadidPresetManagerScreen::xstartCopy (int row)
{
    auto* source = xpreset (row);

    if (source == nullptr)
        return;

    // The result arrives later in a callback that carries only the dialog and its result, so the
    // source row is kept here.
    pendingCopySource = row;

    // This snapshot has to be taken before the dialog opens. The dialog creates the target preset
    // itself, and afterwards a new preset could not be told from one that was already there.
    for (int i = 0; i < C_rowCount; ++i)
        usedBeforeCopy[(size_t) i] = xpreset (i) != nullptr;

    XModalDialog::XaddDialogResultListener (this);
    auto* dialog = XZidadidNewPresetDialog::XgetInstance();
    dialog->XsetupDialog (presetContainer, C_rowCount,
                          XLabelText::XgetLabel (PresetManagerText::copyingFromRow) + PresetManagerText::presetTitle (row, source->name));
    dialog->XshowDialog (XLabelText::XgetLabel (PresetManagerText::copyPresetRow), true, true, C_copyDialog);
}

void XZidadidPresetManagerScreen::xdeletePreset (int row)
{
    auto* preset = xpreset (row);

    if (preset == nullptr)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PresetManagerText::invalidNumberLiteral));
        return;
    }

    // The schedules and preset buttons that recall it are named: they recall nothing after.
    auto question = XLiteral::XgetLiteral (PresetManagerText::deleteQuestionLiteral) + PresetManagerText::presetTitle (row, preset->name);

    // This local project hides the member of the same name: it is the preset container's own
    // parent. When nothing recalls the preset, the question stays without the list of holders.
    if (auto* project = dynamic_cast<XProjectContainer*> (const_cast<XBaseObject*> (presetContainer->parent)))
        if (const auto holders = project->XgetReferences().XholdersOfPreset ((juce::uint16) row); ! holders.isEmpty())
            question << "\n\n" << XLiteral::XformatLiteral (XMessageRow::presetRecalledBy, { holders.joinIntoString ("\n") });

    if (! XMessageBox::XshowYesNoMessage (question))
        return;

    // The devices' values go first: the preset record leaves the list only when all of them did,
    // so a failure never leaves values behind a number the list calls free.
    if (! xforEachPresetDevice ([row] (XDSPBaseDevice& d) { return d.XremovePresetValues ((juce::uint16) row); }))
    {
        // The record and the row stay as they were, so the deletion can be tried again.
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PresetManagerText::deleteFailedLiteral));
        return;
    }

    // Looks the preset up again after the devices have run, before the record is removed.
    if (xpreset (row) == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectPresetContainer::XremoveProjectPresetData: Cannot locate preset:" + juce::String (row));
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PresetManagerText::deleteFailedLiteral));
        return;
    }

    presetContainer->XremoveChild (xpreset (row));
    presetContainer->xregeneratePresetOptionNameIDList();
    presetContainer->XnotifyPresetModified();

    xsetRowState (row, RowState::deleted);
    // The deletion has freed a number, so if the list was full, the remaining used rows get their
    // Copy buttons back.
    xcheckCopyStatus();
    xmarkProjectModified();
}

void XZidadidPresetManagerScreen::XmodalDialogResultCallback (int dialogID, int result)
{
    // Both dialogs report here, and each showing registers the screen anew, so it is taken off the
    // list at once. A details result needs nothing more.
    XModalDialog::C_callbackListener.remove (this);

    if (dialogID == C_copyDialog)
    {
        xfinishCopy (result);
        // With -1 in place, xfinishCopy refuses a result that no xstartCopy has prepared.
        pendingCopySource = -1;
    }
}

// The result is the target's number counted from 0. The cast turns a negative result into a large
// number, -1 into 65535, which the range test refuses. That test also comes before
// usedBeforeCopy[target], keeping the index inside the array.
void XZidadidPresetManagerScreen::xfinishCopy (int result)
{
    const auto target = (juce::uint16) result;
    const int source = pendingCopySource;

    // Only the preset the copy dialog has just created takes the values: a closed or cancelled
    // dialog, or a number that was already used, never overwrites an existing preset.
    if (target >= C_rowCount || source < 0 || target == source || presetContainer == nullptr || usedBeforeCopy[target])
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PresetManagerText::copyFailedLiteral));
        return;
    }

    // The number was free before and still is, so no preset was created and there is nothing to
    // copy into or warn about.
    if (xpreset (target) == nullptr)
        return;

    if (project == nullptr)
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PresetManagerText::copyFailedLiteral));
        return;
    }

    if (! xforEachPresetDevice ([source, target] (XDSPBaseDevice& d) { return d.XcopyPresetValues ((juce::uint16) source, target); }))
    {
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PresetManagerText::copyFailedLiteral));
        return;
    }

    // The row turns to used only after every device has copied its values. If the target took the
    // last free number, the next call disables Copy on all rows.
    xsetRowState (target, RowState::used);
    xcheckCopyStatus();
    xmarkProjectModified();

    // The copy dialog that created the preset named the devices that cannot take it; with none
    // of them in the project the general note stays.
    if (target >= (int) XDSPPelorandPreset::C_slotCount && XPelorandDSPDevice::XdevicesTakingFirstPresetsOnly (*project).isEmpty())
        XMessageBox::XshowWarningMessage (XLiteral::XgetLiteral (PresetManagerText::above70Literal));
}

//==============================================================================
XZidadidPresetManagerDialog* XZidadidPresetManagerDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidPresetManagerDialog();

    return C_Singleton;
}

XZidadidPresetManagerDialog::XZidadidPresetManagerDialog()
{
    C_managerScreen = new XZidadidPresetManagerScreen();
    C_managerScroll = XattachScreen (*this, *C_managerScreen);

    doneButton.setButtonText (XLabelText::XgetLabel (PresetManagerText::doneRow));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);
    onlineNote.setText (XLiteral::XgetLiteral (XMessageRow::presetChangesAtNextLoad), juce::dontSendNotification);
    onlineNote.setFont (juce::Font (XLookAndFeel::C_fontSizeSmall));
    onlineNote.setColour (juce::Label::textColourId, juce::Colours::darkred);
    onlineNote.setJustificationType (juce::Justification::centredLeft);
    // A minimum scale of 1 keeps the label from squeezing its letters together to fit the narrow
    // space beside the button.
    onlineNote.setMinimumHorizontalScale (1.0f);
    // Added hidden; XsetOnline decides whether the note shows.
    addChildComponent (onlineNote);
    // Comes last because setting the size calls resized, which already uses the scroll window.
    setSize (670, 400);
}

XZidadidPresetManagerDialog::~XZidadidPresetManagerDialog()
{
    XdeleteScreen (C_managerScroll, C_managerScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

void XZidadidPresetManagerDialog::XsetupDialog (XProjectContainer* newProject, XProjectPresetContainer* newPresets)
{
    project = newProject;
    presetContainer = newPresets;

    // Setting up the screen re-reads each row from the container, which also returns rows left in
    // the deleted state to free.
    if (newPresets != nullptr)
        C_managerScreen->XsetupScreen (newProject, newPresets);
}

void XZidadidPresetManagerDialog::XsetOnline (bool online)
{
    onlineNote.setVisible (online);
}

void XZidadidPresetManagerDialog::paint (juce::Graphics& g)
{
    XpaintDialogBackground (g, *this, false);
}

void XZidadidPresetManagerDialog::resized()
{
    // At 670 x 400 the list ends at y 346, the button starts at x 298 and y 356, and the note runs
    // from x 8 to 290, ending 8 pixels before the button.
    const int w = getWidth(), h = getHeight();
    C_managerScroll->setBounds (0, 0, w - 4, h - 54);
    doneButton.setBounds ((w - 74) / 2, h - 44, 70, 30);
    onlineNote.setBounds (8, h - 50, (w - 74) / 2 - 16, 42);
}

void XZidadidPresetManagerDialog::buttonClicked (juce::Button* button)
{
    if (button == &doneButton)
        XexitDialog (0);
}
