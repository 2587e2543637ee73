/*
 * Creates, compiles and uploads a DSP device together with the web control pages it serves.
 * XcreateDefaultChild gives it a schematic and a web server child; XcompileDevice then makes the
 * images, the picture list and the pages in the device's web folder. XpushProjectToPhysicalDevice
 * lists those files in webFileList and hands everything to the mapped unit, so a compile has to
 * come first. Compile and push share the image members and the two lists, and both must use the
 * same page file names. Preset recall goes through the unit's proxy and can be checked against the
 * last load.
 */
#include "model/devices/XBrimcastelDSPDevice.h"

#include "definitions/XVarnelDeviceDefinition.h"
#include "ids/images/XDSPBrimcastelNetlist.h"
#include "ids/images/XDSPCardPreset.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/dsp/XBrimcastelSchematicContainer.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "model/panels/XPanelUnitImageNames.h"
#include "model/panels/XWebPanelFiles.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectWebServer.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"

const juce::String XBrimcastelDSPDevice::C_allowedXMLNode[2] = { "BRIMCASTEL_SCHEMATIC", "BRIMCASTEL_WEB_SERVER" };

const juce::String XBrimcastelDSPDevice::C_styleFileList[25] = {
    "Dial10X.png", "Dial1X.png", "Dial5X.png", "DialDown.png", "DialUp.png", "HMeterMask.png", "HorizontalThumb.png", "Image.png",
    "RotateThumb.png", "ToggleButtonOff.png", "ToggleButtonOn.png", "VerticalThumb.png", "VMeterMask.png", "XButton.css", "XHome.css",
    "XImage.css", "XLabel.css", "XMeter.css", "XOption.css", "XPresetButton.css", "XRectangle.css", "XSlider.css", "XTextDial.css",
    "XTextBox.css", "XLed.css"
};

const juce::String XBrimcastelDSPDevice::C_javascriptFileList[12] = {
    "XBrimcastelBaseCore.js", "XButton.js", "XImage.js", "XLabel.js", "XMeter.js", "XOption.js", "XPresetButton.js", "XRectangle.js",
    "XSlider.js", "XTextDial.js", "XLed.js", "XTextBox.js"
};

XBrimcastelDSPDevice::XBrimcastelDSPDevice (XPhysicalDevice* unit) : XVarnelDSPDevice (unit)
{
    // The base gets a pointer to the static array and a separate count, so the count has to change
    // with the array.
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 2;
}

XBrimcastelDSPDevice::~XBrimcastelDSPDevice()
{
    panelImageList = nullptr;
    webFileList = nullptr;
}

void XBrimcastelDSPDevice::XobjectInitialize()
{
    XVarnelDSPDevice::XobjectInitialize();
    webOption = true;
    XpropagateParentModifiedState (true);
}

