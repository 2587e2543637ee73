/*
 * Runs Lua driver scripts through XLuaDeviceDriverManager and judges them mainly by the text they
 * leave on their processor's console. A test starts a script at an address, often C_initialise
 * with more Lua appended, then sends further Lua into the same processor with
 * XcallUIUpdatedCallback and compares console text, return values or elapsed time. Where the whole
 * console is compared it is cleared first, because the start has already written to it.
 * C_debugMode and C_luaSingleThreadLock are shared by all drivers, so what one step sets or holds
 * is felt by the next. RecordingDriverListener plays the receiving side and must outlive the
 * drivers that use its proxies.
 */
#include "thirdparty/LuaDriverTestSupport.h"

#include "net/proxies/XDSPGenericProxy.h"
#include "services/XLogger.h"
#include "support/TestLocales.h"

#include <atomic>

namespace
{
    // ON_INIT is looked up when the driver starts, not when the text is loaded, so a test can
    // append its own ON_INIT behind this text and have it run right after the init line. PID
    // begins at -1 and takes the processor's ID, which the appended Lua then passes to the host
    // functions.
    const juce::String C_initialise = "PID = -1\n"
                                      "function LuaDriverInitialization (id, ip, params) PID = id XZidadidLog (id, 'init ' .. tostring (id) .. ' ' .. ip .. '\\n')\n"
                                      "  if ON_INIT then ON_INIT () end end\n";

    /** Keeps the values drivers push and answers their questions, handing out one proxy per
        object name with one use counted per answer (as the DSP proxy manager does). */
    struct RecordingDriverListener : XLuaDeviceDriverListener
    {
        ~RecordingDriverListener() override
        {
            // The map owns its proxies through raw pointers and deletes them whatever their use
            // count. A driver still holding one would be left with a dangling pointer, so the live
            // processor count has to reach 0 before the listener goes out of scope.
            for (auto& [name, proxy] : proxies)
                delete proxy;
        }

        void XLuaDeviceDriverDataUpdated (XDSPGenericParameterID* parameter, juce::var& value, bool create, XDSPProxy*& proxy) override
        {
            juce::String name;
            parameter->XreadKeyAttr (0, name);
            // Drivers run on their own threads while the test reads use counts from its thread, so
            // the three containers are changed under the lock that useCount takes too.
            const juce::ScopedLock lock (listLock);
            // Gives one line per push, such as "Volume=12 protocol 4500001 device
            // f0000000a010203". The hex text has no leading zero.
            updates.add (name + "=" + value.toString() + " protocol " + juce::String (parameter->PROTOCOL) + " device "
                         + juce::String::toHexString ((juce::int64) parameter->XgetDevicePhysicalID()));
            // Only the latest value per name is kept here, while updates grows with each push:
            // Volume set to 12 and then 13 leaves two lines but the single value 13.
            values.set (name, value);

            // Without create the caller's proxy pointer stays as it came in and no use is counted.
            if (! create)
                return;

            // The reference is to the map's own slot. A new name gets a null slot first, and the
            // assignment below fills it in place, so later requests for that name find the same
            // proxy.
            auto*& kept = proxies[name];

            if (kept == nullptr)
                kept = new XDSPGenericProxy();

            // Each answer adds a use, so a driver that asked twice for one name and gave nothing
            // back would show up as an extra use in useCount.
            kept->XretainProxy();
            proxy = kept;
        }

        void XLuaDeviceDriverDataGetState (XDSPGenericParameterID* parameter, juce::var& value) override
        {
            juce::String name;
            parameter->XreadKeyAttr (0, name);
            const juce::ScopedLock lock (listLock);

            // An unknown name leaves value as the caller passed it. Assigning values[name]
            // regardless would overwrite the caller's default with a void var.
            if (values.contains (name))
                value = values[name];
        }

        // Counts without taking listLock, which is why the counter is atomic.
        void XLuaDeviceDriverZidadidLogUpdated (const juce::String&) override { ++consoleUpdates; }

        int useCount (const juce::String& name)
        {
            const juce::ScopedLock lock (listLock);
            // Gives -1 for a name that never got a proxy, so that case cannot be mistaken for a
            // proxy whose last use was released, which gives 0.
            return proxies.count (name) > 0 ? proxies[name]->XgetUseCount() : -1;
        }

