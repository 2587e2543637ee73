/*
 * Loads the real embedded definitions through the start-up chain and checks that they arrive
 * complete, can be found and refer to each other correctly. The fixture runs the chain once before
 * each test and keeps the result, which the tests assert first. The expected IDs and names are
 * read from the resource files in the source tree by xmllint, so the program's own XML reader is
 * not its own judge. Other expectations are fixed values from the authored data and have to follow
 * when that data changes.
 */
#include "definitions/DefinitionsTestSupport.h"
#include "resources/XResourceLibrary.h"

#include <set>

namespace XDefinitionLoadChainTestSupport
{
    /** The values of one attribute of every DEFINITION of a resource file, read by xmllint. */
    juce::StringArray attributeValues (const juce::File& file, const juce::String& attribute)
    {
        int exitCode = -1;
        const auto text = runProgram ({ "xmllint", "--xpath", "//LIBRARY/DEFINITION/@" + attribute, file.getFullPathName() }, exitCode);
        juce::StringArray values;

        // A blank or newline ends a token except inside double quotes, so a value with blanks
        // stays whole. From ID="112006" the part after the first equals sign is taken and
        // unquoted, giving 112006.
        for (auto& token : juce::StringArray::fromTokens (text, " \n", "\""))
            if (token.startsWith (attribute + "="))
                values.add (token.fromFirstOccurrenceOf ("=", false, false).unquoted());

        return values;
    }
}

using namespace XDefinitionLoadChainTestSupport;

class XDefinitionLoadChainTest : public DefinitionsFixture
{
protected:
    void SetUp() override
    {
        // The base class must go first: it turns on the log and sets the resource look-up, both of
        // which the load on the next line depends on.
        DefinitionsFixture::SetUp();
        loaded = XDefinitionLibraryManager::XloadDefinitionLibraries();
    }

    /** The library that holds a resource's definitions. */
    static XObjectDefinitionLibrary& libraryOf (const juce::String& resource)
    {
        // The table has one entry for each resource file, and two of them lead to the same
        // library, varnelDeviceLibrary. A resource that is not listed makes at() throw, so a new
        // file needs an entry here.
        auto& m = manager();
        const std::map<juce::String, XObjectDefinitionLibrary*> libraries {
            { "QueltoIOConf_xml", &m.ioLibrary }, { "QueltoLinkConf_xml", &m.linkLibrary },
            { "QueltoDeviceModelComponentConf_xml", &m.deviceModelLibrary }, { "QueltoDeviceProcessorConf_xml", &m.deviceProcessorLibrary },
            { "QueltoIOBoardConf_xml", &m.ioBoardLibrary }, { "QueltoControlComponentConf_xml", &m.controlLibrary },
            { "QueltoContainerConf_xml", &m.containerLibrary }, { "QueltoEditorConf_xml", &m.editorLibrary },
            { "QueltoMiniPanelConf_xml", &m.miniPanelLibrary }, { "QueltoAWDSPComponentConf_xml", &m.awDSPLibrary },
            { "QueltoDSPComponentConf_xml", &m.dspLibrary }, { "QueltoCTLComponentConf_xml", &m.ctlLibrary },
            { "QueltoSystemComponentConf_xml", &m.systemComponentLibrary },
            { "QueltoPelorandDeviceComponentConf_xml", &m.pelorandDeviceLibrary },
            { "QueltoVarnelDeviceComponentConf_xml", &m.varnelDeviceLibrary }, { "Quelto3rdPartyDeviceConf_xml", &m.varnelDeviceLibrary },
            { "Quelto3rdPartyControlComponentConf_xml", &m.thirdPartyControlLibrary },
            { "QueltoGenericControlComponentConf_xml", &m.genericControlLibrary },
            { "QueltoGenericProtocolConf_xml", &m.genericProtocolLibrary } };
        return *libraries.at (resource);
    }

    bool loaded = false;
};

