#include "model/panels/PanelFixtures.h"

#include "definitions/XParameterDefinition.h"
#include "model/devices/XDeviceSchematics.h"
#include "model/dsp/XSchematicContainer.h"
#include "ids/XControlGraphID.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlGraphComponent.h"
#include "model/panels/XControlPresetComponents.h"

#include <limits>

using namespace PanelFixtures;

class XControlBaseComponentTest : public PanelTest {};

TEST_F (XControlBaseComponentTest, ANewControlIsUnboundOnlineAndSixtyByForty)
{
    auto* control = addControl (112015);
    ASSERT_NE (control, nullptr);

    EXPECT_EQ (control->controlMin, -2147483647);
    EXPECT_EQ (control->controlMax, 2147483647);
    EXPECT_EQ (control->controlStep, 2147483647);
    EXPECT_EQ (control->actionValue, -1);
    EXPECT_EQ (control->networkDelay, -1);
    EXPECT_TRUE (control->showUnit);
    EXPECT_EQ (control->bindingType, QUELTO_CONTROL_DSP);
    EXPECT_EQ (control->dataValueMode, QUELTO_CONTROL_ONLINE);
    EXPECT_TRUE (control->onlineAvailable);
    EXPECT_TRUE (control->dspValue.isInt());
    EXPECT_EQ ((int) control->dspValue, -1);
    EXPECT_EQ (control->width, 60);
    EXPECT_EQ (control->height, 40);
    EXPECT_EQ (control->pasteTargetMask & 216u, 216u);
    EXPECT_EQ (control->XgetParameterCount(), 0);
    EXPECT_TRUE (control->proxies.isEmpty());
    EXPECT_EQ (control->attachedModule, nullptr);

    for (auto& graph : control->graphBindings)
        EXPECT_EQ (graph, nullptr);
}

TEST_F (XControlBaseComponentTest, ACloneGetsNewBindingsAndItsOwnCacheButNoAttachments)
{
    auto* source = addControl (112015);
    bindGain (*source, 0);
    source->bindingType = QUELTO_CONTROL_DSP;
    ASSERT_TRUE (source->XaddDSPParameter (parameter ("Level__0", gain->componentID, 2, device->componentID).release()));
    source->dataValueMode = QUELTO_CONTROL_OFFLINE;
    source->xattachOfflineDSPModule (gain);
    ASSERT_EQ (source->attachedModule, gain);

    auto clone = make<XControlBaseComponent> (112015, page);
    source->XobjectClone (clone.get(), true);

    ASSERT_EQ (clone->XgetParameterCount(), 2);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NE (clone->parameters[i], source->parameters[i]);
        EXPECT_TRUE (clone->parameters[i]->XisTheSame (source->parameters[i])) << i;
        EXPECT_EQ (clone->parameterKeys.count (clone->parameters[i]->XgenerateParamKey()), 1u) << i;
    }

    ASSERT_NE (clone->definitionCache, nullptr);
    EXPECT_EQ (clone->definitionCache->name, "Gain");
    EXPECT_EQ (clone->attachedModule, nullptr);
    EXPECT_EQ (clone->rememberedModule, nullptr);
    EXPECT_TRUE (clone->proxies.isEmpty());

    // A graph control's filled slots go to the same slots; the empty ones stay empty.
    auto* graph = addControl<XControlGraphComponent> (112010);
    graph->graphBindings[0] = std::make_unique<XControlGraphID>();
    graph->graphBindings[0]->moduleDefinitionName = "PEQ____0";
    graph->graphBindings[5] = std::make_unique<XControlGraphID>();
    graph->graphBindings[5]->graphType = 5;
    graph->graphBindings[5]->numOfBand = 1;
    auto graphClone = make<XControlGraphComponent> (112010, page);
    graph->XobjectClone (graphClone.get(), false);

    for (int slot = 0; slot < 10; ++slot)
        EXPECT_EQ (graphClone->graphBindings[(size_t) slot] != nullptr, slot == 0 || slot == 5) << slot;

    EXPECT_EQ (graphClone->graphBindings[0]->moduleDefinitionName, "PEQ____0");
    EXPECT_EQ (graphClone->graphBindings[5]->numOfBand, 1);

    // The copy ends with exactly the source's slots filled, whichever side held a binding
    // (the first and the last slot included).
    struct SlotCase
    {
        const char* what;
        std::vector<size_t> sourceSlots, copySlots;
    };

    const SlotCase slotCases[] = {
        { "the copy's own binding goes", {}, { 9 } },
        { "the last slot is copied", { 9 }, {} },
        { "the first slot replaces the copy's", { 0 }, { 0, 4 } },
    };

    for (const auto& c : slotCases)
    {
        SCOPED_TRACE (c.what);
        auto* from = addControl<XControlGraphComponent> (112010);
        auto into = make<XControlGraphComponent> (112010, page);

        for (auto& slot : from->graphBindings)
            slot.reset();

        for (auto slot : c.sourceSlots)
        {
            from->graphBindings[slot] = std::make_unique<XControlGraphID>();
            from->graphBindings[slot]->numOfBand = (juce::uint8) (slot + 2);
        }

        for (auto slot : c.copySlots)
            into->graphBindings[slot] = std::make_unique<XControlGraphID>();

        from->XobjectClone (into.get(), false);

        for (size_t slot = 0; slot < into->graphBindings.size(); ++slot)
        {
            ASSERT_EQ (into->graphBindings[slot] != nullptr, from->graphBindings[slot] != nullptr) << slot;

            if (into->graphBindings[slot] != nullptr)
                EXPECT_EQ ((int) into->graphBindings[slot]->numOfBand, (int) slot + 2) << slot;
        }
    }

    // A control of an unknown kind gets no bindings in its clone.
    source->bindingType = (QueltoControlBindingType) 9;
    auto refused = make<XControlBaseComponent> (112015, page);
    clearLog();
    source->XobjectClone (refused.get(), true);
    EXPECT_EQ (refused->XgetParameterCount(), 0);
    EXPECT_EQ (countLog ("XControlBaseComponent::XobjectClone: Invalid Control Type"), 1);

    // A clone into a control of another kind takes every level the two kinds share; only the
    // level of the source's own kind is refused, once.
    auto* dial = addControl<XControlDialComponent> (112000);
    bindGain (*dial, 0);
    dial->x = 33;
    dial->objectColourName = "red";
    dial->perInput = true;
    dial->controlDescription = "Level";
    dial->maxLabel = "max";
    auto button = make<XControlButtonComponent> (112005, page);
    button->offText = "Mute";
    clearLog();
    dial->XobjectClone (button.get(), true);

    EXPECT_EQ (button->x, 33);
    EXPECT_EQ (button->objectColourName, "red");
    EXPECT_TRUE (button->perInput);
    EXPECT_EQ (button->controlDescription, "Level");
    ASSERT_EQ (button->XgetParameterCount(), 1);
    EXPECT_TRUE (button->parameters[0]->XisTheSame (dial->parameters[0]));
    EXPECT_EQ (button->offText, "Mute");
    EXPECT_EQ (countLog ("XControlDialComponent::XobjectClone: Invalid object type!"), 1);
    EXPECT_EQ (countLog ("Invalid object type"), 1);
}

