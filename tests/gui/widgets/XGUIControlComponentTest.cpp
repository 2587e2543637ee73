#include "WidgetFixtures.h"

#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/project/XProjectPresets.h"

#include <gtest/gtest.h>

namespace W = WidgetFixtures;

namespace
{
    /** A widget that records its control hooks. */
    class RecordingWidget : public XGUIControlComponent
    {
    public:
        using XGUIControlComponent::XGUIControlComponent;

        void xcontrolMouseDown (const juce::MouseEvent&) override { hooks.add ("down"); }
        void xcontrolMouseUp (const juce::MouseEvent&) override { hooks.add ("up"); }

        juce::StringArray hooks;
    };

    /** The covers on a view from the bottom up: "offline", "design", "selected". */
    juce::StringArray coversOf (XGUIControlComponent& view)
    {
        juce::StringArray names;

        for (auto* child : view.getChildren())
            if (auto* thumb = dynamic_cast<XControlSelectThumb*> (child))
                names.add (thumb->thumbType == SELECT_THUMB_OFFLINE_COVER ? "offline"
                                                                          : thumb->thumbType == SELECT_THUMB_DESIGN ? "design" : "selected");

        return names;
    }

    class XGUIControlComponentTest : public WidgetFixtures::WidgetTest
    {
    protected:
        XControlButtonComponent* button()
        {
            auto* control = addControl<XControlButtonComponent> (112005);
            bindGain (*control);
            return control;
        }

        /** A generic binding of a protocol number. */
        static XDSPGenericParameterID* generic (juce::int32 protocol, juce::uint32 message)
        {
            auto* id = new XDSPGenericParameterID();
            id->PROTOCOL = protocol;
            id->WRITE_MSG_ID = message;
            id->XregenerateParamKey();
            return id;
        }
    };
}

TEST_F (XGUIControlComponentTest, CoversFollowModeSelectionAndOnlineStatus)
{
    auto* control = button();
    auto* view = place<RecordingWidget> (control, 10, 10);
    ASSERT_NE (view, nullptr);

    // Design: the transparent design cover spans the view and is on top.
    EXPECT_EQ (coversOf (*view), juce::StringArray ("design"));
    EXPECT_EQ (view->designThumb->getBounds(), view->getLocalBounds());
    EXPECT_EQ (view->designThumb->XgetFillColour(), juce::Colour (0x00000000));

    // Selecting lays the orange cover over it; deselecting takes it off (kept for later).
    view->XsetSelectState (true);
    EXPECT_EQ (coversOf (*view), juce::StringArray ("design", "selected"));
    EXPECT_EQ (view->selectedThumb->XgetFillColour(), juce::Colour (0x4CFFA500));
    view->XsetSelectState (false);
    EXPECT_EQ (coversOf (*view), juce::StringArray ("design"));
    EXPECT_NE (view->selectedThumb, nullptr);

    // Operating: no design cover; the same mode again does not take a new editable flag.
    view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, false);
    EXPECT_TRUE (coversOf (*view).isEmpty());
    view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    EXPECT_FALSE (view->editFlag);

    // The control going offline covers every view of it; back online uncovers them.
    auto* second = place<RecordingWidget> (control, 200, 10);
    second->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    control->XnotifyOnlineStatus (false);
    EXPECT_EQ (coversOf (*view), juce::StringArray ("offline"));
    EXPECT_EQ (coversOf (*second), juce::StringArray ("offline"));
    EXPECT_EQ (view->offlineCover->XgetFillColour(), juce::Colour (0xB2FFFFFF));

    // Back in design the cover stays under the design cover until the control is online again.
    view->XsetGUIOperatingMode (QUELTO_GUI_DESIGN_MODE, true);
    EXPECT_EQ (coversOf (*view), juce::StringArray ("offline", "design"));
    control->XnotifyOnlineStatus (true);
    EXPECT_EQ (coversOf (*view), juce::StringArray ("design"));

    // The preset highlight only counts while operating.
    view->XsetPresetHighlightState (true);
    EXPECT_FALSE (view->presetHighlight);
    second->XsetPresetHighlightState (true);
    EXPECT_TRUE (second->presetHighlight);
}

