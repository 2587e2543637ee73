/*
 * Checks how XLuaDriverContainer saves, loads, signs, edits and clones a Lua driver document. Most
 * tests build a document with newDocument, change its driverDefinition or pages, save it into the
 * test's folder and then look at the file. Saved files are read by Python's XML parser as well as
 * by the container, so an error made the same way in writing and reading cannot cancel itself out.
 * Failure cases are recognised by the logged line, the untouched target file and the modified
 * flag. Page and editor classes are swapped through scoped class registrations, which must be
 * alive while the document creates those objects.
 */
#include "support/TestLockedFolder.h"
#include "model/ModelFixtures.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/project/ProjectFixtures.h"
#include "net/proxies/XDSPProxyManager.h"
#include "services/XPropertyDataList.h"
#include "support/TestFileLimit.h"
#include "thirdparty/XLuaDriverContainer.h"

#include <regex>

using namespace ModelFixtures;

namespace XLuaDriverContainerTestHelpers
{
    /** What python's own XML reader finds in a driver file, as JSON: the envelope, the order of
        LIBRARY's children, the DEFINITION's attributes (the script as hex of its UTF-8 bytes, so
        nothing in between can change a byte), the MD5 of DESC+MANUFACTURER+AUTHOR+C_DATE, the
        page names and the Lua-driver flag and protocol of each bound control. */
    juce::var readWithPython (const juce::File& file)
    {
        // The MD5 is worked out here from the attributes as read back from the file, so a test
        // compares SIGN with an independent calculation. Only the first DEFINITION is looked at,
        // and a missing script comes out as null, not as an empty text.
        const char* script = R"PY(
import hashlib, json, sys, xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
header = root.find("QUELTO_HEADER")
library = root.find("LIBRARY")
definitions = library.findall("DRIVER_DEF/DEFINITION")
d = definitions[0].attrib if definitions else {}
signed = d.get("DESC", "") + d.get("MANUFACTURER", "") + d.get("AUTHOR", "") + d.get("C_DATE", "")
interface = library.find("LUA_INTERFACE_DEF")
controls = [c for c in interface.iter() if c.find("GENERIC_CONTROL") is not None]
print(json.dumps({
    "root": root.tag,
    "type": header.get("XML_TYPE") if header is not None else None,
    "order": [c.tag for c in library],
    "definitions": len(definitions),
    "attributes": {k: v for k, v in d.items() if k != "LUA_SCRIPT"},
    "script": d["LUA_SCRIPT"].encode("utf-8").hex() if "LUA_SCRIPT" in d else None,
    "md5": hashlib.md5(signed.encode("utf-8")).hexdigest(),
    "interfaceName": interface.get("NAME"),
    "pages": [p.get("NAME") for p in interface.findall("LUA_PANEL")],
    "luaDriver": [c.get("LUA_DRIVER") for c in controls],
    "protocols": [c.find("GENERIC_CONTROL").get("PROTOCOL") for c in controls],
}))
)PY";

        // Starts at -1 so that a program that never ran is not taken for a success. The check
        // below is an EXPECT because googletest's ASSERT cannot be used in a function that returns
        // a value.
        int exitCode = -1;
        const auto output = runProgram ({ "/usr/bin/python3", "-c", script, file.getFullPathName() }, exitCode);
        EXPECT_EQ (exitCode, 0) << output;
        return juce::JSON::parse (output);
    }

    juce::String hexOf (const juce::String& text)
    {
        // Group size 0 leaves out the spaces between bytes, which gives the same unbroken
        // lower-case form as Python's hex(). The byte count does not include the terminating zero.
        return juce::String::toHexString (text.toRawUTF8(), (int) text.getNumBytesAsUTF8(), 0);
    }

    /** Stands in for the editor classes the editors subsystem registers. */
    class StandInEditor : public XBaseObject
    {
    public:
        explicit StandInEditor (const void* data) : document (data) {}
        // Kept as a bare address for comparison only and never dereferenced.
        const void* document;
    };

    XBaseObject* makeStandIn (const void* data) { return new StandInEditor (data); }

    /** A Lua page whose element cannot be written, as on a full disk. */
    class UnwritablePage : public XControlPanelLuaContainer
    {
    public:
        // Reports failure without writing anything, which is what the save sees when one child
        // cannot be stored.
        bool XupdateXML (juce::FileOutputStream*, bool, bool, bool) override { return false; }
    };
}

