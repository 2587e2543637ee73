#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XGenericProtocolDefinition.h"
#include "ids/XGenericParameterID.h"
#include "net/XTCPGenericClient.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XDSPGenericProxy.h"
#include "net/proxies/XDSPProxyManager.h"
#include "support/units/SimGenericDevice.h"
#include "thirdparty/LuaDriverTestSupport.h"
#include "thirdparty/XGenericDSPService.h"

namespace XDSPGenericProxyTestDetail
{
    /** A protocol whose key is a four-letter name. UDP: the write message carries "W", the key,
        the value and the current values of three other parameters of the same device, named by
        their keys. TCP: text commands "SET<key>=<n>" and "GET<key>", and the device's answer
        "VAL<key>=<n>" reports a value. */
    juce::String protocolText (int id, int transport, int remotePort)
    {
        const auto proxyField = [] (int fieldID, const char* key)
        {
            return "<FIELD ID=\"" + juce::String (fieldID) + "\" FIELD_D_TYPE=\"10\" WIDTH=\"1\" IS_PROXY=\"TRUE\"><FIELD_PROXY>"
                   "<HARDCODE_PARAM_ID PARAM_KEY_NUM=\"0\" FIELD_D_TYPE=\"30\" HARDCODED_VALUE=\"" + juce::String (key) + "\" VALUE_WIDTH=\"4\"/>"
                   "</FIELD_PROXY></FIELD>";
        };
        const auto fixed = [] (int fieldID, const char* word, bool validate = false)
        {
            return "<FIELD ID=\"" + juce::String (fieldID) + "\" FIELD_D_TYPE=\"30\" WIDTH=\"" + juce::String ((int) strlen (word))
                   + "\" DEFINED_V=\"" + juce::String (word) + "\"" + (validate ? " VALIDATE=\"TRUE\"" : "") + "/>";
        };
        const juce::String key ("<FIELD ID=\"1\" FIELD_D_TYPE=\"30\" WIDTH=\"4\" IS_KEY=\"TRUE\" PARAM_NUM=\"0\"/>");
        const juce::String number ("<FIELD ID=\"3\" FIELD_D_TYPE=\"35\" IS_VALUE=\"TRUE\" TERM_BYTE=\"0d\" WRITE_TERM=\"TRUE\" READ_TERM=\"TRUE\"/>");

        return "<DEFINITION ID=\"" + juce::String (id) + "\" NAME=\"Test Mixer " + juce::String (id) + "\" DESC=\"Mixer\" TRANSPORT=\""
               + juce::String (transport) + "\" REMOTE_PORT=\"" + juce::String (remotePort) + "\" TCP_KEEP=\"TRUE\" FRAME_TYPE=\"2\""
               " STOP_BYTES=\"0d\" PROCESS_MESSAGE_ID_LIST=\"12\">"
               "<KEY_PARAM_ID ID=\"0\" PARAM_ID_D_TYPE=\"12\" NAME=\"Name\" DEFAULT=\"Gain\"/>"
               "<MSG ID=\"5\" DESC=\"Set\" IN_OUT=\"1\">"
               "<FIELD ID=\"0\" FIELD_D_TYPE=\"0\" WIDTH=\"1\" DEFINED_V=\"57\"/>" + key
             + "<FIELD ID=\"2\" FIELD_D_TYPE=\"10\" WIDTH=\"1\" IS_VALUE=\"TRUE\"/>"
             + proxyField (3, "Mute") + proxyField (4, "Dlay") + proxyField (5, "Phas") + "</MSG>"
               "<MSG ID=\"10\" DESC=\"SetText\">" + fixed (0, "SET") + key + fixed (2, "=") + number
             + "<FIELD ID=\"4\" FIELD_D_TYPE=\"0\" WIDTH=\"1\" DEFINED_V=\"0d\"/></MSG>"
               "<MSG ID=\"11\" DESC=\"GetText\">" + fixed (0, "GET") + key
             + "<FIELD ID=\"2\" FIELD_D_TYPE=\"0\" WIDTH=\"1\" DEFINED_V=\"0d\"/></MSG>"
               "<MSG ID=\"12\" DESC=\"Value\">" + fixed (0, "VAL", true) + key + fixed (2, "=", true) + number
             + "<PROCESS_PROXY ID=\"0\" KEY_FIELDS=\"1\" VALUE_FIELD=\"3\" CREATE_PROXY_IF_NEEDED=\"TRUE\"/></MSG>"
               "</DEFINITION>";
    }

