#pragma once

#include "dialogs/XBaseDialog.h"
#include "gui/toolkit/XScrollWindow.h"
#include "gui/toolkit/XTableComponents.h"
#include "services/XURLFileLoader.h"

#include <mutex>

class XLuaDeviceDriverDefinition;

/** Every Lua driver of the library, official and custom, in a table: official drivers are
    downloaded into the driver cache, custom drivers imported from a file, exported and deleted;
    "Edit", "Copy" and "Create Custom Device Driver" close the dialog for the driver editor. */
class XZidadidLuaDriverListScreen : public XBaseTableScreen,
                                    public XURLFileLoaderListener,
                                    public juce::Timer,
                                    public juce::Button::Listener
{
public:
    XZidadidLuaDriverListScreen();
    ~XZidadidLuaDriverListScreen() override;

    /** Rebuilds the rows from the library: every driver not removed, by ascending ID. */
    void xrefreshDriverDescList();

    /** Empties the rows, stops the timer and refreshes the table. */
    void XdeactivateScreen();

    bool XperformAction (int row, int column, QueltoTableAction action) override;
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;

    void buttonClicked (juce::Button* button) override;

    /** The loader's report, on its thread: handed to the message thread. */
    void XfileDownloadCompleted (juce::String localFileName, bool succeeded) override;
    void timerCallback() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    /** The cell text of a row and column ("N/A" where a button column offers nothing). */
    juce::String XgetCellText (int row, int column);

    juce::Label titleLabel;
    juce::TextButton createButton;
    juce::TextButton importButton;
    juce::TableListBox table;
    std::recursive_mutex listLock;
    /** The drivers of the rows by ID: each use looks its driver up, so a reload of the library
        while the list is shown leaves nothing dangling here. */
    juce::Array<juce::uint32> idList;
    juce::uint32 selectedDriverID = 0;
    juce::Array<XDialogScreenListener*> screenListeners;
    XURLFileLoader loader;
    bool refreshPending = false;

    /** The driver of a row as the library has it now; null when it has none (any more). */
    XLuaDeviceDriverDefinition* XgetRowDriver (int row);

private:
    /** The table action a button column offers for a row, or -1 for none. */
    int xcellAction (int row, int column);

    void xrefreshTable();
    void xdeleteDriver (juce::uint32 driverID);
    void xexportDriver (juce::uint32 driverID);
    void ximportDriver();
    void xdownloadFinished (const juce::String& localFileName, bool succeeded);

    JUCE_DECLARE_NON_COPYABLE (XZidadidLuaDriverListScreen)
};

/** The Lua driver list dialog: the screen in a scroll window and "Done". What the user chose
    last is left in exitAction, chosenDriverID and newDriver for the main controller. */
class XZidadidLuaDriverBuilderDialog : public XBaseDialog,
                                       public juce::Component,
                                       public juce::Button::Listener
{
public:
    static XZidadidLuaDriverBuilderDialog* XgetInstance();
    ~XZidadidLuaDriverBuilderDialog() override;

    /** The opening by the main controller: the choice reset, the rows rebuilt, shown modal as
        dialog 18 with the listener told of its end. */
    static void XopenDriverList (XModalDialogResultListener* listener);

    void XdialogScreenActionHandler (QueltoDialogScreenAction action) override;
    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    juce::TextButton doneButton;
    int exitAction = QUELTO_DIALOG_SCREEN_CANCEL;
    juce::uint32 chosenDriverID = 0;
    bool newDriver = false;

    /** The dialog's result type (the main controller's dialog 18). */
    static constexpr int C_resultType = 18;
    /** Exit actions besides "Done" (3). */
    static constexpr int C_editDriver = 5, C_copyDriver = 6, C_newDriver = 7;

    static XZidadidLuaDriverBuilderDialog* C_Singleton;
    static XScrollWindow* C_driverScroll;
    static XZidadidLuaDriverListScreen* C_driverList;

private:
    XZidadidLuaDriverBuilderDialog();
};
