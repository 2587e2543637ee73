/*
 * Simulates a networked unit that speaks HTTP and server-sent events over a certificate-backed
 * stream, and can be told to misbehave. The acceptor hands each connection to serve, which parses
 * a request, records it, lets a script or the misbehaviour setting change the outcome, and
 * otherwise sends what answer builds from the unit's state. An event stream keeps its handler:
 * setValue and sendEvent queue text in per-stream outboxes, which the handler empties. One lock
 * guards the state shared by test and handler threads. It is not recursive, so no method may call
 * another locking one while holding it.
 */
#include "support/units/SimBrimcastelUnit.h"

#include "support/units/SimDesignSummary.h"

#include "support/TestPrograms.h"

#include <jansson.h>

#include "net/XURLCurlClientConnection.h"
#include "net/protocols/XBrimcastelServiceList.h"
#include "services/XSystemSetting.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

namespace
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // string.
    std::string bytesOf (const juce::File& file)
    {
        std::ifstream in (file.getFullPathName().toStdString(), std::ios::binary);
        return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
    }

    /** One self-signed certificate for every simulated unit of the process (PEM texts). */
    struct UnitCertificate
    {
        // Runs openssl through makeCertificate, which costs a process start; hence one instance is
        // shared by the units.
        UnitCertificate()
        {
            const auto made = SimBrimcastelUnit::makeCertificate ("brimcastel-unit");
            certificate = made.first;
            key = made.second;
        }

        std::string certificate, key;
    };

    const UnitCertificate& unitCertificate()
    {
        // Built on the first call and only once, even if several threads come here together.
        static const UnitCertificate certificate;
        return certificate;
    }

    // Finds a header's value whatever the case of its name. The name must be given in lower case,
    // and head must still end with the last header's line break, or that header's value has no end
    // to be found.
    std::string header (const std::string& head, const std::string& name)
    {
        std::string lower = head;

        // Lower-casing byte by byte keeps the length, so a position found in lower is valid in
        // head, from which the value is taken in its own case.
        for (auto& c : lower)
            c = (char) std::tolower ((unsigned char) c);

        // The line break in front keeps the name from matching inside another header's name or
        // value, and the request line from matching at all.
        const auto at = lower.find ("\r\n" + name + ":");

        if (at == std::string::npos)
            return {};

        // The 3 covers the two line break characters before the name and the colon after it. For
        // "\r\nCookie: a" with the break at 20, start is 20 + 6 + 3 = 29, the blank, which the
        // loop below skips.
        auto start = at + name.size() + 3;
        const auto end = head.find ("\r\n", start);

        while (start < end && head[start] == ' ')
            ++start;

        return head.substr (start, end - start);
    }

    // The blank line ends the event for the reader. The JSON has to be on one line, because a line
    // break in it would end the data field early.
    std::string eventOf (const std::string& json)
    {
        return "event: sse-message\ndata: " + json + "\n\n";
    }

    // JSON_ENCODE_ANY lets bare values through as well as objects and arrays: the number 5 gives
    // "5" and the string a gives "\"a\"". A value that cannot be written gives an empty string.
    std::string dump (json_t* value)
    {
        auto* text = json_dumps (value, JSON_COMPACT | JSON_ENCODE_ANY);
        std::string result = text != nullptr ? text : "";
        // json_dumps hands over an allocated buffer, so it is freed once copied. The json value
        // itself stays the caller's.
        free (text);
        return result;
    }
}

std::pair<std::string, std::string> SimBrimcastelUnit::makeCertificate (const std::string& commonName)
{
    const auto folder = juce::File::createTempFile ("sim-brimcastel");
    folder.createDirectory();
    const auto certificateFile = folder.getChildFile ("unit-cert.pem"), keyFile = folder.getChildFile ("unit-key.pem");
    int exitCode = -1;
    // "-nodes" leaves the key unencrypted, so that openssl does not stop to ask for a passphrase
    // and the acceptor can take the key text as it is.
    runProgram ({ "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                  "-keyout", keyFile.getFullPathName(), "-out", certificateFile.getFullPathName(), "-days", "1",
                  "-subj", juce::String ("/CN=" + commonName) }, exitCode);
    // Both files have to be read before the folder is deleted.
    auto made = std::make_pair (bytesOf (certificateFile), bytesOf (keyFile));
    folder.deleteRecursively();
    return made;
}

