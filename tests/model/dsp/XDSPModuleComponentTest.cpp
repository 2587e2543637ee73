/*
 * Exercises DSP modules outside the compile run: their band counts and property rows, buffer
 * requests, saving and loading, cloning, named third-party offers and the copying of current
 * values. The fixture registers definitions with differing band lists and parameters, and each
 * test adds its modules to the shared schematic. Offers depend on two things the caller owns, a
 * name register and a running total, which carry over from call to call. Events are read back from
 * a listener that stores them as plain lists.
 */
#include "model/dsp/DSPFixtures.h"

#include "ids/XUniqueName.h"
#include "model/dsp/QueltoDSP.h"
#include "services/XPropertyDataList.h"

using namespace DSPFixtures;

namespace
{
    /** Records what a module tells its listeners. */
    struct ModuleRecordingListener : XModuleComponentListener
    {
        // A starred key marks a notice for all values, a bare key one for a single value.
        void XcurrentValueUpdatedHandler (juce::uint32 key, bool all) override { values.add (juce::String (key) + (all ? "*" : "")); }
        void XnumOfFrequencyBandUpdatedHandler (juce::uint32 count) override      { bands.add ((int) count); }
        void XmoduleResourceUpdateRequestHandler (XBaseObject* module) override    { resources.add (module); }

        juce::StringArray values;
        juce::Array<int> bands;
        juce::Array<XBaseObject*> resources;
    };
}

class XDSPModuleComponentTest : public SchematicTest
{
protected:
    void SetUp() override
    {
        SchematicTest::SetUp();
        const juce::String io = "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/>";
        // The first allowed count is the one a new module starts with, so these give 1 and the GEQ
        // below gives 10.
        const juce::String bands = "<DSP_FREQUENCY FRQ_1=\"TRUE\" FRQ_7=\"TRUE\" FRQ_12=\"TRUE\"/>";
        addDSPDefinition ("<DEFINITION ID=\"12\" NAME=\"GEQ\" IS_MULTI_FREQUENCY=\"TRUE\">" + io + "<DSP_FREQUENCY FRQ_10=\"TRUE\" FRQ_15=\"TRUE\" FRQ_31=\"TRUE\"/>"
                          "<DSP_PARAMETER ID=\"0\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL_AUX\"/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"65\" NAME=\"FIR\" IS_MULTI_FREQUENCY=\"TRUE\">" + io + bands + "</DEFINITION>");
        // Parameter 6 holds the coefficients as one block for the whole module; the taps row is
        // worked out from its size.
        addDSPDefinition ("<DEFINITION ID=\"66\" NAME=\"CUSTFIR\" IS_MULTI_FREQUENCY=\"TRUE\">" + io + bands
                          + "<DSP_PARAMETER ID=\"6\" NAME=\"Coefficients\" VT=\"4\" DEFAULT=\"\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"125\" NAME=\"ROOM\" IS_MULTI_FREQUENCY=\"TRUE\">" + io + bands + "</DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"151\" NAME=\"AECADI\">" + io + "</DEFINITION>");
    }

    XDSPCompilableComponent* add (QueltoObjectID id, int inputs = 1, int outputs = 1, const juce::String& moduleName = {})
    {
        return addModule<XDSPCompilableComponent> (id, inputs, outputs, moduleName);
    }

    // Renders the chosen property rows as text, such as "12=10+": row ID, value and a plus if the
    // row comes with options. Absent rows leave no trace, so a string comparison also proves that
    // no other row of the set is there.
    static juce::String rowsOf (XBaseObject& object, bool editing, bool layout)
    {
        XPropertyDataList list;
        object.XloadPropertyAttributes (list, editing, layout);
        juce::StringArray rows;

        // The rows of the module kinds (the sizable component's rows are its own business).
        for (int id : { 10, 11, 12, 60, 61, 62, 63, 64, 65, 66, 67, 68, 168, 180, 181, 182, 211 })
            if (list.XgetPropertyData (id).present)
                rows.add (juce::String (id) + "=" + list.XgetPropertyData (id).value.toString()
                          + (list.XgetPropertyData (id).optionsGiven ? "+" : ""));

        return rows.joinIntoString (" ");
    }
};

