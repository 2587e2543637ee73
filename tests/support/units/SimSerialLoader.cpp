/*
 * Plays a board's boot firmware on the master side of a pseudo-terminal. The thread in run()
 * appends what the program sends to inbox and to all, then consume() works through inbox with a
 * stage machine that checks each step and writes the board's answer. Tests set the faults and read
 * the results from their own threads, so the strings and counters they share with the line thread
 * are guarded by lock. Answers go out with the lock released, because writing or waiting for a
 * speed change may take long.
 */
#include "support/units/SimSerialLoader.h"

#include <chrono>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace SimSerialLoaderDetail
{
    /** The standard reflected CRC-32, bit by bit (independent of the program's table). */
    unsigned long crc32Of (const std::string& bytes)
    {
        // The register starts as all ones and is inverted at the end, so leading zero bytes change
        // the result too. As a check, the nine characters "123456789" give 0xCBF43926.
        unsigned long crc = 0xFFFFFFFFul;

        for (const unsigned char byte : bytes)
        {
            crc ^= byte;

            for (int bit = 0; bit < 8; ++bit)
                crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320ul : crc >> 1;
        }

        return crc ^ 0xFFFFFFFFul;
    }

    // Takes int so that values above 0x7F, such as 0xBF, can stand in the braces without a
    // narrowing error. Zero bytes are kept, which a plain C string would cut off.
    std::string bytes (std::initializer_list<int> values)
    {
        std::string s;

        for (const int v : values)
            s += (char) v;

        return s;
    }

    // termios speed codes need not equal the speed in figures, hence the mapping. Any other speed
    // gives -1, which matches no speed that awaitSpeed() is asked for.
    int speedOf (speed_t code)
    {
        switch (code)
        {
            case B57600:  return 57600;
            case B115200: return 115200;
            case B460800: return 460800;
            default:      return -1;
        }
    }

    /** Removes everything up to and including the first occurrence of the pattern. */
    bool take (std::string& inbox, const std::string& pattern)
    {
        // Whatever precedes the pattern is thrown away with it: 11 22 40 55 searched for 40 leaves
        // 55. On a miss the inbox stays as it is, so bytes that come later can still complete the
        // pattern.
        const auto at = inbox.find (pattern);

        if (at == std::string::npos)
            return false;

        inbox.erase (0, at + pattern.size());
        return true;
    }

    void dropLeading (std::string& inbox, char byte)
    {
        while (! inbox.empty() && inbox.front() == byte)
            inbox.erase (0, 1);
    }
}

using namespace SimSerialLoaderDetail;

SimSerialLoader::SimSerialLoader (Board b, int count) : board (b), blockCount (count)
{
    int terminal = -1;
    char name[256] = {};
    // Raw mode turns off echo, line editing and newline translation, so binary bytes pass
    // unchanged in both directions.
    termios raw {};
    ::cfmakeraw (&raw);
    ::openpty (&master, &terminal, name, &raw, nullptr);
    terminalPath = name;

    // Only the program holds the terminal open, as a real port: it may close and reopen it.
    ::close (terminal);
    bootID = board == Board::cpuBoard ? bytes ({ 0x20, 0x50 }) : std::string();
    // Started last, because run() uses master and bootID at once.
    thread = std::thread ([this] { run(); });
}

SimSerialLoader::~SimSerialLoader()
{
    // The flag has to be set before the join, as the loops of the thread end on it. The master is
    // closed only after the join, so the thread never polls a closed descriptor.
    stopping = true;
    thread.join();
    ::close (master);
}

// Has an effect only before the start bytes are answered, since that step copies the ID into its
// reply.
void SimSerialLoader::setBootID (const std::string& b)
{
    const std::lock_guard<std::mutex> guard (lock);
    bootID = b;
}

// The line thread reads these under the lock as bytes arrive: a test may set them while it runs.
void SimSerialLoader::setProgramSize (size_t bytes)
{
    // To be set before the recovery program is sent: Stage::program subtracts the bytes it already
    // holds from this size.
    const std::lock_guard<std::mutex> guard (lock);
    programSize = bytes;
}

