/*
 * Checks how connection points are created, saved, loaded, chained and drawn. The tests make a
 * bare point from an object ID and a direction (0 in, 1 out, 2 in/out), or place modules and join
 * them with links. Hop counts and buffer IDs run from an output point through its links to the
 * input points of the destination modules, so they are set at one end and read at the other.
 * Saving is checked by writing a point, parsing the text and loading it into a new point. Refused
 * input shows up in the counted log lines.
 */
#include "model/dsp/DSPFixtures.h"

#include "model/core/XDxfDocWriter.h"

using namespace DSPFixtures;

class XCompilableIOTest : public CompilableTest
{
protected:
    template <typename T>
    std::unique_ptr<T> point (QueltoObjectID id, int direction, const XBaseObject* owner = nullptr)
    {
        auto p = XObjectFactory::XcreateOwned<T> (id, owner);
        // A fatal ASSERT needs a function that returns void, so a failed creation is only recorded
        // here and the null pointer goes back to the caller.
        EXPECT_NE (p, nullptr) << id;

        if (p != nullptr)
            p->direction = direction;

        return p;
    }

    /** The bytes a writer call leaves in a file. */
    juce::String written (const std::function<bool (juce::FileOutputStream*)>& write)
    {
        auto file = folder.child ("dxf.txt");
        // FileOutputStream opens an existing file at its end, so without the delete a second call
        // would return the bytes of both calls.
        file.deleteFile();
        {
            // The stream has a block of its own because its destructor flushes the buffer, and the
            // file may be read only after that.
            juce::FileOutputStream stream (file);
            EXPECT_TRUE (write (&stream));
        }
        return file.loadFileAsString();
    }
};

TEST_F (XCompilableIOTest, KindsFixTypeLinksAndElementNames)
{
    // names is indexed by direction. The link ID is listed for each kind because it does not
    // follow from the point ID: 280006 goes with 290006, but 280017 goes with 290014. The type, by
    // contrast, is the point ID less 280000 in each of these rows.
    struct Case { QueltoObjectID id; int type; QueltoObjectID link; const char* names[3]; const char* linkName; };
    const Case cases[] = {
        { 280000, 0, 290000, { "LA_IN", "LA_OUT", "LA_INOUT" }, "LA_LNK" },
        { 280001, 1, 290001, { "LL_IN", "LL_OUT", "LL_INOUT" }, "LL_LNK" },
        { 280006, 6, 290006, { "LC_IN", "LC_OUT", "LC_INOUT" }, "LC_LNK" },
        { 280017, 17, 290014, { "CL_IN", "CL_OUT", "CL_INOUT" }, "CL_LNK" },
        { 280018, 18, 290015, { "CN_IN", "CN_OUT", "CN_INOUT" }, "CN_LNK" },
        { 280019, 19, 290016, { "CB_IN", "CB_OUT", "CB_INOUT" }, "CB_LNK" },
    };

    for (auto& c : cases)
    {
        for (int direction = 0; direction < 3; ++direction)
        {
            auto p = point<XCompilableIO> (c.id, direction);
            ASSERT_NE (p, nullptr);
            EXPECT_EQ (p->pointType, c.type);
            EXPECT_EQ (p->XgetLinkObjectID(), c.link);
            EXPECT_EQ (p->XgetElementName(), c.names[direction]);
            // A new point has no hop count (-1) and no buffer (0xFFFF, marked released), which
            // tells an untouched point from one that a propagation has reached.
            EXPECT_EQ (p->hopCount, -1);
            EXPECT_EQ (p->bufferID, 0xFFFF);
            EXPECT_TRUE (p->bufferReleased);
            EXPECT_FALSE (p->destinationsCompiled);
        }

        auto link = XObjectFactory::XcreateOwned<XCompilableLink> (c.link, nullptr);
        ASSERT_NE (link, nullptr);
        EXPECT_EQ (link->XgetElementName(), c.linkName);
        EXPECT_TRUE (link->linkReleased);
        EXPECT_EQ (link->bufferID, 0xFFFF);
    }
}

