#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XGUILink.h"
#include "gui/schematic/XGUIThumb.h"
#include "model/core/XLink.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

// A cable dragged with the window system's own pointer lands on the port under the pointer at
// every zoom the program offers (0.3 to 1.0), on the project's drawing and in a schematic: let go
// on the top or the bottom row of screen pixels of the aimed pin (the rows on which the window
// toolkit's own hit test finds that pin), the pin lit during the drag and the one cabled are the
// aimed one. Zoomed out, the drop was looked for at a place a pixel above the pointer, so that on
// the pin's top row the pin above was lit and cabled, or the drop refused when that pin was of
// another type.

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevCableAimGui);

namespace
{
    constexpr QueltoObjectID plateID = 705000;        // "QVT I/O XLR Wall Plate"
    constexpr QueltoObjectID wallPanelID = 701028;    // "TARN P1 Wall Panel"
    constexpr QueltoObjectID amplifierID = 700852;    // "KOVA A1 Amplifier"
    constexpr QueltoObjectID editionAmplifierID = 700860;
    constexpr QueltoObjectID matrixMixerID = 11;
    constexpr QueltoIOType systemAudio = 4, systemLogic = 5, danteAudio = 2, dspAudio = 0;

    // The zooms the title bar's slider offers run from 0.3 to 1.0 in steps of 0.01; these meet
    // both the whole-pixel and the fractional sizes of a 10-unit pin (3 to 10 pixels).
    const double zooms[] = { 0.3, 0.33, 0.4, 0.45, 0.5, 0.55, 0.67, 0.75, 0.8, 0.9, 1.0 };

    /** The n-th point view (from 0) of a type on a side of a box. */
    XGUIIO* pinOf (XGUIConnectivityComponent& box, bool input, QueltoIOType type, int n)
    {
        for (auto* pin : input ? box.inputPoints : box.outputPoints)
            if (auto* point = pin != nullptr ? pin->XgetModelPoint() : nullptr; point != nullptr && point->pointType == type && n-- == 0)
                return pin;

        return nullptr;
    }

    /** What the window toolkit finds at a pixel of the screen, as it does for the pointer there. */
    juce::Component* toolkitHitAt (juce::Component& window, juce::Point<int> onScreen)
    {
        return window.getComponentAt (window.getLocalPoint (nullptr, onScreen.toFloat()));
    }

    /** The screen column through the middle of a pin, and the first and the last row of screen
        pixels on which the toolkit's hit test finds it. */
    struct PinRows
    {
        int column = 0, top = 0, bottom = 0;
    };

    PinRows rowsOf (XGUIIO& pin)
    {
        auto& window = *pin.getTopLevelComponent();
        const auto area = pin.getScreenBounds();
        PinRows rows;
        rows.column = pin.localPointToGlobal (pin.getLocalBounds().toFloat().getCentre()).roundToInt().x;
        rows.top = std::numeric_limits<int>::max();
        rows.bottom = std::numeric_limits<int>::min();

        for (int y = area.getY() - 4; y <= area.getBottom() + 4; ++y)
            if (toolkitHitAt (window, { rows.column, y }) == &pin)
            {
                rows.top = juce::jmin (rows.top, y);
                rows.bottom = juce::jmax (rows.bottom, y);
            }

        return rows;
    }

    /** A click of the window system's own pointer on an empty place of a canvas, and any menu
        it opened closed. The menu chosen with made-up events at the start leaves the framework
        taking the first real press for one on the menu bar (it opens the File menu there). */
    void settleRealPointer (XBaseEditor& canvas)
    {
        RealPointer pointer;
        ASSERT_TRUE (pointer.isAvailable()) << "the window system offers no input-test extension";
        ASSERT_TRUE (pointer.moveTo (canvas.localPointToGlobal (juce::Point<int> (canvas.getWidth() - 20, canvas.getHeight() - 20))));
        ASSERT_TRUE (pointer.click());
        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (pumpUntil ([] { return ! AppFixtures::isMenuShowing(); }));
    }

    /** One cable of a drawing: from a pin of a box to a pin of another. */
    struct Aim
    {
        const char* name;
        std::function<XGUIIO*()> from, to;
    };

    /** The canvas of a window, the zoom of its title bar and the container its undo acts on. */
    struct Drawing
    {
        XEditorPanel* panel = nullptr;
        XUndoableContainer* container = nullptr;
        juce::Array<XGUIConnectivityComponent*> boxes;

        XBaseEditor& canvas() const { return *panel->editor; }

