#include "thirdparty/XLuaSandbox.h"

#include "services/ServicesTestSupport.h"
#include "support/TestChild.h"

#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <memory>

namespace
{
    /** What a chunk gave: the status, the error text or the results as text. */
    struct Outcome
    {
        int status = LUA_OK;
        juce::String text;
        double milliseconds = 0;
    };

    /** Loads and runs the chunk in the sandbox; results joined by blanks (non-text values by
        their type name). */
    Outcome runChunk (XLuaSandbox& sandbox, const juce::String& chunk)
    {
        auto* L = sandbox.XgetState();
        const auto source = chunk.toStdString();
        const auto start = juce::Time::getMillisecondCounterHiRes();
        Outcome outcome;
        outcome.status = sandbox.XloadText (source.data(), source.size(), "=chunk");

        if (outcome.status == LUA_OK)
            outcome.status = sandbox.XprotectedCall (0, LUA_MULTRET);

        outcome.milliseconds = juce::Time::getMillisecondCounterHiRes() - start;

        if (outcome.status != LUA_OK)
        {
            outcome.text = sandbox.XgetErrorText (outcome.status);
        }
        else
        {
            juce::StringArray results;

            for (int i = 1; i <= lua_gettop (L); ++i)
            {
                juce::String text;
                results.add (XLuaSandbox::XgetValueText (L, i, text) ? text : juce::String (luaL_typename (L, i)));
            }

            outcome.text = results.joinIntoString (" ");
        }

        lua_settop (L, 0);
        return outcome;
    }

    /** The same chunk in a plain Lua state with every standard library, for comparison. */
    juce::String runInPlainLua (const juce::String& chunk)
    {
        std::unique_ptr<lua_State, decltype (&lua_close)> L (luaL_newstate(), &lua_close);
        luaL_openlibs (L.get());
        const auto source = chunk.toStdString();

        if (luaL_loadbufferx (L.get(), source.data(), source.size(), "=chunk", "t") != LUA_OK || lua_pcall (L.get(), 0, 1, 0) != LUA_OK)
            return "failed: " + juce::String (lua_tostring (L.get(), -1));

        return lua_tostring (L.get(), -1);
    }

    /** A host function that waits, its time kept off the script's clock. */
    int hostWait (lua_State* L)
    {
        const auto ms = (int) luaL_checkinteger (L, 1);
        XLuaSandbox::XHostTime hostTime (L);
        juce::Thread::sleep (ms);
        return 0;
    }

    XLuaSandbox::XOptions quick()
    {
        XLuaSandbox::XOptions options;
        options.timeLimitMs = 200;
        return options;
    }

    struct HostileCase
    {
        const char* chunk;
        /** The error text holds one of these, separated by "|". */
        const char* reason;
        /** Rows whose limit is not time run in a state with a time limit they do not reach. */
        bool patient = false;
    };

