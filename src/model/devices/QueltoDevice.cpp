/*
 * Holds the fixed name and asset tables of the device classes and the behaviour every project
 * device starts from. The central state is a pair, the unit pointer and its device ID: both set
 * means mapped, an ID without a pointer means the unit went away and the device waits for it,
 * neither means unmapped. Mapping and unmapping move the device in and out of the unit's listener
 * lists, and the unit's events then drive the same mapping code. Control by IP address keeps its
 * own ID and leaves that pair alone.
 */
#include "model/devices/QueltoDevice.h"

#include "model/devices/XDanteDevice.h"
#include "model/devices/XPelZidadidDevice.h"
#include "model/devices/XPelorandPanelDevices.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XTundrikControlDevice.h"
#include "model/devices/XVarnelBaseDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XZorumDevice.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XPelorandDeviceDefinition.h"
#include "definitions/XVarnelDeviceDefinition.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "net/units/XPhysicalDeviceManager.h"

//==============================================================================
// The device class tables: the child elements each device class accepts, the element names,
// the web assets a site master uploads and the single texts.

const juce::String XBaseDevice::C_allowedXMLNode[9] = {
    "SCHEMATIC", "MINI_PANEL", "TOUCH_PANEL", "PC_PANEL", "WEB_SERVER", "THIRD_PARTY_CONTROL", "SCHEDULER", "VARNEL_PANEL", "EXPANABLE_PANEL"
};

// The bound in brackets is part of the declaration in the class, so a name added here needs the
// new size in both places; too small a bound does not compile, too large a one leaves empty
// strings at the end.
const juce::String XPelorandMiniDevice::C_allowedXMLNode[1] = { "MINI_PANEL" };
const juce::String XPelorandPCDevice::C_allowedXMLNode[1] = { "PC_PANEL" };
const juce::String XPelorandTouchDevice::C_allowedXMLNode[1] = { "TOUCH_PANEL" };
const juce::String XPelorandSMDevice::C_allowedXMLNode[3] = { "WEB_SERVER", "SCHEDULER", "THIRD_PARTY_CONTROL" };
const juce::String XVarnelControlDevice::C_allowedXMLNode[1] = { "VARNEL_PANEL" };
const juce::String XTundrikControlDevice::C_allowedXMLNode[2] = { "TOUCH_LED_PANEL", "VARNEL_PANEL" };
const juce::String XZorumDevice::C_allowedXMLNode[1] = { "ZORUM_PANEL" };
const juce::String XQVTDorveDevice::C_allowedXMLNode[1] = { "ZORUM_PANEL" };

const juce::String XPelorandMiniDevice::C_elementName ("PELPANEL_MINI_DEVICE");
const juce::String XPelorandPCDevice::C_elementName ("PELPANEL_PC_DEVICE");
const juce::String XPelorandTouchDevice::C_elementName ("PELPANEL_TOUCH_DEVICE");
const juce::String XPelorandSMDevice::C_elementName ("PELORAND_SITE_MASTER_DEVICE");
const juce::String XPelZidadidDevice::C_elementName ("PELZIDADID_DEVICE");
const juce::String XDanteDevice::C_elementName ("DANTE_DEVICE");
const juce::String XGenericDevice::C_elementName ("GENERIC_DEVICE");
const juce::String XVarnelControlDevice::C_elementName ("VARNEL_CONTROL_DEVICE");
const juce::String XZorumDevice::C_elementName ("ZORUM_DEVICE");

// The attributes the Varnel-family devices write, each opened by its prefix.
const juce::String XVarnelControlDevice::C_passwordTag (" PASSWORD=\"");
// Each text starts with a space and ends with the opening quote, so it can follow the previous
// attribute directly; the value and the closing quote have to be added after it.
const juce::String XVarnelControlDevice::C_loadPasswordTag (" LOAD_PASSWORD=\"");
const juce::String XVarnelControlDevice::C_displayScreenMenuTag (" SCREEN_MENU=\"");
const juce::String XVarnelControlDevice::C_accessPasswordTag (" ACCESS_PASSWORD=\"");
const juce::String XVarnelControlDevice::C_accessTimeoutTag (" ACCESS_TIMEOUT=\"");
const juce::String XZorumDevice::C_passwordTag (" PASSWORD=\"");
const juce::String XZorumDevice::C_ctrlPasswordTag (" CTRL_PASSWORD=\"");
const juce::String XZorumDevice::C_qvtLogoNameTag (" LOGO=\"");
const juce::String XZorumDevice::C_qvtLogoDataTag (" LOGO_DATA=\"");
const juce::String XZorumDevice::C_initialLogoResource ("ZORUM_INIT_LOGO_png");
const juce::String XZorumDevice::C_initialLogoName ("defaultLogo.png");