        juce::CriticalSection listLock;
        juce::StringArray updates;
        juce::NamedValueSet values;
        // An entry stays until the destructor runs, so a use count can still be read after the
        // driver has let go of its proxy.
        std::map<juce::String, XDSPGenericProxy*> proxies;
        std::atomic<int> consoleUpdates { 0 };
    };
}

class XLuaDeviceDriverManagerTest : public LuaDriverFixture {};

// Follows the ID and address bookkeeping through a whole life: two drivers in, four refusals, one
// driver out, one new driver in, then everything cleared. The steps build on each other and cannot
// be reordered.
TEST_F (XLuaDeviceDriverManagerTest, RegistrationNumbersDriversAndRefusesAddressesItCannotUse)
{
    auto* first = start (C_initialise, "192.168.1.20");
    auto* second = start (C_initialise, "192.168.1.21");
    ASSERT_NE (first, nullptr);
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (first->XgetProcessorID(), 1);
    EXPECT_EQ (second->XgetProcessorID(), 2);
    // The ID reaches Lua as a float, so tostring spells processor 1 as "1.0", while
    // XgetProcessorID gives the integer 1.
    EXPECT_TRUE (waitForConsole (first, "init 1.0 192.168.1.20\n"));
    EXPECT_TRUE (waitForConsole (second, "init 2.0 192.168.1.21\n"));

    struct Refusal { const char* address; const char* message; };
    // The first row is a well-formed address refused only because a driver holds it. The others
    // are refused for the address itself: the all-zero one, plain text, and one whose first part,
    // 300, exceeds 255.
    const Refusal refusals[] = {
        { "192.168.1.20", "Device Driver already registered for IP address : 192.168.1.20" },
        { "0.0.0.0", "Invalid IP address for Lua driver : 0.0.0.0" },
        { "not an address", "Invalid IP address for Lua driver : not an address" },
        { "300.1.1.1", "Invalid IP address for Lua driver : 300.1.1.1" },
    };

    for (const auto& refusal : refusals)
    {
        juce::String message;
        EXPECT_FALSE (XLuaDeviceDriverManager::XregisterLuaDeviceDriverProcessing (refusal.address, &driver, nullptr, message)) << refusal.address;
        EXPECT_EQ (message, refusal.message);
    }

    // Still the two drivers from the start: a refused registration must leave no entry behind and
    // must not replace the driver already at that address.
    EXPECT_EQ (manager().XgetProcessorCount(), 2);
    EXPECT_EQ (manager().XgetDeviceDriverProcessor ("192.168.1.20"), first);

    juce::String message;
    EXPECT_TRUE (XLuaDeviceDriverManager::XunregisterLuaDeviceDriverProcessing ("192.168.1.20", message));
    // The same call a second time finds nothing to remove. It has to fail and fill in the message,
    // not quietly report success again.
    EXPECT_FALSE (XLuaDeviceDriverManager::XunregisterLuaDeviceDriverProcessing ("192.168.1.20", message));
    EXPECT_EQ (message, "Cannot find Lua processor for IP address : 192.168.1.20");
    EXPECT_EQ (manager().XgetDeviceDriverProcessor ("192.168.1.20"), nullptr);

    // The freed ID is handed out again first.
    auto* third = start (C_initialise, "192.168.1.22");
    ASSERT_NE (third, nullptr);
    EXPECT_EQ (third->XgetProcessorID(), 1);

    XLuaDeviceDriverManager::XclearAllLuaDeviceDriverProcessing();
    EXPECT_EQ (manager().XgetProcessorCount(), 0);
    // The testing mode is off after a clearing. Code that starts drivers again and wants
    // XZidadidLog output has to switch it back on, as the locale test does in each round.
    EXPECT_FALSE (XLuaDeviceDriverManager::C_debugMode.load());
}

