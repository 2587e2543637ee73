/*
 * Checks the object factory against its ID table: which class an ID builds, what the factory sets
 * on the new object, and which IDs give null and what is logged. Several tests put probes in place
 * of the registered classes; a probe records the class name it was registered under and the data
 * it was given, so any listed ID can be built and compared with its row. Registrations are shared
 * by all tests, so each test that changes one puts the earlier creator back, through a destructor
 * or by hand before it ends. The remaining tests read the table directly or build the real
 * classes.
 */
#include "model/ModelFixtures.h"

#include "ids/XUniqueName.h"
#include "model/core/XDeviceIOCard.h"
#include "model/core/XEditingAttributes.h"

using namespace ModelFixtures;

namespace XObjectFactoryTestProbes
{
    /** Stands for any class of the table; remembers which class name built it. */
    class Probe : public XBaseObject
    {
    public:
        // Keeps the name its creator was registered under, which is how a test sees which
        // registration built the object.
        explicit Probe (juce::String c, const void* d) : className (std::move (c)), data (d)
        {
            // Both values differ from what the tests expect of a finished object, -1 and false. An
            // object that comes back with those shows that they were set after the constructor had
            // run.
            displayOrder = 77;
            undoHold = true;
        }

        // The base class does its part first; the flag then proves that creation called this
        // virtual method on the finished object.
        void XobjectInitialize() override { XBaseObject::XobjectInitialize(); initialised = true; }
        juce::String className;
        // Compared by address only; the probe neither reads through it nor owns it.
        const void* data;
        bool initialised = false;
    };

    // Rows of the container and device families need an object that really is an XBaseContainer,
    // since the tests ask it for its name registry. A dynamic_cast from the base pointer reaches
    // both the container side and the probe side of the same object.
    class ProbeContainer : public XBaseContainer, public Probe
    {
    public:
        using Probe::Probe;
    };

    /** Registers a probe for every class of the table while it lives. */
    struct ScopedProbes
    {
        // Replaces the creators by class name, not by ID, and keeps what each registration
        // returned.
        ScopedProbes()
        {
            for (auto& row : XObjectIDTable::XgetRows())
            {
                const juce::String name (row.className);

                // Several rows can share one class, as 501204 and 501208 share XGUISystemLink. A
                // second registration would return the probe's own creator and overwrite the saved
                // one, and the destructor would then leave the probe in place. The first row of a
                // class thus also decides whether its probe is a container.
                if (previous.count (name))
                    continue;

                const bool container = row.family == QueltoObjectFamily::container || row.family == QueltoObjectFamily::device;
                // The lambda outlives this loop, so it captures the name and the flag by value.
                // The saved creator is empty if the class had none.
                previous[name] = XObjectFactory::XregisterClass (name, [name, container] (const void* data) -> XBaseObject*
                {
                    if (container)
                        return new ProbeContainer (name, data);

                    return new Probe (name, data);
                });
            }
        }

        // Also runs when an assertion leaves the test early. Registering an empty creator takes
        // the class out again, so a class that had no creator before ends up without one.
        ~ScopedProbes()
        {
            for (auto& entry : previous)
                XObjectFactory::XregisterClass (entry.first, entry.second);
        }

        // Serves both as the list of classes already replaced and as the creators to put back.
        std::map<juce::String, XObjectFactory::XCreator> previous;
    };
}

using namespace XObjectFactoryTestProbes;

class XObjectFactoryTest : public ModelTest {};

TEST_F (XObjectFactoryTest, EveryRangeEdgeBuildsTheTableClassWithItsViewAndRegistry)
{
    ScopedProbes probes;
    // Counts the objects built, so that an empty or badly parsed table cannot pass unnoticed.
    int checked = 0;

    for (auto& row : XObjectIDTable::XgetRows())
    {
        for (auto& range : XObjectIDTable::XparseRanges (row.objectIDs))
        {
            // Both ends of a range are built, since an off-by-one in the lookup shows there first.
            // If a range has a single ID, its two ends are equal and it is built twice.
            for (auto id : { range.first, range.second })
            {
                int marker = 42;
                std::unique_ptr<XBaseObject> object (XBaseObject::XcreateObject (id, nullptr, &marker));
                auto* probe = dynamic_cast<Probe*> (object.get());
                // Leaves the test on the first ID that gives no probe, because the checks below
                // follow the pointer.
                ASSERT_NE (probe, nullptr) << id;
                EXPECT_EQ (probe->className, juce::String (row.className)) << id;
                EXPECT_EQ (object->objectID, id);
                EXPECT_EQ (object->viewObjectID, row.viewObjectID) << id;
                EXPECT_EQ (object->displayOrder, -1) << "whatever the constructor set: " << id;
                EXPECT_TRUE (probe->initialised);
                EXPECT_FALSE (object->undoHold);
                EXPECT_EQ (probe->data, &marker) << "data goes to the constructor unchanged";

                // The registry flag is read from the row and compared in both directions: a
                // container must have a registry where the row asks for one and must have none
                // where it does not.
                if (auto* container = dynamic_cast<XBaseContainer*> (object.get()))
                {
                    EXPECT_EQ (container->XgetNameRegistry() != nullptr, row.nameRegistry) << id;
                }

                ++checked;
            }
        }
    }

    // Each range adds two to the count, so more than 600 checks means at least 301 ranges.
    EXPECT_GT (checked, 600);
}

