#include "gui/widgets/XGUIDrawingWebBrowser.h"

#include "services/XLogger.h"
#include "services/XMonotonicClock.h"
#include "services/XScopedSigPipeBlock.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    // How long a retired browser's page process is given to stop before it is killed, and how
    // long the marker is waited for (only a page process stopped or killed in the middle of a
    // long message can keep the marker from being read as one).
    constexpr juce::int64 killAfter = 10000, longestMarkerWait = 30000;
    constexpr int stepInterval = 20;

    const char* const pageProcessArgument = "--juce-gtkwebkitfork-child";

    /** A small file of /proc, read whole (its size is not known beforehand). */
    std::string readProcFile (const std::string& path)
    {
        std::string text;
        const int fd = ::open (path.c_str(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            return text;

        char buffer[4096];

        for (;;)
        {
            const auto got = ::read (fd, buffer, sizeof (buffer));

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
                break;

            text.append (buffer, (size_t) got);
        }

        ::close (fd);
        return text;
    }

    struct Child
    {
        int pid;
        char state;
    };

    /** This program's children, with their states ('Z': ended, not yet taken back). */
    std::vector<Child> ownChildren()
    {
        std::vector<Child> children;
        const auto self = (int) ::getpid();
        DIR* processes = ::opendir ("/proc");

        if (processes == nullptr)
            return children;

        while (const auto* entry = ::readdir (processes))
        {
            const int pid = std::atoi (entry->d_name);

            if (pid <= 0)
                continue;

            // "pid (name) state parent ...": the name may hold anything, so read after its last ')'.
            const auto stat = readProcFile ("/proc/" + std::to_string (pid) + "/stat");
            const auto nameEnd = stat.rfind (')');

            if (nameEnd == std::string::npos)
                continue;

            char state = 0;
            int parent = 0;

            if (std::sscanf (stat.c_str() + nameEnd + 1, " %c %d", &state, &parent) == 2 && parent == self)
                children.push_back ({ pid, state });
        }

        ::closedir (processes);
        return children;
    }

    /** A process's arguments (separated by zero bytes in /proc). */
    std::vector<std::string> arguments (int pid)
    {
        std::vector<std::string> list;
        const auto text = readProcFile ("/proc/" + std::to_string (pid) + "/cmdline");

        for (size_t start = 0; start < text.size();)
        {
            const auto end = std::min (text.find ('\0', start), text.size());
            list.push_back (text.substr (start, end - start));
            start = end + 1;
        }

        return list;
    }

    /** Opens one of a child's pipe ends anew, through /proc, as this program's own. */
    int openPipeEnd (int pid, int childFd, int mode)
    {
        if (pid <= 0 || childFd < 0)
            return -1;

        const auto path = "/proc/" + std::to_string (pid) + "/fd/" + std::to_string (childFd);
        const int fd = ::open (path.c_str(), mode | O_NONBLOCK | O_CLOEXEC);
        struct stat info {};

        if (fd >= 0 && (::fstat (fd, &info) != 0 || ! S_ISFIFO (info.st_mode)))
        {
            ::close (fd);
            return -1;
        }

        return fd;
    }

    /** Writes one message in the framework's form: its length as a size_t, then the text. A
        message this short goes into a pipe whole or not at all. */
    bool writeMessage (int fd, const juce::String& json)
    {
        if (fd < 0)
            return false;

        const auto text = json.toStdString();
        const auto length = text.size();
        std::string frame (reinterpret_cast<const char*> (&length), sizeof (length));
        frame += text;

        for (;;)
        {
            const auto written = ::write (fd, frame.data(), frame.size());

            if (written == (ssize_t) frame.size())
                return true;

            if (written < 0 && errno == EINTR)
                continue;

            return false;
        }
    }
}

//==============================================================================
XWebPageProcess::XWebPageProcess()
{
    for (const auto& child : ownChildren())
        childrenBefore.push_back (child.pid);
}

XWebPageProcess::~XWebPageProcess()
{
    for (const int fd : { commandsEnd, eventsEnd })
        if (fd >= 0)
            ::close (fd);
}

XWebPageProcess::Found XWebPageProcess::XfindStartedProcess()
{
    const auto ownName = readProcFile ("/proc/self/comm");

    for (const auto& child : ownChildren())
    {
        if (std::find (childrenBefore.begin(), childrenBefore.end(), child.pid) != childrenBefore.end())
            continue;

        // The framework starts it as: program, its argument, the commands end, the events end.
        const auto list = arguments (child.pid);

        if (list.size() >= 4 && list[1] == pageProcessArgument)
        {
            pid = child.pid;
            // Opened for writing too, so that it is never the only reader's end.
            commandsEnd = openPipeEnd (pid, juce::String (list[2]).getIntValue(), O_RDWR);
            eventsEnd = openPipeEnd (pid, juce::String (list[3]).getIntValue(), O_WRONLY);
            return commandsEnd >= 0 && eventsEnd >= 0 ? Found::running : Found::lost;
        }

        // An ended child keeps no arguments: one of this program's name is the page process,
        // gone already (its pipe closed with it).
        if (child.state == 'Z' && readProcFile ("/proc/" + std::to_string (child.pid) + "/comm") == ownName)
        {
            pid = child.pid;
            return Found::lost;
        }
    }

    return Found::none;
}

bool XWebPageProcess::XhasEnded() const
{
    siginfo_t info {};

    if (::waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) != 0)
        return errno == ECHILD; // taken back already

    return info.si_pid == (pid_t) pid;
}

