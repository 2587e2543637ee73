/*
 * Checks the graph control's filter curves in three ways: against a slow reference written out
 * here, against scipy run in a separate Python process, and against known gains at chosen
 * frequencies. Values are put into one in-memory table by type, slot and band, the design
 * functions turn them into sections or FIR taps, and the results are evaluated again
 * independently. Sections are returned to the caller, but FIR taps are left in the shared
 * C_nFIRCoefReg, so whatever reads them must run after the wanted design and before the next one.
 */
#include "gui/widgets/XGUIControlGraphCurves.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "support/TestPrograms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <vector>

namespace
{
    /** Band values as a graph control would hold them. */
    class TestBandValues : public XControlGraphBandValues
    {
    public:
        // The getters index the tables directly without a range check, so type, slot and band must
        // lie inside the array sizes; a band goes from 0 to 31.
        double XgetBandDisplayValue (int t, int s, int b) const override { return display[t][s][b]; }
        juce::int32 XgetBandRawValue (int t, int s, int b) const override { return raw[t][s][b]; }
        const juce::MemoryBlock& XgetBandBlockValue (int t, int s, int b) const override { return blocks[t][s][b]; }
        // A design can write through this: the graphic EQ stores the frequencies it chose for its
        // bands, and a test then reads them from the frequency slot.
        void XsetBandFrequency (int t, int b, double hz) override { display[t][XControlGraphID::C_frequencySlot][b] = hz; }

        /** A band of gain (dB), frequency (Hz) and bandwidth (octaves). */
        void band (int type, int b, double gain, double hz, double octaves = 1.0)
        {
            // Writes the display table alone, so a bypass set earlier in the raw table stays in
            // force.
            display[type][XControlGraphID::C_gainSlot][b] = gain;
            display[type][XControlGraphID::C_frequencySlot][b] = hz;
            display[type][XControlGraphID::C_bandwidthSlot][b] = octaves;
        }

        /** A high- or low-pass: family 1 Butterworth, 2 Linkwitz-Riley, 3 Bessel; slope index. */
        void pass (int type, double hz, int family, int slope)
        {
            // The cut-off is a display value while family and slope are raw values; all three go
            // to band 0.
            display[type][XControlGraphID::C_frequencySlot][0] = hz;
            raw[type][XControlGraphID::C_filterTypeSlot][0] = family;
            raw[type][XControlGraphID::C_slopeSlot][0] = slope;
        }

        // Display and raw values begin at zero, so a slot that no test has set reads as 0: not
        // bypassed, not enabled, 0 dB. The blocks begin empty.
        double display[QUELTO_GRAPH_TYPE_COUNT][XControlGraphID::C_slotCount][32] {};
        juce::int32 raw[QUELTO_GRAPH_TYPE_COUNT][XControlGraphID::C_slotCount][32] {};
        juce::MemoryBlock blocks[QUELTO_GRAPH_TYPE_COUNT][XControlGraphID::C_slotCount][32];
    };

    using Curves = XGUIControlGraphCurves;

    /** The magnitude (dB) of a type's sections at one frequency. */
    double sectionsAt (TestBandValues& values, QueltoControlGraphType type, int bands, double hz)
    {
        // The filter is designed afresh on each call, so a change to the values takes effect at
        // the next call without any reset.
        XGraphSection s[Curves::C_maxSections];
        const int n = Curves::XdesignSections (values, type, (unsigned char) bands, s);
        const double w = Curves::XsectionOmegaPerHz (type) * hz;
        // The product starts at 1, so a design that returns no sections gives exactly 0 dB rather
        // than a value near it.
        std::complex<double> h (1.0);

        for (int k = 0; k < n; ++k)
        {
            // z1 and z2 are one and two samples of delay on the unit circle. The leading
            // denominator coefficient is taken as 1, which is why a section carries just a1 and
            // a2.
            const auto z1 = std::polar (1.0, -w), z2 = std::polar (1.0, -2.0 * w);
            h *= (s[k].b0 + s[k].b1 * z1 + s[k].b2 * z2) / (1.0 + s[k].a1 * z1 + s[k].a2 * z2);
        }

        return 20.0 * std::log10 (std::abs (h));
    }

    /** The designed FIR's magnitude (dB) at one frequency. */
    double firAt (int taps, double hz)
    {
        // Reads whatever taps the last XdesignFIR left behind, so the caller must design first and
        // pass that design's tap count. The sum is a plain Fourier sum at 48 kHz, with none of the
        // frequency truncation that the plotted curve uses.
        std::complex<double> h;

        for (int k = 0; k < taps; ++k)
            h += (double) Curves::C_nFIRCoefReg[k] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / 48000.0 * k);

