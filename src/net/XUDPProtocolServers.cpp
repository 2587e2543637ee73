#include "net/XUDPProtocolServers.h"

#include "definitions/XGenericProtocolDescription.h"
#include "services/XCLocale.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"
#include "services/XUtility.h"

#include <vector>

const juce::String XUDPPelorandServer::C_serverName ("Pelorand_UDP");
const juce::String XUDPVarnelServer::C_serverName ("Varnel_UDP");
const juce::String XUDPIP232Server::C_serverName ("IP232_UDP");
const juce::String XUDPControllerServer::C_serverName ("Controller_UDP");
const juce::String XUDPLuaServer::C_serverName ("Lua_UDP");
const juce::String XUDPGenericServer::C_localHostIPString ("127.0.0.1");

namespace XUDPProtocolServersDetail
{
    juce::String threadName (int port)
    {
        return "UDP Server Thread :" + juce::String (port);
    }

    juce::String quoted (juce::int64 value)
    {
        return "\"" + juce::String (value) + "\"";
    }

    void capture (const juce::String& label, int port, XNetworkCaptureType type, const unsigned char* data, int length)
    {
        if (XLogger::C_networkCapture)
            XLogger::XnetworkCapture (label, port, type, data, (unsigned int) length);
    }
}

//==============================================================================
XUDPPelorandServer::XUDPPelorandServer (int port, bool& ok)
    : XUDPServer (XUDPProtocolServersDetail::threadName (port), port, ok)
{
}

XUDPPelorandServer::~XUDPPelorandServer()
{
    xstopServing();
}

void XUDPPelorandServer::run()
{
    const XCLocaleScope cLocale;

    using namespace XUDPProtocolServersDetail;
    juce::HeapBlock<unsigned char> frame (C_maximumDatagram, true);

    // Datagrams that are no frame are logged naming their sender, as repeated events: a unit
    // sending junk must not flood the log (a line a second of each kind, with the count).
    const auto junk = [&] (juce::uint32 sender, const char* kind, const juce::String& line)
    {
        if (! XLogger::XisWritten (XLOG_ERROR))
            return;

        const auto from = juce::String (sender >> 24) + "." + juce::String ((sender >> 16) & 255) + "." + juce::String ((sender >> 8) & 255)
                        + "." + juce::String (sender & 255);
        XLogger::XlogRepeated (XLOG_ERROR, "XUDPPelorandServer " + juce::String (kind) + " :" + juce::String (port),
                               "XUDPPelorandServer->run: " + line + ". Ignore message. From " + from + " on port " + juce::String (port));
    };

    xrunReceiveLoop ("XUDPPelorandServer", [&]
    {
        juce::uint32 sender = 0;
        const int received = xreceive (frame.get(), (int) C_maximumDatagram, nullptr, &sender);

        if (received <= 0)
            return;

        if (frame[0] != 0x04)
        {
            junk (sender, "start byte", "Invalid Start Byte Read " + quoted ((signed char) frame[0]));
            return;
        }

        const int length = received >= 3 ? ((int) frame[1] << 8) | frame[2] : 0;
        const int frameSize = length + 2;

        if (received < frameSize || frame[length + 1] != 0x05)
        {
            junk (sender, "short", "Message buffer " + quoted (received) + " shorter than expected message size " + quoted (frameSize));
            return;
        }

        if (xshouldDrop (XNetworkProtocol::Pelorand, frame.get(), (unsigned int) frameSize))
        {
            capture (C_serverName, port, XCAPTURE_IGNORE, frame.get(), frameSize);
            return;
        }

        capture (C_serverName, port, XCAPTURE_RECEIVE, frame.get(), frameSize);
        // Its sender goes with it: a known unit heard from another address may have moved.
        xassignProcessor (XNetworkProtocol::Pelorand, frame.get(), (unsigned int) frameSize, sender);
    });
}

//==============================================================================
XUDPVarnelServer::XUDPVarnelServer (int port, bool& ok)
    : XUDPServer (XUDPProtocolServersDetail::threadName (port), port, ok)
{
}