// One byte past the client connection's C_maximumReplyBytes, so the oversized reply follows that
// constant when it changes.
const size_t SimBrimcastelUnit::C_oversizedBody = XURLCurlClientConnection::C_maximumReplyBytes + 1;

SimBrimcastelUnit::SimBrimcastelUnit (SimUnitNetwork& net, unsigned long long id, const std::string& model, bool serveAtOnce)
    : address (net.allocateAddress()), deviceID (id), network (net), certificatePEM (unitCertificate().certificate),
      keyPEM (unitCertificate().key), discoveryPort (XSystemSetting::C_defaultBrimcastelDiscoveryPort),
      sessionNonce (std::to_string (std::random_device {}()))
{
    // The values are JSON texts, not plain strings, which is why they carry their own quotes:
    // answer pastes them into a body unchanged. The dhcp entry is the string "false", not a JSON
    // boolean.
    info = { { "/system/network.ip", "\"" + address + "\"" }, { "/system/network.netmask", "\"" + network.mask() + "\"" },
             { "/system/network.gateway", "\"" + network.gateway() + "\"" }, { "/system/network.dhcp", "\"false\"" },
             { "/system/network.mac", "\"" + macText() + "\"" }, { "/system/model.name", "\"" + model + "\"" },
             { "/system/device.name", "\"Unit " + address + "\"" } };

    // Comes last because a client may connect as soon as the acceptor exists, and info is filled
    // above without the lock.
    if (serveAtOnce)
        startAcceptor();
}

// Does nothing if the unit already serves, so a second call leaves open connections alone.
void SimBrimcastelUnit::startServing()
{
    if (acceptor == nullptr)
        startAcceptor();
}

void SimBrimcastelUnit::startAcceptor()
{
    // The old acceptor goes before the new one is built. Assigning the new one directly would
    // build it while the old one still held the same address and port.
    acceptor.reset();
    TestStreamAcceptor::Options options;
    options.address = address;
    options.port = network.brimcastel.unitPort;
    options.certificatePEM = certificatePEM;
    options.keyPEM = keyPEM;
    acceptor = std::make_unique<TestStreamAcceptor> (options, [this] (TestStream& s) { serve (s); });
}

SimBrimcastelUnit::~SimBrimcastelUnit()
{
    stopAnnouncing();
    // Set before the acceptor goes: the handler loops look at it between reads and writes, and
    // return. The scripts are closed before the acceptor too, since a handler may be inside
    // holdHere.
    stopping = true;
    scripts.closeAll();
    acceptor.reset();
}

// Writes the low 48 bits of the id, highest byte first: 0x0102030405FF gives "01:02:03:04:05:FF".
// Higher bits are dropped.
std::string SimBrimcastelUnit::macText() const
{
    // Six pairs of digits, five colons and the terminating zero make 12 + 5 + 1 = 18.
    char text[18];
    std::snprintf (text, sizeof (text), "%02X:%02X:%02X:%02X:%02X:%02X", (unsigned) (deviceID >> 40) & 0xFF, (unsigned) (deviceID >> 32) & 0xFF,
                   (unsigned) (deviceID >> 24) & 0xFF, (unsigned) (deviceID >> 16) & 0xFF, (unsigned) (deviceID >> 8) & 0xFF, (unsigned) deviceID & 0xFF);
    return text;
}

std::string SimBrimcastelUnit::description() const
{
    return "AMP-" + macText() + "-" + address;
}

void SimBrimcastelUnit::startAnnouncing (const std::string& serviceType, int port, int intervalMs, const std::string& text)
{
    stopAnnouncing();
    // Kept for sendMalformedDatagrams, which aims at the port announced last, or at the default
    // one if nothing has been announced.
    discoveryPort = port;
    // The first port is the one the announcements are broadcast to; unitPort is the one they tell
    // clients to connect to. An empty text stands for description().
    advertiser = std::make_unique<juce::NetworkServiceDiscovery::Advertiser> (
        juce::String (serviceType), juce::String (juce::CharPointer_UTF8 ((text.empty() ? description() : text).c_str())), port,
        network.brimcastel.unitPort, juce::RelativeTime::milliseconds (intervalMs));
}

void SimBrimcastelUnit::stopAnnouncing()
{
    advertiser.reset();
}

