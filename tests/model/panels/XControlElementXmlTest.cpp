/*
 * Writes panel controls to XML elements, reads them back and compares the results, covering both
 * the text that comes out and the values a reloaded control holds. The tests share one pattern: a
 * table or a hand-written element supplies the input, the fixture's elementText and loadControl
 * turn controls into text and back, and attributes or members are then compared. The first test
 * starts from live controls and goes through roundTrip, which also has xmllint judge the text. The
 * later ones look at fresh controls, at elements typed by hand in older forms, at controls bound
 * to several units, and at the extra attributes asked for by elementText's flags.
 */
#include "model/panels/PanelFixtures.h"

#include "ids/XControlGraphID.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlFixedPanelComponents.h"
#include "model/panels/XControlGraphComponent.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "model/panels/XControlPresetComponents.h"

using namespace PanelFixtures;

namespace XControlElementXmlHelpers
{
    /** Texts that would break an attribute or inject markup when written unescaped. */
    const juce::String hostile ("a\"b & <c> 'd'");

    // Counts the places where piece starts in text. The search resumes one character after the
    // last hit, not after its end, so overlapping hits count too: "aa" in "aaa" is found at 0 and
    // at 1, giving 2.
    int countOf (const juce::String& text, const juce::String& piece)
    {
        int n = 0;

        for (int at = text.indexOf (piece); at >= 0; at = text.indexOf (at + 1, piece))
            ++n;

        return n;
    }
}

using namespace XControlElementXmlHelpers;

// Adds the write, check, reload and rewrite sequence to the PanelTest fixture, whose page and
// folder it uses. The reloaded control ends up on the same page as the original, so both can be
// examined together afterwards.
class XControlElementXmlTest : public PanelTest
{
protected:
    /** Writes the control, checks the file with xmllint, reads it into a new control of the
        same ID, writes that again and expects the same bytes; the reloaded control. */
    XControlBaseComponent* roundTrip (XControlBaseComponent& control)
    {
        const auto first = elementText (control);
        auto file = folder.child ("lint.xml");
        // The XML declaration is put in front for the file only; loading and comparing use the
        // bare element text in first.
        file.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>" + first);
        // Starting at -1 means that the 0 expected below can only come from runProgram having
        // stored it.
        int exitCode = -1;
        auto lint = runProgram ({ "xmllint", "--noout", file.getFullPathName() }, exitCode);
        // An expectation rather than an assertion, because gtest's ASSERT macros return without a
        // value and so need a void function. The linter's output and the element are added to the
        // failure message.
        EXPECT_EQ (exitCode, 0) << lint << first;

        auto reloaded = loadControl (control.objectID, first);

        // Null is handed to the caller, which has to assert on it before using the control.
        if (reloaded == nullptr)
            return nullptr;

        // Comparing text catches what the reader drops: an attribute written the first time but
        // not read would be missing or different the second time.
        EXPECT_EQ (elementText (*reloaded), first);
        // The raw pointer is taken before release() empties the smart pointer. From then on the
        // page holds the control, and the returned pointer is for use only, not for deletion.
        auto* kept = reloaded.get();
        page->XaddChild (reloaded.release());
        return kept;
    }
};

