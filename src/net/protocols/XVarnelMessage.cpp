/*
 * Builds, parses and classifies the framed messages exchanged with Varnel units: a start byte, a
 * command word, a blank, then segments of target, ":" and data joined by ";" and closed by a CR.
 * The base class handles frame and targets, while the numeric, string and binary subclasses decide
 * how data is written and where it ends. Building runs from XinitializeMessage to repeated
 * XaddSegment calls; parsing runs from XinterpretMessageBuffer to XinterpretNextSegment until that
 * returns false. Both sides share one recursive lock per message, but keep separate state: buffer
 * and length for building, parseSource and readPosition for parsing.
 */
#include "net/protocols/XVarnelMessage.h"

#include "net/protocols/XVarnelTargetTable.h"
#include "services/XLogger.h"

#include <cstring>

#if defined (__SSE2__)
 #include <emmintrin.h>
#endif

const juce::String XVarnelMessage::C_systemBroadcastMacString ("00-00-00-00-00-00");

namespace XVarnelMessageDetail
{
    // One row of the command table. The size excludes the terminating NUL, so words can be copied
    // and compared by length; the class selects the message subclass and with it the data format.
    struct CommandWord
    {
        const char* word;
        juce::uint8 size;
        int messageClass; // 0 numeric, 1 string, 2 binary
    };

    // Rows are indexed by command ID, so their order must follow QueltoVarnelCommandID exactly; a
    // row added or moved on one side alone would send the wrong words.
    constexpr CommandWord commandWords[VARNEL_COMMAND_COUNT] =
    {
        { "*", 1, 0 }, { "Ok", 2, 0 }, { "Error", 5, 0 }, { "KeepAlive", 9, 0 }, { "DevInfo", 7, 1 },
        { "HeartBeat", 9, 1 }, { "ProjectGroup", 12, 2 }, { "Get", 3, 0 }, { "GetStr", 6, 1 }, { "Set", 3, 0 },
        { "SetStr", 6, 1 }, { "Subscribe", 9, 0 }, { "Unsubscribe", 11, 0 }, { "Update", 6, 0 },
        { "UpdateStr", 9, 1 }, { "Upload", 6, 2 }, { "Download", 8, 2 }, { "GetFileInfo", 11, 1 },
        { "UploadFile", 10, 2 }, { "DownloadFile", 12, 2 }, { "DeleteFile", 10, 1 }, { "Lock", 4, 0 },
        { "Unlock", 6, 0 }, { "Run", 3, 1 }, { "Reset", 5, 1 }, { "SetEthernet", 11, 1 }
    };

    // XOR with the CR value keeps CR out of coded data: only a zero byte would turn into 0x0D, and
    // the encoder leaves no zeros before the XOR.
    constexpr juce::uint8 codeXor = 0x0D;
    constexpr int resetRebuildCount = 3600;
    constexpr juce::uint32 initialCapacity = 128;
    constexpr juce::uint32 pathLengthLimit = 200;

    /** The first ":", ";" or CR from p on, or null before end: where a segment's target ends,
        or the separator that ends a segment without data. Sixteen bytes a step where SSE2 is
        there, as a pushed-value message is walked for every value a unit sends. */
    const unsigned char* firstTargetEnd (const unsigned char* p, const unsigned char* end) noexcept
    {
#if defined (__SSE2__)
        const auto colons = _mm_set1_epi8 (':');
        const auto semicolons = _mm_set1_epi8 (';');
        const auto stops = _mm_set1_epi8 ((char) XVarnelMessage::C_stopByte);

        // The loop needs 16 whole bytes left, so a load cannot read past end; the remainder goes
        // to the byte loop below.
        for (; end - p >= 16; p += 16)
        {
            const auto block = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (p));
            const auto hits = _mm_or_si128 (_mm_or_si128 (_mm_cmpeq_epi8 (block, colons), _mm_cmpeq_epi8 (block, semicolons)),
                                            _mm_cmpeq_epi8 (block, stops));

            // The mask holds one bit per byte, lowest address first, so the count of trailing
            // zeros is the offset of the first hit: a ":" at offset 5 with nothing before it gives
            // 5.
            if (const auto mask = _mm_movemask_epi8 (hits); mask != 0)
                return p + __builtin_ctz ((unsigned) mask);
        }
#endif

