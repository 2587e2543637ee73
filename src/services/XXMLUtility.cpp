#include "services/XXMLUtility.h"

#include "services/XOem.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

#include <sys/stat.h>

bool XXMLUtility::XappendText (juce::OutputStream* stream, const juce::String& text)
{
    if (stream == nullptr)
        return false;

    const auto size = text.getNumBytesAsUTF8();
    return size == 0 || stream->write (text.toRawUTF8(), size);
}

bool XXMLUtility::XwriteXMLHeader (juce::OutputStream* stream, QueltoXMLType type)
{
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    return XappendText (stream, "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n")
        && XappendText (stream, "<QUELTO>\n")
        && XappendText (stream, "  <QUELTO_HEADER")
        && XappendAttribute (stream, "XML_TYPE", juce::String ((int) type))
        && XappendAttribute (stream, "XML_ZIDADID_APP", C_appName)
        && XappendAttribute (stream, "XML_APP_VERSION", XSystemSetting::C_Singleton.softwareVersion)
        && XappendAttribute (stream, "XML_OEM_ID", juce::String ((int) XOem::C_CurrentOEM))
        && XappendText (stream, "></QUELTO_HEADER>");
}

juce::String XXMLUtility::XattributeText (juce::StringRef name, const juce::String& value)
{
    return C_sspace + name + C_sequal + C_squot + value + C_squot;
}

bool XXMLUtility::XappendAttribute (juce::OutputStream* stream, juce::StringRef name, const juce::String& value)
{
    return XappendText (stream, XattributeText (name, value));
}

bool XXMLUtility::XappendEscapedAttribute (juce::OutputStream* stream, juce::StringRef name, const juce::String& value)
{
    return XappendAttribute (stream, name, XconvertTextForXML (value));
}

bool XXMLUtility::XappendTagValue (juce::OutputStream* stream, const juce::String& tag, const juce::String& value)
{
    return XappendText (stream, tag + value + C_squot);
}

bool XXMLUtility::XappendEscapedTagValue (juce::OutputStream* stream, const juce::String& tag, const juce::String& value)
{
    return XappendTagValue (stream, tag, XconvertTextForXML (value));
}

bool XXMLUtility::XwriteXMLFooter (juce::OutputStream* stream)
{
    return XappendText (stream, "</QUELTO>");
}

juce::String XXMLUtility::XconvertTextForXML (const juce::String& text)
{
    const auto isUnwritable = [] (juce::juce_wchar c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; };

    auto p = text.getCharPointer();
    bool hasUnwritable = false;

    while (! p.isEmpty() && ! hasUnwritable)
        hasUnwritable = isUnwritable (p.getAndAdvance());

    if (hasUnwritable)
    {
        juce::String kept;
        kept.preallocateBytes (text.getNumBytesAsUTF8());

        for (auto q = text.getCharPointer(); ! q.isEmpty();)
        {
            const auto c = q.getAndAdvance();

            if (! isUnwritable (c))
                kept += juce::String::charToString (c);
        }

        return XconvertTextForXML (kept);
    }

    return text.replace (C_amp, C_XMLamp)
               .replace (C_quot, C_XMLquot)
               .replace (C_apos, C_XMLapos)
               .replace (C_lt, C_XMLlt)
               .replace (C_gt, C_XMLgt);
}

bool XXMLUtility::XwriteDocument (const juce::File& file, QueltoXMLType type,
                                  const std::function<bool (juce::OutputStream*)>& writeBody,
                                  bool ownerOnly)
{
    if (! juce::File::isAbsolutePath (file.getFullPathName()))
        return false;

    const auto staging = file.getSiblingFile ("temp_" + file.getFileName());

    if (staging.existsAsFile())
        staging.deleteFile();

    staging.create();

    if (! staging.existsAsFile())
        return false;

    // The mode is set before anything is written, and the rename keeps it.
    if (ownerOnly && ::chmod (staging.getFullPathName().toRawUTF8(), S_IRUSR | S_IWUSR) != 0)
    {
        staging.deleteFile();
        return false;
    }

    auto stream = std::make_unique<juce::FileOutputStream> (staging, 32768);
    bool written = stream->openedOk()
                && XwriteXMLHeader (stream.get(), type)
                && writeBody (stream.get())
                && XwriteXMLFooter (stream.get());

    if (written)
    {
        stream->flush();
        written = stream->getStatus().wasOk();
    }

    stream.reset();

    if (written && XUtility::XreplaceFile (staging, file))
        return true;

    staging.deleteFile();
    return false;
}