// Each row is filled in, sent through roundTrip, checked, and then cloned. A row's set function
// should use values that differ from a fresh control's, since a value equal to the default would
// look right even if it were never stored.
TEST_F (XControlElementXmlTest, EveryKindAndItsCloneComeBackAsTheyWereWritten)
{
    // One kind of control: the ID to create it by, a function that fills it in, and one that
    // examines the reloaded copy. The functions take the base type, so rows of unrelated classes
    // fit in one array.
    struct Case
    {
        QueltoObjectID id;
        std::function<void (XControlBaseComponent&)> set;
        std::function<void (XControlBaseComponent&)> check;
    };

    // Members that a row sets but does not check are compared only through the written text. Row
    // 116004 has an empty check and rests on that comparison alone.
    const Case cases[] = {
        { 112015, [this] (XControlBaseComponent& c)
          {
              // Binding comes first and the range after it, so the numbers below are the ones in
              // force when the control is written.
              bindGain (c);
              c.controlMax = 100;
              c.controlMin = -20;
              c.controlStep = 5;
              c.actionValue = 7;
              c.controlDescription = hostile;
              c.showUnit = false;
              c.nonControllable = c.onlineDisable = c.useAux = c.alwaysOnline = true;
              c.networkDelay = 250;
          },
          [] (XControlBaseComponent& c)
          {
              EXPECT_EQ (c.controlDescription, hostile);
              EXPECT_FALSE (c.showUnit);
              EXPECT_EQ (c.controlMin, -20);
              EXPECT_EQ (c.networkDelay, 250);
              EXPECT_TRUE (c.nonControllable && c.onlineDisable && c.useAux && c.alwaysOnline);
              // An assertion inside a lambda leaves only that lambda. The loop still goes on to
              // the clone step and the following rows, although the test is marked as failed.
              ASSERT_EQ (c.XgetParameterCount(), 1);
              // The reloaded control must have found its parameter's definition again, not merely
              // have kept the binding.
              EXPECT_NE (c.definitionCache, nullptr);
          } },
        { 112000, [this] (XControlBaseComponent& c)
          {
              // A cast to a reference throws std::bad_cast when the object is of another class, so
              // these casts also check that the ID creates the expected kind.
              auto& dial = dynamic_cast<XControlDialComponent&> (c);
              bindGain (dial);
              dial.dialType = 11;
              dial.maxLabel = hostile;
              // The quoted part holds a comma of its own, which must pass through the file
              // unchanged.
              dial.optionLabel = "a,'b,c',d";
              dial.knobColour = hostile;
              dial.noTextInput = true;
              dial.remapOn = true;
              // 12.5 has an exact binary form, so the comparison after reloading is not blurred by
              // rounding.
              dial.remapMax = 12.5;
              dial.remapMin = -3;
              dial.remapDecimals = 2;
              dial.remapUnit = hostile;
          },
          [] (XControlBaseComponent& c)
          {
              auto& dial = dynamic_cast<XControlDialComponent&> (c);
              EXPECT_EQ (dial.dialType, 11);
              EXPECT_EQ (dial.maxLabel, hostile);
              EXPECT_EQ (dial.knobColour, hostile);
              EXPECT_TRUE (dial.remapOn);
              EXPECT_DOUBLE_EQ (dial.remapMax, 12.5);
              EXPECT_EQ (dial.remapUnit, hostile);
          } },
        { 112005, [] (XControlBaseComponent& c)
          {
              auto& button = dynamic_cast<XControlButtonComponent&> (c);
              button.buttonType = 8;
              button.offText = hostile;
              button.onText = "On";
              button.offImageName = "picture.png";
              // The length is given explicitly, so the four bytes 0x89, P, N and G are stored
              // without the literal's terminating zero. The hex escape ends at P, which is no hex
              // digit. The first byte lies outside ASCII, so the data cannot pass as plain text by
              // luck.
              button.offImageData.append ("\x89PNG", 4);
              button.onImageName = "StopCursor.png";   // an embedded resource: its bytes stay out
              button.onImageData.append ("ignored", 7);
              button.invert = true;
              button.minimumHoldTime = 120;
              button.repeatTime = 300;
          },
          [] (XControlBaseComponent& c)
          {
              auto& button = dynamic_cast<XControlButtonComponent&> (c);
              EXPECT_EQ (button.offText, hostile);
              EXPECT_EQ (button.offImageData.getSize(), 4u);
              // The seven bytes set above belong to an embedded resource's name, so they must not
              // come back from the element; the other image keeps its four.
              EXPECT_TRUE (button.onImageData.isEmpty());
              EXPECT_EQ (button.minimumHoldTime, 120);
          } },
        { 112006, [] (XControlBaseComponent& c)
          {
              auto& led = dynamic_cast<XControlLedComponent&> (c);
              led.threshold = -4;
              led.ledColour = hostile;
              led.invert = true;
          },
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlLedComponent&> (c).ledColour, hostile); } },
        { 112003, [] (XControlBaseComponent& c)
          {
              auto& meter = dynamic_cast<XControlMeterComponent&> (c);
              meter.meterType = 3;
              meter.segmentCount = 24;
              meter.ledColour = hostile;
              meter.maxLabel = "<max>";
          },
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlMeterComponent&> (c).segmentCount, 24); } },
        { 112010, [this] (XControlBaseComponent& c)
          {
              bindGain (c);
              auto graph = std::make_unique<XControlGraphID>();
              graph->moduleDefinitionName = hostile;
              graph->paramID[0] = 3;
              graph->numOfBand = 4;
              // The slot takes ownership of the binding, and graph is empty afterwards.
              c.graphBindings[0] = std::move (graph);
          },
          [] (XControlBaseComponent& c)
          {
              ASSERT_NE (c.graphBindings[0], nullptr);
              EXPECT_EQ (c.graphBindings[0]->moduleDefinitionName, hostile);
              // The band count is read from the graph component, not from the binding: the
              // numOfBand of 4 in slot 0 has to reach bandCounts[0] on loading.
              EXPECT_EQ (dynamic_cast<XControlGraphComponent&> (c).bandCounts[0], 4);
          } },
        { 112012, [] (XControlBaseComponent& c)
          {
              auto& preset = dynamic_cast<XControlPresetButtonComponent&> (c);
              preset.presetNameText = hostile;
              preset.presetID = 7;
          },
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlPresetButtonComponent&> (c).presetID, 7); } },
        { 113000, [] (XControlBaseComponent& c)
          {
              auto& mini = dynamic_cast<XControlMiniButtonComponent&> (c);
              mini.controllerID = 3;
              mini.miniLabel = hostile;
              mini.reverse = 2;
              mini.actAsAction = true;
          },
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlMiniButtonComponent&> (c).reverse, 2); } },
        { 113003, [] (XControlBaseComponent& c)
          {
              auto& item = dynamic_cast<XControlZorumControlComponent&> (c);
              item.controllerID = 31;
              item.label = hostile;
              item.actionType = 4;
              item.onText = "<on>";
              // Splits into four options: Low, 'Mid, high', an empty one, and Top. A comma inside
              // single quotes does not split, the quotes stay part of the option, and the empty
              // place between two commas is kept, so later options do not move up.
              item.XsetGenericControlOptionStringList ("Low,'Mid, high',,Top");
              item.labelImage = true;
              item.imageData.append ("bits", 4);
              item.sliderTimeout = -1;
          },
          [] (XControlBaseComponent& c)
          {
              auto& item = dynamic_cast<XControlZorumControlComponent&> (c);
              EXPECT_EQ (item.options, juce::StringArray ({ "Low", "'Mid, high'", "", "Top" }));
              EXPECT_EQ (item.sliderTimeout, -1);
          } },
        { 113005, [] (XControlBaseComponent& c) { dynamic_cast<XControlCANControlComponent&> (c).controlID = 4; },
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlCANControlComponent&> (c).controlID, 4); } },
        { 113006, [] (XControlBaseComponent& c)
          {
              // Here ledColour is a number that selects a colour name, 3 giving "Green", whereas
              // the LED and meter kinds above hold it as text.
              auto& led = dynamic_cast<XControlTouchPanelLEDComponent&> (c);
              led.ledID = 2;
              led.ledColour = 3;
              led.ledLabel = hostile;
          },
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlTouchPanelLEDComponent&> (c).XgetColourName(), "Green"); } },
        { 116004, [] (XControlBaseComponent& c) { c.nonControllable = true; }, [] (XControlBaseComponent&) {} },
        { 116005, [] (XControlBaseComponent& c)
          {
              auto& box = dynamic_cast<XControlCTLTextBoxComponent&> (c);
              box.valueForm = 4;
              box.hexConversion = 2;
              // Zero must come back as zero, not be taken for a missing value.
              box.longestText = 0;
          },
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlCTLTextBoxComponent&> (c).longestText, 0); } },
        { 116006, [] (XControlBaseComponent&) {}, [] (XControlBaseComponent& c)
          { EXPECT_TRUE (dynamic_cast<XControlCTLTextEditorComponent&> (c).loadFromFile); } },
    };

    for (auto& c : cases)
    {
        // Adds the row's ID to any failure message, as the expectations inside roundTrip and the
        // lambdas do not name the row.
        SCOPED_TRACE (c.id);
        auto* control = addControl (c.id);
        // Unlike an assertion in a row's check, this one ends the whole test, so the remaining
        // rows are not run.
        ASSERT_NE (control, nullptr);
        c.set (*control);
        auto* reloaded = roundTrip (*control);
        ASSERT_NE (reloaded, nullptr);
        c.check (*reloaded);

        // A clone (what copy and paste and an expanded window make) is filled in at every level
        // of its kind: it writes the same element.
        auto clone = make<XControlBaseComponent> (c.id, page);
        ASSERT_NE (clone, nullptr);
        // Copies from control into the clone, which was made with the same ID. The original is the
        // source, not the reloaded control, so this step does not depend on what the reader
        // restored.
        control->XobjectClone (clone.get(), true);
        EXPECT_EQ (elementText (*clone), elementText (*control));
    }
}