        for (; p < end; ++p)
            if (*p == ':' || *p == ';' || *p == XVarnelMessage::C_stopByte)
                return p;

        return nullptr;
    }

    /** Whether one of the eight bytes of the word is zero. */
    constexpr bool hasZeroByte (juce::uint64 word) noexcept
    {
        // Subtracting 1 from a zero byte sets its high bit, and ~word drops bytes whose high bit
        // was set already: 0x00 gives 0x80, while 0x90 becomes 0x8F and is masked to 0. A borrow
        // can mark a neighbouring byte wrongly, but only when a real zero lies below it, so the
        // yes or no stays exact.
        return ((word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull) != 0;
    }

    bool validates (QueltoVarnelCommandID command, int messageClass)
    {
        // Ok passes for all three classes although its row says numeric. For the others the range
        // test comes first, as it guards the table index.
        return command == VARNEL_COMMAND_OK
            || (command > VARNEL_COMMAND_NONE && command < VARNEL_COMMAND_COUNT && commandWords[command].messageClass == messageClass);
    }

    bool isBlank (unsigned char c) noexcept
    {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    }

    /** A decimal token of digits only that fits 32 bits. */
    bool parseDecimal (const unsigned char* text, juce::uint32 count, juce::uint32& value) noexcept
    {
        // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum, so the 32-bit
        // limit can be tested once at the end. Leading zeros count towards the ten.
        if (count == 0 || count > 10)
            return false;

        juce::uint64 sum = 0;

        for (juce::uint32 i = 0; i < count; ++i)
        {
            if (text[i] < '0' || text[i] > '9')
                return false;

            sum = sum * 10 + (juce::uint64) (text[i] - '0');
        }

        if (sum > 0xFFFFFFFFull)
            return false;

        value = (juce::uint32) sum;
        return true;
    }
}

//==============================================================================
XVarnelMessage::~XVarnelMessage() = default;

const char* XVarnelMessage::XgetCommandWord (QueltoVarnelCommandID command) noexcept
{
    return command >= 0 && command < VARNEL_COMMAND_COUNT ? XVarnelMessageDetail::commandWords[command].word : "*";
}

int XVarnelMessage::XgetCommandClass (QueltoVarnelCommandID command) noexcept
{
    // A command outside the table counts as numeric, which makes XcreateMessageForCommand fall
    // back to a numeric message for it.
    return command >= 0 && command < VARNEL_COMMAND_COUNT ? XVarnelMessageDetail::commandWords[command].messageClass : 0;
}

std::unique_ptr<XVarnelMessage> XVarnelMessage::XcreateMessageForCommand (QueltoVarnelCommandID command)
{
    // The new message has its type but no content yet: it still needs XinitializeMessage for
    // building or XinterpretMessageBuffer for parsing.
    switch (XgetCommandClass (command))
    {
        case 1:  return std::make_unique<XVarnelStringMessage>();
        case 2:  return std::make_unique<XVarnelBinaryMessage>();
        default: return std::make_unique<XVarnelNumericMessage>();
    }
}

bool XVarnelMessage::XinitializeMessage (QueltoVarnelCommandID newCommand)
{
    const std::lock_guard<std::recursive_mutex> scoped (lock);
    XVarnelTargetTable::XgetInstance();
    return xinitialize (newCommand);
}

// Expects the lock to be held by the caller. A command the subclass does not accept leaves the
// present content untouched.
bool XVarnelMessage::xinitialize (QueltoVarnelCommandID newCommand)
{
    if (! XvalidateMessageCommandType (newCommand))
        return false;

    command = newCommand;
    buffer.malloc (XVarnelMessageDetail::initialCapacity);
    capacity = XVarnelMessageDetail::initialCapacity;
    length = 0;
    segmentCount = 0;
    userFlag = 1;
    resetCountdown = -1;

    // The empty frame is already complete, closing CR included: for Get it is 1 + 3 + 1 + 1 = 6
    // bytes. XaddSegment relies on that last byte being the CR.
    const auto& word = XVarnelMessageDetail::commandWords[newCommand];
    buffer[length++] = C_startByte;
    std::memcpy (buffer + length, word.word, word.size);
    length += word.size;
    buffer[length++] = ' ';
    buffer[length++] = C_stopByte;
    return true;
}

