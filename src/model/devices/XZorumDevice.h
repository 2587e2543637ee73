#pragma once

#include "ids/images/XPelorandPanelConfig.h"
#include "model/devices/XPelorandDevice.h"

class XControlPanelContainer;

/** A Zorum wall controller as a project device: a small networked control unit that shows the
    controls of its one panel and a one-bit logo picture, protected by two 4-digit passwords. Its
    compile rebinds the panel to the project's units; its push sends the device's own element
    and the protocols its controls use to the unit as a panel configuration (remote command 19). */
class XZorumDevice : public XPelorandDevice
{
public:
    explicit XZorumDevice (XPhysicalDevice* unit = nullptr);
    ~XZorumDevice() override;

    //==============================================================================
    /** Empty passwords, then the initial logo from the embedded picture. */
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;

    /** Passwords are taken as they are (a file may hold any text); the logo only when it is a
        whole bitmap of the display (otherwise the initial logo stays and the device is logged). */
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;

    /** A password of the sheet must be empty or four decimal digits; another is refused with
        the warning box. */
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    /** The panel of the template the definition names; refused (logged) without one. */
    bool XcreateDefaultChild() override;
    bool XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message) override;

    /** The editor of the first child when it is the panel. */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override;

    //==============================================================================
    /** Nothing but a warning for a device that is not mapped to a wall controller. A mapped
        device rebinds its panel and lists the Lua drivers it needs; a password the keypad
        cannot enter refuses the compile (status 2, a line naming the device). */
    bool XcompileDevice (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                         juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                         juce::HashMap<short, QueltoDSPType>& dspTypes, bool& included, juce::String& target,
                         bool& online, QueltoDSPNetlistModifiedType& modifiedType, juce::String& message,
                         QueltoResultStatus& status) override;

    /** Builds the panel configuration image and starts command 19 on the wall controller's
        proxy; then the Dante step. */
    bool XpushProjectToPhysicalDevice (juce::Array<XPhysicalDevice*>& units, bool fullLoad, bool skipDante, juce::String& message) override;

    /** The Zorum panels among the children. */
    juce::Array<XControlPanelContainer*> XgetPanels() const;

    /** Whether a text can be a keypad password: empty, or exactly four decimal digits. */
    static bool XisValidPassword (const juce::String& text);

    /** Decodes a LOGO_DATA text into a bitmap of the display: only a byte count of exactly 1568
        before the dot and the characters of exactly that many bytes after it. False (bitmap
        untouched) for anything else; nothing is allocated from the text's count. */
    static bool XdecodeLogoData (const juce::String& text, juce::MemoryBlock& bitmap);

    //==============================================================================
    XPelorandPanelConfig::Ptr panelConfig;
    juce::String password;
    juce::String controlPassword;
    juce::String logoName;
    juce::MemoryBlock logoBitmap;
    juce::Array<juce::uint32> installedDriverIDs;

    static constexpr size_t C_logoBitmapSize = 1568;

    static const juce::String C_elementName;
    static const juce::String C_allowedXMLNode[1];
    static const juce::String C_passwordTag;
    static const juce::String C_ctrlPasswordTag;
    static const juce::String C_qvtLogoNameTag;
    static const juce::String C_qvtLogoDataTag;
    static const juce::String C_initialLogoResource;
    static const juce::String C_initialLogoName;
};

/** A QVT Dorve wall plate: a wall controller in every respect but its object ID. It is written
    as a ZORUM_DEVICE element; its DEF_ID tells it apart. */
class XQVTDorveDevice : public XZorumDevice
{
public:
    explicit XQVTDorveDevice (XPhysicalDevice* unit = nullptr);

    static const juce::String C_allowedXMLNode[1];
};