TEST_F (XCompilableIOTest, PointElementHoldsItsLinksAndClosesWithoutLineFeed)
{
    auto* source = add (gainID);
    auto* sink = add (sinkID);
    ASSERT_NE (connect (source, 0, sink, 0), nullptr);

    auto* output = source->outputPoints[0];
    auto text = writeElement (*output, "point.xml").loadFileAsString();

    // The link's attributes are cut out of the text itself, so only the framing is compared: the
    // link's end tag starts a new line and the point's end tag follows it directly.
    EXPECT_TRUE (text.startsWith ("\n<LA_OUT DEF_ID=\"280000\"")) << text;
    EXPECT_TRUE (text.endsWith ("\n<LA_LNK DEF_ID=\"290000\"" + text.fromFirstOccurrenceOf ("<LA_LNK DEF_ID=\"290000\"", false, false)
                                    .upToFirstOccurrenceOf (">", true, false) + "\n</LA_LNK></LA_OUT>")) << text;
    EXPECT_EQ (text.indexOf ("\n</LA_OUT>"), -1);

    // Read back into a new point of the same kind: the link comes with it.
    auto element = juce::parseXML (text);
    // The new point starts as an input (direction 0). Its link still lands in outputLinks, so
    // loading has to take the direction from the element before it sorts the links.
    auto reloaded = point<XLocalAudioIO> (280000, 0, source);
    ASSERT_TRUE (reloaded->XloadXML (element.get()));
    EXPECT_EQ (reloaded->outputLinks.size(), 1);
    EXPECT_EQ (dynamic_cast<XLink*> (reloaded->outputLinks[0])->destinationComponentID, sink->componentID);
}

TEST_F (XCompilableIOTest, LinkChildrenAreConnectedOnOutputAndInOutPointsHeldOnInputsAndReadOnlyWhenTheyAreLinks)
{
    // An input point keeps the links a file holds under it (they connect nothing) and writes
    // them back, so a save does not drop them.
    struct Case { const char* xml; int direction; bool loads; int outputLinks; int inOutLinks; int heldLinks; };
    // Row two shows that the link's element name is matched without regard to case. In row four a
    // link without DEF_ID and one with 9999999 are passed over and the load succeeds. In the last
    // three rows the ID belongs to an object that is no link, and the whole load fails.
    const Case cases[] = {
        { "<LA_IN IO=\"0\"><LA_LNK DEF_ID=\"290000\" SRCID=\"7\"/><LA_LNK DEF_ID=\"290000\"/></LA_IN>", 0, true, 0, 0, 2 },
        { "<LA_OUT IO=\"1\"><la_lnk DEF_ID=\"290000\"/><LA_LNK DEF_ID=\"290000\"/></LA_OUT>", 1, true, 2, 0, 0 },
        { "<LA_INOUT IO=\"2\"><LA_LNK DEF_ID=\"290000\"/></LA_INOUT>", 2, true, 0, 1, 0 },
        { "<LA_OUT IO=\"1\"><LA_LNK/><LA_LNK DEF_ID=\"9999999\"/></LA_OUT>", 1, true, 0, 0, 0 },
        { "<LA_OUT IO=\"1\"><LA_LNK DEF_ID=\"2\"/></LA_OUT>", 1, false, 0, 0, 0 },
        { "<LA_OUT IO=\"1\"><LA_LNK DEF_ID=\"230000\"/></LA_OUT>", 1, false, 0, 0, 0 },
        { "<LA_IN IO=\"0\"><LA_LNK DEF_ID=\"230000\"/></LA_IN>", 0, false, 0, 0, 0 },
    };

    for (auto& c : cases)
    {
        auto element = juce::parseXML (c.xml);
        auto p = point<XLocalAudioIO> (280000, 0);
        EXPECT_EQ (p->XloadXML (element.get()), c.loads) << c.xml;
        // The refused rows expect this too: the point was made with direction 0, yet IO="1" has
        // replaced it by the time the load fails on a child.
        EXPECT_EQ (p->direction, c.direction);
        EXPECT_EQ (p->outputLinks.size(), c.outputLinks) << c.xml;
        EXPECT_EQ (p->inOutSourceLinks.size(), c.inOutLinks) << c.xml;
        EXPECT_EQ (p->heldLinks.size(), c.heldLinks) << c.xml;

        if (c.heldLinks == 0)
            continue;

        EXPECT_FALSE (p->connected);
        EXPECT_EQ (p->inputLink, nullptr);
        const auto text = writeElement (*p).loadFileAsString();
        // The first link in the text must be the one with SRCID 7, so both the attribute and the
        // order of the held links survive a save.
        EXPECT_EQ (text.indexOf ("<LA_LNK DEF_ID=\"290000\" SRCID=\"7\""), text.indexOf ("<LA_LNK")) << text;
        auto reloaded = point<XLocalAudioIO> (280000, 0);
        ASSERT_TRUE (reloaded->XloadXML (juce::parseXML (text).get()));
        EXPECT_EQ (reloaded->heldLinks.size(), c.heldLinks);
        EXPECT_EQ (writeElement (*reloaded).loadFileAsString(), text);
    }

    // Another object's ID where a link belongs is refused before anything is built.
    EXPECT_EQ (countLog ("XLocalAudioIO::XloadXML: Not a link object ID:"), 3);
    EXPECT_EQ (countLog ("XLocalAudioIO::XloadXML: Not a link object ID:230000"), 2);
}

