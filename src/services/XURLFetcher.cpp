#include "services/XURLFetcher.h"

#include "services/XLogger.h"

#include <curl/curl.h>

#include <mutex>

juce::String XURLFetcher::C_certificateAuthorityFile;

namespace XURLFetcherDetail
{
    struct Transfer
    {
        juce::MemoryBlock* body = nullptr;
        juce::Thread* thread = nullptr;
        size_t largest = XURLFetcher::C_maximumBodySize;
        bool tooLarge = false;
    };

    size_t write (char* data, size_t size, size_t count, void* user)
    {
        auto& transfer = *static_cast<Transfer*> (user);
        const auto bytes = size * count;

        if (transfer.body->getSize() + bytes > transfer.largest)
        {
            transfer.tooLarge = true;
            return 0;
        }

        transfer.body->append (data, bytes);
        return bytes;
    }

    int progress (void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        const auto& transfer = *static_cast<Transfer*> (user);
        return (transfer.thread != nullptr && transfer.thread->threadShouldExit()) ? 1 : 0;
    }
}

void XURLFetcher::XinitializeCurl()
{
    static std::once_flag initialized;
    std::call_once (initialized, [] { curl_global_init (CURL_GLOBAL_DEFAULT); });
}

bool XURLFetcher::XfetchURL (const juce::URL& url, juce::MemoryBlock& body, juce::Thread* thread, size_t largestBody)
{
    using namespace XURLFetcherDetail;

    body.reset();
    const auto address = url.toString (true);

    if (! (address.startsWithIgnoreCase ("https://") || address.startsWithIgnoreCase ("http://")))
    {
        XLogger::Xlog (XLOG_ERROR, "XURLFetcher->XfetchURL: Not an http or https address: \"" + address + "\"");
        return false;
    }

    XinitializeCurl();

    std::unique_ptr<CURL, decltype (&curl_easy_cleanup)> curl (curl_easy_init(), &curl_easy_cleanup);

    if (curl == nullptr)
        return false;

    Transfer transfer { &body, thread, largestBody };
    char errorText[CURL_ERROR_SIZE] = {};
    const auto caFile = C_certificateAuthorityFile;

    curl_easy_setopt (curl.get(), CURLOPT_URL, address.toRawUTF8());
    curl_easy_setopt (curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
    // A verified address never hands its body over to an unverified one.
    curl_easy_setopt (curl.get(), CURLOPT_REDIR_PROTOCOLS_STR, address.startsWithIgnoreCase ("https://") ? "https" : "http,https");
    curl_easy_setopt (curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt (curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt (curl.get(), CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt (curl.get(), CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt (curl.get(), CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt (curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt (curl.get(), CURLOPT_CONNECTTIMEOUT, 30L);
    curl_easy_setopt (curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt (curl.get(), CURLOPT_LOW_SPEED_TIME, 60L);
    curl_easy_setopt (curl.get(), CURLOPT_WRITEFUNCTION, &XURLFetcherDetail::write);
    curl_easy_setopt (curl.get(), CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt (curl.get(), CURLOPT_XFERINFOFUNCTION, &XURLFetcherDetail::progress);
    curl_easy_setopt (curl.get(), CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt (curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (curl.get(), CURLOPT_ERRORBUFFER, errorText);

    if (caFile.isNotEmpty())
        curl_easy_setopt (curl.get(), CURLOPT_CAINFO, caFile.toRawUTF8());

    const auto result = curl_easy_perform (curl.get());

    if (result != CURLE_OK)
    {
        const juce::String reason = transfer.tooLarge ? "body larger than " + juce::String ((juce::int64) transfer.largest) + " bytes"
                                                      : juce::String (errorText[0] != 0 ? errorText : curl_easy_strerror (result));
        XLogger::Xlog (XLOG_ERROR, "XURLFetcher->XfetchURL: " + address + ": " + reason);
        body.reset();
        return false;
    }

    return true;
}
