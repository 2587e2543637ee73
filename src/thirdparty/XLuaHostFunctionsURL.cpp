/*
 * Lua-callable functions that give a driver script network clients of two kinds: URL clients,
 * whose replies can be read as JSON, and HTTP clients, which take credentials and choose a
 * certificate check for each request. A setup function creates the client, makes the processor its
 * listener, stores it in the processor's map and returns its number. Later calls pass the driver's
 * id and that number, which are resolved in this order because the client maps belong to the
 * processor. Blocking requests return the reply to the script directly and run under XHostTime,
 * while background ones return only whether the request was taken. A blocking URL request also
 * leaves its parsed reply in the client's entry for the JSON getters to read afterwards.
 */
#include "ids/XGenericParameterID.h"
#include "net/XURLClientConnection.h"
#include "thirdparty/XLuaDeviceDriverManager.h"
#include "thirdparty/XLuaDeviceDriverProcessor.h"
#include "thirdparty/XLuaHostFrame.h"

#include <lua.hpp>

using namespace XLuaHostFrame;

namespace
{
    const juce::String C_processorPrefix ("XLuaDeviceDriverProcessor::");

    /** A URL client of the processor; a missing or empty entry is written to the console with
        the function's own texts (an empty entry is removed). */
    XLuaDeviceDriverProcessor::XURLClientEntry* xfindURLClient (XLuaDeviceDriverProcessor& processor, int clientID, const juce::String& function)
    {
        // Looked up with find and not with operator[], which would create an empty entry for any
        // number a script passes.
        const auto found = processor.urlClients.find (clientID);

        if (found == processor.urlClients.end())
        {
            processor.XZidadidLog (function + ": Error cannot find client ID : " + juce::String (clientID));
            return nullptr;
        }

        if (found->second.client == nullptr)
        {
            // The iterator is dead after the erase, so the message uses clientID. A second call
            // with the same number then takes the branch above.
            processor.urlClients.erase (found);
            processor.XZidadidLog (function + ": Error detected null URL client object for client ID : " + juce::String (clientID));
            return nullptr;
        }

        // Points at the map's own entry, so it must not be used once that entry is erased.
        return &found->second;
    }

    /** An HTTP client of the processor. missingText is written for a missing entry, nullText for
        an empty one (removed). */
    XURLCurlClientConnection* xfindHTTPClient (XLuaDeviceDriverProcessor& processor, int clientID,
                                               const juce::String& missingText, const juce::String& nullText)
    {
        const auto found = processor.httpClients.find (clientID);

        if (found == processor.httpClients.end() || found->second == nullptr)
        {
            // Worked out before the erase, after which found may no longer be compared; the choice
            // of text below still needs it.
            const bool missing = found == processor.httpClients.end();

            if (! missing)
                processor.httpClients.erase (found);

            processor.XZidadidLog ((missing ? missingText : nullText) + juce::String (clientID));
            return nullptr;
        }

        return found->second;
    }

    /** TLS of a request: a URL whose host is the driver's device is checked against that
        device's pinned certificate (pinned at first sight); any other host against the
        system's authorities. */
    void xchooseCertificateCheck (XURLCurlClientConnection& client, const XLuaDeviceDriverProcessor& processor, const juce::String& URL)
    {
        const auto host = juce::URL (URL).getDomain();
        // The empty check keeps a URL without a host from matching a device whose IP text is
        // empty. The comparison is of text, so a host name that leads to the device counts as
        // another host.
        const bool device = host.isNotEmpty() && host == processor.XgetDeviceIP();
        // Written for each request, also with 0, because one client may serve several hosts and
        // would otherwise keep the device of its previous request.
        client.deviceID = device ? (XDSPGenericParameterID::C_genericDeviceMarker | processor.XgetDeviceAddress()) : (juce::uint64) 0;
    }

    int xreplyResults (lua_State* L, const juce::MemoryBlock& reply, int status)
    {
        // The order of the pushes is the order in which the script receives the results: reply,
        // then status.
        XpushBytes (L, reply.getData(), reply.getSize());
        XpushNumber (L, status);
        return 2;
    }

    int xurlResults (lua_State* L, const juce::MemoryBlock& reply, int status, bool isJSON)
    {
        xreplyResults (L, reply, status);
        XpushBoolean (L, isJSON);
        return 3;
    }

    /** The six arguments of a request with a body (processor, client, URL, method, headers, body). */
    struct XRequestArguments
    {
        int processorID = 0, clientID = 0;
        juce::String URL, method, headers, body;

