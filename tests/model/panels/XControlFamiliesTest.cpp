/*
 * Drives panel controls through the calls the property editor and the binding use, then checks the
 * resulting fields, property rows, display texts and saved attributes. The tests place controls
 * with addControl, usually bind a test parameter or set the limits by hand, and send edits by row
 * number. The returned bool tells an accepted change from a refused one. Rows are fetched again
 * after a change, because the set on offer depends on the control's current kind and settings.
 * Many checks build on the state left by the lines before them, so the order inside a test
 * matters.
 */
#include "model/panels/PanelFixtures.h"

#include "definitions/XParameterDefinition.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlFixedPanelComponents.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/project/XProjectPresets.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XUtility.h"

using namespace PanelFixtures;

class XControlFamiliesTest : public PanelTest
{
protected:
    // The result is the control's own verdict: false covers both a refused value and a choice the
    // control already has, so tests must arrange a real change before expecting true.
    bool edit (XBaseObject& object, int row, juce::var value) { return object.XupdatePropertyAttributes (row, value); }

    // Gives an empty text when no box was requested, since back() on an empty container is
    // undefined. It reads only the latest request, so an older warning can still answer unless the
    // requests are cleared first.
    juce::String lastWarning() const { return boxes.requests.empty() ? juce::String() : boxes.requests.back().message; }
};

TEST_F (XControlFamiliesTest, ADialRemapsItsNumbersOntoTheParameterRange)
{
    auto* dial = addControl<XControlDialComponent> (112000);
    bindTest (*dial, 9);   // raw -200..200
    dial->remapOn = true;
    dial->remapMin = 0;
    dial->remapMax = 100;
    // Raw 0 is the middle of -200..200, so it shows as the middle of 0..100: (0 + 200) / 400 x 100
    // = 50.
    dial->dspValue = 0;

    struct Case { int decimals; bool unit; const char* text; };

    for (auto c : { Case { 0, false, "50" }, Case { 2, false, "50.00" }, Case { 0, true, "50%" } })
    {
        dial->remapDecimals = c.decimals;
        // The unit is set in every case, so the first two prove that showUnit alone keeps it out
        // of the text.
        dial->remapUnit = "%";
        dial->showUnit = c.unit;
        EXPECT_EQ (dial->XgetDisplayString(), c.text);
    }

    // Typing 75 means the raw value 100, which goes on as the parameter's display value.
    EXPECT_EQ (dial->XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (75.0), 100);
    // The lower raw end maps onto remapMin. The "%" and the missing decimals come from the last
    // case of the loop above, which left showUnit on and remapDecimals at 0.
    EXPECT_EQ (dial->XgetDSPDisplayStringFromDSPValue (-200), "0%");

    // A remap or a parameter range without width means no remap, not a division by zero.
    dial->remapMax = 0;
    EXPECT_FALSE (dial->XisRemapActive());
    // With the remap off, the typed number is taken as the raw value itself: 75 stays 75, where
    // the active remap gave -200 + 0.75 x 400 = 100.
    EXPECT_EQ (dial->XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (75.0), 75);
    dial->remapMax = 100;
    auto* flat = addControl<XControlDialComponent> (112000);
    // Here it is the parameter side that has no width: 5..5 would make the divisor zero when a raw
    // value is placed in its range.
    flat->controlMin = flat->controlMax = 5;
    flat->remapOn = true;
    flat->remapMax = 10;
    EXPECT_FALSE (flat->XisRemapActive());

    // The remap rows: decimals shown plus one, bounds kept apart, no UI limit rows meanwhile.
    auto rows = rowsOf (*dial);
    EXPECT_EQ ((int) rows.XgetPropertyData (171).value, 1);
    EXPECT_FALSE (hasRow (rows, 23) || hasRow (rows, 90));
    // Row 171 holds a choice number starting at 1, so choice 3 stores 2 decimals.
    EXPECT_TRUE (edit (*dial, 171, 3));
    EXPECT_EQ (dial->remapDecimals, 2);
    // Row 169 edits the maximum and row 170 the minimum. -5 would put the maximum below the
    // minimum of 0, and 100 would make the minimum equal to the maximum, so equality is refused
    // too.
    EXPECT_FALSE (edit (*dial, 169, "-5"));
    EXPECT_FALSE (edit (*dial, 170, "100"));
    // The leading number is read and the trailing letters are ignored.
    EXPECT_TRUE (edit (*dial, 169, "120abc"));
    EXPECT_DOUBLE_EQ (dial->remapMax, 120.0);

    // A bound too large for a number is refused, and reading it overflows nothing.
    EXPECT_FALSE (edit (*dial, 169, "111112267e45645678956"));
    EXPECT_FALSE (edit (*dial, 170, "-1e45645678956"));
    // A refused edit must leave both bounds as they were, here the 120 from the accepted edit and
    // the original 0.
    EXPECT_DOUBLE_EQ (dial->remapMax, 120.0);
    EXPECT_DOUBLE_EQ (dial->remapMin, 0.0);

    // "DEFAULT" clears a colour, which is then not written.
    dial->dialType = 9;
    EXPECT_TRUE (edit (*dial, 93, "Gold"));
    EXPECT_TRUE (edit (*dial, 93, "DEFAULT"));
    EXPECT_FALSE (elementText (*dial).contains ("KNOB_COLOR"));
    EXPECT_FALSE (edit (*dial, 86, 9)) << "the kind it has";
}

