// The Brimcastel discovery's list under a flood: every announcement of 1,024 senders, each
// naming its own made-up unit, met by a full list (256 records, every one read by a cycle, half
// of their units in their pause after a failed try, 4,096 such units remembered), against the
// checked XML read of the same datagrams alone. A list slower than the datagrams come leaves
// them in the system's queue, and a genuine unit's announcement among them is dropped.

#include "support/BenchReport.h"

#include "net/protocols/XBrimcastelAnnouncement.h"
#include "net/protocols/XBrimcastelServiceList.h"
#include "services/XMonotonicClock.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace BrimcastelDiscoveryBench
{
    const juce::String C_type ("QueltoBrimcastelUnit");

    struct Flood
    {
        std::vector<std::string> datagrams;
        std::vector<juce::String> senders;
    };

    const Flood& flood (int senders)
    {
        static std::map<int, Flood> floods;
        auto& f = floods[senders];

        if (f.datagrams.empty())
        {
            for (int k = 0; k < senders; ++k)
            {
                char mac[18];
                std::snprintf (mac, sizeof (mac), "02:00:00:00:%02X:%02X", (k >> 8) & 0xFF, k & 0xFF);
                const auto host = "127.7." + std::to_string (k / 250) + "." + std::to_string (1 + k % 250);
                f.datagrams.push_back ("<" + C_type.toStdString() + " id=\"made-up-" + std::to_string (k) + "\" name=\"AMP-" + mac + "-" + host
                                       + "\" address=\"127.0.0.1\" port=\"443\"/>");
                f.senders.push_back (host);
            }
        }

        return f;
    }

    const bool registered = []
    {
        const std::string group = "BrimcastelAnnouncementFlood";

        BenchReport::add ({ group, "XBrimcastelServiceList::XhandleDatagram, full list", false, { 1024 }, [] (benchmark::State& state, int senders)
        {
            const auto& f = flood (senders);
            XBrimcastelServiceList list (C_type, 0);
            const auto start = XMonotonicClock::XnowMs();

            for (int k = 0; k < (int) XBrimcastelServiceList::C_maximumFailedUnits; ++k)
                list.XnoteUnitFailed (0x020000000000ull + (juce::uint64) k, f.senders[(size_t) k % f.senders.size()] + (k < senders ? "" : "x"),
                                      start + (k % 2 == 0 ? 600000 : 0));

            juce::int64 heard = 0;

            for (auto _ : state)
            {
                for (int k = 0; k < senders; ++k)
                    list.XhandleDatagram (f.datagrams[(size_t) k].data(), f.datagrams[(size_t) k].size(), juce::Time (start + heard++ / 16),
                                          f.senders[(size_t) k]);

                benchmark::DoNotOptimize (list.XgetServices().size());
            }

            BenchReport::setBytes (state, (size_t) senders * f.datagrams.front().size());
        } });

        BenchReport::add ({ group, "XBrimcastelAnnouncement::XreadAnnouncement", true, { 1024 }, [] (benchmark::State& state, int senders)
        {
            const auto& f = flood (senders);
            XBrimcastelAnnouncement announcement;
            juce::String error;

            for (auto _ : state)
            {
                int read = 0;

                for (int k = 0; k < senders; ++k)
                    read += XBrimcastelAnnouncement::XreadAnnouncement (f.datagrams[(size_t) k].data(), f.datagrams[(size_t) k].size(), C_type,
                                                                        announcement, error) ? 1 : 0;

                if (read != senders)
                    state.SkipWithError ("an announcement did not read");

                benchmark::DoNotOptimize (read);
            }

            BenchReport::setBytes (state, (size_t) senders * f.datagrams.front().size());
        } });

        return BenchReport::target (group, "XBrimcastelServiceList::XhandleDatagram, full list", "XBrimcastelAnnouncement::XreadAnnouncement", 4.0);
    }();
}
