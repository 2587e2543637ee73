/*
 * Keeps the identity of a Lua driver in a Dante block and checks it against the driver library.
 * Loading copies five text attributes into members; saving first refreshes four of them from the
 * driver found under objectID, so the file follows the library rather than what was loaded.
 * Validation uses the loaded signature to find a custom driver again, perhaps under another ID,
 * and remapping passes a new ID on to the panels among the children.
 */
#include "model/devices/XDanteDevice.h"

#include "definitions/QueltoObjectDefinition.h"
#include "definitions/XLuaDeviceDriverDefinition.h"
#include "model/panels/XControlPanelContainer.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XXMLUtility.h"

namespace XDanteLuaDeviceText
{
    // Each tag starts with a space, so attributes can be appended one after another to an open
    // element, and ends with the opening quote of its value. The attribute names have to match
    // those read in XloadXMLAttribute.
    const juce::String manufacturerTag (" LUA_MANF=\"");
    const juce::String authorTag (" LUA_AUTHOR=\"");
    const juce::String createDateTag (" LUA_CDATE=\"");
    const juce::String descriptionTag (" LUA_DESC=\"");
    const juce::String signatureTag (" LUA_SIGN=\"");

    // An empty value counts as success and leaves its attribute out.
    bool writeUnlessEmpty (juce::FileOutputStream* stream, const juce::String& tag, const juce::String& value)
    {
        return value.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, tag, value);
    }
}

bool XDanteLuaDevice::XloadXMLAttribute (juce::XmlElement* element)
{
    XDanteDevice::XloadXMLAttribute (element);
    luaManufacturer = XXMLUtility::XreadText (element, "LUA_MANF");
    luaDescription = XXMLUtility::XreadText (element, "LUA_DESC");
    luaAuthor = XXMLUtility::XreadText (element, "LUA_AUTHOR");
    luaCreateDate = XXMLUtility::XreadText (element, "LUA_CDATE");
    luaSignature = XXMLUtility::XreadText (element, "LUA_SIGN");
    return true;
}

bool XDanteLuaDevice::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    using namespace XDanteLuaDeviceText;

    if (! XDanteDevice::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    // The ID is tested before it is narrowed to 32 bits, so an ID outside the Lua driver range
    // does not reach the lookup.
    auto* driver = XisLuaDriverID (objectID) ? XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition ((juce::uint32) objectID) : nullptr;

    if (driver == nullptr)
        return true;

    // The identity is the installed driver's; the stored signature is kept as it was read.
    luaManufacturer = driver->manufacturer;
    luaAuthor = driver->AUTHOR;
    luaCreateDate = driver->C_DATE;
    luaDescription = driver->description;

    // The chain stops at the first failed append, so a false result can leave the element partly
    // written. The signature is written only for IDs from C_firstCustomDriverID upwards.
    return writeUnlessEmpty (stream, manufacturerTag, luaManufacturer)
        && writeUnlessEmpty (stream, authorTag, luaAuthor)
        && writeUnlessEmpty (stream, createDateTag, luaCreateDate)
        && writeUnlessEmpty (stream, descriptionTag, luaDescription)
        && (objectID < C_firstCustomDriverID || XXMLUtility::XappendEscapedTagValue (stream, signatureTag, driver->SIGN));
}

bool XDanteLuaDevice::XreConstructIOPointsFromDefinition()
{
    auto* device = XgetDeviceDefinition();

    // Type 0 takes the definition's own counts and type 1 its network counts. They are set before
    // the base rebuild, which then runs with the adjusted card.
    if (device != nullptr && masterCard != nullptr && masterCard->XisConfigurable())
    {
        // Each count is tried on its own: a refused one does not stop the others.
        masterCard->XsetCustomInputPointsForType (0, device->NUM_IN);
        masterCard->XsetCustomOutputPointsForType (0, device->NUM_OUT);
        masterCard->XsetCustomInputPointsForType (1, device->NUM_NET_IN);
        masterCard->XsetCustomOutputPointsForType (1, device->NUM_NET_OUT);
    }

    return XCardConnectivityComponent::XreConstructIOPointsFromDefinition();
}

bool XDanteLuaDevice::XreMapObjectID (QueltoObjectID newObjectID)
{
    // The panels are told the new ID whether or not the base call reports a rebuild.
    const bool rebuilt = XConnectivityComponent::XreMapObjectID (newObjectID);

    for (auto* child : children)
        if (auto* panel = dynamic_cast<XControlPanelContainer*> (child))
            panel->XreMapLuaDriver (newObjectID);

    return rebuilt;
}

// A driver below C_firstCustomDriverID passes with driverID 0 and changed false, so 0 on success
// is no failure. For a custom driver, a block with ID n whose signature is found under n + 3 gives
// driverID n + 3 and changed true. An ID that is no Lua driver ID is only logged and leaves
// message alone.
bool XDanteLuaDevice::XcheckAndValidateCustomLuaDriver (juce::int32& driverID, bool& changed, juce::String& message)
{
    driverID = 0;
    changed = false;
    const auto id = (juce::int64) objectID;

    if (! XisLuaDriverID (id))
    {
        XLogger::Xlog (XLOG_ERROR, "XDanteLuaDevice::XcheckValidCustomLuaDriver: Object ID not Lua device : " + juce::String (id));
        return false;
    }

    // Called on the two failure paths only, and built from the loaded members because the
    // definition may be absent there.
    auto details = [this]
    {
        juce::String text;
        const juce::String indent ("\n      - ");
        text << indent << XLabelText::XgetLabel (405) << luaDescription
             << indent << XLabelText::XgetLabel (24) << luaManufacturer
             << indent << XLabelText::XgetLabel (401) << luaAuthor
             << indent << XLabelText::XgetLabel (935) << luaCreateDate;
        return text;
    };

    if (id < C_firstCustomDriverID)
    {
        if (auto* driver = XDefinitionLibraryManager::XgetLuaDeviceDriverDefinition ((juce::uint32) id))
        {
            driver->XupdateDriverDefinitionStatus();

            if (driver->cached)
                return true;
        }

        message = XLiteral::XgetLiteral (466) + juce::String (id) + details() + XLiteral::XgetLiteral (468);
        return false;
    }

    // The signature alone decides here; the stored ID serves only for the comparison below.
    driverID = (juce::int32) XDefinitionLibraryManager::XsearchLuaDefinitionIDWithSignature (luaSignature);

    if (driverID > 0)
    {
        changed = driverID != id;
        return true;
    }

    message = XLiteral::XgetLiteral (467) + juce::String (id) + details();
    return false;
}
