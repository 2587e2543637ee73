/*
 * Shares one loaded set of definition libraries between tests and empties it when it no longer
 * matches. After a load, the addresses of all definitions are recorded as a fingerprint; comparing
 * it with a new one tells whether the set can be kept. A test event listener empties the libraries
 * at the end of each suite.
 */
#include "support/TestDefinitions.h"

#include "definitions/XDefinitionLibraryManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace TestDefinitionsDetail
{
    using M = XDefinitionLibraryManager;

    // A change in a library that is not listed here goes unnoticed by the fingerprint and by
    // empty().
    std::vector<XObjectDefinitionLibrary*> libraries()
    {
        auto& m = M::C_Singleton;
        return { &m.ioLibrary, &m.linkLibrary, &m.deviceModelLibrary, &m.deviceProcessorLibrary, &m.ioBoardLibrary,
                 &m.controlLibrary, &m.containerLibrary, &m.editorLibrary, &m.miniPanelLibrary, &m.awDSPLibrary,
                 &m.awSuperModuleLibrary, &m.dspLibrary, &m.ctlLibrary, &m.systemComponentLibrary,
                 &m.pelorandDeviceLibrary, &m.varnelDeviceLibrary, &m.thirdPartyControlLibrary,
                 &m.genericControlLibrary, &m.genericProtocolLibrary, &m.luaDriverLibrary };
    }

    /** Which definition each library holds under each ID: a definition added, removed or loaded
        again changes it. */
    std::vector<const void*> fingerprint()
    {
        // A library with IDs 7 and 9 adds five entries: its address, 7, the first definition, 9,
        // the second. The pointers are only compared, so entries for deleted definitions do no
        // harm.
        std::vector<const void*> result;

        for (auto* library : libraries())
        {
            result.push_back (library);

            for (auto id : library->XgetDefinitionIDList())
            {
                result.push_back (reinterpret_cast<const void*> ((juce::pointer_sized_uint) id));
                result.push_back (library->XgetDefinition (id));
            }
        }

        return result;
    }

    bool empty()
    {
        for (auto* library : libraries())
            if (! library->XgetDefinitionIDList().isEmpty())
                return false;

        return true;
    }

    struct State
    {
        bool loaded = false;
        std::vector<const void*> loadedFingerprint;
        int loads = 0;
    };

    State& state()
    {
        static State s;
        return s;
    }

    bool stillBuiltIn()
    {
        return state().loaded && fingerprint() == state().loadedFingerprint;
    }

    // Forgets the record first, so stillBuiltIn() is false from here on.
    void empty (State& s)
    {
        s.loaded = false;
        s.loadedFingerprint.clear();

        if (! empty())
            M::XcleanupLibraries();
    }

    /** Empties the libraries after each test suite, so the next suite starts as a process of its
        own would. */
    class SuiteBoundary : public ::testing::EmptyTestEventListener
    {
        void OnTestSuiteEnd (const ::testing::TestSuite&) override { empty (state()); }
    };

    // Registered during static initialisation, before the tests run; GoogleTest takes ownership of
    // the listener.
    const bool listening = [] {
        ::testing::UnitTest::GetInstance()->listeners().Append (new SuiteBoundary());
        return true;
    }();
}

bool TestDefinitions::useBuiltIn()
{
    using namespace TestDefinitionsDetail;
    auto& s = state();

    if (stillBuiltIn())
        return true;

    empty (s);
    // Counts attempts, including one that then fails.
    ++s.loads;

    if (! M::XloadDefinitionLibraries())
    {
        M::XcleanupLibraries();
        return false;
    }

    s.loaded = true;
    s.loadedFingerprint = fingerprint();
    return true;
}

void TestDefinitions::release()
{
    using namespace TestDefinitionsDetail;

    if (! stillBuiltIn())
        empty (state());
}

void TestDefinitions::markChanged()
{
    // A change in place keeps every address, so the fingerprint alone would miss it. A real
    // fingerprint holds at least the library addresses and never equals an empty one.
    TestDefinitionsDetail::state().loadedFingerprint.clear();
}

int TestDefinitions::loadCount()
{
    return TestDefinitionsDetail::state().loads;
}
