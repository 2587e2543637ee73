/*
 * Shows one row per project device and lets the user choose which mapped units take a load.
 * XsetupRows keeps the caller's row data, whose flag arrays are reached through pointers, so a
 * click changes the caller's flags at once. From these flags xapplyRowRule derives a row's toggle
 * and remark, and xapplyStatusRule then derives the status line from all rows. Ok stores a changed
 * skip-Dante choice, removes the row components and drops the pointers before the dialog exits.
 */
#include "dialogs/XZidadidGoOnlineDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "gui/toolkit/XScrollWindow.h"
#include "services/XLiteral.h"
#include "services/XMessageRows.h"
#include "services/XSystemSetting.h"

namespace GoOnlineText
{
    constexpr XLabelTextID onRow = 25, offRow = 26, unknownRow = 60, onlineStatusRow = 726, loadToDeviceRow = 727,
                           remarksRow = 728, projectDevicesRow = 730, mappedToRow = 731, notMappedRow = 732,
                           loadDesignAndParametersRow = 733, skipLoadingRow = 734, connectRow = 735, loadDesignRow = 736,
                           samplingRateRow = 817, skipDanteRow = 850, backupSuffixRow = 934;
    constexpr int titleLiteral = 287, uncheckQuestionLiteral = 336, fixIssuesLiteral = 372, danteHintLiteral = 410,
                  savingBackupLiteral = 456, noMasterLiteral = 457, masterUnselectedLiteral = 458;

    const juce::Colour remarkGreen = juce::Colours::green;

    void setupLabel (juce::Label& label, const juce::String& text, float font, juce::Colour colour, juce::Justification justification)
    {
        label.setText (text, juce::dontSendNotification);
        label.setFont (font);
        label.setColour (juce::Label::textColourId, colour);
        label.setJustificationType (justification);
    }
}

XZidadidGoOnlineDialog* XZidadidGoOnlineDialog::C_Singleton = nullptr;
XZidadidGoOnlineScreen* XZidadidGoOnlineDialog::C_onlineScreen = nullptr;
XScrollWindow* XZidadidGoOnlineDialog::C_onlineScroll = nullptr;

//==============================================================================
XZidadidGoOnlineScreen::XZidadidGoOnlineScreen()
{
    const float title = XLookAndFeel::C_fontSizeTitle;
    GoOnlineText::setupLabel (titleLabel, XLiteral::XgetLiteral (GoOnlineText::titleLiteral), title, juce::Colours::black, juce::Justification::centred);
    GoOnlineText::setupLabel (danteHintLabel, XLiteral::XgetLiteral (GoOnlineText::danteHintLiteral), title, juce::Colours::grey, juce::Justification::centred);
    GoOnlineText::setupLabel (skipDanteLabel, XLabelText::XgetLabel (GoOnlineText::skipDanteRow), title, juce::Colours::red, juce::Justification::centredRight);
    GoOnlineText::setupLabel (statusLabel, XLiteral::XgetLiteral (GoOnlineText::danteHintLiteral), title, juce::Colours::grey, juce::Justification::centredLeft);
    titleLabel.setBounds (50, 10, 750, 55);
    danteHintLabel.setBounds (50, 75, 750, 20);
    skipDanteLabel.setBounds (50, 100, 720, 20);
    skipDanteToggle.setBounds (770, 100, 30, 20);
    statusLabel.setBounds (50, 130, 750, 20);
    skipDanteToggle.addListener (this);

    // The list type is spelled out because labels and a toggle button have no common pointer type
    // that the compiler could deduce.
    for (auto* c : std::initializer_list<juce::Component*> { &titleLabel, &danteHintLabel, &skipDanteLabel, &skipDanteToggle, &statusLabel })
        addAndMakeVisible (c);

    const XLabelTextID headers[] = { GoOnlineText::projectDevicesRow, GoOnlineText::mappedToRow, GoOnlineText::onlineStatusRow, GoOnlineText::loadToDeviceRow, GoOnlineText::remarksRow };
    // The columns adjoin: each x plus its width gives the next x, from 50 + 150 = 200 up to 520 +
    // 330 = 850, the screen width. XsetupRows and paint place their parts by the same columns with
    // literal numbers, so a moved column has to be changed there too.
    const int xs[] = { 50, 200, 350, 420, 520 }, widths[] = { 150, 150, 70, 100, 330 };

    for (int i = 0; i < 5; ++i)
    {
        auto* header = headerLabels.add (new juce::Label());
        GoOnlineText::setupLabel (*header, XLabelText::XgetLabel (headers[i]), title, juce::Colours::black, juce::Justification::centredLeft);
        header->setColour (juce::Label::backgroundColourId, juce::Colours::grey);
        header->setBounds (xs[i], 155, widths[i], 60);
        addAndMakeVisible (header);
    }

    setSize (850, C_rowsTop);
}

