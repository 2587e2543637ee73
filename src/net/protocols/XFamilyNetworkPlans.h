#pragma once

#include <juce_core/juce_core.h>

/** Where a family service listens and where it sends: the ports of this PC and of the units,
    the address that stands for "every unit" and the time budgets. The defaults are the
    families' own numbers; tests give ephemeral ports and loopback addresses instead.

    XstartService takes a plan and writes back the ports its servers bound (a port of 0 asks
    for any free one). */

/** The Pelorand family: three UDP servers of this PC, units' TCP port 10001 and UDP port
    10002. */
struct XPelorandNetworkPlan
{
    /** This PC's UDP servers; index 1 (10006) passes only DSP datagrams of wanted units. */
    int serverPorts[3] = { 10002, 10006, 10003 };
    int unitTCPPort = 10001;
    int unitUDPPort = 10002;
    /** Destination of broadcasts. */
    juce::String broadcastIP { "255.255.255.255" };
    /** How long a request waits for its reply, and the pause before a busy unit is asked again. */
    int replyBudgetMs = 55000;
    int busyWaitMs = 2000;
    /** A DSP value's read or write waits this long in all, its turn on the unit's connection
        included (never more than replyBudgetMs): a unit answers a value at once, and a silent
        one, or one whose connection a long exchange holds, must not keep the caller (a proxy
        thread the units share) longer. */
    int valueReplyWaitMs = 5000;
    /** Each segment of a transfer (designs, presets, current values, files, firmware) waits this
        long for its turn and its reply (never more than replyBudgetMs). A unit answers a segment
        as soon as it has taken it; at 150 ms each way TCP resends a lost segment after about
        0.6 s and doubles that each time, so four losses of one segment in a row still fit (about
        9 s), while a unit that stops answering mid-transfer ends it, and frees the proxy thread
        that runs it, in 15 s rather than 55. The begin and end messages, at which a unit may
        prepare or write its flash, keep the whole replyBudgetMs. */
    int segmentReplyWaitMs = 15000;
    /** How long a connect to a unit may take. A lost handshake is sent again after 1 s and, on
        Debian 12's kernel, 2 s after that (newer kernels send the first four 1 s apart): 3 s
        fails a connect whose first two the link loses (about 1 in 300 at 3 % loss each way) and
        then refuses the unit for 30 s. 4 s takes the third, with up to 1 s for its round trip,
        while a unit that is off costs its caller only a second more before it is refused. */
    int connectWaitMs = 4000;
    /** A connect that failed refuses the unit for 30 s; a heartbeat of the unit forgives a
        refusal this old. A unit restarted within the offline tolerance (about 4 s), whose
        connect failed while it was away, is asked again a few seconds after it is back, while
        one that beats without taking connections costs a connect at most this often. */
    int refusalForgivenAfterMs = 3000;
};

/** The Varnel family: this PC's UDP server on 19153, units' UDP port 19153, control port 19150
    and update port 19151. */
struct XVarnelNetworkPlan
{
    int serverPort = 19153;
    int unitUDPPort = 19153;
    /** The control and update ports this PC names as its own, and the control port on which a
        unit's keep-alive answer counts. */
    int controlPort = 19150;
    int updatePort = 19151;
    juce::String broadcastIP { "255.255.255.255" };
    /** Broadcast address used on every listed local interface; empty: each interface's own. */
    juce::String interfaceBroadcastIP;
    /** A transfer's reply (a design, a file segment, every current value) may begin within this
        and then pause as long; it is whole within this plus its size at
        transferFloorBytesPerSecond (128 kbit/s, a poor wireless bridge): a unit that trickles
        its reply cannot hold the unit's connection, behind which its other requests wait, for
        as long as it likes. The value exchanges of a design load (its configuration, preset
        removal, options, power-on preset and name, and the reads that verify it) wait as its
        transfers do (XVarnelService::XLoadSteps): a unit may answer them only once it has
        written its flash, and a lossy link resends their segments as it resends a transfer's. */
    int replyBudgetMs = 55000;
    int transferFloorBytesPerSecond = 16384;
    /** The reply wait of a value read or write (never more than replyBudgetMs), its wait for
        its turn on the unit's connection included, in all: a unit answers them at once, and a
        silent or trickling one must not hold its channel. */
    int valueReplyWaitMs = 3000;
    /** The wait for the answer of "Download /Dev/CurrentValue" (never more than replyBudgetMs),
        as a transfer's reply waits (see replyBudgetMs). A unit gathers every value of its design first, and one that is writing
        its flash starts late: units were seen to begin after more than 3 s, so the value wait
        would fail their full read for good. 15 s is five times that wait and still far below the
        55 s of a blob: a silent unit holds its own channel no longer than that, and the value
        exchanges queued behind it give up within their own wait. */
    int currentValueReplyWaitMs = 15000;
    int busyWaitMs = 5000;
    /** How long the identity request a heartbeat starts may take once connected (the connect
        has its own 3 s), in all: a unit that accepts and never answers, or trickles bytes that
        are no answer, holds a request no longer. */
    int identityRequestLimitMs = 10000;
};

/** The Brimcastel family: HTTPS on port 443; units announce themselves under a service type
    on this PC's discovery port (both are settings of ours: the family's own are not known).

    Every request has a limit on silence (no byte moving either way) and one in all. Silence
    tells a unit or link that is gone from a slow one, which still moves bytes; the limit in all
    keeps a unit that trickles from holding its one request connection, behind which the
    unit's other requests wait. */
struct XBrimcastelNetworkPlan
{
    int unitPort = 443;
    /** The connect with its TLS handshake. */
    int connectTimeoutMs = 10000;
    /** A unit answers a value action, a logon, its identity and its current values at once:
        5 s of silence means it is not there (the wait a silent unit held the channel before). */
    int silenceLimitMs = 5000;
    /** An upload and a preset recall may be answered only once the unit has written its flash. */
    int busySilenceLimitMs = 30000;
    /** A value set or read, the logon and the identity request in all: replies of a few hundred
        bytes, 30 s over a congested link. */
    int valueReplyBudgetMs = 30000;
    /** The read of every current value in all: the reply of the largest designs is a few
        hundred kB, a few seconds at 1 Mbit/s; 120 s leaves room for a link ten times slower. */
    int currentValuesBudgetMs = 120000;
    /** An upload in all: this much, plus the file at uploadFloorBytesPerSecond (128 kbit/s, a
        poor wireless bridge; a slower link fails the upload instead of holding the unit). */
    int uploadAllowanceMs = 30000;
    int uploadFloorBytesPerSecond = 16384;
    /** Every other request (the preset recall, requests the proxies build themselves) in all. */
    int replyBudgetMs = 55000;
    /** Empty: the service does not listen for units (it serves the proxies' requests only). */
    juce::String discoveryService;
    int discoveryPort = 0;
};
