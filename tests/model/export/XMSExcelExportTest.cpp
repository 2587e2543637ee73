#include "model/dsp/XDSP3rdPartyControlList.h"
#include "model/export/XMSExcel3rdPartyDocWriter.h"
#include "model/export/XMSExcelBOMDocWriter.h"
#include "model/export/XMSExcelDocWriter.h"
#include "model/project/ProjectFixtures.h"
#include "model/project/XProjectContainer.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XTextTables.h"
#include "support/TestLockedFolder.h"
#include "support/TestMessageBoxes.h"
#include "support/TestWorkbook.h"

// Workbooks written by the two exports, read back by an independent reader (openpyxl): the
// layout of each sheet, the rows, texts exactly as given, and what the user is told.

namespace XMSExcelExportHelpers
{
    /** A row of the bill of materials whose texts live as long as the row. */
    struct BOMRow
    {
        BOMRow (int item, const juce::String& device, const juce::String& input, int cable, const juce::String& wire = {},
                const juce::String& id = {}, const juce::String& length = {}, const juce::String& description = {})
            : name (device), maker ("Maker"), model ("M-1"), wireType (wire), cableID (id), cableLength (length), text (description)
        {
            // XBOMData keeps pointers to most of its texts, and here they point at this row's own
            // members. The row must therefore outlive any list that uses it and must not be copied
            // or moved, as a copy would still point into the original. The rows in the tests are
            // built in place in an array for this reason.
            data.itemNumber = item;
            data.deviceName = &name;
            data.manufacturer = &maker;
            data.model = &model;
            data.deviceOptions = "Option";
            data.inputConnections = input;
            data.cableNumber = cable;
            data.wireType = &wireType;
            data.cableID = &cableID;
            data.cableLength = &cableLength;
            data.description = &text;
        }

        juce::String name, maker, model, wireType, cableID, cableLength, text;
        XBOMData data;
    };
}

using namespace XMSExcelExportHelpers;
using namespace TestWorkbook;

class XMSExcelExportTest : public ProjectFixtures::ProjectTest
{
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        project = make<XProjectContainer> (130001);
        // The name holds characters that are markup in XML, so each header check also covers
        // escaping.
        project->XsetName ("Hall & <Stage>");
        project->companyName = "Company 'Q'";
        project->author = "Ann";
        XSystemSetting::C_Singleton.browseFolder = folder.get();
    }

    void TearDown() override
    {
        // The language is global and one test switches it to German. Without the reset, later
        // tests would compare English texts with German ones.
        XTextTables::XsetCurrentLanguage (0);
        ProjectTest::TearDown();
    }

    /** Exports the rows with the chooser answered by the target; true when the export said so. */
    bool exportBOM (const std::vector<BOMRow*>& rows, const juce::File& target)
    {
        XBOMList list;

        // The list holds pointers into the rows, so they stay in the caller's hands until the
        // export is done.
        for (auto* row : rows)
            list.add (&row->data);

        // Queued before the export, because the chooser is opened and answered while the export
        // runs. The 1 stands for a confirmed choice.
        boxes.answer (1, target.getFullPathName());
        return XMSExcelBOMDocWriter::XexportBOM (project.get(), list);
    }

    bool exportControls (const juce::Array<XDSP3rdPartyConfigData*>& rows, const juce::File& target)
    {
        boxes.answer (1, target.getFullPathName());
        return XMSExcel3rdPartyDocWriter::XexportControlList (project.get(), rows);
    }

    std::unique_ptr<XProjectContainer> project;
    // Hands the queued answers to the boxes and records every request, which lets a test check
    // what the user was shown and in which order.
    TestMessageBoxes boxes;
};

