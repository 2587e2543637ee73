#include "services/XDownloadThread.h"
#include "services/XListenerCalls.h"

#include <gtest/gtest.h>

namespace XListenerCallsTestSupport
{
    /** A named listener that, when called, may add or remove one listener of the list. */
    struct TestListener
    {
        juce::String name;
        std::function<void()> whenCalled;
    };

    /** A listener list and its walk, last registered first. */
    struct ListenerWalk
    {
        virtual ~ListenerWalk() = default;
        virtual void add (TestListener* l) = 0;
        virtual void remove (TestListener* l) = 0;
        virtual void clear() = 0;
        virtual juce::Array<TestListener*> listed() = 0;
        virtual void walk (const std::function<void (TestListener&)>& f) = 0;
    };

    /** The shared helper over a plain array. */
    struct HelperWalk : ListenerWalk
    {
        void add (TestListener* l) override { list.add (l); }
        void remove (TestListener* l) override { list.removeFirstMatchingValue (l); }
        void clear() override { list.clear(); }
        juce::Array<TestListener*> listed() override { return list; }
        void walk (const std::function<void (TestListener&)>& f) override { XcallListenersLastFirst (list, f); }

        juce::Array<TestListener*> list;
    };

    /** The download threads' own walk over their locked list. */
    struct DownloadThreadWalk : ListenerWalk, XDownloadThread<TestListener>
    {
        DownloadThreadWalk() : XDownloadThread ("TestListener walk") {}
        void run() override {}

        void add (TestListener* l) override { XaddDownloadListener (l); }
        void remove (TestListener* l) override { XremoveDownloadListener (l); }
        void clear() override { xshutDown(); }
        void walk (const std::function<void (TestListener&)>& f) override { xcallListeners (f); }

        /** The list in registration order, read by a walk that changes nothing. */
        juce::Array<TestListener*> listed() override
        {
            juce::Array<TestListener*> inOrder;
            xcallListeners ([&] (TestListener& l) { inOrder.insert (0, &l); });
            return inOrder;
        }
    };
}

using namespace XListenerCallsTestSupport;

// Listeners A, B, C registered in that order (called C, B, A); one of them changes the list
// while it is called. Both walks (the shared helper and the download threads') behave alike.
TEST (XListenerCalls, ChangesDuringTheWalkNeitherRepeatNorCallTheRemoved)
{
    enum class Change { none, removeSelf, remove, add, clear };
    struct Case { const char* what; char caller; Change change; char target; const char* calls; const char* listedAfter; };
    const Case cases[] = {
        { "nothing changes",                       'B', Change::none,       '-', "CBA", "ABC" },
        { "B removes itself",                      'B', Change::removeSelf, 'B', "CBA", "AC" },
        { "C removes itself (the first called)",   'C', Change::removeSelf, 'C', "CBA", "AB" },
        { "A removes itself (the last called)",    'A', Change::removeSelf, 'A', "CBA", "BC" },
        { "C removes A (earlier, not called yet)", 'C', Change::remove,     'A', "CB",  "BC" },
        { "B removes A (earlier, not called yet)", 'B', Change::remove,     'A', "CB",  "BC" },
        { "A removes C (later, called already)",   'A', Change::remove,     'C', "CBA", "AB" },
        { "B removes C (later, called already)",   'B', Change::remove,     'C', "CBA", "AB" },
        { "B adds D (called next time)",           'B', Change::add,        'D', "CBA", "ABCD" },
        { "C clears the list",                     'C', Change::clear,      '-', "C",   "" },
    };

    for (int kind = 0; kind < 2; ++kind)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (kind == 0 ? "helper: " : "download thread: ") + c.what);
            std::unique_ptr<ListenerWalk> walk;

            if (kind == 0)
                walk = std::make_unique<HelperWalk>();
            else
                walk = std::make_unique<DownloadThreadWalk>();

            TestListener a { "A", {} }, b { "B", {} }, cc { "C", {} }, d { "D", {} };
            TestListener* byName[] = { &a, &b, &cc, &d };
            auto named = [&] (char n) { return n == '-' ? nullptr : byName[n - 'A']; };

            walk->add (&a);
            walk->add (&b);
            walk->add (&cc);

            auto* caller = named (c.caller);
            auto* target = named (c.target);
            caller->whenCalled = [&, change = c.change]
            {
                switch (change)
                {
                    case Change::none:       break;
                    case Change::removeSelf: walk->remove (caller); break;
                    case Change::remove:     walk->remove (target); break;
                    case Change::add:        walk->add (target); break;
                    case Change::clear:      walk->clear(); break;
                }
            };

            juce::String calls;
            walk->walk ([&] (TestListener& l)
            {
                calls << l.name;

                if (l.whenCalled)
                    l.whenCalled();
            });

            a.whenCalled = b.whenCalled = cc.whenCalled = d.whenCalled = nullptr;
            juce::String listed;

            for (auto* l : walk->listed())
                listed << l->name;

            EXPECT_EQ (calls, juce::String (c.calls));
            EXPECT_EQ (listed, juce::String (c.listedAfter));
        }
    }
}

TEST (XListenerCalls, AnEmptyListOrAnEmptySlotCallsNobody)
{
    juce::Array<TestListener*> list;
    int calls = 0;
    XcallListenersLastFirst (list, [&] (TestListener&) { ++calls; });
    EXPECT_EQ (calls, 0);

    TestListener a { "A", {} };
    list.add (nullptr);
    list.add (&a);
    XcallListenersLastFirst (list, [&] (TestListener&) { ++calls; });
    EXPECT_EQ (calls, 1);
}
