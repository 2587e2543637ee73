#include "support/units/SimBrimcastelUnit.h"

#include "support/TestPrograms.h"

#include <jansson.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace
{
    /** One self-signed certificate for every simulated unit of the process. */
    struct UnitCertificate
    {
        UnitCertificate()
        {
            folder = juce::File::createTempFile ("sim-brimcastel");
            folder.createDirectory();
            int exitCode = -1;
            runProgram ({ "openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                          "-keyout", key().getFullPathName(), "-out", certificate().getFullPathName(), "-days", "1",
                          "-subj", "/CN=brimcastel-unit" }, exitCode);
        }

        ~UnitCertificate() { folder.deleteRecursively(); }

        juce::File certificate() const { return folder.getChildFile ("unit-cert.pem"); }
        juce::File key() const { return folder.getChildFile ("unit-key.pem"); }

        juce::File folder;
    };

    const UnitCertificate& unitCertificate()
    {
        static const UnitCertificate certificate;
        return certificate;
    }

    std::string header (const std::string& head, const std::string& name)
    {
        std::string lower = head;

        for (auto& c : lower)
            c = (char) std::tolower ((unsigned char) c);

        const auto at = lower.find ("\r\n" + name + ":");

        if (at == std::string::npos)
            return {};

        auto start = at + name.size() + 3;
        const auto end = head.find ("\r\n", start);

        while (start < end && head[start] == ' ')
            ++start;

        return head.substr (start, end - start);
    }

    std::string dump (json_t* value)
    {
        auto* text = json_dumps (value, JSON_COMPACT | JSON_ENCODE_ANY);
        std::string result = text != nullptr ? text : "";
        free (text);
        return result;
    }
}

SimBrimcastelUnit::SimBrimcastelUnit (SimUnitNetwork& net, unsigned long long id, const std::string& model)
    : address (net.allocateAddress()), deviceID (id), network (net)
{
    info = { { "/system/network.ip", "\"" + address + "\"" }, { "/system/network.netmask", "\"255.0.0.0\"" },
             { "/system/network.gateway", "\"127.0.0.254\"" }, { "/system/network.dhcp", "\"false\"" },
             { "/system/network.mac", "\"" + macText() + "\"" }, { "/system/model.name", "\"" + model + "\"" },
             { "/system/device.name", "\"Unit " + address + "\"" } };

    TestStreamAcceptor::Options options;
    options.address = address;
    options.port = network.brimcastel.unitPort;
    options.certificateFile = unitCertificate().certificate().getFullPathName().toStdString();
    options.keyFile = unitCertificate().key().getFullPathName().toStdString();
    acceptor = std::make_unique<TestStreamAcceptor> (options, [this] (TestStream& s) { serve (s); });
}

SimBrimcastelUnit::~SimBrimcastelUnit()
{
    stopAnnouncing();
    stopping = true;
    scripts.closeAll();
    acceptor.reset();
}

std::string SimBrimcastelUnit::macText() const
{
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
    const std::lock_guard<std::mutex> guard (lock);
    return requests;
}

std::vector<std::string> SimBrimcastelUnit::receivedLines()
{
    std::vector<std::string> lines;

    for (const auto& r : received())
        lines.push_back (r.method + " " + r.path);

    return lines;
}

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

void SimBrimcastelUnit::setInfo (const std::vector<std::pair<std::string, std::string>>& properties)
{
    const std::lock_guard<std::mutex> guard (lock);
    info = properties;
}

void SimBrimcastelUnit::setValue (const std::string& target, const std::string& json)
{
    const std::lock_guard<std::mutex> guard (lock);
    values[target] = json;
}

std::string SimBrimcastelUnit::value (const std::string& target)
{
    const std::lock_guard<std::mutex> guard (lock);
    return values[target];
}

void SimBrimcastelUnit::setRawReply (const std::string& path, const std::string& body)
{
    const std::lock_guard<std::mutex> guard (lock);
    rawReplies[path] = body;
}

std::string SimBrimcastelUnit::file (const std::string& path)
{
    const std::lock_guard<std::mutex> guard (lock);
    return files[path];
}

void SimBrimcastelUnit::expireSessions()
{
    const std::lock_guard<std::mutex> guard (lock);
    sessions.clear();
}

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
    sendStreamBytes ("event: sse-message\ndata: " + json + "\n\n");
}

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

