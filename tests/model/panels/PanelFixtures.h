#pragma once

// What the panel tests share: a project with a Pelorand DSP device holding a gain module and a
// panel page, test module definitions with chosen ranges, listeners that record what controls
// tell their views, and element round trips through files.

#include "definitions/XDSPModuleDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "ids/XControlGraphID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "model/devices/VarnelFixtures.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XSchematicContainer.h"
#include "model/panels/XControlBaseComponent.h"
#include "model/panels/XControlPanelContainer.h"
#include "net/proxies/XDSPProxyManager.h"
#include "services/XPropertyDataList.h"

namespace PanelFixtures
{
    using namespace VarnelFixtures;

    /** The name and ID of the test module definition, whose parameters the tests pick. */
    constexpr const char* testModuleName = "TESTMOD0";
    constexpr QueltoObjectID testModuleID = 64999;

    /** Records what a control tells its views. */
    class ControlViewRecorder : public XControlComponentListener
    {
    public:
        void XcontrolComponentOnlineStatusChangedHandler (XBaseObject*, bool enabled) override { statuses.add (enabled); }
        void XcontrolComponentValueChangedHandler (XBaseObject*) override { ++valueChanges; }

        juce::Array<bool> statuses;
        int valueChanges = 0;
    };

    /** A proxy that records the values written to it and the reads asked of it; nothing
        leaves for a unit. */
    class PanelRecordingDSPProxy : public XDSPProxy
    {
    public:
        bool XupdateNetwork (juce::var& value, bool force) override
        {
            written.add (value);
            forced.add (force);
            forUnitsDesign.add (xwriteTarget() == XWriteFor::unitsDesign);
            return true;
        }

        juce::Array<juce::var> written;
        juce::Array<bool> forced;
        /** Per write: made for the unit's own design (a live window's), not the project's. */
        juce::Array<bool> forUnitsDesign;
        int reads = 0;

    protected:
        bool xDSPWrite() override { return true; }
        bool xDSPRead() override { ++reads; return true; }
    };

    /** The panel tests: definitions loaded (the built-ins and the test module), a project with a
        Pelorand DSP device, its gain module and a panel page on the device. */
    class PanelTest : public VarnelDeviceTest
    {
    protected:
        void SetUp() override
        {
            VarnelDeviceTest::SetUp();
            addTestModuleDefinition();
            project = make<XProjectContainer> (130001);
            device = placeDevice<XPelorandDSPDevice> (*project, 700800, "Main DSP");
            ASSERT_NE (device, nullptr);
            gain = addModule (*device, 5, "Lobby Gain");
            page = addPage (*device);
        }

        void TearDown() override
        {
            project.reset();
            recordingProxies.clear();
            XDSPProxyManager::XdeleteInstance();
            XDSPProxy::C_needDSPProxyCleanup = false;
            VarnelDeviceTest::TearDown();
        }

        /** The test module: parameters picked per test, own-family kind. Parameter n:
            0: D -100..100 step 10, PRECISION 0, MAP_STR with texts "v-100".."v100";
            1: D -1000..1000 step 1, PRECISION 1, unit "dB" (one display decimal);
            2: D 0..100 step 5, unit "%";
            3: D -1000..1000 step 1, PRECISION 2, unit "dB" (one display decimal);
            4: D 0..100 with D_STEP 0;
            5: D 0..2, MAP_STR "Off" "Low" "High";
            6: NON_CURRENT_VALUE_PARAM;
            7: D 0..100 step 1, PRECISION 1, unit "dB";
            8: D 0..2, D_STEP 0, MAP_STR "Off" "Low" "High";
            9: D -200..200 step 1. */
        static void addTestModuleDefinition()
        {
            juce::String mapTexts;

            for (int v = -100; v <= 100; v += 10)
                if (v >= 0)
                    mapTexts << " STR_" << v << "=\"v" << v << "\"";

            const juce::String text =
                "<DEFINITION ID=\"" + juce::String (testModuleID) + "\" NAME=\"" + testModuleName + "\" DESC=\"Test\">"
                "<IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\" IN_1_TO_64=\"TRUE\"></IO>"
                "<DSP_PARAMETER ID=\"0\" NAME=\"Mapped\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"-100\" D_MAX=\"100\" D_STEP=\"10\" MAP_STR=\"TRUE\"" + mapTexts + "/>"
                "<DSP_PARAMETER ID=\"1\" NAME=\"Level\" VT=\"0\" DEFAULT=\"-105\" D_MIN=\"-1000\" D_MAX=\"1000\" D_STEP=\"1\" PRECISION=\"1\" UNIT=\"dB\"/>"
                "<DSP_PARAMETER ID=\"2\" NAME=\"Mix\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"5\" UNIT=\"%\"/>"
                "<DSP_PARAMETER ID=\"3\" NAME=\"Fine\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"-1000\" D_MAX=\"1000\" D_STEP=\"10\" PRECISION=\"2\" UNIT=\"dB\"/>"
                "<DSP_PARAMETER ID=\"4\" NAME=\"Stepless\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"0\"/>"
                "<DSP_PARAMETER ID=\"5\" NAME=\"Mode\" VT=\"0\" DEFAULT=\"1\" D_MIN=\"0\" D_MAX=\"2\" D_STEP=\"1\" MAP_STR=\"TRUE\" STR_0=\"Off\" STR_1=\"Low\" STR_2=\"High\"/>"
                "<DSP_PARAMETER ID=\"7\" NAME=\"Trim\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"100\" D_STEP=\"1\" PRECISION=\"1\" UNIT=\"dB\"/>"
                "<DSP_PARAMETER ID=\"8\" NAME=\"Choice\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"2\" D_STEP=\"0\" MAP_STR=\"TRUE\" STR_0=\"Off\" STR_1=\"Low\" STR_2=\"High\"/>"
                "<DSP_PARAMETER ID=\"9\" NAME=\"Wide\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"-200\" D_MAX=\"200\" D_STEP=\"1\"/>"
                "<DSP_PARAMETER ID=\"6\" NAME=\"Status\" VT=\"0\" DEFAULT=\"0\" D_MIN=\"0\" D_MAX=\"1\" D_STEP=\"1\" NON_CURRENT_VALUE_PARAM=\"TRUE\"/>"
                "</DEFINITION>";

            auto xml = juce::parseXML (text);
            ASSERT_NE (xml, nullptr);
            auto definition = std::make_unique<XDSPModuleDefinition>();
            definition->XloadXML (xml.get());
            XDefinitionLibraryManager::C_Singleton.dspLibrary.xaddDefinition (definition.release());
        }

