#include <gtest/gtest.h>

#include "app/AppFixtures.h"
#include "app/ZudazevCommandTable.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "dialogs/XAsyncUserSelectionDialog.h"
#include "ids/XPelorandDeviceID.h"
#include "ids/XVarnelDeviceID.h"
#include "net/dante/XDanteDeviceProxyManager.h"
#include "net/proxies/XPelorandDeviceProxyManager.h"
#include "net/proxies/XVarnelDeviceProxy.h"
#include "net/proxies/XVarnelDeviceProxyManager.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XOem.h"
#include "services/XUtility.h"
#include "support/TestLockedFolder.h"
#include "support/TestProcess.h"

#include <thread>

using AppFixtures::StartedApplication;

namespace
{
    void run (Zudazev& controller, int command)
    {
        juce::ApplicationCommandTarget::InvocationInfo info (command);
        controller.perform (info);
    }

    /** Units that report themselves online: two Pelorand units, a Varnel unit and a Dante
        device, and one Pelorand unit that went offline. */
    void reportUnits()
    {
        XPelorandDeviceID amp, old;
        amp.deviceID = 0x001C2A000042ull;
        amp.deviceName = "amp";
        amp.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
        amp.deviceMac[5] = 0x42;
        old.deviceID = 0x001C2A000043ull;
        old.deviceName = "gone";
        old.deviceModelName = "GENERIC_PELORAND_DSP_UNIT";
        XPelorandDeviceProxyManager::XgetInstance().XDeviceInfoReceived (amp.deviceID, &amp, true);
        XPelorandDeviceProxyManager::XgetInstance().XDeviceInfoReceived (old.deviceID, &old, false);

        XVarnelDeviceID rack;
        rack.deviceID = 0x001C2A0A0203ull;
        rack.deviceName = "rack";
        rack.deviceModelName = "GENERIC_VARNEL_DSP";
        XVarnelDeviceProxyManager::XgetInstance().XDeviceInfoReceived (rack.deviceID, &rack, true, false);

        auto& dante = XDanteDeviceProxyManager::XgetInstance();
        const juce::uint8 mac[6] = { 0, 0x1D, 0xC1, 0, 0, 7 };
        dante.XdeviceIdentityUpdateHandler ("desk", "Maker", 1, "Console", 2, "1.0");
        dante.XdeviceInterfaceUpdateHandler ("desk", 77, 1, 0, mac, 0x0A000005u);
        dante.XdeviceOnlineStatusUpdateHandler ("desk", true);
        drainMessageQueue();
    }
}

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevToolsGui);

/** The program started past its first start's question. */
class ZudazevToolsGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        started.boxes.answer (1);
        started.start();
        ASSERT_TRUE (started.waitForStartup());
    }

    /** The command of a recording tool run with its question answered and its chooser given
        the file. */
    void recordTo (int command, const juce::File& file)
    {
        started.boxes.answer (1);
        started.boxes.answer (1, file.getFullPathName());
        run (started.controller(), command);
    }

    StartedApplication started;
};

TEST_F (ZudazevToolsGui, HeartbeatMonitorStartsAfreshWithTheUnitsOnlineFamilyByFamily)
{
    auto& controller = started.controller();
    reportUnits();

    // Cancelled at the question or at the chooser: nothing starts.
    const auto file = started.work.child ("heartbeat.txt");
    started.boxes.answer (0);
    run (controller, ZudazevCommandTable::heartbeatMonitor);
    started.boxes.answer (1);
    started.boxes.answer (0);
    run (controller, ZudazevCommandTable::heartbeatMonitor);
    EXPECT_FALSE (XLogger::C_heartbeatMonitor);
    EXPECT_FALSE (file.exists());

    // An existing file is replaced.
    ASSERT_TRUE (file.replaceWithText ("older run\n"));
    recordTo (ZudazevCommandTable::heartbeatMonitor, file);
    ASSERT_TRUE (XLogger::C_heartbeatMonitor);

    const auto& question = started.boxes.requests[started.boxes.requests.size() - 2];
    EXPECT_EQ (question.kind, XMessageBoxRequest::Kind::yesCancel);
    EXPECT_EQ (question.message, XLiteral::XgetLiteral (339));
    const auto& chooser = started.boxes.requests.back();
    EXPECT_EQ (chooser.kind, XMessageBoxRequest::Kind::saveFile);
    EXPECT_EQ (chooser.title, XLiteral::XgetLiteral (338));
    EXPECT_TRUE (chooser.warnAboutOverwriting);
    EXPECT_EQ (XSystemSetting::C_Singleton.browseFolder, file.getParentDirectory());

    juce::StringArray lines;
    lines.addLines (file.loadFileAsString());
    lines.removeEmptyStrings();
    ASSERT_EQ (lines.size(), 4) << file.loadFileAsString();
    EXPECT_TRUE (lines[0].endsWith (" Starting heartbeat monitor")) << lines[0];
    EXPECT_TRUE (lines[1].contains ("amp - ")) << lines[1];
    EXPECT_TRUE (lines[2].contains ("rack - ")) << lines[2];
    EXPECT_TRUE (lines[3].contains ("desk - ")) << lines[3];
    EXPECT_FALSE (file.loadFileAsString().contains ("older run"));

    // The same command stops it.
    run (controller, ZudazevCommandTable::heartbeatMonitor);
    EXPECT_FALSE (XLogger::C_heartbeatMonitor);
}

