#include "services/XTextTables.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XLuaDeviceDriverDefinition.h"
#include "dialogs/XZidadidLuaDriverBuilderDialog.h"
#include "dialogs/support/DownloadDialogFixture.h"
#include "model/core/XObjectFactory.h"
#include "support/TestDefinitions.h"
#include "support/TestMessageBoxes.h"
#include "thirdparty/XLuaDriverContainer.h"

#include <optional>

// The Lua driver list in a real window, driven by the mouse, against a loopback HTTPS server:
// an official driver loaded from its archive, a custom driver imported (twice: the second is
// refused by its signature), a file of another kind refused, an export, a deletion and the
// request for a new driver that closes the dialog.

class XZidadidLuaDriverBuilderGuiTest : public DownloadDialogFixture
{
protected:
    using Screen = XZidadidLuaDriverListScreen;
    static constexpr juce::uint32 officialID = 1000;

    void SetUp() override
    {
        DownloadDialogFixture::SetUp();
        savedCounter = XLuaDeviceDriverDefinition::C_maxCustomDriverID;
        XLuaDeviceDriverDefinition::C_maxCustomDriverID = XLuaDeviceDriverDefinition::C_firstCustomDriverID;
        settings().browseFolder = folder.get();
        folder.child ("LuaDriverCache").createDirectory();

        auto* official = new XLuaDeviceDriverDefinition();
        official->ID = officialID;
        official->CTL_PCOL = (juce::int32) officialID;
        official->custom = false;
        official->name = "Projector";
        official->DL_URL = url ("driver.zip");
        XDefinitionLibraryManager::C_Singleton.luaDriverLibrary.xaddDefinition (official);

        const auto officialFile = folder.child ("official.xml");
        saveDriver (officialID, "Projector", officialFile);
        serveZip ("driver.zip", { { "Lua_1000.xml", officialFile.loadFileAsString() } });
        saveDriver (4500077, "Matrix", customFile);
    }

    void TearDown() override
    {
        boxes.reset();
        XBaseDialog::XdeleteAllDialogs();
        TestDefinitions::release();
        XLuaDeviceDriverDefinition::C_maxCustomDriverID = savedCounter;
        DownloadDialogFixture::TearDown();
    }

    /** A driver file as the driver editor saves it. */
    static void saveDriver (juce::uint32 driverID, const juce::String& name, const juce::File& file)
    {
        auto document = XObjectFactory::XcreateOwned<XLuaDriverContainer> (130026, nullptr);
        ASSERT_NE (document, nullptr);
        document->driverDefinition.ID = driverID;
        document->driverDefinition.CTL_PCOL = (juce::int32) driverID;
        document->driverDefinition.custom = driverID >= XLuaDeviceDriverDefinition::C_firstCustomDriverID;
        document->driverDefinition.name = name;
        document->driverDefinition.description = name + " driver";
        ASSERT_TRUE (document->XcreateDefaultChild());
        ASSERT_TRUE (document->XsaveDriverXML (file.getFullPathName()));
    }

    Screen& screen() { return *XZidadidLuaDriverBuilderDialog::C_driverList; }

    /** The row's cells from "Driver Installed" to "Delete": a button's caption or the text. */
    juce::String buttons (int row)
    {
        juce::StringArray cells;

        for (int column = 8; column <= 12; ++column)
        {
            if (auto* cell = dynamic_cast<XButtonTableComponent*> (screen().table.getCellComponent (column, row)))
                cells.add (cell->button.getButtonText() + (cell->button.isEnabled() ? "" : "(off)"));
            else
                cells.add (screen().XgetCellText (row, column));
        }

        return screen().XgetCellText (row, 1) + " " + screen().XgetCellText (row, 7) + ": " + cells.joinIntoString ("|");
    }

    juce::TextButton& cellButton (int row, int column)
    {
        auto* cell = dynamic_cast<XButtonTableComponent*> (screen().table.getCellComponent (column, row));
        EXPECT_NE (cell, nullptr) << row << " " << column;
        return cell->button;
    }

    const XMessageBoxRequest& lastBox() { return boxes->requests.back(); }

    DialogWindowDriver driver;
    std::optional<TestMessageBoxes> boxes;
    RecordingResultListener results;
    juce::uint32 savedCounter = 0;
    juce::File customFile { folder.child ("matrix.xml") };
};

