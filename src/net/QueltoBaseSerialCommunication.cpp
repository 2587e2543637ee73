/*
 * Opens a Linux serial device in raw mode and moves bytes between it and two buffered streams,
 * each with a thread of its own. The input thread polls the descriptor and appends single bytes to
 * a locked buffer that callers drain; the output stream queues bytes under a lock and its thread
 * writes them out in chunks. Both loops test the port's descriptor, so closing the port ends them
 * at their next turn. The streams hold a plain pointer to the port, which must outlive them.
 */
#include "net/QueltoBaseSerialCommunication.h"

#include "net/QueltoBaseNetwork.h"
#include "services/XCLocale.h"
#include "services/XLogger.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace QueltoBaseSerialCommunicationDetail
{
    /** Stops a stream thread; the thread's reads and writes are bounded by short waits, so
        it always ends, and the object is never destroyed while it runs. */
    void stopStreamThread (juce::Thread& thread)
    {
        // False means the thread still runs after 1.5 s, three times the longest poll in the loops
        // below; the unlimited wait (-1) then keeps a destructor from freeing members that run
        // still uses.
        if (! XNetworkUtility::XstopThread (thread, 1500))
            thread.waitForThreadToExit (-1);
    }

    /** poll() on one descriptor, restarted after signals: 1 ready, 0 time-out, -1 error. */
    int waitFor (int fd, short events, int timeoutMs)
    {
        pollfd entry { fd, events, 0 };

        for (;;)
        {
            const int result = ::poll (&entry, 1, timeoutMs);

            if (result < 0 && errno == EINTR)
                continue;

            if (result <= 0)
                return result;

            // A hang-up with nothing left to read is the end of the line.
            if ((entry.revents & (POLLERR | POLLNVAL)) != 0 || (entry.revents & (events | POLLHUP)) == POLLHUP)
                return -1;

            // POLLHUP together with POLLIN still counts as ready: the masked bits then differ from
            // POLLHUP alone, so bytes that arrived before the hang-up are read first.
            return 1;
        }
    }
}

