/*
 * Judges a project document one element at a time, with what earlier visits found carried in the
 * members, so it depends on a parent being visited before its children. A depth 1 element decides
 * whether the deeper ones that follow count; those are then tested for loss or gathered as
 * devices. The verdict is read once the walk is over.
 */
#include "model/project/XProjectShapeCheck.h"

#include "services/XLogger.h"
#include "services/XXMLUtility.h"

#include <cstring>

void XProjectShapeCheck::visit (const juce::XmlElement* parent, const juce::XmlElement& element, int depth)
{
    if (depth == 1)
    {
        // A second PROJECT under the root turns this false again, so its contents are neither
        // checked nor gathered.
        insideProject = project == nullptr && XXMLUtility::XtagIs (&element, "PROJECT");

        if (insideProject)
            project = &element;

        return;
    }

    // After the first loss nothing more is gathered, so the device list is complete only when the
    // check passes.
    if (! insideProject || depth < 2 || lost != nullptr || parent == nullptr)
        return;

    // Tags are told by their bytes: the names looked for are ASCII, so a byte match is a match
    // of characters.
    const auto* bytes = element.getTagName().toRawUTF8();
    const auto length = std::strlen (bytes);
    const auto is = [bytes, length] (const char* name, size_t nameLength) { return length == nameLength && std::memcmp (bytes, name, length) == 0; };
    // The length test keeps the suffix compare inside the tag: for GAIN_LNK, 8 bytes long, it
    // starts at byte 4.
    const bool link = is ("LNK", 3) || (length >= 4 && std::memcmp (bytes + length - 4, "_LNK", 4) == 0);

    if (is ("PROJECT", 7) || (link && (parent->hasTagName ("PROJECT") || parent->hasTagName ("COMPONENT"))))
    {
        lost = &element;
        lostParent = parent;
        return;
    }

    if (depth == 2 && XXMLUtility::XtagIs (&element, "DANTE_DEVICE"))
        devices.add (const_cast<juce::XmlElement*> (&element));
}

bool XProjectShapeCheck::Xpasses() const
{
    if (lost == nullptr)
        return true;

    const auto& parent = *lostParent;
    XLogger::Xlog (XLOG_ERROR, "XProjectContainer::XloadProjectXML: " + XLogger::XoutsideText (lost->getTagName().substring (0, 40)) + " element under "
                                   + parent.getTagName() + (parent.hasAttribute ("COMP_ID") ? " ID " + XLogger::XoutsideText (parent.getStringAttribute ("COMP_ID").substring (0, 12)) : juce::String())
                                   + " would be lost on the next save");
    return false;
}