    std::unique_ptr<XDSPGenericParameterID> parameterOf (juce::int32 protocol, const juce::String& ip, const juce::String& name)
    {
        auto parameter = std::make_unique<XDSPGenericParameterID>();
        parameter->PROTOCOL = protocol;
        parameter->IP = ip;

        if (name.isNotEmpty())
            parameter->XaddKeyAttr (name);

        parameter->XregenerateProxyKey();
        return parameter;
    }

    juce::String keyOf (const XDSPGenericParameterID* parameter)
    {
        juce::String text;
        return parameter != nullptr && parameter->XreadKeyAttr (0, text) ? text : juce::String ("<none>");
    }
}

using namespace XDSPGenericProxyTestDetail;

/** Generic proxies of protocol descriptions, against a device on loopback through the running
    generic service (its values reach the proxies through the DSP proxy manager). */
class XDSPGenericProxyTest : public ProxyFixture
{
protected:
    void SetUp() override
    {
        ProxyFixture::SetUp();
        XGenericDSPService::C_replyTimeoutMs = 2000;
        ASSERT_TRUE (XGenericDSPService::XstartService (false));
        XGenericDSPService::XaddDSPServiceListener (&XDSPProxyManager::XgetInstance());
    }

    void TearDown() override
    {
        XGenericDSPService::XremoveDSPServiceListener (&XDSPProxyManager::XgetInstance());
        XGenericDSPService::XshutdownService();
        XGenericDSPService::C_replyTimeoutMs = XTCPGenericClient::C_replyBudgetMs;
        XProxyProcessorPool::XdeleteInstance();
        XDSPProxyManager::XdeleteInstance();

        // The proxies that pointed into the protocols are gone: the library frees them.
        XDefinitionLibraryManager::C_Singleton.genericProtocolLibrary.XcleanupLibraries();

        ProxyFixture::TearDown();
    }

    XGenericProtocolDefinition* addProtocol (int id, int transport, int remotePort)
    {
        auto xml = juce::parseXML (protocolText (id, transport, remotePort));
        EXPECT_NE (xml, nullptr);
        auto definition = std::make_unique<XGenericProtocolDefinition>();
        definition->XloadXML (xml.get());
        auto* added = definition.get();
        EXPECT_TRUE (XDefinitionLibraryManager::C_Singleton.genericProtocolLibrary.xaddDefinition (definition.release()));
        return added;
    }

    /** Writes the value through the pool, as a control does, and waits for the cycle's end. */
    static void write (XDSPProxy& proxy, juce::var value)
    {
        proxy.XupdateNetwork (value, true);
        EXPECT_TRUE (waitUntil ([&] { return proxy.XgetProxyState() == XDSPProxy::C_stateIdle; }, 20000));
    }

};

