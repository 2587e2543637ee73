#include "WidgetFixtures.h"

#include "gui/widgets/XGUIDrawingComponents.h"
#include "model/panels/XDrawingComponents.h"
#include "services/XSystemSetting.h"
#include "support/TestStreamAcceptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

// A web browser element with embedded browsing on, in a real window: the framework's browser
// shows its page from a child process (this program started again), loading it from a loopback
// server of the test's own; the navigation buttons are clicked through the window.

namespace
{
    /** Serves one small page at every path and notes the paths asked for. The page reports its
        title, once loaded, by asking for /title/<title>. */
    class PageServer
    {
    public:
        PageServer() : acceptor ({}, [this] (TestStream& stream) { serve (stream); }) {}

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

            const std::string body = "<html><head><title>Lobby</title></head>"
                                     "<body style='background:#00c000' onload=\"location.href='/title/' + document.title\">Lobby</body></html>";
            stream.write ("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nCache-Control: no-store\r\nContent-Length: "
                          + std::to_string (body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        }

        std::mutex mutex;
        std::vector<std::string> paths;
        TestStreamAcceptor acceptor; // last: stopped before the paths go

    public:
        bool ok() const { return acceptor.ok; }
    };

    class XGUIDrawingWebBrowserGuiTest : public WidgetFixtures::WidgetWindowTest
    {
    protected:
        void SetUp() override
        {
            WidgetWindowTest::SetUp();
            embeddedBefore = std::exchange (XSystemSetting::C_Singleton.webViewEnabled, true);
        }

        void TearDown() override
        {
            WidgetWindowTest::TearDown();
            XSystemSetting::C_Singleton.webViewEnabled = embeddedBefore;
        }

        bool embeddedBefore = false;
    };
}

// Off for now: it passes when run alone, but under the suite runner one run hung before the
// browser child showed the page (not yet understood); it must not stall the suite.
TEST_F (XGUIDrawingWebBrowserGuiTest, DISABLED_TheLiveBrowserLoadsTheHomePageAndItsButtonsReloadAndGoHome)
{
    PageServer server;
    ASSERT_TRUE (server.ok());

    auto* element = addControl<XDrawingWebBrowserComponent> (112105);
    ASSERT_NE (element, nullptr);
    element->homeURL = server.address ("/home");
    element->showMenuBar = element->showBackButton = element->showForwardButton = element->showReloadButton = true;
    element->x = 10;
    element->y = 10;
    element->width = 300;
    element->height = 200;

    // The page opened in a new editor, as the program opens it: every element as it stands now.
    editor = std::make_unique<WidgetFixtures::RecordingEditor> (page);
    editor->XinstantiateContainerGUIComponent();
    auto* view = dynamic_cast<XGUIDrawingWebBrowserComponent*> (editor->XgetChildComponent (element->componentID));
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
