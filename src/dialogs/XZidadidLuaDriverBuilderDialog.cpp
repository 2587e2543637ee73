/*
 * Shows the Lua device drivers of the definition library in a table and lets the user load, edit,
 * copy, export, import or delete them. The screen keeps a sorted list of driver IDs under a
 * recursive lock and looks the definition up again when a cell is drawn or clicked. After a change
 * the ID list is rebuilt first and the table updated second. New, copy and edit go to the dialog,
 * which notes the action and closes with a driver ID as its result. Finished downloads are handed
 * to the message thread and drawn by a timer.
 */
#include "dialogs/XZidadidLuaDriverBuilderDialog.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XLuaDeviceDriverDefinition.h"
#include "dialogs/XZidadidPresetDetailDialog.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XLookAndFeel.h"
#include "model/core/XObjectFactory.h"
#include "services/QueltoServiceTypes.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"
#include "thirdparty/XLuaDriverContainer.h"

namespace LuaDriverListText
{
    constexpr XLabelTextID title = 891, heading = 894, create = 895, import = 927, official = 901, custom = 454, installed = 811,
                           loading = 744, loadDriver = 902, edit = 903, copy = 87, exportDriver = 928, deleteDriver = 89,
                           descriptionLabel = 405, manufacturerLabel = 24, authorLabel = 401, createDateLabel = 935, done = 219;
    constexpr int askDelete = 437, askExport = 444, chooseExport = 445, exported = 446, importedAs = 447, saveFailed = 448,
                  notADriver = 449, sameSignature = 464, deleteFirst = 465;

    // The values are the table's column IDs, which start at 1 because the table header does not
    // accept 0. Their order must match the columns array, whose entry i becomes column i + 1. The
    // columns from installedColumn onwards hold buttons, and refreshComponentForCell relies on
    // their being last.
    enum Column { id = 1, name, description, version, manufacturer, category, type, installedColumn, editColumn, copyColumn, exportColumn, deleteColumn };

    struct ColumnSpec { XLabelTextID header; int width; };
    // Header label row and initial width in pixels, in the order of Column: entry 0 is the ID
    // column with 50 pixels, entry 11 the delete column with 40.
    constexpr ColumnSpec columns[12] = { { 113, 50 }, { 114, 140 }, { 559, 200 }, { 896, 60 }, { 111, 120 }, { 897, 80 },
                                         { 115, 50 }, { 898, 70 }, { 903, 40 }, { 899, 60 }, { 928, 40 }, { 89, 40 } };

    inline const juce::String& label (XLabelTextID row) { return XLabelText::XgetLabel (row); }
    inline const juce::String& literal (int row) { return XLiteral::XgetLiteral (row); }

    /** "NAME (ID)" in double quotes, as the questions name a driver. */
    inline juce::String quoted (const XLuaDeviceDriverDefinition& d) { return d.name + " (" + juce::String (d.ID) + ")\""; }
}

XZidadidLuaDriverBuilderDialog* XZidadidLuaDriverBuilderDialog::C_Singleton = nullptr;
// The screen and its scroll window are created by the dialog's constructor, so both are null until
// XgetInstance has run.
XScrollWindow* XZidadidLuaDriverBuilderDialog::C_driverScroll = nullptr;
XZidadidLuaDriverListScreen* XZidadidLuaDriverBuilderDialog::C_driverList = nullptr;

