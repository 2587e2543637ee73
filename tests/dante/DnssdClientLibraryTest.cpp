#include "dante/dante_browsing_api/db_browse.h"
#include "dante/libs/lib_dnssd/dt_dnssd.h"
#include "dante/libs/lib_dnssd/dt_sd_avahi_library.h"
#include "dante/support/DanteTestHost.h"
#include "support/TestChild.h"

#include <gtest/gtest.h>

#include <string>

// The mDNS daemon's client library is loaded at the first DNS-SD use, once per process.

TEST (DanteDnssdClientLibrary, TheSystemsLibraryHasEveryFunction)
{
    const dt_sd_avahi_library* library = dt_sd_avahi_library_get();
    ASSERT_NE (library, nullptr);
    EXPECT_EQ (dt_sd_avahi_library_get(), library);

#define DT_SD_AVAHI_EXPECT_FOUND(name) EXPECT_NE (library->name, nullptr) << #name;
    DT_SD_AVAHI_FUNCTIONS (DT_SD_AVAHI_EXPECT_FOUND)
#undef DT_SD_AVAHI_EXPECT_FOUND
}

TEST (DanteDnssdClientLibrary, WithoutItEveryStartFailsAsWithoutTheDaemonAndTheCauseIsLoggedOnce)
{
    // A library that cannot be opened, and one without the client's functions. Each runs in a
    // child of its own: the first use decides for the whole process.
    struct Case { const char* file; std::string logged; const char* cause; };
    const Case cases[] = {
        { "/nonexistent/libavahi-client.so.3", "cannot load the mDNS client library /nonexistent/libavahi-client.so.3: ", "cannot open shared object file" },
        { "libc.so.6", "the mDNS client library libc.so.6 lacks avahi_client_new: ", "undefined symbol: avahi_client_new" },
    };

    for (const auto& c : cases)
    {
        EXPECT_IN_CHILD_PROCESS (60, {
            TestChild::say (c.file);
            dt_sd_avahi_library_set_file (c.file);
            testing::internal::CaptureStderr();

            // The browse as the program starts it, after the start-up dialog.
            dapi* instance = nullptr;
            EXPECT_EQ (dapi_new (&instance), AUD_SUCCESS);
            aud_env* env = dapi_get_env (instance);
            db_browse* browser = nullptr;
            db_browse_config config {};
            db_browse_config_init_defaults (&config);
            {
                DanteLogCapture capture (env->log);
                EXPECT_EQ (db_browse_new_dapi (instance, DB_BROWSE_TYPES_ALL, &browser), AUD_SUCCESS);
                EXPECT_EQ (db_browse_start_config (browser, &config), AUD_ERR_DNSSDFAIL);
                EXPECT_TRUE (capture.contains ("Error connecting to DNS-SD service (dnssd err=-65563)", AUD_LOGLEVEL_ERROR)) << capture.all();
            }

            // The shared client and a lookup with a socket of its own (address resolution).
            dt_dnssd handle {};
            EXPECT_EQ (dt_dnssd_init (&handle, env->event_loop, [] (uint32_t, int, uint32_t, void*) {}, nullptr), AUD_ERR_DNSSDFAIL);
            const dt_sd_resolve_reply ignored = [] (dt_sd_ref*, uint32_t, uint32_t, dt_sd_error, const char*, const char*, uint16_t, uint16_t,
                                                    const uint8_t*, void*) {};
            dt_sd_ref* ref = nullptr;
            EXPECT_EQ (dt_sd_resolve (env->event_loop, &ref, 0, 0, "box", "_netaudio-arc._udp", "local", ignored, nullptr), DT_SD_ERR_SERVICE_NOT_RUNNING);
            EXPECT_EQ (ref, nullptr);
            EXPECT_EQ (dt_sd_avahi_library_get(), nullptr);

            const std::string written = testing::internal::GetCapturedStderr();
            const size_t at = written.find (c.logged);
            EXPECT_NE (at, std::string::npos) << written;
            EXPECT_EQ (written.find (c.logged, at + 1), std::string::npos) << "logged more than once: " << written;
            EXPECT_NE (written.find (c.cause), std::string::npos) << written;
            EXPECT_NE (written.find ("Error: "), std::string::npos) << written;

            db_browse_delete (browser);
            dapi_delete (instance);
        });
    }
}
