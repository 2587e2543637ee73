/*
 * Replaces a file by building its new content under another name in the same folder and renaming
 * it into place. The constructor runs xstage, which resolves links, clears old staging files and
 * opens the new one; the caller then writes through Xstream, by path or to the descriptor, and
 * Xcommit checks, sets the mode and renames. The steps share one outcome, in which the first
 * failure stays, so later steps test it before they act. xdiscard ends both paths and the
 * destructor calls it again, so a write that is dropped before Xcommit leaves the target alone.
 */
#include "services/XStagedWrite.h"

#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace XStagedWriteDetail
{
    // Its five characters are counted by hand in stemLimit, so a longer suffix needs that sum
    // changed too.
    constexpr const char* hiddenSuffix = ".part";
    constexpr int hostLimit = 32;
    constexpr int stagingAttempts = 16;

    /** The longest a name's part of a hidden staging name may be: the rest is its dot, the
        host, the process ID, the random part, their dots and the suffix. */
    constexpr size_t stemLimit = NAME_MAX - (1 + 1 + hostLimit + 1 + 10 + 1 + 16 + 5);

    std::string pathOf (const juce::File& file) { return file.getFullPathName().toStdString(); }

    // Expects a full path, since it cuts at the last slash. "/srv/a.cfg" gives "/srv", while
    // "/a.cfg" has its slash at 0 and gives "/" rather than an empty text.
    std::string folderOf (const std::string& path)
    {
        const auto slash = path.find_last_of ('/');
        return slash == 0 ? std::string ("/") : path.substr (0, slash);
    }

    std::string nameOf (const std::string& path) { return path.substr (path.find_last_of ('/') + 1); }

    /** The folder's path with every link resolved, or empty (errno set). */
    std::string realFolder (const std::string& folder)
    {
        char resolved[PATH_MAX];
        return ::realpath (folder.c_str(), resolved) != nullptr ? std::string (resolved) : std::string();
    }

    // The root already ends in a slash, so it is handled apart: "/" and "a" give "/a", not "//a".
    std::string joined (const std::string& folder, const std::string& name)
    {
        return folder == "/" ? "/" + name : folder + "/" + name;
    }

    juce::String systemText (int error)
    {
        return juce::String (std::strerror (error));
    }

    /** The error number behind a text the framework made with strerror (0 when none is). */
    int errorOfText (const juce::String& text)
    {
        // A stream's status carries only text, so the number is found by comparing with the
        // system's text for each likely error. XuserText needs that number to choose its row; with
        // 0 the text itself is still shown.
        for (const int error : { ENOSPC, EDQUOT, EFBIG, EROFS, EACCES, EPERM, EIO, EINTR, EBADF, EINVAL, ENXIO })
            if (text == systemText (error))
                return error;

        return 0;
    }

    /** The name cut between characters so that a hidden staging name of it stays a name. */
    juce::String stemOf (const juce::String& name)
    {
        // Counted in bytes, not characters, because NAME_MAX is a byte limit. With a NAME_MAX of
        // 255 the stem may take 255 - 67 = 188 bytes.
        return XUtility::XtextFittingBytes (name, (int) stemLimit);
    }

    /** A path the system gave (a link's text, a listing's name) as text. */
    juce::String textOf (const std::string& path)
    {
        return XUtility::XdecodeUTF8 (path.data(), path.size());
    }

    juce::File fileOf (const std::string& path) { return juce::File (textOf (path)); }

    juce::String randomText()
    {
        juce::uint64 value = 0;

        // If the system gives no full random value, the clock and the process ID in the upper 32
        // bits stand in. The value only has to make a clash unlikely, as the exclusive open in
        // xstage detects one and tries again.
        if (::getrandom (&value, sizeof (value), 0) != (ssize_t) sizeof (value))
            value = (juce::uint64) juce::Time::getHighResolutionTicks() ^ ((juce::uint64) ::getpid() << 32);

        return juce::String::toHexString ((juce::int64) value).paddedLeft ('0', 16);
    }

    // Compares resolved paths, so a link in the folder's own path does not hide a match. The
    // character after the root must be a slash: with the root "/home/u/app", "/home/u/app/x" is
    // inside but "/home/u/app2/x" is not. An empty or unresolvable folder contains nothing.
    bool inside (const std::string& realPath, const juce::String& folder)
    {
        const auto root = folder.isNotEmpty() ? realFolder (folder.toStdString()) : std::string();
        return ! root.empty() && realPath.size() > root.size() && realPath.compare (0, root.size(), root) == 0
            && realPath[root.size()] == '/';
    }

    /** Whether the file lies in the program's own folder: the one the settings name, or the
        user's application data folder they are taken from. */
    bool insideApplicationData (const std::string& realPath)
    {
        return inside (realPath, XSystemSetting::C_Singleton.appDataFolder)
            || inside (realPath, XSystemSetting::XgetApplicationDataFolder().getFullPathName());
    }

    /** Whether a process of that ID is gone: only then may its staging file go. */
    bool processGone (const juce::String& digits)
    {
        // Nine digits at most keep the value, up to 999999999, within an int. A text that is not a
        // plain number counts as a living process, so its file stays.
        if (digits.isEmpty() || ! digits.containsOnly ("0123456789") || digits.length() > 9)
            return false;

        const auto pid = (pid_t) digits.getIntValue();
        // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone means it
        // is gone; EPERM means that it runs under another user, so its file is kept. IDs of 0 or
        // below are excluded because kill takes them as process groups.
        return pid > 0 && pid != ::getpid() && ::kill (pid, 0) != 0 && errno == ESRCH;
    }

    void removeLeftOversIn (const std::string& realPath)
    {
        const auto folder = folderOf (realPath);
        // Must be built just as XhiddenStagingName builds the start of its names, including the
        // cut stem, or left-overs of long names would no longer be found.
        const auto prefix = ("." + stemOf (textOf (nameOf (realPath))) + ".").toStdString();
        const std::string suffix (hiddenSuffix);
        const auto host = XStagedWrite::XhostPart();
        auto* listing = ::opendir (folder.c_str());

        if (listing == nullptr)
            return;

        while (const auto* entry = ::readdir (listing))
        {
            const std::string name (entry->d_name);

            // The length test comes first: it ensures that prefix and suffix do not overlap and
            // that something lies between them, so the subtraction below cannot wrap round.
            if (name.size() <= prefix.size() + suffix.size() || name.compare (0, prefix.size(), prefix) != 0
                || name.compare (name.size() - suffix.size(), suffix.size(), suffix) != 0)
                continue;

            juce::StringArray parts;
            parts.addTokens (textOf (name.substr (prefix.size(), name.size() - prefix.size() - suffix.size())), ".", {});

            // Exactly three fields are required: host, process and random part. For a target "a",
            // the prefix ".a." also matches a staging file of "a.cfg", but what remains then
            // starts with "cfg" and has four fields, so that file is left to its own target.
            if (parts.size() != 3 || parts[0] != host || ! processGone (parts[1]))
                continue;

            const auto path = joined (folder, name);
            struct stat info {};

            // lstat does not follow links, so a link or a folder that happens to carry such a name
            // is not removed.
            if (::lstat (path.c_str(), &info) == 0 && S_ISREG (info.st_mode) && ::unlink (path.c_str()) == 0)
                XLogger::Xlog (XLOG_INFO, "XStagedWrite: Removed " + textOf (path)
                                              + ", left by process " + parts[1] + " of this computer, which is gone");
        }

        ::closedir (listing);
    }

    /** The mode a file takes that replaces one of the previous mode (or copies it). */
    mode_t modeAfter (mode_t previous, bool groupKept, XStagedWrite::Secrecy secrecy)
    {
        const mode_t user = previous & 0700, group = (previous >> 3) & 07, other = previous & 07;

        if (secrecy == XStagedWrite::Secrecy::secret)
            return 0600 | (groupKept ? group << 3 : 0);

        if (groupKept)
            return previous & 0777;

        // Another group: no one gains by the change.
        const auto least = group & other;
        // The new group gets only what both the old group and others had, and so do others. For
        // 0664 the common part is 6 & 4 = 4, giving 0644; for 0640 it is 0, giving 0600.
        return user | least << 3 | least;
    }

    /** Copies size bytes from one descriptor's position to the other's: in the system while it
        can, else through a buffer (the first step tells). The number of bytes copied; fewer
        than size when a step fails (errno set) or the source ends early. */
    juce::int64 copyBytes (int from, int to, juce::int64 size)
    {
        juce::int64 copied = 0;
        bool inSystem = true;

        while (copied < size)
        {
            if (inSystem)
            {
                // The null offsets make the call use and advance the descriptors' own positions,
                // so the buffer loop can take over from the same place.
                const auto step = ::copy_file_range (from, nullptr, to, nullptr, (size_t) (size - copied), 0);

                // Some file systems refuse, others answer "nothing copied" at once: the buffer
                // then copies what they hold (or finds it gone).
                if (copied == 0 && (step == 0 || (step < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))))
                {
                    inSystem = false;
                    continue;
                }

                // Once some bytes have been copied there is no change to the buffer: an error or
                // an early end stops the copy, and the caller sees the lower count.
                if (step <= 0)
                    break;

                copied += step;
                continue;
            }

            char buffer[1 << 16];
            const auto got = ::read (from, buffer, (size_t) std::min<juce::int64> ((juce::int64) sizeof (buffer), size - copied));

            if (got <= 0)
                break;

            // write may take fewer bytes than offered, so the rest is offered again until the
            // whole block is out. On a failure, the part of this block already written is counted
            // too.
            for (ssize_t put = 0; put < got;)
            {
                const auto step = ::write (to, buffer + put, (size_t) (got - put));

                if (step <= 0)
                    return copied + put;

                put += step;
            }

            copied += got;
        }

        return copied;
    }

    /** The rename of a first save: it fails when a file took the name meanwhile. */
    int moveWithoutReplacing (const char* from, const char* to)
    {
        // The check for a taken name and the rename are one step in the system, so no other
        // process can create the target between them.
        if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
            return 0;

        // Only the errors that mean "not supported here" lead to the link below. Others, EEXIST
        // among them, are the answer, returned as a number rather than through errno.
        if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
            return errno;

        // A file system without that rename: a new name that fails when the name is taken,
        // then the staging name goes.
        if (::link (from, to) != 0)
            return errno;

        ::unlink (from);
        return 0;
    }
}

