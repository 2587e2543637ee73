#pragma once


#include "services/QueltoServiceTypes.h"
#include "services/XArchiveKind.h"

#include <juce_core/juce_core.h>

struct XWriteOutcome;

#include <atomic>
#include <functional>
#include <string>
#include <vector>

/** The program's static helpers: addresses, texts, typed values, hex forms, fixed-width
    fields and time stamps. No instances and no state apart from constant texts.
    Functions never throw, log or show anything unless their description says so;
    functions that give text give empty text when they have no result. */
class XUtility
{
public:
    XUtility() = delete;

    // Shared constants.
    static const juce::String C_stringEmpty;
    static const juce::String C_string0;
    static const juce::String C_string1;
    static const juce::String C_validDecimalChar;
    static const juce::String C_validHexChar;
    static const juce::String C_validHexCharWithSpace;
    static const juce::String C_validMacSeparacter;
    static const juce::String C_minusSignChar;
    /** The clock format of time stamps. Plain characters, so that every use makes a String of
        its own: the framework's time formatting converts its format text in place, which a
        String shared between threads cannot take. */
    static constexpr const char* C_timeFormat = "%Y-%m-%d %H:%M:%S";
    static const juce::String C_cr;
    static const juce::String C_escapedCr;
    static const juce::String C_filterOutIPs[2];

    // Time stamps.
    /** Local time now as "YYYY-MM-DD hh:mm:ss.mmm". */
    static juce::String XgetCurrentTimeStamp();
    /** Local time now as "YYYY-MM-DD hh:mm:ss", in the computer's time zone as it is now (read
        again first, also when it changed under the running program): the clock a unit is set to. */
    static juce::String XgetCurrentTimeStampUpToSecond();

    /** Reads the computer's time zone again (its setting or zone file may have changed since the
        program started): the local-time conversions after it follow the new zone. Called before
        the first local-time conversion of a clock check, a clock sync and a compile; the C
        library's conversions that do not read it again on their own (localtime_r) otherwise stay
        in the zone read first. */
    static void XreadLocalTimeZone();

    /** The instants, in seconds since 1970, at which the local clock shows a date and time
        (month 1-12), earlier first: none for fields the clocks skip or that are no date (the
        31st of a 30-day month), two in an hour they repeat (the autumn night, or a lasting
        change of the zone's offset). The clock check finds a unit's clock text by it, and a
        time picked for a schedule takes the first. */
    static std::vector<juce::int64> XinstantsOfLocalTime (int year, int month, int day, int hour, int minute, int second);

    // Addresses.
    /** Parses dotted IPv4 text into four bytes (network order); all zero on failure. */
    static bool XconvertStringToIPAddress (const juce::String& text, unsigned char* address);
    /** The same parse as a number with the first byte in the top 8 bits; 0 on failure. */
    static unsigned int XconvertStringToIPAddress (const juce::String& text);
    static juce::String XconvertIpAddressToString (const unsigned char* address);
    /** Parses "xx:xx:xx:xx:xx:xx" (":" or "-" between the bytes) into six bytes; all zero on failure. */
    static bool XconvertStringToMacAddress (const juce::String& text, unsigned char* mac);
    /** Six upper-case hex pairs joined by "-". */
    static juce::String XconvertMacAddressToString (const unsigned char* mac);
    /** Twelve upper-case hex digits, for file names. */
    static juce::String XconvertMacAddressToFileNameUse (const unsigned char* mac);
    /** Twelve characters back into six groups joined by "-"; empty for any other length. */
    static juce::String XconvertMacFileNameToMacAddressString (const juce::String& text);

    // Texts.
    static juce::String XunescapeString (const juce::String& text);
    /** The text for a JSON string value: double quote, backslash and control characters
        escaped, everything else (UTF-8 included) as it is. */
    static juce::String XconvertTextForJSON (const juce::String& text);
    /** The text for a string in double quotes inside a script (also inside an HTML script
        element): as for JSON, and U+2028, U+2029 and "<" as \u escapes, so that no text can end
        the string, the line or the script element. */
    static juce::String XconvertTextForJSString (const juce::String& text);
    static juce::String XreplaceEscapedCRtoStringCR (const juce::String& text);
    static juce::String XconvertLabelStringToWebLabelString (const juce::String& text);
    static juce::String XconvertFileNameToResourceName (const juce::String& name);
    static juce::String XgetFileName (const juce::File& file);
    static unsigned char XconvertHexToNum (unsigned char high, unsigned char low);