bool XWebPageProcess::XhasStopped() const
{
    // Reported once every thread has stopped; left to be reported again.
    siginfo_t info {};

    if (::waitid (P_PID, (id_t) pid, &info, WSTOPPED | WNOHANG | WNOWAIT) != 0)
        return false;

    return info.si_pid == (pid_t) pid && info.si_code == CLD_STOPPED;
}

bool XWebPageProcess::XsendEvent (const juce::String& json)
{
    return writeMessage (eventsEnd, json);
}

void XWebPageProcess::Xsignal (int signalNumber) const
{
    if (pid > 0)
        ::kill (pid, signalNumber);
}

void XWebPageProcess::XendStopped() const
{
    if (pid <= 0)
        return;

    // Sent to the main thread itself: a signal sent to the process could go to another thread,
    // and the main thread could write one more event before the exit ends it.
    ::tgkill (pid, pid, SIGTERM);
    ::kill (pid, SIGCONT);
}

//==============================================================================
/** The retired browsers, stepped on the message thread until each may be deleted. */
class XRetiredWebBrowsers : private juce::Timer,
                            private juce::DeletedAtShutdown
{
public:
    using Stage = XGUIDrawingWebBrowser::Stage;

    static XRetiredWebBrowsers& get()
    {
        if (instance == nullptr)
            instance = new XRetiredWebBrowsers();

        return *instance;
    }

    static int count() { return instance != nullptr ? (int) instance->browsers.size() : 0; }

    void add (std::unique_ptr<XGUIDrawingWebBrowser> browser)
    {
        browser->xbeginRetirement (XMonotonicClock::XsteadyMs());

        if (browser->stage == Stage::ended)
        {
            XGUIDrawingWebBrowser::xdelete (std::move (browser));
            return;
        }

        browsers.push_back (std::move (browser));
        startTimer (stepInterval);
    }

private:
    ~XRetiredWebBrowsers() override
    {
        // The program's end: the message loop no longer runs, so a browser whose marker has not
        // been handled may have its reader thread waiting for it, and is left to the end.
        stopTimer();
        int left = 0;

        for (auto& browser : browsers)
        {
            if (browser->xfinishAtShutdown())
                XGUIDrawingWebBrowser::xdelete (std::move (browser));
            else
            {
                browser.release();
                ++left;
            }
        }

        if (left > 0)
            XLogger::Xlog (XLOG_INFO, "XGUIDrawingWebBrowser: " + juce::String (left) + " closed web browser(s) left to the program's end");

        instance = nullptr;
    }

    void timerCallback() override
    {
        const auto now = XMonotonicClock::XsteadyMs();
        bool stepping = false, released = false;

        for (auto& browser : browsers)
        {
            if (browser->windowReleased)
                continue;

            if (browser->xadvanceRetirement (now))
            {
                browser->xreleaseWindow();
                released = true;
                continue;
            }

            stepping = stepping || browser->stage != Stage::kept;
        }

        // The framework's embed answers a move of its window with a call posted to the message
        // thread that it does not withdraw when deleted. Having let its window go, it posts no
        // more; the browsers are deleted behind the calls it posted before.
        if (released)
            juce::MessageManager::callAsync ([]
                                             {
                                                 if (instance != nullptr)
                                                     instance->deleteReleased();
                                             });

        if (! stepping)
            stopTimer();
    }

    void deleteReleased()
    {
        for (auto it = browsers.begin(); it != browsers.end();)
        {
            if ((*it)->windowReleased)
            {
                auto browser = std::move (*it);
                it = browsers.erase (it);
                XGUIDrawingWebBrowser::xdelete (std::move (browser));
                continue;
            }

            ++it;
        }
    }

    static inline XRetiredWebBrowsers* instance = nullptr;
    std::vector<std::unique_ptr<XGUIDrawingWebBrowser>> browsers;
};

//==============================================================================
XGUIDrawingWebBrowser::XGUIDrawingWebBrowser()
    : juce::WebBrowserComponent (juce::WebBrowserComponent::Options().withKeepPageLoadedWhenBrowserIsHidden()),
      marker ("retired:" + juce::Uuid().toString())
{
    found = XfindStartedProcess();
}

