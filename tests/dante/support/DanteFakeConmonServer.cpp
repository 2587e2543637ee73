#include "dante/support/DanteFakeConmonServer.h"

#include "dante/platform_all/linux_gcc/platform_shared/aud_interface.h"

#include <cstring>

namespace DanteConmonIpc
{
    void putHost16 (std::string& message, size_t at, uint16_t value) { std::memcpy (&message[at], &value, 2); }

    uint16_t host16 (const std::string& message, size_t at)
    {
        uint16_t value = 0;

        if (at + 2 <= message.size())
            std::memcpy (&value, message.data() + at, 2);

        return value;
    }

    std::string ipcMessage (uint16_t version, size_t length, uint16_t opcode, uint16_t status, uint16_t seqnum)
    {
        std::string message (length, '\0');
        putHost16 (message, 0, version);
        putHost16 (message, 2, (uint16_t) length);
        putHost16 (message, 4, seqnum);
        putHost16 (message, 6, opcode);
        putHost16 (message, 8, status);
        return message;
    }

    std::string connectResponse (uint16_t version, uint16_t seqnum, uint32_t interfaceIndex)
    {
        std::string message = ipcMessage (version, 324 + 36, 0x0100, 1, seqnum);
        putHost16 (message, 10, 1);
        std::memcpy (&message[12], "Console", 7);
        std::memcpy (&message[300], "\x00\x1d\xc1\xff\xfe\x12\x34\x56", 8);
        putHost16 (message, 308, 3);
        putHost16 (message, 310, 1);
        putHost16 (message, 312, 36);
        putHost16 (message, 314, 324);
        std::memcpy (&message[324], &interfaceIndex, 4);
        message[344] = 127;
        message[347] = 1;
        return message;
    }

    std::string changeRecord (const std::string& device, uint8_t idByte, uint16_t rxStatus, uint16_t channelType)
    {
        std::string record (72, '\0');
        putHost16 (record, 0, 1);
        putHost16 (record, 2, channelType);
        std::memcpy (&record[4], device.data(), std::min<size_t> (device.size(), 31));
        record[36] = (char) idByte;
        putHost16 (record, 44, 9);
        putHost16 (record, 46, rxStatus);
        return record;
    }
}

using namespace DanteConmonIpc;

//==============================================================================
DanteBodyWriter::DanteBodyWriter (uint16_t version, uint16_t type, size_t size) : body (size, '\0')
{
    u16 (0, version);
    u16 (2, type);
}

DanteBodyWriter& DanteBodyWriter::u8 (size_t at, uint8_t value)
{
    body[at] = (char) value;
    return *this;
}

DanteBodyWriter& DanteBodyWriter::u16 (size_t at, uint16_t value)
{
    body[at] = (char) (value >> 8);
    body[at + 1] = (char) value;
    return *this;
}

DanteBodyWriter& DanteBodyWriter::u32 (size_t at, uint32_t value)
{
    u16 (at, (uint16_t) (value >> 16));
    return u16 (at + 2, (uint16_t) value);
}

DanteBodyWriter& DanteBodyWriter::bytes (size_t at, const std::string& value)
{
    body.replace (at, value.size(), value);
    return *this;
}

//==============================================================================
DanteFakeConmonServer::DanteFakeConmonServer()
{
    aud_interface loopback {};
    aud_interface_get_loopback (&loopback);
    loopbackIndex = loopback.index;
}

std::string DanteFakeConmonServer::Request::deviceName() const
{
    const uint16_t version = host16 (bytes, 0);
    size_t at = 0;

    if (opcode() == 0x0310 || opcode() == 0x0311)
        at = version >= 0x1100 ? 14 : 12;
    else if (opcode() == 0x0400)
        at = 20;
    else
        return {};

    if (at >= bytes.size())
        return {};

    return std::string (bytes.c_str() + at, strnlen (bytes.c_str() + at, std::min<size_t> (32, bytes.size() - at)));
}

std::string DanteFakeConmonServer::Request::controlBody() const
{
    return opcode() == 0x0400 && bytes.size() > 76 ? bytes.substr (76) : std::string();
}

uint8_t DanteFakeConmonServer::idByteOf (const std::string& device)
{
    const auto found = idBytes.find (device);

    if (found != idBytes.end())
        return found->second;

    const auto id = (uint8_t) (0x40 + idBytes.size());
    idBytes[device] = id;
    return id;
}

void DanteFakeConmonServer::send (const std::string& bytes)
{
    sendTo (clientPort, bytes);
}

std::string DanteFakeConmonServer::remoteMonitoring (uint16_t channelType, const std::string& sender, uint8_t idByte, const std::string& body) const
{
    std::string message = ipcMessage (0x1503, 72 + body.size(), 0x0511, 2, 0);
    putHost16 (message, 10, channelType);
    putHost16 (message, 12, 1);
    std::memcpy (&message[16], sender.data(), std::min<size_t> (sender.size(), 31));
    // The ConMon head, big-endian: head word, size, sequence number, instance id, vendor id.
    const size_t size = 24 + body.size();
    message[48] = 0x12;
    message[49] = 0x34;
    message[50] = (char) (size >> 8);
    message[51] = (char) size;
    message[55] = 1;
    message[56] = idByte;
    std::memcpy (&message[64], "Vivavazo", 8);
    message.replace (72, body.size(), body);
    return message;
}

int DanteFakeConmonServer::pump()
{
    int arrived = 0;

    for (;;)
    {
        int from = 0;
        const std::string bytes = receive (0, &from);

        if (bytes.empty())
            return arrived;

        ++arrived;
        clientPort = from;
        Request request { bytes };
        requests.push_back (request);

        if (! answering)
            continue;

        const uint16_t version = host16 (bytes, 0);

        switch (request.opcode())
        {
            case 0x0100:
                send (connectResponse (version, request.seqnum(), loopbackIndex));
                break;

            case 0x0310:
            {
                const std::string device = request.deviceName();

                if (device.empty())
                {
                    send (ipcMessage (version, 10, 0x0310, 1, request.seqnum()));
                    break;
                }

                std::string response = ipcMessage (version, 16 + 72, 0x0310, 1, request.seqnum());
                putHost16 (response, 10, 1);
                putHost16 (response, 12, 1);
                response.replace (16, 72, changeRecord (device, idByteOf (device), keepAliveStatus, request.channelType()));
                send (response);
                break;
            }

            case 0x0300:
            case 0x0301:
            case 0x0311:
                send (ipcMessage (version, 10, request.opcode(), 1, request.seqnum()));
                break;

            case 0x0400:
                send (ipcMessage (version, 10, 0x0400, 1, request.seqnum()));

                if (onControl)
                    onControl (request.deviceName(), request.controlBody());

                break;

            default:
                break;
        }
    }
}

std::vector<std::string> DanteFakeConmonServer::controlBodiesTo (const std::string& device) const
{
    std::vector<std::string> bodies;

    for (const auto& request : requests)
        if (request.opcode() == 0x0400 && request.deviceName() == device)
            bodies.push_back (request.controlBody());

    return bodies;
}

std::vector<DanteFakeConmonServer::Request> DanteFakeConmonServer::requestsWith (uint16_t opcode) const
{
    std::vector<Request> found;

    for (const auto& request : requests)
        if (request.opcode() == opcode)
            found.push_back (request);

    return found;
}
