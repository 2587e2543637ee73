// Compiled web control pages in a real browser: a site master's pages with every element kind and
// hostile texts, served by a stand-in unit with values, writes, heartbeats and its event stream;
// a Brimcastel unit's page with its api and sse.

#include "WebPageFixtures.h"

#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XDrawingComponents.h"

#include <gtest/gtest.h>

using namespace WebPageFixtures;

namespace
{
    juce::String objectOf (XSizableComponent* element) { return "XgetObject ('X_" + juce::String (element->componentID) + "')"; }

    /** The colour of a pixel as "r,g,b". */
    juce::String pixel (const juce::Image& image, int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        return juce::String (c.getRed()) + "," + juce::String (c.getGreen()) + "," + juce::String (c.getBlue());
    }
}

class XWebPagesBrowserTest : public WebPageTest {};

TEST_F (XWebPagesBrowserTest, ASiteMastersPagesShowReadAndWriteTheirValues)
{
    const auto hostile = hostileText();
    auto* main = addWebPage ("Main \"Hall\" <b>&", 0);
    auto* other = addWebPage ("javascript:alert(1)", 0);

    // Main page: one element of every kind the site master shows, hostile texts in every field.
    auto* slider = place<XControlDialComponent> (main, 112000, 10, 10, 60, 254);   // scale 200
    slider->dialType = 2;
    bindOnUnit (*slider, 1);
    auto* twin = place<XControlDialComponent> (main, 112000, 80, 10, 100, 100);
    twin->dialType = 4;
    bindOnUnit (*twin, 1);

    int x = 200;
    for (int kind : { 1, 3, 5, 6, 7, 8, 9, 10, 11, 12 })
    {
        auto* dial = place<XControlDialComponent> (main, 112000, x, 10, 80, 80);
        dial->dialType = kind;
        dial->knobColour = dial->railColour = hostile;
        bindOnUnit (*dial, 2);
        x += 85;
    }

    auto* toggle = place<XControlButtonComponent> (main, 112005, 200, 120, 80, 40);
    toggle->buttonType = 4;
    toggle->offText = toggle->onText = toggle->offColour = hostile;
    bindOnUnit (*toggle, 5);
    auto* action = place<XControlButtonComponent> (main, 112005, 290, 120, 80, 40);
    action->buttonType = 1;
    action->offText = hostile;
    action->actionValue = 5;
    bindOnUnit (*action, 2);
    auto* momentary = place<XControlButtonComponent> (main, 112005, 380, 120, 80, 40);
    momentary->buttonType = 13;
    bindOnUnit (*momentary, 5);
    auto* image = place<XControlButtonComponent> (main, 112005, 470, 120, 80, 40);
    image->buttonType = 8;
    image->offImageName = image->onImageName = hostile;
    bindOnUnit (*image, 5);

    auto* led = place<XControlLedComponent> (main, 112006, 200, 170, 100, 30);
    led->ledColour = "Lime";
    bindOnUnit (*led, 2);
    auto* meter = place<XControlMeterComponent> (main, 112003, 310, 170, 40, 227);
    meter->meterType = 3;
    meter->ledColour = hostile;
    bindOnUnit (*meter, 2);
    auto* preset = place<XControlPresetButtonComponent> (main, 112012, 360, 170, 100, 40);
    preset->presetNameText = hostile;
    preset->toAllDevices = true;
    bindOnUnit (*preset, 9);

    auto* label = place<XDrawingLabelComponent> (main, 70010, 470, 170, 150, 30);
    label->labelText = hostile;
    label->objectColourName = hostile;
    auto* rectangle = place<XDrawingRectangleComponent> (main, 70011, 600, 400, 60, 60);
    rectangle->fillArea = true;
    rectangle->objectColourName = "Red";
    place<XDrawingEllipseComponent> (main, 70017, 680, 400, 60, 40);
    place<XDrawingLineComponent> (main, 70016, 760, 400, 60, 4);
    auto* picture = place<XDrawingImageComponent> (main, 70015, 840, 400, 35, 34);
    picture->imageName = hostile;
    place<XDrawingWebBrowserComponent> (main, 112105, 0, 500, 100, 100);
    auto* link = place<XDrawingPageButtonComponent> (main, 112016, 600, 300, 120, 40);
    link->pageName = other->name;
    link->buttonLabel = hostile;

    // The other page shows the slider's parameter too.
    auto* far = place<XControlDialComponent> (other, 112000, 10, 10, 100, 100);
    far->dialType = 4;
    bindOnUnit (*far, 1);
    auto* back = place<XDrawingPageButtonComponent> (other, 112016, 10, 200, 120, 40);
    back->pageName = main->name;

    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
    ASSERT_TRUE (compileAndDeploy (0, status, message)) << message;
    EXPECT_EQ (status, QUELTO_RESULT_OK) << message;
    ASSERT_TRUE (webRoot().getChildFile ("images").createDirectory());
    ASSERT_TRUE (webRoot().getChildFile ("images").getChildFile ("x.png").replaceWithData (XResourceLibrary::XgetResource ("Image.png").getData(),
                                                                                           XResourceLibrary::XgetResource ("Image.png").getSize()));
    ASSERT_TRUE (serve ("site")) << browser->problem;

    // Values the unit holds before the page opens.
    ASSERT_TRUE (browser->navigate (address ("index.html")));
    control ("set=" + juce::URL::addEscapeChars ("1C2A000042|TESTMOD0|0|1|0|0|1", true) + "&v=250");
    ASSERT_TRUE (browser->navigate (address ("Main_\"Hall\"_<b>&.html").replace ("\"", "%22").replace ("<", "%3C").replace (">", "%3E")));
    ASSERT_TRUE (browser->waitUntil (objectOf (slider) + ".objectValue == 250")) << browser->lastError;

    EXPECT_TRUE (browser->dialogs.isEmpty()) << browser->dialogs.joinIntoString (" | ");
    EXPECT_TRUE (browser->evaluate ("window.__x === undefined && document.querySelectorAll ('img').length == 0"));

    // Every text reaches the page's objects exactly as the model holds it.
    const auto oneLine = hostile.replace ("\n", " ");
    const auto text = [&] (XSizableComponent* e, const char* field) { return browser->evaluate (objectOf (e) + "." + field).toString(); };
    EXPECT_EQ (text (label, "labelText"), oneLine);
    EXPECT_EQ (text (label, "objColor"), hostile);
    EXPECT_EQ (text (toggle, "objLabel"), oneLine);
    EXPECT_EQ (text (toggle, "objOffColor"), hostile);
    EXPECT_EQ (text (image, "image"), hostile);
    EXPECT_EQ (text (meter, "objLEDColor"), hostile);
    EXPECT_EQ (text (preset, "presetNameString"), hostile);
    EXPECT_EQ (text (link, "objLabel"), oneLine);
    EXPECT_EQ (browser->evaluate ("document.getElementById ('X_" + juce::String (label->componentID) + "_Name').textContent").toString(), oneLine);

    // The read value by the slider's formula: scale 200, range -1000..1000, thumb at 200 - 125.
    EXPECT_EQ ((int) browser->evaluate ("XTop ('X_" + juce::String (slider->componentID) + "_Thumb')"), 75);
    EXPECT_EQ (browser->evaluate ("document.getElementById ('X_" + juce::String (slider->componentID) + "_Value').value").toString(), "25.0 dB");

    // An event value above the maximum shows the maximum, on both objects of the parameter.
    ASSERT_TRUE (waitForStream());
    control ("push=" + juce::URL::addEscapeChars ("<DSP_DATA><DSP DEV=\"0x001C2A000042\" NAME=\"TESTMOD0\" MT=\"0\" MOD=\"1\" CH=\"0\" AUX=\"0\" PARAM=\"1\" V=\"5000\"></DSP></DSP_DATA>", true));
    EXPECT_TRUE (browser->waitUntil (objectOf (slider) + ".objectValue == 1000 && " + objectOf (twin) + ".objectValue == 1000"));

    // Online (the first heartbeat came): the cover is gone and the thumb takes the mouse.
    const auto cover = objectOf (slider) + ".controlOff.style.visibility";
    ASSERT_TRUE (browser->waitUntil (cover + " == 'hidden'"));

    // A drag writes at most once per 150 ms, the last value last.
    const auto thumb = browser->centreOf ("X_" + juce::String (slider->componentID) + "_Thumb");
    ASSERT_TRUE (thumb.has_value());
    EXPECT_EQ (browser->evaluate ("document.elementFromPoint (" + juce::String (thumb->x) + ", " + juce::String (thumb->y) + ").id").toString(),
               "X_" + juce::String (slider->componentID) + "_Thumb");
    browser->mouse ("mousePressed", thumb->x, thumb->y);

    for (int step = 1; step <= 20; ++step)
    {
        browser->mouse ("mouseMoved", thumb->x, thumb->y + step * 8);
        browser->pump (30);
    }

    browser->mouse ("mouseReleased", thumb->x, thumb->y + 160);
    browser->pump (600);
    const auto finalValue = (int) browser->evaluate (objectOf (slider) + ".objectValue");
    EXPECT_LT (finalValue, 1000);
    auto writes = logged ("/cgi/XDSPWrite.php?DEV=0x1C2A000042&NAME=TESTMOD0&MT=0&MOD=1&CH=0&AUX=0&PARAM=1&");
    ASSERT_GE (writes.size(), 2);

    // Sent 150 ms apart; their arrival may jitter a little.
    for (int i = 1; i < writes.size(); ++i)
        EXPECT_GE ((juce::int64) writes[i]["t"] - (juce::int64) writes[i - 1]["t"], 120);

    EXPECT_TRUE (writes.getLast()["path"].toString().contains ("&V=" + juce::String (finalValue) + "&")) << writes.getLast()["path"].toString();

    // An action button pressed twice writes twice.
    const auto actionPart = browser->centreOf ("X_" + juce::String (action->componentID) + "_Action");
    ASSERT_TRUE (actionPart.has_value());
    browser->click (actionPart->x, actionPart->y);
    browser->pump (400);
    browser->click (actionPart->x, actionPart->y);
    browser->pump (400);
    EXPECT_EQ (logged ("/cgi/XDSPWrite.php?DEV=0x1C2A000042&NAME=TESTMOD0&MT=0&MOD=1&CH=0&AUX=0&PARAM=2&V=5&").size(), 2);

    // Heartbeats stop: the cover shows on the fourth status tick; the next heartbeat hides it.
    ASSERT_TRUE (browser->waitUntil (cover + " == 'hidden'"));
    // The last heartbeat came within the second before they stop: the fourth tick after it falls
    // 2 to 4 s later.
    control ("heartbeats=off");
    browser->pump (1500);
    EXPECT_EQ (browser->evaluate (cover).toString(), "hidden");
    EXPECT_TRUE (browser->waitUntil (cover + " == 'visible'", 4500));
    control ("heartbeats=on");
    EXPECT_TRUE (browser->waitUntil (cover + " == 'hidden'", 2500));

    // One look at the colours: the solid rectangle, the lit LED and the header bar.
    control ("push=" + juce::URL::addEscapeChars ("<DSP_DATA><DSP DEV=\"0x001C2A000042\" NAME=\"TESTMOD0\" MT=\"0\" MOD=\"1\" CH=\"0\" AUX=\"0\" PARAM=\"2\" V=\"7\"></DSP></DSP_DATA>", true));
    ASSERT_TRUE (browser->waitUntil (objectOf (led) + ".objectValue == 7"));
    const auto shot = browser->screenshot();
    ASSERT_TRUE (shot.isValid());
    EXPECT_EQ (pixel (shot, 630, 460), "255,0,0");
    EXPECT_EQ (pixel (shot, 213, 215), "0,255,0");
    EXPECT_EQ (pixel (shot, 500, 2), "0,0,0");

    // Every link of the home page and every page button reaches a served page.
    ASSERT_TRUE (browser->navigate (address ("index.html")));
    auto reached = browser->evaluate (R"JS(
        Promise.all (Array.from (document.querySelectorAll ('input.XPageButton')).map (b =>
            fetch (b.getAttribute ('onclick').match (/window.location='(.*)'/)[1]).then (r => r.status + ' ' + r.url))))JS");
    ASSERT_EQ (reached.size(), 2) << browser->lastError;

    for (int i = 0; i < reached.size(); ++i)
        EXPECT_TRUE (reached[i].toString().startsWith ("200 ")) << reached[i].toString();

    ASSERT_TRUE (browser->navigate (address ("javascript%3Aalert(1).html")));
    ASSERT_TRUE (browser->waitUntil ("typeof G_objectList != 'undefined' && G_objectList.length > 0"));
    const auto backLink = browser->centreOf ("X_" + juce::String (back->componentID) + "_Action");
    ASSERT_TRUE (backLink.has_value());
    browser->click (backLink->x, backLink->y);
    EXPECT_TRUE (browser->waitUntil ("document.title.endsWith ('Main \"Hall\" <b>&')", 5000)) << browser->evaluate ("document.title").toString();
    EXPECT_TRUE (logged ("").size() > 0);
    EXPECT_TRUE (browser->dialogs.isEmpty()) << browser->dialogs.joinIntoString (" | ");
}