    /** Scripts that tried to hang, crash or fill the program. Each must end quickly with the
        reason in its error text, and the next run of the same state must work. */
    const HostileCase C_hostileCases[] = {
        // A caught time limit ends the run all the same.
        { "while true do pcall(function() while true do end end) end", "ran longer than the limit of 200 ms" },
        { "while true do xpcall(function() while true do end end, function(e) return e end) end", "limit of 200 ms" },
        { "while true do coroutine.resume(coroutine.create(function() while true do end end)) end", "limit of 200 ms" },
        { "while true do pcall(coroutine.wrap(function() while true do end end)) end", "limit of 200 ms" },
        { "while true do load(function() while true do end end) end", "limit of 200 ms" },
        { "local function f() while true do pcall(f) end end f()", "limit of 200 ms" },
        { "xpcall(error, function() while true do end end)", "limit of 200 ms" },
        { "local co = coroutine.wrap(function() while true do pcall(coroutine.yield) end end) while true do co() end", "limit of 200 ms" },
        { "print(setmetatable({}, { __tostring = function() while true do end end }))", "limit of 200 ms" },
        // Pattern work in C.
        { "return string.find(('a'):rep(60), ('.-'):rep(12) .. 'b')", "limit of 200 ms (in string.find)" },
        { "return (('a'):rep(60)):match(('.-'):rep(12) .. 'b')", "(in string.match)" },
        { "for x in (('a'):rep(60)):gmatch(('.-'):rep(12) .. 'b') do end", "(in string.gmatch)" },
        { "return string.gsub(('a'):rep(60), ('.-'):rep(12) .. 'b', '')", "(in string.gsub)" },
        { "return string.find(('('):rep(200000), '%b()')", "(in string.find)" },
        // (Making the texts counts against the limit as well, so they stay near 1 MiB.)
        { "return string.find(('a'):rep(2^20), ('a'):rep(2^19) .. 'b', 1, true)", "(in string.find)" },
        // Table loops in C over lengths from __len or given bounds.
        { "table.move({}, 1, 1e15, 2)", "(in table.move)" },
        { "table.sort(setmetatable({}, { __len = function() return 2^31 - 2 end, __index = rawlen, __newindex = rawequal }))", "(in table.sort)" },
        // A library function the loop calls, timed on its own, finds the limit first: it is the loop's.
        { "local s, t = ('a'):rep(2^20), {} for i = 1, 10000 do t[i] = s end table.sort(t, string.upper)", "(in table.sort)" },
        { "table.insert(setmetatable({}, { __len = function() return 2^50 end }), 1, 1)", "(in table.insert)" },
        { "table.remove(setmetatable({}, { __len = function() return 2^50 end }), 1)", "(in table.remove)" },
        // Finalisers run without the hook, also when the state closes.
        { "setmetatable({}, { __gc = function() while true do end end }) collectgarbage()", "a metatable with __gc is not allowed" },
        // Attacks that were already held.
        { "while true do end", "ran longer than the limit of 200 ms" },
        // Lua's stack or the state's memory, whichever is reached first.
        { "local function f() return 1 + f() end return f()", "stack overflow|not enough memory", true },
        { "return #string.rep('x', 2^30)", "not enough memory" },
        { "local t = {} for i = 1, 2^30 do t[i] = i end", "not enough memory: the script's state is limited to 64 MiB", true },
        { "X = {} pcall(function() local i = 0 while true do i = i + 1 X[i] = i end end) error(1.5)", "1.5", true },
        { "os.execute('touch /tmp/never')", "global 'os'" },
        { "io.open('/etc/passwd')", "global 'io'" },
        { "require('os')", "global 'require'" },
        { "debug.sethook()", "global 'debug'" },
        { "dofile('/etc/passwd')", "global 'dofile'" },
        { "loadfile('/etc/passwd')", "global 'loadfile'" },
        { "\x1bLua\x53", "attempt to load a binary chunk" },
        { "assert(load(string.dump(function() return 1 end)))", "attempt to load a binary chunk" },
    };

    void runHostileCases()
    {
        const auto sharedBefore = XLuaSandbox::XgetSharedMemoryInUse();

        {
            XLuaSandbox::XOptions patientOptions;
            patientOptions.timeLimitMs = 60000;
            XLuaSandbox quickSandbox ("hostile", quick()), patientSandbox ("patient", patientOptions);

            for (const auto& c : C_hostileCases)
            {
                TestChild::say (c.chunk);
                TestChild::limitTime (90);
                auto& sandbox = c.patient ? patientSandbox : quickSandbox;
                const auto outcome = runChunk (sandbox, c.chunk);
                EXPECT_NE (outcome.status, LUA_OK) << c.chunk;
                const auto reasons = juce::StringArray::fromTokens (c.reason, "|", {});
                EXPECT_TRUE (std::any_of (reasons.begin(), reasons.end(), [&] (auto& r) { return outcome.text.contains (r); }))
                    << c.chunk << " -> " << outcome.text;
                EXPECT_LT (outcome.milliseconds, c.patient ? 60000.0 : 10000.0) << c.chunk;

                const auto next = runChunk (sandbox, "return 'fine'");
                EXPECT_EQ (next.text, "fine") << "after " << c.chunk;
            }

            // Nothing repeated is nothing, at once.
            EXPECT_EQ (runChunk (quickSandbox, "return #string.rep('', 2^50), #string.rep('', 2^50, '')").text, "0 0");
        }

        EXPECT_FALSE (juce::File ("/tmp/never").exists());
        EXPECT_EQ (XLuaSandbox::XgetSharedMemoryInUse(), sharedBefore);
    }

