/*
 * Runs the firmware loaders on files that Python builds in the test folder, so the expected CRCs,
 * lengths and archives come from outside the code under test. A test writes its fixtures first,
 * then loads or scans a file, and then validates the boot ID or compares the data to be sent.
 * Bundles need two steps on one object: a scan that finds the entries for a unit, and a load that
 * unpacks them. The archive limit test runs in a child process because it changes a shared
 * setting, and the last test walks the built-in device models instead of a fixed table.
 */
#include "ids/images/ImageTestSupport.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XDeviceModelDefinition.h"
#include "ids/images/XVarnelFirmware.h"
#include "services/XLiteral.h"
#include "support/TestChild.h"
#include "support/TestDefinitions.h"

#include <functional>

using namespace ImageTestSupport;

using XFirmwareTest = ImagesFixture;

namespace XFirmwareTestDetail
{
    /** Writes the firmware fixtures with python3's zipfile and zlib into the folder. */
    void writeFixtures (const juce::File& folder)
    {
        // An image is a big-endian CRC-32, a length, a two-byte boot ID and the content; the CRC
        // covers everything after itself and the length counts the boot ID too, so "firmware"
        // gives a length of 10. The deltas spoil one field at a time, and a wrong length still
        // gets a matching CRC. The recovery files put the boot ID right after the CRC, and their
        // 32 MiB second part has no length of its own, unlike parts 1, 3 and 4.
        const auto script = R"PY(
import os, struct, sys, zipfile, zlib
os.chdir(sys.argv[1])

def put(name, data):
    open(name, 'wb').write(data)

def image(boot, content=b'firmware', length_delta=0, crc_delta=0):
    body = struct.pack('>I', len(content) + 2 + length_delta) + struct.pack('>H', boot) + content
    return struct.pack('>I', (zlib.crc32(body) + crc_delta) & 0xffffffff) + body

def archive(entries):
    name = 'tmp.zip'
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED) as z:
        for entry, data in entries:
            z.writestr(entry, data)
    data = open(name, 'rb').read()
    os.remove(name)
    return data

put('pelorand.bin', b'device content' + b'5020' + b'00')
put('type01.bin', b'device content' + b'5020' + b'01')
put('nul.bin', b'device content' + b'50\0\0' + b'00')
put('empty.bin', b'')
put('good.xfw', archive([('a.img', image(0x5021)), ('b.img', b'second')]))
put('badcrc.xfw', archive([('a.img', image(0x5021, crc_delta=1))]))
put('badlength.xfw', archive([('a.img', image(0x5021, length_delta=-1))]))
nine = struct.pack('>I', 1) + b'\x61'
put('nine.xfw', archive([('a.img', struct.pack('>I', zlib.crc32(nine)) + nine)]))
put('eight.xfw', archive([('a.img', b'12345678')]))
put('notzip.xfw', b'PK not really a zip archive')
put('boot7106.xfw', archive([('a.img', image(0x7106))]))
liar = bytearray(archive([('a.img', image(0x5021))]))
central = liar.rfind(b'PK\x01\x02')
liar[22:26] = struct.pack('<I', 0xF0000000)
liar[central + 24:central + 28] = struct.pack('<I', 0xF0000000)
put('liar.xfw', bytes(liar))

cpu = lambda boot: archive([('cpu.img', image(boot, b'cpu image'))])
put('bundle6121.zip', archive([('vyn_v1.2.zip', cpu(0x6121)), ('vyn_bt_mainboard_v3.4.xfw', b'main board'), ('zq40_v5.bin', b'front panel'),
                               ('vyn_v9.9.zip', cpu(0x6121))]))
put('bundle6121nofront.zip', archive([('vyn_v1.2.zip', cpu(0x6121)), ('vyn_bt_mainboard_v3.4.xfw', b'main board')]))
put('bundle6122.zip', archive([('vyn_usb_mainboard_v2.xfw', b'usb main'), ('vyn_v1.3.zip', cpu(0x6122))]))
put('bundle6123.zip', archive([('vyn_v7.zip', cpu(0x6123))]))
put('bundle5020empty.zip', archive([('readme.txt', b'nothing here')]))
put('bundlebin.zip', archive([('varnel_unified_v4.2.1.bin', cpu(0x5020)), ('varnel_tarn_main_v6.1.xfw', b'tarn')]))
put('bundle7106.zip', archive([('brevo_v2.zip', cpu(0x7106))]))
put('bundle7101.zip', archive([('talmo_v1.zip', archive([('x.img', b'no header at all')]))]))
put('bundle2004.zip', archive([('kova_v1.0.zip', cpu(0x2004))]))
put('bundle200d.zip', archive([('tarn_panel_v2.1.zip', cpu(0x200d))]))
put('empty.zip', archive([]))

part2 = bytes(range(256)) * (33554432 // 256)
def recovery(parts_after_boot):
    body = struct.pack('>H', 0x5020) + parts_after_boot
    return struct.pack('>I', zlib.crc32(body)) + body
four = struct.pack('>I', 3) + b'one' + part2 + struct.pack('>I', 5) + b'three' + struct.pack('>I', 4) + b'four'
put('recovery4.bin', recovery(four))
put('recovery4cut.bin', recovery(four)[:-2])
put('recovery1.bin', recovery(b'single payload'))
bad = bytearray(recovery(b'single payload')); bad[0] ^= 1
put('recoverybad.bin', bytes(bad))
put('recoveryhuge.bin', recovery(struct.pack('>I', 0xFFFFFFF0) + b'short'))
)PY";

