/*
 * Checks how definition classes turn XML attributes into fields, lists and lookup tables, and how
 * some of them write the fields back. A test builds a short XML text, loads it into a fresh
 * definition through XloadXML, then compares fields, lookups and the number of logged messages.
 * Attribute values are chosen at the edges: wrong case, doubled blanks, numbers past a range,
 * duplicates and empty texts. Where a definition draws on a card library or a control list on
 * disk, that source has to be in place before the definition loads, because the lists are built
 * during the load.
 */
#include "definitions/DefinitionsTestSupport.h"

// The fixture base supplies parse, countLog, folder, replaceResource and manager. Log counts cover
// everything logged so far in the running test, so an expected count adds up several loads and
// changes when a load is added above it.
class XDefinitionParsingTest : public DefinitionsFixture
{
protected:
    /** Loads a definition of the class from a DEFINITION element text. */
    template <typename DefinitionType>
    std::unique_ptr<DefinitionType> load (const juce::String& text, juce::uint32* result = nullptr)
    {
        // A definition comes back even when XloadXML refuses the element. Callers can therefore
        // read the fields a refused load left behind, and learn of the refusal through result or
        // the log.
        auto definition = std::make_unique<DefinitionType>();
        auto element = parse (text);
        const auto id = definition->XloadXML (element.get());

        if (result != nullptr)
            *result = id;

        return definition;
    }

    // The arguments are group, type and direction, with direction 0 for IN, 1 for OUT and 2 for
    // INOUT: G_2_T_1_OUT is dim (2, 1, 1).
    static juce::int64 dim (int g, int t, int d) { return XConnectivityObjectDefinition::XdimensionKey (g, t, d); }

    /** Loads as load does, once as a test reads an element and once as a library load reads
        it (inside a read scope over the element), expecting the same from both; returns the
        library's reading. */
    template <typename DefinitionType, typename Same>
    std::unique_ptr<DefinitionType> loadBothWays (const juce::String& text, Same&& same)
    {
        auto plain = load<DefinitionType> (text);
        auto element = parse (text);
        auto scoped = std::make_unique<DefinitionType>();
        // The scope has to be open before XloadXML runs. It is declared after element, so it also
        // ends before the element it refers to is destroyed.
        XXMLUtility::XAttributeReadScope scope (element.get());
        scoped->XloadXML (element.get());
        // The plain reading is the first argument and the scoped one the second. The text is
        // parsed once for each reading, so the two loads share no element.
        same (*plain, *scoped);
        return scoped;
    }
};

//==============================================================================
TEST_F (XDefinitionParsingTest, BaseAttributesAndTheirRules)
{
    juce::uint32 id = 1;
    auto definition = load<XObjectDefinition> ("<DEFINITION ID=\"12abc\" NAME=\"N\" DESC=\"D\" CAT1=\"C1\" CAT2=\"C2\" HIDDEN=\"true\"/>", &id);
    // Reading the number stops at the first character that is no digit, so "12abc" gives 12. Flags
    // are stricter: HIDDEN counts as set for the exact text TRUE, and "true" leaves it false.
    EXPECT_EQ (id, 12u);
    EXPECT_FALSE (definition->hidden);
    EXPECT_TRUE (load<XObjectDefinition> ("<DEFINITION ID=\"3\" HIDDEN=\"TRUE\"/>")->hidden);

    load<XObjectDefinition> ("<DEFINITION NAME=\"N\"/>", &id);
    // id still held 12 from the first load, so the 0 shows that the refused load did return 0 and
    // did not just leave the variable alone.
    EXPECT_EQ (id, 0u);
    load<XObjectDefinition> ("<DEFINITION ID=\"0\" NAME=\"N\"/>", &id);
    EXPECT_EQ (id, 0u);
    // A missing ID and ID="0" both read as 0 and are refused with the same message, hence two
    // entries. A null element has a message of its own.
    EXPECT_EQ (countLog ("XObjectDeifnition->XloadXML: Cannot find definition ID. Definition Skipped!"), 2);
    EXPECT_EQ (XObjectDefinition().XloadXML (nullptr), 0u);
    EXPECT_EQ (countLog ("XObjectDeifnition->XloadXML: XML element is null. Definition Skipped!"), 1);

    // Parameters count from 0, so ID 0 and no ID at all load in full.
    auto parameter = load<XCTLParameterDefinition> ("<CTL_PARAMETER NAME=\"State\" VT=\"1\"/>", &id);
    // A return of 0 means two things: refused for the other definitions, but a valid ID for a
    // parameter. The name is what proves here that the parameter was loaded.
    EXPECT_EQ (id, 0u);
    EXPECT_EQ (parameter->name, "State");

    // Lower layers read nothing of their own after a refused element; I/O, link and editor
    // definitions do not read palette attributes.
    auto control = load<XControlDefinition> ("<DEFINITION NAME=\"X\" TEMPLATE=\"T\" VARNEL_ONLY=\"TRUE\"/>");
    EXPECT_TRUE (control->templateName.isEmpty());
    EXPECT_FALSE (load<XControlDefinition> ("<DEFINITION ID=\"5\" VARNEL_ONLY=\"true\"/>")->varnelOnly);
    auto ioType = load<XConnectivityObjectDefinition> ("<DEFINITION ID=\"80001\" DISPLAY_ORDER=\"1001\" MANUFACTURER=\"M\"/>");
    EXPECT_EQ (ioType->displayOrder, 1001);
    EXPECT_EQ (load<RUZDefinition> ("<DEFINITION ID=\"80001\" DISPLAY_ORDER=\"1001\"/>")->name, "");
    EXPECT_EQ (load<XMiniPanelDefinition> ("<DEFINITION ID=\"210000\"/>")->width, 0);
}

