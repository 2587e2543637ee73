/*
 * Feeds faulty or user-supplied XML to the definition libraries and checks what is kept, refused,
 * logged and released. A test replaces an embedded resource or writes a user file, then runs
 * either the whole chain through XloadDefinitionLibraries or the loader of one library. The
 * outcome is read from the return value, from look-ups and from counts of log lines. The tests
 * work on the one library manager, so whatever is loaded stays until XcleanupLibraries, which
 * TearDown calls; a test that runs the chain again calls it in between.
 */
#include "definitions/DefinitionsTestSupport.h"

class XDefinitionLibraryTest : public DefinitionsFixture
{
protected:
    // Goes through the same resource look-up as the built-in libraries, since the fixture's
    // replacement map is asked first. Nothing is cleared beforehand: a second call swaps the text
    // under the same resource name and adds its definitions to those already in the control
    // library.
    bool loadControls (const juce::String& definitions)
    {
        replaceResource ("test_controls", libraryText (definitions));
        return manager().controlLibrary.XloadLibraryXML ("test_controls");
    }

    // The name goes into the attribute unescaped, so it must not contain a quote or an ampersand.
    static juce::String control (int id, const juce::String& name)
    {
        return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"" + name + "\"></DEFINITION>";
    }
};

//==============================================================================
// The start-up chain with bad inputs.

TEST_F (XDefinitionLibraryTest, ABrokenBuiltInLibraryStopsTheChainButTheDriverListIsStillRead)
{
    // The element without an ID stands between two good ones, so the test can tell stopping from
    // skipping: Dial (112000) is read before the fault, and VerticalSlider (112001) would be found
    // only if loading went on past it.
    replaceResource ("QueltoControlComponentConf_xml", libraryText (control (112000, "Dial") + "<DEFINITION NAME=\"NoID\"></DEFINITION>"
                                                                   + control (112001, "VerticalSlider")));
    folder.child ("LuaOfficalDriver.xml").replaceWithText ("<LIST><LUA_DRIVER_LIST DRIVER_FILE_VERSION=\"L7\"></LUA_DRIVER_LIST></LIST>");
    // This user file is valid in itself. That the protocol library is nevertheless empty below
    // shows that the chain ended before it came to the user's protocols.
    writeConfigFile ("CustomGenericProtocolConf.xml", libraryText ("<DEFINITION ID=\"2000100\" NAME=\"MINE\"></DEFINITION>"));

    EXPECT_FALSE (XDefinitionLibraryManager::XloadDefinitionLibraries());

    // Steps 1 to 5 and the control before the bad element stay; nothing after it loads.
    EXPECT_NE (manager().ioBoardLibrary.XgetDefinition (600000u), nullptr);
    EXPECT_NE (manager().controlLibrary.XgetDefinition (112000u), nullptr);
    EXPECT_EQ (manager().controlLibrary.XgetDefinition (112001u), nullptr);
    // The control library comes before these three in the chain, so its failure leaves them empty
    // instead of partly filled.
    EXPECT_TRUE (manager().containerLibrary.XgetDefinitionIDList().isEmpty());
    EXPECT_TRUE (manager().dspLibrary.XgetDefinitionIDList().isEmpty());
    EXPECT_TRUE (manager().genericProtocolLibrary.XgetDefinitionIDList().isEmpty());
    EXPECT_EQ (countLog ("XObjectDeifnition->XloadXML: Cannot find definition ID. Definition Skipped!"), 1);
    EXPECT_EQ (countLog ("XControlDefinitionLibrary->xloadComponentDefinition: Invalid definition detected!! Skipping definition!"), 1);

    // The driver list runs in every case; a DSP lookup now misses.
    EXPECT_EQ (settings().luaDriverListVersion, "L7");
    // With the real resources this name leads to a DSP module; here the DSP library was never
    // filled, so the look-up gives null and logs the miss once.
    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition ("PEQ____0"), nullptr);
    EXPECT_EQ (countLog ("Definition Name not found: PEQ____0"), 1);
}