        // The script changes into the folder passed as its first argument and writes everything by
        // bare name, so nothing lands elsewhere.
        python (script, { folder.getFullPathName() });
    }

    // Expected messages are taken from the literal table by number, so a change of wording there
    // does not break the tests.
    juce::String row (int number) { return XLiteral::XgetLiteral (number); }
}

TEST_F (XFirmwareTest, TrailersNameTheBootIDAndTheDeviceType)
{
    using namespace XFirmwareTestDetail;
    // Must come before any load, because the cases name files that exist only after this call.
    writeFixtures (folder.get());
    const auto log = enableLog();

    // The trailer is the last six characters: four for the boot ID in hex and two for the device
    // type. In the error the expected value stands before the arrow and the one found in the file
    // after it.
    struct Case { const char* file; juce::uint16 boot; juce::uint8 type; bool valid; const char* error; };
    const Case cases[] = {
        { "pelorand.bin", 0x5020, 0, true, "" },
        { "pelorand.bin", 0x5021, 0, false, "5021->0x5020" },
        { "type01.bin", 0x5020, 0, false, "0->0x01" },
        { "nul.bin", 0x50, 0, true, "" },
    };

    for (const auto& c : cases)
    {
        XQueltoFirmware firmware;
        juce::String error;
        // Loading does not judge the trailer, so files for another unit or type load too, and only
        // the validation below turns them down.
        ASSERT_TRUE (firmware.XloadFirmwareFile (QUELTO_FIRMWARE_PELORAND, folder.child (c.file), error)) << c.file;
        EXPECT_EQ (firmware.firmwareType, QUELTO_FIRMWARE_PELORAND);
        EXPECT_EQ (firmware.XvalidateFirmwareData (c.boot, c.type, error), c.valid) << c.file;
        EXPECT_EQ (error, c.valid ? juce::String() : row (213) + c.error) << c.file;
    }

    // Stamping writes the boot ID right-aligned; short images stay as they are.
    XQueltoFirmware firmware;
    juce::String error;
    firmware.XloadFirmwareFile (QUELTO_FIRMWARE_PELORAND, folder.child ("pelorand.bin"), error);
    firmware.XreplaceFirmwareBootID (0x40);
    // 0x40 has two hex digits, so two spaces fill the four-character field. The type "00" behind
    // it stays, and the validation must read the padded number back as 0x40.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) firmware.XgetData() + firmware.XgetSize() - 6, 6), "  4000");
    EXPECT_TRUE (firmware.XvalidateFirmwareData (0x40, 0, error));

    XQueltoFirmware empty;
    empty.XreplaceFirmwareBootID (0x40);
    // An image without room for a trailer is left alone and does not grow to hold one.
    EXPECT_EQ (empty.XgetSize(), 0u);
    EXPECT_FALSE (empty.XvalidateFirmwareData (0x40, 0, error)) << "no trailer reads as 0";
    EXPECT_TRUE (empty.XvalidateFirmwareData (0, 0, error));

    // Nothing to load: row 211, whatever the reason.
    for (const auto& bad : { folder.child ("empty.bin"), folder.child ("missing.bin"), folder.get(), juce::File() })
    {
        // The four inputs are an empty file, a missing file, a folder and a path that names
        // nothing. The type must stay at none, so that a failed load cannot be taken for a loaded
        // image.
        XQueltoFirmware none;
        juce::String reason;
        EXPECT_FALSE (none.XloadFirmwareFile (QUELTO_FIRMWARE_PELORAND, bad, reason)) << bad.getFullPathName();
        EXPECT_EQ (reason, row (211));
        EXPECT_EQ (none.firmwareType, QUELTO_FIRMWARE_NONE);
    }

    EXPECT_TRUE (logText().contains ("XQueltoFirmware::XloadFirmwareFile: invalid firmware size for file:empty.bin"));
}

