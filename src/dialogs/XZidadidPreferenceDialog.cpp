/*
 * Builds the preferences dialog: three tabs, each a screen inside its own scroll window, above a
 * Done button. A screen fills its widgets from the XSystemSetting singleton whenever its tab is
 * activated, and its listener callbacks write changes straight back and raise settingsModified.
 * Done saves the settings if that flag is up, so it is a save and not a commit: the values in
 * memory have already changed. Two things differ: font and size choices wait for the Apply button,
 * and the log level is read from and written to XLogger. The dialog sets the width of the screens,
 * while each screen sets its own height when activated.
 */
#include "dialogs/XZidadidPreferenceDialog.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "gui/toolkit/XLookAndFeels.h"
#include "net/protocols/XPelorandService.h"
#include "net/protocols/XUnitRoles.h"
#include "net/protocols/XVarnelService.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"

namespace PreferenceText
{
    // Row numbers for XLabelText. The order inside the name arrays matters, not the numbers: entry
    // i becomes combo item i + 1 and must describe entry i of the matching value table, for
    // example pollingNameRows beside C_3rdPartySyncTime and fontSizeNameRows beside C_fontSizeNum.
    // Sorting one of these arrays would attach names to the wrong values.
    constexpr XLabelTextID languageRow = 209, generalRow = 214, networkRow = 215, doneRow = 219, offlineRow = 265,
                           offlineNameRows[3] = { 266, 267, 268 }, pollingNameRows[7] = { 269, 508, 507, 479, 270, 271, 272 },
                           editingRow = 236, debugInfoRow = 379, regionRow = 380, versionRow = 381, folderRow = 382,
                           lookAndFeelRow = 412, displayStartupRow = 514, pollingRow = 534, newVersionRow = 746, skipDanteRow = 850,
                           dragNameRows[3] = { 387, 388, 386 }, fontSizeNameRows[6] = { 865, 425, 416, 866, 417, 418 },
                           levelNameRows[5] = { 389, 390, 391, 392, 393 }, applyFontRow = 419, restoreDefaultRow = 420,
                           designEditingRow = 378, fontSelectionRow = 413, simplifiedGraphicRow = 383, fontRow = 414, fontSizeRow = 415,
                           releaseNoteRow = 740, enableDebugLogRow = 384, logLocationRow = 385, logToFileRow = 664,
                           dspDebugRow = 712, dspDebugWarningRow = 713, pcPanelRoleRow = 1007, unitRoleRow = 1008;
    // These numbers index XLiteral, a different table from the XLabelText rows above, so the two
    // kinds must not be mixed.
    constexpr int danteNoteLiteral = 409, restartNoteLiteral = 25, sampleTextLiteral = 127;

    // The screens' columns: captions from the left margin, then the widgets; both columns grow
    // with the texts of the language shown, and the dialog with them.
    constexpr int margin = 70, captionColumn = 120, widgetColumn = 240, dialogWidth = 580;
    // A fixed text that does not come from the label table, so it reads the same in every
    // language.
    const juce::String advancedManagementText ("Advance Management");

    // Sets the singleton up on first use, so a screen built early still finds initialised
    // settings. The handlers fetch the reference anew on each call and do not keep it in a member.
    XSystemSetting& settings()
    {
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        return XSystemSetting::C_Singleton;
    }

    // Registers the listener as well as showing the box. The callers add their items first, so the
    // box is filled by the time its changes can reach a screen.
    void setupCombo (juce::Component& parent, juce::ComboBox& box, juce::ComboBox::Listener* listener)
    {
        box.setColour (juce::ComboBox::backgroundColourId, XGUIConstant::C_dialogEditorBackgroundColour);
        box.addListener (listener);
        parent.addAndMakeVisible (box);
    }

    // Also used for the value labels and the notes. Value labels start with an empty text, which
    // XactivateScreen fills in later; a caller that wants another colour sets it after this call.
    void setupCaption (juce::Component& parent, juce::Label& label, const juce::String& text)
    {
        XBaseDialog::XsetupCaption (label, text, juce::Justification::centredLeft);
        parent.addAndMakeVisible (label);
    }
}

// The dialog's constructor creates the screens and scroll windows and its destructor deletes them
// and puts these pointers back to null. The null checks in resized, currentTabChanged and
// XloadDialogData depend on that.
XZidadidPreferenceDialog* XZidadidPreferenceDialog::C_Singleton = nullptr;
XZidadidPreferenceGeneralScreen* XZidadidPreferenceDialog::C_generalScreen = nullptr;
XScrollWindow* XZidadidPreferenceDialog::C_generalScroll = nullptr;
XZidadidPreferenceEditingScreen* XZidadidPreferenceDialog::C_editingScreen = nullptr;
XScrollWindow* XZidadidPreferenceDialog::C_editingScroll = nullptr;
XZidadidPreferenceDebugScreen* XZidadidPreferenceDialog::C_debugScreen = nullptr;
XScrollWindow* XZidadidPreferenceDialog::C_debugScroll = nullptr;

//==============================================================================
const int XZidadidPreferenceGeneralScreen::C_offlineToranceTime[3] = { 3, 6, 12 };
// Indexed, like the table above, by item id minus 1: polling item 4 is entry 3 and stores 30.
// XpollingItemFor is the reverse mapping, so its limits have to change together with these values.
const int XZidadidPreferenceGeneralScreen::C_3rdPartySyncTime[7] = { 0, 5, 10, 30, 60, 120, 300 };