        return 20.0 * std::log10 (std::abs (h));
    }

    juce::MemoryBlock bigEndianFloats (const std::vector<float>& values)
    {
        juce::MemoryBlock block;

        for (float v : values)
        {
            // The float's bits are swapped as an integer, because a float holding swapped bytes
            // could be altered when it is copied. As an example, 1.0f is 0x3F800000 and is stored
            // as the bytes 3F 80 00 00.
            juce::uint32 word;
            std::memcpy (&word, &v, 4);
            word = juce::ByteOrder::swapIfLittleEndian (word);
            block.append (&word, 4);
        }

        return block;
    }
    /** The FIR curves one grid point at a time: per point, cos (k w) and sin (k w) by rotating a
        unit vector once per tap, the sums rounded to float as dB and radians. */
    void firPointByPoint (int taps, int points, std::vector<double>& magnitude, std::vector<double>& phase)
    {
        const auto* c = Curves::C_nFIRCoefReg;

        for (int i = 0; i < points; ++i)
        {
            // The frequency is cut to whole hertz and two pi is the float-rounded constant widened
            // to double. Both must stay as they are: a more exact pi would change the last bits,
            // and the results are compared without tolerance.
            const double w = std::trunc (Curves::XgridFrequency (i, points)) * 6.2831854820251465 / 48000.0;
            const double stepC = std::cos (w), stepS = std::sin (w);
            // The vector (rc, rs) starts at angle 0 and stands at k times w when tap k is added.
            // The order of additions and the rotation by repeated multiplication are part of the
            // expected result, since calling cos and sin for each tap would round differently.
            double rc = 1.0, rs = 0.0, sumC = 0.0, sumS = 0.0;

            for (int k = 0; k < taps; ++k)
            {
                sumC += c[k] * rc;
                sumS += c[k] * rs;
                // The new cosine is held back because the sine on the next line still needs the
                // old one.
                const double next = rc * stepC - rs * stepS;
                rs = rs * stepC + rc * stepS;
                rc = next;
            }

            const double power = sumC * sumC + sumS * sumS;
            // All-zero taps give a power of 0, whose logarithm is minus infinity; -80 dB stands in
            // for it. The factor is 10 rather than 20 because power is already squared.
            magnitude[(size_t) i] = (double) (float) (power == 0.0 ? -80.0 : 10.0 * std::log10 (power));
            // The sine sum is negated because the response uses exp (-j k w), so a delay gives a
            // falling phase.
            phase[(size_t) i] = (double) (float) std::atan2 (-sumS, sumC);
        }
    }
}

TEST (XGUIControlGraphCurvesTest, FIRCurvesAreThoseOfEachPointAloneToTheBitOnEitherRegisters)
{
    // Designed and loaded filters of several lengths (one of them all zeros), at point counts
    // around the few points computed together; the plain and the wide vector registers.
    TestBandValues v;
    auto& raw = v.raw[QUELTO_GRAPH_FIR];
    auto& display = v.display[QUELTO_GRAPH_FIR];
    raw[XControlGraphID::C_firHighPassEnableSlot][0] = 1;
    display[XControlGraphID::C_firHighPassFrequencySlot][0] = 2000.0;
    display[XControlGraphID::C_firLowPassFrequencySlot][0] = 9000.0;

    // The fixed seed makes every run load the same coefficients, so a mismatch can be repeated.
    juce::Random random (59);
    std::vector<float> loaded (300);

    for (auto& value : loaded)
        value = random.nextFloat() - 0.5f;

    // The order matters, as the designs share one value table. The first has just the high-pass
    // enabled; the second switches the low-pass on as well and leaves it on, giving a band-pass
    // from 2000 to 9000 Hz. The last replaces the loaded block with a single zero, which leads to
    // the zero-power case.
    const std::function<int()> designs[] = {
        [&] { return Curves::XdesignFIR (v, QUELTO_GRAPH_FIR, 10); },
        [&] { raw[XControlGraphID::C_firLowPassEnableSlot][0] = 1; return Curves::XdesignFIR (v, QUELTO_GRAPH_FIR, 1); },
        [&] { v.blocks[QUELTO_GRAPH_CUSTOM_FIR][XControlGraphID::C_customFIRSlot][0] = bigEndianFloats (loaded);
              return Curves::XdesignFIR (v, QUELTO_GRAPH_CUSTOM_FIR, 3); },
        [&] { v.blocks[QUELTO_GRAPH_CUSTOM_FIR][XControlGraphID::C_customFIRSlot][0] = bigEndianFloats ({ 0.0f });
              return Curves::XdesignFIR (v, QUELTO_GRAPH_CUSTOM_FIR, 1); },
    };

    for (const auto& design : designs)
    {
        // Designed once for all point counts below: the reference and XevaluateFIR read the same
        // shared taps, so another design inside the loops would have to be followed by both.
        const int taps = design();
        ASSERT_GT (taps, 0);

        // The counts fall just below, on and just above multiples of 4 and 8, so that both full
        // groups and leftover points occur; 1001 leaves one point over after 125 groups of 8.
        for (int points : { 1, 3, 4, 5, 7, 8, 9, 1001 })
        {
            std::vector<double> expectedMagnitude ((size_t) points), expectedPhase ((size_t) points);
            firPointByPoint (taps, points, expectedMagnitude, expectedPhase);

            for (bool wide : { false, true })
            {
                // One value past the points stays as it was.
                std::vector<double> magnitude ((size_t) points + 1, 7.0), phase ((size_t) points + 1, 7.0);
                Curves::XevaluateFIR (taps, points, magnitude.data(), phase.data(), wide);
                EXPECT_EQ (magnitude.back(), 7.0);
                EXPECT_EQ (phase.back(), 7.0);
                magnitude.pop_back();
                phase.pop_back();
                // Comparing whole vectors of double with EXPECT_EQ is exact, so a reordered sum or
                // a fused multiply-add in XevaluateFIR could fail here even if the curve looked
                // the same.
                EXPECT_EQ (magnitude, expectedMagnitude) << taps << " taps, " << points << " points, wide " << wide;
                EXPECT_EQ (phase, expectedPhase) << taps << " taps, " << points << " points, wide " << wide;

                // Either curve alone.
                std::vector<double> alone ((size_t) points);
                // A null pointer leaves that curve out, and the other must not change because of
                // it.
                Curves::XevaluateFIR (taps, points, alone.data(), nullptr, wide);
                EXPECT_EQ (alone, expectedMagnitude);
                Curves::XevaluateFIR (taps, points, nullptr, alone.data(), wide);
                EXPECT_EQ (alone, expectedPhase);
            }
        }
    }
}