// A script can fail at three stages: loading the text, running the chunk, and calling
// LuaDriverInitialization. Each stage has its own fixed console line, followed by Lua's own
// message where there is one.
TEST_F (XLuaDeviceDriverManagerTest, ScriptFailuresAtStartReachTheConsoleAndLeaveTheDriverRegistered)
{
    struct Case { const char* script; const char* line; const char* detail; };
    // "x = 1" loads and runs without trouble, so it fails only at the last stage, where the
    // missing function is a nil value. The last row raises a table instead of text; its empty
    // detail matches any console, so the check after the loop covers it.
    const Case cases[] = {
        { "function broken (\n", "*** Error *** error detected trying to load Lua Script\n", "[string \"function broken (...\"]" },
        { "error ('at chunk')\n", "*** Error *** error detected when trying initialization script by pcall\n", "at chunk" },
        { "x = 1\n", "*** Error *** error detected when trying to call LuaDriverInitialization\n", "attempt to call a nil value" },
        { "function LuaDriverInitialization () error ({}) end\n", "*** Error *** error detected when trying to call LuaDriverInitialization\n", "" },
    };

    int index = 30;

    for (const auto& c : cases)
    {
        const auto address = "10.0.0." + juce::String (index++);
        auto* processor = start (c.script, address);
        ASSERT_NE (processor, nullptr);
        const auto console = processor->XgetZidadidLog();

        EXPECT_TRUE (console.startsWith ("-------------------- Start of Lua Driver ---------------------\n Lua Processor ID : "));
        EXPECT_TRUE (console.contains (c.line)) << console;
        EXPECT_TRUE (console.contains (c.detail)) << console;
        EXPECT_FALSE (console.contains ("Initialization Complete")) << console;
        // A failed start does not undo the registration, so the address stays taken and its
        // console can still be read.
        EXPECT_EQ (manager().XgetDeviceDriverProcessor (address), processor);
    }

    // An error value that is not text leaves the fixed line alone.
    auto* last = manager().XgetDeviceDriverProcessor ("10.0.0.33");
    EXPECT_TRUE (last->XgetZidadidLog().endsWith ("*** Error *** error detected when trying to call LuaDriverInitialization\n"));
}

TEST_F (XLuaDeviceDriverManagerTest, DeviceParametersReachInitializationByTheirDriverNames)
{
    // Names and values are matched by position: "User" takes the first attribute added below,
    // "Count" the second, and so on. "Password" has no sixth value to go with it and must not
    // appear in the table.
    for (const auto* name : { "User", "Count", "Gain", "Enabled", "Key", "Password" })
    {
        auto* description = new XGenericParameterIDDescription();
        description->NAME = name;
        driver.deviceParameters.add (description);
    }

    XDeviceGenericParameterID parameters;
    parameters.XaddDeviceAttr (juce::String::fromUTF8 ("caf\xc3\xa9"));
    // The cast picks the int32 overload. This value still takes up position two, so Gain keeps 2.5
    // even though Count never reaches the script.
    parameters.XaddDeviceAttr ((juce::int32) 7);
    parameters.XaddDeviceAttr (2.5);
    parameters.XaddDeviceAttr (true);
    // The zero sits in the middle on purpose. The length is passed separately, and a copy that
    // stopped at the zero would make #p.Key 1 instead of 3.
    const unsigned char key[] = { 0x41, 0x00, 0x42 };
    parameters.XaddDeviceAttr (key, 3);

    // pairs visits keys in no fixed order, so they are sorted before joining to give the same text
    // on each run.
    auto* processor = start ("function LuaDriverInitialization (id, ip, p)\n"
                             "  local keys = {} for k in pairs (p) do keys[#keys + 1] = k end table.sort (keys)\n"
                             "  XZidadidLog (id, table.concat (keys, ',') .. '|' .. #p.User .. '|' .. tostring (p.Gain) .. '|'\n"
                             "    .. tostring (p.Enabled) .. '|' .. #p.Key .. '|' .. math.type (id) .. '\\n')\n"
                             "end\n", "127.0.0.1", &parameters);
    ASSERT_NE (processor, nullptr);

    // The int32 is left out; café is five bytes; the byte string keeps its zero; IDs are floats.
    EXPECT_TRUE (processor->XgetZidadidLog().contains ("Enabled,Gain,Key,User|5|2.5|true|3|float\n")) << processor->XgetZidadidLog();
    EXPECT_TRUE (processor->XgetZidadidLog().endsWith ("------ Lua Driver Initialization Complete Successfully -------\n"));
}