// The caption order is the layout order: captions 0 to 7 are the rows of the general group and 8
// to 11 those of the network group. resized addresses them by these indexes.
XZidadidPreferenceGeneralScreen::XZidadidPreferenceGeneralScreen()
{
    // The 0 in slot 6 only keeps the later entries in place. That caption takes the fixed text in
    // the loop below, so row 0 is not looked up.
    const XLabelTextID captionRows[] = { PreferenceText::regionRow, PreferenceText::languageRow, PreferenceText::versionRow, PreferenceText::folderRow, PreferenceText::skipDanteRow, PreferenceText::displayStartupRow, 0,
                                         PreferenceText::newVersionRow, PreferenceText::offlineRow, PreferenceText::pollingRow,
                                         PreferenceText::pcPanelRoleRow, PreferenceText::unitRoleRow };

    for (int i = 0; i < (int) std::size (captions); ++i)
        PreferenceText::setupCaption (*this, captions[i], i == 6 ? PreferenceText::advancedManagementText : XLabelText::XgetLabel (captionRows[i]));

    // Starts at 1, so region 0 is not offered. Ids are the index plus 1 because a combo box keeps
    // id 0 for no selection; a stored region 0 asks for id 1, which has no item.
    for (int region = 1; region < XSystemSetting::C_regionCount; ++region)
        regionBox.addItem (XSystemSetting::C_regionName[region], region + 1);

    // Language 4 is left out without closing the gap in the ids: language 5 keeps id 6. The id
    // therefore still gives the stored index by subtracting 1, which a running count would break.
    for (int language = 0; language < XSystemSetting::C_languageCount; ++language)
        if (language != 4)
            languageBox.addItem (XSystemSetting::C_languageName[language], language + 1);

    for (int i = 0; i < 3; ++i)
        offlineBox.addItem (XLabelText::XgetLabel (PreferenceText::offlineNameRows[i]), i + 1);

    for (int i = 0; i < 7; ++i)
        pollingBox.addItem (XLabelText::XgetLabel (PreferenceText::pollingNameRows[i]), i + 1);

    for (auto* box : { &regionBox, &languageBox, &offlineBox, &pollingBox })
        PreferenceText::setupCombo (*this, *box, this);

    for (auto* label : { &versionLabel, &folderLabel })
        PreferenceText::setupCaption (*this, *label, {});

    for (auto* toggle : { &skipDanteToggle, &startupToggle, &advancedToggle, &newVersionToggle, &pcPanelRoleToggle, &unitRoleToggle })
    {
        toggle->addListener (this);
        addAndMakeVisible (toggle);
    }

    // The red is set after setupCaption so that the general caption setup cannot replace it.
    for (auto [note, literal] : { std::pair { &danteNote, PreferenceText::danteNoteLiteral }, std::pair { &restartNote, PreferenceText::restartNoteLiteral } })
    {
        PreferenceText::setupCaption (*this, *note, XLiteral::XgetLiteral (literal));
        note->setColour (juce::Label::textColourId, juce::Colours::red);
    }

    // A starting size only: the dialog's resized replaces the width and XactivateScreen the
    // height.
    setSize (500, 455);
}

// Maps a stored tolerance to the first item whose time covers it: 5 gives item 2, which stands for
// 6. Values below 4, negative ones included, give item 1; above 12 the result is 0, and the caller
// then leaves the box alone.
int XZidadidPreferenceGeneralScreen::XofflineItemFor (int v)
{
    return v < 4 ? 1 : v <= 6 ? 2 : v <= 12 ? 3 : 0;
}

// Works like XofflineItemFor on the seven polling times: 45 gives item 5, which stands for 60.
// Zero and below give item 1, and anything above 300 gives 0 for no item.
int XZidadidPreferenceGeneralScreen::XpollingItemFor (int v)
{
    return v <= 0 ? 1 : v <= 5 ? 2 : v <= 10 ? 3 : v <= 30 ? 4 : v <= 60 ? 5 : v <= 120 ? 6 : v <= 300 ? 7 : 0;
}

// Copies the settings into the widgets without notifications. With them, comboBoxChanged and
// buttonClicked would treat the loading as user input, mark the settings modified and even switch
// the unit roles.
void XZidadidPreferenceGeneralScreen::XactivateScreen()
{
    auto& s = PreferenceText::settings();
    const auto quiet = juce::dontSendNotification;

    // A stored value no item stands for leaves the box without a selection or as it was.
    regionBox.setSelectedId (s.region + 1, quiet);
    languageBox.setSelectedId (s.language + 1, quiet);
    versionLabel.setText (s.softwareVersion, quiet);
    folderLabel.setText (s.appDataFolder, quiet);
    skipDanteToggle.setToggleState (s.skipDante, quiet);
    danteNote.setVisible (s.skipDante);
    startupToggle.setToggleState (s.displayStartup, quiet);
    advancedToggle.setToggleState (s.showAdvancedMenu, quiet);
    newVersionToggle.setToggleState (s.displayNewVersionMessage, quiet);
    pcPanelRoleToggle.setToggleState (s.pelorandPCPanelRole, quiet);
    unitRoleToggle.setToggleState (s.varnelUnitRole, quiet);

    if (const int item = XofflineItemFor (s.offlineTolerance); item > 0)
        offlineBox.setSelectedId (item, quiet);

    if (const int item = XpollingItemFor (s.dsp3rdPartyPeriodicRead); item > 0)
        pollingBox.setSelectedId (item, quiet);

    // Only the height is set here, 50 beyond the 130 high network group. The width belongs to the
    // dialog and is kept.
    setSize (getWidth(), networkTop + 180);
}

