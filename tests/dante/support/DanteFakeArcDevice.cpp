#include "dante/support/DanteFakeArcDevice.h"

#include <chrono>

DanteArcWriter::DanteArcWriter (uint16_t version, uint16_t seqnum, uint16_t opcode, uint16_t status) : data (10, 0)
{
    u16 (0, version);
    u16 (4, seqnum);
    u16 (6, opcode);
    u16 (8, status);
}

void DanteArcWriter::u8 (size_t at, uint8_t value)
{
    body (at + 1 > 10 ? at + 1 - 10 : 0);
    data[at] = value;
}

void DanteArcWriter::u16 (size_t at, uint16_t value)
{
    if (at + 2 > data.size())
        data.resize (at + 2, 0);

    data[at] = (uint8_t) (value >> 8);
    data[at + 1] = (uint8_t) value;
}

void DanteArcWriter::u32 (size_t at, uint32_t value)
{
    u16 (at, (uint16_t) (value >> 16));
    u16 (at + 2, (uint16_t) value);
}

void DanteArcWriter::body (size_t size)
{
    if (10 + size > data.size())
        data.resize (10 + size, 0);
}

uint16_t DanteArcWriter::heap (const void* source, size_t size, size_t alignment)
{
    while (data.size() % alignment != 0)
        data.push_back (0);

    const auto offset = (uint16_t) data.size();
    const auto* bytes = static_cast<const uint8_t*> (source);
    data.insert (data.end(), bytes, bytes + size);
    return offset;
}

uint16_t DanteArcWriter::u32Block (uint32_t value)
{
    const uint8_t bytes[4] = { (uint8_t) (value >> 24), (uint8_t) (value >> 16), (uint8_t) (value >> 8), (uint8_t) value };
    return heap (bytes, 4, 4);
}

void DanteArcWriter::array (uint8_t count, size_t entrySize)
{
    body (2 + count * entrySize);
    data[11] = count;
}

std::string DanteArcWriter::bytes() const
{
    std::string out (data.begin(), data.end());
    out[2] = (char) (data.size() >> 8);
    out[3] = (char) data.size();
    return out;
}

uint16_t DanteArcRequest::u16 (size_t at) const
{
    return at + 2 <= bytes.size() ? (uint16_t) (((uint8_t) bytes[at] << 8) | (uint8_t) bytes[at + 1]) : 0;
}

std::vector<std::pair<uint16_t, uint16_t>> DanteArcRequest::ranges() const
{
    std::vector<std::pair<uint16_t, uint16_t>> out;
    const unsigned count = bytes.size() > 11 ? (uint8_t) bytes[11] : 0;

    for (unsigned i = 0; i < count; ++i)
        out.emplace_back (u16 (12 + 4 * i), u16 (14 + 4 * i));

    return out;
}

DanteFakeArcDevice::DanteFakeArcDevice()
{
    for (int i = 1; i <= 8; ++i)
        rx.push_back ({ "in-" + std::to_string (i), "", "" });
}

int DanteFakeArcDevice::pump()
{
    int answered = 0;

    for (;;)
    {
        int from = 0;
        const std::string bytes = socket.receive (0, &from);

        if (bytes.empty())
            return answered;

        stackPort = from;
        DanteArcRequest request { bytes };
        requests.push_back (request);

        if (! answering)
            continue;

        if (! (override && override (request, *this)))
            reply (defaultReply (request));

        ++answered;
    }
}

void DanteFakeArcDevice::pumpFor (int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);

    while (std::chrono::steady_clock::now() < end)
    {
        int from = 0;
        const std::string bytes = socket.receive (5, &from);

        if (bytes.empty())
            continue;

        stackPort = from;
        DanteArcRequest request { bytes };
        requests.push_back (request);

        if (answering && ! (override && override (request, *this)))
            reply (defaultReply (request));
    }
}

void DanteFakeArcDevice::reply (const std::string& bytes)
{
    if (! bytes.empty())
        socket.sendTo (stackPort, bytes);
}

unsigned DanteFakeArcDevice::firstAsked (const DanteArcRequest& request)
{
    const auto ranges = request.ranges();
    return ranges.empty() ? 1 : (ranges[0].first != 0 ? ranges[0].first : ranges[0].second);
}

unsigned DanteFakeArcDevice::countAnswered (unsigned first, size_t available) const
{
    unsigned count = 0;

    while (first + count <= available && count < perReply)
        ++count;

    return count;
}