TEST_F (XGUIControlComponentTest, PressesReachTheWidgetOnlyWhenNothingCoversIt)
{
    auto* view = place<RecordingWidget> (button(), 10, 10);

    // Design: the press on the cover selects the widget; the widget's hooks hear nothing.
    view->designThumb->mouseDown (W::mouseEvent (*view->designThumb, { 5.0f, 5.0f }, W::leftButton));
    view->designThumb->mouseUp (W::mouseEvent (*view->designThumb, { 5.0f, 5.0f }, W::leftButton));
    EXPECT_TRUE (view->hooks.isEmpty());
    EXPECT_TRUE (editor->selectedComponents.contains (view));

    // Operating and not selected: the view itself takes the press.
    editor->xdeSelectAll();
    view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    view->mouseDown (W::mouseEvent (*view, { 5.0f, 5.0f }, W::leftButton));
    view->mouseUp (W::mouseEvent (*view, { 5.0f, 5.0f }, W::leftButton));
    EXPECT_EQ (view->hooks, juce::StringArray ("down", "up"));

    // The offline cover swallows everything.
    view->hooks.clear();
    view->XcontrolComponentOnlineStatusChangedHandler (nullptr, false);
    view->offlineCover->mouseDown (W::mouseEvent (*view->offlineCover, { 5.0f, 5.0f }, W::leftButton));
    EXPECT_TRUE (view->hooks.isEmpty());
    EXPECT_FALSE (editor->selectedComponents.contains (view));
}

TEST_F (XGUIControlComponentTest, CachedLimitsTextHeightAndControllability)
{
    auto* control = addControl<XControlDialComponent> (112000);
    bindTest (*control, 2);    // 0..100 step 5

    struct Case { juce::int32 max, min, step; int expectedMax, expectedMin, expectedStep; };

    for (auto c : { Case { 80, -10, XControlBaseComponent::C_unset, 80, 0, 5 }, Case { 200, 20, 7, 100, 20, 7 },
                    Case { 60, 10, 3, 60, 10, 5 } })
    {
        control->controlMax = c.max;
        control->controlMin = c.min;
        control->controlStep = c.step;
        RecordingWidget view (control);
        view.XobjectInitialize();
        EXPECT_EQ (view.maxRawValue, c.expectedMax) << c.max;
        EXPECT_EQ (view.minRawValue, c.expectedMin) << c.min;
        EXPECT_EQ (view.stepRawValue, c.expectedStep) << c.step;
        EXPECT_EQ (view.lastShownValue, 999999999.0);
    }

    control->fontSize = 15;
    auto* view = place<RecordingWidget> (control, 0, 0);
    view->setSize (90, 40);
    EXPECT_EQ (view->textHeight, 22);

    // A change message of the control refreshes the cached values.
    control->nonControllable = true;
    control->sendSynchronousChangeMessage();
    EXPECT_TRUE (view->nonControllable);
}

TEST_F (XGUIControlComponentTest, PopupItemsPerModeAndBinding)
{
    auto* control = button();
    auto* view = place<RecordingWidget> (control, 10, 10);
    const auto itemsNow = [view]
    {
        juce::PopupMenu menu;
        EXPECT_TRUE (view->XpreparePopup (&menu));
        return TestMenus::describe (menu);
    };

    // (A menu does not begin with a separator.)
    EXPECT_EQ (itemsNow(), juce::StringArray ({ "41 Copy", "40 Delete", "-", "42 Move to Top", "43 Move to Back" }))
        << itemsNow().joinIntoString (" | ");
    control->nonEditable = true;
    EXPECT_TRUE (itemsNow().isEmpty());
    control->nonEditable = false;

    // Online: the native control string, only while this is the one selected object.
    view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    control->dataValueMode = QUELTO_CONTROL_ONLINE;
    EXPECT_TRUE (itemsNow().isEmpty());
    editor->XguiComponentSingleSelectRequestHandler (view);
    EXPECT_EQ (itemsNow(), juce::StringArray ("99 Display Native Control String ..."));

    // Offline on the module: the named preset slots of 70 (DSP type 0), ticked where the module
    // holds a value; a free slot offers a new preset; no current preset disables the removal.
    auto& presets = *project->XgetPresetContainer();
    ASSERT_TRUE (presets.XaddProjectPresetData (0, "Day", false));
    ASSERT_TRUE (presets.XaddProjectPresetData (69, "Night", false));
    ASSERT_TRUE (presets.XaddProjectPresetData (120, "Beyond", false));
    control->dataValueMode = QUELTO_CONTROL_OFFLINE;
    control->xattachOfflineDSPModule (gain);
    gain->XsetCurrentValueToPreset (69);
    presets.lastOfflinePreset = XProjectPreset::C_noPresetID;

    // The one selected widget bound to one parameter that allows it offers a 3rd-party name
    // (no name yet: create, removal disabled; a Pelorand unit has no Varnel target lines).
    EXPECT_EQ (itemsNow(), juce::StringArray ({ "[Save Module Parameters to Preset ...", "200 (1) - Day", "269 (70) - Night (on)", "-",
                                                "401 Create New Preset ...", "]", "95 Remove from Current Preset (off)", "-",
                                                "96 Create 3rd Party Control Object Name", "98 Remove 3rd Party Control Object Name (off)" }))
        << itemsNow().joinIntoString (" | ");

    presets.lastOfflinePreset = 69;
    EXPECT_EQ (itemsNow()[6], "95 Remove from Current Preset");

    // Meters (sent by the unit by itself) have no preset part.
    control->periodicBroadcast = true;
    EXPECT_FALSE (itemsNow().joinIntoString (" ").contains ("Preset"));
}

