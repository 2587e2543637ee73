#pragma once

#include "model/panels/XControlBaseComponent.h"
#include "model/project/XProjectPresets.h"

/** A button that recalls one project preset on the units and shows that preset's name, kept
    current through the project's preset list. */
class XControlPresetButtonComponent : public XControlBaseComponent,
                                      public XProjectPresetContainerListener
{
public:
    ~XControlPresetButtonComponent() override;

    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;
    bool XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout) override;
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;

    /** The preset list changed: the name follows the preset of the button's ID. A button that
        is no longer part of the list's project leaves the list instead. */
    void XpresetModified (XBaseObject* presetList) override;

    /** Brought back by an undo: it follows the project's preset list again, with the name its
        preset has now. */
    void XrejoinAfterUndo (juce::StringArray& notRestored) override;

    void XsetPresetName (const juce::String& presetName) { presetNameText = presetName; }

    /** The name the button shows: its preset's, or "Invalid Preset" while no preset of its
        number is in its project (the name it keeps stays, for the preset when it comes). */
    juce::String XgetShownPresetName() const;

    /** The name kept, which a paste that brings a preset of that name re-points it by. */
    juce::String XgetKeptPresetName() const override { return presetNameText; }

    /** The button recalls the preset of its own ID, whatever value it sends. */
    int XgetRecalledPreset() const override { return presetID; }

    /** Pasted into a project: it follows that project's preset list, with the name its preset
        has there. */
    void XpastedIntoProject() override;

    /** The preset list the button listens to, null when none (or when it is gone). */
    XProjectPresetContainer* XgetRegisteredPresetList() const { return registeredList.get(); }

    juce::String presetNameText;         // PRESET_NAME
    juce::uint16 presetID = 1000;        // PRESET_ID

    static const juce::String C_presetNameTag;
    static const juce::String C_presetIDTag;

protected:
    void xsetRecalledPreset (juce::uint16 preset) override { presetID = preset; }

private:
    /** Leaves the preset list it listens to, if any. */
    void xleavePresetList();

    /** Takes the name of the preset of its number from the list, and keeps its own while no
        preset of the number is there. */
    void xtakePresetName (const XProjectPresetContainer& list);

    /** Listens to the preset list of the nearest project above the button, reached through
        components only; the list, or null when there is none. */
    XProjectPresetContainer* xjoinPresetList();

    /** Whether the button is a child of a child ... of the project. */
    bool xisPartOf (const XBaseObject* project) const;

    juce::WeakReference<XProjectPresetContainer> registeredList;
};

/** The button beside the preset buttons that updates a preset on the units; a plain control of
    its own class. */
class XControlPresetUpdateComponent : public XControlBaseComponent {};

/** The generic text box: shows and edits a generic-protocol or Lua-driver value as text. */
class XControlTextBoxComponent : public XControlBaseComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script,
                            XWebControlHash& controlHash, int& pageIndex, int& objectCounter) override;
};

/** The control-logic text box: how its view formats a block's value (TEXT_VT), presents text and
    bytes (HEX_CONV) and how long a typed text may be (MAX_ASCII). */
class XControlCTLTextBoxComponent : public XControlBaseComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    juce::int32 valueForm = 0;          // TEXT_VT
    juce::int32 hexConversion = 0;      // HEX_CONV
    juce::int32 longestText = -1;       // MAX_ASCII

    static const juce::String C_valueFormTag;
    static const juce::String C_hexConversionTag;
    static const juce::String C_longestTextTag;
};

/** The control-logic text editor: a multi-line text of a block, optionally loaded from a file. */
class XControlCTLTextEditorComponent : public XControlBaseComponent
{
public:
    void XobjectInitialize() override;
    void XobjectClone (XBaseObject* target, bool deep) override;
    bool XloadXMLAttribute (juce::XmlElement* element) override;
    bool XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm) override;

    bool loadFromFile = true;           // LOAD_FILE

    static const juce::String C_loadFileTag;
};
