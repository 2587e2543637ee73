/*
 * Exercises a schematic container through its public calls: saving and loading its XML, estimating
 * MIPS and memory use per core, resolving component IDs, and passing presets and 3rd-party
 * configurations on to modules and system components. Each test sets up the schematic held by the
 * fixture, changes it, and then checks fields, return values, written files or log lines. Many
 * tests turn on the flag resourceUpdateNeeded: while it is false the stored usage figures stand,
 * and while it is true they are computed again. Tests that write figures by hand therefore clear
 * the flag first, and tests that want a fresh estimate set it or build a new schematic.
 */
#include <gtest/gtest.h>

#include "model/dsp/SchematicFixtures.h"

#include "services/XPropertyDataList.h"
#include "support/TestFileLimit.h"
#include "support/TestPrograms.h"

using namespace SchematicFixtures;

/** A parent that records the 3rd-party removal requests of the schematic's modules, with
    the schematic's child count when each arrived. */
class SchematicRemovalRecorder : public ModelFixtures::TestDocument
{
public:
    // Each request becomes one string, index/device/control/child count, so a test can compare the
    // number of calls, their arguments and their timing in a single check.
    bool XpropagateParentRemove3rdPartyControlConfigRequest (int index, juce::uint16 device, juce::uint16 control) override
    {
        // The child count is read at the moment of the call, which shows whether the module was
        // still in the schematic. Without a watched schematic the last part is -1.
        requests.add (juce::String (index) + "/" + juce::String (device) + "/" + juce::String (control) + "/"
                      + juce::String (watched != nullptr ? watched->children.size() : -1));
        return true;
    }

    // Not owned. It is set after construction, because the schematic needs this parent before it
    // can exist itself.
    XSchematicContainer* watched = nullptr;
    juce::StringArray requests;
};

// GoogleTest builds a new fixture object for each test, so changes made to the schematic in one
// test don't reach the next.
class SchematicContainerTest : public DSPSchematicTest
{
protected:
    /** Gives the schematic a system component of the slot. */
    XDSPCompilableComponent* addSystem (XSchematicContainer::XSystemSlot slot)
    {
        // Built without a parent and with one input and one output. The channel counts have to be
        // set before the I/O points are rebuilt.
        auto system = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (DSPFixtures::gainID, nullptr);
        system->inputChannelCount = system->outputChannelCount = 1;
        system->XreConstructIOPointsFromDefinition();
        // Ownership moves to the schematic here, so the pointer returned below is borrowed and
        // lives no longer than the slot's content.
        schematic->XsetSystemComponent (slot, std::move (system));
        return schematic->XgetSystemComponent (slot);
    }

    juce::String saveText (XSchematicContainer& s, const juce::String& name)
    {
        auto file = folder.child (name);
        // EXPECT rather than ASSERT, since a fatal assertion can't be used in a function that
        // returns a value. After a failed save the text of whatever lies at that path is returned.
        EXPECT_TRUE (s.XsaveSchematicXML (file, true));
        return file.loadFileAsString();
    }
};