        bool read (lua_State* L, bool withBody)
        {
            // Reading stops at the first argument that fails, so the fields may be partly filled
            // and count only when this returns true. Without a body, method, headers and body stay
            // empty.
            return XgetNumber (L, 1, processorID) && XgetNumber (L, 2, clientID) && XgetText (L, 3, URL)
                && (! withBody || (XgetText (L, 4, method) && XgetText (L, 5, headers) && XgetText (L, 6, body)));
        }
    };

    int xblockingURLRequest (lua_State* L, bool isGet, const juce::String& function)
    {
        XRequestArguments arguments;
        const juce::MemoryBlock nothing;

        // Three results are pushed on each path, so the early exits supply a status of their own:
        // 200 for unreadable arguments or an unknown driver, 400 for an unknown client.
        if (! arguments.read (L, ! isGet))
            return xurlResults (L, nothing, 200, false);

        auto* processor = XfindProcessor (L, arguments.processorID);

        if (processor == nullptr)
            return xurlResults (L, nothing, 200, false);

        auto* entry = xfindURLClient (*processor, arguments.clientID, C_processorPrefix + function);

        if (entry == nullptr)
            return xurlResults (L, nothing, 400, false);

        int status = 0;
        juce::MemoryBlock reply;

        {
            // The scope ends before the reply is parsed: the transfer is kept out of the script's
            // time limit, the parsing is not.
            const XLuaSandbox::XHostTime hostTime (L);
            reply = entry->client->XperformRequest (arguments.URL, isGet, arguments.method, arguments.headers, arguments.body, status);
        }

        // Fills blockingResult for later getter calls. The entry is used again here, so it must
        // not be erased while the request runs.
        const bool isJSON = XURLClientConnection::XparseReplyJSON (reply, entry->blockingResult);
        return xurlResults (L, reply, status, isJSON);
    }

    int xbackgroundURLRequest (lua_State* L, bool isGet, const juce::String& function)
    {
        XRequestArguments arguments;

        if (! arguments.read (L, ! isGet))
        {
            XpushBoolean (L, false);
            return 1;
        }

        auto* processor = XfindProcessor (L, arguments.processorID);
        auto* entry = processor != nullptr ? xfindURLClient (*processor, arguments.clientID, C_processorPrefix + function) : nullptr;
        // The null check comes first because entry is null for an unknown driver as well as for an
        // unknown client. True means queued, not answered.
        XpushBoolean (L, entry != nullptr && entry->client->XqueueRequest (arguments.URL, isGet, arguments.method, arguments.headers, arguments.body));
        return 1;
    }

    /** What the three JSON getters share: the client's stored reply (the one being delivered
        while a reply callback runs) and the first element of the key's array. */
    template <typename Accept, typename Push>
    int xjsonGetter (lua_State* L, const char* function, Accept accept, Push pushEmpty, Push pushValue)
    {
        int id = 0, clientID = 0;
        juce::String key;
        XLuaDeviceDriverProcessor* processor = nullptr;

        if (! XgetNumber (L, 1, id) || ! XgetNumber (L, 2, clientID) || ! XgetText (L, 3, key)
            || (processor = XfindProcessor (L, id)) == nullptr)
        {
            // Arguments that cannot be used give false alone; the exits further down push a second
            // value, empty or found.
            XpushBoolean (L, false);
            return 1;
        }

        // Held until the value is pushed, because stored and property below are references into
        // the client's entry and not copies.
        const juce::ScopedLock lua (XLuaDeviceDriverManager::C_luaSingleThreadLock);
        auto* entry = xfindURLClient (*processor, clientID, function);
        const juce::var nothing;

        if (entry == nullptr)
        {
            XpushBoolean (L, false);
            pushEmpty (L, nothing);
            return 2;
        }

        // The flag belongs to the processor, not to one client. While it is set, a blocking
        // request still fills blockingResult, but the getters keep reading backgroundResult.
        const auto& stored = processor->replyInProgress ? entry->backgroundResult : entry->blockingResult;
        const auto* object = stored.getDynamicObject();
        // A juce::Identifier may not be empty, so an empty key gets a space as a placeholder; the
        // isNotEmpty test below keeps that name from being looked up.
        const juce::Identifier name (key.isEmpty() ? juce::String (" ") : key);

        if (object != nullptr && ! stored.isArray() && key.isNotEmpty() && object->hasProperty (name))
        {
            const auto& property = object->getProperty (name);

            // For a key "a" holding the array "x", 7, the text getter gives true and "x". The
            // integer getter gives false and 0, as the 7 is not the first element. A plain value
            // outside an array is not accepted either.
            if (property.isArray() && property.size() > 0 && accept (property[0]))
            {
                XpushBoolean (L, true);
                pushValue (L, property[0]);
                return 2;
            }
        }

        XpushBoolean (L, false);
        pushEmpty (L, nothing);
        return 2;
    }

