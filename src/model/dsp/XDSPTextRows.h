#pragma once

/** Rows of the message and label tables that the compilable and DSP modules show. */
namespace XDSPTextRows
{
    // Message table (XLiteral).
    constexpr int deviceQuote = 12;              // "Device \""
    constexpr int internalError = 71;            // "Internal Error. Code="
    constexpr int parameterFileType = 291;       // "Invalid DSP parameter file type. ..."
    constexpr int parameterFileMismatch = 292;   // "Parameter data stored in the file does not patch ..."
    constexpr int danteLabelEmpty = 224;         // "Dante Output label cannot be empty. Please retry."
    constexpr int danteLabelDuplicate = 225;     // "Detected duplicate label name for Dante output channels :"
    constexpr int designTooLarge = 64;           // "Design is too large to fit into the device. ..."
    constexpr int parameterCount = 65;           // "Parameter count exceed system limit. Count is: "
    constexpr int meterCount = 66;               // "Meter count exceed system limit. Count is: "
    constexpr int presetError = 94;              // "Error Generating DSP module preset data"
    constexpr int moduleType = 122;              // "DSP module type "
    constexpr int notSupportedByModel = 123;     // " is not supported by device model "
    constexpr int configError = 157;             // "Error Generating DSP module 3rd party config data"
    constexpr int reachedMaximum = 164;          // " has reached the maximum: "
    constexpr int mipsOverMaximum = 264;         // "\nCalculated design required MIPs is over the device maximum MIPs ..."
    constexpr int mipsAboveRecommended = 265;    // "The MIPs required by this design is above ... Do you still want to proceed?"
    constexpr int memoryOverMaximum = 266;       // "Design memory requirement is higher than device maximum. ..."
    constexpr int designExceedsDevice = 267;     // "Design exceed device limit. Please reduce design and try again."
    constexpr int cannotLoadDesign = 268;        // "The MIPs required by this design is above ... Cannot load design into device."
    constexpr int tooManyOfType = 356;           // "Too Many DSP module of type :"
    constexpr int reduceModulesOfType = 357;     // ". Please reduce the number of DSP module of this type."
    constexpr int notSupportedForRate = 373;     // " is not supported for device sampling rate : "
    constexpr int pinCount = 399;                // "Number of IO pins exceed system limit. Count is: "

    // Label table (XLabelText).
    constexpr int modifyConfigLabel = 615;       // "Modify Config"
    constexpr int loadCoefficientsLabel = 846;   // "Load Coefficients"
}
