/*
 * Turns the band values of an EQ or filter graph into magnitude (dB) and phase (radians) curves
 * over a logarithmic grid that starts at 20 Hz. XplotIndividualGraph draws one type: FIR types are
 * designed into the shared register C_nFIRCoefReg and summed tap by tap, the others become a list
 * of second-order sections whose responses are added. XplotFinalGraph then adds the types' curves
 * and clamps the sum to the plot's range. Because the register is static, a FIR design and its
 * evaluation have to follow each other with no other design in between. Designing a graphic EQ
 * also sets frequencies in the band values it is given.
 */
#include "gui/widgets/XGUIControlGraphCurves.h"

#include "model/dsp/XDSPModuleComponent.h"
#include "services/XLogger.h"

#include <cmath>

// log10 of 20 Hz, the left edge of the axis; three decades on, 1.3010 + 3 = 4.3010 is 20 kHz.
// XgridFrequency has the same 20 Hz as a literal, so both must change together.
const double XGUIControlGraphCurves::C_freqLowLog10 = 1.3010299956639813;
const double XGUIControlGraphCurves::C_freqRangeLog10 = 3.0;
// About 7.2e-6 above the true pi, so a phase of exactly pi passes the clamp in XplotFinalGraph
// unchanged.
const double XGUIControlGraphCurves::C_pi = 3.1415998935699463;
// Holds the taps of the latest XdesignFIR call until XevaluateFIR reads them; the next design
// overwrites them.
float XGUIControlGraphCurves::C_nFIRCoefReg[C_firScratchSize] {};

// Digital lowpass prototypes with the cut-off at a quarter of the sample rate, per slope index
// (order - 1): records (c0, c1, b2, b1) of (1 + b1 z^-1 + b2 z^-2) / (1 - c1 z^-1 - c0 z^-2).
const double XGUIControlGraphCurves::C_butCoefBiquad[8][4][4] {
    { { 0, 0, 0, 1.0 } },
    { { -0.17157287525381, 0, 1.0, 2.0 } },
    { { 0, 0, 0, 0.99999355358615 }, { -0.33333333333333, 0, 1.00000644645541, 2.00000644641385 } },
    { { -0.03956612989658, 0, 1.00022093312721, 2.0002209087228 }, { -0.44646269217169, 0, 0.99977911567345, 1.9997790912772 } },
    { { 0, 0, 0, 0.99909115029337 }, { -0.10557280900008, 0, 1.00147283669477, 2.001472008539 },
      { -0.52786404500042, 0, 0.99943766799426, 1.99943684116763 } },
    { { -0.017332380121, 0, 1.00547998758214, 2.0054699997854 }, { -0.17157287525381, 0, 0.99999448865228, 1.99998454322776 },
      { -0.58879070648086, 0, 0.9945553603536, 1.99454545698684 } },
    { { 0, 0, 0, 1.0073742906477 }, { -0.05209508360169, 0, 1.00918143375029, 2.00912727891265 },
      { -0.23191411347962, 0, 0.99671821350378, 1.99666455600004 }, { -0.63596380597559, 0, 0.98688714181414, 1.98683387443961 } },
    { { -0.00970055653526, 0, 1.00014639027911, 2.00026829614123 }, { -0.09201921045557, 0, 1.01573592035324, 2.01561191281211 },
      { -0.28570215445541, 0, 0.99985362335448, 1.99973173916826 }, { -0.67351367771599, 0, 0.98450787035941, 1.98438805187841 } },
};

// Same record layout as the Butterworth table. Odd orders again begin with their first-order
// record, but here c1 is not zero, so that record has a pole of its own to move.
const double XGUIControlGraphCurves::C_besCoefBiquad[8][4][4] {
    { { 0, 0, 0, 1.0 } },
    { { -0.07179676972449, 0, 1.0, 2.0 } },
    { { 0, 0.03007827187305, 0, 1.00000387857164 }, { -0.16062275450442, -0.03490952675204, 0.9999961214434, 1.99999612142836 } },
    { { -0.0222795566903, 0.05836254016518, 0.99999998669674, 2.0000000077272 },
      { -0.23480373352421, -0.07049567021299, 1.00000001330326, 1.99999999227281 } },
    { { 0, 0.03818330354992, 0, 0.99932690480944 }, { -0.06016006273788, 0.04351669452695, 1.00108953360396, 2.00108908055799 },
      { -0.29545636012909, -0.10247915491313, 0.99958446768532, 1.99958401463258 } },
    { { -0.01160061056321, 0.07528031736186, 1.00000634204414, 2.00001695033541 },
      { -0.1001958707308, 0.02504569644997, 1.00325914082033, 2.00324850500353 },
      { -0.3456200289754, -0.13054861015659, 0.99674512527084, 1.99673454466106 } },
    { { 0, 0.04194497687261, 0, 0.99362893173158 }, { -0.03240015043829, 0.0671414669925, 1.01164767940731, 2.01160608144291 },
      { -0.13854757195486, 0.00588148495324, 1.00282009654651, 2.00277886316429 },
      { -0.38776582275944, -0.15514175112202, 0.99202691028051, 1.99198612366122 } },
    { { -0.00766516845325, 0.08319248506883, 1.00021142677972, 2.00033343603152 },
      { -0.05695654049672, 0.05600881542157, 1.01574443759679, 2.01561979262407 },
      { -0.17416444795019, -0.01287740938279, 0.99978869164355, 1.99966667404518 },
      { -0.42370748844835, -0.17679082911154, 0.98449953476383, 1.98438009729923 } },
};

