// The Varnel codec's hot paths: a 1 MiB file segment coded and decoded (byte stuffing with every
// coded byte XORed) against a plain XOR copy of the same bytes; and units' pushed-value messages
// of 100 segments read segment by segment with each target hashed, against splitting the same
// bytes at their separators with memchr.

#include "support/BenchReport.h"

#include "net/protocols/XVarnelMessage.h"

#include <cstring>
#include <string>
#include <vector>

namespace FamilyCodecBench
{
    // Every reader of fileBytes() takes its size argument as the count to read from that vector,
    // so the sizes registered below must not exceed this number.
    constexpr juce::uint32 C_segmentBytes = 1048576;
    // Builds the message and is also the count both reading cases must arrive at. Their error
    // texts spell out 100, so a change here belongs there too.
    constexpr int C_updateSegments = 100;

    /** File-like bytes: mostly non-zero, a zero now and then and a long run without one, so that
        the coding meets both of its block ends. */
    const std::vector<unsigned char>& fileBytes()
    {
        // Built on the first call and kept. The cases call this before their timed loops, so
        // generating the bytes costs them nothing, and all of them work on identical input.
        static const std::vector<unsigned char> bytes = []
        {
            std::vector<unsigned char> b (C_segmentBytes);
            juce::uint32 state = 12345;

            for (juce::uint32 i = 0; i < C_segmentBytes; ++i)
            {
                // The product wraps modulo 2^32, as unsigned arithmetic does, and the fixed seed
                // gives the same bytes in each run. The top byte is taken because the low bits of
                // such a generator repeat after short periods. The first round turns 12345 into
                // 87628868, whose top byte is 5.
                state = state * 1664525u + 1013904223u;
                b[i] = (unsigned char) (state >> 24);
            }

            // Overwrites the middle, from offset 524288, with a run free of zeros. It is over
            // sixteen times 254, the length by which the output buffers below are sized.
            std::memset (b.data() + C_segmentBytes / 2, 0x5A, 4096);
            return b;
        }();

        return bytes;
    }

    /** The bytes of one Update of 100 values, as a unit pushes them. */
    const std::vector<unsigned char>& updateBytes()
    {
        static const std::vector<unsigned char> bytes = []
        {
            XVarnelNumericMessage message;
            message.XinitializeMessage (VARNEL_COMMAND_UPDATE);

            // Each segment gets its own target and a value of varying length: i = 3 gives
            // "/DSP/LEVEL/3/0/1/0/2" with "-9", and i = 99 ends with "-297".
            for (int i = 0; i < C_updateSegments; ++i)
                message.XaddSegment (VARNEL_COMMAND_UPDATE, "/DSP/LEVEL/" + juce::String (i) + "/0/1/0/2", juce::String (-i * 3));

            // Copied out because the message is a local that ends with this lambda, while the
            // vector stays for the whole run.
            return std::vector<unsigned char> (message.XgetBuffer(), message.XgetBuffer() + message.XgetLength());
        }();

        return bytes;
    }

