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

        /** "The subnet mask %1 is not valid: its 1 bits must all come first ..." A mask typed for a unit. */
        subnetMaskNotContiguous,

        /** "%1 is the network address of the subnet %2: no device can use it ..." A unit's or gateway's address. */
        networkAddressRefused,

        /** "%1 is the broadcast address of the subnet %2: no device can use it ..." A unit's or gateway's address. */
        broadcastAddressRefused,

        /** "No time zone to send: choose a time zone from the list, or type its rule ..." A unit's time settings. */
        timeZoneEmpty,

        /** "The wall plate did not take: %1." The settings a wall plate refused, joined. */
        plateSettingsRefused,

        /** One past the last row: the table's size. */
        C_end
    };
}
