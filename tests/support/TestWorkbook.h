/*
 * Turns a workbook file into JSON through a Python script and lets tests look cells up in the
 * result. readWorkbook runs the script with runProgram, checks its exit code and parses what it
 * printed; the accessors then walk that JSON, so the file is not opened again. The script leaves
 * out cells without a value, which is how an empty cell is told from a filled one.
 */
#pragma once

#include "support/TestPrograms.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

// A workbook as a spreadsheet program shows it, read by openpyxl: sheets with their cells (value,
// bold, size, underline, solid fill), column widths, row heights, page set-up and page texts.
namespace TestWorkbook
{
    // Prints what a spreadsheet program would show of the workbook, as JSON.
    inline const char* const reader = R"PY(
import json, sys, zipfile, openpyxl
path = sys.argv[1]
book = openpyxl.load_workbook(path)
out = {"title": book.properties.title, "sheets": [],
       "media": sorted(n for n in zipfile.ZipFile(path).namelist() if n.startswith("xl/media/"))}
for ws in book.worksheets:
    cells = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is None:
                continue
            cells[c.coordinate] = {"v": c.value, "number": isinstance(c.value, (int, float)),
                                   "b": bool(c.font.b), "sz": float(c.font.sz or 0), "u": c.font.u or "",
                                   "fill": (c.fill.fgColor.rgb if c.fill.fill_type == "solid" else "")}
    for coordinate in ("A4",):
        c = ws[coordinate]
        cells.setdefault(coordinate, {"v": None, "b": bool(c.font.b), "sz": float(c.font.sz or 0), "u": c.font.u or "", "fill": ""})
    widths = {k: v.width for k, v in ws.column_dimensions.items() if v.width}
    heights = {str(k): v.height for k, v in ws.row_dimensions.items() if v.height}
    ps = ws.page_setup
    out["sheets"].append({
        "name": ws.title, "dimension": ws.dimensions, "cells": cells, "widths": widths, "heights": heights,
        "paper": str(ps.paperSize), "orientation": ps.orientation, "scale": str(ps.scale),
        "fitToPage": bool(ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage),
        "fitToWidth": str(1 if ps.fitToWidth is None else ps.fitToWidth), "fitToHeight": str(ps.fitToHeight), "view": ws.sheet_view.view,
        "defaultRow": ws.sheet_format.defaultRowHeight,
        "headerLeft": ws.oddHeader.left.text or "", "headerCentre": ws.oddHeader.center.text or "",
        "headerFont": ws.oddHeader.center.font or "", "headerSize": ws.oddHeader.center.size or 0,
        "footerLeft": ws.oddFooter.left.text or "", "footerCentre": ws.oddFooter.center.text or "",
        "footerRight": ws.oddFooter.right.text or ""})
print(json.dumps(out))
)PY";

    struct Workbook
    {
        juce::var json;

        // Sheets count from 0 in the workbook's order. The index must exist and the JSON must have
        // been read: juce::var checks neither beyond a debug assertion.
        juce::var sheet (int index) const { return json["sheets"][index]; }
        juce::var cell (int index, const char* coordinate) const { return sheet (index)["cells"][coordinate]; }
        juce::String text (int index, const char* coordinate) const
        {
            auto c = cell (index, coordinate);
            return c.isVoid() ? juce::String ("<none>") : c["v"].toString();
        }

        /** The texts of the row's cells in the columns named by their letters ("<none>" for none). */
        juce::StringArray rowTexts (int index, int row, const char* columns) const
        {
            juce::StringArray texts;

            // Each character is one column: row 4 with "ABD" looks up A4, B4 and D4, so columns
            // past Z cannot be named.
            for (auto* c = columns; *c != 0; ++c)
                texts.add (text (index, (juce::String::charToString (*c) + juce::String (row)).toRawUTF8()));

            return texts;
        }
    };

    inline Workbook readWorkbook (const juce::File& file)
    {
        int exitCode = -1;
        const auto output = runProgram ({ "/usr/bin/python3", "-c", reader, file.getFullPathName() }, exitCode);
        // Standard error is in the output too, so a failure shows Python's message. The
        // expectation does not stop the test, and output that is not JSON leaves json void.
        EXPECT_EQ (exitCode, 0) << output;
        return { juce::JSON::parse (output) };
    }

}
