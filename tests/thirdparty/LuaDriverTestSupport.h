#pragma once

#include "definitions/XLuaDeviceDriverDefinition.h"
#include "ids/XGenericParameterID.h"
#include "net/XNetworkTimerManager.h"
#include "support/TestGui.h"
#include "support/TestPorts.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaDeviceDriverProcessor.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

/** Drivers registered with scripts written in the test; the console is on (testing mode) so
    scripts report through XZidadidLog. Every driver is cleared after each test. */
class LuaDriverFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        driver.ID = 4500001;
        XLuaDeviceDriverManager::C_debugMode = true;
    }

    void TearDown() override
    {
        XLuaDeviceDriverManager::XclearAllLuaDeviceDriverProcessing();
        XLuaDeviceDriverManager::C_queltoDarevivoLogMode = false;

        // The removed drivers' threads end and the network clean-up deletes them.
        EXPECT_TRUE (pumpUntil ([] { return XLuaDeviceDriverProcessor::XgetLiveCount() == 0; }, 30000));
    }

    /** Each suite runs in a process of its own: its network threads end with it. */
    static void TearDownTestSuite()
    {
        XLuaDeviceDriverManager::XdeleteInstance();
        XNetworkTimerManager::XshutdownInstance();
        XNetworkThreadCleanupManager::XshutdownInstance();
    }

    static XLuaDeviceDriverManager& manager() { return *XLuaDeviceDriverManager::XgetInstance(); }

    /** Registers the script for the address and waits until its start has run. */
    XLuaDeviceDriverProcessor* start (const juce::String& script, const juce::String& address = "127.0.0.1",
                                      XDeviceGenericParameterID* parameters = nullptr)
    {
        driver.LUA_SCRIPT = script;
        juce::String message;

        if (! XLuaDeviceDriverManager::XregisterLuaDeviceDriverProcessing (address, &driver, parameters, message))
        {
            ADD_FAILURE() << "registration refused: " << message;
            return nullptr;
        }

        auto* processor = manager().XgetDeviceDriverProcessor (address);
        EXPECT_NE (processor, nullptr);

        if (processor != nullptr)
        {
            EXPECT_TRUE (processor->XwaitUntilIdle (10000));
        }

        return processor;
    }

    /** Waits (running the message loop) until the console holds the text. */
    static bool waitForConsole (XLuaDeviceDriverProcessor* processor, const juce::String& text, int timeoutMs = 10000)
    {
        return pumpUntil ([&] { return processor->XgetZidadidLog().contains (text); }, timeoutMs);
    }

    /** Runs Lua code as the driver's control callback would (the object name is the code): the
        script's LuaUIUpdatedCallback runs it with load. */
    static juce::String callbackRunner()
    {
        return "function LuaUIUpdatedCallback (name, value) local f = assert (load (name)); f () end\n";
    }

    XLuaDeviceDriverDefinition driver;
};

/** A free TCP or UDP port on the loopback address, outside the range the system hands out by
    itself: a port bound to 0 and released goes back to that range, where any connect or send of
    another test may take it before the script binds it. */
inline int freeTCPPort()
{
    return TestPorts::takeOutsideSystemRange (TestPorts::Span::held, [] (int port)
    {
        juce::StreamingSocket socket;
        return TestPorts::freeOnEveryAddress (port) && socket.createListener (port, "127.0.0.1");
    });
}

inline int freeUDPPort()
{
    return TestPorts::takeOutsideSystemRange (TestPorts::Span::held, [] (int port)
    {
        // Without address reuse a bind to every address fails while any socket holds the port.
        const int fd = ::socket (AF_INET, SOCK_DGRAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl (INADDR_ANY);
        address.sin_port = htons ((uint16_t) port);
        const bool free = fd >= 0 && ::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0;

        if (fd >= 0)
            ::close (fd);

        return free;
    });
}
