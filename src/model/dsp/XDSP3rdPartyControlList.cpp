/*
 * Holds the named parameter offers of one module in a map with one entry per parameter key, and
 * loads, saves and clones them. Loading and cloning both build fresh entries and pass them through
 * xaddConfig, which takes the key from the description and refuses a second entry for it. Apart
 * from that map, the comparator keeps plain lists of gathered offers in a fixed order.
 */
#include "model/dsp/XDSP3rdPartyControlList.h"

#include "services/XLogger.h"
#include "services/XXMLUtility.h"

const juce::String XDSP3rdPartyConfigData::C_3rdPartyNameTag (" N=\"");
const juce::String XDSP3rdPartyConfigData::C_endQuote ("\"");
const juce::String XDSP3rdPartyControlList::C_maxConfigTag (" MAX_CONFIG=\"");

juce::int32 XDSP3rdPartyConfigData::XgenerateKey()
{
    // -1 stands for not computed. The key is kept from then on, so a later change to description
    // does not show in it unless key is set back to -1.
    if (key == -1)
        key = (juce::int32) description.XgetParamKey();

    return key;
}

//==============================================================================
int XDSP3rdPartyConfigComparator::compareElements (const XDSP3rdPartyConfigData* a, const XDSP3rdPartyConfigData* b) noexcept
{
    if (a == nullptr || b == nullptr || ! a->deviceName || ! a->moduleName || ! b->deviceName || ! b->moduleName)
        return 0;

    const auto sign = [] (int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };

    if (const int c = sign (a->deviceName->compare (*b->deviceName)); c != 0)
        return c;

    if (const int c = sign (a->moduleName->compare (*b->moduleName)); c != 0)
        return c;

    if (a->channel != b->channel)
        return a->channel < b->channel ? -1 : 1;

    if (a->aux != b->aux)
        return a->aux < b->aux ? -1 : 1;

    if (a->description.dspParamID != b->description.dspParamID)
        return a->description.dspParamID < b->description.dspParamID ? -1 : 1;

    return 0;
}

void XDSP3rdPartyConfigComparator::XinsertSorted (juce::Array<XDSP3rdPartyConfigData*>& list, XDSP3rdPartyConfigData* entry)
{
    // Binary search for the place behind all equal entries; the list must already be in order.
    // With offers that differ only in channel, adding 2 to 1, 2, 2, 3 probes index 2 (equal, go
    // right), then index 3 (smaller), and inserts at 3. An offer without its texts compares as
    // equal everywhere and lands at the end.
    int low = 0, high = list.size();

    while (low < high)
    {
        const int middle = (low + high) / 2;

        if (compareElements (entry, list.getUnchecked (middle)) < 0)
            high = middle;
        else
            low = middle + 1;
    }

    list.insert (low, entry);
}

//==============================================================================
std::unique_ptr<XDSP3rdPartyControlList> XDSP3rdPartyControlList::XcreateList (const XBaseObject* owner, int dspType)
{
    auto list = std::make_unique<XDSP3rdPartyControlList>();
    list->objectID = C_objectID;
    list->parent = owner;
    // Has to run before the limit is set, because it puts maxConfig back to 100; dspType 1 then
    // gives 1000 and 0 gives 100.
    list->XobjectInitialize();
    list->viewObjectID = C_noObjectID;
    list->maxConfig = dspType != 0 ? 1000u : 100u;
    return list;
}

void XDSP3rdPartyControlList::XobjectInitialize()
{
    XBaseObject::XobjectInitialize();
    maxConfig = 100;
}

XDSP3rdPartyConfigData* XDSP3rdPartyControlList::XfindConfig (juce::int32 key) const
{
    auto it = configs.find (key);
    // The list keeps ownership, so the pointer is valid only until the entry is removed.
    return it != configs.end() ? it->second.get() : nullptr;
}

bool XDSP3rdPartyControlList::xaddConfig (std::unique_ptr<XDSP3rdPartyConfigData> config)
{
    if (config == nullptr)
        return false;

    // Read before the move, which leaves config empty. A refused offer is still owned by the
    // parameter and is freed with it.
    const auto key = config->XgenerateKey();

    if (configs.count (key) != 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSP3rdPartyControlList::xaddConfig: Error adding 3rd party config to list");
        return false;
    }

    configs.emplace (key, std::move (config));
    return true;
}

