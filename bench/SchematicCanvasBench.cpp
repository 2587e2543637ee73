// The editing gestures of the schematic canvas on 500 and 2,000 boxes with three links each:
// opening the canvas (views and links), one delivery of the mouse-move filter for a drag of
// every box (the links follow and are re-routed), deleting everything and undoing it, copying
// and pasting everything, and deleting one selected link per box (500 and 2,000 links); each
// against one paint of the whole canvas into an image in the same run.

#include "support/BenchReport.h"
#include "support/BenchSchematic.h"
#include "support/SchematicTestClasses.h"

#include "gui/editors/XBaseEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUIIO.h"
#include "gui/schematic/XSchematicViewRegistration.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"

#include <map>
#include <memory>

namespace SchematicCanvasBench
{
    using namespace SchematicTestClasses;

    constexpr int linksPerBox = 3;
    constexpr int columns = 25, pitchX = 160, pitchY = 120;

    /** The boxes on a grid, each output k of box i linked to input k of box i + 1 + 7k (so
        every input takes one link and links run both ways), the canvas on them with every box
        selected. */
    struct Canvas
    {
        /** The test classes stand in for the module, point and view rows only while the canvas
            is built or edited, so that the benchmarks run after this one build the real classes. */
        explicit Canvas (int boxes)
        {
            ScopedRegistrations registrations;
            build (boxes);
        }

        void build (int boxes)
        {
            XregisterSchematicViews();
            XGUIConstant::XinitializeConstant();

            document->containerWidth = columns * pitchX + 100;
            document->containerHeight = (boxes / columns + 1) * pitchY + 100;
            juce::Array<GuiTestModule*> modules;

            for (int i = 0; i < boxes; ++i)
            {
                auto* module = dynamic_cast<GuiTestModule*> (XBaseObject::XcreateObject (testModuleID, document->XgetContainerObject(), nullptr));

                if (module == nullptr)
                    return;

                module->feedback = true;
                module->pasteTargetMask = 2;
                module->x = 50 + (i % columns) * pitchX;
                module->y = 50 + (i / columns) * pitchY;
                module->width = 100;
                module->height = 80;
                module->XsetName ("M" + juce::String (i + 1));

                for (int k = 0; k < linksPerBox; ++k)
                {
                    module->addPoint (0, 0, "in " + juce::String (k + 1));
                    module->addPoint (1, 0, "out " + juce::String (k + 1));
                }

                document->XaddChild (module);
                modules.add (module);
            }

            for (int i = 0; i < boxes; ++i)
                for (int k = 0; k < linksPerBox; ++k)
                {
                    auto* to = modules[(i + 1 + 7 * k) % boxes];

                    if (modules[i]->outputPoints[k]->XcreateNewOutputLink (modules[i]->componentID, k, to->componentID, k) == nullptr)
                        return;
                }

            editor = open();
            boxCount = boxes;
            filter = XMouseMoveEventFilter::XgetInstance();
            ready = selectAll();
        }

        /** An editor on the document with every view and link made. */
        std::unique_ptr<XBaseEditor> open()
        {
            auto made = std::make_unique<XBaseEditor> (document.get());
            made->setSize (document->containerWidth, document->containerHeight);
            made->XinstantiateContainerGUIComponent();
            return made;
        }

        /** Selects every box (and so every link end); false when a view is missing. */
        bool selectAll()
        {
            editor->xdeSelectAll();

            for (auto* child : document->children)
            {
                auto* view = editor->XgetChildComponent (child->componentID);

                if (view == nullptr)
                    return false;

                editor->XguiComponentMultipleSelectRequestHandler (view);
            }

            return editor->selectedComponents.size() == boxCount && editor->selectedLinkEnds.size() == boxCount * linksPerBox;
        }

