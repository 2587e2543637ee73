#include "thirdparty/XLuaHostFrame.h"

#include "services/XUtility.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaDeviceDriverProcessor.h"

#include <lua.hpp>

#include <cmath>
#include <cstring>
#include <limits>

namespace XLuaHostFrame
{
    bool XgetNumber (lua_State* L, int index, int& value)
    {
        int isNumber = 0;
        const auto number = lua_tonumberx (L, index, &isNumber);

        if (isNumber == 0 || std::isnan (number))
            return false;

        const auto truncated = std::trunc (number);
        constexpr auto lowest = (lua_Number) std::numeric_limits<int>::min();
        constexpr auto highest = (lua_Number) std::numeric_limits<int>::max();
        value = truncated <= lowest ? std::numeric_limits<int>::min()
              : truncated >= highest ? std::numeric_limits<int>::max()
              : (int) truncated;
        return true;
    }

    bool XgetText (lua_State* L, int index, juce::String& value)
    {
        const int type = lua_type (L, index);

        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            return false;

        size_t length = 0;
        const char* bytes = lua_tolstring (L, index, &length);
        value = XUtility::XdecodeUTF8 (bytes, strnlen (bytes, length));
        return true;
    }

    bool XgetBytes (lua_State* L, int index, juce::MemoryBlock& value)
    {
        const int type = lua_type (L, index);

        if (type != LUA_TSTRING && type != LUA_TNUMBER)
            return false;

        size_t length = 0;
        const char* bytes = lua_tolstring (L, index, &length);
        value.replaceAll (bytes, length);
        return true;
    }

    XLuaDeviceDriverProcessor* XfindProcessor (lua_State* L, int processorID)
    {
        auto* manager = XLuaDeviceDriverManager::C_Singleton.load();
        auto* processor = manager != nullptr ? manager->XgetProcessorByID (processorID) : nullptr;

        if (processor == nullptr || processor->XisStopping() || ! processor->XownsState (L))
            return nullptr;

        return processor;
    }

    XLuaDeviceDriverProcessor* XfindProcessor (lua_State* L)
    {
        int id = 0;
        return XgetNumber (L, 1, id) ? XfindProcessor (L, id) : nullptr;
    }

    void XpushNumber (lua_State* L, double value)   { lua_pushnumber (L, (lua_Number) value); }
    void XpushBoolean (lua_State* L, bool value)    { lua_pushboolean (L, value ? 1 : 0); }
    void XpushText (lua_State* L, const juce::String& text) { lua_pushlstring (L, text.toRawUTF8(), text.getNumBytesAsUTF8()); }
    void XpushBytes (lua_State* L, const void* data, size_t size) { lua_pushlstring (L, static_cast<const char*> (data), size); }
}