TEST_F (XWebPagesBrowserTest, ABrimcastelPageUsesTheUnitsApiAndEvents)
{
    auto* page = addWebPage ("Mixer", 1);

    auto* box = place<XControlTextBoxComponent> (page, 116004, 10, 10, 200, 30);
    box->bindingType = QUELTO_CONTROL_BRIMCASTEL;
    auto target = std::make_unique<XDSPBrimcastelParameterID>();
    target->awDescription.moduleName = "Mix";
    target->awDescription.controlName = "name";
    target->XupdateBrimcastelControlString();
    box->parameters.add (target.release());

    auto* options = place<XControlDialComponent> (page, 112000, 10, 60, 150, 30);
    options->dialType = 7;
    options->bindingType = QUELTO_CONTROL_LUA_DRIVER;
    options->optionLabel = "dynamic";
    auto mode = std::make_unique<XDSPGenericParameterID>();
    mode->XaddKeyAttr (juce::String ("mode"));
    options->parameters.add (mode.release());

    QueltoResultStatus status = QUELTO_RESULT_OK;
    juce::String message;
    ASSERT_TRUE (compileAndDeploy (1, status, message)) << message;
    ASSERT_TRUE (serve ("brimcastel")) << browser->problem;
    ASSERT_TRUE (browser->navigate (address ("index.html")));
    control ("list=mode&v=Low%20Mid%20High");
    ASSERT_TRUE (browser->navigate (address ("Mixer.html")));

    // The dynamic list: three words, three entries for the values 1 to 3.
    const auto select = "document.getElementById ('X_" + juce::String (options->componentID) + "_Select')";
    ASSERT_TRUE (browser->waitUntil (select + ".options.length == 3")) << browser->lastError;
    EXPECT_EQ (browser->evaluate ("Array.from (" + select + ".options).map (o => o.textContent).join ('|')").toString(), "Low|Mid|High");

    // A typed text with a double quote goes out as a JSON body.
    const auto field = "document.getElementById ('X_" + juce::String (box->componentID) + "_Value')";
    browser->evaluate (field + ".value = 'a\"b'; " + field + ".dispatchEvent (new Event ('change'))");
    browser->pump (500);
    auto requests = logged ("/api");
    ASSERT_GE (requests.size(), 2);
    bool setSeen = false;

    for (auto& request : requests)
    {
        auto body = juce::JSON::parse (request["body"].toString());
        EXPECT_TRUE (body.isObject()) << request["body"].toString();

        if (body["action"].toString() == "set")
        {
            setSeen = true;
            EXPECT_EQ (body["resource"][0]["/awdsp/Mix/name/0"].toString(), "a\"b");
        }
    }

    EXPECT_TRUE (setSeen);

    // An event from the unit's stream reaches the box.
    ASSERT_TRUE (waitForStream());
    control ("push=" + juce::URL::addEscapeChars ("{\"/awdsp/Mix/name/0\":\"from unit\"}", true));
    EXPECT_TRUE (browser->waitUntil (field + ".value == 'from unit'"));
    EXPECT_TRUE (browser->dialogs.isEmpty()) << browser->dialogs.joinIntoString (" | ");
}
