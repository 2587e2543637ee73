/*
 * Gives each running process a numbered place in the "Instances" folder: a lock held on "<n>.lock"
 * and a folder "<n>" for its files. XgetPlace and XgetCompileFolder go through claim(), which
 * takes a place at first need and keeps it in one shared state until XendRun or a change of the
 * application data folder. Other processes are found by probing the lock files, which also carry
 * their holders' process numbers. XStartLock is a separate lock on "start.lock", held for the life
 * of the object.
 */
#include "services/XInstanceHome.h"

#include "services/XFileLock.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"

#include <algorithm>

#include <unistd.h>

namespace XInstanceHomeDetail
{
    /** The place this process holds, in the folder it holds it in. Nothing here logs while the
        lock is held: the logger asks for the place under its own lock. */
    struct Held
    {
        juce::CriticalSection lock;
        juce::String applicationData;
        int place = -1;
        int descriptor = -1;
    };

    Held& held()
    {
        // Made at the first call, so it is ready however early in the start a place is asked for.
        static Held state;
        return state;
    }

    juce::String currentFolder()
    {
        if (! XSystemSetting::C_classInitialized)
            XSystemSetting::XsingletonInitialization();

        const auto& folder = XSystemSetting::C_Singleton.appDataFolder;
        // A path that is not absolute becomes an empty string, which the callers take as no folder
        // and so no place.
        return juce::File::isAbsolutePath (folder) ? folder : juce::String();
    }

    juce::File lockFileOf (const juce::File& instances, int place)
    {
        return instances.getChildFile (juce::String (place) + ".lock");
    }

    juce::File folderOf (const juce::File& instances, int place)
    {
        return instances.getChildFile (juce::String (place));
    }

    /** The process a lock file names (0 when none). */
    int processNamedBy (const juce::File& lockFile)
    {
        const auto text = lockFile.loadFileAsString().trim();
        // Nine digits at most keep the number within an int (999999999 is below 2147483647). An
        // empty file passes the test too and gives 0.
        return text.containsOnly ("0123456789") && text.length() <= 9 ? text.getIntValue() : 0;
    }

    bool isPlaceName (const juce::String& name)
    {
        // The empty name needs its own test, as containsOnly() accepts it. "12" is a place, while
        // "start" is not, which keeps "start.lock" out of XgetOthers.
        return name.isNotEmpty() && name.length() <= 4 && name.containsOnly ("0123456789");
    }

    /** Removes the folders of places nobody holds, each while holding its lock, so that a start
        at the same moment takes another place instead of one whose folder is going. */
    void removeLeftOverFolders (const juce::File& instances, int ownPlace)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (instances, false, "*", juce::File::findDirectories))
        {
            const auto folder = entry.getFile();

            if (! isPlaceName (folder.getFileName()) || folder.getFileName().getIntValue() == ownPlace)
                continue;

            // A refused lock means the place is in use, so its folder stays. Only folders are
            // removed here; the lock files remain for later holders.
            const auto descriptor = XFileLock::XtryLock (lockFileOf (instances, folder.getFileName().getIntValue()));

            if (descriptor < 0)
                continue;

            folder.deleteRecursively();
            XFileLock::XreleaseLock (descriptor);
        }
    }

    void release (Held& state)
    {
        // XreleaseLock ignores -1, so this may be called with no place held.
        XFileLock::XreleaseLock (state.descriptor);
        state.descriptor = -1;
        state.place = -1;
        state.applicationData.clear();
    }

    /** Takes the first free place in the folder, unless this process holds one there already. */
    void claim (Held& state, const juce::String& applicationData)
    {
        // When the data folder has changed, the old place is let go and a new one is sought in the
        // new folder. The old place's folder on disk is not deleted by this.
        if (state.descriptor >= 0 && state.applicationData == applicationData)
            return;

        release (state);

        if (applicationData.isEmpty())
            return;

        const auto instances = XInstanceHome::XgetInstancesFolder (juce::File (applicationData));

        if (! instances.isDirectory() && ! instances.createDirectory())
            return;

        // Goes upwards, so the lowest free place wins: with 0 and 2 held by others, this process
        // gets 1. If no place can be locked, the state stays at -1 and the next call tries again.
        for (int place = 0; place < XInstanceHome::C_placeLimit; ++place)
        {
            const auto lockFile = lockFileOf (instances, place);
            const auto descriptor = XFileLock::XtryLock (lockFile);

            if (descriptor < 0)
                continue;

            // What the place's last holder left goes, unless that was this process itself (a
            // test that named another folder for a while).
            const auto previous = processNamedBy (lockFile);
            const auto self = (int) ::getpid();
            // The file is emptied before the number is written, or a shorter number would keep the
            // tail of a longer one: 678 over 12345 would read 67845. The old number has been read
            // by then.
            const auto pidText = juce::String (self);

            // Held all the same when the name cannot be written: others then see no process in it.
            [[maybe_unused]] const bool named = ::ftruncate (descriptor, 0) == 0
                && ::pwrite (descriptor, pidText.toRawUTF8(), pidText.getNumBytesAsUTF8(), 0) == (ssize_t) pidText.getNumBytesAsUTF8();

            const auto folder = folderOf (instances, place);

            if (previous != self)
                folder.deleteRecursively();

            state.applicationData = applicationData;
            state.place = place;
            state.descriptor = descriptor;
            removeLeftOverFolders (instances, place);
            return;
        }
    }
}