//==============================================================================
XWriteOutcome XWriteOutcome::Xfailed (const juce::File& file, int error, const juce::String& reason)
{
    XWriteOutcome failed;
    failed.file = file;
    failed.error = error;
    // The given reason comes first, then the system's text for the number, and "not written" when
    // there is neither.
    failed.reason = reason.isNotEmpty() ? reason : (error != 0 ? XStagedWriteDetail::systemText (error) : juce::String ("not written"));
    return failed;
}

juce::String XWriteOutcome::XlogText() const
{
    if (ok)
        return file.getFullPathName() + ": written";

    return (link != juce::File() ? link.getFullPathName() + " (a link to " + file.getFullPathName() + ")" : file.getFullPathName())
         + ": " + reason;
}

juce::String XWriteOutcome::XuserText() const
{
    const auto path = file.getFullPathName();
    const auto named = link != juce::File() ? link.getFullPathName() : path;
    juce::String why;

    // The cases with a link must come before the plain ones: ENOENT behind a link is told as a
    // missing folder of the link's target, while without a link it names the folder of the file
    // itself.
    if (link != juce::File() && error == ELOOP)
        why = XLiteral::XgetLiteral (XMessageRow::writeReasonLinkLoop);
    else if (link != juce::File() && error == ENOENT)
        why = XLiteral::XformatLiteral (XMessageRow::writeReasonLinkTargetFolder, { path });
    else if (error == ENOENT)
        why = XLiteral::XformatLiteral (XMessageRow::writeReasonFolderMissing, { file.getParentDirectory().getFullPathName() });
    else if (error == EROFS)
        why = XLiteral::XgetLiteral (XMessageRow::writeReasonReadOnly);
    else if (error == ENOSPC || error == EDQUOT)
        why = XLiteral::XgetLiteral (XMessageRow::writeReasonNoSpace);
    else if (error == EACCES || error == EPERM)
        why = XLiteral::XformatLiteral (XMessageRow::writeReasonNoPermission, { file.getParentDirectory().getFullPathName() });
    else
        why = XLiteral::XformatLiteral (XMessageRow::writeReasonSystem, { reason });

    return XLiteral::XformatLiteral (XMessageRow::fileNotWritten, { named, why });
}

