#include "definitions/XLuaDeviceDriverDefinition.h"

#include "ids/XGenericParameterID.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

XUniqueName XLuaDeviceDriverDefinition::C_nameChecker;
XUniqueName XLuaDeviceDriverDefinition::C_descriptionChecker;
juce::uint32 XLuaDeviceDriverDefinition::C_maxCustomDriverID = XLuaDeviceDriverDefinition::C_firstCustomDriverID;

XLuaDeviceDriverDefinition::XLuaDeviceDriverDefinition()
{
    XLuaDeviceDriverDefinition::XinitDefinitionForLuaDriver();
}

void XLuaDeviceDriverDefinition::XinitDefinitionForLuaDriver()
{
    XCardBasedDeviceDefinition::XinitDefinitionForLuaDriver();

    name = "NewDriver";

    while (C_nameChecker.XisNameUsed (name))
        name = C_nameChecker.XgenerateName (name);

    description = "Custom Lua Driver";

    while (C_descriptionChecker.XisNameUsed (description))
        description = C_descriptionChecker.XgenerateName (description);

    LUA_SCRIPT = C_scriptTemplate;
    VERSION = "1.0.0";
    AUTHOR = juce::SystemStats::getFullUserName();
    C_DATE = XUtility::XgetCurrentTimeStampUpToSecond();
    M_DATE = C_DATE;
    custom = true;
    deviceParameters.clear();
}

juce::uint32 XLuaDeviceDriverDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XCardBasedDeviceDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    SIGN = XXMLUtility::XreadText (element, "SIGN");
    VERSION = XXMLUtility::XreadText (element, "VERSION");
    LUA_SCRIPT = XXMLUtility::XreadText (element, "LUA_SCRIPT");
    AUTHOR = XXMLUtility::XreadText (element, "AUTHOR");
    C_DATE = XXMLUtility::XreadText (element, "C_DATE");
    M_DATE = XXMLUtility::XreadText (element, "M_DATE");
    custom = XXMLUtility::XreadFlag (element, "CUSTOM");

    if (const auto url = XXMLUtility::XreadText (element, "DL_URL"); url.isNotEmpty())
        DL_URL = url;

    NUM_IN = (juce::uint16) XXMLUtility::XreadInt (element, "NUM_IN");
    NUM_OUT = (juce::uint16) XXMLUtility::XreadInt (element, "NUM_OUT");
    NUM_NET_IN = (juce::uint16) XXMLUtility::XreadInt (element, "NUM_NET_IN");
    NUM_NET_OUT = (juce::uint16) XXMLUtility::XreadInt (element, "NUM_NET_OUT");

    deviceParameters.clear();

    for (auto* child : element->getChildIterator())
    {
        if (! XXMLUtility::XtagIs (child, "DEVICE_PARAM_ID"))
            continue;

        auto parameter = std::make_unique<XGenericParameterIDDescription>();

        if (parameter->XloadXML (child) >= 0)
            deviceParameters.add (parameter.release());
    }

    XupdateDriverDefinitionStatus();
    return result;
}

bool XLuaDeviceDriverDefinition::XupdateXML (juce::OutputStream* stream)
{
    const auto count = [stream] (juce::uint16 value, const char* attribute)
    {
        return value == 0 || XXMLUtility::XappendAttribute (stream, attribute, juce::String ((unsigned int) value));
    };
    const auto text = [stream] (const juce::String& value, const char* attribute)
    {
        return value.isEmpty() || XXMLUtility::XappendEscapedAttribute (stream, attribute, value);
    };

    if (! (XXMLUtility::XappendText (stream, XXMLUtility::C_snewline + XXMLUtility::C_slt + "DEFINITION")
           && XCardBasedDeviceDefinition::XupdateXML (stream)
           // The signature is text from outside like any other and is escaped like it.
           && XXMLUtility::XappendEscapedAttribute (stream, "SIGN", SIGN)
           && count (NUM_IN, "NUM_IN") && count (NUM_OUT, "NUM_OUT")
           && count (NUM_NET_IN, "NUM_NET_IN") && count (NUM_NET_OUT, "NUM_NET_OUT")
           && text (VERSION, "VERSION") && text (AUTHOR, "AUTHOR") && text (C_DATE, "C_DATE") && text (M_DATE, "M_DATE")
           && (! custom || XXMLUtility::XappendAttribute (stream, "CUSTOM", XXMLUtility::C_strue))
           && (LUA_SCRIPT.isEmpty() || XXMLUtility::XappendText (stream, XXMLUtility::C_sspace + XXMLUtility::C_snewline + "LUA_SCRIPT"
                                                             + XXMLUtility::C_sequal + XXMLUtility::C_squot
                                                             + XXMLUtility::XconvertTextForXML (LUA_SCRIPT) + XXMLUtility::C_squot))
           && XXMLUtility::XappendText (stream, XXMLUtility::C_snewline + ">")))
        return false;

    for (auto* parameter : deviceParameters)
        if (parameter != nullptr && ! parameter->XupdateXML (stream, "DEVICE_PARAM_ID"))
            return false;

    return XXMLUtility::XappendText (stream, XXMLUtility::C_snewline + "</DEFINITION>");
}

