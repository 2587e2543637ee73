#pragma once

// A site whose controls, lists and blocks are bound to its devices and modules, on the program's
// own definitions: a Varnel DSP device "Hall DSP" with a design, a controller "Desk" with a
// page, a site master with a web page and a 3rd-party list, and the project's control logic.

#include "model/devices/DeviceFixtures.h"
#include "model/project/ProjectCompileRun.h"

#include "ids/XDSPQueltoParameterID.h"
#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/logic/XCTLModuleComponent.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/panels/XControlPanelContainer.h"
#include "model/panels/XControlPanelWebContainer.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectFile.h"
#include "model/project/XProjectThirdPartyControl.h"
#include "model/project/XProjectWebServer.h"
#include "net/proxies/XDSPProxyManager.h"

namespace ReferenceFixtures
{
    constexpr QueltoObjectID varnelDSPID = 702100, controllerID = 701012, siteMasterID = 700070;
    constexpr QueltoObjectID levelModuleID = 5, muteModuleID = 6;   // "Level__0", "Mute___0"
    constexpr QueltoObjectID dialID = 112000, bridgeID = 800000, entryID = 78105;

    /** The site's tests: the built-in definitions, the site built in SetUp. */
    class ReferenceSiteTest : public DeviceFixtures::RecordingUnitTest
    {
    protected:
        void SetUp() override
        {
            RecordingUnitTest::SetUp();
            project = makeProject ("Hall");
            hall = placeDevice<XVarnelDSPDevice> (*project, varnelDSPID, "Hall DSP");
            ASSERT_NE (hall, nullptr);
            design = designOf (*hall);
            ASSERT_NE (design, nullptr);
            desk = placeDevice<XVarnelControlDevice> (*project, controllerID, "Desk");
            ASSERT_TRUE (desk != nullptr && ! desk->XgetPanelPages().isEmpty());
            page = desk->XgetPanelPages().getFirst();
        }

        void TearDown() override
        {
            project.reset();
            XDSPProxyManager::XdeleteInstance();
            RecordingUnitTest::TearDown();
        }

        std::unique_ptr<XProjectContainer> makeProject (const juce::String& projectName)
        {
            auto made = make<XProjectContainer> (130001);
            made->XsetName (projectName);
            return made;
        }

        static XSchematicContainer* designOf (XBaseContainer& device)
        {
            for (auto* child : device.children)
                if (auto* found = dynamic_cast<XSchematicContainer*> (child))
                    return found;

            return nullptr;
        }

        /** A module of the definition placed in a design as the palette places it. */
        static XDSPModuleComponent* addModule (XSchematicContainer& schematic, QueltoObjectID id, const juce::String& moduleName, int channels = 0)
        {
            auto made = XObjectFactory::XcreateOwned<XDSPModuleComponent> (id, &schematic);

            if (made == nullptr)
                return nullptr;

            if (channels > 0)
                made->inputChannelCount = made->outputChannelCount = channels;

            made->XreConstructIOPointsFromDefinition();
            made->XsetName (moduleName);
            auto* placed = made.get();
            return schematic.XaddChild (made.release()) ? placed : nullptr;
        }

        /** A Varnel parameter of a module of a device. */
        static std::unique_ptr<XDSPQueltoParameterID> parameterOf (juce::uint16 device, const XDSPModuleComponent* module, int channel,
                                                                   int parameterID = 0)
        {
            auto parameter = std::make_unique<XDSPQueltoParameterID>();
            parameter->XsetDSPType (QUELTO_DSP_VARNEL);
            parameter->XsetDeviceProjectPermID (device);

            if (module != nullptr)
            {
                parameter->XsetModulePermID (module->componentID);
                parameter->XsetModuleDefinitionName (const_cast<XDSPModuleComponent*> (module)->XgetModuleDefinitionName());
            }

            parameter->XsetDSPChannelID ((juce::uint8) channel);
            parameter->XsetDSPParamID ((juce::uint8) parameterID);
            parameter->XregenerateProxyKey();
            return parameter;
        }

        /** A dial on a page bound to a channel of a module of a device. */
        static XControlBaseComponent* addDial (XBaseContainer& onPage, juce::uint16 device, const XDSPModuleComponent* module, int channel,
                                               const juce::String& dialName = "Dial")
        {
            auto made = XObjectFactory::XcreateOwned<XControlBaseComponent> (dialID, onPage.XgetContainerObject());

            if (made == nullptr)
                return nullptr;

            made->bindingType = QUELTO_CONTROL_DSP;
            made->controlDescription = dialName;
            made->x = made->y = 20;

            if (! made->XaddDSPParameter (parameterOf (device, module, channel).release()))
                return nullptr;

            auto* placed = made.get();
            return onPage.XaddChild (made.release()) ? placed : nullptr;
        }

