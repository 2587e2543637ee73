/*
 * Checks how a label travels between connection points: along links from an output to the inputs
 * it feeds, and inside a module from an input to the output of the same channel. A change first
 * asks the components on its way whether they accept the label and is stored only after all
 * agreed, so a refusal leaves the points as they were. SetUp puts LabelModule into the object
 * factory, so that the modules made by add can refuse a name. labels() prints the labels of the
 * whole document as one string, which also reveals changes to points that should have kept theirs.
 */
#include "model/ModelFixtures.h"

#include "services/XPropertyDataList.h"

using namespace ModelFixtures;

namespace XLabelPropagationFixtures
{
    constexpr QueltoObjectID passingID = 2;   // hands an input label on to the output of its channel
    constexpr QueltoObjectID stoppingID = 6;  // the same points, SUPPORT_PROPAGATE="FALSE"

    /** A module that refuses one label, as a component with a name rule of its own does. */
    class LabelModule : public TestModule
    {
    public:
        bool XtriggerConnectivityComponentCheckLabelName (bool propagate, XComponent* source, XComponent* excluded,
                                                          juce::String& label, juce::String& message) override
        {
            // An empty name switches the rule off, so a module accepts everything until a test
            // sets it. A refusal returns before the base class can carry the check further
            // downstream.
            if (refused.isNotEmpty() && label == refused)
            {
                // The text goes back through the reference and becomes the message of the warning
                // box.
                message = "Label " + label + " is in use on " + name;
                return false;
            }

            return TestModule::XtriggerConnectivityComponentCheckLabelName (propagate, source, excluded, label, message);
        }

        juce::String refused;
    };

    /** Points of one channel share group 1, their group index and their point number. */
    void addChannelDefinitions()
    {
        // The two definitions differ only in ID, name and propagation flag, so a different result
        // can come only from that flag.
        for (auto id : { passingID, stoppingID })
        {
            auto d = std::make_unique<XDSPModuleDefinition>();
            d->ID = (juce::uint32) id;
            d->name = id == passingID ? "PASS" : "STOP";
            d->supportsPropagation = (id == passingID);
            addDimension (*d, 1, 0, 0, 1, { "Ch" });
            addDimension (*d, 1, 0, 1, 1, { "Ch" });
            d->inCountList.add (2);
            d->inCountTexts.add ("2");
            d->outCountList.add (2);
            d->outCountTexts.add ("2");
            // The library takes over the definition, hence the release.
            XDefinitionLibraryManager::C_Singleton.dspLibrary.xaddDefinition (d.release());
        }
    }
}

using namespace XLabelPropagationFixtures;

class XLabelPropagationTest : public ModelTest
{
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        addChannelDefinitions();
        // Registering returns the creator that was in place, which TearDown needs to put back. It
        // has to happen before a module is added, as the cast in add relies on it.
        previousModule = XObjectFactory::XregisterClass ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new LabelModule(); });
        document = make<TestDocument> (documentID);
    }

    void TearDown() override
    {
        // The document goes first, while the classes and definitions its modules were made with
        // are still in place; the rest is undone in the reverse order of SetUp.
        document.reset();
        XObjectFactory::XregisterClass ("XDSPCompilableComponent", previousModule);
        ModelTest::TearDown();
    }

    LabelModule* add (const juce::String& moduleName, QueltoObjectID id = passingID)
    {
        auto* module = dynamic_cast<LabelModule*> (addModule (*document, moduleName, 2, id));
        EXPECT_NE (module, nullptr);
        return module;
    }

    /** "A.o0=Lead B.i0=Lead ...": every point of every module whose label is not empty. */
    juce::String labels() const
    {
        juce::StringArray shown;

        for (auto* child : document->children)
        {
            // The cast is not checked, so a document in these tests may hold connectivity
            // components only. Links do not count, as they are not children of the document.
            auto* module = dynamic_cast<XConnectivityComponent*> (child);

            // Inputs come before outputs and modules in the order they were added, which fixes the
            // order of the expected strings.
            for (int pass = 0; pass < 2; ++pass)
            {
                auto& list = pass == 0 ? module->inputPoints : module->outputPoints;

                for (int i = 0; i < list.size(); ++i)
                    if (list[i]->label.isNotEmpty())
                        shown.add (module->name + (pass == 0 ? ".i" : ".o") + juce::String (i) + "=" + list[i]->label);
            }
        }

        return shown.joinIntoString (" ");
    }

    static RUZ* point (XConnectivityComponent* module, const juce::String& which)
    {
        // The name is a side and an index: "i0" is the first input, and a name that does not start
        // with "i" means an output.
        const int index = which.getTrailingIntValue();
        return which.startsWith ("i") ? module->inputPoints[index] : module->outputPoints[index];
    }

    std::unique_ptr<TestDocument> document;
    XObjectFactory::XCreator previousModule;
};

