/*
 * Keeps the project's presets in memory and in its XML, and answers what name a preset number goes
 * by. The container files the address of a preset's name in a slot table as the preset is added,
 * so a name changed in place shows at once, while a changed ID would need the preset filed anew.
 * XaddProjectPresetData is the path for a new preset: check, create, file, rebuild the picker
 * options, then tell the listeners. Loading goes through the XML methods instead and rebuilds the
 * options once at its end, since XaddChild and XremoveChild leave them as they are.
 */
#include "model/project/XProjectPresets.h"

#include "model/project/XProjectReferences.h"
#include "services/XListenerCalls.h"
#include "services/XLabelText.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

namespace XProjectPresetsText
{
    constexpr int lastPowerOffValueRow = 696;
    constexpr int invalidPresetRow = 652;
}

const juce::String XProjectPresetContainer::C_allowedXMLNode[1] = { "PROJECT_PRESET" };

//==============================================================================
juce::uint16 XProjectPreset::XreadPresetID (const juce::XmlElement* element, const juce::String& attribute, juce::uint16 fallback, bool logChange)
{
    // An absent attribute is an ordinary case and is not logged, even with logChange set.
    if (! XXMLUtility::XhasAttribute (element, attribute))
        return fallback;

    const auto text = XXMLUtility::XreadText (element, attribute);
    const auto value = XUtility::XatoiText (text);

    // The range is 0 to 65535, checked before the cast: 65537 cast to 16 bits would become 1, a
    // real slot. Numbers such as 250 pass although they have no slot, so callers that index the
    // slot table check against C_slotCount themselves.
    if (juce::isPositiveAndBelow (value, 65536))
        return (juce::uint16) value;

    if (logChange)
        XLogger::Xlog (XLOG_WARNING, "XProjectPreset::XreadPresetID: " + element->getTagName() + " " + attribute + "=\"" + text
                                         + "\" is no preset ID, read as " + juce::String ((int) C_invalidPresetID));

    return C_invalidPresetID;
}

void XProjectPreset::XobjectInitialize()
{
    // Resets the ID to 1000 and empties the name, so whoever creates a preset must fill in its
    // fields after this call, not before.
    name = {};
    presetID = C_noPresetID;
    noMute = true;
    XComponent::XobjectInitialize();
}

void XProjectPreset::XobjectClone (XBaseObject* target, bool deep)
{
    XComponent::XobjectClone (target, deep);

    auto* preset = dynamic_cast<XProjectPreset*> (target);

    // The base part has been copied by now; a target of another type gets none of the three preset
    // fields.
    if (preset == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectPreset::XobjectClone: Invalid object type!");
        return;
    }

    preset->name = name;
    preset->presetID = presetID;
    preset->noMute = noMute;
}

bool XProjectPreset::XloadXML (juce::XmlElement* element)
{
    // A preset is held entirely in its attributes, so child elements are not read.
    return XloadXMLAttribute (element);
}

bool XProjectPreset::XloadXMLAttribute (juce::XmlElement* element)
{
    XComponent::XloadXMLAttribute (element);
    name = XXMLUtility::XreadText (element, "NAME");
    // Read without logChange, because the refusal below logs the same value together with the
    // name.
    presetID = XreadPresetID (element, "ID", C_invalidPresetID);
    noMute = XXMLUtility::XreadFlag (element, "NOMUTE");

    // A preset without a valid ID is written without its ID and name; one whose ID cannot be
    // read (outside 0..65535, or the number that marks no preset) would lose them, so it is
    // refused. A preset element without an ID loads as one without a valid ID (logged).
    if (presetID == C_invalidPresetID && element != nullptr && element->hasAttribute ("ID"))
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectPreset::XloadXMLAttribute: Invalid preset ID:" + element->getStringAttribute ("ID") + " of preset " + name);
        return false;
    }

    return true;
}

bool XProjectPreset::XupdateXML (juce::FileOutputStream* stream, bool, bool touchPanelForm, bool panelFileForm)
{
    // The start tag is written without its closing bracket because attributes still have to
    // follow. The chain stops at the first failed write and hands false to the caller.
    return XXMLUtility::XappendText (stream, "\n<PROJECT_PRESET")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</PROJECT_PRESET>");
}

bool XProjectPreset::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    if (presetID == C_invalidPresetID)
        return true;

    // An ID of 1000, which a freshly initialised preset carries, is written and reads back as
    // 1000; 200 alone leaves the attributes out. The name is free text and so goes through the
    // escaping call.
    return XXMLUtility::XappendTagValue (stream, " ID=\"", (int) presetID)
        && XXMLUtility::XappendEscapedTagValue (stream, " NAME=\"", name)
        && XXMLUtility::XappendTagValue (stream, " NOMUTE=\"", noMute ? "TRUE" : "FALSE");
}