TEST_F (XMSExcelExportTest, AnEmptyExportWritesEachSheetsLayoutAndHeader)
{
    // One expected sheet: the workbook it is in (0 for controls, 1 for the bill of materials), its
    // place there, and its layout. With no data rows the dimension ends at the heading row, so 15
    // headings give A1:O7 and 7 give A1:G7.
    struct SheetCase
    {
        int workbook, sheet;
        const char* name;
        const char* dimension;
        const char* section;
        const char* orientation;
        int scale;
        std::vector<std::pair<const char*, double>> widths;
        std::vector<const char*> headings;
    };

    const SheetCase cases[] = {
        { 0, 0, "Control Elements", "A1:O7", "Control Element List:", "landscape", 58,
          { { "A", 21 }, { "C", 24.27 }, { "G", 30.09 }, { "I", 15.36 }, { "M", 13.82 }, { "O", 16.63 } },
          { "Device Name", "Items", "Module", "In Ch.", "Ch./Band", "Parameter", "Control Name", "Data Type", "Capability",
            "Control Max", "Control Min", "Max (Raw)", "Min (Raw)", "Support Toggle", "Support Increment" } },
        { 1, 0, "Equipment List", "A1:G7", "Equipment List", "landscape", 87,
          { { "A", 13.18 }, { "B", 28.09 }, { "E", 23.82 }, { "G", 18.45 } },
          { "Items", "Device Name", "Manufacturer", "Model/Part", "Device Options", "Input Connections", "Related Cable Item" } },
        { 1, 1, "Cable List", "A1:E7", "Cable List", "portrait", 64,
          { { "A", 15.27 }, { "C", 30 }, { "E", 50.18 } },
          { "Cable #", "Wire Type", "Cable ID", "Cable Length", "Description" } },
    };

    Workbook books[2];
    const auto controls = folder.child ("controls.xlsx"), bom = folder.child ("bom.xlsx");
    // Both exports run before anything is checked. The recorded requests therefore come in a fixed
    // order, two for the controls and then two for the bill of materials.
    ASSERT_TRUE (exportControls ({}, controls));
    ASSERT_TRUE (exportBOM ({}, bom));
    books[0] = readWorkbook (controls);
    books[1] = readWorkbook (bom);

    for (auto& c : cases)
    {
        const auto& book = books[c.workbook];
        SCOPED_TRACE (c.name);
        ASSERT_EQ (book.json["sheets"].size(), c.workbook == 0 ? 1 : 2);
        // The control workbook carries this document title as well.
        EXPECT_EQ (book.json["title"].toString(), "Bill Of Material");
        EXPECT_EQ (book.json["media"][0].toString(), "xl/media/image1.png") << "the header picture";

        auto sheet = book.sheet (c.sheet);
        EXPECT_EQ (sheet["name"].toString(), c.name);
        EXPECT_EQ (sheet["dimension"].toString(), c.dimension);

        // Header rows: labels bold 14 / 12 pt, the project's values beside them, as given.
        EXPECT_EQ (book.text (c.sheet, "A1"), "Company :");
        EXPECT_EQ (book.text (c.sheet, "B1"), "Company 'Q'");
        EXPECT_EQ (book.text (c.sheet, "A2"), "Project: ");
        EXPECT_EQ (book.text (c.sheet, "B2"), "Hall & <Stage>");
        EXPECT_EQ (book.text (c.sheet, "A3"), "Author :");
        EXPECT_EQ (book.text (c.sheet, "B3"), "Ann");
        EXPECT_EQ (book.text (c.sheet, "A5"), c.section);
        EXPECT_TRUE ((bool) book.cell (c.sheet, "A1")["b"]);
        EXPECT_EQ ((double) book.cell (c.sheet, "A1")["sz"], 14.0);
        EXPECT_EQ ((double) book.cell (c.sheet, "A3")["sz"], 12.0);
        EXPECT_FALSE ((bool) book.cell (c.sheet, "B1")["b"]);
        EXPECT_EQ (book.cell (c.sheet, "A5")["u"].toString(), "single");
        EXPECT_EQ ((double) book.cell (c.sheet, "A5")["sz"], 14.0);

        for (size_t i = 0; i < c.headings.size(); ++i)
        {
            // The column letter is counted up from A, which holds for up to 26 columns. The widest
            // sheet here has 15.
            const auto coordinate = juce::String::charToString ((juce::juce_wchar) ('A' + i)) + "7";
            auto heading = book.cell (c.sheet, coordinate.toRawUTF8());
            EXPECT_EQ (heading["v"].toString(), c.headings[i]) << coordinate;
            EXPECT_TRUE ((bool) heading["b"]) << coordinate;
            EXPECT_EQ (heading["fill"].toString(), "FFD9D9D9") << coordinate;
        }

        // Widths are compared with a tolerance of one unit, as the stored width need not equal the
        // one asked for.
        for (auto& [column, width] : c.widths)
            EXPECT_NEAR ((double) sheet["widths"][column], width, 1.0) << column;

        EXPECT_EQ ((double) sheet["heights"]["1"], 18.5);
        EXPECT_EQ ((double) sheet["heights"]["3"], 15.5);
        EXPECT_EQ ((double) sheet["defaultRow"], 14.5);

        // Page set-up: A4, orientation and scale, fit to the page width, page-layout view.
        EXPECT_EQ (sheet["paper"].toString(), "9");
        EXPECT_EQ (sheet["orientation"].toString(), c.orientation);
        EXPECT_EQ (sheet["scale"].toString(), juce::String (c.scale));
        EXPECT_TRUE ((bool) sheet["fitToPage"]);
        EXPECT_EQ (sheet["fitToWidth"].toString(), "1");
        // A height of 0 leaves the number of pages down the sheet open, so a long list is fitted
        // in width but not squeezed onto one page.
        EXPECT_EQ (sheet["fitToHeight"].toString(), "0");
        EXPECT_EQ (sheet["view"].toString(), "pageLayout");
        // &G is the code for a picture in a header, so it shows that the image is placed there and
        // not merely packed into the file.
        EXPECT_TRUE (sheet["headerLeft"].toString().contains ("&G")) << "the logo";
        EXPECT_EQ (sheet["headerCentre"].toString(), c.workbook == 0 ? "3rd Party Control Configuration" : "System Bill Of Material");
        EXPECT_EQ (sheet["headerFont"].toString(), "Calibri,Bold");
        EXPECT_EQ ((double) sheet["headerSize"], 14.0);
        EXPECT_TRUE (sheet["footerLeft"].toString().isNotEmpty());
        EXPECT_TRUE (sheet["footerCentre"].toString().isNotEmpty());
        // &P is the code for the page number.
        EXPECT_EQ (sheet["footerRight"].toString(), "&P");
    }

    // The user chose and was told, in that order, both times.
    ASSERT_EQ (boxes.requests.size(), 4u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::saveFile);
    EXPECT_EQ (boxes.requests[0].title, "Please select the file to save the 3rd party control configuration");
    EXPECT_EQ (boxes.requests[0].pattern, "*.xlsx");
    EXPECT_TRUE (boxes.requests[0].warnAboutOverwriting);
    EXPECT_EQ (boxes.requests[1].message, "Successfully saved 3rd Party Control Configuration to file:\n\n" + controls.getFullPathName());
    EXPECT_EQ (boxes.requests[2].title, "Please select the file to save the BOM");
    EXPECT_EQ (boxes.requests[3].message, "Successfully saved BOM to file:\n\n" + bom.getFullPathName());
    EXPECT_FALSE (folder.child ("temp_bom.xlsx").exists()) << "no staging file left";
}

