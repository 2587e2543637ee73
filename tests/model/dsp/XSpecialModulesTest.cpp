/*
 * Checks three kinds of module that write themselves into a netlist in their own way: a feedback
 * module compiled in two halves, a trigger module that fills fixed records per channel, and a
 * module that writes JSON parameter targets. The tests build modules from small XML definitions,
 * set values or links, have the module write into a fresh netlist image, and compare the raw
 * words, bytes or parsed JSON. An image must have its header initialized before a module writes to
 * it. The feedback calls are order dependent, because the same call handles the first half and
 * then the second.
 */
#include "model/dsp/DSPFixtures.h"

#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/images/XDSPBrimcastelNetlist.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/dsp/QueltoAWDSP.h"
#include "model/dsp/QueltoDSP.h"

#include <jansson.h>

using namespace DSPFixtures;

class XSpecialModulesTest : public SchematicTest
{
protected:
    void SetUp() override
    {
        SchematicTest::SetUp();
        // The three tests of feedback and trigger modules look these definitions up by ID, so they
        // are registered before any module is made. Parameters 7 and 8 of the second one are the
        // trigger type and preset number set per channel below.
        addDSPDefinition ("<DEFINITION ID=\"64000\" NAME=\"AFB\" IS_SIGNAL_SOURCE=\"TRUE\" IS_SIGNAL_OUTPUT=\"TRUE\" TOTAL_LIMIT=\"1\">"
                          "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\"/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"65517\" NAME=\"VRNCPU\" NO_PRESET=\"TRUE\"><IO G_1_T_1_IN=\"1\" IN_2=\"TRUE\" IN_4=\"TRUE\"/>"
                          "<DSP_PARAMETER ID=\"7\" NAME=\"Trigger Type\" VT=\"0\" DEFAULT=\"0\" NO_PRESET=\"TRUE\" NON_CURRENT_VALUE_PARAM=\"TRUE\" MODTYPE=\"7\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                          "<DSP_PARAMETER ID=\"8\" NAME=\"Preset No.\" VT=\"0\" DEFAULT=\"-1\" NO_PRESET=\"TRUE\" NON_CURRENT_VALUE_PARAM=\"TRUE\" MODTYPE=\"7\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                          "</DEFINITION>");
    }

    // Returns what was written for one core as 16-bit numbers. Each core has its own block of
    // XgetBlockSize bytes. Reading starts at byte 24 of the block and stops at that core's write
    // position, with the high byte first, so the bytes 0x10 0x01 give 4097.
    static juce::Array<int> words (XDSPQueltoNetlist& netlist, juce::uint32 core)
    {
        juce::Array<int> result;
        const auto* block = netlist.XgetBuffer() + core * netlist.XgetBlockSize();

        for (int at = 24; at < netlist.XgetNetlistPos (core); at += 2)
            result.add ((block[at] << 8) | block[at + 1]);

        return result;
    }
};

TEST_F (XSpecialModulesTest, FeedbackClosesALoopAndCompilesInTwoHalves)
{
    auto* feedback = addModule<XDSPFeedbackModuleComponent> (64000, 2, 0, "FB");
    auto* gain = addModule<XDSPCompilableComponent> (gainID, 2, 2, "Gain");
    ASSERT_NE (feedback, nullptr);
    connect (feedback, 0, gain, 0);
    connect (feedback, 1, gain, 1);
    connect (gain, 0, feedback, 0);   // feedback input 1 stays open

    // The loop check lets the loop through the feedback module.
    EXPECT_TRUE (gain->XcheckLinkLoop (feedback, false, 11));
    EXPECT_TRUE (feedback->XcheckLinkLoop (gain, false, 12));

    // Compiling takes buffer numbers from the current allocators, so the scope has to stand before
    // the first compile call and last until the buffers have been checked.
    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 4098);
    XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);
    XIOBufferAllocatorScope scope (&audio, &logic);
    juce::uint16 modules = 0, pins = 0, a = 0, b = 0;
    ASSERT_TRUE (feedback->XcompileInitialization (modules, pins));
    ASSERT_TRUE (gain->XcompileInitialization (modules, pins));
    // The feedback module counts twice, once for each half, and the gain once.
    EXPECT_EQ (modules, 3);

    EXPECT_TRUE (feedback->XcompileObject());
    EXPECT_EQ (feedback->hopCount, 1);
    EXPECT_EQ (gain->hopCount, 2);
    // The second half has to run after everything else, so the module's hop is moved from 1 to the
    // last hop, 3. The sequence is then feedback at hop 1, gain at hop 2 and feedback again at hop
    // 3.
    feedback->hopCount = modules;

    juce::Array<XDSPCompilableComponent*> sequence;
    int count = 0;

    // Hops are walked in rising order, and both modules are offered each hop. A module adds itself
    // only when the hop is its own, so the order within the inner list does not matter.
    for (int hop = 1; hop <= modules; ++hop)
        for (auto* m : { static_cast<XDSPCompilableComponent*> (feedback), static_cast<XDSPCompilableComponent*> (gain) })
            m->XfillInSequenceArray (hop, sequence, count, a, b);

    ASSERT_EQ (sequence.size(), 3);
    EXPECT_EQ (sequence.getFirst(), feedback);
    EXPECT_EQ (sequence.getLast(), feedback);

    auto* out0 = dynamic_cast<XCompilableIO*> (feedback->outputPoints[0]);
    auto* in0 = dynamic_cast<XCompilableIO*> (feedback->inputPoints[0]);
    auto* in1 = dynamic_cast<XCompilableIO*> (feedback->inputPoints[1]);
    EXPECT_EQ (in1->bufferID, 4096);                                  // the open input reads the empty buffer
    // The loop is closed by sharing: the feedback input reads the very buffer the gain writes.
    EXPECT_EQ (in0->bufferID, dynamic_cast<XCompilableIO*> (gain->outputPoints[0])->bufferID);
    EXPECT_EQ (out0->bufferID, 4098);
    // 4098 to 4100 have been given out and none has come back, so the next number is 4101.
    EXPECT_EQ (audio.XgetNextIOBufferID(), 4101);                     // its outputs and what feeds it stay reserved

    // Wrong hop levels only log.
    feedback->XassignIOBuffer (2, a, b);
    EXPECT_EQ (countLog ("XDSPFeedbackModuleComponent::XassignIOBuffer: coding logic issue. Calling assign IO buffer at wrong hop count!"), 1);

    // Both halves, core 0 then core 2; per-core counts likewise.
    std::vector<juce::uint16> moduleCounts (3, 0), pinCounts (3, 0);
    // Two identical calls, one per half: the first counts a module on core 0, the second on core
    // 2, the last of the three cores. Core 1 stays at 0.
    feedback->XupdateModuleCountAndIOPin (moduleCounts, pinCounts);
    feedback->XupdateModuleCountAndIOPin (moduleCounts, pinCounts);
    EXPECT_EQ (moduleCounts, (std::vector<juce::uint16> { 1, 0, 1 }));

    XDSPVarnelNetlist netlist;
    netlist.XinitializeNetlistHeader (1, 3);
    XDSPCompilableComponent::XRemapTable audioMap, logicMap;
    // The module keeps track of which half comes next, so these writes go in pairs. An odd number
    // of calls would leave the next image starting with the wrong half.
    feedback->XwriteNetlistData (&netlist, false, audioMap, logicMap);
    feedback->XwriteNetlistData (&netlist, false, audioMap, logicMap);
    const int o0 = out0->bufferID, o1 = dynamic_cast<XCompilableIO*> (feedback->outputPoints[1])->bufferID;
    // After four leading words come pairs, one per channel. On core 0 the numbers 128 and 129
    // stand first and the module's outputs second. On core 2 the inputs stand first and 128 and
    // 129 second, so the two halves meet in these numbers.
    EXPECT_EQ (words (netlist, 0), (juce::Array<int> { 150, 2, 2, 0, 128, o0, 129, o1 }));
    EXPECT_EQ (words (netlist, 2), (juce::Array<int> { 150, 2, 2, 0, (int) in0->bufferID, 128, 4096, 129 }));

    // Remapped: numbers below 4096 stay, numbers the map lacks become 0.
    XDSPVarnelNetlist remapped;
    remapped.XinitializeNetlistHeader (1, 3);
    // Sets up both rules at once: 0x0100 is below 4096 and must pass through unchanged, while the
    // second output is the one number the map knows.
    out0->bufferID = 0x0100;
    audioMap = { { (juce::int16) o1, 0x1001 } };
    feedback->XwriteNetlistData (&remapped, true, audioMap, logicMap);
    feedback->XwriteNetlistData (&remapped, true, audioMap, logicMap);
    EXPECT_EQ (words (remapped, 0), (juce::Array<int> { 150, 2, 2, 0, 128, 0x0100, 129, 0x1001 }));
    // The gain's buffer and the empty buffer 4096 are not in the map and turn into 0. 4096 itself
    // does not count as below 4096. The numbers 128 and 129 stay as they are.
    EXPECT_EQ (words (remapped, 2), (juce::Array<int> { 150, 2, 2, 0, 0, 128, 0, 129 }));

    // On a one-core image only the first half lands; the image logs the missing core.
    XDSPVarnelNetlist single;
    single.XinitializeNetlistHeader (1, 1);
    feedback->XwriteNetlistData (&single, false, audioMap, logicMap);
    feedback->XwriteNetlistData (&single, false, audioMap, logicMap);
    // Eight words are one half, so the second half was not added to core 0 in place of the core
    // that is absent.
    EXPECT_EQ (words (single, 0).size(), 8);
    EXPECT_GE (countLog ("Invalid core number :2"), 1);
}

