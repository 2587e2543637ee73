/*
 * Loads component files whose points are IN, OUT and LNK elements and compares the resulting model
 * with expected text and pointers. Two tests read a stored fixture through loadPair, check the
 * points and links, and hand the document to roundTrip, which saves it, loads it again and
 * compares the describe texts. The other two parse small documents from strings and expect the
 * load to fail with a definite log line and no child left behind. One of these swaps the
 * registered creator of the link class, which is shared state, and puts it back before it loads
 * the same XML again.
 */
#include "model/ModelFixtures.h"

using namespace ModelFixtures;

/** Files of older versions write a component's points as IN and OUT elements in point order,
    with their links as LNK elements; they are read into the points the definition gives and
    written back in the current form. */
class XLegacyFormTest : public ModelTest
{
protected:
    static juce::File fixture (const juce::String& name) { return testDataFolder().getChildFile ("model/" + name); }

    // Gives null only when the file does not parse. When XloadXML fails, the failure is recorded
    // but the document is still returned, so the caller sees whatever was loaded.
    template <typename Document>
    std::unique_ptr<Document> load (const juce::File& file, QueltoObjectID id)
    {
        auto xml = juce::parseXML (file);
        EXPECT_NE (xml, nullptr) << file.getFullPathName();

        // EXPECT_NE records a failure without leaving the method, so the null has to be caught
        // here before it is used.
        if (xml == nullptr)
            return {};

        auto document = make<Document> (id);
        EXPECT_TRUE (document->XloadXML (xml.get())) << file.getFullPathName();
        return document;
    }

    // The document owns both children, so the two plain pointers are valid only as long as this
    // pair, or the document moved out of it, lives.
    template <typename Document, typename Child>
    struct Pair
    {
        std::unique_ptr<Document> document;
        Child* first = nullptr;
        Child* second = nullptr;   // null unless the file gave exactly two children of the class
    };

    /** Loads a fixture that holds two components. */
    template <typename Document, typename Child>
    Pair<Document, Child> loadPair (const juce::String& name, QueltoObjectID id)
    {
        Pair<Document, Child> pair;
        pair.document = load<Document> (fixture (name), id);

        if (pair.document != nullptr && pair.document->children.size() == 2)
        {
            pair.first = dynamic_cast<Child*> (pair.document->children[0]);
            // The second child is looked up only once the first has the wanted class. A non-null
            // second therefore vouches for both, which is why the tests assert on it alone.
            pair.second = pair.first != nullptr ? dynamic_cast<Child*> (pair.document->children[1]) : nullptr;
        }

        return pair;
    }

    /** Everything a file keeps of the points and links of a container's components. */
    static juce::String describe (XBaseContainer& container)
    {
        // The text is built line by line: one line per component, then its points, indented, then
        // their links, indented further. Two documents compare equal only if order, numbers,
        // labels and links all agree, and a mismatch shows up as readable text.
        juce::StringArray lines;

        for (auto* child : container.children)
        {
            // Children that are not connectivity components have no points and leave no trace in
            // the text.
            auto* component = dynamic_cast<XConnectivityComponent*> (child);

            if (component == nullptr)
                continue;

            lines.add (juce::String ((int) component->componentID) + " " + component->name + " in " + juce::String (component->inputCount)
                       + " out " + juce::String (component->outputCount) + " offsets " + juce::String (component->inputOffset)
                       + (component->channelOffsetsComputed ? " done" : ""));

            // Input points come first, then output points. Both lists number their points from 0,
            // so the element name in the line, LA_IN or LA_OUT for example, tells them apart.
            for (int pass = 0; pass < 2; ++pass)
            {
                for (auto* point : pass == 0 ? component->inputPoints : component->outputPoints)
                {
                    // The flags appear only when set. A point with an input link ends in "fed",
                    // while a held link does not add that word, so the text separates a real
                    // connection from a link that is merely kept.
                    lines.add ("  " + point->XgetElementName() + " #" + juce::String (point->pointNumber) + " [" + point->label + "] ["
                               + point->baseLabel + "] g" + juce::String (point->groupType) + "/" + juce::String (point->groupIndex)
                               + " slot " + juce::String (point->cardSlot) + (point->connected ? " connected" : "")
                               + (point->inputLink != nullptr ? " fed" : ""));

                    for (auto* link : point->outputLinks)
                        lines.add ("    " + describeLink (*dynamic_cast<XLink*> (link)));

                    for (auto* held : point->heldLinks)
                        lines.add ("    held " + describeLink (*dynamic_cast<XLink*> (held)));
                }
            }
        }

        return lines.joinIntoString ("\n");
    }

