#include "ids/XPelorandDeviceID.h"
#include "ids/images/XQueltoFirmware.h"
#include "net/SerialTestSupport.h"
#include "net/protocols/PelorandServiceFixture.h"
#include "net/proxies/ProxyTestSupport.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/proxies/XProxyClock.h"
#include "services/XUtility.h"

#include <poll.h>

namespace XPelorandFirmwareTestDetail
{
    using SerialPortTestDetail::TerminalPair;

    /** An image of given bytes, as the firmware manager hands it over. */
    struct TestFirmware : XQueltoFirmware
    {
        void setBytes (const std::string& bytes) { data.replaceAll (bytes.data(), bytes.size()); }
    };

    XQueltoFirmware::Ptr firmwareOf (int type, const std::string& bytes, const juce::String& port = {})
    {
        auto* firmware = new TestFirmware();
        firmware->firmwareType = type;
        firmware->setBytes (bytes);
        firmware->serialPortName = port;
        return XQueltoFirmware::Ptr (firmware);
    }

    std::string imageOf (size_t size)
    {
        std::string image (size, '\0');

        for (size_t i = 0; i < size; ++i)
            image[i] = (char) ((i * 7 + 3) & 0xFF);

        return image;
    }

    /** A boot-loader image: records of six characters and the trailer (boot ID 01 2A). */
    std::string usbImageOf (int records)
    {
        std::string text;

        for (int r = 0; r < records; ++r)
            text += juce::String::formatted ("%02X00%02X", r, r).toStdString();

        return text + juce::String::formatted ("%04X0006012A", records).toStdString() + "\r\n";
    }

    /** The unit's boot loader on the far end of a pseudo-terminal: what it answers, step by step. */
    struct BootLoader
    {
        enum class Start { prompt, splitPrompt, promptAfterPowerCycle, silent };

        BootLoader (TerminalPair& pty, Start startKind, int recordsToAcknowledge, std::function<bool()> powerCycled)
            : unit (pty), start (startKind), acknowledged (recordsToAcknowledge), asked (std::move (powerCycled)),
              thread ([this] { run(); }) {}

        ~BootLoader() { finish(); }

        /** Stops the loader and waits for its thread: what it recorded may be read after. */
        void finish()
        {
            stop = true;

            if (thread.joinable())
                thread.join();
        }

        void say (const std::string& bytes) { (void) ::write (unit.device, bytes.data(), bytes.size()); }

        /** Up to n bytes, waiting at most timeoutMs (or until stopped). */
        std::string read (size_t n, int timeoutMs = 60000)
        {
            std::string got;
            const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

            while (got.size() < n && ! stop && juce::Time::getMillisecondCounter() < end)
            {
                pollfd entry { unit.device, POLLIN, 0 };

                if (::poll (&entry, 1, 10) <= 0)
                    continue;

                char c[512];
                const auto k = ::read (unit.device, c, juce::jmin (sizeof (c), n - got.size()));

                if (k > 0)
                    got.append (c, (size_t) k);
            }

            return got;
        }

        void run()
        {
            if (start == Start::silent)
                return;

            if (start == Start::promptAfterPowerCycle)
                while (! stop && ! asked())
                    juce::Thread::sleep (5);

            // A boot loader repeats its prompt until the start packet comes (the PC empties its
            // input first, so one early prompt may be lost).
            while (! stop && startPacket.size() < 4)
            {
                if (start == Start::splitPrompt)
                {
                    say ("\x03");
                    juce::Thread::sleep (30);
                    say ("\x03");
                }
                else
                {
                    say ("\x03\x03");
                }

                startPacket += read (4 - startPacket.size(), 100);
            }

            if (stop)
                return;

            say ("\x06\x02\x03");

            for (int r = 0; r < acknowledged && ! stop; ++r)
            {
                records.push_back (read (6));
                say ("\x06\x02\x03");
            }
        }

        TerminalPair& unit;
        const Start start;
        const int acknowledged;
        std::function<bool()> asked;
        std::atomic<bool> stop { false };
        std::string startPacket;
        std::vector<std::string> records;
        std::thread thread;
    };
}

using namespace XPelorandFirmwareTestDetail;

/** Firmware upgrades of a Pelorand unit: over the network against a simulated unit through the
    running service, and over a serial link to a scripted boot loader. */
class XPelorandFirmwareTest : public PelorandServiceFixture
{
protected:
    void SetUp() override
    {
        PelorandServiceFixture::SetUp();
        unit = &addUnit (0x001C2A000401ull);
        proxy = std::make_unique<XPelorandDeviceProxy> (unit->identityCopy().release());
        proxy->XobjectInitialize();
        events = std::make_unique<ProxyEventRecorder> (*proxy);
    }