// Brings each prototype cascade to unity gain at 0 Hz. For order 2 the numerator sums to 1 + 2 + 1
// = 4 and the denominator to 1 + 0.17157 = 1.17157, so the factor is 1.17157 / 4 = 0.29289. A
// changed record needs its factor worked out again.
const double XGUIControlGraphCurves::C_butCoefGain[8] {
    0.5, 0.29289321881345, 0.16666666666667, 0.09398085143379, 0.05278640450004, 0.02958822363866, 0.01656529381997, 0.00926728558409
};

const double XGUIControlGraphCurves::C_besCoefGain[8] {
    0.5, 0.26794919243112, 0.14494659203348, 0.07863751918265, 0.04271674025391, 0.02321932371665, 0.01262600649202, 0.00686731185442
};

// Lowest cut-off (Hz) a designed FIR of a tap count reaches, by (taps / 50) - 1.
const juce::int32 XGUIControlGraphCurves::C_nFIRFreqLimit[83] {
    2400, 1200, 800, 500, 400, 350, 335, 325, 265, 250, 210, 180, 170, 160, 155, 140, 135, 125, 115, 110, 105, 103, 100, 97,
    93, 90, 87, 86, 84, 82, 80, 78, 76, 74, 74, 74, 72, 72, 70, 68, 66, 64, 62, 60, 58, 56, 54, 52, 50, 50, 48, 46, 44, 43,
    41, 41, 40, 39, 38, 38, 38, 37, 36, 36, 35, 34, 33, 32, 32, 32, 30, 29, 29, 28, 28, 28, 28, 28, 27, 26, 26, 26, 26
};

namespace
{
    constexpr double C_omega48k = 1.309e-4;     // 2 pi / 48000 as the design writes it
    constexpr double C_omega96k = 6.545e-5;     // 2 pi / 96000
    constexpr double C_theta96k = 3.273e-5;     // pi / 96000
    constexpr float C_piFloat = 3.1415927f;
    constexpr float C_kaiserScale = 4.0942792e-5f;    // 1 / I0 (12.265)
    constexpr float C_kaiserBeta = 12.265f;

    using Slot = XControlGraphID::XSlot;

    // Types not listed here are designed with a gain of 0 dB.
    bool hasGain (int type) { return type == QUELTO_GRAPH_PEQ || type == QUELTO_GRAPH_HIGH_SHELF || type == QUELTO_GRAPH_LOW_SHELF || type == QUELTO_GRAPH_GEQ; }
    // The graphic EQ is left out because its bandwidth follows from its band count, not from a
    // band value.
    bool hasBandwidth (int type) { return type == QUELTO_GRAPH_PEQ || type == QUELTO_GRAPH_HIGH_SHELF || type == QUELTO_GRAPH_LOW_SHELF || type == QUELTO_GRAPH_ALL_PASS_2; }

    /** Peaking section with separate boost and cut denominators. */
    XGraphSection peaking (double f, double gain, double q)
    {
        // The tangent of half the digital angle at 48 kHz, which makes the analogue section land
        // exactly on f after the bilinear transform.
        const double k = std::tan (C_omega96k * f);
        const double v = std::pow (10.0, gain / 20.0);
        // At the centre the gain is kn / kd. For +6 dB, v is 1.995, so kn is 1.995 k / q and kd is
        // k / q; for -6 dB the two swap, which makes a cut the exact mirror of the same boost. At
        // 0 dB they are equal and the section is flat.
        const double kn = juce::jmax (v, 1.0) * k / q;
        const double kd = (v >= 1.0 ? 1.0 : 1.0 / v) * k / q;
        const double w = 1.0 / (1.0 + kd + k * k);
        // The order is b0, b1, b2, a1, a2, already divided by a0; every initialiser of a section
        // here relies on it.
        return { (1.0 + kn + k * k) * w, 2.0 * (k * k - 1.0) * w, (1.0 - kn + k * k) * w, 2.0 * (k * k - 1.0) * w, (1.0 - kd + k * k) * w };
    }

