#pragma once

// Control panels as the editor panel opens them: a project with a Varnel DSP device, a real
// level module in its schematic whose panel template is the built-in one, an editor panel on
// the schematic in a host component, and modules and devices of chosen shapes.

#include "gui/editors/XControlDisplay.h"
#include "gui/panels/TitledPanelFixtures.h"
#include "gui/panels/XControlPanel.h"
#include "model/core/XObjectFactory.h"
#include "model/devices/XDanteDevice.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/panels/XExpandableControlPanelContainer.h"
#include "model/panels/XVarnelPanelContainers.h"
#include "net/proxies/XDSPProxyManager.h"

namespace ControlPanelFixtures
{
    using namespace TitledPanelFixtures;

    /** A DSP module with a chosen channel count, family and physical connections, named after
        the level module so that its panel is the level module's template. */
    class ShapedModule : public XDSPModuleComponent
    {
    public:
        ShapedModule (XObjectDefinition* levelDefinition, int channels, QueltoDSPType family, int connected)
            : physical (connected)
        {
            definition = levelDefinition;
            inputCount = outputCount = channels;
            dspType = family;
            name = "Shaped";
        }

        int XgetPhysicalInputConnection() override { return physical; }
        int XgetPhysicalOutputConnection() override { return physical; }

        int physical;
    };

    /** A device whose operating panel has the given pages (each page a document of its size). */
    class PagedDevice : public XGenericDevice
    {
    public:
        bool XcreateObjectControlPanel (XBaseObject*, juce::Array<XBaseObject*>& pages, juce::StringArray& names) override
        {
            for (int i = 0; i < documents.size(); ++i)
            {
                pages.add (new XControlDisplay (documents[i]));
                names.add (documents[i]->name);
            }

            return true;
        }

        void addPage (const juce::String& pageName, int width, int height)
        {
            auto document = XObjectFactory::XcreateOwned<XVarnelControlPanelContainer> (130020, nullptr);
            document->name = pageName;
            document->containerWidth = width;
            document->containerHeight = height;
            documents.add (document.release());
        }

        juce::OwnedArray<XVarnelControlPanelContainer> documents;
    };

    class ControlPanelTest : public TitledPanelTest
    {
    protected:
        void SetUp() override
        {
            TitledPanelTest::SetUp();
            XLogger::C_CurrentLogLevel = XLOG_DEBUG;
            device = placeDevice<XVarnelDSPDevice> (*project, DocumentEditorFixtures::varnelDSPID, "Rack");
            ASSERT_NE (device, nullptr);
            schematic = schematicOf (*device);
            ASSERT_NE (schematic, nullptr);

            auto made = XObjectFactory::XcreateOwned<XDSPModuleComponent> (DocumentEditorFixtures::gainModuleID, schematic);
            ASSERT_NE (made, nullptr);
            level = made.get();
            level->x = 170;
            level->y = 70;
            ASSERT_TRUE (schematic->XaddChild (made.release()));

            panel = topLevel<XEditorPanel> (0, 900, 700);
            panel->XsetEditor (new XBaseEditor (schematic));
            project->XpropagateChildModifiedState (false);
        }

        void TearDown() override
        {
            if (panel != nullptr)
                host.removeChildComponent (panel.get());

            panel.reset();
            shaped.clear();
            pagedDevices.clear();

            // The controls' value proxies, made as the panels bound their controls.
            XDSPProxyManager::XdeleteInstance();
            XDSPProxy::C_needDSPProxyCleanup = false;
            XLogger::C_CurrentLogLevel = XLOG_INFO;
            TitledPanelTest::TearDown();
        }

        ShapedModule& shapedModule (int channels, QueltoDSPType family, int connected)
        {
            return *shaped.add (new ShapedModule (level->definition, channels, family, connected));
        }

        /** A device with operating pages, living as long as the test (after the panels). */
        PagedDevice& pagedDevice (const juce::String& deviceName)
        {
            auto* paged = pagedDevices.add (new PagedDevice());
            paged->objectID = 701004;
            paged->XobjectInitialize();
            paged->XsetName (deviceName);
            return *paged;
        }

        XControlPanel* controlPanel (int id) const
        {
            return panel->childControlPanels.contains (id) ? panel->childControlPanels[id] : nullptr;
        }

        XExpandableControlPanelContainer* document (int id) const
        {
            return panel->childControlContainers.contains (id) ? panel->childControlContainers[id] : nullptr;
        }

        XVarnelDSPDevice* device = nullptr;
        XSchematicContainer* schematic = nullptr;
        XDSPModuleComponent* level = nullptr;
        std::unique_ptr<XEditorPanel> panel;
        juce::OwnedArray<ShapedModule> shaped;
        juce::OwnedArray<PagedDevice> pagedDevices;
    };
}