void SimBrimcastelUnit::serve (TestStream& stream)
{
    std::string pending;
    std::vector<char> chunk (1 << 16);

    for (;;)
    {
        const auto headEnd = pending.find ("\r\n\r\n");

        if (headEnd == std::string::npos)
        {
            const int n = stream.read (chunk.data(), (int) chunk.size(), 50);

            if (n < 0 || stopping)
                return;

            pending.append (chunk.data(), (size_t) n);
            continue;
        }

        const auto head = pending.substr (0, headEnd + 2);
        const auto length = (size_t) std::strtoul (header (head, "content-length").c_str(), nullptr, 10);

        if (! header (head, "expect").empty() && pending.size() == headEnd + 4)
            stream.write (std::string ("HTTP/1.1 100 Continue\r\n\r\n"));

        while (pending.size() < headEnd + 4 + length)
        {
            const int n = stream.read (chunk.data(), (int) chunk.size(), 50);

            if (n < 0 || stopping)
                return;

            pending.append (chunk.data(), (size_t) n);
        }

        Request request;
        const auto firstLine = head.substr (0, head.find ("\r\n"));
        const auto blank = firstLine.find (' ');
        request.method = firstLine.substr (0, blank);
        request.path = firstLine.substr (blank + 1, firstLine.find (' ', blank + 1) - blank - 1);
        request.contentType = header (head, "content-type");
        request.body = pending.substr (headEnd + 4, length);
        pending.erase (0, headEnd + 4 + length);

        const auto cookie = header (head, "cookie");
        {
            const std::lock_guard<std::mutex> guard (lock);
            const auto at = cookie.find ("session=");
            request.withSession = at != std::string::npos && sessions.count (cookie.substr (at + 8, cookie.find (';', at) - at - 8)) != 0;
        }

        if (request.path == "/api")
        {
            json_error_t error;
            auto* body = json_loadb (request.body.data(), request.body.size(), 0, &error);
            request.validJSON = body != nullptr;
            json_decref (body);
        }

        {
            const std::lock_guard<std::mutex> guard (lock);
            requests.push_back (request);
        }

        const auto behaviour = scripts.take (request.path);
        bool keepStream = false;
        std::string reply;

        switch (behaviour.kind)
        {
            case SimBehaviour::hold:       scripts.holdHere(); reply = answer (request, keepStream); break;
            case SimBehaviour::close:      stream.shutdown(); return;
            case SimBehaviour::httpStatus: reply = response (behaviour.value, {}); break;
            default:                       reply = answer (request, keepStream); break;
        }

        if (behaviour.kind == SimBehaviour::truncate)
        {
            stream.write (reply.substr (0, (size_t) behaviour.value));
            stream.shutdown();
            return;
        }

        if (! stream.write (reply))
            return;

        if (keepStream)
        {
            int id = 0;
            {
                const std::lock_guard<std::mutex> guard (lock);
                id = nextStream++;
                outboxes[id];
            }

            // The handler's thread alone writes on its stream: events wait in its outbox.
            for (;;)
            {
                std::string out;
                {
                    const std::lock_guard<std::mutex> guard (lock);
                    out.swap (outboxes[id]);
                }

                if (stopping || (! out.empty() && ! stream.write (out)) || stream.read (chunk.data(), (int) chunk.size(), 10) < 0)
                    break;
            }

            const std::lock_guard<std::mutex> guard (lock);
            outboxes.erase (id);
            return;
        }
    }
}

std::string SimBrimcastelUnit::answer (const Request& request, bool& keepStream)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (request.path == "/auth")
    {
        if (request.method != "POST" || request.body != logon)
            return response (401, {});

        const auto session = "s" + std::to_string (deviceID) + "x" + std::to_string (nextSession++);
        sessions.insert (session);
        return response (200, "{}", "Set-Cookie: session=" + session + "; Path=/\r\n");
    }

    if (! request.withSession)
        return response (401, {});

    if (rawReplies.count (request.path) != 0)
        return response (200, rawReplies[request.path]);

    if (request.path == "/system/device.info" || request.path == "/system/device.currentvalue")
    {
        std::string body = "{\"" + request.path + "\":{";
        bool first = true;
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
        return "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-cache\r\n\r\n";
    }

    if (request.path.rfind ("/files/", 0) == 0 && request.method == "POST")
    {
        files[request.path.substr (6)] = request.body;
        return response (200, "{}");
    }

    if (request.path != "/api" || request.method != "POST")
        return response (404, {});

    json_error_t error;
    auto* body = json_loadb (request.body.data(), request.body.size(), 0, &error);

    if (body == nullptr)
        return response (400, {});

    const std::string action = json_string_value (json_object_get (body, "action")) != nullptr ? json_string_value (json_object_get (body, "action")) : "";
    auto* resources = json_object_get (body, "resource");
    std::string reply = "{}";
    size_t index = 0;
    json_t* item = nullptr;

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
            reply = "{\"" + target + "\":" + (values.count (target) != 0 ? values[target] : "null") + "}";
        }
    }

    json_decref (body);
    return response (200, reply);
}

//==============================================================================
void SimBrimcastelUnit::sendMalformedDatagrams (int)
{
}

std::string SimBrimcastelUnit::saveState()
{
    return {};
}

bool SimBrimcastelUnit::loadState (const std::string&)
{
    return false;
}