        /** A control of the kind on a page that recalls a project preset by number, as a
            preset dropped on it binds it: the units' preset-recall parameter, the preset as
            its value, sent to every unit. */
        static XControlBaseComponent* addPresetRecall (XBaseContainer& onPage, QueltoObjectID kind, int preset, const juce::String& controlName)
        {
            auto made = XObjectFactory::XcreateOwned<XControlBaseComponent> (kind, onPage.XgetContainerObject());

            if (made == nullptr || ! bindPresetRecall (*made, preset, controlName))
                return nullptr;

            auto* placed = made.get();
            return onPage.XaddChild (made.release()) ? placed : nullptr;
        }

        /** A control bound to recall a preset, as a preset dropped on it binds it. */
        static bool bindPresetRecall (XControlBaseComponent& control, int preset, const juce::String& controlName)
        {
            auto parameter = XControlBaseComponent::XnewPresetRecallParameter();
            control.bindingType = QUELTO_CONTROL_DSP;
            control.controlDescription = controlName;

            if (! control.XaddDSPParameter (parameter.release()))
                return false;

            control.toAllDevices = true;
            control.actionValue = preset;
            return true;
        }

        /** A site master of the project with its web page and lists. */
        XPelorandSMDevice* addSiteMaster (XProjectContainer& into, const juce::String& deviceName)
        {
            auto made = XObjectFactory::XcreateOwned<XPelorandSMDevice> (siteMasterID, &into);

            if (made == nullptr || ! made->XcreateDefaultChild())
                return nullptr;

            made->XsetName (deviceName);
            auto* placed = made.get();
            return into.XaddChild (made.release()) ? placed : nullptr;
        }

        static XControlPanelWebContainer* webPageOf (XPelorandSMDevice& master)
        {
            auto* server = master.XgetWebServerContainer();
            return server != nullptr ? dynamic_cast<XControlPanelWebContainer*> (server->children.getFirst()) : nullptr;
        }

        /** A 3rd-party entry of a site master on a channel of a module. */
        static XProjectThirdPartyControlComponent* addEntry (XPelorandSMDevice& master, const juce::String& entryName, juce::uint16 device,
                                                             const XDSPModuleComponent* module, int channel)
        {
            auto* list = master.XgetThirdPartyControlContainer();
            auto made = XObjectFactory::XcreateOwned<XProjectThirdPartyControlComponent> (entryID, list);

            if (made == nullptr)
                return nullptr;

            made->XsetName (entryName);
            made->parameter.XcopyFromIDObject (parameterOf (device, module, channel).get());
            auto* placed = made.get();
            return list->XaddChild (made.release()) ? placed : nullptr;
        }

        /** A control-logic bridge bound to a channel of a module of a device. */
        XCTLModuleComponent* addBridge (XProjectContainer& of, juce::uint16 device, const XDSPModuleComponent* module, int channel)
        {
            auto* logic = of.XgetControlSchematic();
            auto made = XObjectFactory::XcreateOwned<XCTLModuleComponent> (bridgeID, logic);

            if (made == nullptr)
                return nullptr;

            made->XreConstructIOPointsFromDefinition();
            auto parameter = parameterOf (device, module, channel);

            if (! made->XaddDSPParameter (parameter.get()))
                return nullptr;

            auto* placed = made.get();
            return logic->XaddChild (made.release()) ? placed : nullptr;
        }

        /** The project saved and opened again. */
        std::unique_ptr<XProjectContainer> reopen (XProjectContainer& saved, const juce::String& fileName)
        {
            const auto file = folder.child (fileName);

            if (! saved.XsaveProjectXML (file))
                return {};

            return XProjectFile::XopenProjectFile (file);
        }

        /** The device maps of a compile of the project, every device mapped to its own unit ID. */
        static void fillMaps (XProjectContainer& of, XDeviceCompileMaps& maps)
        {
            for (auto* child : of.children)
            {
                if (auto* device = dynamic_cast<XBaseDevice*> (child))
                {
                    maps.deviceIDs.set ((short) child->componentID, device->mappedDeviceID);

                    if (device->XisDSPDevice())
                    {
                        maps.dspDeviceIDs.set ((short) child->componentID, device->mappedDeviceID);
                        maps.dspTypes.set ((short) child->componentID, device->XgetDSPDeviceType());
                    }
                }
            }
        }

        /** The project compiled on the way online; its message and status. */
        static bool compileProject (XProjectContainer& of, juce::String& message, QueltoResultStatus& status)
        {
            return ProjectCompileRun::compileProject (of, message, status);
        }

        std::unique_ptr<XProjectContainer> project;
        XVarnelDSPDevice* hall = nullptr;
        XSchematicContainer* design = nullptr;
        XVarnelControlDevice* desk = nullptr;
        XControlPanelContainer* page = nullptr;
    };
}