TEST_F (XLabelPropagationTest, PointRowsRenameOnePointOrTheWholeChannelDownstream)
{
    struct Case
    {
        const char* start;      // module and point, e.g. "A o0"
        QueltoPropertyID property;
        bool middleStops;       // B has SUPPORT_PROPAGATE="FALSE"
        const char* expected;
    };

    // 73 renames the point alone, 74 the channel from there on. In the second row the label goes
    // from A.o0 over the link to B.i0, inside B to B.o0, then to C.i0 and C.o0. Channel 1 ends at
    // B.o1, which has no link. A start at B.i0 never goes back up to A, and a stopping B takes the
    // label on its input but does not hand it on.
    const Case cases[] = {
        { "A o0", 73, false, "A.o0=New" },
        { "A o0", 74, false, "A.o0=New B.i0=New B.o0=New C.i0=New C.o0=New" },
        { "A o1", 74, false, "A.o1=New B.i1=New B.o1=New" },
        { "B i0", 73, false, "B.i0=New" },
        { "B i0", 74, false, "B.i0=New B.o0=New C.i0=New C.o0=New" },
        { "A o0", 74, true,  "A.o0=New B.i0=New" },
        { "B i0", 74, true,  "B.i0=New" },
    };

    for (auto& c : cases)
    {
        // A new document for each case keeps labels and links from carrying over.
        document = make<TestDocument> (documentID);
        auto* a = add ("A");
        auto* b = add ("B", c.middleStops ? stoppingID : passingID);
        auto* cc = add ("C");
        ASSERT_NE (linkPoints (a, 0, b, 0), nullptr);
        ASSERT_NE (linkPoints (b, 0, cc, 0), nullptr);
        ASSERT_NE (linkPoints (a, 1, b, 1), nullptr);
        // Building the document may have marked it as modified. Clearing the mark lets the check
        // below prove that the label set it.
        document->XpropagateChildModifiedState (false);

        auto parts = juce::StringArray::fromTokens (c.start, " ", "");
        auto* module = parts[0] == "A" ? a : b;
        juce::var value ("New");
        EXPECT_TRUE (point (module, parts[1])->XupdatePropertyAttributes (c.property, value)) << c.start;
        EXPECT_EQ (labels(), juce::String (c.expected)) << c.start << " property " << c.property;
        EXPECT_TRUE (document->modified) << "an accepted label marks the document";
        EXPECT_TRUE (boxes.requests.empty());
    }
}

TEST_F (XLabelPropagationTest, BlankLabelsAreStoredEmptyAndOthersExactly)
{
    auto* a = add ("A");
    auto* b = add ("B");
    linkPoints (a, 0, b, 0);

    juce::var padded (" A ");
    ASSERT_TRUE (a->outputPoints[0]->XupdatePropertyAttributes (74, padded));
    EXPECT_EQ (b->outputPoints[0]->label, " A ") << "passed on as given, not trimmed";

    juce::var blank ("   ");
    // Labels of spaces alone would still show up in labels(), so the empty result proves that they
    // were stored as empty strings, at the far end of the channel too.
    ASSERT_TRUE (a->outputPoints[0]->XupdatePropertyAttributes (74, blank));
    EXPECT_EQ (labels(), "") << "a blank label empties every point of the channel";
}