    static juce::String describeLink (const XLink& link)
    {
        // The text shows source, destination, type, start and the first route point: a link from
        // output 0 of component 3 to input 1 of component 4 reads "3:0->4:1 T2 S10,20 P0 100,20
        // attached". The end position and the later route points are not in it, so a difference
        // there has to be checked separately. "attached" means that the destination component was
        // found, not just named by its ID.
        return juce::String ((int) link.sourceComponentID) + ":" + juce::String (link.sourceIndex) + "->"
             + juce::String ((int) link.destinationComponentID) + ":" + juce::String (link.destinationIndex)
             + " T" + juce::String (link.linkType) + " S" + juce::String (link.startX) + "," + juce::String (link.startY)
             + " P0 " + juce::String (link.routeX[0]) + "," + juce::String (link.routeY[0])
             + (link.isTag ? " tag " + link.tagName : juce::String())
             + (link.destinationComponent != nullptr ? " attached" : "");
    }

    /** Writes the document, checks it with xmllint, reads it back and compares. */
    template <typename Document>
    void roundTrip (Document& document, QueltoObjectID id)
    {
        // The document is written and loaded again by the helper. If that gives null, the
        // assertion leaves roundTrip only; the calling test goes on.
        auto reloaded = writeAndReload<Document> (document, id, "written.xml");
        ASSERT_NE (reloaded, nullptr);

        const auto text = folder.child ("written.xml").loadFileAsString();
        // The bracket belongs to the search text, so current names such as LA_IN do not match
        // "<IN". The link element is searched without regard to case, which also catches
        // lower-case spellings.
        EXPECT_FALSE (text.contains ("<IN") || text.contains ("<OUT") || text.containsIgnoreCase ("<LNK")) << "written in the current form";
        EXPECT_EQ (describe (*reloaded), describe (document));

        // Saving the reloaded document must give the same text, so a load neither adds to nor
        // drops anything from what the save writes.
        auto again = writeElement (*reloaded, "again.xml");
        EXPECT_EQ (again.loadFileAsString(), text) << "a second save writes the same";
    }

    static XLink* outputLink (XConnectivityComponent* c, int point, int n)
    {
        return dynamic_cast<XLink*> (c->outputPoints[point]->outputLinks[n]);
    }
};

