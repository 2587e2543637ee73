#include "model/dsp/XModulePreset.h"

#include "services/XLogger.h"
#include "services/XXMLUtility.h"

const juce::String XModulePreset::C_presetIDTag (" ID=\"");

namespace
{
    juce::String hexKey (juce::int32 key)
    {
        return juce::String::toHexString ((juce::uint32) key).paddedLeft ('0', 8);
    }
}

std::unique_ptr<XModulePreset> XModulePreset::XcreatePreset (const XBaseObject* owner, juce::uint16 id)
{
    auto preset = std::make_unique<XModulePreset>();
    preset->objectID = C_objectID;
    preset->parent = owner;
    preset->XobjectInitialize();
    preset->viewObjectID = C_noObjectID;
    preset->presetID = id;
    return preset;
}

void XModulePreset::XobjectInitialize()
{
    XBaseObject::XobjectInitialize();
    presetID = 0;
}

void XModulePreset::XobjectClone (XBaseObject* target, bool deep)
{
    XBaseObject::XobjectClone (target, deep);
    auto* copy = dynamic_cast<XModulePreset*> (target);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XModulePreset::XobjectClone: Invalid object type!");
        return;
    }

    copy->presetID = presetID;

    for (auto& [key, stored] : values)
    {
        if (stored == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XModulePreset::XobjectClone: Error cloning key: " + hexKey (key));
            continue;
        }

        auto duplicate = std::make_unique<XQueltoModuleValue>();
        duplicate->XclearCachedData();
        duplicate->XcopyFromDSPValueObject (stored.get());
        duplicate->XregenerateParamKey();
        copy->XaddValue (std::move (duplicate));
    }
}

//==============================================================================
XModuleValue* XModulePreset::XfindValue (juce::int32 key) const
{
    auto it = values.find (key);
    return it != values.end() ? it->second.get() : nullptr;
}

bool XModulePreset::XgetValue (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterID, juce::var& result) const
{
    return XgetValue (XQueltoModuleValue::XmakeParamKey (moduleType, channel, aux, parameterID), result);
}

bool XModulePreset::XgetValue (juce::int32 key, juce::var& result) const
{
    if (auto* stored = XfindValue (key))
    {
        result = stored->XgetValue();
        return true;
    }

    return false;
}

bool XModulePreset::XsetValue (juce::uint8 moduleType, juce::uint8 channel, juce::uint8 aux, juce::uint8 parameterID, const juce::var& newValue)
{
    return XsetValue (XQueltoModuleValue::XmakeParamKey (moduleType, channel, aux, parameterID), newValue);
}

bool XModulePreset::XsetValue (juce::int32 key, const juce::var& newValue)
{
    if (auto* stored = XfindValue (key))
    {
        stored->XsetValue (newValue);
        return true;
    }

    auto fresh = std::make_unique<XQueltoModuleValue>();
    fresh->XclearCachedData();
    fresh->description.dspModType = (juce::uint8) ((juce::uint32) key >> 24);
    fresh->description.dspChannelID = (juce::uint8) ((juce::uint32) key >> 16);
    fresh->description.dspAuxID = (juce::uint8) ((juce::uint32) key >> 8);
    fresh->description.dspParamID = (juce::uint8) key;
    fresh->XsetValue (newValue);
    fresh->XgenerateParamKey();
    return XaddValue (std::move (fresh));
}

bool XModulePreset::XaddValue (std::unique_ptr<XModuleValue> newValue)
{
    if (newValue == nullptr)
        return false;

    const auto key = newValue->XgenerateParamKey();

    if (values.count (key) != 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XModulePreset::XaddValue: Error adding DSP value to preset");
        return false;
    }

    values.emplace (key, std::move (newValue));
    return true;
}

std::unique_ptr<XModuleValue> XModulePreset::XtakeValue (juce::int32 key)
{
    auto it = values.find (key);

    if (it == values.end())
        return {};

    auto taken = std::move (it->second);
    values.erase (it);
    return taken;
}

bool XModulePreset::XremoveValue (juce::int32 key)
{
    if (values.erase (key) == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XModulePreset::XremoveValue: Error removing DSP value from preset");
        return false;
    }

    return true;
}

void XModulePreset::XapplyPreset (XModulePreset* target) const
{
    if (target == nullptr)
        return;

    for (auto& [key, stored] : values)
    {
        if (stored == nullptr)
            continue;

        if (target->XhasKey (key))
            target->XsetValue (key, stored->XgetValue());
        else
            XLogger::Xlog (XLOG_ERROR, "XModulePreset::XapplyPreset: Error applying preset value key:" + hexKey (key));
    }
}

void XModulePreset::XcopyPreset (const XModulePreset* source)
{
    if (source == nullptr || source == this)
        return;

    XcleanupPresetValueSet (source);

    for (auto& [key, stored] : source->values)
        if (stored != nullptr)
            XsetValue (key, stored->XgetValue());
}

void XModulePreset::XcleanupPresetValueSet (const XModulePreset* reference)
{
    if (reference == nullptr)
        return;

    for (auto it = values.begin(); it != values.end();)
    {
        if (reference->XhasKey (it->first))
            ++it;
        else
            it = values.erase (it);
    }
}

void XModulePreset::XsetPresetID (juce::uint16 id)
{
    if (id > 199)
    {
        XLogger::Xlog (XLOG_ERROR, "XModulePreset::XsetPresetID: Error Setting preset ID:" + juce::String (id));
        return;
    }

    presetID = id;
}

//==============================================================================
bool XModulePreset::XloadXMLAttribute (juce::XmlElement* element)
{
    presetID = (juce::uint16) XXMLUtility::XreadInt (element, "ID");
    return true;
}

bool XModulePreset::XloadXML (juce::XmlElement* element)
{
    XloadXMLAttribute (element);

    if (element == nullptr)
        return true;

    for (auto* child : element->getChildIterator())
    {
        if (child->getTagName() != "DSP_V")
            continue;

        auto loaded = std::make_unique<XQueltoModuleValue>();
        loaded->XclearCachedData();

        if (! loaded->XloadModuleValueXML (child))
            return false;

        loaded->XregenerateParamKey();
        XaddValue (std::move (loaded));
    }

    return true;
}

bool XModulePreset::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XBaseObject::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && XXMLUtility::XappendTagValue (stream, C_presetIDTag, juce::String (presetID));
}

bool XModulePreset::XupdateXML (juce::FileOutputStream* stream, bool, bool touchPanelForm, bool panelFileForm)
{
    if (! XXMLUtility::XappendText (stream, "\n<PRESET") || ! XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm))
        return false;

    for (auto& [key, stored] : values)
        if (stored != nullptr && ! stored->XupdateModuleValueXML (stream))
            return false;

    return XXMLUtility::XappendText (stream, "\n</PRESET>");
}
