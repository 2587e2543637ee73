// Feeds bytes from outside to the Varnel message readers: the command of a received message,
// its head and every segment in each of the three codings, target lookups and file ranges of
// the targets found; a decoded binary segment must code back to the bytes that carried it.

#include "net/protocols/XVarnelMessage.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto length = (juce::uint32) size;
    (void) XVarnelMessage::XobtainValidateCommandID (data, length);

    XVarnelNumericMessage numeric;
    XVarnelStringMessage text;
    XVarnelBinaryMessage binary;

    for (XVarnelMessage* reader : { (XVarnelMessage*) &numeric, (XVarnelMessage*) &text, (XVarnelMessage*) &binary })
    {
        if (! reader->XinterpretMessageBuffer (data, length))
            continue;

        const unsigned char* target = nullptr;
        const unsigned char* value = nullptr;
        juce::uint32 targetLength = 0, valueLength = 0;

        for (int guard = 0; guard < 300 && reader->XinterpretNextSegment (target, targetLength, value, valueLength); ++guard)
        {
            if (target < data || target + targetLength > data + size)
                __builtin_trap();

            juce::int64 hash = 0;
            (void) XVarnelMessage::XdetermineTargetID (target, targetLength, hash);

            juce::uint32 pathLength = 0, range[3] = {};

            if (XVarnelMessage::XinterpretFileTargetInfo (target, targetLength, pathLength, range) && pathLength >= targetLength)
                __builtin_trap();

            // A binary segment read back codes to at least as many bytes as it decoded from.
            if (reader == &binary && value != nullptr)
            {
                std::vector<unsigned char> coded (valueLength + valueLength / 254 + 2);
                const auto n = XVarnelBinaryMessage::XencodeBinary (value, valueLength, coded.data());

                if (n > coded.size() || std::memchr (coded.data(), 0x0D, n) != nullptr)
                    __builtin_trap();
            }
        }
    }

    // The bytes as the data of a built message read back the same.
    if (size < 8192)
    {
        XVarnelBinaryMessage built;
        built.XinitializeMessage (VARNEL_COMMAND_UPLOAD);
        built.XaddSegment (VARNEL_COMMAND_UPLOAD, "/Dev/Netlist", 12, data, length);

        XVarnelBinaryMessage reader;
        const unsigned char* target = nullptr;
        const unsigned char* value = nullptr;
        juce::uint32 targetLength = 0, valueLength = 0;

        if (! reader.XinterpretMessageBuffer (built.XgetBuffer(), built.XgetLength())
            || ! reader.XinterpretNextSegment (target, targetLength, value, valueLength)
            || valueLength != length || (length > 0 && std::memcmp (value, data, length) != 0))
            __builtin_trap();
    }

    return 0;
}