//==============================================================================
XStagedWrite::XStagedWrite (const juce::File& target, Secrecy s, Replace r)
    : named (target), secrecy (s), replace (r)
{
    // Must be set before xstage runs, because xfail ignores a failure when the outcome is already
    // not ok, and a default outcome is not.
    outcome.ok = true;
    xstage();
}

XStagedWrite::~XStagedWrite()
{
    xdiscard();
}

// Keeps the first failure, since later ones are mostly its consequences. The link is carried over
// because Xfailed starts from a fresh outcome without one.
void XStagedWrite::xfail (const juce::File& file, int error, const juce::String& reason)
{
    if (! outcome.ok)
        return;

    const auto link = outcome.link;
    outcome = XWriteOutcome::Xfailed (file, error, reason);
    outcome.link = link;
}

// May be called more than once: each resource is reset after its release, so a second call finds
// nothing to do. The stream goes first, as closing it may still write to the staging file.
void XStagedWrite::xdiscard()
{
    stream.reset();

    if (descriptor >= 0)
    {
        ::close (descriptor);
        descriptor = -1;
    }

    // After a commit the staging name has been renamed away, so it is no longer this object's to
    // remove.
    if (! committed && staging != juce::File())
        ::unlink (XStagedWriteDetail::pathOf (staging).c_str());

    staging = juce::File();
}

