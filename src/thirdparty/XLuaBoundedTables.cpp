#include "thirdparty/XLuaBoundedLibrary.h"

#include "thirdparty/XLuaSandbox.h"

#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cstring>

// Lua 5.3's table.insert, remove, move and sort, and string.rep: the same checks, results and
// error texts. A length from __len, or the bounds given to move, can ask these loops for 2^50
// steps of C with no memory growing, so they look at the sandbox's clock as they go.
//
// Errors leave these functions by longjmp, so nothing here owns a resource or has a destructor.

namespace XLuaBoundedTablesDetail
{
    constexpr unsigned C_stepsPerClockCheck = 1u << 12;

    /** Counts loop steps and looks at the clock every so many. */
    struct XStepCounter
    {
        lua_State* L;
        const char* functionName;
        unsigned steps = 0;

        void step()
        {
            if (++steps >= C_stepsPerClockCheck)
            {
                steps = 0;
                XLuaSandbox::XcheckTimeLimit (L, functionName);
            }
        }
    };

    enum XTableAccess { readAccess = 1, writeAccess = 2, lengthAccess = 4 };

    bool xhasField (lua_State* L, const char* key, int n)
    {
        lua_pushstring (L, key);
        return lua_rawget (L, -n) != LUA_TNIL;
    }

    /** A table, or an object whose metatable gives the access asked for. */
    void xcheckTable (lua_State* L, int arg, int what)
    {
        if (lua_type (L, arg) == LUA_TTABLE)
            return;

        int n = 1;

        if (lua_getmetatable (L, arg)
            && (! (what & readAccess) || xhasField (L, "__index", ++n))
            && (! (what & writeAccess) || xhasField (L, "__newindex", ++n))
            && (! (what & lengthAccess) || xhasField (L, "__len", ++n)))
        {
            lua_pop (L, n);
            return;
        }

        luaL_checktype (L, arg, LUA_TTABLE);
    }

    lua_Integer xlength (lua_State* L, int arg, int what)
    {
        xcheckTable (L, arg, what | lengthAccess);
        return luaL_len (L, arg);
    }

    int xinsert (lua_State* L)
    {
        const lua_Integer end = xlength (L, 1, readAccess | writeAccess) + 1;
        lua_Integer position;

        switch (lua_gettop (L))
        {
            case 2:
                position = end;
                break;

            case 3:
            {
                position = luaL_checkinteger (L, 2);
                luaL_argcheck (L, 1 <= position && position <= end, 2, "position out of bounds");
                XStepCounter counter { L, "table.insert" };

                for (lua_Integer i = end; i > position; i--)
                {
                    counter.step();
                    lua_geti (L, 1, i - 1);
                    lua_seti (L, 1, i);
                }

                break;
            }

            default:
                return luaL_error (L, "wrong number of arguments to 'insert'");
        }

        lua_seti (L, 1, position);
        return 0;
    }

    int xremove (lua_State* L)
    {
        const lua_Integer size = xlength (L, 1, readAccess | writeAccess);
        lua_Integer position = luaL_optinteger (L, 2, size);

        if (position != size)
            luaL_argcheck (L, 1 <= position && position <= size + 1, 1, "position out of bounds");

        lua_geti (L, 1, position);
        XStepCounter counter { L, "table.remove" };

        for (; position < size; position++)
        {
            counter.step();
            lua_geti (L, 1, position + 1);
            lua_seti (L, 1, position);
        }

        lua_pushnil (L);
        lua_seti (L, 1, position);
        return 1;
    }

    int xmove (lua_State* L)
    {
        const lua_Integer first = luaL_checkinteger (L, 2);
        const lua_Integer last = luaL_checkinteger (L, 3);
        const lua_Integer target = luaL_checkinteger (L, 4);
        const int destination = ! lua_isnoneornil (L, 5) ? 5 : 1;
        xcheckTable (L, 1, readAccess);
        xcheckTable (L, destination, writeAccess);

        if (last >= first)
        {
            luaL_argcheck (L, first > 0 || last < LUA_MAXINTEGER + first, 3, "too many elements to move");
            const lua_Integer count = last - first + 1;
            luaL_argcheck (L, target <= LUA_MAXINTEGER - count + 1, 4, "destination wrap around");
            XStepCounter counter { L, "table.move" };

            if (target > last || target <= first || (destination != 1 && ! lua_compare (L, 1, destination, LUA_OPEQ)))
            {
                for (lua_Integer i = 0; i < count; i++)
                {
                    counter.step();
                    lua_geti (L, 1, first + i);
                    lua_seti (L, destination, target + i);
                }
            }
            else
            {
                for (lua_Integer i = count - 1; i >= 0; i--)
                {
                    counter.step();
                    lua_geti (L, 1, first + i);
                    lua_seti (L, destination, target + i);
                }
            }
        }

        lua_pushvalue (L, destination);
        return 1;
    }

    //==============================================================================
    // Quicksort as Lua 5.3.6 sorts: median of three, the pivot kept at up - 1, the order
    // function checked for consistency, recursion on the smaller half.

    using XIndex = unsigned int;

    bool xlessThan (lua_State* L, int a, int b)
    {
        if (lua_isnil (L, 2))
            return lua_compare (L, a, b, LUA_OPLT) != 0;

        lua_pushvalue (L, 2);
        lua_pushvalue (L, a - 1);   // -1 to compensate for the function pushed
        lua_pushvalue (L, b - 2);
        lua_call (L, 2, 1);
        const bool result = lua_toboolean (L, -1) != 0;
        lua_pop (L, 1);
        return result;
    }

    void xset2 (lua_State* L, XIndex i, XIndex j)
    {
        lua_seti (L, 1, i);
        lua_seti (L, 1, j);
    }

