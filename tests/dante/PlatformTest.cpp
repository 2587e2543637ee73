/*
 * Exercises the platform layer on its own, with no dapi instance: building and printing addresses,
 * opening sockets and reading interface facts. Where exact values matter, a faked folder tree
 * takes the place of the kernel's interface files, while the last test reads the list of the
 * machine it runs on. The datagram test follows one packet over loopback, from binding through
 * sending and polling to the destination data that comes with it. The tests share nothing but the
 * address helper, and a socket or list is released by the test that got it.
 */
#include "dante/support/DanteTestHost.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_interface.h"
#include "dante/platform_all/linux_gcc/platform_shared/aud_socket.h"
#include "support/TestFolders.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <poll.h>

namespace
{
    // Takes the port in host order. A failed conversion is only recorded by EXPECT, so the caller
    // carries on with whatever the address then holds.
    aud_sockaddr inet (const char* text, uint16_t port)
    {
        aud_sockaddr address {};
        EXPECT_EQ (aud_sockaddr_init (&address, AUD_FAMILY_INET, text, port), AUD_SUCCESS);
        return address;
    }
}

TEST (DanteAddresses, TextFormsAndComparison)
{
    char text[64];
    const aud_sockaddr device = inet ("192.168.1.10", 8800);
    EXPECT_STREQ (aud_sockaddr_to_string (&device, text, sizeof (text)), "192.168.1.10:8800 (len=16)");
    // The full text is 26 characters plus the terminator, so 15 bytes cannot hold it. The result
    // is then an empty string, not a cut-off address that could pass for a real one.
    EXPECT_STREQ (aud_sockaddr_to_string (&device, text, 15), "");
    EXPECT_EQ (aud_sockaddr_port (&device), 8800);

    // Bytes beyond the length byte's range do not count.
    aud_sockaddr same = device;
    reinterpret_cast<uint8_t*> (&same)[20] = 0x55;
    EXPECT_TRUE (aud_sockaddr_equal (&device, &same));
    // An address without a family equals nothing, not even itself, so comparing with an empty one
    // is no way to test for unset.
    aud_sockaddr unset {};
    EXPECT_FALSE (aud_sockaddr_equal (&unset, &unset));
    EXPECT_FALSE (aud_sockaddr_equal (&device, &unset));

    aud_sockaddr bad {};
    EXPECT_EQ (aud_sockaddr_init (&bad, AUD_FAMILY_INET, "300.1.1.1", 1), AUD_ERR_INVALIDPARAMETER);
    // The two refusals differ: an unset family is a bad argument, while the local family is a
    // known one that this call does not support.
    EXPECT_EQ (aud_sockaddr_init_unspec (&bad, AUD_FAMILY_UNSET, 1), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_sockaddr_init_unspec (&bad, AUD_FAMILY_LOCAL, 1), AUD_ERR_NOTSUPPORTED);
    EXPECT_TRUE (aud_sockaddr_is_multicast (&(bad = inet ("239.255.255.255", 9875))));
    EXPECT_FALSE (aud_sockaddr_is_multicast (&device));

    aud_sockaddr resolved {};
    // Host and service are both numeric text, so the lookup needs no name server.
    ASSERT_EQ (aud_sockaddr_init_dns_datagram (&resolved, AUD_FAMILY_INET, "127.0.0.1", "8900"), AUD_SUCCESS);
    EXPECT_STREQ (aud_sockaddr_to_string (&resolved, text, sizeof (text)), "127.0.0.1:8900 (len=16)");
}

TEST (DanteAddresses, UniquePathsNeedRoomForTheirSuffix)
{
    ScopedTestFolder folder;
    const std::string directory = folder.get().getFullPathName().toStdString();
    // The path needs nine bytes beyond the directory's length. One byte fewer gives
    // AUD_ERR_NOBUFS, exactly this size succeeds.
    std::vector<char> buffer (directory.size() + 9);
    EXPECT_EQ (aud_get_prefixed_unique_unix_path (directory.c_str(), buffer.data(), buffer.size() - 1), AUD_ERR_NOBUFS);
    ASSERT_EQ (aud_get_prefixed_unique_unix_path (directory.c_str(), buffer.data(), buffer.size()), AUD_SUCCESS);
    EXPECT_EQ (std::string (buffer.data()).rfind (directory + "/s", 0), 0u);
    EXPECT_EQ (aud_get_prefixed_unique_unix_path ("", buffer.data(), buffer.size()), AUD_ERR_INVALIDPARAMETER);

    aud_sockaddr local {};
    // The path is 121 characters long, while Linux keeps a socket path in 108 bytes. It is refused
    // rather than shortened, since a shortened path would name another file.
    EXPECT_EQ (aud_sockaddr_init_unix (&local, std::string (120, 'p').insert (0, "/").c_str()), AUD_ERR_TRUNCATED);
    ASSERT_EQ (aud_sockaddr_init_unix (&local, "/tmp/x.sock"), AUD_SUCCESS);
    // The length covers two bytes of family, the path and its terminator: 2 + 11 + 1 = 14.
    EXPECT_EQ (local.length, std::strlen ("/tmp/x.sock") + 3);
}