    XGraphSection shelf (bool high, double a, double s0, double c0, double q)
    {
        // Here a is the square root of the linear gain, so the plateau reaches a * a: +12 dB gives
        // a = 1.995 and a plateau of 3.98. The high and low shelf differ only in the signs carried
        // by sign.
        const double root = std::sqrt (a) * s0 / q;
        const double sign = high ? 1.0 : -1.0;
        const double a0 = (a + 1.0) - sign * (a - 1.0) * c0 + root;
        return { a * ((a + 1.0) + sign * (a - 1.0) * c0 + root) / a0,
                 -sign * 2.0 * a * ((a - 1.0) + sign * (a + 1.0) * c0) / a0,
                 a * ((a + 1.0) + sign * (a - 1.0) * c0 - root) / a0,
                 sign * 2.0 * ((a - 1.0) - sign * (a + 1.0) * c0) / a0,
                 ((a + 1.0) - sign * (a - 1.0) * c0 - root) / a0 };
    }

    /** One prototype record moved to the cut-off (and mirrored for a high-pass). */
    XGraphSection transformRecord (const double (&record)[4], double gain, double alpha, bool highPass)
    {
        // Replaces z^-1 by (z^-1 - alpha) / (1 - alpha z^-1), which slides the cut-off without
        // changing the filter's shape. For a high-pass the odd powers of z^-1 also change sign,
        // mirroring the response about a quarter of the sample rate. The record's c0 and c1 have
        // the opposite sign to a2 and a1.
        const double c0 = record[0], c1 = record[1], b2 = record[2], b1 = record[3];
        const double sign = highPass ? -1.0 : 1.0;
        XGraphSection s;

        if (b2 == 0.0 && c0 == 0.0)
        {
            // (1 + b1 z^-1) / (1 - c1 z^-1): the pole moves with the zero. The odd Bessel
            // prototypes carry one (c1 != 0); left out, their curves strayed up to 0.37 dB from
            // a Bessel filter of their order.
            const double d0 = 1.0 + c1 * alpha;
            s.b0 = gain * (1.0 - b1 * alpha) / d0;
            s.b1 = sign * gain * (b1 - alpha) / d0;
            s.a1 = sign * -(alpha + c1) / d0;
            return s;
        }

        // The same substitution for a second-order record, multiplied out by (1 - alpha z^-1)
        // squared; d0 is the constant term of the denominator, and dividing by it keeps a0 at 1.
        const double a2 = alpha * alpha;
        const double d0 = 1.0 + c1 * alpha - c0 * a2;
        s.b0 = gain * (1.0 - b1 * alpha + b2 * a2) / d0;
        s.b1 = sign * gain * (b1 * (1.0 + a2) - 2.0 * alpha - 2.0 * b2 * alpha) / d0;
        s.b2 = gain * (a2 - b1 * alpha + b2) / d0;
        s.a1 = sign * (2.0 * c0 * alpha - 2.0 * alpha - c1 * (1.0 + a2)) / d0;
        s.a2 = (a2 + c1 * alpha - c0) / d0;
        return s;
    }

    /** The tap count of a FIR selector (1..12), 0 outside. */
    int firTaps (int selector)
    {
        // The separate test for selector > 0 is needed because the JUCE helper accepts 0, which
        // would read entry -1 of the table.
        return juce::isPositiveAndNotGreaterThan (selector, 12) && selector > 0 ? XDSPModuleComponent::C_firTapTable[selector - 1] : 0;
    }
}

double XGUIControlGraphCurves::XgridFrequency (int index, int points)
{
    // Fewer than three points still span from 20 Hz, one decade per point.
    const int perDecade = juce::jmax (1, points / 3);
    // With 300 points there are 100 per decade: index 100 is 200 Hz and the last, 299, is about
    // 19545 Hz, so 20 kHz itself would be index 300.
    return 20.0 * std::pow (10.0, (double) index / perDecade);
}

double XGUIControlGraphCurves::XsectionOmegaPerHz (QueltoControlGraphType type)
{
    // Must match the rate the sections were designed at: the high-pass and low-pass work at 96
    // kHz, everything else at 48 kHz. A mismatch would shift the curve by an octave.
    return (type == QUELTO_GRAPH_HIGH_PASS || type == QUELTO_GRAPH_LOW_PASS) ? C_omega96k : C_omega48k;
}

float XGUIControlGraphCurves::XbesselI0 (float x)
{
    // The function is even, so the magnitude is enough to choose the branch.
    const float ax = std::abs (x);

    // Two polynomial fits of the modified Bessel function meet at 3.75: a power series below, and
    // above it an exponential with a correction in 3.75 / ax. The second is never reached with ax
    // = 0, so its division holds.
    if (ax < 3.75f)
    {
        const float t = (x / 3.75f) * (x / 3.75f);
        return 1.0f + t * (3.5156229f + t * (3.0899424f + t * (1.2067492f + t * (0.2659732f + t * (0.0360768f + t * 0.0045813f)))));
    }

    const float t = 3.75f / ax;
    return (std::exp (ax) / std::sqrt (ax))
         * (0.39894228f + t * (0.01328592f + t * (0.00225319f + t * (-0.00157565f + t * (0.00916281f
             + t * (-0.02057706f + t * (0.02635537f + t * (-0.01647633f + t * 0.00392377f))))))));
}