TEST_F (XDSPModuleComponentTest, BandCountsStartAtTheFirstAllowedAndShowAsTheDefinitionAsks)
{
    struct Case { QueltoObjectID id; int bands; const char* rows; };
    // The definition decides the extra rows: 12 for the GEQ, 180 for both FIR kinds, 181 and 182
    // for the one with coefficients, 168 for ROOM and 211 for AECADI, which has no bands and so
    // counts 0.
    const Case cases[] = {
        { gainID, 0, "10=1+ 11=1+ 60=1 61=0.0 62=0.0 63=0.0 64=0.0 65=0.0 66=0.0 67=0.0 68=0.0" },
        { 12, 10, "10=1+ 11=1+ 12=10+ 60=1 61=0.0 62=0.0 63=0.0 64=0.0 65=0.0 66=0.0 67=0.0 68=0.0" },
        { 65, 1, "10=1+ 11=1+ 60=1 61=0.0 62=0.0 63=0.0 64=0.0 65=0.0 66=0.0 67=0.0 68=0.0 180=1" },
        { 66, 1, "10=1+ 11=1+ 60=1 61=0.0 62=0.0 63=0.0 64=0.0 65=0.0 66=0.0 67=0.0 68=0.0 180=1 181=Load Coefficients 182=0" },
        { 125, 1, "10=1+ 11=1+ 60=1 61=0.0 62=0.0 63=0.0 64=0.0 65=0.0 66=0.0 67=0.0 68=0.0 168=1+" },
        { 151, 0, "10=1+ 11=1+ 60=1 61=0.0 62=0.0 63=0.0 64=0.0 65=0.0 66=0.0 67=0.0 68=0.0 211=Modify Config" },
    };

    for (auto& c : cases)
    {
        auto* module = add (c.id);
        ASSERT_NE (module, nullptr) << c.id;
        EXPECT_EQ (module->XgetBandCount(), c.bands);
        EXPECT_EQ (module->numFrequencyBands, c.bands);
        EXPECT_EQ (rowsOf (*module, false, false), c.rows) << c.id;
    }

    // The taps of loaded coefficients: four bytes each.
    auto* custom = add (66);
    juce::MemoryBlock coefficients (40, true);
    // Channel 255 is the key of a value that belongs to the module as a whole. The 40 bytes make
    // 40 / 4 = 10 taps.
    custom->XgetCurrentValues()->XsetValue (0, 255, 0, 6, juce::var (coefficients));
    EXPECT_TRUE (rowsOf (*custom, true, true).endsWith ("182=10"));
}

TEST_F (XDSPModuleComponentTest, PropertyEditsRebuildAndTellTheirListeners)
{
    auto* geq = add (12, 2, 2);
    auto* fir = add (65, 1, 1);
    ModuleRecordingListener listener;

    for (auto* m : { geq, fir })
    {
        m->XaddResourceListener (&listener);
        m->XaddModuleListener (&listener);
    }

    juce::var value (15);
    ASSERT_TRUE (geq->XupdatePropertyAttributes (12, value));
    EXPECT_EQ (geq->numFrequencyBands, 15);
    EXPECT_EQ (geq->XgetCurrentValues()->XgetValueCount(), 2 * 2);   // CHANNEL_AUX over 2 inputs and 2 outputs
    EXPECT_EQ (listener.resources, juce::Array<XBaseObject*> { geq });
    // The GEQ asks for new figures but sends no band notice; the FIR below does both.
    EXPECT_TRUE (listener.bands.isEmpty());

    value = 7;
    ASSERT_TRUE (fir->XupdatePropertyAttributes (180, value));
    EXPECT_EQ (listener.bands, juce::Array<int> { 7 });
    EXPECT_EQ (listener.resources.size(), 2);

    // A new channel count rebuilds the points and asks for the figures again.
    value = 3;
    ASSERT_TRUE (geq->XupdatePropertyAttributes (10, value));
    EXPECT_EQ (geq->inputPoints.size(), 3);
    EXPECT_EQ (listener.resources.size(), 3);
    // 3 inputs over 2 outputs give 6 values; the 15 bands play no part in the number while there
    // are outputs.
    EXPECT_EQ (geq->XgetCurrentValues()->XgetValueCount(), 3 * 2);

    value = 1;
    // Row 60 is shown but takes no edits.
    EXPECT_FALSE (geq->XupdatePropertyAttributes (60, value));
}

