#pragma once

// Result codes of the Dante stack: 0 is success, every fallible function returns one.

#include <cstddef>
#include <cstdint>

typedef uint32_t aud_error_t;
typedef int aud_bool_t;

enum : aud_error_t
{
    AUD_SUCCESS = 0,
    AUD_ERR_DONE = 1,
    AUD_ERR_SYSTEM = 2,
    AUD_ERR_INVALIDPARAMETER = 3,
    AUD_ERR_INVALIDDATA = 4,
    AUD_ERR_INVALIDSTATE = 5,
    AUD_ERR_NOMEMORY = 6,
    AUD_ERR_INTERRUPTED = 7,
    AUD_ERR_TRUNCATED = 8,
    AUD_ERR_NOTSUPPORTED = 9,
    AUD_ERR_TIMEDOUT = 10,
    AUD_ERR_NOTFOUND = 11,
    AUD_ERR_DNSSDFAIL = 12,
    AUD_ERR_RANGE = 13,
    AUD_ERR_POLICY = 14,
    AUD_ERR_VERSION = 15,
    AUD_ERR_CANCELLED = 16,
    AUD_ERR_CLOSING = 17,
    AUD_ERR_ACCES = 18,
    AUD_ERR_ADDRINUSE = 19,
    AUD_ERR_ADDRNOTAVAIL = 20,
    AUD_ERR_AFNOSUPPORT = 21,
    AUD_ERR_ALREADY = 22,
    AUD_ERR_BADF = 23,
    AUD_ERR_CONNABORTED = 24,
    AUD_ERR_CONNREFUSED = 25,
    AUD_ERR_CONNRESET = 26,
    AUD_ERR_DESTADDRREQ = 27,
    AUD_ERR_FAULT = 28,
    AUD_ERR_HOSTUNREACH = 29,
    AUD_ERR_INPROGRESS = 30,
    AUD_ERR_ISCONN = 31,
    AUD_ERR_MFILE = 32,
    AUD_ERR_MSGSIZE = 33,
    AUD_ERR_NETDOWN = 34,
    AUD_ERR_NETRESET = 35,
    AUD_ERR_NETUNREACH = 36,
    AUD_ERR_NOBUFS = 37,
    AUD_ERR_NODATA = 38,
    AUD_ERR_NODEV = 39,
    AUD_ERR_NOPROTOOPT = 40,
    AUD_ERR_NORECOVERY = 41,
    AUD_ERR_NOTCONN = 42,
    AUD_ERR_NOTINITIALISED = 43,
    AUD_ERR_NOTSOCK = 44,
    AUD_ERR_PROTONOSUPPORT = 45,
    AUD_ERR_PROTOTYPE = 46,
    AUD_ERR_SHUTDOWN = 47,
    AUD_ERR_SOCKTNOSUPPORT = 48,
    AUD_ERR_TRYAGAIN = 49,
    AUD_ERR_NOTRUNNING = 50,
    AUD_ERR_BANDWIDTH_EXCEEDED = 51,
};

enum { AUD_ERROR_MESSAGE_SIZE = 513 };
typedef char aud_errbuf_t[AUD_ERROR_MESSAGE_SIZE];

const char* aud_error_get_name (aud_error_t code);
const char* aud_error_get_description (aud_error_t code);
/** "success", "System error: ..." or "<description>: (0x000b=NOTFOUND)", cut to the buffer. */
const char* aud_error_message (aud_error_t code, char* buffer);
aud_error_t aud_error_from_system_error (int system_error);
int aud_system_error_get_last();
const char* aud_system_error_get_description (int system_error);
/** The calling thread's last system error as a stack code. */
inline aud_error_t aud_error_get_last() { return aud_error_from_system_error (aud_system_error_get_last()); }