        /** The zoom typed into the title bar's field, once the canvas shows it. */
        bool zoomTo (double zoom)
        {
            auto* slider = panel->XgetTitleBar() != nullptr ? panel->XgetTitleBar()->slider.get() : nullptr;

            if (slider == nullptr)
                return false;

            slider->setValue (zoom, juce::sendNotificationSync);
            return pumpUntil ([&] { return std::abs (canvas().getTransform().mat00 - (float) zoom) < 1.0e-6f && canvas().isShowing(); });
        }

        /** The pins that are lit as targets of a drag. */
        juce::Array<XGUIIO*> litPins() const
        {
            juce::Array<XGUIIO*> lit;

            for (auto* box : boxes)
                for (auto* list : { &box->inputPoints, &box->outputPoints })
                    for (auto* pin : *list)
                        if (pin != nullptr && pin->dropHighlight)
                            lit.add (pin);

            return lit;
        }
    };

    /** The project's drawing of the controller's project window. */
    Drawing projectDrawing (Zudazev& controller)
    {
        Drawing drawing;
        drawing.panel = controller.projectEditorPanel.get();
        drawing.container = controller.projectContainer.get();
        return drawing;
    }

    /** A pin as its block names it: "Logic in 2" is the second logic input. */
    juce::String describe (XGUIIO* pin)
    {
        auto* point = pin != nullptr ? pin->XgetModelPoint() : nullptr;
        auto* box = pin != nullptr ? pin->XgetParentView() : nullptr;

        if (point == nullptr || box == nullptr)
            return "none";

        int n = 0;

        for (auto* other : point->direction == 1 ? box->outputPoints : box->inputPoints)
            if (other != nullptr && other->XgetModelPoint() != nullptr && other->XgetModelPoint()->pointType == point->pointType)
                if (++n, other == pin)
                    break;

        return RUZ::C_IOTypeName[point->pointType] + (point->direction == 1 ? " out " : " in ") + juce::String (n);
    }

    /** The model links that leave the pressed pin's point. */
    juce::Array<XLink*> linksFrom (XGUIIO& pin)
    {
        juce::Array<XLink*> links;

        for (auto* link : pin.XgetModelPoint()->outputLinks)
            if (auto* l = dynamic_cast<XLink*> (link))
                links.add (l);

        return links;
    }

    /** Drags each cable at each zoom with the window system's own pointer, letting go on the top
        and the bottom pixel row of the aimed pin; the aimed pin alone is lit at the drop and the
        cable ends there. Each cable is taken back by an undo before the next. */
    void dragAtEveryZoom (Drawing& drawing, const std::vector<Aim>& aims)
    {
        for (const auto zoom : zooms)
        {
            ASSERT_TRUE (drawing.zoomTo (zoom)) << "zoom " << zoom;

            for (const auto& aim : aims)
            {
                for (const bool topRow : { true, false })
                {
                    SCOPED_TRACE (juce::String (aim.name) + " at zoom " + juce::String (zoom, 2) + (topRow ? ", top row" : ", bottom row"));
                    auto* from = aim.from();
                    auto* to = aim.to();
                    ASSERT_TRUE (from != nullptr && to != nullptr);
                    const auto rows = rowsOf (*to);
                    ASSERT_LE (rows.top, rows.bottom) << "the toolkit finds the aimed pin on no row";
                    const juce::Point<int> release { rows.column, topRow ? rows.top : rows.bottom };
                    ASSERT_EQ (toolkitHitAt (*to->getTopLevelComponent(), release), to);

                    juce::Array<XGUIIO*> litAtDrop;
                    {
                        RealPointer pointer;
                        ASSERT_TRUE (pointer.isAvailable()) << "the window system offers no input-test extension";
                        const auto centre = from->localPointToGlobal (from->getLocalBounds().toFloat().getCentre()).roundToInt();
                        const auto failed = pointer.drag (centre, [&] { return release; }, [] { return XGUIIO::C_draggingIO; },
                                                          [&] { litAtDrop = drawing.litPins(); return true; });
                        ASSERT_TRUE (failed.isEmpty()) << failed;
                    }

                    ASSERT_TRUE (settleDragImage());
                    ASSERT_TRUE (pumpUntil ([&] { return ! drawing.canvas().isDragAndDropActive() && ! XGUIIO::C_draggingIO; }));

                    juce::StringArray lit;

                    for (auto* pin : litAtDrop)
                        lit.add (describe (pin));

                    EXPECT_TRUE (litAtDrop.size() == 1 && litAtDrop.contains (to))
                        << "lit at the drop: " << (lit.isEmpty() ? juce::String ("none") : lit.joinIntoString (", ")) << ", aimed at " << describe (to);
                    EXPECT_TRUE (drawing.litPins().isEmpty()) << "still lit after the drop";

                    const auto links = linksFrom (*from);
                    ASSERT_EQ (links.size(), 1) << "no cable made (aimed at " << describe (to) << ")";
                    const auto* target = to->XgetModelPoint();
                    EXPECT_EQ (links[0]->destinationComponentID, target->XgetOwnerComponentID());
                    EXPECT_EQ (links[0]->destinationIndex, target->pointNumber)
                        << "cabled to " << describe (to->XgetParentView()->inputPoints[links[0]->destinationIndex]) << ", aimed at " << describe (to);

                    drawing.container->XperformUndoAction();
                    ASSERT_TRUE (pumpUntil ([&] { return linksFrom (*from).isEmpty(); })) << "the undo left the cable";
                }
            }
        }
    }
}