TEST_F (XSpecialModulesTest, ActionTriggerChannelsFillTheirOwnRecords)
{
    auto* trigger = addModule<XDSPActionTriggerCompilableComponent> (65517, 4, 0, "CPU");
    ASSERT_NE (trigger, nullptr);
    trigger->dspType = 1;
    // The second argument is the channel, counted from 0, and the fourth is the parameter. Channel
    // 2 gets a trigger with preset 12, channel 3 a trigger with preset -1, and channel 1 a preset
    // but trigger type 0. Channel 0 is left alone.
    trigger->XsetCurrentValue (7, 2, 0, 7, juce::var (1));
    trigger->XsetCurrentValue (7, 2, 0, 8, juce::var (12));
    trigger->XsetCurrentValue (7, 3, 0, 7, juce::var (1));
    trigger->XsetCurrentValue (7, 3, 0, 8, juce::var (-1));
    trigger->XsetCurrentValue (7, 1, 0, 7, juce::var (0));
    trigger->XsetCurrentValue (7, 1, 0, 8, juce::var (5));

    XDSPVarnelNetlist netlist;
    netlist.XinitializeNetlistHeader (1, 1);
    ASSERT_TRUE (trigger->XwriteActionTriggerSection (&netlist));
    auto* area = netlist.XgetActionTriggerSection();

    // A record takes 256 bytes and is 0xFF wherever nothing was written. The first byte is the
    // trigger type and the next two the preset number, high byte first, so preset 12 is 00 0C.
    // Channel 2 begins at 2 * 256 = 512.
    juce::MemoryBlock expected (256, false);
    expected.fillWith (0xFF);
    expected[0] = 1;
    expected[1] = 0;
    expected[2] = 12;
    EXPECT_EQ (juce::MemoryBlock (area + 512, 256), expected);
    // Channel 3 begins at 3 * 256 = 768. Its preset of -1 becomes 0xFFFF in 16 bits, while the
    // type byte is still written.
    EXPECT_EQ (area[768], 1);
    EXPECT_EQ (area[769], 0xFF);
    EXPECT_EQ (area[770], 0xFF);

    // Channel 0 was never set and channel 1 has trigger type 0. Both records stay blank, so the
    // preset 5 given to channel 1 is not written without a trigger.
    for (int c : { 0, 1 })
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (area[256 * c + i], 0xFF) << c;

    XDSPBrimcastelNetlist brimcastel;
    brimcastel.XinitializeNetlistHeader (1, 1);
    // The section is refused with false for another kind of image as well as for a null one.
    EXPECT_FALSE (trigger->XwriteActionTriggerSection (&brimcastel));
    EXPECT_FALSE (trigger->XwriteActionTriggerSection (nullptr));
}