TEST_F (XCompilableIOTest, HopCountsAndBuffersTravelAlongLinksToConnectedInputs)
{
    auto* source = add (sourceID, 1, 1);
    auto* mixer = add (mixerID, 3, 1);
    ASSERT_NE (mixer, nullptr);

    for (int i = 0; i < 3; ++i)
        ASSERT_NE (connect (source, 0, mixer, i), nullptr);

    auto* out = dynamic_cast<XCompilableIO*> (source->outputPoints[0]);
    out->XsetOutputHopCount (4);
    out->XassignPointAndLinkIOBuffer (0x1234);

    for (int i = 0; i < 3; ++i)
    {
        auto* in = dynamic_cast<XCompilableIO*> (mixer->inputPoints[i]);
        EXPECT_EQ (in->hopCount, 4);
        EXPECT_EQ (in->bufferID, 0x1234);
        EXPECT_FALSE (in->bufferReleased);
        EXPECT_FALSE (dynamic_cast<XCompilableLink*> (out->outputLinks[i])->linkReleased);
    }

    // The destination list names the mixer once however many links reach it.
    source->compiled = true;
    juce::Array<juce::uint16> visited;
    EXPECT_TRUE (out->XcompileDestinationObject (visited));
    EXPECT_EQ (visited, juce::Array<juce::uint16> { mixer->componentID });
    EXPECT_TRUE (mixer->compiled);
    // The mixer's own hop count is that of its inputs plus one: 4 + 1 = 5.
    EXPECT_EQ (mixer->hopCount, 5);

    // Done once, a second call asks nobody.
    mixer->compiled = false;
    visited.clear();
    EXPECT_TRUE (out->XcompileDestinationObject (visited));
    EXPECT_TRUE (visited.isEmpty());
    // The flag was cleared by hand above, so it would be true again had the second call reached
    // the mixer.
    EXPECT_FALSE (mixer->compiled);
}

TEST_F (XCompilableIOTest, WrongBehavioursAndBadDestinationsAreLoggedAndSkipped)
{
    auto* source = add (sourceID, 1, 1);
    auto* sink = add (sinkID, 1, 1);
    ASSERT_NE (connect (source, 0, sink, 0), nullptr);
    auto* out = dynamic_cast<XCompilableIO*> (source->outputPoints[0]);
    auto* in = dynamic_cast<XCompilableIO*> (sink->inputPoints[0]);

    // Hop counts are set from outputs, so an input point logs the call and keeps -1.
    in->XsetOutputHopCount (3);
    EXPECT_EQ (in->hopCount, -1);
    EXPECT_EQ (countLog ("XCompilableIO::XsetOutputHopCount: Invalid IO point behaviour!"), 1);

    // The buffer call, unlike the hop call, accepts an input point and sets the buffer on the
    // point itself.
    in->XassignPointAndLinkIOBuffer (77);
    EXPECT_EQ (in->bufferID, 77);
    EXPECT_FALSE (in->bufferReleased);

    // A link to the index just past the sink's inputs, and one to no module.
    auto past = std::make_unique<XLocalAudioLink>();
    past->destinationComponent = sink;
    past->destinationIndex = sink->inputCount;
    auto nowhere = std::make_unique<XLocalAudioLink>();
    out->outputLinks.add (past.get());
    out->outputLinks.add (nowhere.get());

    out->XsetOutputHopCount (2);
    out->XassignPointAndLinkIOBuffer (9);
    // The unique_ptrs still own both links, so the point has to drop its pointers to them before
    // the owners delete them at the end of the test.
    out->outputLinks.removeLast (2);

    // The regular link still delivers its values. For the other two, the module reports the bad
    // index and the link itself reports the missing module, once per call.
    EXPECT_EQ (in->hopCount, 2);
    EXPECT_EQ (countLog ("XCompilableComponent::XsetComponentInputHopCount: Invalid Input point index!"), 1);
    EXPECT_EQ (countLog ("XCompilableComponent::XsetComponentInputIOBuffer: Invalid Input point index!"), 1);
    EXPECT_EQ (countLog ("XCompilableLink::XsetDestInputHopCount: Cannot locate destination object"), 1);
    EXPECT_EQ (countLog ("XCompilableLink::XsetLinkIOBuffer: Cannot locate destination object"), 1);
    // A link counts as in use as soon as it has a destination module, even with a bad index;
    // without a module it stays released.
    EXPECT_FALSE (past->linkReleased);
    EXPECT_TRUE (nowhere->linkReleased);
}