// Empties the message for reuse with the same command. Most resets keep the allocated buffer;
// after a run of them a fresh one of the initial size is allocated, so a buffer that once grew
// large is not kept for good.
void XVarnelMessage::XresetMessage (QueltoVarnelCommandID resetCommand)
{
    const std::lock_guard<std::recursive_mutex> scoped (lock);

    if (resetCommand != command)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelMessage::XresetMessage: reset a message to a different command is invalid");
        return;
    }

    if (resetCountdown != 0 && buffer != nullptr)
    {
        // The first reset sets the count to 3600 and later ones lower it, so 3601 resets reuse the
        // buffer; the next finds 0 and rebuilds, which puts the count back to -1.
        resetCountdown = resetCountdown == -1 ? XVarnelMessageDetail::resetRebuildCount : resetCountdown - 1;
        // Start byte, word and blank are still in the buffer, so cutting the length behind them is
        // enough: for Get that is 5, and the CR makes it 6 as in a new message.
        length = 2 + XVarnelMessageDetail::commandWords[command].size;
        buffer[length++] = C_stopByte;
        segmentCount = 0;
        userFlag = 1;
        return;
    }

    xinitialize (command);
}

void XVarnelMessage::xensureCapacity (juce::uint32 count)
{
    if ((juce::uint64) length + count <= capacity)
        return;

    const auto needed = (juce::uint64) length + count;
    // Rounds up to a multiple of 128 that lies above the need: 130 gives 256, and 256 gives 384.
    // The reallocation may move the buffer, so pointers into it must not be kept across this call.
    const auto newCapacity = (juce::uint32) ((needed / 128) * 128 + 128);
    buffer.realloc (newCapacity);
    capacity = newCapacity;
}

void XVarnelMessage::xappend (const void* bytes, juce::uint32 count)
{
    xensureCapacity (count);

    if (count > 0)
        std::memcpy (buffer + length, bytes, count);

    length += count;
}

// Returns the number of segments now held. A refusal before anything is written gives 0; a failed
// data write gives the old count, so callers must compare counts to notice it.
juce::uint8 XVarnelMessage::XaddSegment (QueltoVarnelCommandID segmentCommand, const void* target, juce::uint32 targetLength,
                                         const void* data, juce::uint32 dataLength)
{
    const std::lock_guard<std::recursive_mutex> scoped (lock);

    if (buffer == nullptr || ! XvalidateMessageCommandType (segmentCommand))
        return 0;

    // The count is returned as eight bits, and this limit keeps it from wrapping round to 0.
    if (segmentCount >= C_maximumSegments)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelMessage::XaddSegment: a message holds at most 255 segments");
        return 0;
    }

    xensureCapacity (targetLength + 1);

    // The separator replaces the final CR; the first target follows the blank directly.
    if (segmentCount > 0)
        buffer[length - 1] = ';';
    else
        --length;

    xappend (target, targetLength);
    xappend (":", 1);

    // The subclass writes the data and the closing CR, which the next call will turn into a ";".
    if (! xwriteData (static_cast<const unsigned char*> (data), dataLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelMessage::XaddSegment: error writing data value");
        return segmentCount;
    }

    return ++segmentCount;
}

juce::uint8 XVarnelMessage::XaddSegment (QueltoVarnelCommandID segmentCommand, const juce::String& target, const juce::String& data)
{
    return XaddSegment (segmentCommand, target.toRawUTF8(), (juce::uint32) target.getNumBytesAsUTF8(),
                        data.toRawUTF8(), (juce::uint32) data.getNumBytesAsUTF8());
}

juce::String XVarnelMessage::XgetTextWithoutFrame() const
{
    const std::lock_guard<std::recursive_mutex> scoped (lock);

    if (length < 3)
        return {};

    juce::String text;
    text.preallocateBytes (length);

    // The first and last bytes are the frame and are left out; the command word and its blank stay
    // in the text.
    for (juce::uint32 i = 1; i + 1 < length; ++i)
        text += juce::String::charToString ((juce::juce_wchar) buffer[i]);

    return text;
}