// A channel's trigger settings are its own, not the current-value list's: changing the channel
// count rebuilds the list and keeps the settings of the channels that stay.
TEST_F (XSpecialModulesTest, ActionTriggerSettingsStayThroughAChannelCountChange)
{
    auto* trigger = addModule<XDSPActionTriggerCompilableComponent> (65517, 4, 0, "CPU");
    ASSERT_NE (trigger, nullptr);
    trigger->dspType = 1;
    trigger->XsetCurrentValue (7, 1, 0, 7, juce::var (1));
    trigger->XsetCurrentValue (7, 1, 0, 8, juce::var (12));
    trigger->XsetCurrentValue (7, 3, 0, 7, juce::var (1));
    trigger->XsetCurrentValue (7, 3, 0, 8, juce::var (40));

    // Writes the settings into a new image and shows the first three bytes of the first four
    // records as hex, so nothing from an earlier image can be mistaken for a kept setting. Preset
    // 12 reads 01000c and preset 40 reads 010028.
    auto records = [&]
    {
        XDSPVarnelNetlist netlist;
        netlist.XinitializeNetlistHeader (1, 1);
        // EXPECT is used here because the lambda returns a value, and the ASSERT macros work only
        // in functions returning void.
        EXPECT_TRUE (trigger->XwriteActionTriggerSection (&netlist));
        juce::String text;

        for (int c = 0; c < 4; ++c)
        {
            const auto* record = netlist.XgetActionTriggerSection() + 256 * c;
            text << (c > 0 ? " " : "") << juce::String::toHexString (record, 3, 0);
        }

        return text;
    };

    EXPECT_EQ (records(), "ffffff 01000c ffffff 010028");

    // The steps build on each other: going from 2 back to 4 channels shows that settings dropped
    // with a channel do not return. Four records are read throughout, whatever the channel count.
    struct CountChange { int channels; const char* records; };
    const CountChange changes[] = {
        { 6, "ffffff 01000c ffffff 010028" },   // more channels: all kept
        { 2, "ffffff 01000c ffffff ffffff" },   // channel 3 is gone, channel 1 stays
        { 4, "ffffff 01000c ffffff ffffff" },   // a channel added again starts without a trigger
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.channels);
        juce::var count (change.channels);
        ASSERT_TRUE (trigger->XupdatePropertyAttributes (10, count));
        EXPECT_EQ (trigger->inputChannelCount, change.channels);
        EXPECT_EQ (records(), change.records);
    }
}

