// One datagram delivered to a Lua driver's script (Lua lock, running and listed checks, the
// callback looked up, its arguments pushed, the protected call under the sandbox's limits)
// against a bare lua_pcall of the same function in a plain state.

#include "support/BenchReport.h"

#include "definitions/XLuaDeviceDriverDefinition.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaDeviceDriverProcessor.h"

#include <lua.hpp>

namespace LuaDriverBench
{
    constexpr int C_datagrams = 10000;

    // Both cases run this same text. The callback only adds the data's length to a global, 64 per
    // datagram, so the cost around the call dominates.
    const char* const C_callback = "COUNT = 0 function LuaUDPServerMessageReceivedCallback (s, d) COUNT = COUNT + #d end\n";

    // Binding to port 0 lets the system choose a free port. The socket closes on return, leaving
    // the number for the script's server to bind; 0 means that the bind failed.
    int freePort()
    {
        juce::DatagramSocket socket;
        return socket.bindToPort (0, "127.0.0.1") ? socket.getBoundPort() : 0;
    }

    const bool registered = []
    {
        const std::string group = "LuaDatagram";

        BenchReport::add ({ group, "10,000 datagrams through XdeliverEvent", false, { C_datagrams }, [] (benchmark::State& state, int count)
        {
            XLuaDeviceDriverDefinition driver;
            driver.ID = 4500001;
            driver.LUA_SCRIPT = juce::String (C_callback)
                              + "function LuaDriverInitialization (id) XUDPServerSetup (id, " + juce::String (freePort()) + ") end\n";
            juce::String message;

            // The driver is passed by address and is a local of this case, so the registration is
            // cleared below before it goes out of scope.
            if (! XLuaDeviceDriverManager::XregisterLuaDeviceDriverProcessing ("127.0.0.9", &driver, nullptr, message))
            {
                state.SkipWithError ("the driver was not registered");
                return;
            }

            auto* processor = XLuaDeviceDriverManager::XgetInstance()->XgetDeviceDriverProcessor ("127.0.0.9");
            // Keeps work left over from registration and the script's start out of the timed loop.
            processor->XwaitUntilIdle (10000);

            XLuaDeviceDriverProcessor::XEvent event;
            // The event is handed over directly and reused, so no network traffic is timed. Its ID
            // 1 and 64 zero bytes match the arguments pushed in the bare case.
            event.kind = XLuaDeviceDriverProcessor::XEvent::Kind::udpMessage;
            event.objectID = 1;
            event.data.setSize (64, true);

            for (auto _ : state)
                for (int i = 0; i < count; ++i)
                    processor->XdeliverEvent (event);

            XLuaDeviceDriverManager::XclearAllLuaDeviceDriverProcessing();
        } });

        BenchReport::add ({ group, "10,000 bare lua_pcall", true, { C_datagrams }, [] (benchmark::State& state, int count)
        {
            lua_State* L = luaL_newstate();
            luaL_openlibs (L);
            luaL_dostring (L, C_callback);
            const std::string data (64, '\0');

            for (auto _ : state)
            {
                for (int i = 0; i < count; ++i)
                {
                    lua_getglobal (L, "LuaUDPServerMessageReceivedCallback");
                    lua_pushnumber (L, 1.0);
                    lua_pushlstring (L, data.data(), data.size());
                    // Pops the function and both arguments and asks for no results, so the stack
                    // is level again after each successful call.
                    lua_pcall (L, 2, 0, 0);
                }
            }

            lua_close (L);
        } });

        return BenchReport::target (group, "10,000 datagrams through XdeliverEvent", "10,000 bare lua_pcall", 2.0);
    }();
}
