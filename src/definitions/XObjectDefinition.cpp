#include "definitions/XObjectDefinition.h"

#include "services/XLogger.h"
#include "services/XXMLUtility.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace XObjectDefinitionDetail
{
    template <size_t N, typename Maker>
    std::array<juce::String, N> makeNames (Maker maker)
    {
        std::array<juce::String, N> names;

        for (size_t i = 0; i < N; ++i)
            names[i] = maker ((int) i);

        return names;
    }

    /** A table of attribute names by their index (the first of a repeated name counts). The
        names are those of a table that lives as long as the program. */
    class NameIndex
    {
    public:
        template <size_t N>
        explicit NameIndex (const std::array<juce::String, N>& names)
        {
            for (size_t i = 0; i < N; ++i)
                if (names[i].isNotEmpty())
                    indices.emplace (std::string_view (names[i].toRawUTF8(), names[i].getNumBytesAsUTF8()), (int) i);
        }

        /** The index of the name; -1 when it is not in the table. */
        int find (std::string_view name) const
        {
            const auto it = indices.find (name);
            return it != indices.end() ? it->second : -1;
        }

        /** The indices of the names the element carries, ascending: an element names a few of
            the hundreds a definition may give, so they are found by one walk of its attributes
            instead of a search for every name. */
        std::vector<int> present (const juce::XmlElement& element) const
        {
            std::vector<int> found;

            XXMLUtility::XforEachAttribute (element, [&] (const char* name, const juce::String&)
            {
                if (const auto index = find (name); index >= 0)
                    found.push_back (index);
            });

            std::sort (found.begin(), found.end());
            found.erase (std::unique (found.begin(), found.end()), found.end());
            return found;
        }

    private:
        std::unordered_map<std::string_view, int> indices;
    };

    /** "0" to "256", made once: the count lists of every definition share them. */
    juce::String numberText (int n)
    {
        static const auto texts = makeNames<257> ([] (int k) { return juce::String (k); });
        return n >= 0 && n < (int) texts.size() ? texts[(size_t) n] : juce::String (n);
    }
}

const std::array<juce::String, XConnectivityObjectDefinition::C_dimensionCount> XConnectivityObjectDefinition::C_dimensionName =
    XObjectDefinitionDetail::makeNames<XConnectivityObjectDefinition::C_dimensionCount> ([] (int key)
    {
        static const char* const direction[] = { "IN", "OUT", "INOUT" };
        return "G_" + juce::String (key / 63) + "_T_" + juce::String ((key % 63) / 3) + "_" + direction[key % 3];
    });

const std::array<juce::String, 256> XConnectivityObjectDefinition::C_inGroupName =
    XObjectDefinitionDetail::makeNames<256> ([] (int k) { return k < 128 ? "IN_" + juce::String (k + 1) : juce::String(); });

const std::array<juce::String, 256> XConnectivityObjectDefinition::C_outGroupName =
    XObjectDefinitionDetail::makeNames<256> ([] (int k) { return k < 128 ? "OUT_" + juce::String (k + 1) : juce::String(); });

//==============================================================================
juce::uint32 XObjectDefinition::XloadXML (const juce::XmlElement* element)
{
    if (element == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XObjectDeifnition->XloadXML: XML element is null. Definition Skipped!");
        return 0;
    }

    ID = (juce::uint32) XXMLUtility::XreadInt (element, "ID");

    if (ID == 0 && ! zeroIDAllowed)
    {
        XLogger::Xlog (XLOG_ERROR, "XObjectDeifnition->XloadXML: Cannot find definition ID. Definition Skipped!");
        return 0;
    }

    hidden = XXMLUtility::XreadFlag (element, "HIDDEN");
    name = XXMLUtility::XreadText (element, "NAME");
    description = XXMLUtility::XreadText (element, "DESC");
    category1 = XXMLUtility::XreadText (element, "CAT1");
    category2 = XXMLUtility::XreadText (element, "CAT2");
    return ID;
}

bool XObjectDefinition::XupdateXML (juce::OutputStream* stream)
{
    return XXMLUtility::XappendAttribute (stream, "ID", juce::String (ID))
        && XXMLUtility::XappendEscapedAttribute (stream, "NAME", name)
        && XXMLUtility::XappendEscapedAttribute (stream, "DESC", description)
        && XXMLUtility::XappendEscapedAttribute (stream, "CAT1", category1)
        && XXMLUtility::XappendEscapedAttribute (stream, "CAT2", category2);
}

void XObjectDefinition::XcloneObject (XObjectDefinition* target)
{
    if (target == nullptr || target == this)
        return;

    target->ID = ID;
    target->name = name;
    target->description = description;
    target->zeroIDAllowed = zeroIDAllowed;
    target->hidden = hidden;
    target->category1 = category1;
    target->category2 = category2;
}

void XObjectDefinition::XinitDefinitionForLuaDriver()
{
    category1 = "Custom Defined";
    category2 = "Others";
    hidden = false;
}

//==============================================================================
juce::uint32 XManufacturerDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XObjectDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    manufacturer = XXMLUtility::XreadText (element, "MANUFACTURER");
    OEM = XXMLUtility::XreadText (element, "OEM");
    region = XXMLUtility::XreadText (element, "REGION");
    return result;
}