//==============================================================================
int XGUIControlGraphCurves::XdesignSections (XControlGraphBandValues& values, QueltoControlGraphType type,
                                             unsigned char bandCount, XGraphSection* sections)
{
    // Relies on the enum order: types after the graphic EQ have no sections.
    if (type > QUELTO_GRAPH_GEQ)
        return 0;

    // A count outside the type's limits is pulled to the nearest one, so a count of 0 becomes the
    // type's minimum.
    const int n = juce::jlimit ((int) XControlGraphID::C_minNumOfBand[type], (int) XControlGraphID::C_maxNumOfBand[type], (int) bandCount);
    int count = 0;

    if (type == QUELTO_GRAPH_HIGH_PASS || type == QUELTO_GRAPH_LOW_PASS)
    {
        const int family = values.XgetBandRawValue (type, XControlGraphID::C_filterTypeSlot, 0);

        // No sections means an empty sum in xevaluateSections, which draws a flat line at 0 dB and
        // zero phase.
        if (family <= 0 || values.XgetBandRawValue (type, XControlGraphID::C_bypassSlot, 0) == 1)
            return 0;

        // Slopes outside the eight prototypes are held at the nearest one.
        const int slope = juce::jlimit (0, 7, (int) values.XgetBandRawValue (type, XControlGraphID::C_slopeSlot, 0));
        const double f = juce::jlimit (20.0, 20000.0, values.XgetBandDisplayValue (type, XControlGraphID::C_frequencySlot, 0));
        const bool highPass = type == QUELTO_GRAPH_HIGH_PASS;
        // A high-pass is the low-pass at the mirrored frequency (48000 - f at 96 kHz). Its angle is
        // taken from pi/2 itself, not as the rounded constant times 48000 - f: that product is
        // 2.4e-4 rad off and put the cut-off some 9 Hz away (-2.76 dB instead of -3.01 at 1 kHz);
        // the rounded pi/2 (1.5708) would still shift a 40 Hz cut-off by 0.3 %.
        const double theta = highPass ? juce::MathConstants<double>::halfPi - C_theta96k * f : C_theta96k * f;
        // The prototype cut-off sits at a half angle of pi/4. At 24 kHz theta equals it, alpha is
        // 0 and the record stays as it is; a low-pass at 1 kHz has theta 0.03273 and alpha about
        // 0.937, and a high-pass there about -0.937.
        const double alpha = std::sin (0.7854 - theta) / std::sin (0.7854 + theta);

        const bool bessel = family != 1 && family != 2;
        // Family 2 is two equal Butterworth filters in series, each of half the order, which is
        // the Linkwitz-Riley form and gives -6 dB at the cut-off. Slope 7 (order 8) takes entry 3
        // (order 4) twice; an odd order is raised to the next even one, so slope 2 uses entry 1
        // twice and becomes order 4.
        const int entry = family == 2 ? slope / 2 : slope;
        const auto& records = bessel ? C_besCoefBiquad[entry] : C_butCoefBiquad[entry];
        const double gain = bessel ? C_besCoefGain[entry] : C_butCoefGain[entry];
        // Two orders fit in a record, and odd orders need one more for the single pole: entry 3
        // (order 4) has 2 records, entry 4 (order 5) has 3.
        const int perCopy = entry / 2 + 1;

        // The gain goes on the first record of each copy, so every copy passes 0 dB by itself.
        for (int copy = 0; copy < (family == 2 ? 2 : 1); ++copy)
            for (int r = 0; r < perCopy; ++r)
                sections[count++] = transformRecord (records[r], r == 0 ? gain : 1.0, alpha, highPass);

        return count;
    }

    // The limit on count protects the caller's array; bypassed bands take no place in it.
    for (int band = 0; band < n && count < C_maxSections; ++band)
    {
        double f = juce::jlimit (20.0, 20000.0, values.XgetBandDisplayValue (type, XControlGraphID::C_frequencySlot, band));
        double bw = hasBandwidth (type) ? juce::jlimit (0.01, 4.0, values.XgetBandDisplayValue (type, XControlGraphID::C_bandwidthSlot, band)) : 0.0;
        const double gain = hasGain (type) ? values.XgetBandDisplayValue (type, XControlGraphID::C_gainSlot, band) : 0.0;

        if (type == QUELTO_GRAPH_GEQ)
        {
            // Smaller layouts pick from the 31-band table: with 15 bands, band 0 uses entry 1 and
            // band 14 entry 29; with 10 bands, band 0 uses entry 2 and band 9 entry 29. The
            // bandwidth grows with the spacing, from a third of an octave to a full one.
            int entry = 0;
            bw = 0.33;

            if (n == 31)       { entry = band; }
            else if (n == 15)  { entry = 2 * band + 1; bw = 0.66; }
            else if (n == 10)  { entry = 3 * band + 2; bw = 1.0; }

            f = XControlGraphID::C_GEQFreqValue[entry];
            // Runs before the bypass test, so a bypassed band is given its table frequency too.
            // This call is why values cannot be const.
            values.XsetBandFrequency (type, band, f);
        }

        if (values.XgetBandRawValue (type, XControlGraphID::C_bypassSlot, band) == 1)
            continue;

        if (type == QUELTO_GRAPH_ALL_PASS_1)
        {
            // The angle handle stays inside (0, 180) degrees, where the tangent is finite and positive.
            const double angle = juce::jlimit (0.1, 179.9, values.XgetBandDisplayValue (type, XControlGraphID::C_angleSlot, band));
            // The band stores a phase angle at f, while the section needs the frequency where its
            // phase is 90 degrees. An angle of 90 leaves f alone; 60 degrees at 1000 Hz gives 1000
            // / tan (30) = 1732 Hz.
            f = juce::jlimit (20.0, 20000.0, f / std::tan (angle * C_pi / 360.0));
        }

        // Bandwidth in octaves to Q: 1 octave gives 1.414 / 1 = 1.414, and 0.33 gives about 4.36.
        // The lower clamp of 0.01 keeps the divisor above zero. The first-order all-pass arrives
        // with bw 0 and so an infinite q, which its case does not read.
        const double q = std::pow (2.0, bw / 2.0) / (std::pow (2.0, bw) - 1.0);
        const double a = std::pow (10.0, gain / 40.0);
        const double w0 = C_omega48k * f;
        const double s0 = std::sin (w0), c0 = std::cos (w0);

        switch (type)
        {
            case QUELTO_GRAPH_PEQ:
            case QUELTO_GRAPH_GEQ:
                sections[count++] = peaking (f, gain, q);
                break;

            case QUELTO_GRAPH_HIGH_SHELF:
            case QUELTO_GRAPH_LOW_SHELF:
                sections[count++] = shelf (type == QUELTO_GRAPH_HIGH_SHELF, a, s0, c0, q);
                break;

            case QUELTO_GRAPH_ALL_PASS_1:
            {
                // The numerator is the denominator reversed, so the magnitude is 1 everywhere and
                // only the phase turns. At f = 12000 Hz k is practically 0 and the section is a
                // plain one-sample delay, 90 degrees at that frequency.
                const double k = s0 / std::tan ((w0 + 1.5708) * 0.5) - c0;
                sections[count++] = { k, 1.0, 0.0, k, 0.0 };
                break;
            }

            case QUELTO_GRAPH_ALL_PASS_2:
            {
                // r is the pole radius. It nears 1 as q rises or f falls, and the cap of 0.999999
                // keeps the poles inside the unit circle; below q = 0.5 the logarithm is negative
                // and 1 - l takes over. For f = 1000 and q = 1.414, l is 0.0531 and r about 0.955.
                const double l = f / 19200.0 + 0.001;
                const double r = juce::jmin (0.999999, juce::jmax (1.0 - l, (std::log10 (q + 0.5) / 1.86) * l + 1.0 - l));
                sections[count++] = { r * r, -2.0 * r * c0, 1.0, -2.0 * r * c0, r * r };
                break;
            }

            default:
                break;
        }
    }

    return count;
}