TEST_F (XDefinitionLoadChainTest, EveryEmbeddedLibraryLoadsWhatItsResourceHolds)
{
    ASSERT_TRUE (loaded);
    // The log is searched for every kind of complaint, because a refused duplicate, for instance,
    // does not make the load return false.
    EXPECT_EQ (countLog ("Invalid definition"), 0);
    EXPECT_EQ (countLog ("duplicate"), 0);
    EXPECT_EQ (countLog ("cannot locate"), 0);
    // The colon and blank are part of the search: the expected lines "Config file not found.
    // Skipping config file" do not contain them and so do not count as failed look-ups.
    EXPECT_EQ (countLog ("not found: "), 0);

    const auto files = resourceFolder().findChildFiles (juce::File::findFiles, false);
    // Without this number an empty or wrong folder would pass, since the loops below would have
    // nothing to compare. It has to grow with the files and with the table in libraryOf.
    ASSERT_EQ (files.size(), 19);
    std::map<XObjectDefinitionLibrary*, int> expected;

    for (auto& file : files)
    {
        ASSERT_TRUE (xmllintAccepts (file)) << file.getFileName();
        // File names in this folder are the resource names as they stand. The check also catches a
        // file that is in the source tree but was not embedded in the program.
        ASSERT_TRUE (XResourceLibrary::XhasResource (file.getFileName())) << file.getFileName();
        // Counts are added up per library, not per file, because two resources share the library
        // of the Varnel devices.
        expected[&libraryOf (file.getFileName())] += attributeValues (file, "ID").size();
    }

    for (auto& [library, count] : expected)
        EXPECT_EQ (library->XgetDefinitionIDList().size(), count);

    // What the start-up chain reads besides the resources is absent here; that is no failure.
    EXPECT_EQ (countLog ("Config file not found. Skipping config file : AWSuperModuleComponentList.xml"), 1);
    EXPECT_EQ (countLog ("Config file not found. Skipping config file : CustomGenericProtocolConf.xml"), 1);
    EXPECT_EQ (countLog ("XloadLuaOfficalDriverListFromFile: File not found"), 1);
}

TEST_F (XDefinitionLoadChainTest, EveryBuiltInKindIsFoundByIDAndByName)
{
    ASSERT_TRUE (loaded);
    std::map<juce::String, int> nameUses;
    std::vector<std::tuple<juce::uint32, juce::String, juce::String>> kinds;

    for (auto& file : resourceFolder().findChildFiles (juce::File::findFiles, false))
    {
        const auto ids = attributeValues (file, "ID");
        const auto names = attributeValues (file, "NAME");
        // IDs and names come from separate queries and are paired by position. One definition
        // without a name would shift all pairs after it, so the sizes must match first.
        ASSERT_EQ (ids.size(), names.size()) << file.getFileName();

        for (int i = 0; i < ids.size(); ++i)
        {
            // The text is read as 64 bits and then narrowed, so an ID above 2147483647 would keep
            // its value too.
            kinds.emplace_back ((juce::uint32) ids[i].getLargeIntValue(), names[i], file.getFileName());
            ++nameUses[names[i]];
        }
    }

    // If xmllint gave no output, each file would yield two empty lists of equal size and the loop
    // below would check nothing. This lower bound rules that out.
    ASSERT_GT (kinds.size(), 400u);

    for (auto& [id, name, file] : kinds)
    {
        auto* byID = XDefinitionLibraryManager::XgetDefinition (id);
        ASSERT_NE (byID, nullptr) << file << " " << id;
        EXPECT_EQ (byID->name, name) << file << " " << id;
        // The search across all libraries must end at the very object in the expected library, not
        // at one with the same ID elsewhere.
        EXPECT_EQ (libraryOf (file).XgetDefinition (id), byID) << file << " " << id;

        auto* byName = XDefinitionLibraryManager::XgetDefinition (name);
        ASSERT_NE (byName, nullptr) << name;
        // Only the name is compared at this point, because a name used more than once may lead to
        // a definition other than the one in hand.
        EXPECT_EQ (byName->name, name);

        // A name used in one library only leads to that definition.
        if (nameUses[name] == 1)
        {
            EXPECT_EQ (byName, byID) << name;
        }
    }

    // VRNANLG0 names a DSP hardware component and a control-logic entry: by name the DSP
    // library comes first, by ID each is found.
    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition ("VRNANLG0")->ID, 65519u);
    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition (850000u)->name, "VRNANLG0");
    EXPECT_EQ (countLog ("not found: "), 0);
}

