/*
 * Checks how a graph binding turns XML attributes into parameter slots and a band count, and how
 * it writes them back. The graph type decides which attributes are read and which slot each one
 * fills; an unbound slot holds -1 and is left out of the text. The loading test runs a table
 * through loaded and, where a row gives the text, through writtenAttributes. The writing test sets
 * slots directly and also covers escaping and a stream that refuses writes.
 */
#include "ids/ParameterIDTestSupport.h"
#include "ids/XControlGraphID.h"

#include <gtest/gtest.h>

using namespace ParameterIDTestSupport;

namespace XControlGraphIDTestDetail
{
    juce::String writtenAttributes (const XControlGraphID& binding)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (binding.XupdateControlGraphParamXMLAttribute (&out));
        return out.toString();
    }

    // The preset type is set before loading because GRAPH_TYPE="100" names no type of its own: the
    // binding keeps the one it has, and that one decides which attributes are read.
    XControlGraphID loaded (const juce::String& attributes, juce::uint32 preset = 0)
    {
        XControlGraphID binding;
        binding.graphType = preset;
        const auto element = parseElement ("<GRAPH_CONTROL " + attributes + "/>");
        binding.XloadControlGraphParamXML (element.get());
        return binding;
    }
}

TEST (XControlGraphIDTest, LoadingReadsTheSlotsOfTheType)
{
    using namespace XControlGraphIDTestDetail;
    // slots may be shorter than the binding's slot array; a slot past its end is expected to be
    // -1. A null written skips the check of the output text.
    struct Case { juce::String attributes; juce::uint32 preset; juce::uint32 type; std::vector<int> slots; int bands; const char* written; };
    // Type 5 has a single band, so GRAPH_NUM_BAND="4" loads as 1, and its gain attribute is
    // ignored. Types 8 and 9 fill fixed slots without reading an ID: type 8 puts 0, 1, 3 and 4
    // into slots 7 to 10, type 9 puts 6 into slot 11, and the type 8 row shows that such slots are
    // not written out. Without GRAPH_NUM_BAND, a plain type 0 loads 0 bands, but types 100 and -1
    // falling back to type 0 load 8.
    const Case cases[] = {
        { "GRAPH_GAIN_PARAM_ID=\"0\" GRAPH_NUM_BAND=\"3\"", 0, 0, { 0, -1, -1, -1, -1, -1, -1 }, 3,
          " GRAPH_TYPE=\"0\" GRAPH_MODULE_ID=\"0\" GRAPH_MODULE_DEF_NAME=\"\" GRAPH_GAIN_PARAM_ID=\"0\" GRAPH_NUM_BAND=\"3\"" },
        { "GRAPH_TYPE=\"5\" GRAPH_NUM_BAND=\"4\" GRAPH_FREQ_PARAM_ID=\"1\" GRAPH_GAIN_PARAM_ID=\"9\"", 0, 5, { -1, 1, -1, -1, -1, -1, -1 }, 1,
          " GRAPH_TYPE=\"5\" GRAPH_MODULE_ID=\"0\" GRAPH_MODULE_DEF_NAME=\"\" GRAPH_FREQ_PARAM_ID=\"1\" GRAPH_NUM_BAND=\"1\"" },
        { "GRAPH_TYPE=\"0\"", 0, 0, { -1, -1, -1, -1, -1, -1, -1 }, 0, nullptr },
        { "GRAPH_TYPE=\"7\" GRAPH_GAIN_PARAM_ID=\"2\" GRAPH_FREQ_PARAM_ID=\"0\" GRAPH_BAND_PARAM_ID=\"0\" GRAPH_BYPASS_PARAM_ID=\"-1\" GRAPH_NUM_BAND=\"31\"",
          0, 7, { 2, -1, -1, -1, -1, -1, -1 }, 31,
          " GRAPH_TYPE=\"7\" GRAPH_MODULE_ID=\"0\" GRAPH_MODULE_DEF_NAME=\"\" GRAPH_GAIN_PARAM_ID=\"2\" GRAPH_NUM_BAND=\"31\"" },
        { "GRAPH_TYPE=\"8\" GRAPH_GAIN_PARAM_ID=\"5\" GRAPH_NUM_BAND=\"2\"", 0, 8, { -1, -1, -1, -1, -1, -1, -1, 0, 1, 3, 4, -1 }, 2,
          " GRAPH_TYPE=\"8\" GRAPH_MODULE_ID=\"0\" GRAPH_MODULE_DEF_NAME=\"\" GRAPH_NUM_BAND=\"2\"" },
        { "GRAPH_TYPE=\"9\"", 0, 9, { -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 6 }, 0, nullptr },
        // The combined loudspeaker form reads what the preset type needs.
        { "GRAPH_TYPE=\"100\" GRAPH_GAIN_PARAM_ID=\"1\" GRAPH_FREQ_PARAM_ID=\"2\" GRAPH_BAND_PARAM_ID=\"3\" GRAPH_BYPASS_PARAM_ID=\"4\" GRAPH_HP_FREQ_PARAM_ID=\"5\"",
          0, 0, { 1, 2, 3, -1, -1, 4, -1 }, 8, nullptr },
        { "GRAPH_TYPE=\"100\" GRAPH_HP_FREQ_PARAM_ID=\"5\" GRAPH_HP_SLOPE_PARAM_ID=\"6\" GRAPH_HP_BYPASS_PARAM_ID=\"7\" GRAPH_HP_TYPE_PARAM_ID=\"8\" GRAPH_LP_FREQ_PARAM_ID=\"9\"",
          5, 5, { -1, 5, -1, 6, -1, 7, 8 }, 1, nullptr },
        { "GRAPH_TYPE=\"100\" GRAPH_LP_FREQ_PARAM_ID=\"9\" GRAPH_LP_TYPE_PARAM_ID=\"10\"", 6, 6, { -1, 9, -1, -1, -1, -1, 10 }, 1, nullptr },
        { "GRAPH_TYPE=\"100\" GRAPH_GAIN_PARAM_ID=\"1\" GRAPH_NUM_BAND=\"4\"", 3, 3, { -1, -1, -1, -1, -1, -1, -1 }, 0, nullptr },
        { "GRAPH_TYPE=\"-1\" GRAPH_GAIN_PARAM_ID=\"1\"", 0, 0, { 1, -1, -1, -1, -1, -1, -1 }, 8, nullptr },
        // Low bits are kept.
        { "GRAPH_TYPE=\"2\" GRAPH_MODULE_ID=\"70000\" GRAPH_NUM_BAND=\"300\" GRAPH_FREQ_PARAM_ID=\"65537\"", 0, 2, { -1, 1, -1, -1, -1, -1, -1 }, 44, nullptr },
    };

    for (const auto& c : cases)
    {
        // With type 100 the preset picks the attribute family: preset 5 takes the HP attributes,
        // so frequency 5 lands in slot 1 and slope 6 in slot 3, while preset 6 takes the LP ones,
        // so frequency 9 lands in slot 1. The last row keeps low bits: 300 bands become 300 - 256
        // = 44, and ID 65537 becomes 65537 - 65536 = 1.
        const auto binding = loaded (c.attributes, c.preset);
        EXPECT_EQ (binding.graphType, c.type) << c.attributes;
        EXPECT_EQ (binding.numOfBand, c.bands) << c.attributes;

        for (size_t slot = 0; slot < XControlGraphID::C_slotCount; ++slot)
            EXPECT_EQ (binding.paramID[slot], slot < c.slots.size() ? c.slots[slot] : -1) << c.attributes << " slot " << slot;

        if (c.written != nullptr)

        {
            EXPECT_EQ (writtenAttributes (binding), c.written) << c.attributes;

        }
    }

    // The module ID keeps 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ (loaded ("GRAPH_TYPE=\"2\" GRAPH_MODULE_ID=\"70000\"").moduleID, 4464);
}

