#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

/** The boot firmware of a Varnel-family board at the far end of a USB serial line, played on
    the master side of a pseudo-terminal: the program under test opens the terminal by path(),
    and may close and reopen it at another speed (the loader sees the speed the line was last
    set to, and answers a step that follows a speed change only once the line has it). The
    loader's own thread answers with the board's bytes, checks every flash block's CRC-32 and
    keeps what it was sent.

    Boards:
    - cpuBoard: 0x07 0x01 0x06 -> 0x0C 0x06 0x09 and the boot ID; 0x40 (at 115,200) -> 0xBF 0x0D
      0 0; the recovery program (programSize bytes); 0x7E (at 460,800) -> 0x03 0x03; the erase
      code -> 0x06 0x02 0x03; blocks of 16,384; after the last one, at 57,600, the autoboot
      prompt; what follows is the tail.
    - mainBoard, ioBoards, frontPanel: the start bytes -> 0x0C 0x06 0x09 (the main board adds its
      boot ID), then 0x01 0x02 0x03 0x04 before every block of 4,098 bytes and after the last.
    - bootLoader: 0x7E -> 0x0C 0x06 0x09 and 0x03; the erase code (at 460,800) -> 0x06 0x02 0x03;
      blocks of 8,192 bytes.
    - console: nothing by itself; the test prints with say(). */
class SimSerialLoader
{
public:
    enum class Board { cpuBoard, mainBoard, ioBoards, frontPanel, bootLoader, console };

    explicit SimSerialLoader (Board board, int blockCount = 0);
    ~SimSerialLoader();

    const std::string& path() const noexcept { return terminalPath; }

    //==============================================================================
    /** What the board names itself with (the CPU board's 0x20 0x50 by default). */
    void setBootID (const std::string& bytes);
    /** The recovery program's length the CPU board expects. */
    void setProgramSize (size_t bytes);
    /** The board answers the block with this instead of its acknowledgement. */
    void failBlock (int index, const std::string& reply);
    /** The erase ends with the erase failure bytes. */
    void failErase();
    /** The board never answers. */
    void stayQuiet() { quiet = true; }
    /** Prints the text on the line. */
    void say (const std::string& text);

    //==============================================================================
    /** Every byte the program sent, in order. */
    std::string received();
    /** The start bytes, the recovery program, the erase code and what came after the last block. */
    std::string start();
    std::string program();
    std::string eraseCode();
    std::string tail();
    /** The flash as the blocks wrote it (a block sent as 0x02 counts as its 0xFF bytes). */
    std::string flash();
    int blocksReceived();
    int erasedBlocksReceived();
    /** The line speed of the program's last open (0: not opened yet). */
    int lineSpeed() const;

    /** Waits until the program has sent at least n bytes in all. */
    bool waitForBytes (size_t n, int timeoutMs = 20000);

private:
    void run();
    void consume();
    bool takeBlock (size_t size, bool withCRC);
    void reply (const std::string& bytes);
    /** Waits until the program's line runs at the speed (a reopen happened). */
    bool awaitSpeed (int speed);

    enum class Stage { start, bootROM, program, ready, erase, blocks, prompt, tail, done };

    const Board board;
    const int blockCount;
    int master = -1;
    std::string terminalPath;
    std::thread thread;
    std::atomic<bool> stopping { false };

    std::mutex lock;
    std::string inbox, all, startBytes, programBytes, code, tailBytes, flashBytes, bootID;
    std::string failReply;
    int failIndex = -1;
    int blocks = 0, erasedBlocks = 0;
    size_t programSize = 0;
    bool eraseFails = false;
    std::atomic<bool> quiet { false };
    Stage stage = Stage::start;
};