TEST_F (XGUIControlComponentTest, PopupActionsReachTheCanvasAndTheProject)
{
    auto* control = button();
    auto* view = place<RecordingWidget> (control, 10, 10);
    auto* otherControl = button();
    auto* other = place<RecordingWidget> (otherControl, 200, 10);
    control->dataValueMode = QUELTO_CONTROL_OFFLINE;
    control->xattachOfflineDSPModule (gain);
    ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (4, "Evening", false));

    // Storing into preset 5 asks the canvas to store the selection's values and marks the project.
    editor->XguiComponentSingleSelectRequestHandler (view);
    project->modified = false;
    view->XperformPopupAction (204);
    EXPECT_TRUE (project->modified);

    // Removing from the current preset: nothing while none is applied, else that preset.
    view->XperformPopupAction (XGUIControlComponent::C_removeFromCurrentPresetItem);
    project->XgetPresetContainer()->lastOfflinePreset = 4;
    view->XperformPopupAction (XGUIControlComponent::C_removeFromCurrentPresetItem);

    // The new-preset dialog's answer stores into the slot it names, once.
    XModalDialog::XaddDialogResultListener (view);
    XModalDialog::XdialogExitCallback (9, XGUIControlComponent::C_newPresetDialog);
    XModalDialog::XdialogExitCallback (10, XGUIControlComponent::C_newPresetDialog);
    EXPECT_EQ (editor->requests, juce::StringArray ({ "copy 4", "remove 4", "copy 9" }));

    // Choosing the Varnel target or precision line does nothing.
    view->XperformPopupAction (XGUIControlComponent::C_varnelTargetItem);
    EXPECT_EQ (editor->requests.size(), 3);

    // Move to back restacks through the canvas; delete removes the selected widgets.
    editor->XguiComponentSingleSelectRequestHandler (other);
    other->XperformPopupAction (XGUIControlComponent::C_moveToBackItem);
    EXPECT_EQ (otherControl->displayOrder, 0);
    EXPECT_GT (control->displayOrder, 0);
}

TEST_F (XGUIControlComponentTest, DroppedWidgetsMergeTheirBindingsUpToTheLimit)
{
    auto* target = addControl<XControlDialComponent> (112000);
    bindGain (*target, 0);
    auto* targetView = place<RecordingWidget> (target, 10, 10);

    const auto sourceWith = [this] (std::initializer_list<int> channels)
    {
        auto* control = addControl<XControlDialComponent> (112000);
        control->bindingType = QUELTO_CONTROL_DSP;

        for (int channel : channels)
            EXPECT_TRUE (control->XaddDSPParameter (
                parameter ("Level__0", gain->componentID, 0, device->componentID, (juce::uint8) channel).release()));

        return place<RecordingWidget> (control, 300, 10);
    };

    // A widget with two new bindings and one the target has: two are added, the target becomes the selection.
    auto* first = sourceWith ({ 0, 1, 2 });
    auto drag = widgetDrag ({ first });
    ASSERT_TRUE (targetView->designThumb->isInterestedInDragSource (drag));
    EXPECT_EQ (targetView->designThumb->XgetFillColour(), juce::Colour (0xB2008000));
    targetView->designThumb->itemDropped (drag);
    EXPECT_EQ (target->XgetParameterCount(), 3);
    EXPECT_EQ ((int) target->parameterKeys.size(), 3);
    EXPECT_FALSE (targetView->designThumb->allowDropHighlight);
    EXPECT_EQ (editor->selectedComponents, juce::Array<XGUISizableComponent*> { targetView });

    // The same widget again adds nothing: the drop fails and leaves the bindings.
    auto again = widgetDrag ({ first });
    EXPECT_FALSE (targetView->xperformDrop (XDragAndDropData::XfromDescription (again.description)));
    EXPECT_EQ (target->XgetParameterCount(), 3);

    // 31 bindings take one binding of a widget of five (32): the warning once, the rest of that
    // widget and the next widget of the same drop are not added.
    for (int channel = 3; channel < 31; ++channel)
        ASSERT_TRUE (target->XaddDSPParameter (parameter ("Level__0", gain->componentID, 0, device->componentID, (juce::uint8) channel).release()));

    auto* five = sourceWith ({ 40, 41, 42, 43, 44 });
    auto* more = sourceWith ({ 50 });
    auto both = widgetDrag ({ five, more });
    EXPECT_TRUE (targetView->xperformDrop (XDragAndDropData::XfromDescription (both.description)));
    EXPECT_EQ (target->XgetParameterCount(), 32);
    EXPECT_EQ ((int) target->parameterKeys.size(), 32);
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].message,
               "The control object has reached it maximum number of 32 control parameters. Some of the parameters are NOT added.");

    // Full: a further drop adds nothing and warns again.
    auto* last = sourceWith ({ 60 });
    EXPECT_TRUE (targetView->xperformDrop (XDragAndDropData::XfromDescription (widgetDrag ({ last }).description)));
    EXPECT_EQ (target->XgetParameterCount(), 32);
    EXPECT_EQ (boxes.requests.size(), 2u);

    // A widget of another module parameter type is refused; a non-widget too.
    auto* otherType = addControl<XControlDialComponent> (112000);
    bindTest (*otherType, 2);
    auto* otherView = place<RecordingWidget> (otherType, 500, 10);
    EXPECT_FALSE (targetView->designThumb->isInterestedInDragSource (widgetDrag ({ otherView })));
    EXPECT_FALSE (targetView->designThumb->allowDropHighlight);
}

