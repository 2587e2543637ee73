/*
 * Copies modules of a document to a clipboard, pastes them and checks which links come back
 * between the new components. Links are rebuilt point by point from the clipboard entries, with
 * two parallel lists that translate old component IDs into new ones. All copies must therefore be
 * in the document, with their new IDs, before the first link is rebuilt, because a link may end at
 * a component pasted later. The document owns what was pasted, while the clipboard owns its
 * entries and is cleared before the document goes.
 */
#include "model/ModelFixtures.h"

using namespace ModelFixtures;

namespace XPasteRelinkFixtures
{
    constexpr QueltoObjectID inOutModuleID = 7;   // one input/output point per channel

    void addInOutDefinition()
    {
        auto d = std::make_unique<XDSPModuleDefinition>();
        d->ID = (juce::uint32) inOutModuleID;
        d->name = "BUS";
        addDimension (*d, 1, 0, 2, 1, { "Bus" });
        d->inCountList.add (1);
        d->inCountTexts.add ("1");
        // The unique_ptr gives up the definition here and its plain pointer goes to the library,
        // through which addModule can then use this ID.
        XDefinitionLibraryManager::C_Singleton.dspLibrary.xaddDefinition (d.release());
    }

    /** Hears the links a point announces. */
    struct LinkHeard : public RUZListener
    {
        // The two creation handlers write different first words, so a test sees which kind of link
        // was announced as well as its ends.
        void RUZNewInputAndOutputSourceLinkCreatedHandler (XBaseObject* link, juce::uint16 s, int si, juce::uint16 d, int di) override
        {
            heard.add ("inout " + describe (link, s, si, d, di));
        }

        void RUZNewOutputSourceLinkCreatedHandler (XBaseObject* link, juce::uint16 s, int si, juce::uint16 d, int di) override
        {
            heard.add ("output " + describe (link, s, si, d, di));
        }

        // Deletions are left out on purpose of the record: heard lists new links only.
        void RUZInputAndOutputSourceLinkDeletedHandler (XBaseObject*) override {}
        void RUZOutputSourceLinkDeletedHandler (XBaseObject*) override {}

        static juce::String describe (XBaseObject* link, juce::uint16 s, int si, juce::uint16 d, int di)
        {
            // The suffix appears when the announced object is null or no XLink, so a comparison
            // with the plain text fails.
            return juce::String ((int) s) + ":" + juce::String (si) + "->" + juce::String ((int) d) + ":" + juce::String (di)
                 + (dynamic_cast<XLink*> (link) != nullptr ? "" : " (no link)");
        }

        juce::StringArray heard;
    };
}

using namespace XPasteRelinkFixtures;

/** Copies and pastes the way the editors do: copies through the factory and a deep clone, new
    objects cleared of their copied links and added to the container, then each new point asked
    to recreate the links of the point it was copied from. */
class XPasteRelinkTest : public ModelTest
{
protected:
    // The base class sets up first; the definition must be in the library before a test adds a
    // module with its ID.
    void SetUp() override
    {
        ModelTest::SetUp();
        addInOutDefinition();
        document = make<TestDocument> (documentID);
    }

    void TearDown() override
    {
        // The clipboard entries were created with the document as parent and the pasted list
        // points at its children, so both are emptied while the document still exists.
        clipboard.clear();
        pasted.clear();
        document.reset();
        ModelTest::TearDown();
    }

    void copy (const juce::Array<XConnectivityComponent*>& selection)
    {
        for (auto* source : selection)
        {
            // The document is only the parent; the entry is not added to its children and belongs
            // to the clipboard.
            auto* entry = XBaseObject::XcreateObject (source->objectID, document.get(), nullptr);
            // The clone keeps the component ID and the links of its source. Pasting needs both:
            // the ID as the key for the translation, the links as the pattern to rebuild.
            source->XobjectClone (entry, true);
            clipboard.add (dynamic_cast<XConnectivityComponent*> (entry));
        }
    }