// File names are matched letter for letter wherever the file system or web server is
// case-sensitive, so keep the capitals as they stand when an asset is renamed or added.
const juce::String XPelorandSMDevice::C_styleFileList[24] = {
    "Dial10X.png", "Dial1X.png", "Dial5X.png", "DialDown.png", "DialUp.png", "HMeterMask.png", "HorizontalThumb.png", "Image.png",
    "RotateThumb.png", "ToggleButtonOff.png", "ToggleButtonOn.png", "VerticalThumb.png", "VMeterMask.png", "XButton.css", "XHome.css",
    "XImage.css", "XLabel.css", "XMeter.css", "XOption.css", "XPresetButton.css", "XRectangle.css", "XSlider.css", "XTextDial.css", "XLed.css"
};

const juce::String XPelorandSMDevice::C_javascriptFileList[11] = {
    "XBaseCore.js", "XButton.js", "XImage.js", "XLabel.js", "XMeter.js", "XOption.js", "XPresetButton.js", "XRectangle.js",
    "XSlider.js", "XTextDial.js", "XLed.js"
};

const juce::String XPelorandSMDevice::C_cgiFileList[5] = { "XDSPRead.php", "XDSPReadPage.php", "XDSPUpdate.php", "XDSPWrite.php", "XLogin.php" };

const juce::String XBaseDevice::C_3rdPartyVendorName ("Unknown");
const juce::String XBaseDevice::C_deviceDefaultImageName ("device_default_png");
const juce::String XBaseDevice::C_deviceDefaultScreenName ("Page 1");
const juce::String XBaseDevice::C_queltoVendorName ("Quelto");
const juce::String XPelZidadidDevice::C_queltoVendorName ("Quelto");
const juce::String XPelZidadidDevice::C_deviceDefaultImageName ("device_default_png");
const juce::Array<juce::uint64> XBaseDevice::C_emptyAvailableList;

// The logos of the Dante makers known by the eight bytes of their manufacturer identifier: the
// name fills the bytes from the lowest one up (the rest zero), or, reversed, from the highest one
// down (the low bytes zero).
const XDanteDevice::XKnownVendorLogo XDanteDevice::C_danteKnownVendorLogo[9] = {
    { "Quelto",   false, "device_quelto_png" },
    { "Ashly",    true,  "device_ashley_png" },
    { "Yamaha",   false, "device_yamaha_png" },
    { "Bose",     true,  "device_bose_png" },
    { "RDL",      false, "device_rdl_png" },
    { "Ashly",    false, "device_ashley_png" },
    { "Powersft", false, "device_powersoft_png" },
    { "AtteroT",  false, "device_atterotech_png" },
    { "KArray",   true,  "device_karray_png" }
};
const juce::StringArray XVarnelBaseDevice::C_emptyStringArray;

//==============================================================================

XBaseDevice::XBaseDevice (XPhysicalDevice* unit)
{
    allowedChildElementNames = C_allowedXMLNode;
    // Has to equal the length of C_allowedXMLNode, as the table carries no end mark; change both
    // together.
    allowedChildElementNameCount = 9;

    // Without a unit the fields keep their defaults, null and 0, which is the unmapped state.
    if (unit != nullptr)
    {
        xregisterWithUnit (unit);
        mappedUnit = unit;

        // When the unit has no proxy or no ID record yet, the ID stays 0 although the unit is set.
        // XisOnline then answers false, and if such a unit goes away the device does not wait for
        // its return, as there is no ID to recognise it by.
        if (auto* proxy = unit->XgetDeviceProxy())
            if (auto record = proxy->XgetDeviceIDSnapshot())
                mappedDeviceID = (juce::int64) record->deviceID;
    }
}