TEST (XGUIControlGraphCurvesTest, CurvesMatchAnIndependentEvaluationOfTheirOwnCoefficients)
{
    // Each case: a type with its values; its curve and its coefficients go to scipy, which
    // evaluates the coefficients itself at the same angular frequencies.
    TestBandValues v;
    // The three peaking bands overlap in a boost, a narrow cut and a broad boost, so the curve is
    // a true product of sections.
    v.band (QUELTO_GRAPH_PEQ, 0, 12.0, 1000.0, 1.0);
    v.band (QUELTO_GRAPH_PEQ, 1, -9.0, 120.0, 0.3);
    v.band (QUELTO_GRAPH_PEQ, 2, 3.0, 9000.0, 3.0);
    v.band (QUELTO_GRAPH_HIGH_SHELF, 0, 6.0, 5000.0, 2.0);
    v.band (QUELTO_GRAPH_LOW_SHELF, 0, -8.0, 200.0, 1.5);
    v.band (QUELTO_GRAPH_ALL_PASS_1, 0, 0.0, 800.0);
    v.display[QUELTO_GRAPH_ALL_PASS_1][XControlGraphID::C_angleSlot][0] = 90.0;
    v.band (QUELTO_GRAPH_ALL_PASS_2, 0, 0.0, 2000.0, 0.7);
    v.pass (QUELTO_GRAPH_HIGH_PASS, 80.0, 1, 3);
    v.pass (QUELTO_GRAPH_LOW_PASS, 6000.0, 3, 6);

    // The gains run from -3 to +3 dB and start again every seven bands: band 0 has -3, band 3 has
    // 0, band 6 has +3 and band 7 has -3 once more.
    for (int b = 0; b < 31; ++b)
        v.display[QUELTO_GRAPH_GEQ][XControlGraphID::C_gainSlot][b] = (b % 7) - 3.0;

    v.raw[QUELTO_GRAPH_FIR][XControlGraphID::C_firHighPassEnableSlot][0] = 1;
    v.raw[QUELTO_GRAPH_FIR][XControlGraphID::C_firLowPassEnableSlot][0] = 1;
    v.display[QUELTO_GRAPH_FIR][XControlGraphID::C_firHighPassFrequencySlot][0] = 300.0;
    v.display[QUELTO_GRAPH_FIR][XControlGraphID::C_firLowPassFrequencySlot][0] = 8000.0;

    struct Case { QueltoControlGraphType type; int bands; };
    const Case cases[] { { QUELTO_GRAPH_PEQ, 3 }, { QUELTO_GRAPH_HIGH_SHELF, 1 }, { QUELTO_GRAPH_LOW_SHELF, 1 },
                         { QUELTO_GRAPH_ALL_PASS_1, 1 }, { QUELTO_GRAPH_ALL_PASS_2, 1 }, { QUELTO_GRAPH_HIGH_PASS, 1 },
                         { QUELTO_GRAPH_LOW_PASS, 1 }, { QUELTO_GRAPH_GEQ, 31 }, { QUELTO_GRAPH_FIR, 10 } };

    constexpr int points = 300;
    // A DynamicObject is reference counted and is owned once a var holds it, so the bare pointers
    // made here and in the loop are not deleted by hand.
    auto* cases_ = new juce::DynamicObject();
    juce::Array<juce::var> list;

    for (const auto& c : cases)
    {
        std::vector<double> magnitude (points), phase (points);
        // For the FIR type this call also leaves the taps in the shared array, from which they are
        // copied further down.
        Curves::XplotIndividualGraph (v, c.type, (unsigned char) c.bands, points, magnitude.data(), phase.data());

        auto* entry = new juce::DynamicObject();
        juce::Array<juce::var> mags, phases, omegas, sos, fir;

        for (int i = 0; i < points; ++i)
        {
            mags.add (magnitude[(size_t) i]);
            phases.add (phase[(size_t) i]);
            const double f = Curves::XgridFrequency (i, points);
            // The angles must be those the curve was computed at: whole hertz with the
            // float-rounded two pi for the FIR, the untruncated grid frequency for sections.
            // Otherwise scipy would evaluate neighbouring frequencies and steep parts would
            // differ.
            omegas.add (c.type == QUELTO_GRAPH_FIR ? std::trunc (f) * 6.2831854820251465 / 48000.0
                                                   : Curves::XsectionOmegaPerHz (c.type) * f);
        }

        if (c.type == QUELTO_GRAPH_FIR)
        {
            // Table entry 9 is the tap count for the band count of 10 given in the FIR case; the
            // two must be changed together.
            for (int k = 0; k < XDSPModuleComponent::C_firTapTable[9]; ++k)
                fir.add ((double) Curves::C_nFIRCoefReg[k]);
        }
        else
        {
            XGraphSection s[Curves::C_maxSections];
            const int n = Curves::XdesignSections (v, c.type, (unsigned char) c.bands, s);
            // An empty section list would leave both coefficient lists empty and give scipy
            // nothing to evaluate.
            ASSERT_GT (n, 0) << c.type;

            for (int k = 0; k < n; ++k)
                sos.add (juce::Array<juce::var> { s[k].b0, s[k].b1, s[k].b2, 1.0, s[k].a1, s[k].a2 });
        }

        entry->setProperty ("type", (int) c.type);
        entry->setProperty ("magnitude", mags);
        entry->setProperty ("phase", phases);
        entry->setProperty ("omega", omegas);
        entry->setProperty ("sos", sos);
        entry->setProperty ("fir", fir);
        list.add (juce::var (entry));
    }

    cases_->setProperty ("cases", list);
    const auto file = juce::File::createTempFile (".json");
    ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (juce::var (cases_), true)));

    // An empty fir list is false in Python, which sends a case to the section branch. Phases are
    // compared as a wrapped difference, so 3.14 and -3.14 count as about 0.003 apart instead of
    // 6.28. Despite its name, near_zero marks the points where the magnitude is above 1e-3, and
    // phase is checked just there, because near a zero of the response it is ill-defined.
    const char* script = R"PY(
