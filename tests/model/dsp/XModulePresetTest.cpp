/*
 * Exercises a module preset as a keyed set of values: setting, reading, applying, copying,
 * trimming and cloning, its XML form in both directions, the sort order of values and the global
 * copy buffer. A value's four address bytes form the key that the lookups use, so most tests build
 * the key with XmakeParamKey and then inspect the value found. Presets are mostly created without
 * an owner, so no module is needed until the copy buffer test. Rejected operations are checked
 * through the log as well as through unchanged state.
 */
#include "model/dsp/DSPFixtures.h"

using namespace DSPFixtures;

class XModulePresetTest : public CompilableTest
{
protected:
    static std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        auto element = juce::parseXML (text);
        // EXPECT and not ASSERT, because a fatal check can only be used in a function that returns
        // void. The caller still receives the null pointer.
        EXPECT_NE (element, nullptr) << text;
        return element;
    }

    /** The element text a value writes. */
    static juce::String valueText (XQueltoModuleValue& value)
    {
        juce::MemoryOutputStream out;
        EXPECT_TRUE (value.XupdateModuleValueXML (&out));
        return out.toString();
    }

    /** Writes the preset into a file, has xmllint check it and reads it into a new preset. */
    std::unique_ptr<XModulePreset> roundTrip (XModulePreset& preset, juce::String& written)
    {
        auto file = writeElement (preset, "preset.xml");
        written = file.loadFileAsString();
        EXPECT_TRUE (xmllintAccepts (file)) << written;
        auto element = juce::parseXML (file);
        // Created with ID 0, so any other ID found afterwards came from the file.
        auto loaded = XModulePreset::XcreatePreset (nullptr, 0);
        // The null test comes first, so an unreadable file fails the check and XloadXML is not
        // called on nothing.
        EXPECT_TRUE (element != nullptr && loaded->XloadXML (element.get()));
        return loaded;
    }
};

TEST_F (XModulePresetTest, KeysAreTheFourAddressBytesReadBigEndian)
{
    struct Case { juce::uint8 mt, ch, aux, p; juce::int32 key; const char* hex; };
    // Each row gives the key as a number and as hex: bytes 0, 255, 5, 15 make 00ff050f, which is
    // 16712975. The last row sets the top bit, so its key is negative as a signed 32-bit number.
    const Case cases[] = {
        { 1, 2, 3, 4, 16909060, "01020304" },
        { 0, 255, 5, 15, 16712975, "00ff050f" },
        { 200, 0, 0, 1, (juce::int32) 0xC8000001u, "c8000001" },
    };

    for (auto& c : cases)
    {
        XQueltoModuleValue value;
        value.description = { c.mt, c.ch, c.aux, c.p };
        EXPECT_EQ (value.XgenerateParamKey(), c.key) << c.hex;

        // The apply message prints the key as eight lower-case digits.
        auto source = XModulePreset::XcreatePreset (nullptr, 1);
        // The target stays empty, so the source's single value finds no matching key and the apply
        // message is forced.
        auto target = XModulePreset::XcreatePreset (nullptr, 2);
        ASSERT_TRUE (source->XsetValue (c.mt, c.ch, c.aux, c.p, juce::var (5)));
        EXPECT_TRUE (source->XhasKey (c.key));
        // Clears what earlier steps logged, so the count below belongs to this row alone.
        clearLog();
        source->XapplyPreset (target.get());
        EXPECT_EQ (countLog (juce::String ("XModulePreset::XapplyPreset: Error applying preset value key:") + c.hex), 1);
        // Applying never adds the missing key to the target.
        EXPECT_EQ (target->XgetValueCount(), 0);
    }
}

