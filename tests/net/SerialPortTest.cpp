#include "net/QueltoBaseSerialCommunication.h"
#include "net/NetTestSupport.h"
#include "net/SerialTestSupport.h"

using SerialPortTest = NetFixture;

TEST_F (SerialPortTest, StreamsCarryBytesBothWaysWithoutBlockingTheCaller)
{
    using namespace SerialPortTestDetail;
    TerminalPair pair;
    ASSERT_TRUE (pair.path.isNotEmpty());

    XSerialPortConfig config;
    config.speed = 115200;
    XSerialPort port (pair.path, config);
    ASSERT_NE (port.getDescriptor(), -1);

    // The port is held exclusively (a privileged process may still open it).
    if (::geteuid() != 0)
    {
        XSerialPort second (pair.path, config);
        EXPECT_EQ (second.getDescriptor(), -1);
    }

    {
        XSerialPortOutputStream output (&port);
        XSerialPortInputStream input (&port);

        std::string data (300, '\0');
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = (char) (i % 251);

        EXPECT_TRUE (output.write (data.data(), data.size()));
        EXPECT_EQ (pair.readDevice (300, 3000), data);

        // Reads never wait: nothing buffered gives 0 and an empty line.
        char buffer[16] = {};
        EXPECT_EQ (input.read (buffer, sizeof (buffer)), 0);
        EXPECT_EQ (input.readNextLine(), juce::String());
        EXPECT_TRUE (input.isExhausted());

        ::write (pair.device, "OK\r\nrest", 8);
        ASSERT_TRUE (waitUntil ([&] { return input.getTotalLength() == 8; }));
        EXPECT_EQ (input.readNextLine(), "OK");
        EXPECT_EQ (input.read (buffer, sizeof (buffer)), 4);
        EXPECT_EQ (bytesOf (buffer, 4), "rest");
        EXPECT_EQ (input.read (buffer, sizeof (buffer)), 0);
        EXPECT_EQ (input.getPosition(), -1);
        EXPECT_FALSE (input.setPosition (0));
    }

    // Deleting the streams stopped their threads; the port stays usable.
    EXPECT_NE (port.getDescriptor(), -1);
}

TEST_F (SerialPortTest, AFailingPortReachesTheWriterAndNoThreadSpins)
{
    using namespace SerialPortTestDetail;
    TerminalPair pair;
    XSerialPort port (pair.path, {});
    ASSERT_NE (port.getDescriptor(), -1);

    XSerialPortOutputStream output (&port);
    XSerialPortInputStream input (&port);
    EXPECT_TRUE (output.write ("hello", 5));
    EXPECT_EQ (pair.readDevice (5, 2000), "hello");

    // The device side goes away: writes fail, the writer hears of it, the readers end.
    pair.closeDevice();
    output.write ("lost", 4);
    ASSERT_TRUE (waitUntil ([&] { return output.XhasFailed(); }, 3000));
    EXPECT_NE (output.XgetError(), 0);
    EXPECT_FALSE (output.write ("more", 4));
    EXPECT_EQ (output.XgetPendingCount(), 0);
    EXPECT_TRUE (waitUntil ([&] { return ! output.isThreadRunning() && ! input.isThreadRunning(); }, 3000));
    EXPECT_EQ (logCount ("XSerialPortOutputStream->run: Error writing serial port " + pair.path), 1);

    // A port that could not be opened: the streams end at once and writes are refused.
    XSerialPort missing (folder.child ("no-such-tty").getFullPathName(), {});
    EXPECT_EQ (missing.getDescriptor(), -1);
    XSerialPortOutputStream deadOutput (&missing);
    EXPECT_FALSE (deadOutput.write ("x", 1));
}

TEST_F (SerialPortTest, PortsWithADriverAreListed)
{
    // A copy of the kernel's tty class folder: a USB adapter and a console have drivers,
    // virtual terminals and pseudo-terminals do not.
    const auto sys = folder.child ("sys-class-tty");
    const auto devices = folder.child ("devices");

    for (const char* name : { "ttyUSB0", "ttyACM1", "tty0", "ptmx" })
        sys.getChildFile (name).createDirectory();

    for (const char* name : { "ttyUSB0", "ttyACM1" })
    {
        const auto driver = devices.getChildFile (name).getChildFile ("driver-target");
        driver.createDirectory();
        sys.getChildFile (name).getChildFile ("device").createDirectory();
        driver.createSymbolicLink (sys.getChildFile (name).getChildFile ("device/driver"), true);
    }

    const auto ports = XSerialPort::getSerialPortPaths (sys, juce::File ("/dev"));
    EXPECT_EQ (ports.size(), 2);
    EXPECT_EQ (ports["ttyusb0"], "/dev/ttyUSB0") << "keys compare ignoring case";
    EXPECT_EQ (ports["ttyACM1"], "/dev/ttyACM1");
    EXPECT_FALSE (ports.containsKey ("tty0"));

    // The machine's own list never holds entries without a device path.
    const auto machinePorts = XSerialPort::getSerialPortPaths();

    for (const auto& path : machinePorts.getAllValues())
        EXPECT_TRUE (path.startsWith ("/dev/"));
}
