// What the elements of a web panel write into the page file, the object-list script and the web
// server's binding lines: golden bytes for every kind, the control fields, the control hash and
// the escaping of every user text.

#include "PanelFixtures.h"

#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XDrawingComponents.h"
#include "services/XUtility.h"
#include "support/TestPrograms.h"

#include <gtest/gtest.h>

using namespace PanelFixtures;

namespace
{
    /** The page and object-list streams of one page, on temporary files. */
    struct WebStreams
    {
        // The order of the members matters: the streams open these files, so the files must be
        // built first. Members are destroyed in reverse, so the streams close before the temporary
        // files are deleted.
        juce::TemporaryFile pageFile { ".html" }, scriptFile { ".js" };
        std::unique_ptr<juce::FileOutputStream> page { pageFile.getFile().createOutputStream() };
        std::unique_ptr<juce::FileOutputStream> script { scriptFile.getFile().createOutputStream() };

        // The stream buffers what it is given. Without the flush the file read back could lack the
        // last part of the text.
        juce::String pageText() { page->flush(); return pageFile.getFile().loadFileAsString(); }
        juce::String scriptText() { script->flush(); return scriptFile.getFile().loadFileAsString(); }
    };

    // The style line of an element whose font size and colours were not changed. It includes the
    // comma and the line feed, so the next field can follow directly in an expected text.
    const juce::String defaultColours ("fontSize:15, objColor:\"black\", borderColor:\"darkslategrey\", textColor:\"white\",\n");

    /** The control fields of an unbound control without definition. */
    const juce::String unboundFields ("numParam:0,\nnonControl:false,\n"
                                      "uimax:2147483647, uimin:-2147483647, uistep:2147483647, unit:\"\", showunit:true, precision:0");

    /** Runs a script with node and gives what it printed (the test fails when node fails). */
    juce::String runNode (const juce::String& program)
    {
        // Starts as a failure value, so a program that never sets it cannot pass. The check is an
        // expectation, which lets the output come back to the caller even after an error. Node has
        // to be installed at the fixed path.
        int exitCode = -1;
        const auto output = runProgram ({ "/usr/bin/node", "-e", program }, exitCode);
        EXPECT_EQ (exitCode, 0) << output;
        return output.trimEnd();
    }
}

// Writes single elements and compares the complete text. The control hash is a member, so the
// bindings of several writes in one test add up until the binding lines are written.
class XWebOutputTest : public PanelTest
{
protected:
    /** A sized element of the object ID at a place, with its component ID. */
    template <typename T>
    T* element (QueltoObjectID id, juce::uint16 componentID, int x = 0, int y = 0, int w = 10, int h = 10)
    {
        auto* placed = addControl<T> (id);
        placed->componentID = componentID;
        placed->x = x;
        // Scripts show y moved down by 30: 0 is written as 30, 40 as 70 and -40 as -10. The x
        // value is written unchanged.
        placed->y = y;
        placed->width = w;
        placed->height = h;
        return placed;
    }

    /** The script object and markup of one element written as slot `slot`. */
    std::pair<juce::String, juce::String> write (XSizableComponent& e, int slot = 0, int pageIndex = 0)
    {
        WebStreams streams;
        // The writer takes the counter by reference: its value picks the slot in G_objectList, and
        // one written element must move it on by exactly one.
        int counter = slot;
        EXPECT_TRUE (e.XgenerateWebFiles (streams.page.get(), streams.script.get(), hash, pageIndex, counter));
        EXPECT_EQ (counter, slot + 1);
        // Script first, markup second. Both texts are copied out before the streams and their
        // temporary files are gone.
        return { streams.scriptText(), streams.pageText() };
    }

    XWebControlHash hash;
};