void XLuaDeviceDriverDefinition::XcloneObject (XObjectDefinition* target)
{
    XCardBasedDeviceDefinition::XcloneObject (target);
    auto* other = dynamic_cast<XLuaDeviceDriverDefinition*> (target);

    if (other == nullptr || other == this)
        return;

    other->LUA_SCRIPT = LUA_SCRIPT;
    other->custom = custom;
    other->deviceParameters.clear();

    for (auto* parameter : deviceParameters)
        if (parameter != nullptr)
            other->deviceParameters.add (new XGenericParameterIDDescription (*parameter));
}

void XLuaDeviceDriverDefinition::XupdateDriverDefinitionStatus()
{
    const juce::File file (XgetLuaDriverCachedFileFullName (ID));
    downloadRequested = false;

    if (! file.existsAsFile())
    {
        cached = false;
        return;
    }

    juce::String application, version;
    QueltoOemID oem {};
    cached = XXMLUtility::XretrieverQueltoXMLType (file, application, version, oem) == QUELTO_XML_TYPE_LUA_DRIVER;
}

void XLuaDeviceDriverDefinition::XinitializeDeviceParameterIDData (XDeviceGenericParameterID* image) const
{
    if (image == nullptr)
        return;

    image->XclearData();

    for (auto* parameter : deviceParameters)
        if (parameter != nullptr)
            parameter->XappendDeviceAttribute (*image);
}

void XLuaDeviceDriverDefinition::XinitializeLuaDriverParameterIDData (XDSPGenericParameterID* parameter)
{
    if (parameter == nullptr)
        return;

    parameter->XclearData();
    parameter->XaddKeyAttr (juce::String ("Default"));
}

juce::String XLuaDeviceDriverDefinition::XgetLuaDriverCachedDirectory()
{
    if (! XSystemSetting::C_classInitialized)
        XSystemSetting::XsingletonInitialization();

    return XSystemSetting::C_Singleton.appDataFolder + "/LuaDriverCache/";
}

juce::String XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileName (juce::uint32 driverID)
{
    return "Lua_" + juce::String (driverID) + ".xml";
}

juce::String XLuaDeviceDriverDefinition::XgetLuaDriverCachedFileFullName (juce::uint32 driverID)
{
    return XgetLuaDriverCachedDirectory() + XgetLuaDriverCachedFileName (driverID);
}

juce::uint32 XLuaDeviceDriverDefinition::XnextFreeCustomDriverID (juce::uint32 after)
{
    auto driverID = juce::jmax (after, C_maxCustomDriverID) + 1;

    // Bounded: a cache of that many files is no cache the program made.
    for (int skipped = 0; skipped < 100000 && XgetLuaDriverCachedDirectory().isNotEmpty()
                          && juce::File (XgetLuaDriverCachedFileFullName (driverID)).exists(); ++skipped)
        ++driverID;

    return driverID;
}

juce::int32 XLuaDeviceDriverDefinition::XgetLuaDriverIDFromFileName (const juce::String& fileName)
{
    const auto start = fileName.lastIndexOf ("Lua_");
    const auto end = fileName.lastIndexOf (".xml");

    if (start < 0 || end < start + 4)
        return 0;

    return XUtility::XatoiText (fileName.substring (start + 4, end));
}