    // These four share one signature so that xjsonGetter can take any of them; the two for the
    // empty case ignore the value.
    void xpushEmptyText (lua_State* L, const juce::var&) { XpushText (L, {}); }
    void xpushZero (lua_State* L, const juce::var&)      { XpushNumber (L, 0); }
    void xpushVarText (lua_State* L, const juce::var& v) { XpushText (L, v.toString()); }
    // The integer getter uses this too: a double holds each 32-bit integer exactly.
    void xpushVarNumber (lua_State* L, const juce::var& v) { XpushNumber (L, (double) v); }
}

//==============================================================================
int XLuaDeviceDriverManager::XURLClientSetup (lua_State* L)
{
    auto* processor = XfindProcessor (L);

    if (processor == nullptr)
    {
        // 0 stands for no client here, in the place where the script otherwise gets the client's
        // number.
        XpushNumber (L, 0);
        return 1;
    }

    auto* client = new XURLClientConnection();
    const auto clientID = (int) processor->urlClientIDs.XnextID (client);
    // The number and the listener are set before the client enters the map, so no request can
    // reach it half prepared.
    client->clientID = clientID;
    client->XaddListener (processor);
    // Here operator[] is wanted: it creates the entry, with its reply fields still unset, and the
    // client is put into it.
    processor->urlClients[clientID].client = client;
    XpushNumber (L, clientID);
    return 1;
}

int XLuaDeviceDriverManager::XURLClientClose (lua_State* L)
{
    int id = 0, clientID = 0;
    XLuaDeviceDriverProcessor* processor = nullptr;

    // The client lookup dereferences processor, so it has to come last. It also logs an unknown
    // number, which therefore never reaches XcloseURLClient.
    if (! XgetNumber (L, 1, id) || ! XgetNumber (L, 2, clientID) || (processor = XfindProcessor (L, id)) == nullptr
        || xfindURLClient (*processor, clientID, "XURLClientClose") == nullptr)
    {
        XpushBoolean (L, false);
        return 1;
    }

    processor->XcloseURLClient (clientID);
    XpushBoolean (L, true);
    return 1;
}

// The name given here ends up in the log: an unknown client 7 writes
// "XLuaDeviceDriverProcessor::XURLSendGetRequest: Error cannot find client ID : 7". The flag true
// also means that just three arguments are read.
int XLuaDeviceDriverManager::XURLSendGetRequest (lua_State* L)            { return xblockingURLRequest (L, true, "XURLSendGetRequest"); }
int XLuaDeviceDriverManager::XURLSendRequest (lua_State* L)               { return xblockingURLRequest (L, false, "XURLSendRequest"); }
int XLuaDeviceDriverManager::XURLSendBackgroundGetRequest (lua_State* L)  { return xbackgroundURLRequest (L, true, "XURLSendBackgroundGetRequest"); }
int XLuaDeviceDriverManager::XURLSendBackgroundRequest (lua_State* L)     { return xbackgroundURLRequest (L, false, "XURLSendBackgroundRequest"); }

int XLuaDeviceDriverManager::XURLJsonGetString (lua_State* L)
{
    return xjsonGetter (L, "XURLJsonGetString", [] (const juce::var& v) { return v.isString(); }, &xpushEmptyText, &xpushVarText);
}

int XLuaDeviceDriverManager::XURLJsonGetInteger (lua_State* L)
{
    // A whole number too large for 32 bits is held by juce::var as a 64-bit one, which isInt
    // refuses, so the script gets false and 0.
    return xjsonGetter (L, "XURLJsonGetInteger", [] (const juce::var& v) { return v.isInt(); }, &xpushZero, &xpushVarNumber);
}

int XLuaDeviceDriverManager::XURLJsonGetDouble (lua_State* L)
{
    // The type has to match exactly: a JSON 5 is stored as an integer and gives false and 0, while
    // 5.0 gives true and its value.
    return xjsonGetter (L, "XURLJsonGetDouble", [] (const juce::var& v) { return v.isDouble(); }, &xpushZero, &xpushVarNumber);
}

//==============================================================================
int XLuaDeviceDriverManager::XHTTPClientSetup (lua_State* L)
{
    auto* processor = XfindProcessor (L);

    if (processor == nullptr)
    {
        XpushNumber (L, 0);
        return 1;
    }

    auto* client = new XURLCurlClientConnection();
    // HTTP clients have their own numbering and map, so the same number may stand for one client
    // of each kind. A number is valid only with the functions of the kind that issued it.
    const auto clientID = (int) processor->httpClientIDs.XnextID (client);
    client->connectionID = clientID;
    client->XaddListener (processor);
    // The map holds the bare client with no reply fields beside it, so the JSON getters have
    // nothing to read for HTTP clients.
    processor->httpClients[clientID] = client;
    XpushNumber (L, clientID);
    return 1;
}

