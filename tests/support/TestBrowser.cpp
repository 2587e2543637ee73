/*
 * Runs programs beside a test and steers a headless Chromium through two pipes. Commands leave as
 * JSON messages, each ended by a zero byte and carrying a fresh id. Answers are stored until the
 * call with their id takes them, while events are handled as soon as they are read. No thread
 * reads in the background, so dialogs and load events are noticed only while a method of the
 * browser is waiting. The page methods need a successful start first, since it makes the pipes and
 * the session they send through.
 */
#include "support/TestBrowser.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

//==============================================================================
bool TestBackgroundProcess::start (const juce::StringArray& arguments, const juce::File& log,
                                   const std::vector<std::pair<int, int>>& descriptors, const juce::StringArray& environment)
{
    stop();
    std::vector<std::string> texts, environmentTexts;

    for (auto& argument : arguments)
        texts.push_back (argument.toStdString());

    for (char** e = environ; *e != nullptr; ++e)
        environmentTexts.push_back (*e);

    for (auto& entry : environment)
        environmentTexts.push_back (entry.toStdString());

    // Taken only once both text vectors are complete: a push_back that reallocates moves the
    // strings, and pointers taken earlier would dangle.
    std::vector<char*> argv, envp;
    for (auto& text : texts)
        argv.push_back (text.data());
    for (auto& text : environmentTexts)
        envp.push_back (text.data());
    argv.push_back (nullptr);
    envp.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);
    posix_spawn_file_actions_addopen (&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, log.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // Comes after the open of the log, so that stderr shares its descriptor and both streams
    // append to one file.
    posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);

    // The copy made by dup2 loses the close-on-exec flag, so a pipe opened with O_CLOEXEC reaches
    // the child under the mapped number only.
    for (auto& [child, own] : descriptors)
        posix_spawn_file_actions_adddup2 (&actions, own, child);

    // Its own process group, so that stopping it stops what it started.
    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);
    // The test process blocks or ignores signals (SIGPIPE, SIGCHLD) its child must have back.
    sigset_t none, all;
    sigemptyset (&none);
    sigfillset (&all);
    posix_spawnattr_setsigmask (&attributes, &none);
    posix_spawnattr_setsigdefault (&attributes, &all);
    posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // Group 0 means a new group numbered like the child's own pid, which is what lets stop()
    // signal the whole group through -pid.
    posix_spawnattr_setpgroup (&attributes, 0);

    const int started = ::posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy (&actions);
    posix_spawnattr_destroy (&attributes);

    // posix_spawnp returns an error number and leaves pid unspecified on failure, so pid is put
    // back to the value that means no process.
    if (started != 0)
        pid = -1;

    return pid > 0;
}

// Asking also collects the exit status of a child that has ended. Later waitpid calls then give
// -1, which is not 0 either, so the answer stays false.
bool TestBackgroundProcess::isRunning() const
{
    return pid > 0 && ::waitpid (pid, nullptr, WNOHANG) == 0;
}

void TestBackgroundProcess::stop()
{
    if (pid <= 0)
        return;

    ::kill (-pid, SIGTERM);

    // Up to 100 checks 10 ms apart give the program about a second to end after SIGTERM.
    for (int i = 0; i < 100; ++i)
    {
        // Not 0 means the child was collected just now, or (-1) that isRunning() had collected it
        // before; either way there is nothing left to wait for.
        if (::waitpid (pid, nullptr, WNOHANG) != 0)
        {
            ::kill (-pid, SIGKILL);  // what it left behind in its group
            pid = -1;
            return;
        }

        juce::Thread::sleep (10);
    }

    ::kill (-pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
    // Makes a second stop() do nothing, as when the destructor follows an explicit call.
    pid = -1;
}

// Binding with port 0 lets the system choose, and getsockname tells what it chose. The result is 0
// when a step fails. Nothing reserves the port after the close, so another program can still take
// it.
int freeLoopbackPort()
{
    const int fd = ::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    socklen_t length = sizeof (address);
    int port = 0;

    if (fd >= 0 && ::bind (fd, (sockaddr*) &address, sizeof (address)) == 0 && ::getsockname (fd, (sockaddr*) &address, &length) == 0)
        port = ntohs (address.sin_port);

    if (fd >= 0)
        ::close (fd);

    return port;
}

// Each try makes a real connection and drops it at once, which the server sees as a client that
// sent nothing. A try begun just before the deadline still runs to its end, so the wait can exceed
// timeoutMs by about a quarter of a second.
bool waitForPort (int port, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        juce::StreamingSocket socket;

        if (socket.connect ("127.0.0.1", port, 200))
            return true;

        juce::Thread::sleep (50);
    }

    return false;
}