TEST_F (XLabelPropagationTest, TheHopSkipsTheExcludedOutputAndNeedsAPropagatingDefinition)
{
    auto* a = add ("A");
    auto* stop = add ("S", stoppingID);
    juce::String label ("X"), message;

    // The only matching output is the excluded one: no hop, and the answer is still yes.
    EXPECT_TRUE (a->XtriggerConnectivityComponentLabelChange (true, a->inputPoints[0], a->outputPoints[0], false, label));
    EXPECT_TRUE (a->outputPoints[0]->label.isEmpty());
    // The same call without an exclusion makes the hop, so it was the exclusion that held the
    // label back above.
    EXPECT_TRUE (a->XtriggerConnectivityComponentLabelChange (true, a->inputPoints[0], nullptr, false, label));
    EXPECT_EQ (a->outputPoints[0]->label, "X");
    EXPECT_TRUE (a->outputPoints[1]->label.isEmpty()) << "only the point of the same channel";

    // A definition without propagation ends the walk but does not refuse: both the change and the
    // check answer yes.
    EXPECT_TRUE (stop->XtriggerConnectivityComponentLabelChange (true, stop->inputPoints[0], nullptr, false, label));
    EXPECT_TRUE (stop->outputPoints[0]->label.isEmpty());
    EXPECT_TRUE (stop->XtriggerConnectivityComponentCheckLabelName (true, stop->inputPoints[0], nullptr, label, message));

    // A source that is no point, or no propagation, leaves the outputs alone.
    EXPECT_TRUE (a->XtriggerConnectivityComponentLabelChange (false, a->inputPoints[1], nullptr, false, label));
    EXPECT_TRUE (a->XtriggerConnectivityComponentLabelChange (true, a, nullptr, false, label));
    EXPECT_TRUE (a->outputPoints[1]->label.isEmpty());

    // A point that has no owner cannot be checked.
    auto loose = make<RUZ> (280000);
    EXPECT_FALSE (loose->XtriggerConnectivityComponentCheckLabelName (false, loose.get(), loose.get(), label, message));
    // Without a source there is nothing to check, so the missing owner does not matter.
    EXPECT_TRUE (loose->XtriggerConnectivityComponentCheckLabelName (false, nullptr, loose.get(), label, message));
}

TEST_F (XLabelPropagationTest, ARefusedLabelShowsTheWarningAndChangesNoPoint)
{
    auto* a = add ("A");
    auto* b = add ("B");
    auto* c = add ("C");
    auto* ab = linkPoints (a, 0, b, 0);
    auto* bc = linkPoints (b, 0, c, 0);
    c->refused = "Taken";
    // Labels that are already set make a half-finished change visible, as it would replace "Old"
    // at one of the two points.
    a->outputPoints[0]->label = b->inputPoints[0]->label = "Old";
    const auto before = labels();

    struct Case
    {
        XComponent* target;
        QueltoPropertyID property;
        bool accepted;
    };

    // The accepted row must stay last: it changes B.i0, after which the comparison with the
    // earlier labels would no longer hold.
    const Case cases[] = {
        { a->outputPoints[0], 74, false },  // the walk reaches C, which refuses
        { bc, 36, false },                   // C's own point, checked by C
        { ab, 37, false },                   // the destination is checked with propagation
        { ab, 36, true },                    // B's point alone: C is not asked
    };

    for (auto& row : cases)
    {
        // Emptying the list for each row makes the count of one below speak for that row alone.
        boxes.requests.clear();
        juce::var value ("Taken");
        EXPECT_EQ (row.target->XupdatePropertyAttributes (row.property, value), row.accepted) << row.property;

        if (row.accepted)
        {
            EXPECT_TRUE (boxes.requests.empty());
            continue;
        }

        EXPECT_EQ (labels(), before) << "nothing changes before every point said yes";
        ASSERT_EQ (boxes.requests.size(), 1u);
        EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (boxes.requests[0].title, "Warning Detected.");
        EXPECT_EQ (boxes.requests[0].message, "Label Taken is in use on C");
        EXPECT_EQ (boxes.requests[0].buttons.joinIntoString ("|"), "Ok|Cancel");
    }

    // The last row got through although C refuses the name, because property 36 changes the link's
    // destination without walking on.
    EXPECT_EQ (b->inputPoints[0]->label, "Taken");
}

