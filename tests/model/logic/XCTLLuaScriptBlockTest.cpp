#include "model/logic/LogicFixtures.h"

#include "support/TestChild.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaSandbox.h"

#include <mutex>
#include <thread>

using namespace LogicFixtures;

namespace
{
    const char* const C_echo = "local t = ... return { ['1_Logic'] = t['1_Logic'], ['2_Numeric'] = t['2_Numeric'], ['3_Binary'] = t['3_Binary'] }, ''";
}

/** The script block on real Lua 5.3 in its sandbox. */
class XCTLLuaScriptBlockTest : public LogicTest
{
protected:
    /** A script block with the counts (logic, numeric, binary) of inputs and outputs and the
        script (the definition's template when empty). */
    XCTLULUA___CComponent* script (std::array<int, 3> inputs, std::array<int, 3> outputs, const juce::String& text = {})
    {
        auto* b = block<XCTLULUA___CComponent> (C_lua);

        for (int t = 0; t < 3; ++t)
        {
            b->userInputCounts[17 + t] = inputs[(size_t) t];
            b->userOutputCounts[17 + t] = outputs[(size_t) t];
        }

        b->XreConstructIOPointsFromDefinition();

        if (text.isNotEmpty())
            b->XgetCurrentValues()->XsetValue (0, 255, 0, 0, text);

        wire (*b);
        EXPECT_TRUE (open());
        EXPECT_EQ (pass(), juce::StringArray());   // update-pending alone does not run the script
        return b;
    }

    void replaceScript (const juce::String& text)
    {
        EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/ULUA___C/5/0/255/0/0", text));
    }

    static juce::String debugOf (const juce::StringArray& list)
    {
        for (auto& entry : list)
            if (entry.startsWith ("9/255/0/2="))
                return entry.fromFirstOccurrenceOf ("=", false, false);

        return "<none>";
    }
};

TEST_F (XCTLLuaScriptBlockTest, TheTemplateScriptPassesEveryKindOfValueThrough)
{
    script ({ 1, 1, 1 }, { 1, 1, 1 });
    EXPECT_EQ (pass ({ { in (0), true }, { in (1), 2.5 }, { in (2), bytesValue ("00ff00") } }), juce::StringArray());
    EXPECT_TRUE ((bool) value (out (0)));
    EXPECT_DOUBLE_EQ ((double) value (out (1)), 2.5);
    ASSERT_NE (value (out (2)).getBinaryData(), nullptr);
    EXPECT_EQ (*value (out (2)).getBinaryData(), bytes ("00ff00"));
}

TEST_F (XCTLLuaScriptBlockTest, PointNamesCountAcrossKindsAndOnlyValuesOfTheRightTypeAreTaken)
{
    script ({ 2, 1, 0 }, { 1, 1, 1 },
            "local t = ... return { ['1_Logic'] = 7, ['2_Numeric'] = t['3_Numeric'] + (t['1_Numeric'] or 100), ['3_Binary'] = 'a\\0b' }, #'x'");
    const auto result = pass ({ { in (2), 4.0 } });
    EXPECT_EQ (result, juce::StringArray ({ "9/255/0/2=1" }));   // the number 1 as Lua writes it
    EXPECT_FALSE (valid (out (0)));                                // a number for a logic output
    EXPECT_DOUBLE_EQ ((double) value (out (1)), 104.0);
    EXPECT_EQ (value (out (2)).getBinaryData()->getSize(), 3u);   // the zero byte is kept

    // Unchanged outputs that hold their value are not written again.
    driver.XsetBufferValue (out (1), 1.0);
    EXPECT_EQ (pass ({ { in (2), 4.0 } }), juce::StringArray());
    EXPECT_DOUBLE_EQ ((double) value (out (1)), 1.0);
}

