#include "model/dsp/DSPFixtures.h"

#include "model/dsp/ModuleValueProxies.h"
#include "net/proxies/XDSPProxyManager.h"

using namespace DSPFixtures;

class XCurrentValueListTest : public CompilableTest
{
protected:
    /** The (channel, aux) pairs of a parameter's current values, in key order. */
    static juce::StringArray instances (XCompilableComponent& module, int parameterID)
    {
        juce::StringArray result;

        for (auto& [key, value] : module.XgetCurrentValues()->XgetValues())
            if ((key & 0xFF) == parameterID)
                result.add (juce::String ((key >> 16) & 0xFF) + "/" + juce::String ((key >> 8) & 0xFF));

        return result;
    }

    static juce::var valueOf (XModulePreset& preset, int channel, int aux, int parameter, int moduleType = 0)
    {
        juce::var out;
        preset.XgetValue ((juce::uint8) moduleType, (juce::uint8) channel, (juce::uint8) aux, (juce::uint8) parameter, out);
        return out;
    }
};

TEST_F (XCurrentValueListTest, DuplicatePoliciesGiveTheirInstancesForTheModuleShape)
{
    struct Case { int inputs, outputs, bands; int parameter; juce::StringArray expected; };
    const Case cases[] = {
        { 4, 2, 0, 1, { "255/0" } },                                                 // MODULE
        { 4, 2, 0, 2, { "0/0", "1/0", "2/0", "3/0" } },                               // CHANNEL
        { 4, 2, 0, 3, { "255/0", "255/1" } },                                         // AUX
        { 4, 2, 0, 4, { "0/0", "0/1" } },                                             // AUX_CHNL0
        { 4, 2, 0, 5, { "0/0", "0/1", "1/0", "1/1", "2/0", "2/1", "3/0", "3/1" } },   // CHANNEL_AUX
        { 4, 2, 0, 6, { "0/0", "1/0", "2/0", "3/0" } },                               // a meter is a current value too
        { 4, 2, 0, 7, {} },                                                           // NONE
        { 4, 2, 0, 8, {} },                                                           // not a current value
        { 0, 0, 8, 5, { "0/0", "0/1", "0/2", "0/3", "0/4", "0/5", "0/6", "0/7" } },   // one group, eight bands
    };

    for (auto& c : cases)
    {
        auto* module = add (policyID, c.inputs, c.outputs);
        ASSERT_NE (module, nullptr);
        module->numFrequencyBands = c.bands;
        module->xreGenerateCurrentValueList (false, false, 0);
        EXPECT_EQ (instances (*module, c.parameter), c.expected) << "parameter " << c.parameter << " inputs " << c.inputs;
    }

    // Defaults carry their value types.
    auto* module = add (policyID, 1, 1);
    auto& values = *module->XgetCurrentValues();
    EXPECT_EQ ((int) valueOf (values, 255, 0, 1), 11);
    EXPECT_EQ ((double) valueOf (values, 0, 0, 2), 0.5);
    EXPECT_EQ (valueOf (values, 255, 0, 3).toString(), "a&b");
    EXPECT_TRUE (valueOf (values, 0, 0, 4).isBool());
    EXPECT_EQ (values.XfindValue (XQueltoModuleValue::XmakeParamKey (0, 0, 0, 5))->XgetValueType(), QUELTO_VALUE_BINARY);
    EXPECT_TRUE (values.XhasKey (XQueltoModuleValue::XmakeParamKey (1, 0, 0, 6)));
}

TEST_F (XCurrentValueListTest, GrowingAndShrinkingKeepsValuesAndTrimsPresets)
{
    auto* gain = add (gainID, 2, 2);
    auto& first = *gain->XgetCurrentValues();
    first.XsetValue (0, 0, 0, 0, juce::var (-100));
    first.XsetValue (0, 1, 0, 0, juce::var (-200));
    gain->xcreateEmptyPreset (3);
    gain->XgetPreset (3)->XcopyPreset (&first);

    gain->inputChannelCount = 3;
    ASSERT_TRUE (gain->XreConstructIOPointsFromDefinition());
    auto* grown = gain->XgetCurrentValues();
    EXPECT_EQ ((int) valueOf (*grown, 0, 0, 0), -100);
    EXPECT_EQ ((int) valueOf (*grown, 1, 0, 0), -200);
    EXPECT_EQ ((int) valueOf (*grown, 2, 0, 0), 0);
    EXPECT_EQ (gain->currentValueInputCount, 3);
    EXPECT_EQ ((int) valueOf (*gain->XgetPreset (3), 1, 0, 0), -200);

    gain->XgetPreset (3)->XcopyPreset (grown);
    gain->inputChannelCount = 2;
    ASSERT_TRUE (gain->XreConstructIOPointsFromDefinition());
    const auto channelTwo = XQueltoModuleValue::XmakeParamKey (0, 2, 0, 0);
    EXPECT_FALSE (gain->XgetCurrentValues()->XhasKey (channelTwo));
    EXPECT_FALSE (gain->XgetPreset (3)->XhasKey (channelTwo));
    EXPECT_EQ ((int) valueOf (*gain->XgetCurrentValues(), 1, 0, 0), -200);

    // The same shape again refreshes in place and changes nothing; a reset takes the defaults.
    auto* before = gain->XgetCurrentValues();
    gain->xreGenerateCurrentValueList (false, false, 0);
    EXPECT_EQ (gain->XgetCurrentValues(), before);
    EXPECT_EQ ((int) valueOf (*before, 1, 0, 0), -200);
    gain->xreGenerateCurrentValueList (true, false, 0);
    EXPECT_EQ (gain->XgetCurrentValues(), before);
    EXPECT_EQ ((int) valueOf (*before, 1, 0, 0), 0);
}