        ~Canvas()
        {
            editor.reset();
            XBaseEditor::C_globalCopyBuffer.clear();
            document.reset();
            XComponentSelectionPanel::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XMouseMoveEventFilter::XdeleteInstance();
            XGUIConstant::XreleaseConstant();
        }

        std::unique_ptr<BenchSchematic> document { std::make_unique<BenchSchematic>() };
        std::unique_ptr<XBaseEditor> editor;
        XMouseMoveEventFilter* filter = nullptr;
        int boxCount = 0;
        bool ready = false;
    };

    /** The canvas of each size, built on first use and shared by the gestures. */
    std::map<int, std::unique_ptr<Canvas>> canvases;

    /** The canvas of a size; null after marking the case failed. */
    Canvas* canvasOrSkip (benchmark::State& state, int boxes)
    {
        auto& canvas = canvases[boxes];

        if (canvas == nullptr)
        {
            if (canvases.size() == 1)
                BenchReport::atEnd ([] { canvases.clear(); });

            canvas = std::make_unique<Canvas> (boxes);
        }

        if (! canvas->ready)
        {
            state.SkipWithError ("the canvas cannot be built, or a gesture left it changed");
            return nullptr;
        }

        return canvas.get();
    }

    /** Each iteration builds a second editor on the document, views and links; it goes outside
        the clock. */
    void openCanvas (benchmark::State& state, Canvas& c)
    {
        for (auto _ : state)
        {
            auto editor = c.open();

            state.PauseTiming();
            const bool whole = editor->XgetChildComponent (c.document->children.getLast()->componentID) != nullptr;
            editor.reset();
            state.ResumeTiming();

            if (! whole)
                state.SkipWithError ("the canvas lacks views");
        }
    }

    /** One drag gesture: each iteration drags the selection to the other of two grid steps and
        delivers the filtered move at once instead of after the filter's interval. */
    void deliverMoves (benchmark::State& state, Canvas& c)
    {
        auto* first = c.editor->selectedComponents.getFirst();
        const int originX = first->getX();
        int step = 0;
        c.editor->XguiComponentStartMoveResizeRequestHandler();

        for (auto _ : state)
        {
            step = step == 10 ? 20 : 10;
            c.editor->XguiComponentDragRequestHandler (step, 10, 0, 0);
            c.filter->timerCallback();
        }

        const bool followed = first->getX() == originX + step;

        // Back to where the gesture started, for the gestures after this one.
        c.editor->XguiComponentDragRequestHandler (0, 0, 0, 0);
        c.filter->timerCallback();
        c.editor->XguiComponentEndMoveResizeRequestHandler();

        if (! followed)
            state.SkipWithError ("the boxes did not follow the delivered moves");
    }

    /** Each iteration deletes every box and link and undoes it in one step; the selection is
        made again outside the clock. */
    void deleteAndUndo (benchmark::State& state, Canvas& c)
    {
        for (auto _ : state)
        {
            c.editor->XguiComponentDeleteRequestHandler();
            c.document->XperformUndoAction();

            state.PauseTiming();
            c.ready = c.document->children.size() == c.boxCount && c.selectAll();
            state.ResumeTiming();

            if (! c.ready)
            {
                state.SkipWithError ("the undo did not bring every box and link back");
                break;
            }
        }
    }

    /** Each iteration copies every box and pastes the copies (their links rebuilt); the paste
        is undone and the originals selected again outside the clock. */
    void copyAndPaste (benchmark::State& state, Canvas& c)
    {
        for (auto _ : state)
        {
            c.editor->XcopySelectedDataModelComponents();
            c.editor->XpasteSelectedDataModelComponents();

            state.PauseTiming();
            const bool pasted = c.document->children.size() == 2 * c.boxCount;
            c.document->XperformUndoAction();
            c.ready = pasted && c.document->children.size() == c.boxCount && c.selectAll();
            state.ResumeTiming();

            if (! c.ready)
            {
                state.SkipWithError ("the paste did not add every box, or its undo did not take them away");
                break;
            }
        }
    }

