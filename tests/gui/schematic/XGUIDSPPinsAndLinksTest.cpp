/*
 * Builds small modules out of DSP model points, then checks the pin and link views that the
 * schematic editor makes for them. Each test calls openEditor first, adds modules, and fetches
 * views by side and index through inputView, outputView and linkView. Painting tests write flags
 * such as connected or direction straight into the model and repaint the pin into an image, so the
 * model and its view are read as one shared state. Drop rules are asked of the pins directly with
 * free-standing points, while one test goes through the whole drag sequence.
 */
#include "gui/schematic/SchematicFixtures.h"
#include "gui/schematic/XGUIDSPIO.h"
#include "model/dsp/XCompilableIO.h"
#include "model/dsp/XDSPPhysicalIO.h"
#include "model/dsp/XDSPPhysicalIOCardComponent.h"

using namespace SchematicFixtures;

namespace DSPPinIDs
{
    // The first test ties each of these six ids to the view class expected for it, so an id and
    // its expected view must change together.
    constexpr QueltoObjectID localAudio = 280000, localLogic = 280001, localControl = 280006;
    constexpr QueltoObjectID physicalAudio = 280014, physicalLogic = 280015, physicalControl = 280016;
}

class XGUIDSPPinsAndLinksTest : public SchematicTest
{
protected:
    /** A module on the editor with one point of each given class on a side (0 input, 1 output,
        2 in-out on the input side). */
    GuiTestModule* addModuleWith (int x, int y, std::initializer_list<std::pair<QueltoObjectID, int>> points)
    {
        auto* module = addModule (x, y, 0, 0);

        // Indexes count per side in list order, and directions 0 and 2 share the input side. For
        // example, audio 0, audio 1, audio 2, logic 0 gives inputPoints 0 to 2 as audio in, audio
        // in-out and logic, and outputPoints 0 as audio out. EXPECT is used because GoogleTest's
        // ASSERT macros need a function returning void.
        for (auto [id, direction] : points)
            EXPECT_NE (module->addPointOfClass (id, direction), nullptr) << id;

        // The synchronous form runs the listeners before it returns, so callers can ask for the
        // pin views of the new points straight away.
        module->sendSynchronousChangeMessage();
        return module;
    }

    /** A pin painted alone into an image of its size. */
    static juce::Image paintPin (XGUIIO& pin)
    {
        // The image has the pin's own size, so pixel positions in the tests are local to the pin:
        // (0, 0) to (14, 9) for a 15 by 10 pin.
        return TestImages::paintInto (pin.width, pin.height, [&pin] (juce::Graphics& g) { pin.paint (g); });
    }

    /** A free-standing model point of a class, for the drop rules. */
    std::unique_ptr<RUZ> point (QueltoObjectID id, int direction)
    {
        std::unique_ptr<RUZ> p (dynamic_cast<RUZ*> (XBaseObject::XcreateObject (id, nullptr, nullptr)));
        // The direction is not part of the creation call, so it is set by hand. The caller owns
        // the point, which belongs to no module.
        p->direction = direction;
        return p;
    }
};

TEST_F (XGUIDSPPinsAndLinksTest, TheFactoryBuildsEachPinAndLinkKindFromItsModel)
{
    using namespace DSPPinIDs;
    openEditor();
    // The list positions of the three local kinds match in both modules, so output k of a and
    // input k of b have the same class and can be linked pairwise below.
    auto* a = addModuleWith (0, 100, { { localAudio, 1 }, { localLogic, 1 }, { localControl, 1 }, { physicalAudio, 1 } });
    auto* b = addModuleWith (400, 100, { { localAudio, 0 }, { localLogic, 0 }, { localControl, 0 }, { physicalLogic, 0 }, { physicalControl, 0 } });

    EXPECT_NE (dynamic_cast<XGUIDSPLocalAudioIO*> (outputView (a, 0)), nullptr);
    EXPECT_NE (dynamic_cast<XGUIDSPLocalLogicIO*> (outputView (a, 1)), nullptr);
    EXPECT_NE (dynamic_cast<XGUIDSPLocalControlIO*> (outputView (a, 2)), nullptr);
    EXPECT_NE (dynamic_cast<XGUIDSPPhysicalAudioIO*> (outputView (a, 3)), nullptr);
    EXPECT_NE (dynamic_cast<XGUIDSPPhysicalLogicIO*> (inputView (b, 3)), nullptr);
    EXPECT_NE (dynamic_cast<XGUIDSPPhysicalControlIO*> (inputView (b, 4)), nullptr);

    for (auto* pin : { outputView (a, 0), outputView (a, 3), inputView (b, 4) })
    {
        // The painting tests sample fixed pixels that depend on this size, so a new pin size means
        // choosing new sample points there.
        EXPECT_EQ (pin->width, 15);
        EXPECT_EQ (pin->height, 10);
    }

    EXPECT_EQ (dynamic_cast<XGUIDSPPhysicalIO*> (outputView (a, 3))->getTooltip(), "Physical Audio I/O");
    EXPECT_EQ (dynamic_cast<XGUIDSPPhysicalIO*> (inputView (b, 3))->getTooltip(), "Physical GPIO I/O");
    EXPECT_EQ (dynamic_cast<XGUIDSPPhysicalIO*> (inputView (b, 4))->getTooltip(), "Physical GPIO Voltage I/O");

    // Each local kind links with its own link view, drawn in the local link colour.
    for (int k = 0; k < 3; ++k)
        ASSERT_NE (connect (a, k, b, k), nullptr) << k;

    // A link is looked up by its output, so the link views are found on a, at the index used when
    // connecting.
    EXPECT_NE (dynamic_cast<XGUIDSPLocalAudioLink*> (linkView (a, 0)), nullptr);
    EXPECT_NE (dynamic_cast<XGUIDSPLocalLogicLink*> (linkView (a, 1)), nullptr);
    EXPECT_NE (dynamic_cast<XGUIDSPLocalControlLink*> (linkView (a, 2)), nullptr);
    EXPECT_EQ (linkView (a, 0)->getStrokeFill().colour, XGUIConstant::C_localLinkColour);
}

