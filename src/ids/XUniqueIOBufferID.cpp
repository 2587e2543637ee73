#include "ids/XUniqueIOBufferID.h"

#include "services/XLogger.h"

int XIOBufferIDSet::XlowestFreeID (int first, int last) const noexcept
{
    for (int id = juce::jmax (0, first); id <= juce::jmin (last, 0xFFFF); ++id)
        if (! used[(size_t) id])
            return id;

    return -1;
}

//==============================================================================
XUniqueIOBufferID::XUniqueIOBufferID (const char* className, int categoryCount, juce::uint16 emptyInput,
                                      juce::uint16 emptyOutput, juce::uint16 firstGeneral)
    : baseClassName (className), categories ((size_t) categoryCount), emptyInputID (emptyInput),
      emptyOutputID (emptyOutput), firstGeneralID (firstGeneral)
{
}

juce::uint16 XUniqueIOBufferID::XgetNextIOBufferID()
{
    const auto id = general.XlowestFreeID (firstGeneralID, C_lastGeneralID);

    if (id < 0)
    {
        XLogger::Xlog (XLOG_ERROR, baseClassName + "::XgetNextIOBufferID: Object ID exceed maximum count");
        return C_noBuffer;
    }

    general.XaddID ((juce::uint16) id);
    return (juce::uint16) id;
}

void XUniqueIOBufferID::XreleaseIOBufferID (juce::uint16 id)
{
    general.XremoveID (id);
}

juce::uint16 XUniqueIOBufferID::XgetLargestIOBufferID() const
{
    const auto id = general.XlowestFreeID (firstGeneralID, C_lastGeneralID);

    if (id < 0)
    {
        XLogger::Xlog (XLOG_ERROR, baseClassName + "::XgetLargestIOBufferID: Object ID exceed maximum count");
        return 0;
    }

    return (juce::uint16) id;
}

void XUniqueIOBufferID::xsetCategory (int c, int first, int count)
{
    categories[(size_t) c].first = first;
    categories[(size_t) c].count = count;
}

juce::uint16 XUniqueIOBufferID::xtakeFromCategory (int c, const char* operation)
{
    auto& category = categories[(size_t) c];
    const auto id = category.used.XlowestFreeID (category.first, category.first + category.count - 1);

    if (id < 0)
    {
        XLogger::Xlog (XLOG_ERROR, familyClassName + "::" + operation + ": Object ID exceed maximum count");
        return C_noBuffer;
    }

    category.used.XaddID ((juce::uint16) id);
    return (juce::uint16) id;
}

juce::uint16 XUniqueIOBufferID::xrefuseCategory (const char* operation) const
{
    XLogger::Xlog (XLOG_ERROR, familyClassName + "::" + operation + ": Should not be called. Error");
    return C_noBuffer;
}

//==============================================================================
XUniquePelorandAudioIOBufferID::XUniquePelorandAudioIOBufferID (juce::uint16 analog, juce::uint16 network, juce::uint16 reserved)
    : XUniqueAudioIOBufferID ((juce::uint16) (2 * analog + 2 * network + reserved),
                              (juce::uint16) (2 * analog + 2 * network + reserved + 1),
                              (juce::uint16) (2 * analog + 2 * network + reserved + 2))
{
    familyClassName = "XUniquePelorandAudioIOBufferID";
    xsetCategory (C_analogInput, 0, analog);
    xsetCategory (C_networkInput, analog, network);
    xsetCategory (C_analogOutput, analog + network, analog);
    xsetCategory (C_networkOutput, 2 * analog + network, network);
}

juce::uint16 XUniquePelorandAudioIOBufferID::XgetNextAnalogInputID()   { return xtakeFromCategory (C_analogInput, "XgetNextAnalogInputID"); }
juce::uint16 XUniquePelorandAudioIOBufferID::XgetNextNetworkInputID()  { return xtakeFromCategory (C_networkInput, "XgetNextNetworkInputID"); }
juce::uint16 XUniquePelorandAudioIOBufferID::XgetNextAnalogOutputID()  { return xtakeFromCategory (C_analogOutput, "XgetNextAnalogOutputID"); }
juce::uint16 XUniquePelorandAudioIOBufferID::XgetNextNetworkOutputID() { return xtakeFromCategory (C_networkOutput, "XgetNextNetworkOutputID"); }

