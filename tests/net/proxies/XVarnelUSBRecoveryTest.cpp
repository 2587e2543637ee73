#include "ids/XVarnelDeviceID.h"
#include "ids/images/XVarnelFirmware.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XProxyClock.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "services/XLiteral.h"
#include "services/XSystemSetting.h"
#include "support/TestGui.h"
#include "support/units/SimSerialLoader.h"

#include <thread>

namespace XVarnelUSBRecoveryTestDetail
{
using Board = SimSerialLoader::Board;

/** The proxy clock for a dialogue: each pass's 20 ms go by once the pass sleeps, after the
    given wall time (0: at once), so a loader on the other thread keeps up with the passes. */
class PassClock
{
public:
    explicit PassClock (int wallMsPerPass) : wallMs (wallMsPerPass)
    {
        driver = std::thread ([this]
        {
            while (! stop)
            {
                if (XProxyClock::XgetSleeperCount() > 0)
                    clock.XadvanceMs (20);

                if (wallMs > 0)
                    std::this_thread::sleep_for (std::chrono::milliseconds (wallMs));
                else
                    std::this_thread::yield();
            }
        });
    }

    ~PassClock()
    {
        stop = true;
        driver.join();
    }

private:
    XProxyClock::XScopedManualClock clock;
    const int wallMs;
    std::atomic<bool> stop { false };
    std::thread driver;
};

std::string bytes (std::initializer_list<int> values)
{
    std::string s;

    for (const int v : values)
        s += (char) v;

    return s;
}

juce::MemoryBlock blockOf (const std::string& s) { return juce::MemoryBlock (s.data(), s.size()); }

std::string text (int row) { return XLiteral::XgetLiteral (row).toStdString(); }

std::string littleEndian (juce::uint32 code)
{
    return bytes ({ (int) (code & 0xFF), (int) ((code >> 8) & 0xFF), (int) ((code >> 16) & 0xFF), (int) (code >> 24) });
}

/** A flash image of all 0xFF with a few blocks of data, the first byte of each block its number. */
std::string flashImage (size_t blockSize, std::initializer_list<int> dataBlocks)
{
    std::string image (XVarnelDeviceProxy::C_usbFlashImageSize, (char) 0xFF);

    for (const int b : dataBlocks)
        for (size_t i = 0; i < blockSize; ++i)
            image[(size_t) b * blockSize + i] = (char) ((b + i) & 0x7F);

    return image;
}

/** USB recovery of Varnel-family boards through their proxies against simulated boot firmware
    on a pseudo-terminal. */
class XVarnelUSBRecoveryTest : public ProxyFixture
{
protected:
    template <typename Proxy = XVarnelDeviceProxy>
    static std::unique_ptr<Proxy> proxyOfBlankUnit()
    {
        auto proxy = std::make_unique<Proxy> (new XVarnelDeviceID());
        proxy->XobjectInitialize();
        return proxy;
    }

    /** Runs the call on its own thread while the test pumps the proxy's actions; its result. */
    static bool runPumping (const std::function<bool()>& call, int timeoutMs = 120000)
    {
        std::atomic<bool> done { false };
        bool result = false;
        std::thread worker ([&] { result = call(); done = true; });
        const bool finished = pumpUntil ([&] { return done.load(); }, timeoutMs);
        worker.join();
        pumpMessages();
        EXPECT_TRUE (finished);
        return result;
    }

    static std::string usbText (XPelorandDeviceProxy& proxy)
    {
        const juce::ScopedLock sl (proxy.usbLock);
        return proxy.usbProgressText.toStdString();
    }