int XGUIControlGraphCurves::XdesignFIR (const XControlGraphBandValues& values, QueltoControlGraphType type, unsigned char bandCount)
{
    // For FIR types the band count is a selector into the tap table, not a number of bands. The
    // return value is the number of taps left in the register, with 0 meaning nothing to draw.
    const int taps = firTaps (bandCount);

    if (taps == 0)
        return 0;

    if (type == QUELTO_GRAPH_CUSTOM_FIR)
    {
        // Loaded coefficients: 4-byte big-endian floats, read up to the tap count.
        const int count = juce::jmin (taps + 1, (int) C_firScratchSize);
        // Data shorter than count must be followed by zeros, as the whole count is evaluated and
        // the register may still hold an earlier design. An empty block therefore gives all zeros,
        // drawn at -80 dB.
        std::fill (std::begin (C_nFIRCoefReg), std::end (C_nFIRCoefReg), 0.0f);
        const auto& data = values.XgetBandBlockValue (type, XControlGraphID::C_customFIRSlot, 0);
        const auto* bytes = static_cast<const juce::uint8*> (data.getData());
        const int available = (int) (data.getSize() / 4);

        for (int k = 0; k < juce::jmin (available, count); ++k)
        {
            // The bits are copied rather than cast, which avoids aliasing and alignment trouble:
            // the bytes 3F 80 00 00 become 1.0.
            const juce::uint32 word = juce::ByteOrder::bigEndianInt (bytes + 4 * k);
            float value;
            std::memcpy (&value, &word, sizeof (value));
            C_nFIRCoefReg[k] = value;
        }

        if (available > count)
            XLogger::Xlog (XLOG_WARNING, "XGUIControlGraphComponent::xplotIndividualGraph: FIR coefficient data holds "
                                         + juce::String (available) + " values, " + juce::String (count) + " used");

        return count;
    }

    // With an odd tap count both are the middle index, 25 for 51 taps. The loops below stop before
    // h and so never reach k == m, where sinc would divide by zero.
    const int m = (taps - 1) / 2;
    const int h = taps / 2;
    // For 301 taps the index is 5, so fmin is 350 Hz. Counts under 50 would give -1 and are held
    // at entry 0.
    const int limitIndex = juce::jlimit (0, 82, taps / 50 - 1);
    const float fmin = (float) C_nFIRFreqLimit[limitIndex];
    // Scales the low-pass floor below, which grows relative to fmin with length: for 301 taps r is
    // 0.03125, and 0.53125 * 350 is cut to 185 Hz.
    const float r = (float) (taps / 50 - 1) * 0.5f / 80.0f;
    auto* c = C_nFIRCoefReg;

    // Kaiser window, centre 1.
    c[0] = C_kaiserScale;

    for (int k = 1; k < h; ++k)
    {
        // x runs from -1 at the first tap towards 0 in the middle. Rounding could push 1 - x * x
        // just below zero, and the jmax keeps the square root from returning NaN. Only the left
        // half is built; the end of the function mirrors it.
        const float x = (float) (k - m) * 2.0f / (float) (taps - 1);
        c[k] = XbesselI0 (C_kaiserBeta * std::sqrt (juce::jmax (0.0f, 1.0f - x * x))) * C_kaiserScale;
    }

    c[h] = 1.0f;

    // Two bits: 1 is high-pass, 2 is low-pass and 3 is a band-pass between them.
    const int mode = (values.XgetBandRawValue (type, XControlGraphID::C_firHighPassEnableSlot, 0) != 0 ? 1 : 0)
                   + (values.XgetBandRawValue (type, XControlGraphID::C_firLowPassEnableSlot, 0) != 0 ? 2 : 0);
    const float x = juce::jmax ((float) values.XgetBandDisplayValue (type, XControlGraphID::C_firHighPassFrequencySlot, 0), fmin);
    const float y = juce::jmax ((float) values.XgetBandDisplayValue (type, XControlGraphID::C_firLowPassFrequencySlot, 0),
                                (float) (int) ((r + 0.5f) * fmin));

    if (mode == 0 || (mode == 3 && y <= x))
    {
        // With both filters off the taps are a single 1 at the start, flat at 0 dB with no phase
        // shift. A band-pass whose upper edge is not above its lower one passes nothing, so all
        // taps are zero.
        std::fill (c, c + taps, 0.0f);
        c[0] = mode == 0 ? 1.0f : 0.0f;
        return taps;
    }

    auto sinc = [] (float omega, int k, int middle)
    {
        // The ideal low-pass response at distance k - middle, with omega as a fraction of 24 kHz.
        // It must not be called with k equal to middle; callers set that tap themselves.
        const float t = C_piFloat * (float) (k - middle);
        return std::sin (omega * t) / t;
    };

    if (mode == 1)
    {
        // A high-pass is a unit impulse minus a low-pass, hence the negated side taps and 1 - wc
        // in the middle. At 1000 Hz wc is 0.0417 and the middle tap 0.9583.
        const float wc = 2.0f * x / 48000.0f;

        for (int k = 0; k < h; ++k)
            c[k] *= -sinc (wc, k, m);

        c[h] = 1.0f - wc;
    }
    else if (mode == 2)
    {
        const float wc = 2.0f * y / 48000.0f;

        for (int k = 0; k < h; ++k)
            c[k] *= sinc (wc, k, m);

        c[h] = wc;
    }
    else
    {
        // A low-pass of half the band's width, moved up to the band's centre by the cosine; the
        // factor 2 makes up for splitting it between positive and negative frequencies. For 1000
        // to 3000 Hz bw is 0.0417 and the middle tap 0.0833.
        const float bw = (y - x) / 48000.0f;
        const float sum = x + y;
        c[0] *= bw;

        for (int k = 1; k < h; ++k)
            c[k] *= sinc (bw, k, m) * 2.0f * std::cos (sum * C_piFloat * (float) (k - m) / 48000.0f);

        c[h] = 2.0f * bw;
    }

    // Mirroring about the middle makes the phase linear. With 51 taps, tap 24 is copied to 26 and
    // tap 0 to 50.
    for (int k = 0; k < h; ++k)
        c[taps - 1 - k] = c[k];

    return taps;
}

