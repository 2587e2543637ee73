// A Brimcastel unit whose certificate is not the one pinned for it: refused as before, but the
// user is asked once, with both fingerprints, through the message boxes on the message thread.

#include "net/XCertificateChangeQuestion.h"
#include "net/XCertificatePinStore.h"
#include "net/protocols/BrimcastelServiceFixture.h"
#include "services/XLiteral.h"
#include "support/TestGui.h"
#include "support/TestMessageBoxes.h"

#include <jansson.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

namespace XBrimcastelCertificateQuestionTestDetail
{
/** The SHA-256 fingerprint (lower-case hex) of the certificate in a unit's saved state. */
juce::String fingerprintOf (SimBrimcastelUnit& unit)
{
    const auto state = unit.saveState();
    json_error_t error;
    auto* root = json_loadb (state.data(), state.size(), 0, &error);
    // The string jansson returns belongs to the JSON tree, so it is copied into pem before
    // json_decref releases the tree.
    const std::string pem = json_string_value (json_object_get (root, "certificate"));
    json_decref (root);

    // The BIO reads straight from pem's memory without copying it, so pem has to stay alive and
    // unchanged until BIO_free.
    auto* bio = BIO_new_mem_buf (pem.data(), (int) pem.size());
    auto* certificate = PEM_read_bio_X509 (bio, nullptr, nullptr, nullptr);
    unsigned char digest[EVP_MAX_MD_SIZE] = {};
    unsigned int length = 0;
    X509_digest (certificate, EVP_sha256(), digest, &length);
    X509_free (certificate);
    BIO_free (bio);
    // A SHA-256 digest has 32 bytes; group size 0 puts no spaces between them, so the result is 64
    // hex digits, the same form as the pins the tests write by hand.
    return juce::String::toHexString (digest, (int) length, 0);
}

// Drives discovery by hand, one cycle at a time, against a unit whose pin is set beforehand. The
// pin store is reached through static calls, so a pin outlives restartService(), while what the
// service remembers about a question does not.
class XBrimcastelCertificateQuestionTest : public BrimcastelServiceFixture
{
protected:
    /** A discovery cycle with the unit seen now; waits for its work. */
    void cycle (TestServiceSource& source, SimBrimcastelUnit& unit)
    {
        // One reading of the clock serves both as the time the unit was last seen and as the
        // cycle's time, so the announcement has age zero in that cycle.
        const auto now = XMonotonicClock::XnowMs();
        source.set ({ TestServiceSource::service (unit.description(), now) });
        service->XrunDiscoveryCycle (now);
        // This waits for the unit work only. A question is handled on the message thread, so a
        // test still has to pump or drain messages before it looks at boxes.
        EXPECT_TRUE (waitForUnitWork());
    }

    /** The service stopped and started again, as at the program's next start. */
    TestServiceSource& restartService()
    {
        // The listeners leave the old service before it shuts down and join the new one below, so
        // devices and values go on recording in the same objects across the restart.
        service->XremoveDeviceServiceListener (&devices);
        service->XremoveDSPServiceListener (&values);
        XBrimcastelService::XshutdownService();
        juce::Array<int> failed;
        EXPECT_TRUE (XBrimcastelService::XstartService (network->brimcastel, &pc, failed));
        // The fixture's pointer still names the service that was shut down; cycle(), the waits and
        // the tear-down go through it, so it is set again before any other use.
        service = XBrimcastelService::XgetInstance();
        service->XaddDeviceServiceListener (&devices);
        service->XaddDSPServiceListener (&values);
        // The earlier source was handed over to the old service. The caller must go on with the
        // one returned here and drop its former reference.
        return useSource();
    }