TEST_F (XModulePresetTest, ValuesAreSetReadCopiedAppliedAndTrimmedByKey)
{
    auto preset = XModulePreset::XcreatePreset (nullptr, 3);
    juce::var out (42);

    EXPECT_FALSE (preset->XgetValue (0, 1, 0, 2, out));
    // A failed read leaves the caller's variable untouched, so the 42 put in beforehand is still
    // there.
    EXPECT_EQ ((int) out, 42);

    ASSERT_TRUE (preset->XsetValue (0, 1, 0, 2, juce::var (7)));
    EXPECT_EQ (preset->XfindValue (XQueltoModuleValue::XmakeParamKey (0, 1, 0, 2))->XgetValueType(), QUELTO_VALUE_INTEGER);
    // Setting an existing key replaces the value and its type: the integer 7 becomes the double
    // 2.5 under the same key.
    ASSERT_TRUE (preset->XsetValue (0, 1, 0, 2, juce::var (2.5)));
    EXPECT_EQ (preset->XfindValue (XQueltoModuleValue::XmakeParamKey (0, 1, 0, 2))->XgetValueType(), QUELTO_VALUE_DOUBLE);
    EXPECT_TRUE (preset->XgetValue (0, 1, 0, 2, out));
    EXPECT_EQ ((double) out, 2.5);

    // Applying touches only the keys the target holds; copying makes an exact copy.
    auto target = XModulePreset::XcreatePreset (nullptr, 4);
    // The target shares one key with the source and has one of its own. The source also gains a
    // key the target lacks, so the three cases of applying are covered at once.
    target->XsetValue (0, 1, 0, 2, juce::var (0));
    target->XsetValue (0, 9, 0, 9, juce::var ("own"));
    preset->XsetValue (0, 3, 0, 3, juce::var (true));
    preset->XapplyPreset (target.get());
    EXPECT_EQ (target->XgetValueCount(), 2);
    target->XgetValue (0, 1, 0, 2, out);
    EXPECT_EQ ((double) out, 2.5);
    target->XgetValue (0, 9, 0, 9, out);
    EXPECT_EQ (out.toString(), "own");

    target->XcopyPreset (preset.get());
    // The count is 2 before and after, so the key checks are what prove the exchange: the target's
    // own key is gone and the source's boolean has arrived.
    EXPECT_EQ (target->XgetValueCount(), 2);
    EXPECT_FALSE (target->XhasKey (XQueltoModuleValue::XmakeParamKey (0, 9, 0, 9)));
    EXPECT_EQ (target->XfindValue (XQueltoModuleValue::XmakeParamKey (0, 3, 0, 3))->XgetValueType(), QUELTO_VALUE_BOOLEAN);

    auto empty = XModulePreset::XcreatePreset (nullptr, 5);
    // Both presets hold the same two keys at this point, so trimming has nothing to remove.
    target->XcleanupPresetValueSet (preset.get());
    EXPECT_EQ (target->XgetValueCount(), 2);
    // Copying from an empty preset empties the target.
    target->XcopyPreset (empty.get());
    EXPECT_EQ (target->XgetValueCount(), 0);

    // Preset IDs: 199 is the last slot; 1000 is set by the owner only.
    preset->XsetPresetID (199);
    EXPECT_EQ (preset->presetID, 199);
    preset->XsetPresetID (200);
    // A refused ID leaves the previous one in place.
    EXPECT_EQ (preset->presetID, 199);
    EXPECT_EQ (countLog ("XModulePreset::XsetPresetID: Error Setting preset ID:200"), 1);
}

TEST_F (XModulePresetTest, ValueElementsAreWrittenByteForByte)
{
    struct Case { juce::var value; const char* text; };
    juce::MemoryBlock block ("\x0a\xff", 2);

    // An integer is written without a VT attribute; boolean, double, text and bytes carry VT 1 to
    // 4. Booleans become 1, markup characters in text are escaped, and bytes turn into lower-case
    // hex without separators.
    const Case cases[] = {
        { juce::var (1000000), "\n<DSP_V MT=\"0\" C=\"255\" A=\"5\" P=\"15\" V=\"1000000\"></DSP_V>" },
        { juce::var (-3), "\n<DSP_V MT=\"0\" C=\"255\" A=\"5\" P=\"15\" V=\"-3\"></DSP_V>" },
        { juce::var (true), "\n<DSP_V MT=\"0\" C=\"255\" A=\"5\" P=\"15\" VT=\"1\" V=\"1\"></DSP_V>" },
        { juce::var (0.25), "\n<DSP_V MT=\"0\" C=\"255\" A=\"5\" P=\"15\" VT=\"2\" V=\"0.25\"></DSP_V>" },
        { juce::var ("a \"b\" & <c>"), "\n<DSP_V MT=\"0\" C=\"255\" A=\"5\" P=\"15\" VT=\"3\" V=\"a &quot;b&quot; &amp; &lt;c&gt;\"></DSP_V>" },
        { juce::var (block), "\n<DSP_V MT=\"0\" C=\"255\" A=\"5\" P=\"15\" VT=\"4\" V=\"0aff\"></DSP_V>" },
    };

    for (auto& c : cases)
    {
        XQueltoModuleValue value;
        value.description = { 0, 255, 5, 15 };
        // Setting the value also settles its type, which then decides whether VT is written.
        value.XsetValue (c.value);
        EXPECT_EQ (valueText (value), juce::String (c.text));
    }
}

