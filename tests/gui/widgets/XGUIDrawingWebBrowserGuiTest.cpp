#include "WidgetFixtures.h"

#include "gui/widgets/XGUIDrawingComponents.h"
#include "model/panels/XDrawingComponents.h"
#include "services/XSystemSetting.h"
#include "support/TestStreamAcceptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// A web browser element with embedded browsing on, in a real window: the framework's browser
// shows its page from a child process (this program started again), loading it from a loopback
// server of the test's own; the navigation buttons are clicked through the window.

namespace
{
    // Reports its title, once loaded, by asking for /title/<title>.
    const std::string lobbyPage = "<html><head><title>Lobby</title></head>"
                                  "<body style='background:#00c000' onload=\"location.href='/title/' + document.title\">Lobby</body></html>";

    // Asks to go somewhere else every few milliseconds, for as long as it is shown.
    const std::string restlessPage = "<html><head><title>Restless</title></head><body>Restless<script>"
                                     "var n = 0; setInterval (function() { location.href = '/ping/' + (++n); }, 5);"
                                     "</script></body></html>";

    /** Serves one small page at every path and notes the paths asked for. */
    class PageServer
    {
    public:
        explicit PageServer (std::string pageToServe = lobbyPage)
            : page (std::move (pageToServe)), acceptor ({}, [this] (TestStream& stream) { serve (stream); }) {}

        int requestsStartingWith (const std::string& prefix)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return (int) std::count_if (paths.begin(), paths.end(), [&prefix] (const std::string& p) { return p.rfind (prefix, 0) == 0; });
        }

        int requestsOf (const std::string& path)
        {
            const std::lock_guard<std::mutex> lock (mutex);
            return (int) std::count (paths.begin(), paths.end(), path);
        }

        juce::String address (const juce::String& path) const
        {
            return "http://127.0.0.1:" + juce::String (acceptor.port) + path;
        }

    private:
        void serve (TestStream& stream)
        {
            std::string request;
            char buffer[2048];

            while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 65536)
            {
                const int got = stream.read (buffer, (int) sizeof (buffer), 5000);

                if (got <= 0)
                    return;

                request.append (buffer, (size_t) got);
            }

            const auto start = request.find (' ') + 1;
            const auto path = request.substr (start, request.find (' ', start) - start);

            {
                const std::lock_guard<std::mutex> lock (mutex);
                paths.push_back (path);
            }