//==============================================================================
XProjectPresetContainer::XProjectPresetContainer()
{
    // The names and their count belong together: another entry in C_allowedXMLNode needs the count
    // raised too.
    allowedChildElementNames = C_allowedXMLNode;
    allowedChildElementNameCount = 1;
    containerWidth = 0;
    containerHeight = 0;
    // Gives the pickers their "no preset" entry even while the list has no presets.
    xregeneratePresetOptionNameIDList();
}

XProjectPresetContainer::~XProjectPresetContainer()
{
    // The presets go with the base container; nobody is told.
    listeners.clear();
}

bool XProjectPresetContainer::XallowComponentPaste (unsigned int pasteTargetMask)
{
    // Tests the bit of value 4 and ignores the others: a mask of 6 is accepted, a mask of 3 is
    // not.
    return (pasteTargetMask & 4u) != 0;
}

const juce::String& XProjectPresetContainer::XgetSlotName (juce::uint16 presetID) const
{
    // The method returns a reference, so the empty answer needs a string that outlives the call. A
    // name that is found belongs to its preset, and the reference is good no longer than that
    // preset.
    static const juce::String none;

    if (presetID >= XProjectPreset::C_slotCount || slots[presetID] == nullptr)
        return none;

    return *slots[presetID];
}

bool XProjectPresetContainer::XaddChild (XBaseObject* child)
{
    if (! XBaseContainer::XaddChild (child))
        return false;

    // Marked after the base has accepted the child, so a refused child leaves the project
    // unmodified.
    XpropagateParentModifiedState (true);

    if (auto* preset = dynamic_cast<XProjectPreset*> (child))
    {
        // A preset without a usable ID or name stays in the list and the call still succeeds; it
        // merely gets no slot. A later preset with the same ID takes the slot over.
        if (preset->presetID >= XProjectPreset::C_slotCount || preset->name.isEmpty())
            XLogger::Xlog (XLOG_ERROR, "XProjectPresetContainer::XaddChild: Invalid preset ID or name");
        else
            slots[preset->presetID] = &preset->name;
    }

    return true;
}

void XProjectPresetContainer::XremoveChild (XBaseObject* child)
{
    auto* preset = dynamic_cast<XProjectPreset*> (child);

    // Checked before the ID indexes slots, which has 200 entries.
    if (preset != nullptr && preset->presetID >= XProjectPreset::C_slotCount)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectPresetContainer::XremoveChild: Invalid preset ID");
        return;
    }

    // Compares addresses, not texts: if the slot already refers to another preset of this ID, it
    // is left alone.
    if (preset != nullptr && slots[preset->presetID] == &preset->name)
    {
        // A second preset of the same ID (from a file) takes the slot over, so the slot never
        // points at a preset that is gone nor forgets one that stays.
        slots[preset->presetID] = nullptr;

        for (auto* other : children)
            if (auto* candidate = dynamic_cast<XProjectPreset*> (other))
                if (candidate != preset && candidate->presetID == preset->presetID && candidate->name.isNotEmpty())
                    slots[preset->presetID] = &candidate->name;
    }

    // The slot is settled first, while the preset can still be read. It is therefore still among
    // the children searched above, which is why that search skips it.
    XBaseContainer::XremoveChild (child);
    XpropagateParentModifiedState (true);

    // What recalls the preset shows that it is gone.
    if (auto* references = XProjectReferences::XofObject (this))
        references->XtargetsChanged();
}

bool XProjectPresetContainer::XaddProjectPresetData (juce::uint16 presetID, const juce::String& presetName, bool presetNoMute)
{
    if (presetID >= XProjectPreset::C_slotCount)
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectPresetContainer::XaddProjectPresetData: Invalid preset ID:" + juce::String ((int) presetID));
        return false;
    }

    if (presetName.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, "XProjectPresetContainer::XaddProjectPresetData: Preset name cannot be empty string.");
        return false;
    }

    for (auto* child : children)
    {
        if (auto* existing = dynamic_cast<XProjectPreset*> (child))
        {
            // Names are compared exactly, so "Night" and "night" may stand side by side.
            if (existing->presetID == presetID || existing->name == presetName)
            {
                XLogger::Xlog (XLOG_ERROR, "XProjectPresetContainer::XaddProjectPresetData: Duplicate ID or name");
                return false;
            }
        }
    }

    auto* preset = new XProjectPreset();
    preset->objectID = 78101;
    preset->parent = this;
    // Must run before the fields are set, as it resets ID, name and flag. Those in turn must be
    // set before XaddChild, which files the slot by ID and name.
    preset->XobjectInitialize();
    preset->viewObjectID = C_noObjectID;
    preset->presetID = presetID;
    preset->name = presetName;
    preset->noMute = presetNoMute;

    XaddChild (preset);
    // Rebuilt before the listeners are told, so that a listener reading the options finds the new
    // preset in them.
    xregeneratePresetOptionNameIDList();
    XnotifyPresetModified();
    return true;
}