using namespace XLuaDriverContainerTestHelpers;

class XLuaDriverContainerTest : public LoggedModelTest
{
protected:
    /** A loaded Lua-driver control looks up its proxy in the DSP proxy manager. */
    void TearDown() override
    {
        // The proxy manager is a single shared instance, so proxies looked up by one test's
        // controls would otherwise still be there for the next test.
        XDSPProxyManager::XdeleteInstance();
        LoggedModelTest::TearDown();
    }

    /** A brand-new driver document as the main controller makes it: one page "Page 1". */
    std::unique_ptr<XLuaDriverContainer> newDocument (juce::uint32 driverID = 4500007)
    {
        auto document = make<XLuaDriverContainer> (130026);
        EXPECT_NE (document, nullptr);

        if (document == nullptr)
            return nullptr;

        document->driverDefinition.ID = driverID;
        document->driverDefinition.CTL_PCOL = (juce::int32) driverID;
        // The default page is created through the class registry, so a test that registers another
        // class for the page has to do so before calling newDocument.
        EXPECT_TRUE (document->XcreateDefaultChild());
        return document;
    }

    /** A dial on the page bound to a generic parameter of protocol 0 (bound before the driver
        had its ID). */
    XControlBaseComponent* addGenericDial (XBaseContainer& page)
    {
        // The page is known here only as an XBaseContainer while the dial wants an XBaseObject as
        // its parent, hence the cast across.
        auto dial = make<XControlDialComponent> (112000, dynamic_cast<XBaseObject*> (&page));
        EXPECT_NE (dial, nullptr);

        if (dial == nullptr)
            return nullptr;

        dial->XcreateInitialGenericControlParameter();
        // Remembered before release() empties the unique_ptr. The page owns the dial from then on,
        // and the returned pointer is good only as long as the page is.
        auto* placed = dial.get();
        EXPECT_TRUE (page.XaddChild (dial.release()));
        return placed;
    }

    static XBaseContainer& pageOf (XLuaDriverContainer& document, int index)
    {
        // The index must name an existing child that is itself a container; otherwise the cast
        // gives null and is dereferenced.
        return *dynamic_cast<XBaseContainer*> (document.children[index]);
    }

    std::unique_ptr<XLuaDriverContainer> load (const juce::File& file)
    {
        // The result of loading is not checked here, so the caller has to look at the definition
        // and pages to see whether it worked.
        auto document = make<XLuaDriverContainer> (130026);
        document->XloadDriverXML (file.getFullPathName());
        return document;
    }

    // Each part is something XML can alter: both kinds of quotes, markup, a no-break space, tabs,
    // mixed CR LF and LF, and text that already looks like an entity. A parser turns raw line ends
    // and tabs in an attribute into spaces, so they survive only as character references. The
    // literal is split after \xa0 because the c and a of "caf" would otherwise be read as further
    // hex digits.
    const juce::String hostileScript = juce::String (juce::CharPointer_UTF8 (
        "-- \"quoted\" 'apostrophe' & <tag> > \xc2\xa0" "caf\xc3\xa9\r\n"
        "local s = \"a&amp;b\"\r\n"
        "\tif x < 3 and y > 2 then print('&lt;') end\n"
        "\n"
        "return s\r\n"));
};