TEST_F (SchematicContainerTest, TheElementRoundTripsThroughItsFile)
{
    // Two cores of 1000 MIPS each, with 5000 of the first memory kind. The percentages checked
    // below are shares of these amounts.
    setFamily (QUELTO_DSP_VARNEL, 2, 1000, { 5000, 0, 0, 0, 0, 0, 0 });
    schematic->samplingRate = 1;
    // The names hold characters that XML reserves (&, <, > and quotes), so the file parses only if
    // they are escaped on writing.
    schematic->XsetName ("Main & <Spare> \"room\"");
    auto modules = chain (1, 120);
    modules[1]->XsetName ("Gain \"A\" & <B>");
    addSystem (XSchematicContainer::C_cpuSlot);
    addSystem (XSchematicContainer::C_sysCore2Slot);
    schematic->audioIOBufferCount = 7;

    const auto text = saveText (*schematic, "design.xml");
    EXPECT_TRUE (xmllintAccepts (folder.child ("design.xml")));
    // As a share, 300 + 2 x 120 = 540 of 2 x 1000 MIPS is 27 %, and both cores show the same
    // figure.
    EXPECT_EQ (xmllintXPath (folder.child ("design.xml"), "string(/QUELTO/SCHEMATIC/@MIPS)"), "27 27");   // 300 reserve + 120 at 96 kHz (twice)
    EXPECT_TRUE (text.contains (" MODEL=\"Generic\" FILE_HASH=\"" + juce::String::repeatedString (" ", 32) + "\">"));
    EXPECT_EQ (xmllintXPath (folder.child ("design.xml"), "count(/QUELTO/SCHEMATIC/CPU_COMP/COMPONENT)"), "1");
    // A slot without a component writes no element at all, not an empty one.
    EXPECT_EQ (xmllintXPath (folder.child ("design.xml"), "count(/QUELTO/SCHEMATIC/HW_COMP)"), "0");
    EXPECT_EQ (xmllintXPath (folder.child ("design.xml"), "count(/QUELTO/SCHEMATIC/@Phatom)"), "0");
    EXPECT_FALSE (folder.child ("temp_design.xml").exists());

    auto loaded = make<XSchematicContainer> (schematicID);
    // ASSERT, because the checks that follow mean nothing if the load failed.
    ASSERT_TRUE (loaded->XloadSchematicXML (folder.child ("design.xml")));
    EXPECT_EQ (loaded->dspType, QUELTO_DSP_VARNEL);
    EXPECT_EQ (loaded->numDSPCore, 2u);
    EXPECT_EQ (loaded->samplingRate, 1);
    EXPECT_EQ (loaded->phantomPowerUsage, -1.0);
    EXPECT_EQ (loaded->audioIOBufferCount, 7);
    // Only the three modules of the chain count as children; the two system components are kept
    // apart in their slots.
    EXPECT_EQ (loaded->children.size(), 3);
    EXPECT_NE (loaded->XgetSystemComponent (XSchematicContainer::C_cpuSlot), nullptr);
    EXPECT_NE (loaded->XgetSystemComponent (XSchematicContainer::C_sysCore2Slot), nullptr);
    EXPECT_EQ (loaded->XgetSystemComponent (XSchematicContainer::C_hwSlot), nullptr);

    for (int core = 0; core < 2; ++core)
        EXPECT_EQ (loaded->resourceUsage[(size_t) core], schematic->resourceUsage[(size_t) core]);

    // The loaded estimate is kept until something changes: the rewrite is byte for byte the same.
    loaded->resourceUpdateNeeded = false;
    // Comparing the whole text also covers attribute order and number formatting, which checks on
    // single fields would miss.
    EXPECT_EQ (saveText (*loaded, "again.xml"), text);
}

TEST_F (SchematicContainerTest, ASaveCutShortByAFullDiskLeavesTheOldFile)
{
    setFamily (QUELTO_DSP_VARNEL, 2, 1000, { 5000, 0, 0, 0, 0, 0, 0 });
    chain (1, 120);
    const auto file = folder.child ("design.xml");
    // The callback saves to the same file that the helper is given, and hands back the result of
    // the save.
    EXPECT_IN_CHILD_PROCESS (120, TestFileLimit::expectCutSavesKeepTheFile (file, [&] { return schematic->XsaveSchematicXML (file, true); }));
}

