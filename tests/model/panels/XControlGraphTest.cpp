#include "model/panels/PanelFixtures.h"

#include "ids/XControlGraphID.h"
#include "model/dsp/XDSPComponentEditingAttributes.h"
#include "model/panels/XControlGraphComponent.h"

using namespace PanelFixtures;

namespace XControlGraphTestHelpers
{
    /** Records which graph types the graph said changed. */
    struct GraphViewRecorder : public XControlGraphComponentListener
    {
        void XcontrolGraphComponentValueChangedHandler (XBaseObject*, juce::uint32 graphType) override { types.add ((int) graphType); }
        juce::Array<int> types;
    };
}

using namespace XControlGraphTestHelpers;

class XControlGraphTest : public PanelTest
{
protected:
    /** A graph bound to the gain module, with graph bindings of the types given on a test
        module of the device's design. */
    XControlGraphComponent* graphOf (std::initializer_list<int> types, int bands = 0)
    {
        auto* graph = addControl<XControlGraphComponent> (112010);
        bindGain (*graph);

        if (curves == nullptr)
            curves = addModuleOfDefinition (*device, testModuleID, "Curves");

        for (int type : types)
        {
            graph->graphBindings[(size_t) type] = testGraphBinding (type, bands);
            graph->graphBindings[(size_t) type]->moduleID = curves->componentID;
        }

        return graph;
    }

    XDSPCompilableComponent* curves = nullptr;
};

TEST_F (XControlGraphTest, BandCountsAreClampedPerGraphType)
{
    auto* graph = graphOf ({ 0, 3, 7, 8 });

    struct Case { int requested; int peq, allPass, geq, fir; };
    const Case cases[] = { { 0, 1, 1, 10, 1 }, { 9, 8, 1, 10, 9 }, { 40, 8, 1, 31, 10 } };

    for (auto& c : cases)
    {
        graph->XsetNumberOfFrequencyBand ((juce::uint8) c.requested);
        EXPECT_EQ (graph->bandCounts[0], c.peq) << c.requested;
        EXPECT_EQ (graph->bandCounts[3], c.allPass) << c.requested;
        EXPECT_EQ (graph->bandCounts[7], c.geq) << c.requested;
        EXPECT_EQ (graph->bandCounts[8], c.fir) << c.requested;
        EXPECT_EQ (graph->bandCounts[5], 0) << "a type without a binding is left alone";
        EXPECT_EQ (graph->graphBindings[0]->numOfBand, c.peq);
        EXPECT_EQ (graph->XgetBandBindings (0, 0).size(), c.peq);
        EXPECT_EQ (graph->XgetBandBindings (7, 0).size(), c.geq);
    }

    // The FIR bands share one address: aux 0 for every band, hence one key.
    const auto& fir = graph->XgetBandBindings (8, 7);
    ASSERT_EQ (fir.size(), 10);
    EXPECT_EQ (fir[0]->XgenerateParamKey(), fir[9]->XgenerateParamKey());
    EXPECT_EQ (graph->XgetBandBindings (0, 0)[5]->XgetDSPAuxID(), 5);
    EXPECT_EQ (graph->XgetBandBindings (0, 0)[5]->XgetModulePermID(), curves->componentID);
    EXPECT_EQ (graph->XgetBandBindings (0, 0)[5]->XgetDSPChannelID(), 255);

    // A quantity the graph binding leaves unset gets no bands.
    graph->graphBindings[0]->paramID[2] = -1;
    graph->XsetNumberOfFrequencyBand (4);
    EXPECT_TRUE (graph->XgetBandBindings (0, 2).isEmpty());
    EXPECT_EQ (graph->XgetBandBindings (0, 1).size(), 4);

    // Without an ordinary binding the counts are still stored, and it says why nothing else is.
    auto* bare = addControl<XControlGraphComponent> (112010);
    bare->graphBindings[0] = std::make_unique<XControlGraphID>();
    clearLog();
    bare->XsetNumberOfFrequencyBand (5);
    EXPECT_EQ (bare->bandCounts[0], 5);
    EXPECT_TRUE (bare->XgetBandBindings (0, 0).isEmpty());
    EXPECT_EQ (countLog ("NO Control Parameter detected"), 1);
}

TEST_F (XControlGraphTest, ALoadedGraphKeepsItsCountButBindsAtMostTheMaximum)
{
    auto graph = loadControl<XControlGraphComponent> (112010, "<COMPONENT DEF_ID=\"112010\">"
        "<DSP_CONTROL MOD_DEF_NAME=\"Level__0\" PARAM_ID=\"0\"/>"
        "<GRAPH_CONTROL GRAPH_TYPE=\"0\" GRAPH_MODULE_DEF_NAME=\"TESTMOD0\" GRAPH_GAIN_PARAM_ID=\"1\" GRAPH_FREQ_PARAM_ID=\"2\" GRAPH_NUM_BAND=\"12\"/>"
        "</COMPONENT>");
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->bandCounts[0], 12);
    EXPECT_EQ (graph->XgetBandBindings (0, 0).size(), 8);
    EXPECT_EQ (graph->XgetBandProxies (0, 0).size(), 8) << "attached after loading";
}

