/*  zudazev_sim_unit: one simulated unit in a process of its own, on a real interface.

    zudazev_sim_unit --family varnel|pelorand|brimcastel --id HEX --address A --pc P
                     --broadcast B --mask M --gateway G --state FILE --control FIFO --log FILE
                     [--model NAME]

    The unit sends its heartbeats (Brimcastel: announces itself) every second, keeps its state in
    the state file (loaded at start, saved whenever it changes, at "save", "quit" and SIGTERM) and
    takes one command a line from the control FIFO. Every request received, command applied and
    state saved is one line of the log. "hold KEY [N]" leaves the request of the key (a Pelorand
    command number, a Varnel target or word, a Brimcastel path) after N answered ones without an
    answer until "release" (or the unit's end): a load held halfway, to be killed there. "close
    KEY [N]" ends that request's connection instead of answering it, as a unit restarting then.
    "change TARGET VALUE" sets a Pelorand value as "set" does, its push lost on the way. */

#include "services/XSystemSetting.h"
#include "support/units/SimBrimcastelUnit.h"
#include "support/units/SimPelorandUnit.h"
#include "support/units/SimVarnelUnit.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
    // Written by the signal handler and read by the loop of Runner::run; it is the only thing the
    // two share.
    std::atomic<bool> terminated { false };

    // Sets the flag and nothing more, because logging or saving is not allowed inside a signal
    // handler. The final logging and saving happen in Runner::run after its loop sees the flag.
    void onTerminate (int) { terminated = true; }

    // Does not return, and callers rely on that: readOptions uses a field pointer right after the
    // check that calls this for a null one. Bad arguments end with status 2, while main returns 1
    // when the control FIFO cannot be opened.
    [[noreturn]] void usage (const std::string& problem)
    {
        std::fprintf (stderr,
                      "zudazev_sim_unit: %s\n"
                      "usage: zudazev_sim_unit --family varnel|pelorand|brimcastel --id HEX --address A --pc P --broadcast B\n"
                      "                        --mask M --gateway G --state FILE --control FIFO --log FILE [--model NAME]\n",
                      problem.c_str());
        std::exit (2);
    }

    // Splits at any run of white space, so a blank line gives an empty list. A value with a space
    // in it becomes two words: "set X a b" has four, and apply refuses it.
    std::vector<std::string> words (const std::string& line)
    {
        std::istringstream in (line);
        std::vector<std::string> result;

        for (std::string word; in >> word;)
            result.push_back (word);

        return result;
    }

    // False means the file could not be opened. An empty file gives true with empty bytes, so
    // loadState hands it to the unit instead of logging "state none".
    bool readWhole (const std::string& path, std::string& bytes)
    {
        std::ifstream in (path, std::ios::binary);

        if (! in)
            return false;

        std::ostringstream text;
        text << in.rdbuf();
        bytes = text.str();
        return true;
    }

    // Writes a neighbour file and renames it over the real one, so a reader, or a process killed
    // halfway, finds either the whole old state or the whole new one. The temporary file must be
    // in the same directory, because rename does not work across file systems. After a failure it
    // may stay behind; the next call truncates it.
    bool writeAtomically (const std::string& path, const std::string& bytes)
    {
        const auto temporary = path + ".tmp";
        const int fd = ::open (temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);

        if (fd < 0)
            return false;

        bool ok = true;

        // One write may take fewer bytes than it was offered: of 10 bytes, 6 may go first and 4 on
        // the next turn. A result of zero or less ends the loop as a failure.
        for (size_t done = 0; ok && done < bytes.size();)
        {
            const auto n = ::write (fd, bytes.data() + done, bytes.size() - done);
            ok = n > 0;
            done += ok ? (size_t) n : 0;
        }

        // The system call stands left of "&& ok" so that it runs even after a failed write; the
        // other way round, close would be skipped and the descriptor lost. Syncing comes before
        // the rename so that the new name does not point to contents that are not on the disk yet.
        ok = ::fsync (fd) == 0 && ok;
        ok = ::close (fd) == 0 && ok;
        return ok && ::rename (temporary.c_str(), path.c_str()) == 0;
    }

    /** One flushed line per event, appended whole so that a reader never sees half a line. */
    class Log
    {
    public:
        // Appending keeps the lines of an earlier run, so a unit started again with the same log
        // path continues that file.
        explicit Log (const std::string& path) : fd (::open (path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644)) {}
        // The object owns the descriptor, so it is passed by reference: a copy would close the
        // same descriptor a second time.
        ~Log() { if (fd >= 0) ::close (fd); }
        bool ok() const { return fd >= 0; }

        // Line breaks inside the text become spaces, so that one event stays one line even when it
        // quotes input. The text and its newline go out in a single write.
        void line (std::string text)
        {
            for (auto& c : text)
                if (c == '\n' || c == '\r')
                    c = ' ';

            text += '\n';
            [[maybe_unused]] const auto written = ::write (fd, text.data(), text.size());
        }

    private:
        int fd;
    };

    /** What the program needs of a unit, whatever its family. */
    class Unit
    {
    public:
        virtual ~Unit() = default;
        /** Shows the unit on the network, once its saved state is loaded. */
        virtual void goLive() {}
        // Called by Runner::run about once a second, the first time on its first turn.
        virtual void heartbeat() = 0;
        /** Log lines of the requests received since the last call. */
        virtual std::vector<std::string> newRequests() = 0;
        virtual void misbehave (SimMisbehaviour) = 0;
        virtual void sendMalformed (int count) = 0;
        // False makes the control command a "bad command" line in the log.
        virtual bool set (const std::string& target, const std::string& value) = 0;
        /** Sets the value as set does but with its push lost on the way (false: the family
            pushes nothing of its own here, or the target is no value). */
        virtual bool change (const std::string&, const std::string&) { return false; }
        // False means that the target cannot be read as one of this family; the output is then not
        // used.
        virtual bool value (const std::string& target, std::string& value) = 0;
        virtual std::string saveState() = 0;
        virtual bool loadState (const std::string&) = 0;
        virtual std::string designSummary() = 0;
        /** The next request of the key after `after` answered ones gets no answer until release. */
        virtual void hold (const std::string& key, int after) = 0;
        /** The next request of the key after `after` answered ones ends its connection instead
            of an answer (a unit restarting just then). */
        virtual void closeOn (const std::string& key, int after) = 0;
        virtual void release() = 0;
        virtual int heldCount() = 0;

    protected:
        /** The entries past what was logged before (the list only grows). */
        template <typename Request>
        std::vector<Request> unseen (std::vector<Request> all)
        {
            // With 3 entries logged before and 5 in the list now, the entries at index 3 and 4 are
            // returned and the mark moves to 5. The min keeps the start inside the list should it
            // be shorter than the mark.
            std::vector<Request> result (all.begin() + (std::ptrdiff_t) std::min (logged, all.size()), all.end());
            logged = all.size();
            return result;
        }

    private:
        // One mark for the whole unit: each call of newRequests uses up what it returns, so a
        // second caller would take lines away from the log.
        size_t logged = 0;
    };

    // Forwards the family-independent commands to the simulated unit it owns. Only values,
    // heartbeats and the wording of request lines are left to the derived classes.
    template <typename Sim>
    class FamilyUnit : public Unit
    {
    public:
        template <typename... Extra>
        FamilyUnit (SimUnitNetwork& network, unsigned long long id, const std::string& model, Extra... extra)
            : sim (network, id, model, extra...)
        {
        }

        void misbehave (SimMisbehaviour mode) override { sim.misbehave (mode); }
        void sendMalformed (int count) override { sim.sendMalformedDatagrams (count); }
        std::string saveState() override { return sim.saveState(); }
        bool loadState (const std::string& state) override { return sim.loadState (state); }
        std::string designSummary() override { return sim.designSummary(); }
        // The key goes to the unit's script as it was typed, so its meaning is the family's. With
        // a count of 2, two requests are answered and the third is held; closeOn counts the same
        // way.
        void hold (const std::string& key, int after) override { sim.script (key, SimBehaviour::holdUntilReleased().afterRequests (after)); }
        void closeOn (const std::string& key, int after) override { sim.script (key, SimBehaviour::closeConnection().afterRequests (after)); }
        void release() override { sim.release(); }
        int heldCount() override { return sim.heldCount(); }

    protected:
        Sim sim;
    };

    /** A unit whose values are texts by target (Varnel values, Brimcastel JSON values). */
    template <typename Sim>
    class TargetValueUnit : public FamilyUnit<Sim>
    {
    public:
        using FamilyUnit<Sim>::FamilyUnit;

        // Accepts any target and answers true, so for these families "set" is not refused for its
        // target. The sim is reached through "this" because it is a member of a base class that
        // depends on the template parameter.
        bool set (const std::string& target, const std::string& value) override
        {
            this->sim.setValue (target, value);
            return true;
        }

        bool value (const std::string& target, std::string& value) override
        {
            value = this->sim.value (target);
            return true;
        }
    };

    class VarnelUnit : public TargetValueUnit<SimVarnelUnit>
    {
    public:
        using TargetValueUnit::TargetValueUnit;
        void heartbeat() override { sim.sendHeartbeat (sim.status.load()); }

        // A line reads channel, word, first target, size: a "Set" of /Dev/Mute to 0 gives "control
        // Set /Dev/Mute 17 bytes". Only the first segment is named, so a message with several
        // targets is found under its first one.
        std::vector<std::string> newRequests() override
        {
            std::vector<std::string> lines;

            for (const auto& request : unseen (sim.received()))
            {
                auto text = request.channel + " " + request.message.word;

                // Messages without segments exist, and front() on an empty list is undefined.
                if (! request.message.segments.empty())
                    text += " " + request.message.segments.front().target;

                lines.push_back (text + " " + std::to_string (request.bytes.size()) + " bytes");
            }

            return lines;
        }
    };

    class PelorandUnit : public FamilyUnit<SimPelorandUnit>
    {
    public:
        using FamilyUnit::FamilyUnit;
        void heartbeat() override { sim.sendHeartbeat (0); }

        // Lines read like "tcp command N M bytes", or "udp payload T M bytes" for other payload
        // types. The size is that of the payload, whereas the Varnel lines give the size of the
        // whole message.
        std::vector<std::string> newRequests() override
        {
            std::vector<std::string> lines;

            for (const auto& request : unseen (sim.received()))
            {
                const auto& frame = request.frame;
                const auto what = frame.payloadType == 1 ? "command " + std::to_string (frame.command)
                                                         : "payload " + std::to_string (frame.payloadType);
                lines.push_back ((request.tcp ? "tcp " : "udp ") + what + " " + std::to_string (frame.payload.size()) + " bytes");
            }

            return lines;
        }

        /** A DSP target: module/type/moduleID/channel/aux/parameter, e.g. "GAIN/1/3/0/0/1". */
        static bool parse (const std::string& target, SimPelorandUnit::DSPEntry& entry)
        {
            std::vector<std::string> parts;
            std::istringstream in (target);

            for (std::string part; std::getline (in, part, '/');)
                parts.push_back (part);

            // Exactly six parts are needed and the module must be named. An empty number passes
            // this check but makes the conversion below throw.
            if (parts.size() != 6 || parts[0].empty())
                return false;

            try
            {
                // For "GAIN/1/3/0/0/1" this gives type 1, moduleID 3, channel 0, aux 0, parameter
                // 1 and a value of 0, which store fills in later. The entry is assigned after all
                // conversions succeeded, so a failed parse leaves the caller's entry as it was.
                entry = { parts[0], std::stoi (parts[1]), (unsigned) std::stoul (parts[2]), std::stoi (parts[3]), std::stoi (parts[4]),
                          std::stoi (parts[5]), 0 };
                return true;
            }
            catch (const std::exception&)
            {
                return false;
            }
        }

        // Differs from change only in the last argument, the push to the PC.
        bool set (const std::string& target, const std::string& value) override { return store (target, value, true); }
        bool change (const std::string& target, const std::string& value) override { return store (target, value, false); }

        bool value (const std::string& target, std::string& value) override
        {
            SimPelorandUnit::DSPEntry entry;

            if (! parse (target, entry))
                return false;

            // The type is not part of the lookup, so "GAIN/1/3/0/0/1" and "GAIN/2/3/0/0/1" read
            // the same value. It still has to be a number for parse to accept the target.
            value = std::to_string (sim.dspValue (entry.module, entry.moduleID, entry.channel, entry.aux, entry.parameter));
            return true;
        }

    private:
        /** Sets the DSP value, pushing it to the PC (one datagram) when asked. */
        bool store (const std::string& target, const std::string& value, bool push)
        {
            SimPelorandUnit::DSPEntry entry;

            if (! parse (target, entry))
                return false;

            try
            {
                // Converted before the simulated unit is touched, so text that is no number
                // changes nothing and sends nothing.
                entry.value = std::stoi (value);
            }
            catch (const std::exception&)
            {
                return false;
            }

            // Stored before it is pushed, so a PC that reads the value back as soon as the push
            // arrives finds the new one.
            sim.setDSPValue (entry.module, entry.moduleID, entry.channel, entry.aux, entry.parameter, entry.value);

            if (push)
                sim.sendDSPWrite (entry);

            return true;
        }
    };

    class BrimcastelUnit : public TargetValueUnit<SimBrimcastelUnit>
    {
    public:
        // Not served before the saved state is loaded: a restarted unit would show the
        // process's fresh certificate until then, and be taken for a unit whose certificate changed.
        BrimcastelUnit (SimUnitNetwork& network, unsigned long long id, const std::string& model) : TargetValueUnit (network, id, model, false) {}

        void goLive() override
        {
            // Serving starts before announcing, so that a PC reacting to the first announcement
            // finds something to connect to.
            sim.startServing();
            sim.startAnnouncing (XSystemSetting::C_defaultBrimcastelDiscoveryService.toStdString(),
                                 XSystemSetting::C_defaultBrimcastelDiscoveryPort, 1000);
        }

        // The advertiser announces by itself.
        void heartbeat() override {}

        std::vector<std::string> newRequests() override
        {
            std::vector<std::string> lines;

            for (const auto& request : unseen (sim.received()))
            {
                // The request's own line comes first and the session line directly after it, so
                // one request can give two lines.
                lines.push_back ("https " + request.method + " " + request.path + " " + std::to_string (request.body.size()) + " bytes");

                // Whether a stream asked was the unit's to take: a restarted unit refuses one
                // that names a session of its run before.
                if (request.method == "GET" && request.path == "/sse" && request.withSession)
                    lines.push_back ("https stream asked with a session");
            }

            return lines;
        }
    };

    struct Options
    {
        std::string family, address, pc, broadcast, mask, gateway, state, control, log, model;
        unsigned long long id = 0;
    };

    // Returns only when all is valid; any problem ends the process through usage. The order of the
    // checks decides which problem is named when there are several.
    Options readOptions (int argc, char** argv)
    {
        Options options;
        // The map points into the local options, so a value is written straight to its field. The
        // ID stays apart because it needs converting from text.
        std::map<std::string, std::string*> fields { { "--family", &options.family },       { "--address", &options.address },
                                                     { "--pc", &options.pc },               { "--broadcast", &options.broadcast },
                                                     { "--mask", &options.mask },           { "--gateway", &options.gateway },
                                                     { "--state", &options.state },         { "--control", &options.control },
                                                     { "--log", &options.log },             { "--model", &options.model } };
        std::string id;

        for (int i = 1; i < argc; ++i)
        {
            const std::string name = argv[i];
            auto* field = name == "--id" ? &id : (fields.count (name) != 0 ? fields[name] : nullptr);

            if (field == nullptr)
                usage ("unknown argument \"" + name + "\"");

            // The argument after a name is its value whatever it looks like, even another name. A
            // name given twice keeps its last value.
            if (i + 1 >= argc)
                usage ("no value after " + name);

            *field = argv[++i];
        }

        if (options.family != "varnel" && options.family != "pelorand" && options.family != "brimcastel")
            usage ("--family must be varnel, pelorand or brimcastel");

        try
        {
            size_t used = 0;
            // An empty text makes stoull throw, so a missing --id ends in the message below as
            // well. It also stops quietly at the first character that is no digit: "12G4" gives
            // used 2 for a size of 4 and is refused by the next check. The upper limit is twelve
            // hexadecimal digits, 48 bits.
            options.id = std::stoull (id, &used, 16);

            if (used != id.size() || options.id == 0 || options.id > 0xFFFFFFFFFFFFull)
                throw std::invalid_argument (id);
        }
        catch (const std::exception&)
        {
            usage ("--id must be a 48-bit hexadecimal device ID other than 0");
        }

        // An empty value counts as missing. The model may stay empty because makeUnit has a
        // default for each family.
        for (const auto& [name, field] : fields)
            if (name != "--model" && field->empty())
                usage ("missing " + name);

        return options;
    }

    // readOptions has let only three families through, so what is neither of the first two is a
    // Brimcastel unit.
    std::unique_ptr<Unit> makeUnit (const Options& options, SimUnitNetwork& network)
    {
        if (options.family == "varnel")
            return std::make_unique<VarnelUnit> (network, options.id, options.model.empty() ? "VARNEL DSP 16" : options.model);

        if (options.family == "pelorand")
            return std::make_unique<PelorandUnit> (network, options.id, options.model.empty() ? "PELORAND DSP 48" : options.model);

        return std::make_unique<BrimcastelUnit> (network, options.id, options.model.empty() ? "BRIMCASTEL AMP 4" : options.model);
    }

    /** The unit, its log, state file and control FIFO, served by one loop. */
    class Runner
    {
    public:
        // Keeps references only, so the options, the unit and the log must outlive it; main
        // declares them first.
        Runner (const Options& o, Unit& u, Log& l) : options (o), unit (u), log (l) {}

        void loadState()
        {
            std::string state;

            // Without a readable file, or with one the unit refuses, lastSaved stays empty. The
            // first poll then writes the unit's current state to the path, unless that is empty
            // too.
            if (! readWhole (options.state, state))
            {
                log.line ("state none");
                return;
            }

            if (unit.loadState (state))
            {
                // Remembering the bytes read means that the first poll writes the file only if the
                // unit's state differs from them.
                lastSaved = state;
                log.line ("state loaded " + std::to_string (state.size()) + " bytes");
            }
            else
            {
                log.line ("state refused " + std::to_string (state.size()) + " bytes");
            }
        }

        /** Serves until "quit" or SIGTERM. */
        void run()
        {
            using Clock = std::chrono::steady_clock;
            // Both are due at once, so the first turn sends a heartbeat and writes the state
            // before any command is read.
            auto nextHeartbeat = Clock::now(), nextPoll = Clock::now();

            while (! quitting && ! terminated)
            {
                const auto now = Clock::now();

                if (now >= nextHeartbeat)
                {
                    unit.heartbeat();
                    // Counted from now and not from the time it was due, so a turn that took long
                    // does not cause a burst of heartbeats to catch up.
                    nextHeartbeat = now + std::chrono::seconds (1);
                }

                if (now >= nextPoll)
                {
                    // Requests are logged first, so a "held" or "state saved" line stands after
                    // the request lines gathered on the same turn.
                    logRequests();
                    logHeld();
                    saveIfChanged();
                    nextPoll = now + std::chrono::milliseconds (300);
                }

                // This wait paces the loop, which would otherwise spin. It also bounds how late a
                // heartbeat, a poll or a stop is noticed on an idle unit: about 100 ms.
                readControl (100);
            }

            // Requests and changes since the last poll would be lost without this last round. The
            // line saying why the unit stopped comes after them and ends the log.
            logRequests();
            saveIfChanged();
            log.line (terminated ? "stopped by SIGTERM" : "stopped by quit");
        }

        bool openControl()
        {
            // An existing path is used as it is; the FIFO is created only if stat fails. So the
            // process that started the unit may have made it beforehand.
            struct stat info {};

            if (::stat (options.control.c_str(), &info) != 0 && ::mkfifo (options.control.c_str(), 0600) != 0)
                return false;

            // Held for writing too, so that a writer closing it leaves no end of file behind.
            fifo = ::open (options.control.c_str(), O_RDWR | O_NONBLOCK);
            return fifo >= 0;
        }

    private:
        void logRequests()
        {
            for (const auto& line : unit.newRequests())
                log.line (line);
        }

        /** "held N" whenever the number of requests held changes (after their request lines). */
        void logHeld()
        {
            // Compared at each poll, so holding one request logs "held 1" and its release "held
            // 0". A change that is undone between two polls leaves no line.
            const int now = unit.heldCount();

            if (now != held)
                log.line ("held " + std::to_string (now));

            held = now;
        }

        // The "save" command passes true, so it writes and logs a line even when nothing changed.
        // Polls pass false and stay quiet.
        void saveIfChanged (bool always = false)
        {
            auto state = unit.saveState();

            if (! always && state == lastSaved)
                return;

            if (writeAtomically (options.state, state))
            {
                log.line ("state saved " + std::to_string (state.size()) + " bytes");
                // Updated only after a successful write, so a failed save is tried again at the
                // next poll. The size is logged above because the state is moved from here.
                lastSaved = std::move (state);
            }
            else
            {
                log.line ("state not saved: " + std::string (std::strerror (errno)));
            }
        }

        void readControl (int timeoutMs)
        {
            pollfd entry { fifo, POLLIN, 0 };

            // Covers a timeout as well as a poll cut short by a signal; either way the loop in run
            // gets to look at its stop flags.
            if (::poll (&entry, 1, timeoutMs) <= 0)
                return;

            char buffer[4096];
            const auto n = ::read (fifo, buffer, sizeof (buffer));

            if (n == 0)
            {
                ::close (fifo);
                openControl();
                return;
            }

            if (n < 0)
                return;

            // A read may end in the middle of a line or bring several. After "set A 1\nval" the
            // first command is applied and "val" waits here; a following "ue A\n" completes "value
            // A".
            pending.append (buffer, (size_t) n);

            for (auto end = pending.find ('\n'); end != std::string::npos; end = pending.find ('\n'))
            {
                const auto line = pending.substr (0, end);
                // Taken out before the command is applied, so pending holds only what is still to
                // be done.
                pending.erase (0, end + 1);
                apply (line);
            }

            // A line never ends: it is no command.
            if (pending.size() > 65536)
            {
                log.line ("bad command: line of more than 65536 bytes");
                pending.clear();
            }
        }

        // A command counts only with the right number of words; a known name with too few or too
        // many falls through to the last branch. Most commands log their line after they took
        // effect, so a reader who waits for "command close ..." knows that it is in force.
        void apply (const std::string& line)
        {
            const auto w = words (line);

            if (w.empty())
                return;

            // "behave" maps to no misbehaviour, so it ends any of the other modes.
            static const std::map<std::string, SimMisbehaviour> modes { { "twice", SimMisbehaviour::twice },
                                                                        { "random", SimMisbehaviour::random },
                                                                        { "silent", SimMisbehaviour::silent },
                                                                        { "oversized", SimMisbehaviour::oversized },
                                                                        { "behave", SimMisbehaviour::none } };
            const auto& name = w[0];

            if (modes.count (name) != 0 && w.size() == 1)
            {
                unit.misbehave (modes.at (name));
                log.line ("command " + name);
            }
            else if (name == "malformed" && w.size() <= 2)
            {
                int count = 1;

                if (w.size() == 2 && ! readCount (w[1], count))
                    return bad (line);

                unit.sendMalformed (count);
                log.line ("command malformed " + std::to_string (count));
            }
            else if (name == "set" && w.size() == 3)
            {
                if (! unit.set (w[1], w[2]))
                    return bad (line);

                log.line ("command set " + w[1] + " " + w[2]);
            }
            else if (name == "change" && w.size() == 3)
            {
                if (! unit.change (w[1], w[2]))
                    return bad (line);

                log.line ("command change " + w[1] + " " + w[2]);
            }
            else if (name == "value" && w.size() == 2)
            {
                std::string current;

                if (! unit.value (w[1], current))
                    return bad (line);

                // Logged without the word "command", with the value last. A test that wants an
                // answer must count the earlier lines for the same target first, because old
                // answers stay in the log.
                log.line ("value " + w[1] + " " + current);
            }
            else if (name == "design" && w.size() == 1)
            {
                log.line ("design " + unit.designSummary());
            }
            else if (name == "hold" && (w.size() == 2 || w.size() == 3))
            {
                // Zero, the default, means that the very next request of the key is held.
                int after = 0;

                if (w.size() == 3 && ! readCount (w[2], after))
                    return bad (line);

                unit.hold (w[1], after);
                log.line ("command hold " + w[1] + " " + std::to_string (after));
            }
            else if (name == "close" && (w.size() == 2 || w.size() == 3))
            {
                // "close /Dev/Mute" ends the connection at the next such request, and "close
                // /Dev/Mute 2" answers two and ends it at the third.
                int after = 0;

                if (w.size() == 3 && ! readCount (w[2], after))
                    return bad (line);

                unit.closeOn (w[1], after);
                log.line ("command close " + w[1] + " " + std::to_string (after));
            }
            else if (name == "release" && w.size() == 1)
            {
                unit.release();
                log.line ("command release");
            }
            else if (name == "save" && w.size() == 1)
            {
                // Logged before the work, unlike most commands, so that the line telling how the
                // save went follows it.
                log.line ("command save");
                saveIfChanged (true);
            }
            else if (name == "quit" && w.size() == 1)
            {
                log.line ("command quit");
                // Takes effect when run tests its loop condition again, so complete lines already
                // read after "quit" are still applied.
                quitting = true;
            }
            else
            {
                bad (line);
            }
        }

        static bool readCount (const std::string& text, int& count)
        {
            try
            {
                size_t used = 0;
                count = std::stoi (text, &used);
                // The whole text must be a number from 0 to 10000: "12x" converts to 12 but uses 2
                // of 3 characters and is refused. The count may already be overwritten when false
                // is returned, so callers drop it then.
                return used == text.size() && count >= 0 && count <= 10000;
            }
            catch (const std::exception&)
            {
                return false;
            }
        }

        // Quotes the line as it was received, so that the sender can find the command that was
        // refused.
        void bad (const std::string& line) { log.line ("bad command: " + line); }

        const Options& options;
        Unit& unit;
        Log& log;
        int fifo = -1;
        // pending is the unfinished tail of the control input. lastSaved is the state as the file
        // is known to hold it, and it decides whether a poll writes.
        std::string pending, lastSaved;
        int held = 0;
        bool quitting = false;
    };
}