TEST_F (SchematicContainerTest, ResourceListsCarryOneFigurePerCoreUpToThree)
{
    // Without this the save would estimate afresh and overwrite the figures set below.
    schematic->resourceUpdateNeeded = false;

    // Gives each entry a value that reveals its index. Entries 0 to 2 are the MIPS of three cores,
    // followed by the memory kinds core by core: 9.5 under Memory7 is entry 9, that is 3 + 6 for
    // core 0.
    for (size_t i = 0; i < schematic->resourceUsage.size(); ++i)
        schematic->resourceUsage[i] = (double) i + 0.5;

    // More digits than the file keeps: six significant ones are written, so 16.353549 becomes
    // 16.3535 and 0.41108431 becomes 0.411084.
    schematic->resourceUsage[0] = 16.353549;
    schematic->resourceUsage[XSchematicContainer::XmemoryUsageIndex (1, 6)] = 0.41108431;

    // The core count alone decides how many figures go into each list. Each call overwrites the
    // same file and returns a newly parsed document, which owns its elements.
    const auto element = [this] (juce::uint32 cores)
    {
        schematic->numDSPCore = cores;
        return juce::parseXML (saveText (*schematic, "one.xml"));
    };

    auto two = element (2);
    auto* e = two->getChildByName ("SCHEMATIC");
    EXPECT_EQ (e->getStringAttribute ("MIPS"), "16.3535 1.5");
    EXPECT_EQ (e->getStringAttribute ("Memory7"), "9.5 0.411084");

    auto none = element (0);
    // With no cores the attribute is still written, but empty. The default "absent" tells this
    // apart from a missing attribute.
    EXPECT_EQ (none->getChildByName ("SCHEMATIC")->getStringAttribute ("MIPS", "absent"), "");

    // Three tokens are read, a fourth is ignored, a missing one keeps the value.
    auto xml = juce::parseXML ("<SCHEMATIC MIPS=\"1 2\t3 4\" Memory2=\"\n5\"/>");
    auto read = make<XSchematicContainer> (schematicID);
    // Preset values make the two outcomes visible: 77 has to be replaced by the third token, while
    // 66 has to survive because Memory2 holds one token only.
    read->resourceUsage[2] = 77.0;
    read->resourceUsage[XSchematicContainer::XmemoryUsageIndex (1, 1)] = 66.0;
    ASSERT_TRUE (read->XloadXMLAttribute (xml.get()));
    EXPECT_EQ (read->resourceUsage[0], 1.0);
    // The third figure is taken although the schematic has one core, so reading doesn't depend on
    // the core count.
    EXPECT_EQ (read->resourceUsage[2], 3.0);
    EXPECT_EQ (read->resourceUsage[XSchematicContainer::XmemoryUsageIndex (0, 1)], 5.0);
    EXPECT_EQ (read->resourceUsage[XSchematicContainer::XmemoryUsageIndex (1, 1)], 66.0);
    // Attributes missing from the element leave their fields as they were: one core, and -1 for
    // the phantom power.
    EXPECT_EQ (read->numDSPCore, 1u);
    EXPECT_EQ (read->phantomPowerUsage, -1.0);
}