TEST_F (XDSPGenericProxyTest, AUDPWriteCarriesTheSiblingsCurrentValuesWhichItCreatesWhenMissing)
{
    SimGenericDevice device;
    addProtocol (2100001, 1, device.udpPort);
    auto parameter = parameterOf (2100001, "127.0.0.1", "Gain");
    parameter->WRITE_MSG_ID = 5;
    auto& manager = XDSPProxyManager::XgetInstance();
    const auto unit = parameter->XgetDevicePhysicalID();

    auto proxy = manager.XgetDSPProxy (unit, parameter.get());
    ASSERT_TRUE (proxy);
    auto* generic = dynamic_cast<XDSPGenericProxy*> (proxy.get());
    ASSERT_NE (generic, nullptr);
    EXPECT_EQ ((int) generic->objectID, 310003);
    EXPECT_TRUE (generic->XisValueValid());   // valid from the start

    // One sibling per proxy field, in field order, each this parameter with the field's key.
    ASSERT_EQ (generic->XgetSiblingParameterCount(), 3);
    juce::StringArray keys;

    for (int i = 0; i < 3; ++i)
    {
        auto* sibling = generic->XgetSiblingParameter (i);
        keys.add (keyOf (sibling));
        EXPECT_EQ (sibling->IP, "127.0.0.1");
        EXPECT_EQ (sibling->PROTOCOL, 2100001);
        EXPECT_EQ (sibling->XgetDevicePhysicalID(), unit);
        EXPECT_NE (sibling->XgenerateProxyKey(), parameter->XgenerateProxyKey());
    }

    EXPECT_EQ (keys, juce::StringArray ({ "Mute", "Dlay", "Phas" }));
    EXPECT_EQ (manager.XgetProxyCount (unit), 1);

    // The delay's proxy exists and holds 7; the other two are made by the write (value 0).
    auto delay = manager.XgetDSPProxy (unit, generic->XgetSiblingParameter (1));
    juce::var seven (7);
    delay->XupdateUIObject (seven);
    EXPECT_EQ (manager.XgetProxyCount (unit), 2);

    write (*proxy, 12);
    ASSERT_TRUE (waitUntil ([&] { return device.datagrams().size() == 1; }));
    EXPECT_EQ (device.datagrams()[0].first, std::string ("WGain\x0c\x00\x07\x00", 9));
    EXPECT_EQ (manager.XgetProxyCount (unit), 4);
    EXPECT_EQ (manager.XfindDSPProxy (unit, generic->XgetSiblingParameter (0))->XgetCachedValue(), juce::var (0));
    EXPECT_EQ (manager.XfindDSPProxy (unit, generic->XgetSiblingParameter (2))->XgetCachedValue(), juce::var (0));

    // A sibling's new value goes along with the next write.
    juce::var one (1);
    manager.XfindDSPProxy (unit, generic->XgetSiblingParameter (2))->XupdateUIObject (one);
    write (*proxy, 13);
    ASSERT_TRUE (waitUntil ([&] { return device.datagrams().size() == 2; }));
    EXPECT_EQ (device.datagrams()[1].first, std::string ("WGain\x0d\x00\x07\x01", 9));
}

TEST_F (XDSPGenericProxyTest, OverTCPAWriteReachesTheDeviceAndAReadsAnswerReachesTheProxy)
{
    SimGenericDevice device ([] (const std::string& message)
    {
        return message == "GETGain\r" ? std::string ("VALGain=-6\r") : std::string();
    });
    auto* definition = addProtocol (2100002, 0, device.tcpPort);
    juce::String error;
    ASSERT_TRUE (XGenericDSPService::XregisterGenericProtocolProcessing ("127.0.0.1", &definition->protocol, nullptr, error)) << error;

    auto parameter = parameterOf (2100002, "127.0.0.1", "Gain");
    parameter->WRITE_MSG_ID = 10;
    parameter->READ_MSG_ID = 11;
    parameter->READ_REPLY_ID = 12;
    auto proxy = XDSPProxyManager::XgetInstance().XgetDSPProxy (parameter->XgetDevicePhysicalID(), parameter.get());
    ASSERT_TRUE (proxy);

    write (*proxy, 12);
    ASSERT_TRUE (waitUntil ([&] { return ! device.receivedBytes().empty(); })) << logText();
    EXPECT_EQ (device.receivedBytes()[0], "SETGain=12\r");

    // The answer comes back through the service's listeners: the manager hands it to the proxy.
    proxy->XreadProxyDSPValueFromNetwork();
    EXPECT_TRUE (waitUntil ([&] { return proxy->XgetCachedValue() == juce::var (-6); }, 20000)) << proxy->XgetCachedValue().toString();
    EXPECT_EQ (device.receivedBytes().back(), "GETGain\r");
    EXPECT_EQ (logCount ("XDSPGenericProxy->"), 0) << logText();

    // The device gone: the write fails, its cycle still ends (unit values flow again).
    XGenericDSPService::XclearAllGenericProtocolProcessing();
    write (*proxy, 14);
    EXPECT_EQ (logCount ("XDSPGenericProxy->xDSPWrite: Error sending Generic DSP TCP write command"), 1);
}

