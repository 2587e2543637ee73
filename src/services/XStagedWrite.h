#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** What a write of a file came to: done, or the file it stopped at with the system's reason. */
struct XWriteOutcome
{
    bool ok = false;

    /** The file the failure names: the real file behind any links (also when its folder
        refused the staging file: the reason then names the folder). */
    juce::File file;

    /** The link the caller named when the real file lies behind one. */
    juce::File link;

    /** The system's error number of the step that failed; 0 when the program's own writer
        gave up (it logs why), with no reason of the system to tell. */
    int error = 0;

    /** The reason in the log's words: the system's text, or the program's own refusal. */
    juce::String reason;

    explicit operator bool() const noexcept { return ok; }

    static XWriteOutcome Xdone() { XWriteOutcome done; done.ok = true; return done; }
    static XWriteOutcome Xfailed (const juce::File& file, int error, const juce::String& reason = {});

    /** "<file>: <reason>", for a log line. */
    juce::String XlogText() const;

    /** The failure for a message box, in the current language: the file and a row for the
        common reasons (a read-only file system, a full disk, no permission, a missing folder,
        a link that cannot be followed), else the system's own text inside a row. */
    juce::String XuserText() const;
};

/** The one staged write of the program: every file it saves goes through here.

    The file the caller names is followed through its links (a chain of at most C_maximumLinks,
    a loop refused) to the real file, and only that file is replaced: the link stays a link. The
    new content is staged beside the real file under a name no user holds by accident, made
    exclusively (so that two writers never share one), then synced, its size on disk compared
    with every byte handed over, given its mode, and renamed over the real file; the folder is
    synced last. Any failure leaves the real file byte for byte as it was, removes the staging
    file and carries the system's reason back.

    Staging names: inside the application data folder the staging file is "temp_" + the name
    while that name is free; everywhere else, and there when it is taken, it is hidden and names
    this host and process, "." + name + "." + host + "." + process + "." + random + ".part". A
    left-over of that form is removed only when it names this host and its process is gone.

    Modes: a new file is made with the user's default mode (a secret one, a file that holds
    passwords, readable by the owner only); a file saved over keeps its mode and its group where
    the saver may keep the group, else no one in another group gains by it; a secret one never
    keeps any bit for others, and inside the application data folder (the user's alone) none for
    the group either. A copy (a backup) takes its mode from its source the same way, so
    it is never wider than the source.

    Hard links: the rename gives the name that was saved the new content; other names of the
    same file keep the content they had (a save that replaced the content in place could not
    keep the old file whole on a failure). */
class XStagedWrite
{
public:
    enum class Secrecy { plain, secret };

    /** Whether the write may replace a file already at the target: a new file of its own (a
        driver's first save) must not take the place of one that is there. */
    enum class Replace { existing, never };

    static constexpr int C_maximumLinks = 32;

    /** Follows the target, removes left-overs of gone processes and makes the staging file.
        Xoutcome tells whether that worked. */
    explicit XStagedWrite (const juce::File& target, Secrecy secrecy = Secrecy::plain, Replace replace = Replace::existing);
    ~XStagedWrite();

    /** The stream into the staging file; null when the staging failed. */
    juce::FileOutputStream* Xstream();

    /** The staging file, for a writer that writes by path (it exists, empty, until then). */
    const juce::File& XgetStagingFile() const noexcept { return staging; }

    /** The file that the write replaces. */
    const juce::File& XgetRealTarget() const noexcept { return real; }

    /** The failure so far; ok while every step went well. */
    const XWriteOutcome& Xoutcome() const noexcept { return outcome; }

    /** Ends the write (once): the stream's bytes, or those a writer wrote by path, synced and
        compared with the size on disk (writtenByPath: -1 when the writer cannot tell), the
        mode, the rename, the folder's sync. */
    XWriteOutcome Xcommit (juce::int64 writtenByPath = -1);

    //==============================================================================
    /** The bytes (none makes an empty file) as the target's new content. */
    static XWriteOutcome XwriteData (const juce::File& target, const void* data, size_t size,
                                     Secrecy secrecy = Secrecy::plain, Replace replace = Replace::existing);

    /** The content the function writes; its false ends the write without a change. */
    static XWriteOutcome XwriteWith (const juce::File& target, const std::function<bool (juce::FileOutputStream&)>& write,
                                     Secrecy secrecy = Secrecy::plain, Replace replace = Replace::existing);

    /** A copy of the source as the target's content (a backup), its mode never wider than the
        source's; the bytes are copied by the system where it can. */
    static XWriteOutcome XcopyFile (const juce::File& source, const juce::File& target, Secrecy secrecy = Secrecy::plain);

    /** The real file behind the name: the name itself, or where its links lead. A missing
        file is written where it would be when its folder exists; a loop, a chain too long or
        a missing folder is refused. */
    static XWriteOutcome XresolveTarget (const juce::File& named, juce::File& real);

    /** Removes the staging files that writes of the target left behind in processes of this
        host that are gone (logged); a "temp_" file or another host's is never touched. */
    static void XremoveLeftOvers (const juce::File& target);

    /** Moves a file that does not read out of the way before anything is written in its place,
        to a new name beside it each time ("<name>.unreadable-<date>-<time>", a number after
        it when that is taken), never over an earlier copy. The outcome names the copy (file)
        or why the move failed. */
    static XWriteOutcome XmoveAside (const juce::File& file);

    /** The hidden staging name of a write of the name in this process (random a hex text). */
    static juce::String XhiddenStagingName (const juce::String& name, const juce::String& random);

    /** The host part of the staging names of this computer. */
    static juce::String XhostPart();

private:
    void xstage();
    void xfail (const juce::File& file, int error, const juce::String& reason = {});

    /** After a writer's false or a stream's failure: the system's reason when there is one. */
    void xfindStreamFailure();
    void xdiscard();

    juce::File named, real, staging;
    Secrecy secrecy;
    Replace replace;
    XWriteOutcome outcome;
    int descriptor = -1;

    /** The mode, owner and group the staged file takes after them: the replaced file's, or a
        copy's source's. */
    bool hadTarget = false, privateFolder = false;
    juce::uint32 previousMode = 0, previousOwner = 0, previousGroup = 0;

    std::unique_ptr<juce::FileOutputStream> stream;
    bool committed = false;

    JUCE_DECLARE_NON_COPYABLE (XStagedWrite)
};
