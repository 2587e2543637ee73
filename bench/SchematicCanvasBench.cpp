// Moving a selection on the schematic canvas: 100 selected boxes with 300 links between them,
// one delivery of the mouse-move filter (the boxes move, the links follow and are re-routed)
// against one paint of the whole canvas into an image in the same run.

#include "support/BenchReport.h"
#include "support/SchematicTestClasses.h"

#include "gui/editors/XBaseEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XSchematicViewRegistration.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"
#include "model/core/XDocumentContainer.h"

#include <memory>

namespace SchematicCanvasBench
{
    using namespace SchematicTestClasses;

    constexpr int linksPerBox = 3;

    /** A schematic that holds the modules. */
    class BenchSchematic : public XDocumentContainer
    {
    public:
        BenchSchematic()
        {
            static const juce::String names[] = { "COMPONENT" };
            allowedChildElementNames = names;
            allowedChildElementNameCount = 1;
            separateDrawing = true;
            containerType = 2;
        }
    };

    /** The boxes on a grid, each output k of box i linked to input k of box i + 1 + 7k (so
        every input takes one link and links run both ways), the canvas on them with every box
        selected and a move gesture started. */
    struct Canvas
    {
        /** The test classes stand in for the module, point and view rows only while the canvas
            is built, so that the benchmarks run after this one build the real classes. */
        explicit Canvas (int boxes)
        {
            ScopedRegistrations registrations;
            build (boxes);
        }

        void build (int boxes)
        {
            XregisterSchematicViews();
            XGUIConstant::XinitializeConstant();

            const int columns = 10;
            document->containerWidth = columns * 260 + 200;
            document->containerHeight = (boxes / columns + 1) * 170 + 200;
            juce::Array<GuiTestModule*> modules;

            for (int i = 0; i < boxes; ++i)
            {
                auto* module = dynamic_cast<GuiTestModule*> (XBaseObject::XcreateObject (testModuleID, document->XgetContainerObject(), nullptr));

                if (module == nullptr)
                    return;

                module->feedback = true;
                module->x = 100 + (i % columns) * 260;
                module->y = 100 + (i / columns) * 170;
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

            editor = std::make_unique<XBaseEditor> (document.get());
            editor->setSize (document->containerWidth, document->containerHeight);
            editor->XinstantiateContainerGUIComponent();

            for (auto* module : modules)
            {
                auto* view = editor->XgetChildComponent (module->componentID);

                if (view == nullptr)
                    return;

                editor->XguiComponentMultipleSelectRequestHandler (view);
            }

            if (editor->selectedComponents.size() != boxes || editor->selectedLinkEnds.size() != boxes * linksPerBox)
                return;

            originX = editor->selectedComponents.getFirst()->getX();
            editor->XguiComponentStartMoveResizeRequestHandler();
            filter = XMouseMoveEventFilter::XgetInstance();
            ready = true;
        }

        ~Canvas()
        {
            if (ready)
                editor->XguiComponentEndMoveResizeRequestHandler();

            editor.reset();
            document.reset();
            XComponentSelectionPanel::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XMouseMoveEventFilter::XdeleteInstance();
            XGUIConstant::XreleaseConstant();
        }

        std::unique_ptr<BenchSchematic> document { std::make_unique<BenchSchematic>() };
        std::unique_ptr<XBaseEditor> editor;
        XMouseMoveEventFilter* filter = nullptr;
        int originX = 0;  // of the first box before the gesture
        int step = 0;     // the gesture's current offset
        bool ready = false;
    };

    std::unique_ptr<Canvas> canvas;

    /** The canvas, built on first use; null after marking the case failed. */
    Canvas* canvasOrSkip (benchmark::State& state, int boxes)
    {
        if (canvas == nullptr)
        {
            canvas = std::make_unique<Canvas> (boxes);
            BenchReport::atEnd ([] { canvas.reset(); });
        }

        if (! canvas->ready)
        {
            state.SkipWithError ("the canvas cannot be built");
            return nullptr;
        }

        return canvas.get();
    }

    /** Each iteration drags the selection to the other of two grid steps and delivers the
        filtered move at once instead of after the filter's interval. */
    void deliverMoves (benchmark::State& state, Canvas& c)
    {
        for (auto _ : state)
        {
            c.step = c.step == 10 ? 20 : 10;
            c.editor->XguiComponentDragRequestHandler (c.step, 10, 0, 0);
            c.filter->timerCallback();
        }

        if (c.editor->selectedComponents.getFirst()->getX() != c.originX + c.step)
            state.SkipWithError ("the boxes did not follow the delivered moves");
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

    const std::string measured = "XMouseMoveEventFilter delivery to XBaseEditor";
    const std::string floor = "one paint of the canvas into an image";

    void registerCases()
    {
        const std::vector<int> sizes { 100 };

        BenchReport::add ({ "Canvas move", measured, false, sizes, [] (benchmark::State& state, int boxes) {
            if (auto* c = canvasOrSkip (state, boxes))
                deliverMoves (state, *c);
        } });

        BenchReport::add ({ "Canvas move", floor, true, sizes, [] (benchmark::State& state, int boxes) {
            if (auto* c = canvasOrSkip (state, boxes))
                paintCanvas (state, *c);
        } });

        BenchReport::target ("Canvas move", measured, floor, 1.0);
    }

    const bool registered = (registerCases(), true);
}