int main (int argc, char** argv)
{
    // The set-up goes from what can fail early to what others can see: arguments, log, signals,
    // control FIFO, saved state and then the network.
    const auto options = readOptions (argc, argv);
    Log log (options.log);

    if (! log.ok())
        usage ("cannot open the log " + options.log);

    ::signal (SIGPIPE, SIG_IGN);
    // Zeroed, so no flags are set and the handler blocks no further signals. Both signals below
    // share it and lead to the same orderly end, with a last save.
    struct sigaction action {};
    action.sa_handler = onTerminate;
    ::sigaction (SIGTERM, &action, nullptr);
    ::sigaction (SIGINT, &action, nullptr);

    // Declared before the unit that is built on it, so it is destroyed after it.
    SimUnitNetwork network (SimUnitNetwork::Interface { options.address, options.pc, options.broadcast, options.mask, options.gateway });
    auto unit = makeUnit (options, network);
    Runner runner (options, *unit, log);

    // Opened before goLive, so that a unit that cannot be controlled stops here and is not left
    // running on the network.
    if (! runner.openControl())
    {
        std::fprintf (stderr, "zudazev_sim_unit: cannot open the control FIFO %s: %s\n", options.control.c_str(), std::strerror (errno));
        return 1;
    }

    // Must come before goLive, or the first peers would see the unit with its default values
    // instead of the saved ones.
    runner.loadState();
    unit->goLive();
    char id[32];
    // Padded to twelve upper-case digits: 0x1C2A0B5301 is logged as 001C2A0B5301. readOptions
    // limits the ID to 48 bits, so the buffer is ample.
    std::snprintf (id, sizeof (id), "%012llX", options.id);
    // Written after goLive, so a process waiting for this line can start talking to the unit as
    // soon as it reads it.
    log.line ("started " + options.family + " " + id + " at " + options.address);
    runner.run();
    return 0;
}
