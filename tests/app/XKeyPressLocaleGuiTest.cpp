#include "definitions/XGenericProtocolDescription.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/logic/XCTLByteCodec.h"
#include "net/proxies/XDSP3rdPartyProxy.h"
#include "services/XUtility.h"
#include "support/RealKeyboard.h"
#include "support/TestGui.h"
#include "support/TestLocales.h"
#include "thirdparty/LuaDriverTestSupport.h"
#include "thirdparty/XGenericMessage.h"

#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

/** The framework switches the whole process to the user's locale (from the environment) for
    the length of every key press it takes from the window system. Keys typed on the window
    system's own keyboard into a window of the program, while worker threads convert numbers:
    a Lua driver's thread (the Lua library's own number texts) and a thread without a locale of
    its own running the program's homes (a decimal read, a number text, a generic-protocol float
    field, a 3rd-party value text). Not one conversion may follow the switch. */
namespace XKeyPressLocaleDetail
{
    /** Takes every key it is given, counting them. */
    struct KeyTaker : juce::Component
    {
        KeyTaker() { setWantsKeyboardFocus (true); setSize (200, 100); }
        bool keyPressed (const juce::KeyPress&) override { ++keys; return true; }
        int keys = 0;
    };

    /** An environment variable set for the object's life and given back after. */
    struct ScopedVariable
    {
        ScopedVariable (const char* n, const juce::String& value) : name (n)
        {
            if (const auto* old = std::getenv (name))
                before = old;

            ::setenv (name, value.toRawUTF8(), 1);
        }

        ~ScopedVariable()
        {
            if (before.has_value())
                ::setenv (name, before->c_str(), 1);
            else
                ::unsetenv (name);
        }

        const char* name;
        std::optional<std::string> before;
    };

    /** The program's homes, round after round on a thread of no locale of its own. */
    struct HomesWorker
    {
        HomesWorker()
        {
            protocol.XloadXML (juce::parseXML ("<DEFINITION><MSG ID=\"1\" NAME=\"Level\"><FIELD ID=\"0\" IS_VALUE=\"TRUE\" FIELD_D_TYPE=\"34\""
                                               " WIDTH=\"5\" STR_FORMAT=\"%5.2f\"/></MSG></DEFINITION>").get());
            bool changed = false;
            thirdParty.XsetStringFormat (3, changed);
            thirdParty.XsetWriteRawString ("1 0 0 0 0 0 0 2", changed);
            thirdParty.XsetValueFormat (1);
            thirdParty.XsetDecimals (2);
            thirdParty.WRITE_VALUE_START = 2;
            thirdParty.WRITE_VALUE_LENGTH = 6;
            generic.DSP_DECIMAL = 1;
            thread = std::thread ([this] { while (! stop) round(); });
        }

        ~HomesWorker() { finish(); }

        void finish()
        {
            stop = true;

            if (thread.joinable())
                thread.join();
        }

        void round()
        {
            const bool read = XUtility::XatofText ("12.5") == 12.5;
            const bool text = XCTLByteCodec::XformatNumberText (12.5, 2, 6, false).toString() == " 12.50";
            const auto image = XDSP3rdPartyProxy::XbuildWriteMessage (thirdParty, 1250);
            const bool value = juce::String (static_cast<const char*> (image.getData()) + 1, 6) == "012.50";

            XGenericMessage message (protocol.messages[1]);
            juce::var level (125), port;
            int sequence = 0;
            unsigned int length = 0;
            bool field = message.XloadMessageParamID (&generic, nullptr, level, port, sequence);
            const auto* bytes = field ? message.XgenerateMessageBuffer (length) : nullptr;
            field = bytes != nullptr && juce::String (reinterpret_cast<const char*> (bytes), length) == "12.50";

            faults += (read ? 0 : 1) + (text ? 0 : 1) + (value ? 0 : 1) + (field ? 0 : 1);
            ++rounds;
        }

        XGenericProtocolDescription protocol;
        XDSP3rdPartyParameterID thirdParty;
        XDSPGenericParameterID generic;
        std::atomic<bool> stop { false };
        std::atomic<int> rounds { 0 }, faults { 0 };
        std::thread thread;
    };

