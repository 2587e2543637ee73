#include "dante/support/DanteTestNetwork.h"

#include <avahi-common/error.h>
#include <avahi-common/strlst.h>

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

extern char** environ;

namespace
{
    bool writeFile (const std::string& path, const std::string& text)
    {
        std::ofstream out (path);
        out << text;
        return static_cast<bool> (out);
    }

    int runShell (const std::string& command)
    {
        const int status = std::system ((command + " >/dev/null 2>&1").c_str());
        return WIFEXITED (status) ? WEXITSTATUS (status) : -1;
    }

    int spawn (const std::vector<std::string>& arguments, const std::string& output)
    {
        std::vector<char*> argv;

        for (const auto& argument : arguments)
            argv.push_back (const_cast<char*> (argument.c_str()));

        argv.push_back (nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init (&actions);
        posix_spawn_file_actions_addopen (&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2 (&actions, 1, 2);
        pid_t pid = -1;
        const int result = posix_spawnp (&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy (&actions);
        return result == 0 ? pid : -1;
    }

    std::string readFile (const std::string& path)
    {
        std::ifstream in (path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    template <typename Condition>
    bool waitFor (Condition condition, int milliseconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

        while (! condition())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;

            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

        return true;
    }

    void endProcess (int pid)
    {
        if (pid <= 0)
            return;

        ::kill (pid, SIGTERM);
        int status = 0;

        if (! waitFor ([&] { return ::waitpid (pid, &status, WNOHANG) == pid; }, 3000))
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
        }
    }

    std::unique_ptr<DanteMdnsDaemons> g_daemons;
}

bool danteEnterPrivateNetwork (std::string& why)
{
    static int state = 0;  // 0 not tried, 1 inside, -1 impossible
    static std::string reason;

    if (state != 0)
    {
        why = reason;
        return state > 0;
    }

    if (::unshare (CLONE_NEWNET) != 0)
    {
        const int first = errno;
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();

        if (::unshare (CLONE_NEWUSER | CLONE_NEWNET) != 0)
        {
            reason = std::string ("cannot create a network namespace (") + std::strerror (first) + ", and as a user namespace: " + std::strerror (errno) + ")";
            state = -1;
            why = reason;
            return false;
        }

        writeFile ("/proc/self/setgroups", "deny");
        writeFile ("/proc/self/uid_map", "0 " + std::to_string (uid) + " 1\n");
        writeFile ("/proc/self/gid_map", "0 " + std::to_string (gid) + " 1\n");
    }

    // Some kernels lack dummy links; a bridge without ports serves the same purpose here.
    const bool links = runShell ("ip link set lo up multicast on") == 0
                    && (runShell ("ip link add dante0 type dummy") == 0 || runShell ("ip link add dante0 type bridge") == 0)
                    && (runShell ("ip link add dante1 type dummy") == 0 || runShell ("ip link add dante1 type bridge") == 0)
                    && runShell ("ip addr add 10.77.0.1/24 dev dante0") == 0 && runShell ("ip addr add 10.78.0.1/24 dev dante1") == 0
                    && runShell ("ip link set dante0 multicast on up") == 0 && runShell ("ip link set dante1 multicast on up") == 0;

    if (! links)
    {
        reason = "the network namespace was made but its interfaces could not be set up (ip link)";
        state = -1;
        why = reason;
        return false;
    }

    state = 1;
    return true;
}

unsigned danteInterfaceIndex (const char* name)
{
    return ::if_nametoindex (name);
}

DanteMdnsDaemons* DanteMdnsDaemons::get (std::string& why)
{
    if (g_daemons != nullptr)
        return g_daemons.get();

    auto daemons = std::make_unique<DanteMdnsDaemons>();

    if (! daemons->start (why))
        return nullptr;

    g_daemons = std::move (daemons);
    return g_daemons.get();
}

bool DanteMdnsDaemons::start (std::string& why)
{
    char pattern[] = "/tmp/zudazev-mdns-XXXXXX";

    if (::mkdtemp (pattern) == nullptr)
    {
        why = "no temporary folder for the daemons";
        return false;
    }

    folder = pattern;
    const std::string bus = folder + "/bus";
    writeFile (folder + "/bus.conf",
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
               "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>system</type><listen>unix:path=" + bus + "</listen><auth>EXTERNAL</auth>\n"
               "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
               "<allow send_type=\"method_call\"/><allow send_type=\"signal\"/><allow send_type=\"method_return\"/><allow send_type=\"error\"/>"
               "<allow receive_type=\"method_call\"/><allow receive_type=\"signal\"/><allow receive_type=\"method_return\"/>"
               "<allow receive_type=\"error\"/></policy></busconfig>\n");
    writeFile (folder + "/avahi.conf",
               "[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=lo,dante0,dante1\nenable-dbus=yes\nratelimit-interval-usec=0\n"
               "[publish]\npublish-addresses=yes\npublish-workstation=no\npublish-hinfo=no\n[reflector]\n[rlimits]\n");

    busPid = spawn ({ "dbus-daemon", "--config-file=" + folder + "/bus.conf", "--nofork", "--nopidfile" }, folder + "/bus.log");

    if (busPid < 0 || ! waitFor ([&] { struct stat s {}; return ::stat (bus.c_str(), &s) == 0; }, 5000))
    {
        why = "the private system bus did not start: " + readFile (folder + "/bus.log");
        return false;
    }

    ::setenv ("DBUS_SYSTEM_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
    // The daemon keeps its pid file in /run/avahi-daemon: a mount namespace gives it a private one.
    avahiPid = spawn ({ "unshare", "--mount", "sh", "-c",
                        "mkdir -p /run/avahi-daemon && mount -t tmpfs tmpfs /run/avahi-daemon && exec avahi-daemon -f " + folder
                            + "/avahi.conf --no-drop-root --no-chroot --no-rlimits" },
                      folder + "/avahi.log");

    if (avahiPid < 0 || ! waitFor ([&] { return readFile (folder + "/avahi.log").find ("Server startup complete") != std::string::npos; }, 15000))
    {
        why = "the mDNS daemon did not start: " + readFile (folder + "/avahi.log");
        return false;
    }

    return true;
}

DanteMdnsDaemons::~DanteMdnsDaemons()
{
    endProcess (avahiPid);
    endProcess (busPid);

    if (! folder.empty())
        runShell ("rm -rf '" + folder + "'");
}

DanteMdnsPublisher::DanteMdnsPublisher()
{
    poll = avahi_simple_poll_new();
    int error = 0;
    client = poll != nullptr ? avahi_client_new (avahi_simple_poll_get (poll), (AvahiClientFlags) 0, nullptr, nullptr, &error) : nullptr;
}

DanteMdnsPublisher::~DanteMdnsPublisher()
{
    for (auto& entry : groups)
        avahi_entry_group_free (entry.second);

    if (client != nullptr)
        avahi_client_free (client);

    if (poll != nullptr)
        avahi_simple_poll_free (poll);
}

int DanteMdnsPublisher::addService (const std::string& name, const std::string& type, unsigned interfaceIndex, uint16_t port,
                                    const std::vector<std::string>& txt, const char* host)
{
    AvahiEntryGroup* group = avahi_entry_group_new (client, nullptr, nullptr);

    if (group == nullptr)
        return 0;

    AvahiStringList* list = nullptr;

    for (auto it = txt.rbegin(); it != txt.rend(); ++it)
        list = avahi_string_list_add (list, it->c_str());

    const AvahiIfIndex where = interfaceIndex == 0 ? AVAHI_IF_UNSPEC : (AvahiIfIndex) interfaceIndex;
    const int added = avahi_entry_group_add_service_strlst (group, where, AVAHI_PROTO_INET, (AvahiPublishFlags) 0, name.c_str(), type.c_str(), nullptr,
                                                            host, port, list);
    avahi_string_list_free (list);

    if (added < 0 || avahi_entry_group_commit (group) < 0)
    {
        avahi_entry_group_free (group);
        return 0;
    }

    groups[nextHandle] = group;
    return nextHandle++;
}

int DanteMdnsPublisher::addAddress (const std::string& host, unsigned interfaceIndex, const std::string& address)
{
    AvahiEntryGroup* group = avahi_entry_group_new (client, nullptr, nullptr);
    AvahiAddress parsed {};

    if (group == nullptr || avahi_address_parse (address.c_str(), AVAHI_PROTO_INET, &parsed) == nullptr)
        return 0;

    if (avahi_entry_group_add_address (group, (AvahiIfIndex) interfaceIndex, AVAHI_PROTO_INET, AVAHI_PUBLISH_NO_REVERSE, host.c_str(), &parsed) < 0
        || avahi_entry_group_commit (group) < 0)
    {
        avahi_entry_group_free (group);
        return 0;
    }

    groups[nextHandle] = group;
    return nextHandle++;
}

int DanteMdnsPublisher::addPointerOnly (const std::string& name, const std::string& type, unsigned interfaceIndex)
{
    AvahiEntryGroup* group = avahi_entry_group_new (client, nullptr, nullptr);

    if (group == nullptr)
        return 0;

    // The pointer's data: the instance's full name in DNS label form.
    std::string target = name + "." + type + ".local";
    std::string rdata;
    size_t start = 0;

    while (start <= target.size())
    {
        size_t dot = target.find ('.', start);
        dot = dot == std::string::npos ? target.size() : dot;
        rdata.push_back ((char) (dot - start));
        rdata.append (target, start, dot - start);
        start = dot + 1;
    }

    rdata.push_back (0);
    const AvahiIfIndex where = interfaceIndex == 0 ? AVAHI_IF_UNSPEC : (AvahiIfIndex) interfaceIndex;
    const int added = avahi_entry_group_add_record (group, where, AVAHI_PROTO_INET, (AvahiPublishFlags) 0, (type + ".local").c_str(), 1, 12, 120,
                                                    rdata.data(), rdata.size());

    if (added < 0 || avahi_entry_group_commit (group) < 0)
    {
        avahi_entry_group_free (group);
        return 0;
    }

    groups[nextHandle] = group;
    return nextHandle++;
}

void DanteMdnsPublisher::remove (int handle)
{
    auto found = groups.find (handle);

    if (found == groups.end())
        return;

    avahi_entry_group_free (found->second);
    groups.erase (found);
}

void DanteMdnsPublisher::pump()
{
    for (int i = 0; poll != nullptr && i < 16; ++i)
        if (avahi_simple_poll_iterate (poll, 0) != 0)
            break;
}