uint16_t DanteFakeArcDevice::channelFormat (DanteArcWriter& out)
{
    const uint8_t format[8] = { 0, 0, 0xBB, 0x80, 0, 1, 0, 24 };  // 48 kHz, one encoding: 24
    return out.heap (format, 8, 4);
}

void DanteFakeArcDevice::markMore (DanteArcWriter& out, unsigned first, unsigned count, size_t available)
{
    if (first + count <= available)
        out.u16 (8, 0x8112);
}

std::string DanteFakeArcDevice::defaultReply (const DanteArcRequest& request)
{
    const uint16_t opcode = request.opcode();
    DanteArcWriter out (version, request.seqnum(), opcode, 0x0001);

    switch (opcode)
    {
        case 0x1000:
            out.body (38);
            out.u16 (10, nodeFlags);
            out.u16 (12, txChannels);
            out.u16 (14, (uint16_t) rx.size());
            out.u16 (18, slots);
            out.u16 (20, slots);
            out.u16 (22, txFlows);
            out.u16 (24, rxFlows);
            out.u16 (26, txLabels);
            out.u16 (30, interfaces);
            out.u32 (32, nodeStatus);
            break;

        case 0x1102:
            out.array ((uint8_t) availability.size(), 4);

            for (size_t i = 0; i < availability.size(); ++i)
            {
                out.u16 (12 + 4 * i, availability[i].first);
                out.u16 (14 + 4 * i, availability[i].second);
            }

            break;

        case 0x1002:
            out.text (name);
            break;

        case 0x1100:
        {
            out.array (2, 4);
            out.u16 (12, 0x8205);
            out.u16 (16, 0x0210);
            out.u16 (18, txFpp);
            out.u16 (14, out.u32Block (txLatencyNs));
            break;
        }

        case 0x3300:
            out.body (8);
            out.u16 (14, 14336);
            out.u16 (16, 14591);
            break;

        case 0x3000:
        {
            const unsigned first = firstAsked (request);
            const unsigned count = countAnswered (first, rx.size());
            out.array ((uint8_t) count, 20);
            const uint16_t formatOffset = channelFormat (out);

            for (unsigned i = 0; i < count; ++i)
            {
                const RxChannel& channel = rx[first + i - 1];
                const size_t entry = 12 + 20 * i;
                out.u16 (entry, (uint16_t) (first + i));
                out.u16 (entry + 4, formatOffset);
                out.u16 (entry + 10, out.text (channel.name));

                if (! channel.txChannel.empty())
                {
                    out.u16 (entry + 6, out.text (channel.txChannel));
                    out.u16 (entry + 8, out.text (channel.txDevice));
                    out.u8 (entry + 15, 9);
                }
            }

            markMore (out, first, count, rx.size());

            break;
        }

        case 0x3010:
        {
            const uint16_t id = request.u16 (12);
            auto string_at = [&] (uint16_t offset) { return offset != 0 && offset < request.bytes.size() ? std::string (request.bytes.c_str() + offset) : std::string(); };

            if (id >= 1 && id <= rx.size())
            {
                rx[id - 1].txChannel = string_at (request.u16 (14));
                rx[id - 1].txDevice = string_at (request.u16 (16));
            }

            break;
        }

        case 0x2000:
        {
            if (tx.empty())
            {
                out.array (0, 0);
                break;
            }

            const unsigned first = firstAsked (request);
            const unsigned count = countAnswered (first, tx.size());
            out.array ((uint8_t) count, 8);
            const uint16_t formatOffset = channelFormat (out);

            for (unsigned i = 0; i < count; ++i)
            {
                const TxChannel& channel = tx[first + i - 1];
                const size_t entry = 12 + 8 * i;
                out.u16 (entry, (uint16_t) (first + i));
                out.u16 (entry + 2, channel.flags);
                out.u16 (entry + 4, formatOffset);
                out.u16 (entry + 6, out.text (channel.name));
            }

            markMore (out, first, count, tx.size());

            break;
        }

        case 0x2010:
        {
            const unsigned first = firstAsked (request);
            std::vector<const TxLabel*> answered;

            for (const auto& label : labels)
                if (label.id >= first)
                    answered.push_back (&label);

            out.array ((uint8_t) answered.size(), 6);

            for (size_t i = 0; i < answered.size(); ++i)
            {
                const size_t entry = 12 + 6 * i;
                out.u16 (entry, answered[i]->id);
                out.u16 (entry + 2, answered[i]->channel);
                out.u16 (entry + 4, out.text (answered[i]->name));
            }

            break;
        }

        case 0x2200:
        case 0x3200:
            out.array (0, 0);
            break;

        default:
            break;
    }

    return out.bytes();
}
