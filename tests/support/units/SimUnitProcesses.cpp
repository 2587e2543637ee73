/*
 * Builds two joined network namespaces and runs simulated units as child processes in the second.
 * SimUnitNamespaces::setUp takes a process-wide flag, enters the PC's private network, forks a
 * sleeping holder whose namespace becomes the units', joins the two by veth or by forwarded TAP
 * devices, then addresses them with ip commands. SimUnitProcess takes an address there, forks into
 * the holder's namespace and runs the unit program. Commands then go in as lines through a FIFO
 * and results are found by polling the log file. A process keeps a reference to the namespaces
 * object, which must outlive it.
 */
#include "support/units/SimUnitProcesses.h"

#include "dante/support/DanteTestNetwork.h"
#include "support/TestGui.h"

#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

namespace
{
    // The command's exit status, or -1 when it did not exit normally. The redirection is appended
    // as text, so in a list such as "a; b" it silences b alone.
    int runShell (const std::string& command)
    {
        const int status = std::system ((command + " >/dev/null 2>&1").c_str());
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    // A file that cannot be opened reads as empty, so a log that does not exist yet simply counts
    // no lines.
    std::string readFile (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The condition is looked at before the clock, so it is tested at least once even with a
    // timeout of 0.
    bool waitUntil (const std::function<bool()>& condition, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        return true;
    }

    // Set while one object owns the interface names and the holder; setUp takes it and the owner's
    // destructor gives it back.
    std::atomic<bool> namespacesInUse { false };

    /** A TAP device of the name in the current namespace, its frames read and written whole
        on the descriptor (no packet information before them); -1, with the reason, when none
        can be made. The device ends with the descriptor. */
    int openTapDevice (const char* name, std::string& why)
    {
        // Close-on-exec keeps the descriptor out of the unit programs started later: a copy there
        // would keep the device alive after this process closed its own.
        const int fd = ::open ("/dev/net/tun", O_RDWR | O_CLOEXEC);

        if (fd < 0)
        {
            why = std::string ("/dev/net/tun: ") + std::strerror (errno);
            return -1;
        }

        ifreq request {};
        request.ifr_flags = IFF_TAP | IFF_NO_PI;
        // The request is zeroed and one byte is left over, so the name stays zero-terminated even
        // when it is cut.
        std::strncpy (request.ifr_name, name, IFNAMSIZ - 1);

        if (::ioctl (fd, TUNSETIFF, &request) != 0)
        {
            // The reason is taken before the close, which may change errno.
            why = std::string ("TUNSETIFF ") + name + ": " + std::strerror (errno);
            ::close (fd);
            return -1;
        }

        return fd;
    }
}

//==============================================================================
SimUnitNamespaces::SimUnitNamespaces()
{
    setUp (nullptr);
}

SimUnitNamespaces::SimUnitNamespaces (const SimLinkShape& link)
{
    setUp (&link);
}

void SimUnitNamespaces::setUp (const SimLinkShape* link)
{
    // The exchange tests and takes the flag in one step. An object that loses it clears owner, so
    // that its destructor does not release the flag of the object still in use.
    if (namespacesInUse.exchange (true))
    {
        owner = false;
        fail ("another SimUnitNamespaces is still in use");
        return;
    }

    // The PC side: the process's own namespace, entered once (with two idle Dante interfaces).
    std::string why;

    if (! danteEnterPrivateNetwork (why))
    {
        // The wording of the reason decides between skip and failure: with "cannot create" in it
        // the test skips, with other text it fails.
        impossible = why.find ("cannot create") != std::string::npos;
        fail (why);
        return;
    }

    // Through this pipe the holder reports that its namespace exists; before that byte,
    // /proc/<holder>/ns/net would still name the PC's namespace.
    int ready[2];

    if (::pipe (ready) != 0)
    {
        fail ("no pipe for the holder");
        return;
    }

    const pid_t parent = ::getpid();
    holder = ::fork();

    if (holder == 0)
    {
        // Only async-signal-safe calls here: the test process has threads.
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);

        // If the parent ended before prctl took effect, no death signal would come; the changed
        // parent ID shows that case.
        if (::getppid() != parent || ::unshare (CLONE_NEWNET) != 0)
            ::_exit (1);

        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (ready[1], &byte, 1);

        for (;;)
            ::pause();
    }

    ::close (ready[1]);
    char byte = 0;
    // The parent has closed its own write end, so a holder that exits early gives end of file here
    // instead of a read that blocks for good. A failed fork leaves holder at -1 and skips the
    // read.
    const bool held = holder > 0 && ::read (ready[0], &byte, 1) == 1;
    ::close (ready[0]);

    if (! held)
    {
        fail ("the holder of the units' namespace did not start");
        return;
    }

    // A link left by an earlier holder of this process goes with its namespace; this one is new.
    runShell (std::string ("ip link del ") + C_pcInterface);

    // Both ways of joining have stored their reason through fail when they return false.
    if (! (link != nullptr ? joinByForwarder (*link) : joinByVeth()))
        return;

    const bool pcSide = runShell (std::string ("ip addr add ") + C_pcAddress + "/24 brd + dev " + C_pcInterface) == 0
                     && runShell (std::string ("ip link set ") + C_pcInterface + " up") == 0
                     && runShell (std::string ("ip route replace default dev ") + C_pcInterface) == 0;
    // The unit side has no address yet; addUnitAddress brings the addresses and, with the first,
    // the default route.
    const bool unitSide = runInUnits ("ip link set lo up") == 0 && runInUnits (std::string ("ip link set ") + C_unitInterface + " up") == 0;

    if (! pcSide || ! unitSide)
    {
        fail ("cannot address the link or bring it up");
        return;
    }

    // Qualified because the local pipe array of the same name hides the member.
    this->ready = true;
}

bool SimUnitNamespaces::joinByVeth()
{
    // The peer is created directly in the holder's namespace, named by its process ID, so the
    // holder must be running by now.
    if (runShell (std::string ("ip link add ") + C_pcInterface + " type veth peer name " + C_unitInterface + " netns " + std::to_string (holder)) != 0)
        return fail ("cannot make the veth pair (ip link add ... type veth)");

    return true;
}

bool SimUnitNamespaces::joinByForwarder (const SimLinkShape& link)
{
    // A TAP device that cannot be made here at all (no TUN in the kernel, no right to it) is
    // a reason to skip; one made but not set up is a failure.
    std::string why;
    const int pcSide = openTapDevice (C_pcInterface, why);
    // Not tried when the first device failed, so the one test below covers both and why keeps the
    // first reason.
    const int unitSide = pcSide >= 0 ? openTapDevice (C_unitInterface, why) : -1;

    if (unitSide < 0)
    {
        if (pcSide >= 0)
            ::close (pcSide);

        impossible = true;
        return fail ("cannot make the slow link's TAP devices: " + why);
    }

    // From here the forwarder has both descriptors; the failures below do not close them.
    shaped = std::make_unique<SimLinkForwarder> (pcSide, unitSide, link);

    if (! shaped->ok())
        return fail ("the slow link's forwarder did not start");

    // A link that changes namespace goes down and loses its addresses, which is why setUp brings
    // it up only afterwards.
    if (runShell (std::string ("ip link set ") + C_unitInterface + " netns " + std::to_string (holder)) != 0)
        return fail ("cannot move the TAP device into the units' namespace (ip link set ... netns)");

    return true;
}

SimUnitNamespaces::~SimUnitNamespaces()
{
    // The TAP devices end with their descriptors, before their namespaces.
    shaped.reset();

    // The test also guards the call: kill with -1 would signal every process this one may signal.
    if (holder > 0)
    {
        // The units' namespace, and the veth pair with it, ends once its last process has.
        ::kill (holder, SIGKILL);
        ::waitpid (holder, nullptr, 0);
    }

    if (owner)
        namespacesInUse = false;
}

// Returns false in every case, so that callers can store the reason and leave in one statement.
bool SimUnitNamespaces::fail (const std::string& text)
{
    reason = text;
    ready = false;
    return false;
}

std::string SimUnitNamespaces::unitNamespacePath() const
{
    return "/proc/" + std::to_string (holder) + "/ns/net";
}

// The command is put between single quotes and therefore must not contain one itself.
int SimUnitNamespaces::runInUnits (const std::string& command) const
{
    return runShell ("nsenter --net=" + unitNamespacePath() + " sh -c '" + command + "'");
}

std::string SimUnitNamespaces::addUnitAddress()
{
    if (! ready || nextHost > 254)
        return {};

    // The number is used up even when the command fails. After the first call nextHost is 12,
    // which is how the default route below is set once.
    const auto address = "10.79.0." + std::to_string (nextHost++);

    if (runInUnits ("ip addr add " + address + "/24 brd + dev " + C_unitInterface) != 0)
        return {};

    // The first address brings the subnet's route; the default route needs it.
    if (nextHost == 12 && runInUnits (std::string ("ip route replace default dev ") + C_unitInterface) != 0)
        return {};

    return address;
}

//==============================================================================
SimUnitProcess::SimUnitProcess (SimUnitNamespaces& namespaces, const std::string& familyName, unsigned long long id, const std::string& modelName)
    : family (familyName), deviceID (id), units (namespaces), unitAddress (namespaces.addUnitAddress()), model (modelName)
{
    // mkdtemp writes the final name into the array. When it fails, folder stays empty and start
    // refuses to run.
    char pattern[] = "/tmp/zudazev-sim-unit-XXXXXX";

    if (::mkdtemp (pattern) != nullptr)
        folder = pattern;

    statePath = folder + "/state";
    fifoPath = folder + "/control";
    logPath = folder + "/log";
    outputPath = folder + "/output";
}

SimUnitProcess::~SimUnitProcess()
{
    // The process ends first, so that it cannot write into the folder while it is being removed.
    kill();

    if (! folder.empty())
    {
        std::error_code ignored;
        std::filesystem::remove_all (folder, ignored);
    }
}

std::string SimUnitProcess::programPath()
{
    if (const char* path = std::getenv ("ZUDAZEV_SIM_UNIT"); path != nullptr && *path != 0)
        return path;

    std::error_code error;
    // If the link cannot be read, self is empty and the result is the bare program name, relative
    // to the working directory.
    const auto self = std::filesystem::read_symlink ("/proc/self/exe", error);
    return (self.parent_path() / "zudazev_sim_unit").string();
}

bool SimUnitProcess::start (int timeoutMs)
{
    if (running() || unitAddress.empty() || folder.empty() || ! units.ok())
        return false;

    char id[32];
    // Twelve upper-case digits with leading zeros: 0x1A2B becomes 000000001A2B.
    std::snprintf (id, sizeof (id), "%012llX", deviceID);
    const auto program = programPath();
    std::vector<std::string> arguments { program,       "--family",  family,
                                         "--id",        id,          "--address",
                                         unitAddress,   "--pc",      SimUnitNamespaces::C_pcAddress,
                                         "--broadcast", SimUnitNamespaces::C_broadcast,
                                         "--mask",      SimUnitNamespaces::C_mask,
                                         "--gateway",   SimUnitNamespaces::C_pcAddress,
                                         "--state",     statePath,   "--control",
                                         fifoPath,      "--log",     logPath };

    if (! model.empty())
    {
        arguments.push_back ("--model");
        arguments.push_back (model);
    }

    std::vector<char*> argv;

    // The pointers lead into the strings of arguments, so that vector must be complete before this
    // loop and unchanged until the exec.
    for (auto& argument : arguments)
        argv.push_back (argument.data());

    argv.push_back (nullptr);
    // Opened before the fork, as building the path allocates memory, which a child of a threaded
    // process must avoid.
    const int space = ::open (units.unitNamespacePath().c_str(), O_RDONLY | O_CLOEXEC);
    const int output = ::open (outputPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);

    if (space < 0 || output < 0)
    {
        if (space >= 0)
            ::close (space);

        if (output >= 0)
            ::close (output);

        return false;
    }

    const pid_t parent = ::getpid();
    pid = ::fork();

    if (pid == 0)
    {
        ::prctl (PR_SET_PDEATHSIG, SIGKILL);

        // setns moves just the child; the test process stays in the PC's namespace.
        if (::getppid() != parent || ::setns (space, CLONE_NEWNET) != 0)
            ::_exit (127);

        ::dup2 (output, 1);
        ::dup2 (output, 2);
        ::execv (argv[0], argv.data());
        ::_exit (127);
    }

    ::close (space);
    ::close (output);

    if (pid < 0)
        return false;

    // The log survives restarts, so the second start waits for two "started" lines; one would be
    // satisfied by the first run's.
    const int wanted = ++starts;
    // The wait also ends when the process does, so both conditions are looked at again for the
    // result.
    return waitUntil ([&] { return logCount ("started " + family) >= wanted || ! running(); }, timeoutMs) && running()
        && logCount ("started " + family) >= wanted;
}

bool SimUnitProcess::running()
{
    if (pid <= 0)
        return false;

    // This call also reaps an ended child. Forgetting the pid then keeps kill from signalling an
    // unrelated process that got the same number.
    if (::waitpid (pid, nullptr, WNOHANG) == pid)
    {
        pid = -1;
        return false;
    }

    return true;
}

bool SimUnitProcess::waitForEnd (int timeoutMs)
{
    if (waitUntil ([this] { return ! running(); }, timeoutMs))
        return true;

    kill();
    return false;
}

void SimUnitProcess::kill()
{
    if (pid <= 0)
        return;

    ::kill (pid, SIGKILL);
    ::waitpid (pid, nullptr, 0);
    pid = -1;
}

bool SimUnitProcess::terminate (int timeoutMs)
{
    if (! running())
        return true;

    ::kill (pid, SIGTERM);
    return waitForEnd (timeoutMs);
}

bool SimUnitProcess::stop (int timeoutMs)
{
    if (! running())
        return true;

    // The result is not needed: if nobody reads the FIFO, the wait runs out and the process is
    // killed.
    command ("quit");
    return waitForEnd (timeoutMs);
}

bool SimUnitProcess::command (const std::string& line) const
{
    // Non-blocking: with no reader the open fails at once instead of waiting for one.
    const int fd = ::open (fifoPath.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return false;

    const auto text = line + "\n";
    // One write for the whole line, so that short commands from several writers do not mix in the
    // FIFO.
    const bool written = ::write (fd, text.data(), text.size()) == (ssize_t) text.size();
    ::close (fd);
    return written;
}

std::string SimUnitProcess::log() const
{
    return readFile (logPath);
}

std::string SimUnitProcess::output() const
{
    return readFile (outputPath);
}

int SimUnitProcess::logCount (const std::string& text) const
{
    std::istringstream lines (log());
    int count = 0;

    // Counts lines, not occurrences, and includes a last line that has no line end yet.
    for (std::string line; std::getline (lines, line);)
        count += line.find (text) != std::string::npos ? 1 : 0;

    return count;
}

bool SimUnitProcess::waitForLog (const std::string& text, int timeoutMs, int count) const
{
    // Lines logged before the call count too: to wait for a new one, pass the earlier count plus
    // one.
    return waitUntil ([&] { return logCount (text) >= count; }, timeoutMs);
}

std::string SimUnitProcess::design (bool pumping, int timeoutMs) const
{
    const std::string prefix = "design ";

    // The summary lines the log holds whole: the unit may write a long line in pieces, and a
    // line without its line end yet is not read.
    const auto wholeLines = [&] (std::string* last)
    {
        const auto text = log();
        const auto end = text.rfind ('\n');
        std::istringstream lines (end == std::string::npos ? std::string() : text.substr (0, end + 1));
        int count = 0;

        for (std::string line; std::getline (lines, line);)
        {
            // True just for lines that begin with the prefix.
            if (line.rfind (prefix, 0) == 0)
            {
                ++count;

                if (last != nullptr)
                    *last = line.substr (prefix.size());
            }
        }

        return count;
    };

    // Counted before the command is sent; otherwise a quick answer would already be in the count
    // and the wait would miss it.
    const int before = wholeLines (nullptr);
    const auto written = [&] { return wholeLines (nullptr) > before; };

    if (! command ("design") || ! (pumping ? pumpUntil (written, timeoutMs) : waitUntil (written, timeoutMs)))
        return {};

    // Read again after the wait, since the counting passes keep no text.
    std::string last;
    wholeLines (&last);
    return last;
}

bool SimUnitProcess::waitForLogPumping (const std::string& text, int timeoutMs, int count) const
{
    return pumpUntil ([&] { return logCount (text) >= count; }, timeoutMs);
}