import json, sys
import numpy as np
from scipy import signal
data = json.load(open(sys.argv[1]))
for case in data["cases"]:
    w = np.array(case["omega"])
    if case["fir"]:
        _, h = signal.freqz(np.array(case["fir"]), worN=w)
        mag = 10 * np.log10(np.abs(h) ** 2)
        tol_mag, tol_phase = 1e-3, 1e-3
    else:
        _, h = signal.sosfreqz(np.array(case["sos"]), worN=w)
        mag = 20 * np.log10(np.abs(h))
        tol_mag, tol_phase = 1e-6, 1e-6
    dmag = np.max(np.abs(mag - np.array(case["magnitude"])))
    dphase = np.angle(np.exp(1j * (np.angle(h) - np.array(case["phase"]))))
    near_zero = np.abs(h) > 1e-3
    dphase = np.max(np.abs(dphase[near_zero])) if near_zero.any() else 0.0
    print("type %d magnitude %s phase %s" % (case["type"], "ok" if dmag <= tol_mag else "off by %g" % dmag,
                                              "ok" if dphase <= tol_phase else "off by %g" % dphase))
)PY";

    // Starting at -1 means that a run which never sets the code cannot pass as a success.
    int exitCode = -1;
    const auto out = runProgram ({ "/usr/bin/python3", "-c", script, file.getFullPathName() }, exitCode);
    // Deleted before the assertion, which returns from the test at once when it fails.
    file.deleteFile();
    ASSERT_EQ (exitCode, 0) << out;

    juce::StringArray expected;

    // The script prints one line per case in file order, so the expected lines are built from the
    // same array in the same order.
    for (const auto& c : cases)
        expected.add ("type " + juce::String ((int) c.type) + " magnitude ok phase ok");

    EXPECT_EQ (juce::StringArray::fromLines (out.trim()), expected);
}

