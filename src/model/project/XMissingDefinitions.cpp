/*
 * Walks a project's XML and reports, as formatted text, the definition IDs the object factory has
 * no maker for. XfindIn takes the direct children of the project element as parts and lets collect
 * search each one recursively, adding to one shared list of lines. XdescribeIn wraps that list in
 * a single message and stays empty when the list is.
 */
#include "model/project/XMissingDefinitions.h"

#include "model/core/XObjectFactory.h"
#include "services/XLiteral.h"
#include "services/XMessageRows.h"
#include "services/XXMLUtility.h"

namespace XMissingDefinitionsDetail
{
    /** The ID an element names, when it names one by decimal digits. */
    bool definitionIDOf (const juce::XmlElement& element, QueltoObjectID& id)
    {
        if (! element.hasAttribute ("DEF_ID"))
            return false;

        const auto text = element.getStringAttribute ("DEF_ID").trim();

        // Digits only, so "12a" or "-5" counts as naming no definition and is never reported; the
        // trim lets " 12 " through.
        if (text.isEmpty() || ! text.containsOnly ("0123456789"))
            return false;

        id = (QueltoObjectID) XXMLUtility::XreadInt (&element, "DEF_ID");
        return id != C_noObjectID;
    }

    void collect (const juce::XmlElement& element, const juce::String& part, bool isDevice, juce::StringArray& lines)
    {
        // Duplicates are dropped by comparing the finished line, so an ID repeated within a part
        // shows once, and two parts with the same name and kind share that line too.
        if (QueltoObjectID id = 0; definitionIDOf (element, id) && ! XObjectFactory::XfindMaker (id))
            lines.addIfNotAlreadyThere (XLiteral::XformatLiteral (isDevice ? XMessageRow::definitionMissingInDevice : XMessageRow::definitionMissingInPart,
                                                                  { juce::String ((juce::int64) id), part }));

        // The element itself is tested before its children, which keeps the lines in document
        // order.
        for (auto* child : element.getChildIterator())
            collect (*child, part, isDevice, lines);
    }
}

juce::StringArray XMissingDefinitions::XfindIn (const juce::XmlElement& project)
{
    juce::StringArray lines;

    // Each part of the project is named as the user knows it: a device by its name.
    for (auto* part : project.getChildIterator())
    {
        const auto name = part->getStringAttribute ("NAME");
        const bool isDevice = part->getTagName().endsWithIgnoreCase ("_DEVICE");
        XMissingDefinitionsDetail::collect (*part, name.isNotEmpty() ? name : part->getTagName(), isDevice, lines);
    }

    return lines;
}

juce::String XMissingDefinitions::XdescribeIn (const juce::XmlElement& project)
{
    const auto lines = XfindIn (project);
    return lines.isEmpty() ? juce::String() : XLiteral::XformatLiteral (XMessageRow::definitionsMissingInFile, { lines.joinIntoString ("\n") });
}