    void TearDown() override
    {
        XProxyProcessorPool::XdeleteInstance();
        pumpMessages();
        events.reset();
        proxy.reset();
        PelorandServiceFixture::TearDown();
    }

    bool run (XProxyCommandType command, XQueltoFirmware* firmware)
    {
        return proxy->XperformRemoteCommand (command, { juce::var (firmware) });
    }

    bool upgrading() { return proxy->XisFirmwareUpgrading(); }

    juce::String usbText()
    {
        const juce::ScopedLock sl (proxy->usbLock);
        return proxy->usbProgressText;
    }

    double usbFraction()
    {
        const juce::ScopedLock sl (proxy->usbLock);
        return proxy->usbProgressFraction;
    }

    int commandsSeen (unsigned command)
    {
        int n = 0;

        for (auto c : unit->receivedCommands())
            n += c == command ? 1 : 0;

        return n;
    }

    SimPelorandUnit* unit = nullptr;
    std::unique_ptr<XPelorandDeviceProxy> proxy;
    std::unique_ptr<ProxyEventRecorder> events;
};

TEST_F (XPelorandFirmwareTest, ANetworkUpgradeLoadsReadsBackAndRunsTheImage)
{
    struct Case { int type; int segment; size_t size; };
    const Case cases[] = {
        { QUELTO_FIRMWARE_PELORAND, 512, 1300 },
        { QUELTO_FIRMWARE_PELORAND_ZIP, 4096, 9000 },
    };

    for (const auto& c : cases)
    {
        unit->clearReceived();
        unit->firmwareSegment = c.segment;
        proxy->XcheckAndUpdateDeviceID (unit->identityCopy().get());
        const auto image = imageOf (c.size);
        auto firmware = firmwareOf (c.type, image);

        EXPECT_TRUE (run (C_proxyCommandFirmware, firmware.get())) << c.type << ": " << logText();
        EXPECT_EQ (unit->blob (SimPelorandUnit::Blob::firmware), image) << c.type;
        EXPECT_TRUE (upgrading()) << c.type;
        EXPECT_FALSE (proxy->XisMultiStepBusy());

        // Loaded (34), read back (33), then run (41) once, after the read-back ended. The run
        // command is sent without waiting for an answer: wait until the unit has it.
        ASSERT_TRUE (waitUntil ([&] { return commandsSeen (41) == 1; })) << c.type;
        const auto commands = unit->receivedCommands();
        const auto run41 = std::find (commands.begin(), commands.end(), 41u);
        ASSERT_NE (run41, commands.end()) << c.type;
        EXPECT_EQ (std::count (commands.begin(), commands.end(), 41u), 1);
        EXPECT_NE (std::find (commands.begin(), run41, 34u), run41);
        EXPECT_NE (std::find (commands.begin(), run41, 33u), run41);
        EXPECT_EQ (std::count (commands.begin(), commands.end(), 36u), (long) ((c.size + c.segment - 1) / c.segment)) << c.type;
    }

    EXPECT_TRUE (pumpUntil ([&] { return events->count ("j") >= 2; }));
}

TEST_F (XPelorandFirmwareTest, ACopyThatDiffersIsNeverRun)
{
    const auto image = imageOf (700);
    unit->damageReads ({ SimPelorandUnit::Blob::firmware });
    auto firmware = firmwareOf (QUELTO_FIRMWARE_PELORAND, image);

    EXPECT_FALSE (run (C_proxyCommandFirmware, firmware.get()));
    const auto expected = "XPelorandDeviceProxy::xloadDeviceFirmware: Validation error at positoin :0 value:" + juce::String ((int) (unsigned char) image[0])
                        + " device value:" + juce::String ((int) (unsigned char) (image[0] ^ 0xFF));
    EXPECT_EQ (logCount (expected), 1) << logText();
    EXPECT_EQ (commandsSeen (41), 0);
    EXPECT_FALSE (upgrading());
    EXPECT_FALSE (proxy->XisMultiStepBusy());
}

TEST_F (XPelorandFirmwareTest, AnApplicationPackageGoesInOneMessage)
{
    const auto package = imageOf (5000);
    auto firmware = firmwareOf (QUELTO_FIRMWARE_TAVLIN, package);

    EXPECT_TRUE (run (C_proxyCommandFirmware, firmware.get())) << logText();
    EXPECT_EQ (unit->pcData ("AndroidApp.zip"), package);
    EXPECT_TRUE (upgrading());

    // Too small a package never leaves.
    auto tiny = firmwareOf (QUELTO_FIRMWARE_TAVLIN, imageOf (13));
    EXPECT_FALSE (run (C_proxyCommandFirmware, tiny.get()));
    EXPECT_EQ (logCount ("XPelorandDeviceProxy::xloadAndroidDeviceFirmware: Invalid buffer size!"), 1);
}