TEST_F (XGUIDSPPinsAndLinksTest, LocalPinsShowTheirStateByColourAndTheirBehaviourByShape)
{
    using namespace DSPPinIDs;
    using C = XGUIConstant;
    openEditor();
    auto* a = addModuleWith (0, 100, { { localAudio, 0 }, { localAudio, 1 }, { localAudio, 2 }, { localLogic, 0 } });
    auto* input = inputView (a, 0);
    // Close to the middle of the 15 by 10 pin, where the input shape is filled.
    const juce::Point<int> inside { 7, 4 };

    // The shift by 24 leaves only the alpha byte. An ARGB image holds premultiplied channels, so
    // the RGB of a translucent colour may come back rounded.
    EXPECT_EQ (paintPin (*input).getPixelAt (inside.x, inside.y).getARGB() >> 24, C::C_localIOColour.getAlpha());
    a->inputPoints[0]->connected = true;
    EXPECT_EQ (paintPin (*input).getPixelAt (inside.x, inside.y), C::C_localIOConnectedColour);
    // The flags pile up from here: connected stays set while selection is added, then the drop
    // highlight. The expected colours therefore also fix the precedence: drop highlight over
    // selection, selection over connected.
    input->selectState = true;
    EXPECT_EQ (paintPin (*input).getPixelAt (inside.x, inside.y), C::C_highlightedIOColour);
    input->dropHighlight = true;
    EXPECT_EQ (paintPin (*input).getPixelAt (inside.x, inside.y), C::C_allowDropIOColour);
    // Both flags go back to false so that no highlight colour enters the shape comparison. The pin
    // stays connected, and the other three are connected next, so that all four are in the same
    // state.
    input->selectState = input->dropHighlight = false;

    // Input, output and in-out shapes differ; another kind has other shapes.
    a->outputPoints[0]->connected = true;
    a->inputPoints[1]->connected = true;
    a->inputPoints[2]->connected = true;
    const auto in = paintPin (*input), out = paintPin (*outputView (a, 0)), inOut = paintPin (*inputView (a, 1)), logic = paintPin (*inputView (a, 2));
    EXPECT_FALSE (TestImages::sameImage (in, out));
    EXPECT_FALSE (TestImages::sameImage (in, inOut));
    EXPECT_FALSE (TestImages::sameImage (out, inOut));
    EXPECT_FALSE (TestImages::sameImage (in, logic));

    // A behaviour without a shape, and a pin without a model point, paint the red box.
    a->inputPoints[0]->direction = 5;
    // Directions 0, 1 and 2 have a shape, 5 has none. The corner pixel shows that the red reaches
    // the edge of the pin.
    EXPECT_EQ (paintPin (*input).getPixelAt (0, 0), juce::Colour (juce::Colours::red));
    XGUIDSPLocalAudioIO orphan (nullptr);
    // JUCE returns a transparent colour for a pixel outside the image, so this also requires a pin
    // without a model point to be at least 15 by 10.
    EXPECT_EQ (paintPin (orphan).getPixelAt (14, 9), juce::Colour (juce::Colours::red));
}

