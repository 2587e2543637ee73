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

        /** The refusals of the Dante control commands: the first line of the list. */
        danteRefusalHeading,

        /** "%1, %2: %3": the channel as the channel tab captions it, the setting, why. */
        danteRefusedChannelLine,

        /** A refused channel setting: the transmit label. */
        danteSettingLabel,

        /** A refused channel setting: the transmit enable. */
        danteSettingEnable,

        /** A refused channel setting: a mute. */
        danteSettingMute,

        /** A refused channel setting: the receive name. */
        danteSettingName,

        /** A refused channel setting: the subscription. */
        danteSettingSubscription,

        /** A refused channel setting of no other kind. */
        danteSettingOther,

        /** Why a channel setting was not made: refused before it left. */
        danteRefusedNotSent,

        /** Why a channel setting was not made: the device answered with an error. */
        danteRefusedByDevice,

        /** Why a channel setting was not made: no answer in time. */
        danteRefusedNoAnswer,

        /** Why a channel setting was not made: the device reports no such channel. */
        danteRefusedNoChannel,

        /** Why a channel setting was not made: every request entry stayed taken without an answer. */
        danteRefusedTableFull,

        /** "%2" not renamed to "%3": %1 (%2 the device, %3 the new name, %1 why). */
        danteRenameRefusedLine,

        /** Why a Dante device was not renamed: the stack refused the name. */
        danteRenameInvalidName,

        /** Why a Dante device was not renamed: its routing link is not ready. */
        danteRenameNotReady,

        /** Why a Dante device was not renamed: it is not on the network. */
        danteRenameUnknownDevice,

        /** Why a Dante device was not renamed: any other refusal of the stack, %1 its text. */
        danteRenameNotSent,

        /** The Dante tab's rename: a Dante device name holds at most 31 characters (letters, digits and "-" only). */
        danteDeviceNameTooLong,

        /** The Dante tab's rename: the name's first and last character. */
        danteDeviceNameEnds,

        /** The Dante view: the local Dante service did not take the chosen network interface. */
        danteInterfaceNotSwitched,

        /** One past the last row: the table's size. */
        C_end
    };
}