TEST_F (XControlFamiliesTest, ADialTakesItsOwnRemappedTextAsTheValueItShows)
{
    // Over raw 0..100, each typed text sends the raw value it shows: at 0..10 at one decimal (in
    // binary, 2.3 x 100 / 10 is 22.999... and 8 of the 101 sent one lower), and where the text
    // is rounded to the decimals ("-59.3" of -60..12 is raw 1's text, its decimal raw 0.97:
    // cut, it sent 0 and showed "-60.0", 40 of the 101).
    auto* dial = addControl<XControlDialComponent> (112000);
    bindTest (*dial, 4);   // raw 0..100
    dial->remapOn = true;
    // The shown text is parsed back into a number below, so it is kept to the bare number.
    dial->showUnit = false;

    struct Remap { double minimum, maximum; int decimals; };

    // The last remap runs backwards, which the fields accept although the property rows keep the
    // maximum above the minimum. There raw 23 shows 10 - 2.3 = 7.7 and must still come back as 23.
    for (const auto& remap : { Remap { 0, 10, 1 }, Remap { -60, 12, 1 }, Remap { 0, 333, 0 }, Remap { 20, 20000, 0 }, Remap { 0, 1, 3 },
                               Remap { 10, 0, 1 } })
    {
        dial->remapMin = remap.minimum;
        dial->remapMax = remap.maximum;
        dial->remapDecimals = remap.decimals;
        int same = 0;

        for (int raw = 0; raw <= 100; ++raw)
        {
            const auto shown = dial->XgetDSPDisplayStringFromDSPValue (raw);
            const auto sent = (int) dial->XconvertDisplayDoubleToDSPRawValue (XUtility::XatofText (shown));
            // A raw value counts only if both conversions, to the DSP value and to the display raw
            // value, return it from its own text. With 0..333 at no decimals, raw 1 shows "3",
            // whose plain reverse is 0.90, yet it must give 1.
            same += sent == raw && dial->XconvertDisplayDoubleToDisplayRawValue (XUtility::XatofText (shown)) == raw ? 1 : 0;
        }

        // 101 is the number of raw values in 0..100 with both ends included.
        EXPECT_EQ (same, 101) << remap.minimum << ".." << remap.maximum << " at " << remap.decimals;
    }

    dial->remapMin = 0;
    dial->remapMax = 10;
    dial->remapDecimals = 1;
    EXPECT_EQ ((int) dial->XconvertDisplayDoubleToDSPRawValue (2.3), 23);
    // 2.35 is raw 23.5 and not the text of any raw value at one decimal, so there is no exact
    // match to take and the fraction is dropped.
    EXPECT_EQ ((int) dial->XconvertDisplayDoubleToDSPRawValue (2.35), 23) << "beyond the raw scale: cut";

    // The remap bounds are saved as the numbers they are.
    dial->remapMax = 1234567;
    dial->remapMin = 0.1;
    // The match includes the order of the two attributes and the single space between them, so
    // writing them in another order fails here even with correct numbers.
    EXPECT_TRUE (elementText (*dial).contains (" CTL_REMAP_MAX=\"1234567\" CTL_REMAP_MIN=\"0.1\"")) << elementText (*dial);
}