juce::String XStagedWrite::XhostPart()
{
    // Worked out once per process, so the names made and the names looked for agree even if the
    // computer is renamed while the program runs.
    static const juce::String host = []
    {
        char name[256] = {};
        juce::String text;

        // One byte less than the zeroed buffer is offered, so the text ends in a zero even when
        // the host name is cut.
        if (::gethostname (name, sizeof (name) - 1) == 0)
            for (const auto* p = name; *p != 0 && text.length() < XStagedWriteDetail::hostLimit; ++p)
            {
                // Letters, digits and hyphens of ASCII only: the dots of a domain would split the name's fields.
                const auto c = (unsigned char) *p;
                const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
                // Each other byte becomes one underscore, so "my.pc" turns into "my_pc" and
                // remains a single field between dots.
                text += kept ? juce::String::charToString ((juce::juce_wchar) c) : juce::String ("_");
            }

        return text.isEmpty() ? juce::String ("host") : text;
    }();

    return host;
}

// For "a.cfg" on host "pc" in process 4711 this gives ".a.cfg.pc.4711." followed by the random
// text and ".part". removeLeftOversIn takes these fields apart again, so their order and dots must
// match there.
juce::String XStagedWrite::XhiddenStagingName (const juce::String& name, const juce::String& random)
{
    return "." + XStagedWriteDetail::stemOf (name) + "." + XhostPart() + "." + juce::String ((int) ::getpid()) + "." + random
         + XStagedWriteDetail::hiddenSuffix;
}