TEST_F (XObjectFactoryTest, TableHoldsTheDocumentedMeanings)
{
    struct Case { QueltoObjectID id; const char* className; QueltoObjectID view; bool registry; };
    // The rows are read from the table without building anything. 701001 and 701008 share class
    // and view but differ in the registry flag, so that flag cannot be derived from the class.
    const Case cases[] = {
        { 2057, "XAWDSPModuleComponent", 500008, false },   { 2068, "XAWDSPModuleComponent", 500008, false },
        { 2076, "XAWDSPModuleComponent", 500008, false },   { 112000, "XControlDialComponent", 501301, false },
        { 116001, "XControlDialComponent", 501301, false }, { 701001, "XVarnelDSPDevice", 400008, false },
        { 701008, "XVarnelDSPDevice", 400008, true },       { 320006, "XPelorandSMPhysicalDevice", 400005, false },
        { 320011, "XTavlinPhysicalDevice", 400009, false }, { 320014, "XQVTDorvePhysicalDevice", 400013, false },
        { 400014, "XVarnelDSPDeviceGUIComponent", C_noObjectID, false },
        { 400015, "XBrimcastelDSPDeviceGUIComponent", C_noObjectID, false },
        { 501204, "XGUISystemLink", C_noObjectID, false },  { 501205, "XGUISystemNetworkLink", C_noObjectID, false },
        { 501208, "XGUISystemLink", C_noObjectID, false },  { 501212, "XGUISystemDanteConnectionDetailLink", C_noObjectID, false },
        { 501213, "XGUISystemLink", C_noObjectID, false },  { 80000, "RUZ", 500100, false },
        { 90000, "XLink", 500200, false },                  { 600143, "XDeviceIOCard", C_noObjectID, false },
        { 231001, "XContainerEditingAttributes", C_noObjectID, false },
        { 1999999, "XDanteDevice", 400007, false },         { 5999999, "XDanteLuaDevice", 400007, false },
        { 130001, "XProjectContainer", C_noObjectID, true },
    };

    for (auto& c : cases)
    {
        auto* row = XObjectIDTable::XfindRow (c.id);
        ASSERT_NE (row, nullptr) << c.id;
        EXPECT_STREQ (row->className, c.className) << c.id;
        EXPECT_EQ (row->viewObjectID, c.view) << c.id;
        EXPECT_EQ (row->nameRegistry, c.registry) << c.id;
    }

    // Several of these lie directly beside listed IDs: 2058 follows 2057, 2069 follows 2068 and
    // 2075 precedes 2076. A range written too wide would swallow them.
    for (auto unlisted : { 2058, 2066, 2069, 2075, 245002, 245009, 610020, 9999999, -1, 8193, 501326 })
        EXPECT_EQ (XObjectIDTable::XfindRow (unlisted), nullptr) << unlisted;

    // Views have no views; every view object ID names a view row.
    for (auto& row : XObjectIDTable::XgetRows())
    {
        if (row.family == QueltoObjectFamily::view || row.family == QueltoObjectFamily::editor)
        {
            EXPECT_EQ (row.viewObjectID, C_noObjectID) << row.className;
        }

        // An editor row does not count as a view here: the ID has to lead to a row of the view
        // family.
        if (row.viewObjectID != C_noObjectID)
        {
            auto* view = XObjectIDTable::XfindRow (row.viewObjectID);
            ASSERT_NE (view, nullptr) << row.className;
            EXPECT_EQ (view->family, QueltoObjectFamily::view) << row.className;
        }
    }
}