XUDPVarnelServer::~XUDPVarnelServer()
{
    xstopServing();
}

void XUDPVarnelServer::run()
{
    const XCLocaleScope cLocale;

    using namespace XUDPProtocolServersDetail;
    constexpr int size = (int) C_maximumDatagram;
    juce::HeapBlock<unsigned char> buffer (size, true);
    int held = 0;
    // The sender of the datagram the held bytes began with.
    juce::uint32 sender = 0;

    const auto find = [&] (unsigned char wanted, int from)
    {
        return XNetworkUtility::XfindPattern (buffer, held, &wanted, 1, from);
    };

    const auto appendOnce = [&]
    {
        juce::uint32 from = 0;
        const int received = held < size ? xreceive (buffer + held, size - held, nullptr, &from) : 0;

        if (received > 0)
        {
            if (held == 0)
                sender = from;

            held += received;
        }

        return received > 0;
    };

    xrunReceiveLoop ("XUDPVarnelServer", [&]
    {
        int start = find (0x1B, 0);

        for (int searched = held; start < 0; searched = held)
        {
            if (! appendOnce())
            {
                held = 0;
                return;
            }

            start = find (0x1B, searched);
        }

        int end = find (0x0D, start + 1);

        if (end < 0)
        {
            const int searched = held;

            if (appendOnce())
                end = find (0x0D, juce::jmax (start + 1, searched));

            if (end < 0)
            {
                held = 0;
                return;
            }
        }

        const int length = end - start + 1;
        capture (C_serverName, port, XCAPTURE_RECEIVE, buffer + start, length);

        // The bytes after the message stay for the next round, also when handing on fails.
        juce::MemoryBlock message ((size_t) length);
        XNetworkUtility::XtakeMessage (buffer, held, start, end, static_cast<unsigned char*> (message.getData()));
        xassignProcessor (XNetworkProtocol::Varnel, static_cast<const unsigned char*> (message.getData()), (unsigned int) length, sender);
    });
}

//==============================================================================
XUDPIP232Server::XUDPIP232Server (int port, bool& ok)
    : XUDPServer (XUDPProtocolServersDetail::threadName (port), port, ok)
{
}

XUDPIP232Server::~XUDPIP232Server()
{
    xstopServing();
}

void XUDPIP232Server::run()
{
    const XCLocaleScope cLocale;

    unsigned char reply[100] = {};

    xrunReceiveLoop ("XUDPIP232Server", [&]
    {
        if (xreceive (reply, (int) sizeof (reply)) != C_replySize)
            return;

        XUDPProtocolServersDetail::capture (C_serverName, port, XCAPTURE_RECEIVE, reply, C_replySize);
        xassignProcessor (XNetworkProtocol::IP232, reply, C_replySize);
    });
}

//==============================================================================
XUDPControllerServer::XUDPControllerServer (int port, bool& ok)
    : XUDPControllerServer ("XUDPControllerServer", C_serverName, port, ok)
{
}

XUDPControllerServer::XUDPControllerServer (const juce::String& name, const juce::String& label, int port, bool& ok)
    : XUDPServer (XUDPProtocolServersDetail::threadName (port), port, ok), className (name), captureLabel (label)
{
}

XUDPControllerServer::~XUDPControllerServer()
{
    xstopServing();
}

void XUDPControllerServer::run()
{
    const XCLocaleScope cLocale;

    // Room for the largest datagram IPv4 carries, so that none is ever cut.
    std::vector<unsigned char> buffer ((size_t) C_largestDatagram);
    auto* message = buffer.data();

    xrunReceiveLoop (className, [&]
    {
        bool waitError = false;
        const int received = xreceive (message, C_largestDatagram, &waitError);

        if (received < 0)
        {
            XLogger::Xlog (XLOG_ERROR, className + (waitError ? "->run: ***** UDP socket wait error ***** !"
                                                              : "->run: ***** UDP socket read error ***** !"));
            return;
        }

        if (received == 0)
            return;

        XUDPProtocolServersDetail::capture (captureLabel, port, XCAPTURE_RECEIVE, message, received);
        xassignProcessor (XNetworkProtocol::Controller, message, (unsigned int) received);
    });
}

