#pragma once

#include "model/core/QueltoContainer.h"

#include <functional>

/** The editors of a device's documents, built through the factory with the requesting object as
    parent and the document as data, initialised, without a view of their own. The editor classes
    register themselves; until they do, nothing is built. */
class XDeviceEditors
{
public:
    /** The editor of one document, or null. */
    static XBaseObject* XcreateEditor (QueltoObjectID editorID, XBaseObject* owner, XBaseContainer* document);

    /** Appends the editors that makeEditor gives for the device's children in display order
        (null for a child that gets none). */
    static void XcreatePageEditors (const XBaseContainer& device, const std::function<XBaseObject* (XBaseObject*)>& makeEditor,
                                    juce::Array<XBaseObject*>& editors);

    /** The editor of the document when it is of the kind, else null. */
    template <typename PageType>
    static XBaseObject* XcreateEditorOfKind (QueltoObjectID editorID, XBaseObject* owner, XBaseObject* child)
    {
        auto* page = dynamic_cast<PageType*> (child);
        return page != nullptr ? XcreateEditor (editorID, owner, page) : nullptr;
    }
};