TEST_F (XDSPModuleComponentTest, LogicAndControlPointsShareOneBufferSpaceAndAnExhaustedOneShows)
{
    auto* module = add (gainID);
    // The last argument is the first ID to hand out. With 0xFFF3 the audio side has just one left,
    // so the second request for it already fails.
    XUniqueVarnelAudioIOBufferID audio (4096, 4097, 0xFFF3);
    XUniqueVarnelLogicIOBufferID logic (4096, 4097, 4098);
    XIOBufferAllocatorScope scope (&audio, &logic);
    juce::uint16 a = 0, b = 0;

    // Point types 1 and 6 draw from the logic allocator and type 0 from the audio one; a and b
    // receive the highest ID used on the audio and the logic side.
    const auto first = module->XgetNextIOBuffer (1, a, b);
    const auto second = module->XgetNextIOBuffer (6, a, b);
    EXPECT_NE (first, second);
    EXPECT_EQ (b, juce::jmax (first, second));
    module->XreleaseIOBuffer (1, first);
    EXPECT_EQ (module->XgetNextIOBuffer (6, a, b), first);

    EXPECT_EQ (module->XgetNextIOBuffer (0, a, b), 0xFFF3);
    // 0xFFFF stands for no ID left; it also ends up in a, so the audio maximum shows the
    // exhaustion.
    EXPECT_EQ (module->XgetNextIOBuffer (0, a, b), 0xFFFF);
    EXPECT_EQ (a, 0xFFFF);
    EXPECT_GE (countLog ("Object ID exceed maximum count"), 1);

    EXPECT_EQ (module->XgetEmptyInputIOBuffer (1, a, b), 4096);
    EXPECT_EQ (module->XgetEmptyOutputIOBuffer (0, a, b), 4097);
    // Type 4 has no buffers: the answer is 0 with a log entry, not the 0xFFFF of a used-up space.
    EXPECT_EQ (module->XgetNextIOBuffer (4, a, b), 0);
    EXPECT_EQ (countLog ("XDSPModuleComponent::XgetNextIOBuffer: Invalid point type!"), 1);

    EXPECT_EQ (module->XdetermineVarnelProcessType (QUELTO_VALUE_BINARY), VARNEL_PROCESS_BINARY);
    EXPECT_EQ (module->XdetermineVarnelProcessType (QUELTO_VALUE_STRING), VARNEL_PROCESS_DSP);
}

