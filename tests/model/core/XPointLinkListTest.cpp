#include "model/ModelFixtures.h"

#include "model/core/XUndoableContainer.h"

using namespace ModelFixtures;

class XPointLinkListTest : public ModelTest
{
protected:
    /** Entries of an action that hold the link. */
    static int undoEntries (const XUndoableContainer& container, QueltoUndoActionType action, const XBaseObject* link)
    {
        int n = 0;

        for (auto* entry : container.XgetUndoBuffer())
            if (entry != nullptr && entry->actionType == action && entry->object == link)
                ++n;

        return n;
    }
};

TEST_F (XPointLinkListTest, EachLinkOperationKeepsToItsDirectionListAndUndoRule)
{
    auto document = make<TestDocument> (documentID);
    auto* module = addModule (*document, "Owner");
    ASSERT_NE (module, nullptr);

    // Points of each direction that belong to the module but are not in its lists, so the test
    // decides what they hold.
    std::unique_ptr<RUZ> points[3];

    for (int direction = 0; direction < 3; ++direction)
    {
        points[direction].reset (dynamic_cast<RUZ*> (XBaseObject::XcreateObject (280000, module, nullptr)));
        ASSERT_NE (points[direction], nullptr);
        points[direction]->direction = direction;
        points[direction]->pointNumber = 40 + direction;
    }

    using Operation = bool (RUZ::*) (XComponent*);
    using Holds = bool (*) (const RUZ&, XComponent*);

    const Holds inOutputs = [] (const RUZ& p, XComponent* l) { return p.outputLinks.contains (l); };
    const Holds inInput = [] (const RUZ& p, XComponent* l) { return p.inputLink == l; };
    const Holds inSources = [] (const RUZ& p, XComponent* l) { return p.inOutSourceLinks.contains (l); };
    const Holds inDestinations = [] (const RUZ& p, XComponent* l) { return p.inOutDestLinks.contains (l); };

    struct Case
    {
        const char* name;
        Operation add;
        Operation remove;
        Holds holds;
        bool directions[3];        // which point directions take the link
        bool undoable;             // add and remove are recorded in the container's undo buffer
        const char* addRefusal;    // logged (level 1) for another direction, + point number
        const char* removeRefusal;
        const char* addAgain;      // logged when the link is added twice (empty: refused instead)
        const char* removeMissing; // logged when the link is not held
    };

    const Case cases[] = {
        { "output", &RUZ::XaddOutputLink, &RUZ::XremoveOutputLink, inOutputs, { false, true, false }, true,
          "RUZ::XaddOutputLink: Wrong point type cannot add output to input point: ",
          "RUZ::XremoveOutputLink: Wrong point type cannot remote output to input point: ",
          "RUZ::XaddOutputLink: IO point already has the link added to point: ",
          "RUZ::XremoveOutputLink: Cannot remove output link for point: " },
        { "input", &RUZ::XaddInputLink, &RUZ::XremoveInputLink, inInput, { true, false, true }, false,
          "RUZ::XaddInputLink: Wrong point type cannot add input link pointer to point: ",
          "RUZ::XremoveInputLink: Wrong point type cannot remove input to output point: ",
          "",
          "RUZ::XremoveInputLink: Cannot remove input link for point : " },
        { "in-out source", &RUZ::XaddInOutSourceLink, &RUZ::XremoveInOutSourceLink, inSources, { false, false, true }, true,
          "RUZ::XaddInOutSourceLink: Wrong point type cannot add INOUT link to point: ",
          "RUZ::XremoveInOutSourceLink: Wrong point type cannot remote output to input point: ",
          "RUZ::XaddInOutSourceLink: IO point already has the link added to point: ",
          "RUZ::XremoveInOutSourceLink: Cannot remove output link for point: " },
        { "in-out destination", &RUZ::XaddInOutDestLink, &RUZ::XremoveInOutDestLink, inDestinations, { false, false, true }, false,
          "RUZ::XaddInOutDestLink: Wrong point type cannot add INOUT link to point: ",
          "RUZ::XremoveInOutDestLink: Wrong point type cannot remote output to input point: ",
          "RUZ::XaddInOutDestLink: IO point already has the link added to point: ",
          "RUZ::XremoveInOutDestLink: Cannot remove output link for point: " },
    };

    for (auto& c : cases)
    {
        for (int direction = 0; direction < 3; ++direction)
        {
            SCOPED_TRACE (juce::String (c.name) + " link on a point of direction " + juce::String (direction));
            auto& point = *points[direction];
            const auto number = juce::String (point.pointNumber);
            auto link = std::make_unique<TestLink>();
            clearLog();
            document->XclearUndoBuffer();

            if (! c.directions[direction])
            {
                EXPECT_FALSE ((point.*c.add) (link.get()));
                EXPECT_FALSE ((point.*c.remove) (link.get()));
                EXPECT_EQ (countLog (c.addRefusal + number), 1);
                EXPECT_EQ (countLog (c.removeRefusal + number), 1);
                EXPECT_FALSE (c.holds (point, link.get()));
                EXPECT_FALSE (point.connected);
                EXPECT_TRUE (document->XgetUndoBuffer().empty());
                continue;
            }

            EXPECT_FALSE ((point.*c.remove) (link.get())) << "not held yet";
            EXPECT_EQ (countLog (c.removeMissing + number), 1);

            ASSERT_TRUE ((point.*c.add) (link.get()));
            EXPECT_TRUE (c.holds (point, link.get()));
            EXPECT_TRUE (point.connected);
            EXPECT_EQ (undoEntries (*document, C_undoAdded, link.get()), c.undoable ? 1 : 0);

            if (*c.addAgain != 0)
            {
                EXPECT_TRUE ((point.*c.add) (link.get())) << "a second add changes nothing";
                EXPECT_EQ (countLog (c.addAgain + number), 1);
                EXPECT_EQ (undoEntries (*document, C_undoAdded, link.get()), c.undoable ? 1 : 0);
            }

            TestLink other;
            EXPECT_FALSE ((point.*c.remove) (&other)) << "another link is not held";

            ASSERT_TRUE ((point.*c.remove) (link.get()));
            EXPECT_FALSE (c.holds (point, link.get()));
            EXPECT_FALSE (point.connected) << "nothing else is held";
            EXPECT_EQ (undoEntries (*document, C_undoRemoved, link.get()), c.undoable ? 1 : 0);

            // A removal recorded for undo hands the link to the buffer, which frees it.
            if (link->undoHold)
                link.release();

            document->XclearUndoBuffer();
        }
    }
}