    // As a member it exists before SetUp starts the service and until after TearDown has stopped
    // it, so a question at any point of the test meets it.
    TestMessageBoxes boxes;
};

TEST_F (XBrimcastelCertificateQuestionTest, TheUserIsAskedOnceAndTheAnswerDecidesWhetherTheNewCertificateIsPinned)
{
    auto& unit = addUnit (0x001C2A0C0020ull);
    const auto presented = fingerprintOf (unit);
    const juce::String pinned ("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
    // Pinned before the first cycle, so the service finds a pin that differs from the unit's
    // certificate. The result pinnedNow also shows that no pin was there for this ID.
    ASSERT_EQ (XCertificatePinStore::XcheckAndPin (unit.deviceID, pinned), XCertificatePinStore::Result::pinnedNow);
    const auto question = XCertificateChangeQuestion::XgetQuestionText (unit.deviceID, pinned, presented);
    EXPECT_TRUE (question.contains ("00-1C-2A-0C-00-20") && question.contains (pinned) && question.contains (presented)) << question;

    // Declined: the unit stays refused, and it is not asked about again while the service runs.
    boxes.answer (0);
    // A pointer, not a reference, because the restart below replaces the source.
    auto* source = &useSource();
    cycle (*source, unit);
    ASSERT_TRUE (pumpUntil ([&] { return boxes.requests.size() == 1; }));
    EXPECT_EQ (boxes.requests[0].kind, XMessageBoxRequest::Kind::yesNo);
    EXPECT_EQ (boxes.requests[0].message, question);

    for (int i = 0; i < 2; ++i)
        cycle (*source, unit);

    drainMessageQueue();   // a question the cycles posted would be handled by now
    EXPECT_EQ (boxes.requests.size(), 1u);
    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (unit.deviceID), pinned);
    EXPECT_EQ (unit.streamCount(), 0);
    EXPECT_EQ (devices.events.count ("info "), 0u);

    // At the next start it is asked again; accepted, the new certificate is the unit's pin and
    // the unit is taken: its stream starts, its identity is read.
    source = &restartService();
    boxes.answer (1);
    cycle (*source, unit);
    // The requests add up over the whole test: one from before the restart and one after it make
    // two.
    ASSERT_TRUE (pumpUntil ([&] { return boxes.requests.size() == 2; }));
    EXPECT_EQ (boxes.requests[1].message, question);
    // The pin changes only once the answer has been handled on the message thread, after the
    // cycle's work has ended, hence the pumping.
    EXPECT_TRUE (pumpUntil ([&] { return XCertificatePinStore::XgetPinnedFingerprint (unit.deviceID) == presented; }));

    // The cycle that asked had already refused the unit; another one meets the new pin and takes
    // it.
    cycle (*source, unit);
    EXPECT_TRUE (unit.waitForStream());
    EXPECT_TRUE (devices.events.waitFor ("info " + std::to_string (unit.deviceID)));
    EXPECT_EQ (boxes.requests.size(), 2u);
}

TEST (XCertificateChangeQuestion, TheQuestionIsAskedInTheUsersLanguageWithTheUnitAndBothFingerprints)
{
    const juce::uint64 unit = 0x001C2A0C0022ull;
    const juce::String pinned (juce::String::repeatedString ("a", 64)), presented (juce::String::repeatedString ("b", 64));
    const auto english = XCertificateChangeQuestion::XgetQuestionText (unit, pinned, presented);
    EXPECT_TRUE (english.startsWith ("The unit 00-1C-2A-0C-00-22 presents another certificate")) << english;

    // Each language the table fills: Chinese in both scripts, German, French, Spanish.
    for (const uint32_t language : { 1u, 2u, 3u, 5u, 6u })
    {
        SCOPED_TRACE (language);
        // The language is global to the program, so it is set back to 0 after the loop. The checks
        // inside are EXPECTs, which do not leave the test early, so that line is reached after a
        // failed check too.
        XLiteral::C_CurrentLanguage = language;
        const auto text = XCertificateChangeQuestion::XgetQuestionText (unit, pinned, presented);
        // A language without its own text would show here as equal to the English one.
        EXPECT_NE (text, english);
        EXPECT_TRUE (text.contains ("00-1C-2A-0C-00-22") && text.contains (pinned) && text.contains (presented)) << text;
        // A percent sign left in the text would be a placeholder that was not filled in.
        EXPECT_FALSE (text.contains ("%")) << text;
    }

    XLiteral::C_CurrentLanguage = 0;
}

TEST (XCertificateChangeQuestion, TheQuestionOfSeveralHostsNamesEachWithItsCertificateInTheUsersLanguage)
{
    const juce::uint64 unit = 0x001C2A0C0023ull;
    const juce::String a (juce::String::repeatedString ("a", 64)), b (juce::String::repeatedString ("b", 64)),
        pinned (juce::String::repeatedString ("c", 64));
    const std::vector<XCertificateChangeQuestion::Candidate> hosts { { "10.0.0.7", a }, { "10.0.0.8", b } };
    // The empty fingerprint stands for a unit with no pin yet; the text then names the hosts
    // alone.
    const auto english = XCertificateChangeQuestion::XgetWhichHostText (unit, {}, hosts);
    EXPECT_TRUE (english.startsWith ("The unit 00-1C-2A-0C-00-23 is announced from more than one host")) << english;
    EXPECT_TRUE (english.contains ("10.0.0.7 (SHA-256 " + a + ")\n10.0.0.8 (SHA-256 " + b + ")")) << english;
    EXPECT_FALSE (english.contains (pinned));
    const auto englishPinned = XCertificateChangeQuestion::XgetWhichHostText (unit, pinned, hosts);
    EXPECT_TRUE (englishPinned.endsWith (pinned));

    for (const uint32_t language : { 1u, 2u, 3u, 5u, 6u })
    {
        SCOPED_TRACE (language);
        XLiteral::C_CurrentLanguage = language;
        const auto text = XCertificateChangeQuestion::XgetWhichHostText (unit, pinned, hosts);
        // Compared with the English text made from the same pin and hosts, so only the language
        // can make the difference.
        EXPECT_NE (text, englishPinned);
        EXPECT_TRUE (text.contains ("00-1C-2A-0C-00-23") && text.contains (a) && text.contains (b) && text.contains (pinned)) << text;
        EXPECT_FALSE (text.contains ("%")) << text;
    }

    XLiteral::C_CurrentLanguage = 0;
}

// Replacing works as compare and swap: the caller names the pin it believes is stored, and the new
// one is taken only if that is still so. An answer given to an outdated question thus cannot
// overwrite a newer pin.
TEST (XCertificatePinStore, AReplacedPinIsTheOneNamedOnly)
{
    const juce::uint64 unit = 0x001C2A0C0021ull;
    const juce::String a (juce::String::repeatedString ("a", 64)), b (juce::String::repeatedString ("b", 64)),
        c (juce::String::repeatedString ("c", 64));
    // The store is shared by the tests of the program, so the unit's pin is dropped first, which
    // the "no pin yet" check needs, and again at the end.
    XCertificatePinStore::XforgetCertificate (unit);
    EXPECT_FALSE (XCertificatePinStore::XreplacePin (unit, a, b)) << "no pin yet";
    XCertificatePinStore::XcheckAndPin (unit, a);
    EXPECT_FALSE (XCertificatePinStore::XreplacePin (unit, c, b)) << "not the pin named";
    EXPECT_FALSE (XCertificatePinStore::XreplacePin (unit, a, "not a fingerprint"));
    // After three refusals (no pin, wrong pin named, malformed fingerprint) the stored pin is
    // still a.
    EXPECT_EQ (XCertificatePinStore::XgetPinnedFingerprint (unit), a);
    EXPECT_TRUE (XCertificatePinStore::XreplacePin (unit, a, b));
    EXPECT_EQ (XCertificatePinStore::XcheckAndPin (unit, b), XCertificatePinStore::Result::matches);
    XCertificatePinStore::XforgetCertificate (unit);
}
} // namespace XBrimcastelCertificateQuestionTestDetail
