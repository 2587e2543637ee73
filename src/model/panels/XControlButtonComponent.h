#pragma once

#include "model/panels/XControlBaseComponent.h"

/** Every button of a control panel: push (action) buttons that send one fixed value, toggle
    buttons and momentary buttons (BUTTON_TYPE selects the face and the behaviour), with the
    captions of their two states, an off colour, two state pictures carried in the document, an
    invert switch and the hold and repeat times of momentary buttons. */
class XControlButtonComponent : public XControlBaseComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value) override;
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;

    /** The button picture and then the on picture go into a device's image list. */
    void XaddPanelImages (XPelorandPanelImageConfig& images, QueltoResultStatus& status, juce::String& message) override;

    /** Fill the off or the on picture from a file (2 MiB at most); a name that came from a
        file, not from the user, must lie inside the picture folders. */
    bool XloadButtonImageDataFromFile (const juce::String& fileName, juce::String& error);
    bool XloadButtonOnImageDataFromFile (const juce::String& fileName, juce::String& error);

    static bool XisPushKind (int kind) noexcept      { return kind == 1 || kind == 2 || kind == 3 || kind == 7 || kind == 9; }
    static bool XisImageKind (int kind) noexcept     { return kind == 7 || kind == 8 || kind == 12; }
    static bool XhasOnImage (int kind) noexcept      { return kind == 8 || kind == 12; }
    static bool XisMomentaryKind (int kind) noexcept { return kind == 11 || kind == 12 || kind == 13; }

    juce::int32 buttonType = 1;              // BUTTON_TYPE
    juce::String offText;                    // BUTTON_TEXT
    juce::String onText;                     // BUTTON_ON_TEXT
    juce::String offImageName;               // BUTTON_IMG_NAME
    juce::String onImageName;                // BUTTON_ON_IMG_NAME
    juce::String offColour;                  // BUTTON_OFF_COLOR
    juce::MemoryBlock offImageData;          // BUTTON_IMG_DATA
    juce::MemoryBlock onImageData;           // BUTTON_ON_IMG_DATA
    bool offImageInDeviceList = true;        // IMG_SYS
    bool onImageInDeviceList = true;         // ON_IMG_SYS
    bool offImageChanged = false;
    bool onImageChanged = false;
    bool invert = false;                     // REVERSE
    juce::int32 minimumHoldTime = 50;        // BUTTON_MIN_HOLD_TIME
    juce::int32 repeatTime = 0;              // BUTTON_REPEAT_TIME
    juce::String legacyDefinitionName;       // DEF_NAME, kept from older files

    /** The picture names were chosen by the user in this session (not read from a file). */
    bool offImageNameChosen = false;
    bool onImageNameChosen = false;

    /** The picture bytes were picked or read from BUTTON_IMG_DATA / BUTTON_ON_IMG_DATA, not
        loaded by the name. */
    bool offImageDataGiven = false;
    bool onImageDataGiven = false;

    static const juce::String C_buttonOffTextTag;
    static const juce::String C_buttonOnTextTag;
    static const juce::String C_buttonOffColorTag;
    static const juce::String C_buttonImageNameTag;
    static const juce::String C_buttonOnImageNameTag;
    static const juce::String C_buttonImageDataTag;
    static const juce::String C_buttonOnImageDataTag;
    static const juce::String C_buttonImgLocationTag;
    static const juce::String C_buttonOnImgLocationTag;
    static const juce::String C_buffonTypeTag;
    static const juce::String C_buttonNameTag;
    static const juce::String C_buttonReverseTag;
    static const juce::String C_buttonMomentaryMinHoldTimeTag;
    static const juce::String C_buttonMomentaryRepeatTimeTag;
    static const juce::String C_pelconsoleButtonTypeTag;
};