    XIndex xpartition (lua_State* L, XStepCounter& counter, XIndex lo, XIndex up)
    {
        XIndex i = lo;
        XIndex j = up - 1;

        // The pivot P is at the top of the stack; invariant: a[lo .. i] <= P <= a[j .. up].
        for (;;)
        {
            while (lua_geti (L, 1, ++i), xlessThan (L, -1, -2))
            {
                counter.step();

                if (i == up - 1)
                    luaL_error (L, "invalid order function for sorting");

                lua_pop (L, 1);
            }

            while (lua_geti (L, 1, --j), xlessThan (L, -3, -1))
            {
                counter.step();

                if (j < i)
                    luaL_error (L, "invalid order function for sorting");

                lua_pop (L, 1);
            }

            if (j < i)
            {
                lua_pop (L, 1);
                xset2 (L, up - 1, i);
                return i;
            }

            counter.step();
            xset2 (L, i, j);
        }
    }

    void xsortRange (lua_State* L, XStepCounter& counter, XIndex lo, XIndex up)
    {
        while (lo < up)
        {
            counter.step();
            lua_geti (L, 1, lo);
            lua_geti (L, 1, up);

            if (xlessThan (L, -1, -2))
                xset2 (L, lo, up);
            else
                lua_pop (L, 2);

            if (up - lo == 1)
                break;

            const XIndex middle = lo + (up - lo) / 2;
            lua_geti (L, 1, middle);
            lua_geti (L, 1, lo);

            if (xlessThan (L, -2, -1))
            {
                xset2 (L, middle, lo);
            }
            else
            {
                lua_pop (L, 1);
                lua_geti (L, 1, up);

                if (xlessThan (L, -1, -2))
                    xset2 (L, middle, up);
                else
                    lua_pop (L, 2);
            }

            if (up - lo == 2)
                break;

            lua_geti (L, 1, middle);
            lua_pushvalue (L, -1);
            lua_geti (L, 1, up - 1);
            xset2 (L, middle, up - 1);
            const XIndex pivot = xpartition (L, counter, lo, up);

            // Recurse into the smaller part, loop on the larger.
            if (pivot - lo < up - pivot)
            {
                xsortRange (L, counter, lo, pivot - 1);
                lo = pivot + 1;
            }
            else
            {
                xsortRange (L, counter, pivot + 1, up);
                up = pivot - 1;
            }
        }
    }

    int xsort (lua_State* L)
    {
        const lua_Integer n = xlength (L, 1, readAccess | writeAccess);

        if (n > 1)
        {
            luaL_argcheck (L, n < INT_MAX, 1, "array too big");

            if (! lua_isnoneornil (L, 2))
                luaL_checktype (L, 2, LUA_TFUNCTION);

            lua_settop (L, 2);
            XStepCounter counter { L, "table.sort" };
            xsortRange (L, counter, 1, (XIndex) n);
        }

        return 0;
    }

    //==============================================================================
    /** string.rep: nothing repeated is nothing, at once (Lua's own copies zero bytes n times),
        and the copies double: Lua's own makes one per repetition, a call per byte for a
        one-byte text, and the time it takes counts against the script's limit. */
    int xrepeat (lua_State* L)
    {
        size_t length = 0, separatorLength = 0;
        const char* text = luaL_checklstring (L, 1, &length);
        const lua_Integer count = luaL_checkinteger (L, 2);
        const char* separator = luaL_optlstring (L, 3, "", &separatorLength);

        if (count <= 0 || length + separatorLength == 0)
        {
            lua_pushliteral (L, "");
            return 1;
        }

        // Lua's own test, here so that the error names the script's line.
        if (length + separatorLength < length || length + separatorLength > (size_t) INT_MAX / (size_t) count)
            return luaL_error (L, "resulting string too large");

        // The text and separator, then that unit copied onto its own end until the result is
        // full: a copy of a prefix that is whole units goes on with the same units.
        const size_t unit = length + separatorLength;
        const size_t total = unit * (size_t) count - separatorLength;
        luaL_Buffer buffer;
        char* result = luaL_buffinitsize (L, &buffer, total);
        std::memcpy (result, text, length);
        size_t filled = length;

        if (filled < total)
        {
            std::memcpy (result + filled, separator, separatorLength);
            filled += separatorLength;
        }

        while (filled < total)
        {
            const size_t copied = std::min (filled, total - filled);
            std::memcpy (result + filled, result, copied);
            filled += copied;
        }

        luaL_pushresultsize (&buffer, total);
        return 1;
    }
}

using namespace XLuaBoundedTablesDetail;

void XLuaBoundedLibrary::XinstallTableFunctions (lua_State* L)
{
    static const luaL_Reg functions[] = {
        { "insert", &xinsert }, { "remove", &xremove }, { "move", &xmove }, { "sort", &xsort }, { nullptr, nullptr } };

    lua_getglobal (L, LUA_TABLIBNAME);
    luaL_setfuncs (L, functions, 0);
    lua_pop (L, 1);

    lua_getglobal (L, LUA_STRLIBNAME);
    lua_pushcfunction (L, &xrepeat);
    lua_setfield (L, -2, "rep");
    lua_pop (L, 1);
}

const char* XLuaBoundedLibrary::XgetCallingLoopName (lua_CFunction function) noexcept
{
    static const struct { lua_CFunction function; const char* name; } loops[] = {
        { &xinsert, "table.insert" }, { &xremove, "table.remove" }, { &xmove, "table.move" }, { &xsort, "table.sort" } };

    for (const auto& loop : loops)
        if (loop.function == function)
            return loop.name;

    return xgetPatternLoopName (function);
}
