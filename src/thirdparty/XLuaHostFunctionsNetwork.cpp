#include "net/XTCPControllerClient.h"
#include "net/XTCPServer.h"
#include "net/XUDPClient.h"
#include "net/XUDPProtocolServers.h"
#include "services/XLogger.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaDeviceDriverProcessor.h"
#include "thirdparty/XLuaHostFrame.h"

#include <lua.hpp>

using namespace XLuaHostFrame;

namespace
{
    int xanswer (lua_State* L, bool value)
    {
        XpushBoolean (L, value);
        return 1;
    }

    int xanswerID (lua_State* L, int id)
    {
        XpushNumber (L, id);
        return 1;
    }

    /** Finds the table's entry for the host function; a missing or empty entry is written to
        the console (an empty one is removed). */
    template <typename Object>
    Object* xfindObject (XLuaDeviceDriverProcessor& processor, std::map<int, Object*>& table, int id,
                         const char* function, const char* kind)
    {
        const auto found = table.find (id);

        if (found == table.end())
        {
            processor.XZidadidLog (juce::String (function) + ": Error cannot find " + kind + " ID : " + juce::String (id));
            return nullptr;
        }

        auto* object = found->second;

        if (object == nullptr)
        {
            table.erase (found);
            processor.XZidadidLog (juce::String (function) + ": Error detected null " + kind + " object for " + kind + " ID : " + juce::String (id));
        }

        return object;
    }

    /** Arguments 1 and 2 (processor and object ID) and the processor. */
    XLuaDeviceDriverProcessor* xfindWithID (lua_State* L, int& objectID)
    {
        int id = 0;
        return XgetNumber (L, 1, id) && XgetNumber (L, 2, objectID) ? XfindProcessor (L, id) : nullptr;
    }
}

//==============================================================================
int XLuaDeviceDriverManager::XTCPServerSetup (lua_State* L)
{
    int id = 0, port = 0, idleTimeout = 0;
    XLuaDeviceDriverProcessor* processor = nullptr;

    if (! XgetNumber (L, 1, id) || ! XgetNumber (L, 2, port) || ! XgetNumber (L, 3, idleTimeout)
        || (processor = XfindProcessor (L, id)) == nullptr)
        return xanswerID (L, 0);

    if (port < 1)
    {
        processor->XZidadidLog ("XTCPServerSetup: Error setup TCP server at Port : " + juce::String (port));
        return xanswerID (L, 0);
    }

    bool ok = false;
    std::unique_ptr<XTCPLuaServer> server;

    {
        // Listening may retry for seconds: not the script's time.
        const XLuaSandbox::XHostTime hostTime (L);
        server = std::make_unique<XTCPLuaServer> (port, ok);
    }

    if (! ok)
    {
        server.reset();
        processor->XZidadidLog ("XTCPServerSetup: Error creating TCP Server Port : " + juce::String (port));
        return xanswerID (L, 0);
    }

    const auto serverID = (int) processor->tcpServerIDs.XnextID (server.get());
    server->serverID = (juce::uint32) serverID;
    server->idleLimit = idleTimeout;
    server->XaddLuaListener (processor);
    server->startThread();
    processor->tcpServers[serverID] = server.release();
    return xanswerID (L, serverID);
}

int XLuaDeviceDriverManager::XTCPServerClose (lua_State* L)
{
    int serverID = 0;
    auto* processor = xfindWithID (L, serverID);

    if (processor == nullptr || xfindObject (*processor, processor->tcpServers, serverID, "XTCPServerClose", "server") == nullptr)
        return xanswer (L, false);

    processor->XcloseTCPServer (serverID);
    return xanswer (L, true);
}

int XLuaDeviceDriverManager::XTCPServerReplyMessage (lua_State* L)
{
    int id = 0, serverID = 0, connectionID = 0;
    juce::MemoryBlock data;
    XLuaDeviceDriverProcessor* processor = nullptr;

    if (! XgetNumber (L, 1, id) || ! XgetNumber (L, 2, serverID) || ! XgetNumber (L, 3, connectionID) || ! XgetBytes (L, 4, data)
        || (processor = XfindProcessor (L, id)) == nullptr)
        return xanswer (L, false);

    auto* server = xfindObject (*processor, processor->tcpServers, serverID, "XTCPServerReplyMessage", "server");

    if (server == nullptr)
        return xanswer (L, false);

    const XLuaSandbox::XHostTime hostTime (L);
    const bool sent = server->XsendMessageToConnection (connectionID, static_cast<const unsigned char*> (data.getData()),
                                                        (unsigned int) data.getSize());
    return xanswer (L, sent);
}

int XLuaDeviceDriverManager::XTCPClientSetup (lua_State* L)
{
    int id = 0, port = 0, idleTimeout = 0;
    juce::String address;
    XLuaDeviceDriverProcessor* processor = nullptr;

    if (! XgetNumber (L, 1, id) || ! XgetText (L, 2, address) || ! XgetNumber (L, 3, port) || ! XgetNumber (L, 4, idleTimeout)
        || (processor = XfindProcessor (L, id)) == nullptr)
        return xanswerID (L, 0);

    if (port < 1 || address.isEmpty())
    {
        processor->XZidadidLog ("XTCPClientSetup: Invalid TCP IP and Port : " + address + ":" + juce::String (port));
        return xanswerID (L, 0);
    }

    const auto clientID = (int) processor->tcpClientIDs.XnextID (processor);
    auto* made = new XTCPLuaClient ((juce::uint32) clientID, address, port, idleTimeout);

    made->XaddLuaListener (processor);
    made->XstartClient();
    processor->tcpClients[clientID] = made;
    return xanswerID (L, clientID);
}