TEST_F (XCTLLuaScriptBlockTest, EachFailureReportsItsTextAndAFixReportsSuccessOnce)
{
    struct Case { const char* script; const char* start; };
    const Case cases[] = {
        { "return {", "Error : Lua LoadString error detected in Script!\n\nScript aborted!\n[string \"return {\"]:1:" },
        { "error('broken')", "Error : Lua pcall error detected in Script!\n\nScript aborted!\n[string \"error('broken')\"]:1: broken" },
        { "error({})", "Error : Lua pcall error detected in Script!\n\nScript aborted!\n" },
        { "return {}", "Error : Expecting script to return a table and a debug string!\nDebug string not found!" },
        { "return", "Error : Expecting script to return a table and a debug string!\nTable not found!" },
        { "return 1, 'x'", "Error : Expecting script to return a table and a debug string!\nTable not found!" } };

    script ({ 1, 0, 0 }, { 1, 0, 0 }, C_echo);

    for (auto& c : cases)
    {
        replaceScript (c.script);
        const auto result = pass ({ { in (0), true } });
        ASSERT_EQ (result.size(), 2) << c.script;
        EXPECT_EQ (result[0], "9/255/0/1=1");
        EXPECT_TRUE (debugOf (result).startsWith (c.start)) << c.script << " -> " << debugOf (result);

        // Reported again at every evaluation with a changed input.
        EXPECT_EQ (pass ({ { in (0), true } }).size(), 2);
    }

    replaceScript (C_echo);
    EXPECT_EQ (pass ({ { in (0), false } }), juce::StringArray ({ "9/255/0/1=0", "9/255/0/2=" }));
    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray());
}

TEST_F (XCTLLuaScriptBlockTest, TheSandboxRefusesTheSystemAndEndsRunawayScripts)
{
    script ({ 1, 0, 0 }, { 0, 0, 0 });
    XLogger::C_CurrentLogLevel = XLOG_DEBUG;

    struct Case { const char* script; const char* reason; };
    const Case cases[] = {
        { "os.execute('touch /tmp/never')", "global 'os'" },
        { "io.open('/etc/passwd')", "global 'io'" },
        { "require('os')", "global 'require'" },
        { "dofile('/etc/passwd')", "global 'dofile'" },
        { "\x1bLua\x53", "attempt to load a binary chunk" },
        { "local f, e = load(string.dump(function() return 1 end)) return {}, tostring(e)", "attempt to load a binary chunk" },
        { "while true do end", "ran longer than the limit of 1000 ms" },
        { "local s = string.rep('x', 1024 * 1024 * 1024) return {}, ''", "not enough memory" } };

    for (auto& c : cases)
    {
        replaceScript (c.script);
        const auto result = pass ({ { in (0), true } });
        EXPECT_TRUE (debugOf (result).contains (c.reason)) << c.script << " -> " << debugOf (result);

        // The next run works.
        replaceScript ("print('still here', 1) return {}, 'fine'");
        EXPECT_EQ (debugOf (pass ({ { in (0), true } })), "fine") << c.script;
    }

    EXPECT_FALSE (juce::File ("/tmp/never").exists());
    EXPECT_GE (countLog ("ULUA___C 5 print: still here\t1"), 1);
}

TEST_F (XCTLLuaScriptBlockTest, DebugTextsTurnEscapedCarriageReturnsIntoRealOnesAndRepeatsAreNotReported)
{
    // The script's own text has its escaped carriage returns replaced too, so the backslash is
    // made at run time.
    script ({ 1, 0, 0 }, { 0, 0, 0 }, "return {}, 'a' .. string.char (92) .. 'rb'");
    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray ({ "9/255/0/2=a\rb" }));
    EXPECT_EQ (pass ({ { in (0), false } }), juce::StringArray());
}

TEST_F (XCTLLuaScriptBlockTest, TheScriptRunsWhileTheDriversHoldTheirLuaLock)
{
    script ({ 1, 0, 0 }, { 0, 0, 0 }, "return {}, 'ran'");
    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&]
    {
        const juce::ScopedLock lock (XLuaDeviceDriverManager::C_luaSingleThreadLock);
        held = true;

        while (! release)
            juce::Thread::sleep (1);
    });

    while (! held)
        juce::Thread::sleep (1);

    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray ({ "9/255/0/2=ran" }));
    release = true;
    holder.join();
}

