// The decoders of the status messages Dante devices send over ConMon, on arbitrary bodies: each
// input is one body from device "fuzz" into its record, which keeps what earlier inputs stored.
#include "dante/conmon/conmon_types.h"
#include "net/dante/XDanteConmonProcessor.h"
#include "net/dante/XDanteProcessDevice.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > CONMON_MESSAGE_MAX_BODY_SIZE)
        return 0;

    auto& list = XDanteProcessDeviceList::XgetInstance();
    auto* record = list.XgetProcessDevice ("fuzz");

    if (record == nullptr)
        record = list.XcreateProcessDevice ("fuzz");

    // A copy of exactly the input's size, so a read past the body is seen.
    const std::vector<uint8_t> body (data, data + size);
    conmon_message_head head {};
    XDanteConmonProcessor::XdecodeStatusMessage (&head, conmon_vivavazo_body { body.data(), (uint16_t) body.size() }, record);
    return 0;
}