TEST_F (XControlFamiliesTest, ARadioGroupListsItsValuesFromTheTopDown)
{
    auto* radio = addControl<XControlDialComponent> (112000);
    radio->dialType = 12;
    bindTest (*radio, 5);   // 0..2 step 1, texts Off Low High
    auto rows = rowsOf (*radio);
    EXPECT_EQ (rows.XgetPropertyData (27).optionNames, juce::StringArray ({ "High (2)", "Low (1)", "Off (0)" }));
    // The IDs follow the values, not the place in the list: value 0 has ID 1 and value 2 has ID 3,
    // so reversing the names must reverse the IDs with them.
    EXPECT_EQ (rows.XgetPropertyData (27).optionIDs, juce::Array<int> ({ 3, 2, 1 }));
    EXPECT_FALSE (hasRow (rows, 145));
    EXPECT_TRUE (hasRow (rows, 204));

    // The choice arrives as its full option text, and the raw value behind it is what gets stored.
    EXPECT_TRUE (edit (*radio, 27, "Low (1)"));
    EXPECT_EQ (radio->actionValue, 1);

    // No step to walk: the value is typed.
    auto* stepless = addControl<XControlDialComponent> (112000);
    stepless->dialType = 12;
    bindTest (*stepless, 8);
    rows = rowsOf (*stepless);
    EXPECT_FALSE (hasRow (rows, 27));
    EXPECT_TRUE (hasRow (rows, 26));
}

TEST_F (XControlFamiliesTest, AButtonChangesItsKindWithItsActionValue)
{
    auto* button = addControl<XControlButtonComponent> (112005);
    bindTest (*button, 2);   // 0..100 step 5
    button->buttonType = 4;
    button->controlMin = 10;
    button->controlMax = 50;
    button->controlStep = 5;
    EXPECT_FALSE (hasRow (rowsOf (*button), 26));

    EXPECT_TRUE (edit (*button, 88, 1));
    // The action value is taken from the lower limit of 10, which the same edit then replaces.
    // Resetting the limits first would lose the 10.
    EXPECT_EQ (button->actionValue, 10) << "the lower limit";
    EXPECT_EQ (button->controlMin, -2147483647);
    EXPECT_EQ (button->controlMax, 2147483647);
    EXPECT_EQ (button->controlStep, 2147483647);
    EXPECT_TRUE (button->forceSend);
    // Whether the value is picked from a list (27) or typed (26) depends on the parameter's steps,
    // so either row will do.
    EXPECT_TRUE (hasRow (rowsOf (*button), 26) || hasRow (rowsOf (*button), 27));
    EXPECT_FALSE (hasRow (rowsOf (*button), 7)) << "a plain push button has no object colour";

    EXPECT_TRUE (edit (*button, 88, 5));
    // Leaving the action kind undoes what entering it set: the action value goes back to -1 and
    // the forced sending is switched off.
    EXPECT_EQ (button->actionValue, -1);
    EXPECT_FALSE (button->forceSend);

    // 20 is accepted but raised to the minimum of 50. The next edit asks for the 50 already
    // stored, so it is refused as no change.
    EXPECT_TRUE (edit (*button, 176, 20));
    EXPECT_EQ (button->minimumHoldTime, 50);
    EXPECT_FALSE (edit (*button, 176, 50));
    EXPECT_TRUE (edit (*button, 82, "DEFAULT"));
    EXPECT_EQ (button->offColour, "");

    // An image kind shows its picture rows and no caption rows.
    EXPECT_TRUE (edit (*button, 88, 12));
    auto rows = rowsOf (*button);
    EXPECT_TRUE (hasRow (rows, 80) && hasRow (rows, 81) && hasRow (rows, 176));
    EXPECT_FALSE (hasRow (rows, 79));
}