void XZidadidPreferenceGeneralScreen::comboBoxChanged (juce::ComboBox* box)
{
    auto& s = PreferenceText::settings();
    const int id = box->getSelectedId();

    // Id 0 means that nothing is selected; going on would store -1 as a region or language, or
    // read before the start of a value table.
    if (id <= 0)
        return;

    // Writes and raises the flag only on a real change, so choosing the value already stored
    // causes no save. The setting is a generic reference because the fields need not share one
    // type.
    auto store = [&s] (auto& setting, int value)
    {
        if (setting != value)
        {
            setting = value;
            s.settingsModified = true;
        }
    };

    if (box == &regionBox)
        store (s.region, id - 1);
    else if (box == &languageBox)
        store (s.language, id - 1);
    else if (box == &offlineBox && id <= 3)
        store (s.offlineTolerance, C_offlineToranceTime[id - 1]);
    else if (box == &pollingBox && id <= 7)
        store (s.dsp3rdPartyPeriodicRead, C_3rdPartySyncTime[id - 1]);
}

// A toggle has already flipped when this runs, so state is the new value. The two role toggles do
// not store it directly: xswitchRole decides what is kept, because the switch can fail.
void XZidadidPreferenceGeneralScreen::buttonClicked (juce::Button* button)
{
    auto& s = PreferenceText::settings();
    const bool state = button->getToggleState();

    if (button == &skipDanteToggle)
    {
        s.skipDante = state;
        danteNote.setVisible (state);
    }
    else if (button == &startupToggle)
        s.displayStartup = state;
    else if (button == &advancedToggle)
        s.showAdvancedMenu = state;
    else if (button == &newVersionToggle)
        s.displayNewVersionMessage = state;
    else if (button == &pcPanelRoleToggle)
        xswitchRole (pcPanelRoleToggle, s.pelorandPCPanelRole, &XPelorandService::XswitchPCPanelRole);
    else if (button == &unitRoleToggle)
        xswitchRole (unitRoleToggle, s.varnelUnitRole, &XVarnelService::XswitchUnitRole);
    else
        return;

    s.settingsModified = true;
}

// Tries the switch first and stores the outcome, not the wish. The setting comes in by reference,
// so one routine serves both roles; switchRole reports through its result and lists the ports it
// could not use in failedPorts.
void XZidadidPreferenceGeneralScreen::xswitchRole (juce::ToggleButton& toggle, bool& setting, RoleSwitch switchRole)
{
    // Offline there is no service: the setting acts at the next online start.
    const bool on = toggle.getToggleState();
    juce::Array<int> failedPorts;
    const bool switched = switchRole (on, failedPorts);
    // True only when the role was asked for and the switch succeeded. Any failure stores false,
    // also a failure while switching off.
    setting = on && switched;

    if (! switched)
    {
        // Brings the toggle in line with the stored false. It must stay silent: a notification
        // would run buttonClicked again and start a second switch.
        toggle.setToggleState (false, juce::dontSendNotification);
        XUnitRoles::XshowPortNotice (failedPorts);
    }
}

void XZidadidPreferenceGeneralScreen::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
    XBaseDialog::XpaintGroupBox (g, getWidth(), generalTop, 255, XLabelText::XgetLabel (PreferenceText::generalRow));
    XBaseDialog::XpaintGroupBox (g, getWidth(), networkTop, 130, XLabelText::XgetLabel (PreferenceText::networkRow));
}

// Shared by XneededWidth and resized, so the width asked for and the width laid out start from the
// same caption column.
int XZidadidPreferenceGeneralScreen::XcaptionColumnWidth() const
{
    return XBaseDialog::XcaptionColumnWidth (captions, PreferenceText::captionColumn);
}

// The narrowest width at which captions and choices fit. With a caption column of 120 and no box
// wider than 240 it is 70 + 120 + 240 + 70 = 500.
int XZidadidPreferenceGeneralScreen::XneededWidth()
{
    int widgets = PreferenceText::widgetColumn;

    for (auto* box : { &regionBox, &languageBox, &offlineBox, &pollingBox })
        widgets = juce::jmax (widgets, XBaseDialog::XcomboBoxWidth (*box, 0));

    return PreferenceText::margin + XcaptionColumnWidth() + widgets + PreferenceText::margin;
}