TEST_F (ZudazevToolsGui, NetworkCaptureStartsAfreshAndShowsItsStopButton)
{
    auto& controller = started.controller();

    const auto file = started.work.child ("capture.txt");
    ASSERT_TRUE (file.replaceWithText ("older capture\n"));
    recordTo (ZudazevCommandTable::networkCapture, file);

    EXPECT_EQ (started.boxes.requests[started.boxes.requests.size() - 2].message, XLiteral::XgetLiteral (337));
    EXPECT_TRUE (XLogger::C_networkCapture);
    EXPECT_EQ (XLogger::C_captureIndex, 0u);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (file.getSize(), 0);
    EXPECT_TRUE (controller.stopCaptureButton->isVisible());

    // The first record is number 1.
    const juce::uint8 message[3] = { 1, 2, 3 };
    XLogger::XnetworkCapture ("10.0.0.9", 10002, XCAPTURE_SEND, message, 3);
    EXPECT_TRUE (file.loadFileAsString().contains ("1")) << file.loadFileAsString();
    EXPECT_EQ (XLogger::C_captureIndex, 1u);

    // Stopped from the menu: the button goes.
    run (controller, ZudazevCommandTable::networkCapture);
    EXPECT_FALSE (XLogger::C_networkCapture);
    EXPECT_FALSE (controller.stopCaptureButton->isVisible());
}

TEST_F (ZudazevToolsGui, ACaptureOrMonitorThatCannotRecordSaysSoAndIsNotShownAsRecording)
{
    auto& controller = started.controller();

    // Read-only media: each start names the file and why, and nothing is shown as recording.
    const auto media = started.work.child ("media");
    ASSERT_TRUE (media.createDirectory());
    TestLockedFolder::Locked locked (media);
    ASSERT_TRUE (locked.locked());

    struct Case { int command; const char* file; int heading; const std::atomic<bool>& on; };
    const Case cases[] = {
        { ZudazevCommandTable::networkCapture, "capture.txt", XMessageRow::captureNotStarted, XLogger::C_networkCapture },
        { ZudazevCommandTable::heartbeatMonitor, "heartbeat.txt", XMessageRow::heartbeatNotStarted, XLogger::C_heartbeatMonitor },
    };

    for (const auto& c : cases)
    {
        const auto file = media.getChildFile (c.file);
        recordTo (c.command, file);
        ASSERT_FALSE (started.boxes.requests.empty());
        EXPECT_EQ (started.boxes.requests.back().kind, XMessageBoxRequest::Kind::warning);
        EXPECT_EQ (started.boxes.requests.back().message,
                   XLiteral::XgetLiteral (c.heading) + "\n\n"
                       + XLiteral::XformatLiteral (XMessageRow::fileNotWritten,
                                                   { file.getFullPathName(), XLiteral::XformatLiteral (XMessageRow::writeReasonNoPermission, { media.getFullPathName() }) }));
        EXPECT_FALSE (c.on.load()) << c.file;
        EXPECT_FALSE (controller.stopCaptureButton->isVisible());
    }

    // A capture whose folder goes while it records: it stops once, its button goes, and a
    // box names the file.
    locked.unlock();
    const auto share = started.work.child ("share");
    ASSERT_TRUE (share.createDirectory());
    recordTo (ZudazevCommandTable::networkCapture, share.getChildFile ("capture.txt"));
    ASSERT_TRUE (XLogger::C_networkCapture);
    ASSERT_TRUE (controller.stopCaptureButton->isVisible());
    ASSERT_TRUE (share.deleteRecursively());

    started.boxes.requests.clear();
    const juce::uint8 message[3] = { 1, 2, 3 };
    std::thread network ([&message]
    {
        for (int i = 0; i < 20; ++i)
            XLogger::XnetworkCapture ("10.0.0.9", 10002, XCAPTURE_RECEIVE, message, 3);
    });
    network.join();

    EXPECT_TRUE (pumpUntil ([&] { return ! started.boxes.requests.empty(); }));
    drainMessageQueue();
    ASSERT_EQ (started.boxes.requests.size(), 1u);
    EXPECT_EQ (started.boxes.requests[0].message,
               XLiteral::XformatLiteral (XMessageRow::captureStoppedUnwritable, { share.getChildFile ("capture.txt").getFullPathName() }));
    EXPECT_FALSE (XLogger::C_networkCapture);
    EXPECT_FALSE (controller.stopCaptureButton->isVisible());
}

