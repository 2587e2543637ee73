#pragma once

#include "ids/XControlGraphID.h"

#include <juce_core/juce_core.h>

/** What the response curves read of a graph control: per graph type, slot (XControlGraphID::XSlot)
    and band, the rounded display value (dB, Hz, octaves, degrees), the raw value (bypass, slope,
    filter type, FIR enables) and the block value (loaded FIR coefficients). The graphic EQ writes
    its fixed band frequencies back, so that the band handles sit on them. */
class XControlGraphBandValues
{
public:
    virtual ~XControlGraphBandValues() = default;

    virtual double XgetBandDisplayValue (int graphType, int slot, int band) const = 0;
    virtual juce::int32 XgetBandRawValue (int graphType, int slot, int band) const = 0;
    virtual const juce::MemoryBlock& XgetBandBlockValue (int graphType, int slot, int band) const = 0;
    virtual void XsetBandFrequency (int graphType, int band, double hz) = 0;
};

/** One second-order section H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). */
struct XGraphSection
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
};

/** The magnitude (dB) and phase curves of the EQ and filter blocks of a graph control, over a
    logarithmic grid from 20 Hz: N points, D = N / 3 points per decade. Everything runs on the
    message thread; the FIR designs share one scratch array and nothing is allocated while a
    curve is computed. */
class XGUIControlGraphCurves
{
public:
    static constexpr int C_maxSections = 32;
    static constexpr int C_firScratchSize = 4102;

    /** The frequency of grid point i of an N-point plot. */
    static double XgridFrequency (int index, int points);

    /** The sections of one graph type from its band values (bypassed bands left out); the
        count written, at most C_maxSections. The graphic EQ writes its band frequencies back. */
    static int XdesignSections (XControlGraphBandValues& values, QueltoControlGraphType type, unsigned char bandCount,
                                XGraphSection* sections);

    /** The FIR of type 8 or 9 into C_nFIRCoefReg; its tap count (0 for an unknown selector). */
    static int XdesignFIR (const XControlGraphBandValues& values, QueltoControlGraphType type, unsigned char bandCount);

    /** The radians per hertz at which a type's sections are evaluated (48 or 96 kHz). */
    static double XsectionOmegaPerHz (QueltoControlGraphType type);

    /** Fills the first N points of each non-null array with the response of one graph type. */
    static void XplotIndividualGraph (XControlGraphBandValues& values, QueltoControlGraphType type, unsigned char bandCount,
                                      int points, double* magnitude, double* phase);

    /** Sums the curves of the present types (one present type is copied) and limits the sum to
        the gain range and to +-pi. Types whose arrays are null contribute nothing. */
    static void XplotFinalGraph (const bool (&present)[QUELTO_GRAPH_TYPE_COUNT],
                                 const double* const (&typeMagnitude)[QUELTO_GRAPH_TYPE_COUNT],
                                 const double* const (&typePhase)[QUELTO_GRAPH_TYPE_COUNT],
                                 int points, double minimumGain, double maximumGain, double* magnitude, double* phase);

    /** The magnitude (dB) and phase of the first taps of C_nFIRCoefReg at the N grid points,
        into each non-null array. Where the processor has wider vector registers they are used
        unless allowWideRegisters is false; either way the values are the same to the bit. */
    static void XevaluateFIR (int taps, int points, double* magnitude, double* phase, bool allowWideRegisters = true);

    /** The modified Bessel function I0 by its polynomial approximations (|x| < 3.75 and above). */
    static float XbesselI0 (float x);

    static const double C_freqLowLog10;
    static const double C_freqRangeLog10;
    static const double C_butCoefBiquad[8][4][4];
    static const double C_besCoefBiquad[8][4][4];
    static const double C_butCoefGain[8];
    static const double C_besCoefGain[8];
    static const juce::int32 C_nFIRFreqLimit[83];
    static float C_nFIRCoefReg[C_firScratchSize];
    static const double C_pi;

private:
    static void xevaluateSections (const XGraphSection* sections, int count, double omegaPerHz, int points,
                                   double* magnitude, double* phase);
};