// Captions start at the left margin and widgets right after the caption column, both measured on
// the current texts. At a width of 556 and a caption column of 120, x is 190 and the widgets get
// 556 - 190 - 70 = 296.
void XZidadidPreferenceGeneralScreen::resized()
{
    const int w = getWidth(), g = generalTop, n = networkTop;
    const int captionWidth = XcaptionColumnWidth(), x = PreferenceText::margin + captionWidth, widgetWidth = w - x - PreferenceText::margin;
    // Must stay in the order of captions 0 to 7, since the loop pairs the two arrays by index.
    juce::Component* widgets[] = { &regionBox, &languageBox, &versionLabel, &folderLabel, &skipDanteToggle, &startupToggle,
                                   &advancedToggle, &newVersionToggle };

    for (int row = 0; row < 8; ++row)
    {
        const int y = g + 20 + 25 * row;
        captions[row].setBounds (PreferenceText::margin, y, captionWidth, 20);
        // Toggles get only their box width, which leaves the rest of the row free; the Dante note
        // uses that space.
        const bool toggle = dynamic_cast<juce::ToggleButton*> (widgets[row]) != nullptr;
        widgets[row]->setBounds (x, y, toggle ? 30 : widgetWidth, 20);
    }

    // Row 4, the skip-Dante row, lies at g + 20 + 25 * 4 = g + 120, so the note stands beside its
    // toggle. The restart note takes the place of a ninth row at g + 220.
    danteNote.setBounds (x + 40, g + 120, widgetWidth - 40, 20);
    restartNote.setBounds (PreferenceText::margin, g + 220, w - 2 * PreferenceText::margin, 20);
    captions[8].setBounds (PreferenceText::margin, n + 20, captionWidth, 20);
    offlineBox.setBounds (x, n + 20, widgetWidth, 20);
    captions[9].setBounds (PreferenceText::margin, n + 45, captionWidth, 20);
    pollingBox.setBounds (x, n + 45, widgetWidth, 20);
    captions[10].setBounds (PreferenceText::margin, n + 70, captionWidth, 20);
    pcPanelRoleToggle.setBounds (x, n + 70, 30, 20);
    captions[11].setBounds (PreferenceText::margin, n + 95, captionWidth, 20);
    unitRoleToggle.setBounds (x, n + 95, 30, 20);
}

//==============================================================================
const int XZidadidPreferenceEditingScreen::C_simpleEditGUINum[3] = { 5, 10, 0 };
// Maps the list position to the stored size code. The codes are not in order of size: through
// scaleFactorOf this sequence gives 1.3, 1.2, 1.1, 1.0, 0.9 and 0.8, so the list runs from largest
// to smallest.
const int XZidadidPreferenceEditingScreen::C_fontSizeNum[6] = { 0, 4, 5, 1, 2, 3 };

namespace PreferenceText
{
    /** The program's look-and-feel, or null before it is set up. */
    XLookAndFeel* programLookAndFeel() { return XLookAndFeels::C_Singleton.generalLookAndFeel.get(); }

    // Indexed by the stored size code, not by the list position. A code outside 0 to 5 gets 0.9,
    // the same factor as code 2.
    float scaleFactorOf (int code)
    {
        static constexpr float factors[] = { 1.3f, 1.0f, 0.9f, 0.8f, 1.2f, 1.1f };
        return juce::isPositiveAndBelow (code, 6) ? factors[code] : 0.9f;
    }
}