// A copy cloned while the expansion re-addresses its copies gets its keys from the re-addressing,
// the same keys a plain clone given the same address has.
TEST_F (XControlBaseComponentTest, CopiesClonedForReaddressingGetTheirKeysWhenReaddressed)
{
    auto* source = addControl (112015);
    bindGain (*source, 0);
    source->XsetDSPParameterModuleID (gain->componentID);

    // Made as a re-addressed copy, and as a plain clone given the same address.
    auto readdressed = make<XControlBaseComponent> (112015, page);
    auto plain = make<XControlBaseComponent> (112015, page);

    {
        const XControlBaseComponent::XReaddressedCopiesScope outer;
        const XControlBaseComponent::XReaddressedCopiesScope inner;
        source->XobjectClone (readdressed.get(), true);
    }

    source->XobjectClone (plain.get(), true);
    ASSERT_EQ (readdressed->XgetParameterCount(), 1);
    ASSERT_EQ (plain->XgetParameterCount(), 1);

    // The clone leaves the keys to the re-addressing; the binding and its cache are there.
    EXPECT_TRUE (readdressed->parameterKeys.empty());
    EXPECT_EQ (plain->parameterKeys.size(), 1u);
    EXPECT_TRUE (readdressed->parameters[0]->XisTheSame (source->parameters[0]));
    EXPECT_EQ (readdressed->definitionCache, plain->definitionCache);

    for (auto* copy : { readdressed.get(), plain.get() })
    {
        copy->XsetDSPParameterChannelAndAuxID (3, 1);
        copy->XrebuildParameterKeys();
    }

    EXPECT_EQ (readdressed->parameters[0]->XgenerateProxyKey(), plain->parameters[0]->XgenerateProxyKey());
    EXPECT_EQ (readdressed->parameters[0]->XgenerateParamKey(), plain->parameters[0]->XgenerateParamKey());
    EXPECT_TRUE (std::equal (readdressed->parameterKeys.begin(), readdressed->parameterKeys.end(), plain->parameterKeys.begin(),
                             plain->parameterKeys.end()));

    // Once the scopes end, a clone makes its keys itself again.
    auto after = make<XControlBaseComponent> (112015, page);
    source->XobjectClone (after.get(), true);
    EXPECT_EQ (after->parameterKeys.count (after->parameters[0]->XgenerateParamKey()), 1u);
}