    /** All states together hold at most the budget; a state that cannot be made says so and
        ends nothing. */
    void runSharedBudget()
    {
        const auto sharedBefore = XLuaSandbox::XgetSharedMemoryInUse();
        XSystemSetting::C_Singleton.luaMemoryBudgetMB = 40;
        const juce::String holdSixteen = "X = string.rep('x', 16 * 1024 * 1024) collectgarbage() return #X";

        // Only memory is measured here: making 16 MiB must not meet the time limit on a slow
        // (instrumented) build.
        XLuaSandbox::XOptions patient;
        patient.timeLimitMs = 60000;

        {
            XLuaSandbox first ("first", patient), second ("second", patient);
            EXPECT_EQ (runChunk (first, holdSixteen).text, "16777216");
            EXPECT_FALSE (first.XhitMemoryLimit());

            // Alone it would fit; beside the first it does not.
            const auto refused = runChunk (second, holdSixteen);
            EXPECT_EQ (refused.status, LUA_ERRMEM);
            EXPECT_EQ (refused.text, "not enough memory: all scripts together are limited to 40 MiB");
            EXPECT_TRUE (second.XhitMemoryLimit());
            EXPECT_LE (XLuaSandbox::XgetSharedMemoryInUse(), (size_t) 40 << 20);

            // With the budget spent to its last bytes, a new state is refused, not the program.
            EXPECT_EQ (runChunk (first, "Y = {} pcall(function() while true do Y = { Y } end end) return 'full'").text, "full");
            XLuaSandbox third ("third");
            EXPECT_EQ (third.XgetState(), nullptr);
            EXPECT_EQ (third.XgetErrorText (LUA_ERRMEM), "not enough memory: all scripts together are limited to 40 MiB");
        }

        EXPECT_EQ (XLuaSandbox::XgetSharedMemoryInUse(), sharedBefore);
        XLuaSandbox after ("after", patient);
        EXPECT_EQ (runChunk (after, holdSixteen).text, "16777216");
        XSystemSetting::C_Singleton.luaMemoryBudgetMB = XSystemSetting::C_defaultLuaMemoryBudgetMB;
    }
}

namespace
{
    double threadMs()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
    }

    /** Loops whose every turn is a few Lua instructions around one call that works long in C:
        the instruction hook alone came round only after thousands of such calls. */
    void runLongLibraryCalls()
    {
        XLuaSandbox::XOptions options;
        options.timeLimitMs = 200;
        options.timeFunctions = true;

        // Values of about a MiB: making them counts against the limit as well, and in an
        // instrumented build larger ones would take most of it.
        const juce::String prelude = "local s = ('a'):rep(2^20) local u = ('\\u{4e2d}'):rep(2^18) "
                                     "local t = {} for i = 1, 2^15 do t[i] = 'x' end local n = {} for i = 1, 2^14 do n[i] = 65 end ";
        const char* const loops[] = {
            "utf8.len(u)", "utf8.codepoint(u, 1, 2^16)", "utf8.offset(u, 2^18)", "utf8.char(table.unpack(n))",
            "table.concat(t)", "table.unpack(t)", "select('#', table.unpack(t))", "table.pack(table.unpack(t))",
            "s:upper()", "s:lower()", "s:reverse()", "s:sub(2)", "s:rep(2)", "('x'):rep(2^20)", "s:byte(1, 2^14)",
            "string.char(table.unpack(n))", "string.format('%s', s)", "string.format('%q', s)", "string.pack('z', s)",
            "string.unpack('z', s .. '\\0')", "s:find('b', 1, true)", "s:gsub('b', '')", "s:len() tonumber(s)",
            "load('--' .. s)", "print(s)", "os.date(('%Y'):rep(2^16))", "collectgarbage()",
        };

        for (const auto* loop : loops)
        {
            TestChild::say (loop);
            TestChild::limitTime (60);
            double used = 0;

            // On a loaded machine a run is now and then charged a few hundred milliseconds
            // that no check could see (seen at a call that frees memory, about once in five
            // hundred rows): the better of two runs decides. A loop the clock does not stop
            // is over the bound in both.
            for (int run = 0; run < 2 && (run == 0 || used >= 400.0); ++run)
            {
                XLuaSandbox sandbox ("calls", options);
                const auto start = threadMs();
                const auto outcome = runChunk (sandbox, prelude + "while true do local r = " + loop + " end");
                used = threadMs() - start;
                EXPECT_TRUE (outcome.text.contains ("ran longer than the limit of 200 ms")) << loop << " -> " << outcome.text;
                EXPECT_EQ (runChunk (sandbox, "return 'fine'").text, "fine") << "after " << loop;
            }

            EXPECT_LT (used, 400.0) << loop;
        }
    }
}