    // Typed values.
    static void XconvertStringToVarDataValue (juce::var& value, QueltoValueDataType type, const juce::String& text);
    static juce::String XconvertVarDataValueToString (const juce::var& value, QueltoValueDataType type);

    /** A double as C's "%g" writes it in the classic locale: up to 6 significant digits, the
        exponent form for large and small numbers (12.5, 100, 1.23457e+06). For figures that
        are measures, not values read back (resource shares): their texts stay as they were in
        the images the units keep. */
    static juce::String XformatGeneralDouble (double value);

    /** How a value becomes text wherever it is stored or sent: XformatGeneralDouble's text
        (100000, 0.5, 1e-05) where it reads back as the same double, else the general format
        with the fewest more significant digits, up to 17, that does (1234567, 0.1234567). So a
        value reopens as it was saved, and a text that always read back keeps its bytes.
        XatofText reads it back. */
    static juce::String XformatDoubleValue (double value);
    /** The same for a float, read back as a float through a double (0.1f is "0.1"; up to 9 digits). */
    static juce::String XformatFloatValue (float value);

    /** The shortest decimal text that reads back as the same double ("140", "140.5", "1e+300"). */
    static juce::String XformatShortestDouble (double value);

    // Hex display forms.
    static juce::String XconvertStringToHexDisplayStirng (const juce::String& text);
    static juce::String XconvertMemoryBlockToDisplayString (const juce::MemoryBlock& block);
    static juce::String XconvertByteToASCII (const juce::MemoryBlock& block);
    static bool XloadMemoryBlockWithHexString (const juce::String& text, juce::MemoryBlock& block);

    /** Decodes the framework's base-64 text of a memory block (the byte count, a dot, then the
        characters) into a block of exactly the expected size: only a count equal to it, and
        exactly that many bytes' worth of characters, are taken; nothing is allocated from the
        text's count. False (block untouched) for anything else. */
    static bool XdecodeFixedSizeBase64 (const juce::String& text, size_t expectedSize, juce::MemoryBlock& block);

    // Fixed-width char fields.
    /** Writes the text's UTF-8 into the field, cut between characters where it does not fit
        (XtextFittingBytes), the rest of the field zero. */
    static void XfillCharArrayWithString (char* field, int size, const juce::String& text);
    static juce::String XcreateStringFromCharArray (const char* field, int size);

    //==============================================================================
    // Validation rules.
    static const juce::String C_validDoubleChar;
    static const juce::String C_decimalChar;
    static const juce::String C_validDanteDeviceNameChar;
    static const juce::String C_invalid3rdPartyNameChar;
    static const juce::String C_versionSeparatorChar;
    static const juce::String C_validSimplePasswordCharacter;

    /** Checks IP, gateway and mask (4 bytes each) unless DHCP is on; on false, message holds
        the text to show. */
    static bool XvalidateEthernetSetup (const unsigned char* ip, const unsigned char* gateway,
                                        const unsigned char* mask, bool dhcp, juce::String& message);
    /** A default Dante name of the system's own devices: 17 bytes with "-" at 2, 5, 8, 11, 14. */
    static bool XisQueltoDanteName (const juce::String& name);
    /** False, with the offending characters in invalidCharacters, for names holding "=", a
        double quote or a blank. */
    static bool Xvalidate3rdPartyControlName (const juce::String& name, juce::String& invalidCharacters);
    static bool XisDoubleNumberString (const juce::String& text);
    /** Single-line 7-bit text: no byte at or above 0x80 and no CR or LF. */
    static bool XisASCIIHexData (const juce::MemoryBlock& block);
    /** Whether a "%Y-%m-%d %H:%M:%S" local clock text is within 30 s of the computer's clock,
        ahead set when it is further ahead. The instants the text names are compared: a text of
        the hour the clocks repeat names two, and is within when either is ("ahead" when both
        are ahead); a text the clocks skip (or no clock text) is compared by its fields. */
    static bool XvalidateTimeWithSystemClock (const juce::String& time, bool& ahead);
    /** The same against the clock reading given (milliseconds since 1970). */
    static bool XvalidateTimeWithSystemClock (const juce::String& time, bool& ahead, juce::int64 nowMs);
    /** Whether the version text actual is at least required (major, minor, build as numbers). */
    static bool XcheckDeviceVersion (const juce::String& required, const juce::String& actual);
    static void XbreakDanteConnectionName (const juce::String& connection, juce::String& device, juce::String& channel);
    static void XbreakActionEventString (const juce::String& message, juce::String& name, int& value);

