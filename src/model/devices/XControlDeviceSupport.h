#pragma once

#include "model/devices/XPelorandDevice.h"
#include "services/QueltoServiceTypes.h"

class XControlPanelContainer;
class XPelorandPanelConfig;

/** What the control devices of the Varnel family (control units, room controllers, wall
    controllers) and the project controllers among the DSP devices share: the ID lists of their
    project file attributes, the driver list text a unit receives, and the export of the 3rd-party
    protocols their controls use. */
class XControlDeviceSupport
{
public:
    /** The text cut at every blank, line feed, carriage return and tab, each of them ending one
        token: two in a row, or one at either end, give an empty token (no quoting). Nothing for
        an empty text. */
    static juce::StringArray XsplitIDList (const juce::String& text);

    /** The leading decimal integer of every token (0 for an empty token or one without digits). */
    static juce::Array<juce::uint32> XreadUnsignedIDs (const juce::String& text);
    static juce::Array<juce::int64> XreadLargeIDs (const juce::String& text);

    /** The IDs as unsigned decimals joined by one blank. */
    static juce::String XjoinIDs (const juce::Array<juce::uint32>& ids);
    static juce::String XjoinIDs (const juce::Array<juce::int64>& ids);

    /** The driver list text a unit receives: each ID once (first occurrence kept) as unsigned
        decimals joined by one blank; empty for no IDs. */
    static juce::String XdriverListText (const juce::Array<juce::uint32>& driverIDs);

    /** The Lua drivers and the 3rd-party protocols the controls of the pages use, each once, in
        page and control order. */
    static juce::Array<juce::uint32> XcollectLuaDrivers (const juce::Array<XControlPanelContainer*>& pages);
    static juce::Array<QueltoObjectID> XcollectGenericProtocols (const juce::Array<XControlPanelContainer*>& pages);

    /** Writes the generic-protocol export of the protocols (the export header, every one the
        protocol library holds, the footer) into a scratch file of the data folder named after
        the device ID and unique to this use, and reads it back into bytes; the scratch file is
        gone afterwards on every path. A protocol that cannot be written is logged and left out.
        False (bytes empty) when the file cannot be written or read. */
    static bool XexportGenericProtocols (juce::int64 deviceID, const juce::Array<QueltoObjectID>& protocolIDs, juce::MemoryBlock& bytes);

    /** Fills a panel configuration image for the device's unit: the element the body writes
        (in a document of the XML type, read back through a scratch file of that name made
        unique) as configuration with its hash, and the export of the 3rd-party protocols the
        pages' controls use as protocol buffer (empty when they use none). */
    static XDeviceFileReadBack::Result XfillPanelConfig (XPelorandPanelConfig& config, juce::int64 deviceID, int xmlType,
                                                         const std::function<bool (juce::FileOutputStream*)>& writeElement,
                                                         const juce::Array<XControlPanelContainer*>& pages,
                                                         const juce::String& logPrefix, const juce::String& scratchName);

    /** Writes a design file (header of the type, the body, footer) over the target in one step:
        an existing target is replaced only by a complete file. A target that exists and is not a
        regular file (a device, a folder) is refused. The log names the operation. */
    static bool XwriteDesignFile (const juce::File& target, QueltoXMLType type, const std::function<bool (juce::FileOutputStream*)>& writeBody,
                                  const juce::String& logPrefix);
};
