/*
 * Checks how XwriteNetlistParam turns a module's parameters into netlist entries for three DSP
 * families, chosen by dspType: 0 for Pelorand, 1 for Varnel and 2 for Brimcastel. Each netlist
 * needs its header initialized before a module writes to it, and its class has to match the
 * module's type. The tests read the result back in the form of the family: parallel binary
 * sections, target and data segments, or JSON text. The parameter and meter totals are passed by
 * reference and run on from the caller's values, which lets the limit tests start just below or
 * beyond a limit.
 */
#include "model/dsp/DSPFixtures.h"

#include "ids/images/XDSPBrimcastelNetlist.h"
#include "ids/images/XDSPPelorandNetlist.h"
#include "ids/images/XDSPVarnelNetlist.h"
#include "model/dsp/QueltoDSP.h"

#include <jansson.h>

using namespace DSPFixtures;

class XNetlistParameterTest : public SchematicTest
{
protected:
    void SetUp() override
    {
        SchematicTest::SetUp();
        const juce::String io = "<IO G_1_T_0_IN=\"1\" G_2_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/>";
        // One parameter for each duplicate policy, then four CHANNEL parameters whose flags change
        // which channels they get. Every default equals the parameter ID. Only parameter 5 has
        // MODTYPE 1, so it alone adds to the meter total.
        addDSPDefinition ("<DEFINITION ID=\"20\" NAME=\"Loops\" IS_MULTI_FREQUENCY=\"TRUE\">" + io + "<DSP_FREQUENCY FRQ_3=\"TRUE\"/>"
                          "<DSP_PARAMETER ID=\"1\" NAME=\"M\" VT=\"0\" DEFAULT=\"1\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                          "<DSP_PARAMETER ID=\"2\" NAME=\"C\" VT=\"0\" DEFAULT=\"2\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                          "<DSP_PARAMETER ID=\"3\" NAME=\"A\" VT=\"0\" DEFAULT=\"3\" MODTYPE=\"0\" DUPLICATE_POLICY=\"AUX\"/>"
                          "<DSP_PARAMETER ID=\"4\" NAME=\"A0\" VT=\"0\" DEFAULT=\"4\" MODTYPE=\"0\" DUPLICATE_POLICY=\"AUX_CHNL0\"/>"
                          "<DSP_PARAMETER ID=\"5\" NAME=\"CA\" VT=\"0\" DEFAULT=\"5\" MODTYPE=\"1\" DUPLICATE_POLICY=\"CHANNEL_AUX\"/>"
                          "<DSP_PARAMETER ID=\"6\" NAME=\"Mic\" VT=\"0\" DEFAULT=\"6\" MIC_PRE_PARAM=\"TRUE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                          "<DSP_PARAMETER ID=\"7\" NAME=\"USB\" VT=\"0\" DEFAULT=\"7\" USB_CTL_PARAM=\"TRUE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                          "<DSP_PARAMETER ID=\"8\" NAME=\"Out\" VT=\"0\" DEFAULT=\"8\" HW_LOGIC_OUT_PARAM=\"TRUE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                          "<DSP_PARAMETER ID=\"9\" NAME=\"NotCurrent\" VT=\"0\" DEFAULT=\"9\" NON_CURRENT_VALUE_PARAM=\"TRUE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                          "</DEFINITION>");
        // IS_USE_AUX makes the outputs the aux dimension, and AUX_NAME supplies the word used for
        // it in aliases. The VT values differ so that number, boolean, text and blob formatting
        // are all covered.
        addDSPDefinition ("<DEFINITION ID=\"21\" NAME=\"Types\" IS_USE_AUX=\"TRUE\" AUX_NAME=\"Out\">" + io
                          + "<DSP_PARAMETER ID=\"1\" NAME=\"Int\" VT=\"0\" DEFAULT=\"-3\" D_MIN=\"-10\" D_MAX=\"10\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL_AUX\"/>"
                            "<DSP_PARAMETER ID=\"2\" NAME=\"Bool\" VT=\"1\" DEFAULT=\"TRUE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                            "<DSP_PARAMETER ID=\"3\" NAME=\"Text\" VT=\"3\" DEFAULT=\"\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                            "<DSP_PARAMETER ID=\"4\" NAME=\"Blob\" VT=\"4\" DEFAULT=\"0aff\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                            "<DSP_PARAMETER ID=\"7\" NAME=\"Seven\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL_AUX\"/></DEFINITION>");
    }

    XDSPCompilableComponent* add (QueltoObjectID id, int inputs, int outputs, int type, const juce::String& moduleName = {})
    {
        auto* m = addModule<XDSPCompilableComponent> (id, inputs, outputs, moduleName);
        m->dspType = type;
        return m;
    }

    /** The (parameter/channel/aux) of every Pelorand entry, in section order. */
    static juce::StringArray pelorandEntries (XDSPPelorandNetlist& netlist)
    {
        juce::StringArray entries;
        // Entries are stored high byte first: the bytes 0x00 0xFF read as 255, the channel number
        // of module-wide parameters.
        const auto read16 = [] (const unsigned char* at) { return (at[0] << 8) | at[1]; };

        // The sections run in parallel, so index i picks the number, channel and aux of the same
        // parameter. Each entry is two bytes wide, hence the offset 2 * i.
        for (int i = 0; i < netlist.parameterNumberCount; ++i)
            entries.add (juce::String (read16 (netlist.XgetSection (XDSPPelorandNetlist::C_parameterNumberSection) + 2 * i)) + "/"
                         + juce::String (read16 (netlist.XgetSection (XDSPPelorandNetlist::C_channelSection) + 2 * i)) + "/"
                         + juce::String (read16 (netlist.XgetSection (XDSPPelorandNetlist::C_auxSection) + 2 * i)));

        return entries;
    }

    /** The target:data segments of a Varnel parameter section, read back by the unit's reader. */
    static juce::StringArray varnelSegments (XDSPVarnelNetlist& netlist)
    {
        juce::StringArray segments;
        unsigned int position = 0;
        auto* section = netlist.XgetParameterSection();

        while (position < netlist.XgetParameterFill())
        {
            unsigned char *target = nullptr, *data = nullptr;
            unsigned int targetLength = 0, dataLength = 0;

            // The reader moves position past the pair it returns, and target and data point into
            // the section itself, so they are copied into a string before the next round. A pair
            // that cannot be read ends the loop with the segments found so far, and the comparison
            // in the test then fails.
            if (! XUtility::XobtainNextTargetDataPairFromBuffer (section, netlist.XgetParameterFill(), position, target, targetLength, data, dataLength))
                break;

            segments.add (juce::String::fromUTF8 ((const char*) target, (int) targetLength) + ":"
                          + juce::String::fromUTF8 ((const char*) data, (int) dataLength).trimCharactersAtEnd (juce::String::charToString (0)));

            // The separator is left for the caller to skip. The fill check comes first, so that
            // the byte after the last segment is not examined.
            if (position < netlist.XgetParameterFill() && (section[position] == ';' || section[position] == '\r'))
                ++position;
        }

        return segments;
    }
};

TEST_F (XNetlistParameterTest, EachPolicyWritesItsInstancesInLoopOrder)
{
    XDSPPelorandNetlist netlist;
    netlist.XinitializeNetlistHeader (1, 1);
    auto* m = add (20, 4, 0, 0);
    m->XsetBandCount (3);
    // The band count was changed after the module was created, so its value list is built again to
    // cover all three bands before writing.
    m->xreGenerateCurrentValueList (false, false, 0);
    juce::uint32 parameters = 0, meters = 0;
    ASSERT_TRUE (m->XwriteNetlistParam (parameters, meters, &netlist));

    auto entries = pelorandEntries (netlist);
    const auto count = [&] (int parameter)
    {
        int n = 0;

        // The slash belongs to the prefix, so that parameter 1 would not also match an entry such
        // as 10/0/0.
        for (auto& e : entries)
            n += e.startsWith (juce::String (parameter) + "/") ? 1 : 0;

        return n;
    };

    EXPECT_EQ (count (2), 4);     // CHANNEL: 4 channels, aux 0
    EXPECT_EQ (count (5), 12);    // CHANNEL_AUX: 4 channels by 3 bands
    EXPECT_EQ (count (3), 3);     // AUX, module pass
    EXPECT_EQ (count (4), 3);     // AUX_CHNL0
    EXPECT_EQ (count (1), 1);     // MODULE
    EXPECT_EQ (count (6) + count (7) + count (8) + count (9), 0);   // no mic-preamp channels on an ordinary module
    // 4 + 12 + 3 + 3 + 1 = 23. The 12 meters are included in this total and are also counted on
    // their own.
    EXPECT_EQ (parameters, 23u);
    EXPECT_EQ (meters, 12u);

    // Channel passes first, the module pass last.
    EXPECT_EQ (entries.joinIntoString (" ").upToFirstOccurrenceOf (" 2/1/0", false, false), "2/0/0 5/0/0 5/0/1 5/0/2");
    // Within the module pass the aux index is the outer loop, so parameters 3 and 4 alternate for
    // each band. AUX entries carry channel 255, while AUX_CHNL0 entries carry channel 0.
    EXPECT_TRUE (entries.joinIntoString (" ").endsWith ("1/255/0 3/255/0 4/0/0 3/255/1 4/0/1 3/255/2 4/0/2"));

    // The identity entries: component ID, dynamic ID and the 8-byte name.
    EXPECT_EQ (netlist.permIDCount, 1);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) netlist.XgetSection (XDSPPelorandNetlist::C_moduleNameSection), 5), "Loops");
}

