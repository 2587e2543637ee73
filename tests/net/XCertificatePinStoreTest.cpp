// Two instances of the program pin units' certificates in one store: a pin taken in one is the
// pin in the other, a forget in one stays, and what a record holds beyond the pin stays.

#include "net/XCertificatePinStore.h"
#include "services/ServicesTestSupport.h"
#include "support/PartnerProcess.h"
#include "support/TestPrograms.h"

namespace XCertificatePinStoreTestDetail
{
    using Result = XCertificatePinStore::Result;

    juce::String fingerprint (char digit) { return juce::String::repeatedString (juce::String::charToString (digit), 64); }

    class XCertificatePinStoreTest : public ServicesFixture
    {
    protected:
        void SetUp() override
        {
            ServicesFixture::SetUp();

            if (PartnerProcess::XisPartner())
                settings().appDataFolder = PartnerProcess::applicationData().getFullPathName();
        }

        /** "unit:first digit of its pin" for each pin in the file, in order. */
        static juce::String pinsOnDisk()
        {
            int exitCode = -1;
            const auto out = runProgram ({ "/usr/bin/python3", "-c",
                                           "import sys, xml.etree.ElementTree as E\n"
                                           "print(' '.join(c.get('ID') + ':' + c.get('SHA256')[0] for c in E.parse(sys.argv[1]).getroot().iter('CERTIFICATE')))",
                                           XCertificatePinStore::XgetStoreFile().getFullPathName() }, exitCode);
            return exitCode == 0 ? out.trim() : "exit " + juce::String (exitCode) + ": " + out;
        }
    };

// The other instance: it sees unit 5 first and forgets unit 9; later it sees unit 7 and its
// user accepts unit 5's new certificate.
TEST_F (XCertificatePinStoreTest, DISABLED_PartnerPins)
{
    if (! PartnerProcess::XisPartner())
        GTEST_SKIP();

    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (8), fingerprint ('8'));
    ASSERT_TRUE (PartnerProcess::awaitStep (1));
    EXPECT_EQ (XCertificatePinStore::XcheckAndPin (5, fingerprint ('a')), Result::pinnedNow);
    XCertificatePinStore::XforgetCertificate (9);
    PartnerProcess::stepDone (1);

    ASSERT_TRUE (PartnerProcess::awaitStep (2));
    EXPECT_EQ (XCertificatePinStore::XcheckAndPin (7, fingerprint ('d')), Result::pinnedNow);
    EXPECT_TRUE (XCertificatePinStore::XreplacePin (5, fingerprint ('a'), fingerprint ('e')));
    PartnerProcess::stepDone (2);
}

TEST_F (XCertificatePinStoreTest, APinTakenInOneInstanceIsThePinInTheOtherAndNothingEitherWroteIsLost)
{
    // The store both start from; unit 8's record carries what a later version adds.
    const auto store = XCertificatePinStore::XgetStoreFile();
    ASSERT_TRUE (store.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<QUELTO><QUELTO_HEADER XML_TYPE=\"4\"/>\n<DEVICE_CERTIFICATES>"
                                        "\n<CERTIFICATE ID=\"8\" SHA256=\"" + fingerprint ('8') + "\" LAST_REACHED=\"10.0.0.8 &amp; 2027-01-01\"></CERTIFICATE>"
                                        "\n<CERTIFICATE ID=\"9\" SHA256=\"" + fingerprint ('9') + "\"></CERTIFICATE>"
                                        "\n</DEVICE_CERTIFICATES>\n</QUELTO>"));
    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (9), fingerprint ('9'));

    PartnerProcess partner ("XCertificatePinStoreTest.DISABLED_PartnerPins", folder.get(), folder.get());
    juce::String why;
    ASSERT_TRUE (partner.step (1, why)) << why;

    // Unit 5 shows this instance another certificate: the other's pin stands and this is a
    // changed certificate, not a first sight.
    EXPECT_EQ (XCertificatePinStore::XcheckAndPin (5, fingerprint ('b')), Result::changed);
    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (5), fingerprint ('a'));
    EXPECT_EQ (XCertificatePinStore::XcheckAndPin (6, fingerprint ('c')), Result::pinnedNow);
    EXPECT_EQ (pinsOnDisk(), "5:a 6:c 8:8");
    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (9), juce::String()) << "forgotten by the other";

    // The other pins again and replaces unit 5's pin with its user's consent: this one's pin
    // of unit 6 stays, and the replacement counts here too.
    ASSERT_TRUE (partner.step (2, why)) << why;
    EXPECT_EQ (pinsOnDisk(), "5:e 6:c 7:d 8:8");
    EXPECT_EQ (XCertificatePinStore::XcheckAndPin (5, fingerprint ('e')), Result::matches);
    EXPECT_TRUE (partner.finish (why)) << why;

    // The record's attribute of a later version went through every save unchanged.
    XCertificatePinStore::XforgetCertificate (6);
    EXPECT_EQ (pinsOnDisk(), "5:e 7:d 8:8");
    EXPECT_TRUE (xmllintAccepts (store));
    EXPECT_EQ (xmllintXPath (store, "string(/QUELTO/DEVICE_CERTIFICATES/CERTIFICATE[@ID='8']/@LAST_REACHED)"), "10.0.0.8 & 2027-01-01");
}

// One instance alone writes the store as it always did.
TEST_F (XCertificatePinStoreTest, OneInstanceAloneWritesTheStoreAsBefore)
{
    EXPECT_EQ (XCertificatePinStore::XcheckAndPin (0x001C2A0C0001ull, fingerprint ('a')), Result::pinnedNow);
    EXPECT_EQ (XCertificatePinStore::XcheckAndPin (0x001C2A0C0001ull, fingerprint ('a')), Result::matches);
    EXPECT_EQ (XCertificatePinStore::XgetStoreFile().loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n" + XCertificatePinStore::XgetStoreFile().loadFileAsString().fromFirstOccurrenceOf ("\n", false, false)
                                                                      .upToFirstOccurrenceOf ("\n<DEVICE_CERTIFICATES>", true, false)
                   + "\n<CERTIFICATE ID=\"" + juce::String (0x001C2A0C0001ull) + "\" SHA256=\"" + fingerprint ('a') + "\"></CERTIFICATE>"
                   + "\n</DEVICE_CERTIFICATES>\n</QUELTO>");
}
} // namespace XCertificatePinStoreTestDetail