namespace
{
    /** A Pelorand firmware text of the given size whose last 14 bytes are the trailer: record
        count and length, then the model code's high and low byte, in hexadecimal digits. */
    juce::File pelorandImage (const juce::File& file, size_t size, const char* trailer = "0010002A1000\r\n")
    {
        juce::MemoryBlock data (size, true);
        data.fillWith ('0');
        const auto tail = juce::jmin (size, (size_t) 14);
        data.copyFrom (trailer + (14 - tail), (int) (size - tail), tail);
        file.replaceWithData (data.getData(), data.getSize());
        return file;
    }

    juce::uint32 recoveryCrc (const juce::uint8* data, size_t size)
    {
        juce::uint32 crc = 0xffffffffu;

        for (size_t i = 0; i < size; ++i)
        {
            crc ^= data[i];

            for (int bit = 0; bit < 8; ++bit)
                crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
        }

        return ~crc;
    }

    /** A Varnel recovery file: the CRC-32 of what follows, the boot ID, a payload. */
    juce::File varnelRecoveryFile (const juce::File& file, juce::uint16 bootID, bool goodCrc = true)
    {
        juce::MemoryOutputStream body;
        body.writeByte ((char) (bootID >> 8));
        body.writeByte ((char) (bootID & 0xff));
        body.writeString ("recovery payload");
        auto crc = recoveryCrc (static_cast<const juce::uint8*> (body.getData()), body.getDataSize()) + (goodCrc ? 0u : 1u);

        juce::MemoryOutputStream out;
        out.writeIntBigEndian ((int) crc);
        out << body.getMemoryBlock();
        file.replaceWithData (out.getData(), out.getDataSize());
        return file;
    }

    /** The dialogs the responder was shown, as (title, result type). */
    std::vector<std::pair<juce::String, int>> dialogsShown (const TestMessageBoxes& boxes)
    {
        std::vector<std::pair<juce::String, int>> shown;

        for (const auto& request : boxes.requests)
            if (request.kind == XMessageBoxRequest::Kind::dialog)
                shown.push_back ({ request.title, request.resultType });

        return shown;
    }

    juce::StringArray optionsShown()
    {
        juce::StringArray options;
        auto& box = XAsyncUserSelectionDialog::XgetInstance()->optionBox;

        for (int i = 0; i < box.getNumItems(); ++i)
            options.add (box.getItemText (i));

        return options;
    }

    const std::pair<juce::String, int> modelList { "Device Model Selection", 11 };

    /** Started offline, with two serial ports of its own. */
    struct RecoveryApp
    {
        RecoveryApp()
        {
            started.boxes.answer (1);
            started.start();
            previousPorts = Zudazev::C_serialPortQuery;
            Zudazev::C_serialPortQuery = []
            {
                juce::StringPairArray ports;
                ports.set ("ttyUSB0", "/dev/ttyUSB0");
                ports.set ("ttyUSB1", "/nonexistent/ttyUSB1");
                return ports;
            };
        }

