#pragma once

/** How a simulated unit answers the requests of its control channel, set on demand (the unit
    program's control input): as the protocol says, every request answered twice, random bytes
    instead of an answer, no answer at all, or an answer beyond the family's size limit. */
enum class SimMisbehaviour
{
    none,
    twice,
    random,
    silent,
    oversized
};