TEST (XGUIControlGraphCurvesTest, HighAndLowPassesAreTheFilterOfTheirFamilyAndOrder)
{
    // Every family (Butterworth, Linkwitz-Riley = a Butterworth squared, Bessel) and slope, as a
    // high- and a low-pass at low, middle and high cut-offs, against scipy's own design of that
    // filter at 96 kHz, wherever the filter passes more than -60 dB.
    TestBandValues v;
    juce::Array<juce::var> list;
    juce::StringArray expected;
    constexpr int points = 240;

    for (auto type : { QUELTO_GRAPH_HIGH_PASS, QUELTO_GRAPH_LOW_PASS })
        for (int family = 1; family <= 3; ++family)
            for (int slope = 0; slope < 8; ++slope)
                for (double hz : { 45.0, 1000.0, 12000.0 })
                {
                    // Each combination overwrites band 0 of its type, so nothing carries over from
                    // the previous one.
                    v.pass (type, hz, family, slope);
                    juce::Array<juce::var> mags, omegas;

                    for (int i = 0; i < points; ++i)
                    {
                        const double f = Curves::XgridFrequency (i, points);
                        omegas.add (Curves::XsectionOmegaPerHz (type) * f);
                        mags.add (sectionsAt (v, type, 1, f));
                    }

                    // A Linkwitz-Riley is designed at half its final order and then doubled, so
                    // two neighbouring slopes share a filter: slopes 2 and 3 both give 2 / 2 + 1 =
                    // 2 and 3 / 2 + 1 = 2, which is order 4 once squared. For the other families
                    // slope 7 is order 8.
                    const int order = family == 2 ? slope / 2 + 1 : slope + 1;
                    // The name travels through the JSON and comes back in the script's output, so
                    // it both pairs results with expectations and tells which combination failed.
                    const auto name = juce::String (type == QUELTO_GRAPH_HIGH_PASS ? "high" : "low") + " " + juce::String (family)
                                      + " " + juce::String (slope) + " " + juce::String (hz);
                    auto* entry = new juce::DynamicObject();
                    entry->setProperty ("name", name);
                    entry->setProperty ("btype", type == QUELTO_GRAPH_HIGH_PASS ? "highpass" : "lowpass");
                    entry->setProperty ("family", family);
                    entry->setProperty ("order", order);
                    entry->setProperty ("hz", hz);
                    entry->setProperty ("omega", omegas);
                    entry->setProperty ("magnitude", mags);
                    list.add (juce::var (entry));
                    expected.add (name + " ok");
                }

    auto* root = new juce::DynamicObject();
    root->setProperty ("cases", list);
    const auto file = juce::File::createTempFile (".json");
    ASSERT_TRUE (file.replaceWithText (juce::JSON::toString (juce::var (root), true)));

    // Stacking the sections on themselves applies the filter twice, which squares it. The floor of
    // 1e-300 keeps the logarithm finite where the response is zero. Points at or below -60 dB are
    // left out of the maximum, and the rest may differ by at most 0.02 dB.
    const char* script = R"PY(
import json, sys
import numpy as np
from scipy import signal
for case in json.load(open(sys.argv[1]))["cases"]:
    n, fc, btype = case["order"], case["hz"], case["btype"]
    if case["family"] == 3:
        sos = signal.bessel(n, fc, btype, fs=96000, norm="phase", output="sos")
    else:
        sos = signal.butter(n, fc, btype, fs=96000, output="sos")
        if case["family"] == 2:
            sos = np.vstack([sos, sos])
    _, h = signal.sosfreqz(sos, worN=np.array(case["omega"]))
    reference = 20 * np.log10(np.maximum(np.abs(h), 1e-300))
    passing = reference > -60
    off = np.max(np.abs(reference - np.array(case["magnitude"]))[passing])
    print(case["name"], "ok" if off <= 0.02 else "off by %g dB" % off)
)PY";

    int exitCode = -1;
    const auto out = runProgram ({ "/usr/bin/python3", "-c", script, file.getFullPathName() }, exitCode);
    file.deleteFile();
    ASSERT_EQ (exitCode, 0) << out;
    EXPECT_EQ (juce::StringArray::fromLines (out.trim()), expected) << out;
}