        ~RecoveryApp() { Zudazev::C_serialPortQuery = previousPorts; }

        /** The Pelorand USB recovery run with the file chosen: both questions answered yes, the
            file picked, and, when asked for, the model list's answer ready (it stays open). */
        void recoverWith (const juce::File& file, bool answerTheModelList)
        {
            started.boxes.requests.clear();
            started.boxes.answers.clear();
            started.boxes.answer (1);
            started.boxes.answer (1);
            started.boxes.answer (1, file.getFullPathName());

            if (answerTheModelList)
                started.boxes.answer (1);

            run (started.controller(), ZudazevCommandTable::pelorandRecovery);
            drainMessageQueue();
        }

        StartedApplication started;
        std::function<juce::StringPairArray()> previousPorts;
    };
}

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevRecoveryGui);

TEST (ZudazevRecoveryGui, PelorandUSBRecoveryReadsTheTrailerAndOffersTheEditionsModels)
{
    RecoveryApp app;
    auto& started = app.started;
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    // The generic Pelorand unit is a model of this edition.
    auto* unit = dynamic_cast<XVarnelDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition ("GENERIC_PELORAND_DSP_UNIT"));
    ASSERT_NE (unit, nullptr);
    unit->OEM = "OEM_X " + XOem::C_oemName[XOem::XcurrentIndex()];

    // Refused at either question or at the chooser: nothing changes.
    for (int refused = 0; refused < 3; ++refused)
    {
        for (int i = 0; i < refused; ++i)
            started.boxes.answer (1);

        started.boxes.answer (0);
        run (controller, ZudazevCommandTable::pelorandRecovery);
        EXPECT_TRUE (controller.firmwareFilePath.isEmpty()) << refused;
    }

    const auto& questions = started.boxes.requests;
    ASSERT_GE (questions.size(), 3u);
    EXPECT_EQ (questions[questions.size() - 3].message, XLiteral::XgetLiteral (244));
    EXPECT_EQ (questions[questions.size() - 2].message, XLiteral::XgetLiteral (215));
    EXPECT_EQ (questions.back().kind, XMessageBoxRequest::Kind::openFile);
    EXPECT_EQ (questions.back().pattern, "*.img");

    // The trailer is read from files of 14 to 2,101,262 bytes only; a larger file is refused
    // aloud with its size and the limit, and not taken.
    struct Case { size_t size; bool offered; };
    for (const auto c : { Case { 13, false }, Case { 14, true }, Case { 2101262, true }, Case { 2101263, false } })
    {
        const auto file = pelorandImage (started.work.child ("unit-" + juce::String ((int) c.size) + ".img"), c.size);
        const bool tooLarge = c.size > XUtility::C_pelorandImageLimit;
        const auto pathBefore = controller.firmwareFilePath;
        controller.firmwareBootID = 0;
        app.recoverWith (file, true); // the model list stays open (its result is cancelled)

        EXPECT_EQ (controller.firmwareFilePath, tooLarge ? pathBefore : file.getFullPathName()) << c.size;
        EXPECT_EQ (controller.firmwareBootID, c.offered ? 0x1000 : 0) << c.size;
        EXPECT_EQ (dialogsShown (started.boxes).size(), c.offered ? 1u : 0u) << c.size;
        const auto& last = started.boxes.requests.back();
        EXPECT_EQ (last.kind == XMessageBoxRequest::Kind::warning, ! c.offered) << c.size;

        if (tooLarge)
            EXPECT_EQ (last.message, "The file \"unit-2101263.img\" is too large for a firmware image: it has 2101263 bytes, and an image has "
                                     "at most 2101262 bytes.");
        else if (! c.offered)
            EXPECT_EQ (last.message, XLiteral::XformatLiteral (XMessageRow::pelorandFirmwareNoTrailer, { file.getFullPathName() })) << c.size;

        if (c.offered)
        {
            EXPECT_EQ (dialogsShown (started.boxes)[0], modelList);
            EXPECT_EQ (controller.firmwareModelList, juce::StringArray ("GENERIC_PELORAND_DSP_UNIT"));
            EXPECT_EQ (optionsShown(), controller.firmwareModelList);
        }
    }

    EXPECT_EQ (XSystemSetting::C_Singleton.browseFolder, started.work.get());

    // A model code without a model, and a model of another edition only: no list.
    unit->OEM = "OEM_OTHER";
    for (const auto* trailer : { "0010002A7777\r\n", "0010002A1000\r\n" })
    {
        app.recoverWith (pelorandImage (started.work.child ("other.img"), 64, trailer), false);
        EXPECT_TRUE (dialogsShown (started.boxes).empty()) << trailer;
    }

    EXPECT_EQ (controller.firmwareBootID, 0x1000);

    // The file's end changed by an editor or an ASCII-mode transfer: the trailer is read where
    // it stands, before the final line ends; a text without one is refused, naming the file,
    // and nothing is offered.
    unit->OEM = "OEM_X " + XOem::C_oemName[XOem::XcurrentIndex()];
    struct Ending { const char* name; std::string tail; bool offered; };
    const Ending endings[] = {
        { "LF only", "0010002A1000\n", true },
        { "one more LF", "0010002A1000\r\n\n", true },
        { "CR LF twice", "0010002A1000\r\n\r\n", true },
        { "no trailer", "ZZ10002A1000\r\n", false },
    };

    for (const auto& e : endings)
    {
        SCOPED_TRACE (e.name);
        const auto file = started.work.child ("edited.img");
        std::string text (64, '0');
        text += e.tail;
        ASSERT_TRUE (file.replaceWithData (text.data(), text.size()));
        controller.firmwareBootID = 0;
        app.recoverWith (file, true);

        EXPECT_EQ (controller.firmwareBootID, e.offered ? 0x1000 : 0);
        EXPECT_EQ (dialogsShown (started.boxes).size(), e.offered ? 1u : 0u);

        if (! e.offered)
            EXPECT_EQ (started.boxes.requests.back().message, XLiteral::XformatLiteral (XMessageRow::pelorandFirmwareNoTrailer, { file.getFullPathName() }));
    }
}