int XLuaDeviceDriverManager::XTCPClientClose (lua_State* L)
{
    int clientID = 0;
    auto* processor = xfindWithID (L, clientID);

    if (processor == nullptr || xfindObject (*processor, processor->tcpClients, clientID, "XTCPClientClose", "client") == nullptr)
        return xanswer (L, false);

    processor->XcloseTCPClient (clientID);
    return xanswer (L, true);
}

int XLuaDeviceDriverManager::XTCPClientIsConnected (lua_State* L)
{
    int clientID = 0;
    auto* processor = xfindWithID (L, clientID);
    auto* client = processor != nullptr ? xfindObject (*processor, processor->tcpClients, clientID, "XTCPClientIsConnected", "client") : nullptr;
    return xanswer (L, client != nullptr && client->XisConnected());
}

int XLuaDeviceDriverManager::XTCPClientSendMessage (lua_State* L)
{
    int id = 0, clientID = 0;
    juce::MemoryBlock data;
    XLuaDeviceDriverProcessor* processor = nullptr;

    if (! XgetNumber (L, 1, id) || ! XgetNumber (L, 2, clientID) || ! XgetBytes (L, 3, data)
        || (processor = XfindProcessor (L, id)) == nullptr)
        return xanswer (L, false);

    auto* client = xfindObject (*processor, processor->tcpClients, clientID, "XTCPClientSendMessage", "client");

    if (client == nullptr)
        return xanswer (L, false);

    // Connecting and writing may wait up to seconds: not the script's time.
    const XLuaSandbox::XHostTime hostTime (L);
    return xanswer (L, client->XsendMessage (data.getData(), (unsigned int) data.getSize()));
}

//==============================================================================
int XLuaDeviceDriverManager::XUDPServerSetup (lua_State* L)
{
    int id = 0, port = 0;
    XLuaDeviceDriverProcessor* processor = nullptr;

    if (! XgetNumber (L, 1, id) || ! XgetNumber (L, 2, port) || (processor = XfindProcessor (L, id)) == nullptr)
        return xanswerID (L, 0);

    if (port < 1)
    {
        processor->XZidadidLog ("XUDPServerSetup: Invalid UDP Server Port : " + juce::String (port));
        return xanswerID (L, 0);
    }

    bool ok = false;
    auto server = std::make_unique<XUDPLuaServer> (port, ok);

    if (! ok)
    {
        server.reset();
        processor->XZidadidLog ("XUDPServerSetup: Error creating UDP Server Port : " + juce::String (port));
        return xanswerID (L, 0);
    }

    const auto serverID = (int) processor->udpServerIDs.XnextID (server.get());
    server->serverID = (juce::uint32) serverID;
    server->XaddLuaListener (processor);
    server->startThread();
    processor->udpServers[serverID] = server.release();
    return xanswerID (L, serverID);
}

int XLuaDeviceDriverManager::XUDPServerClose (lua_State* L)
{
    int serverID = 0;
    auto* processor = xfindWithID (L, serverID);

    if (processor == nullptr || xfindObject (*processor, processor->udpServers, serverID, "XUDPServerClose", "server") == nullptr)
        return xanswer (L, false);

    processor->XcloseUDPServer (serverID);
    return xanswer (L, true);
}

int XLuaDeviceDriverManager::XUDPServerSendMessage (lua_State* L)
{
    int id = 0, serverID = 0, port = 0;
    juce::String address;
    juce::MemoryBlock data;
    XLuaDeviceDriverProcessor* processor = nullptr;

    if (! XgetNumber (L, 1, id) || ! XgetNumber (L, 2, serverID) || ! XgetText (L, 3, address) || ! XgetNumber (L, 4, port)
        || ! XgetBytes (L, 5, data) || (processor = XfindProcessor (L, id)) == nullptr)
        return xanswer (L, false);

    auto* server = xfindObject (*processor, processor->udpServers, serverID, "XUDPServerSendMessage", "server");

    if (server == nullptr)
        return xanswer (L, false);

    bool sent = false;

    {
        const XLuaSandbox::XHostTime hostTime (L);
        sent = server->XsendMessage (address, port, static_cast<const unsigned char*> (data.getData()), (unsigned int) data.getSize());
    }

    if (! sent)
        processor->XZidadidLog ("XUDPServerSendMessage: Error sending UDP message to remote " + address + ":" + juce::String (port));

    return xanswer (L, sent);
}

int XLuaDeviceDriverManager::XUDPClientSendMessage (lua_State* L)
{
    int id = 0, remotePort = 0, localPort = 0;
    juce::String address;
    juce::MemoryBlock data;
    XLuaDeviceDriverProcessor* processor = nullptr;

    if (! XgetNumber (L, 1, id) || ! XgetText (L, 2, address) || ! XgetNumber (L, 3, remotePort) || ! XgetNumber (L, 4, localPort)
        || ! XgetBytes (L, 5, data) || (processor = XfindProcessor (L, id)) == nullptr)
        return xanswer (L, false);

    if (processor->udpClient == nullptr)
    {
        processor->udpClient = std::make_unique<XUDPClient>();
        processor->udpClient->XstartClient();
    }

    bool sent = false;

    {
        const XLuaSandbox::XHostTime hostTime (L);
        sent = processor->udpClient->XsendMessage (address, remotePort, localPort, data.getData(), (unsigned int) data.getSize()) == 1;
    }

    if (! sent)
        processor->XZidadidLog ("XUDPClientSendMessage: Error sending UDP message to remote " + address + ":" + juce::String (remotePort));

    return xanswer (L, sent);
}