TEST (XGUIControlGraphCurvesTest, EachDesignDoesWhatItsBlockMust)
{
    TestBandValues v;

    // Peaking: +12 dB at its centre, 0 dB bands vanish, a cut mirrors the boost.
    v.band (QUELTO_GRAPH_PEQ, 0, 12.0, 1000.0, 1.0);
    EXPECT_NEAR (sectionsAt (v, QUELTO_GRAPH_PEQ, 1, 1000.0), 12.0, 0.05);
    const double boostAt700 = sectionsAt (v, QUELTO_GRAPH_PEQ, 1, 700.0);
    v.band (QUELTO_GRAPH_PEQ, 0, -12.0, 1000.0, 1.0);
    // At 700 Hz the curve is on its flank, so this also shows that a cut has the same width as a
    // boost, which the centre alone would not.
    EXPECT_NEAR (sectionsAt (v, QUELTO_GRAPH_PEQ, 1, 700.0), -boostAt700, 1e-9);
    v.band (QUELTO_GRAPH_PEQ, 0, 0.0, 1000.0, 1.0);
    EXPECT_EQ (sectionsAt (v, QUELTO_GRAPH_PEQ, 1, 3000.0), 0.0);

    // Bypass is exactly 1; 2 does not bypass.
    v.band (QUELTO_GRAPH_PEQ, 0, 6.0, 1000.0, 1.0);
    // Each pair is the raw bypass value and the number of sections expected. The 0 comes last and
    // leaves the band active again.
    for (auto [bypass, sections] : { std::pair { 1, 0 }, std::pair { 2, 1 }, std::pair { 0, 1 } })
    {
        v.raw[QUELTO_GRAPH_PEQ][XControlGraphID::C_bypassSlot][0] = bypass;
        XGraphSection s[32];
        EXPECT_EQ (Curves::XdesignSections (v, QUELTO_GRAPH_PEQ, 1, s), sections) << bypass;
    }

    // All-passes: 0 dB everywhere, whatever the angle (held inside 0.1..179.9 degrees).
    for (double angle : { 0.0, 45.0, 179.9, 400.0 })
    {
        v.band (QUELTO_GRAPH_ALL_PASS_1, 0, 0.0, 1000.0);
        v.display[QUELTO_GRAPH_ALL_PASS_1][XControlGraphID::C_angleSlot][0] = angle;
        std::vector<double> m (200), p (200);
        Curves::XplotIndividualGraph (v, QUELTO_GRAPH_ALL_PASS_1, 1, 200, m.data(), p.data());

        for (double dB : m)
            ASSERT_NEAR (dB, 0.0, 1e-9) << angle;

        for (double radians : p)
            ASSERT_TRUE (std::isfinite (radians)) << angle;
    }

    v.band (QUELTO_GRAPH_ALL_PASS_2, 0, 0.0, 2000.0, 0.5);
    EXPECT_NEAR (sectionsAt (v, QUELTO_GRAPH_ALL_PASS_2, 1, 150.0), 0.0, 1e-9);

    // High- and low-pass: Butterworth -3.01 dB and Linkwitz-Riley -6.02 dB at the cut-off, low
    // and high in the range; far from it a Butterworth falls 20 log10 (2) dB per octave and order.
    struct Pass { QueltoControlGraphType type; int family, slope; double hz, atCutoff; };

    // Slope 0 in family 1 is order 1 and slope 7 is order 8, yet both must give -3.01 dB, because
    // a Butterworth has half power at its cut-off whatever its order. The squared families give
    // twice that.
    for (auto c : { Pass { QUELTO_GRAPH_LOW_PASS, 1, 0, 1000.0, -3.0103 }, Pass { QUELTO_GRAPH_LOW_PASS, 1, 3, 1000.0, -3.0103 },
                    Pass { QUELTO_GRAPH_HIGH_PASS, 1, 7, 1000.0, -3.0103 }, Pass { QUELTO_GRAPH_HIGH_PASS, 1, 4, 40.0, -3.0103 },
                    Pass { QUELTO_GRAPH_HIGH_PASS, 1, 2, 15000.0, -3.0103 }, Pass { QUELTO_GRAPH_HIGH_PASS, 2, 3, 1000.0, -6.0206 },
                    Pass { QUELTO_GRAPH_HIGH_PASS, 2, 7, 20000.0, -6.0206 }, Pass { QUELTO_GRAPH_LOW_PASS, 2, 0, 1000.0, -6.0206 },
                    Pass { QUELTO_GRAPH_LOW_PASS, 2, 7, 20.0, -6.0206 } })
    {
        v.pass (c.type, c.hz, c.family, c.slope);
        EXPECT_NEAR (sectionsAt (v, c.type, 1, c.hz), c.atCutoff, 0.01) << c.type << " " << c.family << " " << c.slope << " " << c.hz;
    }

    for (int slope = 0; slope < 8; ++slope)
    {
        v.pass (QUELTO_GRAPH_HIGH_PASS, 4000.0, 1, slope);
        // Both frequencies lie at least four octaves below the cut-off, where the slope is nearly
        // straight. For slope 3 the rise is 4 x 6.02 = 24.08 dB. The order 1 curve still bends by
        // about 0.013 dB there, which the tolerance of 0.02 has to cover.
        const double perOctave = sectionsAt (v, QUELTO_GRAPH_HIGH_PASS, 1, 250.0) - sectionsAt (v, QUELTO_GRAPH_HIGH_PASS, 1, 125.0);
        EXPECT_NEAR (perOctave, 20.0 * std::log10 (2.0) * (slope + 1), 0.02) << slope;
    }

    // Family 0 or a bypassed band draws a flat line; slopes outside the table are held.
    v.pass (QUELTO_GRAPH_LOW_PASS, 1000.0, 0, 3);
    XGraphSection s[32];
    EXPECT_EQ (Curves::XdesignSections (v, QUELTO_GRAPH_LOW_PASS, 1, s), 0);
    v.pass (QUELTO_GRAPH_LOW_PASS, 1000.0, 1, 12);
    // Slope 12 is held at 7, which is order 8, and that takes four second-order sections.
    EXPECT_EQ (Curves::XdesignSections (v, QUELTO_GRAPH_LOW_PASS, 1, s), 4);

    // Graphic EQ: the bands sit on the third-octave frequencies and are written back.
    struct Geq { int bands; double first, last; };

    // A count of 20 is expected to put both its first and its last band at 20 Hz. It runs after
    // the 31-band case, which left a higher frequency at index 19, so a 20 there must come from
    // its own call.
    for (auto c : { Geq { 31, 20.0, 20000.0 }, Geq { 15, 25.0, 16000.0 }, Geq { 10, 31.5, 16000.0 }, Geq { 20, 20.0, 20.0 } })
    {
        Curves::XdesignSections (v, QUELTO_GRAPH_GEQ, (unsigned char) c.bands, s);
        EXPECT_EQ (v.display[QUELTO_GRAPH_GEQ][XControlGraphID::C_frequencySlot][0], c.first) << c.bands;
        EXPECT_EQ (v.display[QUELTO_GRAPH_GEQ][XControlGraphID::C_frequencySlot][c.bands - 1], c.last) << c.bands;
    }
}