TEST_F (XLabelPropagationTest, LinkRowsShowAndRelabelTheirTwoEnds)
{
    auto* a = add ("A");
    auto* b = add ("B");
    auto* c = add ("C");
    auto* ab = linkPoints (a, 0, b, 0);
    linkPoints (b, 0, c, 0);
    b->inputPoints[0]->label = "Kick";

    XPropertyDataList rows;
    ab->XloadPropertyAttributes (rows, true, true);
    ASSERT_TRUE (rows.XgetPropertyData (35).present);
    // A.o0 has no label of its own, so the row shows the definition's "Ch" with the channel number
    // counted from 1.
    EXPECT_EQ (rows.XgetPropertyData (35).value.toString(), "Ch 1") << "the base label stands in for an empty label";
    EXPECT_EQ (rows.XgetPropertyData (36).value.toString(), "Kick");
    EXPECT_TRUE (rows.XgetPropertyData (37).present);
    EXPECT_FALSE (rows.XgetPropertyData (199).present) << "no tag row on an untagged link";

    // 35 relabels the source end alone and 36 the destination alone. 37 changes both ends and
    // follows the channel on from the destination through B to C.
    const struct { QueltoPropertyID property; const char* expected; } cases[] = {
        { 35, "A.o0=New B.i0=Kick" },
        { 36, "B.i0=New" },
        { 37, "A.o0=New B.i0=New B.o0=New C.i0=New C.o0=New" },
    };

    for (auto& row : cases)
    {
        // The rows share one document, so both sides are emptied and "Kick" is set again.
        // Otherwise labels from the row before would show up in the result.
        for (auto* child : document->children)
            for (auto* p : dynamic_cast<XConnectivityComponent*> (child)->outputPoints)
                p->label = {};

        for (auto* child : document->children)
            for (auto* p : dynamic_cast<XConnectivityComponent*> (child)->inputPoints)
                p->label = {};

        b->inputPoints[0]->label = "Kick";
        // The mark is cleared for each row, so each has to set it anew.
        document->XpropagateChildModifiedState (false);
        juce::var value ("New");
        EXPECT_TRUE (ab->XupdatePropertyAttributes (row.property, value)) << row.property;
        EXPECT_EQ (labels(), juce::String (row.expected)) << row.property;
        EXPECT_TRUE (document->modified);
    }

    juce::var value ("Other");
    // A property that is not one of the link's labels is turned down.
    EXPECT_FALSE (ab->XupdatePropertyAttributes (38, value));
}

TEST_F (XLabelPropagationTest, AFeedbackLoopEndsTheWalk)
{
    // A send and return: each module feeds the other on channel 0.
    auto* a = add ("A");
    auto* b = add ("B");
    auto* ab = linkPoints (a, 0, b, 0);
    auto* ba = linkPoints (b, 0, a, 0);
    ASSERT_TRUE (ab != nullptr && ba != nullptr);

    juce::var loop ("Loop");
    // From A.o0 the walk passes B.i0, B.o0 and A.i0 and arrives at A.o0 again. It has to notice
    // that it was there already, or it would circle without end.
    EXPECT_TRUE (ab->XupdatePropertyAttributes (37, loop));
    EXPECT_EQ (labels(), "A.i0=Loop A.o0=Loop B.i0=Loop B.o0=Loop");

    juce::var again ("Again");
    // The next two changes enter the loop at an input and at an output. New names make sure that
    // each result comes from its own walk and not from the one before.
    EXPECT_TRUE (b->inputPoints[0]->XupdatePropertyAttributes (74, again));
    EXPECT_EQ (labels(), "A.i0=Again A.o0=Again B.i0=Again B.o0=Again");

    juce::var third ("Third");
    EXPECT_TRUE (a->outputPoints[0]->XupdatePropertyAttributes (74, third));
    EXPECT_EQ (labels(), "A.i0=Third A.o0=Third B.i0=Third B.o0=Third");

    // The check walk ends too, and a refusal on the loop still stops the change.
    b->refused = "No";
    juce::var refused ("No");
    // The link's own ends belong to both modules. B's refusal is enough to stop the change,
    // although A accepts the name.
    EXPECT_FALSE (ba->XupdatePropertyAttributes (37, refused));
    EXPECT_EQ (labels(), "A.i0=Third A.o0=Third B.i0=Third B.o0=Third");
}

TEST_F (XLabelPropagationTest, OneOutputFeedingTwoChannelsOfAModuleRenamesBoth)
{
    auto* a = add ("A");
    auto* b = add ("B");
    auto* c = add ("C");
    linkPoints (a, 0, b, 0);
    linkPoints (a, 0, b, 1);
    linkPoints (b, 1, c, 1);

    juce::var value ("Both");
    // A.o0 feeds B.i0 and B.i1, and each passes the label to the output of its own channel; from
    // B.o1 it goes on to C. The guard that ends loops must therefore tell points apart and not
    // modules: if B counted as visited after channel 0, channel 1 and C would keep their old
    // labels.
    ASSERT_TRUE (a->outputPoints[0]->XupdatePropertyAttributes (74, value));
    EXPECT_EQ (labels(), "A.o0=Both B.i0=Both B.i1=Both B.o0=Both B.o1=Both C.i1=Both C.o1=Both");
}