TEST (DanteSockets, ArgumentChecksComeBeforeAnySystemCall)
{
    aud_socket_t socket = AUD_SOCKET_INVALID;
    ASSERT_EQ (aud_socket_init_datagram (&socket, AUD_FAMILY_INET), AUD_SUCCESS);
    const aud_socket_t kept = socket;
    // The variable must hold AUD_SOCKET_INVALID on entry. Overwriting a live descriptor would lose
    // it, so the second call fails and leaves the value as it was.
    EXPECT_EQ (aud_socket_init_datagram (&socket, AUD_FAMILY_INET), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (socket, kept);

    const aud_sockaddr unicast = inet ("192.168.1.1", 0);
    EXPECT_EQ (aud_socket_add_membership (socket, &unicast, nullptr), AUD_ERR_INVALIDPARAMETER);
    size_t length = 4;
    EXPECT_EQ (aud_socket_send (-1, "abcd", &length), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_socket_recv (socket, nullptr, &length), AUD_ERR_INVALIDPARAMETER);
    EXPECT_EQ (aud_socket_close (&socket), AUD_SUCCESS);
    EXPECT_EQ (socket, AUD_SOCKET_INVALID);
    EXPECT_EQ (aud_socket_close (nullptr), AUD_ERR_INVALIDPARAMETER);
}

TEST (DanteSockets, LoopbackDatagramDeliversDestinationInterfaceAndTtl)
{
    aud_socket_t socket = AUD_SOCKET_INVALID;
    // Port 0 lets the kernel pick a free port, so the number must be read back with
    // aud_socket_get_name before the peer can send to it.
    const aud_sockaddr any = inet ("127.0.0.1", 0);
    ASSERT_EQ (aud_socket_bind_datagram (&socket, &any), AUD_SUCCESS);
    ASSERT_EQ (aud_socket_set_recv_destination (socket, 1), AUD_SUCCESS);
    aud_sockaddr bound {};
    ASSERT_EQ (aud_socket_get_name (socket, &bound), AUD_SUCCESS);

    DanteTestUdpPeer peer;
    peer.sendTo (aud_sockaddr_port (&bound), "hello");
    pollfd entry { socket, POLLIN, 0 };
    ASSERT_EQ (::poll (&entry, 1, 2000), 1);

    char buffer[64];
    // Goes in as the buffer's capacity and comes back as the number of bytes received.
    size_t length = sizeof (buffer);
    char name[16] = {};
    aud_recv_destination info {};
    // The flags are a request going in and a report coming out. The five asked for here are the
    // five low bits, so 0x1F afterwards means that none was left out.
    info.flags = AUD_RECV_DESTINATION_SOURCE | AUD_RECV_DESTINATION_ADDRESS | AUD_RECV_DESTINATION_IFINDEX | AUD_RECV_DESTINATION_IFNAME
               | AUD_RECV_DESTINATION_TTL;
    // The caller owns the name buffer. Linux interface names fit in 16 bytes, terminator included.
    info.interface_name = name;
    info.interface_name_size = sizeof (name);
    ASSERT_EQ (aud_socket_recv_destination (socket, buffer, &length, &info), AUD_SUCCESS);
    EXPECT_EQ (std::string (buffer, length), "hello");
    EXPECT_EQ (info.flags, 0x1Fu);
    EXPECT_EQ (aud_sockaddr_port (&info.source), peer.port);
    EXPECT_EQ (aud_sockaddr_inaddr (&info.destination), htonl (INADDR_LOOPBACK));
    aud_interface loopback {};
    ASSERT_EQ (aud_interface_get_loopback (&loopback), AUD_SUCCESS);
    EXPECT_EQ (info.interface_index, loopback.index);
    EXPECT_STREQ (name, loopback.name);
    // 64 is the usual default TTL on Linux, and loopback delivery does not lower it.
    EXPECT_EQ (info.ttl, 64);
    aud_socket_close (&socket);
}

TEST (DanteInterfaces, LinkFactsComeFromTheInterfaceFolder)
{
    ScopedTestFolder folder;
    auto write = [&] (const char* path, const char* text) { folder.child (path).create(); folder.child (path).replaceWithText (text); };
    write ("eth0/type", "1\n");
    write ("eth0/operstate", "up\n");
    write ("eth0/carrier", "1\n");
    write ("eth0/speed", "1000\n");
    folder.child ("eth0/device").createDirectory();
    write ("wlan0/type", "1\n");
    write ("wlan0/operstate", "dormant\n");
    write ("wlan0/carrier", "0\n");
    folder.child ("wlan0/wireless").createDirectory();
    write ("br0/type", "1\n");
    folder.child ("br0/bridge").createDirectory();
    write ("tun0/type", "65534\n");
    write ("eth1/type", "1\n");
    write ("eth1/operstate", "down\n");
    write ("eth1/carrier", "0\n");
    // A speed of -1 must be read as 0; taken as unsigned it would become a huge link speed.
    write ("eth1/speed", "-1\n");
    folder.child ("eth1/device").createDirectory();

    struct Case { const char* name; uint32_t media; uint32_t speed; bool active; };
    // The subfolder decides the medium: device gives wired, wireless gives Wi-Fi, bridge gives
    // other. br0 has no state files and still counts as active, whereas tun0, which lacks them
    // too, does not.
    const Case cases[] = {
        { "eth0", AUD_INTERFACE_MEDIA_WIRED, 1000, true },
        { "wlan0", AUD_INTERFACE_MEDIA_WIFI, 0, false },
        { "br0", AUD_INTERFACE_MEDIA_OTHER, 0, true },
        { "tun0", AUD_INTERFACE_MEDIA_NONE, 0, false },
        { "eth1", AUD_INTERFACE_MEDIA_WIRED, 0, false },
    };
    const std::string root = folder.get().getFullPathName().toStdString();

    for (const auto& c : cases)
    {
        aud_interface_link link {};
        ASSERT_TRUE (aud_interface_read_link (root.c_str(), c.name, false, &link)) << c.name;
        EXPECT_EQ (link.media_type, c.media) << c.name;
        EXPECT_EQ (link.link_speed, c.speed) << c.name;
        EXPECT_EQ (link.link_active, c.active) << c.name;
    }

    aud_interface_link link {};
    EXPECT_FALSE (aud_interface_read_link (root.c_str(), "missing0", false, &link));
}

TEST (DanteInterfaces, SystemListHasTheLoopbackAndResolvesIdentifiers)
{
    aud_interface* list = nullptr;
    unsigned count = 0;
    ASSERT_EQ (aud_interface_list (&list, &count), AUD_SUCCESS);
    ASSERT_GT (count, 0u);
    ASSERT_LE (count, 32u);
    const aud_interface* loopback = nullptr;

    for (unsigned i = 0; i < count; ++i)
        if (list[i].loopback)
            loopback = &list[i];

    ASSERT_NE (loopback, nullptr);
    EXPECT_EQ (loopback->media_type, AUD_INTERFACE_MEDIA_LOOPBACK);
    EXPECT_EQ (loopback->usable, 1u);
    EXPECT_EQ (aud_sockaddr_inaddr (&loopback->ip_address), htonl (INADDR_LOOPBACK));

    // The flags say which field is known on entry and which are filled on return. The first entry
    // comes back with index and name, flags 3; the unknown name comes back with 0, and the call as
    // a whole still succeeds.
    aud_interface_identifier identifiers[2] {};
    identifiers[0].flags = AUD_INTERFACE_IDENTIFIER_INDEX;
    identifiers[0].index = loopback->index;
    identifiers[1].flags = AUD_INTERFACE_IDENTIFIER_NAME;
    std::strcpy (identifiers[1].name, "no-such-if");
    ASSERT_EQ (aud_interface_get_identifiers (nullptr, identifiers, 2), AUD_SUCCESS);
    EXPECT_EQ (identifiers[0].flags, 3u);
    EXPECT_STREQ (identifiers[0].name, loopback->name);
    EXPECT_EQ (identifiers[1].flags, 0u);
    EXPECT_EQ (aud_interface_get_identifiers (nullptr, identifiers, 0), AUD_ERR_INVALIDPARAMETER);
    // Must come last, because loopback points into this list.
    aud_interface_list_free (list);
}