TEST_F (XObjectFactoryTest, RefusedAndUnlistedIDsGiveNullAndExactlyOneLogLine)
{
    // With a creator in place for each class of the table, a null below comes from the ID itself
    // and not from a missing registration.
    ScopedProbes probes;

    struct Case { QueltoObjectID id; const char* text; };
    // Three kinds of refusal with their own wording: not to be instantiated, not yet implemented,
    // and unknown. They go by single IDs rather than by spans: 245000 and 245010 are not yet
    // implemented, while 245005 between them is unknown.
    const Case cases[] = {
        { 610005, "XBaseObject->XcreateObject: Should not instantiate DSP Processor Object object ID 610005" },
        { 610000, "XBaseObject->XcreateObject: Should not instantiate DSP Processor Object object ID 610000" },
        { 0, "XBaseObject->XcreateObject: Not Yet Implemented object ID 0" },
        { 245000, "XBaseObject->XcreateObject: Not Yet Implemented object ID 245000" },
        { 245010, "XBaseObject->XcreateObject: Not Yet Implemented object ID 245010" },
        { 3999999, "XBaseObject->XcreateObject: Not Yet Implemented object ID 3999999" },
        { 245005, "XBaseObject->XcreateObject: Unknown object ID 245005" },
        { 9999999, "XBaseObject->XcreateObject: Unknown object ID 9999999" },
        { -5, "XBaseObject->XcreateObject: Unknown object ID -5" },
        { 2058, "XBaseObject->XcreateObject: Unknown object ID 2058" },
    };

    for (auto& c : cases)
    {
        clearLog();
        EXPECT_EQ (XBaseObject::XcreateObject (c.id, nullptr, nullptr), nullptr) << c.id;
        auto lines = logLines();
        // Asserted, because the checks below index the first line.
        ASSERT_EQ (lines.size(), 1) << c.id << ": " << lines.joinIntoString ("|");
        // Only the end is compared, since the logger puts its own text, the level among it, in
        // front of the message.
        EXPECT_TRUE (lines[0].endsWith (c.text)) << lines[0];
        EXPECT_TRUE (lines[0].contains ("ERROR")) << lines[0];
    }
}

TEST_F (XObjectFactoryTest, IDsOfClassesNotRegisteredYetAreRefusedAsUnknown)
{
    // Views are registered by their own subsystem: with that registration taken out (the test
    // runner makes it, as the program does), the view ID is unknown.
    struct TakenOut
    {
        // Puts the creator back on any way out of the test, a failed assertion included. There is
        // nothing to put back if the class had no creator.
        ~TakenOut() { if (creator) XObjectFactory::XregisterClass ("XGUIDSPModuleComponent", creator); }
        // Filled by the registration call in the initialiser below, so the class is taken out at
        // the moment this object comes into being.
        XObjectFactory::XCreator creator;
    } takenOut { XObjectFactory::XregisterClass ("XGUIDSPModuleComponent", {}) };

    ASSERT_FALSE (XObjectFactory::XisClassRegistered ("XGUIDSPModuleComponent"));
    clearLog();
    EXPECT_EQ (XBaseObject::XcreateObject (500000, nullptr, nullptr), nullptr);
    ASSERT_EQ (logLines().size(), 1);
    EXPECT_TRUE (logLines()[0].endsWith ("XBaseObject->XcreateObject: Unknown object ID 500000"));

    // A name the table does not know cannot be registered.
    EXPECT_FALSE ((bool) XObjectFactory::XregisterClass ("XNoSuchClass", [] (const void*) -> XBaseObject* { return nullptr; }));
    // An empty result alone would not prove the refusal, since registering a class that had no
    // creator gives one too. Asking for the name settles it.
    EXPECT_FALSE (XObjectFactory::XisClassRegistered ("XNoSuchClass"));
}