// The font list is filled once, here; XactivateScreen later changes only the selection. Fonts
// found after construction do not appear until the dialog is built again.
XZidadidPreferenceEditingScreen::XZidadidPreferenceEditingScreen()
{
    PreferenceText::setupCaption (*this, dragCaption, XLabelText::XgetLabel (PreferenceText::simplifiedGraphicRow));
    PreferenceText::setupCaption (*this, fontCaption, XLabelText::XgetLabel (PreferenceText::fontRow));
    PreferenceText::setupCaption (*this, sizeCaption, XLabelText::XgetLabel (PreferenceText::fontSizeRow));

    for (int i = 0; i < 3; ++i)
        dragBox.addItem (XLabelText::XgetLabel (PreferenceText::dragNameRows[i]), i + 1);

    auto* lookAndFeel = PreferenceText::programLookAndFeel();
    // Without a look-and-feel there is no list of installed fonts, so the default names are
    // offered.
    const auto fonts = lookAndFeel != nullptr ? lookAndFeel->installedTypefaceNames : XSystemSetting::C_defaultFontArray;
    // Fonts and sizes are kept per language. The clamp keeps an out-of-range language from
    // indexing outside the array; the other methods of this screen clamp the same way, so they all
    // use the same entry.
    const auto& stored = PreferenceText::settings().selectedFont[juce::jlimit (0, XSystemSetting::C_languageCount - 1, PreferenceText::settings().language)];
    // Stays 0, no selection, when the stored font is not in the list.
    int selected = 0;

    for (int i = 0; i < fonts.size(); ++i)
    {
        fontBox.addItem (fonts[i], i + 1);

        if (fonts[i] == stored)
            selected = i + 1;
    }

    fontBox.setSelectedId (selected, juce::dontSendNotification);

    for (int i = 0; i < 6; ++i)
        sizeBox.addItem (XLabelText::XgetLabel (PreferenceText::fontSizeNameRows[i]), i + 1);

    for (auto* box : { &dragBox, &fontBox, &sizeBox })
        PreferenceText::setupCombo (*this, *box, this);

    sampleLabel.setText (XLiteral::XgetLiteral (PreferenceText::sampleTextLiteral), juce::dontSendNotification);
    addAndMakeVisible (sampleLabel);

    applyButton.setButtonText (XLabelText::XgetLabel (PreferenceText::applyFontRow));
    restoreButton.setButtonText (XLabelText::XgetLabel (PreferenceText::restoreDefaultRow));

    for (auto* button : { &applyButton, &restoreButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    // Nothing differs from the settings yet; comboBoxChanged enables the button once something
    // does.
    applyButton.setEnabled (false);
    setSize (500, 280);
}

// Pixel height for the sample: code 4 gives 15 * 1.2 = 18. An unknown code, such as the -1 of
// xselectedSize, gives 13.5, which equals 15 * 0.9 and so matches the fallback of scaleFactorOf.
float XZidadidPreferenceEditingScreen::XsampleHeight (int code)
{
    return juce::isPositiveAndBelow (code, 6) ? 15.0f * PreferenceText::scaleFactorOf (code) : 13.5f;
}

// Returns the size code, not the item id: item 2 gives code 4. Without a selection it returns -1,
// which no stored code in the table equals and which buttonClicked refuses to apply.
int XZidadidPreferenceEditingScreen::xselectedSize() const
{
    const int id = sizeBox.getSelectedId();
    return id >= 1 && id <= 6 ? C_fontSizeNum[id - 1] : -1;
}

// Draws from the boxes and not from the settings, so the user sees a choice before applying it.
void XZidadidPreferenceEditingScreen::xupdateSample()
{
    // No font chosen yet for the language: the sample shows the default one (a font without a
    // name has no typeface to draw with).
    const auto name = fontBox.getText().isNotEmpty() ? fontBox.getText() : juce::Font::getDefaultSansSerifFontName();
    sampleLabel.setFont (juce::Font (name, XsampleHeight (xselectedSize()), juce::Font::plain));
}

// Puts the boxes back to the stored values. It also runs after Apply and Restore and on each
// return to this tab, so a font choice that was not applied is dropped then.
void XZidadidPreferenceEditingScreen::XactivateScreen()
{
    auto& s = PreferenceText::settings();
    const int language = juce::jlimit (0, XSystemSetting::C_languageCount - 1, s.language);
    const auto quiet = juce::dontSendNotification;

    for (int i = 0; i < 3; ++i)
        if (s.editingSimplifyCount == C_simpleEditGUINum[i])
            dragBox.setSelectedId (i + 1, quiet);

    // Set by text and not by id: a stored font missing from the list is still shown by name, only
    // without a selected item.
    fontBox.setText (s.selectedFont[language], quiet);
    const int size = s.fontSize[language];

    for (int i = 0; i < 6; ++i)
        if (C_fontSizeNum[i] == size)
            sizeBox.setSelectedId (i + 1, quiet);

    // The boxes now show the stored values, so there is nothing to apply.
    applyButton.setEnabled (false);
    xupdateSample();
    setSize (getWidth(), editingTop + 270);
}

// The first box takes effect at once; a font or size choice only updates the sample and the Apply
// button, and the settings stay as they are until Apply.
void XZidadidPreferenceEditingScreen::comboBoxChanged (juce::ComboBox* box)
{
    auto& s = PreferenceText::settings();
    const int language = juce::jlimit (0, XSystemSetting::C_languageCount - 1, s.language);

    if (box == &dragBox)
    {
        const int id = dragBox.getSelectedId();

        // The id check comes first because it guards the table index: id 0 would read entry -1.
        if (id >= 1 && id <= 3 && s.editingSimplifyCount != C_simpleEditGUINum[id - 1])
        {
            s.editingSimplifyCount = C_simpleEditGUINum[id - 1];
            s.settingsModified = true;
        }

        return;
    }

    // Compared afresh on every change, so going back to the stored font and size disables the
    // button again.
    applyButton.setEnabled (fontBox.getText() != s.selectedFont[language] || xselectedSize() != s.fontSize[language]);
    xupdateSample();
}

void XZidadidPreferenceEditingScreen::buttonClicked (juce::Button* button)
{
    auto& s = PreferenceText::settings();
    const int language = juce::jlimit (0, XSystemSetting::C_languageCount - 1, s.language);
    auto* lookAndFeel = PreferenceText::programLookAndFeel();

    if (button == &applyButton)
    {
        const auto font = fontBox.getText();
        const int size = xselectedSize();

        // The setting and the look-and-feel change together or not at all. Without a look-and-feel
        // the stored font stays as it was.
        if (lookAndFeel != nullptr && font.isNotEmpty() && font != s.selectedFont[language])
        {
            s.selectedFont[language] = font;
            lookAndFeel->XsetDefaultFontTypeFaceName (font);
            s.settingsModified = true;
        }

        // Without a chosen size there is nothing to apply.
        if (lookAndFeel != nullptr && size >= 0 && size != s.fontSize[language])
        {
            s.fontSize[language] = size;
            lookAndFeel->XsetFontSizeClass (size);
            s.settingsModified = true;
        }

        // Reloads both boxes from what was really stored, which also disables Apply and redraws
        // the sample.
        XactivateScreen();
    }
    else if (button == &restoreButton)
    {
        if (lookAndFeel == nullptr)
            return;

        // The look-and-feel picks the fonts itself, and its choice is then read back into the
        // settings of the current language. If it reports failure, the stored values stay and the
        // boxes merely return to them.
        if (lookAndFeel->XpickPerferredFonts())
        {
            s.selectedFont[language] = lookAndFeel->currentTypefaceName;
            s.fontSize[language] = lookAndFeel->fontSizeIndex;
            s.settingsModified = true;
        }

        XactivateScreen();
    }
}

void XZidadidPreferenceEditingScreen::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
    XBaseDialog::XpaintGroupBox (g, getWidth(), editingTop, 55, XLabelText::XgetLabel (PreferenceText::designEditingRow));
    XBaseDialog::XpaintGroupBox (g, getWidth(), fontTop, 165, XLabelText::XgetLabel (PreferenceText::fontSelectionRow));
}

int XZidadidPreferenceEditingScreen::XcaptionColumnWidth() const
{
    return XBaseDialog::XcaptionColumnWidth (std::initializer_list<const juce::Label*> { &dragCaption, &fontCaption, &sizeCaption },
                                             PreferenceText::captionColumn);
}

int XZidadidPreferenceEditingScreen::XneededWidth()
{
    // The font and size boxes share their row with a button.
    const int widgets = juce::jmax (PreferenceText::widgetColumn, XBaseDialog::XcomboBoxWidth (dragBox, 0),
                                    XBaseDialog::XcomboBoxWidth (fontBox, 0) + 40, XBaseDialog::XcomboBoxWidth (sizeBox, 0) + 40);
    return PreferenceText::margin + XcaptionColumnWidth() + widgets + PreferenceText::margin;
}

void XZidadidPreferenceEditingScreen::resized()
{
    const int w = getWidth(), e = editingTop, f = fontTop;
    const int captionWidth = XcaptionColumnWidth(), x = PreferenceText::margin + captionWidth, widgetWidth = w - x - PreferenceText::margin;
    dragCaption.setBounds (PreferenceText::margin, e + 20, captionWidth, 20);
    dragBox.setBounds (x, e + 20, widgetWidth, 20);
    fontCaption.setBounds (PreferenceText::margin, f + 20, captionWidth, 20);
    fontBox.setBounds (x, f + 20, widgetWidth - 40, 20);
    restoreButton.setBounds (w - 140, f + 20, 70, 20);
    sizeCaption.setBounds (PreferenceText::margin, f + 45, captionWidth, 20);
    sizeBox.setBounds (x, f + 45, widgetWidth - 40, 20);
    // Ends at w - 155, which leaves 15 pixels before the Apply button at w - 140.
    sampleLabel.setBounds (x + 5, f + 70, widgetWidth - 90, 80);
    applyButton.setBounds (w - 140, f + 70, 70, 20);
}

//==============================================================================
const int XZidadidPreferenceDebugScreen::C_debugLevelNum[5] = { 0, 1, 2, 3, 4 };

// The four captions follow the order of the widgets array in resized, which pairs them by index.
XZidadidPreferenceDebugScreen::XZidadidPreferenceDebugScreen()
{
    const XLabelTextID captionRows[] = { PreferenceText::enableDebugLogRow, PreferenceText::logLocationRow, PreferenceText::logToFileRow, PreferenceText::dspDebugRow };

    for (int i = 0; i < 4; ++i)
        PreferenceText::setupCaption (*this, captions[i], XLabelText::XgetLabel (captionRows[i]));

    for (int i = 0; i < 5; ++i)
        levelBox.addItem (XLabelText::XgetLabel (PreferenceText::levelNameRows[i]), i + 1);

    PreferenceText::setupCombo (*this, levelBox, this);
    PreferenceText::setupCaption (*this, logPathLabel, {});

    for (auto* toggle : { &logToFileToggle, &dspDebugToggle })
    {
        toggle->addListener (this);
        addAndMakeVisible (toggle);
    }

    PreferenceText::setupCaption (*this, warningLabel, XLabelText::XgetLabel (PreferenceText::dspDebugWarningRow));
    warningLabel.setColour (juce::Label::textColourId, juce::Colours::red);

    // Has to be set before the note is laid out, as xlayoutReleaseNote measures the text with the
    // label's own font.
    releaseNoteLabel.setFont (XLookAndFeel::C_fontSizeLarge);
    releaseNoteLabel.setColour (juce::Label::backgroundColourId, juce::Colours::lightgrey);
    releaseNoteLabel.setColour (juce::Label::textColourId, juce::Colours::grey);
    releaseNoteLabel.setJustificationType (juce::Justification::topLeft);
    // The false keeps ownership with this screen: the label is a member, and a view that deleted
    // it would free memory it does not own.
    releaseNoteView.setViewedComponent (&releaseNoteLabel, false);
    addAndMakeVisible (releaseNoteView);
    setSize (500, 495);
}

// Detaches the label so that the view no longer points to it while the members are destroyed.
XZidadidPreferenceDebugScreen::~XZidadidPreferenceDebugScreen()
{
    releaseNoteView.setViewedComponent (nullptr, false);
}

// The log level comes from the logger itself, so the box shows the level in force; the toggles
// come from the settings.
void XZidadidPreferenceDebugScreen::XactivateScreen()
{
    auto& s = PreferenceText::settings();
    const int level = XLogger::C_CurrentLogLevel.load();

    // A level of 5 or more leaves the box as it was, and a negative one shows as item 1. The
    // notification reaches comboBoxChanged later, which writes nothing when the level already
    // matches.
    if (level < 5)
        levelBox.setSelectedId (juce::jmax (0, level) + 1, juce::sendNotificationAsync);

    // The file this instance writes: another instance running beside it writes its own.
    logPathLabel.setText (XLogger::XgetLogFile().getFullPathName(), juce::dontSendNotification);
    logToFileToggle.setToggleState (s.logToFile.load(), juce::dontSendNotification);
    dspDebugToggle.setToggleState (s.logDSPDebug, juce::dontSendNotification);
    releaseNoteLabel.setText (XSystemSetting::C_swReleaseNote, juce::dontSendNotification);
    // The label's height depends on its text, so the layout follows every change of the text.
    xlayoutReleaseNote();
    setSize (getWidth(), debugTop + 485);
}

// Wraps the text at the label's width and makes the label as high as the result, so the view can
// scroll through all of it. Called after a change of text and after a change of width, since both
// move the line breaks.
void XZidadidPreferenceDebugScreen::xlayoutReleaseNote()
{
    // The view is w - 140 wide, so the label is 20 narrower and leaves room for the vertical
    // scroll bar: at 556 the view has 416 and the label 396. The lower limit of 1 covers a screen
    // that has no usable width yet.
    const int width = juce::jmax (1, getWidth() - 160);
    juce::AttributedString text;
    text.setWordWrap (juce::AttributedString::byWord);
    text.append (releaseNoteLabel.getText(), releaseNoteLabel.getFont());
    juce::TextLayout layout;
    layout.createLayout (text, (float) width);
    // Rounded up so that a fraction of a line is not cut off, with 50 more as space at the end.
    releaseNoteLabel.setSize (width, (int) std::ceil (layout.getHeight()) + 50);
}

// The level is written to the logger, not to the settings, and settingsModified is left alone. The
// comparison makes the late notification from XactivateScreen harmless when nothing has changed.
void XZidadidPreferenceDebugScreen::comboBoxChanged (juce::ComboBox* box)
{
    const int id = box->getSelectedId();

    if (box == &levelBox && id >= 1 && id <= 5 && XLogger::C_CurrentLogLevel.load() != C_debugLevelNum[id - 1])
        XLogger::C_CurrentLogLevel = (XLogLevel) C_debugLevelNum[id - 1];
}

void XZidadidPreferenceDebugScreen::buttonClicked (juce::Button* button)
{
    auto& s = PreferenceText::settings();

    if (button == &logToFileToggle)
        s.logToFile = logToFileToggle.getToggleState();
    else if (button == &dspDebugToggle)
        s.logDSPDebug = dspDebugToggle.getToggleState();
    else
        return;

    s.settingsModified = true;
}

void XZidadidPreferenceDebugScreen::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
    XBaseDialog::XpaintGroupBox (g, getWidth(), debugTop, 155, XLabelText::XgetLabel (PreferenceText::debugInfoRow));

    if (XOem::XcurrentIndex() == 0)
        XBaseDialog::XpaintGroupBox (g, getWidth(), releaseTop, 280, XLabelText::XgetLabel (PreferenceText::releaseNoteRow));
}

