// The text pieces the XML writers and readers share: a file of their own, so that programs that
// read or write XML without the rest of the services (the fuzz targets) have them as they are.
#include "services/XXMLUtility.h"

const juce::String XXMLUtility::C_sspace = " ";
const juce::String XXMLUtility::C_sequal = "=";
const juce::String XXMLUtility::C_squot = "\"";
const juce::String XXMLUtility::C_slt = "<";
const juce::String XXMLUtility::C_sgt = ">";
const juce::String XXMLUtility::C_scloselt = "</";
const juce::String XXMLUtility::C_snewline = "\n";
const juce::String XXMLUtility::C_strue = "TRUE";
const juce::String XXMLUtility::C_sfalse = "FALSE";
const juce::String XXMLUtility::C_amp = "&";
const juce::String XXMLUtility::C_quot = "\"";
const juce::String XXMLUtility::C_apos = "'";
const juce::String XXMLUtility::C_lt = "<";
const juce::String XXMLUtility::C_gt = ">";
const juce::String XXMLUtility::C_XMLamp = "&amp;";
const juce::String XXMLUtility::C_XMLquot = "&quot;";
const juce::String XXMLUtility::C_XMLapos = "&apos;";
const juce::String XXMLUtility::C_XMLlt = "&lt;";
const juce::String XXMLUtility::C_XMLgt = "&gt;";
const juce::String XXMLUtility::C_appName = "VarnelZidadid";
const juce::String XXMLUtility::C_appNameLegacy = "PelZidadid";