TEST (ZudazevCableAimGui, OnTheProjectDrawingACableLandsOnThePortUnderThePointerAtEveryZoom)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto* project = controller.projectContainer.get();
    auto drawing = projectDrawing (controller);
    auto& canvas = drawing.canvas();

    // The plate and the panel side by side, from the built-in palette.
    ASSERT_TRUE (dragFromPalette ([] { return paletteLeafOf (plateID); }, canvas, { 60, 40 }, [&] { return project->children.size() == 1; }));
    ASSERT_TRUE (dragFromPalette ([] { return paletteLeafOf (wallPanelID); }, canvas, { 400, 40 }, [&] { return project->children.size() == 2; }));
    auto* plate = dynamic_cast<XGUIConnectivityComponent*> (shownViewOf (canvas, project->children[0]));
    auto* wallPanel = dynamic_cast<XGUIConnectivityComponent*> (shownViewOf (canvas, project->children[1]));
    ASSERT_TRUE (plate != nullptr && wallPanel != nullptr);
    drawing.boxes = { plate, wallPanel };
    project->XclearUndoBuffer();

    // "Input 1" lies right above "Input 2", as "Logic In 1" above "Logic In 2", and "Dante In 1"
    // (another type) above "Logic In 1".
    ASSERT_EQ (pinOf (*wallPanel, true, systemAudio, 0)->getBottom(), pinOf (*wallPanel, true, systemAudio, 1)->getY());
    ASSERT_EQ (pinOf (*wallPanel, true, danteAudio, 0)->getBottom(), pinOf (*wallPanel, true, systemLogic, 0)->getY());

    dragAtEveryZoom (drawing, {
        { "Output 2 onto Input 2", [&] { return pinOf (*plate, false, systemAudio, 1); }, [&] { return pinOf (*wallPanel, true, systemAudio, 1); } },
        { "Logic Out 2 onto Logic In 2", [&] { return pinOf (*plate, false, systemLogic, 1); }, [&] { return pinOf (*wallPanel, true, systemLogic, 1); } },
        { "Logic Out 1 onto Logic In 1", [&] { return pinOf (*plate, false, systemLogic, 0); }, [&] { return pinOf (*wallPanel, true, systemLogic, 0); } },
    });

    started.boxes.answer (2); // closing: do not save
    EXPECT_TRUE (controller.xcloseProject());
}

