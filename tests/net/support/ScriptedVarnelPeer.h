#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

/** A Varnel unit's control port in a process of its own (a forked child), on loopback, that
    answers each request with the next answer of its script, as a unit does: in order, one
    request at a time. A keep-alive is answered with its own answer and takes no place in the
    script; requests past the script's end get the fallback. An answer may be followed by more
    bytes a little later (a unit answering twice, or sending a line end on its own); the next
    request is answered only after them.

    Like HostilePeer, the child runs nothing but system calls on what was made before the fork,
    and is bounded in time; it reports what it saw when it ends. */
class ScriptedVarnelPeer
{
public:
    struct Answer
    {
        std::string bytes;
        /** Sent laterMs after bytes (nothing when empty). */
        std::string later;
        int laterMs = 0;
    };

    struct Plan
    {
        std::vector<Answer> script;
        std::string fallback = "\x1bOk \r";
        /** Asks for no update connection (status bit 5). */
        std::string keepAliveAnswer = "\x1bKeepAlive /Sys/UpdatePort:1;/Sys/Status:32\r";
        int lifetimeMs = 15000;
    };

    struct Report
    {
        bool complete = false;
        /** Connections accepted; requests answered from the script or the fallback; keep-alives. */
        int accepted = 0, requests = 0, keepAlives = 0;
    };

    explicit ScriptedVarnelPeer (const Plan& plan);
    ~ScriptedVarnelPeer();

    /** Asks the peer to end and waits for it; its report. */
    Report finish();

    /** Waits until the later bytes of count answers in all have been sent. */
    bool waitForLaterBytes (int count, int timeoutMs = 5000);

    /** Waits until count keep-alives in all have been answered. */
    bool waitForKeepAlives (int count, int timeoutMs = 5000);

    bool started() const noexcept { return child > 0; }
    int port() const noexcept { return listeningPort; }

    static constexpr int C_maximumConnections = 16;
    static constexpr int C_bufferSize = 8192;

private:
    struct ChildState;

    pid_t child = -1;
    int listeningPort = 0;
    int reportPipe = -1, stopPipe = -1, progressPipe = -1;
    int laterSeen = 0, keepAlivesSeen = 0;

    bool xwaitFor (const int& seen, int count, int timeoutMs);
    int lifetimeMs = 0;
    bool finished = false;
    Report report;
};