TEST_F (XZidadidLuaDriverBuilderGuiTest, LoadImportExportDeleteAndCreate)
{
    XZidadidLuaDriverBuilderDialog::XopenDriverList (nullptr);
    auto* dialog = XZidadidLuaDriverBuilderDialog::C_Singleton;
    auto* window = DialogWindowDriver::windowOf (*dialog);
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getName(), "Lua Device Driver List");
    boxes.emplace();
    ASSERT_EQ (screen().getNumRows(), 1);
    EXPECT_EQ (buttons (0), "1000 Official: Load Driver|N/A|N/A|N/A|N/A");

    // The official driver: loading, then installed with only "Copy" offered.
    driver.click (cellButton (0, 8));
    ASSERT_TRUE (pumpUntil ([&] { return buttons (0).contains ("Installed"); }, 60000)) << buttons (0);
    EXPECT_EQ (buttons (0), "1000 Official: Installed(off)|N/A|Copy|N/A|N/A");

    // The file chooser asks in the user's language; cancelled, nothing is imported.
    XTextTables::XsetCurrentLanguage (3);
    boxes->answer (0);
    driver.click (screen().importButton);
    XTextTables::XsetCurrentLanguage (0);
    EXPECT_EQ (lastBox().title, juce::String (juce::CharPointer_UTF8 ("Lua-Ger\xc3\xa4tetreiber zum Importieren in das System ausw\xc3\xa4hlen")));
    EXPECT_EQ (screen().getNumRows(), 1);

    // A custom driver imported from a file takes the next custom ID.
    boxes->answer (1, customFile.getFullPathName());
    driver.click (screen().importButton);
    EXPECT_EQ (lastBox().message, "Customer Driver installed successfully to driver ID : 4500001");
    ASSERT_EQ (screen().getNumRows(), 2);
    EXPECT_EQ (buttons (1), "4500001 Custom: Installed(off)|Edit|Copy|Export|Delete");
    EXPECT_TRUE (juce::File (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (4500001)).existsAsFile());

    // The same file again is refused by its signature; a file of another kind by its type.
    const auto project = folder.child ("project.xml");
    project.replaceWithText ("<?xml version=\"1.0\"?>\n<QUELTO XML_TYPE=\"4\"/>\n");

    for (auto [file, expected] : { std::pair { customFile, juce::String ("Detected same driver signature has been installed.\n\nCustom driver ID : 4500001") },
                                   std::pair { project, project.getFullPathName() + " - file not found or file is not in Lua Driver format" } })
    {
        boxes->answer (1, file.getFullPathName());
        driver.click (screen().importButton);
        EXPECT_EQ (lastBox().kind, XMessageBoxRequest::Kind::warning);
        EXPECT_TRUE (lastBox().message.startsWith (expected)) << lastBox().message;
        EXPECT_EQ (screen().getNumRows(), 2);
    }

    // Export: asked, the file chosen, the driver file copied there.
    const auto exported = folder.child ("out/exported.xml");
    exported.getParentDirectory().createDirectory();
    boxes->answer (1);
    boxes->answer (1, exported.getFullPathName());
    driver.click (cellButton (1, 11));
    EXPECT_EQ (exported.loadFileAsString(), juce::File (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (4500001)).loadFileAsString());
    EXPECT_EQ (lastBox().message, "Driver successfully exported to : \"" + exported.getFullPathName() + "\"");
    EXPECT_EQ (settings().browseFolder, exported.getParentDirectory());

    // A copy that cannot be written (its folder is a file) says so, in the user's language.
    const auto blocked = folder.child ("out/exported.xml/inside.xml");
    XTextTables::XsetCurrentLanguage (3);
    boxes->answer (1);
    boxes->answer (1, blocked.getFullPathName());
    driver.click (cellButton (1, 11));
    XTextTables::XsetCurrentLanguage (0);
    EXPECT_EQ (lastBox().kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (lastBox().message, juce::String::fromUTF8 ("Fehler beim Exportieren des Lua-Treibers nach \"") + blocked.getFullPathName() + "\".");
    EXPECT_FALSE (blocked.exists());

    // Delete: asked, the row goes at once; the counter stays.
    boxes->answer (1);
    driver.click (cellButton (1, 12));
    EXPECT_TRUE (boxes->requests[boxes->requests.size() - 1].message.startsWith ("Are you sure you want to delete custom driver \"Matrix"));
    EXPECT_EQ (screen().getNumRows(), 1);
    EXPECT_FALSE (settings().installedLuaDrivers.contains (4500001u));

    // "Create Custom Device Driver" closes the dialog with the next free custom ID.
    driver.click (screen().createButton);
    ASSERT_TRUE (results.waitForResult());
    EXPECT_EQ (results.results[0], std::make_pair (18, 4500002));
    EXPECT_EQ (dialog->exitAction, 7);
    EXPECT_TRUE (dialog->newDriver);
}

