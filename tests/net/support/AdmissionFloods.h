#pragma once

#include "net/QueltoBaseNetwork.h"
#include "net/support/HostilePeer.h"
#include "net/support/PlaceChurn.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

/** A TCP server of one of the program's roles in real time on loopback, beside strangers that
    take its places from processes of their own (HostilePeer), each connection they lose opened
    again at once from the next of many addresses, and genuine clients one after another. Free
    of the test framework: the admission tests hold what a loaded machine keeps to with it, the
    benchmarks measure the waits a user meets and what the server holds. */
namespace AdmissionFlood
{
    /** Answers its role's request with the role's reply, as the service does, and refuses every
        other message as the service refuses one it cannot read: no reply, and the refusal's code. */
    struct AnsweringListener : XServerListener
    {
        /** delivered: the request as the listeners get it (a Pelorand frame's first L bytes). */
        AnsweringListener (std::string delivered, std::string replyBytes) : request (std::move (delivered)), reply (std::move (replyBytes)) {}

        void XtcpConnectionCreatedHandler (XTCPProcessor*, int) override {}
        void XtcpConnectionRemovedHandler (XTCPProcessor*, int) override {}
        void XudpMessageHandler (juce::MemoryBlock&, unsigned int, unsigned char*) override {}
        void XtcpMessageHandler (int, juce::MemoryBlock& message, unsigned int length, juce::MemoryBlock& block, unsigned int* replyLength,
                                 unsigned char* result) override;

        const std::string request, reply;
        std::atomic<int> refused { 0 };
    };

    /** A role of the program's: its framing, a request its service takes and the reply; and what
        strangers send: one byte, two and seven at their connect (a whole message the service
        refuses, or one begun), a whole message it refuses (junk) and the bytes of one begun and
        never ended (begun). */
    struct Role
    {
        const char* name;
        XNetworkProtocol protocol;
        std::string request, reply;
        std::string oneByte, twoBytes, sevenBytes;
        std::string junk, begun;

        /** The request as the listeners get it (of a Pelorand frame, its length L: two bytes less). */
        std::string delivered() const { return protocol == XNetworkProtocol::Pelorand ? request.substr (0, request.size() - 2) : request; }
    };

    /** The PC panel role (Pelorand frames), the unit role (Varnel messages, ESC to CR) and the
        3rd-party control line (a line to CR). */
    const Role& panelRole();
    const Role& unitRole();
    const Role& lineRole();

    /** What strangers do with each of their connections. */
    struct Kind
    {
        const char* name;
        std::function<void (HostilePeer::Plan&, const Role&)> shape;
    };

    /** Each alone within the bound: never speaking, one byte, two bytes, seven bytes at each
        connect, closing each connection 200 ms after its connect. */
    const std::vector<Kind>& kindsAlone();

    /** A refused message each second; a message begun, a byte every 1.5 s; a refused message at
        each connect; a request the service takes at each connect, and that request followed by
        a message begun, a byte every 1.5 s from 1.5 s on. */
    Kind junkEverySecond();
    Kind trickling();
    Kind junkOnce();
    Kind requestOnce();
    Kind requestThenTrickle();

    /** Strangers of one kind: count connections at once. */
    struct Strangers
    {
        Kind kind;
        int count;
    };

    /** What a client met: from its first connection (its request sent) to the answer (-1: none
        within the time), its connects, and the longest of them (one the system dropped is sent
        again after 1 s: the system's queue, not the program, kept it). */
    struct Asked
    {
        long answeredMs = -1;
        int connects = 0;
        juce::uint32 longestConnectMs = 0;
    };

    /** A client speaking at its connect, connecting again when it is closed before its answer,
        until withinMs have passed since its first connection. */
    Asked askFromConnect (const PlaceChurn::ServedPort& served, const std::string& from, int withinMs);

    struct Outcome
    {
        struct Client
        {
            std::string from;
            Asked asked;
        };

        /** The clients never heard before (127.0.7.1 up), then the one answered before the
            strangers came (127.0.8.1). */
        std::vector<Client> clients;
        /** The most threads and heap above the server's start (heap: a sanitized build only),
            and the most resident memory above it (KiB). */
        int threadsAbove = 0;
        /** The most connections the server served at once; whether the threads above its start
            came down to what ServerPlaces allows the server's own within 10 s of the strangers'
            going (its tick retiring theirs), and how many there were then. */
        int servingAtMost = 0;
        bool threadsLeft = false;
        int threadsAfter = 0;
        long long heapAboveBytes = 0;
        long residentAboveKiB = 0;
        std::string footprint;
        int connected = 0, closedByProgram = 0, refused = 0;
        /** What kept the run from being measured as asked (empty: nothing). */
        std::string problem;

        /** The slowest client's wait in ms (-1 when one was not answered). */
        long slowestMs() const;
        int answeredWithin (long ms) const;
    };

    struct Flood
    {
        std::vector<Strangers> strangers;
        /** The addresses the strangers' connections come from in turn (split between kinds). */
        int addresses = 20000;
        /** Clients never heard before; then the one answered before the strangers came. */
        int newcomers = 4;
        bool answeredBefore = true;
        /** How long each client tries from its first connection. */
        int withinMs = 8000;
        /** How long the strangers go round before the first client comes. */
        int settleMs = LateSpeakers::settleMs;
        /** With no client: how long the strangers run after settling; then, once they ended,
            how long until the resident memory is read again (residentAfterKiB). */
        int floodMs = 0, afterMs = 0;
    };

    struct ChurnOutcome
    {
        Outcome during;
        long residentAfterKiB = 0;
        /** Connections of the strangers the program closed, a second. */
        double closedPerSecond = 0;
    };

    /** The role's server on a port of its own beside the flood: the client answered before asks
        first, the strangers start and go round for settleMs, then the clients ask one after
        another; the server's network tick about once a second, as in the program. */
    Outcome run (const Role& role, const Flood& flood);

    /** The same, the strangers alone for flood.floodMs. */
    ChurnOutcome churn (const Role& role, const Flood& flood);
}
