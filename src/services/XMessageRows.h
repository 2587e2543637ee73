#pragma once

/** Rows of the message table added after its first 496 (rows 0-495 are referred to by number,
    as they always were), by name. Each new row is one name here, in the order of the rows in
    MessageTextTable.tsv, with a cell in every language column the table fills. */
namespace XMessageRow
{
    enum : int
    {
        /** "... at most %1 bytes of UTF-8 ...; this name has %2." A name kept in a fixed field. */
        nameTooManyBytes = 496,

        /** "Files written:" and the names of the files, one a line (%1). An export's result. */
        drawingFilesWritten,

        /** "These drawings could not be written:" and their names, one a line (%1). */
        drawingsNotWritten,

        /** One past the last row: the table's size. */
        C_end
    };
}
