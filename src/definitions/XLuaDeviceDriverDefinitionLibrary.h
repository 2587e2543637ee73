#pragma once

#include "definitions/XLuaDeviceDriverDefinition.h"
#include "definitions/XObjectDefinitionLibrary.h"
#include "services/XXMLUtility.h"

/** The installed Lua drivers. Custom drivers with a signature are also indexed by the hash
    of their SIGN (letter case counts). */
class XLuaDeviceDriverDefinitionLibrary : public XDefinitionLibraryOf<XLuaDeviceDriverDefinition>
{
public:
    XLuaDeviceDriverDefinitionLibrary() : XDefinitionLibraryOf ("XLuaDeviceDriverDefinitionLibrary") {}

    /** The base add, then the name checkers and, for a custom driver with a signature, the
        signature index. A definition the library does not hold enters neither. */
    bool xaddDefinition (XObjectDefinition* definition) override;
    void xremoveDefinition (XObjectDefinition* definition) override;

    /** Deletes every definition and empties the name checkers; the signature index stays. */
    void XcleanupLibraries() override;

    /** Installs or replaces the driver definitions of a Lua driver file; false when the file
        is missing, not a Lua driver file or does not parse, or when a definition fails (the
        others are still installed). */
    bool XreInstallLuaDriverXML (const juce::String& path);

    /** Sets the signature index entry of a custom driver (dropping its earlier entries). */
    void XindexSignature (juce::uint32 driverID, const juce::String& signature);

    /** Drops the signature index entries that name the driver. */
    void XforgetSignature (juce::uint32 driverID);

    /** Signature hash to custom driver ID. */
    juce::HashMap<juce::int64, juce::int32> signatureIndex;
};

/** Reading of Lua driver files, shared by the driver and the device parts of an install. */
class XLuaDriverFile
{
public:
    /** Checks and parses a driver file; null (logged with the given texts) when the path is
        empty, names no file, is not of the Lua driver type or does not parse. */
    static std::unique_ptr<juce::XmlElement> XreadDriverFile (const juce::String& path, const juce::String& notFoundText,
                                                              const juce::String& wrongTypeText, const juce::String& parseErrorText);

    /** The DEFINITION elements under QUELTO, LIBRARY and DRIVER_DEF, in order. */
    static juce::Array<const juce::XmlElement*> XdriverDefinitions (const juce::XmlElement& root);

    /** Reads every driver DEFINITION of a file into the library: over the definition of its ID
        (a reinstall, after which reinstalled is called) or as a new one. An element without ID
        is logged and makes the result false; with stopAtMissingID it also ends the install. */
    template <typename DefinitionType>
    static bool XinstallDefinitions (XObjectDefinitionLibrary& library, const juce::XmlElement& root, const juce::String& path,
                                     const juce::String& missingIDText, bool stopAtMissingID,
                                     const std::function<void (DefinitionType&)>& reinstalled)
    {
        bool result = true;

        for (auto* element : XdriverDefinitions (root))
        {
            const auto definitionID = (juce::uint32) XXMLUtility::XreadInt (element, "ID");

            if (definitionID == 0)
            {
                xlogError (missingIDText + path);

                if (stopAtMissingID)
                    return false;

                result = false;
                continue;
            }

            if (auto* existing = dynamic_cast<DefinitionType*> (library.XgetDefinition (definitionID)))
            {
                // A reinstall reads the file over the installed definition, which keeps its place.
                if (existing->XloadXML (element) == 0)
                    result = false;
                else if (reinstalled)
                    reinstalled (*existing);
            }
            else if (! library.xloadComponentDefinition (element))
            {
                result = false;
            }
        }

        return result;
    }

private:
    static void xlogError (const juce::String& text);
};