TEST_F (XLegacyFormTest, ASchematicOfPointElementsLoadsIntoTheDefinitionsPointsWithItsLinks)
{
    auto [document, a, b] = loadPair<TestDocument, TestModule> ("legacy-schematic.xml", documentID);
    // Asserted before describe, because the later checks follow pointers of both components.
    ASSERT_NE (b, nullptr);

    // What an element leaves out keeps the definition's base label and group; what it says wins.
    EXPECT_EQ (describe (*document),
               "3 Gain A in 3 out 2 offsets 1 done\n"
               "  LA_IN #0 [Talkback] [Fixed] g0/0 slot -1\n"
               "  LA_IN #1 [Vocal & \"Lead\"] [In 1] g1/0 slot -1\n"
               "  LA_IN #2 [] [In 2] g1/1 slot -1\n"
               "  LA_OUT #0 [Main L] [Out 1] g2/0 slot -1 connected\n"
               "    3:0->4:1 T2 S10,20 P0 100,20 attached\n"
               "    3:0->4:2 T0 S0,0 P0 0,0 tag Feed <2> attached\n"
               "  LA_OUT #1 [] [Out 2] g2/1 slot -1\n"
               "4 Gain B in 3 out 2 offsets 1 done\n"
               "  LA_IN #0 [] [Fixed] g0/0 slot -1\n"
               "  LA_IN #1 [] [Old base] g1/0 slot -1 connected fed\n"
               "    held 9:0->4:1 T0 S0,0 P0 0,0\n"
               "  LA_IN #2 [] [In 2] g1/1 slot -1 connected fed\n"
               "  LA_OUT #0 [] [Out 1] g2/0 slot -1\n"
               "  LA_OUT #1 [Out '2'] [Out 2] g2/1 slot -1");

    // Both ends must share one link object: the input point refers to the very link in the output
    // point's list, not to an equal copy.
    EXPECT_EQ (b->inputPoints[1]->inputLink, outputLink (a, 0, 0));
    EXPECT_EQ (b->inputPoints[2]->inputLink, outputLink (a, 0, 1));
    // The number of route points, their flag and the parent are not part of the describe text, so
    // they are checked here.
    EXPECT_EQ (outputLink (a, 0, 0)->routePointCount, 2);
    EXPECT_TRUE (outputLink (a, 0, 0)->hasRoutePoints);
    EXPECT_EQ (outputLink (a, 0, 0)->parent, a->outputPoints[0]);
    EXPECT_EQ (countLog ("RUZ::XremoveDuplicateOutputLinks: Detected duplicate links! Removing duplicates"), 1)
        << "the repeated LNK is dropped; the first of the two stays";
    // Input 1 of component 4 is fed by 3:0, yet the file also holds a link from 9:0 under it. That
    // link must stay among the held links without replacing the real input link.
    EXPECT_EQ (countLog ("RUZ::XloadXML: a link from component 9 output 0 to component 4 input 1 under an input point is kept as the file holds it; it connects nothing"), 1)
        << "the copy of a cable under an input point is kept, not connected";

    // The held link is part of the describe text, so it too has to survive saving and loading.
    roundTrip (*document, documentID);
}

TEST_F (XLegacyFormTest, DevicesReadTheirCardPointsFromPointElements)
{
    auto [project, stage, foh] = loadPair<TestProject, TestDevice> ("legacy-project.xml", projectID);
    ASSERT_NE (foh, nullptr);

    // The card's name stands at index 1, while the points that come from the card carry cardSlot
    // 2.
    EXPECT_EQ (stage->slotCardNames[1], "ANALOG_8IN");
    ASSERT_EQ (stage->inputCount, 12);
    // Twelve points in one list: the first four belong to the device itself, with slot -1, and the
    // next eight to the card. The labels start afresh at the card, but the point numbers run on,
    // so the first card point is number 4.
    const char* baseLabels[] = { "Audio 1", "Audio 2", "Audio 3", "Audio 4", "Mic 1", "Mic 2",
                                 "Audio 3", "Audio 4", "Audio 5", "Audio 6", "Audio 7", "Audio 8" };

    for (int i = 0; i < 12; ++i)
    {
        EXPECT_EQ (stage->inputPoints[i]->baseLabel, baseLabels[i]) << i;
        EXPECT_EQ (stage->inputPoints[i]->cardSlot, i < 4 ? -1 : 2) << i;
        EXPECT_EQ (stage->inputPoints[i]->pointNumber, i);
        EXPECT_EQ (stage->inputPoints[i]->XgetElementName(), "SA_IN");
    }

    EXPECT_EQ (stage->inputPoints[4]->label, "Kick");
    EXPECT_EQ (stage->inputPoints[11]->label, "Last");
    EXPECT_EQ (stage->outputPoints[0]->label, "To FOH");
    // Links run both ways. Output 0 of the first device feeds input 3 of the second, and output 1
    // of the second feeds input 4 of the first, a card point, so card points must exist before
    // links are attached to them.
    EXPECT_EQ (foh->inputPoints[3]->inputLink, outputLink (stage, 0, 0));
    EXPECT_EQ (stage->inputPoints[4]->inputLink, outputLink (foh, 1, 0));
    EXPECT_EQ (foh->inputCount, 4);

    roundTrip (*project, projectID);
}

