#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** This instance of the program and the live ones beside it: every instance of one user shares
    the application data folder, and each holds a place there for its whole run, a lock file
    "Instances/<n>.lock" (n from 0, the first free one) that names its process. The lock dies
    with the process, so the place of a program that ended is free at once and taken over by
    the next start, which also removes what that program left in its place.

    Each place has a folder of its own, "Instances/<n>/", for the files a compile writes for a
    later load (the scheduler, the control schematic, the project backup, the touch-panel
    files, the web pages): a load reads what this instance compiled, never what another wrote
    meanwhile. The folder lasts until the end of the run (XendRun, once no load runs).

    The place is taken on first use and taken again when the settings name another application
    data folder (tests do). Safe on any thread. */
class XInstanceHome
{
public:
    XInstanceHome() = delete;

    /** This instance's place: 0 for the one that holds the first place, -1 without an
        application data folder. */
    static int XgetPlace();

    /** Whether this instance holds the first place (also without an application data folder):
        the one that writes the files of fixed names, such as the log. */
    static bool XisFirst();

    struct XLiveInstance
    {
        int place = 0;
        /** Its process (0 when its lock file does not name one yet). */
        int processID = 0;
    };

    /** The other instances that run with this application data folder now. */
    static std::vector<XLiveInstance> XgetOthers();

    /** This instance's folder for what a compile writes for a later load (made when missing);
        a file that does not exist without an application data folder. */
    static juce::File XgetCompileFolder();

    /** A file of that name in the compile folder. */
    static juce::File XgetCompileFile (const juce::String& name);

    /** The end of the run: the compile folder goes and the place is free. Called once every
        load has ended (the proxies have stopped). */
    static void XendRun();

    /** The folder of the places: "Instances" in the application data folder. */
    static juce::File XgetInstancesFolder (const juce::File& applicationData);

    /** Held by a start from before its check of the units' ports until its servers are bound,
        so that two instances starting at once never both find the ports free. The wait is
        bounded (XFileLock::C_waitLimitMs); past it the start goes on (logged). */
    class XStartLock
    {
    public:
        XStartLock();
        ~XStartLock();

    private:
        int descriptor = -1;
        JUCE_DECLARE_NON_COPYABLE (XStartLock)
    };

    /** The most places one folder gives: far beyond the instances one user runs. */
    static constexpr int C_placeLimit = 256;
};
