#pragma once

/** Kinds of archives the program unpacks, each held to a size limit of its own (the settings'
    archiveLimitMB, in this order). */
enum class XArchiveKind : int
{
    firmware = 0,
    driver,
    help,
    designTemplate,
    software,
    /** A unit's copy of the project it runs, read back from the unit. */
    projectBackup
};