/** The sandbox of scripts from projects and drivers, on real Lua 5.3. */
class XLuaSandboxTest : public ServicesFixture
{
};

TEST_F (XLuaSandboxTest, HostileScriptsEndWithTheirReasonAndTheStateGoesOn)
{
    SKIP_HOSTILE_SCRIPTS_UNDER_THREAD_SANITIZER();
    EXPECT_IN_CHILD_PROCESS (240, runHostileCases());
}

TEST_F (XLuaSandboxTest, LoopsOfLongLibraryCallsStopWithinTwiceTheLimit)
{
    SKIP_HOSTILE_SCRIPTS_UNDER_THREAD_SANITIZER();
    EXPECT_IN_CHILD_PROCESS (240, runLongLibraryCalls());
}

TEST_F (XLuaSandboxTest, AllStatesTogetherKeepToTheSharedBudget)
{
    EXPECT_IN_CHILD_PROCESS (60, runSharedBudget());
}

TEST_F (XLuaSandboxTest, TheBudgetIsASettingThatIsSavedWhenChanged)
{
    settings().luaMemoryBudgetMB = 512;
    XSystemSetting::XsaveSystemXML();
    const auto saved = XSystemSetting::XgetSettingsFile().loadFileAsString();
    EXPECT_TRUE (saved.contains ("LUA_MEMORY_BUDGET_MB=\"512\"")) << saved;

    XSystemSetting::XsingletonInitialization();
    EXPECT_EQ (XLuaSandbox::XgetSharedMemoryBudget(), (size_t) 256 << 20);

    const auto element = juce::parseXML (saved);
    ASSERT_NE (element, nullptr);
    XSystemSetting::XloadSystemSettingXMLAttribute (element->getChildByName ("SYSTEM_SETTINGS"));
    EXPECT_EQ (XLuaSandbox::XgetSharedMemoryBudget(), (size_t) 512 << 20);

    // The default is not written; a value that is not a size falls back to it.
    settings().luaMemoryBudgetMB = XSystemSetting::C_defaultLuaMemoryBudgetMB;
    XSystemSetting::XsaveSystemXML();
    EXPECT_FALSE (XSystemSetting::XgetSettingsFile().loadFileAsString().contains ("LUA_MEMORY_BUDGET_MB"));

    juce::XmlElement broken ("SYSTEM_SETTINGS");
    broken.setAttribute ("LUA_MEMORY_BUDGET_MB", "-3");
    XSystemSetting::XloadSystemSettingXMLAttribute (&broken);
    EXPECT_EQ (settings().luaMemoryBudgetMB.load(), XSystemSetting::C_defaultLuaMemoryBudgetMB);
}