XBaseDevice::~XBaseDevice()
{
    // Leaves the manager's list as well as the unit's: a device whose unit went away is listed
    // only with the manager, and an entry left in either list would point to a destroyed object.
    xstopWaitingForUnit();
    xunregisterFromUnit (mappedUnit);
    mappedUnit = nullptr;
    mappedDeviceID = 0;
    genericControlDeviceParameter.reset();
}

void XBaseDevice::xregisterWithUnit (XPhysicalDevice* unit)
{
    if (unit == nullptr)
        return;

    // Adding only when absent keeps one entry per list, so registering twice does not double the
    // callbacks and removing the first match later is enough.
    unit->statusListeners.addIfNotAlreadyThere (this);

    // A unit counts as Dante either by its own class or through an auxiliary Dante proxy, so both
    // have to be asked.
    if (dynamic_cast<XDantePhysicalDevice*> (unit) != nullptr || unit->XgetDanteAuxDeviceProxy() != nullptr)
    {
        unit->danteListeners.addIfNotAlreadyThere (this);
        unit->danteDetailListeners.addIfNotAlreadyThere (this);
    }
}

void XBaseDevice::xstopWaitingForUnit()
{
    // Asks for the manager only if it exists, so that destroying a device during shutdown does not
    // create it anew.
    if (auto* units = XPhysicalDeviceManager::XgetInstanceIfExists())
        units->XremoveDeviceAddedListener (this);
}

void XBaseDevice::xunregisterFromUnit (XPhysicalDevice* unit)
{
    if (unit == nullptr)
        return;

    // Out of the Dante lists whatever the unit can do now: a unit whose Dante module dropped out
    // after the mapping still lists the device, and calls it when the module comes back.
    unit->statusListeners.removeFirstMatchingValue (this);
    unit->danteListeners.removeFirstMatchingValue (this);
    unit->danteDetailListeners.removeFirstMatchingValue (this);
}

juce::String XBaseDevice::XgetDeviceModel()
{
    // Reads the model the mapped unit reports, not the one the design names. A missing unit, proxy
    // or ID record gives an empty text.
    if (mappedUnit != nullptr)
        if (auto* proxy = mappedUnit->XgetDeviceProxy())
            if (auto record = proxy->XgetDeviceIDSnapshot())
                return record->deviceModelName;

    return {};
}

juce::StringArray XBaseDevice::XgetMappableUnitModels()
{
    const auto model = XgetDevicePhysicalModelName();
    return model.isNotEmpty() ? juce::StringArray (model) : juce::StringArray();
}

bool XBaseDevice::XacceptsUnitModel (const juce::String& model)
{
    const auto models = XgetMappableUnitModels();

    // An empty list means no restriction and accepts even an empty model text. Otherwise the
    // comparison is exact, capitals included.
    if (models.isEmpty() || models.contains (model))
        return true;

    // This class is no XBaseObject itself, so the cast goes across to the other base of the family
    // device; it gives null for a device without one, which is then refused here.
    auto* object = dynamic_cast<XBaseObject*> (this);
    auto* own = object != nullptr ? XDefinitionLibraryManager::XgetDefinition ((juce::uint32) object->objectID) : nullptr;
    return own != nullptr && own->name == model;
}

bool XBaseDevice::XisOnline()
{
    // The ID alone is not enough: it is kept after the unit went away, while the pointer is null.
    if (mappedDeviceID == 0 || mappedUnit == nullptr)
        return false;

    auto* proxy = mappedUnit->XgetDeviceProxy();
    return proxy != nullptr && proxy->XgetProxyOnlineStatus();
}

bool XBaseDevice::XcheckConfigIPUsed (juce::String&, juce::String&)
{
    return false;
}

bool XBaseDevice::XmapPhysicalDevice (juce::int64 deviceID)
{
    // The old mapping goes before the new unit is looked up, so when a mapped device is given an
    // unknown ID it ends with no unit and ID 0.
    if (mappedUnit != nullptr)
        XunMapPhysicalDevice();

    auto* unit = XPhysicalDeviceManager::XgetInstance()->XgetDevice ((juce::uint64) deviceID);

    // Returns before anything else is touched: a device that was waiting for a lost unit keeps its
    // ID and its place in the manager's list, and goes on waiting.
    if (unit == nullptr)
        return false;

    xstopWaitingForUnit();
    xregisterWithUnit (unit);
    mappedDeviceID = deviceID;
    mappedUnit = unit;
    return true;
}

