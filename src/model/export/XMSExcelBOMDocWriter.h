#pragma once

#include "model/core/XBOMData.h"

class XProjectContainer;

/** The bill-of-materials workbook. */
class XMSExcelBOMDocWriter
{
public:
    /** Exports the rows of the project's bill of materials as a workbook the user chooses; true
        when one was written. */
    static bool XexportBOM (XProjectContainer* project, const XBOMList& rows);
};