// Follows one document through save, independent reading, loading and a second save. The header
// texts carry quotes, ampersands and angle brackets too, so escaping is tested beyond the script.
TEST_F (XLuaDriverContainerTest, ADriverFileCarriesTheScriptByteForByteToAnIndependentReaderAndBack)
{
    auto document = newDocument();
    ASSERT_NE (document, nullptr);
    auto* dial = addGenericDial (pageOf (*document, 0));
    ASSERT_NE (dial, nullptr);
    // The dial has to start out as a plain generic control, or the change to a Lua-driver control
    // seen later in the file would prove nothing.
    ASSERT_EQ (dial->bindingType, QUELTO_CONTROL_GENERIC);

    auto& driver = document->driverDefinition;
    driver.LUA_SCRIPT = hostileScript;
    driver.manufacturer = "M&K <Audio>";
    document->XsetDriverDescription ("The \"Lobby\" driver");
    document->XsetDriverAuthor ("O'Neil");
    document->XsetDriverVersion ("2.1 <beta>");
    document->name = "Lobby & Hall";

    const auto file = folder.child ("Lua_4500007.xml");
    ASSERT_TRUE (document->XsaveDriverXML (file.getFullPathName()));
    EXPECT_FALSE (document->modified);
    // The save goes through a temporary file next to the target, and none may be left after a
    // success.
    EXPECT_FALSE (folder.child ("temp_Lua_4500007.xml").exists());

    auto seen = readWithPython (file);
    EXPECT_EQ (seen["root"].toString(), "QUELTO");
    EXPECT_EQ (seen["type"].toString(), "15");
    // The driver part has to come before the interface part in the file.
    EXPECT_EQ (juce::JSON::toString (seen["order"], true), R"(["DRIVER_DEF", "LUA_INTERFACE_DEF"])");
    EXPECT_EQ ((int) seen["definitions"], 1);
    EXPECT_EQ (seen["script"].toString(), hexOf (hostileScript));

    auto attributes = seen["attributes"];
    EXPECT_EQ (attributes["ID"].toString(), "4500007");
    EXPECT_EQ (attributes["DESC"].toString(), "The \"Lobby\" driver");
    EXPECT_EQ (attributes["MANUFACTURER"].toString(), "M&K <Audio>");
    EXPECT_EQ (attributes["VERSION"].toString(), "2.1 <beta>");
    EXPECT_EQ (attributes["AUTHOR"].toString(), "O'Neil");
    EXPECT_EQ (attributes["CUSTOM"].toString(), "TRUE");
    // Both values come from the file: the signature the container wrote, and the one Python worked
    // out from the four signed texts.
    EXPECT_EQ (attributes["SIGN"].toString(), seen["md5"].toString());
    // Saving stamps the modification date, and the document in memory must carry the same stamp as
    // the file.
    EXPECT_EQ (attributes["M_DATE"].toString(), driver.M_DATE);
    EXPECT_FALSE (attributes.hasProperty ("DL_URL"));
    EXPECT_EQ (seen["interfaceName"].toString(), "Lobby & Hall");
    EXPECT_EQ (juce::JSON::toString (seen["pages"], true), R"(["Page 1"])");

    // The control bound before the driver had its ID is a Lua-driver control of this driver.
    EXPECT_EQ (juce::JSON::toString (seen["luaDriver"], true), R"(["TRUE"])");
    EXPECT_EQ (juce::JSON::toString (seen["protocols"], true), R"(["4500007"])");

    auto loaded = load (file);
    EXPECT_EQ (loaded->driverDefinition.LUA_SCRIPT, hostileScript);
    EXPECT_EQ (loaded->driverDefinition.description, driver.description);
    EXPECT_EQ (loaded->driverDefinition.SIGN, driver.SIGN);
    EXPECT_EQ (loaded->name, "Lobby & Hall");
    EXPECT_FALSE (loaded->modified);
    ASSERT_EQ (loaded->children.size(), 1);
    auto& page = pageOf (*loaded, 0);
    ASSERT_EQ (page.children.size(), 1);
    auto* loadedDial = dynamic_cast<XControlBaseComponent*> (page.children[0]);
    ASSERT_NE (loadedDial, nullptr);
    // The type comes back from the LUA_DRIVER flag in the file: the dial was bound as a generic
    // control and is a Lua-driver control after loading.
    EXPECT_EQ (loadedDial->bindingType, QUELTO_CONTROL_LUA_DRIVER);
    auto* parameter = dynamic_cast<XDSPGenericParameterID*> (loadedDial->XgetFirstParameter());
    ASSERT_NE (parameter, nullptr);
    EXPECT_EQ (parameter->PROTOCOL, 4500007);

    // Loading the file again into a second document writes the same file.
    const auto again = folder.child ("again.xml");
    // The creation date is part of the signature, so the second document is given the first one's
    // date before it is saved.
    loaded->driverDefinition.C_DATE = driver.C_DATE;
    ASSERT_TRUE (loaded->XsaveDriverXML (again.getFullPathName()));
    EXPECT_EQ (readWithPython (again)["script"].toString(), hexOf (hostileScript));
}