TEST_F (XDefinitionLoadChainTest, LookupsAnswerAsTheCatalogueSays)
{
    ASSERT_TRUE (loaded);
    auto* xorBlock = XDefinitionLibraryManager::XgetDefinition (800103u);
    ASSERT_NE (xorBlock, nullptr);
    EXPECT_EQ (xorBlock->name, "XOR____C");
    EXPECT_EQ (xorBlock->description, "Logic Exclusive OR");
    EXPECT_NE (dynamic_cast<XDSPModuleDefinition*> (xorBlock), nullptr);
    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition ("Led")->ID, 112006u);
    EXPECT_NE (dynamic_cast<RUZDefinition*> (XDefinitionLibraryManager::XgetDefinition ("DSP_IO")), nullptr);

    // Hidden kinds are found like the others; the hidden flag keeps them out of palettes.
    EXPECT_TRUE (XDefinitionLibraryManager::XgetDefinition (850000u)->hidden);
    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition (220000u)->category1, "HIDDEN");

    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition (0u), nullptr);
    EXPECT_EQ (countLog ("XDefinitionLibraryManager->XgetDefinition: Definition ID not found: 0"), 1);
    // Look-ups by name respect case: DSP_IO is found above, dsp_io is not.
    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition ("dsp_io"), nullptr);
    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinition (juce::String()), nullptr);
    // The line break is part of the search, so only a message with nothing after the blank
    // matches. countLog splits the log into lines and could not tell this from a message that ends
    // in a name.
    EXPECT_TRUE (logText().contains ("XDefinitionLibraryManager->XgetDefinition: Definition Name not found: \r\n"));

    // A library type without a list gives an empty result, so callers can ask with any of these
    // numbers.
    EXPECT_TRUE (XDefinitionLibraryManager::XgetDefinitionIDList ((QueltoDefintionLibraryType) 4).isEmpty());
    EXPECT_TRUE (XDefinitionLibraryManager::XgetDefinitionIDList ((QueltoDefintionLibraryType) 17).isEmpty());
    const auto devices = XDefinitionLibraryManager::XgetDefinitionIDList (QUELTO_DEF_LIBRARY_VARNEL_DEVICE);
    EXPECT_TRUE (devices.contains (702100u) && devices.contains (900001u));
    EXPECT_EQ (XDefinitionLibraryManager::XgetDefinitionIDList (QUELTO_DEF_LIBRARY_CTL).size(), 60);
    // Boot IDs are looked up in an index of their own and are not definition IDs; an unknown one
    // gives null.
    EXPECT_EQ (XDefinitionLibraryManager::XgetDeviceModelDefinition (0x2000)->name, "GENERIC_VARNEL_MODEL");
    EXPECT_EQ (XDefinitionLibraryManager::XgetDeviceModelDefinition (0x7777), nullptr);
}

