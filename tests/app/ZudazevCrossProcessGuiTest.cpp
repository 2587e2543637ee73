// The real program as a process of its own, in the PC's network namespace, with simulated units
// of each family as processes of their own across a veth link: it is judged from outside only,
// by its windows on the test's X server (clicked and typed at as a hand would), its log file, its
// device list and the units' logs.

#include "model/core/XObjectFactory.h"
#include "model/devices/XVarnelBaseDevice.h"
#include "model/project/XProjectContainer.h"
#include "services/XSystemSetting.h"
#include "services/XXMLUtility.h"
#include "support/ProgramProcess.h"
#include "support/TestDefinitions.h"
#include "support/TestFolders.h"
#include "support/TestChild.h"
#include "support/TestProcess.h"
#include "support/units/SimUnitProcesses.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

// The process enters the PC's network namespace for good.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevCrossProcessGui);

namespace
{
    using ProgramProcess::Clock;
    using ProgramProcess::MappedWindow;
    using ProgramProcess::Program;
    using ProgramProcess::WindowWatch;

    /** The program of this build: ZUDAZEV_PROGRAM when set, else zudazev in the folder above the
        test program's. */
    juce::File programFile()
    {
        if (const auto path = juce::SystemStats::getEnvironmentVariable ("ZUDAZEV_PROGRAM", {}); path.isNotEmpty())
            return juce::File (path);

        return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory().getParentDirectory().getChildFile ("zudazev");
    }

    /** Why the program cannot run here as a process of its own (empty when it can): no X
        server, or a tree that builds the tests only. */
    std::string whyNoProgramHere (const WindowWatch& watch)
    {
        if (! watch.isOpen())
            return "no X server";

#if defined(TEST_CHILD_UNDER_THREAD_SANITIZER)
        // The ThreadSanitizer tree builds the tests only; the program's threads are checked there
        // by the tests that run it in their own process.
        if (! programFile().existsAsFile())
            return "the program is not built in this tree: " + programFile().getFullPathName().toStdString();
#endif

        return {};
    }

    bool waitFor (const std::function<bool()>& condition, std::chrono::milliseconds timeout)
    {
        for (const auto deadline = Clock::now() + timeout; ! condition();)
        {
            if (Clock::now() >= deadline)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }

        return true;
    }

    struct Family
    {
        const char* family;
        unsigned long long id;
        const char* model;
        /** The project device of the family's DSP units. */
        QueltoObjectID deviceID;
    };

    const Family families[] = {
        { "varnel", 0x001C2A0B0111ull, "GENERIC_VARNEL_DSP", 702100 },
        { "pelorand", 0x001C2A0B0122ull, "GENERIC_PELORAND_DSP_UNIT", 700800 },
        { "brimcastel", 0x001C2A0B0133ull, "GENERIC_BRIMCASTEL_DSP", 701500 },
    };

    /** A project with a DSP device of each family, each with its default design and mapped to
        its unit by the stored device ID, written by the program's own classes; false when it
        could not be made or saved. */
    bool writeSiteProject (const juce::File& file, const juce::File& dataFolder)
    {
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        auto& settings = XSystemSetting::C_Singleton;
        const auto previousFolder = settings.appDataFolder;
        settings.appDataFolder = dataFolder.getFullPathName();
        bool written = TestDefinitions::useBuiltIn();

        if (written)
        {
            auto project = XObjectFactory::XcreateOwned<XProjectContainer> (130001, nullptr);
            written = project != nullptr;

            if (written)
            {
                project->XreGenerateProjectID();
                project->XsetName (file.getFileNameWithoutExtension());
            }

            for (int i = 0; written && i < (int) std::size (families); ++i)
            {
                auto device = XObjectFactory::XcreateOwned<XVarnelBaseDevice> (families[i].deviceID, project.get());
                written = device != nullptr && device->XcreateDefaultChild();

                if (written)
                {
                    device->XsetName (juce::String (families[i].family) + " unit");
                    device->mappedDeviceID = (juce::int64) families[i].id;
                    device->x = 100 + 300 * i;
                    device->y = 100;
                    written = project->XaddChild (device.get());

                    if (written)
                        device.release();
                }
            }

            written = written && project->XsaveProjectXML (file);
        }

        TestDefinitions::release();
        settings.appDataFolder = previousFolder;
        return written;
    }

/** One start of the program in its home, its windows watched: the main window, the Dante
    start's question answered. */
struct StartedProgram
{
    StartedProgram (WindowWatch& w, const juce::File& home, const juce::File& output, const std::vector<std::string>& arguments)
        : watch (w), process ((w.drain(), programFile().getFullPathName().toRawUTF8()), home, arguments, output), outputFile (output)
    {
        if (process.pid == 0)
            return;

        main = watch.waitForWindow (process.pid, [] (const MappedWindow&) { return true; }, std::chrono::seconds (60));

        // The Dante start finds no local Dante services here and asks whether to go on: Ok, the
        // left of its two buttons.
        if (main)
            if (const auto question = watch.waitForWindow (process.pid, [this] (const MappedWindow& w) { return w.id != main->id; },
                                                           std::chrono::seconds (30)))
                answered = ProgramProcess::answerAt (watch, *question, question->width / 2 - 44, 30);
    }

