/*
 * Checks the order in which staged writes reach the disk, by comparing the sync and rename calls
 * they make with an expected list. The replaced system calls note their name and path in one
 * shared event list, then forward to the real function. A test starts a Recording, performs one
 * write, takes the events and reduces them to those in its own folder. Recordings share that list,
 * so they follow one another: starting one discards what the one before it gathered.
 */
#include "services/ServicesTestSupport.h"
#include "model/core/XDxfDocWriter.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

#include "model/core/QueltoContainer.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>

// Every staged write must survive a power loss: its temporary file reaches the disk before
// the rename, and the folder after it. The calls are seen by standing in for the C library's
// fsync and rename in this test program; outside a recording they only pass through.
namespace XStagedWriteSyncRecorder
{
    // Guards both the flag and the list, since the replaced calls may come from any thread of the
    // program.
    std::mutex lock;
    bool recording = false;
    std::vector<std::string> events;

    std::string pathOf (int fd)
    {
        char path[4096] = {};
        // readlink adds no terminating zero, so the text is built from the returned length. A
        // descriptor that can't be resolved gives "?" and the call still goes through.
        const auto length = ::readlink (("/proc/self/fd/" + std::to_string (fd)).c_str(), path, sizeof (path) - 1);
        return length > 0 ? std::string (path, (size_t) length) : std::string ("?");
    }

    void record (const std::string& event)
    {
        std::lock_guard<std::mutex> guard (lock);

        if (recording)
            events.push_back (event);
    }

    // Several may be alive in one scope, because the constructor empties the list and switches
    // recording on again. The destructor switches it off for whichever is running, so an earlier
    // one must not end while a later one is still in use.
    class Recording
    {
    public:
        Recording()  { std::lock_guard<std::mutex> guard (lock); events.clear(); recording = true; }
        ~Recording() { std::lock_guard<std::mutex> guard (lock); recording = false; }

        // Stops recording before handing out a copy, so file access by the checks that follow does
        // not add events.
        std::vector<std::string> take()
        {
            std::lock_guard<std::mutex> guard (lock);
            recording = false;
            return events;
        }
    };
}

extern "C" int fsync (int fd)
{
    // RTLD_NEXT finds the definition after this one in the search order. Calling fsync by name
    // here would only call this function again. The static keeps the lookup to the first call.
    static const auto next = reinterpret_cast<int (*) (int)> (dlsym (RTLD_NEXT, "fsync"));
    // Noted before the call is made, so the list shows the order of the attempts, whether or not
    // they succeed.
    XStagedWriteSyncRecorder::record ("sync " + XStagedWriteSyncRecorder::pathOf (fd));
    return next (fd);
}

extern "C" int syncfs (int fd)
{
    static const auto next = reinterpret_cast<int (*) (int)> (dlsym (RTLD_NEXT, "syncfs"));
    XStagedWriteSyncRecorder::record ("syncfs " + XStagedWriteSyncRecorder::pathOf (fd));
    return next (fd);
}

extern "C" int rename (const char* from, const char* to)
{
    static const auto next = reinterpret_cast<int (*) (const char*, const char*)> (dlsym (RTLD_NEXT, "rename"));
    XStagedWriteSyncRecorder::record (std::string ("rename ") + from + " > " + to);
    return next (from, to);
}

namespace
{
    /** The events in the folder, with the folder's path left out. */
    std::vector<std::string> inFolder (const std::vector<std::string>& events, const juce::File& folder)
    {
        const auto prefix = folder.getFullPathName().toStdString();
        std::vector<std::string> result;

        for (auto event : events)
        {
            if (event.find (prefix) == std::string::npos)
                continue;

            // A rename holds the folder twice, hence the loop: with folder /t/x, "rename
            // /t/x/temp_a > /t/x/a" becomes "rename ./temp_a > ./a". The folder's own sync becomes
            // "sync .".
            for (size_t at; (at = event.find (prefix)) != std::string::npos;)
                event.replace (at, prefix.size(), ".");

            result.push_back (event);
        }

        return result;
    }
}

using XStagedWriteSync = ServicesFixture;