namespace
{
    struct HostileBlockCase
    {
        const char* script;
        const char* debugStart;
        const char* debugPart;
    };

    /** Results and failures a script can craft against the block itself. */
    const HostileBlockCase C_hostileBlockCases[] = {
        // The outputs are read raw: a metamethod of the returned table is never called.
        { "return setmetatable({}, { __index = function() error('boom') end }), 'read raw'", "read raw", "" },
        { "return setmetatable({}, { __index = function() while true do end end }), 'read raw'", "read raw", "" },
        { "return setmetatable({}, { __index = { ['1_Logic'] = true } }), 'read raw'", "read raw", "" },
        { "return {}, setmetatable({}, { __tostring = function() while true do end end })",
          "Error : Expecting script to return a table and a debug string!\nDebug string not found!", "" },
        { "return {}, 2^53", "9.007199254741e+15", "" },
        // A memory limit reached and held in a global, then a number raised. Each step doubles
        // what is held, so the memory limit comes long before the time limit on a busy machine.
        { "X = { 'x' } pcall(function() local i = 1 while true do i = i + 1 X[i] = X[i - 1] .. X[i - 1] end end) error(1.5)",
          "Error : Lua pcall error detected in Script!\n\nScript aborted!\n", "1.5" },
        { "X = { 'x' } local i = 1 while true do i = i + 1 X[i] = X[i - 1] .. X[i - 1] end",
          "Error : Lua pcall error detected in Script!\n\nScript aborted!\n", "not enough memory: the script's state is limited to 64 MiB" },
        // A caught time limit still ends the run.
        { "while true do pcall(function() while true do end end) end", "Error : Lua pcall error detected in Script!", "ran longer than the limit of 1000 ms" },
        { "setmetatable({}, { __gc = function() while true do end end })", "Error : Lua pcall error detected in Script!", "__gc is not allowed" },
    };
}

/** Each case in a child process with a time limit: a regression hangs or aborts there. */
class XCTLLuaScriptBlockHostileTest : public XCTLLuaScriptBlockTest
{
protected:
    void runHostileCases()
    {
        script ({ 1, 0, 0 }, { 1, 0, 0 }, C_echo);

        for (const auto& c : C_hostileBlockCases)
        {
            TestChild::say (c.script);
            TestChild::limitTime (30);
            replaceScript (c.script);
            const auto debug = debugOf (pass ({ { in (0), true } }));
            EXPECT_TRUE (debug.startsWith (c.debugStart) && debug.contains (c.debugPart)) << c.script << " -> " << debug;
            EXPECT_FALSE (valid (out (0))) << c.script;

            // A state that reached its limit was dropped: its memory is back, the next run works.
            EXPECT_LT (XLuaSandbox::XgetSharedMemoryInUse(), (size_t) 4 << 20) << c.script;
            replaceScript ("return {}, 'next'");
            EXPECT_EQ (debugOf (pass ({ { in (0), false } })), "next") << c.script;
        }
    }

    void runSharedBudget()
    {
        XSystemSetting::C_Singleton.luaMemoryBudgetMB = 40;
        const juce::String hold = "X = string.rep('x', 16 * 1024 * 1024) collectgarbage() return {}, 'held ' .. #X";

        // Blocks 5 and 6, each with one logic input (buffers in (0) and in (1)).
        for (int n = 0; n < 2; ++n)
        {
            auto* b = block<XCTLULUA___CComponent> (C_lua, -1, (juce::uint16) (5 + n));
            b->userInputCounts[17] = 1;
            b->XreConstructIOPointsFromDefinition();
            b->XgetCurrentValues()->XsetValue (0, 255, 0, 0, hold);
            wire (*b, n, n);
        }

        EXPECT_TRUE (open());
        pass();
        EXPECT_EQ (debugOf (pass ({ { in (0), true } })), "held 16777216");

        // Beside the first block's 16 MiB the second's 32 (the string and its buffer) do not fit.
        const auto refused = debugOf (pass ({ { in (1), true } }));
        EXPECT_TRUE (refused.endsWith ("not enough memory: all scripts together are limited to 40 MiB")) << refused;

        // Once the first lets go, the second runs.
        EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/ULUA___C/5/0/255/0/0", "X = nil collectgarbage() return {}, 'freed'"));
        EXPECT_EQ (debugOf (pass ({ { in (0), false } })), "freed");
        EXPECT_EQ (debugOf (pass ({ { in (1), false } })), "held 16777216");
        XSystemSetting::C_Singleton.luaMemoryBudgetMB = XSystemSetting::C_defaultLuaMemoryBudgetMB;
    }
};