XWriteOutcome XStagedWrite::XresolveTarget (const juce::File& namedFile, juce::File& realFile)
{
    using namespace XStagedWriteDetail;

    const auto name = namedFile.getFullPathName();

    if (! juce::File::isAbsolutePath (name))
        return XWriteOutcome::Xfailed (namedFile, EINVAL, "not a full path");

    auto path = name.toStdString();
    auto result = XWriteOutcome::Xdone();

    // Each round looks at one path without following it: a link replaces the path and goes round
    // again, anything else ends the search with a result or a refusal.
    for (int hops = 0;; ++hops)
    {
        if (hops > 0)
            result.link = namedFile;

        struct stat info {};

        if (::lstat (path.c_str(), &info) != 0)
        {
            // Kept at once, because the calls that follow may change errno.
            const auto missing = errno;

            if (missing != ENOENT)
            {
                auto failed = XWriteOutcome::Xfailed (fileOf (path), missing);
                failed.link = result.link;
                return failed;
            }

            // A new file, or one a link names that is not there yet: written where it would be.
            const auto folder = realFolder (folderOf (path));

            if (folder.empty())
            {
                // Reported as ENOENT so that XuserText picks a row about a missing folder instead
                // of the general one.
                auto failed = XWriteOutcome::Xfailed (fileOf (path), ENOENT,
                                                      "its folder " + textOf (folderOf (path)) + " does not exist");
                failed.link = result.link;
                return failed;
            }

            realFile = fileOf (joined (folder, nameOf (path)));
            result.file = realFile;
            return result;
        }

        if (S_ISLNK (info.st_mode))
        {
            // Up to 32 links are followed, in rounds 0 to 31; a link met in round 32 is refused. A
            // loop needs no detection of its own, since it runs into this limit.
            if (hops >= C_maximumLinks)
            {
                auto failed = XWriteOutcome::Xfailed (namedFile, ELOOP, "a link that leads round in a loop or through more than "
                                                                            + juce::String (C_maximumLinks) + " links");
                failed.link = namedFile;
                return failed;
            }

            std::string text ((size_t) PATH_MAX, '\0');
            const auto length = ::readlink (path.c_str(), text.data(), text.size());

            // readlink does not report a cut text, so a result that fills the whole buffer is
            // treated as too long.
            if (length <= 0 || (size_t) length >= text.size())
            {
                auto failed = XWriteOutcome::Xfailed (fileOf (path), length < 0 ? errno : ENAMETOOLONG);
                failed.link = namedFile;
                return failed;
            }

            text.resize ((size_t) length);

            // The program names files by their text: a name that is no text cannot be written.
            if (! XUtility::XisValidUTF8 (text.data(), text.size()))
            {
                auto failed = XWriteOutcome::Xfailed (fileOf (path), EINVAL, "a link to a name that is not UTF-8");
                failed.link = namedFile;
                return failed;
            }

            // A relative link counts from the folder that holds it: "/srv/a" pointing to "../b/c"
            // becomes "/srv/../b/c". The ".." is resolved later by realFolder.
            path = text[0] == '/' ? text : joined (folderOf (path), text);
            continue;
        }

        // Only a plain file can be replaced by a rename with the same meaning; a device, pipe or
        // folder at the name would be lost or refuse.
        if (! S_ISREG (info.st_mode))
        {
            auto failed = XWriteOutcome::Xfailed (fileOf (path), S_ISDIR (info.st_mode) ? EISDIR : EINVAL,
                                                  S_ISDIR (info.st_mode) ? juce::String() : juce::String ("not a plain file"));
            failed.link = result.link;
            return failed;
        }

        const auto folder = realFolder (folderOf (path));

        if (folder.empty())
        {
            auto failed = XWriteOutcome::Xfailed (fileOf (path), errno);
            failed.link = result.link;
            return failed;
        }

        // Only the folder needed resolving, as lstat has just shown that the last name is not a
        // link. The rename will thus replace the file itself.
        realFile = fileOf (joined (folder, nameOf (path)));
        result.file = realFile;
        return result;
    }
}

void XStagedWrite::XremoveLeftOvers (const juce::File& target)
{
    juce::File realFile;

    if (XresolveTarget (target, realFile))
        XStagedWriteDetail::removeLeftOversIn (XStagedWriteDetail::pathOf (realFile));
}