TEST_F (XModulePresetTest, PresetFileRoundTripKeepsEveryTypeAndRewritesIdentically)
{
    auto preset = XModulePreset::XcreatePreset (nullptr, 17);
    // The length is given explicitly, so the block holds exactly these three bytes without the
    // literal's closing zero.
    juce::MemoryBlock block ("\x01\x02\xfe", 3);
    preset->XsetValue (0, 0, 0, 1, juce::var (-800));
    preset->XsetValue (0, 1, 0, 2, juce::var (true));
    preset->XsetValue (0, 2, 0, 3, juce::var (-12.5));
    preset->XsetValue (0, 255, 1, 4, juce::var ("x\"&<y"));
    // Module type 200 gives a negative key, so the round trip covers that range together with the
    // bytes type.
    preset->XsetValue (200, 255, 0, 5, juce::var (block));

    juce::String first, second;
    auto loaded = roundTrip (*preset, first);
    ASSERT_NE (loaded, nullptr);
    EXPECT_TRUE (first.startsWith ("\n<PRESET DEF_ID=\"230000\" ID=\"17\">\n<DSP_V")) << first;
    EXPECT_TRUE (first.endsWith ("\n</PRESET>"));
    EXPECT_EQ (loaded->presetID, 17);
    ASSERT_EQ (loaded->XgetValueCount(), 5);

    for (auto& [key, value] : preset->XgetValues())
    {
        auto* other = loaded->XfindValue (key);
        ASSERT_NE (other, nullptr);
        EXPECT_EQ (other->XgetValueType(), value->XgetValueType());
        // Values are compared in their text form, which works alike for numbers, text and byte
        // blocks.
        EXPECT_EQ (XUtility::XconvertVarDataValueToString (other->XgetValue(), other->XgetValueType()),
                   XUtility::XconvertVarDataValueToString (value->XgetValue(), value->XgetValueType()));
    }

    roundTrip (*loaded, second);
    // Equal text also requires that the values are written in the same order after loading.
    EXPECT_EQ (second, first);
}

TEST_F (XModulePresetTest, ReadingTakesExactDSPVChildrenAndKeepsTheFirstOfTwoEqualKeys)
{
    // Begins with ID 9 while the element has no ID attribute; loading resets it to 0 and does not
    // keep the 9.
    auto preset = XModulePreset::XcreatePreset (nullptr, 9);
    // Four children: two with an equal key, one in lower case that is ignored, and one text value
    // without V. Two values remain, on channels 1 and 4.
    auto element = parse ("<PRESET DEF_ID=\"230000\"><DSP_V MT=\"0\" C=\"1\" A=\"0\" P=\"2\" V=\"5\"/>"
                          "<DSP_V MT=\"0\" C=\"1\" A=\"0\" P=\"2\" V=\"6\"/><dsp_v MT=\"0\" C=\"3\" A=\"0\" P=\"2\" V=\"1\"/>"
                          "<DSP_V MT=\"0\" C=\"4\" A=\"0\" P=\"2\" VT=\"3\"/></PRESET>");

    // Loading still succeeds although one child is rejected as a duplicate; that is only logged.
    ASSERT_TRUE (preset->XloadXML (element.get()));
    EXPECT_EQ (preset->presetID, 0);
    EXPECT_EQ (preset->XgetValueCount(), 2);
    juce::var out;
    preset->XgetValue (0, 1, 0, 2, out);
    EXPECT_EQ ((int) out, 5);
    EXPECT_EQ (countLog ("XModulePreset::XaddValue: Error adding DSP value to preset"), 1);

    // A missing V reads as the empty text of the type.
    preset->XgetValue (0, 4, 0, 2, out);
    EXPECT_TRUE (out.isString() && out.toString().isEmpty());
}

