/*
 * Builds editor objects for a device's documents and hands them out as raw pointers.
 */
#include "model/devices/XDeviceEditors.h"


XBaseObject* XDeviceEditors::XcreateEditor (QueltoObjectID editorID, XBaseObject* owner, XBaseContainer* document)
{
    // The owning pointer gives the editor up here; otherwise it would be destroyed on return.
    return XBaseContainer::XcreateEditorObject (editorID, owner, document).release();
}

void XDeviceEditors::XcreatePageEditors (const XBaseContainer& device, const std::function<XBaseObject* (XBaseObject*)>& makeEditor,
                                         juce::Array<XBaseObject*>& editors)
{
    for (auto* page : device.XgetChildrenInDisplayOrder())
        if (auto* editor = makeEditor (page))
            editors.add (editor);
}