    static double usbFraction (XPelorandDeviceProxy& proxy)
    {
        const juce::ScopedLock sl (proxy.usbLock);
        return proxy.usbProgressFraction;
    }
};

TEST_F (XVarnelUSBRecoveryTest, ABootPromptStartsTheRecoverySystemOrADiagnosticTest)
{
    struct Case { const char* name; int type; std::string printed, expected; };
    const std::vector<Case> cases {
        { "recovery, first prompt form",  6, "U-Boot\r\nHit any key to stop autoboot: ",   "\r\r\r\r\rrun rcvboot\r" },
        { "recovery, second prompt form", 6, "Hit 'ENTER' to stop autoboot: 3",              "\r\r\r\r\rrun rcvboot\r" },
        { "quick diagnostic test",        7, "boot...\r\nSeting MAC Address\r\n",            "g1" },
        { "full diagnostic test",         8, "Seting MAC Address",                           "g0" },
    };

    PassClock clock (1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SimSerialLoader console (Board::console);
        auto proxy = proxyOfBlankUnit();
        ProxyEventRecorder events (*proxy);

        std::thread powerCycle ([&]
        {
            // The unit prints once the program listens on the line.
            for (int i = 0; i < 20000 && console.lineSpeed() != 57600; ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            console.say ("noise " + std::string (40000, 'x') + c.printed);
        });

        EXPECT_TRUE (runPumping ([&] { return proxy->XperformRemoteCommand (C_proxyCommandRecoveryBoot, { juce::var (juce::String (console.path())), c.type }); }));
        powerCycle.join();

        EXPECT_TRUE (console.waitForBytes (c.expected.size()));
        EXPECT_EQ (console.received(), c.expected);
        EXPECT_EQ (usbText (*proxy), text (331));
        EXPECT_EQ (usbFraction (*proxy), 1.0);
        EXPECT_EQ (events.count ("m"), 1);
    }
}

TEST_F (XVarnelUSBRecoveryTest, ARecoveryBootIsRefusedOrAbortedWithoutBootingTheUnit)
{
    SimSerialLoader console (Board::console);
    auto proxy = proxyOfBlankUnit();
    ProxyEventRecorder events (*proxy);

    // Wrong boot kinds and no port: logged, no port opened.
    for (const int type : { 5, 9 })
        EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandRecoveryBoot, { juce::var (juce::String (console.path())), type }));

    EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandRecoveryBoot, { juce::var (juce::String()), 6 }));
    EXPECT_EQ (logCount ("XVarnelDeviceProxy::xbootDeviceIntoRecoveryMode: Invalid boot type"), 2);
    EXPECT_EQ (logCount ("XVarnelDeviceProxy::xbootDeviceIntoRecoveryMode: Invalid serial port"), 1);
    EXPECT_NE (console.lineSpeed(), 57600);

    // The user aborts while the unit has not printed its prompt.
    PassClock clock (1);
    std::thread user ([&]
    {
        for (int i = 0; i < 20000 && console.lineSpeed() != 57600; ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        proxy->usbAbortRequest = true;
    });

    EXPECT_FALSE (runPumping ([&] { return proxy->XperformRemoteCommand (C_proxyCommandRecoveryBoot, { juce::var (juce::String (console.path())), 6 }); }));
    user.join();
    EXPECT_EQ (usbText (*proxy), text (247));
    EXPECT_EQ (usbFraction (*proxy), 0.0);
    EXPECT_EQ (events.count ("n"), 1);
    EXPECT_TRUE (console.received().empty());
}