TEST_F (XNetlistParameterTest, SystemChannelParametersFollowTheDevicesCounts)
{
    XDSPPelorandNetlist netlist;
    netlist.XinitializeNetlistHeader (1, 1);
    auto* system = add (20, 8, 1, 0);
    // Both counts differ in effect from the module's 8 inputs: the logic output parameter must
    // stop after 2 channels, although the module has more.
    system->micPreampChannelCount = 8;
    system->hardwareLogicOutputCount = 2;
    juce::uint32 parameters = 0, meters = 0;
    ASSERT_TRUE (system->XwriteNetlistParam (parameters, meters, &netlist));

    juce::StringArray usb, out;

    for (auto& e : pelorandEntries (netlist))
    {
        // Takes the middle field, the channel: 7/2/0 becomes 2/0 and then 2.
        if (e.startsWith ("7/"))
            usb.add (e.fromFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("/", false, false));

        if (e.startsWith ("8/"))
            out.add (e.fromFirstOccurrenceOf ("/", false, false).upToFirstOccurrenceOf ("/", false, false));
    }

    // The USB parameter is written for every second preamp channel, so 8 channels give four
    // entries with even numbers.
    EXPECT_EQ (usb.joinIntoString (","), "0,2,4,6");
    EXPECT_EQ (out.joinIntoString (","), "0,1");
}

