/*
 * Opens the avahi client library at run time and fills a table of pointers to its functions. The
 * first dt_sd_avahi_library_get runs load on the file name held in g_file, and whatever load
 * returns is kept for later calls. A replacement file name therefore has to be stored before that.
 */
#include "dante/libs/lib_dnssd/dt_sd_avahi_library.h"
#include "dante/libs/lib_dante/dt_log.h"

#include <atomic>

#include <dlfcn.h>

namespace dt_sd_avahi_library_impl
{
    std::atomic<const char*> g_file { "libavahi-client.so.3" };

    dt_sd_avahi_library* load (const char* file)
    {
        // Local: the client library's names stay out of the program's global scope. Its own
        // dependencies (avahi-common among them) come with it and are searched by dlsym too.
        void* handle = ::dlopen (file, RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            dt_log (DT_LOG_ERROR, "%s: cannot load the mDNS client library %s: %s", "dt_sd_avahi", file, ::dlerror());
            return nullptr;
        }

        dt_sd_avahi_library found {};

#define DT_SD_AVAHI_RESOLVE(name)                                                                                                        \
    found.name = reinterpret_cast<decltype (found.name)> (::dlsym (handle, #name));                                                      \
    if (found.name == nullptr)                                                                                                           \
    {                                                                                                                                    \
        dt_log (DT_LOG_ERROR, "%s: the mDNS client library %s lacks %s: %s", "dt_sd_avahi", file, #name, ::dlerror());                   \
        ::dlclose (handle);                                                                                                              \
        return nullptr;                                                                                                                  \
    }

        // One missing function fails the whole load, so users of a non-null table need not test
        // its entries.
        DT_SD_AVAHI_FUNCTIONS (DT_SD_AVAHI_RESOLVE)
#undef DT_SD_AVAHI_RESOLVE

        // Never closed: daemon connections may outlive any one user.
        static dt_sd_avahi_library library = found;
        return &library;
    }
}

const dt_sd_avahi_library* dt_sd_avahi_library_get()
{
    // The language runs this initialisation once, and other threads arriving meanwhile wait for
    // it. A null result is kept as well, so a failed load is not tried again.
    static const dt_sd_avahi_library* const library = dt_sd_avahi_library_impl::load (dt_sd_avahi_library_impl::g_file.load());
    return library;
}

void dt_sd_avahi_library_set_file (const char* file)
{
    // Stores just the pointer, so the text must remain valid until load has used it.
    dt_sd_avahi_library_impl::g_file.store (file);
}