            stream.write ("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\nContent-Length: "
                          + std::to_string (page.size()) + "\r\nConnection: close\r\n\r\n" + page);
        }

        const std::string page;
        std::mutex mutex;
        std::vector<std::string> paths;
        TestStreamAcceptor acceptor; // last: stopped before the paths go

    public:
        bool ok() const { return acceptor.ok; }
    };

    /** Whether a process of that number still exists (an exited child no longer does once the
        program has taken its status back). */
    bool processExists (int pid)
    {
        return kill (pid, 0) == 0 || errno != ESRCH;
    }

    /** Whether a child of this program has exited (its status is left for the framework). */
    bool hasExited (int pid)
    {
        siginfo_t info {};
        return waitid (P_PID, (id_t) pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    }

    /** Ends the test program with a message when a step does not come back in time: a frozen
        message thread would otherwise sit until the suite's time-out. */
    class Watchdog
    {
    public:
        Watchdog (std::chrono::seconds limit, const char* what)
            : thread ([this, limit, what]
                      {
                          std::unique_lock<std::mutex> lock (mutex);

                          if (! woken.wait_for (lock, limit, [this] { return finished; }))
                          {
                              std::fprintf (stderr, "FROZEN: %s\n", what);
                              std::_Exit (3);
                          }
                      })
        {
        }

        ~Watchdog()
        {
            {
                const std::lock_guard<std::mutex> lock (mutex);
                finished = true;
            }

            woken.notify_all();
            thread.join();
        }

    private:
        std::mutex mutex;
        std::condition_variable woken;
        bool finished = false;
        std::thread thread;
    };

    class XGUIDrawingWebBrowserGuiTest : public WidgetFixtures::WidgetWindowTest
    {
    protected:
        void SetUp() override
        {
            WidgetWindowTest::SetUp();
            embeddedBefore = std::exchange (XSystemSetting::C_Singleton.webViewEnabled, true);
        }

        // Every browser a test made (a view's, and the one of the editor the fixture made first)
        // is closed with its view and must be gone before the next test: the program then holds
        // nothing of them and their page processes have ended.
        void TearDown() override
        {
            {
                const Watchdog watchdog (std::chrono::seconds (60), "closing the test's web browser views froze the program");
                WidgetWindowTest::TearDown();
            }

            expectRetiredBrowsersDeleted();

            for (const int pid : pageProcesses)
                EXPECT_FALSE (processExists (pid)) << "page process " << pid << " is left running";

            XSystemSetting::C_Singleton.webViewEnabled = embeddedBefore;
        }

        /** A browser element of 300 x 200 with every button, going to the server's /home, shown
            by a new editor on the page (as the program opens it: every element as it stands). */
        XGUIDrawingWebBrowserComponent* openBrowserView (const PageServer& server)
        {
            element = addControl<XDrawingWebBrowserComponent> (112105);

            if (element == nullptr)
                return nullptr;

            element->homeURL = server.address ("/home");
            element->showMenuBar = element->showBackButton = element->showForwardButton = element->showReloadButton = true;
            element->x = 10;
            element->y = 10;
            element->width = 300;
            element->height = 200;
            return openEditor (*element);
        }

        /** A new editor on the page (the one before it closed), showing the browser element. */
        XGUIDrawingWebBrowserComponent* openEditor (XDrawingWebBrowserComponent& shown)
        {
            editor = std::make_unique<WidgetFixtures::RecordingEditor> (page);
            editor->XinstantiateContainerGUIComponent();
            auto* view = dynamic_cast<XGUIDrawingWebBrowserComponent*> (editor->XgetChildComponent (shown.componentID));

            if (view != nullptr && view->browser != nullptr && view->browser->XgetPageProcess() > 0)
                pageProcesses.push_back (view->browser->XgetPageProcess());

            return view;
        }

        /** Shows the window until the view's page has loaded and reported its title (a navigation
            the watcher refuses, so the page stays). */
        bool showUntilTitled (XGUIDrawingWebBrowserComponent& view)
        {
            auto titled = std::make_shared<bool> (false);
            view.browser->loadWatcher = [titled] (const juce::String& address)
            {
                *titled = *titled || address.contains ("/title/");
                return ! address.contains ("/title/");
            };

            showWindow();
            return pumpUntil ([titled] { return *titled; }, 60000);
        }

        /** Closes the window and its editor while the view's page process is in the state the
            test left it in: closing comes back at once, the browser being retired. */
        void closeView()
        {
            const Watchdog watchdog (std::chrono::seconds (60), "closing a web browser view froze the program");
            if (window != nullptr)
                window->removeAllChildren();

            editor.reset();
            EXPECT_GE (XGUIDrawingWebBrowser::XgetRetiringCount(), 1) << "the browser was deleted at once, not retired";
        }

        /** Runs the message loop until every retired browser has been deleted. */
        static void expectRetiredBrowsersDeleted()
        {
            const Watchdog watchdog (std::chrono::seconds (60), "deleting a closed view's browser froze the program");
            EXPECT_TRUE (pumpUntil ([] { return XGUIDrawingWebBrowser::XgetRetiringCount() == 0; }, 30000))
                << "a closed view's browser was never deleted";
        }

        bool embeddedBefore = false;
        XDrawingWebBrowserComponent* element = nullptr; // the last one added
        std::vector<int> pageProcesses;
    };
}

