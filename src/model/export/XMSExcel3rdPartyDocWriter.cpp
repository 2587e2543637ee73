#include "model/export/XMSExcel3rdPartyDocWriter.h"

#include "services/XLogger.h"

bool XMSExcel3rdPartyDocWriter::XexportControlList (XProjectContainer*, const juce::Array<XDSP3rdPartyConfigData*>& rows)
{
    // The workbook writer comes with the document export; until then nothing is written.
    XLogger::Xlog (XLOG_ERROR, "XMSExcel3rdPartyDocWriter::XexportControlList: workbook export not available ("
                                   + juce::String (rows.size()) + " rows)");
    return false;
}