// Looks at controls straight from addControl, with nothing set on them. A changed default or a
// writer that stops leaving defaults out shows up here.
TEST_F (XControlElementXmlTest, InitialValuesWriteNothingOfTheirOwn)
{
    // Base attributes at their defaults are not written; each kind writes only what differs.
    struct Case { QueltoObjectID id; const char* onlyOwn; };
    // onlyOwn is an attribute that must be present even on a fresh control; an empty text means
    // none is asked for. LOAD_FILE matters for 116006: a new control starts with loadFromFile
    // true, but an element without the attribute reads as false, so the true value has to be
    // written out.
    const Case cases[] = { { 112015, "" }, { 112003, "METER_TYPE=\"1\"" }, { 112006, "" }, { 113006, "" },
                           { 112000, "DIAL_TYPE=\"2\"" }, { 112005, "BUTTON_TYPE=\"1\"" }, { 116006, "LOAD_FILE=\"TRUE\"" } };

    for (auto& c : cases)
    {
        auto* control = addControl (c.id);
        const auto text = elementText (*control);

        for (auto* name : { "MAX=", "MIN=", "STEP=", "VALUE=", "SHOW_UNIT=", "NET_DELAY=", "THIRD_PARTY=", "TO_ALL_DEVICES=",
                            "THRESHOLD=", "NUM_LED=", "LED_ID=", "BUTTON_MIN_HOLD_TIME=", "CTL_REMAP" })
        {
            // The space in front ties the match to the start of an attribute name, so "MAX=" is
            // not found inside a longer name such as D_MAX. CTL_REMAP has no equals sign and
            // therefore covers every attribute beginning with it.
            EXPECT_FALSE (text.contains (juce::String (" ") + name)) << c.id << ": " << text;
        }

        if (juce::String (c.onlyOwn).isNotEmpty())
        {
            EXPECT_TRUE (text.contains (c.onlyOwn)) << text;
        }
    }
}