TEST_F (XDefinitionLibraryTest, ABadUserFileIsSkippedNamedInTheReportAndTheLibrariesAfterItLoad)
{
    struct Case { const char* what; juce::String text; const char* log; juce::String reported; };
    // Each case breaks the same user file in another place: the header type (3 where 4 is
    // required), a single definition, and the XML itself. The log text differs with the place,
    // while the handling afterwards must be the same.
    const Case cases[] = {
        { "wrong type", libraryText ("<DEFINITION ID=\"70\" NAME=\"SUPER\"></DEFINITION>", 3), "Wrong XML type 3 in config file : AWSuperModuleComponentList.xml",
          "XML_TYPE 3, not a library file's 4" },
        { "no ID", libraryText ("<DEFINITION NAME=\"SUPER\"></DEFINITION>"), "XAWSuperModuleDefinitionLibrary->xloadComponentDefinition: Invalid definition detected!!",
          "a definition in it does not load (see the log)" },
        // Read once, by the reader's own words: no "Wrong XML type 0".
        { "not XML", "<QUELTO><QUELTO_HEADER XML_TYPE=\"4\">", "XXMLUtility->XreadXMLData: ", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        writeConfigFile ("AWSuperModuleComponentList.xml", c.text);
        // The log has to start afresh for each case, because the counts below expect exactly 1.
        // Without this the second round would find two lines saying that the user file was
        // skipped.
        folder.child ("VarnelSystem.log").deleteFile();
        XLogger::XforgetLogFile();

        XLuaDriverInstallReport report;
        // A bad user file does not make the chain fail, unlike a bad built-in library: the result
        // stays true and the fault is passed on through the report and the log.
        EXPECT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries (nullptr, &report));
        EXPECT_EQ (countLog (c.log), 1);
        EXPECT_EQ (countLog ("Wrong XML type 0"), 0);
        EXPECT_EQ (countLog ("User file AWSuperModuleComponentList.xml skipped; the other libraries load on"), 1);
        // Only the beginning is compared, so the report may go on after the reason without
        // breaking the test.
        EXPECT_TRUE (report.userFiles.startsWith ("Your library file AWSuperModuleComponentList.xml could not be read and is left out of the palette: "
                                                  + c.reported)) << report.userFiles;
        EXPECT_TRUE (manager().awSuperModuleLibrary.XgetDefinitionIDList().isEmpty());
        // These sizes are those of the complete built-in libraries. They change whenever a
        // definition is added to or taken from the resources, and must then be adjusted here and
        // in the load chain test.
        EXPECT_EQ (manager().dspLibrary.XgetDefinitionIDList().size(), 155);
        EXPECT_EQ (manager().ctlLibrary.XgetDefinitionIDList().size(), 60);
        EXPECT_EQ (manager().varnelDeviceLibrary.XgetDefinitionIDList().size(), 41);
        EXPECT_EQ (manager().genericProtocolLibrary.XgetDefinitionIDList().size(), 1);
        // The next round must fill empty libraries; otherwise its definitions would meet their own
        // IDs from this round and be refused as duplicates.
        XDefinitionLibraryManager::XcleanupLibraries();
    }
}

TEST_F (XDefinitionLibraryTest, AUserFileFixedByHandInLatin1KeepsItsDefinitions)
{
    // One Latin-1 byte in a protocol's name, the file otherwise UTF-8: the user's protocols
    // stay in the palette, the name as it was meant.
    auto text = libraryText ("<DEFINITION ID=\"2000100\" NAME=\"MINE\" CUSTOM=\"TRUE\" DESC=\"Salle @t@\"></DEFINITION>").toStdString();

    // Both '@' signs become the single byte 0xE9, which is an e with acute accent in Latin-1. In
    // UTF-8 that byte opens a three-byte sequence, and neither the 't' nor the closing quote
    // behind it can continue one, so the file is invalid UTF-8 in 2 places. Each pass removes one
    // '@', which ends the loop.
    for (auto at = text.find ('@'); at != std::string::npos; at = text.find ('@'))
        text[at] = '\xe9';

    const auto file = folder.child ("ConfigXML/CustomGenericProtocolConf.xml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());
    // The bytes are written raw. Going through writeConfigFile would turn the text into a
    // juce::String and write it out as valid UTF-8, and the case under test would be gone.
    ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));

    XLuaDriverInstallReport report;
    EXPECT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries (nullptr, &report));
    EXPECT_TRUE (report.userFiles.isEmpty()) << report.userFiles;
    auto* mine = dynamic_cast<XGenericProtocolDefinition*> (XDefinitionLibraryManager::XgetDefinition (2000100u));
    ASSERT_NE (mine, nullptr);
    EXPECT_EQ (countLog (file.getFullPathName() + " is not all UTF-8: 2 bytes read as windows-1252"), 1);

    // One that does not read at all is named in the report.
    ASSERT_TRUE (file.replaceWithText ("<QUELTO><LIBRARY>"));
    // Without the clean-up, protocol 2000100 from the first load would still be found and the null
    // expected at the end could not come about. The report can be used again because the first
    // load left its userFiles text empty.
    XDefinitionLibraryManager::XcleanupLibraries();
    EXPECT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries (nullptr, &report));
    EXPECT_TRUE (report.userFiles.startsWith ("Your library file CustomGenericProtocolConf.xml could not be read and is left out of the palette: ")) << report.userFiles;
    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition (2000100u), nullptr);
}

