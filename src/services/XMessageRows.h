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

        /** "Device "%1" (%2) did not take every file of the load, which went on without these:"
            the unit's name and address, then one line of the rows below for each file. */
        filesNotTakenByUnit,

        /** "Lua driver %1: not sent, its file here cannot be read (%2)": the driver, the path here. */
        luaDriverFileUnreadable,

        /** "Lua driver %1 (%2): not taken by the unit": the driver, the path on the unit. */
        luaDriverNotTakenByUnit,

        /** "network logic table (%1): not taken by the unit": the path on the unit. */
        networkLogicTableNotTaken,

        /** "network voltage table (%1): not taken by the unit": the path on the unit. */
        networkVoltageTableNotTaken,

        /** "The unit %1 presents another certificate ... Trust the new certificate from now on?":
            the unit's MAC, the fingerprint first seen, the one presented now. */
        certificateChangedQuestion,

        /** One past the last row: the table's size. */
        C_end
    };
}
