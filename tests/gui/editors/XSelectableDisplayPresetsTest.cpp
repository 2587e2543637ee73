// "Save to preset" and "remove from current preset" on a canvas selection: module boxes, panel
// controls bound to DSP parameters and DSP device blocks, each through its own model; the host
// hears once per request, and the canvas marks the views that hold the preset.

#include "gui/editors/EditorFixtures.h"
#include "gui/views/XPelorandDeviceGUIComponent.h"
#include "gui/widgets/WidgetFixtures.h"

#include "model/panels/XControlDialComponent.h"

namespace
{
    constexpr juce::uint16 slot = 4;

    class XSelectableDisplayPresetsTest : public WidgetFixtures::WidgetTest
    {
    protected:
        static constexpr QueltoObjectID dialID = 112000;

        void SetUp() override
        {
            WidgetTest::SetUp();
            editor->XaddDisplayListener (&host);

            // An offline dial on the gain's level of channel 0, attached to the module.
            dial = addControl<XControlDialComponent> (dialID);
            bindGain (*dial);
            dialView = place<XGUIControlComponent> (dial, 10, 10);
            ASSERT_NE (dialView, nullptr);
            dial->rememberedModule = gain;
            dialView->XconnectOfflineDataValueMode();
            ASSERT_EQ (dial->dataValueMode, QUELTO_CONTROL_OFFLINE);
            ASSERT_EQ (dial->attachedModule, gain);
            key = (juce::int32) dial->XgetFirstParameter()->XgenerateParamKey();
            ASSERT_TRUE (gain->XgetCurrentValues()->XsetValue (key, -205));
        }

        void TearDown() override
        {
            editor->XremoveDisplayListener (&host);
            WidgetTest::TearDown();
        }

        /** The value of the gain's preset slot under the dial's key; void when absent. */
        juce::var presetValue (juce::uint16 n) const
        {
            juce::var value;
            auto* preset = gain->XgetPreset (n);

            if (preset != nullptr)
                preset->XgetValue (key, value);

            return value;
        }

        EditorFixtures::RecordingHost host;
        XControlDialComponent* dial = nullptr;
        XGUIControlComponent* dialView = nullptr;
        juce::int32 key = 0;
        XCompilableComponent* detached = nullptr;
    };
}

TEST_F (XSelectableDisplayPresetsTest, AControlStoresAndRemovesTheValuesOfItsBindingsInItsModule)
{
    editor->XguiComponentSingleSelectRequestHandler (dialView);
    host.calls.clear();
    editor->XguiComponentCopyValueToPresetRequestHandler (slot);

    // Only the dial's value is filed; the host hears of the preset once.
    EXPECT_EQ (presetValue (slot), juce::var (-205));
    ASSERT_NE (gain->XgetPreset (slot), nullptr);
    EXPECT_EQ (gain->XgetPreset (slot)->XgetValueCount(), 1);
    EXPECT_TRUE (dial->XhasPresetDefined (slot));
    EXPECT_EQ (host.calls, juce::StringArray ("preset 4"));

    // A second copy replaces the value.
    ASSERT_TRUE (gain->XgetCurrentValues()->XsetValue (key, 30));
    editor->XguiComponentCopyValueToPresetRequestHandler (slot);
    EXPECT_EQ (presetValue (slot), juce::var (30));

    // Removing the last value of the preset removes the preset.
    editor->XguiComponentRemovePresetRequestHandler (slot);
    EXPECT_EQ (gain->XgetPreset (slot), nullptr);
    EXPECT_FALSE (dial->XhasPresetDefined (slot));
    EXPECT_EQ (host.calls, juce::StringArray ({ "preset 4", "preset 4", "preset 4" }));

    // A preset holding another value too keeps it.
    ASSERT_TRUE (gain->XsetCurrentValueToPreset (slot));
    const int whole = gain->XgetPreset (slot)->XgetValueCount();
    ASSERT_GT (whole, 1);
    editor->XguiComponentRemovePresetRequestHandler (slot);
    ASSERT_NE (gain->XgetPreset (slot), nullptr);
    EXPECT_EQ (gain->XgetPreset (slot)->XgetValueCount(), whole - 1);
    EXPECT_TRUE (presetValue (slot).isVoid());
}

TEST_F (XSelectableDisplayPresetsTest, ControlsOutsideTheirModulesValuesStoreNothing)
{
    editor->XguiComponentSingleSelectRequestHandler (dialView);

    struct Case { const char* name; std::function<void()> change; juce::uint16 preset; };
    const Case cases[] = {
        { "online", [this] { dial->dataValueMode = QUELTO_CONTROL_ONLINE; }, slot },
        { "without module", [this] { std::swap (dial->attachedModule, detached); }, slot },
        { "a 3rd-party binding", [this] { dial->bindingType = QUELTO_CONTROL_3RD_PARTY; }, slot },
        { "a value the module lacks", [this] { dial->XgetFirstParameter()->XsetDSPChannelID (9); dial->XgetFirstParameter()->XregenerateParamKey(); }, slot },
        { "a slot past the user's", [] {}, 200 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* parameter = dial->XgetFirstParameter();
        const auto channel = parameter->XgetDSPChannelID();
        c.change();
        host.calls.clear();
        editor->XguiComponentCopyValueToPresetRequestHandler (c.preset);
        EXPECT_EQ (host.calls, juce::StringArray ("preset " + juce::String (c.preset)));

        for (int n = 0; n < XModulePreset::C_presetSlotCount; ++n)
            ASSERT_EQ (gain->XgetPreset (n), nullptr) << n;

        dial->dataValueMode = QUELTO_CONTROL_OFFLINE;

        if (dial->attachedModule == nullptr)
            std::swap (dial->attachedModule, detached);

        dial->bindingType = QUELTO_CONTROL_DSP;
        parameter->XsetDSPChannelID (channel);
        parameter->XregenerateParamKey();
    }
}

TEST_F (XSelectableDisplayPresetsTest, ADSPDeviceBlockStoresEveryModuleOfItsDesignAndIsMarkedWhileTheCurrentPresetIsThere)
{
    auto* block = place<XPelorandDSPDeviceGUIComponent> (device, 300, 300, 140, 90);
    ASSERT_NE (block, nullptr);

    // The block and the dial in one selection: the device stores the whole module.
    editor->XguiComponentSingleSelectRequestHandler (block);
    editor->XguiComponentMultipleSelectRequestHandler (dialView);
    ASSERT_EQ (editor->selectedComponents.size(), 2);
    host.calls.clear();
    editor->XguiComponentCopyValueToPresetRequestHandler (slot);
    ASSERT_NE (gain->XgetPreset (slot), nullptr);
    EXPECT_EQ (gain->XgetPreset (slot)->XgetValueCount(), gain->XgetCurrentValues()->XgetValueCount());
    EXPECT_EQ (presetValue (slot), juce::var (-205));
    EXPECT_EQ (host.calls, juce::StringArray ("preset 4"));

    editor->XsetEditorComponentPresetHighlightState (slot);
    EXPECT_TRUE (block->presetHighlight);
    editor->XsetEditorComponentPresetHighlightState (XProjectPreset::C_noPresetID);
    EXPECT_FALSE (block->presetHighlight);

    // Removing through the block takes the preset out of its design.
    editor->XguiComponentSingleSelectRequestHandler (block);
    editor->XguiComponentRemovePresetRequestHandler (slot);
    EXPECT_EQ (gain->XgetPreset (slot), nullptr);
    editor->XsetEditorComponentPresetHighlightState (slot);
    EXPECT_FALSE (block->presetHighlight);
}