TEST_F (SchematicContainerTest, FilesBuffersAndResourcesFindTheirElement)
{
    // Wraps the body in a minimal document with a header, so that only the schematic element
    // differs from case to case.
    const auto write = [this] (const juce::String& name, const juce::String& body)
    {
        folder.child (name).replaceWithText ("<?xml version=\"1.0\"?><QUELTO><QUELTO_HEADER XML_TYPE=\"4\"/>" + body + "</QUELTO>");
        return folder.child (name);
    };

    // The element is found whatever the case of its name, but the whole name must match: the
    // prefixed one in the next check is refused.
    EXPECT_TRUE (schematic->XloadSchematicXML (write ("lower.xml", "<schematic DSP_TYPE=\"1\"/>")));
    EXPECT_EQ (schematic->dspType, 1);

    EXPECT_FALSE (schematic->XloadSchematicXML (write ("brim.xml", "<BRIMCASTEL_SCHEMATIC DSP_TYPE=\"2\"/>")));
    EXPECT_EQ (countLog ("XSchematicContainer::XloadSchematicXML: Schematic Node not found, Invalid XML file!"), 1);

    EXPECT_FALSE (schematic->XloadSchematicXML (folder.child ("missing.xml")));
    EXPECT_EQ (countLog ("XSchematicContainer::XloadSchematicXML: Schematic file does not exists!"), 1);

    EXPECT_FALSE (schematic->XloadContainerXMLFromDataBuffer (nullptr, 0));
    EXPECT_EQ (countLog ("XSchematicContainer->XloadContainerXMLFromDataBuffer: No data."), 1);

    juce::String broken ("<QUELTO><SCHEMATIC");
    // The length passed excludes the terminating null: 8 characters for the root tag plus 10 for
    // the cut element give the 18 in the log line.
    EXPECT_FALSE (schematic->XloadContainerXMLFromDataBuffer ((unsigned char*) broken.toRawUTF8(), (unsigned int) broken.getNumBytesAsUTF8()));
    EXPECT_EQ (countLog ("Cannot Parse XML from buffer. Buffer size:18 *** Error : "), 1);

    // There is no header element here, and loading from a buffer accepts that.
    juce::String good ("<QUELTO><SCHEMATIC NUM_DSP_CORE=\"3\"/></QUELTO>");
    EXPECT_TRUE (schematic->XloadContainerXMLFromDataBuffer ((unsigned char*) good.toRawUTF8(), (unsigned int) good.getNumBytesAsUTF8()));
    EXPECT_EQ (schematic->numDSPCore, 3u);

    EXPECT_FALSE (schematic->XloadContainerXMLFromResource ("No_such_xml"));
    EXPECT_EQ (countLog ("XSchematicContainer->XloadContainerXMLFromResource: Cannot Parse XML from resource:No_such_xml *** Error : "), 1);

    // A failed save (the folder is a file) says where it failed.
    folder.child ("plain").replaceWithText ("x");
    // No file can be created beneath a path whose parent is an ordinary file, so the save already
    // fails at its temporary file.
    EXPECT_FALSE (schematic->XsaveSchematicXML (folder.child ("plain/design.xml"), false));
    EXPECT_EQ (countLog ("XSchematicContainer::XsaveSchematicXML: Error creating temp file"), 1);
}

TEST_F (SchematicContainerTest, ChildrenSystemComponentsAndClones)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    auto* sys = addSystem (XSchematicContainer::C_sysSlot);
    sys->XsetName ("System");
    // No child has ID 3 yet, so the lookup falls through to the system component of that number.
    // ID 2 belongs to an empty slot and gives null.
    EXPECT_EQ (schematic->XgetChildComponent (3), sys);
    EXPECT_EQ (schematic->XgetChildComponentName (3), "System");
    EXPECT_EQ (schematic->XgetChildComponent (2), nullptr);

    auto* gain = add (DSPFixtures::gainID);
    EXPECT_EQ (gain->dspType, QUELTO_DSP_VARNEL);
    // Forces a clash with the system component's number. The index has to be set by hand as well,
    // because the lookup goes through it; the child then wins over the slot.
    gain->componentID = 3;
    schematic->childIndex.set (3, gain);
    EXPECT_EQ (schematic->XgetChildComponent (3), gain);

    EXPECT_TRUE (schematic->XallowComponentPaste (2));
    // The schematic holds one child at this point, so two more are accepted and 256 more are not.
    EXPECT_FALSE (schematic->XallowComponentPaste (256));

    auto copy = make<XSchematicContainer> (schematicID);
    // The copy gets a system component of its own, whose parent is the copy. Sharing the object
    // would tie two schematics to one component.
    schematic->XcontainerClone (copy.get());
    EXPECT_EQ (copy->dspType, QUELTO_DSP_VARNEL);
    ASSERT_NE (copy->XgetSystemComponent (XSchematicContainer::C_sysSlot), nullptr);
    EXPECT_NE (copy->XgetSystemComponent (XSchematicContainer::C_sysSlot), sys);
    EXPECT_EQ (copy->XgetSystemComponent (XSchematicContainer::C_sysSlot)->parent, copy.get());
    EXPECT_EQ (copy->children.size(), 1);

    // Modified state reaches the system components.
    schematic->XpropagateChildModifiedState (true);
    EXPECT_TRUE (sys->modified);
    schematic->XpropagateChildModifiedState (false);
    EXPECT_FALSE (sys->modified);

    // Editors are refused for foreign children.
    EXPECT_EQ (schematic->XcreateObjectEditorForChild (schematic.get(), copy.get()), nullptr);
    EXPECT_EQ (countLog ("XSchematicContainer->XcreateObjectEditorForChild: Child not found!"), 1);
}