TEST_F (XFirmwareTest, XfwFilesAreCheckedByCRCLengthAndBootGroup)
{
    using namespace XFirmwareTestDetail;
    writeFixtures (folder.get());

    XVarnelFirmware firmware;
    juce::String error;
    ASSERT_TRUE (firmware.XloadFirmwareFile (QUELTO_FIRMWARE_VARNEL, folder.child ("good.xfw"), error));
    // The boot ID comes from inside the archive, from a.img; the second entry has no valid header
    // and does not disturb the load.
    EXPECT_EQ (hex (firmware.imageBootID, 2), "50 21");
    const auto file = bytesOf (folder.child ("good.xfw"));
    EXPECT_EQ (firmware.XgetSize(), (juce::uint32) file.getSize()) << "the file itself is sent";
    EXPECT_EQ (std::memcmp (firmware.XgetData(), file.getData(), file.getSize()), 0);

    struct Group { juce::uint16 unit, image; bool accepted; };
    // A unit can accept images of related boot IDs, not just its own. 0x6024 and 0x3022 accept
    // each other, while 0x7106 refuses its neighbour 0x7105, so closeness of the numbers decides
    // nothing.
    const Group groups[] = { { 0x5020, 0x5021, true }, { 0x6124, 0x6120, true }, { 0x6024, 0x3022, true }, { 0x3022, 0x6024, true },
                             { 0x7106, 0x7106, true }, { 0x7106, 0x7105, false }, { 0x5021, 0x6121, false }, { 0x6125, 0x6124, false } };

    for (const auto& g : groups)
    {
        // The ID is set by hand, high byte first, so that every pair can be tried without a file
        // for each. The validation reads these two bytes.
        firmware.imageBootID[0] = (juce::uint8) (g.image >> 8);
        firmware.imageBootID[1] = (juce::uint8) g.image;
        error = {};
        EXPECT_EQ (firmware.XvalidateFirmwareData (g.unit, 0, error), g.accepted) << juce::String::toHexString ((int) g.unit);

        if (! g.accepted)

        {
            EXPECT_EQ (error, row (213) + juce::String::toHexString ((int) g.unit) + "->"
                             + juce::String::formatted ("%2x%2x", (unsigned) (g.image >> 8), (unsigned) (g.image & 0xFF)));

        }
    }

    firmware.imageBootID[0] = 0x01;
    firmware.imageBootID[1] = 0x02;
    EXPECT_FALSE (firmware.XvalidateFirmwareData (0x7106, 0, error));
    // Each byte is padded with a space and not with a zero, so 0x01 0x02 appears as " 1 2".
    EXPECT_EQ (error, row (213) + "7106-> 1 2") << "each byte as two characters";

    // badlength.xfw has a correct CRC over a length of 9 where 10 is due, so it gets past the
    // first check and fails at the second. Nine bytes, a header and one byte of content, are the
    // shortest image here that loads; eight are refused. An empty error with a failed load is
    // expected for the last three files.
    struct Case { const char* file; bool loaded; const char* error; };
    const Case cases[] = {
        { "badcrc.xfw", false, "Invalid CRC32 checksum" },
        { "badlength.xfw", false, "Detected invalid Varnel DSP fimware file!" },
        { "nine.xfw", true, "" },
        { "eight.xfw", false, "" },
        { "notzip.xfw", false, "" },
        // An archive that claims 3.75 GiB for its entry is not believed.
        { "liar.xfw", false, "" },
    };

    for (const auto& c : cases)
    {
        // A new object for each file keeps the result of one load out of the next.
        XVarnelFirmware loaded;
        juce::String reason;
        EXPECT_EQ (loaded.XloadFirmwareFile (QUELTO_FIRMWARE_VARNEL, folder.child (c.file), reason), c.loaded) << c.file;
        EXPECT_EQ (reason, c.error) << c.file;
    }

    XVarnelFirmware missing;
    EXPECT_FALSE (missing.XloadFirmwareFile (QUELTO_FIRMWARE_VARNEL, folder.child ("none.xfw"), error));
    // Unlike the trailer files above, a missing file has its own message here, followed by the
    // full path.
    EXPECT_EQ (error, row (450) + folder.child ("none.xfw").getFullPathName());

    EXPECT_TRUE (XVarnelFirmware::XsupportNetworkMainBoardUpgrade (0x5020, "6.0.1"));
    // The smallest accepted version depends on the boot ID: 0x5020 refuses 5.9 while 0x5021
    // accepts 4.1, and 0x6120 refuses even 9.9.
    EXPECT_FALSE (XVarnelFirmware::XsupportNetworkMainBoardUpgrade (0x5020, "5.9"));
    EXPECT_TRUE (XVarnelFirmware::XsupportNetworkMainBoardUpgrade (0x5021, "4.1"));
    EXPECT_FALSE (XVarnelFirmware::XsupportNetworkMainBoardUpgrade (0x6120, "9.9"));
}