void SimSerialLoader::failErase()
{
    const std::lock_guard<std::mutex> guard (lock);
    eraseFails = true;
}

// The index counts from 0 and includes refused blocks. The transfer ends with this block, whatever
// blockCount says.
void SimSerialLoader::failBlock (int index, const std::string& bytesInstead)
{
    const std::lock_guard<std::mutex> guard (lock);
    failIndex = index;
    failReply = bytesInstead;
}

void SimSerialLoader::say (const std::string& text)
{
    (void) ::write (master, text.data(), text.size());
}

// Both ends of a pseudo-terminal share one set of line settings, so asking the master shows the
// speed the program set on its own end.
int SimSerialLoader::lineSpeed() const
{
    termios line {};

    if (::tcgetattr (master, &line) != 0)
        return 0;

    return speedOf (::cfgetospeed (&line));
}

//==============================================================================
std::string SimSerialLoader::received()     { const std::lock_guard<std::mutex> g (lock); return all; }
// These getters return copies made under the lock, so a test can keep a result while the line
// thread goes on appending.
std::string SimSerialLoader::start()        { const std::lock_guard<std::mutex> g (lock); return startBytes; }
std::string SimSerialLoader::program()      { const std::lock_guard<std::mutex> g (lock); return programBytes; }
std::string SimSerialLoader::eraseCode()    { const std::lock_guard<std::mutex> g (lock); return code; }
std::string SimSerialLoader::tail()         { const std::lock_guard<std::mutex> g (lock); return tailBytes; }
std::string SimSerialLoader::flash()        { const std::lock_guard<std::mutex> g (lock); return flashBytes; }
int SimSerialLoader::blocksReceived()       { const std::lock_guard<std::mutex> g (lock); return blocks; }
int SimSerialLoader::erasedBlocksReceived() { const std::lock_guard<std::mutex> g (lock); return erasedBlocks; }

bool SimSerialLoader::waitForBytes (size_t n, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

    // The deadline is checked before the bytes, so a timeout of 0 returns false without looking.
    while (std::chrono::steady_clock::now() < end)
    {
        if (received().size() >= n)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    }

    return false;
}

//==============================================================================
void SimSerialLoader::run()
{
    while (! stopping)
    {
        pollfd entry { master, POLLIN, 0 };

        // Without the program's end open the master reports a hang-up: wait for it to open.
        if (::poll (&entry, 1, 5) <= 0 || (entry.revents & POLLIN) == 0)
        {
            // A hang-up makes poll() return at once instead of after 5 ms; without this pause the
            // loop would spin.
            if ((entry.revents & POLLHUP) != 0)
                std::this_thread::sleep_for (std::chrono::milliseconds (2));

            continue;
        }

        char chunk[65536];
        const auto n = ::read (master, chunk, sizeof (chunk));

        if (n <= 0)
            continue;

        {
            // The guard must end before consume(), which locks the same non-recursive mutex.
            const std::lock_guard<std::mutex> guard (lock);
            inbox.append (chunk, (size_t) n);
            all.append (chunk, (size_t) n);
        }

        // A quiet board still records what it gets, so received() and waitForBytes() work as
        // usual.
        if (! quiet)
            consume();
    }
}

void SimSerialLoader::reply (const std::string& b)
{
    (void) ::write (master, b.data(), b.size());
}

