#pragma once

#include <juce_events/juce_events.h>

#include <atomic>

/** Line settings of a serial port. */
struct XSerialPortConfig
{
    enum SerialPortFlowControl : int
    {
        FlowControlNone = 0,
        FlowControlHardware = 1, // RTS/CTS
        FlowControlSoftware = 2  // XON/XOFF
    };

    int speed = 115200;
    int dataBits = 8;          // 6, 7 or 8
    int parity = 0;            // 0 none, 1 odd, 2 even (3 and 4 are not supported)
    int stopBits = 0;          // 0 one, 2 two (1 is not supported)
    SerialPortFlowControl flowControl = FlowControlNone;
};

/** An open serial port: raw mode, reads returning after at most 0.5 s without data. The
    descriptor is -1 when opening failed or the port was closed. */
class XSerialPort
{
public:
    XSerialPort (const juce::String& path, const XSerialPortConfig& config);
    ~XSerialPort();

    /** Closes the descriptor; the streams' threads then end. */
    void close();

    int getDescriptor() const noexcept { return descriptor.load(); }
    const juce::String& getPath() const noexcept { return path; }

    /** The machine's serial ports: key the TTY name, value its device path (keys compare
        ignoring case). Lists the devices under /sys/class/tty that have a driver. */
    static juce::StringPairArray getSerialPortPaths();

    /** The same over another sysfs class folder and device folder. */
    static juce::StringPairArray getSerialPortPaths (const juce::File& ttyClassFolder, const juce::File& deviceFolder);

private:
    std::atomic<int> descriptor { -1 };
    juce::String path;

    JUCE_DECLARE_NON_COPYABLE (XSerialPort)
};

//==============================================================================
/** Reads the port byte by byte on its own thread into a buffer from which callers take what
    has arrived; never blocks a caller. A read error on the port ends the thread. */
class XSerialPortInputStream : public juce::InputStream,
                               public juce::ChangeBroadcaster,
                               public juce::Thread
{
public:
    explicit XSerialPortInputStream (XSerialPort* port);
    ~XSerialPortInputStream() override;

    juce::int64 getTotalLength() override;
    bool isExhausted() override;
    int read (void* destination, int maximum) override;
    juce::String readNextLine() override;
    juce::int64 getPosition() override { return -1; }
    bool setPosition (juce::int64) override { return false; }

    void run() override;

    /** 0 no change message, 1 a change message when notifyByte arrives, 2 after every byte. */
    std::atomic<int> notifyMode { 0 };
    std::atomic<unsigned char> notifyByte { 0 };

private:
    XSerialPort* port;
    int bufferedCount = 0;
    juce::MemoryBlock inputBuffer;
    juce::CriticalSection bufferLock;
};

//==============================================================================
/** Queues what callers write and feeds it to the port on its own thread, at most 128 bytes
    per write. When the port fails, the queued bytes are dropped, the failure is logged and
    every later write returns false (XhasFailed tells it too); a port that cannot take data
    for now is waited on, never polled in a loop. */
class XSerialPortOutputStream : public juce::OutputStream,
                                public juce::Thread
{
public:
    explicit XSerialPortOutputStream (XSerialPort* port);
    ~XSerialPortOutputStream() override;

    /** Queues the bytes; false when the port has failed or is not open. */
    bool write (const void* data, size_t count) override;
    void flush() override {}
    juce::int64 getPosition() override { return -1; }
    bool setPosition (juce::int64) override { return false; }

    /** Whether writing to the port failed; the system's error number in XgetError. */
    bool XhasFailed() const noexcept { return failed.load(); }
    int XgetError() const noexcept { return errorNumber.load(); }

    /** Bytes queued and not yet written. */
    int XgetPendingCount() const;

    void run() override;

    static constexpr int C_chunkSize = 128;

private:
    void xfail (int error);

    XSerialPort* port;
    int pendingCount = 0;
    juce::MemoryBlock outputBuffer;
    juce::CriticalSection bufferLock;
    juce::WaitableEvent wakeUp;
    std::atomic<bool> failed { false };
    std::atomic<int> errorNumber { 0 };
};