// The elements are typed by hand because they hold names and values that the writer need not
// produce itself. Rows with DEF_NAME cover kinds that were told apart by a name instead of a type
// number.
TEST_F (XControlElementXmlTest, OlderFormsAreStillRead)
{
    struct Case { QueltoObjectID id; const char* element; std::function<void (XControlBaseComponent&)> check; };

    // Out-of-range numbers are cut, not refused. CONTROLLER_ID 300 keeps 8 bits, 300 - 256 = 44,
    // and PRESET_ID 70000 keeps 16 bits, 70000 - 65536 = 4464. A missing PRESET_ID gives 1000, not
    // 0.
    const Case cases[] = {
        // The binding kind and its older name; only the exact "TRUE" and "FALSE" count.
        { 115001, "<COMPONENT DEF_ID=\"115001\" THIRD_PARTY=\"TRUE\" GENERIC=\"TRUE\"/>",
          [] (XControlBaseComponent& c) { EXPECT_EQ (c.bindingType, QUELTO_CONTROL_3RD_PARTY); } },
        // (The older name 3RD_PARTY is no valid XML name: files holding it are refused by the
        // project's parser before any element sees them, so it has no row here.)
        { 112000, "<COMPONENT DEF_ID=\"112000\" SHOW_UNIT=\"false\" NON_CONTROLLABLE=\"true\" MAX=\" 12abc\" MIN=\"x\"/>",
          [] (XControlBaseComponent& c)
          {
              // Lower-case "false" and "true" are not recognised, so both flags keep their
              // defaults.
              EXPECT_TRUE (c.showUnit);
              EXPECT_FALSE (c.nonControllable);
              // Numbers are read leniently: leading blanks are skipped and reading stops at the
              // first character that is no digit, so " 12abc" gives 12 and "x" gives 0.
              EXPECT_EQ (c.controlMax, 12);
              EXPECT_EQ (c.controlMin, 0);
          } },
        // A parameter in the element's own attributes.
        { 112000, "<COMPONENT DEF_ID=\"112000\" MOD_DEF_NAME=\"Level__0\" MOD_ID=\"9\" PARAM_ID=\"2\"/>",
          [] (XControlBaseComponent& c)
          {
              // The element has no child, so its own MOD_DEF_NAME, MOD_ID and PARAM_ID must yield
              // the one parameter, with its definition found as well.
              ASSERT_EQ (c.XgetParameterCount(), 1);
              EXPECT_EQ (c.XgetFirstParameter()->XgetModuleDefinitionName(), "Level__0");
              ASSERT_NE (c.definitionCache, nullptr);
          } },
        // Kinds named by the legacy definition names.
        { 112009, "<COMPONENT DEF_ID=\"112009\" DEF_NAME=\"TextDial\"/>",
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlDialComponent&> (c).dialType, 4); } },
        { 112021, "<COMPONENT DEF_ID=\"112021\" DEF_NAME=\"CompactDial\"/>",
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlDialComponent&> (c).dialType, 0); } },
        { 112019, "<COMPONENT DEF_ID=\"112019\" DEF_NAME=\"ToggleColorButton\"/>",
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlButtonComponent&> (c).buttonType, 5); } },
        { 112017, "<COMPONENT DEF_ID=\"112017\" DEF_NAME=\"ActionColourButton\"/>",
          [] (XControlBaseComponent& c)
          {
              // The legacy name sets forceSend as well as the type. Spelling counts: under the
              // same ID 112019, ToggleColorButton gives type 5 and ToggleColourButton type 0.
              EXPECT_EQ (dynamic_cast<XControlButtonComponent&> (c).buttonType, 2);
              EXPECT_TRUE (c.forceSend);
          } },
        { 112019, "<COMPONENT DEF_ID=\"112019\" DEF_NAME=\"ToggleColourButton\"/>",
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlButtonComponent&> (c).buttonType, 0); } },
        { 112005, "<COMPONENT DEF_ID=\"112005\" NAME=\"Mute\"/>",
          [] (XControlBaseComponent& c)
          {
              auto& button = dynamic_cast<XControlButtonComponent&> (c);
              // With neither text given, NAME serves for both states of the button.
              EXPECT_EQ (button.offText, "Mute");
              EXPECT_EQ (button.onText, "Mute");
          } },
        { 112008, "<COMPONENT DEF_ID=\"112008\" DEF_NAME=\"HorizontalPeakMeter\"/>",
          [] (XControlBaseComponent& c)
          {
              auto& meter = dynamic_cast<XControlMeterComponent&> (c);
              // The name alone supplies both the type and a count of 16 segments, as the element
              // has no METER_TYPE or NUM_LED.
              EXPECT_EQ (meter.meterType, 4);
              EXPECT_EQ (meter.segmentCount, 16);
          } },
        { 112003, "<COMPONENT DEF_ID=\"112003\" METER_TYPE=\"2\" DEF_NAME=\"VerticalMeter\" NUM_LED=\"40\"/>",
          [] (XControlBaseComponent& c)
          {
              auto& meter = dynamic_cast<XControlMeterComponent&> (c);
              // An explicit METER_TYPE wins over the legacy name. The count of 40 comes back as
              // 32, while the 24 of the round-trip test is kept.
              EXPECT_EQ (meter.meterType, 2);
              EXPECT_EQ (meter.segmentCount, 32);
          } },
        // A graph binding in the element's own attributes; the loudspeaker form gives three.
        { 112010, "<COMPONENT DEF_ID=\"112010\" GRAPH_TYPE=\"100\" MOD_DEF_NAME=\"LSMGT__0\" DEVICE_PERM_ID=\"9\"/>",
          [] (XControlBaseComponent& c)
          {
              // Goes through all ten slots, so the test also fails when a slot other than 0, 5 and
              // 6 is filled.
              for (int slot = 0; slot < 10; ++slot)
                  EXPECT_EQ (c.graphBindings[(size_t) slot] != nullptr, slot == 0 || slot == 5 || slot == 6) << slot;

              // A slot's index is the graph type it holds: type 5 sits in slot 5. The module ID of
              // 9 in slot 6 comes from DEVICE_PERM_ID, as the element has no module ID of its own.
              EXPECT_EQ (c.graphBindings[5]->graphType, 5u);
              EXPECT_EQ (c.graphBindings[6]->moduleID, 9);
              EXPECT_EQ (c.graphBindings[0]->moduleDefinitionName, "LSMGT__0");
          } },
        // Numbers keep their low bits; a wall item's REVERSE 2 shows off and is not written.
        { 113000, "<COMPONENT DEF_ID=\"113000\" CONTROLLER_ID=\"300\"/>",
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlMiniControlComponent&> (c).controllerID, 44); } },
        { 112012, "<COMPONENT DEF_ID=\"112012\" PRESET_ID=\"70000\"/>",
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlPresetButtonComponent&> (c).presetID, 4464); } },
        { 112012, "<COMPONENT DEF_ID=\"112012\"/>",
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlPresetButtonComponent&> (c).presetID, 1000); } },
        // A CAN key of a template names its number CONTROLLER_ID.
        { 113004, "<COMPONENT DEF_ID=\"113004\" CONTROLLER_ID=\"3\" MINI_LABEL=\"Button 4\"/>",
          [] (XControlBaseComponent& c) { EXPECT_EQ (dynamic_cast<XControlCANControlComponent&> (c).controlID, 3); } },
        // A colour outside the eight is kept and shown as the first.
        { 113006, "<COMPONENT DEF_ID=\"113006\" LED_COLOUR=\"9\"/>",
          [] (XControlBaseComponent& c)
          {
              auto& led = dynamic_cast<XControlTouchPanelLEDComponent&> (c);
              EXPECT_EQ (led.ledColour, 9);
              EXPECT_EQ (led.XgetColourName(), "Red");
          } },
        { 116006, "<COMPONENT DEF_ID=\"116006\"/>",
          [] (XControlBaseComponent& c) { EXPECT_FALSE (dynamic_cast<XControlCTLTextEditorComponent&> (c).loadFromFile); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.element);
        // The control is not added to the page; it is destroyed at the end of each pass, so rows
        // cannot affect one another through it.
        auto control = loadControl (c.id, c.element);
        ASSERT_NE (control, nullptr);
        c.check (*control);
    }

    // The legacy name goes back only into the panel files of PC and touch-panel units.
    auto dial = loadControl<XControlDialComponent> (112009, "<COMPONENT DEF_ID=\"112009\" DEF_NAME=\"TextDial\"/>");
    EXPECT_TRUE (elementText (*dial).contains ("DIAL_TYPE=\"4\""));
    EXPECT_FALSE (elementText (*dial).contains ("DEF_NAME"));
    // The third argument asks for the form with the legacy name. The two calls above leave it at
    // its default and get the type number without DEF_NAME.
    EXPECT_EQ (elementAttribute (elementText (*dial, false, true), "DEF_NAME"), "TextDial");

    // A loudspeaker graph over a slot its children already filled does not load.
    clearLog();
    // The child has taken slot 5 by the time type 100 wants slots 0, 5 and 6.
    loadControl (112010, "<COMPONENT DEF_ID=\"112010\" GRAPH_TYPE=\"100\"><GRAPH_CONTROL GRAPH_TYPE=\"5\"/></COMPONENT>", false);
    // The log was cleared just before, so the single entry belongs to this load.
    EXPECT_EQ (countLog ("Error loading PelZidadid LoudSpeaker Graph ID: Duplicate ID"), 1);

    // Of two graph children of one type the first stays.
    auto graph = loadControl (112010, "<COMPONENT DEF_ID=\"112010\"><GRAPH_CONTROL GRAPH_TYPE=\"7\" GRAPH_MODULE_ID=\"1\"/>"
                                      "<GRAPH_CONTROL GRAPH_TYPE=\"7\" GRAPH_MODULE_ID=\"2\"/></COMPONENT>");
    // Both children want slot 7. Module 1 stays, module 2 is dropped with one log entry, and
    // unlike the loudspeaker case the control still loads.
    EXPECT_EQ (graph->graphBindings[7]->moduleID, 1);
    EXPECT_EQ (countLog ("Duplicate graph type definition ID:7"), 1);
}