//==============================================================================
void XGUIControlGraphCurves::xevaluateSections (const XGraphSection* sections, int count, double omegaPerHz, int points,
                                                double* magnitude, double* phase)
{
    for (int i = 0; i < points; ++i)
    {
        const double w = omegaPerHz * XgridFrequency (i, points);
        const double cw = std::cos (w), sw = std::sin (w);
        const double c2w = cw * cw - sw * sw;
        double dB = 0.0, radians = 0.0;

        for (int k = 0; k < count; ++k)
        {
            const auto& s = sections[k];
            // Numerator and denominator are both multiplied by z squared, which cancels in the
            // ratio and leaves only cos and sin of w and 2w to compute. The denominator's leading
            // coefficient is taken as 1.
            const double rn = s.b0 * c2w + s.b1 * cw + s.b2;
            const double in = sw * (2.0 * s.b0 * cw + s.b1);
            const double rd = c2w + s.a1 * cw + s.a2;
            const double id = sw * (2.0 * cw + s.a1);
            // Sections in series multiply, so their decibels add. Their phases add too, each
            // within plus or minus pi, so the total can go beyond that.
            dB += 20.0 * std::log10 (std::sqrt ((rn * rn + in * in) / (rd * rd + id * id)));
            // The phase of numerator over denominator, as the FIR curve has it.
            radians += std::atan2 (in * rd - rn * id, rn * rd + in * id);
        }

        // Either output may be null when the caller wants only the other curve.
        if (magnitude != nullptr) magnitude[i] = dB;
        if (phase != nullptr) phase[i] = radians;
    }
}