    /** Whether the File menu opens on a click of the menu bar (it is closed again with a click
        on its title); the program's message loop runs. */
    bool fileMenuOpens()
    {
        for (int attempt = 0; attempt < 4; ++attempt)
        {
            watch.click (*main, 20, 10);
            const auto menu = watch.waitForWindow (process.pid, [] (const MappedWindow& w) { return w.name == "menu"; }, std::chrono::seconds (5));

            if (menu)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (300));
                watch.click (*main, 20, 10);
                waitFor ([&] { return ! watch.isMapped (menu->id); }, std::chrono::seconds (5));
                return true;
            }
        }

        return false;
    }

    /** File > Exit; true when the program ended with status 0. */
    bool exitCleanly (std::string& why)
    {
        const auto exit = ProgramProcess::chooseFileExit (watch, process, *main);
        why = "clicks on File:" + exit.attempts + " windows after the exit:" + exit.windowsAfterExit + "\n" + ProgramProcess::lastLines (outputFile);
        return exit.ended && WIFEXITED (process.endStatus()) && WEXITSTATUS (process.endStatus()) == 0;
    }

    WindowWatch& watch;
    Program process;
    juce::File outputFile;
    std::optional<MappedWindow> main;
    bool answered = false;
};
}

/** A start of the program of this build as a process of its own: in the PC's network
    namespace, watched on the test's X server, with a home and a work folder of its own. */
class ZudazevCrossProcessGui : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SIM_UNIT_REQUIRE_NAMESPACES (namespaces);

        if (const auto why = whyNoProgramHere (watch); ! why.empty())
            GTEST_SKIP() << why;

        ASSERT_TRUE (programFile().existsAsFile()) << programFile().getFullPathName();
    }

    SimUnitNamespaces namespaces;
    WindowWatch watch;
    ScopedTestFolder home, work;
};

