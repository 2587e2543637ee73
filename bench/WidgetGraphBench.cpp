// A response graph 1,000 pixels wide with eight PEQ bands, a high-pass, a low-pass and a
// 4,095-tap FIR: a handle's drag step (the dragged type replotted, the curves combined, the view
// painted) and a FIR replot, against one paint of the same view.

#include "support/BenchReport.h"

#include "gui/schematic/XGUIConstant.h"
#include "gui/widgets/XGUIControlGraphComponent.h"
#include "ids/XControlGraphID.h"
#include "model/core/XObjectFactory.h"
#include "model/panels/XControlGraphComponent.h"

#include <memory>

namespace WidgetGraphBench
{
    // The plot width in pixels, and also the single size the cases are registered with. The case
    // bodies ignore their size argument, so a second size in C_sizes would measure the same graph
    // again.
    constexpr int C_plotWidth = 1000;

    struct Graph
    {
        // Fills the model first, then builds the view on it and pulls the values across. When the
        // factory gives no model the constructor stops with view still null, which ready() reports
        // as not ready.
        Graph()
        {
            XGUIConstant::XinitializeConstant();
            model = XObjectFactory::XcreateOwned<XControlGraphComponent> (112010, nullptr);

            if (model == nullptr)
                return;

            const auto bind = [this] (int type, int bands)
            {
                model->graphBindings[(size_t) type] = std::make_unique<XControlGraphID>();
                model->graphBindings[(size_t) type]->graphType = (juce::uint32) type;
                model->bandCounts[type] = (juce::uint8) bands;
            };

            bind (QUELTO_GRAPH_PEQ, 8);
            bind (QUELTO_GRAPH_HIGH_PASS, 1);
            bind (QUELTO_GRAPH_LOW_PASS, 1);
            bind (QUELTO_GRAPH_FIR, 10); // selector 10: 4,095 taps

            for (int b = 0; b < 8; ++b)
            {
                model->XsetBandDisplayValue (QUELTO_GRAPH_PEQ, XControlGraphID::C_gainSlot, b, b % 2 == 0 ? 6.0 : -4.0);
                // Spreads the bands evenly on a logarithmic axis: band 0 at 60 Hz, band 3 at about
                // 639 Hz, band 7 at about 14,966 Hz.
                model->XsetBandDisplayValue (QUELTO_GRAPH_PEQ, XControlGraphID::C_frequencySlot, b, 60.0 * std::pow (2.2, b));
                model->XsetBandDisplayValue (QUELTO_GRAPH_PEQ, XControlGraphID::C_bandwidthSlot, b, 1.0);
            }

            model->XsetBandDisplayValue (QUELTO_GRAPH_HIGH_PASS, XControlGraphID::C_frequencySlot, 0, 40.0);
            model->XsetBandDisplayValue (QUELTO_GRAPH_HIGH_PASS, XControlGraphID::C_slopeSlot, 0, 3.0);
            model->XsetBandDisplayValue (QUELTO_GRAPH_LOW_PASS, XControlGraphID::C_frequencySlot, 0, 16000.0);
            model->XsetBandDisplayValue (QUELTO_GRAPH_LOW_PASS, XControlGraphID::C_slopeSlot, 0, 3.0);
            model->XsetBandDisplayValue (QUELTO_GRAPH_FIR, XControlGraphID::C_firHighPassEnableSlot, 0, 1.0);
            model->XsetBandDisplayValue (QUELTO_GRAPH_FIR, XControlGraphID::C_firHighPassFrequencySlot, 0, 2000.0);

            // The view is wider than its plot by 150 pixels. ready() checks that the plot inside
            // really comes out at C_plotWidth, so a changed margin stops the cases instead of
            // quietly timing another width.
            model->width = C_plotWidth + 150;
            model->height = 300;
            view = std::make_unique<XGUIControlGraphComponent> (model.get());
            view->XobjectInitialize();
            view->XinstantiateGUIChildObject();
            view->setSize (model->width, model->height);
            view->XobtainDataFromModel();
            // Allocated once at the view's size, 1150 by 300, so that the timed paints don't
            // include creating an image.
            canvas = juce::Image (juce::Image::ARGB, model->width, model->height, true);
        }

        ~Graph()
        {
            // The view was built on a raw pointer to the model, so it goes first. Both are reset
            // by hand because members are destroyed only after this body, which would be after the
            // constants are released.
            view.reset();
            model.reset();
            XGUIConstant::XreleaseConstant();
        }

        bool ready() const
        {
            return view != nullptr && view->plotWidth == C_plotWidth && view->XgetThumb (QUELTO_GRAPH_PEQ, 3) != nullptr
                   && (int) view->combinedMagnitude.size() == C_plotWidth;
        }

        void paint()
        {
            juce::Graphics g (canvas);
            view->paint (g);
        }

        std::unique_ptr<XControlGraphComponent> model;
        std::unique_ptr<XGUIControlGraphComponent> view;
        juce::Image canvas;
    };

    void paintOnce (benchmark::State& state, int)
    {
        Graph graph;

        // Leaving before the loop marks the case as failed, and runAll() then returns 1.
        if (! graph.ready())
        {
            state.SkipWithError ("the graph view cannot be built");
            return;
        }

        for (auto _ : state)
            graph.paint();
    }

    void dragStep (benchmark::State& state, int)
    {
        Graph graph;

        if (! graph.ready())
        {
            state.SkipWithError ("the graph view cannot be built");
            return;
        }

        auto* thumb = graph.view->XgetThumb (QUELTO_GRAPH_PEQ, 3);
        // Taken once, before the loop starts to drag the thumb.
        graph.view->dragOrigin = thumb->position.toDouble();
        int step = 0;

        for (auto _ : state)
        {
            // Steps by 7 modulo 60 share no factor, so all 60 values come up before one repeats
            // and neighbouring iterations never pass the same offset. The first step is 7, giving
            // (-23, 23); after 56 comes 3, giving (-27, 27).
            step = (step + 7) % 60;
            graph.view->xapplyThumbDrag (*thumb, step - 30, 30 - step);
            graph.paint();
        }
    }

    void firReplot (benchmark::State& state, int)
    {
        Graph graph;

        if (! graph.ready())
        {
            state.SkipWithError ("the graph view cannot be built");
            return;
        }

        // Only the change handler is timed here; the paint it is compared with belongs to the
        // floor case.
        for (auto _ : state)
            graph.view->XcontrolGraphComponentValueChangedHandler (graph.model.get(), QUELTO_GRAPH_FIR);
    }

    const std::vector<int> C_sizes { C_plotWidth };

    // Runs at static initialisation, after C_sizes above it in the same file. Each call returns
    // true, so the chain reaches its end. The targets find their cases by these exact strings, and
    // a target that names no case prints nothing.
    const bool registered = BenchReport::add ({ "Graph view", "one paint", true, C_sizes, paintOnce })
                         && BenchReport::add ({ "Graph view", "handle drag step", false, C_sizes, dragStep })
                         && BenchReport::add ({ "Graph view", "FIR replot", false, C_sizes, firReplot })
                         && BenchReport::target ("Graph view", "handle drag step", "one paint", 1.5)
                         && BenchReport::target ("Graph view", "FIR replot", "one paint", 3.0);
}