TEST (ZudazevRecoveryGui, ModelThenPortListsBuildTheUnitAndIndexTheListsShown)
{
    RecoveryApp app;
    auto& started = app.started;
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    // The diagnostic load offers every model of the code, whatever its edition.
    const auto normal = pelorandImage (started.work.child ("normal.img"), 64);
    const auto diagnostic = pelorandImage (started.work.child ("diagnostic.img"), 64);

    auto startDiagnostic = [&]
    {
        started.boxes.requests.clear();
        started.boxes.answer (1);
        started.boxes.answer (1);
        started.boxes.answer (1, normal.getFullPathName());
        started.boxes.answer (1);
        started.boxes.answer (1, diagnostic.getFullPathName());
    };

    startDiagnostic();
    started.boxes.answer (0); // the model list: Ok
    started.boxes.answer (0); // the port list: Ok on its first port
    run (controller, ZudazevCommandTable::pelorandDiagnostic);

    EXPECT_EQ (started.boxes.requests[1].message, XLiteral::XgetLiteral (221));
    EXPECT_EQ (started.boxes.requests[3].message, XLiteral::XgetLiteral (355));
    EXPECT_EQ (controller.firmwareModelList, juce::StringArray ("GENERIC_PELORAND_DSP", "GENERIC_PELORAND_DSP_UNIT"));
    EXPECT_EQ (controller.firmwareFilePath, diagnostic.getFullPathName());
    EXPECT_EQ (controller.recoveryOption, 1);

    // The second model is chosen; its answer opens the port list, whose answer builds the unit.
    XAsyncUserSelectionDialog::XgetInstance()->selectedIndex = 1;
    pumpUntil ([&] { return controller.upgradePhysicalDevice != nullptr; }, 5000);
    ASSERT_EQ (dialogsShown (started.boxes).size(), 2u);
    EXPECT_EQ (dialogsShown (started.boxes)[1], (std::pair<juce::String, int> ("Serial Port Selection", 12)));
    EXPECT_EQ (controller.firmwareModelName, "GENERIC_PELORAND_DSP_UNIT");
    EXPECT_EQ (optionsShown(), juce::StringArray ("ttyUSB0", "ttyUSB1"));

    // The recovery was attempted: the unit refuses this file, and says why.
    ASSERT_NE (controller.upgradeDeviceProxy, nullptr);
    drainMessageQueue();
    EXPECT_EQ (started.boxes.requests.back().kind, XMessageBoxRequest::Kind::warning);
    EXPECT_TRUE (started.boxes.requests.back().message.isNotEmpty());

    // The row refers to the list shown, even when the ports are gone since.
    Zudazev::C_serialPortQuery = [] { return juce::StringPairArray(); };
    started.boxes.requests.clear();
    controller.awaitedDialogType = 12;
    XModalDialog::XaddDialogResultListener (&controller);
    XAsyncUserSelectionDialog::XgetInstance()->selectedIndex = 1;
    XModalDialog::XdialogExitCallback (0, 12);
    drainMessageQueue();
    ASSERT_EQ (started.boxes.requests.size(), 1u);
    EXPECT_EQ (started.boxes.requests[0].kind, XMessageBoxRequest::Kind::warning);

    // Cancel, no selection, or a row beyond the list: nothing happens, the unit stays.
    auto* unitBefore = controller.upgradePhysicalDevice.get();

    for (const auto& [result, index] : { std::pair { 1, 0 }, std::pair { 0, -1 }, std::pair { 0, 2 } })
    {
        started.boxes.requests.clear();
        controller.awaitedDialogType = 12;
        XModalDialog::XaddDialogResultListener (&controller);
        XAsyncUserSelectionDialog::XgetInstance()->selectedIndex = index;
        XModalDialog::XdialogExitCallback (result, 12);
        drainMessageQueue();
        EXPECT_TRUE (started.boxes.requests.empty()) << result << " " << index;
        EXPECT_EQ (controller.upgradePhysicalDevice.get(), unitBefore);
    }

    // A model without a definition: the earlier unit goes and none is made.
    controller.firmwareModelName = "NO_SUCH_MODEL";
    controller.serialPortList = { "/dev/ttyUSB0" };
    controller.awaitedDialogType = 12;
    XModalDialog::XaddDialogResultListener (&controller);
    XAsyncUserSelectionDialog::XgetInstance()->selectedIndex = 0;
    XModalDialog::XdialogExitCallback (0, 12);
    drainMessageQueue();
    EXPECT_EQ (controller.upgradePhysicalDevice, nullptr);
    EXPECT_EQ (controller.upgradeDeviceProxy, nullptr);
}