TEST_F (ZudazevCrossProcessGui, TheProgramFindsLosesAndRetakesAUnitOfEachFamilyAndExitsCleanly)
{
    std::vector<std::unique_ptr<SimUnitProcess>> units;

    for (const auto& f : families)
    {
        units.push_back (std::make_unique<SimUnitProcess> (namespaces, f.family, f.id, f.model));
        ASSERT_TRUE (units.back()->start()) << f.family << ": " << units.back()->output();
    }

    const auto dataFolder = home.child (".ZYB/ZYB");
    dataFolder.createDirectory();
    const auto projectFile = work.child ("site.pjxml");
    ASSERT_TRUE (writeSiteProject (projectFile, work.child ("definitions")));
    // A later start: the start-up dialog off, the log file on, the site the first recent project.
    dataFolder.getChildFile ("Settings.xml")
        .replaceWithText ("<QUELTO><QUELTO_HEADER XML_TYPE=\"4\"/><SYSTEM_SETTINGS DISPLAY_STARTUP=\"FALSE\" LOG_TO_FILE=\"TRUE\" RECENT_0=\""
                          + XXMLUtility::XconvertTextForXML (projectFile.getFullPathName()) + "\"/></QUELTO>");
    const auto devicesFile = dataFolder.getChildFile ("Devices.xml");
    const auto logFile = dataFolder.getChildFile ("VarnelSystem.log");

    // A failure, however the test ends (an assertion returns at once), shows the program's log
    // and the units' logs.
    const juce::ScopeGuard dumpOnFailure { [&]
    {
        if (! ::testing::Test::HasFailure())
            return;

        std::fprintf (stderr, "The program's log:\n%s\n", logFile.loadFileAsString().toRawUTF8());

        for (auto& unit : units)
            std::fprintf (stderr, "%s:\n%s\n", unit->family.c_str(), unit->log().c_str());
    } };

    StartedProgram zudazev (watch, home.get(), work.child ("program-output.txt"), {});
    ASSERT_TRUE (zudazev.main.has_value()) << ProgramProcess::lastLines (zudazev.outputFile);
    ASSERT_TRUE (zudazev.answered);

    // Found: the device list the program keeps names each unit with the ID, model and address
    // it reports (the list is rewritten as units come and go).
    const auto listed = [&] (const Family& f, const std::string& address)
    {
        juce::XmlDocument document (devicesFile);
        const auto root = document.getDocumentElement();

        if (root == nullptr)
            return false;

        for (auto* list : root->getChildWithTagNameIterator ("DEVICES"))
            for (auto* device : list->getChildIterator())
                if (device->getStringAttribute ("ID") == juce::String ((juce::int64) f.id))
                    return device->getStringAttribute ("MODEL_NAME") == f.model && device->getStringAttribute ("IP") == juce::String (address);

        return false;
    };

    for (size_t i = 0; i < units.size(); ++i)
        EXPECT_TRUE (waitFor ([&] { return listed (families[i], units[i]->address()); }, std::chrono::seconds (30)))
            << families[i].family << ":\n" << devicesFile.loadFileAsString();

    // Each unit answers the program's requests of its family.
    EXPECT_TRUE (units[0]->waitForLog ("control DevInfo", 20000));
    EXPECT_TRUE (units[1]->waitForLog ("tcp command", 20000));
    EXPECT_TRUE (units[2]->waitForLog ("https GET /system/device.info", 20000));

    // Loaded: the site opened from File > Open Recent Project now that the units are online
    // maps each device to its unit; its online switch and the list's Ok load each unit with its
    // design, and the project reaches online control. The title bar tells the mode: its label
    // turns from dark grey ("Design Mode") to red ("Online Control"), the field around the
    // switch from white to pink; the dark veil over the project stays while units are prepared.
    const MappedWindow& window = *zudazev.main;
    const auto modeLabel = [&] { return watch.pixel (window, 265, 40); };
    const auto field = [&] { return watch.pixel (window, 450, 40); };
    const auto veiled = [&] { return watch.pixel (window, 700, 400) != 0xEAEAEA; };
    // A box of the program's by its title (the switch's tooltip, a window too, may show first).
    const auto boxNamed = [&] (const std::string& title)
    {
        return watch.waitForWindow (zudazev.process.pid, [&] (const MappedWindow& w) { return w.name == title; }, std::chrono::seconds (20));
    };
    const auto before = std::to_string (modeLabel()) + "/" + std::to_string (field());
    const auto choice = ProgramProcess::chooseRecentProject (watch, zudazev.process, window, 0);
    ASSERT_TRUE (choice.chosen) << choice.attempts;
    ASSERT_TRUE (waitFor ([&] { return modeLabel() == 0x555555 && field() == 0xFFFFFF; }, std::chrono::seconds (20)))
        << "before the choice " << before << ", now " << modeLabel() << "/" << field();

    // The first click after the menu's choice may go unheard on a loaded machine: the menu,
    // reading the pointer's state, sees the button up and closes before the release event
    // comes; that event finds no window, and the program takes the button as held down until
    // the next release. A click heard turns the mode label red at once and its list follows;
    // while the label still reads design mode and no list shows, the switch is clicked again.
    // The switch is clicked until a box of the title shows, three times at most; onceHeard:
    // a click heard shows in the mode label, and its box is then waited for longer.
    const auto clickSwitchUntil = [&] (const std::string& title, std::chrono::seconds wait, bool onceHeard)
    {
        std::optional<MappedWindow> shown;

        for (int click = 0; click < 3 && ! shown.has_value(); ++click)
        {
            watch.click (window, 799, 40);
            shown = watch.waitForWindow (zudazev.process.pid, [&title] (const MappedWindow& w) { return w.name == title; }, wait);

            if (onceHeard && ! shown.has_value() && modeLabel() != 0x555555)
                shown = boxNamed (title);
        }

        return shown;
    };
    const auto list = clickSwitchUntil ("Load Design to Device(s)", std::chrono::seconds (10), true);

    ASSERT_TRUE (list.has_value()) << "mode label " << modeLabel();
    // Ok, the left of the two buttons at its foot.
    ASSERT_TRUE (ProgramProcess::answerAt (watch, *list, list->width / 2 - 73, 30));

    EXPECT_TRUE (units[0]->waitForLog ("control Upload /Dev/Netlist ", 30000)) << units[0]->log();
    EXPECT_TRUE (units[0]->waitForLog ("control Run /Dev/NetlistRun ", 30000)) << units[0]->log();
    // The netlist's load: its start (20), segments (22) and end (24).
    EXPECT_TRUE (units[1]->waitForLog ("tcp command 20 ", 30000)) << units[1]->log();
    EXPECT_TRUE (units[1]->waitForLog ("tcp command 24 ", 30000)) << units[1]->log();
    EXPECT_TRUE (units[2]->waitForLog ("https POST /files/index.html ", 30000)) << units[2]->log();

    const auto onlineControl = [&] { return modeLabel() == 0xFF0000 && field() == 0xFFC0CB && ! veiled(); };
    EXPECT_TRUE (waitFor (onlineControl, std::chrono::seconds (30))) << modeLabel() << "/" << field() << " veiled " << veiled();
    // It stays there (a failed load takes the project back to design mode).
    std::this_thread::sleep_for (std::chrono::seconds (1));
    EXPECT_TRUE (onlineControl());

    // Back to design mode (an online project is not closed, so the program would not end): the
    // units' run-time values are not kept, "Discard" being the middle of the question's three
    // buttons.
    // A click while the switch is still busy with the load's last step may go unheard: it is
    // clicked again while no question shows.
    const auto question = clickSwitchUntil ("Please Select", std::chrono::seconds (5), false);

    ASSERT_TRUE (question.has_value());
    ASSERT_TRUE (ProgramProcess::answerAt (watch, *question, question->width / 2 - 12, 22));
    EXPECT_TRUE (waitFor ([&] { return modeLabel() == 0x555555 && field() == 0xFFFFFF; }, std::chrono::seconds (20)))
        << modeLabel() << "/" << field();

    // Lost and taken back: each unit is killed, the program's window still takes input, and the
    // unit started again with its state is asked again.
    for (auto& unit : units)
    {
        SCOPED_TRACE (unit->family);
        const auto before = unit->log();
        unit->kill();
        EXPECT_TRUE (zudazev.fileMenuOpens());
        // Away for longer than the program waits on a silent unit (three missed ticks): a unit
        // back within that was never lost, and the program has no reason to ask it again.
        std::this_thread::sleep_for (std::chrono::seconds (6));
        ASSERT_TRUE (unit->start());
        // Any request of the program's after the new start (a heartbeat's answer, a read).
        const std::string channel = unit->family == "varnel" ? "\ncontrol " : unit->family == "pelorand" ? "\ntcp " : "\nhttps ";
        const auto askedAgain = [&]
        {
            const auto log = unit->log();
            const auto restarted = log.rfind ("started ");
            return log.find (channel, restarted) != std::string::npos || log.find ("\nupdate ", restarted) != std::string::npos
                   || log.find ("\nudp ", restarted) != std::string::npos;
        };
        EXPECT_TRUE (waitFor (askedAgain, std::chrono::seconds (30))) << unit->log();
    }

    std::string why;
    EXPECT_TRUE (zudazev.exitCleanly (why)) << why;

    // The device list the exit left is whole and still names every unit.
    for (size_t i = 0; i < units.size(); ++i)
        EXPECT_TRUE (listed (families[i], units[i]->address())) << families[i].family;
}