bool XManufacturerDefinition::XupdateXML (juce::OutputStream* stream)
{
    return XObjectDefinition::XupdateXML (stream)
        && XXMLUtility::XappendEscapedAttribute (stream, "MANUFACTURER", manufacturer)
        && XXMLUtility::XappendEscapedAttribute (stream, "OEM", OEM)
        && XXMLUtility::XappendEscapedAttribute (stream, "REGION", region);
}

void XManufacturerDefinition::XcloneObject (XObjectDefinition* target)
{
    XObjectDefinition::XcloneObject (target);

    if (auto* other = dynamic_cast<XManufacturerDefinition*> (target); other != nullptr && other != this)
    {
        other->manufacturer = manufacturer;
        other->OEM = OEM;
        other->region = region;
    }
}

void XManufacturerDefinition::XinitDefinitionForLuaDriver()
{
    XObjectDefinition::XinitDefinitionForLuaDriver();
    manufacturer = "User Defined";
}

//==============================================================================
juce::uint32 XDragableDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XManufacturerDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    image = XXMLUtility::XreadText (element, "IMAGE");
    dragCursor = XXMLUtility::XreadText (element, "DRAG_CUR");
    dragType = XXMLUtility::XreadText (element, "DRAG_TYPE");
    displayOrder = XXMLUtility::XreadInt (element, "DISPLAY_ORDER");
    limited = XXMLUtility::XreadFlag (element, "LIMITED_OBJ");
    totalLimit = XXMLUtility::XreadInt (element, "TOTAL_LIMIT");
    return result;
}

//==============================================================================
XConnectivityObjectDefinition::~XConnectivityObjectDefinition()
{
    for (juce::HashMap<juce::int64, juce::String*>::Iterator it (pointNames); it.next();)
        delete it.getValue();
}

juce::uint32 XConnectivityObjectDefinition::XloadXML (const juce::XmlElement* element)
{
    const auto result = XDragableDefinition::XloadXML (element);

    if (result == 0)
        return 0;

    for (auto* child : element->getChildIterator())
        if (XXMLUtility::XtagIs (child, "IO"))
            xloadIOElement (*child);

    return result;
}

void XConnectivityObjectDefinition::xloadIOElement (const juce::XmlElement& io)
{
    supportsPropagation = XXMLUtility::XreadText (&io, "SUPPORT_PROPAGATE") != "FALSE";
    ioOffset = XXMLUtility::XreadInt (&io, "INPUTOUTPUT_OFFSET");

    using XObjectDefinitionDetail::NameIndex;
    static const NameIndex dimensions (C_dimensionName), inGroups (C_inGroupName), outGroups (C_outGroupName);
    std::vector<int> namedNow;   // the dimensions this element counts

    for (int key : dimensions.present (io))
    {
        const auto& attribute = C_dimensionName[(size_t) key];
        const auto count = XXMLUtility::XreadInt (&io, attribute);

        if (count <= 0)
            continue;

        groupUsed[key / 63] = true;
        typeUsed[(key % 63) / 3] = true;
        directionUsed[key % 3] = true;

        if (dimensionCounts.contains (key))
        {
            XLogger::Xlog (XLOG_ERROR, "XConnectivityObjectDefinition->XloadXML: Duplicate IO dimension data for :" + attribute + ". Skipping!");
            continue;
        }

        dimensionCounts.set (key, count);
        namedNow.push_back (key);
    }

    // Only names of existing points can be given ("G_0_T_4_IN_1" names point 1 of that
    // dimension); a count beyond the point-key range has no names beyond it. The names are
    // found in one walk of the attributes rather than a look-up for every point.
    if (! namedNow.empty())
    {
        XXMLUtility::XforEachAttribute (io, [&] (const char* name, const juce::String& text)
        {
            const auto* separator = std::strrchr (name, '_');

            if (separator == nullptr || text.isEmpty())
                return;

            const auto key = dimensions.find (std::string_view (name, (size_t) (separator - name)));

            if (key < 0 || std::find (namedNow.begin(), namedNow.end(), key) == namedNow.end())
                return;

            const auto i = XXMLUtility::XnumberAfterPrefix (separator + 1, "", juce::jmin (dimensionCounts[key], 256) - 1);
            const auto pointKey = XpointKey (key, i);

            if (i >= 0 && ! pointNames.contains (pointKey))
                pointNames.set (pointKey, new juce::String (text));
        });
    }

    const auto addCount = [] (juce::Array<juce::int32>& list, juce::StringArray& texts, int n)
    {
        list.add (n);
        texts.add (XObjectDefinitionDetail::numberText (n));
    };

    if (XXMLUtility::XreadFlag (&io, "IN_1_TO_64"))
        for (int n = 1; n <= 64; ++n)
            addCount (inCountList, inCountTexts, n);
    else if (XXMLUtility::XreadFlag (&io, "IN_2_TO_64"))
        for (int n = 2; n <= 64; ++n)
            addCount (inCountList, inCountTexts, n);
    else
        for (int index : inGroups.present (io))
            if (XXMLUtility::XreadFlag (&io, C_inGroupName[(size_t) index]))
                addCount (inCountList, inCountTexts, index + 1);

    if (XXMLUtility::XreadFlag (&io, "OUT_1_TO_64"))
        for (int n = 1; n <= 64; ++n)
            addCount (outCountList, outCountTexts, n);
    else
        for (int index : outGroups.present (io))
            if (XXMLUtility::XreadFlag (&io, C_outGroupName[(size_t) index]))
                addCount (outCountList, outCountTexts, index + 1);
}