// A port under the corner of another cable: the TARN panel and the KOVA amplifier side by side,
// the cable from TARN's Output 2 to KOVA's Input 3 routed with its corner on KOVA's Input 2. A
// cable dropped on Input 2 (on its square, on its top or bottom row of pixels) lands there, at
// zoom 0.3 and 1.0: the corner was found under the pointer first and the drop went nowhere.
// The cable with the corner keeps its route.
TEST (ZudazevCableAimGui, ACableDroppedOnAPortUnderAnotherCablesCornerLandsOnThePort)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto* project = controller.projectContainer.get();
    auto drawing = projectDrawing (controller);
    auto& canvas = drawing.canvas();

    // The panel and the amplifier side by side, from the built-in palette (the edition's own
    // amplifier where the palette offers it).
    ASSERT_TRUE (dragFromPalette ([] { return paletteLeafOf (wallPanelID); }, canvas, { 330, 60 }, [&] { return project->children.size() == 1; }));
    const auto amplifier = paletteLeafOf (amplifierID) != nullptr ? amplifierID : editionAmplifierID;
    ASSERT_TRUE (dragFromPalette ([amplifier] { return paletteLeafOf (amplifier); }, canvas, { 600, 60 }, [&] { return project->children.size() == 2; }));
    auto* kova = project->children[1];
    auto* tarnBox = dynamic_cast<XGUIConnectivityComponent*> (shownViewOf (canvas, project->children[0]));
    auto* kovaBox = dynamic_cast<XGUIConnectivityComponent*> (shownViewOf (canvas, kova));
    ASSERT_TRUE (tarnBox != nullptr && kovaBox != nullptr);
    drawing.boxes = { tarnBox, kovaBox };
    ASSERT_TRUE (drawing.zoomTo (1.0));
    ASSERT_NO_FATAL_FAILURE (settleRealPointer (canvas));

    // The first cable, drawn as the user draws it; the router takes its corner onto Input 2.
    const auto output = [&] (int n) { return pinOf (*tarnBox, false, systemAudio, n); };
    const auto input = [&] (int n) { return pinOf (*kovaBox, true, systemAudio, n); };
    ASSERT_TRUE (output (0) != nullptr && output (1) != nullptr && input (1) != nullptr && input (2) != nullptr);
    const auto centreOf = [] (XGUIIO& pin) { return pin.localPointToGlobal (pin.getLocalBounds().toFloat().getCentre()).roundToInt(); };
    {
        RealPointer pointer;
        ASSERT_TRUE (pointer.isAvailable()) << "the window system offers no input-test extension";
        const auto failed = pointer.drag (centreOf (*output (1)), [&] { return centreOf (*input (2)); }, [] { return XGUIIO::C_draggingIO; },
                                          [&] { return input (2)->dropHighlight; });
        ASSERT_TRUE (failed.isEmpty()) << failed;
    }

    ASSERT_TRUE (settleDragImage());
    ASSERT_TRUE (pumpUntil ([&] { return ! canvas.isDragAndDropActive() && linksFrom (*output (1)).size() == 1; })) << "the first cable was not made";
    auto* cable = linksFrom (*output (1))[0];
    ASSERT_EQ (cable->destinationIndex, input (2)->XgetModelPoint()->pointNumber);
    XGUILink* cableView = nullptr;
    ASSERT_TRUE (pumpUntil ([&] {
        for (auto* child : canvas.getChildren())
            if (auto* view = dynamic_cast<XGUILink*> (child); view != nullptr && view->model == cable)
                cableView = view;
        return cableView != nullptr && cableView->cornerCount > 0;
    })) << "the cable has no corner";

    const auto cornerOnInputTwo = [&]
    {
        auto* pin = input (1);
        const auto area = canvas.getLocalArea (pin, pin->getLocalBounds()).expanded (1);

        for (int i = 0; i < cableView->cornerCount; ++i)
            if (area.contains (cableView->cornerX[i], cableView->cornerY[i]))
                return true;

        return false;
    };

    ASSERT_TRUE (cornerOnInputTwo()) << "the router left Input 2 free: the case does not arise";
    const auto routeOf = [&]
    {
        std::vector<juce::Point<int>> corners;

        for (int i = 0; i < cableView->cornerCount; ++i)
            corners.push_back ({ cableView->cornerX[i], cableView->cornerY[i] });

        return corners;
    };

    const auto route = routeOf();
    project->XclearUndoBuffer();

    for (const auto zoom : { 0.3, 1.0 })
    {
        ASSERT_TRUE (drawing.zoomTo (zoom)) << "zoom " << zoom;
        // The rows on which the toolkit finds the pin with the cable (and its corners' thumbs)
        // out of the way.
        juce::Array<juce::Component*> hidden;

        for (auto* child : canvas.getChildren())
            if ((dynamic_cast<XGUILink*> (child) != nullptr || dynamic_cast<XGUIThumb*> (child) != nullptr) && child->isVisible())
                hidden.add (child);

        for (auto* c : hidden)
            c->setVisible (false);

        const auto rows = rowsOf (*input (1));

        for (auto* c : hidden)
            c->setVisible (true);

        ASSERT_LE (rows.top, rows.bottom);
        const juce::Point<int> drops[] = { centreOf (*input (1)), { rows.column, rows.top }, { rows.column, rows.bottom } };
        const char* const dropNames[] = { "its square", "its top row", "its bottom row" };

        for (int d = 0; d < 3; ++d)
        {
            SCOPED_TRACE (juce::String ("zoom ") + juce::String (zoom, 1) + ", dropped on " + dropNames[d]);
            juce::Array<XGUIIO*> litAtDrop;
            {
                RealPointer pointer;
                const auto failed = pointer.drag (centreOf (*output (0)), [&] { return drops[d]; }, [] { return XGUIIO::C_draggingIO; },
                                                  [&] { litAtDrop = drawing.litPins(); return true; });
                ASSERT_TRUE (failed.isEmpty()) << failed;
            }

            ASSERT_TRUE (settleDragImage());
            ASSERT_TRUE (pumpUntil ([&] { return ! canvas.isDragAndDropActive() && ! XGUIIO::C_draggingIO; }));
            EXPECT_TRUE (litAtDrop.size() == 1 && litAtDrop.contains (input (1))) << "lit at the drop: " << litAtDrop.size() << " pins";
            const auto links = linksFrom (*output (0));
            ASSERT_EQ (links.size(), 1) << "no cable made: the drop went to the corner";
            EXPECT_EQ (links[0]->destinationComponentID, kova->componentID);
            EXPECT_EQ (links[0]->destinationIndex, input (1)->XgetModelPoint()->pointNumber);
            EXPECT_TRUE (routeOf() == route) << "the other cable was routed again";

            project->XperformUndoAction();
            ASSERT_TRUE (pumpUntil ([&] { return linksFrom (*output (0)).isEmpty(); })) << "the undo left the cable";
        }
    }

    started.boxes.answer (2); // closing: do not save
    EXPECT_TRUE (controller.xcloseProject());
}