//==============================================================================
XSerialPort::XSerialPort (const juce::String& devicePath, const XSerialPortConfig& config)
    : path (devicePath)
{
    // O_NONBLOCK keeps open from waiting for a carrier, O_NOCTTY keeps the line from becoming the
    // controlling terminal, and O_CLOEXEC keeps child programs from inheriting it.
    const int fd = ::open (devicePath.toRawUTF8(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);

    if (fd < 0)
        return;

    termios attributes {};

    // Exclusive use, back to blocking mode, then raw with reads that return after 0.5 s.
    if (::ioctl (fd, TIOCEXCL) != 0 || ::fcntl (fd, F_SETFL, 0) != 0 || ::tcgetattr (fd, &attributes) != 0)
    {
        ::close (fd);
        return;
    }

    ::cfmakeraw (&attributes);
    // VTIME counts tenths of a second, so 5 is the 0.5 s; VMIN 0 lets a read return with no bytes
    // once that has passed.
    attributes.c_cc[VMIN] = 0;
    attributes.c_cc[VTIME] = 5;

    if (::tcsetattr (fd, TCSANOW, &attributes) != 0)
    {
        ::close (fd);
        return;
    }

    descriptor = fd;

    termios line {};
    ::cfmakeraw (&line);
    line.c_cc[VMIN] = 0;
    line.c_cc[VTIME] = 5;
    // line starts from zeros, not from the device's attributes, so the receiver (CREAD) must be
    // switched on here; CLOCAL ignores the modem status lines.
    line.c_cflag |= CREAD | CLOCAL;
    ::cfsetspeed (&line, (speed_t) config.speed);

    switch (config.dataBits)
    {
        // CSIZE is a mask and must be cleared first: cfmakeraw chose CS8, and or-ing CS7 into it
        // would still read as CS8. An unlisted dataBits value keeps that CS8.
        case 6: line.c_cflag = (line.c_cflag & ~CSIZE) | CS6; break;
        case 7: line.c_cflag = (line.c_cflag & ~CSIZE) | CS7; break;
        case 8: line.c_cflag = (line.c_cflag & ~CSIZE) | CS8; break;
        default: break;
    }

    switch (config.parity)
    {
        case 0: break;
        case 1: line.c_cflag |= PARENB | PARODD; break;
        case 2: line.c_cflag |= PARENB; break;
        default: return; // not supported: the port stays open in plain raw mode
    }

    switch (config.stopBits)
    {
        case 0: break;
        case 2: line.c_cflag |= CSTOPB; break;
        // Returning before the final tcsetattr drops the speed, data bits and parity gathered
        // above as well.
        default: return;
    }

    switch (config.flowControl)
    {
        case XSerialPortConfig::FlowControlHardware: line.c_cflag |= CRTSCTS; break;
        case XSerialPortConfig::FlowControlSoftware: line.c_iflag |= IXON | IXOFF; break;
        case XSerialPortConfig::FlowControlNone:
        default: break;
    }

    ::tcsetattr (fd, TCSANOW, &line);
}

XSerialPort::~XSerialPort()
{
    close();
}

void XSerialPort::close()
{
    // The exchange hands the descriptor to one caller and leaves -1 for the next, so an explicit
    // close followed by the destructor closes it once.
    const int fd = descriptor.exchange (-1);

    if (fd >= 0)
        ::close (fd);
}

juce::StringPairArray XSerialPort::getSerialPortPaths()
{
    return getSerialPortPaths (juce::File ("/sys/class/tty"), juce::File ("/dev"));
}

// Paths are built from the entry's name alone: ttyUSB0 in the class folder gives /dev/ttyUSB0 when
// deviceFolder is /dev.
juce::StringPairArray XSerialPort::getSerialPortPaths (const juce::File& ttyClassFolder, const juce::File& deviceFolder)
{
    juce::StringPairArray ports (true);

    for (const auto& entry : juce::RangedDirectoryIterator (ttyClassFolder, false, "*", juce::File::findFilesAndDirectories))
    {
        const auto name = entry.getFile().getFileName();

        // Virtual terminals and pseudo-terminals have no driver behind them.
        if (entry.getFile().getChildFile ("device/driver").exists())
            ports.set (name, deviceFolder.getChildFile (name).getFullPathName());
    }

    return ports;
}

//==============================================================================
XSerialPortInputStream::XSerialPortInputStream (XSerialPort* serialPort)
    : juce::Thread ("SerialInThread"), port (serialPort)
{
    startThread();
}

XSerialPortInputStream::~XSerialPortInputStream()
{
    QueltoBaseSerialCommunicationDetail::stopStreamThread (*this);
}

// Counts the bytes waiting now, not the stream's length, so isExhausted is true whenever the
// buffer is empty, even if more data will follow.
juce::int64 XSerialPortInputStream::getTotalLength()
{
    const juce::ScopedLock lock (bufferLock);
    return bufferedCount;
}

bool XSerialPortInputStream::isExhausted()
{
    return getTotalLength() == 0;
}

int XSerialPortInputStream::read (void* destination, int maximum)
{
    const juce::ScopedLock lock (bufferLock);
    // A negative maximum becomes 0. With 10 bytes buffered and a maximum of 4, 4 are copied out
    // and the other 6 move to the front; bufferedCount stays equal to the block's size.
    const int count = juce::jmin (bufferedCount, juce::jmax (0, maximum));

    if (count <= 0 || destination == nullptr)
        return 0;

    std::memcpy (destination, inputBuffer.getData(), (size_t) count);
    inputBuffer.removeSection (0, (size_t) count);
    bufferedCount -= count;
    return count;
}

// Ends at a line feed or as soon as the buffer is empty, so an unfinished line is returned, and
// taken from the buffer, as far as it has arrived.
juce::String XSerialPortInputStream::readNextLine()
{
    juce::MemoryOutputStream line;
    unsigned char byte = 0;

    while (read (&byte, 1) == 1 && byte != '\n')
        line.writeByte ((char) byte);

    juce::String text;

    // Each byte becomes the character of the same number (0xE9 gives U+00E9) instead of being
    // decoded as UTF-8; trim then removes a carriage return left before the line feed.
    for (size_t i = 0; i < line.getDataSize(); ++i)
        text += juce::String::charToString ((juce::juce_wchar) static_cast<const unsigned char*> (line.getData())[i]);

    return text.trim();
}

void XSerialPortInputStream::run()
{
    const XCLocaleScope cLocale;

    using namespace QueltoBaseSerialCommunicationDetail;

    while (port != nullptr && port->getDescriptor() != -1 && ! threadShouldExit())
    {
        const int fd = port->getDescriptor();

        // Waiting first tells a quiet line (time-out) from one that has gone away (hang-up or
        // an error), which a bare read would report alike as an empty read, over and over.
        const int ready = waitFor (fd, POLLIN, 500);

        if (ready == 0)
            continue;

        unsigned char byte = 0;
        const auto count = ready > 0 ? ::read (fd, &byte, 1) : -1;

        if (count < 0 && (errno == EINTR || errno == EAGAIN))
            continue;

        if (count <= 0)
        {
            XLogger::Xlog (XLOG_ERROR, "XSerialPortInputStream->run: Serial port " + port->getPath() + " closed or failed; reading ended");
            return;
        }

        {
            const juce::ScopedLock lock (bufferLock);
            inputBuffer.append (&byte, 1);
            ++bufferedCount;
        }

        // The byte is in the buffer before listeners are told. Change messages are asynchronous
        // and may be merged, so a listener should take everything buffered, not one byte per
        // message.
        const int mode = notifyMode;

        if (mode == 2 || (mode == 1 && byte == notifyByte.load()))
            sendChangeMessage();
    }
}

//==============================================================================
XSerialPortOutputStream::XSerialPortOutputStream (XSerialPort* serialPort)
    : juce::Thread ("SerialOutThread"), port (serialPort)
{
    setNewLineString ("\r\n");
    startThread();
}

XSerialPortOutputStream::~XSerialPortOutputStream()
{
    // The exit flag goes up before the wake-up; otherwise the loop could wake, find nothing to do
    // and wait again. Bytes still queued are not written out.
    signalThreadShouldExit();
    wakeUp.signal();
    QueltoBaseSerialCommunicationDetail::stopStreamThread (*this);
}

int XSerialPortOutputStream::XgetPendingCount() const
{
    const juce::ScopedLock lock (bufferLock);
    return pendingCount;
}

bool XSerialPortOutputStream::write (const void* data, size_t count)
{
    if (failed || port == nullptr || port->getDescriptor() == -1)
        return false;

    if (data != nullptr && count > 0)
    {
        const juce::ScopedLock lock (bufferLock);
        outputBuffer.append (data, count);
        pendingCount += (int) count;
    }

    wakeUp.signal();
    return true;
}

void XSerialPortOutputStream::xfail (int error)
{
    {
        const juce::ScopedLock lock (bufferLock);
        outputBuffer.reset();
        pendingCount = 0;
    }

    // Stored before failed, so that a thread which sees the failure also reads its error number.
    errorNumber = error;
    failed = true;
    XLogger::Xlog (XLOG_ERROR, "XSerialPortOutputStream->run: Error writing serial port " + (port != nullptr ? port->getPath() : juce::String())
                                   + ": " + juce::String (std::strerror (error)) + ". Queued data dropped");
}

void XSerialPortOutputStream::run()
{
    const XCLocaleScope cLocale;

    using namespace QueltoBaseSerialCommunicationDetail;
    unsigned char chunk[C_chunkSize];

    while (port != nullptr && port->getDescriptor() != -1 && ! threadShouldExit())
    {
        int size = 0;

        {
            // The chunk is copied, not removed, and written without the lock, so callers of write
            // do not wait for the port. Only this thread removes bytes from the front, so they
            // still match the copy afterwards: if the port takes 100 of 128 bytes, the other 28
            // begin the next chunk.
            const juce::ScopedLock lock (bufferLock);
            size = juce::jmin (pendingCount, C_chunkSize);

            if (size > 0)
                std::memcpy (chunk, outputBuffer.getData(), (size_t) size);
        }

        if (size == 0)
        {
            wakeUp.wait (100);
            continue;
        }

        const int fd = port->getDescriptor();

        // Wait until the port takes data, so that a full or stalled line never blocks the
        // thread for long or makes it spin.
        const int ready = waitFor (fd, POLLOUT, 100);

        if (ready == 0)
            continue;

        if (ready < 0)
        {
            // waitFor can report an error from the poll flags alone, with no errno set, hence the
            // fixed EIO.
            xfail (EIO);
            return;
        }

        const auto written = ::write (fd, chunk, (size_t) size);

        if (written > 0)
        {
            const juce::ScopedLock lock (bufferLock);
            outputBuffer.removeSection (0, (size_t) written);
            pendingCount -= (int) written;
            continue;
        }

        if (written == 0 || errno == EINTR || errno == EAGAIN)
        {
            wait (20);
            continue;
        }

        xfail (errno);
        return;
    }
}