TEST_F (XControlFamiliesTest, WallItemsKeepTheUnitsLimits)
{
    auto* item = addControl<XControlZorumControlComponent> (113003);
    // 0..64 at step 1 gives exactly 64 steps, the most a selection list below accepts.
    item->controlMin = 0;
    item->controlMax = 64;
    item->controlStep = 1;

    EXPECT_TRUE (edit (*item, 33, "Ten chars!"));
    // Eleven characters, one over the limit. The warning carries the limit as its ending, while an
    // empty label gets a warning of its own.
    EXPECT_FALSE (edit (*item, 33, "Eleven char"));
    EXPECT_EQ (lastWarning(), XLiteral::XgetLiteral (473) + "10");
    EXPECT_FALSE (edit (*item, 33, ""));
    EXPECT_EQ (lastWarning(), XLiteral::XgetLiteral (474));
    // Neither refused text was stored, nor was the long one cut to fit.
    EXPECT_EQ (item->label, "Ten chars!");

    EXPECT_FALSE (edit (*item, 178, 1)) << "None";
    // The row's choice is the type plus one: choice 3 stores type 2, and choice 5 further down
    // stores type 4.
    EXPECT_TRUE (edit (*item, 178, 3));
    EXPECT_EQ (item->actionType, 2);
    EXPECT_EQ (item->actionValue, 0) << "the lower limit";
    EXPECT_FALSE (edit (*item, 178, 3)) << "the type it has";

    // A selection list holds at most 64 steps.
    EXPECT_TRUE (edit (*item, 178, 5));
    EXPECT_EQ (item->actionType, 4);
    EXPECT_EQ (item->actionValue, -1);
    // The type is moved off 4 by hand. Otherwise the next edit would be refused for choosing the
    // current type, and the step limit would not be tested.
    item->actionType = 1;
    item->controlMax = 65;
    // Drops the earlier warnings, so that the text read below must come from this refusal.
    boxes.requests.clear();
    EXPECT_FALSE (edit (*item, 178, 5));
    EXPECT_EQ (lastWarning(), XLiteral::XgetLiteral (425) + "64");
    EXPECT_EQ (item->actionType, 1);

    // The slider time-out: 0 is the default, shown as 99 and not written.
    EXPECT_TRUE (edit (*item, 178, 4));
    EXPECT_EQ ((int) rowsOf (*item).XgetPropertyData (179).value, 99);
    EXPECT_FALSE (elementText (*item).contains ("SLIDER_TIMEOUT"));
    EXPECT_TRUE (edit (*item, 179, -1));
    EXPECT_TRUE (elementText (*item).contains ("SLIDER_TIMEOUT=\"-1\""));

    // A generic item's option texts stand for its steps from MIN.
    auto* list = addControl<XControlZorumControlComponent> (113003);
    list->bindingType = QUELTO_CONTROL_GENERIC;
    list->controlMin = 0;
    list->controlMax = 10;
    list->controlStep = 2;
    // The option index is (value - MIN) / step in whole numbers: 4 / 2 = 2 gives "C", 5 / 2 is
    // also 2, and 6 / 2 = 3 is past the last of the three texts.
    list->XsetGenericControlOptionStringList ("A,B,C");
    EXPECT_EQ (list->XgetDSPDisplayStirngFromDisplayRawValue (4), "C");
    EXPECT_EQ (list->XgetDSPDisplayStirngFromDisplayRawValue (5), "C");
    EXPECT_EQ (list->XgetDSPDisplayStirngFromDisplayRawValue (6), "") << "past the options: the base text (no record)";
    list->controlStep = 0;
    EXPECT_EQ (list->XgetDSPDisplayStirngFromDisplayRawValue (4), "") << "no step: no option, no division by zero";
}

