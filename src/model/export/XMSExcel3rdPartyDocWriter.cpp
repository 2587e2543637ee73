/*
 * Exports the project's third-party control records as a workbook with a single data sheet.
 * XexportControlList drives the run: it prepares the document, turns each record into a row of
 * texts, then hands over to the shared save step, which calls back into
 * Xgenerate3rdPartyExcelFile. The layout, rows and header values are kept in static members of
 * XMSExcelDocWriter, so preparing must come before adding rows, and adding before generating. Two
 * exports must not overlap.
 */
#include "model/export/XMSExcel3rdPartyDocWriter.h"

#include "model/dsp/XDSP3rdPartyControlList.h"
#include "model/export/XMSExcelDocWriter.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XMessageBox.h"
#include "services/XMessageRows.h"

// Must equal the templateName of a built-in layout exactly, since the layout is found by string
// comparison.
const juce::String XMSExcel3rdPartyDocWriter::C_templateName ("ThirdParty_Excel_xlsx");
const juce::String XMSExcel3rdPartyDocWriter::C_tempFolderName ("ThirdParty_Excel_temp");

namespace XMSExcel3rdPartyRows
{
    // These numbers are looked up through XLabelText, while those on the next line go to XLiteral.
    // The two sets are not interchangeable.
    constexpr int yesLabel = 81, noLabel = 82, readWriteLabel = 503, readOnlyLabel = 504, notApplicableLabel = 551;
    constexpr int chooserLiteral = 189, successLiteral = 190, failureLiteral = 191;
}

bool XMSExcel3rdPartyDocWriter::Xprepare3rdPartyTempDocument (const juce::String& templateName, const juce::String& folderName,
                                                              const XProjectContainer& project)
{
    return XMSExcelDocWriter::XprepareProjectDocument (templateName, folderName, project);
}

void XMSExcel3rdPartyDocWriter::Xadd3rdPartyRow (const juce::StringArray& cells)
{
    // Sheet 0 is the only sheet in this workbook's layout.
    XMSExcelDocWriter::XaddTextRow (0, cells);
}

bool XMSExcel3rdPartyDocWriter::Xgenerate3rdPartyExcelFile (const juce::File& target, const juce::String& folderName)
{
    return XMSExcelDocWriter::XgenerateExcelFile (target, folderName);
}

juce::StringArray XMSExcel3rdPartyDocWriter::XgetRowTexts (const juce::Array<XDSP3rdPartyConfigData*>& rows, int index)
{
    using namespace XMSExcel3rdPartyRows;
    // An index outside the array gives a null pointer from juce::Array, so it ends in the same
    // empty result as a null record.
    auto* record = rows[index];

    if (record == nullptr)
        return {};

    auto& r = *record;
    // A null record just above counts as no predecessor, so the device and module names are
    // written out again after such a gap.
    auto* previous = index > 0 ? rows[index - 1] : nullptr;
    const bool sameDevice = previous != nullptr && previous->deviceID == r.deviceID;
    // Module IDs are compared only within one device: module 2 of device A followed by module 2 of
    // device B still prints its name.
    const bool sameModule = sameDevice && previous->moduleID == r.moduleID;
    const auto yesNo = [] (bool flag) { return XLabelText::XgetLabel (flag ? yesLabel : noLabel); };
    const auto& notApplicable = XLabelText::XgetLabel (notApplicableLabel);

    // The order must match the layout's headings, A to O. Channel and aux are stored from zero and
    // shown from one: channel 0 gives "1", 254 gives "255", and 255 or more gives the
    // not-applicable label; aux -1 gives that label too. A thirdType of 4 or more leaves column H
    // empty.
    return { sameDevice ? juce::String() : r.deviceName.value_or (juce::String()),
             juce::String ((int) r.sequenceNo),
             sameModule ? juce::String() : r.moduleName.value_or (juce::String()),
             (r.channel >= 255 ? notApplicable : juce::String (r.channel + 1))
                 + (r.channelGone ? " (" + XLiteral::XgetLiteral (XMessageRow::boundToNothing) + ")" : juce::String()),
             r.aux < 0 ? notApplicable : juce::String (r.aux + 1),
             r.parameterName.value_or (juce::String()),
             r.name,
             r.thirdType < 4 ? XLabelText::XgetLabel (XDSP3rdPartyConfigData::C_typeNameID[r.thirdType]) : juce::String(),
             XLabelText::XgetLabel (r.isModuleType1 ? readOnlyLabel : readWriteLabel),
             r.maxText,
             r.minText,
             juce::String (r.maxValue),
             juce::String (r.minValue),
             yesNo (r.thirdToggle),
             yesNo (r.thirdInc) };
}

bool XMSExcel3rdPartyDocWriter::XexportControlList (XProjectContainer* project, const juce::Array<XDSP3rdPartyConfigData*>& rows)
{
    using namespace XMSExcel3rdPartyRows;
    JUCE_ASSERT_MESSAGE_THREAD

    if (project == nullptr)
        return false;

    if (! Xprepare3rdPartyTempDocument (C_templateName, C_tempFolderName, *project))
    {
        XMessageBox::XshowInfoMessage (XLiteral::XgetLiteral (failureLiteral));
        return false;
    }

    // The whole array is passed along with the index because a row's text depends on the record
    // before it. Null records add no row, so the sheet has no gaps.
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i] != nullptr)
            Xadd3rdPartyRow (XgetRowTexts (rows, i));

    return XMSExcelDocWriter::XsaveWorkbookAs (chooserLiteral, successLiteral, failureLiteral,
                                               [] (const juce::File& target) { return Xgenerate3rdPartyExcelFile (target, C_tempFolderName); });
}
