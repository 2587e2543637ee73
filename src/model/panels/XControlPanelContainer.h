#pragma once

#include "model/core/XUndoableContainer.h"
#include "model/panels/XControlPanelElement.h"

class XPelorandPanelImageConfig;
class XPelorandMiniPanelConfig;

/** One control-panel page: a canvas of control and drawing elements (COMPONENT children) with a
    background colour or image and an optional password with its logout and timeout settings.
    The common base of every panel kind; the kinds name the element they are written as, their
    canvas sizes and the pastes they accept. */
class XControlPanelContainer : public XUndoableContainer
{
public:
    XControlPanelContainer();
    ~XControlPanelContainer() override = default;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    /** The attributes, ">" and the children, without an element name: every kind wraps it. */
    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;

    /** True exactly when the kind's bit of the pasted object's mask is set. */
    bool XallowComponentPaste (unsigned int pasteTargetMask) override;

    /** The password, logout and time-out rows (a panel's layout rows are not offered). */
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;

    /** The panel editor (a single page) and the run-time display, through the factory. */
    bool XcreateObjectEditor (XBaseObject* owner, int& panelType, juce::Array<XBaseObject*>& editors) override;
    XBaseObject* XcreateObjectEditorForChild (XBaseObject* owner, XBaseObject* child) override;
    virtual XBaseObject* XcreateControlDisplay (XBaseObject* owner);

    /** The background picture for its name: the working folder, the settings folder, then the
        embedded resource (a name read from a file only inside those); clears the reload flag. */
    bool XloadBackgroundImageDataFromImageName (juce::String& message);

    /** The background picture from a file, 2 MiB at most. */
    bool XloadBackgroundImageDataFromFile (const juce::String& path, juce::String& message);

    /** Whether the owner of a panel (device, Lua driver document or web-server container) lets
        Varnel-family control elements onto its panels; false for none. */
    static bool XisSupportVarnelControlElement (XBaseObject* owner);

    /** Lets every element rebind its DSP parameters to the units of the maps; true. */
    virtual bool XcompilePanel (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                juce::HashMap<short, QueltoDSPType>& dspTypes, QueltoResultStatus& status, juce::String& message);

    /** Every page among a device's children rebinds its controls; false at the first failure. */
    static bool XcompilePanels (const juce::Array<XBaseObject*>& children, juce::HashMap<short, long long>& deviceIDs,
                                juce::HashMap<short, long long>& dspDeviceIDs,
                                juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                juce::HashMap<short, QueltoDSPType>& dspTypes, QueltoResultStatus& status, juce::String& message);

    /** Adds the background image and the images of the elements to a device's image list; an
        image without data warns (status 1 at least) and appends a line naming it. */
    void XgenerateImageList (XPelorandPanelImageConfig& images, QueltoResultStatus& status, juce::String& message);

    /** Moves the controls bound to a generic-protocol or Lua-driver parameter to that driver. */
    void XreMapLuaDriver (QueltoObjectID driverID);

    /** The Lua drivers and the 3rd-party protocols the page's controls use, each added to the
        list once, in the order the controls name them. */
    void XdetermineLuaDriverProtocol (juce::Array<QueltoObjectID>& driverIDs);
    void XdetermineGenericProtocol (juce::Array<QueltoObjectID>& protocolIDs);

    /** Retargets the page's controls bound to the maker's own DSP parameters to the device. */
    void XupdateVarnelControlObjectTargetDeviceID (juce::uint16 componentID, juce::uint64 deviceID);

    /** The element name this kind is written as. */
    virtual juce::String XgetElementName() const = 0;

    juce::String backgroundColourName;
    juce::MemoryBlock backgroundImageData;
    juce::String backgroundImageName;
    bool systemImage = false;
    bool imageReloadPending = false;
    juce::String password;
    bool autoLogout = false;
    bool timeoutLogout = false;
    bool timeoutHome = false;
    juce::int32 timeoutTime = 120;