    /** Each iteration deletes the selected links that leave the first output of every box;
        selecting them and the undo that brings them back go outside the clock. */
    void deleteLinks (benchmark::State& state, Canvas& c)
    {
        auto selectFirstLinks = [&c]
        {
            c.editor->xdeSelectAll();

            for (auto* child : c.document->children)
            {
                auto* box = dynamic_cast<XGUIConnectivityComponent*> (c.editor->XgetChildComponent (child->componentID));
                auto* output = box != nullptr && ! box->outputPoints.isEmpty() ? box->outputPoints.getFirst() : nullptr;

                if (output == nullptr || output->outputLinks.size() != 1)
                    return false;

                c.editor->XguiLinkMultipleSelectRequestHandler (output->outputLinks.getFirst());
            }

            return c.editor->selectedLinks.size() == c.boxCount;
        };

        for (auto _ : state)
        {
            state.PauseTiming();
            c.ready = selectFirstLinks();
            state.ResumeTiming();

            if (! c.ready)
            {
                state.SkipWithError ("a box lacks the link of its first output");
                break;
            }

            c.editor->XguiComponentDeleteRequestHandler();

            state.PauseTiming();
            const bool deleted = c.editor->selectedLinks.isEmpty();
            c.document->XperformUndoAction();
            c.ready = deleted && selectFirstLinks() && c.selectAll();
            state.ResumeTiming();

            if (! c.ready)
            {
                state.SkipWithError ("the links were not deleted, or their undo did not bring them back");
                break;
            }
        }
    }

    void paintCanvas (benchmark::State& state, Canvas& c)
    {
        juce::Image image (juce::Image::ARGB, c.editor->getWidth(), c.editor->getHeight(), true);

        for (auto _ : state)
        {
            juce::Graphics g (image);
            c.editor->paintEntireComponent (g, true);
        }
    }

    const std::string floor = "one paint of the canvas into an image";

    /** A gesture against the paint of the same canvas, with its ratio, and a growth between 500
        and 2,000 boxes of at most the paint's own growth in the same run + 0.1: both walk the
        boxes, and where the 2,000-box canvas no longer fits in the processor's shared cache the
        paint grows faster than its boxes too (exponents of 1.2 to 1.5 were seen): a fixed
        exponent measured the machine's cache rather than the gesture. */
    void addGesture (const std::string& group, const std::string& measured, double maxRatio,
                     void (*gesture) (benchmark::State&, Canvas&))
    {
        const std::vector<int> sizes { 500, 2000 };

        BenchReport::add ({ group, measured, false, sizes, [gesture] (benchmark::State& state, int boxes) {
            // Pastes and undos make boxes, points and views again: of the test classes too.
            ScopedRegistrations registrations;

            if (auto* c = canvasOrSkip (state, boxes))
                gesture (state, *c);
        } });

        BenchReport::add ({ group, floor, true, sizes, [] (benchmark::State& state, int boxes) {
            if (auto* c = canvasOrSkip (state, boxes))
                paintCanvas (state, *c);
        } });

        BenchReport::targetGrowthOverFloor (group, measured, floor, maxRatio, 0.1);
    }

    void registerCases()
    {
        addGesture ("Canvas open", "XBaseEditor::XinstantiateContainerGUIComponent", 5.0, openCanvas);
        addGesture ("Canvas move", "XMouseMoveEventFilter delivery to XBaseEditor", 1.0, deliverMoves);
        addGesture ("Canvas delete and undo", "XBaseEditor delete, XUndoableContainer undo", 5.0, deleteAndUndo);
        addGesture ("Canvas copy and paste", "XBaseEditor copy and paste", 5.0, copyAndPaste);
        addGesture ("Canvas link delete", "XBaseEditor delete of one selected link per box", 1.0, deleteLinks);
    }

    const bool registered = (registerCases(), true);
}
