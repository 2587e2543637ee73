/*
 * Writes one record from each of five device ID classes into a single list, checks the XML from
 * outside with xmllint, then loads each element into a fresh object and compares it with its
 * source. The records and readers arrays are matched by position, so both must keep the same
 * family order.
 */
#include "ids/IdentityTestSupport.h"

using namespace IdentityTestSupport;

using DeviceListFileTest = ServicesFixture;

// Records of every family side by side in one device list file, each read back by the class its
// element names, as the start-up reads the file.
TEST_F (DeviceListFileTest, EveryFamilyReadsBackFromOneFile)
{
    XPelorandDeviceID pelorand;
    XVarnelDeviceID varnel;
    XDanteDeviceID dante;
    XIP232DeviceID ip232;
    XBrimcastelDeviceID brimcastel;
    fillPelorand (pelorand);
    fillVarnel (varnel);
    fillDante (dante);
    fillIP232 (ip232);
    fillBrimcastel (brimcastel);

    const std::vector<XDeviceID*> records { &pelorand, &varnel, &dante, &ip232, &brimcastel };

    // The text holds angle brackets, an ampersand and both kinds of quote, which survive in an
    // attribute only if escaped.
    for (auto* record : records)
        record->XsetDevicePresetHash (199, "last <preset> & 'quoted' \"hash\"");

    const auto file = writeDeviceList (folder.child ("Devices.xml"), records);
    ASSERT_TRUE (xmllintAccepts (file));
    EXPECT_EQ (xmllintXPath (file, "count(/QUELTO/DEVICES/*)"), "5");
    EXPECT_EQ (xmllintXPath (file, "count(/QUELTO/DEVICES/*[@PRESET_HASH_199])"), "5");
    // XPath counts from 1, so this reads the last record; pelorand's hash serves because all five
    // were given the same text.
    EXPECT_EQ (xmllintXPath (file, "string(/QUELTO/DEVICES/*[5]/@PRESET_HASH_199)"), pelorand.presetHashes[199]);

    const auto root = readDeviceList (file);
    ASSERT_NE (root, nullptr);
    const auto* devices = root->getChildByName ("DEVICES");
    ASSERT_NE (devices, nullptr);

    XPelorandDeviceID pelorandBack;
    XVarnelDeviceID varnelBack;
    XDanteDeviceID danteBack;
    XIP232DeviceID ip232Back;
    XBrimcastelDeviceID brimcastelBack;

    const std::pair<const char*, XDeviceID*> readers[] = {
        { "DEVICE_PELORAND", &pelorandBack },
        { "DEVICE_VARNEL", &varnelBack },
        { "DEVICE_DANTE", &danteBack },
        { "DEVICE_IP232", &ip232Back },
        { "DEVICE_BRIMCASTEL", &brimcastelBack },
    };

    // The sameness test runs in both directions, as each class brings its own side of it. The
    // neighbour index wraps: 4 + 1 modulo 5 gives 0, so the last family is compared with the
    // first.
    for (size_t i = 0; i < std::size (readers); ++i)
    {
        SCOPED_TRACE (readers[i].first);
        auto* element = XXMLUtility::XfindFirstChild (devices, readers[i].first);
        ASSERT_NE (element, nullptr);
        EXPECT_TRUE (readers[i].second->XloadDeviceIDXML (element));
        EXPECT_TRUE (readers[i].second->XisTheSameID (records[i]));
        EXPECT_TRUE (records[i]->XisTheSameID (readers[i].second));
        EXPECT_EQ (readers[i].second->presetHashes[199], records[i]->presetHashes[199]);

        // Never the same as a record of another family.
        EXPECT_FALSE (readers[i].second->XisTheSameID (records[(i + 1) % records.size()]));
    }
}
