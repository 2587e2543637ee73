// The Dante view laid out again after a reorder of its device column (the transmitter strips,
// the receiver strips and the channel grid with every channel pin placed, and the column
// itself) and painted into an image of the panel's size, for 16 and 64 live Dante devices of
// 64 transmit and 64 receive channels each; against drawing the same channel bars as plain
// rectangles into an image of the same size in the same run.

#include "support/BenchReport.h"

#include "gui/panels/DanteViewUnits.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XDanteConnectionViewPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XMouseMoveEventFilter.h"
#include "gui/views/XDeviceViewRegistration.h"
#include "net/dante/XDanteBase.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/units/XPhysicalDeviceManager.h"

#include <map>
#include <memory>

namespace DanteViewBench
{
    constexpr int channels = 64;

    /** The view on its live units, each announced to the view by the unit manager. */
    struct View
    {
        explicit View (int devices)
        {
            // The view's device columns are made through the factory, from the rows the
            // program registers at start.
            XregisterDeviceViews();
            XGUIConstant::XinitializeConstant();
            panel = std::make_unique<XDanteConnectionViewPanel>();
            panel->setBounds (0, 0, 1600, 1000);

            for (int d = 0; d < devices; ++d)
                DanteViewUnits::addDanteUnit (proxies, "device-" + juce::String (d), (juce::uint64) (0x5000 + d), channels, channels);

            // The manager announces its new units from the message loop.
            for (int wait = 0; wait < 400 && panel->devices->children.size() < devices; ++wait)
                juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

            ready = panel->devices->children.size() == devices && panel->gridEditor->getWidth() == devices * XDanteViewGeometry::XblockExtent (channels);
        }

        ~View()
        {
            // What the panel and the manager hand to the message loop to delete goes too.
            panel.reset();
            settle();
            XPhysicalDeviceManager::XdeleteInstance();
            settle();
            XDanteBase::XstopDanteProcessing();
            XDanteConmonProcessor::XdeleteInstance();
            settle();

            // The shared panels the view's editors filled.
            XComponentSelectionPanel::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XMouseMoveEventFilter::XdeleteInstance();
            XGUIConstant::XreleaseConstant();
        }

        static void settle() { juce::MessageManager::getInstance()->runDispatchLoopUntil (50); }

        juce::OwnedArray<XDanteDeviceProxy> proxies;   // outlive the manager's units
        std::unique_ptr<XDanteConnectionViewPanel> panel;
        bool ready = false;
    };

    /** One view at a time: the unit manager is one for the whole program. */
    std::map<int, std::unique_ptr<View>> views;

    View* viewOrSkip (benchmark::State& state, int devices)
    {
        if (views.count (devices) == 0)
        {
            if (views.empty())
                BenchReport::atEnd ([] { views.clear(); });

            views.clear();
            views[devices] = std::make_unique<View> (devices);
        }

        auto* view = views[devices].get();

        if (! view->ready)
        {
            state.SkipWithError ("the view did not show every device");
            return nullptr;
        }

        return view;
    }

    const std::string group = "Dante view relayout and paint";
    const std::string measured = "XDanteConnectionViewPanel reorder relayout + paint";
    const std::string floor = "the same bars as rectangles into an image";
    const std::vector<int> sizes { 16, 64 };

    void registerCases()
    {
        BenchReport::add ({ group, measured, false, sizes, [] (benchmark::State& state, int devices) {
            if (auto* view = viewOrSkip (state, devices))
            {
                auto& panel = *view->panel;
                juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);

                for (auto _ : state)
                {
                    panel.overviewEditor->xlayoutPanelChild();
                    panel.XdanteConnectionPanelComponentReorderedHandler();
                    juce::Graphics g (image);
                    panel.paintEntireComponent (g, true);
                }
            }
        } });

        BenchReport::add ({ group, floor, true, sizes, [] (benchmark::State& state, int devices) {
            if (auto* view = viewOrSkip (state, devices))
            {
                auto& panel = *view->panel;
                const auto origin = panel.gridScroll->getPosition();
                const int gridWidth = panel.gridEditor->getWidth(), gridHeight = panel.gridEditor->getHeight();
                juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
                const int pitch = XDanteViewGeometry::C_pitch;

                for (auto _ : state)
                {
                    juce::Graphics g (image);
                    g.setOrigin (origin);
                    g.setColour (juce::Colours::grey.withAlpha (0.3f));
                    int x0 = XDanteViewGeometry::C_firstChannel, y0 = XDanteViewGeometry::C_firstChannel;

                    for (int d = 0; d < devices; ++d)
                    {
                        for (int c = 0; c < channels; ++c)
                        {
                            g.fillRect (0, y0 + pitch * c, gridWidth - 10, pitch - 1);
                            g.fillRect (x0 + pitch * c, 0, pitch - 1, gridHeight - 10);
                        }

                        x0 += XDanteViewGeometry::XblockExtent (channels);
                        y0 += XDanteViewGeometry::XblockExtent (channels);
                    }
                }
            }
        } });

        // The panel paints only what it shows, as the floor only fills what its image holds, so
        // neither grows much with the devices: the panel may grow a little more than the floor.
        BenchReport::targetGrowthOverFloor (group, measured, floor, 10.0, 0.2);
    }

    const bool registered = (registerCases(), true);
}
