#pragma once

/** Text in the program's own read-only data (its string literals and constant arrays) keeps
    its bytes for the life of the process, so that a pointer to it may stand for the text:
    one seen before with some text has that text still. Text anywhere else (the heap, a
    stack, writable data, another library) may change under the same pointer. */
namespace XConstantText
{
    /** Whether the byte at text lies in the program's read-only data. */
    bool Xcontains (const void* text) noexcept;
}