TEST_F (XDefinitionLibraryTest, UserFilesAddToTheirLibraries)
{
    // The control list has the same base name as the super module defined below, MY_SUPER. Its one
    // entry is what turns up as subModules[0], with the class ID read from hexadecimal text.
    folder.child ("AWSchematicStore").createDirectory();
    folder.child ("AWSchematicStore/MY_SUPER.controlList").replaceWithText ("[{\"mod_name\":\"Tone1\",\"classID\":\"0xBEEF0809\"}]");
    writeConfigFile ("AWSuperModuleComponentList.xml",
                     libraryText ("<DEFINITION ID=\"70000001\" NAME=\"MY_SUPER\"><IO G_1_T_0_IN=\"1\" IN_1=\"TRUE\"></IO></DEFINITION>"));
    // The three definitions meet three different fates: 2000100 is new and is added, 2000000
    // already belongs to a built-in protocol, and 2000101 has a free ID but a name that differs
    // from the built-in GENERIC_TCP_TEXT only in case.
    writeConfigFile ("CustomGenericProtocolConf.xml",
                     libraryText ("<DEFINITION ID=\"2000100\" NAME=\"MINE\" CUSTOM=\"TRUE\" REMOTE_PORT=\"4000\"></DEFINITION>"
                                  "<DEFINITION ID=\"2000000\" NAME=\"TAKEN_ID\"></DEFINITION>"
                                  "<DEFINITION ID=\"2000101\" NAME=\"generic_tcp_text\"></DEFINITION>"));

    // Refused duplicates do not count as a failed load, so the result is true although two log
    // lines about them follow.
    EXPECT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries());

    auto* super = dynamic_cast<XAWSuperModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition ("MY_SUPER"));
    ASSERT_NE (super, nullptr);
    ASSERT_EQ (super->subModules.size(), 1);
    EXPECT_EQ (super->subModules[0]->classID, 0xBEEF0809u);

    auto* mine = dynamic_cast<XGenericProtocolDefinition*> (XDefinitionLibraryManager::XgetDefinition (2000100u));
    ASSERT_NE (mine, nullptr);
    EXPECT_TRUE (mine->custom);
    EXPECT_EQ (mine->protocol.REMOTE_PORT, 4000);

    // The user's definition with a taken ID is refused and the built-in one stays.
    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition (2000000u)->name, "GENERIC_TCP_TEXT");
    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition ("TAKEN_ID"), nullptr);
    EXPECT_EQ (countLog ("try to add in duplicate definition id=2000000"), 1);
    // The check for used names ignores case, so a lower-case spelling does not get round it.
    // Look-ups by name, in contrast, do respect case.
    EXPECT_EQ (countLog ("XUniqueName::XaddName: Duplicate name already exists Name=\"generic_tcp_text\""), 1);
}

//==============================================================================
// Look-ups by ID.

