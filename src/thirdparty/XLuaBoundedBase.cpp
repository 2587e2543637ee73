#include "thirdparty/XLuaBoundedLibrary.h"

#include "thirdparty/XLuaSandbox.h"

#include <lua.hpp>


// Lua 5.3's pcall, xpcall, coroutine.resume, load and setmetatable as the sandbox offers them.
// Each checks its arguments itself, as Lua's own does, so that an error names the script's
// call; the library's own function (kept as an upvalue, out of the script's reach) then does
// the work where it cannot fail on its arguments.
//
// Errors leave these functions by longjmp, so nothing here owns a resource or has a destructor.

namespace XLuaBoundedBaseDetail
{
    /** After a call that catches errors returned (or resumed after a yield): the time limit's
        error goes on. */
    int xafterCatchingCall (lua_State* L, int, lua_KContext)
    {
        XLuaSandbox::XcheckTimeLimit (L, nullptr);
        return lua_gettop (L);
    }

    /** Calls the library's own function (upvalue 1) with every argument, yieldable. */
    int xcallCatching (lua_State* L)
    {
        lua_pushvalue (L, lua_upvalueindex (1));
        lua_insert (L, 1);
        lua_callk (L, lua_gettop (L) - 1, LUA_MULTRET, 0, &xafterCatchingCall);
        return xafterCatchingCall (L, LUA_OK, 0);
    }

    int xpcall (lua_State* L)
    {
        luaL_checkany (L, 1);
        return xcallCatching (L);
    }

    int xresume (lua_State* L)
    {
        luaL_argcheck (L, lua_type (L, 1) == LUA_TTHREAD, 1, "thread expected");
        return xcallCatching (L);
    }

    /** The message handler that xpcall is given: the script's own (upvalue 1), except for the
        time limit's error, which raises from the hook with hooks off until it is caught. */
    int xmessageHandler (lua_State* L)
    {
        auto* sandbox = XLuaSandbox::XgetSandbox (L);

        if (sandbox != nullptr && sandbox->XhitTimeLimit())
            return 1;

        lua_pushvalue (L, lua_upvalueindex (1));
        lua_insert (L, 1);
        lua_call (L, lua_gettop (L) - 1, 1);
        return 1;
    }

    int xxpcall (lua_State* L)
    {
        luaL_checktype (L, 2, LUA_TFUNCTION);
        lua_pushvalue (L, 2);
        lua_pushcclosure (L, &xmessageHandler, 1);
        lua_replace (L, 2);
        return xcallCatching (L);
    }

    int xsetMetatable (lua_State* L)
    {
        const int type = lua_type (L, 2);
        luaL_checktype (L, 1, LUA_TTABLE);
        luaL_argcheck (L, type == LUA_TNIL || type == LUA_TTABLE, 2, "nil or table expected");

        if (luaL_getmetafield (L, 1, "__metatable") != LUA_TNIL)
            return luaL_error (L, "cannot change a protected metatable");

        // A finaliser runs with the hook off, also when the state closes: it could hang both.
        if (type == LUA_TTABLE)
        {
            lua_pushliteral (L, "__gc");

            if (lua_rawget (L, 2) != LUA_TNIL)
                return luaL_error (L, "setmetatable: a metatable with __gc is not allowed in scripts");

            lua_pop (L, 1);
        }

        lua_settop (L, 2);
        lua_setmetatable (L, 1);
        return 1;
    }

    constexpr int C_readerSlot = 5;

    const char* xreadPiece (lua_State* L, void*, size_t* size)
    {
        luaL_checkstack (L, 2, "too many nested functions");
        lua_pushvalue (L, 1);
        lua_call (L, 0, 1);

        if (lua_isnil (L, -1))
        {
            lua_pop (L, 1);
            *size = 0;
            return nullptr;
        }

        if (! lua_isstring (L, -1))
            luaL_error (L, "reader function must return a string");

        lua_replace (L, C_readerSlot);
        return lua_tolstring (L, C_readerSlot, size);
    }

    /** load (chunk [, chunkname [, mode [, env]]]): text chunks only, whatever the mode asks. */
    int xload (lua_State* L)
    {
        size_t length = 0;
        const char* text = lua_tolstring (L, 1, &length);
        const char* asked = luaL_optstring (L, 3, "bt");
        char mode[16] = {};

        // The mode asked for without "b": a binary chunk is never loaded.
        for (size_t from = 0, to = 0; asked[from] != 0 && to + 1 < sizeof (mode); ++from)
            if (asked[from] != 'b')
                mode[to++] = asked[from];

        const int environment = ! lua_isnone (L, 4) ? 4 : 0;
        int status;

        if (text != nullptr)
        {
            const char* chunkName = luaL_optstring (L, 2, text);
            status = luaL_loadbufferx (L, text, length, chunkName, mode);
        }
        else
        {
            // A reader runs inside load's own protection: a time limit it reached goes on below.
            const char* chunkName = luaL_optstring (L, 2, "=(load)");
            luaL_checktype (L, 1, LUA_TFUNCTION);
            lua_settop (L, C_readerSlot);
            status = lua_load (L, &xreadPiece, nullptr, chunkName, mode);
            XLuaSandbox::XcheckTimeLimit (L, nullptr);
        }

        if (status != LUA_OK)
        {
            lua_pushnil (L);
            lua_insert (L, -2);
            return 2;
        }

        if (environment != 0)
        {
            lua_pushvalue (L, environment);

            if (lua_setupvalue (L, -2, 1) == nullptr)
                lua_pop (L, 1);
        }

        return 1;
    }
}

using namespace XLuaBoundedBaseDetail;

void XLuaBoundedLibrary::XinstallBaseFunctions (lua_State* L)
{
    const auto wrap = [L] (const char* name, lua_CFunction wrapper)
    {
        lua_getfield (L, -1, name);
        lua_pushcclosure (L, wrapper, 1);
        lua_setfield (L, -2, name);
    };

    lua_pushglobaltable (L);
    wrap ("pcall", &xpcall);
    wrap ("xpcall", &xxpcall);
    lua_pushcfunction (L, &xload);
    lua_setfield (L, -2, "load");
    lua_pushcfunction (L, &xsetMetatable);
    lua_setfield (L, -2, "setmetatable");
    lua_pop (L, 1);

    lua_getglobal (L, LUA_COLIBNAME);
    wrap ("resume", &xresume);
    lua_pop (L, 1);
}