// Runs on the line thread, which reads nothing meanwhile. Call it with the lock released, or the
// getters would block for up to 30 seconds.
bool SimSerialLoader::awaitSpeed (int speed)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (30);

    while (! stopping && std::chrono::steady_clock::now() < end)
    {
        if (lineSpeed() == speed)
        {
            // The program's line is open again once it no longer hangs up.
            pollfd entry { master, POLLOUT, 0 };

            // A zero timeout only takes a snapshot, and a result of 0 passes as well: a full
            // output buffer still means that the line is open.
            if (::poll (&entry, 1, 0) >= 0 && (entry.revents & POLLHUP) == 0)
                return true;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    return false;
}

// Returns false and leaves the inbox untouched while the block is incomplete; consume() tries
// again after the next read. True means that the block was taken and answered, even if it was
// refused.
bool SimSerialLoader::takeBlock (size_t size, bool withCRC)
{
    std::string answer;

    {
        const std::lock_guard<std::mutex> guard (lock);

        if (inbox.empty())
            return false;

        std::string data;

        // An erased block is the single byte 0x02 without data or CRC; it fills its place in the
        // flash with 0xFF.
        if (withCRC && inbox[0] == 0x02)
        {
            inbox.erase (0, 1);
            data.assign (size, (char) 0xFF);
            ++erasedBlocks;
        }
        else
        {
            // With a CRC the block is a marker, the data and four CRC bytes: 1 + 16384 + 4 = 16389
            // for the CPU board. Without one it is the bare 4098 bytes.
            const size_t head = withCRC ? 1 : 0, whole = head + size + (withCRC ? 4 : 0);

            if (inbox.size() < whole)
                return false;

            data = inbox.substr (head, size);

            if (withCRC)
            {
                const auto* c = reinterpret_cast<const unsigned char*> (inbox.data() + head + size);
                // The CRC comes highest byte first: CB F4 39 26 reads as 0xCBF43926. The unsigned
                // pointer keeps bytes above 0x7F from being sign-extended.
                const unsigned long sent = ((unsigned long) c[0] << 24) | ((unsigned long) c[1] << 16) | ((unsigned long) c[2] << 8) | c[3];

                if (inbox[0] != 0x01 || sent != crc32Of (data))
                    answer = bytes ({ 0x08, 0x02, 0x09 });
            }

            inbox.erase (0, whole);
        }

        // Compared before the counter goes up, so index 0 is the first block; the default of -1
        // matches none.
        const bool failing = blocks == failIndex;

        if (failing)
            answer = failReply;

        // An empty answer means that nothing has refused the block so far, so a block with a bad
        // CRC does not reach the flash.
        if (answer.empty())
        {
            // Room for the whole flash at once: grown block by block, the copy at each doubling
            // stalls the line (half a second at 16 MB in a ThreadSanitizer build, more under
            // load), past the program's reply timeout on the tests' fast clock.
            if (flashBytes.capacity() < (size_t) blockCount * size)
                flashBytes.reserve ((size_t) blockCount * size);

            flashBytes += data;
        }

        ++blocks;

        if (answer.empty())
            answer = withCRC ? bytes ({ 0x06, 0x02, 0x03 }) : bytes ({ 0x01, 0x02, 0x03, 0x04 });

        // Acknowledgements begin with 0x06 or 0x01, so a leading 0x08 marks a refusal. This is
        // tested first: a refused last block ends the transfer instead of leading to the prompt.
        if (failing || answer[0] == 0x08)
            stage = Stage::done;
        else if (blocks == blockCount)
            stage = board == Board::cpuBoard ? Stage::prompt : Stage::done;
    }

    // Sent after the flash and the counter are updated, so a test that sees the acknowledgement
    // already finds the block in flash().
    reply (answer);
    return true;
}

// Loops because one read may hold the bytes of several steps; it returns when the current stage
// needs more. Only the line thread changes stage and inbox, so they stay consistent while the lock
// is released between steps.
void SimSerialLoader::consume()
{
    for (;;)
    {
        std::unique_lock<std::mutex> guard (lock);

        switch (stage)
        {
            case Stage::start:
            {
                if (board == Board::console)
                    return;

                const std::string expected = board == Board::cpuBoard   ? bytes ({ 0x07, 0x01, 0x06 })
                                           : board == Board::mainBoard  ? bytes ({ 0x05, 0x03, 0x08 })
                                           : board == Board::ioBoards   ? bytes ({ 0x06, 0x09, 0x02 })
                                           : board == Board::frontPanel ? bytes ({ 0x08, 0x02, 0x07 })
                                                                        : bytes ({ 0x7E });
                // The I/O boards and the front panel send two more bytes after the three fixed
                // ones. They are not checked, only kept in startBytes.
                const size_t length = board == Board::ioBoards || board == Board::frontPanel ? 5 : expected.size();
                const auto at = inbox.find (expected);

                if (at == std::string::npos || inbox.size() < at + length)
                    return;

                startBytes = inbox.substr (at, length);
                inbox.erase (0, at + length);
                std::string answer = bytes ({ 0x0C, 0x06, 0x09 });

                if (board == Board::cpuBoard || board == Board::mainBoard)
                    answer += bootID;

                if (board == Board::bootLoader)
                {
                    answer += bytes ({ 0x03 });
                    stage = Stage::erase;
                }
                else if (board == Board::cpuBoard)
                {
                    stage = Stage::bootROM;
                }
                else
                {
                    answer += bytes ({ 0x01, 0x02, 0x03, 0x04 });
                    // The bytes just added invite the first block; with no blocks to come the
                    // exchange is already over.
                    stage = blockCount == 0 ? Stage::done : Stage::blocks;
                }

                guard.unlock();
                reply (answer);
                break;
            }

            case Stage::bootROM:
                if (! take (inbox, bytes ({ 0x40 })))
                    return;

                stage = Stage::program;
                guard.unlock();
                reply (bytes ({ 0xBF, 0x0D, 0x00, 0x00 }));
                break;

            case Stage::program:
            {
                // Takes only what is missing: with a size of 1000, 900 bytes held and 150 waiting,
                // it takes 100 and leaves 50 for the next stage.
                const auto wanted = programSize - programBytes.size();
                const auto taken = std::min (wanted, inbox.size());
                programBytes += inbox.substr (0, taken);
                inbox.erase (0, taken);

                if (programBytes.size() < programSize)
                    return;

                stage = Stage::ready;
                break;
            }

            case Stage::ready:
                // The recovery program runs at the new speed; it answers the first 0x7E there.
                if (! take (inbox, bytes ({ 0x7E })))
                    return;

                guard.unlock();

                if (! awaitSpeed (460800))
                    return;

                guard.lock();
                // Repeats of 0x7E that came during the wait would otherwise be read as the erase
                // code. Stage::erase drops later ones the same way.
                dropLeading (inbox, 0x7E);
                stage = Stage::erase;
                guard.unlock();
                reply (bytes ({ 0x03, 0x03 }));
                break;

            case Stage::erase:
            {
                dropLeading (inbox, 0x7E);

                if (inbox.size() < 4)
                    return;

                code = inbox.substr (0, 4);
                inbox.erase (0, 4);
                // Copied under the lock, as the reply is chosen after the unlock.
                const bool fails = eraseFails;
                stage = fails ? Stage::done : Stage::blocks;
                guard.unlock();

                // The wall plates' boot loader erases once the line runs at the transfer speed.
                if (board == Board::bootLoader && ! awaitSpeed (460800))
                    return;

                reply (fails ? bytes ({ 0x05, 0x08, 0x01 }) : bytes ({ 0x06, 0x02, 0x03 }));
                break;
            }

            case Stage::blocks:
            {
                const size_t size = board == Board::cpuBoard ? 16384 : board == Board::bootLoader ? 8192 : 4098;
                const bool withCRC = board == Board::cpuBoard || board == Board::bootLoader;
                // takeBlock() locks the mutex itself, so it must be free here.
                guard.unlock();

                if (! takeBlock (size, withCRC))
                    return;

                break;
            }

            // Reached in the same loop right after the last acknowledgement, without waiting for
            // another byte.
            case Stage::prompt:
                guard.unlock();

                if (! awaitSpeed (57600))
                    return;

                guard.lock();
                stage = Stage::tail;
                guard.unlock();
                reply ("U-Boot 2.1\r\nHit any key to stop autoboot: ");
                break;

            case Stage::tail:
                tailBytes += inbox;
                inbox.clear();
                return;

            // Later bytes are dropped from the inbox but still show in received().
            case Stage::done:
                inbox.clear();
                return;
        }
    }
}