// A clone onto a control that holds texts already leaves every text of every level as the
// source's: an empty one replaces a set one, a set one an empty or another one, and texts that
// are one shared text object stay that text.
TEST_F (XControlBaseComponentTest, ACloneLeavesEveryTextAsTheSourcesWhateverTheCopyHeld)
{
    using Text = juce::String XControlDialComponent::*;
    const Text texts[] { &XControlDialComponent::maxLabel, &XControlDialComponent::knobColour, &XControlDialComponent::remapText,
                         &XControlDialComponent::controlDescription, &XControlDialComponent::tooltipText,
                         &XControlDialComponent::objectColourName, &XControlDialComponent::borderColourName,
                         &XControlDialComponent::overrideModel };

    struct Case { const char* source; const char* copy; bool shared; };

    for (auto c : { Case { "", "old", false }, Case { "new", "", false }, Case { "new", "old", false }, Case { "", "", false },
                    Case { "same", "same", false }, Case { "same", "same", true } })
    {
        const juce::String sourceText (c.source);
        const juce::String copyText = c.shared ? sourceText : juce::String (c.copy);
        auto* dial = addControl<XControlDialComponent> (112000);
        auto copy = make<XControlDialComponent> (112000, page);

        for (auto text : texts)
        {
            (*dial).*text = sourceText;
            (*copy).*text = copyText;
        }

        dial->dynamicNames = sourceText.isEmpty() ? juce::StringArray() : juce::StringArray (sourceText, "second");
        copy->dynamicNames = copyText.isEmpty() ? juce::StringArray() : juce::StringArray (copyText);
        dial->XobjectClone (copy.get(), true);

        for (size_t i = 0; i < std::size (texts); ++i)
            EXPECT_EQ ((*copy).*texts[i], sourceText) << "text " << i << ", from \"" << c.source << "\" onto \"" << c.copy << "\"";

        EXPECT_EQ (copy->dynamicNames, dial->dynamicNames) << c.source << " onto " << c.copy;
    }
}

//==============================================================================
// The four value forms and their conversions.

TEST_F (XControlBaseComponentTest, OwnFamilyConversionsFollowTheDefinition)
{
    auto* control = addControl (112015);
    bindTest (*control, 1);   // -1000..1000, PRECISION 1, dB, one display decimal

    struct Case { bool unit; const char* text; };

    for (auto c : { Case { true, "-10.5dB" }, Case { false, "-10.5" } })
    {
        control->showUnit = c.unit;
        control->dspValue = -105;
        control->XforceUpdateDisplayString();
        EXPECT_EQ (control->displayRawValue, -105);
        EXPECT_DOUBLE_EQ (control->displayValue, -10.5);
        EXPECT_DOUBLE_EQ (control->roundedDisplayValue, -10.5);
        EXPECT_EQ (control->displayText, c.text);
        EXPECT_EQ (control->XgetDSPDisplayStringFromDSPValue (-105), "-10.5dB") << "the unit is there whatever SHOW_UNIT says";
    }

    // Display value to display raw value, with and without the limits.
    auto* trim = addControl (112015);
    bindTest (*trim, 7);      // 0..100, PRECISION 1
    trim->displayRawValue = 42;
    EXPECT_EQ (trim->XconvertDisplayDoubleToDisplayRawValue (5.64), 56);
    EXPECT_EQ (trim->XconvertDisplayDoubleToDisplayRawValue (12.34), 42) << "123 is above D_MAX 100";
    EXPECT_EQ (trim->XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (12.34), 123);
    // A typed value beyond 32 bits is held at the limit, not cut to its low bits (2^32 tenths
    // would otherwise be 0, inside the range, and be taken).
    EXPECT_EQ (trim->XconvertDisplayDoubleToDisplayRawValue (429496729.6), 42);
    EXPECT_EQ (trim->XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (429496729.6), std::numeric_limits<int>::max());
    EXPECT_EQ (trim->XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (-429496729.6), std::numeric_limits<int>::min());
    // A number beyond every integer converts without undefined behaviour (the sanitizers watch).
    juce::ignoreUnused (trim->XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (1e300));
    juce::ignoreUnused (trim->XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (std::nan ("")));

    // The DSP value takes only values inside the narrowed range.
    trim->dspValue = 7;
    EXPECT_EQ ((int) trim->XconvertDisplayDoubleToDSPRawValue (9.0), 90);
    EXPECT_EQ ((int) trim->XconvertDisplayDoubleToDSPRawValue (12.0), 90) << "out of range: kept";
    EXPECT_EQ ((int) trim->XconvertDisplayDoubleToDSPRawValue (429496729.6), 90) << "2^32 tenths: out of range, kept";

    // Half away from zero at PRECISION 2 with one shown decimal.
    auto* fine = addControl (112015);
    bindTest (*fine, 3);
    EXPECT_DOUBLE_EQ (fine->XconvertDisplayRawValueToDisplayDouble (-25), -0.3);
    EXPECT_DOUBLE_EQ (fine->XconvertDisplayRawValueToDisplayDouble (25), 0.3);

    // Dynamic names stand for the raw values 0 .. n-1 that have a name.
    control->showUnit = true;
    control->hasDynamicNames = true;
    control->dynamicNames = juce::StringArray { "Zero", "", "Two" };
    EXPECT_EQ (control->XgetDSPDisplayStringFromDSPValue (0), "Zero");
    EXPECT_EQ (control->XgetDSPDisplayStringFromDSPValue (2), "Two");
    EXPECT_EQ (control->XgetDSPDisplayStringFromDSPValue (1), "0.1dB");
    EXPECT_EQ (control->XgetDSPDisplayStringFromDSPValue (3), "0.3dB");
    EXPECT_EQ (control->XgetDSPDisplayStringFromDSPValue (-1), "-0.1dB");
    EXPECT_EQ (control->XgetDSPDisplayStirngFromDisplayRawValue (2), "Two");

    // Without a definition: the neutral answers, never a null reference.
    auto* unbound = addControl (112015);
    EXPECT_TRUE (unbound->XgetParameterStringList().isEmpty());
    EXPECT_EQ (unbound->XgetDSPDisplayStringFromDSPValue (5), "");
    EXPECT_DOUBLE_EQ (unbound->XconvertDisplayRawValueToDisplayDouble (5), 0.0);
    EXPECT_EQ (unbound->XgetDSPMaxValue(), unbound->controlMax);
}