TEST_F (XMSExcelExportTest, EmptyProjectValuesGetEachWorkbooksStandIns)
{
    project->XsetName ("");
    project->companyName = "";
    project->author = "";
    ASSERT_TRUE (exportControls ({}, folder.child ("controls.xlsx")));
    ASSERT_TRUE (exportBOM ({}, folder.child ("bom.xlsx")));
    const auto controls = readWorkbook (folder.child ("controls.xlsx")), bom = readWorkbook (folder.child ("bom.xlsx"));

    EXPECT_EQ (controls.text (0, "B1"), "N/A");
    EXPECT_EQ (controls.text (0, "B2"), "<none>") << "an empty name stays empty";
    EXPECT_EQ (controls.text (0, "B3"), "Unknown");

    for (int sheet : { 0, 1 })
    {
        // The bill of materials uses one, two and three spaces for name, company and author. The
        // texts differ in length, so a mix-up between the three cells would show.
        EXPECT_EQ (bom.text (sheet, "B2"), " ");
        EXPECT_EQ (bom.text (sheet, "B1"), "  ");
        EXPECT_EQ (bom.text (sheet, "B3"), "   ");
    }
}

TEST_F (XMSExcelExportTest, BOMRowsContinueItemsAndListEachCableOnce)
{
    // Item 3 with two inputs on cables 4 and 5; item 4 fed twice by cable 6; item 5 unconnected.
    BOMRow rows[] = {
        { 3, "Amp", "Input 1", 4, "CAT6", "C4", "10 m", "stage <left> & right" },
        { 3, "Amp", "Input 2", 5, "CAT6", "C5", "20 m" },
        { 4, "Mixer", "Input 1", 6, "XLR", "C6", "5 m" },
        { 4, "Mixer", "Input 2", 6, "XLR", "C6", "5 m" },
        { 5, "Spare", "None", 0 },
    };
    // The list points at the rows in the array and copies none of them.
    std::vector<BOMRow*> list;

    for (auto& row : rows)
        list.push_back (&row);

    const auto file = folder.child ("bom.xlsx");
    ASSERT_TRUE (exportBOM (list, file));
    const auto book = readWorkbook (file);

    // The headings end in row 7. Five connections lead to row 12, while the three different cables
    // lead to row 10.
    EXPECT_EQ (book.sheet (0)["dimension"].toString(), "A1:G12");
    EXPECT_EQ (book.sheet (1)["dimension"].toString(), "A1:E10");

    // A row that repeats the item number above it leaves the first five columns blank and gives
    // just the further input and its cable. Both rows of item 4 name cable 6. Cable number 0 means
    // no cable, so the last column of item 5 is empty.
    const juce::StringArray equipment[] = {
        { "3", "Amp", "Maker", "M-1", "Option", "Input 1", "Cable 4" },
        { "<none>", "<none>", "<none>", "<none>", "<none>", "Input 2", "Cable 5" },
        { "4", "Mixer", "Maker", "M-1", "Option", "Input 1", "Cable 6" },
        { "<none>", "<none>", "<none>", "<none>", "<none>", "Input 2", "Cable 6" },
        { "5", "Spare", "Maker", "M-1", "Option", "None", "<none>" },
    };

    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (book.rowTexts (0, 8 + i, "ABCDEFG"), equipment[i]) << "row " << 8 + i;

    // Cable 6 occurs in two rows but is listed once, and cable number 0 is not listed at all.
    const juce::StringArray cables[] = {
        { "4", "CAT6", "C4", "10 m", "stage <left> & right" },
        { "5", "CAT6", "C5", "20 m", "<none>" },
        { "6", "XLR", "C6", "5 m", "<none>" },
    };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (book.rowTexts (1, 8 + i, "ABCDE"), cables[i]) << "row " << 8 + i;
        EXPECT_TRUE ((bool) book.cell (1, ("A" + juce::String (8 + i)).toRawUTF8())["number"]) << "the cable number is a number";
    }

    // The item number is an int in the data but goes into its cell as a text, unlike the cable
    // number on the other sheet.
    EXPECT_FALSE ((bool) book.cell (0, "A8")["number"]) << "the item is a text";
    EXPECT_FALSE ((bool) book.cell (0, "B8")["b"]) << "data rows in the default style";
}