TEST_F (XLuaDeviceDriverManagerTest, ConsoleKeepsItsLastCharactersAndTellsListeners)
{
    auto* processor = start ("function LuaDriverInitialization () end\n");
    ASSERT_NE (processor, nullptr);
    RecordingDriverListener listener;
    processor->XaddDataUpdatedListener (&listener);

    struct Case { int before; int added; int after; };
    // The first two rows both come to 3001 characters, once in a single piece and once across the
    // limit, and keep 1501. The third comes to exactly 3000 and is left whole.
    const Case cases[] = { { 0, 3001, 1501 }, { 2999, 2, 1501 }, { 100, 2900, 3000 } };

    for (const auto& c : cases)
    {
        processor->XclearZidadidLog();
        processor->XZidadidLog (juce::String::repeatedString ("a", c.before));
        // The final "z" marks the newest character, so a cut that dropped the end of the console
        // instead of its beginning would be noticed.
        processor->XZidadidLog (juce::String::repeatedString ("b", c.added - 1) + "z");
        const auto console = processor->XgetZidadidLog();
        EXPECT_EQ (console.length(), c.after) << c.before << " + " << c.added;
        EXPECT_TRUE (console.endsWith ("z"));
    }

    // Each of the three rounds makes three console calls, the clearing and two logs, which gives
    // 9. The clearing and the empty text of the first round are therefore expected to notify as
    // well.
    EXPECT_GE (listener.consoleUpdates.load(), 9);
    // The listener is a local object while the processor lives on, so the processor's pointer to
    // it has to be taken back here.
    processor->XremoveDataUpdatedListener (&listener);
}

TEST_F (XLuaDeviceDriverManagerTest, HostFunctionsAnswerWrongArgumentsAndForeignProcessorsWithTheirFailureValue)
{
    // Gives the rows a processor ID that exists but is not the caller's, which is a different case
    // from 99, which belongs to no driver.
    auto* other = start (C_initialise, "127.0.0.2");
    auto* processor = start (C_initialise + callbackRunner());
    ASSERT_NE (other, nullptr);
    ASSERT_NE (processor, nullptr);
    processor->XclearZidadidLog();

    // Each row: a call and the result it must give (as text); none may write to the console.
    struct Row { const char* call; const char* result; };
    // A failed setup gives handle 0, a failed action false, and a refused status an empty text.
    // The HTTP rows differ by cause: a request handle of the wrong type gives 400, an unknown
    // processor 200. select (2, ...) skips the first result to reach that code.
    const Row rows[] = {
        { "XTCPServerSetup ('x', 1000, 0)", "0.0" },
        { "XTCPServerSetup (99, 1000, 0)", "0.0" },
        { "XTCPServerSetup (OTHER, 1000, 0)", "0.0" },
        { "XTCPServerClose (PID, {})", "false" },
        { "XTCPClientSetup (PID, {}, 23, 0)", "0.0" },
        { "XUDPServerSetup (PID, nil)", "0.0" },
        { "XUDPClientSendMessage (PID, '127.0.0.1', 9, 0, {})", "false" },
        { "XUIUpdateRequest (PID, {}, 1)", "false" },
        { "XUIGetStatus (OTHER, 'Volume')", "" },
        { "XStartTimer (PID, 'abc')", "false" },
        { "XStopTimer (12345)", "false" },
        { "XSleep (PID, true)", "false" },
        { "XZidadidLog (PID, {})", "false" },
        { "XURLClientSetup ('1x')", "0.0" },
        { "XHTTPClientSetup (OTHER)", "0.0" },
        { "select (2, XHTTPSendRequest (PID, 'x', 'u', 'GET', '', ''))", "400.0" },
        { "select (2, XHTTPSendRequest (99, 1, 'u', 'GET', '', ''))", "200.0" },
        { "select (2, XURLSendGetRequest (99, 1, 'u'))", "200.0" },
        { "select ('#', XURLJsonGetString (99, 1, 'k'))", "1" },
    };

    for (const auto& row : rows)
    {
        // OTHER is assigned in front of the call because each row is run as a separate piece of
        // Lua.
        const auto code = "OTHER = " + juce::String (other->XgetProcessorID()) + " RESULT = tostring (" + row.call + ")";
        processor->XcallUIUpdatedCallback (code + " XZidadidLog (PID, '[' .. RESULT .. ']')", "");
        const auto console = processor->XgetZidadidLog();
        // The brackets tell an empty result, "[]", from a call that never got as far as logging.
        // Comparing the whole console also catches any warning the host function wrote itself.
        EXPECT_EQ (console, "[" + juce::String (row.result) + "]") << row.call;
        processor->XclearZidadidLog();
    }

    // The rows that passed OTHER must not have written to that driver's console either, so it
    // still ends with its start-up line.
    EXPECT_TRUE (other->XgetZidadidLog().endsWith ("Complete Successfully -------\n")) << other->XgetZidadidLog();
}