TEST_F (XControlBaseComponentTest, ThirdPartyAndGenericControlsMapTheirRangeLinearly)
{
    struct Case
    {
        int minimum, maximum, dspMinimum, dspMaximum;
        int displayRaw, expectedDSP;
        int dsp, expectedDisplayRaw;
    };

    // The way out truncates toward zero, the way back gives the display value sent as the DSP
    // value; equal limits map to the lower limit of the other side, and the widest ranges are
    // computed without overflow.
    const Case cases[] = {
        { 0, 100, 0, 255, 50, 127, 127, 50 },
        { -100, 100, 0, 1000, 0, 500, 250, -50 },
        { 5, 5, 10, 20, 5, 10, 15, 5 },
        { 0, 100, 7, 7, 50, 7, 7, 0 },
        { -2147483647, 2147483647, -2147483647, 2147483647, 123, 123, -77, -77 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.minimum) + ".." + juce::String (c.maximum) + " over " + juce::String (c.dspMinimum) + ".." + juce::String (c.dspMaximum));
        auto* control = addControl (115001);
        control->bindingType = QUELTO_CONTROL_3RD_PARTY;
        control->controlMin = c.minimum;
        control->controlMax = c.maximum;
        auto* p = new XDSP3rdPartyParameterID();
        p->DSP_MIN = c.dspMinimum;
        p->DSP_MAX = c.dspMaximum;
        control->parameters.add (p);
        control->XupdateDSPParameterCache();
        ASSERT_EQ (control->thirdPartyCache, p);

        control->XupdateNetworkDSPValue (c.displayRaw);
        EXPECT_EQ ((int) control->dspValue, c.expectedDSP);
        EXPECT_EQ ((int) control->XconvertDSPtoDoubleDisplayValue (c.dsp), c.expectedDisplayRaw);
    }

    // Over whole ranges, on both kinds: every display value comes back from the DSP value it is
    // sent as (the parameter's other controls and a reopened project show what was set).
    for (auto [kind, dspMaximum] : { std::pair { 115001, 255 }, std::pair { 115001, 65535 }, std::pair { 116001, 255 }, std::pair { 116001, 65535 } })
    {
        SCOPED_TRACE (juce::String (kind) + " over 0.." + juce::String (dspMaximum));
        auto* control = addControl (kind);
        control->controlMin = 0;
        control->controlMax = 100;

        if (kind == 115001)
        {
            control->bindingType = QUELTO_CONTROL_3RD_PARTY;
            auto* p = new XDSP3rdPartyParameterID();
            p->DSP_MAX = dspMaximum;
            control->parameters.add (p);
        }
        else
        {
            control->bindingType = QUELTO_CONTROL_GENERIC;
            auto* p = new XDSPGenericParameterID();
            p->DSP_MAX = dspMaximum;
            control->parameters.add (p);
        }

        control->XupdateDSPParameterCache();
        int cameBack = 0;

        for (int r = 0; r <= 100; ++r)
        {
            control->XupdateNetworkDSPValue (r);
            const int dsp = (int) control->dspValue;
            cameBack += (int) control->XconvertDSPtoDoubleDisplayValue (dsp) == r ? 1 : 0;
            EXPECT_EQ (control->XgetDSPDisplayStringFromDSPValue (dsp), juce::String (r));
        }

        EXPECT_EQ (cameBack, 101);
    }

    // VALUE_FORMAT 2: a DSP value reads as an integer, a display raw value with its decimal.
    auto* texts = addControl (115001);
    texts->bindingType = QUELTO_CONTROL_3RD_PARTY;
    texts->controlMin = 0;
    texts->controlMax = 1000;
    auto* formatted = new XDSP3rdPartyParameterID();
    formatted->DSP_MIN = 0;
    formatted->DSP_MAX = 1000;
    formatted->XsetValueFormat (2);
    formatted->XsetDecimals (1);
    texts->parameters.add (formatted);
    texts->XupdateDSPParameterCache();
    EXPECT_EQ (texts->XgetDSPDisplayStringFromDSPValue (125), "125");
    EXPECT_EQ (texts->XgetDSPDisplayStirngFromDisplayRawValue (125), "12.5");
    // A typed value beyond 32 bits goes out held at the limit, never wrapped to 0 (2^32 tenths).
    EXPECT_EQ ((int) texts->XconvertDisplayDoubleToDSPRawValue (429496729.6), std::numeric_limits<int>::max());

    // Four decimals scale the value; there is no four-decimal text.
    formatted->XsetDecimals (4);
    EXPECT_DOUBLE_EQ (texts->XconvertDisplayRawValueToDisplayDouble (12345), 1.2345);
    EXPECT_EQ (texts->XgetDSPDisplayStirngFromDisplayRawValue (12345), "12345");

    // A generic control keeps its display raw value and derives the device value from it.
    auto* generic = addControl (116001);
    generic->bindingType = QUELTO_CONTROL_GENERIC;
    generic->controlMin = 0;
    generic->controlMax = 100;
    generic->displayRawValue = 50;
    auto* g = new XDSPGenericParameterID();
    g->DSP_MIN = 0;
    g->DSP_MAX = 1000;
    generic->parameters.add (g);
    generic->XupdateDSPParameterCache();
    EXPECT_EQ ((int) generic->dspValue, 500);
    EXPECT_EQ (generic->displayRawValue, 50);

    // Removing its only parameter leaves the neutral answers.
    EXPECT_TRUE (generic->XremoveDSPParameter (g));
    EXPECT_EQ (generic->genericCache, nullptr);
    EXPECT_EQ (generic->XgetDSPDisplayStirngFromDisplayRawValue (5), "");
}

