#pragma once

#include "dialogs/support/DialogWindowDriver.h"
#include "services/HttpsTestSupport.h"
#include "services/ServicesTestSupport.h"
#include "services/XURLFetcher.h"

#include <memory>

/** The download dialogs against a loopback HTTPS server of a test authority: settings with an
    application data folder of the test's own, the server over the folder "served", and the
    fetcher trusting the authority. Files served are written with serve/serveZip. */
class DownloadDialogFixture : public ServicesFixture
{
protected:
    void SetUp() override
    {
        ServicesFixture::SetUp();
        enableLog();
        served.createDirectory();
        ASSERT_TRUE (certificates.ok);
        XURLFetcher::C_certificateAuthorityFile = certificates.ca.getFullPathName();
        server = std::make_unique<HttpsTestSupport::TestServer> (served, certificates.server, certificates.serverKey);
        ASSERT_TRUE (server->started && server->port > 0);
    }

    void TearDown() override
    {
        XURLFetcher::C_certificateAuthorityFile = {};
        server.reset();
        ServicesFixture::TearDown();
    }

    void serve (const juce::String& name, const juce::String& text) { served.getChildFile (name).replaceWithText (text, false, false, "\n"); }

    /** A zip archive of (stored name, content) entries served under the name. */
    void serveZip (const juce::String& name, const std::vector<std::pair<juce::String, juce::String>>& entries)
    {
        const auto bytes = HttpsTestSupport::zipOf (entries);
        served.getChildFile (name).replaceWithData (bytes.getData(), bytes.getSize());
    }

    juce::String url (const juce::String& path) const { return server->url (path); }

    juce::File served { folder.child ("served") };
    HttpsTestSupport::TestCertificates certificates { HttpsTestSupport::makeFolder (folder.child ("certificates")) };
    std::unique_ptr<HttpsTestSupport::TestServer> server;
};

/** The text colours a drawing shows, judged by the hue of its pixels (the cores of the strokes
    carry the text colour, a disabled button's at half strength over its background). */
namespace DrawnText
{
    inline bool blue (juce::Colour p) { return p.getBlue() > p.getRed() + 80 && p.getBlue() > p.getGreen() + 80; }
    inline bool red (juce::Colour p) { return p.getRed() > p.getGreen() + 80 && p.getRed() > p.getBlue() + 80; }
    inline bool black (juce::Colour p) { return juce::jmax (p.getRed(), p.getGreen(), p.getBlue()) < 30; }

    /** Whether some pixel of the area passes the test. */
    inline bool shows (const juce::Image& image, juce::Rectangle<int> area, bool (*test) (juce::Colour))
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (test (image.getPixelAt (x, y)))
                    return true;

        return false;
    }
}