// A window expanded for many channels makes its copies inside one scope: each ID still gets its
// own answer, an ID not found is logged at every look-up, and once the scope ends a library
// change is seen again.
TEST_F (XDefinitionLibraryTest, ARepeatedLookupScopeAnswersEveryIDAsASearchDoes)
{
    ASSERT_TRUE (loadControls (control (1, "ONE") + control (2, "TWO")));
    auto* one = XDefinitionLibraryManager::XgetDefinition (1u);
    auto* two = XDefinitionLibraryManager::XgetDefinition (2u);
    ASSERT_NE (one, nullptr);
    ASSERT_NE (two, nullptr);
    const auto notFound = "XDefinitionLibraryManager->XgetDefinition: Definition ID not found: 9";
    // The two loads and look-ups before this point may have logged too, so only the difference
    // from this count is judged.
    const int loggedBefore = countLog (notFound);

    struct Case { juce::uint32 id; XObjectDefinition* expected; };
    // The order matters: 1 is asked twice running and again after 2, and 9 is missed twice
    // running. An answer kept from the previous look-up and handed out for another ID, or a miss
    // that is remembered silently, would show here.
    const Case cases[] = { { 1u, one }, { 1u, one }, { 2u, two }, { 1u, one }, { 9u, nullptr }, { 9u, nullptr }, { 2u, two } };

    {
        // The scope lasts as long as this object, so the braces decide where it ends. The library
        // is changed only after the closing brace, when look-ups see changes again.
        const XDefinitionLibraryManager::XRepeatedLookupScope outer;

        for (const auto& c : cases)
            EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition (c.id), c.expected) << c.id;

        {
            // Scopes may nest, and the inner one ends first. The two look-ups after it check that
            // its end does not spoil the outer scope, for a found ID as well as for a missing one.
            const XDefinitionLibraryManager::XRepeatedLookupScope inner;
            EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition (9u), nullptr);
            EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition (2u), two);
        }

        EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition (2u), two) << "the inner scope's end leaves the outer one working";
        EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition (9u), nullptr);
    }

    // The 4 misses are the two 9s in the table, one in the inner scope and one in the outer scope
    // after it. A smaller number would mean that a repeated miss went unlogged.
    EXPECT_EQ (countLog (notFound) - loggedBefore, 4);

    // Asked last inside the scopes, 9 is found once a library has it.
    ASSERT_TRUE (loadControls (control (9, "NINE")));
    ASSERT_NE (XDefinitionLibraryManager::XgetDefinition (9u), nullptr);
    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition (9u)->name, "NINE");
}

//==============================================================================
// The library file frame.