TEST_F (XWebOutputTest, DrawingElementsWriteTheirObjectsAndMarkup)
{
    // The filled rectangle of the documentation: counter 3 -> 4.
    auto* rectangle = element<XDrawingRectangleComponent> (70011, 12, 10, 40, 60, 60);
    // Filling changes the type word to SolidRectangle. An unfilled rectangle is written as
    // Rectangle, as the test of the missing stream shows.
    rectangle->fillArea = true;
    rectangle->objectColourName = "black";
    rectangle->borderColourName = "darkslategrey";
    rectangle->textColourName = "white";
    // From here on the name page stands for the markup and hides the fixture's page, so the page
    // is renamed through this-> further down.
    auto [script, page] = write (*rectangle, 3);
    EXPECT_EQ (script, "G_objectList[3] =\n{\nobjType:\"SolidRectangle\", objName:\"X_12\", \nx:10, y:70, width:60, height:60,\n"
                       + defaultColours + "lineThickness:1\n\n};\n");
    EXPECT_EQ (page, "   <!-- Rectangle -->\n   <div class=\"XRectangleObject\" id=\"X_12_Obj\" ></div>\n");

    // Odd and negative sizes show how the halves are rounded. Integer division cuts towards zero,
    // so 61 gives 30 and -5 gives -2, not -3.
    auto* ellipse = element<XDrawingEllipseComponent> (70017, 5, 0, -40, 61, -5);
    ellipse->lineThickness = 3;
    auto [ellipseScript, ellipsePage] = write (*ellipse);
    EXPECT_TRUE (ellipseScript.startsWith ("G_objectList[0] =\n{\nobjType:\"Ellipse\", objName:\"X_5\", \nx:0, y:-10, width:61, height:-5,\n"));
    EXPECT_TRUE (ellipseScript.endsWith ("lineThickness:3, halfWidth:30, halfHeight:-2\n\n};\n")) << ellipseScript;
    EXPECT_EQ (ellipsePage, "   <!-- Ellipse -->\n   <div class=\"XEllipseObject\" id=\"X_5_Obj\" ></div>\n");

    auto* line = element<XDrawingLineComponent> (70016, 6);
    line->lineType = 8;
    auto [lineScript, linePage] = write (*line);
    EXPECT_TRUE (lineScript.contains ("objType:\"Line\"") && lineScript.endsWith ("lineThickness:1\n\n};\n")) << lineScript;
    EXPECT_EQ (linePage, "   <!-- Line -->\n   <div class=\"XLineObject\" id=\"X_6_Obj\" ></div>\n");

    auto* label = element<XDrawingLabelComponent> (70010, 7);
    // A line feed in a label is written as a blank, in objLabel and in labelText alike, so the
    // text stays on one line.
    label->labelText = "two\nlines";
    auto [labelScript, labelPage] = write (*label);
    EXPECT_TRUE (labelScript.endsWith (",\nobjLabel:\"two lines\", labelText:\"two lines\"\n};\n")) << labelScript;
    EXPECT_EQ (labelPage, "   <!-- Label -->\n   <div class=\"XLabelObject\" id=\"X_7_Obj\" >\n"
                          "   <div class=\"XLabelName\" id=\"X_7_Name\"></div>\n   </div>\n");

    auto* image = element<XDrawingImageComponent> (70015, 8);
    // The script carries just the name of the picture. Its bytes do not appear in the object or
    // the markup.
    image->imageName = "logo.png";
    auto [imageScript, imagePage] = write (*image);
    EXPECT_TRUE (imageScript.endsWith (",\nimage:\"logo.png\"\n\n};\n")) << imageScript;
    EXPECT_EQ (imagePage, "   <!-- Image -->\n   <div class=\"XImageObject\" id=\"X_8_Obj\" ></div>\n");

    // Page buttons: type 2 names its picture first; other types write no type word. The page
    // they open is the device's.
    this->page->XsetName ("Main Page");
    // The fields column holds what follows the common lines, up to the end of the object. An empty
    // type word still gives a complete object with the button's markup.
    struct ButtonCase { QueltoObjectID id; int type; const char* typeWord; const char* fields; };
    const ButtonCase buttons[] = {
        { 112016, 1, "PageButton", "objLabel:\"Go on\", page:\"Main_Page.html\"\n" },
        { 112016, 2, "PageImageButton", "image:\"b.png\", objLabel:\"Go on\", page:\"Main_Page.html\"\n" },
        { 112022, 0, "", "objLabel:\"Go on\", page:\"Main_Page.html\"\n" },
        { 112023, 3, "", "objLabel:\"Go on\", page:\"Main_Page.html\"\n" },
    };

    for (auto& c : buttons)
    {
        auto* button = element<XDrawingPageButtonComponent> (c.id, 9);
        button->buttonType = c.type;
        button->buttonLabel = "Go\non";
        // The link is a file name made from the name of the page: the blank becomes an underscore
        // and .html is added, so "Main Page" opens Main_Page.html.
        button->pageName = "Main Page";
        button->imageName = "b.png";
        auto [buttonScript, buttonPage] = write (*button);
        EXPECT_TRUE (buttonScript.contains (juce::String ("objType:\"") + c.typeWord + "\", objName:\"X_9\", \n")) << c.id << buttonScript;
        EXPECT_TRUE (buttonScript.endsWith (juce::String (",\n") + c.fields + "\n};\n")) << c.id << buttonScript;
        // The markup is the same for each of these button types. What separates them is the type
        // word and the image field in the script.
        EXPECT_EQ (buttonPage, "   <!-- Page Button -->\n   <div class=\"XButtonObject\" id=\"X_9_Obj\" >\n"
                               "   <div class=\"XButtonName\" id=\"X_9_Name\"></div>\n"
                               "   <div class=\"XButtonAction\" id=\"X_9_Action\"></div>\n   </div>\n") << c.id;
    }
}