    /** Pastes the clipboard with an offset; true when every link came back. The listener, when
        given, stands in for the view of the first new component's first output point. */
    bool paste (int dx, int dy, RUZListener* listener = nullptr)
    {
        // Parallel lists: newIDs[n] is the ID given to the copy of the component that had
        // oldIDs[n].
        juce::Array<juce::uint16> oldIDs, newIDs;
        pasted.clearQuick();

        // Together with grouping this makes the paste a single undo step, which the first test
        // takes back with one call.
        document->XpushUndoBufferStart();
        document->grouping = true;

        for (auto* entry : clipboard)
        {
            auto* copy = dynamic_cast<XConnectivityComponent*> (XBaseObject::XcreateObject (entry->objectID, document.get(), nullptr));
            entry->XobjectClone (copy, true);
            // The clone brought links that name the old components. They go before the copy enters
            // the document, or it would hold links that belong to the originals.
            copy->XdisconnectComponent();
            // With the ID cleared, XaddChild gives the copy a new one. That is why newIDs is
            // filled only after the call.
            copy->componentID = 0;
            copy->x += dx;
            copy->y += dy;
            document->XaddChild (copy);
            pasted.add (copy);
            oldIDs.add (entry->componentID);
            newIDs.add (copy->componentID);
        }

        // Added before the links are rebuilt, so the listener hears them being made.
        if (listener != nullptr)
            pasted[0]->outputPoints[0]->XaddListener (listener);

        bool ok = true;

        // A second loop on purpose: the first has by now added all copies and completed both ID
        // lists.
        for (int n = 0; n < clipboard.size(); ++n)
        {
            auto* entry = clipboard[n];
            auto* copy = pasted.getUnchecked (n);

            // Both lists have to be walked: ordinary links are rebuilt from output points, in/out
            // links from points in the input list. An ordinary input point just refreshes its
            // connected flag.
            for (int pass = 0; pass < 2; ++pass)
            {
                auto& from = pass == 0 ? entry->outputPoints : entry->inputPoints;
                auto& to = pass == 0 ? copy->outputPoints : copy->inputPoints;

                // Points that were not connected are skipped. The call stands in front of "&& ok",
                // so a failure at one point does not keep the later points from being tried.
                for (int k = 0; k < from.size() && k < to.size(); ++k)
                    if (from[k]->connected)
                        ok = to[k]->XreConnectIOLinksFromPastedObjects (from[k], oldIDs, newIDs, dx, dy) && ok;
            }
        }

        document->grouping = false;

        // The listener may be a local of the test, while the point lives on in the document.
        if (listener != nullptr)
            pasted[0]->outputPoints[0]->XremoveListener (listener);

        return ok;
    }

    static XLink* outputLink (XConnectivityComponent* c, int point, int n = 0)
    {
        auto& links = c->outputPoints[point]->outputLinks;
        // An index outside the list gives null instead of an access beyond its end, so a test can
        // assert that a link exists.
        return juce::isPositiveAndBelow (n, links.size()) ? dynamic_cast<XLink*> (links[n]) : nullptr;
    }

    std::unique_ptr<TestDocument> document;
    juce::OwnedArray<XConnectivityComponent> clipboard;
    juce::Array<XConnectivityComponent*> pasted;   // owned by the document
};