TEST_F (XCurrentValueListTest, MissingDefinitionsAreLoggedAndParameterlessDefinitionsEmptyThePresets)
{
    auto* sink = add (sinkID, 2, 1);
    EXPECT_EQ (sink->XgetCurrentValues()->XgetValueCount(), 0);
    sink->xcreateEmptyPreset (0);
    sink->XgetPreset (0)->XsetValue (0, 0, 0, 0, juce::var (1));
    sink->inputChannelCount = 3;
    sink->XreConstructIOPointsFromDefinition();
    EXPECT_EQ (sink->XgetPreset (0)->XgetValueCount(), 0);

    // A listed parameter without its definition is logged on every (group, aux) pass.
    auto* mixer = add (mixerID, 2, 3);
    dynamic_cast<XDSPModuleDefinition*> (mixer->definition)->parameterOrder.add (7);
    clearLog();
    mixer->inputChannelCount = 3;
    mixer->xreGenerateCurrentValueList (false, false, 0);
    EXPECT_EQ (countLog ("XCompilableComponent::xreGenerateCurrentValueList: Not able to locate parameter Definition for ID:7"), (3 + 1) * 3);

    mixer->definition = nullptr;
    mixer->xreGenerateCurrentValueList (false, false, 0);
    EXPECT_EQ (countLog ("XCompilableComponent::xreGenerateCurrentValueList: Module definition not found"), 1);
}

TEST_F (XCurrentValueListTest, DefinitionsWithBuiltInParametersWithoutTheirResourceKeepTheDefaults)
{
    addDSPDefinition ("<DEFINITION ID=\"10\" NAME=\"NoSuchSet\" DEFINED_PARAM=\"TRUE\"><IO G_1_T_0_IN=\"1\" IN_1_TO_64=\"TRUE\"/>"
                      "<DSP_PARAMETER ID=\"0\" NAME=\"Level\" VT=\"0\" DEFAULT=\"4\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/></DEFINITION>");
    auto* module = add (10, 2, 0);
    ASSERT_NE (module, nullptr);
    EXPECT_EQ ((int) valueOf (*module->XgetCurrentValues(), 1, 0, 0), 4);
    EXPECT_GE (countLog ("XCompilableComponent::XimportCurrentValueFromResource: Cannot Parse XML from resource:NoSuchSet_Param_xml *** Error : "), 1);
}

TEST_F (XCurrentValueListTest, RefreshFromTheUnitTakesTheValuesTheUnitGaveAndKeepsTheOthers)
{
    constexpr juce::uint64 unit = 0x0011223344556677ull;
    auto* module = add (policyID, 2, 1);
    module->dspType = QUELTO_DSP_VARNEL;
    module->XgetCurrentValues()->XsetValue (0, 1, 0, 2, juce::var (9.0));

    // A proxy for the address the refresh forms: the parameter key fields, the module's
    // component ID, the unit and the process type of the value type. Not given: made (the
    // manager keeps it), never told the unit's value.
    const auto proxyFor = [&] (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 parameter, const juce::var& value, bool given = true)
    {
        auto proxy = ModuleValueProxies::proxyOf (*module, XQueltoModuleValue::XmakeParamKey (moduleType, channel, 0, parameter), unit);
        juce::var reported (value);

        if (given)
            proxy->XupdateUIObject (reported);
    };

    proxyFor (0, 0, 2, juce::var (0.75));      // Channel, channel 0
    proxyFor (1, 1, 6, juce::var (-20));       // the meter of channel 1
    proxyFor (0, 255, 1, juce::var (0), false); // Module: a proxy the unit never gave a value

    module->XgetCurrentValues()->XsetValue (1, 1, 0, 6, juce::var (3));
    module->XgetCurrentValues()->XsetValue (0, 255, 0, 1, juce::var (12));
    const int notGiven = module->xreGenerateCurrentValueList (false, true, unit);

    auto& values = *module->XgetCurrentValues();
    EXPECT_EQ ((double) valueOf (values, 0, 0, 2), 0.75);
    EXPECT_EQ ((double) valueOf (values, 1, 0, 2), 9.0);                  // no proxy: the module's own value
    EXPECT_EQ ((int) valueOf (values, 1, 0, 6, 1), 3);                     // a meter is never taken from the unit
    EXPECT_EQ ((int) valueOf (values, 255, 0, 1), 12);                     // a proxy without the unit's value: kept
    EXPECT_EQ (notGiven, (int) values.XgetValues().size() - 1 - 2);        // all but the one given and the two meters

    // A reset takes the defaults, whatever the unit holds.
    module->xreGenerateCurrentValueList (true, true, unit);
    EXPECT_EQ ((double) valueOf (values, 0, 0, 2), 0.5);

    // No unit: nothing is read.
    values.XsetValue (0, 0, 0, 2, juce::var (0.25));
    module->xreGenerateCurrentValueList (false, true, 0);
    EXPECT_EQ ((double) valueOf (values, 0, 0, 2), 0.25);

    XDSPProxyManager::XdeleteInstance();
}