// A callback that fails must leave its error on the console and the interpreter usable, so each
// row is followed by a harmless callback in the same processor.
TEST_F (XLuaDeviceDriverManagerTest, HostileScriptsFailOnTheConsoleAndTheNextCallbackWorks)
{
    auto* processor = start (C_initialise + callbackRunner());
    ASSERT_NE (processor, nullptr);

    struct Case { const char* code; const char* console; };
    // The wording shows how much was taken away: os is there without execute, whereas io, debug,
    // require and dofile are missing altogether. The endless loop and the 1 GiB string (1 << 30
    // bytes) run into the time and memory limits instead.
    const Case cases[] = {
        { "os.execute ('true')", "attempt to call a nil value (field 'execute')" },
        { "io.open ('/etc/passwd')", "attempt to index a nil value (global 'io')" },
        { "require ('os')", "attempt to call a nil value (global 'require')" },
        { "debug.getinfo (1)", "attempt to index a nil value (global 'debug')" },
        { "assert (load (string.dump (function () end)))", "attempt to load a binary chunk" },
        { "while true do end", "ran longer than the limit of 1000 ms" },
        { "local s = string.rep ('x', 1 << 30)", "not enough memory" },
        { "dofile ('/etc/passwd')", "attempt to call a nil value (global 'dofile')" },
    };

    for (const auto& c : cases)
    {
        processor->XclearZidadidLog();
        processor->XcallUIUpdatedCallback (c.code, "");
        EXPECT_TRUE (processor->XgetZidadidLog().contains (c.console)) << c.code << ": " << processor->XgetZidadidLog().toStdString();

        // The year also shows that os.date is still available; "still here 20" matches any year
        // from 2000 to 2099.
        processor->XcallUIUpdatedCallback ("XZidadidLog (PID, 'still here ' .. os.date ('%Y') .. '\\n')", "");
        EXPECT_TRUE (processor->XgetZidadidLog().contains ("still here 20")) << c.code << ": " << processor->XgetZidadidLog();
    }

    // Sleeping is host time: 1.5 s of XSleep is not cut by the 1 s limit.
    processor->XclearZidadidLog();
    const auto begin = juce::Time::getMillisecondCounterHiRes();
    processor->XcallUIUpdatedCallback ("XZidadidLog (PID, tostring (XSleep (PID, 1500)))", "");
    EXPECT_EQ (processor->XgetZidadidLog(), "true");
    // Allows 50 ms less than the 1500 asked for, so clock granularity does not fail the test.
    EXPECT_GE (juce::Time::getMillisecondCounterHiRes() - begin, 1450.0);
}