void XStagedWrite::xstage()
{
    using namespace XStagedWriteDetail;

    const auto resolved = XresolveTarget (named, real);

    if (! resolved)
    {
        outcome = resolved;
        return;
    }

    // Set before the first xfail, which copies the link from the outcome into the failure.
    outcome.link = resolved.link;
    outcome.file = real;
    const auto realPath = pathOf (real);
    struct stat info {};

    if (::stat (realPath.c_str(), &info) == 0)
    {
        // An early refusal that spares the caller the writing. A file that appears after this
        // point is still caught by moveWithoutReplacing in Xcommit.
        if (replace == Replace::never)
        {
            xfail (real, EEXIST);
            return;
        }

        hadTarget = true;
        // Recorded now for Xcommit, which applies them to the staged file just before the rename.
        previousMode = (juce::uint32) info.st_mode;
        previousOwner = (juce::uint32) info.st_uid;
        previousGroup = (juce::uint32) info.st_gid;
    }

    removeLeftOversIn (realPath);

    const auto folder = folderOf (realPath);
    const auto name = textOf (nameOf (realPath));
    const bool applicationData = insideApplicationData (realPath);
    privateFolder = applicationData;

    for (int attempt = 0; attempt < stagingAttempts; ++attempt)
    {
        // Only the first attempt in the application data folder uses the plain "temp_" name. If
        // that is taken, the next attempts use hidden names, with a new random text each time.
        const auto stagingName = applicationData && attempt == 0 ? "temp_" + name : XhiddenStagingName (name, randomText());
        const auto path = joined (folder, stagingName.toStdString());
        // O_EXCL makes the open fail when the name exists, even as a link, so an existing file is
        // not opened or emptied. A secret file is closed to others from its creation on, before
        // any content reaches it; 0666 is narrowed by the process's umask.
        descriptor = ::open (path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                             secrecy == Secrecy::secret ? (S_IRUSR | S_IWUSR) : 0666);

        if (descriptor >= 0)
        {
            // Set only after this object has made the file, so xdiscard cannot remove one that
            // belongs to another writer.
            staging = fileOf (path);
            return;
        }

        // Only a taken name is worth another try; a full disk or a refused permission would answer
        // the same for the next name.
        if (errno != EEXIST)
            break;
    }

    // The file is named; the reason says whether its folder refused.
    xfail (real, errno);
}

juce::FileOutputStream* XStagedWrite::Xstream()
{
    if (! outcome.ok || staging == juce::File())
        return nullptr;

    if (stream == nullptr)
    {
        // Opens the staging file a second time by its path. The descriptor from xstage stays open
        // beside it, as the size check, the sync and the mode change need it after the stream is
        // closed.
        stream = std::make_unique<juce::FileOutputStream> (staging, 32768);

        if (! stream->openedOk())
        {
            const auto text = stream->getStatus().getErrorMessage();
            stream.reset();
            xfail (real, XStagedWriteDetail::errorOfText (text), text);
            return nullptr;
        }
    }

    return stream.get();
}

// Runs before the general failure is recorded, so a reason from the system takes precedence. It
// needs the descriptor still open and therefore has to come before xdiscard.
void XStagedWrite::xfindStreamFailure()
{
    if (stream == nullptr || ! outcome.ok)
        return;

    stream->flush();
    const auto status = stream->getStatus();
    const auto taken = stream->getPosition();
    stream.reset();

    if (status.failed())
    {
        xfail (real, XStagedWriteDetail::errorOfText (status.getErrorMessage()), status.getErrorMessage());
        return;
    }

    struct stat info {};

    // Fewer bytes on disk than the stream took means that a write fell short unreported. Trying
    // one more byte at the end brings out the error, such as ENOSPC; the staging file is thrown
    // away afterwards, so the extra byte does no harm.
    if (::fstat (descriptor, &info) == 0 && (juce::int64) info.st_size < taken
        && ::pwrite (descriptor, "", 1, info.st_size) != 1)
        xfail (real, errno);
}