TEST_F (XPelorandFirmwareTest, CommandsWithoutAFirmwareOfTheirKindAreRefused)
{
    TerminalPair pty;
    const auto usb = usbImageOf (2);
    struct Case { XProxyCommandType command; XQueltoFirmware::Ptr firmware; const char* log; };
    const Case cases[] = {
        { C_proxyCommandFirmware, nullptr, nullptr },
        { C_proxyCommandFirmware, firmwareOf (QUELTO_FIRMWARE_VARNEL, imageOf (100)), nullptr },
        { C_proxyCommandFirmware, firmwareOf (QUELTO_FIRMWARE_PELORAND, std::string()), "XPelorandDeviceProxy::xloadDeviceFirmware: Invalid buffer size!" },
        { C_proxyCommandUSBFirmware, nullptr, nullptr },
        { C_proxyCommandUSBFirmware, firmwareOf (QUELTO_FIRMWARE_PELORAND_ZIP, usb, pty.path), nullptr },
        { C_proxyCommandUSBFirmware, firmwareOf (QUELTO_FIRMWARE_PELORAND, usb), "Null firmware data or null serial port passed in!" },
        { C_proxyCommandUSBFirmware, firmwareOf (QUELTO_FIRMWARE_PELORAND, "0123456789012", pty.path), "Invalid buffer size or invalid buffer data!" },
    };

    for (const auto& c : cases)
    {
        const auto before = logText().length();
        EXPECT_FALSE (run (c.command, c.firmware.get())) << (int) c.command;

        if (c.log != nullptr)
        {
            EXPECT_TRUE (logText().substring (before).contains (c.log)) << c.log;
        }
    }

    EXPECT_EQ (commandsSeen (34) + commandsSeen (41), 0);
    EXPECT_FALSE (upgrading());

    // The queueing entries: a null image is refused at once; an image is queued with its reference.
    juce::String error;
    EXPECT_FALSE (proxy->XloadFirmwareFile (nullptr, error));
    EXPECT_TRUE (error.isEmpty());
}

TEST_F (XPelorandFirmwareTest, AUSBUpgradeTalksToTheBootLoaderRecordByRecord)
{
    struct Case
    {
        BootLoader::Start start;
        int records;
        int progressSteps;   // "l" actions: initialising, power cycle, power-up, one per record after the first
    };

    const Case cases[] = {
        { BootLoader::Start::prompt, 3, 3 },
        { BootLoader::Start::splitPrompt, 1, 1 },
        { BootLoader::Start::promptAfterPowerCycle, 1, 3 },
    };

    for (const auto& c : cases)
    {
        TerminalPair pty;
        const auto image = usbImageOf (c.records);
        auto firmware = firmwareOf (QUELTO_FIRMWARE_PELORAND, image, pty.path);
        events->actions.clear();

        BootLoader loader (pty, c.start, c.records, [this] { return usbText() == "Please Power cycle the device ..."; });
        juce::String error;
        ASSERT_TRUE (proxy->XloadUSBFirmwareFile (firmware.get(), error));
        ASSERT_TRUE (pumpUntil ([&] { return events->count ("m") + events->count ("n") == 1; }, 60000)) << usbText();

        EXPECT_EQ (events->count ("m"), 1) << usbText();
        EXPECT_EQ (usbText(), "USB upgrade successful.");
        EXPECT_EQ (usbFraction(), 1.0);
        EXPECT_EQ (events->count ("l"), c.progressSteps) << (int) c.start;

        // The pool thread clears the flags just after it posts the outcome.
        EXPECT_TRUE (pumpUntil ([&] { return ! proxy->usbUpgradeRunning.load() && ! upgrading(); }, 5000));

        // The start packet names the image's boot ID; the records arrive whole, in order, as
        // the image holds them once the model name went in.
        loader.finish();
        EXPECT_EQ (loader.startPacket, std::string ("\x02\x01\x2A\x03", 4));
        auto expected = image;
        XUtility::XinsertModelStringIntoPelorandFirmware (reinterpret_cast<unsigned char*> (expected.data()), (unsigned) c.records, 6,
                                                          (unsigned) expected.size(), {}, {});
        ASSERT_EQ ((int) loader.records.size(), c.records);

        for (int r = 0; r < c.records; ++r)
            EXPECT_EQ (loader.records[(size_t) r], expected.substr ((size_t) r * 6, 6)) << r;

        // The image object keeps what the user loaded.
        EXPECT_EQ (std::string ((const char*) firmware->XgetData(), firmware->XgetSize()), image);
    }
}