namespace
{
    /** Grid points side by side, each lane with its own values (GCC and Clang vectors). */
    using XPointPair = double __attribute__ ((vector_size (2 * sizeof (double))));
    using XPointQuad = double __attribute__ ((vector_size (4 * sizeof (double))));

    /** The FIR response sums of a few grid points: cos (k w) and sin (k w) by rotating a unit
        vector once per tap, each lane as for one point alone. */
    template <typename Lanes>
    struct XFIRPoints
    {
        static constexpr int lanes = (int) (sizeof (Lanes) / sizeof (double));

        explicit XFIRPoints (const double* w)
        {
            for (int l = 0; l < lanes; ++l)
            {
                stepC[l] = std::cos (w[l]);
                stepS[l] = std::sin (w[l]);
                // The rotating vector starts at angle 0 (cosine 1, sine 0), which belongs to tap
                // 0.
                rc[l] = 1.0;
            }
        }

        void add (double tap)
        {
            // The tap is summed before the vector turns, so tap k meets the angle k w. Calls must
            // come in tap order, one per tap, zeros included.
            sumC += tap * rc;
            sumS += tap * rs;
            // Kept aside because the sine update on the next line still needs the old cosine.
            const Lanes next = rc * stepC - rs * stepS;
            rs = rs * stepC + rc * stepS;
            rc = next;
        }

        Lanes stepC {}, stepS {}, rc {}, rs {}, sumC {}, sumS {};
    };

    /** The FIR's curves, 2 x lanes grid points at a time. Each point's sums and rotation are the
        same operations in the same order as for a point alone, so the curve is the same to the
        bit; but the points are independent, so they run side by side where each point's next
        multiply waited on its last. Two groups keep everything in registers. */
    template <typename Lanes>
    inline __attribute__ ((always_inline)) void xevaluateFIRPoints (const float* c, int taps, int points, double* magnitude, double* phase)
    {
        constexpr int lanes = XFIRPoints<Lanes>::lanes;
        constexpr int C_block = 2 * lanes;

        for (int first = 0; first < points; first += C_block)
        {
            const int count = juce::jmin (C_block, points - first);
            // Frequencies are cut to whole Hz before use, so neighbouring points at the low end
            // can coincide: with 300 points the first three, 20, 20.47 and 20.94 Hz, are all
            // evaluated at 20 Hz.
            double w[C_block];

            // Lanes past the last point repeat it and are not handed out.
            for (int l = 0; l < C_block; ++l)
                w[l] = std::trunc (XGUIControlGraphCurves::XgridFrequency (first + juce::jmin (l, count - 1), points)) * 6.2831854820251465 / 48000.0;

            XFIRPoints<Lanes> a (w), b (w + lanes);

            for (int k = 0; k < taps; ++k)
            {
                const double tap = c[k];
                a.add (tap);
                b.add (tap);
            }

            for (int l = 0; l < count; ++l)
            {
                const double sumC = l < lanes ? a.sumC[l] : b.sumC[l - lanes];
                const double sumS = l < lanes ? a.sumS[l] : b.sumS[l - lanes];
                const double power = sumC * sumC + sumS * sumS;

                // Power is amplitude squared, so 10 log10 gives the usual decibels. The -80 stands
                // in only for a sum of exactly zero, where the logarithm would be minus infinity;
                // it is not a floor for other values.
                if (magnitude != nullptr) magnitude[first + l] = (double) (float) (power == 0.0 ? -80.0 : 10.0 * std::log10 (power));
                // The response sums tap * e^(-j k w), so its imaginary part is -sumS. The result
                // is wrapped to plus or minus pi.
                if (phase != nullptr) phase[first + l] = (double) (float) std::atan2 (-sumS, sumC);
            }
        }
    }