bool XDSP3rdPartyControlList::xremoveConfig (juce::int32 key)
{
    if (configs.erase (key) == 0)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSP3rdPartyControlList::xremoveConfig: Error removing 3rd party config from list");
        return false;
    }

    return true;
}

void XDSP3rdPartyControlList::XobjectClone (XBaseObject* target, bool deep)
{
    // The base part is copied first, so a target of the wrong type has already received it when
    // the cast fails.
    XBaseObject::XobjectClone (target, deep);
    auto* copy = dynamic_cast<XDSP3rdPartyControlList*> (target);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XDSP3rdPartyControlList::XobjectClone: Invalid object type!");
        return;
    }

    copy->maxConfig = maxConfig;

    for (auto& [key, config] : configs)
    {
        if (config == nullptr)
        {
            XLogger::Xlog (XLOG_ERROR, "XDSP3rdPartyControlList::XobjectClone: Error cloning key: "
                                           + juce::String::toHexString ((juce::uint32) key).paddedLeft ('0', 8));
            continue;
        }

        // Only the saved fields are copied; the gathered ones start at their defaults and the key
        // is computed afresh. Offers the target already holds stay and win over a copy with the
        // same key.
        auto duplicate = std::make_unique<XDSP3rdPartyConfigData>();
        duplicate->name = config->name;
        duplicate->description = config->description;
        copy->xaddConfig (std::move (duplicate));
    }
}

bool XDSP3rdPartyControlList::XloadXMLAttribute (juce::XmlElement* element)
{
    // Without the attribute the limit becomes 100, even on a list created with 1000.
    maxConfig = (juce::uint32) XXMLUtility::XreadInt (element, "MAX_CONFIG", 100);
    return true;
}

bool XDSP3rdPartyControlList::XloadXML (juce::XmlElement* element)
{
    const bool result = XloadXMLAttribute (element);

    if (element == nullptr)
        return result;

    for (auto* child : element->getChildIterator())
    {
        if (child->getTagName() != "DSP_3RD_PARTY")
            continue;

        auto config = std::make_unique<XDSP3rdPartyConfigData>();
        config->name = XXMLUtility::XreadText (child, "N");
        config->description.XloadDSPParamDescriptionXMLAttribute (child);
        // Of two elements with the same key the first is kept; the refusal is logged and the load
        // still returns true.
        xaddConfig (std::move (config));
    }

    return result;
}

bool XDSP3rdPartyControlList::XupdateXMLAttribute (juce::FileOutputStream* stream, bool, bool)
{
    return XBaseObject::XupdateXMLAttribute (stream, false, false)
        && XXMLUtility::XappendTagValue (stream, C_maxConfigTag, juce::String (maxConfig));
}

bool XDSP3rdPartyControlList::XupdateXML (juce::FileOutputStream* stream, bool, bool touchPanelForm, bool panelFileForm)
{
    if (! XXMLUtility::XappendText (stream, "\n<DSP_3RDPARTY_LIST") || ! XBaseObject::XupdateXML (stream, false, touchPanelForm, panelFileForm))
        return false;

    for (auto& [key, config] : configs)
    {
        if (config == nullptr)
            continue;

        // The map yields ascending keys, so the order of saving does not depend on the order of
        // adding. The name is escaped because it may hold quotes or brackets that would break the
        // element.
        if (! XXMLUtility::XappendText (stream, "\n<DSP_3RD_PARTY")
            || ! config->description.XupdateDSPParamDescriptionXMLAttribute (stream)
            || ! XXMLUtility::XappendEscapedTagValue (stream, XDSP3rdPartyConfigData::C_3rdPartyNameTag, config->name)
            || ! XXMLUtility::XappendText (stream, "></DSP_3RD_PARTY>"))
            return false;
    }

    return XXMLUtility::XappendText (stream, "\n</DSP_3RDPARTY_LIST>");
}