TEST_F (XControlFamiliesTest, MiniButtonsSwitchBetweenToggleAndAction)
{
    auto* button = addControl<XControlMiniButtonComponent> (113000);
    bindTest (*button, 2);
    // A lower limit other than 0 shows that the action value is taken from it when the button
    // switches to action.
    button->controlMin = 20;
    const auto action = XLabelText::XgetLabel (780), toggle = XLabelText::XgetLabel (781);

    // The button starts as a toggle, so choosing toggle is no change and returns false.
    EXPECT_FALSE (edit (*button, 28, toggle));
    EXPECT_TRUE (edit (*button, 28, action));
    EXPECT_EQ (button->actionValue, 20);
    EXPECT_TRUE (hasRow (rowsOf (*button), 26) || hasRow (rowsOf (*button), 27));

    auto copy = make<XControlMiniButtonComponent> (113000, page);
    // The clone is written into the object passed in; the button is the source. The copy must
    // carry the action flag.
    button->XobjectClone (copy.get(), true);
    EXPECT_TRUE (copy->actAsAction);

    EXPECT_TRUE (edit (*button, 28, toggle));
    EXPECT_EQ (button->actionValue, -1);

    auto rows = rowsOf (*button);
    EXPECT_FALSE (hasRow (rows, 23) || hasRow (rows, 24) || hasRow (rows, 25) || hasRow (rows, 95));
    EXPECT_TRUE (hasRow (rowsOf (*addControl (113001)), 23)) << "a knob keeps its limits";
    // The same row 33 refuses eleven characters on a wall item; here that length limit does not
    // apply.
    EXPECT_TRUE (edit (*button, 33, "A label longer than any wall controller takes"));
}

TEST_F (XControlFamiliesTest, IndicatorsNameTheirColoursAndThresholds)
{
    auto* lamp = addControl<XControlTouchPanelLEDComponent> (113006);
    EXPECT_TRUE (edit (*lamp, 212, "Green"));
    EXPECT_EQ (lamp->ledColour, 3) << "never 7";
    EXPECT_FALSE (edit (*lamp, 212, "Pink"));

    auto rows = rowsOf (*lamp);

    for (int row : { 95, 23, 24, 25, 161 })
        EXPECT_FALSE (hasRow (rows, row)) << row;

    // The ID counts from 0 and the label from 1, so ID 4 reads "Priority : 5". That text is used
    // only while the lamp has no binding.
    lamp->ledID = 4;
    lamp->XupdataLEDLabelName();
    EXPECT_EQ (lamp->ledLabel, "Priority : 5");
    bindGain (*lamp);
    // The label is stored text, so it must be rebuilt after the binding changes. It then names
    // device, module, channels and parameter.
    lamp->XupdataLEDLabelName();
    EXPECT_EQ (lamp->ledLabel, "Main DSP\nLobby Gain\nCh: 1 Aux: 1 - Gain");

    auto* led = addControl<XControlLedComponent> (112006);
    led->threshold = 10;

    // The threshold itself counts as lit: 9 is below 10 and dark, 10 is lit. The invert flag swaps
    // both results.
    for (auto c : { std::pair { 9, false }, std::pair { 10, true } })
    {
        led->displayRawValue = c.first;
        led->invert = false;
        EXPECT_EQ (led->XisLit(), c.second);
        led->invert = true;
        EXPECT_EQ (led->XisLit(), ! c.second);
    }

    auto* meter = addControl<XControlMeterComponent> (112003);
    EXPECT_FALSE (edit (*meter, 87, 1)) << "the kind it has";
    EXPECT_TRUE (edit (*meter, 75, 16)) << "the count counts even when unchanged";
    EXPECT_TRUE (edit (*meter, 76, "DEFAULT"));
    EXPECT_EQ (meter->ledColour, "");
}