TEST_F (XDSPModuleComponentTest, ModuleFileRoundTripKeepsEveryAttributeAndRewritesIdentically)
{
    auto* module = add (12, 2, 1, "EQ & \"Main\" <1>");
    module->dspType = 1;
    module->coreNumber = 2;
    module->mipsPercentage = 12.5;
    // Percentages are written with six significant digits, so 1234567.0 becomes 1.23457e+06 and
    // 3.14159265 becomes 3.14159. The digits are lost on the first save, and the file stays the
    // same from then on.
    module->memoryPercentage[0] = 1234567.0;
    module->memoryPercentage[6] = 3.14159265;
    module->valid = false;
    // The band count is set first, as the value list is built for the module's shape at the time
    // of the call.
    module->XsetBandCount (15);
    module->xreGenerateCurrentValueList (false, false, 0);
    module->xcreateEmptyPreset (7);
    module->XgetPreset (7)->XcopyPreset (module->XgetCurrentValues());

    auto* attributes = dynamic_cast<XDSPComponentEditingAttributes*> (module->XcreateEditingAttributes());
    ASSERT_NE (attributes, nullptr);
    EXPECT_EQ (module->XcreateEditingAttributes(), attributes);
    attributes->graphMin = -60.0;
    attributes->graphShowPhase = 1;

    XUniqueName names;
    juce::uint32 total = 0;
    ASSERT_TRUE (module->Xset3rdPartyConfig (XQueltoModuleValue::XmakeParamKey (0, 1, 3, 0), "Hall & \"EQ\" <1>", names, total));

    auto first = writeElement (*module, "first.xml").loadFileAsString();
    EXPECT_TRUE (first.contains (" NUM_FRQ=\"15\" INVALID=\"TRUE\" CORE=\"2\" MIPS=\"12.5\" Memory=\"1.23457e+06 0 0 0 0 0 3.14159 \"")) << first;
    EXPECT_TRUE (first.contains (" GARPH_MIN=\"-60\" GRAPH_SHOW_PHASE=\"1\"")) << first;
    // A bound left at its default is not written. Reading the file without it gives 40.0 again, as
    // checked below.
    EXPECT_FALSE (first.contains ("GRAPH_MAX"));
    EXPECT_TRUE (first.contains ("<DSP_3RDPARTY_LIST DEF_ID=\"230003\" MAX_CONFIG=\"1000\">"));
    EXPECT_TRUE (first.contains (" N=\"Hall &amp; &quot;EQ&quot; &lt;1&gt;\"></DSP_3RD_PARTY>"));

    auto reloaded = writeAndReload<XDSPCompilableComponent> (*module, 12, "first.xml");
    ASSERT_NE (reloaded, nullptr);
    EXPECT_FALSE (reloaded->valid);
    EXPECT_EQ (reloaded->coreNumber, 2);
    EXPECT_EQ (reloaded->numFrequencyBands, 15);
    EXPECT_EQ (reloaded->name, module->name);
    ASSERT_NE (reloaded->thirdPartyList, nullptr);
    EXPECT_EQ (reloaded->thirdPartyList->configs.begin()->second->name, "Hall & \"EQ\" <1>");
    auto* reloadedAttributes = dynamic_cast<XDSPComponentEditingAttributes*> (reloaded->editingAttributes.get());
    ASSERT_NE (reloadedAttributes, nullptr);
    EXPECT_EQ (reloadedAttributes->graphMin, -60.0);
    EXPECT_EQ (reloadedAttributes->graphMax, 40.0);
    EXPECT_EQ (writeElement (*reloaded, "second.xml").loadFileAsString(), first);
}

TEST_F (XDSPModuleComponentTest, GraphBoundsTheUserSetReopenExactly)
{
    auto* module = add (12, 2, 1, "EQ");
    auto* attributes = dynamic_cast<XDSPComponentEditingAttributes*> (module->XcreateEditingAttributes());
    ASSERT_NE (attributes, nullptr);
    // Graph bounds keep all their digits, unlike the percentages: at six digits 12.345678 would
    // reopen as 12.3457.
    attributes->graphMax = 12.345678;
    attributes->graphMin = -0.1234567;

    const auto text = writeElement (*module, "bounds.xml").loadFileAsString();
    EXPECT_TRUE (text.contains (" GRAPH_MAX=\"12.345678\" GARPH_MIN=\"-0.1234567\"")) << text;

    auto reloaded = writeAndReload<XDSPCompilableComponent> (*module, 12, "bounds.xml");
    ASSERT_NE (reloaded, nullptr);
    auto* reloadedAttributes = dynamic_cast<XDSPComponentEditingAttributes*> (reloaded->editingAttributes.get());
    ASSERT_NE (reloadedAttributes, nullptr);
    EXPECT_EQ (reloadedAttributes->graphMax, 12.345678);
    EXPECT_EQ (reloadedAttributes->graphMin, -0.1234567);
}