// A maker found once builds what the factory builds for its ID, and refuses what the factory refuses.
TEST_F (XObjectFactoryTest, AMakerFoundOnceBuildsWhatTheFactoryBuildsAndRefusesWhatItRefuses)
{
    ScopedProbes probes;
    // Only its address matters. It is declared ahead of the objects that point to it, so it
    // outlives them.
    const Probe parent ("parent", nullptr);

    // A plain class, a container with a name registry, a view, a container without a registry.
    for (auto id : { 112009, 701008, 500100, 701001 })
    {
        // Looked up once per ID and then used for three objects, so a maker must not be used up by
        // its first call.
        const auto maker = XObjectFactory::XfindMaker (id);
        ASSERT_TRUE ((bool) maker) << id;

        for (int copy = 0; copy < 3; ++copy)
        {
            int marker = 7;
            std::unique_ptr<XBaseObject> made (maker.XcreateObject (&parent, &marker));
            // The factory builds a second object from the same arguments, and the maker's object
            // is measured against it instead of against fixed numbers.
            std::unique_ptr<XBaseObject> reference (XObjectFactory::XcreateObject (id, &parent, &marker));
            auto* probe = dynamic_cast<Probe*> (made.get());
            auto* referenceProbe = dynamic_cast<Probe*> (reference.get());
            ASSERT_TRUE (probe != nullptr && referenceProbe != nullptr) << id;
            EXPECT_EQ (probe->className, referenceProbe->className) << id;
            EXPECT_EQ (made->objectID, id);
            EXPECT_EQ (made->viewObjectID, reference->viewObjectID) << id;
            EXPECT_EQ (made->parent, &parent);
            EXPECT_EQ (made->displayOrder, -1) << id;
            EXPECT_FALSE (made->undoHold);
            EXPECT_TRUE (probe->initialised);
            EXPECT_EQ (probe->data, &marker);
            auto* container = dynamic_cast<XBaseContainer*> (made.get());
            auto* referenceContainer = dynamic_cast<XBaseContainer*> (reference.get());
            // Either both are containers or neither is, so the check of the maker's container
            // below covers the reference too.
            ASSERT_EQ (container != nullptr, referenceContainer != nullptr) << id;

            if (container != nullptr)
                EXPECT_EQ (container->XgetNameRegistry() != nullptr, referenceContainer->XgetNameRegistry() != nullptr) << id;
        }
    }

    // Refused, unlisted and unregistered IDs: an empty maker, found without a word; it makes nothing.
    const XObjectFactory::XCreator view = XObjectFactory::XregisterClass ("XGUIDSPModuleComponent", {});

    // Covers each reason for having no maker: 610005 must not be instantiated, 0 and 245010 are
    // not yet implemented, 9999999 and -5 are not listed, and the class of 500000 has just been
    // taken out.
    for (auto id : { 610005, 0, 245010, 9999999, -5, 500000 })
    {
        clearLog();
        const auto maker = XObjectFactory::XfindMaker (id);
        EXPECT_FALSE ((bool) maker) << id;
        EXPECT_EQ (maker.XcreateObject (nullptr), nullptr) << id;
        // This is where it differs from XcreateObject, which logs one line for such an ID. A
        // caller of XfindMaker has to test the maker itself.
        EXPECT_TRUE (logLines().isEmpty()) << id << ": " << logLines().joinIntoString ("|");
    }

    // Puts back the probe's creator, not the real one; the destructor of probes then restores what
    // was there before.
    XObjectFactory::XregisterClass ("XGUIDSPModuleComponent", view);
}

// A maker keeps the constructor it was found with; makers found later take a new registration.
TEST_F (XObjectFactoryTest, AMakerKeepsItsConstructorWhenTheClassIsRegisteredAgain)
{
    ScopedProbes probes;
    const auto before = XObjectFactory::XfindMaker (112009);
    // The new creator builds the same type under the name "again", so the class name tells which
    // of the two registrations made an object.
    const auto previous = XObjectFactory::XregisterClass ("XControlDialComponent", [] (const void* data) -> XBaseObject* { return new Probe ("again", data); });
    const auto after = XObjectFactory::XfindMaker (112009);

    std::unique_ptr<XBaseObject> old (before.XcreateObject (nullptr));
    std::unique_ptr<XBaseObject> fresh (after.XcreateObject (nullptr));
    // Comes after both objects are built and before the assertion, so a failure there cannot leave
    // the changed creator behind.
    XObjectFactory::XregisterClass ("XControlDialComponent", previous);

    ASSERT_TRUE (dynamic_cast<Probe*> (old.get()) != nullptr && dynamic_cast<Probe*> (fresh.get()) != nullptr);
    EXPECT_EQ (dynamic_cast<Probe*> (old.get())->className, "XControlDialComponent");
    EXPECT_EQ (dynamic_cast<Probe*> (fresh.get())->className, "again");
}

TEST_F (XObjectFactoryTest, ObjectModelRowsBuildTheirOwnClasses)
{
    // No probes here: the classes must already be registered for real when the test starts.
    for (auto name : { "RUZ", "XLink", "XDeviceIOCard", "XComponentEditingAttributes", "XContainerEditingAttributes" })
        EXPECT_TRUE (XObjectFactory::XisClassRegistered (name)) << name;

    auto point = XObjectFactory::XcreateOwned<RUZ> (80000, nullptr);
    ASSERT_NE (point, nullptr);
    EXPECT_EQ (point->viewObjectID, 500100);

    // The link keeps a plain pointer to its parent. The point was declared first and is therefore
    // destroyed after the link.
    auto link = XObjectFactory::XcreateOwned<XLink> (90000, point.get());
    ASSERT_NE (link, nullptr);
    EXPECT_EQ (link->parent, point.get());

    auto* cardDefinition = dynamic_cast<RUZBoardDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) 600002));
    ASSERT_NE (cardDefinition, nullptr);
    // The definition travels as the data argument, and the card takes its contents from it. In a
    // card, inputPoints holds numbers, here 8 at index 0, and not point objects as in a component.
    auto card = XObjectFactory::XcreateOwned<XDeviceIOCard> (600002, nullptr, cardDefinition);
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->cardDefinition, cardDefinition);
    EXPECT_EQ (card->inputPoints[0], 8);

    EXPECT_NE (XObjectFactory::XcreateOwned<XContainerEditingAttributes> (231001, nullptr), nullptr);
}