//==============================================================================
XZidadidLuaDriverListScreen::XZidadidLuaDriverListScreen()
{
    using namespace LuaDriverListText;

    titleLabel.setText (label (heading), juce::dontSendNotification);
    titleLabel.setFont (XLookAndFeel::C_fontSizeLarge);
    titleLabel.setColour (juce::Label::textColourId, XGUIConstant::C_dialogScreenTextColour);
    titleLabel.setJustificationType (juce::Justification::centred);
    addAndMakeVisible (titleLabel);

    createButton.setButtonText (label (create));
    importButton.setButtonText (label (import));

    for (auto* button : { &createButton, &importButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    table.setModel (this);
    table.setColour (juce::ListBox::outlineColourId, juce::Colours::grey);
    table.setOutlineThickness (1);

    for (int i = 0; i < 12; ++i)
    {
        // Text columns can be resized down to 40 (ID and Type 50); the others keep their width.
        const auto& c = columns[i];
        const int minimum = i == 0 || i == 6 ? 50 : i < 6 ? 40 : c.width;
        const int flags = juce::TableHeaderComponent::visible | (i < 6 ? juce::TableHeaderComponent::resizable : juce::TableHeaderComponent::sortable);
        table.getHeader().addColumn (label (c.header), i + 1, c.width, minimum, -1, flags);
    }

    addAndMakeVisible (table);
    // From here on the loader reports finished files to XfileDownloadCompleted; the destructor has
    // to undo this registration first.
    loader.XaddDownloadListener (this);
    setSize (940, 600);
}

XZidadidLuaDriverListScreen::~XZidadidLuaDriverListScreen()
{
    // Once removed, the loader neither calls nor is calling this screen; its thread ends with it.
    loader.XremoveDownloadListener (this);
    stopTimer();
    // The table is a member and outlives this destructor body, so it is detached before it could
    // ask a half-destroyed model for rows.
    table.setModel (nullptr);
    const std::lock_guard<std::recursive_mutex> lock (listLock);
    idList.clear();
}

// Rebuilds the row order from the library, ascending by ID and without the drivers marked as
// removed. The table is not told, so callers follow with xrefreshTable or leave that to the timer.
void XZidadidLuaDriverListScreen::xrefreshDriverDescList()
{
    const std::lock_guard<std::recursive_mutex> lock (listLock);
    idList.clear();

    auto ids = XDefinitionLibraryManager::C_Singleton.luaDriverLibrary.XgetDefinitionIDList();
    ids.sort();

    for (auto driverID : ids)
        if (auto* driver = XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition (driverID); driver != nullptr && ! driver->removedMark)
            idList.addIfNotAlreadyThere (driverID);
}

// Maps a table row to its definition, or to null when the row is out of range, the ID has left the
// library, or the driver is marked as removed. Rows hold IDs and not pointers, so a definition
// deleted since the last refresh shows up as null here. The lock is recursive because callers such
// as XgetCellText already hold it.
XLuaDeviceDriverDefinition* XZidadidLuaDriverListScreen::XgetRowDriver (int row)
{
    const std::lock_guard<std::recursive_mutex> lock (listLock);

    if (! juce::isPositiveAndBelow (row, idList.size()))
        return nullptr;

    auto* driver = dynamic_cast<XLuaDeviceDriverDefinition*> (XDefinitionLibraryManager::C_Singleton.luaDriverLibrary.XgetDefinition (idList[row]));
    return driver != nullptr && ! driver->removedMark ? driver : nullptr;
}

void XZidadidLuaDriverListScreen::xrefreshTable()
{
    // updateContent makes the table ask for the row count and the cell components again; the
    // repaint is needed as well for cells whose text changed while the row count stayed the same.
    table.updateContent();
    table.repaint();
}

// Empties the rows, forgets the selection and stops the timer. Load, delete and import call it
// before they rebuild the list, so whoever needs the timer must start it afterwards.
void XZidadidLuaDriverListScreen::XdeactivateScreen()
{
    {
        const std::lock_guard<std::recursive_mutex> lock (listLock);
        idList.clear();
        selectedDriverID = 0;
    }

    stopTimer();
    xrefreshTable();
}

int XZidadidLuaDriverListScreen::getNumRows()
{
    const std::lock_guard<std::recursive_mutex> lock (listLock);
    return idList.size();
}

void XZidadidLuaDriverListScreen::paintRowBackground (juce::Graphics& g, int row, int, int, bool selected)
{
    XpaintDialogTableRow (g, row, selected);
}

// Gives the text drawn in a cell. In a button column the text is "N/A" if the row has no such
// action and empty if a button covers the cell. A row without a driver gives empty text
// throughout.
juce::String XZidadidLuaDriverListScreen::XgetCellText (int row, int column)
{
    using namespace LuaDriverListText;
    const std::lock_guard<std::recursive_mutex> lock (listLock);
    auto* d = XgetRowDriver (row);

    if (d == nullptr)
        return {};

    switch (column)
    {
        case id:           return juce::String (d->ID);
        case name:         return d->name;
        case description:  return d->description;
        case version:      return d->VERSION;
        case manufacturer: return d->manufacturer;
        case category:     return d->category1;
        // The type is derived from the ID's range check, not from a field of the definition.
        case type:         return label (XLuaDeviceDriverDefinition::XisCustomDriverID (d->ID) ? custom : official);
        default:           return xcellAction (row, column) < 0 ? juce::String ("N/A") : juce::String();
    }
}

void XZidadidLuaDriverListScreen::paintCell (juce::Graphics& g, int row, int column, int width, int height, bool)
{
    using namespace LuaDriverListText;
    const auto text = XgetCellText (row, column);
    // The column is tested too, so that a driver whose name or category equals the "custom" label
    // is not painted red.
    const bool customType = column == type && text == label (custom);

    g.setColour (juce::Colours::grey);
    g.drawLine (0.0f, (float) height, (float) width, (float) height);
    g.drawLine ((float) width, 0.0f, (float) width, (float) height);
    g.setColour (customType ? juce::Colours::red : juce::Colours::grey);
    g.drawText (text, 2, 0, width - 4, height, text == "N/A" ? juce::Justification::centred : juce::Justification::centredLeft, true);
}

// Decides which button a cell gets, or -1 for none. XgetCellText and refreshComponentForCell both
// ask here, so a cell shows either "N/A" or a button. For example, an official driver that is not
// cached has just the load button and "N/A" in the other four action columns; once it is cached,
// copy is added. Edit and export need a custom driver with a cache file, while delete needs just a
// custom one.
int XZidadidLuaDriverListScreen::xcellAction (int row, int column)
{
    using namespace LuaDriverListText;
    const std::lock_guard<std::recursive_mutex> lock (listLock);
    auto* d = XgetRowDriver (row);

    if (d == nullptr)
        return -1;

    const bool isCustom = XLuaDeviceDriverDefinition::XisCustomDriverID (d->ID);

    switch (column)
    {
        case installedColumn: return QUELTO_TABLE_LOAD;
        case editColumn:      return d->cached && isCustom ? QUELTO_TABLE_EDIT : -1;
        case copyColumn:      return d->cached ? QUELTO_TABLE_COPY : -1;
        case exportColumn:    return d->cached && isCustom ? QUELTO_TABLE_EXPORT : -1;
        case deleteColumn:    return isCustom ? QUELTO_TABLE_DELETE : -1;
        default:              return -1;
    }
}

// Supplies the button of an action cell; the table owns what is returned here.
juce::Component* XZidadidLuaDriverListScreen::refreshComponentForCell (int row, int column, bool, juce::Component* existing)
{
    using namespace LuaDriverListText;
    const std::lock_guard<std::recursive_mutex> lock (listLock);
    // The table hands over the old component, which must be either returned or deleted. Building a
    // new one each time keeps the caption, the row number and the enabled state in step with the
    // driver.
    delete existing;

    const auto action = column >= installedColumn ? xcellAction (row, column) : -1;

    if (action < 0)
        return nullptr;

    auto* d = XgetRowDriver (row);
    XLabelTextID caption = deleteDriver;

    switch (column)
    {
        // The cached mark wins over the download mark, so a driver that is on disk reads as
        // installed even if a request is still noted.
        case installedColumn: caption = d->cached ? installed : d->downloadRequested ? loading : loadDriver; break;
        case editColumn:      caption = edit; break;
        case copyColumn:      caption = copy; break;
        case exportColumn:    caption = exportDriver; break;
        default:              break;
    }

    auto* cell = new XButtonTableComponent (row, column, this, label (caption), (QueltoTableAction) action);

    // The installed column keeps its button in all three states, as a caption; it can be clicked
    // only while the driver is neither cached nor requested.
    if (column == installedColumn)
        cell->button.setEnabled (! d->cached && ! d->downloadRequested);

    if (column == deleteColumn)
        cell->button.setColour (juce::TextButton::buttonColourId, juce::Colours::pink);

    return cell;
}

// Carries out a click on a cell button. False is returned only for a load that was not started; a
// row without a driver and the other actions return true.
bool XZidadidLuaDriverListScreen::XperformAction (int row, int, QueltoTableAction action)
{
    JUCE_ASSERT_MESSAGE_THREAD
    const std::lock_guard<std::recursive_mutex> lock (listLock);
    auto* d = XgetRowDriver (row);
    // Stored before the action runs, because the dialog's handler reads the ID from here: the
    // screen action itself carries no driver.
    selectedDriverID = d != nullptr ? d->ID : 0;

    if (d == nullptr)
        return true;

    const bool isCustom = XLuaDeviceDriverDefinition::XisCustomDriverID (d->ID);

    switch (action)
    {
        case QUELTO_TABLE_DELETE:
            // The cell rule offers this button for custom drivers only, and the check is repeated
            // here before anything is removed.
            if (isCustom)
                xdeleteDriver (d->ID);
            return true;

        case QUELTO_TABLE_EDIT:
            XsendScreenAction (screenListeners, (QueltoDialogScreenAction) XZidadidLuaDriverBuilderDialog::C_editDriver);
            return true;

        case QUELTO_TABLE_COPY:
            XsendScreenAction (screenListeners, (QueltoDialogScreenAction) XZidadidLuaDriverBuilderDialog::C_copyDriver);
            return true;

        case QUELTO_TABLE_LOAD:
        {
            // The queue call stands last, so a driver without an ID or download address, or one
            // already cached or requested, is rejected before anything is queued.
            if (d->ID == 0 || d->DL_URL.isEmpty() || d->cached || d->downloadRequested
                || ! XDefinitionLibraryManager::XqueueLuaDriverDownload (loader, *d))
                return false;

            loader.XstartLoader();
            // Emptying and refilling the rows makes the table build its buttons again, so that the
            // load button shows the driver's present state.
            XdeactivateScreen();
            xrefreshDriverDescList();
            xrefreshTable();
            refreshPending = false;
            // Must follow XdeactivateScreen, which stops the timer. It ticks until the loader's
            // thread has ended.
            startTimer (100);
            return true;
        }

        case QUELTO_TABLE_EXPORT:
            if (isCustom)
                xexportDriver (d->ID);
            return true;

        default:
            return true;
    }
}

// Asks first, then removes the driver from the settings and from the library and rebuilds the
// rows. The ID is passed by value, and the definition is not touched after the question, since the
// removal may end its life.
void XZidadidLuaDriverListScreen::xdeleteDriver (juce::uint32 driverID)
{
    using namespace LuaDriverListText;
    const auto* driver = XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition (driverID);

    if (driver == nullptr || ! XMessageBox::XshowOkCancelMessage (literal (askDelete) + quoted (*driver)))
        return;

    XSystemSetting::XremoveLocallyInstalledLuaDriverID (driverID);
    XDefinitionLibraryManager::XremoveLuaDeviceAndDriverID (driverID);
    XdeactivateScreen();
    xrefreshDriverDescList();
    xrefreshTable();
    refreshPending = false;
}

// Exports the driver's cache file byte for byte; the definition in memory is used just for the
// question. Cancelling the question or the file chooser leaves everything as it was.
void XZidadidLuaDriverListScreen::xexportDriver (juce::uint32 driverID)
{
    using namespace LuaDriverListText;
    const auto* driver = XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition (driverID);

    if (driver == nullptr || ! XMessageBox::XshowOkCancelMessage (literal (askExport) + quoted (*driver)))
        return;

    auto& settings = XSystemSetting::C_Singleton;
    juce::File target;

    if (! XMessageBox::XbrowseForFileToSave (literal (chooseExport), settings.browseFolder, "*.xml", true, target))
        return;

    // The folder is remembered before the copy, so the next chooser starts there even if the copy
    // fails.
    settings.browseFolder = target.getParentDirectory();
    const juce::File cache (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (driverID));

    // The copy goes through a staging file: a failed copy keeps what was there.
    juce::MemoryBlock bytes;

    // An unreadable cache file and a target that cannot be written end in the same warning.
    if (cache.loadFileAsData (bytes) && XUtility::XreplaceFileWithData (target, bytes.getData(), bytes.getSize()))
        XMessageBox::XshowInfoMessage (literal (exported) + target.getFullPathName() + "\"");
    else
        XMessageBox::XshowWarningMessage (XLiteral::XformatLiteral (XMessageRow::luaDriverExportFailed, { target.getFullPathName() }));
}

void XZidadidLuaDriverListScreen::buttonClicked (juce::Button* button)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (button == &createButton)
    {
        {
            const std::lock_guard<std::recursive_mutex> lock (listLock);
            // A new driver has no source row, so an earlier selection is dropped. The lock is
            // released before the dialog's handler runs.
            selectedDriverID = 0;
        }

        XsendScreenAction (screenListeners, (QueltoDialogScreenAction) XZidadidLuaDriverBuilderDialog::C_newDriver);
    }
    else if (button == &importButton)
    {
        ximportDriver();
    }
}

// Brings a driver file in as a new custom driver: it checks the file type, refuses a signature
// that is already installed, assigns a free ID, saves to the cache and installs from there. Each
// failure returns before the rows are rebuilt, so the table changes only after a complete import.
void XZidadidLuaDriverListScreen::ximportDriver()
{
    using namespace LuaDriverListText;

    auto& settings = XSystemSetting::C_Singleton;
    juce::File file;

    if (! XMessageBox::XbrowseForFileToOpen (XLiteral::XgetLiteral (XMessageRow::luaDriverImportChooser), settings.browseFolder, "*.xml", file))
        return;

    settings.browseFolder = file.getParentDirectory();
    juce::String application, version;
    QueltoOemID edition {};

    // The file may have been typed into the chooser or have vanished, so its existence is tested
    // before its type is read.
    if (! file.existsAsFile() || XXMLUtility::XretrieverQueltoXMLType (file, application, version, edition) != QUELTO_XML_TYPE_LUA_DRIVER)
    {
        XMessageBox::XshowWarningMessage (file.getFullPathName() + literal (notADriver));
        return;
    }

    auto document = XObjectFactory::XcreateOwned<XLuaDriverContainer> (130026, nullptr);

    if (document == nullptr)
        return;

    document->width = 500;
    document->height = 500;
    document->XloadDriverXML (file.getFullPathName());
    // A reference into the document, so the ID changes below are what XsaveDriverToCache writes.
    // It is valid only while the document lives.
    auto& imported = document->driverDefinition;

    // The signature and not the ID identifies a duplicate, because the ID is replaced on import
    // anyway; 0 means that no installed driver matches.
    if (const auto installedID = XDefinitionLibraryManager::XsearchLuaDefinitionIDWithSignature (imported.SIGN); installedID != 0)
    {
        const auto* installedDriver = XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition (installedID);
        juce::String text = literal (sameSignature) + juce::String (installedID);

        // The details are added only if the definition is found; otherwise the warning names just
        // the ID.
        if (installedDriver != nullptr)
            for (auto [row, value] : { std::pair { descriptionLabel, installedDriver->description }, std::pair { manufacturerLabel, installedDriver->manufacturer },
                                       std::pair { authorLabel, installedDriver->AUTHOR }, std::pair { createDateLabel, installedDriver->C_DATE } })
                text << "\n      - " << label (row) << value;

        XMessageBox::XshowWarningMessage (text + "\n" + literal (deleteFirst));
        return;
    }

    // The ID of no driver of the settings and of no file in the cache; the save itself never
    // takes another driver's file and moves on to the next ID when one appeared meanwhile.
    const auto freeID = XLuaDeviceDriverDefinition::XnextFreeCustomDriverID();

    if (imported.ID != freeID)
    {
        // The control protocol number follows the driver's ID, so both must change together.
        imported.ID = freeID;
        imported.CTL_PCOL = (juce::int32) freeID;
        document->modified = true;
    }

    document->newDriver = true;

    if (! document->XsaveDriverToCache())
    {
        XMessageBox::XshowWarningMessage (literal (saveFailed));
        return;
    }

    // Read after the save and not taken from freeID, because the save may have moved on to a later
    // ID.
    const auto newID = imported.ID;

    // The highest custom ID can only grow here; filling a gap below it leaves it unchanged.
    XLuaDeviceDriverDefinition::C_maxCustomDriverID = juce::jmax (XLuaDeviceDriverDefinition::C_maxCustomDriverID, newID);
    juce::String error;

    // The cache file exists by now. If the install fails, its error is shown and the rows stay as
    // they were.
    if (! XDefinitionLibraryManager::XreInstallSpecificLuaDriverDefinition (newID, error))
    {
        XMessageBox::XshowWarningMessage (error);
        return;
    }

    XMessageBox::XshowInfoMessage (literal (importedAs) + juce::String (newID));
    XdeactivateScreen();
    xrefreshDriverDescList();
    xrefreshTable();
    refreshPending = false;
}

// The lambda holds its own copies of the file name and the result, so it does not depend on this
// call, which has returned by the time it runs.
void XZidadidLuaDriverListScreen::XfileDownloadCompleted (juce::String localFileName, bool succeeded)
{
    // The definitions and the rows belong to the message thread: the report goes there, and is
    // dropped when the screen is gone by then.
    juce::MessageManager::callAsync ([screen = juce::Component::SafePointer<XZidadidLuaDriverListScreen> (this), localFileName, succeeded]
    {
        if (screen != nullptr)
            screen->xdownloadFinished (localFileName, succeeded);
    });
}

void XZidadidLuaDriverListScreen::xdownloadFinished (const juce::String& localFileName, bool succeeded)
{
    // Clears the loading mark, refreshes the installed mark from the cache file and installs
    // a driver whose file arrived.
    XDefinitionLibraryManager::XluaDriverDownloadCompleted (localFileName, succeeded);
    // The ID list is rebuilt at once, but the table is updated on the next tick. Each report
    // restarts the 100 ms countdown, so several files arriving close together cause one table
    // update.
    xrefreshDriverDescList();
    refreshPending = true;
    startTimer (100);
}

void XZidadidLuaDriverListScreen::timerCallback()
{
    // The pending update is drawn before the thread is checked, so the last finished file still
    // reaches the table. If the timer has already stopped when a report arrives, xdownloadFinished
    // starts it again.
    if (refreshPending)
    {
        refreshPending = false;
        xrefreshTable();
    }

    if (! loader.isThreadRunning())
        stopTimer();
}

void XZidadidLuaDriverListScreen::resized()
{
    // The two buttons keep to the right edge: at a width of 940, import starts at 730 and create
    // at 830, and the table below is 920 wide.
    const int w = getWidth(), h = getHeight();
    titleLabel.setBounds (10, 10, w - 120, 50);
    importButton.setBounds (w - 210, 20, 100, 30);
    createButton.setBounds (w - 110, 20, 100, 30);
    table.setBounds (10, 60, w - 20, h - 70);
}

//==============================================================================
XZidadidLuaDriverBuilderDialog* XZidadidLuaDriverBuilderDialog::XgetInstance()
{
    if (C_Singleton == nullptr)
        C_Singleton = new XZidadidLuaDriverBuilderDialog();

    return C_Singleton;
}

XZidadidLuaDriverBuilderDialog::XZidadidLuaDriverBuilderDialog()
{
    // The list and its scroll window must exist before setSize below, because that call triggers
    // resized, which lays them out.
    C_driverList = new XZidadidLuaDriverListScreen();
    C_driverList->screenListeners.addIfNotAlreadyThere (this);
    C_driverScroll = XattachScreen (*this, *C_driverList);

    doneButton.setButtonText (LuaDriverListText::label (LuaDriverListText::done));
    doneButton.addListener (this);
    addAndMakeVisible (doneButton);
    setSize (1000, 700);
}

XZidadidLuaDriverBuilderDialog::~XZidadidLuaDriverBuilderDialog()
{
    // Unsubscribes while the list still exists, so that it cannot send an action to a dialog that
    // is being destroyed.
    if (C_driverList != nullptr)
        C_driverList->screenListeners.removeAllInstancesOf (this);

    XdeleteScreen (C_driverScroll, C_driverList);

    if (C_Singleton == this)
        C_Singleton = nullptr;
}

// Opens the shared dialog on a fresh list. XgetInstance has to come first, as it creates the
// static screen and scroll window used below.
void XZidadidLuaDriverBuilderDialog::XopenDriverList (XModalDialogResultListener* listener)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* dialog = XgetInstance();
    // The instance is reused, so the outcome of the previous run is cleared. Cancel is the default
    // that remains if the user leaves with Done.
    dialog->exitAction = QUELTO_DIALOG_SCREEN_CANCEL;
    dialog->chosenDriverID = 0;
    dialog->newDriver = false;
    C_driverScroll->setVisible (true);
    C_driverList->xrefreshDriverDescList();
    C_driverList->table.updateContent();
    C_driverList->refreshPending = false;
    dialog->doneButton.setVisible (true);
    // Registered before the dialog is displayed, so the listener is in place when the result
    // arrives.
    XModalDialog::XaddDialogResultListener (listener);
    XModalDialog::XdisplayModalDialog (dialog, LuaDriverListText::label (LuaDriverListText::title), true, false, C_resultType);
}

