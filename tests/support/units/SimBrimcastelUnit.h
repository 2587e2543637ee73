#pragma once

#include "support/TestStreamAcceptor.h"
#include "support/units/SimUnitNetwork.h"
#include "support/units/SimMisbehaviour.h"
#include "support/units/SimUnitScript.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

/** A Brimcastel unit on the simulated network: HTTPS on the family's unit port with a
    self-signed certificate (on the tests' own TLS acceptor). POST /auth with the logon form sets
    a session cookie; any other request without a valid session gets 401. It answers
    /system/device.info and /system/device.currentvalue, reads the /api actions with jansson
    (set, get, command), stores /files/<path> uploads and keeps /sse streams open for events
    sent on demand. It announces itself on demand through the framework's network-service
    advertiser, as units are found on the network.

    Scripts are keyed by the request path ("/api", "/auth", "/files/a.bin"); statuses with
    SimBehaviour::status.

    The identity reply carries the unit's address and the network's mask and gateway; the
    default model is the program's built-in Brimcastel DSP definition, which it makes a proxy of.
    Every unit of a process starts with the process's one self-signed certificate; a unit given
    a saved state (loadState) presents the state's certificate from then on, so a unit restarted
    with its saved state is the one the program pinned. */
class SimBrimcastelUnit
{
public:
    /** A fresh self-signed certificate and its private key (PEM texts), such as a host posing
        as a unit presents. */
    static std::pair<std::string, std::string> makeCertificate (const std::string& commonName);

    /** Serves HTTPS at once, or, given serveAtOnce false, from startServing on (a unit program
        that loads its saved state first, so that it never presents another certificate). */
    SimBrimcastelUnit (SimUnitNetwork& network, unsigned long long deviceID, const std::string& model = C_defaultModel,
                       bool serveAtOnce = true);
    ~SimBrimcastelUnit();

    /** The built-in definition of the family the program makes a proxy for. */
    static constexpr const char* C_defaultModel = "GENERIC_BRIMCASTEL_DSP";

    const std::string address;
    const unsigned long long deviceID;
    /** The logon form the unit accepts. */
    std::string logon = "username=admin&password=hubnorek";

    /** "00:1C:2A:..." of the device ID. */
    std::string macText() const;
    /** What service discovery reports of the unit: "<kind>-<MAC>-<address>". */
    std::string description() const;

    /** Announces the unit through the framework's network-service advertiser: its description
        (or the text given) under the service type, to the port on the broadcast address of
        every interface but 127.0.0.1 (the framework's rule, so tests that announce run in a
        network namespace of their own), every intervalMs. Called again, the new announcement
        replaces the old one. The port is also where malformed datagrams go from then on. */
    void startAnnouncing (const std::string& serviceType, int port, int intervalMs = 300, const std::string& text = {});
    void stopAnnouncing();
    /** The PC's discovery port (the settings' default until told). */
    void setDiscoveryPort (int port) { discoveryPort = port; }

    void script (const std::string& path, SimBehaviour behaviour) { scripts.set (path, behaviour); }
    void release() { scripts.release(); }
    int heldCount() { return scripts.heldCount(); }

    struct Request
    {
        std::string method, path, contentType, body;
        bool withSession = false;
        /** /api bodies: whether jansson read them as JSON. */
        bool validJSON = false;
    };

    std::vector<Request> received();
    /** The "METHOD path" of each request so far. */
    std::vector<std::string> receivedLines();
    bool waitForRequests (size_t count, int timeoutMs = 5000);
    void clearReceived();

    /** The properties of the identity reply, in order (name, JSON value text). */
    void setInfo (const std::vector<std::pair<std::string, std::string>>& properties);
    /** Values of /api set and get and of the current-value reply (JSON value texts). A value set
        here changed on the unit: it goes as one event {"<target>":<json>} on every open stream,
        as the family tells of changes. */
    void setValue (const std::string& target, const std::string& json);
    std::string value (const std::string& target);
    /** A body the unit sends as it stands for any request of the path (a session still needed). */
    void setRawReply (const std::string& path, const std::string& body);
    std::string file (const std::string& path);

    /** Forgets every session: the next request gets 401. */
    void expireSessions();

    /** Ends every open connection (its streams too), as a unit that restarts does. */
    void endConnections() { acceptor->closeConnections(); }