// Two ways of not getting a whole element: an error, which returns false and may leave part of the
// text behind, and an element kind that is skipped on purpose and returns true.
TEST_F (XWebOutputTest, CommonLinesFailWithoutStreamsAndAWebBrowserWritesNothing)
{
    auto* rectangle = element<XDrawingRectangleComponent> (70011, 4);
    WebStreams streams;
    int counter = 2, pageIndex = 0;

    // The head is written and the counter advances; the common lines are refused.
    EXPECT_FALSE (rectangle->XgenerateWebFiles (nullptr, streams.script.get(), hash, pageIndex, counter));
    // The slot is used up although the call failed, and the object in the script stays open
    // without its closing brace. After a false result the script is therefore not usable as it
    // stands.
    EXPECT_EQ (counter, 3);
    EXPECT_EQ (streams.scriptText(), "G_objectList[2] =\n{\nobjType:\"Rectangle\", objName:\"X_4\", \n");
    EXPECT_EQ (countLog ("XSizableComponent::XgenerateWebFiles: null file stream! Abort!"), 1);

    auto* browser = element<XDrawingWebBrowserComponent> (112105, 11);
    EXPECT_TRUE (browser->XgenerateWebFiles (streams.page.get(), streams.script.get(), hash, pageIndex, counter));
    // The skipped browser takes no slot, so the counter stays at 3 and the object list gets no
    // hole. The log line is the only sign that the element was left out.
    EXPECT_EQ (counter, 3);
    EXPECT_EQ (streams.pageText(), "");
    EXPECT_EQ (countLog ("a web page cannot show a web browser element (X_11)"), 1);
}

