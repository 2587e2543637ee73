#include "dante/platform_all/linux_gcc/platform_shared/aud_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{
    struct ErrorRow { const char* name; const char* description; };

    // Indexed by code.
    const ErrorRow _map[] = {
        { "SUCCESS", "success" },
        { "DONE", "operation done" },
        { "SYSTEM", "system-specific error" },
        { "INVALIDPARAMETER", "invalid parameter" },
        { "INVALIDDATA", "invalid data" },
        { "INVALIDSTATE", "invalid state" },
        { "NOMEMORY", "out of memory" },
        { "INTERRUPTED", "interrupted" },
        { "TRUNCATED", "message truncated" },
        { "NOTSUPPORTED", "operation not supported" },
        { "TIMEDOUT", "operation timed out" },
        { "NOTFOUND", "object or item not found" },
        { "DNSSDFAIL", "DNS-SD system failed" },
        { "RANGE", "data out of range" },
        { "POLICY", "administrative policy violation" },
        { "VERSION", "unsupported version" },
        { "CANCELLED", "operation was cancelled" },
        { "CLOSING", "resource is closing" },
        { "ACCES", "access" },
        { "ADDRINUSE", "address in use" },
        { "ADDRNOTAVAIL", "address not available" },
        { "AFNOSUPPORT", "address family not supported" },
        { "ALREADY", "operation already in progress" },
        { "BADF", "bad file" },
        { "CONNABORTED", "connection aborted" },
        { "CONNREFUSED", "connection refused" },
        { "CONNRESET", "connection reset" },
        { "DESTADDRREQ", "destination address required" },
        { "FAULT", "fault" },
        { "HOSTUNREACH", "host unreachable" },
        { "INPROGRESS", "operation in progress" },
        { "ISCONN", "socket already connected" },
        { "MFILE", "too many open files" },
        { "MSGSIZE", "message too long" },
        { "NETDOWN", "network down" },
        { "NETRESET", "network reset" },
        { "NETUNREACH", "network unreachable" },
        { "NOBUFS", "no buffers" },
        { "NODATA", "no data" },
        { "NODEV", "no such device" },
        { "NOPROTOOPT", "protocol not available" },
        { "NORECOVERY", "non-recoverable error" },
        { "NOTCONN", "not connected" },
        { "NOTINITIALISED", "not initialised" },
        { "NOTSOCK", "not a socket" },
        { "PROTONOSUPPORT", "unsupported protocol" },
        { "PROTOTYPE", "wrong protocol type for socket" },
        { "SHUTDOWN", "socket has shut down" },
        { "SOCKTNOSUPPORT", "socket type not supported" },
        { "TRYAGAIN", "try again" },
        { "NOTRUNNING", "not running" },
        { "BANDWIDTH_EXCEEDED", "bandwidth exceeded" },
    };

    constexpr aud_error_t kCodeCount = sizeof (_map) / sizeof (_map[0]);

    struct PosixRow { int system_error; aud_error_t code; };

    // The first matching row wins.
    const PosixRow _posix_map[] = {
        { 0, AUD_SUCCESS },
        { EINVAL, AUD_ERR_INVALIDPARAMETER },
        { ENOMEM, AUD_ERR_NOMEMORY },
        { EINTR, AUD_ERR_INTERRUPTED },
        { ENOTSUP, AUD_ERR_NOTSUPPORTED },
        { ETIMEDOUT, AUD_ERR_TIMEDOUT },
        { EAGAIN, AUD_ERR_TIMEDOUT },
        { EWOULDBLOCK, AUD_ERR_TIMEDOUT },
        { ENOENT, AUD_ERR_NOTFOUND },
        { ERANGE, AUD_ERR_RANGE },
        { EPERM, AUD_ERR_ACCES },
        { EACCES, AUD_ERR_ACCES },
        { EADDRINUSE, AUD_ERR_ADDRINUSE },
        { EADDRNOTAVAIL, AUD_ERR_ADDRNOTAVAIL },
        { EAFNOSUPPORT, AUD_ERR_AFNOSUPPORT },
        { EALREADY, AUD_ERR_ALREADY },
        { EEXIST, AUD_ERR_ALREADY },
        { EBADF, AUD_ERR_BADF },
        { ECONNABORTED, AUD_ERR_CONNABORTED },
        { ECONNREFUSED, AUD_ERR_CONNREFUSED },
        { ECONNRESET, AUD_ERR_CONNRESET },
        { EDESTADDRREQ, AUD_ERR_DESTADDRREQ },
        { EFAULT, AUD_ERR_FAULT },
        { EHOSTUNREACH, AUD_ERR_HOSTUNREACH },
        { EINPROGRESS, AUD_ERR_INPROGRESS },
        { EISCONN, AUD_ERR_ISCONN },
        { EMFILE, AUD_ERR_MFILE },
        { EMSGSIZE, AUD_ERR_MSGSIZE },
        { ENETDOWN, AUD_ERR_NETDOWN },
        { ENETRESET, AUD_ERR_NETRESET },
        { ENETUNREACH, AUD_ERR_NETUNREACH },
        { ENOBUFS, AUD_ERR_NOBUFS },
        { ENODATA, AUD_ERR_NODATA },
        { ENODEV, AUD_ERR_NODEV },
        { ENOPROTOOPT, AUD_ERR_NOPROTOOPT },
        { ENOTCONN, AUD_ERR_NOTCONN },
        { ENOTSOCK, AUD_ERR_NOTSOCK },
        { EPROTONOSUPPORT, AUD_ERR_PROTONOSUPPORT },
        { EPROTOTYPE, AUD_ERR_PROTOTYPE },
        { ESHUTDOWN, AUD_ERR_SHUTDOWN },
        { ESOCKTNOSUPPORT, AUD_ERR_SOCKTNOSUPPORT },
    };
}

const char* aud_error_get_name (aud_error_t code)
{
    return code < kCodeCount ? _map[code].name : nullptr;
}

const char* aud_error_get_description (aud_error_t code)
{
    return code < kCodeCount ? _map[code].description : nullptr;
}

const char* aud_error_message (aud_error_t code, char* buffer)
{
    if (buffer == nullptr)
        return nullptr;

    if (code == AUD_SUCCESS)
    {
        std::snprintf (buffer, AUD_ERROR_MESSAGE_SIZE, "success");
    }
    else if (code == AUD_ERR_SYSTEM)
    {
        const int number = aud_system_error_get_last();
        std::snprintf (buffer, AUD_ERROR_MESSAGE_SIZE, "System error: %s: (0x%04x)",
                       aud_system_error_get_description (number), (unsigned) number);
    }
    else if (code < kCodeCount)
    {
        std::snprintf (buffer, AUD_ERROR_MESSAGE_SIZE, "%s: (0x%04x=%s)", _map[code].description, (unsigned) code, _map[code].name);
    }
    else
    {
        std::snprintf (buffer, AUD_ERROR_MESSAGE_SIZE, "unknown error: (0x%04x)", (unsigned) code);
    }

    return buffer;
}

aud_error_t aud_error_from_system_error (int system_error)
{
    for (const auto& row : _posix_map)
        if (row.system_error == system_error)
            return row.code;

    return AUD_ERR_SYSTEM;
}

int aud_system_error_get_last()
{
    return errno;
}

const char* aud_system_error_get_description (int system_error)
{
    return std::strerror (system_error);
}
