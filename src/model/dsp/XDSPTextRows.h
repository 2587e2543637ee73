#pragma once

/** Rows of the message and label tables that the compilable and DSP modules show. */
namespace XDSPTextRows
{
    // Message table (XLiteral).
    constexpr int internalError = 71;            // "Internal Error. Code="
    constexpr int parameterFileType = 291;       // "Invalid DSP parameter file type. ..."
    constexpr int parameterFileMismatch = 292;   // "Parameter data stored in the file does not patch ..."
    constexpr int danteLabelEmpty = 224;         // "Dante Output label cannot be empty. Please retry."
    constexpr int danteLabelDuplicate = 225;     // "Detected duplicate label name for Dante output channels :"

    // Label table (XLabelText).
    constexpr int modifyConfigLabel = 615;       // "Modify Config"
    constexpr int loadCoefficientsLabel = 846;   // "Load Coefficients"
}
