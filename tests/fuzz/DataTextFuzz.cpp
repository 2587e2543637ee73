// Fuzzes the readers of texts that users bring from other programs: an FIR coefficient file as
// a spreadsheet or an editor writes it, and the trailer of a Pelorand firmware text. A refusal hands over nothing; what is taken is
// finite. (The message table stands empty here, so the refusals' texts are not judged.)
#include "services/XUtility.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::vector<float> values;
    juce::String error;

    if (XUtility::XreadFIRCoefficients (data, size, values, error))
    {
        for (const auto value : values)
            if (! std::isfinite (value))
                __builtin_trap();
    }
    else if (! values.empty())
    {
        __builtin_trap();
    }

    // A trailer is read from inside the text only.
    unsigned int records = 0, length = 0, high = 0, low = 0;

    if (XUtility::XgetPelorandFirmwareInfo (data, (unsigned int) juce::jmin (size, (size_t) 0xffffffffu), records, length, high, low)
        && (records > 0xffff || length > 0xffff || high > 0xff || low > 0xff))
        __builtin_trap();

    return 0;
}
