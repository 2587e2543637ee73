#include "thirdparty/XLuaSandbox.h"

#include "services/XCLocale.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "thirdparty/XLuaBoundedLibrary.h"

#include <lua.hpp>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

static_assert (LUA_EXTRASPACE >= sizeof (void*), "the sandbox keeps its address in the state's extra space");

std::atomic<size_t> XLuaSandbox::C_sharedMemoryInUse { 0 };

namespace XLuaSandboxDetail
{
    /** Registry key of the time limit's message. */
    const char C_limitMessageKey = 0;

    /** The longest text print writes on one log line. */
    constexpr size_t C_printLimitBytes = 4096;

    /** Wall time in library functions after which the processor clock is looked at again. */
    constexpr double C_libraryMsPerCheck = 5.0;

    /** The tables whose functions are timed, besides the global table. */
    const char* const C_timedLibraries[] = { LUA_STRLIBNAME, LUA_TABLIBNAME, LUA_MATHLIBNAME, LUA_UTF8LIBNAME, LUA_COLIBNAME, "os" };

    /** A cheap wall clock for the count of library time. It only decides when the processor
        clock is read: a thread's processor time never passes faster than wall time, so a check
        every few wall milliseconds is at least as often as one every few of processor time,
        while on a busy machine the wall time also holds the time others ran, which is never
        the script's. */
    double xelapsedMs()
    {
        timespec now {};
        clock_gettime (CLOCK_MONOTONIC, &now);
        return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
    }

    /** The running thread's processor time: a script's work costs the same on a busy machine,
        where wall time would stop it early, and a script cannot wait without a host function. */
    double xnowMs()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec * 1000.0 + (double) now.tv_nsec / 1.0e6;
    }
}

using namespace XLuaSandboxDetail;

//==============================================================================
XLuaSandbox::XLuaSandbox (const juce::String& name) : XLuaSandbox (name, XOptions()) {}

XLuaSandbox::XLuaSandbox (const juce::String& name, XOptions chosen)
    : options (chosen), logName (name), limitText (XgetTimeLimitText())
{
    memory.limit = options.memoryLimitBytes;
    state = lua_newstate (&XLuaSandbox::xallocate, &memory);

    if (state == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XLuaSandbox::XLuaSandbox: Cannot create Lua state for " + logName + ": not enough memory");
        return;
    }

    *static_cast<XLuaSandbox**> (lua_getextraspace (state)) = this;

    // Opening the libraries allocates, so it runs protected: with the shared budget spent it
    // fails here instead of ending the program.
    lua_pushcfunction (state, &XLuaSandbox::xopenLibraries);

    if (lua_pcall (state, 0, 0, 0) != LUA_OK)
    {
        XLogger::Xlog (XLOG_ERROR, "XLuaSandbox::XLuaSandbox: Cannot create Lua state for " + logName + ": "
                                   + XgetErrorText (LUA_ERRMEM));
        lua_close (state);
        state = nullptr;
        return;
    }

    lua_sethook (state, &XLuaSandbox::xhook, LUA_MASKCOUNT, C_hookInstructionCount);
    lua_settop (state, 0);
    memory.refused = XMemory::none;
}

XLuaSandbox::~XLuaSandbox()
{
    if (state != nullptr)
        lua_close (state);
}

XLuaSandbox* XLuaSandbox::XgetSandbox (lua_State* L) noexcept
{
    return L != nullptr ? *static_cast<XLuaSandbox**> (lua_getextraspace (L)) : nullptr;
}

//==============================================================================
size_t XLuaSandbox::XgetSharedMemoryBudget() noexcept
{
    const int megabytes = XSystemSetting::C_Singleton.luaMemoryBudgetMB.load (std::memory_order_relaxed);
    return (size_t) (megabytes > 0 ? megabytes : XSystemSetting::C_defaultLuaMemoryBudgetMB) << 20;
}