TEST_F (XLuaSandboxTest, BoundedFunctionsAnswerAsLuasOwn)
{
    // Every case runs protected in both states; results and error texts are compared.
    const juce::String chunk = R"LUA(
        local cases = {
          { 'find', 'hello world', 'o w' }, { 'find', 'hello world', 'o', 6 }, { 'find', 'hello', 'l', -2 },
          { 'find', 'hello', 'xyz', 10 }, { 'find', 'hello', '', 6 }, { 'find', 'hello', '', 7 },
          { 'find', 'a.b', '.', 1, true }, { 'find', 'a+b', '+' }, { 'find', 'a\0b\0c', '\0c' },
          { 'find', '  key = value  ', '^%s*(%w+)%s*=%s*(%w+)%s*$' }, { 'find', 'abc', '()b()' },
          { 'match', 'THE (quick) fox', '%((%a+)%)' }, { 'match', 'f(a(b)c)d', '%b()' }, { 'match', 'THE (quick) fox', '%f[%a]%a+$' },
          { 'match', 'hello', '(h)(e)(l)(l)(o)' }, { 'match', 'aaab', 'a-b' }, { 'match', 'aaab', 'a*' }, { 'match', 'b', 'a?b' },
          { 'match', 'abcabc', '(abc)%1' }, { 'match', '[x]', '[%[]' }, { 'match', 'x-y', '[a-z]%-[^%s]' }, { 'match', 'x]', '[]x]+' },
          { 'match', 'hello', '^(h?)' }, { 'match', 'date: 2024-05-06', '(%d+)-(%d+)-(%d+)' }, { 'match', 'abc', '.-$' },
          { 'match', 'abc', 'b', -1 }, { 'match', 'ABC def', '%u+' }, { 'match', 'x', '%z' }, { 'match', 'tab\there', '%c' },
          { 'gmatch', 'one two  three', '%a+' }, { 'gmatch', 'k1=v1, k2=v2', '(%w+)=(%w+)' }, { 'gmatch', 'abc', '' },
          { 'gmatch', 'abc', '()' }, { 'gmatch', '^a^a', '^a' }, { 'gmatch', 'a,b,,c', '([^,]*)' },
          { 'gsub', 'hello world', 'o', '0' }, { 'gsub', 'hello world', '(%w+)', '<%1>' }, { 'gsub', 'hello', '', '-' },
          { 'gsub', 'abc', '%w', '%0%0' }, { 'gsub', 'abc', '%w', '%%' }, { 'gsub', 'hello world', '%w+', { hello = 'HI', world = false } },
          { 'gsub', 'hello world', '%w+', string.upper }, { 'gsub', 'abc', 'b', 5 }, { 'gsub', 'aaa', 'a', 'b', 2 },
          { 'gsub', 'abc', '^a', 'x' }, { 'gsub', 'x = 1, y = 2', '(%w+) = (%w+)', '%2 = %1' }, { 'gsub', 'abc', '%w*', '-' },
          { 'gsub', 'a b', '()', '%1' }, { 'gsub', 'abc', 'b', function() return nil end },
          -- errors, with Lua's own texts
          { 'find', 'x', '%' }, { 'find', 'x', '[a' }, { 'find', 'x', '(x' }, { 'find', 'x', 'x)' }, { 'find', 'x', '%1' },
          { 'match', 'x', '(x)%2' }, { 'match', 'x', '%b' }, { 'match', 'x', '%fx' }, { 'gsub', 'abc', 'b', '%2' },
          { 'gsub', 'abc', 'b', '%x' }, { 'gsub', 'abc', 'b', function() return {} end }, { 'gsub', 'abc', 'b', true },
          { 'match', string.rep('a', 300), string.rep('a?', 300) .. string.rep('a', 300) },
          { 'match', 'x', string.rep('()', 33) }, { 'find', {}, 'x' }, { 'find', 'x', nil }, { 'find', 'x', 'x', 'y' },
          { 'rep', 'ab', 3, ',' }, { 'rep', 'abc', 1000, '--' }, { 'rep', 'ab', 1, ',' }, { 'rep', '', 5, '-' }, { 'rep', 'ab', 0 }, { 'rep', 'ab', -1 }, { 'rep', '', 5 }, { 'rep', 'x', 2^62 }, { 'rep', {}, 1 },
        }
        local function show(...)
          local t = table.pack(...)
          for i = 1, t.n do t[i] = type(t[i]) .. ':' .. tostring(t[i]) end
          return table.concat(t, ',', 1, t.n)
        end
        local out = {}
        for i, c in ipairs(cases) do
          local f = string[c[1]]
          local ok, result = pcall(function()
            if c[1] == 'gmatch' then
              local seen, next = {}, f(c[2], c[3])
              for _ = 1, 20 do
                local t = table.pack(next())
                if t[1] == nil then break end
                seen[#seen + 1] = show(table.unpack(t, 1, t.n))
              end
              return table.concat(seen, ';')
            end
            return show(f(table.unpack(c, 2, 6)))
          end)
          out[#out + 1] = i .. ' ' .. tostring(ok) .. ' ' .. tostring(result)
        end

        -- table functions, with their results and the tables they leave
        local function list(t, n) local s = {} for i = 1, n or #t do s[i] = tostring(t[i]) end return table.concat(s, ' ') end
        local tableCases = {
          function() local t = { 1, 2, 3 } table.insert(t, 4) table.insert(t, 1, 0) return list(t) end,
          function() local t = { 1, 2, 3 } table.insert(t, 5, 9) end,
          function() local t = { 1, 2, 3 } table.insert(t, 1, 2, 3) end,
          function() local t = { 1, 2, 3 } return table.remove(t), table.remove(t, 1), list(t) end,
          function() local t = {} return table.remove(t), table.remove(t, 0), #t end,
          function() local t = { 1, 2, 3 } return table.remove(t, 7) end,
          function() return list(table.move({ 1, 2, 3, 4, 5 }, 2, 4, 1)) end,
          function() return list(table.move({ 1, 2, 3, 4, 5 }, 1, 3, 3)) end,
          function() return list(table.move({ 1, 2, 3 }, 1, 3, 2, {})) end,
          function() return table.move({}, -1, math.maxinteger, 1) end,
          function() return table.move({}, 1, 2, math.maxinteger) end,
          function() local t = { 5, 2, 8, 1, 9, 3, 7, 3, 6, 4, 0, 2 } table.sort(t) return list(t) end,
          function() local t = { 'pear', 'apple', 'fig', 'kiwi' } table.sort(t, function(a, b) return #a < #b end) return list(t) end,
          function() local t = { 3, 1, 2, 5, 4, 9, 8, 7 } table.sort(t, function(a, b) return true end) return list(t) end,
          function() local t = { 3, 'a', 1 } table.sort(t) end,
          function() local t = { 3, 1 } table.sort(t, 5) end,
          function() local log = {} local p = setmetatable({}, { __len = function() return 3 end, __index = function(_, k) return 10 - k end,
                       __newindex = function(_, k, v) log[#log + 1] = k .. '=' .. v end }) table.sort(p) table.insert(p, 1, 'x') return table.concat(log, ' ') end,
          function() table.insert(nil, 1) end,
          function() table.sort(setmetatable({}, { __index = {} })) end,
        }
        -- the base functions the sandbox wraps, with their own argument errors
        local protected = setmetatable({}, { __metatable = 'locked' })
        local baseCases = {
          function() return pcall() end,
          function() return xpcall(print) end,
          function() return xpcall(error, 5) end,
          function() return xpcall(error, function(e) return 'handled ' .. tostring(e) end, 'x') end,
          function() return coroutine.resume(5) end,
          function() return coroutine.resume(coroutine.create(function(a) return a + 1 end), 41) end,
          function() return setmetatable(5, {}) end,
          function() return setmetatable({}, 5) end,
          function() return setmetatable(protected, {}) end,
          function() return getmetatable(setmetatable({}, { __index = {} })) ~= nil end,
          function() return load() end,
          function() return load(5) end,
          function() local n = 0 return load(function() n = n + 1 if n == 1 then return 5 end end) end,
          function() return load(function() return {} end) end,
          function() return load('return 1 +', 'named') end,
          function() return load('return x', 'env', 't', { x = 7 })() end,
          function() local parts = { 'return ', '6 * 7' } local i = 0 return load(function() i = i + 1 return parts[i] end)() end,
          function() return load('return 1', 'mode', 5) end,
        }
        for i, f in ipairs(baseCases) do
          local ok, a, b, c = pcall(f)
          out[#out + 1] = 'b' .. i .. ' ' .. tostring(ok) .. ' ' .. tostring(a) .. ' ' .. tostring(b) .. ' ' .. tostring(c)
        end
        for i, f in ipairs(tableCases) do
          local ok, a, b, c = pcall(f)
          out[#out + 1] = 't' .. i .. ' ' .. tostring(ok) .. ' ' .. tostring(a) .. ' ' .. tostring(b) .. ' ' .. tostring(c)
        end
        return table.concat(out, '\n')
    )LUA";

    XLuaSandbox sandbox ("compare");
    const auto ours = runChunk (sandbox, chunk);
    ASSERT_EQ (ours.status, LUA_OK) << ours.text;
    const auto expected = runInPlainLua (chunk);
    ASSERT_FALSE (expected.startsWith ("failed")) << expected;

    const auto ourLines = juce::StringArray::fromLines (ours.text);
    const auto expectedLines = juce::StringArray::fromLines (expected);
    ASSERT_EQ (ourLines.size(), expectedLines.size());

    for (int i = 0; i < ourLines.size(); ++i)
        EXPECT_EQ (ourLines[i], expectedLines[i]);
}

TEST_F (XLuaSandboxTest, OptionsGiveTheTimeFunctionsAndKeepHostTimeOffTheClock)
{
    XLuaSandbox plain ("plain");
    EXPECT_EQ (runChunk (plain, "return type(os)").text, "nil");

    XLuaSandbox::XOptions options;
    options.timeFunctions = true;
    options.timeLimitMs = 300;
    XLuaSandbox timed ("timed", options);
    EXPECT_EQ (runChunk (timed, "return type(os.time()), type(os.clock()), os.date('!%Y-%m-%d', 86400), os.difftime(5, 2)").text,
               "number number 1970-01-02 3.0");
    EXPECT_EQ (runChunk (timed, "return os.execute, os.getenv, os.remove, os.exit, io, require").text, "nil nil nil nil nil nil");
    EXPECT_EQ (runChunk (timed, "return os.date('%Ez')").status, LUA_ERRRUN);   // the library's own check of formats

    // Four waits of 150 ms in host functions do not count; Lua's own work does.
    lua_register (timed.XgetState(), "hostWait", &hostWait);
    const auto waited = runChunk (timed, "for i = 1, 4 do hostWait(150) end return 'waited'");
    EXPECT_EQ (waited.text, "waited");
    EXPECT_GE (waited.milliseconds, 600.0);

    // Nor does a wait in a host function that a library function calls before the clock ran
    // (here tostring, through __tostring).
    const auto throughLibrary = runChunk (timed, "return tostring(setmetatable({}, { __tostring = function() hostWait(400) return 'waited' end }))");
    EXPECT_EQ (throughLibrary.text, "waited");
    EXPECT_GE (throughLibrary.milliseconds, 400.0);
    EXPECT_TRUE (runChunk (timed, "hostWait(10) local t = os.clock() while os.clock() - t < 1 do end").text
                     .contains ("ran longer than the limit of 300 ms"));
    EXPECT_TRUE (timed.XhitTimeLimit());
    EXPECT_EQ (runChunk (timed, "return 'next'").text, "next");
    EXPECT_FALSE (timed.XhitTimeLimit());
}

TEST_F (XLuaSandboxTest, ProtectedCallsYieldThroughTheirWrappersAndErrorValuesReadAsLuaWritesThem)
{
    XLuaSandbox sandbox ("values");

    // pcall inside a coroutine may still yield, xpcall's handler still runs.
    EXPECT_EQ (runChunk (sandbox, "local co = coroutine.wrap(function() local ok, v = pcall(coroutine.yield, 1) return ok, v end) "
                                  "local a = co() local b, c = co(5) return a, b, c").text,
               "1 boolean 5");
    EXPECT_EQ (runChunk (sandbox, "return xpcall(error, function(e) return 'handled ' .. e end, 'x')").text, "boolean handled x");
    EXPECT_EQ (runChunk (sandbox, "return select('#', pcall(function() return 1, 2, 3 end))").text, "4");
    EXPECT_EQ (runChunk (sandbox, "local t = setmetatable({}, { __index = function() return 7 end }) return t.x").text, "7");

    // Numbers are read as Lua's tostring writes them, without converting them in the state.
    for (const char* value : { "3", "-0", "2^53", "2.0", "-1.5", "1e300", "1/0", "-1/0", "0.1", "math.mininteger", "123456789012345678" })
    {
        const auto viaLua = runChunk (sandbox, juce::String ("return tostring(") + value + ")").text;
        const auto ours = runChunk (sandbox, juce::String ("return ") + value).text;
        EXPECT_EQ (ours, viaLua) << value;
    }

    EXPECT_EQ (runChunk (sandbox, "error({})").text, "");
    EXPECT_EQ (runChunk (sandbox, "error('caf\\195\\169 \\255', 0)").text, juce::String::fromUTF8 ("caf\xc3\xa9 \xef\xbf\xbd"));
}

TEST_F (XLuaSandboxTest, PrintedTextCannotForgeALogLine)
{
    enableLog();
    XLogger::C_CurrentLogLevel = XLOG_DEBUG;
    XLuaSandbox sandbox ("forger");
    runChunk (sandbox, "print('a\\n2024-01-01 00:00:00.000 *ERROR  * forged\\r', 1, nil, '\\27[31m', '\\226\\128\\168') print(('x'):rep(10000))");

    const auto lines = juce::StringArray::fromLines (logText().trimEnd());
    ASSERT_EQ (lines.size(), 2) << logText();
    EXPECT_TRUE (lines[0].endsWith (" *DEBUG  * forger: a\\n2024-01-01 00:00:00.000 *ERROR  * forged\\r\t1\tnil\t\\x1b[31m\t\\u2028"))
        << lines[0];
    EXPECT_TRUE (lines[1].endsWith (juce::String::repeatedString ("x", 4096) + " [5904 more bytes]")) << lines[1].getLastCharacters (40);
}