TEST_F (XNetlistParameterTest, LimitsAndFullSectionsEndTheModule)
{
    XDSPPelorandNetlist netlist;
    netlist.XinitializeNetlistHeader (1, 1);
    auto* m = add (20, 1, 0, 0);
    juce::uint32 meters = 0;

    // The 4,095th parameter is still counted, but its section position 4094 is refused.
    juce::uint32 parameters = 4093;
    // A parameter puts one entry in each of these sections, so their counts have to start level
    // with the running total. The first parameter takes position 4093 and brings the total to
    // 4094; the second raises it to 4095 and then finds no room.
    netlist.moduleNumberCount = netlist.moduleTypeCount = netlist.channelCount = netlist.auxCount = 4093;
    netlist.parameterNumberCount = netlist.defaultValueCount = 4093;
    EXPECT_FALSE (m->XwriteNetlistParam (parameters, meters, &netlist));
    EXPECT_EQ (parameters, 4095u);

    XDSPVarnelNetlist varnel;
    varnel.XinitializeNetlistHeader (1, 1);
    m->dspType = 1;
    // The totals are checked as well as the space in the sections: this netlist is still empty,
    // yet a parameter total of 16385 is refused, as is a meter total of 2049 below.
    juce::uint32 over = 16385;
    EXPECT_FALSE (m->XwriteNetlistParam (over, meters, &varnel));
    juce::uint32 fine = 0, fullMeters = 2049;
    EXPECT_FALSE (m->XwriteNetlistParam (fine, fullMeters, &varnel));

    // The ID sections hold 2,048 modules on card-based images, whatever three cores would admit.
    XDSPVarnelNetlist threeCores;
    threeCores.XinitializeNetlistHeader (1, 3);
    // Only the two ID counts are filled, so the failure comes from the identity entries and not
    // from the parameters.
    threeCores.permIDCount = threeCores.dynIDCount = 2048;
    juce::uint32 p = 0, mm = 0;
    EXPECT_FALSE (m->XwriteNetlistParam (p, mm, &threeCores));
    EXPECT_EQ (countLog ("XDSPCompilableComponent::XwriteNetlistParam: Cannot write module ID or name. Netlist build failed"), 1);

    // No netlist, a missing parameter definition, an image of another family.
    EXPECT_FALSE (m->XwriteNetlistParam (p, mm, nullptr));
    XDSPPelorandNetlist pelorand;
    pelorand.XinitializeNetlistHeader (1, 1);
    // The module is of type 1 here and the image is Pelorand. The single message expected below
    // also shows that the null netlist before it fails without logging this text.
    EXPECT_FALSE (m->XwriteNetlistParam (p, mm, &pelorand));
    EXPECT_EQ (countLog ("XDSPCompilableComponent::XwriteNetlistParam: Cannot determine what netlist to write to"), 1);
}