XUniquePelorandLogicIOBufferID::XUniquePelorandLogicIOBufferID (juce::uint16 logic, juce::uint16 control, juce::uint16 trigger)
    : XUniqueLogicIOBufferID ((juce::uint16) (2 * logic + 2 * control + trigger),
                              (juce::uint16) (2 * logic + 2 * control + trigger + 1),
                              (juce::uint16) (2 * logic + 2 * control + trigger + 2))
{
    familyClassName = "XUniquePelorandLogicIOBufferID";
    xsetCategory (C_logicInput, 0, logic);
    xsetCategory (C_logicOutput, logic, logic);
    xsetCategory (C_controlInput, 2 * logic, control);
    xsetCategory (C_controlOutput, 2 * logic + control, control);
    xsetCategory (C_triggerOutput, 2 * logic + 2 * control, trigger);
}

juce::uint16 XUniquePelorandLogicIOBufferID::XgetNextLogicInputID()    { return xtakeFromCategory (C_logicInput, "XgetNextLogicInputID"); }
juce::uint16 XUniquePelorandLogicIOBufferID::XgetNextControlInputID()  { return xtakeFromCategory (C_controlInput, "XgetNextControlInputID"); }
juce::uint16 XUniquePelorandLogicIOBufferID::XgetNextLogicOutputID()   { return xtakeFromCategory (C_logicOutput, "XgetNextLogicOutputID"); }
juce::uint16 XUniquePelorandLogicIOBufferID::XgetNextControlOutputID() { return xtakeFromCategory (C_controlOutput, "XgetNextControlOutputID"); }
juce::uint16 XUniquePelorandLogicIOBufferID::XgetNextTriggerOutputID() { return xtakeFromCategory (C_triggerOutput, "XgetNextTriggerOutputID"); }

//==============================================================================
XUniqueVarnelAudioIOBufferID::XUniqueVarnelAudioIOBufferID (juce::uint16 emptyInput, juce::uint16 emptyOutput, juce::uint16 firstGeneral)
    : XUniqueAudioIOBufferID (emptyInput, emptyOutput, firstGeneral)
{
    familyClassName = "XUniqueVarnelAudioIOBufferID";
}

juce::uint16 XUniqueVarnelAudioIOBufferID::XgetNextAnalogInputID()   { return xrefuseCategory ("XgetNextAnalogInputID"); }
juce::uint16 XUniqueVarnelAudioIOBufferID::XgetNextNetworkInputID()  { return xrefuseCategory ("XgetNextNetworkInputID"); }
juce::uint16 XUniqueVarnelAudioIOBufferID::XgetNextAnalogOutputID()  { return xrefuseCategory ("XgetNextAnalogOutputID"); }
juce::uint16 XUniqueVarnelAudioIOBufferID::XgetNextNetworkOutputID() { return xrefuseCategory ("XgetNextNetworkOutputID"); }

XUniqueVarnelLogicIOBufferID::XUniqueVarnelLogicIOBufferID (juce::uint16 emptyInput, juce::uint16 emptyOutput, juce::uint16 firstGeneral)
    : XUniqueLogicIOBufferID (emptyInput, emptyOutput, firstGeneral)
{
    familyClassName = "XUniqueVarnelLogicIOBufferID";
}

juce::uint16 XUniqueVarnelLogicIOBufferID::XgetNextLogicInputID()    { return xrefuseCategory ("XgetNextLogicInputID"); }
juce::uint16 XUniqueVarnelLogicIOBufferID::XgetNextControlInputID()  { return xrefuseCategory ("XgetNextControlInputID"); }
juce::uint16 XUniqueVarnelLogicIOBufferID::XgetNextLogicOutputID()   { return xrefuseCategory ("XgetNextLogicOutputID"); }
juce::uint16 XUniqueVarnelLogicIOBufferID::XgetNextControlOutputID() { return xrefuseCategory ("XgetNextControlOutputID"); }
juce::uint16 XUniqueVarnelLogicIOBufferID::XgetNextTriggerOutputID() { return xrefuseCategory ("XgetNextTriggerOutputID"); }