TEST_F (XWebOutputTest, ControlsWriteTheirCommonFieldsAndKindFields)
{
    // An unbound dial of each kind: the type word, the control fields and the kind's fields.
    struct DialCase { int kind; const char* typeWord; const char* extra; };
    // Kinds 0 and 13 lie outside the known dials. They still write an object with their control
    // fields, but with an empty type word and without markup.
    const DialCase dials[] = {
        { 0, "", "" }, { 1, "Dial", "" }, { 2, "VerticalSlider", "" }, { 8, "CompactDial", "" }, { 12, "OptionDial", "" },
        { 9, "VerticalSimpleSlider", ",\nobjKnobColor:\"WhiteSmoke\", objRailColor:\"Grey\"" }, { 13, "", "" },
    };

    for (auto& c : dials)
    {
        auto* dial = element<XControlDialComponent> (112000, 12);
        dial->dialType = c.kind;
        // Both colours are set for each dial in the loop, yet of the kinds listed only the
        // vertical simple slider writes them. The others prove that the fields do not leak into
        // their objects.
        dial->knobColour = "WhiteSmoke";
        dial->railColour = "Grey";
        auto [script, page] = write (*dial);
        EXPECT_EQ (script, juce::String ("G_objectList[0] =\n{\nobjType:\"") + c.typeWord + "\", objName:\"X_12\", \n"
                           + "x:0, y:30, width:10, height:10,\n" + defaultColours + unboundFields + c.extra + "\n};\n") << c.kind;
        EXPECT_EQ (page.isEmpty(), c.kind == 0 || c.kind == 13) << c.kind;
    }

    auto* button = element<XControlButtonComponent> (112005, 12);
    // A button of this type sends a fixed number, so its action value is written behind the label.
    button->buttonType = 1;
    button->offText = "Mute";
    button->actionValue = 1;
    EXPECT_TRUE (write (*button, 3).first.endsWith (unboundFields + ",\nobjLabel:\"Mute\", actionValue:1\n\n};\n"));

    // This type has an on and an off state: it writes both labels, the off colour and invert as
    // reverse. The action value set above is still 1 but no longer appears.
    button->buttonType = 11;
    button->onText = "On\nAir";
    button->offColour = "DarkRed";
    button->invert = true;
    auto [momentary, momentaryPage] = write (*button);
    EXPECT_TRUE (momentary.contains ("objType:\"ToggleRoundButton\""));
    EXPECT_TRUE (momentary.endsWith (",\nobjLabel:\"Mute\", objOnLabel:\"On Air\", objOffColor:\"DarkRed\", reverse:true\n\n};\n")) << momentary;
    EXPECT_EQ (momentaryPage, "   <!-- Momentary Button -->\n   <div class=\"XButtonObject\" id=\"X_12_Obj\" >\n"
                              "   <div class=\"XButtonOffMask\" id=\"X_12_OffMask\"></div>\n"
                              "   <div class=\"XButtonName\" id=\"X_12_Name\"></div>\n"
                              "   <div class=\"XButtonAction\" id=\"X_12_Action\"></div>\n"
                              "   <div class=\"XControlOff\" id=\"X_12_Off\"></div>\n   </div>\n");

    // The picture type puts the two image names on a line of their own before the fields shared
    // with the other on/off button. Labels and colour remain from the steps above.
    button->buttonType = 8;
    button->offImageName = "off.png";
    button->onImageName = "on.png";
    EXPECT_TRUE (write (*button).first.endsWith (unboundFields + ",\nimage:\"off.png\", onImage:\"on.png\",\nobjLabel:\"Mute\", objOnLabel:\"On Air\", "
                                                                 "objOffColor:\"DarkRed\", reverse:true\n\n};\n"));
    // An unknown button type drops the fields of its kind as well as the markup. The object then
    // ends right after the common control fields.
    button->buttonType = 14;
    auto [unknown, unknownPage] = write (*button);
    EXPECT_TRUE (unknown.contains ("objType:\"\"") && unknown.endsWith (unboundFields + "\n};\n")) << unknown;
    EXPECT_EQ (unknownPage, "");

    auto* led = element<XControlLedComponent> (112006, 3);
    led->invert = true;
    led->threshold = -5;
    led->ledColour = "Lime";
    led->nonControllable = true;
    auto [ledScript, ledPage] = write (*led);
    // The comparison starts at precision because the shared constant contains nonControl:false,
    // and this lamp is set to be non-controllable. The threshold keeps its sign.
    EXPECT_TRUE (ledScript.endsWith ("precision:0,\nreverse:true, threshold:-5, ledColor:\"Lime\"\n\n};\n")) << ledScript;
    EXPECT_EQ (ledPage, "   <!-- Led -->\n   <div class=\"XLedObject\" id=\"X_3_Obj\" >\n"
                        "   <div class=\"XLedOnMask\" id=\"X_3_OnMask\"></div>\n   <div class=\"XLedOffMask\" id=\"X_3_OffMask\"></div>\n"
                        "   <div class=\"XLedValueHolder\" id=\"X_3_ValueHolder\">\n"
                        "   <input class=\"XLedValue\" id=\"X_3_Value\" type=\"text\" readonly></div>\n"
                        "   <div class=\"XControlOff\" id=\"X_3_Off\"></div>\n   </div>\n");

    auto* meter = element<XControlMeterComponent> (112003, 3);
    meter->ledColour = "Red";
    meter->ledOffColour = "Silver";
    // The value field of a meter is read-only in the markup without any setting, as it shows a
    // level and takes no input.
    auto [meterScript, meterPage] = write (*meter);
    EXPECT_TRUE (meterScript.contains ("objType:\"VerticalMeter\""));
    EXPECT_TRUE (meterScript.endsWith ("precision:0,\nobjLEDColor:\"Red\", objLEDOffColor:\"Silver\"\n};\n")) << meterScript;
    EXPECT_EQ (meterPage, "   <!-- Vertical Meter -->\n   <div class=\"XVerticalMeterObject\" id=\"X_3_Obj\" >\n"
                          "   <div class=\"XVerticalMeterScale\" id=\"X_3_Scale\"></div>\n"
                          "   <div class=\"XVerticalMeterMask\" id=\"X_3_Mask\"></div>\n"
                          "   <div class=\"XVerticalMeterOffMask\" id=\"X_3_OffMask\"></div>\n"
                          "   <div class=\"XVerticalMeterPeak\" id=\"X_3_Peak\"></div>\n"
                          "   <div class=\"XVerticalMeterValueHolder\" id=\"X_3_ValueHolder\">\n"
                          "   <input class=\"XVerticalMeterValue\" id=\"X_3_Value\" type=\"text\" readonly></div>\n"
                          "   <div class=\"XControlOff\" id=\"X_3_Off\"></div>\n   </div>\n");
    // Unlike the button, a meter of unknown type still writes its two LED colours. Only the type
    // word and the markup are empty.
    meter->meterType = 5;
    auto [meterUnknown, meterUnknownPage] = write (*meter);
    EXPECT_TRUE (meterUnknown.contains ("objType:\"\"") && meterUnknown.endsWith ("objLEDOffColor:\"Silver\"\n};\n"));
    EXPECT_EQ (meterUnknownPage, "");

    // The text box has no fields of its own, so its object ends after the common ones. Its input
    // field can be edited, in contrast to those of the lamp and the meter.
    auto* text = element<XControlTextBoxComponent> (116004, 4);
    auto [textScript, textPage] = write (*text);
    EXPECT_TRUE (textScript.endsWith (unboundFields + "\n};\n"));
    EXPECT_EQ (textPage, "   <!-- Text Box -->\n   <div class=\"XTextBoxObject\" id=\"X_4_Obj\" >\n"
                         "   <div class=\"XTextBoxValueHolder\" id=\"X_4_ValueHolder\">\n"
                         "   <input class=\"XTextBoxValue\" id=\"X_4_Value\" type=\"text\" ></div>\n"
                         "   <div class=\"XControlOff\" id=\"X_4_Off\"></div>\n   </div>\n");
}