TEST_F (XSpecialModulesTest, AWModulesWriteOneTargetPerControlElement)
{
    auto awModule = std::make_unique<XAWDSPModuleDefinition>();
    auto element = juce::parseXML ("<DEFINITION ID=\"70001\" NAME=\"AWGain\" CLASS_ID=\"2A\">"
                                   "<AW_DSP_PARAMETER ID=\"1\" NAME=\"gain\" VT=\"0\" DEFAULT=\"-6\" D_MIN=\"-60\" D_MAX=\"12\"/>"
                                   "<AW_DSP_PARAMETER ID=\"2\" NAME=\"empty\" VT=\"0\" DEFAULT=\"0\"/>"
                                   "<AW_DSP_PARAMETER ID=\"3\" NAME=\"scale\" VT=\"2\" DEFAULT=\"0.5\"/></DEFINITION>");
    ASSERT_NE (awModule->XloadXML (element.get()), 0u);
    auto& library = XDefinitionLibraryManager::C_Singleton.awDSPLibrary;
    // The index entry needs the class ID, so it follows the loading of the XML. It also has to
    // come before release(), after which awModule holds a null pointer.
    library.classIDIndex.set (awModule->classID, awModule.get());
    library.xaddDefinition (awModule.release());

    auto super = std::make_unique<XAWSuperModuleDefinition>();
    super->ID = 4096;
    super->name = "Design";
    auto* sub = new XAWSubModuleDefinition();
    // The quote, backslash and line break would spoil the JSON if they were written unescaped.
    sub->name = "Zone \"A\" \\ 1\nB";
    sub->classID = 0x2A;
    sub->IDNumber = 12;

    // The size is the number of elements of a control, and an element gives one target. Of these,
    // gain gives 3 and scale 2. The control empty has no elements, and unknown has no parameter in
    // the definition, so five targets are expected.
    for (auto [name, size] : { std::pair { "gain", 3u }, std::pair { "empty", 0u }, std::pair { "unknown", 2u }, std::pair { "scale", 2u } })
    {
        auto* control = new XAWSubModuleParameterDefinition();
        control->name = name;
        control->handle = 0x2A;
        control->size = size;
        sub->controls.add (control);
    }

    super->subModules.add (sub);
    XDefinitionLibraryManager::C_Singleton.awSuperModuleLibrary.xaddDefinition (super.release());

    auto* aw = addModule<XAWDSPModuleComponent> (4096, 1, 1, "AW");
    ASSERT_NE (aw, nullptr);
    EXPECT_EQ (aw->numChannels, 2);
    EXPECT_EQ (aw->width, 150);
    aw->coreNumber = 1;

    // A current value is stored under a key made from module name, control name and offset. After
    // any change to these the control string is refreshed first and the key generated from it. The
    // offset stays 1, so the second element of gain gets 4 and the second element of scale gets
    // 1234567.25.
    XDSPBrimcastelParameterID address;
    address.awDescription.moduleName = sub->name;
    address.awDescription.controlName = "gain";
    address.awDescription.offset = 1;
    address.XupdateBrimcastelControlString();
    aw->XgetCurrentValues()->XsetValue ((juce::int32) address.XregenerateParamKey(), juce::var (4));
    address.awDescription.controlName = "scale";
    address.XupdateBrimcastelControlString();
    aw->XgetCurrentValues()->XsetValue ((juce::int32) address.XregenerateParamKey(), juce::var (1234567.25));

    XDSPBrimcastelNetlist netlist;
    netlist.XinitializeNetlistHeader (1, 3);
    juce::uint32 parameters = 5, meters = 6;
    ASSERT_TRUE (aw->XwriteNetlistParam (parameters, meters, &netlist));
    // These targets do not use up parameter numbers, so the running count handed in comes back as
    // it was.
    EXPECT_EQ (parameters, 5u);

    // The image holds the targets as a comma-separated run without an enclosing array, so brackets
    // are put round it to make one JSON document.
    const auto text = "[" + netlist.XgetParameterTargetText() + "]";
    json_error_t error;
    json_t* root = json_loads (text.toRawUTF8(), 0, &error);
    ASSERT_NE (root, nullptr) << error.text << "\n" << text;
    ASSERT_EQ (json_array_size (root), 5u);

    for (size_t k = 0; k < 3; ++k)
    {
        auto* entry = json_array_get (root, k);
        // After parsing, the name must equal the original with its quote, backslash and line
        // break. The path ends in the element index.
        EXPECT_EQ (juce::String (json_string_value (json_object_get (entry, "resource"))), "/awdsp/" + sub->name + "/gain/" + juce::String ((int) k));
        EXPECT_STREQ (json_string_value (json_object_get (entry, "alias")), "AliasTest");
        // 1 is the core set above, 12 the submodule's IDNumber, and 0x2A is padded to eight hex
        // digits. The element index follows.
        EXPECT_EQ (juce::String (json_string_value (json_object_get (entry, "dsp string"))), "dspctrl 1 0 12 0x0000002a " + juce::String ((int) k) + " 1");
        EXPECT_STREQ (json_string_value (json_object_get (entry, "target")), "awdsp");
        // Only element 1 has a current value. The others fall back to the definition's default of
        // -6.
        EXPECT_STREQ (json_string_value (json_object_get (entry, "default")), k == 1 ? "4" : "-6");
        EXPECT_STREQ (json_string_value (json_object_get (entry, "min")), "-60");
    }

    // A double parameter goes as its number (a gain of 0.5 is not 0), its current value whole.
    EXPECT_STREQ (json_string_value (json_object_get (json_array_get (root, 3), "default")), "0.5");
    // A format limited to six digits would give 1.23457e+06 here.
    EXPECT_STREQ (json_string_value (json_object_get (json_array_get (root, 4), "default")), "1234567.25");

    // json_array_get and json_object_get return borrowed references, so the root is the one
    // reference to give back.
    json_decref (root);

    // Other images get nothing and the writer never fails.
    XDSPVarnelNetlist varnel;
    varnel.XinitializeNetlistHeader (1, 1);
    EXPECT_TRUE (aw->XwriteNetlistParam (parameters, meters, &varnel));
    EXPECT_EQ (varnel.XgetParameterFill(), 0u);

    // NUM_CH is written unless it is 1, and a file without it reads as 1.
    EXPECT_TRUE (writeElement (*aw, "aw.xml").loadFileAsString().contains (" NUM_CH=\"2\""));
    // The same module is written again with one channel, and the attribute must disappear.
    aw->numChannels = 1;
    EXPECT_FALSE (writeElement (*aw, "aw.xml").loadFileAsString().contains ("NUM_CH"));
    auto reloaded = XObjectFactory::XcreateOwned<XAWDSPModuleComponent> (4096, nullptr);
    auto bare = juce::parseXML ("<COMPONENT DEF_ID=\"4096\"/>");
    reloaded->XloadXMLAttribute (bare.get());
    EXPECT_EQ (reloaded->numChannels, 1);
}
