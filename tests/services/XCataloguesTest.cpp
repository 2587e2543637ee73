#include "services/XDSPDesignInfo.h"
#include "services/XDeviceFirmwareInfo.h"
#include "services/ServicesTestSupport.h"

#include <juce_graphics/juce_graphics.h>

namespace
{
    const char* const firmwareList = R"xml(<?xml version="1.0"?>
<FIRMWARE_LIST FIRMWARE_FILE_VERSION="17">
  <VERSION_DESC DESC_NAME="notes-a"><DESC TEXT="A"/><DESC TEXT="B"/></VERSION_DESC>
  <FIRMWARE NAME="Amp" OEM="Quelto ZYB" BOOT_ID="0x0104">
    <VERSION FW_VERSION="2.0" FW_FILE="amp-2.0.bin" FW_URL="https://h/amp2" UNZIP="TRUE" FW_DESC_NAME="notes-a"/>
    <version FW_VERSION="1.9" FW_FILE="amp-1.9.bin" FW_URL="https://h/amp1" UNZIP="true"/>
    <VERSION FW_VERSION="evil" FW_FILE="../../outside.bin"/>
  </FIRMWARE>
  <FIRMWARE NAME="China only" OEM="QueltoChina" BOOT_ID="0x0200"><VERSION FW_VERSION="1"/></FIRMWARE>
  <FIRMWARE NAME="Too wide" OEM="ZYB" BOOT_ID="10000"><VERSION FW_VERSION="1"/></FIRMWARE>
  <FIRMWARE NAME="" OEM="ZYB" BOOT_ID="0x300"><VERSION FW_VERSION="1"/></FIRMWARE>
  <FIRMWARE NAME="Empty" OEM="ZYB" BOOT_ID="0x0400"/>
  <VERSION_DESC DESC_NAME="notes-b"/>
</FIRMWARE_LIST>)xml";

    const char* const designList = R"xml(<?xml version="1.0"?>
<ROOT>
  <DESIGN_LIST DESIGN_TEMPLATE_VERSION="3">
    <DESIGN NAME="One" DESC="first" DESIGN_CACHE_LOCATION="one.pjx" IMAGE_CACHE_LOCATION="one.png" SUPPORTED_MODEL="(X)(YZ)" DESIGN_DOWNLOAD_URL="https://h/one"/>
    <DESIGN NAME="Two" DESIGN_CACHE_LOCATION="sub/two.pjx" IMAGE_CACHE_LOCATION="two.png" SUPPORTED_MODEL="(Q)"/>
  </DESIGN_LIST>
  <design_list DESIGN_TEMPLATE_VERSION="4">
    <DESIGN NAME="Three" DESIGN_CACHE_LOCATION="three.pjx" IMAGE_CACHE_LOCATION="three.png"/>
    <DESIGN NAME="Escape" DESIGN_CACHE_LOCATION="x.pjx" IMAGE_CACHE_LOCATION="../../../etc/x.png"/>
    <DESIGN NAME="Four" DESIGN_CACHE_LOCATION="four.pjx" IMAGE_CACHE_LOCATION="four.png"/>
  </design_list>
</ROOT>)xml";
}

using XCataloguesTest = ServicesFixture;

TEST_F (XCataloguesTest, FirmwareCatalogue)
{
    enableLog();
    folder.child ("FirmwareCache/amp-1.9.bin").create();
    folder.child ("FirmwareVersion.xml").replaceWithText (firmwareList);
    XDeviceFirmwareInfo::XloadFirmwareListFromFile();

    EXPECT_EQ (settings().firmwareListVersion, "17");
    EXPECT_EQ (XDeviceFirmwareInfo::XgetBootIDs(), juce::Array<short> ({ 0x104, 0x400 }));

    const auto amp = XDeviceFirmwareInfo::XgetFirmwareList (0x104);
    ASSERT_NE (amp, nullptr);
    ASSERT_EQ (amp->versions.size(), 2);
    EXPECT_EQ (amp->versions[0]->firmwareName, "Amp");
    EXPECT_EQ (amp->versions[0]->firmwareVersion, "2.0");
    EXPECT_EQ (amp->versions[0]->cacheFile, folder.child ("FirmwareCache/amp-2.0.bin").getFullPathName());
    EXPECT_TRUE (amp->versions[0]->unzip);
    EXPECT_FALSE (amp->versions[0]->cached);
    EXPECT_FALSE (amp->versions[1]->unzip);
    EXPECT_TRUE (amp->versions[1]->cached);
    EXPECT_TRUE (logText().contains ("FW_FILE \"../../outside.bin\" leaves the firmware cache; version skipped"));

    EXPECT_EQ (XDeviceFirmwareInfo::XgetFirmwareList (0x400)->versions.size(), 0);
    EXPECT_EQ (XDeviceFirmwareInfo::XgetFirmwareList (0x200), nullptr);
    EXPECT_EQ (XDeviceFirmwareInfo::XgetReleaseNote ("notes-a"), "A\nB\n");
    EXPECT_EQ (XDeviceFirmwareInfo::XgetReleaseNote ("notes-b"), "");
    EXPECT_EQ (XDeviceFirmwareInfo::XgetReleaseNote ("unknown"), "");

    // A reload frees nothing a reader still holds.
    folder.child ("FirmwareVersion.xml").replaceWithText ("<FIRMWARE_LIST FIRMWARE_FILE_VERSION=\"18\"/>");
    XDeviceFirmwareInfo::XloadFirmwareListFromFile();
    EXPECT_EQ (XDeviceFirmwareInfo::XgetFirmwareList (0x104), nullptr);
    EXPECT_EQ (amp->versions[0]->firmwareVersion, "2.0");
    EXPECT_EQ (settings().firmwareListVersion, "18");

    // A missing list empties the catalogue and keeps the loaded version.
    folder.child ("FirmwareVersion.xml").deleteFile();
    XDeviceFirmwareInfo::XloadFirmwareListFromFile();
    EXPECT_TRUE (XDeviceFirmwareInfo::XgetBootIDs().isEmpty());
    EXPECT_EQ (settings().firmwareListVersion, "18");
    EXPECT_TRUE (logText().contains ("*ERROR  * XDeviceFirmwareInfo::XloadFirmwareListFromFile: File not found"));
}