TEST_F (XControlFamiliesTest, PresetButtonsFollowThePresetList)
{
    auto* presets = project->XgetPresetContainer();
    ASSERT_TRUE (presets->XaddProjectPresetData (3, "Evening", false));
    // Counted before the buttons exist, so the check below measures only what they add, whatever
    // else already listens.
    const int listenersBefore = presets->listeners.size();

    auto* button = addControl<XControlPresetButtonComponent> (112012);
    auto* twin = addControl<XControlPresetButtonComponent> (112012);
    button->presetID = twin->presetID = 3;
    EXPECT_EQ (button->width, 80);
    EXPECT_EQ (addControl (112015)->width, 60);

    // Initialising a second time must not register the button again, or each notice would reach it
    // twice.
    button->XobjectInitialize();
    button->presetID = 3;
    EXPECT_EQ (presets->listeners.size(), listenersBefore + 2) << "two buttons, each once";

    presets->XnotifyPresetModified();
    EXPECT_EQ (button->presetNameText, "Evening");
    EXPECT_EQ (twin->presetNameText, "Evening");

    auto* evening = presets->XgetProjectPreset (3);
    presets->XremoveChild (evening);
    presets->XnotifyPresetModified();
    // The shown name and the stored name part ways here: the display falls back to a label for the
    // missing preset, while presetNameText keeps the last known name.
    EXPECT_EQ (button->XgetShownPresetName(), XLabelText::XgetLabel (652));
    EXPECT_EQ (button->presetNameText, "Evening") << "the name is kept for the preset when it comes back";

    button->presetID = 1000;
    presets->XnotifyPresetModified();
    EXPECT_EQ (button->presetNameText, XLabelText::XgetLabel (696));

    // The notice names the project instead of the preset list as its source, and the button
    // answers by clearing its name text.
    button->XpresetModified (project.get());
    EXPECT_EQ (button->presetNameText, "");

    // Cut out of the project (an undo step keeps it), it leaves the list at the next notice.
    page->XremoveChild (twin);
    // The removed button is still alive and registered until this call, and it is during the
    // notice that it drops out and forgets its list.
    presets->XnotifyPresetModified();
    EXPECT_FALSE (presets->listeners.contains (twin));
    EXPECT_EQ (twin->XgetRegisteredPresetList(), nullptr);

    auto rows = rowsOf (*button);
    EXPECT_FALSE (hasRow (rows, 23) || hasRow (rows, 24) || hasRow (rows, 25));
}

TEST_F (XControlFamiliesTest, TextControlsStartWithTheirSizesAndFlags)
{
    struct Case { QueltoObjectID id; int width, height; bool available; };
    const Case cases[] = { { 116004, 100, 30, false }, { 116005, 100, 30, false }, { 116006, 60, 40, true } };

    for (auto& c : cases)
    {
        auto* control = addControl (c.id);
        EXPECT_EQ (control->width, c.width) << c.id;
        EXPECT_EQ (control->height, c.height) << c.id;
        EXPECT_EQ (control->onlineAvailable, c.available) << c.id;
    }

    auto* box = addControl<XControlCTLTextBoxComponent> (116005);
    box->valueForm = 2;
    box->longestText = 32;
    auto copy = make<XControlCTLTextBoxComponent> (116005, page);
    // Both fields are set to chosen values beforehand, so the copy can match only if the clone
    // carries them over.
    box->XobjectClone (copy.get(), true);
    EXPECT_EQ (copy->valueForm, 2);
    EXPECT_EQ (copy->longestText, 32);

    clearLog();
    // The source is a 116004 control and the target a 116005 one. The mismatch is reported in the
    // log, which was cleared just before so that exactly one line is expected.
    addControl (116004)->XobjectClone (copy.get(), true);
    EXPECT_EQ (countLog ("XControlTextBoxComponent::XobjectClone: Invalid object type!"), 1);
}