TEST (XControlGraphIDTest, WritingTheElement)
{
    using namespace XControlGraphIDTestDetail;
    XControlGraphID peq;
    peq.moduleID = 228;
    peq.moduleDefinitionName = "PEQ____0";
    peq.paramID[XControlGraphID::C_gainSlot] = 0;
    peq.paramID[XControlGraphID::C_frequencySlot] = 1;
    peq.paramID[XControlGraphID::C_bandwidthSlot] = 2;
    peq.paramID[XControlGraphID::C_bypassSlot] = 3;
    peq.numOfBand = 4;

    juce::MemoryOutputStream out;
    ASSERT_TRUE (peq.XupdateControlGraphParamXML (&out));
    EXPECT_EQ (out.toString(), "\n<GRAPH_CONTROL GRAPH_TYPE=\"0\" GRAPH_MODULE_ID=\"228\" GRAPH_MODULE_DEF_NAME=\"PEQ____0\" GRAPH_GAIN_PARAM_ID=\"0\""
                               " GRAPH_FREQ_PARAM_ID=\"1\" GRAPH_BAND_PARAM_ID=\"2\" GRAPH_BYPASS_PARAM_ID=\"3\" GRAPH_NUM_BAND=\"4\">\n</GRAPH_CONTROL>");

    // A bound slot the type does not use is written all the same; markup in the name is escaped.
    peq.paramID[XControlGraphID::C_slopeSlot] = 7;
    // The largest 16-bit ID must come out as 65535, not as -1.
    peq.moduleID = 65535;
    peq.moduleDefinitionName = "A&\"B";
    EXPECT_EQ (writtenAttributes (peq), " GRAPH_TYPE=\"0\" GRAPH_MODULE_ID=\"65535\" GRAPH_MODULE_DEF_NAME=\"A&amp;&quot;B\" GRAPH_GAIN_PARAM_ID=\"0\""
                                        " GRAPH_FREQ_PARAM_ID=\"1\" GRAPH_BAND_PARAM_ID=\"2\" GRAPH_SLOPE_PARAM_ID=\"7\" GRAPH_BYPASS_PARAM_ID=\"3\""
                                        " GRAPH_NUM_BAND=\"4\"");
    const auto back = loaded (writtenAttributes (peq));
    EXPECT_EQ (back.moduleDefinitionName, "A&\"B");

    // The first failed write ends the element: here the module ID.
    FailingStream stream (2);
    // The two writes let through are the start of the tag and the type, so the module ID is the
    // third and is refused; the failure has to reach the caller as false.
    EXPECT_FALSE (peq.XupdateControlGraphParamXML (&stream));
    EXPECT_EQ (stream.text(), "\n<GRAPH_CONTROL GRAPH_TYPE=\"0\"");

    EXPECT_EQ (XControlGraphID::C_maxNumOfBand[QUELTO_GRAPH_GEQ], 31);
    EXPECT_EQ (XControlGraphID::C_minNumOfBand[QUELTO_GRAPH_GEQ], 10);
    // The table is indexed from 0, so the 31 bands end at index 30; the checks pin both ends and
    // the 1000 Hz entry at index 17.
    EXPECT_DOUBLE_EQ (XControlGraphID::C_GEQFreqValue[0], 20.0);
    EXPECT_DOUBLE_EQ (XControlGraphID::C_GEQFreqValue[17], 1000.0);
    EXPECT_DOUBLE_EQ (XControlGraphID::C_GEQFreqValue[30], 20000.0);
}