TEST_F (XDefinitionLibraryTest, LibraryFramesAndTheirFaults)
{
    // A lower-case root loads; another root is an empty library; DEFINITION outside LIBRARY
    // and other elements are passed over.
    replaceResource ("lower", "<!-- before --><?xml version=\"1.0\" encoding=\"utf-8\" ?><quelto><library><definition ID=\"1\" NAME=\"A\"/></library>"
                              "<DEFINITION ID=\"2\" NAME=\"B\"/><LIBRARY><OTHER ID=\"3\"/><DEFINITION ID=\"4\" NAME=\"D\"/></LIBRARY></quelto>");
    EXPECT_TRUE (manager().controlLibrary.XloadLibraryXML ("lower"));
    // The two are ID 1, from the lower-case library element, and ID 4, from the second LIBRARY. ID
    // 2 stands outside any library and ID 3 belongs to another element, so neither is counted.
    EXPECT_EQ (manager().controlLibrary.XgetDefinitionIDList().size(), 2);
    EXPECT_EQ (manager().controlLibrary.XgetDefinition (2u), nullptr);

    replaceResource ("other", "<OTHER><LIBRARY><DEFINITION ID=\"5\"/></LIBRARY></OTHER>");
    EXPECT_TRUE (manager().controlLibrary.XloadLibraryXML ("other"));
    // The resource name is appended to the message without a blank, hence "foundother" for the
    // resource "other".
    EXPECT_EQ (countLog ("XObjectDeifnitionLibrary->XloadLibraryXML: Empty library, no definition foundother"), 1);

    // A missing resource is a failure, whereas a missing user file further down is not: built-in
    // data has to be there, and user files are optional.
    EXPECT_FALSE (manager().controlLibrary.XloadLibraryXML ("no_such_resource"));
    EXPECT_EQ (countLog ("XObjectDeifnitionLibrary->XloadLibraryXML: Cannot Parse XML from resource:no_such_resource *** Error : "), 1);

    // The text ends at the first zero byte.
    replaceResource ("zero", libraryText (control (6, "F")) + juce::String::charToString (0) + "garbage");
    auto& zero = replacements["zero"];
    zero.setSize (zero.getSize(), true);
    // The index is the UTF-8 length of the library text alone, so the zero lands directly behind
    // its last newline, with the garbage after it. It is set in the memory block because a
    // juce::String ends at a zero character and cannot carry one.
    zero[(int) libraryText (control (6, "F")).getNumBytesAsUTF8()] = 0;
    EXPECT_TRUE (manager().controlLibrary.XloadLibraryXML ("zero"));

    // User files: missing, a folder, wrong type, full path.
    EXPECT_TRUE (manager().controlLibrary.XloadLibraryConfigFile ("missing.xml"));
    folder.child ("ConfigXML/folder.xml").createDirectory();
    // A folder that bears the file's name is treated as no file at all, which makes it the second
    // of the 2 log lines counted next.
    EXPECT_TRUE (manager().controlLibrary.XloadLibraryConfigFile ("folder.xml"));
    EXPECT_EQ (countLog ("Config file not found. Skipping config file : "), 2);
    writeConfigFile ("three.xml", libraryText (control (7, "G"), 3));
    // Asked directly, the library does report the wrong type as a failure. It is the start-up
    // chain that turns this into a skipped file and loads on.
    EXPECT_FALSE (manager().controlLibrary.XloadLibraryConfigFile ("three.xml"));
    EXPECT_EQ (manager().controlLibrary.XgetDefinition (7u), nullptr);
    const auto full = writeConfigFile ("full.xml", libraryText (control (8, "H")));
    EXPECT_TRUE (manager().controlLibrary.XloadLibraryConfigFile (full.getFullPathName()));
    EXPECT_NE (manager().controlLibrary.XgetDefinition (8u), nullptr);

    // A name that would leave the folder names no file.
    folder.child ("outside.xml").replaceWithText (libraryText (control (9, "I")));
    // The file exists one level above ConfigXML and holds a valid definition 9. The null below
    // therefore shows that the name was turned down, not that there was nothing to read.
    EXPECT_TRUE (manager().controlLibrary.XloadLibraryConfigFile ("../outside.xml"));
    EXPECT_EQ (manager().controlLibrary.XgetDefinition (9u), nullptr);
}

TEST_F (XDefinitionLibraryTest, TheParserAcceptsTheFourToleratedMalformations)
{
    // A comment before the declaration, a repeated attribute, a raw less-than sign in a value
    // and two attributes without a blank between them.
    const juce::String text = "<!-- generated -->\n<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO><LIBRARY>"
                              "<DEFINITION ID=\"10\" NAME=\"FIRST\" NAME=\"SECOND\" DESC=\"0x0a (<LF>)\" CAT1=\"A\"CAT2=\"B\"></DEFINITION>"
                              "</LIBRARY></QUELTO>";

    // Both readers must agree on the same text: round 0 uses the framework's parser directly,
    // round 1 the fixture's parse, which calls XXMLUtility.
    for (int reader = 0; reader < 2; ++reader)
    {
        SCOPED_TRACE (reader == 0 ? "framework parser" : "the program's reader");
        auto root = reader == 0 ? juce::XmlDocument::parse (text) : parse (text);
        ASSERT_NE (root, nullptr);
        auto* definition = root->getChildByName ("LIBRARY")->getChildByName ("DEFINITION");
        ASSERT_NE (definition, nullptr);
        // Of a repeated attribute the first value wins, here and in the library loaded below.
        EXPECT_EQ (definition->getStringAttribute ("NAME"), "FIRST");
        EXPECT_EQ (definition->getStringAttribute ("DESC"), "0x0a (<LF>)");
        EXPECT_EQ (definition->getStringAttribute ("CAT2"), "B");
    }

    replaceResource ("malformed", text);
    EXPECT_TRUE (manager().controlLibrary.XloadLibraryXML ("malformed"));
    auto* loaded = manager().controlLibrary.XgetDefinition (10u);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (loaded->name, "FIRST");
    EXPECT_EQ (loaded->category2, "B");
}