XWriteOutcome XStagedWrite::Xcommit (juce::int64 writtenByPath)
{
    using namespace XStagedWriteDetail;

    // Reached on a second call or when staging failed. An earlier failure keeps its reason, while
    // an outcome that was still ok becomes "not written", so a caller should keep the result of
    // its first call.
    if (committed || staging == juce::File())
    {
        xfail (real, 0);
        return outcome;
    }

    if (outcome.ok)
    {
        auto taken = writtenByPath;
        bool synced = false;

        if (stream != nullptr)
        {
            // flush() also syncs the file (POSIX), but drops the result of writing what it held,
            // as closing does: the position counts every byte the stream took.
            stream->flush();
            const auto status = stream->getStatus();
            taken = stream->getPosition();
            stream.reset();
            synced = status.wasOk();

            if (status.failed())
                xfail (real, errorOfText (status.getErrorMessage()), status.getErrorMessage());
        }

        // Needed when the content came by path or through the descriptor; a stream whose flush
        // went well has already synced it. The rename must not come before the data is on disk, or
        // a power loss could leave the name with incomplete content.
        if (outcome.ok && ! synced && ::fsync (descriptor) != 0)
            xfail (real, errno);

        struct stat info {};

        if (outcome.ok && ::fstat (descriptor, &info) != 0)
            xfail (real, errno);

        // A short write that the system did not report: the next byte tells why.
        if (outcome.ok && taken >= 0 && (juce::int64) info.st_size != taken)
        {
            if (::pwrite (descriptor, "", 1, info.st_size) != 1)
                xfail (real, errno);
            else
                xfail (real, EIO, "the disk holds " + juce::String ((juce::int64) info.st_size) + " of its " + juce::String (taken) + " bytes");
        }

        if (outcome.ok && hadTarget)
        {
            // Owner and group are changed in separate calls, so a refused owner does not cost the
            // group. A refused owner is accepted; a refused group narrows the mode chosen below.
            const bool owned = info.st_uid == previousOwner || ::fchown (descriptor, previousOwner, (gid_t) -1) == 0;
            const bool groupKept = info.st_gid == previousGroup || ::fchown (descriptor, (uid_t) -1, previousGroup) == 0;
            juce::ignoreUnused (owned);

            // The program's own folder is the user's alone: no group shares its secrets.
            const auto mode = secrecy == Secrecy::secret && privateFolder ? (mode_t) (S_IRUSR | S_IWUSR)
                                                                          : modeAfter ((mode_t) previousMode, groupKept, secrecy);

            if (::fchmod (descriptor, mode) != 0)
                xfail (real, errno);
        }

        // Closed before the rename because a file system may report a late write error only here.
        // The descriptor is cleared so that xdiscard does not close the number again.
        const auto closed = ::close (descriptor);
        descriptor = -1;

        if (outcome.ok && closed != 0)
            xfail (real, errno);
    }

    if (outcome.ok)
    {
        // Both names lie in the same folder, so the rename stays within one file system, and
        // readers find either the old file or the new one under the name.
        const auto from = pathOf (staging), to = pathOf (real);
        const auto moved = replace == Replace::never ? moveWithoutReplacing (from.c_str(), to.c_str())
                                                     : (std::rename (from.c_str(), to.c_str()) == 0 ? 0 : errno);

        if (moved != 0)
        {
            xfail (real, moved);
        }
        else
        {
            committed = true;

            // The rename lives in the folder: until the folder is synced a power loss may undo
            // it. A file system that cannot sync folders has nothing to lose here.
            const int folder = ::open (folderOf (to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            if (folder >= 0)
            {
                ::fsync (folder);
                ::close (folder);
            }
        }
    }

    // On failure this removes the staging file; after success it only clears the state, and the
    // empty staging name makes a second Xcommit stop at its first test.
    xdiscard();
    return outcome;
}

XWriteOutcome XStagedWrite::XmoveAside (const juce::File& file)
{
    using namespace XStagedWriteDetail;

    const auto from = pathOf (file);
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    // Starts as "taken" so that the loop is entered; any other result, success included, ends it.
    int error = EEXIST;

    for (int attempt = 1; attempt <= 100 && error == EEXIST; ++attempt)
    {
        // The first try has no number and the second ends in "-2". If all 100 names are taken, the
        // move fails with EEXIST and the file stays where it was.
        const auto aside = file.getSiblingFile (file.getFileName() + ".unreadable-" + stamp + (attempt > 1 ? "-" + juce::String (attempt) : juce::String()));
        error = moveWithoutReplacing (from.c_str(), pathOf (aside).c_str());

        if (error == 0)
        {
            const int folder = ::open (folderOf (from).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            if (folder >= 0)
            {
                ::fsync (folder);
                ::close (folder);
            }

            auto moved = XWriteOutcome::Xdone();
            moved.file = aside;
            return moved;
        }
    }

    return XWriteOutcome::Xfailed (file, error);
}

//==============================================================================
// The byte writer of the utilities is a staged write of this home.
bool XUtility::XreplaceFileWithData (const juce::File& target, const void* data, size_t size, XWriteOutcome* outcome)
{
    // Refuses empty data before anything is staged, so this call cannot empty a file. XwriteData,
    // by contrast, accepts a size of 0 and makes an empty one.
    auto written = data != nullptr && size > 0 ? XStagedWrite::XwriteData (target, data, size)
                                               : XWriteOutcome::Xfailed (target, 0, "no bytes to write");

    if (outcome != nullptr)
        *outcome = written;

    return written.ok;
}

XWriteOutcome XStagedWrite::XwriteData (const juce::File& target, const void* data, size_t size, Secrecy secrecy, Replace replace)
{
    return XwriteWith (target, [data, size] (juce::FileOutputStream& out)
    {
        // Null data with a size above 0 counts as a failed write, which leaves the target as it
        // was.
        return size == 0 || (data != nullptr && out.write (data, size));
    }, secrecy, replace);
}

XWriteOutcome XStagedWrite::XwriteWith (const juce::File& target, const std::function<bool (juce::FileOutputStream&)>& write,
                                        Secrecy secrecy, Replace replace)
{
    XStagedWrite staged (target, secrecy, replace);
    auto* out = staged.Xstream();

    if (out == nullptr)
        return staged.Xoutcome();

    if (! write (*out))
    {
        // The order matters: the system's reason is looked for first, and the general text with
        // error 0 on the next line takes effect only if none was found.
        staged.xfindStreamFailure();
        staged.xfail (staged.real, 0, "the content could not be written");
        staged.xdiscard();
        return staged.Xoutcome();
    }

    return staged.Xcommit();
}

XWriteOutcome XStagedWrite::XcopyFile (const juce::File& source, const juce::File& target, Secrecy secrecy)
{
    // Opened before anything is staged, so an unreadable source fails under its own name and the
    // target's folder is not touched.
    const int from = ::open (XStagedWriteDetail::pathOf (source).c_str(), O_RDONLY | O_CLOEXEC);

    if (from < 0)
        return XWriteOutcome::Xfailed (source, errno);

    struct stat info {};

    if (::fstat (from, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        const auto error = S_ISREG (info.st_mode) ? errno : EISDIR;
        ::close (from);
        return XWriteOutcome::Xfailed (source, error);
    }

    XStagedWrite staged (target, secrecy);

    if (staged.Xoutcome())
    {
        // The copy is no wider than its source, whatever the file it replaces was.
        staged.hadTarget = true;
        // Overwrites what xstage recorded from the replaced file, so Xcommit derives the mode from
        // the source: a 0600 source copied over a 0644 file gives 0600. hadTarget is set even for
        // a new target, as the mode step is skipped without it.
        staged.previousMode = (juce::uint32) info.st_mode;
        staged.previousOwner = (juce::uint32) info.st_uid;
        staged.previousGroup = (juce::uint32) info.st_gid;

        // The size is fixed before the copy: bytes added to the source later are left out, and a
        // source that shrinks gives a lower count and a failure.
        const auto size = (juce::int64) info.st_size;
        // Cleared so that an error number left from before the copy is not reported as its reason.
        errno = 0;
        const auto copied = XStagedWriteDetail::copyBytes (from, staged.descriptor, size);

        if (copied != size)
            staged.xfail (staged.real, copied < size && errno != 0 ? errno : EIO,
                          "the copy of " + source.getFullPathName() + " holds " + juce::String (copied) + " of its " + juce::String (size) + " bytes");
        else
            staged.Xcommit (size);
    }

    ::close (from);
    // The result is copied out before the destructor runs, which then removes the staging file if
    // the copy fell short and Xcommit was not called.
    return staged.Xoutcome();
}