TEST_F (XModulePresetTest, CloneCopiesValuesButNotDisplayData)
{
    auto preset = XModulePreset::XcreatePreset (nullptr, 12);
    preset->XsetValue (0, 1, 0, 2, juce::var ("text"));
    // The cast reaches the display fields, which are then filled so that the clone has something
    // to leave behind.
    auto* original = dynamic_cast<XQueltoModuleValue*> (preset->XfindValue (XQueltoModuleValue::XmakeParamKey (0, 1, 0, 2)));
    original->cached = true;
    original->groupName = "Group";
    original->displayText = "1 dB";

    auto copy = XModulePreset::XcreatePreset (nullptr, 0);
    // The copy takes over the preset ID too, going from 0 to 12.
    preset->XobjectClone (copy.get(), true);
    EXPECT_EQ (copy->presetID, 12);
    auto* cloned = dynamic_cast<XQueltoModuleValue*> (copy->XfindValue (XQueltoModuleValue::XmakeParamKey (0, 1, 0, 2)));
    ASSERT_NE (cloned, nullptr);
    EXPECT_EQ (cloned->XgetValue().toString(), "text");
    EXPECT_FALSE (cloned->cached);
    EXPECT_FALSE (cloned->groupName.has_value());
    EXPECT_TRUE (cloned->displayText.isEmpty());

    // An object of another type is refused with a log entry.
    XComponentEditingAttributes notAPreset;
    preset->XobjectClone (&notAPreset, true);
    EXPECT_EQ (countLog ("XModulePreset::XobjectClone: Invalid object type!"), 1);
}

TEST_F (XModulePresetTest, ComparatorOrdersGroupModuleChannelAuxThenParameter)
{
    auto value = [] (const char* group, const char* module, int channel, int aux, juce::uint8 parameter)
    {
        auto v = std::make_unique<XQueltoModuleValue>();
        v->groupName = group;
        v->moduleLabel = module;
        v->channelForSort = channel;
        v->auxForSort = aux;
        v->description.dspParamID = parameter;
        return v;
    };

    struct Case { std::unique_ptr<XQueltoModuleValue> a, b; int order; };
    // Each row lets a later field disagree with the one that should decide: module N sorts after M
    // despite the 9s on the other side, and aux -1 sorts before 0 despite parameter 9. Parameter
    // 200 must sort after 3, so it is compared as unsigned; as a signed byte it would be -56.
    Case cases[] = {
        { value ("A", "M", 0, 0, 0), value ("B", "M", 0, 0, 0), -1 },
        { value ("A", "N", 0, 0, 0), value ("A", "M", 9, 9, 9), 1 },
        { value ("A", "M", 1, 0, 0), value ("A", "M", 2, 0, 0), -1 },
        { value ("A", "M", 1, -1, 9), value ("A", "M", 1, 0, 0), -1 },
        { value ("A", "M", 1, 0, 200), value ("A", "M", 1, 0, 3), 1 },
        { value ("A", "M", 1, 0, 3), value ("A", "M", 1, 0, 3), 0 },
    };

    for (auto& c : cases)
    {
        EXPECT_EQ (XQueltoModuleValueComparator::compareElements (c.a.get(), c.b.get()), c.order);
        // Swapping the arguments must flip the sign, as a sort relies on both directions agreeing.
        EXPECT_EQ (XQueltoModuleValueComparator::compareElements (c.b.get(), c.a.get()), -c.order);
    }

    // Without its group or module text a value is equal to everything.
    auto bare = std::make_unique<XQueltoModuleValue>();
    EXPECT_EQ (XQueltoModuleValueComparator::compareElements (bare.get(), cases[0].a.get()), 0);
    EXPECT_EQ (XQueltoModuleValueComparator::compareElements (nullptr, cases[0].a.get()), 0);
}

TEST_F (XModulePresetTest, CopyBufferTakesCurrentValuesWithTheModuleShapeAndKeepsThemWithout)
{
    auto* gain = add (gainID, 2, 2, "G");
    ASSERT_NE (gain, nullptr);
    gain->XgetCurrentValues()->XsetValue (0, 1, 0, 0, juce::var (-60));

    ASSERT_TRUE (gain->XsetCurrentValueToParamCopyBuffer());
    // The buffer is global and held by reference, so the checks after the second call see the same
    // object.
    auto& buffer = XCompilableComponent::C_globalModuleParamCopyBuffer;
    EXPECT_EQ (buffer.moduleDefinitionName, "Gain");
    EXPECT_EQ (buffer.inputCount, 2);
    // All current values of the module are taken, not just the one set above.
    EXPECT_EQ (buffer.XgetValueCount(), gain->XgetCurrentValues()->XgetValueCount());
    juce::var out;
    EXPECT_TRUE (buffer.XgetValue (0, 1, 0, 0, out));
    EXPECT_EQ ((int) out, -60);

    // A module without current values leaves the buffer as it was.
    auto* sink = add (sinkID);
    // Removing the current values sets up the refusal; the buffer must then still describe the
    // gain module.
    sink->currentValues.reset();
    EXPECT_FALSE (sink->XsetCurrentValueToParamCopyBuffer());
    EXPECT_EQ (buffer.moduleDefinitionName, "Gain");
}