//==============================================================================
QueltoVarnelCommandID XVarnelMessage::XobtainValidateCommandID (const void* received, juce::uint32 receivedLength)
{
    const auto* bytes = static_cast<const unsigned char*> (received);

    if (bytes == nullptr || receivedLength < 3 || bytes[0] != C_startByte || bytes[receivedLength - 1] != C_stopByte)
        return VARNEL_COMMAND_NONE;

    // The scan stops once the word would be longer than a command can be, so a large payload
    // without an early blank is not searched to its end.
    for (juce::uint32 position = 1; position < receivedLength && position - 1 <= (juce::uint32) C_protocolCommandMaxSize; ++position)
    {
        if (bytes[position] != ' ')
            continue;

        const auto wordLength = position - 1;

        // The search starts at Ok, so the "*" of the table's first row is not recognised as a
        // command.
        for (int command = VARNEL_COMMAND_OK; command < VARNEL_COMMAND_COUNT; ++command)
        {
            const auto& word = XVarnelMessageDetail::commandWords[command];

            // Comparing the sizes first keeps Get from matching the start of GetStr. The
            // comparison is case-sensitive.
            if (word.size == wordLength && std::memcmp (bytes + 1, word.word, wordLength) == 0)
                return (QueltoVarnelCommandID) command;
        }
    }

    return VARNEL_COMMAND_NONE;
}

// Starts a parse without copying: the received bytes must stay valid and unchanged until the last
// segment has been used. The command found is not checked against this object's class, so the
// message should come from XcreateMessageForCommand for the same command.
bool XVarnelMessage::XinterpretMessageBuffer (const void* received, juce::uint32 receivedLength)
{
    const std::lock_guard<std::recursive_mutex> scoped (lock);

    parseSource = static_cast<const unsigned char*> (received);
    parseLength = receivedLength;
    readPosition = 0;

    const auto found = XobtainValidateCommandID (received, receivedLength);

    if (found == VARNEL_COMMAND_NONE)
        return false;

    command = found;
    // The 2 stands for the start byte and the blank: after Get, reading goes on at index 5.
    readPosition = XVarnelMessageDetail::commandWords[found].size + 2u;

    if (readPosition < parseLength && parseSource[readPosition] == '<')
    {
        auto position = readPosition + 1;

        // An optional message ID in angle brackets is skipped, not stored. A "/" already begins a
        // target, so meeting one before ">" means the ID was not closed.
        while (position < parseLength && parseSource[position] != '>' && parseSource[position] != '/')
            ++position;

        if (position >= parseLength || parseSource[position] != '>')
        {
            XLogger::Xlog (XLOG_ERROR, "XVarnelMessage::XinterpretMessageBuffer: cannot find message ID termination char");
            return false;
        }

        readPosition = position + 1;
    }

    return true;
}

// Steps to the next segment and moves readPosition past it. False means the end of the message as
// well as a malformed segment, and the outputs are then null and 0. Target pointers lead into the
// received bytes.
bool XVarnelMessage::XinterpretNextSegment (const unsigned char*& target, juce::uint32& targetLength,
                                            const unsigned char*& data, juce::uint32& dataLength)
{
    const std::lock_guard<std::recursive_mutex> scoped (lock);

    target = nullptr;
    data = nullptr;
    targetLength = 0;
    dataLength = 0;

    if (parseSource == nullptr || readPosition >= parseLength || parseSource[readPosition] != '/')
        return false;

    const auto targetStart = readPosition;

    // The target ends at its ":"; a ";" or CR before it ends the segment without data.
    const auto* const targetEnd = XVarnelMessageDetail::firstTargetEnd (parseSource + targetStart + 1, parseSource + parseLength);

    if (targetEnd == nullptr)
    {
        // Without an ending there is nothing left to walk, and moving to the end makes further
        // calls return false as well.
        readPosition = parseLength;
        return false;
    }

    if (*targetEnd != ':')
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelMessage::XinterpretNextSegment: Found target without data separator");
        const auto position = (juce::uint32) (targetEnd - parseSource);
        // After a ";" the next call can go on with the following segment; at a CR the position
        // stays there, and the next call ends the walk.
        readPosition = *targetEnd == ';' ? position + 1 : position;
        return false;
    }

    const auto position = (juce::uint32) (targetEnd - parseSource);
    target = parseSource + targetStart;
    targetLength = position - targetStart;
    readPosition = position + 1;

    if (! xreadData (data, dataLength))
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelMessage::XinterpretNextSegment: Found target, but cannot find data");
        target = nullptr;
        targetLength = 0;
        return false;
    }

    // Numeric and string reads both stop in front of the ";", so it is skipped here to put the
    // next call on the "/" of the following target.
    if (readPosition < parseLength && parseSource[readPosition] == ';')
        ++readPosition;

    return true;
}