TEST_F (XWebOutputTest, DialMarkupOfEveryKind)
{
    // The blank before the closing bracket matters: it is the place where readonly is put for a
    // locked control, and the replacement at the end of this test searches for it.
    const juce::String holder = "   <div class=\"XDialValueHolder\" id=\"X_7_ValueHolder\">\n"
                                "   <input class=\"XDialValue\" id=\"X_7_Value\" type=\"text\" ></div>\n";
    const juce::String upDown = "   <div class=\"XDialUp\" id=\"X_7_Up\" ></div>\n   <div class=\"XDialDown\" id=\"X_7_Down\" ></div>\n";
    const juce::String end = "   <div class=\"XControlOff\" id=\"X_7_Off\"></div>\n   </div>\n";
    // Opens the outer element, which the text in end closes again. A markup built from these parts
    // therefore needs both.
    const auto box = [] (const char* c) { return juce::String ("   <div class=\"") + c + "\" id=\"X_7_Obj\" >\n"; };
    const auto slider = [&] (const char* o, const char* thumb)
    {
        // toRawUTF8 points into a temporary string. That string lives until the end of the whole
        // return expression, so box can still read it here.
        return box ((juce::String ("X") + o + "SliderObject").toRawUTF8())
             + "   <div class=\"X" + o + "SliderSlit\" id=\"X_7_Slit\"></div>\n   <div class=\"" + thumb + "\" id=\"X_7_Thumb\"></div>\n"
             + "   <div class=\"X" + o + "SliderValueHolder\" id=\"X_7_ValueHolder\">\n"
             + "   <input class=\"X" + o + "SliderValue\" id=\"X_7_Value\" type=\"text\" ></div>\n" + end;
    };
    // Shared by kinds 4 and 8, whose markup is the same down to the heading.
    const juce::String textDial = box ("XDialObject") + "   <div class=\"XDialThumb\" id=\"X_7_Thumb\" ></div>\n"
                                  "   <div class=\"XDialIndicator\" id=\"X_7_Indicator\" ></div>\n" + holder + end;
    // Shared by kinds 7 and 12. They differ in the heading, while both show a select element with
    // no entries in it.
    const juce::String option = box ("XOptionObject") + "   <select class=\"XOptionSelect\" id=\"X_7_Select\" ></select>\n" + end;

    // Kinds 9 and 10 differ from sliders 2 and 3 in the heading and the class of the thumb. Kind
    // 11 is the one with a nested element, a mark inside its rotating thumb.
    const std::pair<int, juce::String> kinds[] = {
        { 1, "   <!-- Round Dial -->\n" + box ("XDialObject") + "   <div class=\"XDialRotateThumb\" id=\"X_7_RotateThumb\" ></div>\n" + upDown + holder + end },
        { 2, "   <!-- Vertical Slider -->\n" + slider ("Vertical", "XVerticalSliderThumb") },
        { 3, "   <!-- Horizontal Slider -->\n" + slider ("Horizontal", "XHorizontalSliderThumb") },
        { 4, "   <!-- Text Dial -->\n" + textDial },
        { 5, "   <!-- Up Down Dial -->\n" + box ("XDialObject") + upDown + holder + end },
        { 6, "   <!-- Up Down Scale Dial -->\n" + box ("XDialObject") + upDown + "   <div class=\"XDial1X\" id=\"X_7_1X\" ></div>\n"
                 "   <div class=\"XDial5X\" id=\"X_7_5X\" ></div>\n   <div class=\"XDial10X\" id=\"X_7_10X\" ></div>\n" + holder + end },
        { 7, "   <!-- Option Dial -->\n" + option },
        { 8, "   <!-- Text Dial -->\n" + textDial },
        { 9, "   <!-- Vertical Simple Slider -->\n" + slider ("Vertical", "XVerticalSimpleSliderThumb") },
        { 10, "   <!-- Horizontal Simple Slider -->\n" + slider ("Horizontal", "XHorizontalSimpleSliderThumb") },
        { 11, "   <!-- Simple Round Dial -->\n" + box ("XDialObject") + "   <div class=\"XDialSimpleRotateThumb\" id=\"X_7_RotateThumb\" >\n"
                  "        <div class=\"XDialSimpleRotateMark\" id=\"X_7_RotateMark\" ></div>\n</div>\n" + upDown + holder + end },
        { 12, "   <!-- Radio Button Dial TEMP use Option menu -->\n" + option },
    };

    for (auto& [kind, markup] : kinds)
    {
        auto* dial = element<XControlDialComponent> (112000, 7);
        dial->dialType = kind;
        EXPECT_EQ (write (*dial).second, markup) << kind;

        // Non-controllable: read-only value fields, a disabled menu.
        dial->nonControllable = true;
        // The locked markup is derived from the normal one by replacing text. Each kind holds one
        // of the two patterns, a text input or a menu, so the expectation really changes for all
        // of them.
        const auto locked = markup.replace ("type=\"text\" >", "type=\"text\" readonly>").replace ("_Select\" >", "_Select\" disabled>");
        EXPECT_EQ (write (*dial).second, locked) << kind;
    }
}