TEST_F (XLuaDriverContainerTest, TheSignatureFollowsOnlyDescriptionMakerAuthorAndCreationDate)
{
    auto document = newDocument();
    ASSERT_NE (document, nullptr);
    auto& driver = document->driverDefinition;
    // Fixed by hand because the creation date is signed; a date taken from the clock could differ
    // from run to run.
    driver.C_DATE = "2026-01-02 03:04:05";
    const auto file = folder.child ("driver.xml");

    // Each save is also compared with Python's MD5, so a signature that merely changed at the
    // right moments but was wrong in content would still fail.
    const auto saveAndSign = [&]
    {
        EXPECT_TRUE (document->XsaveDriverXML (file.getFullPathName()));
        auto seen = readWithPython (file);
        EXPECT_EQ (seen["attributes"]["SIGN"].toString(), seen["md5"].toString());
        return seen["attributes"]["SIGN"].toString();
    };

    const auto first = saveAndSign();
    EXPECT_EQ (first.length(), 32);
    EXPECT_TRUE (first.containsOnly ("0123456789abcdef"));
    // Saving again without a change must give the same signature, although the modification date
    // is written anew. That date therefore cannot be part of it.
    EXPECT_EQ (saveAndSign(), first);

    struct Change { const char* what; std::function<void()> apply; bool changesSignature; };
    // The changes pile up on one document and are never undone, so each row is judged against the
    // signature just before it, not against the first one.
    const Change changes[] = {
        { "version", [&] { document->XsetDriverVersion ("9.9.9"); }, false },
        { "script", [&] { driver.LUA_SCRIPT = "return 1"; }, false },
        { "second category", [&] { document->XsetDriverCat2 ("Amplifiers"); }, false },
        { "description", [&] { document->XsetDriverDescription ("Other"); }, true },
        { "author", [&] { document->XsetDriverAuthor ("Someone else"); }, true },
        { "maker", [&] { driver.manufacturer = "Other maker"; }, true },
        { "creation date", [&] { driver.C_DATE = "2026-01-02 03:04:06"; }, true },
    };

    auto previous = first;

    for (auto& change : changes)
    {
        SCOPED_TRACE (change.what);
        change.apply();
        const auto now = saveAndSign();
        // For "version" the two signatures must be equal, for "description" they must differ. The
        // one comparison covers both directions.
        EXPECT_EQ (now != previous, change.changesSignature);
        previous = now;
    }
}

