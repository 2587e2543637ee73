#include "net/XUDPServer.h"

#include "services/XCLocale.h"
#include "services/XListenerCalls.h"
#include "services/XLogger.h"

#include <cerrno>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace XUDPServerDetail
{
    /** The sender of the datagram the processor on this thread is handing on. */
    thread_local juce::uint32 currentSender = 0;
}

juce::Array<int> XUDPServer::XfindPortsHeldElsewhere (const juce::Array<int>& ports)
{
    juce::Array<int> held;

    for (const auto port : ports)
    {
        const auto probe = ::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);

        if (probe < 0)
            continue;

        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons ((uint16_t) port);
        address.sin_addr.s_addr = htonl (INADDR_ANY);

        if (::bind (probe, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0 && errno == EADDRINUSE)
            held.add (port);

        ::close (probe);
    }

    return held;
}

juce::String XUDPServer::XcurrentSender()
{
    const auto a = XUDPServerDetail::currentSender;
    return a == 0 ? juce::String() : juce::String ((int) (a >> 24)) + "." + juce::String ((int) ((a >> 16) & 0xFF)) + "."
                                         + juce::String ((int) ((a >> 8) & 0xFF)) + "." + juce::String ((int) (a & 0xFF));
}

XUDPProcessor::XUDPProcessor (std::shared_ptr<XServerLink<XUDPServer>> owner)
    : juce::Thread ("UDP Processor Thread"),
      server (std::move (owner)),
      datagram (XUDPServer::C_maximumDatagram, true)
{
}

XUDPProcessor::~XUDPProcessor()
{
    XNetworkUtility::XstopThread (*this, 10000);
}

bool XUDPProcessor::xtryAssign (XNetworkProtocol messageProtocol, const unsigned char* data, unsigned int messageLength, juce::uint32 from)
{
    {
        const juce::ScopedLock lock (processorLock);

        if (! active || busy)
            return false;

        busy = true;
        protocol = messageProtocol;
        length = messageLength;
        sender = from;

        if (datagram.getSize() < messageLength)
            datagram.setSize (messageLength);

        if (messageLength > 0)
            datagram.copyFrom (data, 0, messageLength);
    }

    notify();
    return true;
}

void XUDPProcessor::run()
{
    const XCLocaleScope cLocale;

    stopped = false;

    while (! threadShouldExit() && ! stopped)
        if (! xdeliverAssignment() && ! stopped)
            wait (50);
}

bool XUDPProcessor::xdeliverAssignment()
{
    unsigned int messageLength = 0;

    {
        const juce::ScopedLock lock (processorLock);

        if (! busy)
            return false;

        messageLength = length;
        XUDPServerDetail::currentSender = sender;
    }

    // From here until busy is cleared the datagram is the processor's own: xtryAssign refuses
    // a busy processor, so nobody writes it while the listeners read it.
    if (messageLength > 0)
    {
        unsigned char result = 0;
        server->Xcall ([&] (XUDPServer& s) { s.XincomingUDPMessageHandler (datagram, messageLength, &result); });
    }

    XUDPServerDetail::currentSender = 0;

    {
        const juce::ScopedLock lock (processorLock);
        length = 0;
        busy = false;
        idleTime = 0;
    }

    server->Xcall ([this] (XUDPServer& s) { s.xrefillProcessor (*this); });
    return true;
}

//==============================================================================
XUDPServer::XUDPServer (const juce::String& threadName, int listenPort, bool& ok)
    : juce::Thread (threadName), port (listenPort), link (std::make_shared<XServerLink<XUDPServer>> (this))
{
    const juce::ScopedLock lock (serverLock);
    socket = std::make_unique<XDatagramSocket> (false);
    ok = socket->isOpen() && socket->bindReusingPort (listenPort, {});

    if (ok)
    {
        port = socket->getBoundPort();
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XUDPServer->XUDPServer: Cannot create datagram and bind to port " + juce::String (listenPort) + ". Abort!");
        socket.reset();
    }
}