TEST_F (XDefinitionParsingTest, IODimensionsAndChannelOptions)
{
    // Names are indexed by dimension key. Groups run from 0 to 3, types from 0 to 20 and
    // directions from 0 to 2, which makes 4 * 21 * 3 = 252 names, so 251 is the last index.
    EXPECT_EQ (XConnectivityObjectDefinition::C_dimensionName[0], "G_0_T_0_IN");
    EXPECT_EQ (XConnectivityObjectDefinition::C_dimensionName[(size_t) dim (1, 4, 2)], "G_1_T_4_INOUT");
    EXPECT_EQ (XConnectivityObjectDefinition::C_dimensionName[251], "G_3_T_20_INOUT");
    // Channel names count from 1 and their indexes from 0, so IN_128 sits at 127. Index 128 is one
    // past the last channel and reads as an empty text.
    EXPECT_EQ (XConnectivityObjectDefinition::C_inGroupName[127], "IN_128");
    EXPECT_TRUE (XConnectivityObjectDefinition::C_outGroupName[128].isEmpty());

    // ins and outs hold the channels to expect apart from the ranges. The loop below adds the 64
    // or 63 channels of a range attribute, which keeps the table short.
    struct Case { const char* io; juce::Array<int> ins; juce::Array<int> outs; };
    // Row by row: a range already covers IN_3, so 3 is not listed twice; outputs 2 and 7 stand
    // next to an input range; IN_5 before IN_1 still gives 1, 5 in rising order, and IN_129 is
    // past the last channel; lower-case "true" does not select IN_4.
    const Case cases[] = {
        { "<IO IN_1_TO_64=\"TRUE\" IN_3=\"TRUE\"/>", {}, {} },
        { "<IO IN_2_TO_64=\"TRUE\" OUT_2=\"TRUE\" OUT_7=\"TRUE\"/>", {}, { 2, 7 } },
        { "<IO IN_5=\"TRUE\" IN_1=\"TRUE\" IN_129=\"TRUE\" OUT_1_TO_64=\"TRUE\"/>", { 1, 5 }, {} },
        { "<IO IN_4=\"true\" OUT_128=\"TRUE\"/>", {}, { 128 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.io);
        auto d = load<XConnectivityObjectDefinition> ("<DEFINITION ID=\"1\">" + juce::String (c.io) + "</DEFINITION>");
        // Copies, because the table is const and the ranges are appended to them.
        auto ins = c.ins, outs = c.outs;

        if (juce::String (c.io).contains ("IN_1_TO_64"))
            for (int n = 1; n <= 64; ++n) ins.add (n);

        if (juce::String (c.io).contains ("IN_2_TO_64"))
            for (int n = 2; n <= 64; ++n) ins.add (n);

        if (juce::String (c.io).contains ("OUT_1_TO_64"))
            for (int n = 1; n <= 64; ++n) outs.add (n);

        EXPECT_EQ (d->inCountList, ins);
        EXPECT_EQ (d->outCountList, outs);
        EXPECT_EQ (d->inCountTexts.size(), ins.size());
    }

    // Counts, names, flags, the duplicate dimension across IO elements and lower-case tags.
    auto d = load<XConnectivityObjectDefinition> (
        "<DEFINITION ID=\"1\">"
        "<io G_0_T_4_IN=\"2\" G_0_T_4_IN_1=\"Second\" G_1_T_0_IN=\"3\" G_2_T_1_OUT=\"-1\" g_3_t_9_inout=\"1\" IN_2=\"TRUE\" SUPPORT_PROPAGATE=\"FALSE\"/>"
        "<IO G_1_T_0_IN=\"5\" G_3_T_9_INOUT=\"1\" G_3_T_9_INOUT_0=\"Port\" INPUTOUTPUT_OFFSET=\"7\" IN_2=\"TRUE\"/>"
        "</DEFINITION>");
    // G_0_T_4_IN="2" gives points 0 and 1. Point 0 has no name attribute and reads as empty, while
    // G_0_T_4_IN_1 names point 1.
    EXPECT_EQ (d->XgetDimensionCount (dim (0, 4, 0)), 2);
    EXPECT_EQ (d->XgetPointName (XConnectivityObjectDefinition::XpointKey (dim (0, 4, 0), 0)), "");
    EXPECT_EQ (d->XgetPointName (XConnectivityObjectDefinition::XpointKey (dim (0, 4, 0), 1)), "Second");
    EXPECT_EQ (d->XgetDimensionCount (dim (1, 0, 0)), 3);
    // A count of -1 is dropped: it stores nothing and does not mark group 2 or type 1 as used, so
    // the used flags reflect dimensions that really have points.
    EXPECT_EQ (d->XgetDimensionCount (dim (2, 1, 1)), 0);
    EXPECT_FALSE (d->groupUsed[2]);
    EXPECT_FALSE (d->typeUsed[1]);
    // These come from the second IO element. The tag io matches in lower case, but the attribute
    // g_3_t_9_inout does not, which is why the later G_3_T_9_INOUT is still free to bring its name
    // "Port".
    EXPECT_TRUE (d->groupUsed[3] && d->typeUsed[9] && d->directionUsed[2]);
    EXPECT_EQ (d->XgetPointName (XConnectivityObjectDefinition::XpointKey (dim (3, 9, 2), 0)), "Port");
    // Both IO elements name IN_2 and each adds its own entry. Repeats are removed within an
    // element, as with IN_1_TO_64 and IN_3 above, but not between elements.
    EXPECT_EQ (d->inCountList, juce::Array<juce::int32> ({ 2, 2 }));
    EXPECT_EQ (d->ioOffset, 7);
    // The first IO element says FALSE and the second has no SUPPORT_PROPAGATE, yet the flag ends
    // true: the last element decides, and an absent attribute means true.
    EXPECT_TRUE (d->supportsPropagation);
    EXPECT_EQ (countLog ("XConnectivityObjectDefinition->XloadXML: Duplicate IO dimension data for :G_1_T_0_IN. Skipping!"), 1);

    // Point names: only those of points the element counts, written as numbers are written;
    // a dimension counted twice keeps the first element's names.
    const auto samePoints = [] (const XConnectivityObjectDefinition& a, const XConnectivityObjectDefinition& b)
    {
        // The loop walks the keys of a alone, so a name that just b holds would show up in the
        // sizes and nowhere else.
        EXPECT_EQ (a.pointNames.size(), b.pointNames.size());

        for (juce::HashMap<juce::int64, juce::String*>::Iterator it (a.pointNames); it.next();)
            EXPECT_EQ (a.XgetPointName (it.getKey()), b.XgetPointName (it.getKey())) << it.getKey();
    };
    auto named = loadBothWays<XConnectivityObjectDefinition> (
        "<DEFINITION ID=\"1\">"
        "<IO G_0_T_4_IN_0=\"A\" G_0_T_4_IN=\"3\" G_0_T_4_IN_2=\"C\" G_0_T_4_IN_3=\"beyond\" G_0_T_4_IN_01=\"padded\" G_0_T_4_IN_1=\"\" "
        "G_0_T_4_OUT_0=\"uncounted\" G_0_T_4_IN_=\"no number\" G_0_T_4_IN_X=\"x\" G_1_T_2_OUT=\"300\" G_1_T_2_OUT_255=\"last\" "
        "G_1_T_2_OUT_256=\"past the keys\" G_2_T_0_IN=\"0\" G_2_T_0_IN_0=\"none counted\"/>"
        "<IO G_0_T_4_IN=\"5\" G_0_T_4_IN_1=\"late\" G_0_T_4_IN_4=\"late too\" G_3_T_0_IN=\"1\" G_3_T_0_IN_0=\"second element\"/>"
        "</DEFINITION>", samePoints);
    const auto point = [&named] (juce::int64 key, int i) { return named->XgetPointName (XConnectivityObjectDefinition::XpointKey (key, i)); };
    // G_0_T_4_IN="3" admits the names of points 0 to 2. "beyond" belongs to point 3 and is
    // dropped, and the suffixes 01, X and the empty one are not numbers as the library writes
    // them. The second element counts 5 for the same dimension, but it is a duplicate, so neither
    // its count nor its names for points 1 and 4 come in.
    EXPECT_EQ (point (dim (0, 4, 0), 0), "A");
    EXPECT_EQ (point (dim (0, 4, 0), 1), "");
    EXPECT_EQ (point (dim (0, 4, 0), 2), "C");
    EXPECT_EQ (point (dim (0, 4, 0), 3), "");
    EXPECT_EQ (point (dim (0, 4, 0), 4), "");
    // A point key has room for indexes 0 to 255 within a dimension. Although 300 points are
    // counted, the name for 256 is left out, since it has no key of its own.
    EXPECT_EQ (point (dim (1, 2, 1), 255), "last");
    EXPECT_EQ (point (dim (3, 0, 0), 0), "second element");
    // The four stored names are "A", "C", "last" and "second element". The empty G_0_T_4_IN_1
    // takes no entry, and looking it up gives the same empty text as a point without a name.
    EXPECT_EQ (named->pointNames.size(), 4);
    EXPECT_EQ (named->XgetDimensionCount (dim (0, 4, 0)), 3);

    auto none = load<XConnectivityObjectDefinition> ("<DEFINITION ID=\"1\"/>");
    EXPECT_TRUE (none->supportsPropagation);
    EXPECT_EQ (none->dimensionCounts.size(), 0);
}

TEST_F (XDefinitionParsingTest, WritersEscapeAndStopAtTheFirstFailedWrite)
{
    // The entities are decoded while parsing, so the fields hold the bare characters and the
    // writer has to encode them again. Writing the field as it stands would end the NAME attribute
    // at its inner quote.
    auto d = load<XManufacturerDefinition> ("<DEFINITION ID=\"7\" NAME=\"A&quot;B&lt;C\" DESC=\"x&amp;y\" MANUFACTURER=\"M'\" CAT1=\"&gt;\"/>");
    juce::MemoryOutputStream stream;
    EXPECT_TRUE (d->XupdateXML (&stream));
    // Base attributes come first and the maker's after them. Empty fields are written too, as in
    // CAT2="", and the apostrophe, given bare in the input, comes out as an entity.
    EXPECT_EQ (stream.toString(), " ID=\"7\" NAME=\"A&quot;B&lt;C\" DESC=\"x&amp;y\" CAT1=\"&gt;\" CAT2=\"\" MANUFACTURER=\"M&apos;\" OEM=\"\" REGION=\"\"");

    LimitedOutputStream limited (14);
    EXPECT_FALSE (d->XupdateXML (&limited));
    // The ID attribute takes 7 of the 14 characters, and NAME would need 21 more. The text ends
    // cleanly after the ID with no piece of NAME, and the false return tells the caller that the
    // output is incomplete.
    EXPECT_EQ (limited.text(), " ID=\"7\"");

    // Cloning copies the base fields, and the maker's only into a manufacturer definition.
    XManufacturerDefinition target;
    d->XcloneObject (&target);
    EXPECT_EQ (target.name, "A\"B<C");
    EXPECT_EQ (target.manufacturer, "M'");
    XObjectDefinition plain;
    d->XcloneObject (&plain);
    EXPECT_EQ (plain.ID, 7u);
    // No expectation follows: a null target has to be accepted, and the test passes here by not
    // crashing.
    d->XcloneObject (nullptr);
}

//==============================================================================
TEST_F (XDefinitionParsingTest, DisplayFormatRoundingAndValueLists)
{
    struct Case { int precision, step; const char* format; int decimals; };
    // A tenfold step takes one decimal from the precision: 3 with step 100 leaves 3 - 2 = 1, and 4
    // with step 10 leaves 3. A step of 0 takes nothing away. Four decimals have no format of their
    // own, so precision 4 with step 1 shows whole numbers.
    const Case cases[] = { { 3, 1, "%.3f", 3 }, { 3, 100, "%.1f", 1 }, { 1, 10, "%.0f", 0 }, { 4, 10, "%.3f", 3 },
                           { 2, 0, "%.2f", 2 }, { 4, 1, "%.0f", 0 }, { 0, 1, "%.0f", 0 } };

    for (auto& c : cases)
    {
        auto p = load<XDSPParameterDefinition> ("<DSP_PARAMETER ID=\"1\" PRECISION=\"" + juce::String (c.precision) + "\" D_STEP=\""
                                                + juce::String (c.step) + "\"/>");
        EXPECT_EQ (p->displayFormat, c.format) << c.precision << " " << c.step;
        EXPECT_EQ (p->displayDecimals, c.decimals) << c.precision << " " << c.step;
    }

    auto p = load<XDSPParameterDefinition> ("<DSP_PARAMETER ID=\"1\" PRECISION=\"3\" D_STEP=\"100\"/>");
    // Precision 3 makes -1250 into -1.25, and the format keeps one decimal. Halves round away from
    // zero, giving -1.3 here and 1.3 for the positive value; rounding upwards would give -1.2 for
    // the negative one.
    EXPECT_DOUBLE_EQ (p->XconvertDSPtoDoubleDisplayValueWithCorrectDecimal (-1250), -1.3);
    EXPECT_DOUBLE_EQ (p->XconvertDSPtoDoubleDisplayValueWithCorrectDecimal (1250), 1.3);
    // The display string goes through printf-style formatting, whose treatment of an exact half
    // such as 1.25 can differ from the rounding above. The expected text is therefore formatted in
    // the same way and not written out as a literal.
    EXPECT_EQ (p->XconvertRawValueToDisplayString (1250), juce::String::formatted ("%.1f", 1.25));
    auto whole = load<XDSPParameterDefinition> ("<DSP_PARAMETER ID=\"1\" PRECISION=\"1\" D_STEP=\"10\"/>");
    EXPECT_DOUBLE_EQ (whole->XconvertDSPtoDoubleDisplayValueWithCorrectDecimal (-25), -3.0);

    // String maps: texts inside the raw range make the value list, empty ones included.
    auto mapped = load<XDSPParameterDefinition> ("<DSP_PARAMETER ID=\"1\" MAP_STR=\"TRUE\" D_MIN=\"0\" D_MAX=\"3\" STR_0=\"Off\" STR_1=\"On\" STR_256=\"Top\"/>");
    // Raw values 0 to 3 give four entries, although just 0 and 1 have texts. The gaps stay in the
    // list as empty texts, so that a position still tells its raw value.
    EXPECT_EQ (mapped->valueTexts, juce::StringArray ({ "Off", "On", "", "" }));
    // An ID is the raw value plus one, so raw 0 gets ID 1 and no entry of this list has ID 0.
    EXPECT_EQ (mapped->valueIDs, juce::Array<juce::int32> ({ 1, 2, 3, 4 }));
    // The map also keeps STR_256, which lies outside D_MIN to D_MAX. It is missing from the value
    // list but still gives the display text for raw 256; a raw value without a text is shown as
    // its number.
    EXPECT_EQ (mapped->stringMap.size(), 3);
    EXPECT_EQ (mapped->XconvertRawValueToDisplayString (1), "On");
    EXPECT_EQ (mapped->XconvertRawValueToDisplayString (2), "2");
    EXPECT_EQ (mapped->XconvertRawValueToDisplayString (256), "Top");
    EXPECT_EQ (mapped->XconvertRawValueToDisplayString (257), "257");
    EXPECT_EQ (mapped->XconvertRawValueToDisplayString (-1), "-1");

    // Only names written as numbers are written count; a library load reads the same.
    const auto sameTexts = [] (const XDSPParameterDefinition& a, const XDSPParameterDefinition& b)
    {
        EXPECT_EQ (a.valueTexts, b.valueTexts);
        EXPECT_EQ (a.valueIDs, b.valueIDs);
        EXPECT_EQ (a.stringMap.size(), b.stringMap.size());

        // Runs one step past both ends of the text numbers 0 to 256, so a reading that accepts a
        // number too many on either side is noticed.
        for (int raw = -1; raw <= 257; ++raw)
            EXPECT_EQ (a.XconvertRawValueToDisplayString (raw), b.XconvertRawValueToDisplayString (raw)) << raw;
    };
    auto odd = loadBothWays<XDSPParameterDefinition> (
        "<DSP_PARAMETER ID=\"1\" STR_2=\"Two\" MAP_STR=\"TRUE\" D_MIN=\"1\" D_MAX=\"300\" STR_01=\"padded\" STR_1=\"\" "
        "STR_257=\"past\" STR_=\"bare\" STR_x=\"x\" str_3=\"case\" STR_0=\"Zero\" STR_256=\"Top\" STR_3=\"Three\"/>", sameTexts);
    // The range 1 to 300 would give 300 entries, but the list ends at raw 256, the last number a
    // text can have. Index is raw minus D_MIN: index 0 is raw 1, index 1 is raw 2 and index 255 is
    // raw 256.
    EXPECT_EQ (odd->valueTexts.size(), 256);
    EXPECT_EQ (odd->valueTexts[0], "");
    EXPECT_EQ (odd->valueTexts[1], "Two");
    EXPECT_EQ (odd->valueTexts[255], "Top");
    EXPECT_EQ (odd->valueIDs.getFirst(), 2);
    // The four are STR_0, STR_2, STR_3 and STR_256. STR_1 is empty and takes no entry, and the
    // lower-case str_3 does not compete with STR_3.
    EXPECT_EQ (odd->stringMap.size(), 4);
    EXPECT_EQ (odd->XconvertRawValueToDisplayString (0), "Zero");
    EXPECT_EQ (odd->XconvertRawValueToDisplayString (3), "Three");

    // Without texts, a numeric list is made for up to 20 values: 0 to 19 is exactly 20, and 0 to
    // 20 is one too many. A step of 0 would never reach the maximum, so it gives no list.
    EXPECT_EQ (load<XDSPParameterDefinition> ("<DSP_PARAMETER ID=\"1\" D_MIN=\"0\" D_MAX=\"19\"/>")->valueTexts.size(), 20);
    EXPECT_EQ (load<XDSPParameterDefinition> ("<DSP_PARAMETER ID=\"1\" D_MIN=\"0\" D_MAX=\"20\"/>")->valueTexts.size(), 0);
    EXPECT_EQ (load<XDSPParameterDefinition> ("<DSP_PARAMETER ID=\"1\" D_MIN=\"0\" D_MAX=\"19\" D_STEP=\"0\"/>")->valueTexts.size(), 0);
    auto stepped = load<XDSPParameterDefinition> ("<DSP_PARAMETER ID=\"1\" D_MIN=\"2\" D_MAX=\"8\" D_STEP=\"3\"/>");
    // The values go from 2 to 8 in steps of 3, and the IDs are again raw plus one and not a
    // running number, so a raw value is found back as ID minus 1.
    EXPECT_EQ (stepped->valueTexts, juce::StringArray ({ "2", "5", "8" }));
    EXPECT_EQ (stepped->valueIDs, juce::Array<juce::int32> ({ 3, 6, 9 }));
}

TEST_F (XDefinitionParsingTest, ParameterDefaultsPoliciesAndHints)
{
    struct Case { const char* vt; const char* text; juce::var value; };
    // VT picks how DEFAULT is read: 0 as a whole number, where "42x" stops at 42, 1 as a flag, 2
    // as a decimal number and 3 as text. A flag is true for "1" or "TRUE" and false for "true".
    const Case cases[] = { { "1", "1", true }, { "1", "TRUE", true }, { "1", "true", false }, { "1", "0", false },
                           { "0", "42x", 42 }, { "2", "2.5", 2.5 }, { "3", "text", "text" } };

    for (auto& c : cases)
    {
        auto p = load<XDSPParameterDefinition> ("<DSP_PARAMETER ID=\"1\" VT=\"" + juce::String (c.vt) + "\" DEFAULT=\"" + c.text + "\"/>");
        // juce::var compares by value across its types, so this checks the value and not which
        // type is stored.
        EXPECT_TRUE (p->defaultValue == c.value) << c.vt << " " << c.text;
    }

    // The match is exact, and an unknown text such as "channel" falls back to 0, the same code as
    // NONE.
    const std::pair<const char*, int> policies[] = { { "NONE", 0 }, { "MODULE", 1 }, { "CHANNEL", 2 }, { "AUX", 3 },
                                                     { "AUX_CHNL0", 4 }, { "CHANNEL_AUX", 5 }, { "channel", 0 } };

    for (auto& [text, code] : policies)
        EXPECT_EQ (load<XDSPParameterDefinition> ("<DSP_PARAMETER ID=\"1\" DUPLICATE_POLICY=\"" + juce::String (text) + "\"/>")->duplicatePolicy, code);

    auto p = load<XDSPParameterDefinition> ("<DSP_PARAMETER ID=\"1\" MINI_CONTROL_TYPE=\"MINI_CONTROL_DIAL_BUTTON\" THIRD_TYPE=\"259\" "
                                            "LIMIT=\"TRUE\" MODTYPE=\"9\" NOREAD=\"TRUE\" UNIT=\"dB\"/>");
    EXPECT_EQ (p->miniControlType, 3);
    // 259 does not fit in 8 bits and keeps its low byte: 259 - 256 = 3.
    EXPECT_EQ (p->thirdPartyType, 3);
    EXPECT_TRUE (p->limit && p->noRead);
    EXPECT_EQ (p->moduleType, 9);
    // D_MAX and D_STEP are absent, so both take their default of 1. The step must not default to
    // 0, which would rule out a value list.
    EXPECT_EQ (p->rawMaximum, 1);
    EXPECT_EQ (p->rawStep, 1);
}

//==============================================================================
TEST_F (XDefinitionParsingTest, ModuleFlagsCostsAndSupportChecks)
{
    auto m = load<XDSPModuleDefinition> (
        "<DEFINITION ID=\"53\" NAME=\"M\" SUPPORTED_PROCESSOR=\"(A)(B)\" EXCLUDED_PROCESSOR=\"(C)\" EXCLUDED_SAMPLING_RATE=\"1 2\" "
        "EXCLUSIVE_MOD_ID=\"55  151\" IS_MULTI_FREQUENCY=\"TRUE\" AUX_NAME=\"Band\" IS_NETWORK_IO=\"TRUE\">"
        "<DSP_VARNEL_MIPS PER_CORE_LIMIT=\"2\" SINGLE_MIPS=\"TRUE\" SINGLE_MIPS_GROUP=\"53\" SINGLE_DM_BASE=\"26176 24252 12126 13004 0 4848 0\" "
        "MEM_BASE=\"6\" MEM_1_CH=\"1 2 3 4 5 6 7 8 9\" MEM_ADD_CH=\" 5  -7 x9\"/>"
        "<dsp_pelorand_mips MIPS_BASE=\"10\" CH_ONLY=\"TRUE\"/>"
        "<DSP_PELORAND_MIPS MIPS_1_CH=\"20\"/>"
        "<DSP_FREQUENCY FRQ_2=\"TRUE\" FRQ_4=\"TRUE\" FRQ_8=\"TRUE\" FRQ_33=\"TRUE\"/><DSP_FREQUENCY FRQ_16=\"TRUE\"/>"
        "<DSP_DELAY DELAY_1=\"TRUE\" DELAY_9=\"TRUE\"/>"
        "</DEFINITION>");

    EXPECT_EQ (m->exclusiveModuleIDs, juce::Array<juce::int32> ({ 55, 0, 151 }));
    EXPECT_TRUE (m->isMultiFrequency && m->isNetworkIO);
    EXPECT_EQ (m->auxName, "Band");
    // The first index picks the cost family: 1 is filled from DSP_VARNEL_MIPS and 0 from
    // DSP_PELORAND_MIPS.
    EXPECT_EQ (m->perCoreLimit[1], 2);
    EXPECT_EQ (m->singleMemoryBase[1][5], 4848);
    EXPECT_EQ (m->memoryBase[1][0], 6);
    EXPECT_EQ (m->memoryBase[1][1], 0);
    // A memory list has seven slots. MEM_1_CH gives nine numbers, so the seventh lands in the last
    // slot and the 8 and 9 are dropped.
    EXPECT_EQ (m->memoryFirstChannel[1][6], 7);
    // Every blank ends a number: a leading or doubled one reads as a 0 in its place.
    const juce::int32 added[] = { 0, 5, 0, -7, 0, 0, 0 };
    // " 5  -7 x9" splits into an empty piece, 5, an empty piece, -7 and x9. The last does not
    // start with a digit and reads as 0, and the two slots left over stay 0.
    EXPECT_TRUE (std::equal (std::begin (added), std::end (added), std::begin (m->memoryAdditionalChannel[1])));
    // A second element of a family overwrites every scalar of it.
    EXPECT_EQ (m->mipsBase[0], 0);
    EXPECT_EQ (m->mipsFirstChannel[0], 20);
    // CH_ONLY was TRUE in the first element of the family and is absent from the second, which
    // sets it back to false, just as MIPS_BASE went from 10 to 0.
    EXPECT_FALSE (m->channelOnly[0]);
    // Unlike the scalars, the lists grow from element to element: 2, 4 and 8 come from the first
    // DSP_FREQUENCY and 16 from the second. FRQ_33 and DELAY_9 are outside the recognised numbers
    // and add nothing.
    EXPECT_EQ (m->frequencyCounts, juce::Array<juce::int32> ({ 2, 4, 8, 16 }));
    EXPECT_EQ (m->frequencyCountTexts, juce::StringArray ({ "2", "4", "8", "16" }));
    EXPECT_EQ (m->delayCounts, juce::Array<juce::int32> ({ 1 }));

    // With a supported list present, a processor has to be named in it: D is in neither list and
    // still fails. The empty name fails as well.
    EXPECT_TRUE (m->XisModuleSupportByProcessor ("A"));
    EXPECT_FALSE (m->XisModuleSupportByProcessor ("C"));
    EXPECT_FALSE (m->XisModuleSupportByProcessor ("D"));
    EXPECT_FALSE (m->XisModuleSupportByProcessor (""));
    EXPECT_TRUE (m->XisModuleSupportSamplingRate (0));
    EXPECT_FALSE (m->XisModuleSupportSamplingRate (2));

    auto excluded = load<XDSPModuleDefinition> ("<DEFINITION ID=\"1\" EXCLUDED_PROCESSOR=\"(C)(CORE-X1)\"/>");
    // Names are compared together with their brackets. "(CORE)" does not occur in "(C)(CORE-X1)",
    // whereas a search for the bare CORE would find it and wrongly exclude that processor.
    EXPECT_FALSE (excluded->XisModuleSupportByProcessor ("CORE-X1"));
    EXPECT_TRUE (excluded->XisModuleSupportByProcessor ("CORE"));
    auto open = load<XDSPModuleDefinition> ("<DEFINITION ID=\"1\"/>");
    // No supported list and no excluded list means no restriction, for processors and for sampling
    // rates.
    EXPECT_TRUE (open->XisModuleSupportByProcessor ("anything"));
    EXPECT_TRUE (open->XisModuleSupportSamplingRate (2));
    EXPECT_EQ (open->mipsBase[2], 0);
}

TEST_F (XDefinitionParsingTest, ParameterIDsOutsideTheStoredRangeAreRefusedNotFolded)
{
    auto m = load<XDSPModuleDefinition> (
        "<DEFINITION ID=\"1\">"
        "<DSP_PARAMETER ID=\"3\" NAME=\"first\"/><DSP_PARAMETER ID=\"3\" NAME=\"second\"/>"
        "<DSP_PARAMETER ID=\"200\" NAME=\"high\"/><DSP_PARAMETER ID=\"300\" NAME=\"folds to 44\"/>"
        "<DSP_PARAMETER ID=\"44\" NAME=\"forty-four\"/><DSP_PARAMETER ID=\"127\" NAME=\"top\"/><DSP_PARAMETER ID=\"-1\" NAME=\"negative\"/>"
        "<CTL_PARAMETER NAME=\"zero\"/>"
        "</DEFINITION>");

    // The order list stores IDs as int8, so they have to lie between 0 and 127. Narrowed without a
    // check, 300 would become 44 and take the place of the real parameter 44. The list follows the
    // order in the document, and the second parameter 3 is not entered.
    EXPECT_EQ (m->parameterOrder, juce::Array<juce::int8> ({ 3, 44, 127, 0 }));
    EXPECT_EQ (m->XgetParameterDefinition (3)->name, "first");
    EXPECT_EQ (m->XgetParameterDefinition (44)->name, "forty-four");
    // A CTL_PARAMETER without an ID takes key 0. The cast checks that the tag decided which class
    // was created, as both kinds of parameter share one lookup.
    EXPECT_NE (dynamic_cast<XCTLParameterDefinition*> (m->XgetParameterDefinition (0)), nullptr);
    EXPECT_EQ (countLog ("XDSPModuleDefinition->XloadXML: Duplicate parameter ID :3"), 1);
    EXPECT_EQ (countLog ("XDSPModuleDefinition->XloadXML: Parameter ID out of range :200. Parameter Skipped!"), 1);
    EXPECT_EQ (countLog ("XDSPModuleDefinition->XloadXML: Parameter ID out of range :300. Parameter Skipped!"), 1);
    EXPECT_EQ (countLog ("XDSPModuleDefinition->XloadXML: Parameter ID out of range :-1. Parameter Skipped!"), 1);

    // The same rule for AW parameters, which are also found by name (the first of a name).
    auto aw = load<XAWDSPModuleDefinition> ("<DEFINITION ID=\"2057\" CLASS_ID=\"0xBEEF0809\"><AW_DSP_PARAMETER ID=\"1\" NAME=\"gain\"/>"
                                            "<aw_dsp_parameter ID=\"2\" NAME=\"gain\"/><AW_DSP_PARAMETER ID=\"400\" NAME=\"far\"/></DEFINITION>");
    EXPECT_EQ (aw->classID, 0xBEEF0809u);
    EXPECT_EQ (aw->XgetParameterDefinition ("gain")->ID, 1u);
    // A refused parameter must not be reachable by name either, so the range check has to come
    // before the name is entered.
    EXPECT_EQ (aw->XgetParameterDefinition ("far"), nullptr);
    EXPECT_EQ (countLog ("XAWDSPModuleDefinition->XloadXML: Parameter ID out of range :400"), 1);
}

//==============================================================================
TEST_F (XDefinitionParsingTest, AWControlListsPlainAndOdd)
{
    auto super = [this] (const juce::String& name, const juce::String& content)
    {
        // The definition derives the file from its NAME and reads it during the load, so the
        // control list has to be written before load is called.
        const auto file = folder.child ("AWSchematicStore").getChildFile (name + ".controlList");
        file.getParentDirectory().createDirectory();
        file.replaceWithText (content);
        return load<XAWSuperModuleDefinition> ("<DEFINITION ID=\"70000001\" NAME=\"" + name + "\"/>");
    };

    const juce::String plain = "[{\"mod_name\":\"Tone1\",\"classID\":\"0x809\",\"ID\":\"12\",\"ctrlList\":["
                               "{\"ctrl_name\":\"freq\",\"handle\":\"0x10\",\"mask\":16,\"size\":\"4\"},"
                               "{\"ctrl_name\":\"amp\",\"handle\":\"1\",\"mask\":\"0\"},"
                               "{\"ctrl_name\":\"freq\",\"handle\":\"2\",\"mask\":\"0\",\"size\":\"1\"}]},"
                               "{\"mod_name\":\"Scale\",\"classID\":2057},"
                               "{\"mod_name\":\"Tone1\",\"classID\":\"1\",\"ctrlList\":[{\"ctrl_name\":\"x\",\"handle\":\"1\",\"mask\":\"1\",\"size\":\"1\"}]},"
                               "{\"classID\":\"1\"},"
                               "{\"mod_name\":\"Odd\",\"classID\":\"1\",\"ctrlList\":\"not a list\"}]";

    // "Quoted" wraps the same list in one JSON string, with the inner quotes escaped, so it has to
    // be decoded twice. Both forms must give the same result.
    for (const auto& [name, content] : { std::pair<juce::String, juce::String> { "Plain", plain },
                                         { "Quoted", "\"" + plain.replace ("\"", "\\\"") + "\"" } })
    {
        SCOPED_TRACE (name);
        auto s = super (name, content);
        // Five entries leave three: the second Tone1 is a duplicate, and the entry without a
        // mod_name is skipped.
        ASSERT_EQ (s->subModules.size(), 3);
        auto* tone = s->subModules[0];
        EXPECT_EQ (tone->name, "Tone1");
        EXPECT_EQ (tone->classID, 2057u);
        EXPECT_EQ (tone->IDNumber, 12);
        // One of three controls is left: amp has no size and is skipped, and the second freq
        // repeats a name already taken.
        ASSERT_EQ (tone->controls.size(), 1);
        EXPECT_EQ (tone->controls[0]->handle, 0x10u);
        // Masks, handles and class IDs are read as hexadecimal even when the JSON holds a plain
        // number: 16 becomes 0x16, and the classID 2057 further down becomes 0x2057 = 8279. The ID
        // is read as decimal, so "12" stays 12.
        EXPECT_EQ (tone->controls[0]->mask, 0x16u);
        EXPECT_EQ (tone->controls[0]->size, 4u);
        EXPECT_EQ (s->subModules[1]->classID, 8279u);
        EXPECT_EQ (s->subModules[2]->name, "Odd");
        // A ctrlList that is no list costs the sub-module its controls but not its place among the
        // sub-modules.
        EXPECT_EQ (s->subModules[2]->controls.size(), 0);
        EXPECT_EQ (s->subModuleIndex.size(), 3);
    }

    // The loop loads the list twice, plain and quoted, so a duplicate is logged once for each.
    EXPECT_EQ (countLog ("XAWSuperModuleDefinition::XaddSubModule: Duplicate sub module name : Tone1"), 2);
    EXPECT_EQ (countLog ("XAWSubModuleDefinition::XaddControl: Duplicate control name : freq"), 2);

    // A top-level object is no list: no sub-modules and no message.
    EXPECT_EQ (super ("Object", "{\"mod_name\":\"A\",\"classID\":\"1\"}")->subModules.size(), 0);

    // As an editor writes the list: a byte that is no UTF-8 is the Latin-1 character of that
    // byte, UTF-8 reads as UTF-8 (a name that finds its parameter), and a byte-order mark at
    // the start is left out.
    struct Written { const char* name; std::string bytes; const char* moduleName; };
    // A hex escape in a C++ string runs on while hex digits follow. The bytes here end because a
    // backslash, an "h" or a bracket comes next; a letter from a to f in that place would be taken
    // into the escape.
    const Written written[] = {
        { "Latin", "[{\"mod_name\":\"Caf\xe9\",\"classID\":\"1\"}]", "Caf\xc3\xa9" },
        { "Utf8", "[{\"mod_name\":\"H\xc3\xb6hen\",\"classID\":\"1\"}]", "H\xc3\xb6hen" },
        { "Marked", "\xef\xbb\xbf[{\"mod_name\":\"Tone2\",\"classID\":\"1\"},{\"mod_name\":\"Tone3\",\"classID\":\"2\"}]", "Tone2" },
    };

    for (const auto& w : written)
    {
        SCOPED_TRACE (w.name);
        const auto file = folder.child ("AWSchematicStore").getChildFile (juce::String (w.name) + ".controlList");
        // Written as raw bytes, since writing through a juce::String would encode the text anew
        // and lose the lone Latin-1 byte. The folder already exists from the earlier calls of
        // super.
        file.replaceWithData (w.bytes.data(), w.bytes.size());
        auto s = load<XAWSuperModuleDefinition> ("<DEFINITION ID=\"70000001\" NAME=\"" + juce::String (w.name) + "\"/>");
        ASSERT_GE (s->subModules.size(), 1);
        EXPECT_EQ (s->subModules[0]->name, juce::String (juce::CharPointer_UTF8 (w.moduleName)));
    }

    // Missing file, broken JSON and a name that would lead outside the folder: logged, kept
    // without sub-modules.
    EXPECT_EQ (load<XAWSuperModuleDefinition> ("<DEFINITION ID=\"1\" NAME=\"Missing\"/>")->subModules.size(), 0);
    EXPECT_EQ (countLog ("XAWSuperModuleDefinition::XloadSuperModuleControlList: File Not Found : "), 1);
    EXPECT_EQ (super ("Broken", "[{\"mod_name\":")->subModules.size(), 0);
    EXPECT_EQ (countLog ("XAWSuperModuleDefinition::XloadSuperModuleControlList: Error loading in control list : "), 1);

    // A valid list is put exactly where "../Escape" leads. The empty result is then due to the
    // refused name and not to an absent file.
    folder.child ("Escape.controlList").replaceWithText ("[{\"mod_name\":\"Out\",\"classID\":\"1\"}]");
    EXPECT_EQ (load<XAWSuperModuleDefinition> ("<DEFINITION ID=\"1\" NAME=\"../Escape\"/>")->subModules.size(), 0);
    EXPECT_EQ (countLog ("XAWSuperModuleDefinition::XloadSuperModuleControlList: Control list name leaves its folder : ../Escape"), 1);
    // The missing, broken and refused lists each add this general message to their own. The
    // top-level object did not count as an error and adds none.
    EXPECT_EQ (countLog ("XAWSuperModuleDefinition->XloadXML: Error loading super module control list."), 3);
}

//==============================================================================
TEST_F (XDefinitionParsingTest, CardsAndTheirPointChoices)
{
    struct Case { const char* attributes; int minimum; juce::Array<int> choices; };
    // Without MIN_NUM_OF_POINTS the minimum equals NUM_OF_POINTS and there is nothing to choose. A
    // range of 1 to 4 offers four choices, while a minimum of 0 or one above the maximum is stored
    // as given but offers none.
    const Case cases[] = { { "NUM_OF_POINTS=\"8\"", 8, {} }, { "MIN_NUM_OF_POINTS=\"1\" NUM_OF_POINTS=\"4\"", 1, { 1, 2, 3, 4 } },
                           { "MIN_NUM_OF_POINTS=\"0\" NUM_OF_POINTS=\"4\"", 0, {} }, { "MIN_NUM_OF_POINTS=\"5\" NUM_OF_POINTS=\"4\"", 5, {} } };

    for (auto& c : cases)
    {
        auto card = load<RUZBoardDefinition> ("<DEFINITION ID=\"600100\" " + juce::String (c.attributes) + "/>");
        EXPECT_EQ (card->MIN_NUM_OF_POINTS, c.minimum) << c.attributes;
        EXPECT_EQ (card->pointCountValues, juce::Array<juce::int32> (c.choices)) << c.attributes;
        EXPECT_EQ (card->pointCountTexts.size(), c.choices.size());
    }

    auto card = load<RUZBoardDefinition> ("<DEFINITION ID=\"600100\" AFFELIATES=\"600101  600102\" SKU=\"S-1\"/>");
    EXPECT_EQ (card->AFFELIATES, juce::Array<juce::int32> ({ 600101, 0, 600102 }));
    // Absent attributes leave defaults other than 0: 4 for SUPPORT_RATE and 9999999 for
    // CARD_MODULE_ID. The rate default matters for choice lists, where a card that names no rate
    // is offered at rates 0, 1 and 2.
    EXPECT_EQ (card->SUPPORT_RATE, 4);
    EXPECT_EQ (card->CARD_MODULE_ID, 9999999);
    EXPECT_EQ (card->SKU, "S-1");
}

TEST_F (XDefinitionParsingTest, CardChoiceListsAndItemIDs)
{
    // Card A names no rate, B and D48 name rate 0, and C and D96 name rate 1, so a list shows by
    // its members which rate it was built for.
    replaceResource ("cards", libraryText (
        "<DEFINITION ID=\"600100\" NAME=\"A\" DESC=\"Card A\"></DEFINITION>"
        "<DEFINITION ID=\"600101\" NAME=\"B\" DESC=\"Card B\" SUPPORT_RATE=\"0\"></DEFINITION>"
        "<DEFINITION ID=\"600102\" NAME=\"C\" DESC=\"Card C\" SUPPORT_RATE=\"1\"></DEFINITION>"
        "<DEFINITION ID=\"600103\" NAME=\"D48\" DESC=\"Dante 48\" SUPPORT_RATE=\"0\"></DEFINITION>"
        "<DEFINITION ID=\"600104\" NAME=\"D96\" DESC=\"Dante 96\" SUPPORT_RATE=\"1\"></DEFINITION>"));
    ASSERT_TRUE (manager().ioBoardLibrary.XloadLibraryXML ("cards"));
    // NOT_A_CARD exists, but in the module library. A slot must not offer it, so finding the name
    // somewhere is not enough.
    replaceResource ("modules", libraryText ("<DEFINITION ID=\"5\" NAME=\"NOT_A_CARD\"></DEFINITION>"));
    ASSERT_TRUE (manager().dspLibrary.XloadLibraryXML ("modules"));

    auto device = load<XVarnelDeviceDefinition> (
        "<DEFINITION ID=\"702100\" IOCARD_CONFIGURABLE=\"TRUE\" IOCARD_MAX=\"4\" SLOT_TYPE=\"A  B NOT_A_CARD C\" SLOT_TYPE_2=\"MISSING A\" "
        "IOCARD_3=\"C\" IOCARD_4=\"NONE\" DANTE_OPTION_AVAILABLE=\"TRUE\" DANTE_TYPE=\"D48 D96\" DANTE_DEFAULT_TYPE=\"X D48 D96\" "
        "IOCARD_HARDCODE=\"600100  600101\" BOOT_ID=\"3a1F\" CTL_PCOL=\"2000000\" SERIES_MODEL=\"M1 &quot;M 2&quot;\"/>");

    using SA = juce::StringArray;
    // The indexes are slot, then rate. Item ID 1 is the "None" entry, and a card gets its position
    // in SLOT_TYPE plus 2. "A  B NOT_A_CARD C" puts A at 0, an empty piece at 1, B at 2 and C at
    // 4, giving IDs 2, 4 and 6. The pieces left out still use up a number, so a card keeps its ID
    // at every rate.
    EXPECT_EQ (device->slotChoiceNames[0][0], SA ({ "", "A", "B" }));
    EXPECT_EQ (device->slotChoiceItemIDs[0][0], juce::Array<int> ({ 1, 2, 4 }));
    EXPECT_EQ (device->slotChoiceDescriptions[0][0], SA ({ "None", "Card A", "Card B" }));
    EXPECT_EQ (device->slotChoiceNames[0][1], SA ({ "", "A", "C" }));
    EXPECT_EQ (device->slotChoiceItemIDs[0][1], juce::Array<int> ({ 1, 2, 6 }));
    EXPECT_EQ (device->slotChoiceNames[0][2], SA ({ "", "A" }));
    // Slot 2 also takes SLOT_TYPE_2, with positions running on after the first list: MISSING would
    // be 7 and the second A is 8. The same card can therefore appear twice, told apart by its item
    // ID.
    EXPECT_EQ (device->slotChoiceNames[2][0], SA ({ "", "A", "B", "A" }));
    EXPECT_EQ (device->slotChoiceItemIDs[2][0], juce::Array<int> ({ 1, 2, 4, 8 }));

    // IOCARD_3 and IOCARD_4 fix slots 3 and 4. A fixed slot has one entry with ID 1 at every rate,
    // so C is offered even at rates it does not support, and NONE leaves just the "None" entry.
    for (int rate = 0; rate < 3; ++rate)
    {
        EXPECT_EQ (device->slotChoiceNames[3][rate], SA ({ "C" }));
        EXPECT_EQ (device->slotChoiceItemIDs[3][rate], juce::Array<int> ({ 1 }));
        EXPECT_EQ (device->slotChoiceDescriptions[4][rate], SA ({ "None" }));
    }

    // Numbered like the slots: D48 is ID 2 and D96 is ID 3, even at rate 1, where D48 is left out.
    // No card supports rate 2, so the empty choice stands alone.
    EXPECT_EQ (device->danteChoiceNames[0], SA ({ "", "D48" }));
    EXPECT_EQ (device->danteChoiceItemIDs[1], juce::Array<int> ({ 1, 3 }));
    EXPECT_EQ (device->danteChoiceNames[2], SA ({ "" }));
    // The default for a rate is the card in DANTE_DEFAULT_TYPE that supports it. The unknown X is
    // passed over, and a rate without a match gets an empty name.
    EXPECT_EQ (device->defaultDanteCards[0], "D48");
    EXPECT_EQ (device->defaultDanteCards[1], "D96");
    EXPECT_EQ (device->defaultDanteCards[2], "");
    EXPECT_TRUE (device->hardcodedCards);
    EXPECT_EQ (device->hardcodedCardList, juce::Array<int> ({ 600100, 0, 600101 }));
    // BOOT_ID is read as hexadecimal with or without a 0x prefix and in either case.
    EXPECT_EQ (device->BOOT_ID, 0x3a1f);
    // A blank inside quotes does not split the text, and the quotes stay part of the entry.
    EXPECT_EQ (device->SERIES_MODEL, SA ({ "M1", "\"M 2\"" }));
    EXPECT_EQ (device->PROCESSOR, "NO_PROCESSOR");

    auto noDante = load<XVarnelDeviceDefinition> ("<DEFINITION ID=\"702101\" DANTE_TYPE=\"D48\"/>");
    // DANTE_TYPE alone does nothing: without DANTE_OPTION_AVAILABLE the list is empty and lacks
    // even the "None" entry.
    EXPECT_TRUE (noDante->danteChoiceNames[0].isEmpty());
    EXPECT_EQ (noDante->CTL_PCOL, 9999999);
    EXPECT_EQ (countLog ("cannot locate Device Processor for device. Processor=NO_PROCESSOR"), 2);
    // The message gives the boot ID in decimal: 0x3a1f is 14879.
    EXPECT_EQ (countLog ("XVarnelDeviceDefinition->XloadXML: cannot locate BootID for device= 702100 ID=14879"), 1);

    // The writer writes the device part only; a written definition reads back without slots.
    juce::MemoryOutputStream stream;
    EXPECT_TRUE (device->XupdateXML (&stream));
    // The boot ID goes out with a 0x prefix and four hex digits, a form the loader reads back to
    // the same number, as the reload below checks.
    EXPECT_TRUE (stream.toString().endsWith (" BOOT_ID=\"0x3a1f\" CTL_DRIVER_TYPE=\"0\" CTL_PCOL=\"2000000\""));
    EXPECT_FALSE (stream.toString().contains ("SLOT"));
    auto back = load<XVarnelDeviceDefinition> ("<DEFINITION" + stream.toString() + "/>");
    EXPECT_EQ (back->BOOT_ID, 0x3a1f);
    EXPECT_FALSE (back->IOCARD_CONFIGURABLE);
    juce::MemoryOutputStream empty;
    XVarnelDeviceDefinition fresh;
    EXPECT_TRUE (fresh.XupdateXML (&empty));
    EXPECT_TRUE (empty.toString().contains (" BOOT_ID=\"0x0000\""));

    // Cloning copies the card fields, the lists included.
    XVarnelDeviceDefinition copy;
    device->XcloneObject (&copy);
    EXPECT_EQ (copy.slotChoiceItemIDs[2][0], device->slotChoiceItemIDs[2][0]);
    EXPECT_EQ (copy.CTL_PCOL, 2000000);
    // Source and target are the same object here. A clone that emptied the target's lists before
    // copying would lose them, so the three entries must still be there afterwards.
    device->XcloneObject (device.get());
    EXPECT_EQ (device->slotChoiceNames[0][0].size(), 3);
}

TEST_F (XDefinitionParsingTest, DeviceModelsProcessorsAndPelorandDevices)
{
    auto processor = load<XDeviceProcessorDefinition> ("<DEFINITION ID=\"610900\" NAME=\"P\" MAX_MEM=\"100  200\" SAMPLE_RATES=\"0 1 2\" "
                                                       "HW_MOD_DEF=\"65531\" BRIMCASTEL_DSPC=\"true\"/>");
    // The default of one core applies when the attribute is absent; an explicit 0, as tested
    // below, stays 0.
    EXPECT_EQ (processor->numberOfCores, 1);
    EXPECT_EQ (processor->memorySizes[0], 100);
    EXPECT_EQ (processor->memorySizes[1], 0);
    EXPECT_EQ (processor->memorySizes[2], 200);
    EXPECT_EQ (processor->samplingRates, juce::Array<juce::int32> ({ 0, 1, 2 }));
    EXPECT_EQ (processor->hardwareModuleDefinition, 65531);
    EXPECT_FALSE (processor->brimcastelDSPC);
    EXPECT_EQ (load<XDeviceProcessorDefinition> ("<DEFINITION ID=\"1\" NUM_OF_DSP_CORE=\"0\"/>")->numberOfCores, 0);
    EXPECT_TRUE (load<XDeviceProcessorDefinition> ("<DEFINITION ID=\"1\"/>")->samplingRates.isEmpty());
    auto nine = load<XDeviceProcessorDefinition> ("<DEFINITION ID=\"1\" MAX_MEM=\"1 2 3 4 5 6 7 8 9\"/>");
    // There are seven memory slots, so the seventh number is kept and the 8 and 9 are ignored.
    EXPECT_EQ (nine->memorySizes[6], 7);

    auto model = load<XDeviceModelDefinition> ("<DEFINITION ID=\"240900\" NAME=\"ALPHA-\" BOOT_ID=\"0x3A10\" CPU_FW=\"5_4_1\" T_1=\"A\" T_3=\"C\" "
                                               "T_1=\"X\" T_17=\"Q\" IO_BOARD_T_0=\"600117\" IO_BOARD_T_23=\"5\" PROXY_ID=\"300002\"/>");
    EXPECT_EQ (model->bootID, 0x3a10);
    // The first T_1 wins over the repeated one, and T_17 is beyond the recognised numbers. Names
    // are packed without gaps, so T_3 lands at index 1 and an index does not tell the original
    // number.
    EXPECT_EQ (model->modelTypeNames, juce::StringArray ({ "A", "C" }));
    EXPECT_EQ (model->ioBoardIDs[0], 600117);
    // Board numbers are indexes counted from 0, so IO_BOARD_T_23 must not end up in slot 22.
    // Unlike the type names, boards keep their positions.
    EXPECT_EQ (model->ioBoardIDs[22], 0);
    EXPECT_EQ (model->proxyObjectID, 300002);
    EXPECT_EQ (model->cpuFirmwareVersion, "5_4_1");

    auto pelorand = load<XPelorandDeviceDefinition> (
        "<DEFINITION ID=\"200900\" NAME=\"ALPHA_DSP\" BOOT_ID=\"0x3A10\" COMPILE_TYPE=\"PELORAND_DSP\" MAX_DM=\"43520\" MAX_PM=\"28000\" "
        "MAX_EM=\"8388608\" FWTYPE=\"Android_zip\" NUM_IN=\"65540\" DANTE=\"True\"/>");
    EXPECT_EQ (pelorand->processorName, "NO_PROCESSOR");
    EXPECT_EQ (pelorand->compileType, 1);
    // The three limits share the array used for processors but go to fixed places: MAX_DM to 0,
    // MAX_PM to 2 and MAX_EM to 6. The slots between them stay 0.
    EXPECT_EQ (pelorand->memorySizes[0], 43520);
    EXPECT_EQ (pelorand->memorySizes[2], 28000);
    EXPECT_EQ (pelorand->memorySizes[6], 8388608);
    EXPECT_EQ (pelorand->memorySizes[1], 0);
    EXPECT_EQ (pelorand->FWTYPE, 3);
    // The value is kept in 16 bits: 65540 - 65536 = 4.
    EXPECT_EQ (pelorand->NUM_IN, 4);
    EXPECT_FALSE (pelorand->DANTE);
    EXPECT_EQ (pelorand->controlProtocol, 9999999);
    // With no rates given, a Pelorand device gets the single rate 0, whereas a processor
    // definition gets an empty list.
    EXPECT_EQ (pelorand->samplingRates, juce::Array<juce::int32> ({ 0 }));
    EXPECT_EQ (pelorand->deviceModel, nullptr);
    // No model with boot ID 0x3A10 = 14864 can be found, so deviceModel stays null and the message
    // is logged. The device is loaded all the same.
    EXPECT_EQ (countLog ("XPelorandDeviceDefinition->XloadXML: cannot locate BootID for device= 200900 ID=14864"), 1);

    struct Case { const char* text; int code; };
    // The text has to match exactly. Lower case and empty text both give 0, which is also the code
    // for an unknown type.
    for (auto& c : { Case { "pelorand_dsp", 0 }, Case { "VARNEL_DSP", 7 }, Case { "", 0 } })
        EXPECT_EQ (XPelorandDeviceDefinition::XcompileTypeOf (c.text), c.code) << c.text;

    // An empty PROCESSOR is kept as given; NO_PROCESSOR stands in just when the attribute is
    // absent.
    EXPECT_EQ (load<XPelorandDeviceDefinition> ("<DEFINITION ID=\"1\" PROCESSOR=\"\"/>")->processorName, "");
    EXPECT_EQ (XDeviceUnitFields::XfirmwareTypeOf ("varnel_xfw"), 0);
}