TEST_F (XFirmwareTest, BundlesHoldTheUnitsEntries)
{
    using namespace XFirmwareTestDetail;
    writeFixtures (folder.get());

    // The scan and the load have separate expected results, because a bundle can pass the first
    // and fail the second, as bundlebin.zip does.
    struct Case { const char* file; juce::uint16 boot; bool scanned; juce::String error; bool loaded; const char* cpu; const char* main; const char* front; };
    // Versions are cut from the entry names after "_v", and the first match counts: vyn_v1.2.zip
    // gives 1.2 and the later vyn_v9.9.zip is ignored. A missing front panel fails the scan for
    // 0x6121 but not for 0x6122, and the versions found up to then stay set. In the .bin entry the
    // extension remains part of the version.
    const Case cases[] = {
        { "bundle6121.zip", 0x6121, true, {}, true, "1.2", "3.4", "5" },
        { "bundle6121nofront.zip", 0x6121, false, row (475), false, "1.2", "3.4", "" },
        { "bundle6122.zip", 0x6122, true, {}, true, "1.3", "2", "" },
        { "bundle6123.zip", 0x6123, true, {}, true, "7", "", "" },
        { "bundle5020empty.zip", 0x5020, false, row (451), false, "", "", "" },
        { "bundlebin.zip", 0x5020, true, {}, false, "4.2.1.bin", "6.1", "" },
        { "bundle6121.zip", 0x4000, false, row (453) + "0x4000", false, "", "", "" },
        { "bundle7106.zip", 0x7106, true, {}, true, "2", "", "" },
        { "bundle7101.zip", 0x7101, true, {}, true, "1", "", "" },
        { "bundle2004.zip", 0x2004, true, {}, true, "1.0", "", "" },
        { "bundle200d.zip", 0x200d, true, {}, true, "2.1", "", "" },
        { "bundle2004.zip", 0x200c, false, row (451), false, "", "", "" },
    };

    for (const auto& c : cases)
    {
        XVarnelFirmware firmware;
        juce::String error;
        EXPECT_EQ (firmware.XisFirmwareIncludeCPUAndMain (c.boot, folder.child (c.file), error), c.scanned) << c.file;
        EXPECT_EQ (error, c.error) << c.file;
        EXPECT_EQ (firmware.cpuVersion, c.cpu) << c.file;
        EXPECT_EQ (firmware.mainBoardVersion, c.main) << c.file;
        EXPECT_EQ (firmware.frontPanelVersion, c.front) << c.file;

        // Loading is tried after a failed scan as well and must then fail too. The unit 0x4000,
        // for which there is no bundle layout, is left out.
        if (c.scanned || c.boot != 0x4000)

        {
            EXPECT_EQ (firmware.XloadFirmwareIncludeCPUAndMain (c.boot, QUELTO_FIRMWARE_PELORAND, QUELTO_VARNEL_UPGRADE_BUNDLE, folder.child (c.file)),
                       c.loaded) << c.file;

        }
    }

    // A KOVA bundle names no amplifier: the image's own boot ID tells one amplifier's from another's.
    {
        XVarnelFirmware kova;
        juce::String error;
        // The scan and the load for 0x2005 both succeed on a bundle whose image carries 0x2004, so
        // the validation afterwards is what keeps the image from the wrong amplifier.
        ASSERT_TRUE (kova.XisFirmwareIncludeCPUAndMain (0x2005, folder.child ("bundle2004.zip"), error));
        ASSERT_TRUE (kova.XloadFirmwareIncludeCPUAndMain (0x2005, 0, QUELTO_VARNEL_UPGRADE_BUNDLE, folder.child ("bundle2004.zip")));
        EXPECT_FALSE (kova.XvalidateFirmwareData (0x2005, 0, error));
        EXPECT_TRUE (kova.XvalidateFirmwareData (0x2004, 0, error));
    }

    // What each kind of unit is sent.
    const auto entry = [this] (const char* bundle, const char* name)
    {
        // Python prints the entry as lower-case hex without separators, the same form as
        // toHexString with a group size of 0, so the two strings can be compared directly.
        return python ("import sys,zipfile; print(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]).hex())",
                       { folder.child (bundle).getFullPathName(), name });
    };

    XVarnelFirmware vyn;
    juce::String error;
    vyn.XisFirmwareIncludeCPUAndMain (0x6121, folder.child ("bundle6121.zip"), error);
    ASSERT_TRUE (vyn.XloadFirmwareIncludeCPUAndMain (0x6121, 0, QUELTO_VARNEL_UPGRADE_BUNDLE, folder.child ("bundle6121.zip")));
    // This unit is sent the CPU entry still zipped, exactly as it lies in the bundle.
    EXPECT_EQ (juce::String::toHexString (vyn.XgetData(), (int) vyn.XgetSize(), 0), entry ("bundle6121.zip", "vyn_v1.2.zip"));
    EXPECT_EQ (vyn.mainBoardImage.toString(), "main board");
    EXPECT_EQ (vyn.frontPanelImage.toString(), "front panel");
    // The ID was read from the image inside that inner archive, two levels down.
    EXPECT_EQ (hex (vyn.imageBootID, 2), "61 21");
    EXPECT_EQ (vyn.firmwareType, QUELTO_FIRMWARE_VARNEL);
    EXPECT_EQ (vyn.upgradeType, QUELTO_VARNEL_UPGRADE_BUNDLE);

    XVarnelFirmware usb;
    usb.XisFirmwareIncludeCPUAndMain (0x6122, folder.child ("bundle6122.zip"), error);
    // Stands for an image left from an earlier load. This bundle has no front panel entry, so the
    // load has to clear the field, or the old panel image would stay beside the new firmware.
    usb.frontPanelImage = juce::MemoryBlock ("stale", 5);
    ASSERT_TRUE (usb.XloadFirmwareIncludeCPUAndMain (0x6122, 0, QUELTO_VARNEL_UPGRADE_BUNDLE, folder.child ("bundle6122.zip")));
    EXPECT_EQ (usb.frontPanelImage.getSize(), 0u);

    XVarnelFirmware brevo, talmo;
    brevo.XisFirmwareIncludeCPUAndMain (0x7106, folder.child ("bundle7106.zip"), error);
    brevo.XloadFirmwareIncludeCPUAndMain (0x7106, 0, 2, folder.child ("bundle7106.zip"));
    // Equal sizes tell the two forms apart, since the zipped entry has a different length.
    EXPECT_EQ (brevo.unzippedImage.getSize(), brevo.XgetSize()) << "the unzipped image is sent";
    talmo.XisFirmwareIncludeCPUAndMain (0x7101, folder.child ("bundle7101.zip"), error);
    talmo.XloadFirmwareIncludeCPUAndMain (0x7101, 0, 2, folder.child ("bundle7101.zip"));
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) talmo.XgetData(), (int) talmo.XgetSize()), "no header at all");
    // The content has no header to take an ID from, so these two bytes are the boot ID that the
    // caller passed in.
    EXPECT_EQ (hex (talmo.imageBootID, 2), "71 01");

    // Whole files: the plain zip package and the network main-board file.
    XVarnelFirmware plain;
    // The file is taken whole and its entries are not looked at, which is why its size is the size
    // to be sent.
    EXPECT_TRUE (plain.XloadDataFromPlainZipFirmwareFile (0, folder.child ("good.xfw"), 0, error));
    EXPECT_EQ (plain.upgradeType, QUELTO_VARNEL_UPGRADE_PLAIN_ZIP);
    EXPECT_EQ (plain.XgetSize(), (juce::uint32) folder.child ("good.xfw").getSize());
    EXPECT_FALSE (plain.XloadDataFromPlainZipFirmwareFile (0, folder.child ("none.zip"), 0, error));
    EXPECT_EQ (error, row (450) + folder.child ("none.zip").getFullPathName());
    // The network main-board file is kept as raw bytes, so content that is no archive loads here
    // although the DSP loader above refuses the same file. The upgrade type of the object changes
    // with this load.
    EXPECT_TRUE (plain.XloadXFWFirmwareFile (QUELTO_VARNEL_UPGRADE_NETWORK_MAIN, folder.child ("notzip.xfw"), error));
    EXPECT_EQ (plain.networkMainBoardImage.toString(), "PK not really a zip archive");
    EXPECT_EQ (plain.upgradeType, QUELTO_VARNEL_UPGRADE_NETWORK_MAIN);
}