//==============================================================================
juce::File XInstanceHome::XgetInstancesFolder (const juce::File& applicationData)
{
    return applicationData.getChildFile ("Instances");
}

int XInstanceHome::XgetPlace()
{
    auto& state = XInstanceHomeDetail::held();
    // Fetched before the lock is taken, so that a first initialization of the settings does not
    // run under it.
    const auto folder = XInstanceHomeDetail::currentFolder();
    const juce::ScopedLock lock (state.lock);
    XInstanceHomeDetail::claim (state, folder);
    return state.place;
}

bool XInstanceHome::XisFirst()
{
    // Place -1 counts as first too, so a process that could get no place acts as the first one.
    return XgetPlace() <= 0;
}

std::vector<XInstanceHome::XLiveInstance> XInstanceHome::XgetOthers()
{
    using namespace XInstanceHomeDetail;
    // Claimed before the search so that the own number can be left out: a second descriptor is
    // refused the lock even within the process that holds it, and the own place would look like
    // another's.
    const auto own = XgetPlace();
    const auto folder = currentFolder();
    std::vector<XLiveInstance> others;

    if (folder.isEmpty())
        return others;

    const auto instances = XgetInstancesFolder (juce::File (folder));

    for (const auto& entry : juce::RangedDirectoryIterator (instances, false, "*.lock", juce::File::findFiles))
    {
        const auto file = entry.getFile();
        const auto name = file.getFileNameWithoutExtension();

        // A lock file outlives its holder, so its presence proves nothing; the held lock shows a
        // live process. The process number may be 0 when the file names none.
        if (isPlaceName (name) && name.getIntValue() != own && XFileLock::XisLockedElsewhere (file))
            others.push_back ({ name.getIntValue(), processNamedBy (file) });
    }

    // The directory is listed in no promised order.
    std::sort (others.begin(), others.end(), [] (const XLiveInstance& a, const XLiveInstance& b) { return a.place < b.place; });
    return others;
}

juce::File XInstanceHome::XgetCompileFolder()
{
    auto& state = XInstanceHomeDetail::held();
    const auto folder = XInstanceHomeDetail::currentFolder();
    const juce::ScopedLock lock (state.lock);
    XInstanceHomeDetail::claim (state, folder);

    if (state.place < 0)
        return {};

    const auto compile = XInstanceHomeDetail::folderOf (XgetInstancesFolder (juce::File (state.applicationData)), state.place);

    // Checked at each call, so a folder deleted during the run is made again.
    if (! compile.isDirectory())
        compile.createDirectory();

    return compile;
}

juce::File XInstanceHome::XgetCompileFile (const juce::String& name)
{
    const auto folder = XgetCompileFolder();
    // An empty File is passed on, instead of a path built from the bare name.
    return folder == juce::File() ? juce::File() : folder.getChildFile (name);
}

void XInstanceHome::XendRun()
{
    using namespace XInstanceHomeDetail;
    auto& state = held();
    const juce::ScopedLock lock (state.lock);

    if (state.descriptor < 0)
        return;

    // The folder goes while the lock is still held. The other way round, a process that took the
    // place in between could lose the folder it had just made. A later XgetPlace claims a place
    // anew.
    folderOf (XgetInstancesFolder (juce::File (state.applicationData)), state.place).deleteRecursively();
    release (state);
}

//==============================================================================
XInstanceHome::XStartLock::XStartLock()
{
    const auto folder = XInstanceHomeDetail::currentFolder();

    if (folder.isEmpty())
        return;

    const auto instances = XgetInstancesFolder (juce::File (folder));
    // A failure here shows up as a lock file that cannot be opened, which is logged below.
    instances.createDirectory();
    const auto lockFile = instances.getChildFile ("start.lock");
    descriptor = XFileLock::XwaitForLock (lockFile, XFileLock::C_waitLimitMs);

    // Logging is possible here because the lock of the held state is not taken.
    if (descriptor < 0)
        XLogger::Xlog (XLOG_ERROR, "XInstanceHome::XStartLock: " + lockFile.getFullPathName() + " not taken; the start goes on without it");
}

XInstanceHome::XStartLock::~XStartLock()
{
    XFileLock::XreleaseLock (descriptor);
}
