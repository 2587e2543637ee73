#pragma once

// Document editors on real projects: the built-in definition libraries, a project with a
// Varnel DSP device whose schematic editor the device itself builds, real module views, and
// drops as the framework hands them over.

#include "gui/editors/EditorFixtures.h"
#include "gui/editors/XProjectEditor.h"
#include "gui/editors/XSchematicEditor.h"
#include "model/devices/VarnelFixtures.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XSchematicContainer.h"

namespace DocumentEditorFixtures
{
    using EditorFixtures::RecordingHost;
    using namespace VarnelFixtures;

    constexpr QueltoObjectID varnelDSPID = 702100;   // card slots, Dante option, processor PROC_GENERIC_VARNEL
    constexpr QueltoObjectID qvtID = 705000;         // fixed module set
    constexpr QueltoObjectID gainModuleID = 5;       // "Level__0", a plain DSP module
    constexpr QueltoObjectID muteModuleID = 6;

    /** A drop of a thing of a kind at a point of a target, as the framework hands it over. */
    inline juce::DragAndDropTarget::SourceDetails drop (int kind, void* thing, juce::Point<int> at)
    {
        return { juce::var (new XDragAndDropData (kind, thing)), nullptr, at };
    }

    class DocumentEditorTest : public VarnelDeviceTest
    {
    protected:
        void SetUp() override
        {
            VarnelDeviceTest::SetUp();
            XGUIConstant::XinitializeConstant();
            project = make<XProjectContainer> (130001);
        }

        void TearDown() override
        {
            editors.clear (true);
            project.reset();
            EditorFixtures::releaseEditorSingletons();
            VarnelDeviceTest::TearDown();
        }

        /** The device's schematic editor, built by the device and named by its host. */
        XSchematicEditor* openSchematic (XVarnelDSPDevice& device)
        {
            juce::Array<XBaseObject*> made;
            int panelType = -1;

            if (! device.XcreateObjectEditor (project.get(), panelType, made) || made.size() != 1)
                return nullptr;

            auto* editor = dynamic_cast<XSchematicEditor*> (made[0]);
            editors.add (made[0]);

            if (editor != nullptr)
            {
                auto model = device.XgetDevicePhysicalModelName();
                auto* definition = device.XgetDeviceDefinition();
                auto processor = definition != nullptr ? definition->PROCESSOR : juce::String();
                auto modelName = definition != nullptr ? definition->name : juce::String();
                editor->XsetEditingDeviceModelName (modelName, processor);
                editor->XaddEditorListener (&host);
                editor->setSize (editor->modelContainer->containerWidth, editor->modelContainer->containerHeight);
            }

            return editor;
        }

        /** A project editor on the project, as the factory builds it. */
        XProjectEditor* openProject()
        {
            auto made = XBaseContainer::XcreateEditorObject (220000, project.get(), project.get());
            auto* editor = dynamic_cast<XProjectEditor*> (made.get());

            if (editor != nullptr)
            {
                editors.add (made.release());
                editor->XaddEditorListener (&host);
                editor->setSize (project->containerWidth, project->containerHeight);
            }

            return editor;
        }

        static XSchematicContainer* schematicOf (XVarnelDSPDevice& device)
        {
            for (auto* child : static_cast<XBaseContainer&> (device).children)
                if (auto* schematic = dynamic_cast<XSchematicContainer*> (child))
                    return schematic;

            return nullptr;
        }

        static XDSPModuleDefinition* moduleDefinition (QueltoObjectID id)
        {
            return dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition ((juce::uint32) id));
        }

        /** The modules of a kind in the schematic. */
        static int countModules (XSchematicContainer& schematic, QueltoObjectID id)
        {
            int n = 0;

            for (auto* child : schematic.children)
                n += child->objectID == id ? 1 : 0;

            return n;
        }

        std::unique_ptr<XProjectContainer> project;
        juce::OwnedArray<XBaseObject> editors;
        RecordingHost host;
    };
}