        /** A module of the definition ID in the device's schematic. */
        static XDSPCompilableComponent* addModule (XBaseContainer& owner, QueltoObjectID definitionID, const juce::String& moduleName)
        {
            auto* schematic = dynamic_cast<XSchematicContainer*> (owner.children.getFirst());
            auto module = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (definitionID, schematic);

            if (module == nullptr)
                return nullptr;

            module->inputChannelCount = module->outputChannelCount = 1;
            module->XreConstructIOPointsFromDefinition();
            module->XsetName (moduleName);
            auto* placed = module.get();
            schematic->XaddChild (module.release());
            return placed;
        }

        /** A module of a definition the object table has no class for (the test modules),
            built as the factory builds a module. */
        static XDSPCompilableComponent* addModuleOfDefinition (XBaseContainer& owner, QueltoObjectID definitionID, const juce::String& moduleName)
        {
            auto* schematic = dynamic_cast<XSchematicContainer*> (owner.children.getFirst());
            auto module = std::make_unique<XDSPCompilableComponent>();
            module->objectID = definitionID;
            module->parent = schematic;
            module->XobjectInitialize();
            module->inputChannelCount = module->outputChannelCount = 1;
            module->XreConstructIOPointsFromDefinition();
            module->XsetName (moduleName);
            auto* placed = module.get();
            return schematic != nullptr && schematic->XaddChild (module.release()) ? placed : nullptr;
        }

        /** A PC panel page added to the device. */
        static XControlPanelContainer* addPage (XBaseContainer& owner)
        {
            auto panel = XObjectFactory::XcreateOwned<XControlPanelContainer> (130007, dynamic_cast<XBaseObject*> (&owner));
            auto* placed = panel.get();
            owner.XaddChild (panel.release());
            return placed;
        }

        /** A control of the object ID on the page (the factory gives it the page as parent). */
        template <typename T = XControlBaseComponent>
        T* addControl (QueltoObjectID id, XControlPanelContainer* onPage = nullptr)
        {
            auto* target = onPage != nullptr ? onPage : page;
            auto control = XObjectFactory::XcreateOwned<T> (id, target);
            EXPECT_NE (control, nullptr) << id;
            auto* placed = control.get();

            if (placed != nullptr)
                target->XaddChild (control.release());

            return placed;
        }

        /** An own-family parameter of the device, module and parameter number. */
        static std::unique_ptr<XDSPQueltoParameterID> parameter (const juce::String& moduleName, juce::uint16 moduleID, int parameterID,
                                                                 juce::uint16 deviceID = 0, juce::uint8 channel = 0, juce::uint8 aux = 0)
        {
            auto id = std::make_unique<XDSPQueltoParameterID>();
            id->XsetDeviceProjectPermID (deviceID);
            id->XsetModulePermID (moduleID);
            id->XsetModuleDefinitionName (moduleName);
            id->XsetDSPChannelID (channel);
            id->XsetDSPAuxID (aux);
            id->XsetDSPParamID ((juce::uint8) parameterID);
            id->XregenerateProxyKey();
            id->XregenerateParamKey();
            return id;
        }