TEST_F (XMSExcelExportTest, TextsComeBackExactlyWhateverTheyHold)
{
    // Two CJK texts whose 64-bit sums h * 101 + c are equal, a project name equal to a heading,
    // markup characters, control characters and a text longer than a cell holds.
    const juce::String first = juce::String::charToString (0x4E00) + juce::String::charToString (0x4E65);
    // Worked out: 0x4E00 * 101 + 0x4E65 is 19968 * 101 + 20069 = 2036837, and 0x4E01 * 101 +
    // 0x4E00 is 19969 * 101 + 19968 = 2036837. A lookup by this sum alone would put the first text
    // in both cells.
    const juce::String second = juce::String::charToString (0x4E01) + juce::String::charToString (0x4E00);
    const juce::String markup = "a<b & 'c'";
    // Ten characters more than a cell may hold, so the export has to shorten it.
    const juce::String tooLong = juce::String::repeatedString ("x", XMSExcelDocWriter::C_maxCellCharacters + 10);
    // Equal to the heading in A7, so one text is needed in two cells with different styles.
    project->XsetName ("Items");

    BOMRow rows[] = {
        { 1, first, markup, 1, "\"q\"", "tab\there", "line\nbreak", "bell\x07 gone" },
        { 2, second, tooLong, 0 },
    };

    const auto file = folder.child ("texts.xlsx");
    ASSERT_TRUE (exportBOM ({ &rows[0], &rows[1] }, file));
    const auto book = readWorkbook (file);

    EXPECT_EQ (book.text (0, "B8"), first);
    EXPECT_EQ (book.text (0, "B9"), second) << "texts with equal sums stay apart";
    EXPECT_EQ (book.text (0, "F8"), markup);
    EXPECT_EQ (book.text (0, "B2"), "Items");
    EXPECT_EQ (book.text (0, "A7"), "Items") << "the heading keeps its cell";
    // The second sheet takes its texts from the first row only, since the second row has no cable.
    EXPECT_EQ (book.text (1, "B8"), "\"q\"");
    EXPECT_EQ (book.text (1, "C8"), "tab\there");
    EXPECT_EQ (book.text (1, "D8"), "line\nbreak");
    // Dropping the character leaves the space after it in place.
    EXPECT_EQ (book.text (1, "E8"), "bell gone") << "control characters but TAB, LF and CR dropped";
    // The text is cut to the limit and kept, and the export still succeeds. It is the one text
    // that is too long, so the log has a single entry.
    EXPECT_EQ (book.text (0, "F9").length(), XMSExcelDocWriter::C_maxCellCharacters);
    EXPECT_EQ (countLog ("characters cut to 32767"), 1);
}