XZidadidGoOnlineScreen::~XZidadidGoOnlineScreen()
{
    // The caller's skip-Dante flag may be gone by now (the dialog outlives the panels); a choice
    // is stored by Ok only.
    xclearList();
}

// A missing array or a row outside it reads as false, so the callers need no checks of their own
// for data that was not supplied.
bool XZidadidGoOnlineScreen::xflag (const juce::Array<bool>* flags, int row) const
{
    return flags != nullptr && juce::isPositiveAndBelow (row, flags->size()) && flags->getUnchecked (row);
}

// Writes into the caller's array. A null array or a negative row is ignored.
void XZidadidGoOnlineScreen::xsetFlag (juce::Array<bool>* flags, int row, bool value)
{
    if (flags == nullptr || row < 0)
        return;

    if (row < flags->size())
        flags->set (row, value);
    else
        flags->add (value);
}

juce::String XZidadidGoOnlineScreen::xtext (const juce::Array<juce::String>* texts, int row) const
{
    return texts != nullptr && juce::isPositiveAndBelow (row, texts->size()) ? texts->getReference (row) : juce::String();
}

// A row without a type counts as not compared, so it follows that case in xapplyRowRule.
QueltoDSPNetlistModifiedType XZidadidGoOnlineScreen::xtype (int row) const
{
    auto* types = rows.modifiedTypes;
    return types != nullptr && juce::isPositiveAndBelow (row, types->size()) ? types->getUnchecked (row) : QUELTO_NETLIST_NOT_COMPARED;
}

// Takes each component off the screen before clear deletes it. The row data stays, as this method
// handles the components alone.
void XZidadidGoOnlineScreen::xclearList()
{
    for (auto* list : { &nameLabels, &physicalNameLabels, &remarkLabels })
    {
        for (auto* label : *list)
            removeChildComponent (label);

        list->clear();
    }

    for (auto* toggle : loadToggles)
        removeChildComponent (toggle);

    loadToggles.clear();
}

// Drops the pointers to the caller's arrays. With a row count of 0, paint draws no status and
// xapplyStatusRule visits no row.
void XZidadidGoOnlineScreen::XforgetRows()
{
    rowCount = 0;
    rows = {};
    confirmUncheckFlags.clear();
}