//==============================================================================
XUDPLuaServer::XUDPLuaServer (int port, bool& ok)
    : XUDPControllerServer ("XUDPLuaServer", C_serverName, port, ok)
{
}

XUDPLuaServer::~XUDPLuaServer()
{
    xstopServing();
}

void XUDPLuaServer::XaddLuaListener (XLuaNetworkListener* listener)
{
    luaListeners.add (listener);
}

void XUDPLuaServer::XremoveLuaListener (XLuaNetworkListener* listener)
{
    luaListeners.remove (listener);
}

void XUDPLuaServer::XincomingUDPMessageHandler (juce::MemoryBlock& message, unsigned int length, unsigned char*)
{
    const auto id = (int) serverID.load();

    luaListeners.callLastFirst ([&] (XLuaNetworkListener& listener)
    {
        listener.XudpLuaMessageHandler (id, message, length);
    });
}

//==============================================================================
XUDPGenericServer::XUDPGenericServer (int port, bool& ok)
    : XUDPServer (XUDPProtocolServersDetail::threadName (port), port, ok),
      buffer ((size_t) C_bufferSize),
      framing (std::make_shared<const Framing> (Framing { X_FRAME_TYPE_NONE, {}, {}, {}, 0 }))
{
}

XUDPGenericServer::~XUDPGenericServer()
{
    xstopServing();
}

void XUDPGenericServer::xreplaceFraming (const std::function<void (Framing&)>& change)
{
    const juce::ScopedLock lock (serverLock);
    auto next = std::make_shared<Framing> (*framing);
    change (*next);
    framing = std::move (next);
}

void XUDPGenericServer::XsetPeerLabel (const juce::String& label)
{
    xreplaceFraming ([&] (Framing& f)
    {
        f.peerLabel = label;
        f.expectedSender = XUtility::XconvertStringToIPAddress (label);
    });
}

void XUDPGenericServer::XsetDescription (const XGenericProtocolDescription* description)
{
    xreplaceFraming ([&] (Framing& f)
    {
        f.frameType = description != nullptr ? description->XgetFrameType() : X_FRAME_TYPE_NONE;
        f.startBytes.reset();
        f.stopBytes.reset();

        if (description == nullptr)
            return;

        const auto& start = description->XgetStartBytes();
        const auto& stop = description->XgetStopBytes();
        f.startBytes.replaceAll (start.getData(), start.getSize());
        f.stopBytes.replaceAll (stop.getData(), stop.getSize());
    });
}

void XUDPGenericServer::XaddGenericListener (XGenericProtocolListener* listener)
{
    genericListeners.add (listener);
}

void XUDPGenericServer::XremoveGenericListener (XGenericProtocolListener* listener)
{
    genericListeners.remove (listener);
}

int XUDPGenericServer::xappendDatagram()
{
    // A datagram is read only where the whole of it fits: one is never cut.
    if (C_bufferSize - heldBytes < C_largestDatagram)
    {
        juce::Thread::sleep (C_waitMs);
        return 0;
    }

    juce::uint32 sender = 0;
    const int received = juce::jmax (0, xreceive (buffer.data() + heldBytes, C_bufferSize - heldBytes, nullptr, &sender));

    // Only the registered device is heard: anyone else could forge its values. The label is
    // the one set now, not at the round's start: a new label holds for the next datagram.
    std::shared_ptr<const Framing> current;

    {
        const juce::ScopedLock lock (serverLock);
        current = framing;
    }

    if (received > 0 && current->expectedSender != 0 && sender != current->expectedSender)
    {
        const auto now = XNetworkUtility::XnowMs();

        if (! foreignLogged || now - lastForeignLog >= 1000)
        {
            foreignLogged = true;
            lastForeignLog = now;
            const unsigned char from[4] = { (unsigned char) (sender >> 24), (unsigned char) (sender >> 16), (unsigned char) (sender >> 8),
                                            (unsigned char) sender };
            XLogger::Xlog (XLOG_WARNING, "XUDPGenericServer->run: Dropped datagram from " + XUtility::XconvertIpAddressToString (from)
                                             + ", not the registered device " + current->peerLabel);
        }

        return 0;
    }

    heldBytes += received;
    return received;
}