TEST_F (XLuaDeviceDriverManagerTest, TimerIntervalsAreCheckedAndTicksFollowTheCallbackTime)
{
    // The callback stops its own timer on the eleventh tick and only then writes "ticked", so the
    // console shows when the whole series is over.
    auto* processor = start (C_initialise + callbackRunner()
                             + "TICKS = {}\n"
                               "function LuaTimerCallback () TICKS[#TICKS + 1] = os.clock () XSleep (PID, 30)\n"
                               "  if #TICKS == 11 then XStopTimer (PID) XZidadidLog (PID, 'ticked') end end\n");
    ASSERT_NE (processor, nullptr);

    struct Case { const char* call; int interval; const char* console; };
    // Each row starts from the interval the row before it left. 49 and -1 are refused with a
    // warning, yet the call returns true and 50 stays in force; 75.9 is cut to 75, and the text
    // '100' is taken as a number.
    const Case cases[] = {
        { "XStartTimer (PID, 50)", 50, "" },
        { "XStartTimer (PID, 49)", 50, "*** Warning *** XStartTimer inteval cannot be smaller than min interval : 50. Timer ignored!" },
        { "XStartTimer (PID, -1)", 50, "*** Warning *** XStartTimer called with negative interval. Ignored!" },
        { "XStartTimer (PID, 75.9)", 75, "" },
        { "XStartTimer (PID, '100')", 100, "" },
        { "XStopTimer (PID)", 0, "" },
    };

    for (const auto& c : cases)
    {
        processor->XclearZidadidLog();
        processor->XcallUIUpdatedCallback (juce::String ("XZidadidLog (PID, tostring (") + c.call + "))", "");
        EXPECT_EQ (processor->XgetZidadidLog(), juce::String (c.console) + "true") << c.call;
        EXPECT_EQ (processor->XgetTimerInterval(), c.interval) << c.call;
    }

    // 100 ms interval, 30 ms callback: the next tick comes one interval after the last ended.
    processor->XclearZidadidLog();
    const auto begin = juce::Time::getMillisecondCounterHiRes();
    processor->XcallUIUpdatedCallback ("XStartTimer (PID, 100)", "");
    ASSERT_TRUE (waitForConsole (processor, "ticked", 10000));
    // One interval of 100 ms plus a 30 ms callback makes about 130 ms per tick. Counting intervals
    // from the start of the callback would give about 100 and miss the lower bound; the upper
    // bound leaves room for a busy machine.
    const auto perTick = (juce::Time::getMillisecondCounterHiRes() - begin) / 11.0;
    EXPECT_GE (perTick, 125.0);
    EXPECT_LE (perTick, 250.0);
    EXPECT_EQ (processor->XgetTimerInterval(), 0);
}

TEST_F (XLuaDeviceDriverManagerTest, ZidadidLogFollowsTheTestingAndLoggingModes)
{
    auto* processor = start (C_initialise + callbackRunner());
    ASSERT_NE (processor, nullptr);

    struct Case { bool testing; const char* code; const char* console; };
    // In the first row the inner call runs first and logs 42, then the outer one logs its result,
    // giving "42true". The text with a zero byte is cut there, so only "a" arrives.
    const Case cases[] = {
        { true, "XZidadidLog (PID, tostring (XZidadidLog (PID, 42)))", "42true" },
        { true, "XZidadidLog (PID, 4.5)", "4.5" },
        { true, "XZidadidLog (PID, 'a\\0b')", "a" },
        { false, "XZidadidLog (PID, 'hidden')", "" },
    };

    for (const auto& c : cases)
    {
        // The mode is read when the script logs, so it can be switched for a driver that is
        // already running.
        XLuaDeviceDriverManager::C_debugMode = c.testing;
        processor->XclearZidadidLog();
        processor->XcallUIUpdatedCallback (c.code, "");
        EXPECT_EQ (processor->XgetZidadidLog(), c.console) << c.code;
    }
}