//==============================================================================
juce::int64 XVarnelMessage::XcalculateTargetHash (const void* path, juce::uint32 pathLength) noexcept
{
    // The hash is polynomial with base 101 over unsigned bytes, modulo 2^64: "/A" gives 47 * 101 +
    // 65 = 4812. Table rows are looked up by this value, so both must be changed together.
    const auto* bytes = static_cast<const unsigned char*> (path);
    juce::uint64 hash = 0;
    juce::uint32 i = 0;

    // Eight bytes a step while none of them is the NUL that ends a path early (h * 101^8 plus
    // the eight bytes' own sum, the same value modulo 2^64): one multiply in the chain instead
    // of eight, and no separate search for the NUL, for every target of every pushed value.
    for (; i + 8 <= pathLength; i += 8)
    {
        // The word serves just for the zero test, so the machine's byte order has no effect on the
        // hash; memcpy allows a path at an unaligned address.
        juce::uint64 word;
        std::memcpy (&word, bytes + i, sizeof (word));

        if (XVarnelMessageDetail::hasZeroByte (word))
            break;

        const auto* b = bytes + i;
        hash = hash * 10828567056280801ull
             + b[0] * 107213535210701ull + b[1] * 1061520150601ull + b[2] * 10510100501ull + b[3] * 104060401ull
             + b[4] * 1030301ull + b[5] * 10201ull + b[6] * 101ull + b[7];
    }

    // Takes the last bytes, up to seven, or the block in which a NUL was found, and stops at that
    // NUL.
    for (; i < pathLength && bytes[i] != 0; ++i)
        hash = hash * 101 + bytes[i];

    return (juce::int64) hash;
}

QueltoSystemTargetID XVarnelMessage::XdetermineTargetID (const void* path, juce::uint32 pathLength)
{
    juce::int64 hash = 0;
    return XdetermineTargetID (path, pathLength, hash);
}

QueltoSystemTargetID XVarnelMessage::XdetermineTargetID (const void* path, juce::uint32 pathLength, juce::int64& hash)
{
    // Cleared first, so a refused path leaves 0 in the caller's hash and not an older value.
    // Accepted lengths run from 1 to 200 bytes.
    hash = 0;

    if (path == nullptr || pathLength < 1 || pathLength > XVarnelMessageDetail::pathLengthLimit)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelMessage::XdetermineTargetID: Invalid Target Parsing");
        return VARNEL_TARGET_NONE;
    }

    hash = XcalculateTargetHash (path, pathLength);
    return (QueltoSystemTargetID) XVarnelTargetTable::XgetInstance().XfindRow (hash);
}

const juce::String& XVarnelMessage::XgetSystemTargetString (int row)
{
    return XVarnelTargetTable::XgetInstance().XgetPath (row);
}

bool XVarnelMessage::XisInternalTarget (const unsigned char* target, juce::uint32 targetLength) noexcept
{
    // The length test comes before the comparison to keep it inside the target, and it asks for at
    // least one byte after the prefix: "/Int/" alone does not count.
    return target != nullptr && targetLength > 5 && std::memcmp (target, "/Int/", 5) == 0;
}

