// Feeds arbitrary bytes as a SAP datagram: the header check, then the SDP reader over the text
// the header points at, and the reader over the whole input as a text of its own.

#include "dante/libs/lib_sap/sdp.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The header check prints its refusals on standard output; the fuzzer's own report goes to the
// error stream.
extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    std::freopen ("/dev/null", "w", stdout);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 1500)
        return 0;

    auto* datagram = static_cast<uint8_t*> (std::malloc (size + 1));
    std::memcpy (datagram, data, size);
    sap_header header {};
    const uint8_t* text = nullptr;
    size_t text_length = 0;

    if (parse_sap_header (datagram, size, &header, &text, &text_length) == AUD_SUCCESS)
    {
        sdp_parsed_buffer* buffer = nullptr;

        if (sdp_parsed_buffer__new (reinterpret_cast<const char*> (text), (uint32_t) text_length, &buffer) == AUD_SUCCESS)
            sdp_parsed_buffer__delete (buffer);
    }

    // The reader changes its text in place (line ends become terminators).
    sdp_descriptor descriptor {};
    sdp_descriptor_read (&descriptor, reinterpret_cast<char*> (datagram), size);
    std::free (datagram);
    return 0;
}