//==============================================================================
std::vector<SimBrimcastelUnit::Request> SimBrimcastelUnit::received()
{
    // Hands out a copy, as handlers go on adding to the list.
    const std::lock_guard<std::mutex> guard (lock);
    return requests;
}

std::vector<std::string> SimBrimcastelUnit::receivedLines()
{
    std::vector<std::string> lines;

    // Gives lines such as "POST /api", in the order in which the requests were recorded over all
    // connections.
    for (const auto& r : received())
        lines.push_back (r.method + " " + r.path);

    return lines;
}

// Counts all requests since the last clearReceived, not since the call. The count is looked at
// before the clock, so requests already in are enough even with a timeout of 0.
bool SimBrimcastelUnit::waitForRequests (size_t count, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (received().size() < count)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return true;
}

void SimBrimcastelUnit::clearReceived()
{
    const std::lock_guard<std::mutex> guard (lock);
    requests.clear();
}

// Replaces the whole list, including the network entries set at construction. The second of each
// pair must be JSON text, with quotes if it is a string.
void SimBrimcastelUnit::setInfo (const std::vector<std::pair<std::string, std::string>>& properties)
{
    const std::lock_guard<std::mutex> guard (lock);
    info = properties;
}

void SimBrimcastelUnit::setValue (const std::string& target, const std::string& json)
{
    // A target that is not UTF-8 cannot be named in an event.
    auto* name = json_stringn (target.data(), target.size());
    // Built before the lock is taken. With a name that is not UTF-8 the event is an empty string,
    // so the value is still stored below while the streams get nothing.
    const auto event = name != nullptr ? eventOf ("{" + dump (name) + ":" + json + "}") : std::string();
    json_decref (name);

    const std::lock_guard<std::mutex> guard (lock);
    values[target] = json;

    // Only queues the text: each stream's handler sends it on its next round. A stream opened
    // later does not get this event and has to ask for the current values.
    for (auto& outbox : outboxes)
        outbox.second += event;
}

std::string SimBrimcastelUnit::value (const std::string& target)
{
    const std::lock_guard<std::mutex> guard (lock);
    return values[target];
}

// The body is sent with status 200 in place of the path's normal answer, whatever the method, but
// still only to a request with a valid session. It need not be JSON. "/auth" is answered before
// this is looked up.
void SimBrimcastelUnit::setRawReply (const std::string& path, const std::string& body)
{
    const std::lock_guard<std::mutex> guard (lock);
    rawReplies[path] = body;
}

// Takes the path as an upload stored it, without "/files" but with the slash: what was posted to
// "/files/a.bin" is found under "/a.bin".
std::string SimBrimcastelUnit::file (const std::string& path)
{
    const std::lock_guard<std::mutex> guard (lock);
    return files[path];
}

// Later requests get 401 until the client logs on again. Streams already open go on, because the
// session is looked up only when a request is read.
void SimBrimcastelUnit::expireSessions()
{
    const std::lock_guard<std::mutex> guard (lock);
    sessions.clear();
}

// A stream counts from the moment its outbox exists, which is after the reply's headers have been
// written.
int SimBrimcastelUnit::streamCount()
{
    const std::lock_guard<std::mutex> guard (lock);
    return (int) outboxes.size();
}

bool SimBrimcastelUnit::waitForStream (int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    while (streamCount() == 0)
    {
        if (std::chrono::steady_clock::now() > deadline)
            return false;

        std::this_thread::sleep_for (std::chrono::milliseconds (5));
    }

    return true;
}

void SimBrimcastelUnit::sendEvent (const std::string& json)
{
    sendStreamBytes (eventOf (json));
}

// Adds the bytes without any framing, so a test can send half an event or something that is no
// event. Only the streams open now get them; with none open they are lost.
void SimBrimcastelUnit::sendStreamBytes (const std::string& bytes)
{
    const std::lock_guard<std::mutex> guard (lock);

    for (auto& outbox : outboxes)
        outbox.second += bytes;
}