// Turns a screen action into the dialog's outcome and closes it; an unknown action leaves it open.
void XZidadidLuaDriverBuilderDialog::XdialogScreenActionHandler (QueltoDialogScreenAction action)
{
    const auto selected = C_driverList != nullptr ? C_driverList->selectedDriverID : 0u;

    switch ((int) action)
    {
        // A new driver gets a free ID, whereas copy and edit both pass the selected driver's ID.
        // For a copy this is the source, and newDriver tells the two apart along with exitAction.
        case C_newDriver:  exitAction = C_newDriver; chosenDriverID = XLuaDeviceDriverDefinition::XnextFreeCustomDriverID(); newDriver = true; break;
        case C_copyDriver: exitAction = C_copyDriver; chosenDriverID = selected; newDriver = true; break;
        case C_editDriver: exitAction = C_editDriver; chosenDriverID = selected; newDriver = false; break;
        default:           return;
    }

    XexitDialog ((int) chosenDriverID);
}

void XZidadidLuaDriverBuilderDialog::buttonClicked (juce::Button* button)
{
    // The result is 0, and exitAction keeps the cancel value set by XopenDriverList.
    if (button == &doneButton)
        XexitDialog (0);
}

void XZidadidLuaDriverBuilderDialog::paint (juce::Graphics& g)
{
    g.fillAll (XGUIConstant::C_dialogScreenBackgroundColour);
}

void XZidadidLuaDriverBuilderDialog::resized()
{
    // At the initial 1000 by 700 the scroll window becomes 996 by 646 and the list 976 by 626,
    // which replaces the size from the list's own constructor. The strip left below holds the Done
    // button at 463, 661.
    const int w = getWidth(), h = getHeight();

    if (C_driverScroll != nullptr)
        C_driverScroll->setSize (w - 4, h - 54);

    if (C_driverList != nullptr)
        C_driverList->setSize (w - 24, h - 74);

    doneButton.setBounds ((w - 74) / 2, h - 39, 70, 30);
}