TEST_F (SchematicContainerTest, RemovingAModuleDropsItsConfigurationsWhileItIsStillPlaced)
{
    SchematicRemovalRecorder parent;
    // Replaces the fixture's schematic with one that has the recorder as parent, so that requests
    // passed upwards arrive there.
    schematic = make<XSchematicContainer> (schematicID, &parent);
    parent.watched = schematic.get();
    auto* gain = add (DSPFixtures::gainID);
    add (DSPFixtures::gainID);
    schematic->resourceUpdateNeeded = false;

    schematic->XremoveChild (gain);
    // Exactly one request: index -1 for all configurations, device 0 and the module's ID. The
    // final 2 shows that both modules were still present when it arrived, so the removal has to
    // ask the parent before it drops the child.
    EXPECT_EQ (parent.requests, juce::StringArray ({ "-1/0/" + juce::String (gain->componentID) + "/2" }));
    EXPECT_EQ (schematic->children.size(), 1);
    EXPECT_TRUE (schematic->resourceUpdateNeeded);
    EXPECT_FALSE (gain->resourceListeners.contains (schematic.get()));
    // The recorder is a local and would be destroyed before the fixture's member, leaving the
    // schematic with a dangling parent. Destroying the schematic first prevents that.
    schematic.reset();
}

TEST_F (SchematicContainerTest, PropertyRowsShowTheFirstAndLastCore)
{
    setFamily (QUELTO_DSP_VARNEL, 3, 1000);
    // The last argument lists the sampling rates the device offers, as indices. They come back
    // below as the options 48KHz and 192KHz, with IDs one higher than the index.
    schematic->XsetDeviceResource (1000, std::array<juce::uint32, 7> {}.data(), 0, 0, { 0, 2 });
    // Keeps the hand-set figures from being replaced when the rows are loaded.
    schematic->resourceUpdateNeeded = false;
    schematic->resourceUsage[0] = 10;
    schematic->resourceUsage[1] = 11;
    schematic->resourceUsage[2] = 12;

    XPropertyDataList list;
    ASSERT_TRUE (schematic->XloadPropertyAttributes (list, true, true));
    EXPECT_EQ ((double) list.XgetPropertyData (44).value, 10.0);
    // Row 45 shows core 2, the last of three. The 11 of the middle core appears in neither row.
    EXPECT_EQ ((double) list.XgetPropertyData (45).value, 12.0);
    EXPECT_FALSE (list.XgetPropertyData (210).present);
    EXPECT_EQ ((int) list.XgetPropertyData (43).value, 1);
    EXPECT_EQ (list.XgetPropertyData (43).optionNames, juce::StringArray ({ "48KHz", "192KHz" }));
    EXPECT_EQ (list.XgetPropertyData (43).optionIDs, juce::Array<int> ({ 1, 3 }));
    EXPECT_FALSE (list.XgetPropertyData (44).readOnly);

    XPropertyDataList viewOnly;
    schematic->XloadPropertyAttributes (viewOnly, false, true);
    EXPECT_TRUE (viewOnly.XgetPropertyData (44).readOnly);

    // The same rate again changes nothing; another rate recomputes the estimate.
    juce::var same (1), other (3);
    EXPECT_FALSE (schematic->XupdatePropertyAttributes (43, same));
    EXPECT_FALSE (schematic->resourceUpdateNeeded);
    EXPECT_TRUE (schematic->XupdatePropertyAttributes (43, other));
    EXPECT_EQ (schematic->samplingRate, 2);
    // The hand-set 10 is gone. There are no modules, so only the system reserve is left, 15 % of
    // each core.
    EXPECT_NEAR (schematic->resourceUsage[0], 15.0, 1e-6);
    EXPECT_TRUE (schematic->modified);

    schematic->numDSPCore = 1;
    XPropertyDataList single;
    schematic->XloadPropertyAttributes (single, true, true);
    // With a single core the first is also the last, and the second row is left out.
    EXPECT_FALSE (single.XgetPropertyData (45).present);
}