int XZidadidPreferenceDebugScreen::XcaptionColumnWidth() const
{
    return XBaseDialog::XcaptionColumnWidth (captions, PreferenceText::captionColumn);
}

int XZidadidPreferenceDebugScreen::XneededWidth()
{
    const int widgets = juce::jmax (PreferenceText::widgetColumn, XBaseDialog::XcomboBoxWidth (levelBox, 0));
    return PreferenceText::margin + XcaptionColumnWidth() + widgets + PreferenceText::margin;
}

void XZidadidPreferenceDebugScreen::resized()
{
    const int w = getWidth(), d = debugTop, r = releaseTop;
    const int captionWidth = XcaptionColumnWidth(), x = PreferenceText::margin + captionWidth, widgetWidth = w - x - PreferenceText::margin;
    juce::Component* widgets[] = { &levelBox, &logPathLabel, &logToFileToggle, &dspDebugToggle };

    for (int i = 0; i < 4; ++i)
    {
        captions[i].setBounds (PreferenceText::margin, d + 20 + 25 * i, captionWidth, 20);
        widgets[i]->setBounds (x, d + 20 + 25 * i, widgetWidth, 20);
    }

    // Two lines: the warning is a sentence in every language.
    warningLabel.setBounds (x, d + 120, widgetWidth, 40);
    releaseNoteView.setBounds (70, r + 20, w - 140, 250);
    // The new width moves the line breaks, so the height of the note has to be worked out again.
    xlayoutReleaseNote();
}