TEST_F (XNetlistParameterTest, VarnelSegmentsReadBackWithTheUnitsReader)
{
    XDSPVarnelNetlist netlist;
    netlist.XinitializeNetlistHeader (1, 1);
    auto* m = add (21, 1, 1, 1);
    // The arguments follow the order of the numbers in the target after the component ID: 0,
    // channel 255, aux 0, parameter 3.
    m->XgetCurrentValues()->XsetValue (0, 255, 0, 3, juce::var ("hall"));
    juce::uint32 parameters = 0, meters = 0;
    ASSERT_TRUE (m->XwriteNetlistParam (parameters, meters, &netlist));

    const auto id = juce::String (m->componentID);
    // Channel parameters come before module-wide ones. The default TRUE is written as 1, and the
    // blob goes to a /D_B target while the others use /DSP. The component ID is assigned at run
    // time, so it is inserted into the expected text.
    EXPECT_EQ (varnelSegments (netlist), (juce::StringArray { "/DSP/Types/" + id + "/0/0/0/1:-3", "/DSP/Types/" + id + "/0/0/0/7:0",
                                                              "/DSP/Types/" + id + "/0/255/0/2:1", "/DSP/Types/" + id + "/0/255/0/3:hall",
                                                              "/D_B/Types/" + id + "/0/255/0/4:0aff" }));
    EXPECT_GE (countLog ("Detected writing non CTL and D_B target as string"), 1);

    // A text that would end its segment early fails the module.
    m->XgetCurrentValues()->XsetValue (0, 255, 0, 3, juce::var ("a;b"));
    // A new netlist keeps the segments of the first write out of this case. The semicolon in the
    // value is also the segment separator, so the reader would stop at "a".
    XDSPVarnelNetlist second;
    second.XinitializeNetlistHeader (1, 1);
    EXPECT_FALSE (m->XwriteNetlistParam (parameters, meters, &second));
    EXPECT_EQ (countLog ("XDSPCompilableComponent::XwriteNetlistParam: Text value cannot be carried by the target:"), 1);
}

TEST_F (XNetlistParameterTest, BrimcastelTargetsAreJSONWithAliasKeyAndRange)
{
    XDSPBrimcastelNetlist netlist;
    netlist.XinitializeNetlistHeader (1, 3);
    // Quotes, a backslash and a line break in the name all need escaping in JSON. The parser
    // undoes the escaping, so the alias check below compares with the plain name.
    auto* m = add (21, 1, 2, 2, "Lobby \"East\" \\ 1\nB");
    m->dynamicID = 0x401;
    m->coreNumber = 2;
    juce::uint32 parameters = 0, meters = 0;
    ASSERT_TRUE (m->XwriteNetlistParam (parameters, meters, &netlist));

    // The target text is a list of objects without enclosing brackets; adding them makes it one
    // array that jansson can parse.
    const auto text = "[" + netlist.XgetParameterTargetText() + "]";
    json_error_t error;
    json_t* root = json_loads (text.toRawUTF8(), 0, &error);
    ASSERT_NE (root, nullptr) << error.text << "\n" << text;

    // Without this flag the test would pass without checking anything if the wanted resource were
    // missing.
    bool found = false;

    for (size_t i = 0; i < json_array_size (root); ++i)
    {
        auto* entry = json_array_get (root, i);
        // The last three numbers of the resource are channel, aux and parameter, counted from 0.
        // The alias counts channel and aux from 1, so 0/1/7 appears there as Ch1/Out2/Seven.
        const juce::String resource (json_string_value (json_object_get (entry, "resource")));

        if (resource != "/DSP/Types/" + juce::String (m->componentID) + "/0/0/1/7")
            continue;

        found = true;
        EXPECT_STREQ (json_string_value (json_object_get (entry, "alias")), "/DSP/Lobby \"East\" \\ 1\nB/Ch1/Out2/Seven");
        EXPECT_STREQ (json_string_value (json_object_get (entry, "dsp string")), "0x00200020e0000000");
        // The number in the target name follows the module's coreNumber, set to 2 above.
        EXPECT_STREQ (json_string_value (json_object_get (entry, "target")), "xdsp2");
        // The default has to be a JSON string: for a JSON number json_string_value returns null
        // and the comparison fails.
        EXPECT_STREQ (json_string_value (json_object_get (entry, "default")), "0");
    }

    EXPECT_TRUE (found) << text;
    // The entries and strings read in the loop are borrowed from root, so it is released only
    // after their last use.
    json_decref (root);

    // Module-wide parameters carry channel 0xFF: channel 256 in the alias.
    EXPECT_EQ (XDSPCompilableComponent::xgenerateAliasString ("/DSP/", "M", 255, 0, *m->XgetDSPModuleDefinition(),
                                                              *m->XgetDSPModuleDefinition()->XgetParameterDefinition (2)),
               "/DSP/M/Ch256/Out1/Bool");
}