TEST_F (XCataloguesTest, DesignCatalogue)
{
    enableLog();
    const auto templates = folder.child ("DSPDesignTemplate");
    templates.createDirectory();
    templates.getChildFile ("one.pjx").create();

    juce::Image preview (juce::Image::RGB, 8, 6, true);
    juce::FileOutputStream png (templates.getChildFile ("one.png"));
    juce::PNGImageFormat().writeImageToStream (preview, png);
    png.flush();
    templates.getChildFile ("three.pjx").create();

    folder.child ("DSPTemplateList.xml").replaceWithText (designList);
    XDSPDesignInfo::XloadDesignListFromFile();
    EXPECT_EQ (settings().designListVersion, "4");

    juce::ReferenceCountedArray<XDSPDesignDesc> all;
    XDSPDesignInfo::XgetAllDesignDescription ({}, all);
    ASSERT_EQ (all.size(), 4);
    EXPECT_EQ (all[0]->designName, "One");
    EXPECT_EQ (all[0]->listIndex, 0);
    EXPECT_EQ (all[3]->designName, "Four");
    EXPECT_EQ (all[3]->listIndex, 4);
    EXPECT_TRUE (logText().contains ("Template \"Escape\" names a file outside the template folder; skipped"));

    EXPECT_TRUE (all[0]->cached);
    EXPECT_TRUE (all[0]->imageFromFile);
    EXPECT_EQ (all[0]->image.getWidth(), 8);
    EXPECT_FALSE (all[2]->cached);                 // design present, image missing
    EXPECT_FALSE (all[2]->imageFromFile);
    EXPECT_TRUE (all[2]->image.isValid());         // the placeholder
    EXPECT_EQ (all[1]->designFile, templates.getChildFile ("sub/two.pjx").getFullPathName());

    juce::ReferenceCountedArray<XDSPDesignDesc> fitting;
    XDSPDesignInfo::XgetAllDesignDescription ("YZ", fitting);
    ASSERT_EQ (fitting.size(), 1);
    EXPECT_TRUE (XDSPDesignInfo::XhasDesignDescription ("X"));
    EXPECT_FALSE (XDSPDesignInfo::XhasDesignDescription ("x"));
    EXPECT_FALSE (XDSPDesignInfo::XhasDesignDescription ("Y"));
    EXPECT_TRUE (XDSPDesignInfo::XhasDesignDescription (""));

    // Clearing a pending template leaves it; clearing it afterwards deletes only its files.
    all[0]->downloadPending = true;
    all[0]->XclearCacheFiles();
    EXPECT_TRUE (templates.getChildFile ("one.pjx").exists());
    all[0]->downloadPending = false;
    all[0]->XclearCacheFiles();
    EXPECT_FALSE (templates.getChildFile ("one.pjx").exists());
    EXPECT_FALSE (templates.getChildFile ("one.png").exists());
    EXPECT_FALSE (all[0]->cached);
    EXPECT_FALSE (all[0]->image.isValid());

    // A record whose paths were changed to point elsewhere still deletes nothing outside.
    const auto outside = folder.child ("outside.txt");
    outside.create();
    all[1]->designFile = outside.getFullPathName();
    all[1]->XclearCacheFiles();
    EXPECT_TRUE (outside.exists());

    // A reload keeps the templates readers hold; a list without DESIGN_LIST keeps the version.
    folder.child ("DSPTemplateList.xml").replaceWithText ("<ROOT/>");
    XDSPDesignInfo::XloadDesignListFromFile();
    EXPECT_FALSE (XDSPDesignInfo::XhasDesignDescription (""));
    EXPECT_EQ (all[3]->designName, "Four");
    EXPECT_EQ (settings().designListVersion, "4");

    XDSPDesignInfo::XcleanupList();
}