//==============================================================================
XZidadidPreferenceDialog* XZidadidPreferenceDialog::XgetInstance()
{
    // Built on the first call and again after the dialog has been deleted, since the destructor
    // clears the pointer. There is no lock, and building components belongs on the message thread.
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidPreferenceDialog();

    return C_Singleton;
}

// The screens have to exist before the tabs: adding the first tab selects it, and that calls
// currentTabChanged, which activates the general screen while this constructor is still running.
XZidadidPreferenceDialog::XZidadidPreferenceDialog()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
    C_generalScreen = new XZidadidPreferenceGeneralScreen();
    C_generalScroll = new XScrollWindow();
    // False leaves ownership with the dialog, here and for the other two screens; the destructor
    // deletes them.
    C_generalScroll->setViewedComponent (C_generalScreen, false);
    C_editingScreen = new XZidadidPreferenceEditingScreen();
    C_editingScroll = new XScrollWindow();
    C_editingScroll->setViewedComponent (C_editingScreen, false);
    C_debugScreen = new XZidadidPreferenceDebugScreen();
    C_debugScroll = new XScrollWindow();
    C_debugScroll->setViewedComponent (C_debugScreen, false);

    doneButton.setButtonText (XLabelText::XgetLabel (PreferenceText::doneRow));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);

    setTabBarDepth (25);
    const auto colour = XGUIConstant::C_dialogScreenBackgroundColour;
    // The order of these calls fixes the tab indexes that xactivateTab tests: 0 general, 1 look
    // and feel, 2 debug. The final false keeps the tab component from deleting the scroll windows,
    // which the destructor does.
    addTab (XLabelText::XgetLabel (PreferenceText::generalRow), colour, C_generalScroll, false);
    addTab (XLabelText::XgetLabel (PreferenceText::lookAndFeelRow), colour, C_editingScroll, false);
    addTab (XLabelText::XgetLabel (PreferenceText::debugInfoRow), colour, C_debugScroll, false);
    setSize (PreferenceText::dialogWidth, 420);
}

