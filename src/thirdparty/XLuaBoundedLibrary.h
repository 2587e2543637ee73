#pragma once

struct lua_State;

/** Forms of Lua 5.3's library functions for the sandbox, with the same arguments, results and
    errors as Lua's own:
    - those that catch errors (pcall, xpcall, coroutine.resume, load) pass the time limit's
      error on, and xpcall's message handler is not run for it (the hook that raised it has
      hooks off until the error is caught, so a looping handler would never end);
    - setmetatable refuses a metatable with __gc, and load takes text chunks only;
    - those whose work runs in C without the instruction hook (a pattern of many `.-` on a
      long subject, table.move over 2^50 places, string.rep of nothing 2^50 times) look at the
      sandbox's clock while they work (XLuaSandbox::XcheckTimeLimit). */
class XLuaBoundedLibrary
{
public:
    XLuaBoundedLibrary() = delete;

    /** pcall, xpcall, load, setmetatable and coroutine.resume. */
    static void XinstallBaseFunctions (lua_State* L);

    /** find, match, gmatch and gsub of the string table (strings' methods included). */
    static void XinstallPatternFunctions (lua_State* L);

    /** insert, remove, move and sort of the table table, and rep of the string table. */
    static void XinstallTableFunctions (lua_State* L);

    /** For a function here that loops in C and calls other functions on the way (gsub,
        insert, remove, move, sort), the name its time limit's error gives ("table.sort"): a
        limit noticed in a function it called is reported as its own. Null for any other. */
    static const char* XgetCallingLoopName (int (*function) (lua_State*)) noexcept;

private:
    static const char* xgetPatternLoopName (int (*function) (lua_State*)) noexcept;
};
