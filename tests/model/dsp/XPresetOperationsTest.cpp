/*
 * Exercises the preset slots of a module: filling, copying and emptying them, editing and
 * resetting the current values, listing a slot's values for display, and reading parameter ranges.
 * The fixture registers definition 15, whose parameters differ in duplicate policy, preset
 * exclusion and limit flag, and definition 16, which takes no presets at all. Values written
 * straight into the XgetCurrentValues() object reach no listener, while XsetCurrentValue and the
 * reset methods report to the registered ones. The tests use the direct way to prepare state and
 * the reporting way where notifications are checked.
 */
#include "model/dsp/DSPFixtures.h"

#include "model/dsp/QueltoDSP.h"

using namespace DSPFixtures;

namespace
{
    struct ValueListener : XModuleComponentListener
    {
        // Records each call as the key in hex, with a star when the whole set changed, so one
        // string comparison covers both arguments.
        void XcurrentValueUpdatedHandler (juce::uint32 key, bool all) override { calls.add (juce::String::toHexString ((int) key) + (all ? "*" : "")); }
        void XnumOfFrequencyBandUpdatedHandler (juce::uint32) override {}
        void XmoduleResourceUpdateRequestHandler (XBaseObject*) override {}
        juce::StringArray calls;
    };
}

class XPresetOperationsTest : public SchematicTest
{
protected:
    void SetUp() override
    {
        SchematicTest::SetUp();
        const juce::String io = "<IO G_1_T_0_IN=\"1\" G_2_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"/>";
        // Gain has a scaled range, Phantom carries the limit flag, and Meter is of module type 1
        // instead of 0. Trim, Link and Master are left out of presets and differ in duplicate
        // policy; their defaults 5, 6 and 7 are distinct, so a reset that mixes them up shows in
        // the value.
        addDSPDefinition ("<DEFINITION ID=\"15\" NAME=\"Inputs\" IS_USE_AUX=\"TRUE\">" + io
                          + "<DSP_PARAMETER ID=\"0\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"0\" D_MAX=\"120\" D_MIN=\"-800\" PRECISION=\"1\" UNIT=\"dB\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                            "<DSP_PARAMETER ID=\"1\" NAME=\"Phantom\" VT=\"0\" DEFAULT=\"0\" LIMIT=\"TRUE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                            "<DSP_PARAMETER ID=\"2\" NAME=\"Trim\" VT=\"0\" DEFAULT=\"5\" NO_PRESET=\"TRUE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                            "<DSP_PARAMETER ID=\"3\" NAME=\"Link\" VT=\"0\" DEFAULT=\"6\" NO_PRESET=\"TRUE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL_AUX\"/>"
                            "<DSP_PARAMETER ID=\"4\" NAME=\"Master\" VT=\"0\" DEFAULT=\"7\" NO_PRESET=\"TRUE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                            "<DSP_PARAMETER ID=\"5\" NAME=\"Meter\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"1\" DUPLICATE_POLICY=\"CHANNEL\"/></DEFINITION>");
        // Here the whole definition is excluded from presets, not single parameters.
        addDSPDefinition ("<DEFINITION ID=\"16\" NAME=\"Fixed\" NO_PRESET=\"TRUE\">" + io
                          + "<DSP_PARAMETER ID=\"0\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/></DEFINITION>");
    }

    XDSPCompilableComponent* add (QueltoObjectID id, int inputs, int outputs, const juce::String& moduleName = {})
    {
        return addModule<XDSPCompilableComponent> (id, inputs, outputs, moduleName);
    }

    static int valueOf (XModulePreset* preset, int channel, int aux, int parameter, int moduleType = 0)
    {
        // Starts from -999, a value no test expects, so a lookup that writes nothing does not pass
        // for a stored 0.
        juce::var out (-999);
        preset->XgetValue ((juce::uint8) moduleType, (juce::uint8) channel, (juce::uint8) aux, (juce::uint8) parameter, out);
        return (int) out;
    }
};