    /** A slow link: from now on the unit writes its replies and reads the requests at these
        many bytes a second, a few at a time (0: as fast as it can). */
    void setLinkRates (size_t replyBytesPerSecond, size_t requestBytesPerSecond)
    {
        replyRate = replyBytesPerSecond;
        requestRate = requestBytesPerSecond;
    }

    /** Streams open on /sse now. */
    int streamCount();
    bool waitForStream (int timeoutMs = 5000);
    /** One event on every open stream. */
    void sendEvent (const std::string& json);
    /** Raw bytes on every open stream (parts of events). */
    void sendStreamBytes (const std::string& bytes);


    //==============================================================================
    /** Misbehaviour on demand: how the HTTPS channel answers from now on. Requests are recorded
        in every mode; but for silent, scripts still apply first and requests are acted on.
        - twice: every response is written twice on its connection;
        - random: as many random bytes as the response (never starting as a status line);
        - silent: nothing is answered nor acted on, the connection stays open until the peer or
          the unit ends it;
        - oversized: the response's status with a JSON body of C_oversizedBody bytes. */
    void misbehave (SimMisbehaviour mode) { misbehaviour = mode; }
    SimMisbehaviour currentMisbehaviour() const { return misbehaviour.load(); }
    /** One byte beyond the largest reply the program's HTTP client keeps. */
    static const size_t C_oversizedBody;

    /** Sends count announcements the program's discovery reader refuses, from the unit's address
        to the discovery port on the PC's address, by turns: bytes that are not XML, an element
        cut short, an element of the service type naming no instance, and a well-formed
        announcement longer than the reader takes. */
    void sendMalformedDatagrams (int count);

    /** Everything a restart keeps as bytes: the logon, identity properties, values, files, raw
        replies, and the certificate with its private key. A JSON object: "format" is
        C_stateFormat, "certificate" and "key" are PEM texts, every other text is base64.
        Sessions are not kept: a restarted unit wants a new logon. */
    std::string saveState();

    /** What the unit holds of a design (SimDesignSummary): the files uploaded to it. */
    std::string designSummary();
    /** Takes a saved state back; false, and nothing changed, when the bytes are not a saved
        state (or its certificate and key are unusable). With another certificate than the
        present one the unit's listener restarts with it (open connections end there); no
        request may be held by a script meanwhile. */
    bool loadState (const std::string& state);
    /** Starts serving HTTPS, unless it does already. */
    void startServing();
    static constexpr const char* C_stateFormat = "sim-brimcastel-unit-state/1";

private:
    std::atomic<SimMisbehaviour> misbehaviour { SimMisbehaviour::none };
    std::atomic<size_t> replyRate { 0 }, requestRate { 0 };
    void serve (TestStream& stream);
    /** Writes a response as the current misbehaviour has it; false when the connection failed. */
    bool deliver (TestStream& stream, const std::string& reply);
    /** Writes at the link's rate; false when the connection failed. */
    bool writeOnLink (TestStream& stream, const std::string& bytes);
    /** Reads at the link's rate (see TestStream::read). */
    int readOnLink (TestStream& stream, char* buffer, int size, int timeoutMs);
    /** (Re)starts the listener with the unit's certificate. */
    void startAcceptor();
    std::string answer (const Request& request, bool& keepStream);
    static std::string response (int status, const std::string& body, const std::string& extraHeaders = {});

    SimUnitNetwork& network;
    SimUnitScript scripts;
    std::mutex lock;
    std::vector<Request> requests;
    std::vector<std::pair<std::string, std::string>> info;
    std::map<std::string, std::string> values, files, rawReplies;
    std::string certificatePEM, keyPEM;
    std::atomic<int> discoveryPort;
    std::set<std::string> sessions;
    int nextSession = 1;
    /** Sessions of a unit's earlier life (another instance, a process before a restart) are
        not taken for its own, as a real unit's random session IDs are not. */
    const std::string sessionNonce;
    /** Bytes waiting for each open stream; its handler thread writes them. */
    std::map<int, std::string> outboxes;
    int nextStream = 1;
    std::atomic<bool> stopping { false };
    std::unique_ptr<TestStreamAcceptor> acceptor;
    std::unique_ptr<juce::NetworkServiceDiscovery::Advertiser> advertiser;
};