int XLuaDeviceDriverManager::XHTTPClientClose (lua_State* L)
{
    int id = 0, clientID = 0;
    XLuaDeviceDriverProcessor* processor = nullptr;

    if (! XgetNumber (L, 1, id) || ! XgetNumber (L, 2, clientID) || (processor = XfindProcessor (L, id)) == nullptr
        || xfindHTTPClient (*processor, clientID, "XHTTLClientClose: Error cannot find client ID : ",
                            "XHTTLClientClose: Error detected null URL client object for client ID : ") == nullptr)
    {
        XpushBoolean (L, false);
        return 1;
    }

    processor->XcloseHTTPClient (clientID);
    XpushBoolean (L, true);
    return 1;
}

int XLuaDeviceDriverManager::XHTTPSetPassword (lua_State* L)
{
    int id = 0, clientID = 0;
    juce::String credentials;
    XLuaDeviceDriverProcessor* processor = nullptr;
    // Serves for a missing and for an empty entry alike, so the log line does not tell the two
    // apart.
    const auto text = C_processorPrefix + "XHTTPClientSetPassword: Error detected null URL client object for client ID : ";

    if (! XgetNumber (L, 1, id) || ! XgetNumber (L, 2, clientID) || ! XgetText (L, 3, credentials)
        || (processor = XfindProcessor (L, id)) == nullptr)
    {
        XpushBoolean (L, false);
        return 1;
    }

    auto* client = xfindHTTPClient (*processor, clientID, text, text);

    if (client != nullptr)
        client->XsetCredentials (credentials);

    XpushBoolean (L, client != nullptr);
    return 1;
}

int XLuaDeviceDriverManager::XHTTPSendRequest (lua_State* L)
{
    XRequestArguments arguments;
    const juce::MemoryBlock nothing;

    if (! arguments.read (L, true))
        return xreplyResults (L, nothing, 400);

    auto* processor = XfindProcessor (L, arguments.processorID);

    if (processor == nullptr)
        return xreplyResults (L, nothing, 200);

    auto* client = xfindHTTPClient (*processor, arguments.clientID,
                                    C_processorPrefix + "XHTTPSendRequest: Error cannot find client ID : ",
                                    C_processorPrefix + "XHTTPSendRequest: Error detected null URL client object for client ID : ");

    if (client == nullptr)
        return xreplyResults (L, nothing, 400);

    // Stays 400 with an empty reply if the transfer sets neither.
    int status = 400;
    juce::MemoryBlock reply;

    {
        const XLuaSandbox::XHostTime hostTime (L);
        // Has to come before the send, which works with the client's deviceID as it then stands.
        xchooseCertificateCheck (*client, *processor, arguments.URL);
        // The length is in bytes, not characters: a body "né" has 2 characters but 3 bytes in
        // UTF-8. The raw pointer stays valid because arguments outlives the call and its body is
        // not changed.
        client->XsendURLRequestData (arguments.URL, arguments.method, arguments.headers, arguments.body.toRawUTF8(),
                                     arguments.body.getNumBytesAsUTF8(), status, reply);
    }

    return xreplyResults (L, reply, status);
}

int XLuaDeviceDriverManager::XHTTPSendBackgroundRequest (lua_State* L)
{
    XRequestArguments arguments;
    XLuaDeviceDriverProcessor* processor = nullptr;

    if (! arguments.read (L, true) || (processor = XfindProcessor (L, arguments.processorID)) == nullptr)
    {
        XpushBoolean (L, false);
        return 1;
    }

    const auto text = C_processorPrefix + "XHTTPSendAsyncRequest: Error detected null URL client object for client ID : ";
    auto* client = xfindHTTPClient (*processor, arguments.clientID, text, text);

    // One transfer at a time: a request while the client's transfer runs is refused.
    if (client == nullptr || client->XisStreaming() || client->isThreadRunning())
    {
        // The refused request is not queued, so the script has to send it again; an unknown client
        // gives the same false.
        XpushBoolean (L, false);
        return 1;
    }

    // Chosen only after the busy check, because deviceID belongs to the client and must not change
    // under a running transfer.
    xchooseCertificateCheck (*client, *processor, arguments.URL);
    client->XsendAsyncURLRequest (arguments.URL, arguments.method, arguments.headers, arguments.body);
    // True says that the transfer was handed over; its outcome is not known at this point.
    XpushBoolean (L, true);
    return 1;
}