// The owned call gives the wanted class or nothing; an object of another class is deleted.
TEST_F (XObjectFactoryTest, OwnedCreationGivesTheWantedClassOrNullAndKeepsNothing)
{
    // Counts its living instances, so an object that was created and then not handed over can be
    // seen. It derives from XBaseObject alone and so is neither a RUZ nor an XLink, whatever class
    // name it is registered under.
    struct Counted : XBaseObject
    {
        explicit Counted (int& alive) : count (alive) { ++count; }
        ~Counted() override { --count; }
        int& count;
    };

    int alive = 0;
    // The creator refers to the local counter, so it must be taken out again before this test
    // ends.
    const auto previous = XObjectFactory::XregisterClass ("XLink", [&alive] (const void*) -> XBaseObject* { return new Counted (alive); });

    struct Case { const char* what; std::function<bool()> created; const char* logged; };
    // The same ID, 90000, gives an object when XBaseObject is wanted and null when RUZ is wanted,
    // without a log line in either case. A log line appears only when the ID itself is refused.
    const Case cases[] = {
        { "the wanted class",       [] { return XObjectFactory::XcreateOwned<XBaseObject> (90000, nullptr) != nullptr; }, nullptr },
        { "another class",          [] { return XObjectFactory::XcreateOwned<RUZ> (90000, nullptr) != nullptr; },         nullptr },
        { "an unknown ID",          [] { return XObjectFactory::XcreateOwned<RUZ> (2058, nullptr) != nullptr; },
                                    "XBaseObject->XcreateObject: Unknown object ID 2058" },
        { "a refused ID",           [] { return XObjectFactory::XcreateOwned<XBaseObject> (610005, nullptr) != nullptr; },
                                    "XBaseObject->XcreateObject: Should not instantiate DSP Processor Object object ID 610005" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        clearLog();
        // Only the first row expects an object. Comparing addresses works because the loop takes
        // the rows by reference.
        EXPECT_EQ (c.created(), &c == &cases[0]);
        // Holds for the successful row too: its owner is a temporary that ends inside the lambda.
        EXPECT_EQ (alive, 0) << "nothing outlives the call but what the caller holds";
        const auto lines = logLines();
        EXPECT_EQ (lines.size(), c.logged != nullptr ? 1 : 0) << lines.joinIntoString ("|");

        if (c.logged != nullptr && ! lines.isEmpty())
        {
            EXPECT_TRUE (lines[0].endsWith (c.logged)) << lines[0];
        }
    }

    // Here the caller keeps the owner, so the object lives until reset.
    auto owned = XObjectFactory::XcreateOwned<Counted> (90000, nullptr);
    EXPECT_EQ (alive, 1);
    owned.reset();
    EXPECT_EQ (alive, 0);

    XObjectFactory::XregisterClass ("XLink", previous);
}

TEST_F (XObjectFactoryTest, SameClassKeepsEachObjectsOwnIDAndRegistryFollowsTheRow)
{
    // Two IDs of one class: the objects share the view ID 501301, but each keeps the ID it was
    // asked for.
    auto a = make<TestControl> (112000);
    auto b = make<TestControl> (116001);
    ASSERT_TRUE (a != nullptr && b != nullptr);
    EXPECT_EQ (a->objectID, 112000);
    EXPECT_EQ (b->objectID, 116001);
    EXPECT_EQ (a->viewObjectID, 501301);
    EXPECT_EQ (b->viewObjectID, 501301);

    // These two IDs differ in the table's registry flag and still get the same view.
    auto withRegistry = make<TestDevice> (701008);
    auto withoutRegistry = make<TestDevice> (701001);
    ASSERT_TRUE (withRegistry != nullptr && withoutRegistry != nullptr);
    EXPECT_EQ (withRegistry->viewObjectID, 400008);
    EXPECT_EQ (withoutRegistry->viewObjectID, 400008);
}
