/*
 * Handles masks made of two parallel bit arrays, where valid says which bits have a meaning and
 * set holds their values. Bit n lives in byte n / 8 at position n % 8. A bit reads as set only
 * when it is valid too, so the copy has to carry both arrays together.
 */
#include "dante/dante_common/dante_types.h"

#include <cstring>

void dante_capability_mask_init (dante_capability_mask* mask)
{
    mask->length = DANTE_CAPABILITY_MASK_BYTES;
    const uint8_t valid[] = { 0xFF, 0xFF, 0xFF, 0x1F };  // bits 0 to 28
    std::memcpy (mask->valid, valid, sizeof (valid));
    std::memset (mask->set, 0, sizeof (mask->set));
}

bool dante_capability_mask_isvalid (const dante_capability_mask* mask, uint32_t bit)
{
    // The bound on the array size is needed besides the one on length, since length may claim more
    // bytes than are stored. After dante_capability_mask_init bit 28 (byte 3, mask 0x10) is valid
    // and bit 29 (0x20) is not.
    return bit < 8u * mask->length && bit < 8u * DANTE_CAPABILITY_MASK_BYTES && (mask->valid[bit / 8] & (1u << (bit % 8))) != 0;
}

bool dante_capability_mask_isset (const dante_capability_mask* mask, uint32_t bit)
{
    return dante_capability_mask_isvalid (mask, bit) && (mask->set[bit / 8] & (1u << (bit % 8))) != 0;
}

aud_error_t dante_capability_mask_copy (dante_capability_mask* destination, const dante_capability_mask* source)
{
    const size_t room = destination->length < DANTE_CAPABILITY_MASK_BYTES ? destination->length : DANTE_CAPABILITY_MASK_BYTES;
    const size_t given = source->length < DANTE_CAPABILITY_MASK_BYTES ? source->length : DANTE_CAPABILITY_MASK_BYTES;
    const size_t n = room < given ? room : given;
    std::memcpy (destination->valid, source->valid, n);
    std::memcpy (destination->set, source->set, n);

    // The caller sets destination->length beforehand and it stays as it was. Bytes that a shorter
    // source does not reach are cleared, so no bit of the old content remains valid there.
    if (source->length < destination->length)
    {
        std::memset (destination->valid + n, 0, room - n);
        std::memset (destination->set + n, 0, room - n);
        return AUD_ERR_TRUNCATED;
    }

    return AUD_SUCCESS;
}