//==============================================================================
// Registering, duplicates and taking out.

TEST_F (XDefinitionLibraryTest, DuplicatesAreRefusedFreedAndLeaveNoIndexEntry)
{
    // The middle definition is refused for its ID, the last one is kept although its name is
    // taken. That leaves 2 of 3, and the load still counts as successful.
    EXPECT_TRUE (loadControls (control (1, "ONE") + control (1, "ONE_AGAIN") + control (2, "ONE")));
    EXPECT_EQ (manager().controlLibrary.XgetDefinitionIDList().size(), 2);
    EXPECT_EQ (manager().controlLibrary.XgetDefinition (1u)->name, "ONE");
    // IDs are unique, names are not: both 1 and 2 are called ONE, and a look-up by name gives the
    // one registered first.
    EXPECT_EQ (manager().controlLibrary.XgetDefinition ("ONE")->ID, 1u);
    EXPECT_EQ (manager().controlLibrary.XgetDefinition ("ONE_AGAIN"), nullptr);
    EXPECT_EQ (manager().controlLibrary.XgetDefinition (2u)->name, "ONE");
    EXPECT_EQ (countLog ("XObjectDefinitionLibrary::xaddDefinition: try to add in duplicate definition id=1"), 1);
    EXPECT_EQ (countLog ("XObjectDefinitionLibrary::xaddDefinition: try to add in duplicate definition name=ONE"), 1);

    // A refused device model does not take the boot ID of the one it collided with.
    replaceResource ("models", libraryText ("<DEFINITION ID=\"240000\" NAME=\"A\" BOOT_ID=\"0x3000\"></DEFINITION>"
                                            "<DEFINITION ID=\"240000\" NAME=\"B\" BOOT_ID=\"0x3001\"></DEFINITION>"
                                            "<DEFINITION ID=\"240001\" NAME=\"C\" BOOT_ID=\"3000\"></DEFINITION>"
                                            "<DEFINITION ID=\"240002\" NAME=\"D\" BOOT_ID=\"0x13456\"></DEFINITION>"
                                            "<DEFINITION ID=\"240003\" NAME=\"E\"></DEFINITION>"));
    // B is refused for its ID, so 0x3001 leads nowhere. C is kept, but its "3000" is read as
    // hexadecimal, collides with A's 0x3000 (12288 in the log) and leaves the entry to A. D's
    // 0x13456 is cut to 16 bits, giving 0x3456, and E without a boot ID is filed under 0.
    EXPECT_TRUE (manager().deviceModelLibrary.XloadLibraryXML ("models"));
    EXPECT_EQ (XDefinitionLibraryManager::XgetDeviceModelDefinition (0x3000)->name, "A");
    EXPECT_EQ (XDefinitionLibraryManager::XgetDeviceModelDefinition (0x3001), nullptr);
    EXPECT_EQ (XDefinitionLibraryManager::XgetDeviceModelDefinition (0x3456)->name, "D");
    EXPECT_EQ (XDefinitionLibraryManager::XgetDeviceModelDefinition (0)->name, "E");
    EXPECT_EQ (manager().deviceModelLibrary.XgetDefinition (240001u)->name, "C");
    EXPECT_EQ (countLog ("XDeviceModelDefinitionLibrary::xloadComponentDefinition: try to add in duplicate boot ID=12288"), 1);

    // AW modules: a refused duplicate does not replace the class-ID entry.
    replaceResource ("aw", libraryText ("<DEFINITION ID=\"2057\" NAME=\"A\" CLASS_ID=\"0xBEEF0809\"></DEFINITION>"
                                        "<DEFINITION ID=\"2057\" NAME=\"B\" CLASS_ID=\"0x1\"></DEFINITION>"
                                        "<DEFINITION ID=\"2058\" NAME=\"C\" CLASS_ID=\"0xBEEF0809\"></DEFINITION>"));
    EXPECT_TRUE (manager().awDSPLibrary.XloadLibraryXML ("aw"));
    EXPECT_EQ (manager().awDSPLibrary.classIDIndex[1u], nullptr);
    // A and C have different IDs but share a class ID, and here the later one takes over the
    // entry. This is the reverse of names and boot IDs, where the first one keeps it.
    EXPECT_EQ (manager().awDSPLibrary.classIDIndex[0xBEEF0809u]->name, "C");
}