// Replaces all rows with those of the data. The arrays behind it must outlive their use here,
// because later clicks and repaints still read them.
void XZidadidGoOnlineScreen::XsetupRows (int count, const XGoOnlineRowData& data)
{
    rows = data;
    rowCount = juce::jmax (0, count);
    currentStatusText = data.backupStatusText;
    confirmUncheckFlags.clear();

    // Records the load flags as they were on opening, before xapplyRowRule can clear some of them.
    // buttonClicked asks for confirmation only for rows that started with the flag set.
    for (int i = 0; i < rowCount; ++i)
        confirmUncheckFlags.add (xflag (data.loadDesignFlags, i));

    // The settings have to be loaded before skipDante is read below. That read overwrites whatever
    // value the caller's flag had on entry.
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    if (rows.skipDanteFlag != nullptr)
        *rows.skipDanteFlag = XSystemSetting::C_Singleton.skipDante;

    xclearList();
    const float large = XLookAndFeel::C_fontSizeLarge;
    juce::String issues;

    for (int i = 0; i < rowCount; ++i)
    {
        const int y = C_rowsTop + C_rowPitch * i;
        const bool mapped = xflag (rows.mappedFlags, i);

        auto* name = nameLabels.add (new juce::Label());
        GoOnlineText::setupLabel (*name, xtext (rows.projectDeviceNames, i), large, juce::Colours::darkgrey, juce::Justification::centredLeft);
        name->setBounds (50, y, 150, 20);
        addAndMakeVisible (name);

        auto* unit = physicalNameLabels.add (new juce::Label());
        // An unmapped row shows the "not mapped" text in red in place of a unit name.
        GoOnlineText::setupLabel (*unit, mapped ? xtext (rows.physicalDeviceNames, i) : XLabelText::XgetLabel (GoOnlineText::notMappedRow), large,
                    mapped ? juce::Colours::darkgrey : juce::Colours::red, juce::Justification::centredLeft);
        unit->setBounds (200, y, 150, 20);
        addAndMakeVisible (unit);

        auto* toggle = loadToggles.add (new juce::ToggleButton());
        toggle->setBounds (430, y, 100, 20);
        toggle->addListener (this);
        // Added hidden, since xapplyRowRule decides whether the row's toggle is visible.
        addChildComponent (toggle);

        auto* remark = remarkLabels.add (new juce::Label());
        GoOnlineText::setupLabel (*remark, {}, large, GoOnlineText::remarkGreen, juce::Justification::centredLeft);
        remark->setBounds (520, y, 330, 20);
        addAndMakeVisible (remark);

        // Has to follow the creation of the row's toggle and remark, which it looks up by index.
        xapplyRowRule (i);

        // One line per unit whose sampling rate does not match.
        if (xtype (i) == QUELTO_NETLIST_SAMPLING_RATE_DIFFERENT)
            issues << "\n\"" << xtext (rows.physicalDeviceNames, i) << "\" : " << XLabelText::XgetLabel (GoOnlineText::samplingRateRow);
    }

    skipDanteToggle.setToggleState (rows.skipDanteFlag != nullptr && *rows.skipDanteFlag, juce::dontSendNotification);

    // Shown once after the loop, so several mismatched units share one message, each on its own
    // line.
    if (issues.isNotEmpty())
        XMessageBox::XshowWarningMessage (issues + XLiteral::XgetLiteral (GoOnlineText::fixIssuesLiteral));

    // Runs after all row rules, because they may have replaced currentStatusText with the backup
    // text of a master unit.
    xapplyStatusRule();
    setSize (getWidth(), C_rowsTop + C_rowPitch * rowCount);
    // Asked for explicitly, as setSize does nothing when the row count is unchanged, while the
    // drawn online states may differ.
    repaint();
}

