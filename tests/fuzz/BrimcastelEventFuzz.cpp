// Feeds bytes from outside to a Brimcastel unit's event stream: the bytes are cut into pieces
// where the first byte says, joined again by the stream, and every event found is parsed and its
// values turned into texts as the service hands them on; the identity reply reader's JSON too.

#include "net/protocols/XBrimcastelMessage.h"
#include "services/XUtility.h"

#include <jansson.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;

    // Received text holds one character per byte.
    const auto step = (int) data[0] + 1;
    juce::String text;
    for (std::size_t i = 1; i < size; ++i)
        text += juce::String::charToString ((juce::juce_wchar) data[i]);

    XBrimcastelEventStream stream;
    std::size_t events = 0;

    for (int start = 0; start < text.length(); start += step)
    {
        stream.XappendData (text.substring (start, start + step), [&] (XBrimcastelJSON& event)
        {
            ++events;
            const char* key = nullptr;
            json_t* value = nullptr;

            json_object_foreach (event.value, key, value)
                (void) XBrimcastelMessage::XvalueText (value);
        });
    }

    // Every event starts with its prefix, so there cannot be more events than prefixes.
    if (events > (std::size_t) text.length() / (std::size_t) XBrimcastelMessage::C_sseReplyPrefixLen + 1)
        __builtin_trap();

    XBrimcastelJSON reply (text);
    (void) XBrimcastelMessage::XbuildSetAction (text.substring (0, 40), text.substring (40));
    (void) XBrimcastelMessage::XdetermineTargetID (text);
    return 0;
}
