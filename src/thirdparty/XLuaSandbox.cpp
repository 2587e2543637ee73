#include "thirdparty/XLuaSandbox.h"

#include "services/XLogger.h"

#include <lua.hpp>

#include <cstdlib>

namespace
{
    /** The sandbox whose state this is, kept in the state's registry. */
    const char* const C_sandboxKey = "zudazev.sandbox";

    XLuaSandbox* xsandboxOf (lua_State* L)
    {
        lua_getfield (L, LUA_REGISTRYINDEX, C_sandboxKey);
        auto* sandbox = static_cast<XLuaSandbox*> (lua_touserdata (L, -1));
        lua_pop (L, 1);
        return sandbox;
    }

    juce::int64 xnowMs()
    {
        return (juce::int64) juce::Time::getMillisecondCounterHiRes();
    }
}

XLuaSandbox::XLuaSandbox (const juce::String& name) : logName (name)
{
    state = lua_newstate (&XLuaSandbox::xallocate, &memory);

    if (state == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XLuaSandbox::XLuaSandbox: Cannot create Lua state for " + logName);
        return;
    }

    lua_pushlightuserdata (state, this);
    lua_setfield (state, LUA_REGISTRYINDEX, C_sandboxKey);

    static const luaL_Reg libraries[] = {
        { "_G", luaopen_base }, { LUA_STRLIBNAME, luaopen_string }, { LUA_TABLIBNAME, luaopen_table },
        { LUA_MATHLIBNAME, luaopen_math }, { LUA_UTF8LIBNAME, luaopen_utf8 }, { LUA_COLIBNAME, luaopen_coroutine } };

    for (auto& library : libraries)
    {
        luaL_requiref (state, library.name, library.func, 1);
        lua_pop (state, 1);
    }

    for (const auto* removed : { "dofile", "loadfile" })
    {
        lua_pushnil (state);
        lua_setglobal (state, removed);
    }

    lua_pushcfunction (state, &XLuaSandbox::xprint);
    lua_setglobal (state, "print");

    lua_getglobal (state, "load");
    lua_pushcclosure (state, &XLuaSandbox::xloadTextOnly, 1);
    lua_setglobal (state, "load");

    lua_sethook (state, &XLuaSandbox::xhook, LUA_MASKCOUNT, C_hookInstructionCount);
    lua_settop (state, 0);
}

XLuaSandbox::~XLuaSandbox()
{
    if (state != nullptr)
        lua_close (state);
}

void* XLuaSandbox::xallocate (void* userData, void* block, size_t oldSize, size_t newSize)
{
    auto& accounting = *static_cast<XMemory*> (userData);
    const size_t previous = block != nullptr ? oldSize : 0;

    if (newSize == 0)
    {
        std::free (block);
        accounting.used -= previous;
        return nullptr;
    }

    if (newSize > previous && accounting.used - previous + newSize > accounting.limit)
        return nullptr;

    auto* resized = std::realloc (block, newSize);

    if (resized != nullptr)
        accounting.used = accounting.used - previous + newSize;

    return resized;
}

void XLuaSandbox::xhook (lua_State* L, lua_Debug*)
{
    auto* sandbox = xsandboxOf (L);

    if (sandbox != nullptr && sandbox->deadlineMs != 0 && xnowMs() > sandbox->deadlineMs)
    {
        sandbox->deadlineMs = 0;
        luaL_error (L, "script stopped: it ran longer than the limit of %d ms", C_timeLimitMs);
    }
}

int XLuaSandbox::xprint (lua_State* L)
{
    auto* sandbox = xsandboxOf (L);
    juce::StringArray parts;

    for (int i = 1, n = lua_gettop (L); i <= n; ++i)
    {
        size_t length = 0;
        const char* text = luaL_tolstring (L, i, &length);
        parts.add (juce::String::fromUTF8 (text, (int) length));
        lua_pop (L, 1);
    }

    XLogger::Xlog (XLOG_DEBUG, (sandbox != nullptr ? sandbox->logName : juce::String()) + ": " + parts.joinIntoString ("\t"));
    return 0;
}

int XLuaSandbox::xloadTextOnly (lua_State* L)
{
    // load (chunk [, chunkname [, mode [, env]]]) with the mode always "t".
    const int given = lua_gettop (L);
    lua_pushvalue (L, lua_upvalueindex (1));
    lua_pushvalue (L, 1);
    given >= 2 ? lua_pushvalue (L, 2) : lua_pushnil (L);
    lua_pushliteral (L, "t");
    const int arguments = given >= 4 ? 4 : 3;

    if (given >= 4)
        lua_pushvalue (L, 4);

    lua_call (L, arguments, LUA_MULTRET);
    return lua_gettop (L) - given;
}

int XLuaSandbox::XloadText (const char* text, size_t length, const char* chunkName)
{
    return luaL_loadbufferx (state, text, length, chunkName, "t");
}

int XLuaSandbox::XprotectedCall (int arguments, int results)
{
    deadlineMs = xnowMs() + C_timeLimitMs;
    const int status = lua_pcall (state, arguments, results, 0);
    deadlineMs = 0;

    if (status == LUA_ERRMEM)
    {
        lua_pop (state, 1);
        lua_pushfstring (state, "not enough memory: the script's state is limited to %d MiB", (int) (C_memoryLimitBytes >> 20));
    }

    return status;
}
