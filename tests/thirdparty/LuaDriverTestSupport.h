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

/** A free TCP port on the loopback address, outside the range the system hands out by itself: a
    port bound to 0 and released goes back to that range, where any connect of another test may
    take it before the script binds it (UDP ports: TestPorts::freeDatagramPort). */
inline int freeTCPPort()
{
    return TestPorts::takeOutsideSystemRange (TestPorts::Span::held, [] (int port)
    {
        juce::StreamingSocket socket;
        return TestPorts::freeOnEveryAddress (port) && socket.createListener (port, "127.0.0.1");
    });
}
