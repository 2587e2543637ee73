#pragma once

#include "dante/support/DanteTestHost.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

/** IPC messages of the local ConMon server, written byte by byte as the server writes them
    (host byte order heads, big-endian ConMon heads inside), independently of the stack. */
namespace DanteConmonIpc
{
    void putHost16 (std::string& message, size_t at, uint16_t value);
    uint16_t host16 (const std::string& message, size_t at);

    /** A head of the given length, the rest zero. */
    std::string ipcMessage (uint16_t version, size_t length, uint16_t opcode, uint16_t status, uint16_t seqnum);

    /** A connect response in the newer layout: device "Console", instance 00 1d ... :3, one
        network on the given interface at 127.0.0.1. */
    std::string connectResponse (uint16_t version, uint16_t seqnum, uint32_t interfaceIndex);

    /** A subscription-change record (72 bytes) for a device with an instance id whose first
        byte is idByte. */
    std::string changeRecord (const std::string& device, uint8_t idByte, uint16_t rxStatus, uint16_t channelType = 2);
}

/** The bytes of a Vivavazo-class body (big-endian fields), laid out by hand. */
class DanteBodyWriter
{
public:
    DanteBodyWriter (uint16_t version, uint16_t type, size_t size);

    DanteBodyWriter& u8 (size_t at, uint8_t value);
    DanteBodyWriter& u16 (size_t at, uint16_t value);
    DanteBodyWriter& u32 (size_t at, uint32_t value);
    DanteBodyWriter& bytes (size_t at, const std::string& value);

    const std::string& data() const { return body; }

private:
    std::string body;
};

/** The local ConMon server on a loopback port of the test's own. While it answers, pump()
    gives every request what the server gives: the connect response, a response to each
    registration, unsubscription and control message, and to a subscription the change record
    of its device. The test drives it by pumping while the stack runs. */
class DanteFakeConmonServer : public DanteTestUdpPeer
{
public:
    DanteFakeConmonServer();

    struct Request
    {
        std::string bytes;
        uint16_t opcode() const { return DanteConmonIpc::host16 (bytes, 6); }
        uint16_t seqnum() const { return DanteConmonIpc::host16 (bytes, 4); }
        /** The device a subscription or a control message names (empty for all or the local one). */
        std::string deviceName() const;
        /** The body of a control message. */
        std::string controlBody() const;
        /** The channel type of a registration or subscription. */
        uint16_t channelType() const { return DanteConmonIpc::host16 (bytes, 10); }
    };

    /** Answers every request that has arrived; how many arrived. */
    int pump();

    /** Sends to the client. */
    void send (const std::string& bytes);

    /** A monitoring message of a remote device as the server relays it: its name, an instance
        id whose first byte is idByte, and the body. */
    std::string remoteMonitoring (uint16_t channelType, const std::string& sender, uint8_t idByte, const std::string& body) const;

    /** Sends a status body from a device to the client on the status channel. */
    void sendStatus (const std::string& device, const std::string& body) { send (remoteMonitoring (2, device, idByteOf (device), body)); }

    /** The control bodies sent to a device so far, in order. */
    std::vector<std::string> controlBodiesTo (const std::string& device) const;

    /** Requests with the opcode, in order. */
    std::vector<Request> requestsWith (uint16_t opcode) const;

    /** The instance id byte of a device (stable per name). */
    uint8_t idByteOf (const std::string& device);

    bool answering = true;
    uint16_t keepAliveStatus = 2;
    int clientPort = 0;
    uint32_t loopbackIndex = 0;
    std::vector<Request> requests;
    /** Called for each control message, with its device and body (after the response). */
    std::function<void (const std::string& device, const std::string& body)> onControl;

private:
    std::map<std::string, uint8_t> idBytes;
};