TEST_F (XDSPGenericProxyTest, TheDefinitionIDsRangeDecidesWhatAWriteAndAReadDo)
{
    addProtocol (2100001, 1, 9);

    struct Case
    {
        juce::int32 protocol;
        juce::uint32 writeMessage, readMessage;
        const char* writeLog;   // logged once by a write, or nothing
        const char* readLog;    // logged once by a read, or nothing
    };

    const Case cases[] = {
        // A known protocol that names no messages: nothing is sent either way.
        { 2100001, 0, 0, nullptr, nullptr },
        // A protocol the library does not know.
        { 2999999, 5, 9, "XDSPGenericProxy->xDSPWrite: Invalid protocol.", "XDSPGenericProxy->xDSPRead: Invalid protocol." },
        // A driver's parameter cannot be read; a write without a driver at the address does nothing.
        { 4500001, 0, 0, nullptr, "Does not support DSP read for Lua Driver parameters" },
        // Outside both ranges: writes do nothing, reads fail as a driver's would.
        { 9999999, 5, 9, nullptr, "Does not support DSP read for Lua Driver parameters" },
    };

    int device = 2;

    for (const auto& c : cases)
    {
        // A device of its own per case: one proxy per device and key.
        auto parameter = parameterOf (c.protocol, "127.0.0." + juce::String (device++), "Gain");
        parameter->WRITE_MSG_ID = c.writeMessage;
        parameter->READ_MSG_ID = c.readMessage;
        auto proxy = XDSPProxyManager::XgetInstance().XgetDSPProxy (parameter->XgetDevicePhysicalID(), parameter.get());
        ASSERT_TRUE (proxy);
        EXPECT_EQ (dynamic_cast<XDSPGenericProxy*> (proxy.get())->XgetSiblingParameterCount(), 0) << c.protocol;

        // Whatever the write does, its cycle ends: the proxy takes unit values again.
        const auto before = logText();
        write (*proxy, 3);
        EXPECT_TRUE (proxy->XperformRemoteCommand (C_proxyCommandDSPRead, {})) << c.protocol;
        const auto logged = logText().substring (before.length());

        for (const char* text : { c.writeLog, c.readLog })
            if (text != nullptr)
            {
                EXPECT_EQ (countOccurrences (logged, text), 1) << c.protocol << ": " << logged;
            }

        if (c.writeLog == nullptr && c.readLog == nullptr)
        {
            EXPECT_FALSE (logged.contains ("XDSPGenericProxy")) << c.protocol << ": " << logged;
        }

        juce::var unitValue (5);
        proxy->XupdateUIObject (unitValue);
        EXPECT_EQ (proxy->XgetCachedValue(), juce::var (5)) << c.protocol;
    }
}

//==============================================================================
/** Generic proxies of a Lua driver's parameters: a write reaches the driver's script. */
class XDSPGenericProxyLuaTest : public LuaDriverFixture
{
protected:
    void TearDown() override
    {
        XProxyProcessorPool::XdeleteInstance();
        XDSPProxyManager::XdeleteInstance();
        LuaDriverFixture::TearDown();
    }
};

TEST_F (XDSPGenericProxyLuaTest, AWriteCallsTheDriversCallbackWithTheFirstKeyAndTheValue)
{
    auto* processor = start ("function LuaDriverInitialization (id, ip, params) PID = id end\n"
                             "function LuaUIUpdatedCallback (name, value) XZidadidLog (PID, '[' .. name .. '=' .. value .. ']') end\n");
    ASSERT_NE (processor, nullptr);

    struct Case { const char* key; juce::var value; const char* console; };
    const Case cases[] = {
        { "Gain", juce::var (-6), "[Gain=-6]" },
        { "Mode", juce::var ("Night"), "[Mode=Night]" },
        { "", juce::var (2.5), "[=2.5]" },   // no key: an empty name
    };

    for (const auto& c : cases)
    {
        processor->XclearZidadidLog();
        auto parameter = parameterOf ((juce::int32) driver.ID, "127.0.0.1", c.key);
        auto proxy = XDSPProxyManager::XgetInstance().XgetDSPProxy (parameter->XgetDevicePhysicalID(), parameter.get());
        ASSERT_TRUE (proxy);

        juce::var value (c.value);
        proxy->XupdateNetwork (value, true);
        EXPECT_TRUE (waitForConsole (processor, c.console)) << processor->XgetZidadidLog();
        EXPECT_TRUE (pumpUntil ([&] { return proxy->XgetProxyState() == XDSPProxy::C_stateIdle; }));
    }
}
