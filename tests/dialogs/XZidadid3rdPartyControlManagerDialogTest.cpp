#include "dialogs/XZidadid3rdPartyControlManagerDialog.h"
#include "dialogs/support/DSPProjectFixture.h"
#include "model/dsp/XDSP3rdPartyControlList.h"

// The project's 3rd-party control names in one table: renamed in place under the name rules
// and the device's uniqueness, deleted after a question.

class XZidadid3rdPartyControlManagerDialogTest : public DSPProjectFixture
{
protected:
    void SetUp() override
    {
        DSPProjectFixture::SetUp();
        hall = placeDSPDevice ("Hall");
        foyer = placeDSPDevice ("Foyer");
        name (*hall, *levelOf (*hall, 0), "HallGain");
        name (*hall, *addLevel (*hall, "Level 2"), "HallTrim");
        name (*foyer, *levelOf (*foyer, 0), "FoyerGain");
        XZidadid3rdPartyControlManagerDialog::XsetupDialog (project.get());
        boxes.requests.clear();
    }

    static XDSPCompilableComponent* levelOf (XPelorandDSPDevice& device, int index)
    {
        return dynamic_cast<XDSPCompilableComponent*> (dynamic_cast<XBaseContainer*> (device.children[0])->children[index]);
    }

    void name (XPelorandDSPDevice& device, XDSPCompilableComponent& module, juce::String text)
    {
        ASSERT_TRUE (device.Xset3rdPartyControlConfig (0, module.componentID, text)) << text;
    }

    XZidadid3rdPartyControlManagerScreen& screen() { return *XZidadid3rdPartyControlManagerDialog::C_3rdPartyScreen; }

    juce::StringArray names() const
    {
        juce::StringArray list;

        for (auto* row : XZidadid3rdPartyControlManagerDialog::C_3rdPartyScreen->rows)
            list.add (row->name);

        return list;
    }

    XPelorandDSPDevice* hall = nullptr;
    XPelorandDSPDevice* foyer = nullptr;
};

TEST_F (XZidadid3rdPartyControlManagerDialogTest, RowsAreListedWithRepeatsLeftBlank)
{
    auto& s = screen();
    EXPECT_EQ (names(), (juce::StringArray { "FoyerGain", "HallGain", "HallTrim" }));
    EXPECT_TRUE (s.exportButton.isEnabled());

    auto cell = [&s] (int row, int column)
    {
        juce::String text;
        EXPECT_TRUE (s.XgetCellText (row, column, text));
        return text;
    };

    EXPECT_EQ (cell (1, XZidadid3rdPartyControlManagerScreen::device), "Hall");
    EXPECT_EQ (cell (2, XZidadid3rdPartyControlManagerScreen::device), "") << "same device as the row above";
    EXPECT_EQ (cell (2, XZidadid3rdPartyControlManagerScreen::module), "Level 2");
    EXPECT_EQ (cell (2, XZidadid3rdPartyControlManagerScreen::items), "2");
    EXPECT_EQ (cell (0, XZidadid3rdPartyControlManagerScreen::supportToggle).isNotEmpty(), true);

    juce::String text;
    clearLog();
    EXPECT_FALSE (s.XgetCellText (3, 1, text));
    EXPECT_FALSE (s.XgetCellText (0, 17, text));
    EXPECT_EQ (countLog ("XZidadid3rdPartyControlManagerScreen::paintCell: Invalid row number"), 1);
    EXPECT_EQ (countLog ("XZidadid3rdPartyControlManagerScreen::paintCell: Invalid Column ID"), 1);

    // Columns 10 to 16 start hidden.
    EXPECT_TRUE (s.table.getHeader().isColumnVisible (9));
    EXPECT_FALSE (s.table.getHeader().isColumnVisible (10));
    EXPECT_FALSE (s.table.getHeader().isColumnVisible (16));
}