// Settings fixed by hand: a path typed in an editor that saves Latin-1 is read as the user meant
// it, by a start, through a kill once the first stage has saved the settings, and by an exit; a
// settings file that does not read at all is kept aside before the first save writes defaults,
// and the user is told.
TEST_F (ZudazevCrossProcessGui, HandEditedSettingsSurviveAStartAKillAfterTheFirstStageAndAnExit)
{
    const auto dataFolder = home.child (".ZYB/ZYB");
    ASSERT_TRUE (dataFolder.createDirectory());
    const auto settingsFile = dataFolder.getChildFile ("Settings.xml");
    const juce::String meant (juce::CharPointer_UTF8 ("/home/user/Projets \xc3\xa9t\xc3\xa9/Salle 1.pjxml"));

    const std::string edited = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO><QUELTO_HEADER XML_TYPE=\"4\"></QUELTO_HEADER>\n"
                               "<SYSTEM_SETTINGS DISPLAY_STARTUP=\"FALSE\" LOG_TO_FILE=\"TRUE\" REGION=\"2\" "
                               "RECENT_0=\"/home/user/Projets \xe9t\xe9/Salle 1.pjxml\" RECENT_1=\"/home/user/Hall.pjxml\"/>\n</QUELTO>";
    ASSERT_TRUE (settingsFile.replaceWithData (edited.data(), edited.size()));

    // What the settings file holds now, read strictly as UTF-8, as every other program reads it.
    const auto stored = [&] (const char* name)
    {
        juce::MemoryBlock bytes;
        settingsFile.loadFileAsData (bytes);
        juce::String reason;
        const auto root = XXMLUtility::XparseXMLData (bytes.getData(), bytes.getSize(), reason);
        const auto* element = XXMLUtility::XfindFirstChild (root.get(), "SYSTEM_SETTINGS");
        return element != nullptr ? element->getStringAttribute (name) : "(" + reason + ")";
    };

    // The first stage saves the settings (with this computer's address): then the kill.
    const auto savedByTheFirstStage = [&] { return stored ("LAST_USED_IP").containsOnly ("0123456789.") && stored ("LAST_USED_IP").isNotEmpty(); };

    {
        StartedProgram zudazev (watch, home.get(), work.child ("start-output.txt"), {});
        ASSERT_TRUE (zudazev.main.has_value()) << ProgramProcess::lastLines (zudazev.outputFile);
        ASSERT_TRUE (waitFor (savedByTheFirstStage, std::chrono::seconds (30))) << settingsFile.loadFileAsString();
        zudazev.process.kill();
    }

    EXPECT_EQ (stored ("RECENT_0"), meant);
    EXPECT_EQ (stored ("RECENT_1"), "/home/user/Hall.pjxml");
    EXPECT_EQ (stored ("REGION"), "2");
    EXPECT_TRUE (dataFolder.getChildFile ("VarnelSystem.log").loadFileAsString().contains ("is not all UTF-8: 2 bytes read as windows-1252"));

    {
        StartedProgram zudazev (watch, home.get(), work.child ("exit-output.txt"), {});
        ASSERT_TRUE (zudazev.main.has_value()) << ProgramProcess::lastLines (zudazev.outputFile);
        ASSERT_TRUE (zudazev.answered);
        std::string why;
        EXPECT_TRUE (zudazev.exitCleanly (why)) << why;
    }

    EXPECT_EQ (stored ("RECENT_0"), meant);
    EXPECT_EQ (stored ("REGION"), "2");
    EXPECT_TRUE (dataFolder.findChildFiles (juce::File::findFiles, false, "Settings.xml.unreadable-*").isEmpty());

    // A file cut short: kept aside as it was before anything is written, and a box names it;
    // the start then asks the region and the language as a first start does, and a kill there
    // leaves the copy as it was.
    const std::string cut = "<QUELTO><SYSTEM_SETTINGS DISPLAY_STARTUP=\"FALSE\" REGION=\"2\" RECENT_0=\"/home/user/Hall";
    ASSERT_TRUE (settingsFile.replaceWithData (cut.data(), cut.size()));

    {
        watch.drain();
        ProgramProcess::Program process (programFile().getFullPathName().toRawUTF8(), home.get(), {}, work.child ("cut-output.txt"));
        ASSERT_NE (process.pid, 0);
        const auto main = watch.waitForWindow (process.pid, [] (const MappedWindow&) { return true; }, std::chrono::seconds (60));
        ASSERT_TRUE (main.has_value()) << ProgramProcess::lastLines (work.child ("cut-output.txt"));
        const auto told = watch.waitForWindow (process.pid, [&] (const MappedWindow& w) { return w.id != main->id; }, std::chrono::seconds (30));
        ASSERT_TRUE (told.has_value());

        const auto aside = dataFolder.findChildFiles (juce::File::findFiles, false, "Settings.xml.unreadable-*");
        ASSERT_EQ (aside.size(), 1);
        juce::MemoryBlock kept;
        ASSERT_TRUE (aside[0].loadFileAsData (kept));
        EXPECT_EQ (kept.toString().toStdString(), cut);

        ASSERT_TRUE (ProgramProcess::answerWithOk (watch, *told));
        const auto region = watch.waitForWindow (process.pid, [&] (const MappedWindow& w) { return w.id != main->id && w.id != told->id; },
                                                 std::chrono::seconds (30));
        EXPECT_TRUE (region.has_value()) << "the first start's question of the region";
        process.kill();

        juce::MemoryBlock afterTheKill;
        ASSERT_TRUE (aside[0].loadFileAsData (afterTheKill));
        EXPECT_EQ (afterTheKill.toString().toStdString(), cut);
    }
}