//==============================================================================
// The value path.

TEST_F (XControlBaseComponentTest, TheUserValueSnapsInsideTheLimitsOnly)
{
    struct Case { int parameter; int step; int in; int sent; };

    const Case cases[] = {
        { 2, 2147483647, 7, 5 },  { 2, 2147483647, 99, 95 }, { 2, 2147483647, 100, 100 },
        { 2, 2147483647, 120, 120 }, { 2, 2147483647, -3, -3 },
        { 2, 10, 17, 10 },          // the control's step is larger than D_STEP
        { 2, 2, 17, 15 },           // the definition's step is larger
        { 4, 2147483647, 37, 37 },  // D_STEP 0: no grid, no division by zero
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.parameter) + " step " + juce::String (c.step) + " in " + juce::String (c.in));
        auto* control = addControl (112015);
        bindTest (*control, c.parameter);
        control->controlStep = c.step;
        control->dataValueMode = QUELTO_CONTROL_OFFLINE;
        control->XupdateNetworkDSPValue (c.in);
        EXPECT_EQ (control->displayRawValue, c.sent);
    }
}

TEST_F (XControlBaseComponentTest, OfflineTwoControlsOnOneParameterShareTheModuleValue)
{
    auto* first = addControl (112015);
    auto* second = addControl (112015);
    ControlViewRecorder firstViews, secondViews;

    for (auto* control : { first, second })
    {
        bindGain (*control);
        control->dataValueMode = QUELTO_CONTROL_OFFLINE;
        control->xattachOfflineDSPModule (gain);
    }

    first->XaddControlListener (&firstViews);
    second->XaddControlListener (&secondViews);
    clearModified (gain);

    first->XupdateNetworkDSPValue (-60);

    juce::var stored;
    ASSERT_TRUE (gain->XgetCurrentValues()->XgetValue ((juce::int32) first->parameters[0]->XgenerateParamKey(), stored));
    EXPECT_EQ ((int) stored, -60);
    EXPECT_EQ (second->displayRawValue, -60);
    EXPECT_EQ (second->displayText, "-6.0dB");
    EXPECT_EQ (secondViews.valueChanges, 1);
    EXPECT_EQ (firstViews.valueChanges, 0) << "the sender already holds the value";
    EXPECT_TRUE (project->modified);

    // The same value again sends nothing; with the force flag it goes again.
    first->XupdateNetworkDSPValue (-60);
    EXPECT_EQ (secondViews.valueChanges, 1);

    // A notice for a key the control does not hold is ignored unless it is for all values.
    second->displayRawValue = 0;
    second->dspValue = 0;
    second->XcurrentValueUpdatedHandler (12345, false);
    EXPECT_EQ (second->displayRawValue, 0);
    second->XcurrentValueUpdatedHandler (12345, true);
    EXPECT_EQ (second->displayRawValue, -60);

    // Without a module nothing is written, and it says so.
    first->xdetachOfflineDSPModule();
    clearLog();
    first->XupdateNetworkDSPValue (-30);
    EXPECT_EQ (countLog ("Error DSP module object null under offline edit mode"), 1);
    ASSERT_TRUE (gain->XgetCurrentValues()->XgetValue ((juce::int32) first->parameters[0]->XgenerateParamKey(), stored));
    EXPECT_EQ ((int) stored, -60);

    first->XremoveControlListener (&firstViews);
    second->XremoveControlListener (&secondViews);
}