//==============================================================================
TestBrowser::~TestBrowser()
{
    // The browser goes before its pipes are closed and before the profile member is destroyed, so
    // it no longer uses that folder by then.
    process.stop();

    for (int fd : { toBrowser, fromBrowser })
        if (fd >= 0)
            ::close (fd);
}

bool TestBrowser::start (int width, int height)
{
    int commands[2], answers[2];

    if (::pipe2 (commands, O_CLOEXEC) != 0 || ::pipe2 (answers, O_CLOEXEC) != 0)
    {
        problem = "no pipes";
        return false;
    }

    profile = std::make_unique<ScopedTestFolder>();
    const juce::StringArray arguments {
        "chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", "--disable-extensions", "--disable-default-apps", "--mute-audio",
        "--force-device-scale-factor=1", "--hide-scrollbars", "--remote-debugging-pipe",
        "--window-size=" + juce::String (width) + "," + juce::String (height),
        "--user-data-dir=" + profile->child ("profile").getFullPathName(), "about:blank"
    };

    // Chromium reads commands on descriptor 3 and writes answers on 4. This process then closes
    // its copies of those two ends: with answers[1] still open here, a read would never see the
    // end of the pipe after the browser exits.
    const bool started = process.start (arguments, profile->child ("browser.log"), { { 3, commands[0] }, { 4, answers[1] } });
    ::close (commands[0]);
    ::close (answers[1]);
    // Stored before the check of started, so that the destructor closes them after a failed start
    // too.
    toBrowser = commands[1];
    fromBrowser = answers[0];

    if (! started)
    {
        problem = "chromium did not start";
        return false;
    }

    // This call and the attach go to the browser itself (toPage is false), because no page session
    // exists until the attach has answered.
    auto target = call ("Target.createTarget", juce::JSON::parse ("{\"url\":\"about:blank\"}"), false, 20000);
    const auto targetId = target["targetId"].toString();

    if (targetId.isEmpty())
    {
        problem = "no page: " + lastError + " " + profile->child ("browser.log").loadFileAsString().substring (0, 2000);
        return false;
    }

    auto* parameters = new juce::DynamicObject();
    parameters->setProperty ("targetId", targetId);
    // With flatten, page messages travel over the same pipe and are told apart by a sessionId
    // beside the id.
    parameters->setProperty ("flatten", true);
    sessionId = call ("Target.attachToTarget", juce::var (parameters), false, 10000)["sessionId"].toString();

    if (sessionId.isEmpty())
    {
        problem = "not attached: " + lastError;
        return false;
    }

    // Page events are sent only once enabled: without this, navigate() would wait in vain for the
    // load event and dialogs would stay unanswered.
    call ("Page.enable", {}, true, 10000);
    call ("Runtime.enable", {}, true, 10000);
    return true;
}

bool TestBrowser::sendMessage (const juce::var& message)
{
    auto text = juce::JSON::toString (message, true).toStdString();
    text.push_back ('\0');
    size_t done = 0;

    // A pipe may accept only part of a long message. If 60 of 100 bytes were written, the next
    // turn sends the remaining 40 from offset 60.
    while (done < text.size())
    {
        const auto written = ::write (toBrowser, text.data() + done, text.size() - done);

        if (written <= 0)
            return false;

        done += (size_t) written;
    }

    return true;
}