//==============================================================================
TEST_F (SchematicContainerTest, TheEstimateStartsFromTheSystemReserve)
{
    // total is the expected reserve in MIPS, and percent is its share of all cores: 600 of 4 x
    // 1000 is 15 %. Type 7 is none of the families above it and gets no reserve.
    struct Case { int type; juce::uint32 cores; juce::uint32 total; double percent; };
    const Case cases[] = {
        { QUELTO_DSP_PELORAND, 1, 129, 12.9 },   // 1000 x 0.13 in single precision is 129.99..., truncated
        { QUELTO_DSP_VARNEL, 2, 300, 15.0 },
        { QUELTO_DSP_BRIMCASTEL, 4, 600, 15.0 }, // only cores 0 to 2 get figures; the division uses 4
        { 7, 1, 0, 0.0 },
    };

    for (auto& c : cases)
    {
        // A new schematic for each case, because the estimate clears the update flag and a second
        // call on the same object would return early.
        schematic = make<XSchematicContainer> (schematicID);
        schematic->dspType = c.type;
        schematic->numDSPCore = c.cores;
        schematic->maxMIPSPerCore = 1000;
        schematic->resourceUsage[3 + 7 * 3 - 1] = 99.0;
        juce::uint32 total = 0, memory[7] {};
        schematic->xreGenerateSchematicResource (true, 0, 0, total, memory);

        EXPECT_EQ (total, c.total) << c.type;

        // Usage figures exist for three cores at most, so the loop must not go on to a fourth.
        for (juce::uint32 core = 0; core < juce::jmin (c.cores, 3u); ++core)
            EXPECT_NEAR (schematic->resourceUsage[core], c.percent, 1e-9) << c.type << "/" << core;

        EXPECT_FALSE (schematic->resourceUpdateNeeded);
    }

    // An estimate that is up to date is not recomputed.
    juce::uint32 total = 12345, memory[7] {};
    schematic->xreGenerateSchematicResource (true, 0, 0, total, memory);
    EXPECT_EQ (total, 12345u);
}

TEST_F (SchematicContainerTest, SharedCostGroupsAreChargedOncePerCore)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    auto* a = add (groupID, 100);
    auto* b = add (groupID, 100);
    setCost (*a, 100, { 0, 40, 8, 0, 0, 0, 0 });

    // The booking remembers what has already been charged on the current core. Obtaining a cost
    // only consults it; the assign call is what records a module, so the two have to come in this
    // order.
    XSchematicContainer::XCoreBooking booking;
    juce::uint32 mips = 0, memory[7] {};

    schematic->xobtainComponentResource (a, true, mips, memory, booking);
    EXPECT_EQ (mips, 100u);
    EXPECT_EQ (memory[1], 100u);   // the group's base in place of the module's own
    EXPECT_EQ (memory[2], 8u);
    schematic->xassignObjectPerCoreLimit (a, booking);

    schematic->xobtainComponentResource (b, true, mips, memory, booking);
    EXPECT_EQ (mips, 0u);          // the MIPS group is charged once per core
    EXPECT_EQ (memory[1], 100u);   // a base without kind 1 is never recorded: charged again
    EXPECT_EQ (memory[2], 8u);

    // Forgets the charges of the previous core, so the group's 100 MIPS are due again for the
    // first module placed on the new one.
    booking.XstartNewCore();
    schematic->xobtainComponentResource (b, false, mips, memory, booking);
    EXPECT_EQ (mips, 100u);

    // The per-core limit: the third module of the kind asks for a new core.
    auto* l1 = add (limitedID);
    XSchematicContainer::XCoreBooking limits;

    // The limit for this kind is two. Booking the same module twice stands for two placed modules,
    // and the check comes before each booking, as it asks whether one more fits.
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_FALSE (schematic->xcheckOverObjectPerCoreLimit (l1, limits));
        schematic->xassignObjectPerCoreLimit (l1, limits);
    }

    EXPECT_TRUE (schematic->xcheckOverObjectPerCoreLimit (l1, limits));

    // Without LIMITED_OBJ the limit is not looked at.
    addDSPDefinition ("<DEFINITION ID=\"16\" NAME=\"Unlimited\"><IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/><DSP_VARNEL_MIPS PER_CORE_LIMIT=\"1\"/></DEFINITION>");
    auto* u = add (16);
    XSchematicContainer::XCoreBooking free;

    // The definition states a per-core limit of 1, so the second and third passes would fail if
    // that figure were applied.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FALSE (schematic->xcheckOverObjectPerCoreLimit (u, free));
        schematic->xassignObjectPerCoreLimit (u, free);
    }
}