bool XBaseDevice::XunMapPhysicalDevice()
{
    xstopWaitingForUnit();
    xunregisterFromUnit (mappedUnit);
    mappedDeviceID = 0;
    mappedUnit = nullptr;
    return true;
}

juce::uint64 XBaseDevice::XcomputeControlDeviceID (const juce::String& ipAddress)
{
    unsigned char address[4] {};

    // The base alone stands for an unusable address. It is not 0, so it stays distinct from the
    // cleared state that XclearControlDeviceID sets.
    if (! XUtility::XconvertStringToIPAddress (ipAddress, address))
        return C_controlDeviceIDBase;

    return C_controlDeviceIDBase | ((juce::uint64) address[0] << 24) | ((juce::uint64) address[1] << 16)
                                 | ((juce::uint64) address[2] << 8) | (juce::uint64) address[3];
}

bool XBaseDevice::XsetControlDeviceID (const juce::String& ipAddress)
{
    // The text is stored as given, even when it is no IPv4 address, and the result is true in
    // either case; only the ID shows whether the address could be read.
    controlDeviceIP = ipAddress;
    controlDeviceID = XcomputeControlDeviceID (ipAddress);
    return true;
}

bool XBaseDevice::XclearControlDeviceID()
{
    controlDeviceIP = {};
    controlDeviceID = 0;
    return true;
}

void XBaseDevice::XupdateDanteIONamesFromPhysicalDevice (int&, int&)
{
}

juce::String XBaseDevice::XgetDeviceImageName()
{
    return mappedUnit != nullptr ? mappedUnit->XgetDeviceImageName() : C_deviceDefaultImageName;
}

int XBaseDevice::XgetNumIOPoints (QueltoIOType ioType, QueltoIOBehavior ioBehavior)
{
    return mappedUnit != nullptr ? mappedUnit->XgetNumIOPoints (ioType, ioBehavior) : 0;
}

void XBaseDevice::XsaveDevicePreProcessing (juce::HashMap<short, long long>&, juce::HashMap<short, long long>&,
                                             juce::HashMap<short, XDeviceGenericParameterID*>&, juce::HashMap<short, QueltoDSPType>&)
{
}

bool XBaseDevice::XcompileDevice (juce::HashMap<short, long long>&, juce::HashMap<short, long long>&,
                                  juce::HashMap<short, XDeviceGenericParameterID*>&, juce::HashMap<short, QueltoDSPType>&,
                                  bool&, juce::String&, bool&, QueltoDSPNetlistModifiedType&, juce::String&, QueltoResultStatus&)
{
    // Success with the output arguments untouched, so the caller's initial values stand for a
    // device that has nothing to compile.
    return true;
}

// These defaults report success and leave status and message alone, so a device without a part in
// a step does not stop it for the others.
bool XBaseDevice::XvalidateDeviceForSave (QueltoResultStatus&, juce::String&)                        { return true; }
bool XBaseDevice::XpushProjectPreProcessing (QueltoResultStatus&, juce::String&)                     { return true; }
bool XBaseDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>&, bool, bool, juce::String&) { return true; }
bool XBaseDevice::XpushProjectPostProcessing (QueltoResultStatus&, juce::String&)                    { return true; }
bool XBaseDevice::XretreveDataFromPhysicalDevice (QueltoResultStatus&, juce::String&)                { return true; }
bool XBaseDevice::XretreveDataFromGoneUnit (juce::uint64, int&, QueltoResultStatus&, juce::String&)   { return true; }

void XBaseDevice::XdeviceDestroyedHandler (XComponent* device)
{
    // Compares by identity, so the event of a unit this device is no longer mapped to changes
    // nothing.
    if (device == nullptr || device != mappedUnit)
        return;

    // Has to come before the pointer is cleared, since the pointer is the only way to the unit's
    // lists. mappedDeviceID is deliberately not reset here, unlike in XunMapPhysicalDevice.
    xunregisterFromUnit (mappedUnit);
    mappedUnit = nullptr;

    if (auto* units = XPhysicalDeviceManager::XgetInstanceIfExists(); units != nullptr && mappedDeviceID != 0)
        units->XaddDeviceAddedListener (this);
}