    //==============================================================================
    // Hashes, checksums and file signatures.
    static const juce::String C_signatureHashName;
    static const juce::String C_signatureEmptyHash;
    static juce::uint32 C_crcLookupTable[256];
    static std::atomic<bool> C_crc32Initialized;

    /** MD5 of the file's bytes as 32 lower-case hex digits; empty for a missing, empty or
        unreadable file. */
    static juce::String XgenerateFileHashCode (const juce::File& file);
    /** MD5 of the bytes as 32 lower-case hex digits (of nothing for null or 0 bytes). */
    static juce::String XgenerateHashText (const void* data, size_t size);
    /** The framework's 32-bit and 64-bit string hashes of the bytes' MD5 hex text. */
    static unsigned int Xgenerate32BitHashForMemoryBlock (const juce::MemoryBlock& block);
    static unsigned int Xgenerate32BitHashForMemoryBlock (const unsigned char* data, int size);
    static juce::int64 Xgenerate64BitHashForMemoryBlock (const juce::MemoryBlock& block);
    static juce::int64 Xgenerate64BitHashForMemoryBlock (const unsigned char* data, int size);

    /** A 64-bit hash of content, to tell one file's content from another's (not a digest for
        peers): several bytes a cycle, so that a project of tens of megabytes is hashed as it
        opens at a small part of its parse. */
    static juce::uint64 XgenerateContentHash (const void* data, size_t size);
    /** Whether the file's FILE_HASH field holds the MD5 of its text with the field blanked. */
    static bool XvalidateFileSignature (const juce::File& file);
    /** Fills the CRC-32 table once per run (later calls change nothing); safe on any thread. */
    static void XinitializeCRC32Table (unsigned int polynomial);
    /** CRC-32 over the bytes from the start value, without the final inversion. */
    static unsigned int XcalculateCRC32 (unsigned int start, const unsigned char* data, int size);

    //==============================================================================
    // Target/data pair buffers and hex text.
    static const juce::String C_ctlTargetPrefix;
    static const juce::String C_d_bTargetPrefix;

    static bool XaddNextNumericSegmentToBuffer (unsigned char* buffer, unsigned int size, unsigned int& position,
                                                const unsigned char* target, unsigned int targetLength,
                                                const unsigned char* data, unsigned int dataLength);
    static bool XaddNextTargetNumericDataToBuffer (unsigned char* buffer, unsigned int size, unsigned int& position,
                                                   const juce::String& target, int value);
    static bool XobtainNextTargetDataPairFromBuffer (unsigned char* buffer, unsigned int size, unsigned int& position,
                                                     unsigned char*& target, unsigned int& targetLength,
                                                     unsigned char*& data, unsigned int& dataLength);
    static juce::String XformatHexStringData (const void* data, unsigned int length);
    static void XdumpBuffer (const juce::String& caption, const void* data, unsigned int length);

    //==============================================================================
    // Colour names.
    static constexpr int C_colourCount = 140;
    static juce::String C_colourNameString[C_colourCount];
    static const juce::uint32 C_colourARGB[C_colourCount];
    static const int C_colourID[C_colourCount];
    static juce::String C_defaultColourName;
    static juce::String C_transparentColourName;

    /** RGB (no alpha) a colour name prints with in DXF drawings; white for unknown names. */
    static juce::uint32 XgetDXFColourOfName (const juce::String& name);

    //==============================================================================
    // Files.
    /** Moves source onto target in one step (a rename that replaces target), so that a reader
        sees either the old or the new file, never none. Both must lie on the same file system.
        The folder is synced after the rename, so the new name survives a power loss; every
        staged write of the program's own folders may end here, after syncing its file. */
    static bool XreplaceFile (const juce::File& source, const juce::File& target);

    /** Writes the bytes as the target's new content through the staged write
        (XStagedWrite): a failed write leaves the old file whole and no staging file behind.
        No bytes are no content: refused. The outcome, when asked, carries the reason. */
    static bool XreplaceFileWithData (const juce::File& target, const void* data, size_t size, XWriteOutcome* outcome = nullptr);

