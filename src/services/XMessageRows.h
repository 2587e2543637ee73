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

        /** The devices a load left without their design (%1: one per line). */
        loadNotTakenByDevices,

        /** The exit's question while units still take a design (%1: one per line). */
        exitWhileDevicesLoad,

        /** A Lua driver copy that could not be written (%1: the file). */
        luaDriverExportFailed,
        /** "... a preset cannot carry a value made of bytes ..." Values a compile leaves out of a device's presets. */
        presetValuesLeftOut,

        /** "... preset names are longer than the %2 bytes ..." Stored preset names a device's field cuts. */
        presetNamesCut,

        /** "... 3rd party control names are longer than the %2 bytes ..." Stored 3rd-party control names a device's field cuts. */
        thirdPartyNamesCut,

        /** "Device \"%1\" takes presets 1 to %2 only ..." Project presets a device's compile cannot place. */
        presetsBeyondDevice,

        /** "Preset %1 stays in the project, but these devices take presets 1 to %2 only ..." A new preset some devices cannot hold. */
        presetBeyondDevices,

        /** "... preset %2 holds more values than the device takes (at most %3) ..." A preset beyond its slot. */
        presetTooManyValues,

        /** "The file \"%1\" is too large for a firmware image ..." A firmware file over the image limit. */
        firmwareFileTooLarge,

        /** "The password is too long for this device: it keeps at most %1 bytes ..." A password beyond a unit's field. */
        passwordTooManyBytes,
        /** "Error saving the script to "%1"." %1: the file's full path. */
        scriptNotSaved,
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
        /** "Files written:" and the names of the files, one a line (%1). An export's result. */
        drawingFilesWritten,

        /** "These drawings could not be written:" and their names, one a line (%1). */
        drawingsNotWritten,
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

        /** " cannot co-exists with module type "%1"": a module whose type excludes another's in one design. */
        moduleTypesExclusive,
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

        /** The drawing export's group of the format and the save mode. */
        printFormatGroup,

        /** The drawing export's group of the drawings to export. */
        printDrawingsGroup,

        /** "Preset %1 :": a row of the preset manager, %1 the preset's number. */
        presetNumberCaption,

        /** The title of the file chooser of a Lua driver to import. */
        luaDriverImportChooser,

        /** A compile's note: presets of a device leave out numbers with decimals (%1 device, %2 values). */
        presetDecimalValuesLeftOut,

        /** "The undo brought the step back, but not all of it ...:\n%1": the lines below, one per
            thing an undo could not put back, shown once at the undo's end. */
        undoNotAllRestored,

        /** "3rd party control name "%1" of module "%2": another parameter has taken it meanwhile". */
        undoThirdPartyNameTaken,

        /** "Control device "%1": device "%2" changed meanwhile and does not serve its pages again". */
        undoControllerNotServed,

        /** "Project schedules: device "%1" changed meanwhile and does not run them again". */
        undoScheduleNotReturned,

        /** "Slot %1 of device "%2": its design changed meanwhile, so the slot keeps card %3". */
        undoCardKept,
        /** "%1 was not written: %2": the file (or the link named), then one of the reasons below. */
        fileNotWritten,

        /** The reason of a write refused by a read-only disk or share. */
        writeReasonReadOnly,

        /** The reason of a write that found its disk full. */
        writeReasonNoSpace,

        /** The reason of a write without permission: %1 the folder. */
        writeReasonNoPermission,

        /** The reason of a write refused because the link named leads round in a loop. */
        writeReasonLinkLoop,

        /** The reason of a write refused because the link leads to a file whose folder is missing: %1 that file. */
        writeReasonLinkTargetFolder,

        /** Any other reason of a failed write: %1 the system's own text. */
        writeReasonSystem,

        /** "%1 could not be read (%2). It is kept as %3 ...": a file of the program's own set aside at start-up, the reason, its copy. */
        unreadableFileKeptAside,

        /** "%1 could not be read (%2) nor kept aside (%3) ...": a file of the program's own that does not read and could not be moved. */
        unreadableFileNotKeptAside,

        /** An FIR coefficient file refused: %1 the line, %2 its text, %3 and %4 the two numbers it reads as, %5 the one number with a decimal comma. */
        firCommaAmbiguous,

        /** An FIR coefficient file refused: %1 the line, %2 its text, which mixes decimal points and decimal commas. */
        firDecimalsMixed,

        /** An FIR coefficient file refused: %1 the line, %2 the text that is not a number read whole. */
        firNotANumber,

        /** The heading of a network capture whose file cannot be made; the reason follows (fileNotWritten). */
        captureNotStarted,

        /** The heading of a heartbeat monitor whose file cannot be made; the reason follows (fileNotWritten). */
        heartbeatNotStarted,

        /** "The network capture has stopped: %1 could not be written.": the capture's file. */
        captureStoppedUnwritable,

        /** "The heartbeat monitor has stopped: %1 could not be written.": the monitor's file. */
        heartbeatStoppedUnwritable,

        /** A line of the start-up report: %1 the user's library file that did not read, %2 the reason. */
        userLibraryFileLeftOut,

        /** A Pelorand USB firmware text whose trailer does not read: %1 the file. */
        pelorandFirmwareNoTrailer,
        /** A compile's warning: the holders (%1: one per line) bound to a module or device the project no longer holds as they name it; their bindings are left out. */
        bindingsToNothingLeftOut,

        /** A compile's note: the holders (%1: one per line) of bindings an older file stored without the module's definition name, compiled unchecked. */
        bindingsWithoutDefinition,

        /** After a paste: the number (%1) of the copies' bindings that name nothing this project holds as they name it. */
        pastedBindingsToNothing,

        /** After a design import: the holders (%1: one per line) whose bindings name modules the new design does not hold as they name them. */
        importedDesignLeavesBindings,

        /** The tooltip and list mark of a binding whose target went: shown where its holder is shown. */
        boundToNothing,

        /** The preset deletion's question goes on: what recalls the preset (%1: one per line) and recalls nothing once it is deleted. */
        presetRecalledBy,

        /** The page deletion's question goes on: the page buttons (%1: one per line) that open the page and open no page once it is deleted. */
        pageOpenedBy,

        /** ""%1" of device "%2": its design changed meanwhile, so it keeps %3": a setting of the
            Dante or network cards (%1 its name on the property sheet, %3 what it keeps). */
        undoCardSettingKept,

        /** Why a file was not written: %1 its folder, which does not exist (no link led there). */
        writeReasonFolderMissing,

        /** Why a channel setting was not made: the device left the network before it took it. */
        danteRefusedDeviceLeft,

        /** Two Dante devices of one name (%1), IDs %2 (the one known) and %3 (the newcomer): the
            known one keeps the name, the other is followed by its ID. */
        danteNamesakeDevices,

        /** Why a push left a subscription as the device has it: the unit of the source device (%1)
            has no Dante device name known. */
        danteSourceNameUnknown,
        /** The way online stopped before any unit was loaded: the design uses 3rd-party
            protocols this computer lacks (%1: their uses, one per line). */
        protocolsMissingForLoad,

        /** An open's warning: the project uses 3rd-party protocols this computer lacks, its
            bindings are kept (%1: their uses, one per line). */
        protocolsMissingOnOpen,

        /** "Protocol %1: device "%2", page "%3"": one use of a missing protocol on a page. */
        protocolUsedOnPage,

        /** "Protocol %1: control logic block "%2"": one use of a missing protocol in the control logic. */
        protocolUsedInControlLogic,

        /** A refused open goes on: the file was written with definitions this computer lacks
            (%1: each definition ID the program cannot build with where it is, one per line). */
        definitionsMissingInFile,

        /** "Definition ID %1: device "%2"": a definition this computer lacks, in a device. */
        definitionMissingInDevice,

        /** "Definition ID %1: in "%2"": a definition this computer lacks, in another part of the project. */
        definitionMissingInPart,
        /** Back in design mode with the units' run-time values: the devices and modules (%1: a
            line "device: module, module" each) some of whose values no unit gave back, which
            keep the project's values there. */
        unitValuesNotGiven,

        /** A preset recalled online instead of the success: %1 the preset as the title bar
            names it, %2 the units (one per line) that do not hold it as the project does now
            and recalled nothing. */
        presetNotOnUnits,

        /** The preset manager's note while the project is online. */
        presetChangesAtNextLoad,
        /** A schedule's start set to a time its date does not have (the clocks go forward that
            night): %1 the time of day the schedule keeps, %2 the date, %3 that day's start. */
        scheduleTimeMissingThatDay,
        /** "waiting for the load in progress": the go-online row of a unit whose previous load
            still runs; its load starts once that one has ended. */
        loadWaitingForLoadInProgress,
        /** At the online start: another program on this computer holds the units' UDP ports,
            which this one opened too (%1: the ports, one per line); units' replies may reach it. */
        unitPortsShared,

        /** A save's question: the project's file (%1) was changed by another program since
            this one opened or saved it; Replace, Save As or Cancel. */
        projectFileChangedSince,

        /** The button of that question that replaces the file with the project. */
        replaceFile,
        /** "The unit %1 is announced from more than one host, and they present different
            certificates: ... Which host is the unit?": the unit's MAC, then one line per host
            with the fingerprint it presents. */
        certificateHostsQuestion,

        /** The same question goes on when the unit has a pinned certificate none of the hosts
            presents: %1 that fingerprint. */
        certificateHostsNonePinned,

        /** The go-online check's refusal of a unit of another model than its device's: %1 the
            unit's name, %2 its model, %3 the device's name, %4 the device's model(s). */
        unitModelNotDevices,

        /** Online, a mapped unit found holding no design (reset to its factory state): %1 the
            project's device, %2 the unit; its writes are refused and nothing of it is saved
            until the design is loaded to it again. */
        unitHoldsNoDesign,

        /** Online, a mapped unit found holding another design than the one loaded to it (loaded
            by another computer): %1 the project's device, %2 the unit; as unitHoldsNoDesign. */
        unitHoldsOtherDesign,

        /** Online, a mapped unit gone from the list (removed, or back as a unit of another
            model): %1 the project's device, %2 the unit; as unitHoldsNoDesign. */
        unitGoneFromProject,

        /** Back in design mode with the units' run-time values: the devices (%1: one per line)
            whose values were taken as their units last gave them before going offline, which
            the units may no longer hold. */
        unitValuesFromGoneUnits,

        /** A Dante device under the name of a project's device that is not on the network: %1 the
            name, %2 the ID under it now, %3 the absent device's ID. */
        danteNameTakenFromAbsent,

        /** Why a channel setting was not made: two Dante devices carry its device's name (%1), IDs
            %2 and %3, and the one record of a name may be either. */
        danteRefusedNameShared,

        /** After a paste: the one binding of the copies that names nothing this project holds
            as it names it (a device, module, preset or control-logic block); %1 its holder. */
        pastedBindingNamedToNothing,

        /** After a paste: the number (%1) of the copies' bindings that name nothing this project
            holds as they name it, and their holders (%2: one per line). */
        pastedBindingsNamedToNothing,

        /** After a paste: the presets of the copies (%1: their names, one per line) that no
            preset number of this project was free for; their values were dropped from the
            copies. */
        pastedPresetsWithoutNumber,

        /** Why a push or a drop left a subscription as the device has it: the Dante name of its
            source (%1) is device ID %2's now, not the project's device's (ID %3). */
        danteSourceNameElsewhere,

        /** As danteSourceNameElsewhere, for a channel that already holds the subscription (%4),
            kept: it receives device ID %2's audio. */
        danteHeldSourceNameElsewhere,

        /** Why a channel setting was not made: it was asked while this program's rename of the
            device waited, and the device is %1 now. */
        danteRefusedRenamedHere,

        /** A host other than a Pelorand or Varnel unit answers under the unit's ID while the unit
            is still heard at its record's address: %1 the unit's name, %2 its ID, %3 the record's
            address, %4 the other host's. */
        unitClaimedFromAnotherAddress,

        /** One past the last row: the table's size. */
        C_end
    };
}