// Covers controls that address several units: two lists, of device IDs and of unit types, are
// matched by position, and one child element serves as the template for a parameter per pair.
TEST_F (XControlElementXmlTest, EveryUnitControlKeepsItsTemplateAndPairsItsLists)
{
    auto control = loadControl (112012, "<COMPONENT DEF_ID=\"112012\" TO_ALL_DEVICES=\"TRUE\" ALL_DEVICE_ID=\"12 34\t56\" ALL_DSP_TYPE=\"0\n1\">"
                                        "<DSP_CONTROL MOD_DEF_NAME=\"CPU____0\" MOD_ID=\"1\" MOD_TYPE=\"7\" CHNL_ID=\"255\"/></COMPONENT>");
    ASSERT_NE (control, nullptr);
    // Space, tab and line break all separate entries. There are three IDs but only two types, so
    // 56 has no partner and is left out.
    EXPECT_EQ (control->allDeviceIDs, juce::Array<juce::int64> ({ 12, 34 }));
    EXPECT_EQ (control->allDSPTypes, juce::Array<juce::int32> ({ 0, 1 }));
    // One child element and two pairs give two parameters, which differ in their device ID.
    ASSERT_EQ (control->XgetParameterCount(), 2);
    EXPECT_EQ (control->parameters[0]->XgetDevicePhysicalID(), 12u);
    EXPECT_EQ (control->parameters[1]->XgetDevicePhysicalID(), 34u);
    EXPECT_EQ (control->parameters[0]->XgetModuleDefinitionName(), "CPU____0");
    // The type decides the module name: type 0 keeps the template's CPU____0, and type 1 has it
    // replaced.
    EXPECT_EQ (control->parameters[1]->XgetModuleDefinitionName(), "VRNCPU_0") << "the Varnel unit's preset module";

    const auto text = elementText (*control);
    // Writing uses the paired lists, so 56 is gone and single spaces stand between entries
    // whatever separated them before.
    EXPECT_EQ (elementAttribute (text, "ALL_DEVICE_ID"), "12 34");
    EXPECT_EQ (elementAttribute (text, "ALL_DSP_TYPE"), "0 1");
    // The two parameters are not written one by one. The template alone goes out, since the lists
    // are enough to build them again.
    EXPECT_EQ (countOf (text, "<DSP_CONTROL"), 1);

    // Unsigned 64-bit device IDs survive whole.
    auto wide = loadControl (112012, "<COMPONENT DEF_ID=\"112012\" TO_ALL_DEVICES=\"TRUE\" ALL_DEVICE_ID=\"18446744073709551615\" ALL_DSP_TYPE=\"1\"/>");
    // This is 2^64 - 1, the largest unsigned 64-bit number. The list holds signed 64-bit entries,
    // where the same bits mean -1, so reading must not cap the value and writing must treat it as
    // unsigned.
    EXPECT_EQ (elementAttribute (elementText (*wide), "ALL_DEVICE_ID"), "18446744073709551615");
}