//==============================================================================
std::string SimBrimcastelUnit::response (int status, const std::string& body, const std::string& extraHeaders)
{
    const char* reason = status == 200 ? "OK" : status == 401 ? "Unauthorized" : status == 400 ? "Bad Request" : "Status";
    return "HTTP/1.1 " + std::to_string (status) + " " + reason + "\r\nContent-Type: application/json\r\nContent-Length: "
           + std::to_string (body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

// Handles one connection until it ends. Several requests may follow each other on it, and bytes
// read past the end of one stay in pending for the next.
void SimBrimcastelUnit::serve (TestStream& stream)
{
    std::string pending;
    std::vector<char> chunk (1 << 16);

    for (;;)
    {
        const auto headEnd = pending.find ("\r\n\r\n");

        if (headEnd == std::string::npos)
        {
            const int n = readOnLink (stream, chunk.data(), (int) chunk.size(), 50);

            // A negative count ends the connection. Zero means nothing came in time: nothing is
            // appended and the loop turns, so stopping is noticed even on an idle connection.
            if (n < 0 || stopping)
                return;

            pending.append (chunk.data(), (size_t) n);
            continue;
        }

        // Keeps the line break of the last header, which the header function needs to find the end
        // of that value.
        const auto head = pending.substr (0, headEnd + 2);
        // Without the header the text is empty and strtoul gives 0, so the request is taken to
        // have no body.
        const auto length = (size_t) std::strtoul (header (head, "content-length").c_str(), nullptr, 10);

        // A client that sends "Expect" holds its body back until told to go on. The interim reply
        // is needed only if no body byte has come yet, which is when pending ends with the head's
        // four closing characters. A silent unit writes nothing, not even this.
        if (! header (head, "expect").empty() && pending.size() == headEnd + 4 && misbehaviour != SimMisbehaviour::silent)
            stream.write (std::string ("HTTP/1.1 100 Continue\r\n\r\n"));

        while (pending.size() < headEnd + 4 + length)
        {
            const int n = readOnLink (stream, chunk.data(), (int) chunk.size(), 50);

            if (n < 0 || stopping)
                return;

            pending.append (chunk.data(), (size_t) n);
        }

        Request request;
        const auto firstLine = head.substr (0, head.find ("\r\n"));
        const auto blank = firstLine.find (' ');
        request.method = firstLine.substr (0, blank);
        // The path lies between the first two blanks. In "GET /sse HTTP/1.1" they are at 3 and 8,
        // so 8 - 3 - 1 = 4 characters from position 4 give "/sse".
        request.path = firstLine.substr (blank + 1, firstLine.find (' ', blank + 1) - blank - 1);
        request.contentType = header (head, "content-type");
        request.body = pending.substr (headEnd + 4, length);
        // Removes just this request, so one that was sent right behind it is parsed on the next
        // round.
        pending.erase (0, headEnd + 4 + length);

        const auto cookie = header (head, "cookie");
        {
            const std::lock_guard<std::mutex> guard (lock);
            const auto at = cookie.find ("session=");
            // The 8 is the length of "session=". Without a ";" after it the computed length is
            // huge, and substr stops at the end of the text. The test for npos has to come first,
            // as substr would throw on a start past the end.
            request.withSession = at != std::string::npos && sessions.count (cookie.substr (at + 8, cookie.find (';', at) - at - 8)) != 0;
        }

        if (request.path == "/api")
        {
            // Parsed here only to note whether the body is JSON; answer parses it again for its
            // content. The result may be null, which json_decref accepts.
            json_error_t error;
            auto* body = json_loadb (request.body.data(), request.body.size(), 0, &error);
            request.validJSON = body != nullptr;
            json_decref (body);
        }

        {
            const std::lock_guard<std::mutex> guard (lock);
            // Recorded before any reply is decided, so requests show up in received() even if the
            // unit stays silent, closes or cuts its reply short.
            requests.push_back (request);
        }

        if (misbehaviour == SimMisbehaviour::silent)
            continue;

        const auto behaviour = scripts.take (request.path);
        bool keepStream = false;
        std::string reply;

        switch (behaviour.kind)
        {
            // The answer is made after the hold, so it shows the unit's state at release,
            // including changes the test made meanwhile.
            case SimBehaviour::hold:       scripts.holdHere(); reply = answer (request, keepStream); break;
            case SimBehaviour::close:      stream.shutdown(); return;
            // Skips answer altogether: the scripted status changes nothing in the unit, and a
            // logon answered this way opens no session.
            case SimBehaviour::httpStatus: reply = response (behaviour.value, {}); break;
            default:                       reply = answer (request, keepStream); break;
        }

        // The request has been carried out in full by now; only the reply is cut. With a value of
        // 10, "HTTP/1.1 200 OK" ends after "HTTP/1.1 2". A value beyond the reply's length sends
        // all of it and then closes.
        if (behaviour.kind == SimBehaviour::truncate)
        {
            stream.write (reply.substr (0, (size_t) behaviour.value));
            stream.shutdown();
            return;
        }

        if (! deliver (stream, reply))
            return;

        if (keepStream)
        {
            int id = 0;
            {
                const std::lock_guard<std::mutex> guard (lock);
                id = nextStream++;
                // Naming the entry creates an empty outbox, which makes the stream visible to
                // setValue, sendStreamBytes and streamCount.
                outboxes[id];
            }

            // The handler's thread alone writes on its stream: events wait in its outbox.
            for (;;)
            {
                std::string out;
                {
                    const std::lock_guard<std::mutex> guard (lock);
                    // Takes all the waiting text under the lock and writes it after release, so a
                    // slow client does not block the test or other handlers.
                    out.swap (outboxes[id]);
                }

                // The short read paces the loop and notices when the client has gone. What the
                // client sends on the stream is discarded.
                if (stopping || (! out.empty() && ! stream.write (out)) || stream.read (chunk.data(), (int) chunk.size(), 10) < 0)
                    break;
            }

            const std::lock_guard<std::mutex> guard (lock);
            // Without this, streamCount would go on counting the ended stream and its outbox would
            // keep growing.
            outboxes.erase (id);
            return;
        }
    }
}

// Sends a finished reply in the way misbehaviour asks for. Only the normal path keeps to
// replyRate; the other forms write at full speed. False means that the connection is to be given
// up.
bool SimBrimcastelUnit::deliver (TestStream& stream, const std::string& reply)
{
    switch (misbehaviour.load())
    {
        case SimMisbehaviour::twice:
            return stream.write (reply) && stream.write (reply);

        case SimMisbehaviour::random:
        {
            std::mt19937 generator (std::random_device {}());
            // As long as the real reply, but at least one byte, so that noise[0] exists.
            std::string noise (std::max<size_t> (reply.size(), 1), '\0');

            for (auto& c : noise)
                c = (char) (generator() & 0xFF);

            // Never the start of a status line the client could take for one.
            if (noise[0] == 'H')
                noise[0] = 'h';

            return stream.write (noise);
        }

        case SimMisbehaviour::oversized:
        {
            // Keeps the status line of the real reply and replaces its headers and body, so the
            // reply looks normal until its length is read.
            const auto statusEnd = reply.find ("\r\n");
            const std::string opening = "{\"padding\":\"", closing = "\"}";
            const auto head = reply.substr (0, statusEnd) + "\r\nContent-Type: application/json\r\nContent-Length: "
                              + std::to_string (C_oversizedBody) + "\r\n\r\n" + opening;

            if (! stream.write (head))
                return false;

            const std::string padding (1 << 16, 'x');

            // Opening and closing take 12 and 2 bytes, so the padding is C_oversizedBody - 14 and
            // the body matches its Content-Length exactly. It goes out in pieces of 65536 bytes to
            // avoid building it whole in memory.
            for (size_t left = C_oversizedBody - opening.size() - closing.size(); left > 0;)
            {
                const auto n = std::min (left, padding.size());

                // A client that stops reading once the limit is passed makes the write fail, which
                // ends the sending early.
                if (! stream.write (padding.data(), n))
                    return false;

                left -= n;
            }

            return stream.write (closing);
        }

        case SimMisbehaviour::none:
        case SimMisbehaviour::silent:
        default:
            return writeOnLink (stream, reply);
    }
}

namespace
{
    /** What the link carries in 50 ms at the rate, at least one byte. */
    size_t stepOf (size_t rate) { return std::max<size_t> (1, rate / 20); }
}

// Sends in steps of about 50 ms. At 100000 bytes a second a step is 5000 bytes, followed by a
// sleep of 50000 microseconds; at 10 it is one byte and 100000 microseconds.
bool SimBrimcastelUnit::writeOnLink (TestStream& stream, const std::string& bytes)
{
    for (size_t sent = 0; sent < bytes.size();)
    {
        // Read anew for each step, so a test can change the speed in the middle of a reply. Zero
        // means no limit: the rest goes out at once, and the division below is not reached.
        const auto rate = replyRate.load();

        if (rate == 0)
            return stream.write (bytes.data() + sent, bytes.size() - sent);

        const auto n = std::min (stepOf (rate), bytes.size() - sent);

        if (stopping || ! stream.write (bytes.data() + sent, n))
            return false;

        sent += n;
        std::this_thread::sleep_for (std::chrono::microseconds (n * 1000000 / rate));
    }

    return true;
}

int SimBrimcastelUnit::readOnLink (TestStream& stream, char* buffer, int size, int timeoutMs)
{
    const auto rate = requestRate.load();

    if (rate == 0)
        return stream.read (buffer, size, timeoutMs);

    // Asking for no more than one step leaves the rest in the connection, so that the sender is
    // slowed down as well.
    const int n = stream.read (buffer, (int) std::min ((size_t) size, stepOf (rate)), timeoutMs);

    // Sleeps for the bytes that really came. After a timeout or an end there is nothing to pay
    // for.
    if (n > 0)
        std::this_thread::sleep_for (std::chrono::microseconds ((size_t) n * 1000000 / rate));

    return n;
}

// Builds the reply and carries out the request's effect on the unit. It takes the lock for its
// whole length, so the caller must not hold it. keepStream is set to true for an event stream and
// is otherwise left as it came.
std::string SimBrimcastelUnit::answer (const Request& request, bool& keepStream)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (request.path == "/auth")
    {
        // The body has to equal the stored logon byte for byte; the same JSON with other spacing
        // is refused.
        if (request.method != "POST" || request.body != logon)
            return response (401, {});

        // The counter makes each session of the unit different, and the random nonce tells this
        // object's sessions from those of an earlier one with the same id. Id 42 with nonce 7
        // begins with "s42x7n0" if the counter starts at 0.
        const auto session = "s" + std::to_string (deviceID) + "x" + sessionNonce + "n" + std::to_string (nextSession++);
        sessions.insert (session);
        return response (200, "{}", "Set-Cookie: session=" + session + "; Path=/\r\n");
    }

    // Placed after "/auth", which has to work without a session, and before all other paths.
    if (! request.withSession)
        return response (401, {});

    if (rawReplies.count (request.path) != 0)
        return response (200, rawReplies[request.path]);

    if (request.path == "/system/device.info" || request.path == "/system/device.currentvalue")
    {
        std::string body = "{\"" + request.path + "\":{";
        bool first = true;
        // Names and values go in as they stand, with a comma before all but the first: two values
        // give {"/system/device.currentvalue":{"a":1,"b":2}}.
        const auto add = [&] (const std::string& name, const std::string& json)
        {
            body += (first ? "\"" : ",\"") + name + "\":" + json;
            first = false;
        };

        if (request.path == "/system/device.info")
            for (const auto& p : info)
                add (p.first, p.second);
        else
            for (const auto& p : values)
                add (p.first, p.second);

        return response (200, body + "}}");
    }

    if (request.path == "/sse" && request.method == "GET")
    {
        keepStream = true;
        // Has no Content-Length, because the body goes on until the connection ends. The events
        // follow from the loop in serve.
        return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n\r\n";
    }

    if (request.path.rfind ("/files/", 0) == 0 && request.method == "POST")
    {
        // Position 6 is the second slash of "/files/", so it stays part of the stored name. A
        // second upload to the same path replaces the first.
        files[request.path.substr (6)] = request.body;
        return response (200, "{}");
    }

    if (request.path != "/api" || request.method != "POST")
        return response (404, {});

    json_error_t error;
    auto* body = json_loadb (request.body.data(), request.body.size(), 0, &error);

    if (body == nullptr)
        return response (400, {});

    // A missing action, or one that is not a string, becomes an empty one. Neither branch below
    // then matches, and the reply is "{}" with status 200.
    const std::string action = json_string_value (json_object_get (body, "action")) != nullptr ? json_string_value (json_object_get (body, "action")) : "";
    auto* resources = json_object_get (body, "resource");
    std::string reply = "{}";
    size_t index = 0;
    json_t* item = nullptr;

    // Runs zero times if "resource" is missing or not an array.
    json_array_foreach (resources, index, item)
    {
        if (action == "set" && json_is_object (item))
        {
            const char* key = nullptr;
            json_t* value = nullptr;

            json_object_foreach (item, key, value)
                values[key] = dump (value);
        }
        else if (action == "get" && json_is_string (item))
        {
            const std::string target = json_string_value (item);
            // A name that has never been set is answered with null and, thanks to the count, is
            // not added to values by the lookup.
            reply = "{\"" + target + "\":" + (values.count (target) != 0 ? values[target] : "null") + "}";
        }
    }

    json_decref (body);
    return response (200, reply);
}

//==============================================================================
void SimBrimcastelUnit::sendMalformedDatagrams (int count)
{
    const auto type = XSystemSetting::C_defaultBrimcastelDiscoveryService.toStdString();
    const auto attributes = " name=\"" + description() + "\" address=\"" + address + "\" port=\"" + std::to_string (network.brimcastel.unitPort) + "\"";
    const std::string announcement = "<" + type + " id=\"sim-" + macText() + "\"" + attributes + "/>";
    // Four kinds of bad announcement: bytes that are no text, one cut in half, one without an id,
    // and one whose padding alone fills C_maximumDatagram, so the whole is longer than that. The
    // first needs its length of 13 given, as it would otherwise end at its leading zero byte.
    const std::string kinds[] = {
        std::string ("\x00\xff\xfe<\x01garbage\x00", 13),
        announcement.substr (0, announcement.size() / 2),
        "<" + type + attributes + "/>",
        "<" + type + " id=\"sim-" + macText() + "\"" + attributes + " padding=\""
            + std::string ((size_t) XBrimcastelServiceList::C_maximumDatagram, 'x') + "\"/>",
    };

    const int socket = ::socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in from {};
    from.sin_family = AF_INET;
    ::inet_pton (AF_INET, address.c_str(), &from.sin_addr);

    // Binding to the unit's address makes the datagrams come from it like real announcements; the
    // port is left for the system to choose. The kinds take turns, so a count of 4 sends each once
    // and 6 sends the first two twice.
    if (::bind (socket, reinterpret_cast<sockaddr*> (&from), sizeof from) == 0)
        for (int n = 0; n < count; ++n)
            SimUnitNetwork::sendDatagram (socket, network.pcAddress(), discoveryPort, kinds[n % 4]);

    ::close (socket);
}

//==============================================================================
namespace SimBrimcastelUnitState
{
    // Base64 because a JSON string has to be UTF-8, while file contents and raw replies can be any
    // bytes. The caller owns the returned value.
    json_t* text (const std::string& bytes)
    {
        return json_string (juce::Base64::toBase64 (bytes.data(), bytes.size()).toRawUTF8());
    }

    // Reverses text. The output is changed only on success.
    bool bytes (json_t* value, std::string& out)
    {
        if (! json_is_string (value))
            return false;

        juce::MemoryOutputStream decoded;

        if (! juce::Base64::convertFromBase64 (decoded, json_string_value (value)))
            return false;

        out.assign (static_cast<const char*> (decoded.getData()), decoded.getDataSize());
        return true;
    }

    json_t* pairs (const std::vector<std::pair<std::string, std::string>>& list)
    {
        auto* array = json_array();

        // The pack format "oo" and the append both take over the references, so nothing has to be
        // released here. The pair a and 1 becomes ["YQ==","MQ=="].
        for (const auto& [name, value] : list)
            json_array_append_new (array, json_pack ("[oo]", text (name), text (value)));

        return array;
    }

    // Adds to the output as it goes, so after a failure it may hold the pairs read before the bad
    // one. Callers pass a local list for that reason.
    bool readPairs (json_t* array, std::vector<std::pair<std::string, std::string>>& out)
    {
        if (! json_is_array (array))
            return false;

        size_t index = 0;
        json_t* item = nullptr;

        json_array_foreach (array, index, item)
        {
            std::pair<std::string, std::string> pair;

            if (! json_is_array (item) || json_array_size (item) != 2 || ! bytes (json_array_get (item, 0), pair.first)
                || ! bytes (json_array_get (item, 1), pair.second))
                return false;

            out.push_back (std::move (pair));
        }

        return true;
    }

    // The map is replaced only once the whole list has been read. An array of no pairs is valid
    // and gives an empty map.
    bool readMap (json_t* array, std::map<std::string, std::string>& out)
    {
        std::vector<std::pair<std::string, std::string>> list;

        if (! readPairs (array, list))
            return false;

        out = std::map<std::string, std::string> (list.begin(), list.end());
        return true;
    }

    // Reads a plain JSON string, also the format mark. Anything else, including a missing entry,
    // gives an empty string for the caller to reject.
    std::string pem (json_t* value)
    {
        return json_is_string (value) ? std::string (json_string_value (value), json_string_length (value)) : std::string();
    }
}

// The lock is held until all files have been added, so the summary shows one moment even if
// uploads are still coming in.
std::string SimBrimcastelUnit::designSummary()
{
    const std::lock_guard<std::mutex> guard (lock);
    SimDesignSummary summary;

    for (const auto& [path, data] : files)
        summary.add (path, data);

    return summary.text();
}

std::string SimBrimcastelUnit::saveState()
{
    using namespace SimBrimcastelUnitState;
    // Held for the whole collection, so that the parts fit together. Sessions, open streams and
    // recorded requests are not part of the state; a client has to log on to a unit that is loaded
    // from it.
    const std::lock_guard<std::mutex> guard (lock);
    auto* state = json_object();
    // loadState compares this mark first and refuses any other, so it has to change together with
    // the layout.
    json_object_set_new (state, "format", json_string (C_stateFormat));
    json_object_set_new (state, "logon", text (logon));
    json_object_set_new (state, "info", pairs (info));
    json_object_set_new (state, "values", pairs ({ values.begin(), values.end() }));
    json_object_set_new (state, "files", pairs ({ files.begin(), files.end() }));
    json_object_set_new (state, "rawReplies", pairs ({ rawReplies.begin(), rawReplies.end() }));
    json_object_set_new (state, "certificate", json_string (certificatePEM.c_str()));
    json_object_set_new (state, "key", json_string (keyPEM.c_str()));
    auto result = dump (state);
    json_decref (state);
    return result;
}

// Takes over all of the state or nothing: everything is read into locals and checked first, and
// false leaves the unit as it was.
bool SimBrimcastelUnit::loadState (const std::string& state)
{
    using namespace SimBrimcastelUnitState;
    json_error_t error;
    auto* root = json_loadb (state.data(), state.size(), 0, &error);
    std::string loadedLogon, certificate, key;
    std::vector<std::pair<std::string, std::string>> loadedInfo;
    std::map<std::string, std::string> loadedValues, loadedFiles, loadedReplies;

    // Stops at the first part that does not fit. Text that is not JSON gives a null root, which
    // json_is_object turns into false.
    const bool read = json_is_object (root) && pem (json_object_get (root, "format")) == C_stateFormat
                      && bytes (json_object_get (root, "logon"), loadedLogon) && readPairs (json_object_get (root, "info"), loadedInfo)
                      && readMap (json_object_get (root, "values"), loadedValues) && readMap (json_object_get (root, "files"), loadedFiles)
                      && readMap (json_object_get (root, "rawReplies"), loadedReplies);

    if (read)
    {
        certificate = pem (json_object_get (root, "certificate"));
        key = pem (json_object_get (root, "key"));
    }

    // The strings have been copied by now; the pointers jansson gives out end with the root.
    json_decref (root);

    // Checked before anything is replaced, so that credentials the acceptor cannot use do not cost
    // the unit its working ones.
    if (! read || ! TestStreamAcceptor::credentialsUsable (certificate, key))
        return false;

    bool newCertificate = false;

    {
        const std::lock_guard<std::mutex> guard (lock);
        logon = loadedLogon;
        info = std::move (loadedInfo);
        values = std::move (loadedValues);
        files = std::move (loadedFiles);
        rawReplies = std::move (loadedReplies);
        // Compared before the assignment below, after which the two would always be equal.
        newCertificate = certificate != certificatePEM || key != keyPEM;
        certificatePEM = certificate;
        keyPEM = key;
    }

    // Done outside the lock, since handlers of the old acceptor take it and could not finish while
    // it was held. The restart ends the open connections, so it is left out if the credentials are
    // unchanged. A unit that does not serve yet uses the new ones when startServing is called.
    if (newCertificate && acceptor != nullptr)
        startAcceptor();

    return true;
}