TEST_F (XDefinitionLibraryTest, TakenOutDefinitionsStayValidUntilTheCleanUp)
{
    EXPECT_TRUE (loadControls (control (1, "ONE") + control (2, "ONE") + control (3, "THREE")));
    auto& library = manager().controlLibrary;
    auto* second = library.XgetDefinition (2u);
    auto* first = library.XgetDefinition (1u);

    // Taking out the second definition of a name keeps the first one found by that name.
    library.xremoveDefinition (second);
    EXPECT_EQ (library.XgetDefinition (2u), nullptr);
    EXPECT_EQ (library.XgetDefinition ("ONE"), first);
    // Taking a definition out only removes it from the look-ups. The object itself lives on until
    // the clean-up, so pointers held elsewhere can still be read.
    EXPECT_EQ (second->name, "ONE");

    library.xremoveDefinition (first);
    EXPECT_EQ (library.XgetDefinition ("ONE"), nullptr);
    EXPECT_EQ (library.XgetDefinitionIDList(), juce::Array<juce::uint32> ({ 3u }));

    library.xremoveDefinition (nullptr);
    EXPECT_FALSE (library.xaddDefinition (nullptr));
    EXPECT_EQ (countLog ("XObjectDefinitionLibrary::xremoveDefinition: Null definition to remove, skipping"), 1);
    EXPECT_EQ (countLog ("XObjectDefinitionLibrary::xaddDefinition: Null definition to add, skipping"), 1);

    // A definition taken out and registered again is owned once.
    EXPECT_TRUE (library.xaddDefinition (first));
    library.XcleanupLibraries();
    EXPECT_TRUE (library.XgetDefinitionIDList().isEmpty());
    EXPECT_TRUE (loadControls (control (1, "ONE")));
}

TEST_F (XDefinitionLibraryTest, TheGenericProtocolFileFrame)
{
    juce::MemoryOutputStream stream;
    XDefinitionLibraryManager::XexportGenericProtocolXMLHeader (&stream);
    auto* protocol = new XGenericProtocolDefinition();
    // The name is P&Q once parsed and has to be escaped again on writing; a bare ampersand in the
    // output would make xmllint reject the file.
    auto element = parse ("<DEFINITION ID=\"2000200\" NAME=\"P&amp;Q\" REMOTE_PORT=\"80\" FRAME_TYPE=\"4\"><MSG ID=\"1\" DESC=\"Go\"></MSG></DEFINITION>");
    ASSERT_NE (protocol->XloadXML (element.get()), 0u);
    // The header, the definitions and the footer go to the stream one after the other, and only in
    // this order do they give a well-formed document.
    EXPECT_TRUE (protocol->XupdateXML (&stream));
    XDefinitionLibraryManager::XexportGenericProtocolXMLFooter (&stream);
    // The protocol was never added to a library, so no clean-up would free it.
    delete protocol;

    const auto file = folder.child ("protocols.xml");
    file.replaceWithText (stream.toString());
    ASSERT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/QUELTO_HEADER/@XML_TYPE)"), "4");
    EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/LIBRARY/DEFINITION/@NAME)"), "P&Q");
    EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/LIBRARY/DEFINITION/MSG/@DESC)"), "Go");

    // A full disk: the footer reports the failed end tag and stops.
    LimitedOutputStream full (0);
    XDefinitionLibraryManager::XexportGenericProtocolXMLFooter (&full);
    XDefinitionLibraryManager::XexportGenericProtocolXMLHeader (&full);
    EXPECT_EQ (countLog ("XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLFooter: Error writing end tag"), 1);
    // The count of 0 shows that the footer function gives up after the failed end tag and does not
    // try the rest.
    EXPECT_EQ (countLog ("XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLFooter: Error writing footer"), 0);
    EXPECT_EQ (countLog ("XGenericProtocolDefinitionLibrary::XexportGenericProtocolXMLHeader: Error writing header"), 1);
}
