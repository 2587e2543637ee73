// The real program on a site of a dozen Varnel units that run as processes of their own in
// another network namespace: the link to the units is cut again and again, each time until
// every unit has gone offline, and given back until every unit is online with its values read
// again. The program's resident memory after each return is printed; after the first it stays
// level (within a few MB), instead of growing with each cut.
//
// A cut lasts until the program has taken every unit for offline: a unit's links are gone then,
// and a longer cut changes nothing of what the return brings. About two minutes in all.
//
// Only a build with the program's own allocator says anything of its memory: under the address
// or thread checker every allocation is the checker's (the sanitized test build grew by 280 MB
// here, fixed or not), and the test is skipped. In a build without them, e.g.
//     cmake -S . -B build/plain -G Ninja -DZUDAZEV_SANITIZE=OFF -DZUDAZEV_BUILD_APP=OFF
//     cmake --build build/plain --target zudazev_gui_tests zudazev_sim_unit
//     build/plain/tests/zudazev_gui_tests --gtest_filter='XLinkCutMemoryGui.*'
// (with a display). XVarnelDeviceProxyTest checks in the sanitized build that a read of the
// values takes blocks sized to what the unit sent.

#include <gtest/gtest.h>

#include "net/units/CrossProcessVarnel.h"
#include "support/TestProcess.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

// The process enters a network namespace of its own for good.
ZUDAZEV_TEST_OWN_PROCESS (XLinkCutMemoryGui);

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  #define XLINKCUT_CHECKED_ALLOCATOR 1
 #endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define XLINKCUT_CHECKED_ALLOCATOR 1
#endif

namespace XLinkCutMemoryGuiTestDetail
{
    using namespace CrossProcessVarnel;

    /** This process's resident memory in kB (VmRSS), 0 when it cannot be read. */
    long residentKB()
    {
        std::ifstream status ("/proc/self/status");
        std::string line;

        while (std::getline (status, line))
            if (line.rfind ("VmRSS:", 0) == 0)
                return std::atol (line.c_str() + 6);

        return 0;
    }

    constexpr int C_units = 12;
    constexpr int C_cuts = 10;
    const std::string C_valueRead ("control Download /Dev/CurrentValue");
}

using namespace XLinkCutMemoryGuiTestDetail;

TEST (XLinkCutMemoryGui, TheProgramsMemoryStaysLevelAcrossLinkCuts)
{
#if defined(XLINKCUT_CHECKED_ALLOCATOR)
    GTEST_SKIP() << "under the address or thread checker every allocation is the checker's: the program's own allocator is not measured";
#else
    SimUnitNamespaces namespaces;
    SIM_UNIT_REQUIRE_NAMESPACES (namespaces);
    ProgramOnLink started;
    ASSERT_NO_FATAL_FAILURE (startProgram (started));

    std::vector<std::unique_ptr<SimUnitProcess>> units;

    for (int i = 0; i < C_units; ++i)
    {
        units.push_back (std::make_unique<SimUnitProcess> (namespaces, "varnel", 0x001C2A0A0F01ull + (unsigned) i, C_model));
        ASSERT_TRUE (units.back()->start()) << units.back()->output();
    }

    for (auto& unit : units)
        ASSERT_NE (waitForOnlineTile (started, unit->deviceID, 60000), nullptr) << unit->address() << "\n" << programLog();

    const auto allOnline = [&] (bool online)
    {
        for (auto& unit : units)
            if (auto* live = liveUnit (unit->deviceID); live == nullptr || live->XisUnitOnline() != online)
                return false;

        return true;
    };

    std::vector<long> afterCut;

    for (int cut = 0; cut < C_cuts; ++cut)
    {
        SCOPED_TRACE ("cut " + std::to_string (cut + 1));
        std::vector<int> reads;

        for (auto& unit : units)
            reads.push_back (unit->logCount (C_valueRead));

        // Cut until the program has taken every unit for offline (its links with them then fail),
        // then back, until every unit is online and has had its values read again.
        ASSERT_EQ (namespaces.runInUnits (std::string ("ip link set ") + SimUnitNamespaces::C_unitInterface + " down"), 0);
        const bool wentOffline = pumpUntil ([&] { return allOnline (false); }, 60000);
        ASSERT_EQ (namespaces.runInUnits (std::string ("ip link set ") + SimUnitNamespaces::C_unitInterface + " up && ip route replace default dev "
                                          + SimUnitNamespaces::C_unitInterface), 0);
        ASSERT_TRUE (wentOffline) << programLog();

        ASSERT_TRUE (pumpUntil ([&]
        {
            if (! allOnline (true))
                return false;

            for (size_t i = 0; i < units.size(); ++i)
                if (units[i]->logCount (C_valueRead) <= reads[i])
                    return false;

            return true;
        }, 60000)) << programLog();

        // What the return set going settles for a moment.
        pumpMessages (2000);
        afterCut.push_back (residentKB());
        std::printf ("[ link cuts ] after cut %d: %.1f MB resident\n", cut + 1, (double) afterCut.back() / 1024.0);
        std::fflush (stdout);
    }

    ASSERT_EQ (afterCut.size(), (size_t) C_cuts);
    ASSERT_GT (afterCut.front(), 0);
    const double grownMB = (double) (afterCut.back() - afterCut.front()) / 1024.0;
    std::printf ("[ link cuts ] %d units, %d cuts: %.1f MB after the first, %.1f MB after the last (%+.1f MB)\n", C_units, C_cuts,
                 (double) afterCut.front() / 1024.0, (double) afterCut.back() / 1024.0, grownMB);
    EXPECT_LT (grownMB, 4.0) << "the program's memory grew with the cuts";
#endif
}