XUDPServer::~XUDPServer()
{
    xstopServing();

    for (auto* processor : processors)
        XNetworkThreadCleanupManager::XretireThread (processor);

    processors.clear();
}

void XUDPServer::xstopServing()
{
    XNetworkUtility::XstopThread (*this, 10000);
    link->Xdetach();
}

void XUDPServer::XaddServerListener (XServerListener* listener)
{
    serverListeners.add (listener);
}

void XUDPServer::XremoveServerListener (XServerListener* listener)
{
    serverListeners.remove (listener);
}

void XUDPServer::XaddFilterListener (XMessageFilterListener* listener)
{
    filterListeners.add (listener);
}

void XUDPServer::XremoveFilterListener (XMessageFilterListener* listener)
{
    filterListeners.remove (listener);
}

int XUDPServer::XgetProcessorCount() const
{
    const juce::ScopedLock lock (serverLock);
    return processors.size();
}

int XUDPServer::XgetQueuedMessageCount() const
{
    const juce::ScopedLock lock (serverLock);
    return (int) queue.size();
}

void XUDPServer::xrunReceiveLoop (const juce::String& className, const std::function<void()>& round)
{
    if (socket == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, className + "->run: Not able to run UDP Server Thread on port " + juce::String (port));
        return;
    }

    stopRequested = false;

    XNetworkTimerManager::XregisterTimerListener (this);

    while (! threadShouldExit() && ! stopRequested)
    {
        try
        {
            round();
        }
        catch (...)
        {
            XLogger::Xlog (XLOG_ERROR, className + "->run: Exception detected! Skipping message...");
        }
    }

    XNetworkTimerManager::XunregisterTimerListener (this);
}

int XUDPServer::xreceive (void* destination, int maximum, bool* waitError, juce::uint32* sender)
{
    const int ready = socket != nullptr && socket->isOpen() ? socket->waitUntilReady (true, C_waitMs) : -1;

    if (waitError != nullptr)
        *waitError = ready < 0;

    if (ready < 0)
    {
        juce::Thread::sleep (C_waitMs);
        return -1;
    }

    if (ready == 0)
        return 0;

    return socket->read (destination, maximum, sender);
}

bool XUDPServer::xshouldDrop (XNetworkProtocol protocol, const unsigned char* data, unsigned int length)
{
    bool drop = false;

    if (filterEnabled)
        filterListeners.callLastFirst ([&] (XMessageFilterListener& listener)
        {
            listener.XcheckMessageFilter (protocol, data, length, &drop);
        });

    return drop;
}

void XUDPServer::xassignProcessor (XNetworkProtocol protocol, const unsigned char* data, unsigned int length, juce::uint32 sender)
{
    const juce::ScopedLock lock (serverLock);

    for (auto* processor : processors)
        if (processor->xtryAssign (protocol, data, length, sender))
            return;

    if (processors.size() < C_maximumProcessors)
    {
        auto* processor = new XUDPProcessor (link);
        processor->xtryAssign (protocol, data, length, sender);
        processor->stopped = false;
        processor->startThread();
        processors.add (processor);
        return;
    }

    if ((int) queue.size() < C_maximumQueuedMessages)
    {
        queue.push_back ({ protocol, juce::MemoryBlock (data, length), sender });
        return;
    }

    ++droppedSinceLog;
    const auto now = XNetworkUtility::XnowMs();

    if (now - lastDropLog >= 1000)
    {
        XLogger::Xlog (XLOG_ERROR, "XUDPServer->xassignProcessor: All " + juce::String (C_maximumProcessors)
                                       + " processors busy and " + juce::String (C_maximumQueuedMessages)
                                       + " messages waiting on port " + juce::String (port) + ". Dropped "
                                       + juce::String (droppedSinceLog) + " message(s)");
        droppedSinceLog = 0;
        lastDropLog = now;
    }
}