TEST_F (XDefinitionLoadChainTest, TheAuthoredDataHangsTogether)
{
    ASSERT_TRUE (loaded);

    // Devices find their processors, models and cards.
    auto* varnel = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (702100u));
    ASSERT_NE (varnel, nullptr);
    ASSERT_NE (varnel->processor, nullptr);
    EXPECT_EQ (varnel->processor->numberOfCores, 2);
    EXPECT_EQ (varnel->processor->samplingRates, juce::Array<juce::int32> ({ 0, 1, 2 }));
    ASSERT_NE (varnel->deviceModel, nullptr);
    EXPECT_EQ (varnel->deviceModel->ioBoardIDs[4], 600006);
    EXPECT_EQ (varnel->slotChoiceNames[0][0], juce::StringArray ({ "", "CARD_ANALOG_IN_4", "CARD_ANALOG_OUT_4", "CARD_LOGIC_IN_4", "CARD_LOGIC_OUT_4" }));
    EXPECT_EQ (varnel->danteChoiceNames[0], juce::StringArray ({ "", "CARD_DANTE_48K" }));
    EXPECT_EQ (varnel->danteChoiceNames[1], juce::StringArray ({ "", "CARD_DANTE_96K" }));
    // The item IDs run parallel to the names, but they are not positions: CARD_DANTE_96K is at
    // position 1 and has the item ID 3.
    EXPECT_EQ (varnel->danteChoiceItemIDs[1], juce::Array<int> ({ 1, 3 }));

    auto* unit = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (700800u));
    ASSERT_NE (unit, nullptr);
    // The pointers are compared, not the contents: the device refers to the model object that the
    // look-up by boot ID returns.
    EXPECT_EQ (unit->deviceModel, XDefinitionLibraryManager::XgetDeviceModelDefinition (0x1000));

    auto* pelorand = dynamic_cast<XPelorandDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (200000u));
    ASSERT_NE (pelorand, nullptr);
    EXPECT_EQ (pelorand->compileType, 1);
    EXPECT_NE (pelorand->deviceModel, nullptr);
    // This device names its processor by text and its hardware module by number, so the two are
    // resolved through different look-ups.
    EXPECT_NE (dynamic_cast<XDeviceProcessorDefinition*> (XDefinitionLibraryManager::XgetDefinition (pelorand->processorName)), nullptr);
    EXPECT_NE (dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) pelorand->hardwareModuleDefinition)), nullptr);

    auto* dante = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (900001u));
    ASSERT_NE (dante, nullptr);
    // NO_PROCESSOR is a definition like the others, with 0 MIPS. A device without a processor
    // therefore still has a processor pointer that is not null.
    EXPECT_EQ (dante->PROCESSOR, "NO_PROCESSOR");
    ASSERT_NE (dante->processor, nullptr);
    EXPECT_EQ (dante->processor->maxMIPS, 0);
    auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) dante->CTL_PCOL));
    ASSERT_NE (protocol, nullptr);
    EXPECT_EQ (protocol->protocol.messages.size(), 3);
    EXPECT_EQ (protocol->protocol.processMessages.size(), 1);
    // The look-up returns a pointer to the protocol's own table, not a copy, so the result is
    // valid only as long as the definition.
    EXPECT_EQ (protocol->XgetLookupTable (1, 0, 3, 2), protocol->protocol.valueTables[0]);

    // Every processor and card module a device names is defined.
    for (auto id : manager().deviceProcessorLibrary.XgetDefinitionIDList())
    {
        auto* processor = dynamic_cast<XDeviceProcessorDefinition*> (manager().deviceProcessorLibrary.XgetDefinition (id));
        ASSERT_NE (processor, nullptr);

        for (auto moduleDefinition : { processor->hardwareModuleDefinition, processor->systemModuleDefinition, processor->cpuModuleDefinition })
        {
            // A 0 stands for no module and is left out; any other number must be in the DSP
            // library.
            if (moduleDefinition != 0)
            {
                EXPECT_NE (manager().dspLibrary.XgetDefinition ((juce::uint32) moduleDefinition), nullptr) << id;
            }
        }
    }

    for (auto id : manager().ioBoardLibrary.XgetDefinitionIDList())
    {
        auto* card = dynamic_cast<RUZBoardDefinition*> (manager().ioBoardLibrary.XgetDefinition (id));
        ASSERT_NE (card, nullptr);

        // Cards with this number are exempt; every other card must name a module that the DSP
        // library holds.
        if (card->CARD_MODULE_ID != 9999999)
        {
            EXPECT_NE (manager().dspLibrary.XgetDefinition ((juce::uint32) card->CARD_MODULE_ID), nullptr) << id;
        }
    }

    EXPECT_EQ (dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition (600000u))->name, "CARD_CUSTOM_MASTER");
}

