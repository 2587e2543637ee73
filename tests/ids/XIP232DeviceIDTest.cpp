#include "ids/IdentityTestSupport.h"

using namespace IdentityTestSupport;

using XIP232DeviceIDTest = ServicesFixture;

TEST_F (XIP232DeviceIDTest, FreshRecordWritesItsDefaults)
{
    XIP232DeviceID::Ptr record (new XIP232DeviceID());
    EXPECT_EQ (attributesOf (*record),
               " ID=\"0\" NAME=\"IP232\" MODEL_NAME=\"IP232\" MAC=\"00-00-00-00-00-00\" IP=\"0.0.0.0\" GATEWAY=\"0.0.0.0\""
               " SUBNET_MASK=\"0.0.0.0\" DHCP=\"0\""
               " IP232_VER=\"0\" TARGET_IP=\"0.0.0.0\" TARGET_PORT=\"0\" DEVICE_PORT=\"0\" IP232_MODE=\"2\""
               " BAUDRATE=\"115200\" IP232_PARAM=\"3\" IP232_ID=\"0\" IP232_IDTYPE=\"0\"");
    EXPECT_TRUE (elementOf (*record).endsWith (" IP232_IDTYPE=\"0\">\n</DEVICE_IP232>"));
    EXPECT_EQ (XIP232DeviceID::C_defaultManufacture, "Quelto");
    EXPECT_EQ (XUtility::XconvertIpAddressToString (XIP232DeviceID::C_defaultIPAddress), "0.0.0.0");
    EXPECT_TRUE (record->XgetDeviceVersion().isEmpty());
}

TEST_F (XIP232DeviceIDTest, FullRecordSurvivesAFileWithPortsAbove32767)
{
    XIP232DeviceID record;
    fillIP232 (record);
    EXPECT_TRUE (ownAttributesOf (record).contains (" TARGET_PORT=\"-25536\" DEVICE_PORT=\"4001\""));
    EXPECT_TRUE (ownAttributesOf (record).contains (" IP232_ID=\"65535\""));

    const auto file = writeDeviceList (folder.child ("Devices.xml"), { &record });
    ASSERT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (xmllintXPath (file, "string(//DEVICE_IP232/@TARGET_IP)"), "10.0.0.9");

    XIP232DeviceID back;
    ASSERT_TRUE (loadFromDeviceList (file, "DEVICE_IP232", back));
    EXPECT_TRUE (back.XisTheSameID (&record));
    EXPECT_EQ ((juce::uint16) back.targetPort, 40000);
    EXPECT_EQ (back.targetIPString, "10.0.0.9");
    // The version text comes only from discovery.
    EXPECT_TRUE (back.XgetDeviceVersion().isEmpty());
    EXPECT_EQ (record.XgetDeviceVersion(), "1.2");
}

TEST_F (XIP232DeviceIDTest, ReadingCutsValuesToTheirFieldsAndMissingOnesToZero)
{
    expectReadCases<XIP232DeviceID> ("DEVICE_IP232", fillIP232, {
        { "", [] (const XIP232DeviceID& r) {
              EXPECT_EQ (r.baudRate, 0u);
              EXPECT_EQ (r.ip232Mode, 0);
              EXPECT_EQ (r.serialParam, 0);
              EXPECT_EQ (r.targetIPString, "0.0.0.0"); } },
        { "TARGET_IP=\"10.0.0.256\" TARGET_PORT=\"40000\" DEVICE_PORT=\"-1\"", [] (const XIP232DeviceID& r) {
              EXPECT_EQ (XUtility::XconvertIpAddressToString (r.targetIP), "0.0.0.0");
              EXPECT_EQ (r.targetIPString, "0.0.0.0");
              EXPECT_EQ ((juce::uint16) r.targetPort, 40000);
              EXPECT_EQ ((juce::uint16) r.devicePort, 65535); } },
        { "IP232_VER=\"274\" IP232_ID=\"65537\" IP232_IDTYPE=\"256\" BAUDRATE=\"4294967295\" IP232_PARAM=\"7x\"", [] (const XIP232DeviceID& r) {
              EXPECT_EQ (r.ip232Version, 0x12);
              EXPECT_EQ (r.ip232ID, 1);
              EXPECT_EQ (r.ip232IDType, 0);
              EXPECT_EQ (r.baudRate, 4294967295u);
              EXPECT_EQ (r.serialParam, 7);
              EXPECT_EQ (r.ip232VersionString, "1.2"); } },
    });
}

TEST_F (XIP232DeviceIDTest, ComparingAndCopying)
{
    expectSameIDCases<XIP232DeviceID> (fillIP232, {
        { "version and target texts", [] (XIP232DeviceID& r) { r.ip232VersionString = "9.9"; r.targetIPString = "x"; }, true },
        { "stop bit", [] (XIP232DeviceID& r) { r.serialParam ^= 0x04; }, false },
        { "target address", [] (XIP232DeviceID& r) { r.targetIP[3] = 1; }, false },
        { "device port", [] (XIP232DeviceID& r) { r.devicePort = 1; }, false },
        { "bit rate", [] (XIP232DeviceID& r) { r.baudRate = 1; }, false },
        { "ID type", [] (XIP232DeviceID& r) { r.ip232IDType = 0; }, false },
        { "version byte", [] (XIP232DeviceID& r) { r.ip232Version = 0x13; }, false },
    });

    // Every IP232 field is copied whatever the flag; the base keeps its own rule.
    XIP232DeviceID source;
    fillIP232 (source);
    source.XsetDevicePresetHash (1, "h");

    for (const bool identityOnly : { true, false })
    {
        XIP232DeviceID target;
        target.XcopyFromIDObject (&source, identityOnly);
        EXPECT_TRUE (target.XisTheSameID (&source));
        EXPECT_EQ (target.XgetDeviceVersion(), "1.2");
        EXPECT_EQ (target.targetIPString, "10.0.0.9");
        EXPECT_EQ (target.presetHashes.size(), identityOnly ? 0u : 1u);
    }

    // From a Varnel record only the base part; the serial settings stay.
    XVarnelDeviceID varnel;
    fillVarnel (varnel);
    XIP232DeviceID target;
    fillIP232 (target);
    target.XcopyFromIDObject (&varnel, false);
    EXPECT_EQ (target.deviceName, varnel.deviceName);
    EXPECT_EQ (target.baudRate, 9600u);
    EXPECT_EQ ((juce::uint16) target.targetPort, 40000);
    EXPECT_FALSE (target.XisTheSameID (&varnel));
}

TEST_F (XIP232DeviceIDTest, ARecordTravelsAsACommandArgument)
{
    XIP232DeviceID::Ptr record (new XIP232DeviceID());
    record->baudRate = 57600;
    const juce::var argument (record.get());
    record = nullptr;

    auto* carried = dynamic_cast<XIP232DeviceID*> (argument.getObject());
    ASSERT_NE (carried, nullptr);
    EXPECT_EQ (carried->baudRate, 57600u);
    EXPECT_EQ (carried->getReferenceCount(), 1);

    // Also owned through the base, as the device list reader and the proxies hold records.
    std::unique_ptr<XDeviceID> owned (new XIP232DeviceID());
    EXPECT_EQ (owned->deviceModelName, XIP232DeviceID::C_defaultModelName);
}