void* XLuaSandbox::xallocate (void* userData, void* block, size_t oldSize, size_t newSize)
{
    auto& accounting = *static_cast<XMemory*> (userData);
    const size_t previous = block != nullptr ? oldSize : 0;

    if (newSize == 0)
    {
        std::free (block);
        accounting.used -= previous;
        C_sharedMemoryInUse -= previous;
        return nullptr;
    }

    if (newSize <= previous)
    {
        // Shrinking never fails: Lua relies on it.
        auto* resized = std::realloc (block, newSize);

        if (resized == nullptr)
            return block;

        accounting.used -= previous - newSize;
        C_sharedMemoryInUse -= previous - newSize;
        return resized;
    }

    const size_t growth = newSize - previous;

    if (accounting.used + growth > accounting.limit)
    {
        accounting.refused = XMemory::own;
        return nullptr;
    }

    // Reserve in the shared budget first, so that two states growing at once cannot both
    // take its last bytes.
    if (C_sharedMemoryInUse.fetch_add (growth) + growth > XgetSharedMemoryBudget())
    {
        C_sharedMemoryInUse -= growth;
        accounting.refused = XMemory::shared;
        return nullptr;
    }

    auto* resized = std::realloc (block, newSize);

    if (resized == nullptr)
    {
        C_sharedMemoryInUse -= growth;
        return nullptr;
    }

    accounting.used += growth;
    return resized;
}

//==============================================================================
int XLuaSandbox::xopenLibraries (lua_State* L)
{
    auto* sandbox = XgetSandbox (L);

    static const luaL_Reg libraries[] = {
        { "_G", luaopen_base }, { LUA_STRLIBNAME, luaopen_string }, { LUA_TABLIBNAME, luaopen_table },
        { LUA_MATHLIBNAME, luaopen_math }, { LUA_UTF8LIBNAME, luaopen_utf8 }, { LUA_COLIBNAME, luaopen_coroutine } };

    for (auto& library : libraries)
    {
        luaL_requiref (L, library.name, library.func, 1);
        lua_pop (L, 1);
    }

    if (sandbox->options.timeFunctions)
    {
        lua_pushcfunction (L, luaopen_os);
        lua_call (L, 0, 1);
        lua_createtable (L, 0, 4);

        for (const auto* name : { "clock", "time", "date", "difftime" })
        {
            lua_getfield (L, -2, name);
            lua_setfield (L, -2, name);
        }

        lua_setglobal (L, "os");
        lua_pop (L, 1);
    }

    for (const auto* removed : { "dofile", "loadfile" })
    {
        lua_pushnil (L);
        lua_setglobal (L, removed);
    }

    lua_pushcfunction (L, &XLuaSandbox::xprint);
    lua_setglobal (L, "print");

    XLuaBoundedLibrary::XinstallBaseFunctions (L);
    XLuaBoundedLibrary::XinstallPatternFunctions (L);
    XLuaBoundedLibrary::XinstallTableFunctions (L);

    xtimeLibraryFunctions (L);

    lua_pushstring (L, sandbox->limitText.toRawUTF8());
    lua_rawsetp (L, LUA_REGISTRYINDEX, &C_limitMessageKey);
    return 0;
}

void XLuaSandbox::xtimeLibraryFunctions (lua_State* L)
{
    const auto timeTable = [L]
    {
        // Keys first, into a list: a table walked with lua_next may not change.
        lua_newtable (L);
        int count = 0;
        lua_pushnil (L);

        while (lua_next (L, -3) != 0)
        {
            if (lua_iscfunction (L, -1))
            {
                lua_pushvalue (L, -2);
                lua_rawseti (L, -4, ++count);
            }

            lua_pop (L, 1);
        }

        for (int i = 1; i <= count; ++i)
        {
            lua_rawgeti (L, -1, i);                      // key
            lua_pushvalue (L, -1);
            lua_rawget (L, -4);                          // key, function
            const auto function = lua_tocfunction (L, -1);
            int upvalues = 0;

            while (lua_getupvalue (L, -1 - upvalues, upvalues + 1) != nullptr)
                ++upvalues;

            lua_pushlightuserdata (L, reinterpret_cast<void*> (function));
            lua_pushcclosure (L, &XLuaSandbox::xtimedLibraryCall, upvalues + 1);
            lua_remove (L, -2);                          // key, timed
            lua_rawset (L, -4);
        }

        lua_pop (L, 1);
    };

    lua_pushglobaltable (L);
    timeTable();
    lua_pop (L, 1);

    for (const auto* name : C_timedLibraries)
    {
        if (lua_getglobal (L, name) == LUA_TTABLE)
            timeTable();

        lua_pop (L, 1);
    }
}

