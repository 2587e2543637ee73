#include "definitions/XLuaDeviceDriverDefinitionLibrary.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

bool XLuaDeviceDriverDefinitionLibrary::xaddDefinition (XObjectDefinition* definition)
{
    if (! XObjectDefinitionLibrary::xaddDefinition (definition))
        return false;

    XLuaDeviceDriverDefinition::C_nameChecker.XaddName (definition->name);
    XLuaDeviceDriverDefinition::C_descriptionChecker.XaddName (definition->description);

    if (auto* driver = dynamic_cast<XLuaDeviceDriverDefinition*> (definition);
        driver != nullptr && driver->SIGN.isNotEmpty() && XLuaDeviceDriverDefinition::XisCustomDriverID (driver->ID))
        XindexSignature (driver->ID, driver->SIGN);

    return true;
}

void XLuaDeviceDriverDefinitionLibrary::xremoveDefinition (XObjectDefinition* definition)
{
    if (definition != nullptr)
    {
        if (XLuaDeviceDriverDefinition::XisCustomDriverID (definition->ID))
            XforgetSignature (definition->ID);

        XLuaDeviceDriverDefinition::C_nameChecker.XreleaseName (definition->name);
        XLuaDeviceDriverDefinition::C_descriptionChecker.XreleaseName (definition->description);
    }

    XObjectDefinitionLibrary::xremoveDefinition (definition);
}

void XLuaDeviceDriverDefinitionLibrary::XcleanupLibraries()
{
    XObjectDefinitionLibrary::XcleanupLibraries();
    XLuaDeviceDriverDefinition::C_nameChecker.XclearNames();
    XLuaDeviceDriverDefinition::C_descriptionChecker.XclearNames();
}

void XLuaDeviceDriverDefinitionLibrary::XforgetSignature (juce::uint32 driverID)
{
    juce::Array<juce::int64> keys;

    for (juce::HashMap<juce::int64, juce::int32>::Iterator it (signatureIndex); it.next();)
        if ((juce::uint32) it.getValue() == driverID)
            keys.add (it.getKey());

    for (auto key : keys)
        signatureIndex.remove (key);
}

void XLuaDeviceDriverDefinitionLibrary::XindexSignature (juce::uint32 driverID, const juce::String& signature)
{
    XforgetSignature (driverID);
    signatureIndex.set (signature.hashCode64(), (juce::int32) driverID);
}

bool XLuaDeviceDriverDefinitionLibrary::XreInstallLuaDriverXML (const juce::String& path)
{
    const auto root = XLuaDriverFile::XreadDriverFile (path,
        "XLuaDeviceDriverDefinitionLibrary->XinstallLuaDriverXML: Driver file not found. Skipping config file : ",
        "XLuaDeviceDriverDefinitionLibrary->XinstallLuaDriverXML: invalid XML Type detected in file:",
        "XLuaDeviceDriverDefinitionLibrary->XinstallLuaDriverXML: Cannot Parse XML from file:");

    if (root == nullptr)
        return false;

    return XLuaDriverFile::XinstallDefinitions<XLuaDeviceDriverDefinition> (*this, *root, path,
        "XLuaDeviceDriverDefinitionLibrary->XinstallLuaDriverXML: Cannot obtain proper protocol ID for file : ", false,
        [this] (XLuaDeviceDriverDefinition& driver)
        {
            if (XLuaDeviceDriverDefinition::XisCustomDriverID (driver.ID))
                XindexSignature (driver.ID, driver.SIGN);
        });
}

//==============================================================================
std::unique_ptr<juce::XmlElement> XLuaDriverFile::XreadDriverFile (const juce::String& path, const juce::String& notFoundText,
                                                                  const juce::String& wrongTypeText, const juce::String& parseErrorText)
{
    const juce::File file = juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();

    if (path.isEmpty() || ! file.existsAsFile())
    {
        XLogger::Xlog (XLOG_ERROR, notFoundText + path);
        return {};
    }

    juce::String application, version;
    QueltoOemID oem {};

    if (XXMLUtility::XretrieverQueltoXMLType (file, application, version, oem) != QUELTO_XML_TYPE_LUA_DRIVER)
    {
        XLogger::Xlog (XLOG_ERROR, wrongTypeText + path);
        return {};
    }

    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    juce::String error;
    auto root = XXMLUtility::XparseXMLData (bytes.getData(), bytes.getSize(), error);

    if (root == nullptr)
        XLogger::Xlog (XLOG_ERROR, parseErrorText + path + " *** Error : " + error);

    return root;
}

void XLuaDriverFile::xlogError (const juce::String& text)
{
    XLogger::Xlog (XLOG_ERROR, text);
}

juce::Array<const juce::XmlElement*> XLuaDriverFile::XdriverDefinitions (const juce::XmlElement& root)
{
    juce::Array<const juce::XmlElement*> definitions;

    if (! XXMLUtility::XtagIs (&root, "QUELTO"))
        return definitions;

    for (auto* library : root.getChildIterator())
        if (XXMLUtility::XtagIs (library, "LIBRARY"))
            for (auto* driver : library->getChildIterator())
                if (XXMLUtility::XtagIs (driver, "DRIVER_DEF"))
                    for (auto* definition : driver->getChildIterator())
                        if (XXMLUtility::XtagIs (definition, "DEFINITION"))
                            definitions.add (definition);

    return definitions;
}

//==============================================================================
bool XVarnelDeviceDefinitionLibrary::XreInstallLuaDriverDeviceXML (const juce::String& path)
{
    const auto root = XLuaDriverFile::XreadDriverFile (path,
        "XVarnelDeviceDefinitionLibrary->XreInstallLuaDriverDeviceXML: Driver file not found. Skipping config file : ",
        "XVarnelDeviceDefinitionLibrary->XinstallLuaDriverDeviceXML: invalid XML Type detected in file:",
        "XVarnelDeviceDefinitionLibrary->XreInstallLuaDriverDeviceXML: Cannot Parse XML from file:");

    if (root == nullptr)
        return false;

    return XLuaDriverFile::XinstallDefinitions<XVarnelDeviceDefinition> (*this, *root, path,
        "XVarnelDeviceDefinitionLibrary->XreInstallLuaDriverDeviceXML: Cannot obtain proper protocol ID for file : ", true, {});
}