TEST_F (XDefinitionLoadChainTest, ModulesAndBlocksCarryTheirPointsParametersAndCosts)
{
    ASSERT_TRUE (loaded);

    auto* aec = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition ("AEC48_20"));
    ASSERT_NE (aec, nullptr);
    EXPECT_TRUE (aec->limited);
    EXPECT_EQ (aec->exclusiveModuleIDs, juce::Array<juce::int32> ({ 55, 151 }));
    EXPECT_EQ (aec->perCoreLimit[1], 2);
    EXPECT_TRUE (aec->singleMips[1]);
    EXPECT_EQ (aec->singleMemoryBase[1][5], 4848);
    EXPECT_EQ (aec->singleMemoryGroup[0], 55);
    // Support is asked per sampling rate index: this module runs at index 0 and not at index 1.
    EXPECT_TRUE (aec->XisModuleSupportSamplingRate (0));
    EXPECT_FALSE (aec->XisModuleSupportSamplingRate (1));

    auto* fir = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition (65u));
    ASSERT_NE (fir, nullptr);
    EXPECT_TRUE (fir->channelOnly[2] && fir->mipsHardcoded[0] && fir->dataMemoryHardcoded[1]);

    auto* peq = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition ("PEQ____0"));
    ASSERT_NE (peq, nullptr);
    EXPECT_EQ (peq->frequencyCounts.size(), 8);
    EXPECT_EQ (peq->memoryBase[1][0], 6);

    // Control-logic blocks: points, count options and parameters as the blocks use them.
    auto* andBlock = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition ("AND____C"));
    ASSERT_NE (andBlock, nullptr);
    EXPECT_EQ (andBlock->inCountList.getFirst(), 2);
    EXPECT_EQ (andBlock->inCountList.size(), 63);
    // Dimensions are addressed by a key packed from three numbers. A point, as in the flip-flop
    // check below, needs a second key made from the dimension's key and the point's index.
    EXPECT_EQ (andBlock->XgetDimensionCount (XConnectivityObjectDefinition::XdimensionKey (2, 17, 1)), 1);
    EXPECT_EQ (andBlock->parameterOrder, juce::Array<juce::int8> ({ 0, 1 }));
    EXPECT_EQ (andBlock->XgetParameterDefinition (1)->duplicatePolicy, 1);
    EXPECT_EQ (andBlock->mipsBase[0], 0);

    auto* flipFlop = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition ("LFLIPF_C"));
    ASSERT_NE (flipFlop, nullptr);
    EXPECT_EQ (flipFlop->XgetPointName (XConnectivityObjectDefinition::XpointKey (XConnectivityObjectDefinition::XdimensionKey (1, 17, 0), 2)), "Trigger");
    // The order list holds parameter numbers, which may have gaps: 3 is missing here, so parameter
    // 4 sits at position 3. Code that walks the parameters must go through this list and not count
    // upwards.
    EXPECT_EQ (flipFlop->parameterOrder, juce::Array<juce::int8> ({ 0, 1, 2, 4 }));
    EXPECT_EQ (flipFlop->XgetParameterDefinition (4)->moduleType, 5);

    auto* extractor = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition ("BEXVAR_C"));
    ASSERT_NE (extractor, nullptr);
    auto* terminator = extractor->XgetParameterDefinition (4);
    ASSERT_NE (terminator, nullptr);
    // The texts are authored one per byte value, 256 in all. Some show a character or its short
    // name in brackets, others, such as 0x28, only the number.
    EXPECT_EQ (terminator->XconvertRawValueToDisplayString (10), "0x0a (<LF>)");
    EXPECT_EQ (terminator->XconvertRawValueToDisplayString (0x41), "0x41 (A)");
    EXPECT_EQ (terminator->XconvertRawValueToDisplayString (0x28), "0x28");
    EXPECT_EQ (terminator->valueTexts.size(), 256);

    auto* delay = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition ("LDELAY_C"));
    ASSERT_NE (delay, nullptr);
    // The raw value is a thousand times the one shown, with one decimal: 1260 becomes 1.26 and is
    // rounded to 1.3. The slider below uses a factor of ten, so 505 reads 50.5, and its unit is
    // kept apart from the text.
    EXPECT_EQ (delay->XgetParameterDefinition (2)->XconvertRawValueToDisplayString (1260), "1.3");

    auto* slider = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition ("UISLID_C"));
    ASSERT_NE (slider, nullptr);
    EXPECT_EQ (slider->XgetParameterDefinition (4)->unit, "%");
    EXPECT_EQ (slider->XgetParameterDefinition (4)->XconvertRawValueToDisplayString (505), "50.5");

    // The Lua block's script template is valid Lua.
    auto* lua = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition (800800u));
    ASSERT_NE (lua, nullptr);
    const auto script = lua->XgetParameterDefinition (0)->defaultValue.toString();
    // The line break at the end of the search text matters: the script has to come out of its XML
    // attribute with real newlines.
    EXPECT_TRUE (script.contains ("return OutTable, DebugMessage;\n"));
    const auto scriptFile = folder.child ("block.lua");
    scriptFile.replaceWithText (script);
    int exitCode = -1;
    // With -p luac only parses the script; it neither runs it nor writes a file. The exit code
    // starts at -1, so only a value set by the run can make it 0.
    runProgram ({ "luac5.3", "-p", scriptFile.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0);

    // AW modules are indexed by class ID and find their parameters by name.
    auto* tone = manager().awDSPLibrary.classIDIndex[0xBEEF0809u];
    ASSERT_NE (tone, nullptr);
    EXPECT_EQ (tone->ID, 2057u);
    EXPECT_NE (tone->XgetParameterDefinition ("freq"), nullptr);
    EXPECT_EQ (tone->XgetParameterDefinition ("nothing"), nullptr);

    auto* speaker = dynamic_cast<XSystemComponentDefinition*> (XDefinitionLibraryManager::XgetDefinition ("SYSTEM_SPEAKER"));
    ASSERT_NE (speaker, nullptr);
    EXPECT_EQ (speaker->XgetPointName (XConnectivityObjectDefinition::XpointKey (XConnectivityObjectDefinition::XdimensionKey (0, 4, 0), 0)), "Input");
    EXPECT_EQ (dynamic_cast<XMiniPanelDefinition*> (XDefinitionLibraryManager::XgetDefinition (210000u))->width, 200);
    EXPECT_TRUE (dynamic_cast<XControlDefinition*> (XDefinitionLibraryManager::XgetDefinition ("3rdPartyLED"))->varnelOnly);
}

TEST_F (XDefinitionLoadChainTest, CleanupEmptiesEveryLibraryAndTheyFillAgain)
{
    ASSERT_TRUE (loaded);
    XDefinitionLibraryManager::XcleanupLibraries();
    // Besides the list of IDs, the boot ID index, the class ID index and the set of used names
    // must be emptied too. An entry left in an index would point to a deleted definition, and a
    // name left in the set would be refused at the next load.
    EXPECT_TRUE (manager().dspLibrary.XgetDefinitionIDList().isEmpty());
    EXPECT_EQ (XDefinitionLibraryManager::XgetDeviceModelDefinition (0x2000), nullptr);
    EXPECT_TRUE (manager().awDSPLibrary.classIDIndex.size() == 0);
    EXPECT_FALSE (manager().genericProtocolLibrary.names.XisNameUsed ("GENERIC_TCP_TEXT"));

    EXPECT_TRUE (XDefinitionLibraryManager::XloadDefinitionLibraries());
    EXPECT_EQ (manager().dspLibrary.XgetDefinitionIDList().size(), 155);
    // The count covers the log of both loads, the one in SetUp and this one, so any remnant of the
    // first would show up here.
    EXPECT_EQ (countLog ("duplicate"), 0);
}
