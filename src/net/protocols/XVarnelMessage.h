#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>

/** The command words of Varnel messages; the value is the row of the word table. 0 means no
    valid command. */
enum QueltoVarnelCommandID : int
{
    VARNEL_COMMAND_NONE = 0,
    VARNEL_COMMAND_OK = 1,
    VARNEL_COMMAND_ERROR = 2,
    VARNEL_COMMAND_KEEP_ALIVE = 3,
    VARNEL_COMMAND_DEV_INFO = 4,
    VARNEL_COMMAND_HEART_BEAT = 5,
    VARNEL_COMMAND_PROJECT_GROUP = 6,
    VARNEL_COMMAND_GET = 7,
    VARNEL_COMMAND_GET_STR = 8,
    VARNEL_COMMAND_SET = 9,
    VARNEL_COMMAND_SET_STR = 10,
    VARNEL_COMMAND_SUBSCRIBE = 11,
    VARNEL_COMMAND_UNSUBSCRIBE = 12,
    VARNEL_COMMAND_UPDATE = 13,
    VARNEL_COMMAND_UPDATE_STR = 14,
    VARNEL_COMMAND_UPLOAD = 15,
    VARNEL_COMMAND_DOWNLOAD = 16,
    VARNEL_COMMAND_GET_FILE_INFO = 17,
    VARNEL_COMMAND_UPLOAD_FILE = 18,
    VARNEL_COMMAND_DOWNLOAD_FILE = 19,
    VARNEL_COMMAND_DELETE_FILE = 20,
    VARNEL_COMMAND_LOCK = 21,
    VARNEL_COMMAND_UNLOCK = 22,
    VARNEL_COMMAND_RUN = 23,
    VARNEL_COMMAND_RESET = 24,
    VARNEL_COMMAND_SET_ETHERNET = 25,
    VARNEL_COMMAND_COUNT = 26
};

/** Rows of the system target table (732 paths); VARNEL_TARGET_NONE means not in the table.
    Numbered runs are named by their first row. */
enum QueltoSystemTargetID : int
{
    VARNEL_TARGET_SRC_MAC = 0,
    VARNEL_TARGET_DEST_MAC = 1,
    VARNEL_TARGET_ERROR = 2,
    VARNEL_TARGET_TCP_TEST = 3,
    VARNEL_TARGET_UDP_TEST = 4,
    VARNEL_TARGET_UDP_TEST_RESP = 5,
    VARNEL_TARGET_STATUS = 6,
    VARNEL_TARGET_IP = 7,
    VARNEL_TARGET_GATEWAY = 8,
    VARNEL_TARGET_SUBNET = 9,
    VARNEL_TARGET_DHCP = 10,
    VARNEL_TARGET_CTRL_PORT = 11,
    VARNEL_TARGET_UPDATE_PORT = 12,
    VARNEL_TARGET_MAC = 13,
    VARNEL_TARGET_VERSION = 14,
    VARNEL_TARGET_DANTE1_MAC = 16,
    VARNEL_TARGET_DANTE2_MAC = 21,
    VARNEL_TARGET_CLOCK = 26,
    VARNEL_TARGET_TIME_ZONE = 27,
    VARNEL_TARGET_NTP_ENABLE = 28,
    VARNEL_TARGET_DNS_IP = 29,
    VARNEL_TARGET_MODEL = 30,
    VARNEL_TARGET_NAME = 31,
    VARNEL_TARGET_PASSWORD = 35,
    VARNEL_TARGET_NETLIST_HASH = 37,
    VARNEL_TARGET_NETLIST_SIZE = 38,
    VARNEL_TARGET_NETLIST = 39,
    VARNEL_TARGET_SCHEMATIC_HASH = 40,
    VARNEL_TARGET_SCHEMATIC_SIZE = 41,
    VARNEL_TARGET_SCHEMATIC = 42,
    VARNEL_TARGET_PRESET_INFO = 44,
    VARNEL_TARGET_3RD_PARTY_CONFIG = 45,
    VARNEL_TARGET_CURRENT_VALUE = 46,
    VARNEL_TARGET_FIRMWARE_RUN = 49,
    VARNEL_TARGET_SAMPLING_RATE = 53,
    VARNEL_TARGET_POWER_ON_PRESET = 54,
    VARNEL_TARGET_PROJECT_ID = 55,
    VARNEL_TARGET_GROUP_ID = 56,
    VARNEL_TARGET_PRESET_DELETE = 58,
    VARNEL_TARGET_SERIAL_NUMBER = 59,
    VARNEL_TARGET_SLOT_INFO = 66,
    VARNEL_TARGET_CARD_ID_DANTE = 75,
    VARNEL_TARGET_CARD_ID_1 = 76,
    VARNEL_TARGET_MAIN_BOARD_VERSION = 100,
    VARNEL_TARGET_CARD_VERSION_1 = 101,
    VARNEL_TARGET_PRESET_1 = 125,
    VARNEL_TARGET_RECOVERY = 325,
    VARNEL_TARGET_3RD_PARTY_CTL = 326,
    VARNEL_TARGET_FILE_INFO = 654,
    VARNEL_TARGET_COUNT = 732,
    VARNEL_TARGET_NONE = 732
};