TEST_F (XCTLLuaScriptBlockHostileTest, CraftedResultsLimitsAndFinalisersEndAsScriptErrors)
{
    SKIP_HOSTILE_SCRIPTS_UNDER_THREAD_SANITIZER();
    EXPECT_IN_CHILD_PROCESS (300, runHostileCases());
}

TEST_F (XCTLLuaScriptBlockHostileTest, AllScriptBlocksTogetherKeepToTheSharedBudget)
{
    // The blocks keep the program's time limit, which making 16 MiB meets on the race checker's build.
    SKIP_HOSTILE_SCRIPTS_UNDER_THREAD_SANITIZER();
    EXPECT_IN_CHILD_PROCESS (120, runSharedBudget());
}

TEST_F (XCTLLuaScriptBlockTest, TheDriversThreadRunsScriptsWhileUpdatesArriveAndClosesThemOnce)
{
    auto* b = script ({ 1, 1, 0 }, { 0, 1, 0 }, "local t = ... return { ['1_Numeric'] = t['2_Numeric'] * 2 }, ''");
    driver.XcloseEvaluation();

    std::mutex mutex;
    int reports = 0;
    XCTLEvaluationDriver threaded ([&] (const XCTLTargetList& targets, const juce::StringArray&)
    {
        std::lock_guard<std::mutex> lock (mutex);
        reports += targets.size();
    });

    ASSERT_TRUE (threaded.XopenEvaluation ({ b }, 300));
    threaded.XstartThread (2);
    const auto target = "/CTL/ULUA___C/" + juce::String (b->componentID) + "/0/255/0/0";

    // Scripts replaced, memory limits reached (the state dropped and made again) and inputs set
    // from this thread while the driver's thread runs them.
    for (int i = 0; i < 40; ++i)
    {
        const auto text = i % 20 == 19 ? juce::String ("X = {} local i = 0 while true do i = i + 1 X[i] = i end")
                                      : "local t = ... return { ['1_Numeric'] = t['2_Numeric'] * " + juce::String (i) + " }, 'run " + juce::String (i) + "'";
        EXPECT_TRUE (threaded.XupdateParameterFromNetwork (target, text));
        threaded.XsetBufferValue (in (1), (double) i);
        threaded.XrequestPass();
        juce::Thread::yield();
    }

    // A script runs when an input changes: the input is set again until a pass has run the
    // last script with it (the driver's thread may take the input before the new script).
    EXPECT_TRUE (threaded.XupdateParameterFromNetwork (target, "local t = ... return { ['1_Numeric'] = t['2_Numeric'] * 2 }, 'last'"));
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    while (! (threaded.XisBufferValid (out (0)) && (double) threaded.XgetBufferValue (out (0)) == 42.0)
           && juce::Time::getMillisecondCounter() < deadline)
    {
        threaded.XsetBufferValue (in (1), 21.0);
        threaded.XrequestPass();
        juce::Thread::sleep (20);
    }

    EXPECT_EQ ((double) threaded.XgetBufferValue (out (0)), 42.0);
    threaded.XcloseEvaluation();

    std::lock_guard<std::mutex> lock (mutex);
    EXPECT_GT (reports, 0);
}