TEST_F (XVarnelUSBRecoveryTest, MainIOAndFrontPanelBoardsTakeTheirBlocksOneAcknowledgementAtATime)
{
    const auto image = [] (size_t blocks)
    {
        std::string s (256 + 4096 * blocks, '\0');

        for (size_t i = 0; i < s.size(); ++i)
            s[i] = (char) (i * 7 + i / 4098);

        return s;
    };

    struct Case
    {
        const char* name;
        int type;
        size_t blocks;
        std::string bootID, start;
        int failAt;
        std::string failReply;
        bool succeeds;
        int finalRow;
        int sent;
    };

    const std::vector<Case> cases {
        { "main board",                   2, 10, bytes ({ 0x22, 0x11 }), bytes ({ 0x05, 0x03, 0x08 }), -1, {}, true, 253, 10 },
        { "I/O boards",                   4, 3,  {}, bytes ({ 0x06, 0x09, 0x02, 0x11, 0x22 }), -1, {}, true, 253, 3 },
        { "front panel",                  5, 2,  {}, bytes ({ 0x08, 0x02, 0x07, 0x11, 0x22 }), -1, {}, true, 253, 2 },
        { "no block at all",              2, 0,  bytes ({ 0x22, 0x11 }), bytes ({ 0x05, 0x03, 0x08 }), -1, {}, true, 253, 0 },
        { "boot ID in the file's order",  2, 3,  bytes ({ 0x11, 0x22 }), bytes ({ 0x05, 0x03, 0x08 }), -1, {}, false, 301, 0 },
        { "block written wrong",          4, 5,  {}, bytes ({ 0x06, 0x09, 0x02, 0x11, 0x22 }), 2, bytes ({ 0x01, 0x02, 0x03, 0x05 }), false, 313, 3 },
        { "block CRC wrong",              2, 5,  bytes ({ 0x22, 0x11 }), bytes ({ 0x05, 0x03, 0x08 }), 1, bytes ({ 0x01, 0x02, 0x03, 0x06 }), false, 310, 2 },
        { "SPI data error",               5, 5,  {}, bytes ({ 0x08, 0x02, 0x07, 0x11, 0x22 }), 0, bytes ({ 0x01, 0x02, 0x03, 0x07 }), false, 314, 1 },
    };

    PassClock clock (1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto board = c.type == 2 ? Board::mainBoard : c.type == 4 ? Board::ioBoards : Board::frontPanel;
        SimSerialLoader loader (board, (int) c.blocks);
        loader.setBootID (c.bootID);

        if (c.failAt >= 0)
            loader.failBlock (c.failAt, c.failReply);

        auto proxy = proxyOfBlankUnit();
        ProxyEventRecorder events (*proxy);
        const auto sent = image (c.blocks);

        EXPECT_EQ (runPumping ([&] { return proxy->xprocessVarnelUSBMainIOFirmwareUpgrade (c.type, juce::String (loader.path()), blockOf (sent), 0x11, 0x22); }),
                   c.succeeds);

        EXPECT_EQ (loader.start(), c.start);
        EXPECT_EQ (loader.blocksReceived(), c.sent);
        const auto accepted = (size_t) (c.failAt >= 0 ? c.failAt : c.sent);
        EXPECT_EQ (loader.flash(), sent.substr (0, accepted * 4098));
        EXPECT_EQ (usbText (*proxy), text (c.finalRow));
        EXPECT_EQ (usbFraction (*proxy), c.succeeds ? 1.0 : 0.0);
        EXPECT_EQ (events.count (c.succeeds ? "m" : "n"), 1);
    }

    // Images too short for their blocks, or for any: refused before the port opens.
    SimSerialLoader untouched (Board::mainBoard, 1);
    auto proxy = proxyOfBlankUnit();

    for (const size_t size : { (size_t) 0, (size_t) 100, (size_t) 256 + 4096 * 3000 })
        EXPECT_FALSE (proxy->xprocessVarnelUSBMainIOFirmwareUpgrade (2, juce::String (untouched.path()), blockOf (std::string (size, 'a')), 1, 2));

    EXPECT_FALSE (proxy->xprocessVarnelUSBMainIOFirmwareUpgrade (2, {}, blockOf (image (1)), 1, 2));
    EXPECT_EQ (logCount ("XVarnelDeviceProxy::xprocessVarnelUSBMainIOFirmwareUpgrade: Invalid firmware data or serial port"), 4);
    EXPECT_NE (untouched.lineSpeed(), 57600);
}

TEST_F (XVarnelUSBRecoveryTest, WallPlatesAndDorvePlatesTakeTheirFlashThroughTheBootLoader)
{
    struct Case { const char* name; bool dorve; int type; juce::uint16 bootID; };
    const std::vector<Case> cases {
        { "XLR wall plate", false, 12, 0x612D },
        { "Dorve plate",    true,  2,  0x6120 },
    };

    PassClock clock (1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SimSerialLoader loader (Board::bootLoader, 4096);
        std::unique_ptr<XVarnelDeviceProxy> proxy;

        if (c.dorve)
            proxy = proxyOfBlankUnit<XQVTDorveDeviceProxy>();
        else
            proxy = proxyOfBlankUnit<XVarnelQVTIODeviceProxy>();

        ProxyEventRecorder events (*proxy);
        XVarnelRecoveryFirmware::Ptr firmware (new XVarnelRecoveryFirmware (c.type));
        auto* recovery = static_cast<XVarnelRecoveryFirmware*> (firmware.get());
        auto image = flashImage (8192, { 0, 33, 4095 });
        recovery->part1 = blockOf (image);
        recovery->XsetSerialPortName (juce::String (loader.path()));

        EXPECT_TRUE (runPumping ([&] { return proxy->XperformRemoteCommand (C_proxyCommandUSBFirmware, { juce::var (firmware.get()) }); }, 300000));

        // The boot loader got every block, the kind's boot ID written into block 33.
        image[XVarnelRecoveryFirmware::C_bootIDOffset] = (char) (c.bootID & 0xFF);
        image[XVarnelRecoveryFirmware::C_bootIDOffset + 1] = (char) (c.bootID >> 8);
        EXPECT_EQ (loader.blocksReceived(), 4096);
        EXPECT_EQ (loader.erasedBlocksReceived(), 4093);
        EXPECT_TRUE (loader.flash() == image);
        EXPECT_EQ (loader.eraseCode(), littleEndian (XSystemSetting::C_Singleton.bootLoaderEraseCode.load()));
        EXPECT_EQ (usbText (*proxy), text (253));
        EXPECT_EQ (usbFraction (*proxy), 1.0);
        EXPECT_EQ (events.count ("j"), 1);
        EXPECT_EQ (events.count ("m"), 1);
        EXPECT_FALSE (proxy->usbUpgradeRunning.load());
        EXPECT_FALSE (proxy->xgetVarnelSnapshot()->firmwareUpgrading);
    }
}

