#pragma once

#include <juce_core/juce_core.h>

/** The shape check of a project file, made while the reader builds its document (visit is an
    XXMLUtility::XElementVisitor): elements the loaders would pass over without a word, which
    the next save would lose, are a project inside the project and a link that hangs on no point
    (only points hold links). On the way it gathers the project's own DANTE_DEVICE children,
    whose Lua drivers are checked before the load. The project is the root's first PROJECT
    child, as the load finds it. */
class XProjectShapeCheck
{
public:
    void visit (const juce::XmlElement* parent, const juce::XmlElement& element, int depth);

    /** After a read that gave the document: false (logged) when it holds such an element,
        naming the first one and the element it stands under. */
    bool Xpasses() const;

    /** The project element found, or null. */
    const juce::XmlElement* XgetProject() const noexcept { return project; }

    /** The project's DANTE_DEVICE children, in document order. */
    const juce::Array<juce::XmlElement*>& XgetDevices() const noexcept { return devices; }

private:
    const juce::XmlElement* project = nullptr;
    bool insideProject = false;
    const juce::XmlElement* lost = nullptr;
    const juce::XmlElement* lostParent = nullptr;
    juce::Array<juce::XmlElement*> devices;
};
