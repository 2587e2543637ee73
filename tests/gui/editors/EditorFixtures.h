#pragma once

// Editors over the schematic fixtures: a document that takes pastes like a schematic, a host
// panel that records what an editor asks of it, and key presses as the window delivers them.

#include "gui/editors/XComponentSelectionDisplay.h"
#include "services/XPropertyDataList.h"
#include "gui/schematic/SchematicFixtures.h"
#include "support/TestMessageBoxes.h"

namespace EditorFixtures
{
    using namespace SchematicFixtures;

    /** A schematic-like document: it takes components whose paste mask has bit 1. */
    class PasteDocument : public GuiTestDocument
    {
    public:
        bool XallowComponentPaste (unsigned int mask) override { return (mask & 2u) != 0; }
    };

    /** A host panel that writes down every request, one line each ("remove 3", "resized 700 700"). */
    class RecordingHost : public XEditorListener,
                          public XSelectableDisplayListener
    {
    public:
        void XeditContainerRequest (juce::uint16 id, QueltoContainerComponentType kind, XBaseContainer*, int hint) override
        { add ("container " + juce::String (id) + " " + juce::String ((int) kind) + " " + juce::String (hint)); }
        void XdestroyContainerEditorRequest (juce::uint16 id, XBaseContainer*) override { add ("close container " + juce::String (id)); }
        void XeditDSPParameterRequest (juce::uint16 id, XDSPModuleComponent*) override { add ("dsp " + juce::String (id)); }
        void XeditAWDSPParameterRequest (juce::uint16 id, XAWDSPModuleComponent*) override { add ("aw " + juce::String (id)); }
        void XeditCTLParameterRequest (juce::uint16 id, XCTLModuleComponent*) override { add ("ctl " + juce::String (id)); }
        void XdestroyDSPCTLParameterEditorRequest (juce::uint16 id) override { add ("close parameters " + juce::String (id)); }
        void XcheckDSPCTLParameterEditorOpenedRequest (juce::uint16 id, bool& opened) override { opened = opened || openIDs.contains (id); }
        void XeditComponentRemoveRequest (juce::uint16 id) override { add ("remove " + juce::String (id)); }
        void XeditorResized (int w, int h) override { add ("resized " + juce::String (w) + " " + juce::String (h)); }
        void XeditorDragAndDropMousePosition (int x, int y) override { add ("drag at " + juce::String (x) + " " + juce::String (y)); }
        void XeditDSPMicPreParameterRequest (juce::uint16 id, juce::String& name, XDSPModuleComponent*, XDSPModuleComponent*, XDSPModuleComponent*) override
        { add ("micpre " + juce::String (id) + " " + name); }
        void XeditSimpleDSPDeviceParameterRequest (juce::uint16 id, XBaseDevice*, juce::String& name, XDSPModuleComponent*) override
        { add ("simple " + juce::String (id) + " " + name); }
        void XeditDeviceControlContainerRequest (juce::uint16 id, XBaseDevice*) override { add ("device control " + juce::String (id)); }
        void XdestroyDeviceControlContainerRequest (juce::uint16 id, XBaseDevice*) override { add ("close device control " + juce::String (id)); }

        void XdisplaySelectedRequest (XBaseContainer*) override { add ("selected"); }
        void XdisplayPresetModifiedRequest (unsigned short preset) override { add ("preset " + juce::String (preset)); }

        void add (const juce::String& line)
        {
            calls.add (line);

            if (onCall != nullptr)
                onCall (line);
        }

        juce::StringArray calls;
        std::function<void (const juce::String&)> onCall;
        juce::Array<juce::uint16> openIDs;
    };

    /** A key press as the window delivers it. */
    inline juce::KeyPress key (int code, int modifiers = 0)
    {
        return juce::KeyPress (code, juce::ModifierKeys (modifiers), 0);
    }

    constexpr int command = juce::ModifierKeys::commandModifier;
    constexpr int shift = juce::ModifierKeys::shiftModifier;

    /** Lets go of what editors on real documents leave behind (the side panels, the copy
        buffer, the pointer filter) once their editors and documents went. */
    inline void releaseEditorSingletons()
    {
        XComponentSelectionPanel::XdeleteInstance();
        XObjectPropertyPanel::XdeleteInstance();
        XBaseEditor::C_globalCopyBuffer.clear();
        XMouseMoveEventFilter::XdeleteInstance();
        drainMessageQueue();
        XGUIConstant::XreleaseConstant();
    }

    /** Saves a document into a file and reads the bytes back. */
    inline juce::MemoryBlock savedBytes (XDocumentContainer& document, const juce::File& file)
    {
        file.deleteFile();

        {
            juce::FileOutputStream stream (file);
            document.XupdateXML (&stream, true, false, false);
        }

        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** The editor tests: the schematic fixtures on a paste-taking document, a host, the palette
        panel torn down with the test. */
    class EditorTest : public SchematicTest
    {
    protected:
        void SetUp() override
        {
            SchematicTest::SetUp();
            document = std::make_unique<PasteDocument>();
            openEditor();
            editor->XaddEditorListener (&host);
            editor->XaddDisplayListener (&host);
        }

        /** The test modules, pastable into the document. */
        GuiTestModule* addPastable (int x, int y, int inputs = 0, int outputs = 0)
        {
            auto* module = addModule (x, y, inputs, outputs, testModuleID, false);
            module->pasteTargetMask = 2;
            document->XaddChild (module);
            return module;
        }

        /** The modules of the document in child order, as "x,y". */
        juce::StringArray positions() const
        {
            juce::StringArray out;

            for (auto* child : document->children)
                if (auto* s = dynamic_cast<XSizableComponent*> (child))
                    out.add (juce::String (s->x) + "," + juce::String (s->y));

            return out;
        }

        RecordingHost host;
        TestMessageBoxes boxes;
    };
}