TEST_F (XGUIDrawingWebBrowserGuiTest, TheLiveBrowserLoadsTheHomePageAndItsButtonsReloadAndGoHome)
{
    PageServer server;
    ASSERT_TRUE (server.ok());

    auto* view = openBrowserView (server);
    ASSERT_NE (view, nullptr);
    ASSERT_NE (view->browser, nullptr);
    EXPECT_EQ (view->browser->getBounds(), juce::Rectangle<int> (2, 2, 296, 166));

    // The page's own report of its title is a navigation the element refuses (it stays).
    juce::StringArray titles;
    view->browser->loadWatcher = [&titles] (const juce::String& address)
    {
        if (! address.contains ("/title/"))
            return true;

        titles.add (address.fromLastOccurrenceOf ("/title/", false, false));
        return false;
    };

    showWindow();
    ASSERT_TRUE (pumpUntil ([&] { return titles.contains ("Lobby"); }, 60000)) << "the page never reported its title";
    EXPECT_EQ (server.requestsOf ("/home"), 1);
    EXPECT_EQ (server.requestsOf ("/title/Lobby"), 0) << "the refused navigation never reached the server";

    // Real clicks on the button row: reload asks for the page again, home goes to it again.
    const auto clickButton = [&] (juce::Button& button)
    {
        click (window->getLocalPoint (&button, button.getLocalBounds().getCentre()));
    };

    clickButton (*view->reloadButton);
    EXPECT_TRUE (pumpUntil ([&] { return server.requestsOf ("/home") == 2; }, 30000));
    EXPECT_TRUE (pumpUntil ([&] { return titles.size() >= 2; }, 30000));

    clickButton (*view->homeButton);
    EXPECT_TRUE (pumpUntil ([&] { return server.requestsOf ("/home") == 3; }, 30000));
}

// Closing a panel right after it opened and opening it again: the new view's page loads. (The
// closed page's window number, once its process had gone, went to the new page's window, which
// the closed browser then took over and tore out when it was deleted.)
TEST_F (XGUIDrawingWebBrowserGuiTest, AViewOpenedRightAfterOneWasClosedLoadsItsPage)
{
    PageServer server;
    ASSERT_TRUE (server.ok());

    ASSERT_NE (openBrowserView (server), nullptr);
    closeView();

    auto* view = openEditor (*element);
    ASSERT_NE (view, nullptr);
    ASSERT_NE (view->browser, nullptr);
    EXPECT_TRUE (showUntilTitled (*view)) << "the reopened view's page never loaded";
}

// The framework's browser froze the program when deleted just as its page process told it
// something: closing a view whose page keeps asking to go elsewhere comes back at once, the old
// page's navigations never reach the network, and the browser and its page process go soon after.
TEST_F (XGUIDrawingWebBrowserGuiTest, AViewClosedWhileItsPageKeepsNavigatingNeitherFreezesNorLeavesItsPageProcess)
{
    PageServer server (restlessPage);
    ASSERT_TRUE (server.ok());

    auto* view = openBrowserView (server);
    ASSERT_NE (view, nullptr);
    ASSERT_NE (view->browser, nullptr);
    ASSERT_GT (view->browser->XgetPageProcess(), 0) << "the browser does not know its page process";

    int refused = 0;
    view->browser->loadWatcher = [&refused] (const juce::String& address)
    {
        if (! address.contains ("/ping/"))
            return true;

        ++refused;
        return false;
    };

    showWindow();
    ASSERT_TRUE (pumpUntil ([&] { return refused >= 20; }, 60000)) << "the page never asked to go elsewhere";

    closeView();
    const int refusedWhenClosed = refused;
    expectRetiredBrowsersDeleted();
    EXPECT_FALSE (processExists (pageProcesses.back())) << "the page process is left running";
    EXPECT_EQ (refused, refusedWhenClosed) << "the closed view's test watcher was still asked";
    EXPECT_EQ (server.requestsStartingWith ("/ping/"), 0) << "the closed page's navigations reached the network";
    EXPECT_EQ (server.requestsOf ("/home"), 1);
}

// A page process that has died (crashed, or killed) closes its end of the pipe the browser
// reads; the framework's reader then read the closed pipe without end and deleting the browser
// waited for it for good. Closing such a view comes back, and its browser is deleted.
TEST_F (XGUIDrawingWebBrowserGuiTest, AViewWhosePageProcessDiedClosesAndItsBrowserIsDeleted)
{
    PageServer server;
    ASSERT_TRUE (server.ok());

    auto* view = openBrowserView (server);
    ASSERT_NE (view, nullptr);
    ASSERT_NE (view->browser, nullptr);
    ASSERT_TRUE (showUntilTitled (*view)) << "the page never loaded";

    const int pageProcess = view->browser->XgetPageProcess();
    ASSERT_GT (pageProcess, 0);
    ASSERT_EQ (kill (pageProcess, SIGKILL), 0);
    ASSERT_TRUE (pumpUntil ([pageProcess] { return hasExited (pageProcess); }, 10000)) << "the page process did not die";

    closeView();
    expectRetiredBrowsersDeleted();
    EXPECT_FALSE (processExists (pageProcess)) << "the page process was never taken back";
}