// The second argument of elementText asks for the range and value texts, which the plain project
// form leaves out.
TEST_F (XControlElementXmlTest, UnitsThatDrawTheControlGetItsRangeAndValueTexts)
{
    auto* control = addControl (112000);
    bindTest (*control, 0);   // D -100..100 step 10 with value texts
    // These limits are narrower than the definition's -100 to 100, and D_MAX and D_MIN must show
    // them instead of the definition's.
    control->controlMin = -20;
    control->controlMax = 10;
    const auto text = elementText (*control, true, false);

    EXPECT_EQ (elementAttribute (text, "D_MAX"), "10");
    EXPECT_EQ (elementAttribute (text, "D_MIN"), "-20");
    EXPECT_EQ (elementAttribute (text, "D_STEP"), "10");
    EXPECT_EQ (elementAttribute (text, "MAP_STR"), "TRUE");
    // From -20 to 10 in steps of 10 the values are -20, -10, 0 and 10, so four texts are written,
    // each named after its value. Below zero the text is the number itself; 20 lies beyond the
    // control's limit and gets none.
    EXPECT_EQ (elementAttribute (text, "STR_-20"), "-20");
    EXPECT_EQ (elementAttribute (text, "STR_-10"), "-10");
    EXPECT_EQ (elementAttribute (text, "STR_0"), "v0");
    EXPECT_EQ (elementAttribute (text, "STR_10"), "v10");
    EXPECT_EQ (elementAttribute (text, "STR_20"), "<absent>");
    EXPECT_FALSE (elementText (*control).contains ("D_MAX")) << "the project file has none of them";

    // A definition without a step gives its first value text only (no grid to walk).
    auto* stepless = addControl (112000);
    bindTest (*stepless, 8);
    const auto steplessText = elementText (*stepless, true, false);
    // The step is written as 0 rather than left out.
    EXPECT_EQ (elementAttribute (steplessText, "D_STEP"), "0");
    EXPECT_EQ (elementAttribute (steplessText, "STR_0"), "Off");
    EXPECT_EQ (elementAttribute (steplessText, "STR_1"), "<absent>");

    // Value texts are escaped like every text.
    auto* hostileTexts = addControl<XControlDialComponent> (112000);
    bindTest (*hostileTexts, 5);
    hostileTexts->hasDynamicNames = true;
    // With dynamic names on, the first name in the list becomes the text for value 0. It must read
    // back exactly, quotes and angle brackets included.
    hostileTexts->dynamicNames = juce::StringArray { hostile };
    EXPECT_EQ (elementAttribute (elementText (*hostileTexts, true, false), "STR_0"), hostile);
}