void XBrimcastelDSPDevice::XobjectClone (XBaseObject* target, bool deep)
{
    XVarnelDSPDevice::XobjectClone (target, deep);

    // The base has already copied its part by now; a target of another type is logged and does not
    // undo that copy.
    if (dynamic_cast<XBrimcastelDSPDevice*> (target) == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelDSPDevice::XobjectClone: Invalid object type!");
}

void XBrimcastelDSPDevice::xmakeFamilyImages()
{
    netlistImage = new XDSPBrimcastelNetlist();
    presetImage = new XDSPBrimcastelPreset();
}

// Returns the first web server among the children, or null when there is none; compile and push
// both test for null and go on without pages.
XBrimcastelWebServerContainer* XBrimcastelDSPDevice::XgetWebServerContainer() const
{
    for (auto* child : children)
        if (auto* server = dynamic_cast<XBrimcastelWebServerContainer*> (child))
            return server;

    return nullptr;
}

juce::File XBrimcastelDSPDevice::XgetWebFolder() const
{
    return XWebPanelFiles::XgetDeviceWebFolder (componentID);
}

bool XBrimcastelDSPDevice::XcreateDefaultChild()
{
    // The new schematic stays in an owning pointer until XaddChild takes it, so a failure before
    // that point frees it and leaves the children as they were.
    auto schematic = XObjectFactory::XcreateOwned<XBrimcastelSchematicContainer> (130028, this);
    auto* device = XgetDeviceDefinition();

    // The tests run from left to right: the device definition must exist before its CHILD name is
    // read, and the name must not be empty before the template is loaded.
    if (schematic == nullptr || device == nullptr || device->CHILD.isEmpty()
        || ! schematic->XloadContainerXMLFromResource (device->CHILD.toRawUTF8()))
    {
        XLogger::Xlog (XLOG_ERROR, "XBrimcastelDSPDevice::XcreateDefaultChild: Error creating child schematic");
        return false;
    }

    schematic->pureAW = device->FIXED_ARCHI;
    // release() empties the owning pointer, so the plain pointer is kept here for the card module
    // step after the schematic has joined the children.
    auto* added = schematic.get();
    XaddChild (schematic.release());
    xupdateSchematicPhysicalIO();
    xaddDefaultCardModules (*added, false);

    // A web server that cannot be created does not fail the method: the device then stands with
    // its schematic alone.
    if (auto server = XObjectFactory::XcreateOwned<XBrimcastelWebServerContainer> (130029, this))
    {
        server->XcreateDefaultChild();
        XaddChild (server.release());
    }

    return true;
}

//==============================================================================
bool XBrimcastelDSPDevice::XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                           juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                           juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                                           bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                                           QueltoResultStatus& status)
{
    // The cast gives null for an unmapped device and for a unit of another kind.
    auto* unit = dynamic_cast<XBrimcastelDSPPhysicalDevice*> (mappedUnit);

    // Ends with true before any list is replaced, so lists of an earlier compile stay. The code
    // below uses unit without testing it again and relies on XtakePart giving null when told there
    // is no unit.
    if (XDeviceCompileStep::XtakePart (*this, unit != nullptr, included, target, status) == nullptr)
        return true;

    auto* project = xgetProjectForCompile (status);

    if (project == nullptr)
        return false;

    // Both lists are made anew for each compile and carry the mapped unit's ID. They exist before
    // the images are compiled, so a failure there leaves new, empty lists behind.
    webFileList = new XPelorandWebFileListConfig();
    webFileList->deviceID = (juce::uint64) mappedDeviceID;
    webFileList->XclearArrays();
    panelImageList = new XPelorandPanelImageConfig();
    panelImageList->deviceID = (juce::uint64) mappedDeviceID;

    juce::String touchPanelHash;

    if (! xcompileImages (*project, unit, dspDeviceIDs, touchPanelHash, status, message))
        return false;

    // The flag is only ever raised here: an offline unit leaves the caller's value as it is.
    if (unit->XisUnitOnline())
        online = true;

    // A Brimcastel unit's design is never compared with what it holds.
    modifiedType = QUELTO_NETLIST_DIFFERENT;
    auto* server = XgetWebServerContainer();

    // Without a web server the compile has still succeeded; the picture list simply stays empty.
    if (server == nullptr)
        return true;

    // The list first: the pages and their scripts name the pictures as the unit receives them.
    XPelorandSMDevice::XgenericGenerateImageList (server->children, panelImageList.get(), status, message);
    // The scope object has to be a named local: it lives until the return below has finished,
    // which covers the whole page compile.
    const XPanelUnitImageNames::XScope unitNames (panelImageList.get());
    return xCompileWebPanels (deviceIDs, dspDeviceIDs, genericParameters, dspTypes, server->children, status, message);
}

bool XBrimcastelDSPDevice::xCompileWebPanels (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                              juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                              juce::HashMap<short, QueltoDSPType>& dspTypes, juce::Array<XBaseObject*>& pages,
                                              QueltoResultStatus& status, juce::String& message)
{
    // The work is shared with XPelorandSMDevice; this device adds its project and its own web
    // folder. XcompileDevice fills panelImageList before it calls this method.
    return XPelorandSMDevice::XgenericCompileWebPanels (xgetProject(), deviceIDs, dspDeviceIDs, genericParameters, dspTypes, pages, status,
                                                        message, XgetWebFolder(), 1);
}