bool XGUIDrawingWebBrowser::pageAboutToLoad (const juce::String& address)
{
    // Retired, the old page's scripts go nowhere.
    if (stage != Stage::inUse)
        return false;

    return loadWatcher == nullptr || loadWatcher (address);
}

void XGUIDrawingWebBrowser::pageFinishedLoading (const juce::String& address)
{
    if (stage == Stage::awaitingMarker && address == marker)
        stage = Stage::ended;
}

bool XGUIDrawingWebBrowser::pageLoadHadNetworkError (const juce::String& error)
{
    return stage == Stage::inUse && juce::WebBrowserComponent::pageLoadHadNetworkError (error);
}

void XGUIDrawingWebBrowser::Xretire (std::unique_ptr<XGUIDrawingWebBrowser> browser)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (browser != nullptr)
        XRetiredWebBrowsers::get().add (std::move (browser));
}

int XGUIDrawingWebBrowser::XgetRetiringCount()
{
    return XRetiredWebBrowsers::count();
}

void XGUIDrawingWebBrowser::xbeginRetirement (juce::int64 now)
{
    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    setVisible (false);
    loadWatcher = nullptr;
    retiredAt = now;

    switch (found)
    {
        case Found::none:
            stage = Stage::ended; // no page process, so no reader thread
            break;

        case Found::lost:
            stage = Stage::kept;
            XLogger::Xlog (XLOG_WARNING, "XGUIDrawingWebBrowser: the page process " + juce::String (XgetPid())
                                             + " ended before its browser could hold its pipe; the closed browser is kept until the program ends");
            break;

        case Found::running:
            // Stopped, not ended: its window stays its own until the framework has let it go.
            stage = Stage::stopping;
            Xsignal (SIGSTOP);
            break;
    }
}

bool XGUIDrawingWebBrowser::xadvanceRetirement (juce::int64 now)
{
    if (stage == Stage::stopping)
    {
        // A page process that ended by itself meanwhile has nothing more to say either.
        if (! XhasEnded() && ! XhasStopped())
        {
            // Stopping cannot be refused; one that still has not stopped is killed.
            if (now - retiredAt >= killAfter && ! killed)
            {
                Xsignal (SIGKILL);
                killed = true;
            }

            return false;
        }

        stage = Stage::marking;
    }

    if (stage == Stage::marking && XsendEvent ("{\"cmd\":\"pageFinishedLoading\",\"params\":{\"url\":\"" + marker + "\"}}"))
    {
        stage = Stage::awaitingMarker;
        markedAt = now;
    }

    if (stage == Stage::awaitingMarker && now - markedAt >= longestMarkerWait)
    {
        stage = Stage::kept;
        XLogger::Xlog (XLOG_WARNING, "XGUIDrawingWebBrowser: the closed browser of page process " + juce::String (XgetPid())
                                         + " never took its end marker; kept until the program ends");
    }

    return stage == Stage::ended;
}

bool XGUIDrawingWebBrowser::xfinishAtShutdown()
{
    if (stage == Stage::ended)
        return true;

    if (found == Found::running && ! XhasEnded())
    {
        // Stopped or not, its page process is made to go, so that nothing of it outlives the
        // program.
        Xsignal (SIGKILL);
        killed = true;

        for (int step = 0; step < 200 && ! XhasEnded(); ++step)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    return false;
}

void XGUIDrawingWebBrowser::xreleaseWindow()
{
    for (auto* child : getChildren())
        if (auto* embedded = dynamic_cast<juce::XEmbedComponent*> (child))
            embedded->removeClient();

    windowReleased = true;
}

void XGUIDrawingWebBrowser::xdelete (std::unique_ptr<XGUIDrawingWebBrowser> browser)
{
    // A page process stopped for the retirement still owns its window: it is handed back now,
    // while its number cannot have gone to another window. Then the process exits, writing
    // nothing more, and the framework waits for that.
    if (browser->found == Found::running && ! browser->killed && ! browser->XhasEnded())
    {
        browser->xreleaseWindow();
        browser->XendStopped();
    }

    // The framework's last word to a page process that has gone goes into a pipe that may have
    // no reader, and that must not end the program.
    const XScopedSigPipeBlock noBrokenPipe;
    browser.reset();
}

//==============================================================================
bool XWebPageProcess::XstartAsPageProcess (int argc, const char* const* argv)
{
    if (argc < 2 || std::strcmp (argv[1], pageProcessArgument) != 0)
        return false;

    // Slow to quit, a page process is sent SIGTERM, and the framework then waits until it has
    // *exited*: ended by the signal, it would keep the framework waiting for good.
    std::signal (SIGTERM, [] (int) { std::_Exit (0); });

    // A closed browser's page process is stopped until its browser goes: it goes with the
    // program that started it too, when that ends (or fails) without ending it.
    ::prctl (PR_SET_PDEATHSIG, SIGKILL);

    if (::getppid() == 1) // the program ended before that was set
        std::_Exit (0);

    return true;
}