        /** A graph binding of a type on the test module. Slot to parameter: gain 1 (dB, one
            decimal), frequency 2, bandwidth 3, slope 4, angle 5, bypass 7, filter type 8, the FIR
            slots 9. */
        static std::unique_ptr<XControlGraphID> testGraphBinding (int type, int bands)
        {
            auto binding = std::make_unique<XControlGraphID>();
            binding->graphType = (juce::uint32) type;
            binding->moduleID = 77;
            binding->moduleDefinitionName = testModuleName;
            static constexpr juce::int16 parameterOfSlot[XControlGraphID::C_slotCount] = { 1, 2, 3, 4, 5, 7, 8, 9, 9, 9, 9, 9 };

            for (int k = 0; k < XControlGraphID::C_slotCount; ++k)
                if (XControlGraphID::C_graphTypeValueParam[type][k])
                    binding->paramID[k] = parameterOfSlot[k];

            binding->numOfBand = (juce::uint8) bands;
            return binding;
        }

        /** Binds the control to a parameter of the test module (kind 1). */
        void bindTest (XControlBaseComponent& control, int parameterID)
        {
            control.bindingType = QUELTO_CONTROL_DSP;
            ASSERT_TRUE (control.XaddDSPParameter (parameter (testModuleName, 1, parameterID).release()));
        }

        /** Binds the control to the gain module's parameter (kind 1). */
        void bindGain (XControlBaseComponent& control, int parameterID = 0)
        {
            control.bindingType = QUELTO_CONTROL_DSP;
            ASSERT_TRUE (control.XaddDSPParameter (parameter ("Level__0", gain->componentID, parameterID, device->componentID).release()));
        }

        /** Removes a child from its container and deletes it (not kept for an undo). */
        static void deleteChild (XBaseContainer& container, XBaseObject* child)
        {
            container.XremoveChild (child);

            if (auto* undoable = dynamic_cast<XUndoableContainer*> (&container))
                undoable->XclearUndoBuffer();
        }

        /** Clears the modified marks from the component up through its parents. */
        static void clearModified (XComponent* component)
        {
            for (; component != nullptr; component = component->XgetParentComponent())
                component->modified = false;
        }

        /** The rows a control adds, as the property sheet would fill them. */
        static XPropertyDataList rowsOf (XBaseObject& object, bool editing = true, bool layout = true)
        {
            XPropertyDataList list;
            object.XloadPropertyAttributes (list, editing, layout);
            return list;
        }

        static bool hasRow (const XPropertyDataList& list, int row) { return list.XgetPropertyData (row).present; }
        static bool rowReadOnly (const XPropertyDataList& list, int row) { return list.XgetPropertyData (row).readOnly; }

        /** The text of the object's element as written (the attributes and children). */
        juce::String elementText (XBaseObject& object, bool touchPanelForm = false, bool panelFileForm = false)
        {
            auto file = folder.child ("element.xml");
            file.deleteFile();
            {
                juce::FileOutputStream stream (file);
                EXPECT_TRUE (object.XupdateXML (&stream, true, touchPanelForm, panelFileForm));
            }
            return file.loadFileAsString();
        }

        /** An attribute of the first element of a text; "<absent>" when it has none. */
        static juce::String elementAttribute (const juce::String& text, const juce::String& name)
        {
            auto xml = juce::parseXML (text);
            return xml != nullptr ? xml->getStringAttribute (name, "<absent>") : "<unparsed>";
        }

        /** A control of the object ID built from an element text. */
        template <typename T = XControlBaseComponent>
        std::unique_ptr<T> loadControl (QueltoObjectID id, const juce::String& text, bool expectLoaded = true)
        {
            auto xml = juce::parseXML (text);
            EXPECT_NE (xml, nullptr) << text;
            auto control = make<T> (id, page);

            if (xml == nullptr || control == nullptr)
                return nullptr;

            EXPECT_EQ (control->XloadXML (xml.get()), expectLoaded) << text;
            return control;
        }

        /** Hands the control the test's recording proxies in place of the manager's, one use
            counted per request as the manager counts; the proxies live until the project went. */
        void recordInto (XControlBaseComponent& control, std::function<PanelRecordingDSPProxy* (juce::int64 unit)> pick)
        {
            control.proxySource = [pick] (juce::int64 unit, XDSPParameterID*) -> XDSPProxy*
            {
                auto* proxy = pick (unit);

                if (proxy != nullptr)
                    proxy->XretainProxy();

                return proxy;
            };
        }

        PanelRecordingDSPProxy* newRecordingProxy() { return recordingProxies.add (new PanelRecordingDSPProxy()); }

        juce::OwnedArray<PanelRecordingDSPProxy> recordingProxies;
        std::unique_ptr<XProjectContainer> project;
        XPelorandDSPDevice* device = nullptr;
        XDSPCompilableComponent* gain = nullptr;
        XControlPanelContainer* page = nullptr;
    };
}