bool XBrimcastelDSPDevice::XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool, juce::String& message)
{
    juce::String projectPath;

    if (! xstartPush (message, projectPath))
        return false;

    auto* unit = dynamic_cast<XBrimcastelDSPPhysicalDevice*> (mappedUnit);

    // These failures keep the images: a new mapping or design can still use them.
    if (unit == nullptr)
    {
        message << XDevicePushStep::XnotMappedText (name);
        return false;
    }

    // These objects come from a compile. With one of them null there is nothing complete to send,
    // so the push stops before it touches the unit.
    if (netlistImage == nullptr || presetImage == nullptr || schematicImage == nullptr || thirdPartyConfigImage == nullptr
        || webFileList == nullptr)
    {
        message << XDevicePushStep::XlineFor (68, name);
        return false;
    }

    if (xgetSchematic() == nullptr)
    {
        message << XDevicePushStep::XlineFor (69, name);
        return false;
    }

    // The device's own folder: what another device compiled is never listed.
    const auto web = XgetWebFolder();
    // Clearing first keeps a repeated push from listing the same files twice.
    webFileList->XclearArrays();
    // The first argument is the file's full path on this computer, the second the relative name it
    // is listed under.
    webFileList->XaddFileNameToList (web.getChildFile ("index.html").getFullPathName(), "index.html");

    // Style sheets, pictures and scripts are program resources, not files of the web folder.
    // "XButton.css", for example, is listed as "styles/XButton.css".
    for (auto& style : C_styleFileList)
        webFileList->XaddResourceNameToList (style, "styles/" + style);

    for (auto& script : C_javascriptFileList)
        webFileList->XaddResourceNameToList (script, "javascript/" + script);

    // The pages the compile wrote, under the names it gave them.
    if (auto* server = XgetWebServerContainer())
    {
        for (const auto& pageFile : XWebPanelFiles::XgetPageFiles (server->children))
        {
            const auto html = pageFile.stem + ".html";
            // The name is built from the page's index and has to match the script the compile
            // wrote: index 2 gives "XObjectList_2.js", listed as "javascript/XObjectList_2.js".
            const auto script = "XObjectList_" + juce::String (pageFile.index) + ".js";
            webFileList->XaddFileNameToList (web.getChildFile (html).getFullPathName(), html);
            webFileList->XaddFileNameToList (web.getChildFile ("javascript").getChildFile (script).getFullPathName(), "javascript/" + script);
        }
    }

    const bool pushed = unit->XloadDeviceNetlistSchematic (netlistImage.get(), presetImage.get(), schematicImage.get(), thirdPartyConfigImage.get(),
                                                           webFileList.get(), panelImageList.get(), ! associatedControlDevices.isEmpty(), name,
                                                           projectPath, fullLoad);

    // The caller's array gains the unit only after a successful upload; a failure adds a line with
    // the device's name to the message instead.
    if (pushed)
        units.add (unit);
    else
        message << XLiteral::XgetLiteral (67) << name << "\n";

    // Reached after a failed upload too, unlike the early returns above, so a further push needs a
    // new compile to make the images again.
    xdropImages();
    return pushed;
}

bool XBrimcastelDSPDevice::XactivateDevicePreset (bool online, juce::uint16 preset, const juce::String& presetName)
{
    // The base's template does the work; the two type arguments tell it which unit and proxy
    // classes to use.
    return xactivatePreset<XBrimcastelDSPPhysicalDevice, XBrimcastelDSPDeviceProxy> (online, preset, presetName);
}

bool XBrimcastelDSPDevice::XunitHoldsPreset (juce::uint16 preset, const juce::String& presetName, juce::String& unitName)
{
    auto* unit = dynamic_cast<XBrimcastelDSPPhysicalDevice*> (mappedUnit);
    auto* proxy = unit != nullptr ? dynamic_cast<XBrimcastelDSPDeviceProxy*> (unit->XgetDeviceProxy()) : nullptr;
    std::map<juce::String, juce::String> loaded;

    // Covers a missing unit, a unit of another kind, a missing proxy and a proxy with no load to
    // report. In all of them the answer is true, so the recall is not held back for lack of
    // knowledge.
    if (proxy == nullptr || ! proxy->XgetLoadedPresets (loaded))
        return true;

    // Looked up under the name as a load writes it (a long one cut alike). A preset that holds
    // no value of this device is not in a load, and there is nothing of it to recall.
    const auto compiled = xcompilePresetsNow (*unit);

    // An empty preset name skips the comparison and ends in false.
    if (auto* presets = dynamic_cast<XDSPBrimcastelPreset*> (compiled.get()); presets != nullptr && presetName.isNotEmpty())
    {
        const auto& text = presets->XgetPresetText (preset);
        const auto found = loaded.find (presets->XgetPresetName (preset));

        // A preset found in the load must have the same text as the project's now. One that is not
        // found passes only if its text is empty: a preset with values that was never loaded gives
        // false, one without values gives true.
        if (found != loaded.end() ? found->second == text : text.isEmpty())
            return true;
    }

    // Written only when the answer is false. The unit cannot be null here, because a proxy was
    // found through it.
    unitName = unit->XgetNameAndAddress();
    return false;
}