TEST_F (XMSExcelExportTest, ControlRowsShowEachDeviceAndModuleOnceInTheCurrentLanguage)
{
    // Makes one control with the fields that vary as arguments. The sequence number is device * 10
    // + module, so device 1 with module 2 shows as item 12. Module 2 is the one marked
    // isModuleType1. The increment setting is not touched.
    auto config = [] (juce::uint16 device, juce::uint16 module, const juce::String& deviceName, const juce::String& moduleName,
                      int channel, int aux, int type)
    {
        auto c = std::make_unique<XDSP3rdPartyConfigData>();
        c->deviceID = device;
        c->moduleID = module;
        c->deviceName = deviceName;
        c->moduleName = moduleName;
        c->channel = channel;
        c->aux = aux;
        c->thirdType = (juce::uint8) type;
        c->sequenceNo = (juce::uint32) (device * 10 + module);
        c->parameterName = "Gain";
        c->name = "Ctl" + juce::String (device) + juce::String (module);
        c->isModuleType1 = module == 2;
        c->maxText = "10 dB";
        c->minText = "-80 dB";
        c->maxValue = 100;
        c->minValue = -800;
        c->thirdToggle = true;
        return c;
    };

    // Two devices of one name stay apart: the same device is the same device component.
    std::vector<std::unique_ptr<XDSP3rdPartyConfigData>> owned;
    // Rows 1 and 2 share device and module. Row 3 changes the module but keeps the module name.
    // Row 4 changes the device but keeps the device name. Comparing names instead of IDs would
    // wrongly blank cells in rows 3 and 4.
    owned.push_back (config (1, 1, "Amp", "EQ", 0, 2, 3));
    owned.push_back (config (1, 1, "Amp", "EQ", 1, -1, 1));
    owned.push_back (config (1, 2, "Amp", "EQ", 255, 0, 2));
    owned.push_back (config (2, 2, "Amp", "EQ", 0, 0, 0));
    juce::Array<XDSP3rdPartyConfigData*> rows;

    for (auto& c : owned)
        rows.add (c.get());

    // Set before the export and left on while the expected texts are looked up below, so both
    // sides use the same language.
    XTextTables::XsetCurrentLanguage (3);
    const auto file = folder.child ("controls.xlsx");
    ASSERT_TRUE (exportControls (rows, file));
    const auto book = readWorkbook (file);

    EXPECT_EQ (book.sheet (0)["dimension"].toString(), "A1:O11");
    EXPECT_EQ (book.text (0, "A1"), "Firmen :") << "German labels";
    EXPECT_EQ (book.text (0, "A7"), XLabelText::XgetLabel (131));
    EXPECT_EQ (boxes.requests[0].title, XLiteral::XgetLiteral (189));
    // The check above would also pass if both sides fell back to English. This one makes sure the
    // title really is translated.
    EXPECT_NE (boxes.requests[0].title, "Please select the file to save the 3rd party control configuration");

    const auto yes = XLabelText::XgetLabel (81), no = XLabelText::XgetLabel (82), na = XLabelText::XgetLabel (551);
    const auto readWrite = XLabelText::XgetLabel (503), readOnly = XLabelText::XgetLabel (504);
    // Channel and band are shown counting from 1, so channel 0 reads 1 and aux 2 reads 3. Channel
    // 255 and aux -1 read as not applicable. The controls of module 2, marked isModuleType1, are
    // read-only, and those of module 1 can be written. Toggle was set and reads yes, and increment
    // was left unset and reads no.
    const juce::StringArray expected[] = {
        { "Amp", "11", "EQ", "1", "3", "Gain", "Ctl11", XLabelText::XgetLabel (490), readWrite, "10 dB", "-80 dB", "100", "-800", yes, no },
        { "<none>", "11", "<none>", "2", na, "Gain", "Ctl11", XLabelText::XgetLabel (492), readWrite, "10 dB", "-80 dB", "100", "-800", yes, no },
        { "<none>", "12", "EQ", na, "1", "Gain", "Ctl12", XLabelText::XgetLabel (491), readOnly, "10 dB", "-80 dB", "100", "-800", yes, no },
        { "Amp", "22", "EQ", "1", "1", "Gain", "Ctl22", XLabelText::XgetLabel (453), readOnly, "10 dB", "-80 dB", "100", "-800", yes, no },
    };

    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (book.rowTexts (0, 8 + i, "ABCDEFGHIJKLMNO"), expected[i]) << "row " << 8 + i;
}