TEST_F (XVarnelUSBRecoveryTest, ABootLoaderThatFailsOrNeverAnswersEndsTheUpgrade)
{
    struct Case { const char* name; std::function<void (SimSerialLoader&)> script; int finalRow; int wallMs; };
    const std::vector<Case> cases {
        { "CRC of a block wrong",  [] (SimSerialLoader& l) { l.failBlock (1, bytes ({ 0x08, 0x02, 0x09 })); }, 310, 1 },
        { "block written wrong",   [] (SimSerialLoader& l) { l.failBlock (0, bytes ({ 0x09, 0x04, 0x07 })); }, 313, 1 },
        { "erase failed",          [] (SimSerialLoader& l) { l.failErase(); }, 484, 1 },
        { "no answer at all",      [] (SimSerialLoader& l) { l.stayQuiet(); }, 248, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PassClock clock (c.wallMs);
        SimSerialLoader loader (Board::bootLoader, 4096);
        c.script (loader);
        auto proxy = proxyOfBlankUnit();
        ProxyEventRecorder events (*proxy);

        EXPECT_FALSE (runPumping ([&] { return proxy->xprocessDorveUSBFirmwareUpgrade (juce::String (loader.path()), blockOf (flashImage (8192, { 0, 1, 2 }))); }));
        EXPECT_EQ (usbText (*proxy), text (c.finalRow));
        EXPECT_EQ (usbFraction (*proxy), 0.0);
        EXPECT_EQ (events.count ("n"), 1);
        EXPECT_LE (loader.blocksReceived(), 2);
    }

    // Refused: a short image, a second load on the same proxy, a record of no Varnel unit.
    SimSerialLoader untouched (Board::bootLoader, 4096);
    auto plate = proxyOfBlankUnit<XVarnelQVTIODeviceProxy>();
    XVarnelRecoveryFirmware::Ptr firmware (new XVarnelRecoveryFirmware (12));
    auto* recovery = static_cast<XVarnelRecoveryFirmware*> (firmware.get());
    recovery->XsetSerialPortName (juce::String (untouched.path()));
    recovery->part1 = blockOf (std::string (XVarnelRecoveryFirmware::C_bootIDOffset, 'a'));
    EXPECT_FALSE (plate->xloadDeviceUSBFirmware (recovery));
    EXPECT_EQ (logCount ("XVarnelRecoveryFirmware::XreplaceDorveFirmwareInfo: Invalid data buffer : BootID segment not exists"), 1);

    recovery->part1 = blockOf (std::string (XVarnelRecoveryFirmware::C_bootIDOffset + 2, 'a'));
    EXPECT_FALSE (plate->xloadDeviceUSBFirmware (recovery));
    EXPECT_EQ (logCount ("XVarnelDeviceProxy::xprocessVarnelUSBMainIOFirmwareUpgrade: Invalid firmware data or serial port"), 1);

    plate->usbUpgradeRunning = true;
    EXPECT_FALSE (plate->xloadDeviceUSBFirmware (recovery));
    EXPECT_EQ (logCount ("XVarnelQVTIODeviceProxy::xloadDeviceUSBFirmware: Loading already in progress! Abort!"), 1);
    plate->usbUpgradeRunning = false;

    XVarnelRecoveryFirmware::Ptr dsp (new XVarnelRecoveryFirmware (QUELTO_VARNEL_RECOVERY_DSP));
    static_cast<XVarnelRecoveryFirmware*> (dsp.get())->XsetSerialPortName (juce::String (untouched.path()));
    EXPECT_FALSE (plate->xloadDeviceUSBFirmware (dsp.get()));
    EXPECT_EQ (logCount ("XVarnelQVTIODeviceProxy::xloadDeviceUSBFirmware: Invalid recovery type! Operation aborted"), 1);
    EXPECT_TRUE (untouched.received().empty());
}

TEST_F (XVarnelUSBRecoveryTest, ACPUBoardTakesTheRecoveryProgramThenItsWholeFlash)
{
    PassClock clock (2);
    SimSerialLoader loader (Board::cpuBoard, 2048);
    const std::string program = "PROGRAM-WORDS-OK!!";   // 18 bytes: 4 words, 2 bytes not sent
    loader.setProgramSize (16);
    auto proxy = proxyOfBlankUnit();
    ProxyEventRecorder events (*proxy);
    const auto image = flashImage (16384, { 0, 99, 100, 2047 });

    XVarnelRecoveryFirmware::Ptr firmware (new XVarnelRecoveryFirmware (QUELTO_VARNEL_RECOVERY_DSP));
    auto* recovery = static_cast<XVarnelRecoveryFirmware*> (firmware.get());
    recovery->part1 = blockOf (program);
    recovery->part2 = blockOf (image);
    recovery->XsetSerialPortName (juce::String (loader.path()));

    EXPECT_TRUE (runPumping ([&] { return proxy->XperformRemoteCommand (C_proxyCommandUSBFirmware, { juce::var (firmware.get()) }); }, 300000));
    EXPECT_EQ (loader.start(), bytes ({ 0x07, 0x01, 0x06 }));
    EXPECT_EQ (loader.program(), program.substr (0, 16));
    EXPECT_EQ (loader.eraseCode(), littleEndian (XSystemSetting::C_Singleton.cpuBoardEraseCode.load()));
    EXPECT_EQ (loader.blocksReceived(), 2048);
    EXPECT_EQ (loader.erasedBlocksReceived(), 2044);
    EXPECT_TRUE (loader.flash() == image);
    EXPECT_TRUE (waitUntil ([&] { return loader.tail().size() >= 17; }, 10000));
    EXPECT_EQ (loader.tail(), "\r\r\r\r\rrun rcvboot\r");
    EXPECT_EQ (usbText (*proxy), text (253));
    EXPECT_EQ (events.count ("m"), 1);

    // An image one byte short is refused before the port opens.
    SimSerialLoader untouched (Board::cpuBoard, 2048);
    EXPECT_FALSE (proxy->xprocessVarnelUSBDSPFirmwareUpgrade (juce::String (untouched.path()), blockOf (program), blockOf (image.substr (1))));
    EXPECT_EQ (logCount ("XVarnelDeviceProxy::xprocessVarnelUSBDSPFirmwareUpgrade: Invalid firmware data or serial port"), 1);
    EXPECT_NE (untouched.lineSpeed(), 57600);

    // Other kinds go nowhere: a boot kind on command 24 raises and lowers the flags, opens nothing.
    XVarnelRecoveryFirmware::Ptr boot (new XVarnelRecoveryFirmware (QUELTO_VARNEL_RECOVERY_BOOT));
    static_cast<XVarnelRecoveryFirmware*> (boot.get())->XsetSerialPortName (juce::String (untouched.path()));
    EXPECT_FALSE (proxy->XperformRemoteCommand (C_proxyCommandUSBFirmware, { juce::var (boot.get()) }));
    EXPECT_FALSE (proxy->usbUpgradeRunning.load());
    EXPECT_FALSE (proxy->xgetVarnelSnapshot()->firmwareUpgrading);
    EXPECT_TRUE (untouched.received().empty());
}

TEST_F (XVarnelUSBRecoveryTest, ACPUBoardThatFailsItsEraseOrNamesAnotherBootIDEndsTheUpgrade)
{
    struct Case { const char* name; std::function<void (SimSerialLoader&)> script; int finalRow; };
    const std::vector<Case> cases {
        { "erase failed",       [] (SimSerialLoader& l) { l.failErase(); }, 484 },
        { "another boot ID",    [] (SimSerialLoader& l) { l.setBootID (bytes ({ 0x22, 0x50 })); }, 301 },
        { "CRC of a block wrong", [] (SimSerialLoader& l) { l.failBlock (0, bytes ({ 0x08, 0x02, 0x09 })); }, 310 },
        { "verification failed",  [] (SimSerialLoader& l) { l.failBlock (0, bytes ({ 0x09, 0x04, 0x07 })); }, 309 },
    };

    PassClock clock (2);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        SimSerialLoader loader (Board::cpuBoard, 2048);
        loader.setProgramSize (4);
        c.script (loader);
        auto proxy = proxyOfBlankUnit();
        ProxyEventRecorder events (*proxy);

        EXPECT_FALSE (runPumping ([&] { return proxy->xprocessVarnelUSBDSPFirmwareUpgrade (juce::String (loader.path()), blockOf ("WORD"), blockOf (flashImage (16384, { 0 }))); }));
        EXPECT_EQ (usbText (*proxy), text (c.finalRow));
        EXPECT_EQ (events.count ("n"), 1);
        EXPECT_LE (loader.blocksReceived(), 1);
    }
}
}