    /** The background name was chosen by the user in this session, not read from a file. */
    bool backgroundNameChosen = false;

    /** The background bytes were picked or read from BG_IMAGE_DATA, not loaded by the name. */
    bool backgroundDataGiven = false;

    static constexpr juce::int32 C_defaultTimeoutTime = 120;
    static const juce::String C_allowedXMLNode[1];
    static const juce::String C_defaultSizeNames[3];
    static const juce::int32 C_defaultSizeWidths[3];
    static const juce::int32 C_defaultSizeHeights[3];

protected:
    /** The page buttons of the page's document that open it open it under its new name, those
        kept by undo too (like the rename, no undo step). */
    void xnameReplaced (const juce::String& previous) override;

    /** "\n<" + element name, the attributes and children, "\n</" + element name + ">". */
    bool xwriteElement (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm);

    /** Sets the canvas size and the size choices of the kind. */
    void xsetCanvas (int width, int height, int sizeCount, const juce::String* names, const juce::int32* widths, const juce::int32* heights);

    /** Loads the first child of the embedded resource's root that is the kind's element (letter
        case ignored); false with a log line naming the class when there is none. */
    bool xloadFromResource (const char* resourceName, const juce::String& className);

    /** The elements of the page, in child order. */
    juce::Array<XControlPanelElement*> xgetElements() const;

    /** The background rows of the Lua and Varnel kinds (154 colour, 155 picture). */
    void xaddBackgroundRows (XPropertyDataList& list, bool editing, bool layout);
    bool xupdateBackgroundRow (QueltoPropertyID property, juce::var& value);

    int pasteBit = -1;
};

/** The page of a mini wall panel: one record per bound parameter in a fixed table. */
class XControlPanelMiniContainer : public XControlPanelContainer
{
public:
    XControlPanelMiniContainer();

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XloadContainerXMLFromResource (const char* resourceName) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    juce::String XgetElementName() const override { return "MINI_PANEL"; }

    /** Refills the table with 0xFF and writes the records of the mini controls; false (status 2,
        a line) without a table. */
    bool XcompileMiniPanel (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                            juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                            juce::HashMap<short, QueltoDSPType>& dspTypes, XPelorandMiniPanelConfig* table,
                            QueltoResultStatus& status, juce::String& message);
};

/** A page of a PC panel. */
class XControlPanelPCContainer : public XControlPanelContainer
{
public:
    XControlPanelPCContainer();

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    juce::String XgetElementName() const override { return "PC_PANEL"; }
};

/** A page of a touch panel: 800 x 430, its only size. */
class XControlPanelTouchContainer : public XControlPanelContainer
{
public:
    XControlPanelTouchContainer();

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    juce::String XgetElementName() const override { return "TOUCH_PANEL"; }

    static const juce::String C_sizeNames[1];
    static const juce::int32 C_sizeWidths[1];
    static const juce::int32 C_sizeHeights[1];
};

/** A page of a Varnel control device (and of a Lua driver, whose LUA_PANEL elements it loads
    too): 699 x 395 with the ten touch-panel sizes. */
class XVarnelControlPanelContainer : public XControlPanelContainer
{
public:
    XVarnelControlPanelContainer();

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    juce::String XgetElementName() const override { return "VARNEL_PANEL"; }

    static const juce::String C_sizeNames[10];
    static const juce::int32 C_sizeWidths[10];
    static const juce::int32 C_sizeHeights[10];
};

/** The panel of a Lua driver document: 656 x 369 with the ten touch-panel sizes, its background
    edited on the panel itself (no password rows). */
class XControlPanelLuaContainer : public XControlPanelContainer
{
public:
    XControlPanelLuaContainer();

    bool XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    juce::String XgetElementName() const override { return "LUA_PANEL"; }

    static const juce::String C_sizeNames[10];
    static const juce::int32 C_sizeWidths[10];
    static const juce::int32 C_sizeHeights[10];
};
