// Feeds bytes from outside to a Brimcastel unit's event stream: the bytes are cut into pieces
// where the first byte says and read on piece by piece, and every event found is parsed and its
// values turned into texts as the service hands them on; the identity reply reader's JSON too.

#include "net/protocols/XBrimcastelEventStream.h"
#include "net/protocols/XBrimcastelMessage.h"

#include <jansson.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;

    const auto step = (std::size_t) data[0] + 1;
    const auto* bytes = data + 1;
    const auto length = size - 1;

    XBrimcastelEventStream stream;
    std::size_t events = 0;

    for (std::size_t start = 0; start < length; start += step)
    {
        stream.XappendData (bytes + start, std::min (step, length - start), [&] (XBrimcastelJSON& event)
        {
            ++events;
            const char* key = nullptr;
            json_t* value = nullptr;

            json_object_foreach (event.value, key, value)
                (void) XBrimcastelMessage::XvalueText (value);
        });
    }

    // An event ends at a line's end, so there cannot be more events than line ends.
    std::size_t lineEnds = 0;

    for (std::size_t i = 0; i < length; ++i)
        lineEnds += bytes[i] == '\n' || bytes[i] == '\r' ? 1 : 0;

    if (events > lineEnds)
        __builtin_trap();

    XBrimcastelJSON reply (reinterpret_cast<const char*> (bytes), length);
    // Received text holds one character per byte.
    juce::String text;
    for (std::size_t i = 0; i < std::min (length, (std::size_t) 64); ++i)
        text += juce::String::charToString ((juce::juce_wchar) bytes[i]);

    (void) XBrimcastelMessage::XbuildSetAction (text.substring (0, 40), text.substring (40));
    (void) XBrimcastelMessage::XdetermineTargetID (text);
    return 0;
}
