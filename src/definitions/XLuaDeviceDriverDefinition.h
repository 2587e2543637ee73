#pragma once

#include "definitions/XCardBasedDeviceDefinition.h"
#include "definitions/XGenericParameterIDDescription.h"
#include "ids/XUniqueName.h"

class XDeviceGenericParameterID;
class XDSPGenericParameterID;

/** One device driver written in Lua: its script, signature, version, author and dates, its
    channel counts and the device parameters that identify a unit to it. Driver IDs up to
    4,499,999 are official drivers, 4,500,000 and above custom ones. A new definition is a
    complete new custom driver. */
class XLuaDeviceDriverDefinition : public XCardBasedDeviceDefinition
{
public:
    XLuaDeviceDriverDefinition();

    juce::uint32 XloadXML (const juce::XmlElement* element) override;

    /** Writes the whole DEFINITION element; false at the first failed write. */
    bool XupdateXML (juce::OutputStream* stream) override;

    void XcloneObject (XObjectDefinition* target) override;

    /** Resets the definition to a new custom driver with a free name and description. */
    void XinitDefinitionForLuaDriver() override;

    /** Refreshes the cached flag from the cache file (a Lua driver file of this ID). */
    void XupdateDriverDefinitionStatus();

    /** Fills a device parameter image from the device parameters; nothing for null. */
    void XinitializeDeviceParameterIDData (XDeviceGenericParameterID* image) const;

    /** Prepares a parameter ID for a Lua driver control (one string key "Default"). */
    static void XinitializeLuaDriverParameterIDData (XDSPGenericParameterID* parameter);

    /** The cache folder, with a trailing "/". */
    static juce::String XgetLuaDriverCachedDirectory();
    /** "Lua_" + the ID + ".xml". */
    static juce::String XgetLuaDriverCachedFileName (juce::uint32 driverID);
    static juce::String XgetLuaDriverCachedFileFullName (juce::uint32 driverID);

    /** The custom driver ID a new driver takes: the first above both the highest known and
        the one given whose cache file is not there (a driver carried over from another
        computer, or another instance's, keeps its file). */
    static juce::uint32 XnextFreeCustomDriverID (juce::uint32 after = 0);
    /** The ID in a cache file name (after the last "Lua_", before the last ".xml"); 0 when the
        name has no such form. */
    static juce::int32 XgetLuaDriverIDFromFileName (const juce::String& fileName);

    static bool XisCustomDriverID (juce::uint32 driverID) noexcept { return driverID >= C_firstCustomDriverID; }

    static constexpr juce::uint32 C_firstCustomDriverID = 4500000;

    juce::String SIGN;
    juce::String VERSION;
    juce::String LUA_SCRIPT;
    bool custom = true;
    juce::String DL_URL;
    juce::String AUTHOR;
    juce::String C_DATE;
    juce::String M_DATE;
    /** The cache file exists and is a Lua driver file. */
    bool cached = false;
    /** A download of the driver file is queued and not completed. */
    bool downloadRequested = false;
    juce::uint16 NUM_IN = 0;
    juce::uint16 NUM_OUT = 0;
    juce::uint16 NUM_NET_IN = 0;
    juce::uint16 NUM_NET_OUT = 0;
    juce::OwnedArray<XGenericParameterIDDescription> deviceParameters;

    /** NAMEs and DESCs of the definitions in the Lua driver library. */
    static XUniqueName C_nameChecker;
    static XUniqueName C_descriptionChecker;
    /** The highest custom driver ID known. */
    static juce::uint32 C_maxCustomDriverID;

    /** The script of a new driver. */
    static const juce::String C_scriptTemplate;
};