TEST_F (XPresetOperationsTest, SlotsAreCreatedCopiedAndFilledFromCurrentValues)
{
    auto* m = add (15, 2, 1);
    m->XgetCurrentValues()->XsetValue (0, 1, 0, 0, juce::var (-30));

    m->xcreateEmptyPreset (199);
    // Slot 199 is the last valid one; 200 is refused with a log entry.
    EXPECT_NE (m->XgetPreset (199), nullptr);
    m->xcreateEmptyPreset (200);
    EXPECT_EQ (countLog ("XCompilableComponent::xcreateEmptyPreset: Invalid Preset ID:200"), 1);

    ASSERT_TRUE (m->XsetCurrentValueToPreset (3));
    EXPECT_EQ (valueOf (m->XgetPreset (3), 1, 0, 0), -30);
    EXPECT_FALSE (m->XsetCurrentValueToPreset (250));
    EXPECT_EQ (countLog ("XCompilableComponent::XsetCurrentValueToPreset: Error copying Preset ID:250"), 1);

    struct Case { int source, target; bool ok; bool filled; };
    // The rows lean on the state before the loop: slot 3 was filled above and slot 7 has not been
    // touched. Copying from an unused slot counts as success and clears the target, and so does
    // copying from ID 1000.
    const Case cases[] = {
        { 3, 5, true, true },      // copied
        { 7, 5, true, false },     // never used: the target empties
        { 3, 200, false, false },  // no such target
        { 1000, 3, true, false },  // the current values are no slot
    };

    for (auto& c : cases)
    {
        // The target is filled before each copy, so finding it empty afterwards is the work of the
        // copy. Target 200 is skipped because it cannot be filled.
        if (c.target < 200)
            m->XsetCurrentValueToPreset ((juce::uint16) c.target);

        EXPECT_EQ (m->XcopyPreset ((juce::uint16) c.source, (juce::uint16) c.target), c.ok) << c.source << "->" << c.target;

        if (c.target < 200)
        {
            EXPECT_EQ (m->XgetPreset (c.target) != nullptr, c.filled) << c.source << "->" << c.target;
        }
    }

    auto* fixed = add (16, 1, 1);
    // For a definition without presets the request is accepted but stores nothing: the result is
    // true and the slot stays null.
    EXPECT_TRUE (fixed->XsetCurrentValueToPreset (0));
    EXPECT_EQ (fixed->XgetPreset (0), nullptr);
    m->currentValues.reset();
    EXPECT_FALSE (m->XsetCurrentValueToPreset (0));
    EXPECT_EQ (countLog ("XCompilableComponent::XsetCurrentValueToPreset: Current value does not exists!"), 1);
}

TEST_F (XPresetOperationsTest, CurrentValueEditsAndResetsTellTheListeners)
{
    auto* m = add (15, 4, 2);
    ValueListener listener;
    m->XaddModuleListener (&listener);

    // Neither channel 9 nor parameter 77 exists in this module of four inputs, yet the value is
    // stored and reported: this call does not check against the definition.
    ASSERT_TRUE (m->XsetCurrentValue (0, 9, 0, 77, juce::var (3)));
    EXPECT_EQ (valueOf (m->XgetCurrentValues(), 9, 0, 77), 3);
    // The key packs one byte each for module type, channel, aux and parameter. Type 0, channel 9,
    // aux 0 and parameter 77 (0x4d) give 0x0009004d, printed as 9004d.
    EXPECT_EQ (listener.calls, juce::StringArray { "9004d" });

    // Every per-channel value that presets do not keep, channel 3 only, aux 0 only.
    for (int c = 0; c < 4; ++c)
    {
        m->XgetCurrentValues()->XsetValue (0, (juce::uint8) c, 0, 2, juce::var (50));
        m->XgetCurrentValues()->XsetValue (0, (juce::uint8) c, 0, 3, juce::var (60));
        m->XgetCurrentValues()->XsetValue (0, (juce::uint8) c, 1, 3, juce::var (61));
    }

    m->XgetCurrentValues()->XsetValue (0, 255, 0, 4, juce::var (70));
    // Touches channel 3 at aux 0: Trim goes from 50 to 5 and Link from 60 to 6. Link at aux 1
    // keeps 61, channel 2 keeps 50, and Master keeps 70 because it belongs to the module and not
    // to a channel.
    m->XresetNoPresetValueParamToModule (3);
    EXPECT_EQ (valueOf (m->XgetCurrentValues(), 3, 0, 2), 5);
    EXPECT_EQ (valueOf (m->XgetCurrentValues(), 2, 0, 2), 50);
    EXPECT_EQ (valueOf (m->XgetCurrentValues(), 3, 0, 3), 6);
    EXPECT_EQ (valueOf (m->XgetCurrentValues(), 3, 1, 3), 61);
    EXPECT_EQ (valueOf (m->XgetCurrentValues(), 255, 0, 4), 70);
    // The reset changed two values but is reported by one call with key 0 and the flag for all. It
    // is the second entry, so the direct writes above caused no calls.
    EXPECT_EQ (listener.calls[1], "0*");

    // Unlike the channel reset, this covers every channel and the module-wide values too: Master
    // returns to 7 and Trim of channel 2 to 5.
    m->XapplyDefaultValueToModule();
    EXPECT_EQ (valueOf (m->XgetCurrentValues(), 255, 0, 4), 7);
    EXPECT_EQ (valueOf (m->XgetCurrentValues(), 2, 0, 2), 5);
    EXPECT_EQ (listener.calls.size(), 3);

    // A listener that leaves during its call is not called on a freed entry.
    struct Leaving : XModuleComponentListener
    {
        XCompilableComponent* module = nullptr;
        int calls = 0;
        // Removing itself here changes the listener list while the module is still walking through
        // it.
        void XcurrentValueUpdatedHandler (juce::uint32, bool) override { ++calls; module->XremoveModuleListener (this); }
        void XnumOfFrequencyBandUpdatedHandler (juce::uint32) override {}
        void XmoduleResourceUpdateRequestHandler (XBaseObject*) override {}
    } leaving;
    leaving.module = m;
    m->XaddModuleListener (&leaving);
    m->XsetCurrentValue (0, 0, 0, 0, juce::var (1));
    m->XsetCurrentValue (0, 0, 0, 0, juce::var (2));
    EXPECT_EQ (leaving.calls, 1);
    // Three earlier calls plus the two edits: the recording listener hears both, although the
    // other one left the list during the first.
    EXPECT_EQ (listener.calls.size(), 5);
}

