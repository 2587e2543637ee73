#pragma once

#include <juce_core/juce_core.h>

/** Told what the version checker found; called on the checker's thread. */
class XVersionCheckerListener
{
public:
    virtual ~XVersionCheckerListener() = default;

    /** Whether a release other than the program's own is announced, whether a new firmware
        list was fetched and stored, the announced version, help-file version, download
        address and release note. */
    virtual void XsoftwareVersionModifiedHandler (bool softwareNew, bool firmwareListChanged, juce::String& version,
                                                  juce::String& helpVersion, juce::String& downloadURL,
                                                  juce::String& releaseNote) = 0;

    /** A new official Lua-driver list was stored; the note that comes with it. */
    virtual void XluaDriverModifiedHandler (juce::String& note) = 0;
};

/** The last version report shown to the user, for the new-software dialog: written by the
    program's version listener on the checker's thread before it hands the dialog to the message
    thread (and waits for it), read there. Kept until the next report; never cleared. */
struct XVersionStatics
{
    static inline juce::String C_version;
    static inline juce::String C_helpVersion;
    static inline juce::String C_versionNote;
    static inline juce::String C_downloadURL;
    static inline bool C_swChanged = false;
    static inline bool C_fwChanged = false;
    static inline bool C_helpChanged = false;
};

/** Once per run, on its own thread ("Version Checker Thread"), fetches the software version
    list and, when their announced versions differ from the loaded ones, the firmware,
    design-template and official Lua-driver lists; stores them in the application data folder,
    reloads the catalogues and tells its listeners. */
class XVersionChecker : public juce::Thread
{
public:
    XVersionChecker();

    /** Stops a pass still running (a fetch in progress is cut short). */
    ~XVersionChecker() override;

    /** Stops the thread and takes the listener out of the list: for the program's end. */
    void XshutDown (XVersionCheckerListener* listener);

    void run() override;

    juce::ListenerList<XVersionCheckerListener> listeners;

    static const char* const C_softwareListFile;
    static const char* const C_firmwareListFile;
    static const char* const C_templateListFile;
    static const char* const C_luaDriverListFile;

private:
    void xrunPass();

    /** Fetches a list; false (logged with failureText) unless it contains its marker. */
    bool xfetchList (const juce::URL& url, const char* marker, const char* failureText, juce::MemoryBlock& body);

    /** Stores a fetched list through its staging file; true when the new file is in place. */
    static bool xstoreList (const juce::File& folder, const char* name, const juce::MemoryBlock& body);

    JUCE_DECLARE_NON_COPYABLE (XVersionChecker)
};