// A control of a unit's live window sends nothing while the unit holds another design than
// the one the window shows (its module's schematic says so), and sends again once it does.
TEST_F (XControlBaseComponentTest, AControlOfADesignTheUnitNoLongerHoldsSendsNothing)
{
    // As a module's window expands it: the control attached to its module, then online.
    auto* control = addControl (112015);
    bindGain (*control);
    control->xattachOfflineDSPModule (gain);
    auto* proxy = newRecordingProxy();
    recordInto (*control, [proxy] (juce::int64) { return proxy; });
    ASSERT_TRUE (control->xremapAllDSPProxy());

    auto* schematic = XDeviceSchematics::XgetSchematics (device->children).getFirst();
    ASSERT_NE (schematic, nullptr);
    ASSERT_TRUE (schematic->children.contains (gain));
    bool current = false;
    schematic->XsetLiveDesignCheck ([&current] { return current; });

    clearLog();
    control->XupdateNetworkDSPValue (-20);
    control->XupdateNetworkDSPValue (-21.0);
    EXPECT_TRUE (proxy->written.isEmpty()) << "a value reached a parameter of another design";
    EXPECT_EQ (countLog ("the unit no longer holds the design of this window, nothing sent"), 2);

    // Its writes are for the design the unit holds (the proxies' check of the project's design
    // is not theirs); a control of the project's own design writes for the project's.
    current = true;
    control->XupdateNetworkDSPValue (-22);
    ASSERT_EQ (proxy->written.size(), 1);
    EXPECT_EQ (proxy->forUnitsDesign, juce::Array<bool> ({ true }));
    schematic->XsetLiveDesignCheck ({});
    control->XupdateNetworkDSPValue (-23);
    ASSERT_EQ (proxy->written.size(), 2);
    EXPECT_EQ (proxy->forUnitsDesign, juce::Array<bool> ({ true, false }));
}

TEST_F (XControlBaseComponentTest, NumbersAndByteBlocksGoToTheUnitOrTheModuleAsTheyStand)
{
    auto* control = addControl (112015);
    bindGain (*control);
    auto* proxy = newRecordingProxy();
    recordInto (*control, [proxy] (juce::int64) { return proxy; });
    ASSERT_TRUE (control->xremapAllDSPProxy());

    // A number: sent once, its integer form cut toward zero, its text with the unit.
    control->XupdateNetworkDSPValue (12.75);
    control->XupdateNetworkDSPValue (12.75);
    ASSERT_EQ (proxy->written.size(), 1);
    EXPECT_TRUE (proxy->written[0].isDouble());
    EXPECT_EQ ((double) proxy->written[0], 12.75);
    EXPECT_EQ (control->displayRawValue, 12);
    EXPECT_EQ (control->displayValue, 12.75);
    EXPECT_EQ (control->displayText, "12.75" + control->definitionCache->unit);
    control->XupdateNetworkDSPValue (12.345678);
    EXPECT_EQ (control->displayText, "12.345678" + control->definitionCache->unit) << "every digit the user set is shown";

    // Numbers past the 32-bit range, or no number at all, give a bounded integer form (UBSan).
    struct Case { double in; int raw; };
    const Case cases[] = { { 1.0e12, 2147483647 }, { -1.0e12, -2147483647 - 1 }, { -7.9, -7 },
                           { std::numeric_limits<double>::infinity(), 0 }, { std::numeric_limits<double>::quiet_NaN(), 0 } };

    for (auto& c : cases)
    {
        control->XupdateNetworkDSPValue (c.in);
        EXPECT_EQ (control->displayRawValue, c.raw) << c.in;
    }

    // A byte block: sent as it stands, shown in hex; the same bytes again are dropped unless forced.
    proxy->written.clear();
    const juce::uint8 raw[] = { 0x0a, 0x1b, 0xff };
    const juce::MemoryBlock bytes (raw, sizeof (raw));
    control->XupdateNetworkDSPValue (bytes);
    control->XupdateNetworkDSPValue (juce::MemoryBlock (raw, sizeof (raw)));
    ASSERT_EQ (proxy->written.size(), 1);
    ASSERT_NE (proxy->written[0].getBinaryData(), nullptr);
    EXPECT_EQ (*proxy->written[0].getBinaryData(), bytes);
    EXPECT_EQ (control->displayText, "0a 1b ff");
    EXPECT_EQ (control->displayRawValue, 0);
    control->forceSend = true;
    control->XupdateNetworkDSPValue (bytes);
    EXPECT_EQ (proxy->written.size(), 2);
    control->forceSend = false;

    // Offline the block lands in the module under the binding's key.
    control->xdetachAllDSPProxy();
    control->dataValueMode = QUELTO_CONTROL_OFFLINE;
    control->xattachOfflineDSPModule (gain);
    const juce::uint8 other[] = { 0x48, 0x69 };
    control->XupdateNetworkDSPValue (juce::MemoryBlock (other, sizeof (other)));
    juce::var stored;
    ASSERT_TRUE (gain->XgetCurrentValues()->XgetValue ((juce::int32) control->parameters[0]->XgenerateParamKey(), stored));
    ASSERT_NE (stored.getBinaryData(), nullptr);
    EXPECT_EQ (*stored.getBinaryData(), juce::MemoryBlock (other, sizeof (other)));

    // Kinds without the record each entry needs refuse, say so and keep the value.
    auto* thirdParty = addControl (112015);
    thirdParty->bindingType = QUELTO_CONTROL_3RD_PARTY;
    auto* generic = addControl (112015);
    generic->bindingType = QUELTO_CONTROL_GENERIC;
    generic->parameters.add (new XDSPGenericParameterID());
    generic->XupdateDSPParameterCache();
    ASSERT_NE (generic->genericCache, nullptr);
    clearLog();
    thirdParty->XupdateNetworkDSPValue (3.5);
    EXPECT_EQ (countLog ("Double type not supported other than Generic parameter"), 1);
    EXPECT_NE (thirdParty->displayValue, 3.5);
    generic->XupdateNetworkDSPValue (bytes);
    EXPECT_EQ (countLog ("String type not supported other than Generic parameter"), 1);
    EXPECT_EQ (generic->dspValue.getBinaryData(), nullptr);
    generic->dataValueMode = QUELTO_CONTROL_OFFLINE;
    generic->XupdateNetworkDSPValue (2.5);
    EXPECT_EQ ((double) generic->dspValue, 2.5) << "a generic parameter takes numbers";
}

