#include "definitions/XParameterDefinition.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "model/core/XDxfDocWriter.h"
#include "model/logic/XCTLByteCodec.h"
#include "net/proxies/XDSP3rdPartyProxy.h"
#include "services/XCLocale.h"
#include "services/XUtility.h"
#include "support/TestLocales.h"
#include "thirdparty/XLuaSandbox.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <thread>

/** The program's homes of each number rule read and write numbers the "C" way whatever the
    process's locale: here the user's for the whole test, each conversion on a thread that has
    no locale of its own (as one the framework's key-press switch reaches). */
namespace XCLocaleTestDetail
{
    /** What a thread without a locale of its own reads and writes meanwhile. */
    struct Plain
    {
        juce::String written;
        double read = 0.0;
    };

    Plain plainOnThisThread()
    {
        char text[32];
        std::snprintf (text, sizeof (text), "%.2f", 12.5);
        return { text, std::strtod ("12.5", nullptr) };
    }

    template <typename Function>
    auto onThreadWithoutLocale (Function function)
    {
        decltype (function()) result {};
        std::thread thread ([&] { result = function(); });
        thread.join();
        return result;
    }

    juce::String text (const juce::MemoryBlock& block) { return block.toString(); }

    juce::String dxfFloat (float value)
    {
        juce::MemoryOutputStream stream;
        XDxfDocWriter::XwriteFloat (&stream, value);
        return stream.toString();
    }

    juce::String luaNumber (double value)
    {
        std::unique_ptr<lua_State, decltype (&lua_close)> L (luaL_newstate(), &lua_close);
        lua_pushnumber (L.get(), value);
        juce::String result;
        XLuaSandbox::XgetValueText (L.get(), -1, result);
        return result;
    }

    juce::String thirdPartyValueText (int value, int decimals, int length)
    {
        XDSP3rdPartyParameterID parameter;
        bool changed = false;
        parameter.XsetStringFormat (3, changed);
        parameter.XsetWriteRawString ("1 0 0 0 0 0 0 2", changed);
        parameter.XsetValueFormat (1);
        parameter.XsetDecimals (decimals);
        parameter.WRITE_VALUE_START = 2;
        parameter.WRITE_VALUE_LENGTH = length;
        const auto image = XDSP3rdPartyProxy::XbuildWriteMessage (parameter, value);
        return juce::String (static_cast<const char*> (image.getData()) + 1, (size_t) length);
    }

    juce::String displayText (int raw, int precision, const char* format)
    {
        XParameterDefinition definition;
        definition.precision = (juce::uint16) precision;
        definition.displayFormat = format;
        return definition.XconvertRawValueToDisplayString (raw);
    }

    struct Texts
    {
        std::vector<juce::String> written;
        std::vector<double> read;
    };

    /** Every home's conversion, in the order of expectedTexts and expectedReadings. */
    Texts conversions()
    {
        Texts t;
        char printed[32];
        XCLocale::Xprint (printed, sizeof (printed), "%.2f|%g", 12.5, 0.25);
        t.written = {
            printed,
            XCLocale::Xformatted ("%.1f", 12.5),
            text (XCTLByteCodec::XformatNumberText (12.5, 2, 6, false)),
            dxfFloat (12.5f),
            luaNumber (12.5),
            thirdPartyValueText (1250, 2, 6),
            displayText (125, 1, "%.1f"),
            XUtility::XformatDoubleValue (12.5),
        };

        const char* readings[] = { "12.5", "-1e400", "1e-400", "-1e45645678956", "0x1A", "2.5e3x", " -.75" };

        for (const auto* r : readings)
            t.read.push_back (XUtility::XatofText (r));

        t.read.push_back (XCLocale::XreadDouble ("12.5"));
        t.read.push_back (XCTLByteCodec::XparseNumberText ("12.5", 4, 4));
        return t;
    }

    const std::vector<juce::String> expectedTexts { "12.50|0.25", "12.5", " 12.50", "\n12.5", "12.5", "012.50", "12.5", "12.5" };
    const std::vector<double> expectedReadings { 12.5, -std::numeric_limits<double>::infinity(), 0.0, -std::numeric_limits<double>::infinity(),
                                                 0.0, 2500.0, -0.75, 12.5, 12.5 };
}

TEST (XCLocale, TheHomesOfEachNumberRuleSpellNumbersTheCWayUnderEachUsersLocale)
{
    using namespace XCLocaleTestDetail;

    for (const auto* name : TestLocales::C_userLocales)
    {
        const TestLocales::ScopedProcessLocale locale (name);
        ASSERT_TRUE (locale.problem().isEmpty()) << locale.problem();

        // The locale is there for a thread of no locale of its own: the C library's comma.
        const auto plain = onThreadWithoutLocale (plainOnThisThread);
        ASSERT_EQ (plain.written, "12,50") << name;
        ASSERT_EQ (plain.read, 12.0) << name;

        const auto t = onThreadWithoutLocale (conversions);
        EXPECT_EQ (t.written, expectedTexts) << name;
        ASSERT_EQ (t.read.size(), expectedReadings.size());

        for (size_t i = 0; i < t.read.size(); ++i)
            EXPECT_EQ (t.read[i], expectedReadings[i]) << name << " reading " << i;
    }
}

TEST (XCLocale, AThreadStartedByTheProgramHasItsOwnCLocaleFromItsStartAndTheScopeGivesItBack)
{
    using namespace XCLocaleTestDetail;

    for (const auto* name : TestLocales::C_userLocales)
    {
        const TestLocales::ScopedProcessLocale locale (name);
        ASSERT_TRUE (locale.problem().isEmpty()) << locale.problem();

        // Library code of the thread (the C library's own printf and strtod here) is covered.
        Plain started;
        auto thread = XCLocale::XstartThread ([&] { started = plainOnThisThread(); });
        thread.join();
        EXPECT_EQ (started.written, "12.50") << name;
        EXPECT_EQ (started.read, 12.5) << name;

        // A scope inside a conversion hands the thread's locale back as it was.
        const auto after = onThreadWithoutLocale ([]
        {
            { const XCLocaleScope inner; }
            return plainOnThisThread();
        });
        EXPECT_EQ (after.written, "12,50") << name;
    }
}