TEST_F (XStagedWriteSync, TheStagingFileIsSyncedBeforeTheRenameAndTheFolderAfterIt)
{
    using Events = std::vector<std::string>;
    const auto target = folder.child ("list.xml");
    XStagedWriteSyncRecorder::Recording recording;

    ASSERT_TRUE (XUtility::XreplaceFileWithData (target, "new", 3));
    EXPECT_EQ (inFolder (recording.take(), folder.get()),
               (Events { "sync ./temp_list.xml", "rename ./temp_list.xml > ./list.xml", "sync ." }));

    XStagedWriteSyncRecorder::Recording document;
    ASSERT_TRUE (XXMLUtility::XwriteDocument (target, QUELTO_XML_TYPE_GENERAL, [] (juce::OutputStream*) { return true; }));
    EXPECT_EQ (inFolder (document.take(), folder.get()),
               (Events { "sync ./temp_list.xml", "rename ./temp_list.xml > ./list.xml", "sync ." }));

    // The backup copy is a staged write too; moving the older generations down needs only
    // the folder's sync.
    folder.child ("list.xml_Backup_1").replaceWithText ("older");
    // Started after the older backup is put in place, so that setup write is not counted.
    // Generation 1 has to move to 2 before the new copy is renamed to 1, or the rename would
    // replace it.
    XStagedWriteSyncRecorder::Recording backup;
    XXMLUtility::XbackupFile (target);
    EXPECT_EQ (inFolder (backup.take(), folder.get()),
               (Events { "rename ./list.xml_Backup_1 > ./list.xml_Backup_2", "sync .",
                         "sync ./temp_list.xml_Backup_1", "rename ./temp_list.xml_Backup_1 > ./list.xml_Backup_1", "sync ." }));
    EXPECT_EQ (folder.child ("list.xml_Backup_1").loadFileAsString(), target.loadFileAsString());
}

TEST_F (XStagedWriteSync, ADrawingIsSyncedBeforeItReplacesTheOldOne)
{
    using Events = std::vector<std::string>;
    const auto target = folder.child ("plan.dxf");
    // A bare container is enough, as only the order of the calls is compared and not the drawing's
    // content.
    XBaseContainer notADocument;
    juce::Array<XBaseContainer*> containers { &notADocument };

    XStagedWriteSyncRecorder::Recording recording;
    ASSERT_TRUE (XDxfDocWriter::XsaveDXF (containers, target));
    EXPECT_EQ (inFolder (recording.take(), folder.get()),
               (Events { "sync ./temp_plan.dxf", "rename ./temp_plan.dxf > ./plan.dxf", "sync ." }));
}

TEST_F (XStagedWriteSync, AnArchiveIsSyncedOnceForItsFilesAndOnceForTheirMoves)
{
    juce::ZipFile::Builder builder;

    // The streams refer to the literal without copying it, which holds because a literal outlives
    // the builder.
    for (int i = 0; i < 40; ++i)
        builder.addEntry (new juce::MemoryInputStream ("x", 1, false), 0, "sub/file" + juce::String (i), juce::Time());

    juce::MemoryOutputStream zip;
    builder.writeToStream (zip, nullptr);

    XStagedWriteSyncRecorder::Recording recording;
    ASSERT_TRUE (XUtility::XunzipBinaryData (zip.getData(), zip.getDataSize(), folder.child ("driver"), XArchiveKind::driver));
    const auto events = inFolder (recording.take(), folder.get());

    const auto count = [&events] (const std::string& start)
    {
        // rfind from position 0 matches only at the start of the event. The space in "sync " keeps
        // it from counting "syncfs " events as well.
        return std::count_if (events.begin(), events.end(), [&start] (const std::string& e) { return e.rfind (start, 0) == 0; });
    };

    // A sync per file and one per move took minutes for archives of many small files.
    EXPECT_EQ (count ("sync "), 0);
    EXPECT_EQ (count ("syncfs "), 2);
    EXPECT_EQ (count ("rename "), 40);
    // 2 syncs and 40 renames make 42, so nothing else touched the folder. With one sync first and
    // the other last, the moves must all lie between them. The unpacking folder's name is compared
    // only up to its dash, as the rest is not fixed here.
    ASSERT_EQ (events.size(), 42u);
    EXPECT_EQ (events.front().rfind ("syncfs ./driver/.unpacking-", 0), 0u) << events.front();
    EXPECT_EQ (events.back(), "syncfs ./driver");
}

