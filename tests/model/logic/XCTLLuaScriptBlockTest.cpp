#include "model/logic/LogicFixtures.h"

#include "thirdparty/XLuaDeviceDriverManager.h"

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