   #if defined (__x86_64__) || defined (__i386__)
    // Four points to a register where the processor has the wider registers (no fused
    // multiply-add: every product and sum is rounded as in the plain version).
    __attribute__ ((target ("avx"))) void xevaluateFIRWide (const float* c, int taps, int points, double* magnitude, double* phase)
    {
        // The template is always_inline so that its loop is compiled inside this function, under
        // the avx target.
        xevaluateFIRPoints<XPointQuad> (c, taps, points, magnitude, phase);
    }

    bool xwideRegisters()
    {
        // The processor is asked once; later calls return the stored answer.
        static const bool available = __builtin_cpu_supports ("avx");
        return available;
    }
   #endif
}

void XGUIControlGraphCurves::XevaluateFIR (int taps, int points, double* magnitude, double* phase, bool allowWideRegisters)
{
   #if defined (__x86_64__) || defined (__i386__)
    // Passing false for allowWideRegisters forces the two-lane path; it changes speed, not the
    // curve. Either way taps must be the count the last XdesignFIR returned.
    if (allowWideRegisters && xwideRegisters())
        return xevaluateFIRWide (C_nFIRCoefReg, taps, points, magnitude, phase);
   #endif

    xevaluateFIRPoints<XPointPair> (C_nFIRCoefReg, taps, points, magnitude, phase);
}

void XGUIControlGraphCurves::XplotIndividualGraph (XControlGraphBandValues& values, QueltoControlGraphType type,
                                                   unsigned char bandCount, int points, double* magnitude, double* phase)
{
    if (points < 1 || type >= QUELTO_GRAPH_TYPE_COUNT)
        return;

    // Cleared first so that a FIR selector without taps still leaves a defined flat curve.
    if (magnitude != nullptr) std::fill (magnitude, magnitude + points, 0.0);
    if (phase != nullptr) std::fill (phase, phase + points, 0.0);

    if (type == QUELTO_GRAPH_FIR || type == QUELTO_GRAPH_CUSTOM_FIR)
    {
        const int n = juce::jlimit ((int) XControlGraphID::C_minNumOfBand[type], (int) XControlGraphID::C_maxNumOfBand[type], (int) bandCount);
        const int taps = XdesignFIR (values, type, (unsigned char) n);

        if (taps > 0)
            XevaluateFIR (taps, points, magnitude, phase);

        return;
    }

    XGraphSection sections[C_maxSections];
    const int count = XdesignSections (values, type, bandCount, sections);
    // The sections carry no sample rate of their own, so the scale has to come from the same type
    // that designed them.
    xevaluateSections (sections, count, XsectionOmegaPerHz (type), points, magnitude, phase);
}

void XGUIControlGraphCurves::XplotFinalGraph (const bool (&present)[QUELTO_GRAPH_TYPE_COUNT],
                                              const double* const (&typeMagnitude)[QUELTO_GRAPH_TYPE_COUNT],
                                              const double* const (&typePhase)[QUELTO_GRAPH_TYPE_COUNT],
                                              int points, double minimumGain, double maximumGain, double* magnitude, double* phase)
{
    // Unlike the per-type plot, both outputs are required here.
    if (points < 1 || magnitude == nullptr || phase == nullptr)
        return;

    std::fill (magnitude, magnitude + points, 0.0);
    std::fill (phase, phase + points, 0.0);

    for (int type = 0; type < (int) QUELTO_GRAPH_TYPE_COUNT; ++type)
    {
        // The arrays of an absent type are not read, so they may be null or out of date.
        if (! present[type])
            continue;

        for (int i = 0; i < points; ++i)
        {
            // The blocks act in series, so decibels and radians add. A type may supply just one of
            // its two curves.
            if (typeMagnitude[type] != nullptr) magnitude[i] += typeMagnitude[type][i];
            if (typePhase[type] != nullptr) phase[i] += typePhase[type][i];
        }
    }

    for (int i = 0; i < points; ++i)
    {
        // Clamped only after the whole sum, so that one type can make up for another: with a range
        // of -40 to 40, -50 dB and +20 dB give -30, where clamping each first would give -20.
        // minimumGain must not exceed maximumGain.
        magnitude[i] = juce::jlimit (minimumGain, maximumGain, magnitude[i]);
        // The phase is held at the edge, not wrapped: a sum of 4 radians is drawn at pi.
        phase[i] = juce::jlimit (-C_pi, C_pi, phase[i]);
    }
}
