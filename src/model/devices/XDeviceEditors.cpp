#include "model/devices/XDeviceEditors.h"

#include "model/core/XObjectFactory.h"

XBaseObject* XDeviceEditors::XcreateEditor (QueltoObjectID editorID, XBaseObject* owner, XBaseContainer* document)
{
    auto editor = XObjectFactory::XcreateOwned (editorID, owner, document);

    if (editor != nullptr)
        editor->viewObjectID = C_noObjectID;

    return editor.release();
}

void XDeviceEditors::XcreatePageEditors (const XBaseContainer& device, const std::function<XBaseObject* (XBaseObject*)>& makeEditor,
                                         juce::Array<XBaseObject*>& editors)
{
    for (auto* page : device.XgetChildrenInDisplayOrder())
        if (auto* editor = makeEditor (page))
            editors.add (editor);
}