TEST_F (XPasteRelinkTest, LinksBetweenPastedComponentsAreRebuiltOnTheCopiesAndTheRestAreLeftOut)
{
    // A and B will be copied and C will not, with links from A and B to C and from C back to A, so
    // each direction across the border of the selection occurs.
    auto* a = addModule (*document, "A", 2);
    auto* b = addModule (*document, "B", 2);
    auto* c = addModule (*document, "C", 2);
    auto* ab = linkPoints (a, 0, b, 2);
    linkPoints (a, 1, c, 1);
    linkPoints (b, 0, c, 2);
    linkPoints (c, 0, a, 1);
    ab->linkType = 3;
    ab->routePointCount = 4;
    ab->hasRoutePoints = true;
    ab->startX = 100; ab->startY = 10; ab->endX = 300; ab->endY = 90;

    // All six stored route points get values although only four are in use, so that the checks can
    // tell moved points from untouched ones.
    for (int k = 0; k < 6; ++k)
    {
        ab->routeX[k] = 110 + k;
        ab->routeY[k] = 20 + k;
    }

    copy ({ a, b });
    const int childrenBefore = document->children.size();

    // Links left out because one end was not copied do not count as failures, so the result is
    // still true.
    ASSERT_TRUE (paste (30, 40));
    ASSERT_EQ (document->children.size(), childrenBefore + 2);
    auto* a2 = pasted[0];
    auto* b2 = pasted[1];
    EXPECT_NE (a2->componentID, a->componentID);
    EXPECT_NE (b2->componentID, b->componentID);
    EXPECT_EQ (a2->x, a->x + 30);

    auto* copied = outputLink (a2, 0);
    ASSERT_NE (copied, nullptr);
    EXPECT_EQ (a2->outputPoints[0]->outputLinks.size(), 1);
    EXPECT_NE (copied, ab);
    // The new link must belong to the copy's point; a parent still naming the original would tie
    // it to the wrong component.
    EXPECT_EQ (copied->parent, a2->outputPoints[0]);
    EXPECT_EQ (copied->behavior, 0);
    EXPECT_EQ (copied->sourceComponentID, a2->componentID);
    EXPECT_EQ (copied->sourceIndex, 0);
    EXPECT_EQ (copied->destinationComponentID, b2->componentID);
    EXPECT_EQ (copied->destinationIndex, 2);
    EXPECT_EQ (copied->destinationComponent, b2);
    EXPECT_EQ (b2->inputPoints[2]->inputLink, copied);
    EXPECT_TRUE (a2->outputPoints[0]->connected);
    EXPECT_TRUE (b2->inputPoints[2]->connected);

    // Geometry moved by the offset: start, end and the route points in use; the rest as stored.
    EXPECT_EQ (juce::Point<int> (copied->startX, copied->startY), juce::Point<int> (130, 50));
    // The offset 30, 40 is added to the end as well: 300 + 30 = 330 and 90 + 40 = 130.
    EXPECT_EQ (juce::Point<int> (copied->endX, copied->endY), juce::Point<int> (330, 130));
    EXPECT_EQ (copied->linkType, 3);
    EXPECT_EQ (copied->routePointCount, 4);
    EXPECT_TRUE (copied->hasRoutePoints);

    for (int k = 0; k < 6; ++k)
    {
        // For k = 3 the stored 113 becomes 143; for k = 4 the point is beyond the four in use and
        // stays at 114.
        EXPECT_EQ (copied->routeX[k], 110 + k + (k < 4 ? 30 : 0)) << k;
        EXPECT_EQ (copied->routeY[k], 20 + k + (k < 4 ? 40 : 0)) << k;
    }

    // Links to and from C, which was not pasted, are not copied.
    EXPECT_EQ (a2->inputPoints[1]->inputLink, nullptr);
    EXPECT_FALSE (a2->inputPoints[1]->connected) << "the copied flag is brought up to date";
    // C still has its one link to the original A; nothing was added from C to the copy.
    EXPECT_EQ (c->outputPoints[0]->outputLinks.size(), 1);
    EXPECT_TRUE (a2->outputPoints[1]->outputLinks.isEmpty());
    EXPECT_FALSE (a2->outputPoints[1]->connected);
    EXPECT_TRUE (b2->outputPoints[0]->outputLinks.isEmpty());
    EXPECT_FALSE (b2->outputPoints[0]->connected);

    // The originals keep exactly their own links.
    EXPECT_EQ (a->outputPoints[0]->outputLinks.size(), 1);
    // The same object as before the paste, not a rebuilt link with equal values.
    EXPECT_EQ (b->inputPoints[2]->inputLink, ab);
    EXPECT_EQ (c->inputPoints[1]->inputLink, outputLink (a, 1));
    EXPECT_EQ (c->inputPoints[2]->inputLink, outputLink (b, 0));
    EXPECT_TRUE (document->modified);

    // One undo takes the whole paste back, links included.
    document->XperformUndoAction();
    // Both new components are gone, and the links among the originals are still the same objects.
    EXPECT_EQ (document->children.size(), childrenBefore);
    EXPECT_EQ (a->outputPoints[0]->outputLinks.size(), 1);
    EXPECT_EQ (b->inputPoints[2]->inputLink, ab);
    EXPECT_EQ (c->inputPoints[2]->inputLink, outputLink (b, 0));
}

TEST_F (XPasteRelinkTest, PastedLinksAreAnnouncedAndSavedWithTheirNewEnds)
{
    auto* a = addModule (*document, "A", 1);
    auto* b = addModule (*document, "B", 1);
    linkPoints (a, 0, b, 1);
    copy ({ a, b });

    LinkHeard listener;
    ASSERT_TRUE (paste (10, 0, &listener));
    auto* a2 = pasted[0];
    auto* b2 = pasted[1];
    // One link gives one announcement, made with the new component IDs. A leftover old ID would
    // show in this text.
    EXPECT_EQ (listener.heard.joinIntoString (","),
               "output " + juce::String ((int) a2->componentID) + ":0->" + juce::String ((int) b2->componentID) + ":1");

    // The document as saved and read back by an independent parser and by the loader.
    auto reloaded = writeAndReload<TestDocument> (*document, documentID);
    ASSERT_NE (reloaded, nullptr);
    ASSERT_EQ (reloaded->children.size(), document->children.size());

    // The children are A, B and then their copies, so steps of two visit the original pair and the
    // pasted pair with the same checks.
    for (int n = 0; n < document->children.size(); n += 2)
    {
        auto* from = dynamic_cast<XConnectivityComponent*> (reloaded->children[n]);
        auto* to = dynamic_cast<XConnectivityComponent*> (reloaded->children[n + 1]);
        auto* link = outputLink (from, 0);
        ASSERT_NE (link, nullptr) << n;
        EXPECT_EQ (link->destinationComponentID, to->componentID) << n;
        EXPECT_EQ (to->inputPoints[1]->inputLink, link) << n;
    }
}