// Derives the toggle, the remark and the backup text of one row from its type and flags. Apart
// from the sampling rate case, which clears two flags, it leaves the caller's arrays alone, so it
// can be run again after each click.
bool XZidadidGoOnlineScreen::xapplyRowRule (int i)
{
    auto* toggle = loadToggles[i];
    auto* remark = remarkLabels[i];

    if (toggle == nullptr || remark == nullptr)
        return false;

    const bool online = xflag (rows.onlineFlags, i), mapped = xflag (rows.mappedFlags, i);
    const bool selected = xflag (rows.selectedFlags, i), design = xflag (rows.loadDesignFlags, i);
    const bool master = xflag (rows.backupMasterFlags, i);
    const auto suffix = XLabelText::XgetLabel (GoOnlineText::backupSuffixRow);

    // Unless a case below decides otherwise, a toggle can be used only for a unit that is both
    // online and mapped, and its remark is shown.
    bool on = false, usable = online && mapped, remarkShown = true;
    juce::Colour colour = GoOnlineText::remarkGreen;
    juce::String text;

    switch (xtype (i))
    {
        case QUELTO_NETLIST_NOT_COMPARED:
            // Either flag is enough here: a mapped, online unit with selected set and design clear
            // is switched on. With the unit offline, the same flags leave it off and hide the
            // remark.
            on = mapped && online && (design || selected);
            text = XLabelText::XgetLabel (GoOnlineText::loadDesignRow);
            remarkShown = on;
            break;

        case QUELTO_NETLIST_SAME:
            // For an equal design the selection alone does not switch the load on. A mapped,
            // online unit with selected set and design clear stays off and gets the "skip loading"
            // remark.
            on = design && online && mapped;
            text = on ? XLabelText::XgetLabel (GoOnlineText::loadDesignAndParametersRow) : XLabelText::XgetLabel (GoOnlineText::skipLoadingRow);
            break;

        case QUELTO_NETLIST_DIFFERENT:
            on = mapped && online && (design || selected);
            // When the row is off, the remark stays visible but empty.
            text = on ? XLabelText::XgetLabel (GoOnlineText::loadDesignAndParametersRow) : juce::String();
            break;

        case QUELTO_NETLIST_CONTROL_IP_ONLY:
            // Does not ask for the online flag: being mapped and selected is enough, and the load
            // design flag plays no part.
            on = selected && mapped;
            usable = mapped;
            colour = juce::Colours::grey;
            text = XLabelText::XgetLabel (GoOnlineText::connectRow);
            remarkShown = on;
            break;

        case QUELTO_NETLIST_SAMPLING_RATE_DIFFERENT:
        default:
            // Such a unit cannot take the design: it is neither selected nor loaded.
            usable = false;
            colour = juce::Colours::red;
            text = XLabelText::XgetLabel (GoOnlineText::samplingRateRow);
            // Clears the caller's flags, not just the toggle, so that code reading the arrays
            // later does not find this unit chosen.
            xsetFlag (rows.selectedFlags, i, false);
            xsetFlag (rows.loadDesignFlags, i, false);
            break;
    }

    // A unit still taking a load takes this one after it.
    if (on && xflag (rows.loadRunningFlags, i))
    {
        text = XLiteral::XgetLiteral (XMessageRow::loadWaitingForLoadInProgress);
        remarkShown = true;
    }

    // The suffix is added after the waiting text was put in, so a master unit with a load in
    // progress shows both. A unit that is merely connected saves no backup and gets no suffix.
    const auto type = xtype (i);
    const bool savesBackup = master && on && type != QUELTO_NETLIST_CONTROL_IP_ONLY && type != QUELTO_NETLIST_SAMPLING_RATE_DIFFERENT;

    if (savesBackup)
    {
        text += suffix;
        // When several rows save a backup, each replaces the text of the one before, so during
        // setup the last such row names the unit.
        currentStatusText = XLiteral::XgetLiteral (GoOnlineText::savingBackupLiteral) + xtext (rows.physicalDeviceNames, i);
    }

    // Set without notification, because a notice would be taken for a click and handled by
    // buttonClicked.
    toggle->setToggleState (on, juce::dontSendNotification);
    toggle->setEnabled (usable);
    toggle->setVisible (usable);
    remark->setText (text, juce::dontSendNotification);
    remark->setColour (juce::Label::textColourId, colour);
    remark->setVisible (remarkShown);
    return savesBackup;
}

// Chooses the status line in order of weight: no master at all, then no selected master, then the
// current text. Both warnings need backupPossible.
void XZidadidGoOnlineScreen::xapplyStatusRule()
{
    bool anyMaster = false, anySelectedMaster = false;

    for (int i = 0; i < rowCount; ++i)
        if (xflag (rows.backupMasterFlags, i))
        {
            anyMaster = true;
            anySelectedMaster = anySelectedMaster || xflag (rows.selectedFlags, i);
        }

    juce::String text = currentStatusText;

    if (rows.backupPossible && ! anyMaster)
        text = XLiteral::XgetLiteral (GoOnlineText::noMasterLiteral);
    else if (rows.backupPossible && ! anySelectedMaster)
        text = XLiteral::XgetLiteral (GoOnlineText::masterUnselectedLiteral);

    statusLabel.setText (text, juce::dontSendNotification);
    // Grey is kept for a possible backup with a selected master. If the one master is in row 2 and
    // row 2 is not selected, the "master unselected" text appears in red. Without backupPossible
    // the current text is red as well.
    statusLabel.setColour (juce::Label::textColourId, rows.backupPossible && anySelectedMaster ? juce::Colours::grey : juce::Colours::red);
}

void XZidadidGoOnlineScreen::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
    g.setFont (XLookAndFeel::C_fontSizeLarge);

    for (int i = 0; i < rowCount; ++i)
    {
        const int y = C_rowsTop + 2 + C_rowPitch * i;

        // Such a unit shows the "unknown" text whatever its online flag says. The other types show
        // on or off by that flag.
        if (xtype (i) == QUELTO_NETLIST_CONTROL_IP_ONLY)
        {
            g.setColour (juce::Colours::black);
            g.drawText (XLabelText::XgetLabel (GoOnlineText::unknownRow), 355, y, 70, 20, juce::Justification::centredLeft, true);
        }
        else
        {
            const bool online = xflag (rows.onlineFlags, i);
            g.setColour (online ? juce::Colours::green : juce::Colours::red);
            g.drawText (XLabelText::XgetLabel (online ? GoOnlineText::onRow : GoOnlineText::offRow), 362, y, 26, 13, juce::Justification::centred, true);
        }
    }
}