TEST_F (XZidadid3rdPartyControlManagerDialogTest, RenamesKeepTheRulesAndTheDevicesNamesUnique)
{
    auto& s = screen();
    // The device keeps 32 bytes of a name: 33 letters, 32 German letters of 36 bytes, 11 Chinese
    // characters of 33 bytes and 9 emoji of 36 are refused naming the bytes.
    const struct { const char* text; const char* message; } refused[] = {
        { "", "Component name cannot be empty. Please Retry." },
        { "two words", "Name not valid. Cannot contain invalid char :  " },
        { "a=\"b\"", "Name not valid. Cannot contain invalid char : =\"" },
        { "abcdefghijklmnopqrstuvwxyz0123456", "The name is too long: at most 32 bytes of UTF-8 can be stored, and this name has 33." },
        { "Lautst\xc3\xa4rke_B\xc3\xbchne_S\xc3\xbc" "d_Au\xc3\x9f" "en_Ch_01", "The name is too long: at most 32 bytes of UTF-8 can be stored, and this name has 36." },
        { "\xe9\x9f\xb3\xe9\x87\x8f\xe8\x88\x9e\xe5\x8f\xb0\xe5\x8d\x97\xe5\x8c\xba\xe8\xaf\x9d\xe7\xad\x92\xe4\xb8\x80\xe5\x8f\xb7\xe5\xb7\xa6",
          "The name is too long: at most 32 bytes of UTF-8 can be stored, and this name has 33." },
        { "\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4",
          "The name is too long: at most 32 bytes of UTF-8 can be stored, and this name has 36." },
        { "hallgain", "Name already used. Please select a different name." },
    };

    for (auto& c : refused)
    {
        boxes.requests.clear();
        juce::String text (juce::CharPointer_UTF8 (c.text));
        EXPECT_FALSE (s.XupdateStringValue (2, XZidadid3rdPartyControlManagerScreen::controlName, text)) << c.text;
        ASSERT_EQ (boxes.requests.size(), 1u) << c.text;
        EXPECT_EQ (boxes.requests[0].title, "Warning Detected.");
        EXPECT_EQ (boxes.requests[0].message, c.message);
        EXPECT_EQ (names()[2], "HallTrim");
    }

    boxes.requests.clear();
    juce::String same ("HallTrim"), other ("FoyerGain"), fresh ("abcdefghijklmnopqrstuvwxyz012345");
    juce::String german (juce::CharPointer_UTF8 ("Lautst\xc3\xa4rke_B\xc3\xbchne_S\xc3\xbc" "d_Au\xc3\x9f" "en_C"));
    juce::String chinese (juce::CharPointer_UTF8 ("\xe9\x9f\xb3\xe9\x87\x8f\xe8\x88\x9e\xe5\x8f\xb0\xe5\x8d\x97\xe5\x8c\xba\xe8\xaf\x9d\xe7\xad\x92\xe4\xb8\x80\xe5\x8f\xb7xy"));
    juce::String emoji (juce::CharPointer_UTF8 ("\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4"));
    EXPECT_TRUE (s.XupdateStringValue (2, 7, same)) << "its own name: nothing to do";
    EXPECT_TRUE (s.XupdateStringValue (2, 7, other)) << "another device's name is free here";
    EXPECT_EQ (names()[2], "FoyerGain") << "the record is renamed in place";
    juce::String upper ("FOYERGAIN");
    EXPECT_TRUE (s.XupdateStringValue (2, 7, upper)) << "its own name in another letter case";
    EXPECT_EQ (names()[2], "FOYERGAIN");

    for (auto* name : { &fresh, &german, &chinese, &emoji })
    {
        EXPECT_TRUE (s.XupdateStringValue (2, 7, *name)) << *name << ": 32 bytes";
        EXPECT_EQ (names()[2], *name);
    }

    EXPECT_TRUE (boxes.requests.empty()) << boxes.messages().joinIntoString ("\n");
}

TEST_F (XZidadid3rdPartyControlManagerDialogTest, DeleteAsksThenRemovesAndGathersAgain)
{
    auto& s = screen();
    boxes.answer (0);
    EXPECT_FALSE (s.XperformAction (1, XZidadid3rdPartyControlManagerScreen::remove, QUELTO_TABLE_DELETE));
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message, "Removing 3rd Party Control Config \"HallGain\".\n\n\nDo you want to proceed?");
    EXPECT_EQ (names().size(), 3);

    boxes.answer (1);
    EXPECT_TRUE (s.XperformAction (1, XZidadid3rdPartyControlManagerScreen::remove, QUELTO_TABLE_DELETE));
    EXPECT_EQ (names(), (juce::StringArray { "FoyerGain", "HallTrim" }));
    EXPECT_EQ (s.getNumRows(), 2);

    juce::Array<XDSP3rdPartyConfigData*> left;
    project->XfillProject3rdPartyControlConfigList (left);
    EXPECT_EQ (left.size(), 2);

    // Deleting the last rows leaves the export as the set-up made it.
    boxes.defaultAnswer = 1;
    s.XperformAction (0, 8, QUELTO_TABLE_DELETE);
    s.XperformAction (0, 8, QUELTO_TABLE_DELETE);
    EXPECT_EQ (s.getNumRows(), 0);
    EXPECT_TRUE (s.exportButton.isEnabled());
    XZidadid3rdPartyControlManagerDialog::XsetupDialog (project.get());
    EXPECT_FALSE (s.exportButton.isEnabled());
}