TEST_F (XGUIDSPPinsAndLinksTest, PhysicalPinsShowAnOutlinedShapeWithTheirLetter)
{
    using namespace DSPPinIDs;
    using C = XGUIConstant;
    openEditor();
    auto* a = addModuleWith (0, 100, { { physicalAudio, 0 }, { physicalAudio, 1 }, { physicalAudio, 2 }, { physicalControl, 1 } });
    a->outputPoints[0]->connected = true;
    const auto output = paintPin (*outputView (a, 0));

    EXPECT_TRUE (TestImages::hasPixel (output, [] (juce::Colour c) { return c == C::C_physicalIOConnectedColour; }));
    // The fill has no red: the light grey letter brings some; the thin black outline darkens the
    // left edge, which the letter leaves free.
    EXPECT_TRUE (TestImages::hasPixel (output, [] (juce::Colour c) { return c.getRed() > 0x40; })) << "the light grey letter";
    // Brightness runs from 0 to 1, and the margin of 0.05 keeps a mere rounding difference from
    // passing as an outline.
    EXPECT_LT (output.getPixelAt (0, 4).getBrightness(), C::C_physicalIOConnectedColour.getBrightness() - 0.05f) << "the black outline";

    // An in-out pin is drawn as an output, letter included; an input has its letter elsewhere.
    a->inputPoints[1]->connected = true;
    // The in-out point had to be connected first, because the whole images are compared and the
    // fill colour depends on that flag.
    EXPECT_TRUE (TestImages::sameImage (paintPin (*inputView (a, 1)), output));
    a->inputPoints[0]->connected = true;
    EXPECT_FALSE (TestImages::sameImage (paintPin (*inputView (a, 0)), output));

    // Another kind, another letter.
    a->outputPoints[1]->connected = true;
    EXPECT_FALSE (TestImages::sameImage (paintPin (*outputView (a, 1)), output));

    XGUIDSPPhysicalLogicIO orphan (nullptr);
    EXPECT_EQ (paintPin (orphan).getPixelAt (7, 5), juce::Colour (juce::Colours::red));
}

TEST_F (XGUIDSPPinsAndLinksTest, PhysicalPinsTakeOneLinkAndAreNeverWiredCardToCard)
{
    using namespace DSPPinIDs;
    openEditor();
    auto* a = addModuleWith (0, 100, { { physicalAudio, 0 }, { physicalAudio, 1 }, { physicalAudio, 2 } });
    auto* input = dynamic_cast<XGUIDSPPhysicalIO*> (inputView (a, 0));
    auto* output = dynamic_cast<XGUIDSPPhysicalIO*> (outputView (a, 0));
    auto* inOut = dynamic_cast<XGUIDSPPhysicalIO*> (inputView (a, 1));
    ASSERT_TRUE (input != nullptr && output != nullptr && inOut != nullptr);

    // These owners must outlive the case table, which keeps only raw pointers to the points.
    const auto audioIn = point (physicalAudio, 0), audioOut = point (physicalAudio, 1), audioInOut = point (physicalAudio, 2);
    const auto logicIn = point (physicalLogic, 0), localIn = point (localAudio, 0);

    struct Case { const char* what; XGUIDSPPhysicalIO* pin; const RUZ* other; bool accepted; };
    // The answer depends on which pin is asked: an output accepts an in-out point, yet an in-out
    // pin refuses an output. None of the pins is connected at this stage, so class and direction
    // decide.
    const Case cases[] = {
        { "output takes an input",         output, audioIn.get(),    true },
        { "output takes an in-out point",  output, audioInOut.get(), true },
        { "output refuses an output",      output, audioOut.get(),   false },
        { "output refuses another type",   output, logicIn.get(),    false },
        { "output refuses a local point",  output, localIn.get(),    false },
        { "input takes an output",         input,  audioOut.get(),   true },
        { "input takes an in-out point",   input,  audioInOut.get(), true },
        { "input refuses an input",        input,  audioIn.get(),    false },
        { "in-out refuses an output",      inOut,  audioOut.get(),   false },
        { "in-out refuses an input",       inOut,  audioIn.get(),    false },
        { "nothing to compare with",       output, nullptr,          false },
    };

    for (const auto& k : cases)
        EXPECT_EQ (k.pin->XisDropOkay (k.other), k.accepted) << k.what;

    // A connected physical output refuses what a generic output would still accept.
    a->outputPoints[0]->connected = true;
    EXPECT_FALSE (output->XisDropOkay (audioIn.get()));
    // The generic pin sits on the same connected model point and is offered the same input, so the
    // differing answer comes from the physical pin's own rule.
    XGUIIO generic (a->outputPoints[0]);
    EXPECT_TRUE (generic.XisDropOkay (audioIn.get()));

    // Parents: not the same component, never two cards; a point without a parent is fine.
    XDSPAudioPhysicalIOCardComponent card, otherCard;
    EXPECT_FALSE (output->XisDropParentOkay (a, a));
    EXPECT_TRUE (output->XisDropParentOkay (nullptr, a));
    EXPECT_FALSE (output->XisDropParentOkay (&card, &otherCard));
    // A card may be wired to an ordinary module, and the answer is the same with the two parents
    // swapped.
    EXPECT_TRUE (output->XisDropParentOkay (&card, a));
    EXPECT_TRUE (output->XisDropParentOkay (a, &card));
}