TEST_F (XWebOutputTest, OptionListsOfLuaDriverDials)
{
    // The label is split at every single blank. Two blanks in a row give an empty entry between
    // them, and a lone blank gives two empty entries. The word dynamic is special only in lower
    // case.
    const std::pair<const char*, const char*> cases[] = {
        { "Low Mid High", "mapStr:true, str:[\"Low\", \"Mid\", \"High\"],\n" },
        { "Low  Mid High", "mapStr:true, str:[\"Low\", \"\", \"Mid\", \"High\"],\n" },
        { " ", "mapStr:true, str:[\"\", \"\"],\n" },
        { "dynamic", "dynamicOptions:true,\n" },
        { "Dynamic", "mapStr:true, str:[\"Dynamic\"],\n" },
    };

    for (auto& [label, fields] : cases)
    {
        auto* dial = element<XControlDialComponent> (112000, 2);
        dial->dialType = 7;
        dial->bindingType = QUELTO_CONTROL_LUA_DRIVER;
        dial->optionLabel = label;
        // Comparing from the start of the object also fixes the place of the option list: after
        // the names and before the position.
        EXPECT_TRUE (write (*dial).first.startsWith (juce::String ("G_objectList[0] =\n{\nobjType:\"OptionDial\", objName:\"X_2\", \n") + fields
                                                     + "x:0, y:30")) << label;

        // Radio dials and dials of the program's own parameters get no option list.
        dial->dialType = 12;
        EXPECT_FALSE (write (*dial).first.contains ("str:[")) << label;
        // The type goes back to the option dial before the binding is changed, so each of the two
        // negative checks differs from the good case in one point only.
        dial->dialType = 7;
        dial->bindingType = QUELTO_CONTROL_DSP;
        EXPECT_FALSE (write (*dial).first.contains ("str:[")) << label;
    }
}

TEST_F (XWebOutputTest, BoundControlsWriteTheirParametersAndRange)
{
    auto* slider = element<XControlDialComponent> (112000, 12);
    slider->dialType = 2;
    bindTest (*slider, 1);
    // The ID is written with at least 12 hex digits, so 0x1C2A000042 appears as 0x001C2A000042.
    slider->parameters.getFirst()->XsetDevicePhysicalID (0x1C2A000042ull);
    // The control's own maximum narrows the range shown to the user. The definition's range of
    // -1000 to 1000 is written beside it, and the minimum, which was not set, is taken over from
    // there.
    slider->controlMax = 500;
    slider->showUnit = false;
    EXPECT_EQ (write (*slider).first,
               "G_objectList[0] =\n{\nobjType:\"VerticalSlider\", objName:\"X_12\", \nx:0, y:30, width:10, height:10,\n" + defaultColours
               + "numParam:1,\ndevice:[0x001C2A000042],\nbrimcastelControl:false,\nmodName:[\"TESTMOD0\"],\nmodType:[0],\nmodNum:[1],\n"
                 "channel:[0],\naux:[0],\nparam:[1],\nmax:1000, min:-1000, step:1,\nnonControl:false,\n"
                 "uimax:500, uimin:-1000, uistep:1, unit:\"dB\", showunit:false, precision:1\n};\n");

    // Mapped texts: the definition's texts, or the dynamic names for the control's range.
    auto* mapped = element<XControlDialComponent> (112000, 13);
    // This parameter has a text for each value from 0 to 2, and they are written as the list of
    // strings.
    bindTest (*mapped, 5);
    EXPECT_TRUE (write (*mapped).first.contains ("max:2, min:0, step:1,\nmapStr:true, str:[\"Off\", \"Low\", \"High\"],\n"));
    mapped->hasDynamicNames = true;
    mapped->dynamicNames = { "a", "b", "c", "d", "e" };
    // The range 1 to 2 has two steps, so two names are written. They are taken from the start of
    // the list, which gives "a" and "b" and not "b" and "c".
    mapped->controlMin = 1;
    EXPECT_TRUE (write (*mapped).first.contains ("mapStr:true, str:[\"a\", \"b\"],\n"));

    // Brimcastel targets; a Lua parameter whose first key is not text gives an empty target.
    auto* remote = element<XControlDialComponent> (112000, 14);
    remote->bindingType = QUELTO_CONTROL_BRIMCASTEL;
    auto target = std::make_unique<XDSPBrimcastelParameterID>();
    target->moduleDescription.moduleDefinitionName = "Mix";
    // The quotation mark tests the escaping inside the target: in the script it has to appear with
    // a backslash before it.
    target->awDescription.moduleName = "Mix\"er";
    target->awDescription.controlName = "gain";
    // Builds the target text from the names, so it comes after they are set. The definition name
    // Mix does not show up in the result, only the module and the control name.
    target->XupdateBrimcastelControlString();
    remote->parameters.add (target.release());
    EXPECT_TRUE (write (*remote).first.contains ("numParam:1,\ndevice:[0x000000000000],\nbrimcastelControl:true,\n"
                                                 "protocolTarget:[\"/awdsp/Mix\\\"er/gain/0\"],\nnonControl:false,\n"));

    auto* lua = element<XControlDialComponent> (112000, 15);
    lua->bindingType = QUELTO_CONTROL_LUA_DRIVER;
    auto named = std::make_unique<XDSPGenericParameterID>();
    named->XaddKeyAttr (juce::String ("volume"));
    auto numbered = std::make_unique<XDSPGenericParameterID>();
    // The key is a number, not text. Its target becomes an empty string instead of being left out,
    // so the list still has one entry for each parameter.
    numbered->XaddKeyAttr ((juce::int32) 7);
    lua->parameters.add (named.release());
    lua->parameters.add (numbered.release());
    EXPECT_TRUE (write (*lua).first.contains ("brimcastelControl:true,\nprotocolTarget:[\"volume\", \"\"],\n"));

    // A preset button without binding cannot be written.
    auto* preset = element<XControlPresetButtonComponent> (112012, 16);
    WebStreams streams;
    int counter = 0, pageIndex = 0;
    EXPECT_FALSE (preset->XgenerateWebFiles (streams.page.get(), streams.script.get(), hash, pageIndex, counter));
    EXPECT_EQ (streams.pageText(), "");
    // The script ends right after the common fields, without a closing brace, and the page got
    // nothing. As with the missing stream, false means the output is incomplete.
    EXPECT_TRUE (streams.scriptText().endsWith (unboundFields));
    EXPECT_EQ (countLog ("preset button X_16 (preset 1001) is bound to no parameter"), 1);

    bindTest (*preset, 2);
    preset->toAllDevices = true;
    // One short and one long ID. 0x42 is filled up to 12 digits, while 0x123456789ABCDEF has 15
    // and is written in full, so 12 is a minimum and nothing is cut off.
    preset->allDeviceIDs = { 0x42, 0x123456789ABCDEFll };
    // The preset is entered in the project under the same number and name that the button then
    // carries.
    ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (4, "Evening", false));
    preset->presetID = 4;
    preset->presetNameText = "Evening";
    auto [presetScript, presetPage] = write (*preset);
    EXPECT_TRUE (presetScript.endsWith (",\ntoAllDevice:true, deviceList:[0x000000000042, 0x123456789ABCDEF],\n"
                                        "presetID:4, presetNameString:\"Evening\"\n\n};\n")) << presetScript;
    EXPECT_EQ (presetPage, "   <!-- Preset Button -->\n   <div class=\"XPresetObject\" id=\"X_16_Obj\" >\n"
                           "   <div class=\"XPresetNumber\" id=\"X_16_Number\"></div>\n   <div class=\"XPresetName\" id=\"X_16_Name\"></div>\n"
                           "   <div class=\"XPresetAction\" id=\"X_16_Action\"></div>\n   </div>\n");
    // toAllDevices is still true here. With an empty list of units the field is left out
    // altogether instead of being written with an empty list.
    preset->allDeviceIDs.clear();
    EXPECT_FALSE (write (*preset).first.contains ("toAllDevice"));
}