bool XVarnelMessage::XisValueTarget (const unsigned char* target, juce::uint32 targetLength)
{
    // DSP and control-logic values, and the settings that hold a value and nothing more.
    static const char* const valuePrefixes[] = { "/DSP/", "/D_B/", "/CTL/" };
    static const QueltoSystemTargetID settings[] = { VARNEL_TARGET_NAME, VARNEL_TARGET_TIME_ZONE, VARNEL_TARGET_NTP_ENABLE,
                                                     VARNEL_TARGET_DNS_IP, VARNEL_TARGET_POWER_ON_PRESET };

    for (const auto* prefix : valuePrefixes)
        if (targetLength > std::strlen (prefix) && std::memcmp (target, prefix, std::strlen (prefix)) == 0)
            return true;

    // Length and bytes must both match, so a longer path that merely begins with "/Dev/Mute" is
    // not taken for it.
    const auto is = [&] (const char* path) { return std::strlen (path) == targetLength && std::memcmp (path, target, targetLength) == 0; };

    for (const auto row : settings)
        if (is (XgetSystemTargetString (row).toRawUTF8()))
            return true;

    return is ("/Dev/Mute") || is ("/Dev/Scheduler/Enable") || is ("/Dev/Controller/Enable");
}

// Tells whether sending the request twice has the same effect as sending it once. Reads qualify at
// once; a Set or SetStr qualifies when the segments walked all name value targets, as in one that
// sets "/Dev/Mute" to 1. Other commands do not qualify.
bool XVarnelMessage::XisRepeatableRequest (const unsigned char* request, juce::uint32 length)
{
    const auto command = XobtainValidateCommandID (request, length);

    if (command == VARNEL_COMMAND_GET || command == VARNEL_COMMAND_GET_STR)
        return true;

    if (command != VARNEL_COMMAND_SET && command != VARNEL_COMMAND_SET_STR)
        return false;

    auto message = XcreateMessageForCommand (command);

    if (! message->XinterpretMessageBuffer (request, length))
        return false;

    const unsigned char* target = nullptr;
    const unsigned char* data = nullptr;
    juce::uint32 targetLength = 0, dataLength = 0;
    bool any = false;

    while (message->XinterpretNextSegment (target, targetLength, data, dataLength))
    {
        if (! XisValueTarget (target, targetLength))
            return false;

        any = true;
    }

    // A Set in which no segment could be read gives false here, not true by default.
    return any;
}

// Splits a file target of the form path[a b c] into the path's length and three numbers: "/f[0 100
// 250]" gives length 2 and 0, 100, 250. The range pointer must have room for three values. They
// and pathLength are also written when the numbers then fail the final check, so the result must
// be tested first.
bool XVarnelMessage::XinterpretFileTargetInfo (const void* target, juce::uint32 targetLength, juce::uint32& pathLength,
                                               juce::uint32* range)
{
    using namespace XVarnelMessageDetail;
    const auto* bytes = static_cast<const unsigned char*> (target);

    if (bytes == nullptr || targetLength < 3 || bytes[targetLength - 1] != ']')
        return false;

    const auto close = targetLength - 1;

    // Each "[" is tried from the left, so a file name may hold brackets itself: in "/a[1][0 10
    // 10]" the first one yields the token "1][0" and fails, and the second gives a path length of
    // 5.
    for (juce::uint32 open = 0; open < close; ++open)
    {
        if (bytes[open] != '[')
            continue;

        // The text between this "[" and the final "]" must be exactly three numbers.
        juce::uint32 numbers[3] = {};
        int tokens = 0;
        bool valid = true;

        for (auto position = open + 1; position < close && valid;)
        {
            while (position < close && isBlank (bytes[position]))
                ++position;

            if (position >= close)
                break;

            auto end = position;

            while (end < close && ! isBlank (bytes[end]))
                ++end;

            // The count is tested before the array is indexed, so a fourth token makes the text
            // invalid and is not stored.
            valid = tokens < 3 && parseDecimal (bytes + position, end - position, numbers[tokens]);
            ++tokens;
            position = end;
        }

        if (! valid || tokens != 3)
            continue;

        range[0] = numbers[0];
        range[1] = numbers[1];
        range[2] = numbers[2];
        pathLength = open;
        // The order matters: the unsigned subtraction is reached after the first number is known
        // to be smaller, so it cannot wrap.
        return numbers[0] < numbers[1] && numbers[1] - numbers[0] <= C_fileSegmentLimit && numbers[2] >= numbers[1];
    }

    return false;
}

//==============================================================================
juce::uint8 XVarnelNumericMessage::XaddNumericSystemSegment (QueltoVarnelCommandID segmentCommand, QueltoSystemTargetID target, juce::int32 value)
{
    return XaddSegment (segmentCommand, XgetSystemTargetString (target), juce::String (value));
}