void XUDPGenericServer::xdeliver (const juce::MemoryBlock& message)
{
    const auto* bytes = static_cast<const unsigned char*> (message.getData());
    const auto length = (unsigned int) message.getSize();

    const auto& peerLabel = round->peerLabel;
    XUDPProtocolServersDetail::capture (peerLabel, port, XCAPTURE_RECEIVE, bytes, (int) length);

    genericListeners.callLastFirst ([&] (XGenericProtocolListener& listener)
    {
        listener.XgenericMessageHandler (QueltoControlTransportType::UDP, peerLabel, port, bytes, length);
    });
}

juce::MemoryBlock XUDPGenericServer::xtakeMessage (int start, int end)
{
    juce::MemoryBlock message ((size_t) (end - start + 1));
    XNetworkUtility::XtakeMessage (buffer.data(), heldBytes, start, end, static_cast<unsigned char*> (message.getData()));
    return message;
}

void XUDPGenericServer::xreadNextIPFramingMessage()
{
    heldBytes = 0;

    if (xappendDatagram() > 0)
        xdeliver (xtakeMessage (0, heldBytes - 1));
}

void XUDPGenericServer::xreadNextStopFramingMessage()
{
    xappendDatagram();

    const auto& stop = round->stopBytes;
    const int p = XNetworkUtility::XfindPattern (buffer.data(), heldBytes, static_cast<const unsigned char*> (stop.getData()), (int) stop.getSize());

    if (p < 0)
    {
        heldBytes = 0;
        return;
    }

    // The message ends with the first stop byte; the rest of the stop pattern begins the next.
    xdeliver (xtakeMessage (0, p));
}

void XUDPGenericServer::xreadNextStartStopFramingMessage()
{
    xappendDatagram();

    const auto& startBytes = round->startBytes;
    const auto& stopBytes = round->stopBytes;
    const auto* startPattern = static_cast<const unsigned char*> (startBytes.getData());
    const auto* stopPattern = static_cast<const unsigned char*> (stopBytes.getData());

    const int s = XNetworkUtility::XfindPattern (buffer.data(), heldBytes, startPattern, (int) startBytes.getSize());

    if (s < 0)
    {
        heldBytes = 0;
        return;
    }

    // The stop bytes are searched only after the start bytes, so a message never has a
    // negative length.
    const int stopFrom = s + (int) startBytes.getSize();
    int p = XNetworkUtility::XfindPattern (buffer.data(), heldBytes, stopPattern, (int) stopBytes.getSize(), stopFrom);

    if (p < 0 && xappendDatagram() > 0)
        p = XNetworkUtility::XfindPattern (buffer.data(), heldBytes, stopPattern, (int) stopBytes.getSize(), stopFrom);

    if (p < 0)
    {
        heldBytes = 0;
        return;
    }

    xdeliver (xtakeMessage (s, p));
}

void XUDPGenericServer::run()
{
    const XCLocaleScope cLocale;

    heldBytes = 0;

    xrunReceiveLoop ("XUDPGenericServer", [this]
    {
        {
            const juce::ScopedLock lock (serverLock);
            round = framing;
        }

        switch (round->frameType)
        {
            case X_USE_IP_FRAME:    xreadNextIPFramingMessage(); break;
            case X_STOP_BYTE_ONLY:  xreadNextStopFramingMessage(); break;
            case X_START_STOP_BYTE: xreadNextStartStopFramingMessage(); break;

            // A framing this server does not cut: datagrams are taken and dropped, so that
            // the loop waits for them instead of spinning and nothing stale stays behind.
            default:
                heldBytes = 0;
                xreceive (buffer.data(), C_bufferSize);
                heldBytes = 0;
                break;
        }
    });
}