TEST_F (XPresetOperationsTest, PresetListsShowKeptValuesSortedAcrossModules)
{
    // Both modules get the same name, so the name cannot decide the order of their entries in the
    // list.
    auto* b = add (15, 2, 1, "Same");
    auto* a = add (15, 2, 1, "Same");

    for (auto* m : { a, b })
    {
        m->XsetName ("Same");
        m->XgetCurrentValues()->XsetValue (0, 1, 0, 0, juce::var (-35));
        m->XsetCurrentValueToPreset (0);
    }

    juce::Array<XModuleValue*> list;
    const juce::String group ("Group");
    b->XfillModulePresetList (list, 0, group);
    a->XfillModulePresetList (list, 0, group);
    // Slot 9 was not filled, so this call must add nothing: the eight entries are four from each
    // module.
    a->XfillModulePresetList (list, 9, group);

    // Per module: Gain and Phantom on two channels; Trim, Link and Master are not kept in
    // presets and the meter is no setting.
    ASSERT_EQ (list.size(), 8);
    juce::StringArray order;

    for (auto* v : list)
    {
        auto* q = dynamic_cast<XQueltoModuleValue*> (v);
        order.add (juce::String (q->channelForSort) + "/" + juce::String (q->auxForSort) + "/" + juce::String (q->description.dspParamID));
    }

    // Entries are ordered by channel and then by parameter, so equal entries of the two modules
    // stand side by side instead of one module following the other.
    EXPECT_EQ (order.joinIntoString (" "), "0/0/0 0/0/0 0/0/1 0/0/1 1/0/0 1/0/0 1/0/1 1/0/1");

    // Entry 4 is the first one of channel 1. Its raw value -35 with one decimal of precision and
    // the unit dB is shown as -3.5dB.
    auto* gain = dynamic_cast<XQueltoModuleValue*> (list[4]);
    EXPECT_EQ (gain->displayText, "-3.5dB");
    EXPECT_EQ (gain->parameterName.value_or (""), "Gain");
    EXPECT_EQ (gain->moduleLabel.value_or (""), "Same");

    // Values that are listed nowhere still get their display data.
    auto* meter = dynamic_cast<XQueltoModuleValue*> (a->XgetPreset (0)->XfindValue (XQueltoModuleValue::XmakeParamKey (1, 0, 0, 5)));
    ASSERT_NE (meter, nullptr);
    EXPECT_TRUE (meter->cached);
}

TEST_F (XPresetOperationsTest, RangesAndLimitedPowerCounts)
{
    auto* m = add (15, 8, 1);
    // The outputs start at non-zero values and the unit at a text, so results of zero and an empty
    // unit must have been written by the call.
    double maximum = 1, minimum = 1;
    int rawMaximum = 1, rawMinimum = 1;
    juce::String unit = "x";

    // The raw limits are the integers of the definition; the scaled ones are divided by ten for a
    // precision of 1, so 120 becomes 12.0 and -800 becomes -80.0.
    XCompilableComponent::XgetModuleParameterRange (m->XgetDSPModuleDefinition(), 0, maximum, minimum, rawMaximum, rawMinimum, unit);
    EXPECT_EQ (maximum, 12.0);
    EXPECT_EQ (minimum, -80.0);
    EXPECT_EQ (rawMaximum, 120);
    EXPECT_EQ (rawMinimum, -800);
    EXPECT_EQ (unit, "dB");

    // For a parameter the definition does not have, the results of the previous call are
    // overwritten with zeros and an empty unit.
    XCompilableComponent::XgetModuleParameterRange (m->XgetDSPModuleDefinition(), 99, maximum, minimum, rawMaximum, rawMinimum, unit);
    EXPECT_EQ (maximum, 0.0);
    EXPECT_EQ (rawMinimum, 0);
    EXPECT_TRUE (unit.isEmpty());

    for (int c : { 1, 4, 6 })
        m->XgetCurrentValues()->XsetValue (0, (juce::uint8) c, 0, 1, juce::var (1));

    // Three channels hold 1 and this one holds 2. The expected count of 3 shows that a channel
    // counts when its limited parameter is exactly 1, not whenever it is non-zero.
    m->XgetCurrentValues()->XsetValue (0, 7, 0, 1, juce::var (2));
    EXPECT_EQ (m->XcheckNumberOfLimitedPowerDSPParameter(), 3);
}