TEST_F (XDSPModuleComponentTest, AttributesReadAsTheirRulesSay)
{
    struct Case { const char* attributes; bool valid; double memory[7]; };
    // Only the exact text TRUE makes a module invalid. Memory figures fill the seven places from
    // the front: two figures leave the other five as they were, the eighth and ninth of a longer
    // list are dropped, and tabs or line breaks separate as well as spaces.
    const Case cases[] = {
        { "INVALID=\"true\" Memory=\"5 6\"", true, { 5, 6, 9, 9, 9, 9, 9 } },
        { "INVALID=\"TRUE\" Memory=\"1 2 3 4 5 6 7 8 9\"", false, { 1, 2, 3, 4, 5, 6, 7 } },
        { "Memory=\" 1\t2\n3 \"", true, { 1, 2, 3, 9, 9, 9, 9 } },
    };

    for (auto& c : cases)
    {
        auto* module = add (gainID);

        for (auto& m : module->memoryPercentage)
            m = 9;

        auto element = juce::parseXML (juce::String ("<COMPONENT DEF_ID=\"2\" ") + c.attributes + "/>");
        ASSERT_TRUE (module->XloadXMLAttribute (element.get()));
        EXPECT_EQ (module->valid, c.valid) << c.attributes;

        for (int i = 0; i < 7; ++i)
            EXPECT_EQ (module->memoryPercentage[i], c.memory[i]) << c.attributes << " kind " << i;
    }

    // A second list replaces the first; a module written valid carries no INVALID.
    auto* module = add (gainID);
    // The second list leaves out MAX_CONFIG and holds two entries under one key. The limit falls
    // back to 100, not to the 7 of the first list; of the two entries the first one stays, with
    // its empty name, and the second is logged as an error.
    auto element = juce::parseXML ("<COMPONENT DEF_ID=\"2\" NUM_IN=\"1\" NUM_OUT=\"1\">"
                                   "<DSP_3RDPARTY_LIST MAX_CONFIG=\"7\"><DSP_3RD_PARTY MT=\"0\" C=\"0\" A=\"0\" P=\"1\" N=\"A\"/></DSP_3RDPARTY_LIST>"
                                   "<DSP_3RDPARTY_LIST><DSP_3RD_PARTY MT=\"0\" C=\"0\" A=\"0\" P=\"2\"/><DSP_3RD_PARTY MT=\"0\" C=\"0\" A=\"0\" P=\"2\" N=\"x\"/>"
                                   "</DSP_3RDPARTY_LIST></COMPONENT>");
    ASSERT_TRUE (module->XloadXML (element.get()));
    ASSERT_NE (module->thirdPartyList, nullptr);
    EXPECT_EQ (module->thirdPartyList->maxConfig, 100u);
    ASSERT_EQ (module->thirdPartyList->XgetConfigCount(), 1);
    EXPECT_EQ (module->thirdPartyList->configs.begin()->second->name, "");
    EXPECT_EQ (countLog ("XDSP3rdPartyControlList::xaddConfig: Error adding 3rd party config to list"), 1);
    EXPECT_FALSE (writeElement (*module, "valid.xml").loadFileAsString().contains ("INVALID"));
}

TEST_F (XDSPModuleComponentTest, CloneTakesSettingsPercentagesAndTheListButNoFigures)
{
    auto* source = add (gainID);
    auto* target = add (gainID);
    source->coreNumber = 1;
    source->mips = 500;
    source->mipsPercentage = 5.0;
    source->memoryPercentage[3] = 2.0;
    source->valid = false;
    XUniqueName names;
    juce::uint32 total = 0;
    // The target gets an offer of its own first, to show that cloning from a module without a list
    // removes it.
    ASSERT_TRUE (target->Xset3rdPartyConfig (1, "T", names, total));

    source->XobjectClone (target, true);
    EXPECT_EQ (target->coreNumber, 1);
    // The figure in mips stays behind while the percentage is taken over.
    EXPECT_EQ (target->mips, 0u);
    EXPECT_EQ (target->mipsPercentage, 5.0);
    EXPECT_EQ (target->memoryPercentage[3], 2.0);
    EXPECT_FALSE (target->valid);
    EXPECT_EQ (target->thirdPartyList, nullptr);

    ASSERT_TRUE (source->Xset3rdPartyConfig (2, "S", names, total));
    source->XobjectClone (target, true);
    ASSERT_NE (target->thirdPartyList, nullptr);
    EXPECT_EQ (target->thirdPartyList->XfindConfig (2)->name, "S");
    // The clone's entry counts as not yet filled, so a later gathering can write the target's own
    // details into it.
    EXPECT_FALSE (target->thirdPartyList->XfindConfig (2)->filled);
}