void XZidadidGoOnlineScreen::buttonClicked (juce::Button* button)
{
    if (button == &skipDanteToggle)
    {
        // Changes the caller's flag alone. The system setting follows when Ok is pressed.
        if (rows.skipDanteFlag != nullptr)
            *rows.skipDanteFlag = skipDanteToggle.getToggleState();

        return;
    }

    // The cast pointer is used just for the comparison in indexOf, which gives -1 for a button
    // that is not a row toggle.
    const int i = loadToggles.indexOf (static_cast<juce::ToggleButton*> (button));

    if (i < 0)
        return;

    // JUCE has already flipped the toggle here, so a true state means that the user has just
    // switched the row on.
    if (button->getToggleState())
    {
        xsetFlag (rows.selectedFlags, i, true);
        xsetFlag (rows.loadDesignFlags, i, true);
    }
    else if (! confirmUncheckFlags[i] || XMessageBox::XshowYesNoMessage (XLiteral::XgetLiteral (GoOnlineText::uncheckQuestionLiteral)))
    {
        xsetFlag (rows.selectedFlags, i, false);
        xsetFlag (rows.loadDesignFlags, i, false);
    }

    // Goes back to the caller's text first. Otherwise the backup text from the row's last run
    // would remain after the row is switched off. xapplyRowRule then sets the toggle from the
    // flags, so answering No switches it on again.
    currentStatusText = rows.backupStatusText;
    xapplyRowRule (i);
    xapplyStatusRule();
    repaint();
}

//==============================================================================
XZidadidGoOnlineDialog* XZidadidGoOnlineDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidGoOnlineDialog();

    return C_Singleton;
}

XZidadidGoOnlineDialog::XZidadidGoOnlineDialog()
{
    cancelResult = C_cancelled;
    C_onlineScreen = new XZidadidGoOnlineScreen();
    C_onlineScroll = XattachScreen (*this, *C_onlineScreen);

    XaddOkCancelButtons (*this, this, &okButton, &cancelButton);

    // Comes last because setSize calls resized, which uses the scroll window created above.
    setSize (900, 490);
}

XZidadidGoOnlineDialog::~XZidadidGoOnlineDialog()
{
    XdeleteScreen (C_onlineScroll, C_onlineScreen);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

// Needs an existing dialog, since the constructor creates the screen that is used here.
void XZidadidGoOnlineDialog::XsetupDialog (int count, const XGoOnlineRowData& data)
{
    C_onlineScreen->XsetupRows (count, data);
}

void XZidadidGoOnlineDialog::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
}

void XZidadidGoOnlineDialog::resized()
{
    const int w = getWidth(), h = getHeight();
    // At the initial 900 by 490, Ok is at x = 343 and Cancel at 483, both at y = 446. The scroll
    // window ends at 436, which leaves 10 pixels above the buttons.
    okButton.setBounds ((w - 214) / 2, h - 44, 70, 30);
    cancelButton.setBounds ((w + 66) / 2, h - 44, 70, 30);
    C_onlineScroll->setBounds (0, 0, w - 4, h - 54);
}

void XZidadidGoOnlineDialog::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
    {
        auto& screen = *C_onlineScreen;

        // The settings file is written only when the choice differs from the stored one. A flag
        // that is not null came in through XsetupRows, which also made sure that the settings were
        // loaded.
        if (screen.rows.skipDanteFlag != nullptr && *screen.rows.skipDanteFlag != XSystemSetting::C_Singleton.skipDante)
        {
            XSystemSetting::C_Singleton.skipDante = *screen.rows.skipDanteFlag;
            XSystemSetting::XsaveSystemXML();
        }

        screen.xclearList();
        // The screen lives on after the dialog exits, so it gives up its pointers to the caller's
        // arrays here. The choices are already in those arrays.
        screen.XforgetRows();
        XexitDialog (C_ok);
    }
    else if (button == &cancelButton)
    {
        XexitDialog (C_cancelled);
    }
}
