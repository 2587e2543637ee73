#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

struct lua_State;

/** A Lua 5.3 state for scripts that come from project files or the network. It opens only the
    base library (without dofile and loadfile), string, table, math, utf8 and coroutine: no os,
    io, package or debug. print writes to the log at DEBUG level; load takes text chunks only.
    An allocator holds the state to C_memoryLimitBytes and an instruction hook ends a protected
    call that runs longer than C_timeLimitMs; both end the call with an error that names the
    limit. */
class XLuaSandbox
{
public:
    /** logName prefixes the lines that print writes. */
    explicit XLuaSandbox (const juce::String& logName);
    ~XLuaSandbox();

    /** Null when the state could not be made. */
    lua_State* XgetState() const noexcept { return state; }

    /** Loads text (never a binary chunk) as a function on the stack; the Lua status. */
    int XloadText (const char* text, size_t length, const char* chunkName);

    /** lua_pcall under the time limit. */
    int XprotectedCall (int arguments, int results);

    /** The bytes the state holds now. */
    size_t XgetMemoryInUse() const noexcept { return memory.used; }

    static constexpr size_t C_memoryLimitBytes = 64u * 1024u * 1024u;
    static constexpr int C_timeLimitMs = 1000;
    static constexpr int C_hookInstructionCount = 10000;

    struct XMemory
    {
        size_t used = 0;
        size_t limit = C_memoryLimitBytes;
    };

private:
    static void* xallocate (void* userData, void* block, size_t oldSize, size_t newSize);
    static void xhook (lua_State* L, struct lua_Debug* event);
    static int xprint (lua_State* L);
    static int xloadTextOnly (lua_State* L);

    lua_State* state = nullptr;
    XMemory memory;
    juce::String logName;
    juce::int64 deadlineMs = 0;

    JUCE_DECLARE_NON_COPYABLE (XLuaSandbox)
};