TEST (ZudazevCableAimGui, InASchematicACableLandsOnThePortUnderThePointerAtEveryZoom)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto* project = controller.projectContainer.get();
    auto* device = placeOnProject<XVarnelDSPDevice> (*project, varnelDSPID, "Rack", { 60, 40 });
    ASSERT_NE (device, nullptr);
    auto* schematic = schematicOf (*device);
    ASSERT_NE (schematic, nullptr);

    // A gain and a matrix mixer of four inputs between the device's own cards.
    auto* gain = addLevel (*device);
    ASSERT_NE (gain, nullptr);
    gain->x = 200;
    gain->y = 60;
    auto made = XObjectFactory::XcreateOwned<XDSPModuleComponent> (matrixMixerID, schematic);
    ASSERT_NE (made, nullptr);
    made->inputChannelCount = made->outputChannelCount = 4;
    ASSERT_TRUE (made->XreConstructIOPointsFromDefinition());
    made->x = 400;
    made->y = 60;
    auto* mixer = made.get();
    ASSERT_TRUE (schematic->XaddChild (made.release()));
    schematic->XclearUndoBuffer();

    // Its schematic opened by a double click of the window system's own pointer on its block.
    Drawing drawing;
    {
        auto& projectPanel = *controller.projectEditorPanel;
        ASSERT_NO_FATAL_FAILURE (settleRealPointer (*projectPanel.editor));
        auto* block = shownViewOf (*projectPanel.editor, device);
        ASSERT_NE (block, nullptr);
        RealPointer pointer;
        ASSERT_TRUE (pointer.isAvailable()) << "the window system offers no input-test extension";
        const auto key = XEditorPanel::XchildKey (QUELTO_CONTAINER_COMPONENT_SELF, device->componentID);
        ASSERT_TRUE (pointer.moveTo (block->localPointToGlobal (freePointOf (*block))));
        ASSERT_TRUE (pointer.click() && pointer.click());
        ASSERT_TRUE (pumpUntil ([&] { return projectPanel.childEditorPanels.contains (key); })) << "no schematic opened";
        drawing.panel = projectPanel.childEditorPanels[key];
    }
    drawing.panel->XsetSizeAndPosition (20, 40, 700, 500);
    drawing.container = schematic;
    auto* gainBox = dynamic_cast<XGUIConnectivityComponent*> (shownViewOf (drawing.canvas(), gain));
    auto* mixerBox = dynamic_cast<XGUIConnectivityComponent*> (shownViewOf (drawing.canvas(), mixer));
    ASSERT_TRUE (gainBox != nullptr && mixerBox != nullptr);
    drawing.boxes = { gainBox, mixerBox };
    ASSERT_EQ (pinOf (*mixerBox, true, dspAudio, 0)->getBottom(), pinOf (*mixerBox, true, dspAudio, 1)->getY());
    dragAtEveryZoom (drawing, {
        { "the gain onto the mixer's Input 2", [&] { return pinOf (*gainBox, false, dspAudio, 0); }, [&] { return pinOf (*mixerBox, true, dspAudio, 1); } },
        { "the gain onto the mixer's Input 1", [&] { return pinOf (*gainBox, false, dspAudio, 0); }, [&] { return pinOf (*mixerBox, true, dspAudio, 0); } },
    });

    started.boxes.answer (2); // closing: do not save
    EXPECT_TRUE (controller.xcloseProject());
}