    // The initializer runs the lambda during static initialization, which is what registers the
    // cases. The test bytes are not made here but when a case first asks for them.
    const bool registered = []
    {
        const std::string coding = "VarnelBinaryCoding";

        BenchReport::add ({ coding, "XVarnelBinaryMessage::XencodeBinary", false, { (int) C_segmentBytes }, [] (benchmark::State& state, int size)
        {
            const auto& in = fileBytes();
            // Room for one more byte per 254 and two over: 1048576 + 4128 + 2 = 1052706. Allocated
            // ahead of the loop, so only the coding is timed.
            std::vector<unsigned char> out ((size_t) size + (size_t) size / 254 + 2);

            for (auto _ : state)
            {
                benchmark::DoNotOptimize (XVarnelBinaryMessage::XencodeBinary (in.data(), (juce::uint32) size, out.data()));
                benchmark::ClobberMemory();
            }

            // Counts the plain bytes, not the longer coded ones, so that the throughput compares
            // directly with the XOR copy's.
            BenchReport::setBytes (state, (size_t) size);
        } });

        BenchReport::add ({ coding, "XVarnelBinaryMessage::XdecodeBinary", false, { (int) C_segmentBytes }, [] (benchmark::State& state, int size)
        {
            const auto& in = fileBytes();
            std::vector<unsigned char> coded ((size_t) size + (size_t) size / 254 + 2);
            const auto codedSize = XVarnelBinaryMessage::XencodeBinary (in.data(), (juce::uint32) size, coded.data());
            std::vector<unsigned char> out (codedSize); // the decoder's room: the coded count
            bool chopped = false;

            // One untimed round trip proves the decoder before it is measured. The order matters:
            // the call sets chopped before it is read, and memcmp runs only once the length is
            // known to match. An error set here keeps the timed loop from running.
            if (XVarnelBinaryMessage::XdecodeBinary (coded.data(), codedSize, out.data(), chopped) != (juce::uint32) size || chopped
                || std::memcmp (out.data(), in.data(), (size_t) size) != 0)
                state.SkipWithError ("the coded segment did not decode to its bytes");

            for (auto _ : state)
            {
                benchmark::DoNotOptimize (XVarnelBinaryMessage::XdecodeBinary (coded.data(), codedSize, out.data(), chopped));
                benchmark::ClobberMemory();
            }

            BenchReport::setBytes (state, (size_t) size);
        } });

        BenchReport::add ({ coding, "XOR copy", true, { (int) C_segmentBytes }, [] (benchmark::State& state, int size)
        {
            const auto& in = fileBytes();
            std::vector<unsigned char> out ((size_t) size);

            for (auto _ : state)
            {
                // No byte depends on another, so the compiler is free to vectorise this loop,
                // which the coding's search for zeros makes harder.
                for (int i = 0; i < size; ++i)
                    out[(size_t) i] = (unsigned char) (in[(size_t) i] ^ 0x0D);

                // Lets the buffer's address escape. Together with ClobberMemory this makes the
                // stores count as observed, so the copy cannot be optimised away.
                benchmark::DoNotOptimize (out.data());
                benchmark::ClobberMemory();
            }

            BenchReport::setBytes (state, (size_t) size);
        } });

        const std::string update = "VarnelUpdate";

        BenchReport::add ({ update, "XVarnelMessage segments + XcalculateTargetHash", false, { C_updateSegments }, [] (benchmark::State& state, int segments)
        {
            const auto& bytes = updateBytes();
            // One object serves all iterations, so XinterpretMessageBuffer has to start again at
            // the first segment each time, or the count below would be wrong from the second round
            // on.
            XVarnelNumericMessage message;
            const unsigned char* target = nullptr;
            const unsigned char* value = nullptr;
            juce::uint32 targetLength = 0, valueLength = 0;

            for (auto _ : state)
            {
                juce::uint64 sum = 0;
                int count = 0;

                // A refused command or buffer leaves count at 0, which the check after the loop
                // reports.
                if (XVarnelMessage::XobtainValidateCommandID (bytes.data(), (juce::uint32) bytes.size()) == VARNEL_COMMAND_UPDATE
                    && message.XinterpretMessageBuffer (bytes.data(), (juce::uint32) bytes.size()))
                {
                    while (message.XinterpretNextSegment (target, targetLength, value, valueLength))
                    {
                        // Hash and value length both flow into sum, which is kept alive below, so
                        // neither result is unused.
                        sum += (juce::uint64) XVarnelMessage::XcalculateTargetHash (target, targetLength) + valueLength;
                        ++count;
                    }
                }

                if (count != segments)
                    state.SkipWithError ("the message did not read as 100 segments");

                benchmark::DoNotOptimize (sum);
            }

            BenchReport::setBytes (state, updateBytes().size());
        } });

        BenchReport::add ({ update, "memchr split", true, { C_updateSegments }, [] (benchmark::State& state, int segments)
        {
            const auto& bytes = updateBytes();

            for (auto _ : state)
            {
                // The segments start behind the command word's blank and end at ";" or the CR.
                const auto* end = bytes.data() + bytes.size() - 1;
                const auto* p = static_cast<const unsigned char*> (std::memchr (bytes.data(), ' ', bytes.size())) + 1;
                size_t sum = 0;
                int count = 0;

                while (p < end)
                {
                    const auto* colon = static_cast<const unsigned char*> (std::memchr (p, ':', (size_t) (end - p)));

                    if (colon == nullptr)
                        break;

                    // Searching from the colon skips the target already scanned. The last segment
                    // may have no ";" and then ends at the CR.
                    const auto* next = static_cast<const unsigned char*> (std::memchr (colon, ';', (size_t) (end - colon)));

                    if (next == nullptr)
                        next = end;

                    // For "/DSP/LEVEL/3/0/1/0/2:-9;" this adds 20 for the target and 3 for the
                    // value with its colon.
                    sum += (size_t) (colon - p) + (size_t) (next - colon);
                    ++count;
                    // After the last segment p is end + 1, which is one past the vector's data:
                    // still a valid pointer, and it ends the loop.
                    p = next + 1;
                }

                if (count != segments)
                    state.SkipWithError ("the split did not find 100 segments");

                benchmark::DoNotOptimize (sum);
            }

            BenchReport::setBytes (state, updateBytes().size());
        } });

        // Cases are found by these strings, so renaming one above means renaming it here.
        BenchReport::target (coding, "XVarnelBinaryMessage::XencodeBinary", "XOR copy", 4.0);
        BenchReport::target (coding, "XVarnelBinaryMessage::XdecodeBinary", "XOR copy", 4.0);
        return BenchReport::target (update, "XVarnelMessage segments + XcalculateTargetHash", "memchr split", 5.0);
    }();
}