TEST_F (XFirmwareTest, RecoveryFilesAndTheNetworkRecoveryImage)
{
    using namespace XFirmwareTestDetail;
    writeFixtures (folder.get());
    const auto log = enableLog();

    // Returns the boot ID when the CRC at the start matches the rest of the file, and 0 for a
    // wrong CRC, an empty file or a missing one. Callers can therefore use 0 as the sign of
    // failure.
    EXPECT_EQ (XVarnelRecoveryFirmware::XValidategetFWFileBootID (folder.child ("recovery1.bin")), 0x5020);
    EXPECT_EQ (XVarnelRecoveryFirmware::XValidategetFWFileBootID (folder.child ("recovery4.bin")), 0x5020);
    EXPECT_EQ (XVarnelRecoveryFirmware::XValidategetFWFileBootID (folder.child ("recoverybad.bin")), 0);
    EXPECT_EQ (XVarnelRecoveryFirmware::XValidategetFWFileBootID (folder.child ("empty.bin")), 0);
    EXPECT_EQ (XVarnelRecoveryFirmware::XValidategetFWFileBootID (folder.child ("none.bin")), 0);

    // One payload, sent whole to a Rudez network module.
    XVarnelRecoveryFirmware rudez (1);
    ASSERT_TRUE (rudez.XloadDataFromFirmwareFile (QUELTO_FIRMWARE_VARNEL, folder.child ("recovery1.bin")));
    // Everything after the CRC and the boot ID is one payload for this kind of unit; no part
    // lengths are read, whereas the DSP kind below splits the same area into four parts.
    EXPECT_EQ (rudez.part1.toString(), "single payload");
    EXPECT_EQ (hex (rudez.fileBootID, 2), "50 20");
    ASSERT_TRUE (rudez.XprepareRudezNetworkRecoveryBuffer());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) rudez.XgetData(), (int) rudez.XgetSize()), "single payload");
    // Preparing moves the payload out of part 1 into the data to be sent. A second call finds part
    // 1 empty and fails, so the file has to be loaded again first.
    EXPECT_EQ (rudez.part1.getSize(), 0u);
    EXPECT_FALSE (rudez.XprepareRudezNetworkRecoveryBuffer());
    EXPECT_TRUE (logText().contains ("XVarnelRecoveryFirmware::XprepareRudezNetworkRecoveryBuffer: Invalid data buffer"));

    // A part length beyond the file is refused before anything is allocated.
    XVarnelRecoveryFirmware huge (QUELTO_VARNEL_RECOVERY_DSP);
    // Part 1 claims 0xFFFFFFF0 bytes while five follow.
    EXPECT_FALSE (huge.XloadDataFromFirmwareFile (QUELTO_FIRMWARE_VARNEL, folder.child ("recoveryhuge.bin")));
    EXPECT_EQ (huge.part1.getSize(), 0u);

    // Cut inside part 4: it loads, without part 4, and cannot be recovered over the network.
    XVarnelRecoveryFirmware cut (QUELTO_VARNEL_RECOVERY_DSP);
    ASSERT_TRUE (cut.XloadDataFromFirmwareFile (QUELTO_FIRMWARE_VARNEL, folder.child ("recovery4cut.bin")));
    EXPECT_EQ (cut.part1.toString(), "one");
    EXPECT_EQ (cut.part2.getSize(), (size_t) XVarnelRecoveryFirmware::C_part2Size);
    EXPECT_EQ (cut.part3.toString(), "three");
    // Part 4 announces four bytes and two are left, so it is dropped as a whole rather than kept
    // short. The parts before it are complete and stay.
    EXPECT_EQ (cut.part4.getSize(), 0u);
    EXPECT_FALSE (cut.XprepareVarnelNetworkRecoveryBuffer());
    EXPECT_TRUE (logText().contains ("XVarnelRecoveryFirmware::XprepareVarnelNetworkRecoveryBuffer: Invalid data buffer"));

    XVarnelRecoveryFirmware whole (QUELTO_VARNEL_RECOVERY_DSP);
    ASSERT_TRUE (whole.XloadDataFromFirmwareFile (QUELTO_FIRMWARE_VARNEL, folder.child ("recovery4.bin")));
    EXPECT_EQ (whole.part4.toString(), "four");
    // Part 2 repeats the bytes 0 to 255, so its last byte is 255 only if the part starts at the
    // right place and has its full length.
    EXPECT_EQ (static_cast<const unsigned char*> (whole.part2.getData())[33554431], 255);
    // An older file of the same name lies beside the loaded one and must be replaced, not extended
    // or kept.
    folder.child ("recovery.xfw").replaceWithText ("previous");
    // Writes recovery.xfw and recovery.zip next to the loaded file. The image holds a CRC, a
    // total, and parts 3 and 4, each behind its length: with "three" and "four" that is 4 + 4 + 4
    // + 5 + 4 + 4 = 25 bytes and a total of 25 - 8 = 17.
    ASSERT_TRUE (whole.XprepareVarnelNetworkRecoveryBuffer());

    // python3 reads the pair back: the image's CRC-32 and layout, and the archive around it.
    EXPECT_EQ (python ("import struct,sys,zipfile,zlib\n"
                       "x=open(sys.argv[1]+'/recovery.xfw','rb').read(); z=zipfile.ZipFile(sys.argv[1]+'/recovery.zip')\n"
                       "crc,total,l3=struct.unpack('>III',x[:12]); l4=struct.unpack('>I',x[12+l3:16+l3])[0]\n"
                       "print(crc==zlib.crc32(x[4:]), total==len(x)-8, x[12:12+l3], x[16+l3:], z.testzip(), z.namelist(),\n"
                       "      z.read('recovery.xfw')==x, z.getinfo('recovery.xfw').compress_type==zipfile.ZIP_DEFLATED)",
                       { folder.get().getFullPathName() }),
               "True True b'three' b'four' None ['recovery.xfw'] True True");
    // What is sent is the zip archive, byte for byte, and not the image inside it.
    EXPECT_EQ (bytesOf (folder.child ("recovery.zip")), juce::MemoryBlock (whole.XgetData(), whole.XgetSize()));
}