XZidadidPreferenceDialog::~XZidadidPreferenceDialog()
{
    // The order matters: first the tabs let go of the scroll windows, then the scroll windows of
    // the screens, and only then is anything deleted, so no component is left pointing to a
    // deleted one.
    clearTabs();

    for (auto* scroll : { C_generalScroll, C_editingScroll, C_debugScroll })
        scroll->setViewedComponent (nullptr, false);

    delete C_generalScreen;
    delete C_generalScroll;
    delete C_editingScreen;
    delete C_editingScroll;
    delete C_debugScreen;
    delete C_debugScroll;
    // The pointers are static and outlive the dialog; left as they were, a later null check would
    // pass on deleted objects.
    C_generalScreen = nullptr;
    C_generalScroll = nullptr;
    C_editingScreen = nullptr;
    C_editingScroll = nullptr;
    C_debugScreen = nullptr;
    C_debugScroll = nullptr;

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

// Reloads the screen on every switch, so it shows settings changed elsewhere in the meantime. An
// index other than 0 to 2, such as -1 when the tabs are cleared, is recorded and activates
// nothing.
void XZidadidPreferenceDialog::xactivateTab (int index)
{
    currentTab = index;

    if (index == 0)
        C_generalScreen->XactivateScreen();
    else if (index == 1)
        C_editingScreen->XactivateScreen();
    else if (index == 2)
        C_debugScreen->XactivateScreen();
}

void XZidadidPreferenceDialog::XloadDialogData()
{
    // Wide enough for the captions and choices of the current language on every tab.
    int needed = 0;

    if (C_generalScreen != nullptr)
        needed = juce::jmax (C_generalScreen->XneededWidth(), C_editingScreen->XneededWidth(), C_debugScreen->XneededWidth());

    // The 24 is what resized takes off again for the screens: a needed width of 600 gives a dialog
    // of 624 and screens of 600. Up to 556 the dialog keeps its usual 580.
    setSize (juce::jmax (PreferenceText::dialogWidth, needed + 24), getHeight());
    // Runs after setSize so that the screen is activated at its final width. With no tab selected
    // the first screen is loaded.
    xactivateTab (getCurrentTabIndex() < 0 ? 0 : getCurrentTabIndex());
}

// The tab component also calls this while tabs are being added or cleared, hence the check that
// the screens exist.
void XZidadidPreferenceDialog::currentTabChanged (int newIndex, const juce::String&)
{
    if (C_generalScreen != nullptr)
        xactivateTab (newIndex);
}

void XZidadidPreferenceDialog::paint (juce::Graphics& g)
{
    juce::TabbedComponent::paint (g);
    g.setColour (juce::Colours::grey);
    g.drawRect (getLocalBounds(), 1);
}

// The base class goes first because it stretches the current tab's content over the whole area;
// the sizes set below then shorten it to make room for the button.
void XZidadidPreferenceDialog::resized()
{
    juce::TabbedComponent::resized();
    const int w = getWidth(), h = getHeight();

    for (auto [scroll, screen] : { std::pair<XScrollWindow*, juce::Component*> { C_generalScroll, C_generalScreen },
                                   std::pair<XScrollWindow*, juce::Component*> { C_editingScroll, C_editingScreen },
                                   std::pair<XScrollWindow*, juce::Component*> { C_debugScroll, C_debugScreen } })
    {
        if (scroll == nullptr)
            continue;

        // At a height of 420 the scroll window gets 341 and the button starts at 371, so the 25
        // high tab bar and the window fit above it.
        scroll->setSize (w - 4, h - 79);
        // 20 narrower than the scroll window, which leaves space for its vertical scroll bar, but
        // never below 430. The height is kept because the screen chose it when it was activated.
        screen->setSize (juce::jmax (430, w - 24), screen->getHeight());
    }

    doneButton.setBounds ((w - 74) / 2, h - 49, 70, 30);
}

void XZidadidPreferenceDialog::buttonClicked (juce::Button* button)
{
    if (button != &doneButton)
        return;

    // Without a change nothing is written to disk. If the dialog is closed some other way, the
    // changed values and the flag stay in memory and the next Done saves them.
    if (PreferenceText::settings().settingsModified)
    {
        XSystemSetting::XsaveSystemXML();
        // Cleared only after the save, so a second Done does not write the same settings again.
        PreferenceText::settings().settingsModified = false;
    }

    XexitDialog (0);
}
