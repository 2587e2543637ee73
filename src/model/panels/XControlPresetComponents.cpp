/*
 * Implements the panel controls that recall a preset or hold text: their starting values, cloning,
 * and reading and writing of their XML attributes. The preset button does the most. It registers
 * with the preset list of the project above it, holds that list through a weak reference, and
 * refreshes its kept name when the list reports a change. It joins on initialization, paste and
 * undo, and leaves on destruction, on a move to another list, or when a change reaches it while it
 * is cut out. The text controls only hold values, and their cloning, loading and saving run the
 * base class first.
 */
#include "model/panels/XControlPresetComponents.h"

#include "model/core/QueltoContainer.h"
#include "model/project/XProjectContainer.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XXMLUtility.h"

// The tag carries the leading blank, the equals sign and the opening quote, so it can directly
// follow the previous attribute. Loading uses the bare name, so both spellings have to change
// together.
const juce::String XControlPresetButtonComponent::C_presetNameTag (" PRESET_NAME=\"");
const juce::String XControlPresetButtonComponent::C_presetIDTag (" PRESET_ID=\"");

XControlPresetButtonComponent::~XControlPresetButtonComponent()
{
    // The list was given this object's address, so the button has to be taken out before it is
    // gone, or the next preset change would call a dead object.
    xleavePresetList();
}

void XControlPresetButtonComponent::xleavePresetList()
{
    // The weak reference reads as null once the list has been destroyed, so a button that outlives
    // its list has nothing to remove.
    if (auto* list = registeredList.get())
        list->XremoveListener (this);

    // With the reference cleared, a second call does nothing.
    registeredList = nullptr;
}

void XControlPresetButtonComponent::XobjectInitialize()
{
    presetNameText = {};
    // The same 1000 that loading takes for a missing PRESET_ID, so a new button and an element
    // without the attribute agree.
    presetID = 1000;
    XControlBaseComponent::XobjectInitialize();
    // Set after the base call, so that the button's own flags and size have the last word.
    forceSend = true;
    onlineAvailable = false;
    width = 80;
    height = 40;
    // This finds a list only when the button already stands below a project. Otherwise it stays
    // unregistered until a paste or an undo tries again.
    xjoinPresetList();
}

XProjectPresetContainer* XControlPresetButtonComponent::xjoinPresetList()
{
    auto* project = XProjectContainer::XgetEnclosingProject (this);
    auto* list = project != nullptr ? project->XgetPresetContainer() : nullptr;

    // An existing registration is left as it is when no list can be reached.
    if (list == nullptr)
        return nullptr;

    // The old list is left before the new one is joined, so the button never follows the presets
    // of two projects at once.
    if (list != registeredList.get())
        xleavePresetList();

    list->XaddListener (this);
    registeredList = list;
    return list;
}

void XControlPresetButtonComponent::XrejoinAfterUndo (juce::StringArray& notRestored)
{
    XControlBaseComponent::XrejoinAfterUndo (notRestored);

    // A button leaves the list at the first change of the presets while it is cut out: that
    // change passed it by, and it takes the name its preset has now, as a button that stayed
    // would have. One that heard no change keeps its name.
    const auto* listening = registeredList.get();

    // The earlier list was read before joining, because joining overwrites the reference. If both
    // are the same, no change was missed, and neither the name nor the views are touched.
    if (auto* list = xjoinPresetList(); list != nullptr && list != listening)
    {
        xtakePresetName (*list);
        sendChangeMessage();
    }
}

void XControlPresetButtonComponent::XpastedIntoProject()
{
    // Unlike after an undo, the name is refreshed even if the list is the one already joined,
    // since the copy brought its name along from its source.
    if (auto* list = xjoinPresetList())
    {
        xtakePresetName (*list);
        sendChangeMessage();
    }
}

void XControlPresetButtonComponent::xtakePresetName (const XProjectPresetContainer& list)
{
    // The placeholder is shown, never kept: saved, it would name the preset in one language
    // and match no preset a later paste brings.
    if (XProjectPreset::XisNoPreset (presetID) || list.XgetProjectPreset (presetID) != nullptr)
        presetNameText = list.XgetPresetName (presetID);
}

juce::String XControlPresetButtonComponent::XgetShownPresetName() const
{
    return XisPresetGone() ? XProjectPresetContainer::XgetMissingPresetName() : presetNameText;
}

void XControlPresetButtonComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    // The list registration is not copied: the copy has to join a list itself. On a class mismatch
    // the base part is already copied and only an error is logged.
    if (auto* copy = XsameClassCast (target, *this))
    {
        copy->presetNameText = presetNameText;
        copy->presetID = presetID;
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XControlPresetButtonComponent::XobjectClone: Invalid object type!");
    }
}

bool XControlPresetButtonComponent::xisPartOf (const XBaseObject* project) const
{
    const XBaseObject* current = this;

    while (current != nullptr && current != project)
    {
        auto* container = dynamic_cast<const XBaseContainer*> (current->parent);

        // A parent pointer alone is not enough: each parent must also still hold the object among
        // its children. For a button on a panel of the project, both links are checked. A null
        // project gives false, as the climb then ends at an object without a parent.
        if (container == nullptr || ! container->children.contains (const_cast<XBaseObject*> (current)))
            return false;

        current = current->parent;
    }

    return current != nullptr;
}