namespace XFirmwareTestDetail
{
    /** Archive bombs and an oversized file, small against a firmware limit of 4 MiB. */
    void writeBombs (const juce::File& folder)
    {
        // The zeros shrink to a small archive but unpack to 8 MiB, twice the limit. In the bundles
        // the oversized entry sits once in the inner archive and once in the bundle itself.
        // large.xfw is random data, so the file as such is over the limit before anything is
        // unpacked, and three.xfw stays below it.
        const auto script = R"PY(
import os, struct, sys, zipfile, zlib
os.chdir(sys.argv[1])

def archive(entries):
    name = 'tmp.zip'
    with zipfile.ZipFile(name, 'w', zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        for entry, data in entries:
            z.writestr(entry, data)
    data = open(name, 'rb').read()
    os.remove(name)
    return data

def image(boot, content):
    body = struct.pack('>I', len(content) + 2) + struct.pack('>H', boot) + content
    return struct.pack('>I', zlib.crc32(body) & 0xffffffff) + body

eight = b'\0' * (8 << 20)
open('bomb.xfw', 'wb').write(archive([('a.img', eight)]))
open('bundle_cpu_bomb.zip', 'wb').write(archive([('brevo_v2.zip', archive([('cpu.img', eight)]))]))
open('bundle_entry_bomb.zip', 'wb').write(archive([('brevo_v2.zip', eight)]))
open('large.xfw', 'wb').write(os.urandom(5 << 20))
open('three.xfw', 'wb').write(archive([('a.img', image(0x5021, b'x' * (3 << 20)))]))
)PY";

        python (script, { folder.getFullPathName() });
    }