TEST (XGUIControlGraphCurvesTest, FIRDesignsLoadedCoefficientsAndTheCombinedCurve)
{
    TestBandValues v;
    // These references change the table itself, so each step below starts from the enables and
    // frequencies that the one before it left.
    auto& raw = v.raw[QUELTO_GRAPH_FIR];
    auto& display = v.display[QUELTO_GRAPH_FIR];

    // Both enables off: flat. 127 taps: the high-pass cut-off never goes below 1200 Hz, the
    // low-pass one never below 607 Hz; the band-pass is empty when low <= high.
    EXPECT_EQ (Curves::XdesignFIR (v, QUELTO_GRAPH_FIR, 1), 127);
    EXPECT_NEAR (firAt (127, 5000.0), 0.0, 1e-6);

    raw[XControlGraphID::C_firHighPassEnableSlot][0] = 1;
    display[XControlGraphID::C_firHighPassFrequencySlot][0] = 100.0;
    Curves::XdesignFIR (v, QUELTO_GRAPH_FIR, 1);
    // A cut-off sits at about half amplitude, which is -6 dB. The requested 100 Hz would put 1200
    // Hz well inside the pass band, near 0 dB.
    EXPECT_NEAR (firAt (127, 1200.0), -6.0, 1.0);
    // Tap 63 is the middle of 127, where a high-pass holds 1 minus twice its cut-off over the
    // sample rate: 1 - 2400 / 48000 = 0.95. This gives the cut-off actually used.
    EXPECT_NEAR (Curves::C_nFIRCoefReg[63], 1.0f - 2.0f * 1200.0f / 48000.0f, 1e-7);

    // The high-pass goes off so that the middle tap is that of the low-pass alone: 1214 / 48000,
    // about 0.0253.
    raw[XControlGraphID::C_firHighPassEnableSlot][0] = 0;
    raw[XControlGraphID::C_firLowPassEnableSlot][0] = 1;
    display[XControlGraphID::C_firLowPassFrequencySlot][0] = 10.0;
    Curves::XdesignFIR (v, QUELTO_GRAPH_FIR, 1);
    EXPECT_NEAR (Curves::C_nFIRCoefReg[63], 2.0f * 607.0f / 48000.0f, 1e-7);

    // The pass band would run from 2000 up to 1500 Hz, so no taps remain and each point takes the
    // -80 dB given to zero power.
    raw[XControlGraphID::C_firHighPassEnableSlot][0] = 1;
    display[XControlGraphID::C_firHighPassFrequencySlot][0] = 2000.0;
    display[XControlGraphID::C_firLowPassFrequencySlot][0] = 1500.0;
    std::vector<double> m (120), p (120);
    Curves::XplotIndividualGraph (v, QUELTO_GRAPH_FIR, 1, 120, m.data(), p.data());

    for (double dB : m)
        ASSERT_EQ (dB, -80.0);

    // At 4095 taps both floors are 26 Hz.
    display[XControlGraphID::C_firHighPassFrequencySlot][0] = 1.0;
    display[XControlGraphID::C_firLowPassFrequencySlot][0] = 1.0;
    raw[XControlGraphID::C_firLowPassEnableSlot][0] = 0;
    Curves::XdesignFIR (v, QUELTO_GRAPH_FIR, 10);
    // With the low-pass off again, the middle of 4095 taps is index 2047 and holds 1 - 52 / 48000,
    // about 0.9989.
    EXPECT_NEAR (Curves::C_nFIRCoefReg[2047], 1.0f - 2.0f * 26.0f / 48000.0f, 1e-7);

    // Loaded coefficients: an impulse is flat; short data leaves zeros; data longer than the
    // tap count is read up to it (4,200 values into a 4,096-tap filter).
    auto& block = v.blocks[QUELTO_GRAPH_CUSTOM_FIR][XControlGraphID::C_customFIRSlot][0];
    block = bigEndianFloats ({ 1.0f });
    Curves::XplotIndividualGraph (v, QUELTO_GRAPH_CUSTOM_FIR, 1, 120, m.data(), p.data());

    for (size_t i = 0; i < m.size(); ++i)
    {
        ASSERT_NEAR (m[i], 0.0, 1e-6);
        // The impulse is at tap 0, not in the middle, so it adds no delay and the phase is flat as
        // well.
        ASSERT_NEAR (p[i], 0.0, 1e-6);
    }

    block = bigEndianFloats ({ 0.5f, 0.25f });
    EXPECT_EQ (Curves::XdesignFIR (v, QUELTO_GRAPH_CUSTOM_FIR, 1), 128);
    // Reading back exactly 0.25 also shows that the big-endian bytes were turned round properly.
    EXPECT_EQ (Curves::C_nFIRCoefReg[1], 0.25f);
    EXPECT_EQ (Curves::C_nFIRCoefReg[2], 0.0f);

    block = bigEndianFloats (std::vector<float> (4200, 0.001f));
    EXPECT_EQ (Curves::XdesignFIR (v, QUELTO_GRAPH_CUSTOM_FIR, 10), 4096);
    EXPECT_EQ (Curves::C_nFIRCoefReg[4095], 0.001f);
    // The first tap past the count stays zero although the block has a value for it.
    EXPECT_EQ (Curves::C_nFIRCoefReg[4096], 0.0f);

    // Grid: 100 points end at 20 kHz; no points write nothing.
    EXPECT_NEAR (Curves::XgridFrequency (99, 100), 20000.0, 1e-9);
    // The end of the grid is not fixed to 20 kHz for every point count: with 101 points the last
    // one lies beyond it.
    EXPECT_GT (Curves::XgridFrequency (100, 101), 20000.0);
    double untouched = 7.0;
    Curves::XplotIndividualGraph (v, QUELTO_GRAPH_PEQ, 1, 0, &untouched, &untouched);
    EXPECT_EQ (untouched, 7.0);

    // Combined: one type is copied then limited; two are summed then limited.
    double a[4] { 1.0, -30.0, 20.0, 0.0 }, pa[4] { 3.0, 0.0, 0.0, 0.0 }, b[4] { 1.0, 1.0, 1.0, 1.0 }, pb[4] { 1.0, 0.0, 0.0, 0.0 };
    double out[4], outPhase[4];
    // Both pointer tables start out null and no type is present, so each step names just the types
    // it adds.
    bool present[QUELTO_GRAPH_TYPE_COUNT] {};
    const double* mags[QUELTO_GRAPH_TYPE_COUNT] {};
    const double* phases[QUELTO_GRAPH_TYPE_COUNT] {};
    present[0] = true; mags[0] = a; phases[0] = pa;
    Curves::XplotFinalGraph (present, mags, phases, 4, -24.0, 15.0, out, outPhase);
    EXPECT_EQ (std::vector<double> (out, out + 4), (std::vector<double> { 1.0, -24.0, 15.0, 0.0 }));

    present[5] = true; mags[5] = b; phases[5] = pb;
    present[6] = true;      // present, arrays not made yet: nothing
    Curves::XplotFinalGraph (present, mags, phases, 4, -24.0, 15.0, out, outPhase);
    // The second value shows the order of work: -30 + 1 = -29 is then held at -24, whereas
    // limiting first would give -23.
    EXPECT_EQ (std::vector<double> (out, out + 4), (std::vector<double> { 2.0, -24.0, 15.0, 1.0 }));
    // The phases add up to 3 + 1 = 4, which is held at pi. Wrapping it would give about -2.28
    // instead.
    EXPECT_EQ (outPhase[0], Curves::C_pi);
}