TEST_F (XPelorandFirmwareTest, AUSBUpgradeEndsOnEachTimeOutAndOnAbort)
{
    struct Case
    {
        BootLoader::Start start;
        int acknowledged;   // records the loader acknowledges
        bool abortAtPowerCycle;
        const char* text;
    };

    const Case cases[] = {
        { BootLoader::Start::silent, 0, false, "Upgrade failure, operation timeout." },          // no prompt in 1 s + 120 s
        { BootLoader::Start::prompt, 1, false, "Upgrade failure, operation timeout." },          // record 2 of 2 not acknowledged
        { BootLoader::Start::silent, 0, true, "Upgrade failure, user aborted." },
    };

    for (const auto& c : cases)
    {
        TerminalPair pty;
        auto firmware = firmwareOf (QUELTO_FIRMWARE_PELORAND, usbImageOf (2), pty.path);
        events->actions.clear();
        BootLoader loader (pty, c.start, c.acknowledged, [] { return false; });

        XProxyClock::XScopedManualClock clock;
        std::atomic<bool> done { false }, result { true };
        std::thread upgrade ([&] { result = run (C_proxyCommandUSBFirmware, firmware.get()); done = true; });

        // The clock moves only while the dialogue waits on it; the abort comes with the request
        // to power-cycle.
        while (! done.load())
        {
            if (c.abortAtPowerCycle && usbText() == "Please Power cycle the device ...")
                proxy->usbAbortRequest = true;

            if (XProxyClock::XgetSleeperCount() > 0)
                clock.XadvanceMs (20);

            juce::Thread::sleep (1);
        }

        upgrade.join();
        EXPECT_FALSE (result.load());
        EXPECT_EQ (usbText(), c.text);
        EXPECT_EQ (usbFraction(), 0.0);
        EXPECT_TRUE (pumpUntil ([&] { return events->count ("n") == 1; }));
        EXPECT_EQ (events->count ("m"), 0);
        EXPECT_FALSE (proxy->usbUpgradeRunning.load());
        EXPECT_FALSE (upgrading());
        loader.finish();
    }
}

TEST_F (XPelorandFirmwareTest, AUSBImageWhoseEndChangedGoesWithItsOwnBootIDAndOneWithoutATrailerIsNeverSent)
{
    // LF only, as an editor or an ASCII-mode transfer leaves the file: the trailer stands one
    // character later, and the start packet still names the image's boot ID, 01 2A.
    {
        TerminalPair pty;
        auto image = usbImageOf (1);
        image.replace (image.size() - 2, 2, "\n");
        auto firmware = firmwareOf (QUELTO_FIRMWARE_PELORAND, image, pty.path);
        BootLoader loader (pty, BootLoader::Start::prompt, 1, [] { return false; });
        juce::String error;
        ASSERT_TRUE (proxy->XloadUSBFirmwareFile (firmware.get(), error));
        ASSERT_TRUE (pumpUntil ([&] { return events->count ("m") + events->count ("n") == 1; }, 60000)) << usbText();
        EXPECT_EQ (usbText(), "USB upgrade successful.");
        EXPECT_TRUE (pumpUntil ([&] { return ! proxy->usbUpgradeRunning.load() && ! upgrading(); }, 5000));
        loader.finish();
        EXPECT_EQ (loader.startPacket, std::string ("\x02\x01\x2A\x03", 4));
    }

    // No trailer of hex characters at the end: refused, naming the file, and not a byte goes
    // to the unit.
    TerminalPair pty;
    auto image = usbImageOf (1);
    image.replace (image.size() - 14, 12, "not a trailr");
    auto firmware = firmwareOf (QUELTO_FIRMWARE_PELORAND, image, pty.path);
    firmware->sourceFile = juce::File ("/media/usb/unit.img");
    EXPECT_FALSE (run (C_proxyCommandUSBFirmware, firmware.get()));
    EXPECT_EQ (logCount ("XPelorandDeviceProxy::xloadDeviceUSBFirmware: Invalid buffer size or invalid buffer data! /media/usb/unit.img "
                         "has no trailer of hex characters before its end; nothing sent"), 1);

    pollfd readable { pty.device, POLLIN, 0 };
    EXPECT_EQ (::poll (&readable, 1, 200), 0) << "bytes reached the unit's side";
    EXPECT_FALSE (upgrading());
}
