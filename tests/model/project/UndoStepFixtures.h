#pragma once

// A project of built-in devices mapped to recording units, as the undo tests need it: each test
// takes a step, undoes it, saves and reopens the project and compares what the compile writes
// for the restored project with what it wrote before the step.

#include "model/devices/DeviceFixtures.h"

#include "model/devices/XPelorandSMDevice.h"
#include "model/devices/XVarnelControlDevice.h"
#include "model/devices/XVarnelDSPDevice.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/project/XProjectContainer.h"
#include "model/project/XProjectFile.h"
#include "net/proxies/XVarnelFamilyDeviceProxies.h"
#include "net/units/XVarnelFamilyPhysicalDevices.h"

#include <map>

namespace UndoStepFixtures
{
    /** What a compile writes, by name: each DSP device's netlist, schematic image, preset slots and 3rd-party
        configuration, and the project's files (schedule configuration, the served pages). */
    using Images = std::map<juce::String, juce::MemoryBlock>;

    class UndoStepTest : public DeviceFixtures::RecordingUnitTest
    {
    protected:
        static constexpr QueltoObjectID dspID = 702100, levelID = 5, muteID = 6;

        void SetUp() override
        {
            RecordingUnitTest::SetUp();
            project = make<XProjectContainer> (130001);
            ASSERT_NE (project, nullptr);
        }

        void TearDown() override
        {
            project.reset();
            RecordingUnitTest::TearDown();
        }

        /** A Varnel DSP device in the project, mapped to a unit of its own. */
        XVarnelDSPDevice* placeMappedDSP (const juce::String& name, juce::uint64 unitID)
        {
            auto* device = placeDevice<XVarnelDSPDevice> (*project, dspID, name);

            if (device == nullptr)
                return nullptr;

            addRecordingUnit<XVarnelDSPPhysicalDevice, XVarnelDSPDeviceProxy> (unitID, name + " Unit");
            EXPECT_TRUE (device->XmapPhysicalDevice ((juce::int64) unitID));
            return device;
        }

        /** A module of the definition in the device's schematic, placed as a drop places it. */
        static XDSPModuleComponent* addModule (XVarnelDSPDevice& device, QueltoObjectID definition, const juce::String& name)
        {
            auto* schematic = schematicOf (device);
            auto module = XObjectFactory::XcreateOwned<XDSPModuleComponent> (definition, schematic);
            module->XreConstructIOPointsFromDefinition();
            module->XsetName (name);
            auto* placed = module.get();
            return schematic->XaddChild (module.release()) ? placed : nullptr;
        }

        static XSchematicContainer* schematicOf (XVarnelDSPDevice& device)
        {
            return XDeviceSchematics::XgetSchematics (device.children).getFirst();
        }

        /** A step as an editor records it: one group, the container's grouping flag held. */
        template <typename Step>
        static void asOneStep (XUndoableContainer& container, Step&& step)
        {
            container.XpushUndoBufferStart();
            container.grouping = true;
            step();
            container.grouping = false;
        }

        /** Compiles the project and gathers what the compile wrote. */
        Images compileImages (XProjectContainer& compiled)
        {
            for (const auto& file : folder.get().findChildFiles (juce::File::findFiles, false, "*"))
                if (isCompileFile (file))
                    file.deleteFile();

            ProjectFixtures::ProjectCompile run;
            EXPECT_TRUE (run.compile (compiled)) << run.message;
            Images images;

            for (auto* child : compiled.children)
            {
                auto* dsp = dynamic_cast<XVarnelDSPDevice*> (child);

                if (dsp == nullptr || dsp->netlistImage == nullptr)
                    continue;

                images[dsp->name + " netlist"] = juce::MemoryBlock (dsp->netlistImage->XgetBuffer(), dsp->netlistImage->XgetDataSize());
                images[dsp->name + " schematic"] = juce::MemoryBlock (dsp->schematicImage->XgetBuffer(), dsp->schematicImage->XgetBufferSize());
                images[dsp->name + " 3rd party"] = juce::MemoryBlock (dsp->thirdPartyConfigImage->XgetBuffer(),
                                                                     dsp->thirdPartyConfigImage->XgetBufferSize());

                for (juce::uint16 slot = 0; slot < XVarnelDSPDevice::C_presetSlotCount; ++slot)
                {
                    juce::uint32 size = 0;

                    if (dsp->presetImage->XhasPreset (slot))
                        if (auto* bytes = dsp->presetImage->XgetFilledPresetBuffer (slot, size))
                            images[dsp->name + " preset " + juce::String (slot)] = juce::MemoryBlock (bytes, size);
                }
            }

            for (const auto& file : folder.get().findChildFiles (juce::File::findFiles, false, "*"))
            {
                if (! isCompileFile (file))
                    continue;

                juce::MemoryBlock bytes;
                file.loadFileAsData (bytes);
                images[file.getFileName()] = bytes;
            }

            return images;
        }

        /** What the compile writes for the project as it stands in its saved file (what the
            restored project is compared with). */
        Images compileAsSaved (XProjectContainer& saved, const juce::String& fileName = "Before.pjxml")
        {
            auto reopened = saveAndReopen (saved, fileName);
            return reopened != nullptr ? compileImages (*reopened) : Images();
        }

        /** The names of the images that differ between two compiles ("" when none does). */
        static juce::String differences (const Images& before, const Images& after)
        {
            juce::StringArray names;

            for (const auto& [name, bytes] : before)
                if (after.count (name) == 0 || after.at (name) != bytes)
                    names.add (name);

            for (const auto& [name, bytes] : after)
                if (before.count (name) == 0)
                    names.add (name);

            return names.joinIntoString (", ");
        }

        /** The project saved and opened again from its file, its DSP devices mapped to their units. */
        std::unique_ptr<XProjectContainer> saveAndReopen (XProjectContainer& saved, const juce::String& fileName = "Restored.pjxml")
        {
            const auto file = folder.child (fileName);
            EXPECT_TRUE (saved.XsaveProjectXML (file)) << (boxes.requests.empty() ? juce::String() : boxes.requests.back().message);
            auto reopened = XProjectFile::XopenProjectFile (file);

            if (reopened != nullptr)
                for (auto* child : reopened->children)
                    if (auto* dsp = dynamic_cast<XVarnelDSPDevice*> (child); dsp != nullptr && dsp->mappedUnit == nullptr)
                        EXPECT_TRUE (dsp->XmapPhysicalDevice (dsp->mappedDeviceID));

            return reopened;
        }

        /** The warnings shown so far (an undo shows what it could not put back as one). */
        juce::StringArray warningsShown() const
        {
            juce::StringArray texts;

            for (auto& request : boxes.requests)
                if (request.kind == XMessageBoxRequest::Kind::warning)
                    texts.add (request.message);

            return texts;
        }

        std::unique_ptr<XProjectContainer> project;

    private:
        static bool isCompileFile (const juce::File& file)
        {
            return file.hasFileExtension ("conf") || file.getFileName().endsWith ("TavlinConfig.xml")
                || file.getFileName() == "ProjectControlSchematic.xml";
        }
    };
}
