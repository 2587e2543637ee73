#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

struct lua_State;

/** A Lua 5.3 state for scripts that come from project files or the network.

    It opens only the base library (without dofile and loadfile), string, table, math, utf8 and
    coroutine: no io, package or debug, and os only as its four time functions when asked for.
    print writes to the log at DEBUG level with control characters escaped; load takes text
    chunks only; setmetatable refuses a metatable with __gc (a finaliser runs without the time
    limit, at clean-up too).

    Limits, each ending the run with an error that names it:
    - time: a protected call (XprotectedCall) ends once it has run longer than its time limit.
      A script cannot catch this: pcall, xpcall, coroutine.resume and load pass the limit's
      error on, and the hook raises it again until the run returns. The pattern functions
      (find, match, gmatch, gsub) and the table functions that loop in C (insert, remove,
      move, sort) look at the same clock; string.rep of nothing returns at once. Every library
      function adds the time it took to a count that looks at the clock every few
      milliseconds, so a loop of calls that each do much work in C (utf8.len or s:upper() of
      megabytes) stops as soon as a loop of Lua instructions would.
    - memory: the state holds at most its own limit, and all sandboxes of the process together
      at most the shared budget (the setting LUA_MEMORY_BUDGET_MB, 256 MiB by default).

    One thread at a time uses a sandbox (its owner's lock); the shared budget is atomic. Every
    touch of the state that can raise an error (building arguments, reading results) belongs
    inside a protected call: an error outside one ends the program. */
class XLuaSandbox
{
public:
    static constexpr size_t C_memoryLimitBytes = 64u * 1024u * 1024u;
    static constexpr int C_timeLimitMs = 1000;
    static constexpr int C_hookInstructionCount = 10000;

    /** What a state offers beyond the common set, and its limits. */
    struct XOptions
    {
        /** os.clock, os.time, os.date and os.difftime (nothing else of os). */
        bool timeFunctions = false;
        /** The most processor time a protected call may use, time in host functions not counted. */
        int timeLimitMs = C_timeLimitMs;
        /** The most this state may hold (the shared budget applies as well). */
        size_t memoryLimitBytes = C_memoryLimitBytes;
    };

    /** logName prefixes the lines that print writes. */
    explicit XLuaSandbox (const juce::String& logName);
    XLuaSandbox (const juce::String& logName, XOptions options);
    ~XLuaSandbox();

    /** Null when the state could not be made (the reason is logged). */
    lua_State* XgetState() const noexcept { return state; }

    /** The sandbox of a state (or of a coroutine in it); null for a state not made here. */
    static XLuaSandbox* XgetSandbox (lua_State* L) noexcept;

    /** Loads text (never a binary chunk) as a function on the stack; the Lua status. */
    int XloadText (const char* text, size_t length, const char* chunkName);

    /** lua_pcall under the time limit; the Lua status with the error value on the stack
        (for a memory error Lua's own "not enough memory", see XgetErrorText). A call made
        while another runs (a host function calling back into the script) shares its clock. */
    int XprotectedCall (int arguments, int results, int messageHandler = 0);

    /** The text of the error on top of the stack after a failed call with the status; for a
        memory error the limit that was reached. Reads the value without converting it in the
        state, so it never raises an error. */
    juce::String XgetErrorText (int status) const;

    /** The text of a string or number value (a number in Lua's own form, an integral float
        as "2.0"), read without touching the state's memory; false for other values. */
    static bool XgetValueText (lua_State* L, int index, juce::String& text);

    /** Whether the last protected call ended on the time limit / a memory limit. */
    bool XhitTimeLimit() const noexcept { return limitReached; }
    bool XhitMemoryLimit() const noexcept { return memory.refused != XMemory::none; }

    /** The bytes this state holds now, and all sandboxes of the process together. */
    size_t XgetMemoryInUse() const noexcept { return memory.used; }
    static size_t XgetSharedMemoryInUse() noexcept { return C_sharedMemoryInUse.load(); }

    /** The shared budget in bytes, from the setting. */
    static size_t XgetSharedMemoryBudget() noexcept;

    /** Raises the time limit's error when the running call has passed its limit; for host
        functions and library code that loop in C. where names the function in the message. */
    static void XcheckTimeLimit (lua_State* L, const char* where);

    /** Keeps the running call's clock still while a host function waits (a sleep, a reply):
        the time inside the scope does not count against the limit. End the scope before the
        function raises an error or calls back into Lua. */
    class XHostTime
    {
    public:
        explicit XHostTime (lua_State* L) noexcept;
        ~XHostTime();

    private:
        XLuaSandbox* sandbox;
        double startMs = 0;

        JUCE_DECLARE_NON_COPYABLE (XHostTime)
    };

    /** The time limit's message, as scripts see it. */
    juce::String XgetTimeLimitText() const;

private:
    struct XMemory
    {
        enum Refusal { none, own, shared };

        size_t used = 0;
        size_t limit = C_memoryLimitBytes;
        Refusal refused = none;
    };

    static void* xallocate (void* userData, void* block, size_t oldSize, size_t newSize);
    static void xhook (lua_State* L, struct lua_Debug* event);
    static int xopenLibraries (lua_State* L);
    static int xprint (lua_State* L);
    /** Stands in for a library function (its last upvalue; those before it are the
        function's own) and counts the time it took. */
    static int xtimedLibraryCall (lua_State* L);
    /** The name of our C loop that called the running library function, or null. */
    static const char* xcallingLoopName (lua_State* L);
    /** Puts xtimedLibraryCall in front of every C function of the global and library tables. */
    static void xtimeLibraryFunctions (lua_State* L);

    /** Raises the limit's error (made once, so raising it needs no memory). */
    [[noreturn]] static void xraiseTimeLimit (lua_State* L);
    bool xpastDeadline() noexcept;

    static std::atomic<size_t> C_sharedMemoryInUse;

    lua_State* state = nullptr;
    XMemory memory;
    XOptions options;
    juce::String logName;
    /** Made before the state, so that pushing it allocates nothing of ours. */
    juce::String limitText;
    /** 0 until the running call is first checked; then the processor time it must end by. */
    double deadlineMs = 0;
    /** Wall time spent in library functions since the clock was last looked at: it decides
        only when to look, the limit is always the processor time. */
    double libraryWallMs = 0;
    int callDepth = 0;
    int hostDepth = 0;
    bool limitReached = false;

    JUCE_DECLARE_NON_COPYABLE (XLuaSandbox)
};