TEST_F (XDSPModuleComponentTest, ThirdPartyOffersKeepNamesUniqueAndTheDeviceLimit)
{
    auto* module = add (gainID, 4, 4, "Desk");
    XUniqueName names;
    juce::uint32 total = 0;
    const auto key = [] (int channel, int parameter) { return XQueltoModuleValue::XmakeParamKey (0, (juce::uint8) channel, 0, (juce::uint8) parameter); };

    struct Step { const char* what; juce::int32 key; const char* name; bool offer; bool ok; juce::uint32 total; };
    // The steps build on each other, so their order counts. Names are compared without regard to
    // case. A rename keeps the total and frees the old name: once key (0, 0) has become Master,
    // key (2, 0) can take Gain and the total goes from 2 to 3.
    const Step steps[] = {
        { "first offer", key (0, 0), "Gain", true, true, 1 },
        { "same name elsewhere, other case", key (1, 0), "GAIN", true, false, 1 },
        { "second offer", key (1, 0), "Level", true, true, 2 },
        { "rename onto a used name", key (1, 0), "gain", true, false, 2 },
        { "rename to its own name in another case", key (0, 0), "GAIN", true, true, 2 },
        { "same name again", key (0, 0), "Gain", true, true, 2 },
        { "rename", key (0, 0), "Master", true, true, 2 },
        { "the old name is free again", key (2, 0), "Gain", true, true, 3 },
        { "withdraw what has no offer", key (3, 0), "", false, false, 3 },
        { "withdraw", key (2, 0), "", false, true, 2 },
    };

    for (auto& s : steps)
    {
        const bool ok = s.offer ? module->Xset3rdPartyConfig (s.key, s.name, names, total) : module->Xremove3rdPartyConfig (s.key, names, total);
        EXPECT_EQ (ok, s.ok) << s.what;
        EXPECT_EQ (total, s.total) << s.what;
    }

    EXPECT_TRUE (names.XisNameUsed ("master"));
    EXPECT_FALSE (names.XisNameUsed ("gain"));

    // At the limit a new offer fails while renaming still works.
    juce::uint32 full = 1000;
    // A new offer would take the total past the limit of 1000, whereas a rename adds nothing to
    // it.
    EXPECT_FALSE (module->Xset3rdPartyConfig (key (3, 1), "New", names, full));
    EXPECT_TRUE (module->Xset3rdPartyConfig (key (1, 0), "Renamed", names, full));

    // Withdrawing all releases every name and never takes the total below 0.
    juce::uint32 small = 1;
    // Key -1 withdraws every offer of the module. Master and Renamed are still there while the
    // total says 1, so taking off both would wrap the unsigned number round to a huge one; it
    // stops at 0.
    EXPECT_TRUE (module->Xremove3rdPartyConfig (-1, names, small));
    EXPECT_EQ (small, 0u);
    EXPECT_FALSE (names.XisNameUsed ("renamed"));
    // Unlike the withdrawal of a single key, this succeeds even with nothing left.
    EXPECT_TRUE (module->Xremove3rdPartyConfig (-1, names, small));
}