TEST_F (XLuaDriverContainerTest, EmptyTextsAreLeftOutButSignatureAndModificationDateAlwaysWritten)
{
    auto document = newDocument();
    ASSERT_NE (document, nullptr);
    auto& driver = document->driverDefinition;
    driver.LUA_SCRIPT = {};
    driver.VERSION = {};
    driver.AUTHOR = {};
    driver.C_DATE = {};
    driver.M_DATE = {};

    const auto file = folder.child ("empty.xml");
    ASSERT_TRUE (document->XsaveDriverXML (file.getFullPathName()));
    auto attributes = readWithPython (file)["attributes"];

    // An empty text must be missing as an attribute altogether, not present with an empty value.
    for (auto* absent : { "VERSION", "AUTHOR", "C_DATE" })
        EXPECT_FALSE (attributes.hasProperty (absent)) << absent;

    // Python reports a missing LUA_SCRIPT as None, which becomes null in JSON and a void var here.
    // An empty attribute would give an empty string instead and fail.
    EXPECT_TRUE (readWithPython (file)["script"].isVoid());
    EXPECT_EQ (attributes["SIGN"].toString().length(), 32);
    EXPECT_TRUE (std::regex_match (attributes["M_DATE"].toString().toStdString(), std::regex (R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2})")));
    // M_DATE was emptied above, so this text can only come from the save, which has to set the
    // document and the file alike.
    EXPECT_EQ (attributes["M_DATE"].toString(), driver.M_DATE);
}

TEST_F (XLuaDriverContainerTest, ASaveCutShortByAFullDiskLeavesTheOldFile)
{
    auto document = newDocument();
    ASSERT_NE (document, nullptr);
    document->driverDefinition.LUA_SCRIPT = hostileScript;
    const auto file = folder.child ("Lua_4500007.xml");
    // Run in a child process, so that a limit put on file writing ends with it and does not reach
    // the tests that follow.
    EXPECT_IN_CHILD_PROCESS (120, TestFileLimit::expectCutSavesKeepTheFile (file, [&] { return document->XsaveDriverXML (file.getFullPathName()); }));
}

TEST_F (XLuaDriverContainerTest, AFailedSaveKeepsTheTargetAndNamesTheStepThatFailed)
{
    const auto shut = folder.child ("LuaDriverCache");
    ASSERT_TRUE (shut.createDirectory());
    const auto target = shut.getChildFile ("Lua_4500007.xml");
    const juce::String oldText = "the driver saved before";

    struct Case { const char* what; bool unwritablePage; bool blockTemporary; const char* logged; };
    // The two rows fail at different points: while the pages are being written, and when the
    // temporary file is to be created. Each must log its own line exactly once.
    const Case cases[] = {
        { "page cannot be written", true, false, "XLuaDriverContainer::XsaveDriverXML: Error writing container data" },
        { "temporary file cannot be made", false, true, "XLuaDriverContainer::XsaveDriverXML: Error copying temp file" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearLog();
        // Has to come before the folder is locked, since the old file could not be put in place
        // afterwards.
        ASSERT_TRUE (target.replaceWithText (oldText));
        // A folder in which the temporary file cannot be made.
        std::unique_ptr<TestLockedFolder::Locked> locked;

        if (c.blockTemporary)
        {
            locked = std::make_unique<TestLockedFolder::Locked> (shut);
            // If the lock did not take hold the save would simply succeed, so the test stops here
            // instead of reporting a misleading failure.
            ASSERT_TRUE (locked->locked());
        }

        std::unique_ptr<XLuaDriverContainer> document;
        {
            // Needed only while newDocument creates its default page. The page made then stays in
            // the document after the registration ends with this scope.
            ProjectFixtures::ScopedClassRegistration page { "XControlPanelLuaContainer",
                                                            [&] (const void*) -> XBaseObject*
                                                            {
                                                                if (c.unwritablePage)
                                                                    return new UnwritablePage();

                                                                return new XControlPanelLuaContainer();
                                                            } };
            document = newDocument();
        }

        ASSERT_NE (document, nullptr);
        // Gives the document a real change, so the modified flag has something to keep.
        document->XsetDriverDescription ("changed");
        EXPECT_FALSE (document->XsaveDriverXML (target.getFullPathName()));
        EXPECT_EQ (target.loadFileAsString(), oldText);
        EXPECT_EQ (countLog (c.logged), 1);
        // A failed save must not mark the document as saved, or the unsaved changes would look as
        // if they were on disk.
        EXPECT_TRUE (document->modified);

        // The folder is opened again first, so that what is left in it can be counted.
        locked.reset();
        EXPECT_EQ (TestFileLimit::stagingFilesOf (target), 0);
    }
}

TEST_F (XLuaDriverContainerTest, LoadingTakesTheFirstAcceptedDefinitionAndLogsWhatIsMissing)
{
    const auto header = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QUELTO><QUELTO_HEADER XML_TYPE=\"15\"/>");
    // A null id leaves out the ID attribute entirely, which is what makes a DEFINITION
    // unacceptable in the first row.
    const auto definition = [] (const char* id, const char* script)
    {
        return juce::String ("<DEFINITION") + (id != nullptr ? juce::String (" ID=\"") + id + "\"" : juce::String())
             + " NAME=\"D" + (id != nullptr ? id : "") + "\" LUA_SCRIPT=\"" + script + "\"/>";
    };
    const auto interface = juce::String ("<LUA_INTERFACE_DEF DEF_ID=\"130026\" NAME=\"UI\">"
                                         "<LUA_PANEL DEF_ID=\"130027\" NAME=\"First\"/><LUA_PANEL DEF_ID=\"130027\" NAME=\"Second\"/>"
                                         "</LUA_INTERFACE_DEF>");

    struct Case
    {
        const char* what;
        juce::String text;       // empty: no file at all
        const char* logged;      // nullptr: nothing logged
        const char* script;      // the script loaded; nullptr: the document's own stays
        int pages;
    };

    // In the first row the definition without ID is passed over, 4500009 is taken and 4500010
    // ignored. A missing interface still loads the script, but a missing driver part stops the
    // loading, so the two pages beside it are not read. Another root is ignored without a log
    // line.
    const Case cases[] = {
        { "two driver parts, the first DEFINITION without ID", header + "<LIBRARY><DRIVER_DEF>" + definition (nullptr, "bad")
              + "</DRIVER_DEF><DRIVER_DEF>" + definition ("4500009", "good") + definition ("4500010", "later")
              + "</DRIVER_DEF>" + interface + "</LIBRARY></QUELTO>", nullptr, "good", 2 },
        { "no interface part", header + "<LIBRARY><DRIVER_DEF>" + definition ("4500009", "alone") + "</DRIVER_DEF></LIBRARY></QUELTO>",
              "XLuaDriverContainer::XloadXML: Interface tag not found!", "alone", 0 },
        { "no driver part", header + "<LIBRARY>" + interface + "</LIBRARY></QUELTO>",
              "XLuaDriverContainer::XloadXML: Driver tag not found!", nullptr, 0 },
        { "another root", "<OTHER><LIBRARY><DRIVER_DEF>" + definition ("4500009", "x") + "</DRIVER_DEF>" + interface + "</LIBRARY></OTHER>",
              nullptr, nullptr, 0 },
        { "not XML", "<QUELTO><LIBRARY>", "XLuaDriverContainer::XloadDriverXML: Cannot Parse XML from file:broken.xml *** Error : ", nullptr, 0 },
        { "no file", {}, "XLuaDriverContainer::XloadDriverXML: Driver file does not exists :", nullptr, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearLog();
        // The parse error quotes the file's name, so "broken.xml" here has to match the text
        // expected in the "not XML" row.
        const auto file = folder.child (c.text.isEmpty() ? "missing.xml" : "broken.xml");

        if (c.text.isNotEmpty())
        {
            ASSERT_TRUE (file.replaceWithText (c.text));
        }

        auto document = make<XLuaDriverContainer> (130026);
        // A new document may come with a script of its own. It is noted before loading, so a
        // failed load can be shown to have left it alone.
        const auto ownScript = document->driverDefinition.LUA_SCRIPT;
        document->XloadDriverXML (file.getFullPathName());

        EXPECT_EQ (document->driverDefinition.LUA_SCRIPT, c.script != nullptr ? juce::String (c.script) : ownScript);
        EXPECT_EQ (document->children.size(), c.pages);

        if (c.logged == nullptr)
        {
            // Counting the bare class prefix covers any line the container might log, not just the
            // ones known here.
            EXPECT_EQ (countLog ("XLuaDriverContainer::"), 0) << logLines().joinIntoString ("\n");
        }
        else
        {
            EXPECT_EQ (countLog (c.logged), 1) << logLines().joinIntoString ("\n");
        }

        if (c.text.isEmpty())
        {
            EXPECT_EQ (countLog (juce::String ("does not exists :") + file.getFullPathName()), 1);
        }

        file.deleteFile();
    }

    // A folder is no driver file either.
    clearLog();
    make<XLuaDriverContainer> (130026)->XloadDriverXML (folder.get().getFullPathName());
    EXPECT_EQ (countLog ("XLuaDriverContainer::XloadDriverXML: Driver file does not exists :"), 1);
}

TEST_F (XLuaDriverContainerTest, ThreePagesGiveTheDriverAndScriptEditorsThenOnePerPage)
{
    ProjectFixtures::ScopedClassRegistration driverEditor { "XLuaDriverEditor", makeStandIn };
    ProjectFixtures::ScopedClassRegistration scriptEditor { "XLuaDriverScriptEditor", makeStandIn };
    ProjectFixtures::ScopedClassRegistration pageEditor { "XControlPanelEditor", makeStandIn };

    auto document = newDocument();
    ASSERT_NE (document, nullptr);

    for (auto* pageName : { "Page 2", "Page 3" })
    {
        // Made with the document as parent and then released to it; the document owns the page
        // from there on.
        auto page = make<XControlPanelLuaContainer> (130027, document.get());
        page->XsetName (pageName);
        ASSERT_TRUE (document->XaddChild (page.release()));
    }

    ASSERT_EQ (document->children.size(), 3);

    // Serves only as the parent the new editors are given; its own content plays no part.
    auto owner = make<XLuaDriverContainer> (130026);
    int panelType = 0;
    juce::Array<XBaseObject*> editors;
    ASSERT_TRUE (document->XcreateObjectEditor (owner.get(), panelType, editors));
    juce::OwnedArray<XBaseObject> held;
    // The editors come back as raw pointers, and this array takes ownership before the first check
    // that can end the test. Being declared after the document and the owner, it also deletes the
    // editors before either of them goes.
    held.addArray (editors);

    EXPECT_EQ (panelType, 1);
    // The editors receive their document as an untyped pointer, and addresses can differ between
    // base classes of one object. The casts give the XBaseContainer address, the form in which
    // these pointers are compared.
    const void* expectedDocuments[] = { static_cast<XBaseContainer*> (document.get()), static_cast<XBaseContainer*> (document.get()),
                                        dynamic_cast<XBaseContainer*> (document->children[0]), dynamic_cast<XBaseContainer*> (document->children[1]),
                                        dynamic_cast<XBaseContainer*> (document->children[2]) };
    // Two editors for the document as a whole come first, then the same editor ID once for each of
    // the three pages.
    const QueltoObjectID expectedIDs[] = { 220021, 220020, 220008, 220008, 220008 };
    ASSERT_EQ (editors.size(), 5);

    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE (i);
        auto* editor = dynamic_cast<StandInEditor*> (editors[i]);
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->objectID, expectedIDs[i]);
        EXPECT_EQ (editor->document, expectedDocuments[i]);
        EXPECT_EQ (editor->parent, owner.get());
        EXPECT_EQ (editor->viewObjectID, C_noObjectID);
    }

    std::unique_ptr<XBaseObject> forPage (document->XcreateObjectEditorForChild (owner.get(), document->children[2]));
    ASSERT_NE (forPage, nullptr);
    EXPECT_EQ (forPage->objectID, 220008);

    // A page that was never added to the document. Asking for its editor must give null and one
    // log line, not an editor for a foreign page.
    auto stranger = make<XControlPanelLuaContainer> (130027);
    clearLog();
    EXPECT_EQ (document->XcreateObjectEditorForChild (owner.get(), stranger.get()), nullptr);
    EXPECT_EQ (countLog ("XLuaDriverContainer::XcreateObjectEditorForChild: Child not found!"), 1);
}