bool XVarnelNumericMessage::XvalidateMessageCommandType (QueltoVarnelCommandID messageCommand) const
{
    if (messageCommand == VARNEL_COMMAND_NONE)
        XLogger::Xlog (XLOG_ERROR, "XVarnelNumericMessage::XvalidateMessageCommandType: Invalid Command!");

    return XVarnelMessageDetail::validates (messageCommand, 0);
}

// Numeric data runs to the next ";", CR or the end of the message. Empty data is valid and gives
// null with length 0.
bool XVarnelNumericMessage::xreadData (const unsigned char*& data, juce::uint32& dataLength)
{
    auto end = readPosition;

    while (end < parseLength && parseSource[end] != ';' && parseSource[end] != C_stopByte)
        ++end;

    dataLength = end - readPosition;
    data = dataLength > 0 ? parseSource + readPosition : nullptr;
    // Past the separator; a ";" is skipped here, so the segment walk finds the next "/".
    readPosition = end < parseLength && parseSource[end] == C_stopByte ? end + 1 : end;
    return true;
}

// The bytes go out unescaped, so the data must not contain ";" or CR, at which the reading side
// would end it.
bool XVarnelNumericMessage::xwriteData (const unsigned char* data, juce::uint32 dataLength)
{
    xensureCapacity (dataLength + 1);

    if (dataLength > 0)
        std::memcpy (buffer + length, data, dataLength);

    length += dataLength;
    buffer[length++] = C_stopByte;
    return true;
}

//==============================================================================
bool XVarnelStringMessage::XvalidateMessageCommandType (QueltoVarnelCommandID messageCommand) const
{
    if (messageCommand == VARNEL_COMMAND_NONE)
        XLogger::Xlog (XLOG_ERROR, "XVarnelStringMessage::XvalidateMessageCommandType: Invalid Command!");

    return XVarnelMessageDetail::validates (messageCommand, 1);
}

// String data ends at a NUL, so it may contain ";", ":" and CR. Without a NUL the read fails, and
// XinterpretNextSegment drops the target too.
bool XVarnelStringMessage::xreadData (const unsigned char*& data, juce::uint32& dataLength)
{
    const auto* nul = readPosition < parseLength
                          ? static_cast<const unsigned char*> (std::memchr (parseSource + readPosition, 0, parseLength - readPosition))
                          : nullptr;

    if (nul == nullptr)
        return false;

    const auto end = (juce::uint32) (nul - parseSource);
    dataLength = end - readPosition;
    data = dataLength > 0 ? parseSource + readPosition : nullptr;
    readPosition = end + 1;
    return true;
}

bool XVarnelStringMessage::xwriteData (const unsigned char* data, juce::uint32 dataLength)
{
    // The 2 makes room for the NUL that ends the data and the CR that ends the message.
    xensureCapacity (dataLength + 2);

    if (dataLength > 0)
        std::memcpy (buffer + length, data, dataLength);

    length += dataLength;
    buffer[length++] = 0;
    buffer[length++] = C_stopByte;
    return true;
}

//==============================================================================
bool XVarnelBinaryMessage::XvalidateMessageCommandType (QueltoVarnelCommandID messageCommand) const
{
    if (messageCommand == VARNEL_COMMAND_NONE)
        XLogger::Xlog (XLOG_ERROR, "XVarnelBinaryMessage::XvalidateMessageCommandType: Invalid Command!");

    return XVarnelMessageDetail::validates (messageCommand, 2);
}