    /** Run n of the driver converts numbers on its thread for a fifth of a second of the
        process's time and logs "ROUNDS:<n>:<rounds>:<faults>;" (each start clears the console). */
    juce::String luaRun (int n)
    {
        return "function LuaDriverInitialization (id, ip, params)\n"
               "  local rounds, faults, start = 0, 0, os.clock ()\n"
               "  repeat\n"
               "    for i = 1, 100 do\n"
               "      if tostring (12.5) ~= '12.5' or string.format ('%.2f', 12.5) ~= '12.50' or 12.5 .. '' ~= '12.5'\n"
               "         or tonumber ('12,5') ~= nil then faults = faults + 1 end\n"
               "      rounds = rounds + 1\n"
               "    end\n"
               "  until os.clock () - start > 0.2\n"
               "  XZidadidLog (id, 'ROUNDS:" + juce::String (n) + ":' .. rounds .. ':' .. faults .. ';')\n"
               "end\n";
    }

    /** Counts the runs of a driver, starting the next as soon as one has ended. */
    struct LuaRuns
    {
        explicit LuaRuns (XLuaDeviceDriverProcessor& p) : processor (p) { processor.XrestartProcessor (luaRun (next)); }

        /** True when the run under way has ended (and been counted). */
        bool ended()
        {
            const auto console = processor.XgetZidadidLog();
            const auto at = console.indexOf ("ROUNDS:" + juce::String (next) + ":");

            if (at < 0 || ! console.substring (at).containsChar (';'))
                return false;

            const auto fields = juce::StringArray::fromTokens (console.substring (at).upToFirstOccurrenceOf (";", false, false), ":", "");
            rounds += fields[2].getIntValue();
            faults += fields[3].getIntValue();
            ++next;
            return true;
        }

        void startAgainWhenEnded()
        {
            if (ended())
                processor.XrestartProcessor (luaRun (next));
        }

        XLuaDeviceDriverProcessor& processor;
        int next = 1, rounds = 0, faults = 0;
    };
}

class XKeyPressLocaleGui : public LuaDriverFixture {};

TEST_F (XKeyPressLocaleGui, NoWorkerConvertsANumberByTheLocaleTheFrameworkSetsForEachKeyPress)
{
    using namespace XKeyPressLocaleDetail;
    juce::String problem;
    ASSERT_TRUE (TestLocales::make ("de_DE.UTF-8", problem)) << problem;

    // The user's locale, as the framework reads it at each key press.
    const ScopedVariable userLocale ("LC_ALL", "de_DE.UTF-8");
    RealKeyboard keyboard;
    ASSERT_TRUE (keyboard.isAvailable()) << "the window system offers no input-test extension";

    KeyTaker window;
    window.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    window.setVisible (true);
    window.toFront (true);
    ASSERT_TRUE (settleWindowFocus (window));
    window.grabKeyboardFocus();
    ASSERT_TRUE (pumpUntil ([&] { return window.hasKeyboardFocus (false); }));

    auto* driver = start ("function LuaDriverInitialization () end\n");
    ASSERT_NE (driver, nullptr);
    LuaRuns lua (*driver);
    HomesWorker homes;

    constexpr int presses = 600;
    const auto began = juce::Time::getMillisecondCounterHiRes();

    for (int pressed = 0; pressed < presses; ++pressed)
    {
        ASSERT_TRUE (keyboard.press (juce::KeyPress ('x', juce::ModifierKeys(), 'x')));
        ASSERT_TRUE (pumpUntil ([&] { return window.keys == pressed + 1; }, 5000)) << "key " << pressed + 1 << " did not arrive";

        // The driver starts again as soon as its run has ended: its thread converts all along.
        lua.startAgainWhenEnded();
    }

    homes.finish();
    ASSERT_TRUE (pumpUntil ([&] { return lua.ended(); }, 10000)) << driver->XgetZidadidLog();
    const auto seconds = (juce::Time::getMillisecondCounterHiRes() - began) / 1000.0;
    const int runs = lua.next - 1;

    std::cout << presses << " key presses in " << seconds << " s beside " << homes.rounds << " rounds of the homes (" << homes.faults
              << " faults) and " << lua.rounds << " Lua rounds in " << runs << " runs (" << lua.faults << " faults)\n";
    EXPECT_GT (homes.rounds.load(), 0);
    EXPECT_GT (lua.rounds, 0);
    EXPECT_EQ (homes.faults.load(), 0);
    EXPECT_EQ (lua.faults, 0);
}