    // A free function, so that it can run in the child process; the log arrives as a function
    // because it has to be read after the loads.
    void loadBombs (const juce::File& folder, const std::function<juce::String()>& logText)
    {
        // Has to be set before the first load. The setting is shared by the whole process and is
        // not put back here.
        XSystemSetting::C_Singleton.archiveLimitMB[(int) XArchiveKind::firmware] = 4;
        writeBombs (folder);

        for (const auto* file : { "bomb.xfw", "large.xfw" })
        {
            TestChild::say (file);
            XVarnelFirmware firmware;
            juce::String error;
            EXPECT_FALSE (firmware.XloadFirmwareFile (QUELTO_FIRMWARE_VARNEL, folder.getChildFile (file), error)) << file;
            // Nothing may remain of a refused entry, not even the part below the limit.
            EXPECT_EQ (firmware.unzippedImage.getSize(), 0u) << file;
        }

        for (const auto* file : { "bundle_cpu_bomb.zip", "bundle_entry_bomb.zip" })
        {
            TestChild::say (file);
            XVarnelFirmware firmware;
            juce::String error;
            // The scan still succeeds, because it goes by entry names and unpacks no image. The
            // limit takes effect in the load that follows.
            EXPECT_TRUE (firmware.XisFirmwareIncludeCPUAndMain (0x7106, folder.getChildFile (file), error)) << file;
            EXPECT_FALSE (firmware.XloadFirmwareIncludeCPUAndMain (0x7106, 0, QUELTO_VARNEL_UPGRADE_BUNDLE, folder.getChildFile (file))) << file;
            EXPECT_EQ (firmware.XgetSize(), 0u) << file;
        }

        // Each refusal names the file and the limit.
        const auto log = logText();
        // 8388608 is 8 * 1024 * 1024, the unpacked size of the zeros; the 5242880 of large.xfw is
        // the size of the file on disk.
        EXPECT_TRUE (log.contains ("Archive entry \"a.img\" unpacks to 8388608 bytes, more than the firmware archive limit of 4 MiB")) << log;
        EXPECT_TRUE (log.contains ("No firmware image could be unpacked from " + folder.getChildFile ("bomb.xfw").getFullPathName()));
        EXPECT_TRUE (log.contains (folder.getChildFile ("large.xfw").getFullPathName() + " holds 5242880 bytes, more than the firmware archive limit of 4 MiB"));
        // For the inner bomb the message names the entry inside the CPU archive, and for the other
        // it names the bundle's own entry, so the log shows at which level unpacking stopped.
        EXPECT_TRUE (log.contains ("Archive entry \"cpu.img\" unpacks to 8388608 bytes"));
        EXPECT_TRUE (log.contains ("Archive entry \"brevo_v2.zip\" unpacks to 8388608 bytes"));
        EXPECT_TRUE (log.contains ("No CPU firmware image could be unpacked from " + folder.getChildFile ("bundle_cpu_bomb.zip").getFullPathName()));

        // A real image below the limit still loads.
        XVarnelFirmware three;
        juce::String error;
        EXPECT_TRUE (three.XloadFirmwareFile (QUELTO_FIRMWARE_VARNEL, folder.getChildFile ("three.xfw"), error)) << error;
        // The extra 10 bytes are the image header: 4 for the CRC, 4 for the length and 2 for the
        // boot ID.
        EXPECT_EQ (three.unzippedImage.getSize(), (size_t) (3 << 20) + 10);
    }
}