TEST (ZudazevRecoveryGui, VarnelUSBUpdatesCheckTheFileAndPrepareTheUnit)
{
    RecoveryApp app;
    auto& started = app.started;
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    auto update = [&] (int command, const juce::File& file)
    {
        started.boxes.requests.clear();
        started.boxes.answer (1);
        started.boxes.answer (1);
        started.boxes.answer (1, file.getFullPathName());
        run (controller, command);
        drainMessageQueue();
    };

    // A file of the main board's model: the unit is made of that model, then the port list.
    update (ZudazevCommandTable::varnelMainBoardRecovery, varnelRecoveryFile (started.work.child ("main.xfw"), 0x2000));
    EXPECT_EQ (started.boxes.requests[0].message, XLiteral::XgetLiteral (350));
    EXPECT_EQ (started.boxes.requests[2].pattern, "*.xfw");
    EXPECT_EQ (controller.recoveryOption, 2);
    EXPECT_EQ (controller.firmwareBootID, 0x2000);
    EXPECT_EQ (controller.firmwareModelName, "GENERIC_VARNEL_DSP");
    EXPECT_NE (dynamic_cast<XVarnelPhysicalDevice*> (controller.upgradePhysicalDevice.get()), nullptr);
    EXPECT_NE (dynamic_cast<XVarnelDeviceProxy*> (controller.upgradeDeviceProxy), nullptr);
    ASSERT_EQ (dialogsShown (started.boxes).size(), 1u);
    EXPECT_EQ (dialogsShown (started.boxes)[0], (std::pair<juce::String, int> ("Serial Port Selection", 13)));

    // A broken checksum, or a boot ID without a model: the invalid-file warning, no list.
    struct Case { int command; juce::uint16 bootID; bool goodCrc; };
    for (const auto c : { Case { ZudazevCommandTable::varnelMainBoardRecovery, 0x2000, false },
                          Case { ZudazevCommandTable::varnelMainBoardRecovery, 0x7777, true } })
    {
        update (c.command, varnelRecoveryFile (started.work.child ("bad.xfw"), c.bootID, c.goodCrc));
        EXPECT_EQ (started.boxes.requests.back().message, XLiteral::XgetLiteral (298)) << c.bootID;
        EXPECT_TRUE (dialogsShown (started.boxes).empty());
    }

    // The I/O cards take any valid file: the model is the recovery model.
    update (ZudazevCommandTable::varnelLogicBoardRecovery, varnelRecoveryFile (started.work.child ("cards.xfw"), 0x7777));
    EXPECT_EQ (controller.recoveryOption, 4);
    EXPECT_EQ (controller.firmwareModelName, "GENERIC_VARNEL_DSP");
    EXPECT_EQ (dialogsShown (started.boxes).size(), 1u);

    // The CPU board asks first; Cancel there opens nothing.
    started.boxes.requests.clear();
    run (controller, ZudazevCommandTable::varnelCpuBoardRecovery);
    ASSERT_EQ (started.boxes.requests.size(), 1u);
    EXPECT_EQ (started.boxes.requests[0].message, XLiteral::XgetLiteral (478));

    // A wall plate's file is not examined; its option names the boot ID, whose model the library
    // carries: the port list follows.
    update (ZudazevCommandTable::dorveRecovery, started.work.child ("cards.xfw"));
    EXPECT_EQ (started.boxes.requests[0].message, XLiteral::XgetLiteral (479));
    EXPECT_EQ (controller.firmwareBootID, 24864);
    EXPECT_EQ (controller.firmwareModelName, "GENERIC_QVT_DORVE");
    EXPECT_EQ (dialogsShown (started.boxes).size(), 1u);

    // The port list's answer without the file: nothing is started.
    started.boxes.requests.clear();
    controller.firmwareFilePath = started.work.child ("gone.xfw").getFullPathName();
    controller.awaitedDialogType = 13;
    XModalDialog::XaddDialogResultListener (&controller);
    XAsyncUserSelectionDialog::XgetInstance()->selectedIndex = 0;
    XModalDialog::XdialogExitCallback (0, 13);
    drainMessageQueue();
    EXPECT_TRUE (started.boxes.requests.empty());
}