//==============================================================================
bool XXMLUtility::XtagIs (const juce::XmlElement* element, juce::StringRef tag) noexcept
{
    return element != nullptr && element->getTagName().equalsIgnoreCase (tag);
}

juce::XmlElement* XXMLUtility::XfindFirstChild (const juce::XmlElement* parent, juce::StringRef tag) noexcept
{
    if (parent == nullptr)
        return nullptr;

    for (auto* child = parent->getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (XtagIs (child, tag))
            return child;

    return nullptr;
}

juce::String XXMLUtility::XreadText (const juce::XmlElement* element, juce::StringRef name, const juce::String& absent)
{
    return element != nullptr ? element->getStringAttribute (name, absent) : absent;
}

int XXMLUtility::XreadInt (const juce::XmlElement* element, juce::StringRef name, int absent)
{
    if (element == nullptr || ! element->hasAttribute (name))
        return absent;

    return XUtility::XatoiText (element->getStringAttribute (name));
}

bool XXMLUtility::XreadFlag (const juce::XmlElement* element, juce::StringRef name)
{
    return element != nullptr && element->getStringAttribute (name) == C_strue;
}

//==============================================================================
int XXMLUtility::XretrieverQueltoXMLType (const juce::File& file, juce::String& zidadidApp,
                                          juce::String& appVersion, QueltoOemID& oem)
{
    if (file.getFullPathName().isEmpty() || ! file.existsAsFile())
        return QUELTO_XML_TYPE_UNKNOWN;

    const auto root = XreadXMLFile (file);

    if (root == nullptr || ! XtagIs (root.get(), "QUELTO"))
        return QUELTO_XML_TYPE_UNKNOWN;

    const auto* header = XfindFirstChild (root.get(), "QUELTO_HEADER");

    if (header == nullptr)
        return QUELTO_XML_TYPE_UNKNOWN;

    auto type = XUtility::XatoiText (header->getStringAttribute ("XML_TYPE"));
    zidadidApp = header->getStringAttribute ("XML_ZIDADID_APP");
    appVersion = header->getStringAttribute ("XML_APP_VERSION");

    const auto oemName = header->getStringAttribute ("XML_OEM");
    int edition = -1;

    if (oemName.isNotEmpty())
    {
        for (int i = 0; i < XOem::C_oemCount && edition < 0; ++i)
            if (oemName == XOem::C_oemName[i])
                edition = i;
    }

    if (edition < 0)
        edition = XUtility::XatoiText (header->getStringAttribute ("XML_OEM_ID"));

    oem = (QueltoOemID) edition;

    if (zidadidApp.isNotEmpty() && zidadidApp != C_appNameLegacy && zidadidApp != C_appName)
        type = QUELTO_XML_TYPE_FOREIGN_APPLICATION;

    return type;
}

void XXMLUtility::XbackupFile (const juce::File& file)
{
    const auto path = file.getFullPathName();

    if (path.isEmpty())
        return;

    const juce::File backup1 (path + "_Backup_1");
    const juce::File backup2 (path + "_Backup_2");
    const juce::File backup3 (path + "_Backup_3");

    // Each generation moves down by a rename, which replaces the older one in one step.
    if (backup2.exists())
        XUtility::XreplaceFile (backup2, backup3);

    if (backup1.exists())
        XUtility::XreplaceFile (backup1, backup2);

    if (file.existsAsFile())
    {
        const juce::File staging (path + "_Backup_1.tmp");

        if (file.copyFileTo (staging))
            XUtility::XreplaceFile (staging, backup1);
        else
            staging.deleteFile();
    }
}