TEST_F (XLuaDeviceDriverManagerTest, ScriptsSpellNumbersTheCWayOnTheDriverThreadUnderEachUsersLocale)
{
    // The driver's start runs on its own thread; the process follows the user's locale all along.
    const juce::String script = "function LuaDriverInitialization (id, ip, params)\n"
                                "  XZidadidLog (id, tostring (12.5) .. '|' .. string.format ('%.2f', 12.5) .. '|' .. 12.5 .. '|'\n"
                                "                   .. tostring (tonumber ('12,5')) .. '|' .. tostring (tonumber ('12.5')) .. '|')\n"
                                "  XZidadidLog (id, 4.5)\n"
                                "end\n";

    // Under a locale with a decimal comma, C library formatting would give "12,5" and would read
    // '12,5' as a number. The expected text has a point throughout and nil for the comma form.
    for (const auto* name : TestLocales::C_userLocales)
    {
        const TestLocales::ScopedProcessLocale locale (name);
        ASSERT_TRUE (locale.problem().isEmpty()) << locale.problem();

        XLuaDeviceDriverManager::C_debugMode = true;
        auto* processor = start (script);
        ASSERT_NE (processor, nullptr);
        // The three dashes belong to the completion line. They follow 4.5 directly because
        // XZidadidLog adds no line break of its own.
        EXPECT_TRUE (processor->XgetZidadidLog().contains ("\n12.5|12.50|12.5|nil|12.5|4.5---")) << name << ": " << processor->XgetZidadidLog();

        XLuaDeviceDriverManager::XclearAllLuaDeviceDriverProcessing();
        // The locale belongs to the whole process and is put back at the end of this round, so the
        // driver has to be gone before that happens.
        ASSERT_TRUE (pumpUntil ([] { return XLuaDeviceDriverProcessor::XgetLiveCount() == 0; }, 30000));
    }
}

TEST_F (XLuaDeviceDriverManagerTest, InterfaceValuesReachTheListenersAndEachProxyIsKeptOnce)
{
    RecordingDriverListener listener;
    manager().XaddListener (&listener);
    // This LuaUIUpdatedCallback is defined last and is therefore the one in force. Lua code goes
    // in as the value under the name 'run'; any other name is logged as a plain interface update.
    auto* processor = start (C_initialise + callbackRunner()
                             + "function LuaUIUpdatedCallback (name, value)\n"
                               "  if name == 'run' then assert (load (value)) () else XZidadidLog (PID, 'ui ' .. name .. '=' .. value) end\n"
                               "end\n", "10.1.2.3");
    ASSERT_NE (processor, nullptr);
    processor->XclearZidadidLog();

    processor->XcallUIUpdatedCallback ("run", "XZidadidLog (PID, tostring (XUIUpdateRequest (PID, 'Volume', 12)))");
    processor->XcallUIUpdatedCallback ("run", "XUIUpdateRequest (PID, 'Volume', 13) XUIUpdateRequest (PID, 'Mute', {})");
    processor->XcallUIUpdatedCallback ("run", "XZidadidLog (PID, '|' .. XUIGetStatus (PID, 'Volume') .. '|' .. XUIGetStatus (PID, 'Nothing') .. '|')");
    XLuaDeviceDriverManager::XcallUIUpdatedCallback ("10.1.2.3", "Gain", "-3.5");
    XLuaDeviceDriverManager::XcallUIUpdatedCallback ("10.1.2.4", "Gain", "lost");

    // The pieces in order: "true" from the first request, nothing from the second callback,
    // "|13||" from the two status questions, where the unknown name gives an empty text, and then
    // the Gain update.
    EXPECT_EQ (processor->XgetZidadidLog(), "true|13||ui Gain=-3.5");
    EXPECT_EQ (listener.updates, juce::StringArray ({ "Volume=12 protocol 4500001 device f0000000a010203",
                                                      "Volume=13 protocol 4500001 device f0000000a010203",
                                                      "Mute= protocol 4500001 device f0000000a010203" }));

    // One use per proxy while the driver runs, none after it is gone.
    EXPECT_EQ (listener.useCount ("Volume"), 1);
    EXPECT_EQ (listener.useCount ("Mute"), 1);
    XLuaDeviceDriverManager::XclearAllLuaDeviceDriverProcessing();
    // (The proxies are deleted with the listener: only once the driver's thread is gone.)
    EXPECT_TRUE (pumpUntil ([&] { return XLuaDeviceDriverProcessor::XgetLiveCount() == 0; }, 30000));
    EXPECT_EQ (listener.useCount ("Volume"), 0);
    EXPECT_EQ (listener.useCount ("Mute"), 0);
    manager().XremoveListener (&listener);
}