TEST_F (XZidadidLuaDriverBuilderGuiTest, AnImportNeverReplacesADriverFileOfTheCache)
{
    // A driver cache carried over from another computer without its settings: the driver
    // file of the first custom ID is there, unknown to the settings and the library.
    const juce::File carried (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (4500001));
    saveDriver (4500001, "Matrix", carried);
    const auto before = carried.loadFileAsString();
    const auto mixer = folder.child ("mixer.xml");
    saveDriver (4500077, "Mixer", mixer);

    XZidadidLuaDriverBuilderDialog::XopenDriverList (nullptr);
    boxes.emplace();
    boxes->answer (1, mixer.getFullPathName());
    driver.click (screen().importButton);
    EXPECT_EQ (lastBox().message, "Customer Driver installed successfully to driver ID : 4500002");
    EXPECT_EQ (carried.loadFileAsString(), before) << "the carried-over driver was overwritten";

    auto imported = XObjectFactory::XcreateOwned<XLuaDriverContainer> (130026, nullptr);
    ASSERT_NE (imported, nullptr);
    imported->XloadDriverXML (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (4500002));
    EXPECT_EQ (imported->driverDefinition.ID, 4500002u);
    EXPECT_EQ (imported->driverDefinition.CTL_PCOL, 4500002);
    EXPECT_EQ (imported->driverDefinition.name, "Mixer");

    // A new driver is offered an ID with no file in the cache either.
    XLuaDeviceDriverDefinition::C_maxCustomDriverID = XLuaDeviceDriverDefinition::C_firstCustomDriverID;
    saveDriver (4500003, "Carried too", juce::File (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (4500003)));
    driver.click (screen().createButton);
    ASSERT_TRUE (results.waitForResult());
    EXPECT_EQ (results.results[0], std::make_pair (18, 4500004));
}

TEST_F (XZidadidLuaDriverBuilderGuiTest, RowsShowTheirKindAndFollowTheLibraryAcrossAReload)
{
    XZidadidLuaDriverBuilderDialog::XopenDriverList (nullptr);
    auto* dialog = XZidadidLuaDriverBuilderDialog::C_Singleton;
    ASSERT_NE (DialogWindowDriver::windowOf (*dialog), nullptr);
    boxes.emplace();
    boxes->answer (1, customFile.getFullPathName());
    driver.click (screen().importButton);
    ASSERT_EQ (screen().getNumRows(), 2);

    // What the window shows: every second row filled, "Custom" in red, "Official" not.
    auto& table = screen().table;
    const auto shot = table.createComponentSnapshot (table.getLocalBounds());
    const auto cell = [&] (int column, int row) { return table.getCellPosition (column, row, true); };
    const auto fillOf = [&] (int row) { return shot.getPixelAt (cell (3, row).getCentreX(), cell (3, row).getY() + 1); };
    EXPECT_EQ (fillOf (1), juce::Colour (0xFFEEEEEE));
    EXPECT_NE (fillOf (0), juce::Colour (0xFFEEEEEE));
    EXPECT_TRUE (DrawnText::shows (shot, cell (7, 1), DrawnText::red));
    EXPECT_FALSE (DrawnText::shows (shot, cell (7, 0), DrawnText::red));

    // The libraries are read again while the list shows: the official driver the test added is
    // gone, the custom one is a new record read from its cache file. The rows act on what the
    // library holds now.
    TestDefinitions::markChanged();
    XDefinitionLibraryManager::XcleanupLibraries();
    ASSERT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries());
    table.repaint();
    drainMessageQueue();
    EXPECT_EQ (screen().XgetCellText (0, 1), "");
    EXPECT_EQ (screen().XgetCellText (1, 1) + " " + screen().XgetCellText (1, 2), "4500001 Matrix");

    // A row whose driver went does nothing; the custom driver's row exports it and copies it.
    const auto requests = boxes->requests.size();
    EXPECT_TRUE (screen().XperformAction (0, 8, QUELTO_TABLE_LOAD));
    EXPECT_EQ (screen().XgetCellText (0, 8), "");
    EXPECT_EQ (boxes->requests.size(), requests);

    const auto exported = folder.child ("exported.xml");
    boxes->answer (1);
    boxes->answer (1, exported.getFullPathName());
    driver.click (cellButton (1, 11));
    EXPECT_EQ (exported.loadFileAsString(), juce::File (XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (4500001)).loadFileAsString());

    driver.click (cellButton (1, 10));
    ASSERT_TRUE (results.waitForResult());
    EXPECT_EQ (results.results[0], std::make_pair (18, 4500001));
    EXPECT_EQ (dialog->exitAction, 6);
}