// Does one wait and one read, then takes apart every complete message. False means a time-out, an
// error or a closed pipe; true means only that bytes came, perhaps just part of a message.
bool TestBrowser::readMessages (int timeoutMs)
{
    pollfd poller { fromBrowser, POLLIN, 0 };

    if (::poll (&poller, 1, timeoutMs) <= 0)
        return false;

    char buffer[65536];
    const auto got = ::read (fromBrowser, buffer, sizeof (buffer));

    if (got <= 0)
        return false;

    pending.append (buffer, (size_t) got);

    while (pending.getSize() > 0)
    {
        // Fetched again on each turn, since removeSection changes the block. Bytes after the last
        // zero byte stay in pending until a later read completes them.
        const auto* data = static_cast<const char*> (pending.getData());
        const auto* end = static_cast<const char*> (std::memchr (data, 0, pending.getSize()));

        if (end == nullptr)
            break;

        const auto length = (size_t) (end - data);
        auto message = juce::JSON::parse (juce::String::fromUTF8 (data, (int) length));
        pending.removeSection (0, length + 1);

        if (message.hasProperty ("id"))
            received.add (message);
        else
            handleEvent (message);
    }

    return true;
}

// Answers a dialog without waiting for the reply, as the page's script stands still until the
// dialog is closed and an evaluate() in progress could not finish. The id comes from the same
// counter as in call(), so the reply is never mistaken for another command's.
void TestBrowser::handleEvent (const juce::var& message)
{
    const auto method = message["method"].toString();

    if (method == "Page.javascriptDialogOpening")
    {
        dialogs.add (message["params"]["message"].toString());
        auto* parameters = new juce::DynamicObject();
        parameters->setProperty ("accept", true);
        auto* command = new juce::DynamicObject();
        command->setProperty ("id", nextId++);
        command->setProperty ("method", "Page.handleJavaScriptDialog");
        command->setProperty ("params", juce::var (parameters));
        command->setProperty ("sessionId", sessionId);
        sendMessage (juce::var (command));
    }
    else if (method == "Page.loadEventFired")
    {
        ++loadEvents;
    }
}

// Sends a command and reads until the answer with its id turns up, handling events on the way. A
// void result means failure, with the reason in lastError. An answer that comes after its call
// timed out matches no later id.
juce::var TestBrowser::call (const juce::String& method, const juce::var& parameters, bool toPage, int timeoutMs)
{
    lastError.clear();
    const int id = nextId++;
    auto* command = new juce::DynamicObject();
    command->setProperty ("id", id);
    command->setProperty ("method", method);
    command->setProperty ("params", parameters.isObject() ? parameters : juce::var (new juce::DynamicObject()));

    if (toPage)
        command->setProperty ("sessionId", sessionId);

    if (! sendMessage (juce::var (command)))
    {
        lastError = "browser gone";
        return {};
    }

    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    for (;;)
    {
        // Looked through before the clock is checked, so an answer that came with the last read
        // still counts.
        for (int i = 0; i < received.size(); ++i)
        {
            if ((int) received[i]["id"] == id)
            {
                auto answer = received.removeAndReturn (i);

                if (answer.hasProperty ("error"))
                {
                    lastError = juce::JSON::toString (answer["error"], true);
                    return {};
                }

                return answer["result"];
            }
        }

        // Read once for both the check and the subtraction: the values are unsigned, and a second
        // reading past the deadline would wrap to a huge wait.
        const auto now = juce::Time::getMillisecondCounter();

        if (now >= deadline)
        {
            lastError = method + " timed out";
            return {};
        }

        readMessages ((int) (deadline - now));
    }
}

