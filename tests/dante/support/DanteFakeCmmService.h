#pragma once

// The local CMM service's messages, laid out by hand as the service lays them out (DGCP2 heads,
// big-endian 16-bit arrays, texts, 32-bit-character texts and byte blocks at the body's end).

#include "dante/cmm/cmm_client.h"

#include <cstdint>
#include <string>
#include <vector>

namespace DanteCmmService
{
    inline uint16_t cmmBe16 (const std::string& m, size_t at) { return (uint16_t) (((uint8_t) m[at] << 8) | (uint8_t) m[at + 1]); }
    inline uint32_t cmmBe32 (const std::string& m, size_t at) { return ((uint32_t) cmmBe16 (m, at) << 16) | cmmBe16 (m, at + 2); }

    inline void cmmPutBe16 (std::string& m, size_t at, uint16_t v) { m[at] = (char) (v >> 8); m[at + 1] = (char) v; }

    /** A body built by hand as the service lays it out: 16-bit arrays, texts, 32-bit-character
        texts, u32 and byte blocks appended at the body end with their alignment. */
    struct CmmHeap
    {
        std::string body;

        uint16_t array (const std::vector<uint16_t>& elements)
        {
            const auto at = (uint16_t) body.size();
            body.resize (body.size() + 2 + 2 * elements.size());
            cmmPutBe16 (body, at, (uint16_t) elements.size());

            for (size_t i = 0; i < elements.size(); ++i)
                cmmPutBe16 (body, at + 2 + 2 * i, elements[i]);

            return at;
        }

        void set (uint16_t arrayAt, unsigned index, uint16_t value) { cmmPutBe16 (body, arrayAt + 2 + 2 * index, value); }

        uint16_t text (const std::string& t)
        {
            const auto at = (uint16_t) body.size();
            body += t;
            body.push_back ('\0');

            if (body.size() % 2 != 0)
                body.push_back ('\0');

            return at;
        }

        uint16_t wide (const std::string& t)
        {
            if (body.size() % 4 != 0)
                body.append (2, '\0');

            const auto at = (uint16_t) body.size();

            for (char c : t)
                body += std::string ("\0\0\0", 3) + c;

            body.append (4, '\0');
            return at;
        }

        uint16_t u32 (uint32_t v)
        {
            if (body.size() % 4 != 0)
                body.append (2, '\0');

            const auto at = (uint16_t) body.size();
            body.resize (at + 4);
            cmmPutBe16 (body, at, (uint16_t) (v >> 16));
            cmmPutBe16 (body, at + 2, (uint16_t) v);
            return at;
        }

        uint16_t bytes (const std::string& b)
        {
            const auto at = (uint16_t) body.size();
            body += b;

            if (body.size() % 2 != 0)
                body.push_back ('\0');

            return at;
        }

        uint16_t interfaceList (int count, int firstMac = 0)
        {
            const uint16_t list = array (std::vector<uint16_t> ((size_t) count, 0));

            for (int i = 0; i < count; ++i)
            {
                const uint16_t pair = array ({ 0, 0 });
                set (pair, 0, wide ("eth" + std::to_string (i)));
                set (pair, 1, bytes (std::string ("\x02\x00\x00\x00\x00", 5) + (char) (firstMac + i)));
                set (list, (unsigned) i, pair);
            }

            return list;
        }

        /** A system state: status, device name, a current configuration of `current`
            interfaces, no pending one, and one process (pid, flag). */
        static CmmHeap state (uint16_t status, int current, uint32_t pid, uint16_t flag)
        {
            CmmHeap h;
            const uint16_t top = h.array ({ status, 0, 0, 0, 0 });
            h.set (top, 1, h.text ("Studio-PC"));
            const uint16_t config = h.array ({ 0 });
            h.set (config, 0, h.interfaceList (current));
            h.set (top, 2, config);
            const uint16_t processes = h.array ({ 0 });
            const uint16_t process = h.array ({ 0, 0, flag });
            h.set (process, 0, h.text ("Conmon Manager Client"));
            h.set (process, 1, h.u32 (pid));
            h.set (processes, 0, process);
            h.set (top, 4, processes);
            return h;
        }

        static CmmHeap options (int count)
        {
            CmmHeap h;
            const uint16_t top = h.array ({ 0 });
            h.set (top, 0, h.interfaceList (count));
            return h;
        }
    };

    inline std::string cmmMessage (uint16_t seqnum, uint16_t opcode, uint16_t status, const std::string& body = {})
    {
        std::string m (20, '\0');
        cmmPutBe16 (m, 0, CMM_PROTOCOL);
        cmmPutBe16 (m, 2, (uint16_t) (20 + body.size()));
        cmmPutBe16 (m, 4, seqnum);
        cmmPutBe16 (m, 6, opcode);
        cmmPutBe16 (m, 8, status);
        return m + body;
    }

}
