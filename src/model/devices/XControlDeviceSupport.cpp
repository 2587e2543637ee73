/*
 * Helpers for control devices: they convert ID lists to and from text, collect the drivers and
 * protocols that panel pages use, and write panel designs. XfillPanelConfig ties several together:
 * it writes the panel XML and reads it back into the config, then collects the pages' protocols
 * and adds their exported XML. XwriteDesignFile saves a design to a file the user chose no other
 * way than through a checked target. The methods keep no state of their own, but the export
 * depends on the shared definition library and the application data folder.
 */
#include "model/devices/XControlDeviceSupport.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XGenericProtocolDefinition.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "model/panels/XControlPanelContainer.h"
#include "services/QueltoServiceTypes.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XXMLUtility.h"

#include <sys/stat.h>

juce::StringArray XControlDeviceSupport::XsplitIDList (const juce::String& text)
{
    juce::StringArray tokens;

    // Each separator ends a token, so IDs are expected with a single separator between them, as
    // XjoinIDs writes them. Empty text gives an empty list.
    if (text.isNotEmpty())
        tokens.addTokens (text, " \n\r\t", {});

    return tokens;
}

juce::Array<juce::uint32> XControlDeviceSupport::XreadUnsignedIDs (const juce::String& text)
{
    juce::Array<juce::uint32> ids;

    for (auto& token : XsplitIDList (text))
        ids.add ((juce::uint32) token.getLargeIntValue());

    return ids;
}

juce::Array<juce::int64> XControlDeviceSupport::XreadLargeIDs (const juce::String& text)
{
    juce::Array<juce::int64> ids;

    // Device IDs use all 64 bits and are written unsigned: a signed reading would clamp the
    // upper half to one value.
    for (auto& token : XsplitIDList (text))
    {
        auto p = token.getCharPointer();
        const bool negative = *p == '-';

        if (negative || *p == '+')
            ++p;

        // The sum is unsigned, so the largest IDs wrap into negative values without loss:
        // 18446744073709551615 is stored as -1. Reading stops at the first character that is not a
        // digit.
        juce::uint64 value = 0;

        for (; p.isDigit(); ++p)
            value = value * 10 + (juce::uint64) (*p - '0');

        // A text with a minus sign gives the same bits: "-1" becomes 0 - 1, which is stored as -1
        // too.
        ids.add ((juce::int64) (negative ? 0 - value : value));
    }

    return ids;
}

juce::String XControlDeviceSupport::XjoinIDs (const juce::Array<juce::uint32>& ids)
{
    juce::StringArray texts;

    for (auto id : ids)
        texts.add (juce::String (id));

    return texts.joinIntoString (" ");
}

juce::String XControlDeviceSupport::XjoinIDs (const juce::Array<juce::int64>& ids)
{
    juce::StringArray texts;

    for (auto id : ids)
        texts.add (juce::String ((juce::uint64) id));

    return texts.joinIntoString (" ");
}

juce::String XControlDeviceSupport::XdriverListText (const juce::Array<juce::uint32>& driverIDs)
{
    juce::Array<juce::uint32> unique;

    // Keeps the order of first appearance: 7, 3, 7 gives "7 3".
    for (auto id : driverIDs)
        unique.addIfNotAlreadyThere (id);

    return XjoinIDs (unique);
}

juce::Array<juce::uint32> XControlDeviceSupport::XcollectLuaDrivers (const juce::Array<XControlPanelContainer*>& pages)
{
    juce::Array<QueltoObjectID> found;

    for (auto* page : pages)
        page->XdetermineLuaDriverProtocol (found);

    juce::Array<juce::uint32> ids;

    // Several pages can use the same driver; duplicates are compared after narrowing to 32 bits,
    // the form that is returned.
    for (auto id : found)
        ids.addIfNotAlreadyThere ((juce::uint32) id);

    return ids;
}

juce::Array<QueltoObjectID> XControlDeviceSupport::XcollectGenericProtocols (const juce::Array<XControlPanelContainer*>& pages)
{
    juce::Array<QueltoObjectID> found, ids;

    for (auto* page : pages)
        page->XdetermineGenericProtocol (found);

    for (auto id : found)
        ids.addIfNotAlreadyThere (id);

    return ids;
}