TEST_F (SchematicContainerTest, DeviceResourcesMoveTheRateAndKindOneKeepsRoomForBuffers)
{
    schematic->samplingRate = 1;
    const std::array<juce::uint32, 7> memory { 1000, 0, 0, 0, 0, 0, 0 };
    // Rate 1 isn't among the offered rates 0 and 2, so the schematic moves to rate 0. An empty
    // list, as in the next call, leaves the rate alone.
    schematic->XsetDeviceResource (1000, memory.data(), 16, 0, { 0, 2 });
    EXPECT_EQ (schematic->samplingRate, 0);
    schematic->XsetDeviceResource (1000, memory.data(), 16, 0, {});
    EXPECT_EQ (schematic->samplingRate, 0);

    // 64 x 16 buffers take more than the 1000 of kind 1: over 100 %, not a wrapped figure near 0.
    schematic->dspType = QUELTO_DSP_VARNEL;
    // The module needs 10 of the first memory kind. The buffers leave 1000 - 1024 = -24, which in
    // unsigned arithmetic would be a huge amount of room.
    setCost (*add (DSPFixtures::gainID), 0, { 10, 0, 0, 0, 0, 0, 0 });
    juce::uint32 total = 0, totals[7] {};
    schematic->resourceUpdateNeeded = true;
    schematic->xreGenerateSchematicResource (true, 0, 0, total, totals);
    EXPECT_GT (schematic->resourceUsage[XSchematicContainer::XmemoryUsageIndex (0, 0)], 100.0);

    // With room left the figure is the share of what is left.
    schematic->XsetDeviceResource (1000, std::array<juce::uint32, 7> { 2024, 0, 0, 0, 0, 0, 0 }.data(), 16, 0, {});
    schematic->resourceUpdateNeeded = true;
    schematic->xreGenerateSchematicResource (true, 0, 0, total, totals);
    // 2024 - 64 x 16 = 1000 remain, and 10 of 1000 is 1 %.
    EXPECT_NEAR (schematic->resourceUsage[XSchematicContainer::XmemoryUsageIndex (0, 0)], 1.0, 1e-9);
}

//==============================================================================
TEST_F (SchematicContainerTest, PresetOperationsReachTheSystemComponentsAndTheModules)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    auto* cpu = addSystem (XSchematicContainer::C_cpuSlot);
    auto* gain = add (DSPFixtures::gainID);
    const juce::uint16 gainID = gain->componentID;
    EXPECT_EQ (gainID, 5);   // new modules are numbered after the system components

    // Only the CPU component holds slot 5.
    cpu->xcreateEmptyPreset (5);
    EXPECT_TRUE (schematic->XhasPresetDefined (5));
    EXPECT_FALSE (schematic->XhasPresetDefined (6));
    EXPECT_FALSE (schematic->XhasPresetDefined (200));

    // A value set into an empty slot of a module creates the slot; ID 1 without such a child
    // goes to the CPU component.
    schematic->XsetDataValueToPreset (7, gainID, 0, 0, 0, 0, juce::var (-60));
    schematic->XsetDataValueToPreset (7, 1, 0, 0, 0, 0, juce::var (-5));
    // Slot 200 and component 999 have no holder here. Both calls have to return without disturbing
    // the values checked below.
    schematic->XsetDataValueToPreset (200, gainID, 0, 0, 0, 0, juce::var (1));
    schematic->XsetDataValueToPreset (7, 999, 0, 0, 0, 0, juce::var (1));
    ASSERT_NE (gain->XgetPreset (7), nullptr);
    ASSERT_NE (cpu->XgetPreset (7), nullptr);
    EXPECT_TRUE (schematic->XhasPresetDefined (7));

    // Offline recall takes the slot as current values and marks only the holders modified.
    schematic->XpropagateChildModifiedState (false);
    schematic->XapplyOfflinePreset (8);
    EXPECT_FALSE (gain->modified);
    schematic->XapplyOfflinePreset (7);
    juce::var value;
    ASSERT_TRUE (gain->XgetCurrentValues()->XgetValue (0, 0, 0, 0, value));
    EXPECT_EQ ((int) value, -60);
    EXPECT_TRUE (gain->modified);

    EXPECT_TRUE (schematic->XcopyPresetValues (7, 9));
    EXPECT_NE (gain->XgetPreset (9), nullptr);
    // The removal reaches the module as well as the CPU component.
    schematic->XremovePresetValues (9);
    EXPECT_EQ (gain->XgetPreset (9), nullptr);
    EXPECT_EQ (cpu->XgetPreset (9), nullptr);
}

