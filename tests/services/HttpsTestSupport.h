#pragma once

#include "services/ServicesTestSupport.h"
#include "services/XURLFetcher.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

/** A loopback HTTPS server over a folder with certificates of a test authority, for tests of
    downloads. */
namespace HttpsTestSupport
{
    /** Runs a command and tells whether it exited with 0. */
    inline bool run (const juce::StringArray& command)
    {
        int exitCode = -1;
        runProgram (command, exitCode);
        return exitCode == 0;
    }

    /** A test certificate authority, a server certificate it signed for 127.0.0.1, and a
        self-signed one that nobody trusts. */
    struct TestCertificates
    {
        explicit TestCertificates (const juce::File& folder)
            : ca (folder.getChildFile ("ca.pem")), caKey (folder.getChildFile ("ca.key")),
              server (folder.getChildFile ("server.pem")), serverKey (folder.getChildFile ("server.key")),
              untrusted (folder.getChildFile ("untrusted.pem")), untrustedKey (folder.getChildFile ("untrusted.key"))
        {
            const auto ec = juce::StringArray { "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2" };
            const auto path = [] (const juce::File& f) { return f.getFullPathName(); };
            const auto csr = folder.getChildFile ("server.csr");
            const auto extensions = folder.getChildFile ("san.ext");
            extensions.replaceWithText ("subjectAltName=IP:127.0.0.1\n");

            juce::StringArray makeCA { "openssl", "req", "-x509" };
            makeCA.addArray (ec);
            makeCA.addArray ({ "-keyout", path (caKey), "-out", path (ca), "-subj", "/CN=Zudazev Test CA" });

            juce::StringArray makeRequest { "openssl", "req" };
            makeRequest.addArray (ec);
            makeRequest.addArray ({ "-keyout", path (serverKey), "-out", path (csr), "-subj", "/CN=127.0.0.1" });

            const juce::StringArray sign { "openssl", "x509", "-req", "-in", path (csr), "-CA", path (ca), "-CAkey", path (caKey),
                                           "-CAcreateserial", "-days", "2", "-extfile", path (extensions), "-out", path (server) };

            juce::StringArray makeUntrusted { "openssl", "req", "-x509" };
            makeUntrusted.addArray (ec);
            makeUntrusted.addArray ({ "-keyout", path (untrustedKey), "-out", path (untrusted), "-subj", "/CN=127.0.0.1",
                                      "-addext", "subjectAltName=IP:127.0.0.1" });

            ok = run (makeCA) && run (makeRequest) && run (sign) && run (makeUntrusted);
        }

        juce::File ca, caKey, server, serverKey, untrusted, untrustedKey;
        bool ok = false;
    };

    /** The loopback HTTPS server over a folder, on an ephemeral port. */
    struct TestServer
    {
        /** Without a certificate the server speaks plain http. */
        TestServer (const juce::File& root, const juce::File& certificate, const juce::File& key)
            : scheme (certificate == juce::File() ? "http" : "https")
        {
            const auto script = sourceFolder().getChildFile ("tests/services/support/https_test_server.py");
            const auto plain = certificate == juce::File();
            started = process.start ({ "/usr/bin/python3", script.getFullPathName(), root.getFullPathName(),
                                       plain ? juce::String ("-") : certificate.getFullPathName(), plain ? juce::String ("-") : key.getFullPathName(), "120" },
                                     juce::ChildProcess::wantStdOut);

            juce::String line;
            char c = 0;

            while (started && process.readProcessOutput (&c, 1) == 1 && c != '\n')
                line += c;

            port = line.getIntValue();
        }

        ~TestServer() { process.kill(); }

        juce::String url (const juce::String& path) const { return scheme + "://127.0.0.1:" + juce::String (port) + "/" + path; }

        juce::String scheme;
        juce::ChildProcess process;
        bool started = false;
        int port = 0;
    };

    inline juce::File makeFolder (const juce::File& f)
    {
        f.createDirectory();
        return f;
    }

    /** A zip archive of (stored name, bytes) entries. */
    inline juce::MemoryBlock zipOfBytes (const std::vector<std::pair<juce::String, juce::MemoryBlock>>& entries)
    {
        juce::ZipFile::Builder builder;

        for (const auto& [name, content] : entries)
            builder.addEntry (new juce::MemoryInputStream (content, true), 9, name, juce::Time());

        juce::MemoryOutputStream out;
        builder.writeToStream (out, nullptr);
        return out.getMemoryBlock();
    }

    /** A zip archive of (stored name, text) entries. */
    inline juce::MemoryBlock zipOf (const std::vector<std::pair<juce::String, juce::String>>& entries)
    {
        std::vector<std::pair<juce::String, juce::MemoryBlock>> bytes;

        for (const auto& [name, content] : entries)
            bytes.emplace_back (name, juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8()));

        return zipOfBytes (bytes);
    }

    inline juce::MemoryBlock zipOf (const juce::String& name, const juce::String& content) { return zipOf ({ { name, content } }); }
}

/** Services against a loopback HTTPS server of a test authority: settings with an application
    data folder of the test's own, the server over the folder "served", and the fetcher trusting
    the authority. Files served are written with serve/serveZip. */
class HttpsServerFixture : public ServicesFixture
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