/** One Varnel message: ESC, a command word, a blank, segments "target:data" joined by ";",
    CR. Numeric data is text up to ";" or CR, string data ends in a NUL, binary data is coded so
    that it holds no CR and is always the last segment. A received message is read in place:
    XinterpretMessageBuffer takes the bytes (which stay the caller's and must outlive the walk)
    and XinterpretNextSegment hands out one segment after the other.

    Every operation holds the message's own lock, so one message may be shared between threads. */
class XVarnelMessage
{
public:
    virtual ~XVarnelMessage();

    /** Starts a new message of the command: false, and nothing done, when the class refuses it. */
    bool XinitializeMessage (QueltoVarnelCommandID command);

    /** Empties the message for reuse with its own command (a different one is refused with a
        log line). Every 3,601st reset rebuilds it with a fresh small buffer. */
    void XresetMessage (QueltoVarnelCommandID command);

    /** Appends one segment: the target bytes (from their "/"), ":" and the coded data. The new
        segment count, or 0 when nothing was added (no buffer, a refused command, or a message
        that already holds 255 segments). */
    juce::uint8 XaddSegment (QueltoVarnelCommandID command, const void* target, juce::uint32 targetLength,
                             const void* data, juce::uint32 dataLength);

    /** The same with texts (UTF-8). */
    juce::uint8 XaddSegment (QueltoVarnelCommandID command, const juce::String& target, const juce::String& data);

    /** Takes a received message and reads its head (command word, optional message ID). */
    bool XinterpretMessageBuffer (const void* received, juce::uint32 length);

    /** The next segment of the message being read: target (at its "/") and data (null when
        empty). false at the end of the segments, or when a segment is malformed (logged). */
    bool XinterpretNextSegment (const unsigned char*& target, juce::uint32& targetLength,
                                const unsigned char*& data, juce::uint32& dataLength);

    /** The bytes built so far and their count. Valid until the message changes. */
    const unsigned char* XgetBuffer() const noexcept { return buffer.get(); }
    juce::uint32 XgetLength() const noexcept { return length; }
    QueltoVarnelCommandID XgetCommand() const noexcept { return command; }
    juce::uint8 XgetSegmentCount() const noexcept { return segmentCount; }

    /** The message without its start and stop bytes as Latin-1 text (empty below 3 bytes). */
    juce::String XgetTextWithoutFrame() const;

    /** Set to 1 whenever the message is initialised or reset; the classes never read it. */
    std::atomic<juce::uint32> userFlag { 1 };

    //==============================================================================
    /** The command of a received message (first byte ESC, last CR, a known word before a
        blank); 0 when none. */
    static QueltoVarnelCommandID XobtainValidateCommandID (const void* received, juce::uint32 length);

    /** The table row of a target path (its bytes up to the length or a NUL), VARNEL_TARGET_NONE
        when it is not in the table or its length is not 1 to 200 (logged); hash gets the path's
        64-bit hash (0 when refused). */
    static QueltoSystemTargetID XdetermineTargetID (const void* path, juce::uint32 pathLength);
    static QueltoSystemTargetID XdetermineTargetID (const void* path, juce::uint32 pathLength, juce::int64& hash);

    /** Splits a file-transfer target "path[start end total]": the path's length and the three
        numbers; true when start < end, end - start <= 1 MiB and total >= end. */
    static bool XinterpretFileTargetInfo (const void* target, juce::uint32 targetLength, juce::uint32& pathLength,
                                          juce::uint32* range);

    /** h = h * 101 + byte over the bytes up to the length or the first NUL, wrapping. All
        pathLength bytes must be readable: they are read eight at a time, past a NUL within them. */
    static juce::int64 XcalculateTargetHash (const void* path, juce::uint32 pathLength) noexcept;

    /** The path of a table row (empty for rows without a path and outside the table). */
    static const juce::String& XgetSystemTargetString (int row);

    /** Whether a target begins with "/Int/". */
    static bool XisInternalTarget (const unsigned char* target, juce::uint32 targetLength) noexcept;

    /** Whether a request may be sent again when the unit ended the link after it was written
        (it may have taken it or not): a read ("Get", "GetStr") of any target, or a write ("Set",
        "SetStr") whose every target holds a value, a DSP or control-logic value or a plain
        setting (XisValueTarget). Never a reset, a firmware run, network settings, a lock, a
        subscription, a transfer or a target that does something (a preset recall, a flash, a test). */
    static bool XisRepeatableRequest (const unsigned char* request, juce::uint32 length);