TEST_F (XGUIDSPPinsAndLinksTest, DraggingAPhysicalOutputOntoAFreeInputMakesALocalLink)
{
    using namespace DSPPinIDs;
    openEditor();
    auto* card = addModuleWith (0, 100, { { physicalAudio, 1 } });
    auto* module = addModuleWith (400, 100, { { physicalAudio, 0 }, { physicalAudio, 0 } });
    auto* other = addModuleWith (400, 300, { { physicalAudio, 0 } });

    startDrag ({ outputView (card, 0) });
    auto details = pointDrag (outputView (card, 0));
    // The target is asked for its interest before the drop, the order in which JUCE's drag
    // container calls it.
    ASSERT_TRUE (inputView (module, 0)->isInterestedInDragSource (details));
    inputView (module, 0)->itemDropped (details);
    ASSERT_EQ (card->outputPoints[0]->outputLinks.size(), 1);
    EXPECT_NE (dynamic_cast<XGUIDSPLocalAudioLink*> (linkView (card, 0)), nullptr);

    // The output now carries its one link: a second drop anywhere is refused.
    startDrag ({ outputView (card, 0) });
    details = pointDrag (outputView (card, 0));
    EXPECT_FALSE (inputView (module, 1)->isInterestedInDragSource (details));
    inputView (module, 1)->itemDragExit (details);
    // This target is on another module, so the refusal follows from the link already on the
    // output, not from the module that holds it.
    EXPECT_FALSE (inputView (other, 0)->isInterestedInDragSource (details));
    inputView (other, 0)->itemDragExit (details);
    EXPECT_EQ (card->outputPoints[0]->outputLinks.size(), 1);
}

TEST_F (XGUIDSPPinsAndLinksTest, LocalLinksShowWholeSelectionAndLoops)
{
    using namespace DSPPinIDs;
    using C = XGUIConstant;
    openEditor();
    auto* a = addModuleWith (0, 100, { { localAudio, 1 } });
    auto* b = addModuleWith (400, 300, { { localAudio, 0 } });
    ASSERT_NE (connect (a, 0, b, 0), nullptr);
    auto* link = linkView (a, 0);
    ASSERT_NE (link, nullptr);
    ASSERT_GT (link->cornerCount, 0);

    // Colour and thickness are compared as a pair because the highlighted and loop styles are both
    // 4 wide and differ only in colour.
    auto style = [link] { return std::make_pair (link->getStrokeFill().colour, link->getStrokeType().getStrokeThickness()); };
    const auto plain = std::make_pair (C::C_localLinkColour, 1.0f);
    const auto highlighted = std::make_pair (C::C_highlightedLinkColour, 4.0f);
    const auto loop = std::make_pair (juce::Colour (juce::Colours::red), 4.0f);

    // Only some corners flagged: selected, but not as a whole.
    link->cornerSelected[0] = true;
    // The corner flags are set first because XsetSelectState derives wholeLinkSelected from them.
    // The partial case needs a route of at least two corners, since with one corner index 0 would
    // be the whole link.
    link->XsetSelectState (true);
    EXPECT_FALSE (link->wholeLinkSelected);
    EXPECT_EQ (style(), plain);
    link->XsetSelectState (false);

    // Deselecting clears the corner flags, as checked further down, so each of them is set afresh
    // here.
    for (int i = 0; i < link->cornerCount; ++i)
        link->cornerSelected[i] = true;

    link->XsetSelectState (true);
    EXPECT_TRUE (link->wholeLinkSelected);
    EXPECT_EQ (style(), highlighted);

    // A loop shows red; a change of selection shows the selection again, also over a loop.
    link->XshowLinkLoop (true);
    EXPECT_EQ (style(), loop);
    // One deselection removes both the loop colour and the selection, and the style falls straight
    // back to plain.
    link->XsetSelectState (false);
    EXPECT_EQ (style(), plain);
    EXPECT_FALSE (link->cornerSelected[0]);
    link->XshowLinkLoop (true);
    link->XshowLinkLoop (false);
    EXPECT_EQ (style(), plain);

    // A link without corners is whole when selected.
    link->routeKind = 1;
    // With a count of zero no corner can be left unflagged, so selecting highlights the link at
    // once.
    link->cornerCount = 0;
    link->XsetSelectState (true);
    EXPECT_EQ (style(), highlighted);
}