TEST_F (XCompilableIOTest, DXFMarkersFollowKindDirectionAndConnection)
{
    enum Shape { rectangle13, triangleIn, triangleOut, controlIn, controlOut, none };
    struct Case { QueltoObjectID id; int direction; Shape shape; };
    const Case cases[] = {
        { 280000, 0, rectangle13 }, { 280000, 1, rectangle13 }, { 280000, 2, rectangle13 },
        { 280001, 0, triangleIn }, { 280001, 1, triangleOut }, { 280001, 2, none },
        { 280017, 1, triangleOut }, { 280018, 0, triangleIn }, { 280019, 2, none },
        { 280006, 0, controlIn }, { 280006, 1, controlOut }, { 280006, 2, none },
    };

    juce::Point<int> anchor { 100, 200 }, frame { 40, 20 };

    for (auto& c : cases)
    {
        for (bool connected : { false, true })
        {
            auto p = point<XCompilableIO> (c.id, c.direction);
            p->connected = connected;
            p->label = "P";
            const unsigned int colour = connected ? 0xFFB8C4u : 0x93777Bu;

            unsigned int h1 = 10, h2 = 10;
            const auto actual = written ([&] (juce::FileOutputStream* s) { return p->XprintDXFAttribute (s, &anchor, &frame, h1, 0); });
            const auto expected = written ([&] (juce::FileOutputStream* s)
            {
                // The qualified call skips the override and writes just the base part, so anything
                // more in the actual text has to be the marker.
                bool ok = p->RUZ::XprintDXFAttribute (s, &anchor, &frame, h2, 0);

                switch (c.shape)
                {
                    case rectangle13: return ok && XDxfDocWriter::XwriteFillRectangle (s, h2, anchor, 13, 6, 0, colour);
                    case triangleIn:  return ok && XDxfDocWriter::XwriteFillTriangle (s, h2, anchor, 13, 6, false, colour);
                    case triangleOut: return ok && XDxfDocWriter::XwriteFillTriangle (s, h2, anchor, 13, 6, true, colour);
                    // The control marker splits the width of 13 into 9 + 4. As an input, the
                    // rectangle runs from x 100 to 109 and the triangle starts at 109; as an
                    // output, the triangle comes first and the rectangle starts at 104.
                    case controlIn:   return ok && XDxfDocWriter::XwriteFillRectangle (s, h2, anchor, 9, 6, 0, colour)
                                                && XDxfDocWriter::XwriteFillTriangle (s, h2, { anchor.x + 9, anchor.y }, 4, 6, false, colour);
                    case controlOut:  return ok && XDxfDocWriter::XwriteFillTriangle (s, h2, anchor, 4, 6, true, colour)
                                                && XDxfDocWriter::XwriteFillRectangle (s, h2, { anchor.x + 4, anchor.y }, 9, 6, 0, colour);
                    case none:        return ok;
                }

                return false;
            });

            EXPECT_EQ (actual, expected) << c.id << " direction " << c.direction << " connected " << connected;
            EXPECT_EQ (h1, h2);
        }
    }
}
