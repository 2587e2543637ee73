#pragma once

#include <juce_core/juce_core.h>

struct lua_State;
class XLuaDeviceDriverProcessor;

/** What every host function of the Lua drivers shares: argument 1 is the processor ID, number
    arguments are what lua_isnumber accepts (truncated toward zero to 32 bits), text arguments
    are strings or numbers. A wrong argument or a processor ID that names no processor gives the
    function's failure value without any text. Host functions run inside a call into the script,
    with the Lua lock held. */
namespace XLuaHostFrame
{
    /** The argument as a 32-bit integer (saturated), false when it is no number. */
    bool XgetNumber (lua_State* L, int index, int& value);

    /** The text of a string or number argument up to its first zero byte. */
    bool XgetText (lua_State* L, int index, juce::String& value);

    /** Every byte of a string or number argument. */
    bool XgetBytes (lua_State* L, int index, juce::MemoryBlock& value);

    /** The running processor that the ID names; null for an unknown ID or one of another
        driver (a script reaches only its own processor). */
    XLuaDeviceDriverProcessor* XfindProcessor (lua_State* L, int processorID);

    /** Argument 1 as a processor ID and its processor; null on any failure. */
    XLuaDeviceDriverProcessor* XfindProcessor (lua_State* L);

    void XpushNumber (lua_State* L, double value);
    void XpushBoolean (lua_State* L, bool value);
    void XpushText (lua_State* L, const juce::String& text);
    void XpushBytes (lua_State* L, const void* data, size_t size);
}