TEST_F (XPasteRelinkTest, InOutLinksAreRebuiltFromTheInputList)
{
    auto* x = addModule (*document, "X", 1, inOutModuleID);
    auto* y = addModule (*document, "Y", 1, inOutModuleID);
    // Direction 2 marks a point that serves as input and output. Such points stand in the input
    // list, which is why the link is made from an input point.
    ASSERT_EQ (x->inputPoints[0]->direction, 2);
    auto* bus = x->inputPoints[0]->XcreateNewInputAndOutputSourceLink (x->componentID, 0, y->componentID, 0);
    ASSERT_NE (bus, nullptr);
    bus->startX = 5;

    copy ({ x, y });
    ASSERT_TRUE (paste (0, 20));
    auto* x2 = pasted[0];
    auto* y2 = pasted[1];

    ASSERT_EQ (x2->inputPoints[0]->inOutSourceLinks.size(), 1);
    auto* copied = dynamic_cast<XLink*> (x2->inputPoints[0]->inOutSourceLinks[0]);
    ASSERT_NE (copied, nullptr);
    // In/out links carry behavior 1, where the link between an output and an input point above has
    // 0.
    EXPECT_EQ (copied->behavior, 1);
    EXPECT_EQ (copied->sourceComponentID, x2->componentID);
    EXPECT_EQ (copied->destinationComponentID, y2->componentID);
    EXPECT_EQ (copied->startX, 5);
    // The start moves as with other links: 0 + 20 = 20, while the x value stays 5 because dx is 0.
    EXPECT_EQ (copied->startY, 20);
    EXPECT_TRUE (y2->inputPoints[0]->inOutDestLinks.contains (copied));
    // A copied link that still ended at the original would make this two.
    EXPECT_EQ (y->inputPoints[0]->inOutDestLinks.size(), 1) << "the original keeps its own link only";
}

TEST_F (XPasteRelinkTest, AFailedLinkIsReportedAndTheOthersStillCome)
{
    auto* a = addModule (*document, "A", 2);
    auto* b = addModule (*document, "B", 2);
    linkPoints (a, 0, b, 1);
    linkPoints (a, 0, b, 2);
    copy ({ a, b });

    // The first copied link names an input point the copy does not have.
    dynamic_cast<XLink*> (clipboard[0]->outputPoints[0]->outputLinks[0])->destinationIndex = 9;
    clearLog();

    EXPECT_FALSE (paste (0, 0));
    // The number in the message is the position in the point's list, counted from 0. The second
    // link must not be reported.
    EXPECT_EQ (countLog ("RUZ::XreConnectIOLinksFromPastedObjects: Error reconnecting output link number:0"), 1);
    EXPECT_EQ (countLog ("Error reconnecting output link number:1"), 0);

    auto* a2 = pasted[0];
    auto* b2 = pasted[1];
    ASSERT_EQ (a2->outputPoints[0]->outputLinks.size(), 2) << "a link that could not reach its end stays at its source";
    // The second link is complete although the one before it failed.
    EXPECT_EQ (b2->inputPoints[2]->inputLink, outputLink (a2, 0, 1));
    // Without a destination the link stays in its list as an open end.
    EXPECT_EQ (outputLink (a2, 0, 0)->destinationComponent, nullptr);
}

TEST_F (XPasteRelinkTest, PointsThatHaveNothingToRebuild)
{
    auto* a = addModule (*document, "A", 1);
    auto* b = addModule (*document, "B", 1);
    linkPoints (a, 0, b, 1);
    copy ({ a, b });
    auto* entry = clipboard[0];
    // The lists translate the entry's ID into 77, so the call on the loose point fails for lack of
    // a parent and not for lack of a match.
    juce::Array<juce::uint16> none, oldIDs { entry->componentID }, newIDs { 77 };

    // Without a parent nothing can be linked.
    auto loose = make<RUZ> (280000);
    loose->direction = 1;
    EXPECT_FALSE (loose->XreConnectIOLinksFromPastedObjects (entry->outputPoints[0], oldIDs, newIDs, 0, 0));

    // An input point only brings its connected flag up to date.
    auto* input = b->inputPoints[0];
    // Set by hand although nothing feeds this point. The pattern point it is given is a connected
    // one, so the flag must come from the point's own links and not from the pattern.
    input->connected = true;
    EXPECT_TRUE (input->XreConnectIOLinksFromPastedObjects (clipboard[1]->inputPoints[1], oldIDs, newIDs, 0, 0));
    EXPECT_FALSE (input->connected);

    // No old IDs: no link is copied.
    auto* c = addModule (*document, "C", 1);
    // The pattern point has a link, but with empty lists its component cannot be translated. That
    // is a success with nothing to do, not an error.
    EXPECT_TRUE (c->outputPoints[0]->XreConnectIOLinksFromPastedObjects (entry->outputPoints[0], none, none, 0, 0));
    EXPECT_TRUE (c->outputPoints[0]->outputLinks.isEmpty());
    EXPECT_FALSE (c->outputPoints[0]->connected);
}