TEST_F (XDSPModuleComponentTest, GatheredOffersAreFilledOnceAndSortedAcrossModules)
{
    // The later name and the higher aux go in first, so the expected order can only come from
    // sorting.
    auto* second = add (6, 2, 2, "B-Mixer");
    auto* first = add (gainID, 2, 2, "A-Gain");
    XUniqueName names;
    juce::uint32 total = 0;
    second->Xset3rdPartyConfig (XQueltoModuleValue::XmakeParamKey (0, 1, 1, 3), "x1", names, total);
    second->Xset3rdPartyConfig (XQueltoModuleValue::XmakeParamKey (0, 1, 0, 3), "x0", names, total);
    first->Xset3rdPartyConfig (XQueltoModuleValue::XmakeParamKey (0, 1, 0, 0), "g1", names, total);
    first->Xset3rdPartyConfig (XQueltoModuleValue::XmakeParamKey (0, 0, 0, 0), "g0", names, total);

    juce::Array<XDSP3rdPartyConfigData*> list;
    int counter = 0;
    second->XfillModule3rdPartyControlConfigList (list, counter, 7, "Device");
    first->XfillModule3rdPartyControlConfigList (list, counter, 7, "Device");

    juce::StringArray order;

    for (auto* entry : list)
        order.add (entry->name);

    EXPECT_EQ (order.joinIntoString (","), "g0,g1,x0,x1");
    EXPECT_EQ (list[0]->parameterName.value_or ("-"), "Gain");
    EXPECT_EQ (list[0]->maxText, "12.0");
    EXPECT_EQ (list[0]->minText, "-80.0");
    // The gain's offers report aux -1 although their keys hold aux 0; the mixer's report the aux
    // of their keys.
    EXPECT_EQ (list[0]->aux, -1);
    EXPECT_EQ (list[2]->aux, 0);
    EXPECT_EQ (list[3]->aux, 1);

    // A second gathering renumbers but keeps what the first filled in.
    list.clear();
    second->XfillModule3rdPartyControlConfigList (list, counter, 9, "Other");
    EXPECT_EQ (list[0]->deviceID, 7);
    EXPECT_EQ (list[0]->deviceName.value_or (""), "Device");
    // The first four entries took the numbers 1 to 4, so these two have 5 and 6; comparing the sum
    // leaves their order open.
    EXPECT_EQ (list[0]->sequenceNo + list[1]->sequenceNo, 5u + 6u);
}

TEST_F (XDSPModuleComponentTest, CopyBufferPastesOnlyIntoTheSameDefinitionAndShape)
{
    auto* source = add (12, 2, 1);
    auto* same = add (12, 2, 1);
    auto* otherBands = add (12, 2, 1);
    // 31 bands instead of 10 are enough to make the shape differ, even with the same definition.
    otherBands->XsetBandCount (31);
    ModuleRecordingListener listener;
    same->XaddModuleListener (&listener);

    source->XgetCurrentValues()->XsetValue (0, 1, 0, 0, juce::var (-5));
    // The copy buffer is shared between modules: this one fills it, the others apply it.
    ASSERT_TRUE (source->XsetCurrentValueToParamCopyBuffer());

    EXPECT_FALSE (otherBands->XapplyParamCopyBuffer());
    ASSERT_TRUE (same->XapplyParamCopyBuffer());
    juce::var out;
    same->XgetCurrentValues()->XgetValue (0, 1, 0, 0, out);
    EXPECT_EQ ((int) out, -5);
    // One starred notice stands for the whole paste instead of one per value.
    EXPECT_EQ (listener.values, juce::StringArray { "0*" });
}

TEST_F (XDSPModuleComponentTest, EqualiserBandsTakeTheirThirdOctaveLabels)
{
    struct Case { int bands, band; const char* label; };
    // Band numbers start at 0, so the last of 31 is 30. A count without labels of its own, such as
    // 5, uses the 31-band row and starts at 20.
    const Case cases[] = { { 31, 0, "20" }, { 31, 30, "20K" }, { 15, 14, "16K" }, { 15, 0, "25" }, { 10, 9, "16K" }, { 10, 0, "31.5" }, { 5, 0, "20" } };

    for (auto& c : cases)
        EXPECT_EQ (XDSPModuleComponent::XgetGEQBandLabel (c.bands, c.band), c.label) << c.bands << "/" << c.band;

    // The tag already holds the leading space, the equals sign and the opening quote, so a value
    // and the end quote complete it.
    EXPECT_EQ (XDSPComponentEditingAttributes::C_graphMaxTag + "12" + XBaseObject::C_endQuote, " GRAPH_MAX=\"12\"");
}