TEST_F (XLuaDeviceDriverManagerTest, RestartKeepsTheDriverAndStartsTheNewScript)
{
    const auto port = TestPorts::freeDatagramPort();
    // The port number is written into the script, and the new script below asks for the same one.
    // The binding can therefore succeed twice only if the restart closes the first server.
    auto* processor = start (C_initialise + "function ON_INIT () UDP = XUDPServerSetup (PID, " + juce::String (port) + ") end\n");
    ASSERT_NE (processor, nullptr);
    EXPECT_TRUE (processor->XgetZidadidLog().contains ("Complete Successfully"));

    processor->XrestartProcessor (C_initialise + "function ON_INIT () XZidadidLog (PID, 'new script ' .. XUDPServerSetup (PID, " + juce::String (port) + ")) end\n");
    ASSERT_TRUE (processor->XwaitUntilIdle (10000));

    // Same ID and address; the old script's server was closed, so the new one binds the port.
    EXPECT_EQ (processor->XgetProcessorID(), 1);
    // The object itself is kept, so pointers to the processor held elsewhere stay valid across a
    // restart.
    EXPECT_EQ (manager().XgetDeviceDriverProcessor ("127.0.0.1"), processor);
    EXPECT_TRUE (processor->XgetZidadidLog().startsWith ("-------------------- Start of Lua Driver ---------------------\n Lua Processor ID : 1\n"));
    // The 1.0 is the new server's handle; a port still in use would give the failure value 0.0.
    EXPECT_TRUE (processor->XgetZidadidLog().contains ("init 1.0 127.0.0.1\nnew script 1.0")) << processor->XgetZidadidLog();
}

// One driver sleeps while holding the lock that all Lua code shares, and a second has a timer due
// every 50 ms. Neither the message loop nor the clearing may block on that lock.
TEST_F (XLuaDeviceDriverManagerTest, MessageThreadNeverWaitsForASleepingDriver)
{
    const auto port = TestPorts::freeDatagramPort();
    auto* sleeper = start (C_initialise + "function LuaUDPServerMessageReceivedCallback () XZidadidLog (PID, 'sleeping') XSleep (PID, 2000) end\n"
                                           "function ON_INIT () XUDPServerSetup (PID, " + juce::String (port) + ") end\n", "127.0.0.1");
    auto* ticker = start (C_initialise + "function LuaTimerCallback () XZidadidLog (PID, 'tick') end function ON_INIT () XStartTimer (PID, 50) end\n", "127.0.0.2");
    ASSERT_NE (sleeper, nullptr);
    ASSERT_NE (ticker, nullptr);

    juce::DatagramSocket peer;
    peer.write ("127.0.0.1", port, "x", 1);
    // The script logs "sleeping" just before XSleep, so from here on the lock is known to be held
    // and nearly all of the 2 s still lie ahead.
    ASSERT_TRUE (waitForConsole (sleeper, "sleeping"));

    // The Lua lock is held by the sleep: ticks come back at once (and retry), removal too.
    const auto ticksBefore = ticker->XgetZidadidLog().length();
    const auto pumpBegin = juce::Time::getMillisecondCounterHiRes();
    // The condition is never true, so this pumps messages for the full 200 ms, long enough for
    // several 50 ms ticks to fall due.
    pumpUntil ([] { return false; }, 200);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - pumpBegin, 1000.0) << "the message loop waited for the sleeping driver (about 1.8 s)";
    // An unchanged length shows that no tick got into Lua during the sleep.
    EXPECT_EQ (ticker->XgetZidadidLog().length(), ticksBefore);

    // Waiting for the driver would take the rest of its 2 s sleep (about 1.8 s); a loaded
    // machine may take tens of milliseconds for the clearing itself.
    const auto begin = juce::Time::getMillisecondCounterHiRes();
    XLuaDeviceDriverManager::XclearAllLuaDeviceDriverProcessing();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - begin, 1000.0);
    EXPECT_EQ (manager().XgetProcessorCount(), 0);

    // The sleep ends with its driver: the lock is free again well before the 2 s.
    const juce::ScopedTryLock free (XLuaDeviceDriverManager::C_luaSingleThreadLock);
    // About 1.8 s of the sleep were left before the clearing, so finding the lock free within 1 s
    // means that the sleep was cut short. Each attempt lets go of the lock again when the lambda
    // returns.
    EXPECT_TRUE (pumpUntil ([] { const juce::ScopedTryLock lock (XLuaDeviceDriverManager::C_luaSingleThreadLock); return lock.isLocked(); }, 1000));
}