TEST (ZudazevRecoveryGui, RecoveryAndDiagnosticBootsOfferThePortsAndEndWithTheProgram)
{
    RecoveryApp app;
    auto& started = app.started;
    ASSERT_TRUE (started.waitForStartup());
    auto& controller = started.controller();

    // No ports: the list still opens.
    Zudazev::C_serialPortQuery = [] { return juce::StringPairArray(); };
    started.boxes.requests.clear();
    started.boxes.answer (1);
    run (controller, ZudazevCommandTable::varnelRecoveryBoot);
    drainMessageQueue();
    EXPECT_EQ (started.boxes.requests[0].message, XLiteral::XgetLiteral (493));
    EXPECT_EQ (controller.recoveryOption, 6);
    ASSERT_EQ (dialogsShown (started.boxes).size(), 1u);
    EXPECT_EQ (dialogsShown (started.boxes)[0], (std::pair<juce::String, int> ("Serial Port Selection", 15)));
    EXPECT_TRUE (optionsShown().isEmpty());

    // A quick diagnostic boot on a port: the recovery model's unit boots, the progress follows.
    Zudazev::C_serialPortQuery = [] { juce::StringPairArray ports; ports.set ("ttyUSB9", "/nonexistent/ttyUSB9"); return ports; };
    started.boxes.requests.clear();
    started.boxes.answer (1);
    started.boxes.answer (0);
    run (controller, ZudazevCommandTable::varnelQuickDiagnosticBoot);
    pumpUntil ([&] { return dialogsShown (started.boxes).size() == 2; }, 5000);

    EXPECT_EQ (started.boxes.requests[0].message, XLiteral::XgetLiteral (333));
    EXPECT_EQ (controller.recoveryOption, 7);
    ASSERT_EQ (dialogsShown (started.boxes).size(), 2u);
    EXPECT_EQ (dialogsShown (started.boxes)[1], (std::pair<juce::String, int> (XLabelText::XgetLabel (681), 2)));
    EXPECT_NE (dynamic_cast<XVarnelDeviceProxy*> (controller.upgradeDeviceProxy), nullptr);
    ASSERT_NE (controller.upgradePhysicalDevice, nullptr);

    // The program ends with the boot still waiting for the unit: it is stopped, and everything freed.
    started.stop();
}