const char* XLuaSandbox::xcallingLoopName (lua_State* L)
{
    lua_Debug caller {};

    if (! lua_checkstack (L, 2) || lua_getstack (L, 1, &caller) == 0 || lua_getinfo (L, "fu", &caller) == 0)
        return nullptr;

    auto function = lua_tocfunction (L, -1);

    // The loop's own function is the last upvalue of the timing closure that stands in for it.
    if (function == &XLuaSandbox::xtimedLibraryCall && caller.nups > 0)
    {
        lua_getupvalue (L, -1, caller.nups);
        function = reinterpret_cast<lua_CFunction> (lua_touserdata (L, -1));
        lua_pop (L, 1);
    }

    lua_pop (L, 1);
    return function != nullptr ? XLuaBoundedLibrary::XgetCallingLoopName (function) : nullptr;
}

int XLuaSandbox::xtimedLibraryCall (lua_State* L)
{
    int last = 1;

    while (lua_type (L, lua_upvalueindex (last + 1)) != LUA_TNONE)
        ++last;

    // Called in place, as the function itself: its upvalues are this one's first ones, and
    // a yield or a continuation (pcall in a coroutine) works as before.
    const auto function = reinterpret_cast<lua_CFunction> (lua_touserdata (L, lua_upvalueindex (last)));
    auto* sandbox = XgetSandbox (L);

    if (sandbox == nullptr || sandbox->callDepth == 0)
        return function (L);

    // The call's clock starts before its first library call (one read of the processor clock
    // per call), so that a first call that works long (a collection of much garbage) counts.
    if (sandbox->deadlineMs == 0)
        XcheckTimeLimit (L, nullptr);

    const auto startMs = xelapsedMs();
    const int results = function (L);
    sandbox->libraryWallMs += xelapsedMs() - startMs;

    if (sandbox->libraryWallMs >= C_libraryMsPerCheck)
    {
        sandbox->libraryWallMs = 0;

        // Called by a loop of ours that looks at the clock itself (table.sort calling a C
        // metamethod), the limit is that loop's, whichever of the two looked first.
        if (sandbox->limitReached || sandbox->xpastDeadline())
            XcheckTimeLimit (L, xcallingLoopName (L));
    }

    return results;
}

//==============================================================================
juce::String XLuaSandbox::XgetTimeLimitText() const
{
    return "script stopped: it ran longer than the limit of " + juce::String (options.timeLimitMs) + " ms";
}

bool XLuaSandbox::xpastDeadline() noexcept
{
    if (callDepth == 0 || hostDepth != 0)
        return false;

    // The clock starts at the first check of a call (the first hook, a few thousand
    // instructions in, or a C loop's check): reading a thread's processor time is a system
    // call, and most calls (a callback of a few lines) end before they are ever checked.
    if (deadlineMs == 0)
    {
        deadlineMs = xnowMs() + options.timeLimitMs;
        return false;
    }

    return xnowMs() > deadlineMs;
}

void XLuaSandbox::xraiseTimeLimit (lua_State* L)
{
    lua_rawgetp (L, LUA_REGISTRYINDEX, &C_limitMessageKey);
    lua_error (L);
    std::abort();   // lua_error does not return
}

void XLuaSandbox::xhook (lua_State* L, lua_Debug*)
{
    auto* sandbox = XgetSandbox (L);

    // Once reached, the limit is raised at every hook until the call returns, whatever the
    // script catches on the way.
    if (sandbox != nullptr && sandbox->callDepth > 0 && (sandbox->limitReached || sandbox->xpastDeadline()))
    {
        sandbox->limitReached = true;
        xraiseTimeLimit (L);
    }
}

void XLuaSandbox::XcheckTimeLimit (lua_State* L, const char* where)
{
    auto* sandbox = XgetSandbox (L);

    if (sandbox == nullptr || sandbox->callDepth == 0 || ! (sandbox->limitReached || sandbox->xpastDeadline()))
        return;

    sandbox->limitReached = true;

    if (where == nullptr)
        xraiseTimeLimit (L);

    lua_rawgetp (L, LUA_REGISTRYINDEX, &C_limitMessageKey);
    lua_pushfstring (L, "%s (in %s)", lua_tostring (L, -1), where);
    lua_error (L);
}