    /** Whether writing the target sets a value that writing it again leaves as it is. */
    static bool XisValueTarget (const unsigned char* target, juce::uint32 targetLength);

    /** A new message object of the class that carries the command (numeric for 0 and unknown
        values). */
    static std::unique_ptr<XVarnelMessage> XcreateMessageForCommand (QueltoVarnelCommandID command);

    /** The word of a command and the class that carries it: 0 numeric, 1 string, 2 binary. */
    static const char* XgetCommandWord (QueltoVarnelCommandID command) noexcept;
    static int XgetCommandClass (QueltoVarnelCommandID command) noexcept;

    static const juce::String C_systemBroadcastMacString;
    static constexpr int C_protocolCommandMaxSize = 12;
    static constexpr juce::uint8 C_startByte = 0x1B;
    static constexpr juce::uint8 C_stopByte = 0x0D;
    static constexpr juce::uint32 C_fileSegmentLimit = 1048576;
    static constexpr juce::uint32 C_maximumSegments = 255;

protected:
    XVarnelMessage() = default;

    virtual bool XvalidateMessageCommandType (QueltoVarnelCommandID command) const = 0;
    /** Reads the data at the read position and moves past it (lock held). */
    virtual bool xreadData (const unsigned char*& data, juce::uint32& dataLength) = 0;
    /** Appends the coded data and the CR (lock held). */
    virtual bool xwriteData (const unsigned char* data, juce::uint32 dataLength) = 0;

    /** Makes room for count more bytes behind the used ones. */
    void xensureCapacity (juce::uint32 count);
    void xappend (const void* bytes, juce::uint32 count);

    // Not juce::CriticalSection: its priority-inheriting mutex takes the slow generic lock path,
    // a third of the time of reading a pushed-value message segment by segment.
    mutable std::recursive_mutex lock;
    juce::HeapBlock<unsigned char> buffer;
    juce::uint32 length = 0;
    juce::uint32 capacity = 0;
    const unsigned char* parseSource = nullptr;
    juce::uint32 readPosition = 0;
    juce::uint32 parseLength = 0;
    juce::uint8 segmentCount = 0;
    QueltoVarnelCommandID command = VARNEL_COMMAND_NONE;
    int resetCountdown = -1;

private:
    bool xinitialize (QueltoVarnelCommandID newCommand);

    JUCE_DECLARE_NON_COPYABLE (XVarnelMessage)
};

/** Segments of decimal text (the bytes as given): the data ends at ";" or CR. */
class XVarnelNumericMessage : public XVarnelMessage
{
public:
    XVarnelNumericMessage() = default;

    /** Appends the table path of the target with the value in decimal. */
    juce::uint8 XaddNumericSystemSegment (QueltoVarnelCommandID command, QueltoSystemTargetID target, juce::int32 value);

protected:
    bool XvalidateMessageCommandType (QueltoVarnelCommandID command) const override;
    bool xreadData (const unsigned char*& data, juce::uint32& dataLength) override;
    bool xwriteData (const unsigned char* data, juce::uint32 dataLength) override;
};

/** Segments of text ending in a NUL. */
class XVarnelStringMessage : public XVarnelMessage
{
public:
    XVarnelStringMessage() = default;

protected:
    bool XvalidateMessageCommandType (QueltoVarnelCommandID command) const override;
    bool xreadData (const unsigned char*& data, juce::uint32& dataLength) override;
    bool xwriteData (const unsigned char* data, juce::uint32 dataLength) override;
};

/** One binary segment, coded with consistent overhead byte stuffing and every coded byte XORed
    with 0x0D, so that no CR occurs before the stop byte. */
class XVarnelBinaryMessage : public XVarnelMessage
{
public:
    XVarnelBinaryMessage() = default;

    /** Codes size bytes into out (room for size + size / 254 + 1 bytes): the coded count. */
    static juce::uint32 XencodeBinary (const unsigned char* data, juce::uint32 size, unsigned char* out) noexcept;

    /** Decodes size coded bytes into out (room for size bytes): the decoded count; chopped is
        set when a block runs past the end. */
    static juce::uint32 XdecodeBinary (const unsigned char* coded, juce::uint32 size, unsigned char* out, bool& chopped) noexcept;

protected:
    bool XvalidateMessageCommandType (QueltoVarnelCommandID command) const override;
    bool xreadData (const unsigned char*& data, juce::uint32& dataLength) override;
    bool xwriteData (const unsigned char* data, juce::uint32 dataLength) override;

private:
    juce::HeapBlock<unsigned char> dataBlock;
    juce::uint32 dataBlockSize = 0;
};