    /** Ends a staged file's stream: flushes and syncs it, closes it (the stream is gone after
        the call) and answers true only when the stream reported no failure and the file on
        the disk holds every byte the stream took. The framework's stream takes a short write
        for success (a full disk, a file-size limit); the file's size shows it. */
    static bool XfinishStagedStream (std::unique_ptr<juce::FileOutputStream> stream, const juce::File& file, bool sync = true);

    /** Writes everything the file system holding the folder has pending to its disk, the
        folders' changes included: one call for many files written or moved there. */
    static bool XsyncFileSystemOf (const juce::File& folder);

    /** Whether the file gives no permission to others (outside its owner and group). */
    static bool XisClosedToOthers (const juce::File& file);

    /** The file a relative name from outside (a downloaded list, an archive) names inside the
        folder. False for an absolute name, a ".." step or anything else that would lead out of
        it; an empty name names the folder itself. */
    static bool XresolveInsideFolder (const juce::File& folder, const juce::String& name, juce::File& result);

    //==============================================================================
    // Zip archives, firmware images and data files.

    /** Whether the bytes open as a zip archive with at least one entry. */
    static bool XisZipData (const void* data, size_t size);

    /** The most an archive of the kind unpacks to, in bytes, any one entry and all together
        (the setting of its kind). */
    static juce::int64 XgetArchiveLimit (XArchiveKind kind);

    /** Extracts every entry into the folder (sub-folders created, existing files replaced).
        An archive with an entry that would land outside the folder (an absolute path, "..",
        a symbolic link) or whose name is not UTF-8 is refused whole, with a log line, and
        nothing is extracted. So is one that unpacks to more than its kind's limit: reading
        stops there. Entries are unpacked beside the folder's files first and moved in only
        when all are whole and match the checksums of the archive's directory, so a refused or
        damaged archive leaves the folder as it was. The disk is synced once for the unpacked
        files and once for the moves; true only when every file unpacked is in its place. An
        archive of more than C_maximumArchiveEntries entries, or with an entry nested deeper
        than C_maximumArchiveDepth folders or named twice, is refused (logged). With requiredEntries, an archive that lacks
        one of them is refused and only those entries are taken; checkStaged (when given) looks
        at the unpacked files in their staging folder and refuses them with false. */
    static bool XunzipBinaryData (const void* data, size_t size, const juce::File& folder,
                                  XArchiveKind kind = XArchiveKind::designTemplate,
                                  const juce::StringArray& requiredEntries = {},
                                  const std::function<bool (const juce::File&)>& checkStaged = nullptr);
    /** The first entry into result (enlarged to the entry's length when smaller). An entry
        larger than its kind's limit is refused (logged) before it is read. */
    static bool XunzipMemoryToMemory (const void* data, size_t size, juce::MemoryBlock& result,
                                      XArchiveKind kind = XArchiveKind::firmware);
    /** The first entry stored under exactly that name into result (entries with malformed
        names are passed over); held to the kind's limit as above. */
    static bool XunzipIndividualFileMemoryToMemory (const void* data, size_t size, const juce::String& name, juce::MemoryBlock& result,
                                                    XArchiveKind kind = XArchiveKind::firmware);

    static constexpr int C_maximumArchiveEntries = 10000;
    static constexpr int C_maximumArchiveDepth = 64;

    static constexpr unsigned int C_pelorandImageLimit = 2101262;
    /** Reads record count, record length and model ID bytes from a Pelorand USB firmware
        text's trailer: its twelve hex characters just before the text's final run of CR and
        LF (where a file with CR LF has them, also when that run was changed), or before the
        last two characters of a text without a line end. False when they are not hex there. */
    static bool XgetPelorandFirmwareInfo (const unsigned char* image, unsigned int size, unsigned int& recordCount,
                                          unsigned int& recordLength, unsigned int& modelHigh, unsigned int& modelLow);
    /** Rewrites the records of the firmware text in place with the two model names at image
        offsets 0x4000 and 0x4030. textSize is the length of the text: only records that lie
        wholly before its trailer are read and rewritten. */
    static void XinsertModelStringIntoPelorandFirmware (unsigned char* image, unsigned int recordCount, unsigned int recordLength,
                                                        unsigned int textSize, const juce::String& firstName,
                                                        const juce::String& secondName);
    /** Parses an FIR coefficient file into big-endian floats (XreadFIRCoefficients); on false,
        error holds the message. */
    static bool XloadFIRCoefficientFromFile (const juce::File& file, juce::MemoryBlock& result, int maxCount, juce::String& error);

