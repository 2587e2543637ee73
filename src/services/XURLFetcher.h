#pragma once

#include <juce_core/juce_core.h>

/** One GET of an http or https address into memory, for the download threads. Servers are
    verified (certificate and host name); other schemes (file:, ftp:, ...) are refused, also
    on redirects, and an https address follows redirects to https addresses only; an HTTP
    error status is a failure. */
class XURLFetcher
{
public:
    XURLFetcher() = delete;

    /** Reads the whole body; false (logged) on any failure, also as soon as the body passes
        largestBody bytes. When thread is given, the fetch stops as soon as that thread is asked
        to exit. */
    static bool XfetchURL (const juce::URL& url, juce::MemoryBlock& body, juce::Thread* thread = nullptr,
                           size_t largestBody = C_maximumBodySize);

    /** Initialises the curl library once per run, for every user of it (this loader and the
        device connections); safe on any thread. */
    static void XinitializeCurl();

    /** A certificate file that downloads trust instead of the system's store; empty for the
        system's store. Tests point it at a certificate authority of their own. */
    static juce::String C_certificateAuthorityFile;

    /** The largest body accepted by default. */
    static constexpr size_t C_maximumBodySize = 512u * 1024u * 1024u;
};