void XBaseDevice::XdeviceAddedHandler (XComponent* component)
{
    auto* unit = dynamic_cast<XPhysicalDevice*> (component);
    auto* proxy = unit != nullptr ? unit->XgetDeviceProxy() : nullptr;

    // The manager reports every new unit, so all but the awaited one are dropped here. The unit's
    // ID is cast to the signed type of the stored field to compare like with like.
    if (mappedUnit != nullptr || mappedDeviceID == 0 || proxy == nullptr || (juce::int64) proxy->XgetDeviceIDNumber() != mappedDeviceID)
        return;

    // Looks the unit up again by its ID, so the manager must already list it when it sends this
    // event; otherwise the device stays waiting.
    XmapPhysicalDevice (mappedDeviceID);
}

void XBaseDevice::XdeviceReplacedHandler (XComponent* device, XComponent* successor)
{
    auto* unit = dynamic_cast<XPhysicalDevice*> (successor);

    if (device == nullptr || device != mappedUnit || unit == nullptr || unit->XgetDeviceProxy() == nullptr)
        return;

    // Takes the successor's own ID, which need not equal the stored one. The old unit is still set
    // at this point, so the mapping call also takes the device out of that unit's lists.
    XmapPhysicalDevice ((juce::int64) unit->XgetDeviceProxy()->XgetDeviceIDNumber());
}

//==============================================================================
namespace XBaseDeviceDante
{
    /** The unit when it can answer for the interface; logs an interface number other than 0 and 1. */
    XPhysicalDevice* addressed (XPhysicalDevice* unit, int interfaceNumber, const char* operation)
    {
        if (unit == nullptr)
            return nullptr;

        // Checked after the unit, so a bad number is logged only when there is a unit. Interface 2
        // asked through XgetDanteDeviceIp logs that name and the 2, and the caller gets no
        // address.
        if (interfaceNumber != 0 && interfaceNumber != 1)
        {
            XLogger::Xlog (XLOG_ERROR, juce::String ("XBaseDevice->") + operation + ": Invalid interface Number " + juce::String (interfaceNumber));
            return nullptr;
        }

        return unit->XisDanteCapable() ? unit : nullptr;
    }
}

std::optional<XIPv4AddressBytes> XBaseDevice::XgetDanteDeviceIp (XPhysicalDevice* unit, int n)
{
    auto* u = XBaseDeviceDante::addressed (unit, n, "XgetDanteDeviceIp");
    return u != nullptr ? u->XgetDanteDeviceIp (n) : std::nullopt;
}

std::optional<XIPv4AddressBytes> XBaseDevice::XgetDanteDeviceSubnetMask (XPhysicalDevice* unit, int n)
{
    auto* u = XBaseDeviceDante::addressed (unit, n, "XgetDanteDeviceSubnetMask");
    return u != nullptr ? u->XgetDanteDeviceSubnetMask (n) : std::nullopt;
}

std::optional<XIPv4AddressBytes> XBaseDevice::XgetDanteDeviceGateway (XPhysicalDevice* unit, int n)
{
    auto* u = XBaseDeviceDante::addressed (unit, n, "XgetDanteDeviceGateway");
    return u != nullptr ? u->XgetDanteDeviceGateway (n) : std::nullopt;
}

bool XBaseDevice::XgetDanteDeviceDHCP (XPhysicalDevice* unit, int n)
{
    auto* u = XBaseDeviceDante::addressed (unit, n, "XgetDanteDeviceDHCP");
    // False covers both DHCP switched off and no answer at all; the address getters tell the two
    // apart by an empty optional, this one cannot.
    return u != nullptr && u->XgetDanteDeviceDHCP (n);
}

bool XBaseDevice::XisSupportVarnelControlElement()
{
    auto* component = dynamic_cast<XComponent*> (this);
    auto* definition = component != nullptr ? component->definition : nullptr;

    // A missing component or definition leaves a null pointer, for which both casts give null, so
    // the answer falls through to false.
    if (auto* pelorand = dynamic_cast<XPelorandDeviceDefinition*> (definition))
        return pelorand->VARNEL_CTL;

    if (auto* varnel = dynamic_cast<XVarnelDeviceDefinition*> (definition))
        return varnel->VARNEL_CTL;

    return false;
}