TEST_F (XLuaDriverContainerTest, HeaderSettersMarkOnlyRealChangesAndTheSheetShowsTheUINames)
{
    auto document = newDocument();
    ASSERT_NE (document, nullptr);
    // Building the document may itself have marked it as modified, so the flag is cleared through
    // the children before the setters are tried.
    document->XpropagateChildModifiedState (false);

    // Each setter gets the value already stored, and none of these four calls may count as a
    // change.
    document->XsetDriverDescription (document->driverDefinition.description);
    document->XsetDriverVersion (document->driverDefinition.VERSION);
    document->XsetDriverCat2 (document->driverDefinition.category2);
    document->XsetDriverAuthor (document->driverDefinition.AUTHOR);
    EXPECT_FALSE (document->modified);

    document->XsetDriverCat2 ("Projectors");
    EXPECT_TRUE (document->modified);
    EXPECT_EQ (document->driverDefinition.category2, "Projectors");

    // Set directly and not through a setter: the names only have to show up in the property sheet,
    // where the row must be present and editable.
    document->availableUINames = "Volume,Mute";
    XPropertyDataList rows;
    ASSERT_TRUE (document->XloadPropertyAttributes (rows, true, true));
    EXPECT_TRUE (rows.XgetPropertyData (203).present);
    EXPECT_FALSE (rows.XgetPropertyData (203).readOnly);
    EXPECT_EQ (rows.XgetPropertyData (203).value.toString(), "Volume,Mute");

    // These rows must be left out of the sheet altogether, not just shown empty or read-only.
    for (int row : { 1, 3, 4, 5, 6, 7, 8, 9, 22 })
        EXPECT_FALSE (rows.XgetPropertyData (row).present) << row;

    // The UI names never reach the file.
    const auto file = folder.child ("names.xml");
    ASSERT_TRUE (document->XsaveDriverXML (file.getFullPathName()));
    EXPECT_FALSE (file.loadFileAsString().contains ("Volume,Mute"));
}

TEST_F (XLuaDriverContainerTest, ACloneTakesThePagesAndTheDriverDefinition)
{
    auto document = newDocument();
    ASSERT_NE (document, nullptr);
    document->driverDefinition.LUA_SCRIPT = hostileScript;
    addGenericDial (pageOf (*document, 0));

    auto copy = make<XLuaDriverContainer> (130026);
    // Cloning fills a container that already exists, so the copy is made first with the same class
    // ID.
    document->XcontainerClone (copy.get());

    EXPECT_EQ (copy->driverDefinition.LUA_SCRIPT, hostileScript);
    EXPECT_EQ (copy->driverDefinition.ID, document->driverDefinition.ID);
    ASSERT_EQ (copy->children.size(), 1);
    // The dial placed on the page has to come along too; copying the page alone would leave 0
    // children here.
    EXPECT_EQ (pageOf (*copy, 0).children.size(), 1);
}
