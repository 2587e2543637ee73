/*
 * Tells whether an address lies in one of the program's segments that are mapped without write
 * access. The first call walks the program headers and keeps the ranges in a static, and later
 * calls compare against those.
 */
#include "services/XConstantText.h"

#include <cstdint>
#include <vector>

#include <link.h>

namespace XConstantTextDetail
{
    // Half open: from is the first byte, to the one after the last.
    struct Range
    {
        std::uintptr_t from, to;
    };

    /** The program's segments that are loaded without write access (the first object the
        loader lists is the program itself). */
    std::vector<Range> readOnlySegments()
    {
        std::vector<Range> segments;

        dl_iterate_phdr ([] (dl_phdr_info* info, size_t, void* data) -> int
        {
            auto& found = *static_cast<std::vector<Range>*> (data);

            for (int i = 0; i < (int) info->dlpi_phnum; ++i)
            {
                const auto& header = info->dlpi_phdr[i];

                // Header addresses are relative to where the program was loaded, so dlpi_addr is
                // added: a load base of 0x5000 and a p_vaddr of 0x1000 start the range at 0x6000.
                if (header.p_type == PT_LOAD && (header.p_flags & PF_W) == 0 && header.p_memsz > 0)
                    found.push_back ({ (std::uintptr_t) (info->dlpi_addr + header.p_vaddr),
                                       (std::uintptr_t) (info->dlpi_addr + header.p_vaddr + header.p_memsz) });
            }

            return 1;   // the program only
        }, &segments);

        return segments;
    }
}

bool XConstantText::Xcontains (const void* text) noexcept
{
    static const auto segments = XConstantTextDetail::readOnlySegments();
    const auto at = (std::uintptr_t) text;

    for (const auto& segment : segments)
        if (at >= segment.from && at < segment.to)
            return true;

    return false;
}