TEST_F (XControlGraphTest, ARemapThatCannotGetAProxyKeepsThoseAttachedAndTellsNobody)
{
    auto* graph = graphOf ({ 0 }, 8);
    graph->XsetNumberOfFrequencyBand (8);
    ControlViewRecorder views;
    graph->XaddControlListener (&views);

    // The fifth band's proxy cannot be had.
    int requests = 0;
    graph->proxySource = [&requests] (juce::int64 unit, XDSPParameterID* parameter) -> XDSPProxy*
    {
        return ++requests == 5 ? nullptr : XDSPProxyManager::XgetInstance().XgetDSPProxyObject (unit, parameter);
    };
    EXPECT_FALSE (graph->xremapAllDSPProxy());
    EXPECT_EQ (graph->XgetBandProxies (0, 0).size(), 4);
    EXPECT_TRUE (views.statuses.isEmpty());

    // A band-count change releases every band proxy until the next remap.
    auto* firstProxy = graph->XgetBandProxies (0, 0)[0];
    const int countBefore = firstProxy->XgetUseCount();
    graph->XsetNumberOfFrequencyBand (3);
    EXPECT_EQ (firstProxy->XgetUseCount(), countBefore - 1);
    EXPECT_TRUE (graph->XgetBandProxies (0, 0).isEmpty());
    graph->XremoveControlListener (&views);
}

TEST_F (XControlGraphTest, BandValuesFollowTheProxiesOnlineAndTheModuleOffline)
{
    auto* graph = graphOf ({ 0, 9 }, 2);
    graph->XsetNumberOfFrequencyBand (2);
    ASSERT_TRUE (graph->xremapAllDSPProxy());
    GraphViewRecorder views;
    graph->XaddGraphListener (&views);

    // A proxy's value reaches its band; the same value again is no news.
    auto* gainOfBand1 = graph->XgetBandProxies (0, 0)[1];
    gainOfBand1->XsetProxyOnlineStatus (true);
    juce::var level (-55);
    gainOfBand1->XupdateUIObject (level);
    graph->changeListenerCallback (gainOfBand1);
    EXPECT_EQ (graph->XgetBandValue (0, 0, 1).raw, -55);
    EXPECT_EQ (graph->XgetBandValue (0, 0, 1).text, "-5.5dB");
    EXPECT_EQ (views.types, juce::Array<int> ({ 0 }));
    graph->changeListenerCallback (gainOfBand1);
    EXPECT_EQ (views.types.size(), 1);

    // A data block: a different one replaces the stored bytes, an equal one does not.
    auto* coefficients = graph->XgetBandProxies (9, 11)[0];
    juce::MemoryBlock bytes ("abc", 3);
    juce::var block (bytes);
    coefficients->XupdateUIObject (block);
    graph->changeListenerCallback (coefficients);
    EXPECT_EQ (graph->XgetBandValue (9, 11, 0).data, bytes);
    EXPECT_EQ (views.types.getLast(), 9);
    graph->changeListenerCallback (coefficients);
    EXPECT_EQ (views.types.size(), 2);

    // Offline an edited band goes into the module's values; the module is marked modified.
    graph->xdetachAllDSPProxy();
    graph->dataValueMode = QUELTO_CONTROL_OFFLINE;
    graph->xattachOfflineDSPModule (gain);
    clearModified (gain);
    graph->XupdateGraphNetworkDSPValue (0, 0, 0, 30);
    juce::var stored;
    ASSERT_TRUE (gain->XgetCurrentValues()->XgetValue ((juce::int32) graph->XgetBandBindings (0, 0)[0]->XgenerateParamKey(), stored));
    EXPECT_EQ ((int) stored, 30);
    EXPECT_TRUE (gain->modified);

    // An unchanged value is sent again only with the force flag; indices outside are refused.
    graph->XupdateGraphNetworkDSPValue (0, 0, 0, 30);
    graph->XupdateGraphNetworkDSPValue (10, 0, 0, 1);
    graph->XupdateGraphNetworkDSPValue (0, 0, 32, 1);

    // Online messages while offline are refused with their line.
    clearLog();
    graph->XsynchronizeWithProxyDSPValue();
    EXPECT_EQ (countLog ("Received DSP proxy update while NOT in online mode!"), 1);

    // The view's display range is kept with the module; the same values change nothing.
    graph->XsetGraphEditingAttributes (30.0, -30.0, 1, 0);
    auto* attributes = dynamic_cast<XDSPComponentEditingAttributes*> (gain->editingAttributes.get());
    ASSERT_NE (attributes, nullptr);
    EXPECT_DOUBLE_EQ (attributes->graphMax, 30.0);
    clearModified (gain);
    graph->XsetGraphEditingAttributes (30.0, -30.0, 1, 0);
    EXPECT_FALSE (gain->modified);

    graph->XremoveGraphListener (&views);
}