// Writing the elements collects the pages of each parameter in the hash. Writing the binding lines
// then takes the entries out again, so the order of the two phases matters.
TEST_F (XWebOutputTest, BindingLinesListEveryPageOfAParameterOnce)
{
    auto* first = element<XControlDialComponent> (112000, 1);
    auto* second = element<XControlDialComponent> (112000, 2);
    auto* other = element<XControlDialComponent> (112000, 3);
    bindTest (*first, 1);
    bindTest (*second, 1);
    bindTest (*other, 2);
    ASSERT_TRUE (other->XaddDSPParameter (parameter (testModuleName, 1, 2).release()));  // bound twice
    // The two dials are bound to the same parameter and get the same unit, which gives them one
    // common key. The third keeps unit 0 and another parameter.
    first->parameters.getFirst()->XsetDevicePhysicalID (0x1C2A000042ull);
    second->parameters.getFirst()->XsetDevicePhysicalID (0x1C2A000042ull);

    write (*first, 0, 0);
    // The same parameter on a second page: no new entry arises, but page 2 joins page 0 in the
    // existing one.
    write (*second, 0, 2);
    write (*other, 0, 0);

    // Pages past 100 stay in ascending order.
    for (int p : { 205, 101, 7 })
        write (*other, 0, p);

    WebStreams config;
    // The second dial is asked first and writes the line for both, with pages 0 and 2. The first
    // dial then finds no entry and writes nothing, though it still returns true.
    EXPECT_TRUE (second->XgenerateWebConfigFiles (config.script.get(), hash));
    EXPECT_TRUE (first->XgenerateWebConfigFiles (config.script.get(), hash));
    EXPECT_TRUE (other->XgenerateWebConfigFiles (config.script.get(), hash));
    EXPECT_EQ (config.scriptText(),
               "<DSP DEV=\"0x001C2A000042\" NAME=\"TESTMOD0\" MT=\"0\" MOD=\"1\" CH=\"0\" AUX=\"0\" PARAM=\"1\" PAGE=\"0, 2\" ></DSP>\n"
               "<DSP DEV=\"0x000000000000\" NAME=\"TESTMOD0\" MT=\"0\" MOD=\"1\" CH=\"0\" AUX=\"0\" PARAM=\"2\" PAGE=\"0, 7, 101, 205\" ></DSP>\n");
    // Empty because each entry was removed when its line was written. An entry left behind would
    // mean a parameter without a binding line.
    EXPECT_TRUE (hash.empty());

    // The key is the whole text: two parameters never share a page set.
    auto a = parameter (testModuleName, 1, 1);
    auto b = parameter (testModuleName, 1, 1);
    // The IDs 1 and 11 start with the same digit. The colon after the ID marks where it ends, so
    // digits that follow cannot be read as part of it.
    a->XsetDevicePhysicalID (1);
    b->XsetDevicePhysicalID (11);
    EXPECT_NE (XControlBaseComponent::XgetWebControlKey (*a), XControlBaseComponent::XgetWebControlKey (*b));
    EXPECT_TRUE (XControlBaseComponent::XgetWebControlKey (*a).startsWith ("1:"));
}