TEST_F (XControlBaseComponentTest, ProxiesAreSharedCountedAndReleased)
{
    auto* first = addControl (112015);
    auto* second = addControl (112015);
    bindGain (*first);
    bindGain (*second);

    // The manager hands both controls the one proxy of the unit's parameter, counted twice.
    ASSERT_TRUE (first->xremapAllDSPProxy());
    ASSERT_TRUE (second->xremapAllDSPProxy());
    ASSERT_EQ (first->proxies.size(), 1);
    ASSERT_NE (first->proxies[0], nullptr);
    EXPECT_EQ (first->proxies[0], second->proxies[0]);
    EXPECT_EQ (first->proxies[0]->XgetUseCount(), 2);
    first->xdetachAllDSPProxy();
    second->xdetachAllDSPProxy();

    // The value path, through a proxy that records what would go to the unit.
    auto* proxy = newRecordingProxy();
    recordInto (*first, [proxy] (juce::int64) { return proxy; });
    recordInto (*second, [proxy] (juce::int64) { return proxy; });
    ASSERT_TRUE (first->xremapAllDSPProxy());
    ASSERT_TRUE (second->xremapAllDSPProxy());
    ASSERT_EQ (first->proxies.size(), 1);
    EXPECT_EQ (first->proxies[0], proxy);
    EXPECT_EQ (second->proxies[0], proxy);
    EXPECT_EQ (proxy->XgetUseCount(), 2);

    // Online the value goes to the proxy, with the force flag and the write delay.
    first->forceSend = true;
    first->networkDelay = 300;
    first->XupdateNetworkDSPValue (-20);
    first->XupdateNetworkDSPValue (-20);
    ASSERT_EQ (proxy->written.size(), 2);
    EXPECT_EQ ((int) proxy->written[1], -20);
    EXPECT_TRUE (proxy->forced[1]);

    // The reply reaches the other control through the proxy's change message.
    proxy->XsetProxyOnlineStatus (true);
    juce::var reported (-35);
    proxy->XupdateUIObject (reported);
    proxy->XsetValueValid();
    second->changeListenerCallback (proxy);
    EXPECT_EQ (second->displayRawValue, -35);
    EXPECT_TRUE (second->onlineAvailable);

    XDSPProxy::C_needDSPProxyCleanup = false;
    deleteChild (*page, first);
    EXPECT_EQ (proxy->XgetUseCount(), 1);
    EXPECT_FALSE (XDSPProxy::C_needDSPProxyCleanup.load());

    deleteChild (*page, second);
    EXPECT_EQ (proxy->XgetUseCount(), 0);
    EXPECT_TRUE (XDSPProxy::C_needDSPProxyCleanup.load());
}