// Consistent overhead byte stuffing: zeros are removed, and a code byte in front of each block
// gives the distance to the next one. Data 11 00 22 (hex) becomes 02 11 02 22, and after the XOR
// 0F 1C 0F 2F. The output needs room for size + size / 254 + 1 bytes.
juce::uint32 XVarnelBinaryMessage::XencodeBinary (const unsigned char* data, juce::uint32 size, unsigned char* out) noexcept
{
    using XVarnelMessageDetail::codeXor;

    unsigned char* codePosition = out;
    unsigned char* write = out + 1;
    unsigned int code = 1;

    for (juce::uint32 i = 0; i < size; ++i)
    {
        const auto byte = data[i];

        if (byte != 0)
        {
            *write++ = (unsigned char) (byte ^ codeXor);

            // A block holds at most 254 data bytes. The code 0xFF tells the decoder that no zero
            // follows it.
            if (++code == 0xFF)
            {
                *codePosition = (unsigned char) (0xFF ^ codeXor);
                codePosition = write++;
                code = 1;
            }
        }
        else
        {
            *codePosition = (unsigned char) (code ^ codeXor);
            codePosition = write++;
            code = 1;
        }
    }

    *codePosition = (unsigned char) (code ^ codeXor);
    return (juce::uint32) (write - out);
}

// Reverses XencodeBinary. A block yields no more bytes than it takes up in coded form, so an
// output as large as the coded input is enough.
juce::uint32 XVarnelBinaryMessage::XdecodeBinary (const unsigned char* coded, juce::uint32 size, unsigned char* out, bool& chopped) noexcept
{
    using XVarnelMessageDetail::codeXor;

    chopped = false;
    juce::uint32 read = 0, decoded = 0;

    while (read < size)
    {
        const unsigned int code = (unsigned int) (coded[read++] ^ codeXor);

        if (code == 0)
        {
            out[decoded++] = 0;
            continue;
        }

        const auto copy = code - 1;

        // The code promises more bytes than are left, so the input was cut off; what was decoded
        // so far is returned with chopped set.
        if (read + copy > size)
        {
            chopped = true;
            return decoded;
        }

        for (juce::uint32 i = 0; i < copy; ++i)
            out[decoded++] = (unsigned char) (coded[read++] ^ codeXor);

        if (code != 0xFF)
            out[decoded++] = 0;
    }

    // The zero that follows the final block is not data.
    if (decoded >= 2)
        --decoded;

    // For 0F 1C 0F 2F the loop produces 11 00 22 00, and the count drops from 4 to 3.
    return decoded;
}

// Takes everything up to the final CR as one coded block, so a binary segment has to be the last
// in its message.
bool XVarnelBinaryMessage::xreadData (const unsigned char*& data, juce::uint32& dataLength)
{
    if (parseLength == 0 || parseSource[parseLength - 1] != C_stopByte)
    {
        XLogger::Xlog (XLOG_ERROR, "XVarnelBinaryMessage::xreadData: Cannot find message Stop byte! Abort read");
        return false;
    }

    const auto end = parseLength - 1;
    const auto codedSize = end > readPosition ? end - readPosition : 0u;
    const auto* coded = parseSource + readPosition;
    // The position moves to the CR before decoding, so the walk ends after this segment even if
    // the decoding fails.
    readPosition = end;

    if (codedSize == 0)
        return true;

    // The block is kept between reads and replaced when too small. The data handed out lies in it
    // and is valid until the next binary read on this object.
    if (dataBlockSize < codedSize)
    {
        dataBlock.malloc (codedSize);
        dataBlockSize = codedSize;
    }

    bool chopped = false;
    dataLength = XdecodeBinary (coded, codedSize, dataBlock.get(), chopped);

    if (chopped)
    {
        // A chopped block fails the read rather than handing out a partial block as data.
        XLogger::Xlog (XLOG_ERROR, "XVarnelBinaryMessage::xdecodeBuffer: Got unexpected encoded message! message chopped");
        dataLength = 0;
        return false;
    }

    data = dataLength > 0 ? dataBlock.get() : nullptr;
    return true;
}

bool XVarnelBinaryMessage::xwriteData (const unsigned char* data, juce::uint32 dataLength)
{
    // Empty data is sent as the bare CR without a code byte, which xreadData takes as a segment
    // with no data.
    if (data == nullptr || dataLength == 0)
    {
        xappend ("\r", 1);
        return true;
    }

    // This covers the worst case, code bytes and CR included: 500 bytes need up to 500 + 1 + 2 =
    // 503. It must come before the encoding, which writes straight into the buffer without
    // checking the space.
    xensureCapacity (dataLength + dataLength / 254 + 2);
    length += XencodeBinary (data, dataLength, buffer + length);
    buffer[length++] = C_stopByte;
    return true;
}