TEST_F (XFirmwareTest, ArchiveBombsStopAtTheFirmwareLimitAndNameTheirFile)
{
    enableLog();
    // The lowered limit ends with the child process, so tests that run later in this one keep the
    // normal limit.
    EXPECT_IN_CHILD_PROCESS (120, XFirmwareTestDetail::loadBombs (folder.get(), [this] { return logText(); }));
}

namespace XFirmwareTestDetail
{
    class BuiltInModelsFirmwareTest : public ImagesFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes first and is taken down last, so the definitions are released
            // while it still stands.
            ImagesFixture::SetUp();
            // A fatal failure here makes GoogleTest skip the test body, which would otherwise run
            // over a library without the built-in models. TearDown is still called.
            ASSERT_TRUE (TestDefinitions::useBuiltIn());
        }

        void TearDown() override
        {
            TestDefinitions::release();
            ImagesFixture::TearDown();
        }
    };
}

using XFirmwareTestDetail::BuiltInModelsFirmwareTest;

// The units of the wall plates' proxy are upgraded from bundles only: a model of that proxy
// whose boot ID has no bundle layout is offered an upgrade in the network view that can never
// be made.
TEST_F (BuiltInModelsFirmwareTest, EveryUnitUpgradedFromBundlesOnlyHasABundleLayout)
{
    using namespace XFirmwareTestDetail;
    writeFixtures (folder.get());
    constexpr juce::int32 wallPlateProxy = 300013;
    auto& models = XDefinitionLibraryManager::C_Singleton.deviceModelLibrary;
    int checked = 0;

    for (auto id : models.XgetDefinitionIDList())
    {
        // Definitions of another kind give a null pointer from the cast and are passed over, as
        // are models without a boot ID and those of other proxies.
        auto* model = dynamic_cast<XDeviceModelDefinition*> (models.XgetDefinition (id));

        if (model == nullptr || model->bootID == 0 || model->proxyObjectID != wallPlateProxy)
            continue;

        ++checked;
        XVarnelFirmware firmware;
        juce::String error;
        // The archive has no entries, so the scan fails for every ID and only the message matters:
        // row 453 means that the ID has no layout, as with 0x4000 above, while any other row means
        // that a layout was found and its entries were not.
        EXPECT_FALSE (firmware.XisFirmwareIncludeCPUAndMain (model->bootID, folder.child ("empty.zip"), error)) << model->name;
        EXPECT_FALSE (error.startsWith (row (453))) << model->name << ": " << error;
    }

    // Without a lower bound the test would pass even if the filter matched no model at all. More
    // models may be added without a change here.
    EXPECT_GE (checked, 14) << "the wall plates, the Mirel amplifier, the KOVA amplifiers and the TARN panels";
}