TEST_F (XMSExcelExportTest, FailuresKeepTheOldFileAndTellTheUser)
{
    const auto target = folder.child ("kept.xlsx");
    ASSERT_TRUE (target.replaceWithText ("old"));

    // Cancelling the chooser: nothing written, nothing said.
    XBOMList none;
    // Called directly with no answer queued, so the chooser comes back as cancelled. The single
    // request is the chooser itself.
    EXPECT_FALSE (XMSExcelBOMDocWriter::XexportBOM (project.get(), none));
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (target.loadFileAsString(), "old");

    // The workbook cannot be written (a folder in which nothing can be made): the old file stays.
    const auto shut = folder.child ("shut");
    const auto shutTarget = shut.getChildFile ("kept.xlsx");
    ASSERT_TRUE (shut.createDirectory());
    ASSERT_TRUE (shutTarget.replaceWithText ("old"));

    {
        // The lock is held by an object in its own block, so the folder is open again before the
        // file is read below.
        TestLockedFolder::Locked locked (shut);
        // If the folder could not be locked the export would succeed, and the checks that follow
        // would mean nothing.
        ASSERT_TRUE (locked.locked());
        EXPECT_FALSE (exportBOM ({}, shutTarget));
    }

    EXPECT_EQ (shutTarget.loadFileAsString(), "old");
    // The chooser request comes first, so the error is the last one recorded.
    EXPECT_EQ (boxes.requests.back().message, "Error saving BOM to excel file. Please retry.");
    EXPECT_EQ (countLog ("XMSExcelDocWriter::XgenerateExcelFile: cannot write"), 1);

    // No application data folder to prepare in: the user hears of it before any chooser.
    boxes.requests.clear();
    XSystemSetting::C_Singleton.appDataFolder = {};
    // Called directly, because exportControls would queue an answer that no chooser takes up, and
    // the export further down could be handed that path.
    EXPECT_FALSE (XMSExcel3rdPartyDocWriter::XexportControlList (project.get(), {}));
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Error saving 3rd Party Control Configuration to excel file. Please retry.");
    // Put back at once, since the last export in this test needs the folder again.
    XSystemSetting::C_Singleton.appDataFolder = folder.get().getFullPathName();

    // A chosen existing file is replaced by the workbook.
    EXPECT_TRUE (exportBOM ({}, target));
    // The target held the plain text old until now, so reading it as a workbook proves that its
    // content was replaced.
    EXPECT_EQ (readWorkbook (target).sheet (0)["name"].toString(), "Equipment List");
}