void XControlPresetButtonComponent::XpresetModified (XBaseObject* presetList)
{
    auto* list = dynamic_cast<XProjectPresetContainer*> (presetList);

    // The list's parent stands for the project here. Only the list the button is registered with
    // can make it leave.
    if (list != nullptr && list == registeredList.get() && ! xisPartOf (list->parent))
    {
        // Cut out of the project (kept alive by an undo step, for instance): it no longer
        // follows the project's presets.
        xleavePresetList();
        return;
    }

    if (list != nullptr)
        xtakePresetName (*list);
    else
        presetNameText = {};

    sendChangeMessage();
}

bool XControlPresetButtonComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    presetNameText = XXMLUtility::XreadText (element, "PRESET_NAME");
    presetID = (juce::uint16) XXMLUtility::XreadInt (element, "PRESET_ID", 1000);
    return true;
}

bool XControlPresetButtonComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // A unit shows what the window shows; the project file keeps the name.
    const auto written = XProjectReferences::XwritesUnitImage() ? XgetShownPresetName() : presetNameText;

    // An empty name is left out, but the ID is written even at 1000. The chain stops at the first
    // failed write.
    return XControlBaseComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (written.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, C_presetNameTag, written))
        && XXMLUtility::XappendTagValue (stream, C_presetIDTag, juce::String ((int) presetID));
}

bool XControlPresetButtonComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlBaseComponent::XloadPropertyAttributes (list, editing, layout);

    // The rows are taken out after the base class has filled the list; before that there would be
    // nothing to remove.
    for (auto row : { 23, 24, 25 })
        list.XremovePropertyData (row);

    return true;
}

//==============================================================================
void XControlTextBoxComponent::XobjectInitialize()
{
    XControlBaseComponent::XobjectInitialize();
    onlineAvailable = false;
    width = 100;
    height = 30;
}

void XControlTextBoxComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    // There are no fields of its own to copy, so the cast serves only to report a target of the
    // wrong class.
    if (XsameClassCast (target, *this) == nullptr)
        XLogger::Xlog (XLOG_ERROR, "XControlTextBoxComponent::XobjectClone: Invalid object type!");
}

//==============================================================================
const juce::String XControlCTLTextBoxComponent::C_valueFormTag (" TEXT_VT=\"");
const juce::String XControlCTLTextBoxComponent::C_hexConversionTag (" HEX_CONV=\"");
const juce::String XControlCTLTextBoxComponent::C_longestTextTag (" MAX_ASCII=\"");

void XControlCTLTextBoxComponent::XobjectInitialize()
{
    valueForm = 0;
    hexConversion = 0;
    // Minus one marks the length as not set: saving omits it and loading restores it for a missing
    // attribute.
    longestText = -1;
    XControlBaseComponent::XobjectInitialize();
    onlineAvailable = false;
    width = 100;
    height = 30;
}

void XControlCTLTextBoxComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    if (auto* copy = XsameClassCast (target, *this))
    {
        copy->valueForm = valueForm;
        copy->hexConversion = hexConversion;
        copy->longestText = longestText;
    }
    else
    {
        XLogger::Xlog (XLOG_ERROR, "XControlCTLTextBoxComponent::XobjectClone: Invalid object type!");
    }
}

bool XControlCTLTextBoxComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    valueForm = XXMLUtility::XreadInt (element, "TEXT_VT");
    hexConversion = XXMLUtility::XreadInt (element, "HEX_CONV");
    longestText = XXMLUtility::XreadInt (element, "MAX_ASCII", -1);
    return true;
}

bool XControlCTLTextBoxComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // Default values are left out. With valueForm 2, hexConversion 0 and longestText -1, only
    // TEXT_VT is added. A changed default has to be changed in loading too, or omitted values
    // would come back different.
    return XControlBaseComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (valueForm == 0 || XXMLUtility::XappendTagValue (stream, C_valueFormTag, juce::String (valueForm)))
        && (hexConversion == 0 || XXMLUtility::XappendTagValue (stream, C_hexConversionTag, juce::String (hexConversion)))
        && (longestText == -1 || XXMLUtility::XappendTagValue (stream, C_longestTextTag, juce::String (longestText)));
}

//==============================================================================
const juce::String XControlCTLTextEditorComponent::C_loadFileTag (" LOAD_FILE=\"");

void XControlCTLTextEditorComponent::XobjectInitialize()
{
    loadFromFile = true;
    XControlBaseComponent::XobjectInitialize();
}

void XControlCTLTextEditorComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    if (auto* copy = XsameClassCast (target, *this))
        copy->loadFromFile = loadFromFile;
    else
        XLogger::Xlog (XLOG_ERROR, "XControlCTLTextEditorComponent::XobjectClone: Invalid object type!");
}

bool XControlCTLTextEditorComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    // This overwrites the initial true, so an element's own flag decides after loading.
    loadFromFile = XXMLUtility::XreadFlag (element, "LOAD_FILE");
    return true;
}

bool XControlCTLTextEditorComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // Only true is written; false is expressed by the missing attribute.
    return XControlBaseComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (! loadFromFile || XXMLUtility::XappendTagValue (stream, C_loadFileTag, "TRUE"));
}
