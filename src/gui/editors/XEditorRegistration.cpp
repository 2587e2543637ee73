/*
 * Ties class names to creator functions, so that the object factory can build an editor knowing no
 * more than its name and a document pointer. One template makes the creators: each constructs its
 * editor on the container, has it build its views and returns it as the factory's base type.
 * Registering builds no editor; that happens when a creator runs.
 */
#include "gui/editors/XEditorRegistration.h"

#include "gui/editors/XControlDisplay.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/editors/XControlSchematicEditor.h"
#include "gui/editors/XFixedLayoutPanelEditors.h"
#include "gui/editors/XLuaDriverEditor.h"
#include "gui/editors/XLuaDriverScriptEditor.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/editors/XSM3rdPartyControlEditor.h"
#include "gui/editors/XSchedulerEditor.h"
#include "gui/editors/XSchematicEditor.h"
#include "model/core/XObjectFactory.h"

namespace
{
    /** The factory hands editors their document as the data argument (an XBaseContainer);
        an editor it builds shows the document's views at once. */
    template <typename Editor>
    void registerEditor (const char* className)
    {
        XObjectFactory::XregisterClass (className, [] (const void* data) -> XBaseObject*
        {
            // The data arrives as an untyped const pointer and is cast back unchecked. Whoever
            // calls the factory must hand over an XBaseContainer*, not some other type's address.
            auto* editor = new Editor (static_cast<XBaseContainer*> (const_cast<void*> (data)));
            editor->XinstantiateContainerGUIComponent();
            return static_cast<XComponent*> (editor);
        });
    }
}

void XregisterEditors()
{
    registerEditor<XProjectEditor> ("XProjectEditor");
    registerEditor<XSchematicEditor> ("XSchematicEditor");
    registerEditor<XControlSchematicEditor> ("XControlSchematicEditor");
    registerEditor<XSM3rdPartyControlEditor> ("XSM3rdPartyControlEditor");
    registerEditor<XSchedulerEditor> ("XSchedulerEditor");
    registerEditor<XControlPanelEditor> ("XControlPanelEditor");
    registerEditor<XControlDisplay> ("XControlDisplay");
    registerEditor<TavlinLEDPanelEditor> ("TavlinLEDPanelEditor");
    registerEditor<ZorumControlPanelEditor> ("ZorumControlPanelEditor");
    registerEditor<XMiniControlPanelEditor> ("XMiniControlPanelEditor");
    registerEditor<XLuaDriverEditor> ("XLuaDriverEditor");
    registerEditor<XLuaDriverScriptEditor> ("XLuaDriverScriptEditor");
}