TEST_F (XControlBaseComponentTest, AvailabilityOnlineFollowsTheProxies)
{
    struct Case { bool toAll; bool alwaysOnline; bool firstOnline; bool secondOnline; bool available; };

    const Case cases[] = {
        { false, false, true, true, true },
        { false, false, true, false, false },
        { false, true, false, false, true },
        { true, false, false, true, true },
        { true, false, false, false, false },
        { true, true, false, false, false },   // ALWAYS_ONLINE plays no part for every-unit controls
    };

    int round = 0;

    for (auto& c : cases)
    {
        SCOPED_TRACE (round);
        auto* control = addControl (112015);
        control->bindingType = QUELTO_CONTROL_DSP;
        control->toAllDevices = c.toAll;
        control->alwaysOnline = c.alwaysOnline;
        ControlViewRecorder views;
        control->XaddControlListener (&views);
        juce::Array<XDSPProxy*> made;

        for (int unit = 0; unit < 2; ++unit)
        {
            auto* p = parameter ("Level__0", gain->componentID, 0).release();
            p->XsetDevicePhysicalID ((juce::uint64) (1000 + round * 10 + unit));
            p->XregenerateProxyKey();
            control->parameters.add (p);
            auto* proxy = newRecordingProxy();
            proxy->XsetProxyOnlineStatus (unit == 0 ? c.firstOnline : c.secondOnline);
            juce::var value (3);
            proxy->XupdateUIObject (value);
            proxy->XsetValueValid();
            made.add (proxy);
        }

        recordInto (*control, [made, round] (juce::int64 unit) -> PanelRecordingDSPProxy*
        {
            const auto index = unit - (1000 + round * 10);
            return index == 0 || index == 1 ? dynamic_cast<PanelRecordingDSPProxy*> (made[(int) index]) : nullptr;
        });

        ASSERT_TRUE (control->xremapAllDSPProxy());
        EXPECT_EQ (control->onlineAvailable, c.available);
        ASSERT_FALSE (views.statuses.isEmpty());
        EXPECT_EQ (views.statuses.getLast(), c.available);
        control->XremoveControlListener (&views);
        ++round;
    }

    // A parameter the unit never reports (NON_CURRENT_VALUE_PARAM) attaches no proxy.
    auto* status = addControl (112015);
    ControlViewRecorder views;
    status->XaddControlListener (&views);
    bindTest (*status, 6);
    EXPECT_TRUE (status->xremapAllDSPProxy());
    EXPECT_TRUE (status->proxies.isEmpty());
    EXPECT_FALSE (status->onlineAvailable);
    EXPECT_EQ (views.statuses, juce::Array<bool> { false });
    status->XremoveControlListener (&views);
}

//==============================================================================
// Lifetimes.

TEST_F (XControlBaseComponentTest, AModuleDeletedBeforeItsControlsLeavesNothingDangling)
{
    auto* control = addControl (112015);
    bindGain (*control);
    control->dataValueMode = QUELTO_CONTROL_OFFLINE;
    control->xattachOfflineDSPModule (gain);

    auto* schematic = dynamic_cast<XSchematicContainer*> (device->children.getFirst());
    deleteChild (*schematic, gain);
    gain = nullptr;

    EXPECT_EQ (control->attachedModule, nullptr);
    EXPECT_EQ (control->rememberedModule, nullptr);
    control->xattachOfflineDSPModule (nullptr);
    EXPECT_EQ (control->attachedModule, nullptr);
    control->XupdateNetworkDSPValue (12);   // logged, nothing written
}

TEST_F (XControlBaseComponentTest, AControlDestroyedWithAnAttachedModuleLeavesItsListeners)
{
    auto* control = addControl (112015);
    bindGain (*control);
    control->dataValueMode = QUELTO_CONTROL_OFFLINE;
    control->xattachOfflineDSPModule (gain);
    auto* asModuleListener = static_cast<XModuleComponentListener*> (control);
    ASSERT_TRUE (gain->currentValueListeners.contains (asModuleListener));
    const auto* asDestroyedListener = static_cast<XComponentDestroyedListener*> (control);
    ASSERT_TRUE (gain->destroyedListeners.contains (const_cast<XComponentDestroyedListener*> (asDestroyedListener)));

    deleteChild (*page, control);
    EXPECT_FALSE (gain->currentValueListeners.contains (asModuleListener));
    EXPECT_FALSE (gain->destroyedListeners.contains (const_cast<XComponentDestroyedListener*> (asDestroyedListener)));
    gain->XnotifyCurrentValueUpdated (0, true);
}

TEST_F (XControlBaseComponentTest, AProjectDeletedWithItsPresetButtonsLeavesNoListenerBehind)
{
    auto* button = addControl<XControlPresetButtonComponent> (112012);
    ASSERT_NE (button->XgetRegisteredPresetList(), nullptr);
    EXPECT_TRUE (project->XgetPresetContainer()->listeners.contains (button));

    // The project goes first (its preset list before its devices); nothing touches a freed list.
    project.reset();
}

TEST_F (XControlBaseComponentTest, RemovingOneOfTwoBindingsThatShareAKeyLeavesTheOtherFollowingTheModule)
{
    // The gain of the device and the same parameter of another device: one key for both.
    auto* control = addControl (112015);
    bindGain (*control);
    auto twin = parameter ("Level__0", gain->componentID, 0, (juce::uint16) (device->componentID + 100));
    auto* second = twin.get();
    ASSERT_TRUE (control->XaddDSPParameter (twin.release()));
    ASSERT_EQ (control->parameters[0]->XgenerateParamKey(), second->XgenerateParamKey());

    control->dataValueMode = QUELTO_CONTROL_OFFLINE;
    control->xattachOfflineDSPModule (gain);
    ASSERT_TRUE (control->XremoveDSPParameter (second));
    EXPECT_EQ (control->parameterKeys.count (control->parameters[0]->XgenerateParamKey()), 1u);

    // An offline change of the module reaches the binding that stayed.
    ASSERT_TRUE (gain->XsetCurrentValue (0, 0, 0, 0, juce::var (-120)));
    EXPECT_EQ ((int) control->dspValue, -120) << "the remaining binding no longer hears the module";
}