TEST_F (XStagedWriteSync, ADocumentSavedAgainUnchangedStaysAsItIsAndAChangedOneIsWrittenAsEver)
{
    using Events = std::vector<std::string>;
    const Events written { "sync ./temp_settings.xml", "rename ./temp_settings.xml > ./settings.xml", "sync ." };
    const auto target = folder.child ("settings.xml");
    juce::String body = "<A X=\"1\"/>";
    // Holds body by reference, so a step that assigns a new body changes what the next write
    // produces.
    const auto writeBody = [&body] (juce::OutputStream* stream) { return XXMLUtility::XappendText (stream, body); };

    struct Step { const char* what; std::function<void()> before; bool ownerOnly; bool expectWrite; };
    // The steps run in order on one file, each starting from what the step before left. The third
    // has unchanged bytes but must write to close the file, and the fourth then finds it closed
    // and writes nothing. Swapping "2" for "3" keeps the length, so a comparison of sizes alone
    // would miss it.
    const Step steps[] = {
        { "no file yet", [] {}, false, true },
        { "the same bytes again", [] {}, false, false },
        { "the same bytes, now to be closed to others", [] {}, true, true },
        { "the same bytes, closed to others as it is", [] {}, true, false },
        { "another body", [&body] { body = "<A X=\"2\"/>"; }, true, true },
        { "a byte changed outside, same size", [&target] { target.replaceWithText (target.loadFileAsString().replace ("X=\"2\"", "X=\"3\"")); }, true, true },
        { "a shorter file left outside", [&target] { target.replaceWithText ("<QUELTO/>"); }, true, true },
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.what);
        // Runs before the recording starts, so a change made to the file from outside does not
        // appear among the events of the write.
        step.before();
        XStagedWriteSyncRecorder::Recording recording;
        ASSERT_TRUE (XXMLUtility::XwriteDocumentIfChanged (target, QUELTO_XML_TYPE_GENERAL, writeBody, step.ownerOnly));
        EXPECT_EQ (inFolder (recording.take(), folder.get()), step.expectWrite ? written : Events {});
        EXPECT_TRUE (target.loadFileAsString().contains (body));
        EXPECT_EQ (XUtility::XisClosedToOthers (target), step.ownerOnly);
    }

    // A body that fails writes nothing and leaves the file.
    const auto before = target.loadFileAsString();
    XStagedWriteSyncRecorder::Recording failing;
    EXPECT_FALSE (XXMLUtility::XwriteDocumentIfChanged (target, QUELTO_XML_TYPE_GENERAL, [] (juce::OutputStream*) { return false; }));
    EXPECT_TRUE (inFolder (failing.take(), folder.get()).empty());
    EXPECT_EQ (target.loadFileAsString(), before);

    // The settings, saved at every start with what the last start saved, touch the disk only
    // when a value changed.
    ASSERT_TRUE (XSystemSetting::XsaveSystemXML());
    // The first save brings the file in line with the current settings, whether or not it had to
    // write. Only the second is certain to meet an unchanged file.
    XStagedWriteSyncRecorder::Recording again;
    ASSERT_TRUE (XSystemSetting::XsaveSystemXML());
    EXPECT_TRUE (inFolder (again.take(), folder.get()).empty());
    XSystemSetting::C_Singleton.lastUsedIP = "10.0.0.7";
    XStagedWriteSyncRecorder::Recording changed;
    ASSERT_TRUE (XSystemSetting::XsaveSystemXML());
    // Three events are what one staged write leaves: the file's sync, the rename and the folder's
    // sync.
    EXPECT_EQ (inFolder (changed.take(), folder.get()).size(), 3u);
    EXPECT_TRUE (XSystemSetting::XgetSettingsFile().loadFileAsString().contains ("LAST_USED_IP=\"10.0.0.7\""));
}