bool TestBrowser::navigate (const juce::String& url, int timeoutMs)
{
    // Counted before the command is sent, because the load event may already be handled while
    // call() waits for the answer.
    const int before = loadEvents;
    auto* parameters = new juce::DynamicObject();
    parameters->setProperty ("url", url);
    auto result = call ("Page.navigate", juce::var (parameters), true, timeoutMs);

    // An address that cannot be loaded still gets a normal answer, with the reason in errorText.
    if (result.isVoid() || result.hasProperty ("errorText"))
    {
        lastError << " " << result["errorText"].toString();
        return false;
    }

    // A new deadline: the command and the load may each take timeoutMs, so 15000 can mean 30
    // seconds in all.
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (loadEvents == before && juce::Time::getMillisecondCounter() < deadline)
        readMessages (50);

    return loadEvents > before;
}

juce::var TestBrowser::evaluate (const juce::String& expression, int timeoutMs)
{
    auto* parameters = new juce::DynamicObject();
    parameters->setProperty ("expression", expression);
    // Sends objects and arrays back as JSON values; otherwise the answer would hold only a
    // reference to them.
    parameters->setProperty ("returnByValue", true);
    parameters->setProperty ("awaitPromise", true);
    auto result = call ("Runtime.evaluate", juce::var (parameters), true, timeoutMs);

    // A script that throws is a successful command for the protocol, so call() leaves lastError
    // empty and the exception is copied here. An expression worth undefined also gives void, but
    // with lastError empty.
    if (result.hasProperty ("exceptionDetails"))
    {
        lastError = juce::JSON::toString (result["exceptionDetails"], true);
        return {};
    }

    return result["result"]["value"];
}

bool TestBrowser::waitUntil (const juce::String& expression, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // The !! makes any object true, a promise included, so the expression should give a plain
        // value. A failed evaluation counts as not yet true and is tried again.
        if ((bool) evaluate ("!!(" + expression + ")"))
            return true;

        pump (50);
    }

    return false;
}

void TestBrowser::pump (int milliseconds)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    // readMessages returns after a single read, so the loop goes on until the whole time has
    // passed.
    for (auto now = juce::Time::getMillisecondCounter(); now < deadline; now = juce::Time::getMillisecondCounter())
        readMessages ((int) (deadline - now));
}

bool TestBrowser::mouse (const juce::String& type, double x, double y)
{
    auto* parameters = new juce::DynamicObject();
    parameters->setProperty ("type", type);
    parameters->setProperty ("x", x);
    parameters->setProperty ("y", y);
    parameters->setProperty ("button", type == "mouseMoved" ? "none" : "left");
    // A bit mask of held buttons, where 1 is the left one. It is 0 only for a release, so a move
    // is reported with the left button down, as in a drag.
    parameters->setProperty ("buttons", type == "mouseReleased" ? 0 : 1);
    parameters->setProperty ("clickCount", 1);
    return call ("Input.dispatchMouseEvent", juce::var (parameters), true, 10000).isObject();
}

// JSON quoting turns the id into a script string whatever characters it has. A box with left 10
// and width 100 gives x = 60, in the viewport coordinates that mouse() takes. A missing element
// gives null, hence nullopt.
std::optional<juce::Point<double>> TestBrowser::centreOf (const juce::String& elementId)
{
    auto box = evaluate ("(() => { const e = document.getElementById (" + juce::JSON::toString (elementId) + "); if (! e) return null;"
                         " const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()");

    if (! box.isArray() || box.size() != 2)
        return std::nullopt;

    return juce::Point<double> ((double) box[0], (double) box[1]);
}

// The PNG arrives as base64 text; data that cannot be decoded gives a null image, so check
// isValid() before using it.
juce::Image TestBrowser::screenshot()
{
    auto* parameters = new juce::DynamicObject();
    parameters->setProperty ("format", "png");
    auto result = call ("Page.captureScreenshot", juce::var (parameters), true, 20000);
    juce::MemoryOutputStream bytes;

    if (! juce::Base64::convertFromBase64 (bytes, result["data"].toString()))
        return {};

    return juce::ImageFileFormat::loadFrom (bytes.getData(), bytes.getDataSize());
}