// Checks the escaping twice: against an exact text, and by letting a real JavaScript engine read
// the written objects back.
TEST_F (XWebOutputTest, HostileTextsStayStringsOfTheScript)
{
    // Holds a quotation mark, a backslash, a closing script tag, a line feed, a letter outside
    // ASCII, and U+2028 and U+2029, which older JavaScript engines treat as line ends inside a
    // string.
    const juce::String hostile = juce::String ("a\"b\\c</script><img src=x onerror=window.__x=1>") + juce::String::charToString (0x2028)
                               + "d\ne" + juce::String::charToString (0x2029) + juce::String::fromUTF8 ("\xc3\xa9");
    EXPECT_EQ (XUtility::XconvertTextForJSString (hostile),
               juce::String ("a\\\"b\\\\c\\u003c/script>\\u003cimg src=x onerror=window.__x=1>\\u2028d\\ne\\u2029") + juce::String::fromUTF8 ("\xc3\xa9"));

    auto* button = element<XControlButtonComponent> (112005, 1);
    // This type writes the image names, both labels and the off colour, so one button covers the
    // most text fields.
    button->buttonType = 8;
    button->offText = button->onText = button->offColour = button->offImageName = button->onImageName = hostile;
    button->objectColourName = button->borderColourName = button->textColourName = hostile;
    auto* label = element<XDrawingLabelComponent> (70010, 2);
    label->labelText = hostile;
    auto* pageButton = element<XDrawingPageButtonComponent> (112016, 3);
    // Type 2 is the page button that writes an image name as well. With another type that field
    // would be missing from the object.
    pageButton->buttonType = 2;
    pageButton->buttonLabel = pageButton->imageName = pageButton->pageName = hostile;
    page->XsetName (hostile);   // the page it opens

    juce::String objects;
    // The slots 0, 1 and 2 are passed by hand, so they match the indexes used on the parsed
    // result. The array has to be declared first, as the objects only assign to its entries.
    objects << "var G_objectList = [];\n" << write (*button, 0).first << write (*label, 1).first << write (*pageButton, 2).first;
    juce::TemporaryFile file (".js");
    // The added last line prints the list as JSON and nothing else, so the whole output can be
    // parsed. A single broken string would make node fail on loading the file.
    ASSERT_TRUE (file.getFile().replaceWithText (objects + "process.stdout.write (JSON.stringify (G_objectList));\n"));

    // node reads the objects back: every text as it was entered (line feeds of labels as blanks).
    const auto json = juce::JSON::parse (runNode ("require ('" + file.getFile().getFullPathName() + "')"));
    // Labels lose their line feed on the way out, but colours and image names keep it. That is why
    // some checks compare with this text and others with the unchanged one.
    const auto oneLine = hostile.replace ("\n", " ");
    EXPECT_EQ (json[0]["objLabel"].toString(), oneLine);
    EXPECT_EQ (json[0]["objOnLabel"].toString(), oneLine);
    EXPECT_EQ (json[0]["objOffColor"].toString(), hostile);
    EXPECT_EQ (json[0]["image"].toString(), hostile);
    EXPECT_EQ (json[0]["borderColor"].toString(), hostile);
    EXPECT_EQ (json[1]["labelText"].toString(), oneLine);
    EXPECT_EQ (json[2]["image"].toString(), hostile);
    // Only blanks are replaced in a page's file name. The other characters, the line feed
    // included, come back as they were entered.
    EXPECT_EQ (json[2]["page"].toString(), hostile.replace (" ", "_") + ".html");
    // Looks at the raw script, before node has undone any escapes. The parsed values do contain
    // the tag again.
    EXPECT_FALSE (objects.contains ("</script>"));
}