TEST_F (SchematicContainerTest, ThirdPartyConfigurationsAcrossTheDesign)
{
    setFamily (QUELTO_DSP_VARNEL, 1, 1000);
    auto* cpu = addSystem (XSchematicContainer::C_cpuSlot);
    auto* a = add (DSPFixtures::gainID);
    auto* b = add (DSPFixtures::gainID);
    // The name checker and the count belong to the caller and are passed to each call. Setting and
    // removing have to update both together, or names would stay taken and the count would drift.
    XUniqueName names;
    juce::uint32 count = 0;

    EXPECT_FALSE (schematic->Xhas3rdPartyConfigDefined());
    EXPECT_TRUE (schematic->Xset3rdPartyControlConfig (0, a->componentID, "Level A", names, count));
    EXPECT_TRUE (schematic->Xset3rdPartyControlConfig (0, b->componentID, "Level B", names, count));
    EXPECT_TRUE (schematic->Xset3rdPartyControlConfig (256, cpu->componentID, "Mute", names, count));
    // Names are compared without regard to case, so "level a" collides with "Level A" although it
    // is meant for another module and index.
    EXPECT_FALSE (schematic->Xset3rdPartyControlConfig (1, b->componentID, "level a", names, count));   // the name is taken
    EXPECT_FALSE (schematic->Xset3rdPartyControlConfig (1, 999, "Other", names, count));
    EXPECT_EQ (count, 3u);
    EXPECT_TRUE (schematic->Xhas3rdPartyConfigDefined());

    juce::uint32 counted = 10;
    schematic->Xcheck3rdPartyControlConfigCount (counted);
    // The design's three configurations are added to the number passed in, not written over it: 10
    // + 3 = 13.
    EXPECT_EQ (counted, 13u);

    XUniqueName rebuilt;
    schematic->Xregenerate3rdPartyControlNameChecker (rebuilt);
    // The new checker starts empty and is filled from the configurations themselves, including the
    // one on the CPU component. The lookup ignores case too.
    EXPECT_TRUE (rebuilt.XisNameUsed ("LEVEL B"));
    EXPECT_TRUE (rebuilt.XisNameUsed ("Mute"));

    EXPECT_TRUE (schematic->Xremove3rdPartyControlConfig (0, b->componentID, names, count));
    EXPECT_EQ (count, 2u);
    EXPECT_FALSE (schematic->Xremove3rdPartyControlConfig (0, 999, names, count));

    // Index -1 with ID 0 clears the whole design, system components included, and releases the
    // names for use again.
    EXPECT_TRUE (schematic->Xremove3rdPartyControlConfig (-1, 0, names, count));
    EXPECT_EQ (count, 0u);
    EXPECT_FALSE (schematic->Xhas3rdPartyConfigDefined());
    EXPECT_FALSE (names.XisNameUsed ("Mute"));
}