TEST_F (XLegacyFormTest, PointElementsThatDoNotFitTheDefinitionFailTheLoad)
{
    // With NUM_IN 2 and NUM_OUT 2 the definition gives three input and two output points. An
    // element too many fails at its own index, so a fourth IN is reported as #3; too few are
    // reported as a count, such as 3 vs 2. The last row shows that names match in any case: its
    // three inputs are accepted and the load fails on the missing outputs.
    const struct { const char* points; const char* logLine; } cases[] = {
        { "<IN/><IN/><IN/><IN/><OUT/><OUT/>", "XConnectivityComponent::XloadXML: Error loading OLD Input point #3" },
        { "<IN/><IN/><OUT/><OUT/>",           "XConnectivityComponent::XloadXML: Number of IO IN points not match with definition 3 vs 2" },
        { "<OUT/><OUT/>",                     "XConnectivityComponent::XloadXML: Number of IO IN points not match with definition 3 vs 0" },
        { "<IN/><IN/><IN/><OUT/><OUT/><OUT/>", "XConnectivityComponent::XloadXML: Error loading OLD Output point #2" },
        { "<IN/><IN/><IN/><OUT/>",            "XConnectivityComponent::XloadXML: Number of IO OUT points not match with definition 2 vs 1" },
        { "<in/><In/><iN/>",                  "XConnectivityComponent::XloadXML: Number of IO OUT points not match with definition 2 vs 0" },
    };

    for (auto& c : cases)
    {
        // Each case expects its log line exactly once, so lines of the case before must be gone.
        clearLog();
        auto text = juce::String ("<SCHEMATIC DEF_ID=\"130005\"><COMPONENT DEF_ID=\"1\" NUM_IN=\"2\" NUM_OUT=\"2\">")
                  + c.points + "</COMPONENT></SCHEMATIC>";
        auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);
        auto document = make<TestDocument> (documentID);
        EXPECT_FALSE (document->XloadXML (xml.get())) << c.points;
        EXPECT_EQ (countLog (c.logLine), 1) << c.points;
        // A component that fails part of the way must not stay in the document.
        EXPECT_TRUE (document->children.isEmpty()) << c.points;
    }
}

TEST_F (XLegacyFormTest, AnOldLinkThatCannotBeBuiltFailsItsPoint)
{
    // One channel each way gives two input points and one output point, which the elements match
    // exactly. The counts therefore pass, and only the building of the link can fail.
    auto xml = juce::parseXML (juce::String (
        "<SCHEMATIC DEF_ID=\"130005\"><COMPONENT DEF_ID=\"1\" NUM_IN=\"1\" NUM_OUT=\"1\">"
        "<IN/><IN/><OUT><LNK SRCID=\"1\" DSTID=\"2\"/></OUT></COMPONENT></SCHEMATIC>"));
    ASSERT_NE (xml, nullptr);

    const auto linkClass = XObjectIDTable::XfindRow (290000)->className;
    auto previous = XObjectFactory::XregisterClass (linkClass, [] (const void*) -> XBaseObject* { return nullptr; });
    auto document = make<TestDocument> (documentID);
    EXPECT_FALSE (document->XloadXML (xml.get()));
    // Put back before the checks that follow. No assertion that could leave the test stands
    // between the swap and this line, so later tests find the real creator.
    XObjectFactory::XregisterClass (linkClass, previous);

    EXPECT_EQ (countLog ("RUZ::XloadXML: Error loading OLD Link for point #0"), 1);
    EXPECT_TRUE (document->children.isEmpty());

    // With its link class available the same file loads.
    auto again = make<TestDocument> (documentID);
    EXPECT_TRUE (again->XloadXML (xml.get()));
}