    /** The numbers of an FIR coefficient text, in order, as a spreadsheet or an editor writes
        them: separated by line ends, blanks, commas, tabs or semicolons; on a line whose values
        semicolons or tabs separate, a comma between digits is a decimal comma. A UTF-16 text
        with its byte-order mark is decoded. Refused, with the message naming the line: a
        number not read whole, a line that mixes decimal points and decimal commas, and a text
        without a decimal point whose lines hold one comma between whole numbers each (two
        numbers or one with a decimal comma: not guessed). */
    static bool XreadFIRCoefficients (const void* data, size_t size, std::vector<float>& values, juce::String& error);
    /** The raw bytes of an echo-canceller configuration file; on false, error holds the message. */
    static bool XloadAECADIConfigFromFile (const juce::File& file, juce::MemoryBlock& result, juce::String& error);
    /** Reads a whole file into a new buffer that the caller releases with delete[]. */
    static bool XloadDataFromFile (const juce::String& path, unsigned char** data, unsigned int& size);
    /** Turns image bytes into the 112 x 112 one-bit display bitmap (1,568 bytes). */
    static void XloadPNGImageDataToBitmap (const char* data, int size, juce::MemoryBlock& result, int, int);

    /** C's atoi over a text: leading white space, an optional sign, then decimal digits up to
        the first other character; 0 without digits. Saturates instead of overflowing. */
    static int XatoiText (const juce::String& text);

    /** C's strtoll over a text: the same reading as XatoiText, but 64-bit, clamped to the
        64-bit range. */
    static juce::int64 XatollText (const juce::String& text);

    /** C's strtoull over a text: 64-bit unsigned; a leading "-" negates in unsigned arithmetic
        as the C library does, and a value beyond the range gives the largest one. */
    static juce::uint64 XatoullText (const juce::String& text);

    /** The leading decimal floating-point number of a text (optional blanks and sign); 0 when
        the text does not begin like a number ("inf" and "nan" are not numbers here). */
    static double XatofText (const juce::String& text);

    /** Splits at blanks, tabs, CR and LF (the framework's tokenizer). Every separator ends a
        token, so two separators in a row, a leading and a trailing separator give empty
        tokens; an empty text gives none. With quotes, a double quote keeps separators inside
        a token and stays part of it. */
    static juce::StringArray XsplitTokens (const juce::String& text, bool quotes = false);

    /** The tokens of XsplitTokens (no quotes), each read as XatoiText reads it, stored from
        target[0] on, at most capacity of them; returns how many were stored. For a list of
        numbers read at every load: no token becomes a text of its own. */
    static int XreadIntTokens (const juce::String& text, juce::int32* target, int capacity);

    /** Lower-case hex digits of the bytes, with the given separator between them. */
    static juce::String XhexOfBytes (const void* data, size_t size, const char* separator);

    /** Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points
        above U+10FFFF). */
    static bool XisValidUTF8 (const void* data, size_t size) noexcept;

    /** The character a byte stands for in windows-1252; 0 for the five bytes it leaves undefined. */
    static juce::juce_wchar XwindowsCodePoint (unsigned char byte) noexcept;

    /** The bytes as UTF-8, each byte that starts no well-formed sequence read as windows-1252
        (the five bytes it leaves undefined as ISO-8859-1): what a text meant that an editor
        saved in a Western single-byte encoding into a UTF-8 file. Well-formed sequences stay as
        they are. The number of bytes read so. */
    static size_t XrepairUTF8 (const void* data, size_t size, std::string& out);

    /** Text of a file that people or other programs wrote, in UTF-8 or a Western single-byte
        encoding: a leading UTF-8 byte-order mark left out, then read as XrepairUTF8 reads it. */
    static juce::String XdecodeWrittenText (const void* data, size_t size);

    /** Text of bytes from outside (devices, files) read as UTF-8 without ever reading past
        them; every malformed sequence becomes U+FFFD. */
    static juce::String XdecodeUTF8 (const void* data, size_t size);

    /** How many of the first bytes of well-formed UTF-8 (at most maxBytes) hold whole characters
        only: where a fixed field of maxBytes bytes cuts the text without splitting a character. */
    static size_t XwholeCharacterBytes (const char* utf8, size_t size, size_t maxBytes) noexcept;

    /** The longest beginning of the text whose UTF-8 takes at most maxBytes bytes, cut between
        characters: what a fixed field of that size holds of it. */
    static juce::String XtextFittingBytes (const juce::String& text, int maxBytes);
};