XLuaSandbox::XHostTime::XHostTime (lua_State* L) noexcept : sandbox (XgetSandbox (L))
{
    // Before the call's clock started there is nothing to hold still.
    if (sandbox != nullptr && sandbox->hostDepth++ == 0 && sandbox->deadlineMs != 0)
        startMs = xnowMs();
}

XLuaSandbox::XHostTime::~XHostTime()
{
    if (sandbox != nullptr && --sandbox->hostDepth == 0 && sandbox->deadlineMs != 0 && startMs != 0)
        sandbox->deadlineMs += xnowMs() - startMs;
}

//==============================================================================
int XLuaSandbox::xprint (lua_State* L)
{
    // The text is put together in Lua (a __tostring may raise an error) before anything of
    // ours is made.
    const int count = lua_gettop (L);
    luaL_Buffer buffer;
    luaL_buffinit (L, &buffer);

    for (int i = 1; i <= count; ++i)
    {
        if (i > 1)
            luaL_addchar (&buffer, '\t');

        luaL_tolstring (L, i, nullptr);
        luaL_addvalue (&buffer);
    }

    luaL_pushresult (&buffer);
    size_t length = 0;
    const char* text = lua_tolstring (L, -1, &length);
    auto* sandbox = XgetSandbox (L);

    if (XLogger::C_CurrentLogLevel.load() >= XLOG_DEBUG)
    {
        auto line = XUtility::XdecodeUTF8 (text, juce::jmin (length, C_printLimitBytes));

        if (length > C_printLimitBytes)
            line << " [" << (juce::int64) (length - C_printLimitBytes) << " more bytes]";

        XLogger::Xlog (XLOG_DEBUG, (sandbox != nullptr ? sandbox->logName : juce::String()) + ": " + XLogger::XoutsideText (line));
    }

    return 0;
}

//==============================================================================
int XLuaSandbox::XloadText (const char* text, size_t length, const char* chunkName)
{
    if (state == nullptr)
        return LUA_ERRMEM;

    return luaL_loadbufferx (state, text, length, chunkName, "t");
}

int XLuaSandbox::XprotectedCall (int arguments, int results, int messageHandler)
{
    if (state == nullptr)
        return LUA_ERRMEM;

    const bool outermost = callDepth == 0;

    if (outermost)
    {
        limitReached = false;
        memory.refused = XMemory::none;
        deadlineMs = 0;
        libraryWallMs = 0;
    }

    ++callDepth;
    const int status = lua_pcall (state, arguments, results, messageHandler);
    --callDepth;

    if (outermost)
        deadlineMs = 0;

    return status;
}

juce::String XLuaSandbox::XgetErrorText (int status) const
{
    if (status == LUA_ERRMEM && memory.refused == XMemory::shared)
        return "not enough memory: all scripts together are limited to " + juce::String ((juce::int64) (XgetSharedMemoryBudget() >> 20)) + " MiB";

    if (status == LUA_ERRMEM && memory.refused == XMemory::own)
        return "not enough memory: the script's state is limited to " + juce::String ((juce::int64) (memory.limit >> 20)) + " MiB";

    juce::String text;

    if (state != nullptr && lua_gettop (state) > 0)
        XgetValueText (state, -1, text);

    return text.isNotEmpty() || status != LUA_ERRMEM ? text : juce::String ("not enough memory");
}

bool XLuaSandbox::XgetValueText (lua_State* L, int index, juce::String& text)
{
    switch (lua_type (L, index))
    {
        case LUA_TSTRING:
        {
            size_t length = 0;
            const char* bytes = lua_tolstring (L, index, &length);
            text = XUtility::XdecodeUTF8 (bytes, length);
            return true;
        }

        case LUA_TNUMBER:
        {
            // Lua's own number form, written here so that nothing is allocated in the state.
            char digits[64];

            if (lua_isinteger (L, index))
            {
                std::snprintf (digits, sizeof (digits), LUA_INTEGER_FMT, (LUAI_UACINT) lua_tointeger (L, index));
            }
            else
            {
                const int length = XCLocale::Xprint (digits, sizeof (digits), LUA_NUMBER_FMT, (LUAI_UACNUMBER) lua_tonumber (L, index));

                if (digits[std::strspn (digits, "-0123456789")] == '\0' && length + 2 < (int) sizeof (digits))
                    std::strcat (digits, ".0");
            }

            text = digits;
            return true;
        }

        default:
            return false;
    }
}