void XUDPServer::xrefillProcessor (XUDPProcessor& processor)
{
    const juce::ScopedLock lock (serverLock);

    if (queue.empty())
        return;

    auto& next = queue.front();

    if (processor.xtryAssign (next.protocol, static_cast<const unsigned char*> (next.data.getData()), (unsigned int) next.data.getSize(), next.sender))
        queue.pop_front();
}

void XUDPServer::XtimerCallback()
{
    juce::Array<XUDPProcessor*> retired;

    {
        const juce::ScopedLock lock (serverLock);

        for (auto* processor : juce::Array<XUDPProcessor*> (processors))
        {
            {
                const juce::ScopedLock processorLock (processor->processorLock);

                if (processor->active && ! processor->busy)
                {
                    const int before = processor->idleTime;
                    processor->idleTime += 1000;

                    if (before >= 9001)
                        processor->active = false;
                }

                if (processor->active || processor->busy)
                    continue;

                processor->stopped = true;
            }

            processor->notify();
            processors.removeFirstMatchingValue (processor);
            retired.add (processor);
        }
    }

    // As in XstopServer: retired once the server's lock is let go.
    for (auto* processor : retired)
        XNetworkThreadCleanupManager::XretireThread (processor);
}

void XUDPServer::XstopServer()
{
    juce::Array<XUDPProcessor*> retired;

    {
        const juce::ScopedLock lock (serverLock);

        if (socket == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XUDPServer->XstopServer: No socket to stop on port " + juce::String (port));
            return;
        }

        retired.swapWith (processors);
        queue.clear();
        stopRequested = true;
    }

    // Retired outside the server's lock: once the clean-up manager has shut down, retiring
    // stops the thread here, and a processor that finishes a message asks under that lock
    // for the next one.
    for (auto* processor : retired)
        XNetworkThreadCleanupManager::XretireThread (processor);
}

bool XUDPServer::XenableBroadcast()
{
    const juce::ScopedLock lock (serverLock);
    return socket != nullptr && socket->setBroadcast (true);
}

bool XUDPServer::XsendMessage (const juce::String& IP, int remotePort, const unsigned char* data, unsigned int length)
{
    const auto peer = IP + ":" + juce::String (remotePort);

    if (length > C_maximumDatagram)
    {
        XLogger::Xlog (XLOG_ERROR, "XUDPServer->XsendMessage: Message size \"" + juce::String (length) + "\" exceed system maximum of \""
                                       + juce::String (C_maximumDatagram) + "\"");
        return false;
    }

    if (length == 0)
    {
        if (XLogger::C_networkCapture)
            XLogger::XnetworkCapture (IP, remotePort, XCAPTURE_SEND, data, 0);

        return true;
    }

    int lastResult = 0;

    if (socket != nullptr && data != nullptr && socket->waitUntilReady (false, 3000) == 1)
    {
        lastResult = socket->write (IP, remotePort, data, (int) length);

        if (lastResult == (int) length)
        {
            if (XLogger::C_networkCapture)
                XLogger::XnetworkCapture (IP, remotePort, XCAPTURE_SEND, data, length);

            return true;
        }
    }

    XLogger::Xlog (XLOG_ERROR, "XUDPServer->XsendMessage: Error writing UDP message to " + peer + " : error=" + juce::String (lastResult));
    XLogger::Xlog (XLOG_ERROR, "XUDPServer->XsendMessage: Error sending to UDP port " + peer);
    return false;
}

void XUDPServer::XincomingUDPMessageHandler (juce::MemoryBlock& message, unsigned int length, unsigned char* result)
{
    serverListeners.callLastFirst ([&] (XServerListener& listener)
    {
        listener.XudpMessageHandler (message, length, result);
    });
}

void XUDPServer::XincomingTCPMessageHandler (int, juce::MemoryBlock&, unsigned int, juce::MemoryBlock&, unsigned int*, unsigned char*)
{
    XLogger::Xlog (XLOG_ERROR, "XUDPServer->XincomingTCPMessageHandler: Unexpected TCP message");
}