void XProjectPresetContainer::XnotifyPresetModified()
{
    XcallListenersLastFirst (listeners, [this] (XProjectPresetContainerListener& l) { l.XpresetModified (this); });
}

XProjectPreset* XProjectPresetContainer::XgetProjectPreset (juce::uint16 presetID) const
{
    for (auto* child : children)
        if (auto* preset = dynamic_cast<XProjectPreset*> (child))
            if (preset->presetID == presetID)
                return preset;

    return nullptr;
}

juce::String XProjectPresetContainer::XgetPresetName (juce::uint16 presetID) const
{
    // Tested before the search, because a preset loaded without an ID carries 200 and would
    // otherwise be found here under its own name.
    if (XProjectPreset::XisNoPreset (presetID))
        return XLabelText::XgetLabel (XProjectPresetsText::lastPowerOffValueRow);

    if (auto* preset = XgetProjectPreset (presetID))
        return preset->name;

    XLogger::Xlog (XLOG_ERROR, "XProjectPresetContainer::XgetPresetName: Cannot locate preset:" + juce::String ((int) presetID));
    return XgetMissingPresetName();
}

juce::String XProjectPresetContainer::XgetMissingPresetName()
{
    return XLabelText::XgetLabel (XProjectPresetsText::invalidPresetRow);
}

void XProjectPresetContainer::xregeneratePresetOptionNameIDList()
{
    optionNames.clear();
    optionIDs.clear();
    optionNames.add (XLabelText::XgetLabel (XProjectPresetsText::lastPowerOffValueRow));
    // Option IDs lie one above preset IDs, since a JUCE ComboBox keeps 0 for "nothing selected":
    // preset 0 becomes 1, preset 199 becomes 200 and "no preset" 201. Readers subtract 1. Both
    // arrays must grow together, as entry n of one belongs to entry n of the other.
    optionIDs.add (XProjectPreset::C_invalidPresetID + 1);

    for (auto* child : children)
    {
        if (auto* preset = dynamic_cast<XProjectPreset*> (child))
        {
            optionNames.add (preset->name);
            optionIDs.add ((int) preset->presetID + 1);
        }
    }
}

bool XProjectPresetContainer::XacceptsChildObjectID (QueltoObjectID objectID) const
{
    return XisChildOfClass (objectID, "XProjectPreset");
}

bool XProjectPresetContainer::XloadXML (juce::XmlElement* element)
{
    // A failure on either step returns before the options are rebuilt, so they still show the
    // earlier state.
    if (! XloadXMLAttribute (element) || ! XloadContainerXML (element))
        return false;

    xregeneratePresetOptionNameIDList();
    return true;
}

bool XProjectPresetContainer::XloadXMLAttribute (juce::XmlElement* element)
{
    XNamedComponent::XloadXMLAttribute (element);
    // An absent attribute gives 200 rather than the initial 1000; XisNoPreset treats both alike.
    // Nothing is refused here, so a value that had to be changed is logged by the reader.
    lastOnlinePreset = XProjectPreset::XreadPresetID (element, "LAST_ONLINE", XProjectPreset::C_invalidPresetID, true);
    lastOfflinePreset = XProjectPreset::XreadPresetID (element, "LAST_OFFLINE", XProjectPreset::C_invalidPresetID, true);
    return true;
}

bool XProjectPresetContainer::XupdateXML (juce::FileOutputStream* stream, bool storedPresets, bool touchPanelForm, bool panelFileForm)
{
    // The base call is given false, and storedPresets goes to the writing of the children alone.
    return XXMLUtility::XappendText (stream, "\n<PROJECT_PRESET_LIST")
        && XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm)
        && XupdateContainerXML (stream, storedPresets, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendText (stream, "\n</PROJECT_PRESET_LIST>");
}

bool XProjectPresetContainer::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // Both numbers are written even when they mean "no preset".
    return XNamedComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendTagValue (stream, " LAST_ONLINE=\"", (int) lastOnlinePreset)
        && XXMLUtility::XappendTagValue (stream, " LAST_OFFLINE=\"", (int) lastOfflinePreset);
}
