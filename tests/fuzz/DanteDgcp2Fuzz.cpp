// Feeds arbitrary bytes to the DGCP2 body readers and the CMM body readers built on them as a
// received message, with offsets taken from the input: every read stays inside the body.

#include "dante/cmm/cmm_client.h"
#include "dante/libs/lib_dgcp2/dgcp2.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 2 || size - 2 > DGCP2_PACKET_SIZE)
        return 0;

    auto* message = static_cast<dgcp2_message*> (std::calloc (1, sizeof (dgcp2_message)));
    dgcp2_message_prepare (message, (data[0] & 1) != 0 ? DGCP2_HEAD_TYPE_2 : DGCP2_HEAD_TYPE_1);
    const uint8_t offset = data[1];
    std::memcpy (message->packet, data + 2, size - 2);

    // The client hands on only messages whose size field matches what arrived.
    if (size - 2 >= message->head_size && dgcp2_head_get_size (message->packet) == size - 2)
    {
        uint8_t raw[16];
        dgcp2_heap_read_fixed_raw (message, offset, 16, raw);
        uint32_t value = 0;
        dgcp2_heap_read_uint32 (message, offset, &value);
        char text[32];
        size_t length = sizeof (text);
        dgcp2_heap_read_str (message, offset, text, &length);
        uint32_t wide[16];
        size_t count = 16;
        dgcp2_heap_read_wcs32 (message, offset, wide, &count);
        dgcp2_array16 array {};

        if (dgcp2_heap_get_array16 (message, offset, &array) == AUD_SUCCESS && array.count > 0)
            (void) array.elements[2 * array.count - 1];

        // The service's bodies: their top array at 0, nested arrays by the offsets they hold.
        cmm_info info;
        cmmp_read_info (message, 0, &info);
        auto* options = static_cast<cmm_options*> (std::malloc (sizeof (cmm_options)));
        cmmp_read_options (message, 0, options);
        std::free (options);
        auto* state = static_cast<cmm_state*> (std::malloc (sizeof (cmm_state)));
        cmmp_read_state (message, 0, state);
        std::free (state);
        cmm_process process;
        cmmp_read_process (message, offset, &process);
    }

    std::free (message);
    return 0;
}