TEST_F (XGUIControlComponentTest, AnUnboundWidgetTakesTheKindOfTheFirstDroppedBinding)
{
    struct Case { juce::int32 protocol; QueltoControlBindingType kind; };

    for (auto c : { Case { 4000000, QUELTO_CONTROL_LUA_DRIVER }, Case { 3999999, QUELTO_CONTROL_GENERIC },
                    Case { 5999999, QUELTO_CONTROL_LUA_DRIVER } })
    {
        auto* source = addControl<XControlDialComponent> (112000);
        source->bindingType = QUELTO_CONTROL_GENERIC;
        source->parameters.add (generic (c.protocol, 7));
        auto* sourceView = place<RecordingWidget> (source, 300, 10);

        auto* target = addControl<XControlDialComponent> (112000);
        target->parameters.clear();
        auto* targetView = place<RecordingWidget> (target, 10, 10);
        auto drag = widgetDrag ({ sourceView });
        EXPECT_TRUE (targetView->xperformDrop (XDragAndDropData::XfromDescription (drag.description))) << c.protocol;
        EXPECT_EQ (target->bindingType, c.kind) << c.protocol;
        ASSERT_EQ (target->XgetParameterCount(), 1);
        auto* copied = dynamic_cast<XDSPGenericParameterID*> (target->XgetFirstParameter());
        ASSERT_NE (copied, nullptr);
        EXPECT_EQ (copied->PROTOCOL, c.protocol);
    }

    // A 3rd-party widget never takes dropped bindings.
    auto* thirdParty = addControl<XControlDialComponent> (112000);
    thirdParty->bindingType = QUELTO_CONTROL_3RD_PARTY;
    auto* thirdPartyView = place<RecordingWidget> (thirdParty, 10, 200);
    auto* source = addControl<XControlDialComponent> (112000);
    bindGain (*source);
    auto drag = widgetDrag ({ place<RecordingWidget> (source, 300, 200) });
    EXPECT_FALSE (thirdPartyView->xperformDrop (XDragAndDropData::XfromDescription (drag.description)));
}

TEST_F (XGUIControlComponentTest, OfflineAndOnlineSwitchTheControlAndItsCovers)
{
    auto* control = button();
    auto* view = place<RecordingWidget> (control, 10, 10);
    auto* second = place<RecordingWidget> (control, 200, 10);
    view->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    second->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);

    // Online with the unit offline: the proxies are attached and every view of the control is covered.
    auto* proxy = newRecordingProxy();
    recordInto (*control, [proxy] (juce::int64) { return proxy; });
    view->XconnectOnlineDSPProxyMode (0x001C2A000042ll, nullptr);
    EXPECT_EQ (control->dataValueMode, QUELTO_CONTROL_ONLINE);
    EXPECT_EQ (control->proxies.size(), 1);
    EXPECT_EQ (coversOf (*view), juce::StringArray ("offline"));
    EXPECT_EQ (coversOf (*second), juce::StringArray ("offline"));

    // Offline: the proxies are let go, the module is attached again and the covers go.
    control->rememberedModule = gain;
    view->XconnectOfflineDataValueMode();
    EXPECT_EQ (control->dataValueMode, QUELTO_CONTROL_OFFLINE);
    EXPECT_TRUE (control->proxies.isEmpty());
    EXPECT_EQ (control->attachedModule, gain);
    EXPECT_TRUE (coversOf (*view).isEmpty());
    EXPECT_TRUE (coversOf (*second).isEmpty());
    EXPECT_EQ (view->getTooltip(), control->tooltipText);
}
