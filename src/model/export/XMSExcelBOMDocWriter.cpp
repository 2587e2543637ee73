#include "model/export/XMSExcelBOMDocWriter.h"

#include "services/XLogger.h"

bool XMSExcelBOMDocWriter::XexportBOM (XProjectContainer*, const XBOMList& rows)
{
    // The workbook writer comes with the document export; until then nothing is written.
    XLogger::Xlog (XLOG_ERROR, "XMSExcelBOMDocWriter::XexportBOM: workbook export not available (" + juce::String (rows.size()) + " rows)");
    return false;
}
