#include "model/ModelFixtures.h"

#include "model/core/XUndoableContainer.h"
#include "services/XLiteral.h"

// What a step changed beyond the children of its container goes into its undo group as a
// record: put back once the group's components are back and before their links, asked for what
// it holds and names, freed with the buffer; and a container whose changes belong to another's
// step records them into a capture, reverted later as that step's undo.

using namespace ModelFixtures;

namespace UndoRecordTests
{
    /** A record that writes down what it found when it was put back. */
    class ProbeRecord : public XUndoRecord
    {
    public:
        ProbeRecord (XUndoableContainer& c, TestModule& m, juce::StringArray& journal, bool restores = true)
            : container (c), module (m), log (journal), succeeds (restores) {}

        ~ProbeRecord() override { log.add ("freed"); }

        void XrestoreAfterUndo (juce::StringArray& notRestored) override
        {
            const bool back = container.children.contains (&module);
            const bool linked = module.inputPoints[0]->inputLink != nullptr;
            log.add (juce::String ("restored") + (back ? " child back" : " child away") + (linked ? " linked" : " unlinked"));

            if (! succeeds)
                notRestored.add ("probe of " + module.name);
        }

        void XforEachRestoredReference (const std::function<void (const XBaseContainer&, juce::uint16)>& visit) const override
        {
            visit (container, module.componentID);
        }

        void XforEachHeldObject (const std::function<void (XBaseObject&)>& visit) const override { visit (held); }

        XUndoableContainer& container;
        TestModule& module;
        juce::StringArray& log;
        bool succeeds;
        mutable TestModule held;
    };
}

using namespace UndoRecordTests;

class XUndoRecordTest : public ModelTest {};

TEST_F (XUndoRecordTest, ARecordIsPutBackAfterItsGroupsComponentsAndBeforeTheirLinks)
{
    auto document = make<TestDocument> (documentID);
    auto* a = addModule (*document, "A", 2);
    auto* b = addModule (*document, "B", 2);
    ASSERT_NE (linkPoints (a, 0, b, 0), nullptr);
    juce::StringArray journal;

    document->XpushUndoBufferStart();
    document->grouping = true;
    document->XremoveChild (b);
    document->XpushUndoRecord (std::make_unique<ProbeRecord> (*document, *b, journal));
    document->grouping = false;

    document->XperformUndoAction();
    EXPECT_EQ (journal.joinIntoString ("|"), "restored child back unlinked|freed");
    ASSERT_EQ (a->outputPoints[0]->outputLinks.size(), 1) << "the link came back after the record";
    EXPECT_TRUE (boxes.requests.empty()) << "an undo that put everything back says nothing";
}

TEST_F (XUndoRecordTest, WhatRecordsCouldNotPutBackIsShownOnceAtTheEnd)
{
    auto document = make<TestDocument> (documentID);
    auto* a = addModule (*document, "A");
    auto* b = addModule (*document, "B");
    juce::StringArray journal;

    document->XpushUndoBufferStart();
    document->grouping = true;
    document->XremoveChild (a);
    document->XpushUndoRecord (std::make_unique<ProbeRecord> (*document, *a, journal, false));
    document->XremoveChild (b);
    document->XpushUndoRecord (std::make_unique<ProbeRecord> (*document, *b, journal, false));
    document->grouping = false;

    document->XperformUndoAction();
    ASSERT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);
    EXPECT_EQ (boxes.requests[0].message, XLiteral::XformatLiteral (XMessageRow::undoNotAllRestored, { "probe of B\nprobe of A" }));
}

TEST_F (XUndoRecordTest, TheBufferAnswersForWhatItsEntriesAndRecordsHoldAndNameAndFreesThem)
{
    auto document = make<TestDocument> (documentID);
    auto* a = addModule (*document, "A");
    auto* b = addModule (*document, "B");
    juce::StringArray journal;

    // Loading and undoing record nothing.
    document->loading = true;
    document->XpushUndoRecord (std::make_unique<ProbeRecord> (*document, *a, journal));
    document->loading = false;
    EXPECT_EQ (journal.joinIntoString ("|"), "freed");
    journal.clear();

    document->XpushUndoBufferStart();
    document->grouping = true;
    document->XpushUndoBuffer (C_undoModified, a);
    document->XremoveChild (b);
    auto record = std::make_unique<ProbeRecord> (*document, *a, journal);
    auto* heldByRecord = &record->held;
    document->XpushUndoRecord (std::move (record));
    document->grouping = false;

    juce::Array<XBaseObject*> held;
    document->XforEachHeldObject ([&] (XBaseObject& object) { held.add (&object); });
    ASSERT_EQ (held.size(), 3);
    EXPECT_EQ (held[0]->componentID, a->componentID) << "the snapshot of A";
    EXPECT_NE (held[0], a);
    EXPECT_EQ (held[1], b);
    EXPECT_EQ (held[2], heldByRecord);

    juce::StringArray named;
    document->XforEachRestoredReference ([&] (const XBaseContainer& scope, juce::uint16 id)
    {
        named.add ((&scope == document.get() ? "document " : "other ") + juce::String (id));
    });
    EXPECT_EQ (named.joinIntoString ("|"), "document " + juce::String (a->componentID));

    document->XclearUndoBuffer();
    EXPECT_EQ (journal.joinIntoString ("|"), "freed");
    EXPECT_TRUE (document->XgetUndoBuffer().empty());
}

// A change captured for another container's step stays out of this container's buffer; its
// revert takes the added child out before the removed one comes back under the ID it took, and
// what the capture did not hand over is freed with it.
TEST_F (XUndoRecordTest, ACapturedChangeIsRevertedAsTheStepOfAnotherContainer)
{
    auto document = make<TestDocument> (documentID);
    auto* a = addModule (*document, "A", 2);
    auto* old = addModule (*document, "Old", 2);
    ASSERT_NE (linkPoints (a, 0, old, 0), nullptr);
    const auto oldID = old->componentID;
    const auto countBefore = document->XgetChangeCount();
    const auto entriesBefore = document->XgetUndoBuffer().size();
    XUndoableContainer::Entries captured;
    TestModule* replacement = nullptr;

    {
        XUndoableContainer::XCapturedRecording capture (*document);
        document->XremoveChild (old);
        replacement = addModule (*document, "New", 2);
        captured = capture.XtakeEntries();
    }

    EXPECT_EQ (document->XgetUndoBuffer().size(), entriesBefore) << "a captured change is in no group of its own";
    EXPECT_EQ (document->XgetChangeCount(), countBefore);
    ASSERT_EQ (replacement->componentID, oldID) << "the newcomer took the freed ID";
    ASSERT_FALSE (captured.empty());

    juce::StringArray notRestored;
    document->XrevertCapturedEntries (captured, notRestored);
    EXPECT_TRUE (captured.empty());
    EXPECT_TRUE (notRestored.isEmpty());
    EXPECT_EQ (document->XgetChildComponent (oldID), old);
    EXPECT_EQ (document->children.size(), 2);
    ASSERT_EQ (a->outputPoints[0]->outputLinks.size(), 1);
    EXPECT_EQ (old->inputPoints[0]->inputLink, a->outputPoints[0]->outputLinks[0]);
    EXPECT_EQ (document->XgetChangeCount(), countBefore) << "a revert leaves the container's own buffer as it was";

    // Entries a capture keeps at its end are freed with it (the leak checker watches).
    {
        const XUndoableContainer::XCapturedRecording capture (*document);
        document->XremoveChild (old);
    }

    EXPECT_EQ (document->XgetChildComponent (oldID), nullptr);
}
