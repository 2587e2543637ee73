#pragma once

// Big-endian and host-order field access on byte buffers, for the message codecs.

#include <cstdint>
#include <cstring>

inline uint16_t dt_read_u16 (const void* p)
{
    const auto* b = static_cast<const uint8_t*> (p);
    return (uint16_t) ((b[0] << 8) | b[1]);
}

inline uint32_t dt_read_u32 (const void* p)
{
    const auto* b = static_cast<const uint8_t*> (p);
    return ((uint32_t) b[0] << 24) | ((uint32_t) b[1] << 16) | ((uint32_t) b[2] << 8) | b[3];
}

inline uint64_t dt_read_u64 (const void* p)
{
    return ((uint64_t) dt_read_u32 (p) << 32) | dt_read_u32 (static_cast<const uint8_t*> (p) + 4);
}

inline void dt_write_u16 (void* p, uint16_t value)
{
    auto* b = static_cast<uint8_t*> (p);
    b[0] = (uint8_t) (value >> 8);
    b[1] = (uint8_t) value;
}

inline void dt_write_u32 (void* p, uint32_t value)
{
    auto* b = static_cast<uint8_t*> (p);
    b[0] = (uint8_t) (value >> 24);
    b[1] = (uint8_t) (value >> 16);
    b[2] = (uint8_t) (value >> 8);
    b[3] = (uint8_t) value;
}

/** Host-order fields (the local IPC), read and written without alignment demands. */
template <typename T>
inline T dt_read_host (const void* p)
{
    T value;
    std::memcpy (&value, p, sizeof (T));
    return value;
}

template <typename T>
inline void dt_write_host (void* p, T value)
{
    std::memcpy (p, &value, sizeof (T));
}

/** A 16-bit value as stored in network order, read as the raw host word (offsets kept as stored). */
inline uint16_t dt_read_raw16 (const void* p)
{
    return dt_read_host<uint16_t> (p);
}

inline void dt_write_raw16 (void* p, uint16_t value)
{
    dt_write_host<uint16_t> (p, value);
}

/** Converts a host-order 16-bit value to the raw word that stores it in network order, and back. */
inline uint16_t dt_to_network16 (uint16_t value)
{
    uint8_t bytes[2];
    dt_write_u16 (bytes, value);
    return dt_read_host<uint16_t> (bytes);
}

inline uint16_t dt_from_network16 (uint16_t raw)
{
    uint8_t bytes[2];
    dt_write_host<uint16_t> (bytes, raw);
    return dt_read_u16 (bytes);
}

inline uint32_t dt_round_up4 (uint32_t n) { return (n + 3u) & ~3u; }

inline uint16_t dt_read_host_u16 (const void* p) { return dt_read_host<uint16_t> (p); }
