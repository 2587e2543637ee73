#pragma once

#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XVarnelDSPDevice.h"

class XBrimcastelWebServerContainer;

/** A Brimcastel DSP unit as a project device: a Varnel DSP device whose schematic is the
    Brimcastel kind (with a default Dante card module) and which serves web control pages from
    its web-server container. Its compile makes the Brimcastel images, always counts the unit's
    design as different and compiles the pages into its own web folder; its push lists the web
    files for the unit's upload with the design download. */
class XBrimcastelDSPDevice : public XVarnelDSPDevice
{
public:
    explicit XBrimcastelDSPDevice (XPhysicalDevice* unit = nullptr);
    ~XBrimcastelDSPDevice() override;

    /** The Varnel initialisation with the web option on. */
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;

    /** The Brimcastel schematic of the model's template (its default Dante card) and a web
        server with its first page. */
    bool XcreateDefaultChild() override;

    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                         juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                         bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override;

    /** The design download with the web files; no Dante step. */
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;

    /** Online through the Brimcastel unit's proxy (command 21); offline the schematics apply it. */
    bool XactivateDevicePreset (bool online, juce::uint16 preset, const juce::String& presetName) override;

    /** The unit recalls by name: its last load from this program must hold a preset of that
        name with the values the project holds for it now (a renamed preset is not on the unit,
        nor one made again under an old name with other values). Without such a load in this
        run nothing is known of the unit's presets, and the recall goes by name as it always did. */
    bool XunitHoldsPreset (juce::uint16 preset, const juce::String& presetName, juce::String& unitName) override;

    XBrimcastelWebServerContainer* XgetWebServerContainer() const;

    /** The device's own web folder (web/<component ID>/ of the data folder). */
    juce::File XgetWebFolder() const;

    /** The web pages into the web folder: home page, password and binding files, a page file and
        an object-list script per page. */
    bool xCompileWebPanels (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                            juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                            juce::HashMap<short, QueltoDSPType>& dspTypes, juce::Array<XBaseObject*>& pages,
                            QueltoResultStatus& status, juce::String& message);

    XPelorandWebFileListConfig::Ptr webFileList;
    XPelorandPanelImageConfig::Ptr panelImageList;

    static const juce::String C_allowedXMLNode[2];
    static const juce::String C_styleFileList[25];
    static const juce::String C_javascriptFileList[12];

protected:
    void xmakeFamilyImages() override;
};