bool XControlDeviceSupport::XexportGenericProtocols (juce::int64 deviceID, const juce::Array<QueltoObjectID>& protocolIDs, juce::MemoryBlock& bytes)
{
    bytes.reset();

    const juce::File folder (XSystemSetting::C_Singleton.appDataFolder);
    // The scratch file gets its own temporary name beside the one given here, which is itself
    // never written. The device ID keeps the names of different devices apart.
    juce::TemporaryFile scratch (folder.getChildFile (juce::String (deviceID) + "temp_ControlGenericProtocol.xml"), 0);
    bool written = false;

    {
        // The inner block closes the stream before the file is read back below.
        juce::FileOutputStream stream (scratch.getFile(), 32768);

        if (stream.openedOk())
        {
            XDefinitionLibraryManager::XexportGenericProtocolXMLHeader (&stream);

            for (auto id : protocolIDs)
            {
                auto* protocol = dynamic_cast<XGenericProtocolDefinition*> (
                    XDefinitionLibraryManager::C_Singleton.genericProtocolLibrary.XgetDefinition ((juce::uint32) id));

                // An ID with no protocol definition is passed over. A protocol that reports an
                // error is logged and the loop goes on, so the result rests on the stream's
                // status.
                if (protocol != nullptr && ! protocol->XupdateXML (&stream))
                    XLogger::Xlog (XLOG_ERROR, "XGenericProtocolDefinitionLibrary::XexportGenericProtocolXML: Error writing protocol XML");
            }

            XDefinitionLibraryManager::XexportGenericProtocolXMLFooter (&stream);
            // Up to 32768 bytes may still be buffered; flushing first lets a late write error show
            // in the status.
            stream.flush();
            written = stream.getStatus().wasOk();
        }
    }

    const bool read = written && scratch.getFile().loadFileAsData (bytes);
    scratch.deleteTemporaryFile();

    // A failed read may leave part of the file in the block, so the caller gets either all of it
    // or nothing.
    if (! read)
        bytes.reset();

    return read;
}

XDeviceFileReadBack::Result XControlDeviceSupport::XfillPanelConfig (XPelorandPanelConfig& config, juce::int64 deviceID, int xmlType,
                                                                     const std::function<bool (juce::FileOutputStream*)>& writeElement,
                                                                     const juce::Array<XControlPanelContainer*>& pages,
                                                                     const juce::String& logPrefix, const juce::String& scratchName)
{
    config.deviceID = (juce::uint64) deviceID;

    juce::MemoryBlock bytes;
    const auto readBack = XDeviceFileReadBack::XwriteAndReadBack (xmlType, writeElement, bytes, logPrefix, scratchName);

    // On failure the config has received its device ID but no new panel data or hash.
    if (readBack != XDeviceFileReadBack::Result::done)
        return readBack;

    // The config allocates the buffer and keeps it; it has to be filled before the hash is
    // generated.
    std::memcpy (config.XcreatePanelConfigBuffer ((juce::uint32) bytes.getSize()), bytes.getData(), bytes.getSize());
    config.XgenerateHash();

    const auto protocols = XcollectGenericProtocols (pages);
    juce::MemoryBlock protocolBytes;

    // Pages without generic protocols get no protocol buffer. The returned result speaks for the
    // panel XML alone, not for this export.
    if (! protocols.isEmpty() && XexportGenericProtocols (deviceID, protocols, protocolBytes))
        std::memcpy (config.XcreatePanelGenericProtocolBuffer ((juce::uint32) protocolBytes.getSize()),
                     protocolBytes.getData(), protocolBytes.getSize());

    return readBack;
}

bool XControlDeviceSupport::XwriteDesignFile (const juce::File& target, QueltoXMLType type,
                                              const std::function<bool (juce::FileOutputStream*)>& writeBody, const juce::String& logPrefix)
{
    // Only a regular file is replaced: a rename over a device node would destroy it.
    struct stat info {};

    // A target that does not exist makes stat fail and passes, so new files can be created. stat
    // follows symbolic links, so a link is judged by what it points to.
    if (::stat (target.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
    {
        XLogger::Xlog (XLOG_ERROR, logPrefix + ": Target is not a regular file " + target.getFullPathName());
        return false;
    }

    // A design holds the device's and its pages' passwords: only the user may read the file.
    bool bodyFailed = false;
    const bool written = XXMLUtility::XwriteDocument (target, type, [&] (juce::OutputStream* stream)
    {
        auto* fileStream = dynamic_cast<juce::FileOutputStream*> (stream);
        // Noted outside the lambda so that the log below can tell a failed body from a failure to
        // put the file in place.
        bodyFailed = fileStream == nullptr || ! writeBody (fileStream);
        return ! bodyFailed;
    }, true);

    if (! written)
        XLogger::Xlog (XLOG_ERROR, logPrefix + (bodyFailed ? ": Error writing panel XML" : ": Error copying temp file"));

    return written;
}
