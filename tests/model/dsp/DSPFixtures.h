#pragma once

// Module definitions written as definition-file XML, a concrete compilable module that takes
// its buffers from the compile's allocators, and a schematic that holds modules, so that the
// compile steps run over real points and links.

#include "model/ModelFixtures.h"

#include "definitions/XDSPModuleDefinition.h"
#include "model/dsp/XCompilableComponent.h"
#include "services/XUtility.h"

namespace DSPFixtures
{
    using ModelFixtures::TestDocument;

    /** A compilable module of the definition its object ID names: sources and outputs by the
        definition's flags, buffers from the compile's allocators (logic and control share one). */
    class TestCompilable : public XCompilableComponent
    {
    public:
        void XobjectInitialize() override
        {
            XCompilableComponent::XobjectInitialize();
            allowedInputTags = RUZ::C_DSPAllowedInputIO;
            allowedOutputTags = RUZ::C_DSPAllowedOutputIO;
            allowedInOutTags = RUZ::C_DSPAllowedInputOutputIO;
            allowedTagCount = 9;
        }

        bool XisSource() override { auto* d = XgetDSPModuleDefinition(); return d != nullptr && d->isSignalSource; }
        bool XisOutput() override { auto* d = XgetDSPModuleDefinition(); return d != nullptr && d->isSignalOutput; }

        const juce::String& XgetModuleDefinitionName() override
        {
            auto* d = XgetDSPModuleDefinition();
            return d != nullptr ? d->name : XCompilableComponent::XgetModuleDefinitionName();
        }

        static XUniqueIOBufferID* allocator (QueltoIOType type)
        {
            return type == 0 ? static_cast<XUniqueIOBufferID*> (C_audioIOBufferSequencePtr) : C_logicIOBufferSequencePtr;
        }

        static juce::uint16 raise (QueltoIOType type, juce::uint16 id, juce::uint16& a, juce::uint16& b)
        {
            auto& highest = type == 0 ? a : b;
            highest = juce::jmax (highest, id);
            return id;
        }

        juce::uint16 XgetNextIOBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b) override
        {
            return raise (type, allocator (type)->XgetNextIOBufferID(), a, b);
        }

        void XreleaseIOBuffer (QueltoIOType type, juce::uint16 id) override
        {
            released.add (id);
            allocator (type)->XreleaseIOBufferID (id);
        }

        juce::uint16 XgetEmptyInputIOBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b) override
        {
            return raise (type, allocator (type)->XgetEmptyInputIOBufferID(), a, b);
        }

        juce::uint16 XgetEmptyOutputIOBuffer (QueltoIOType type, juce::uint16& a, juce::uint16& b) override
        {
            return raise (type, allocator (type)->XgetEmptyOutputIOBufferID(), a, b);
        }

        XVarnelProcessType XdetermineVarnelProcessType (QueltoValueDataType type) override
        {
            return type == QUELTO_VALUE_BINARY ? VARNEL_PROCESS_BINARY : VARNEL_PROCESS_DSP;
        }

        bool XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) override
        {
            return XXMLUtility::XappendText (stream, "\n<COMPONENT")
                && XCompilableComponent::XupdateXML (stream, a, b, c)
                && XXMLUtility::XappendText (stream, "\n</COMPONENT>");
        }

        /** Resets the compile state as the kinds' compile initialisation does. */
        void resetCompileState() { XresetCompileState ("TestCompilable"); }

        juce::Array<juce::uint16> released;
    };

    /** A schematic that records the labels its modules hand to the device: direction, point
        type, number and label of each device-side point. */
    class RecordingSchematic : public TestDocument
    {
    public:
        bool XtriggerConnectivityComponentLabelChange (bool propagate, XComponent* source, XComponent*, bool byPosition, juce::String& label) override
        {
            auto* point = dynamic_cast<RUZ*> (source);
            handed.add (juce::String (propagate ? "p " : "") + (byPosition ? "pos " : "") + juce::String (point->direction) + "/"
                        + juce::String (point->pointType) + "/" + juce::String (point->pointNumber) + "=" + label);
            return true;
        }

        juce::StringArray handed;
    };

    /** Replaces the constructor of table classes while it lives. */
    class ScopedClasses
    {
    public:
        void replace (const juce::String& className, XObjectFactory::XCreator creator)
        {
            auto old = XObjectFactory::XregisterClass (className, std::move (creator));

            if (previous.count (className) == 0)
                previous[className] = old;
        }

        ~ScopedClasses()
        {
            for (auto& entry : previous)
                XObjectFactory::XregisterClass (entry.first, entry.second);
        }

    private:
        std::map<juce::String, XObjectFactory::XCreator> previous;
    };

    /** Adds a DSP module definition given as a DEFINITION element of a definition file. */
    inline XDSPModuleDefinition* addDSPDefinition (const juce::String& xml)
    {
        auto element = juce::parseXML (xml);
        auto definition = std::make_unique<XDSPModuleDefinition>();

        if (element == nullptr || definition->XloadXML (element.get()) == 0)
        {
            ADD_FAILURE() << "definition does not load: " << xml;
            return nullptr;
        }

        auto* kept = definition.get();
        XDefinitionLibraryManager::C_Singleton.dspLibrary.xaddDefinition (definition.release());
        return kept;
    }

    /** Definition IDs of the fixture (IDs the factory builds compilable modules for). */
    constexpr QueltoObjectID sourceID = 1;    // one output per channel, signal source
    constexpr QueltoObjectID gainID = 2;      // one input and one output per channel
    constexpr QueltoObjectID sinkID = 5;      // one input per channel, signal output
    constexpr QueltoObjectID mixerID = 6;     // one input per channel, one output per output channel
    constexpr QueltoObjectID logicID = 7;     // logic and control points
    constexpr QueltoObjectID policyID = 9;    // one parameter of each duplicate policy

    /** The fixture's definitions: sources, gains, sinks, a mixer, a logic module and a module
        with parameters of every policy and value type. */
    inline void addCompilableDefinitions()
    {
        const juce::String counts = " IN_1_TO_64=\"TRUE\" OUT_1_TO_64=\"TRUE\"";

        addDSPDefinition ("<DEFINITION ID=\"1\" NAME=\"Source\" IS_SIGNAL_SOURCE=\"TRUE\"><IO G_1_T_0_OUT=\"1\"" + counts + "/>"
                          "<DSP_PARAMETER ID=\"0\" NAME=\"Level\" VT=\"0\" DEFAULT=\"-10\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"2\" NAME=\"Gain\"><IO G_1_T_0_IN=\"1\" G_1_T_0_OUT=\"1\"" + counts + "/>"
                          "<DSP_PARAMETER ID=\"0\" NAME=\"Gain\" VT=\"0\" DEFAULT=\"0\" D_MAX=\"120\" D_MIN=\"-800\" PRECISION=\"1\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                          "<DSP_PARAMETER ID=\"1\" NAME=\"Mute\" VT=\"1\" DEFAULT=\"FALSE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"5\" NAME=\"Sink\" IS_SIGNAL_OUTPUT=\"TRUE\"><IO G_1_T_0_IN=\"1\"" + counts + "/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"6\" NAME=\"Mixer\" IS_USE_AUX=\"TRUE\" AUX_NAME=\"Out\"><IO G_1_T_0_IN=\"1\" G_2_T_0_OUT=\"1\"" + counts + "/>"
                          "<DSP_PARAMETER ID=\"3\" NAME=\"Cross\" VT=\"0\" DEFAULT=\"7\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL_AUX\"/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"7\" NAME=\"Logic\"><IO G_1_T_1_IN=\"1\" G_1_T_1_OUT=\"1\" G_1_T_6_OUT=\"1\"" + counts + "/></DEFINITION>");
        addDSPDefinition ("<DEFINITION ID=\"9\" NAME=\"Policies\" IS_MULTI_FREQUENCY=\"TRUE\"><IO G_1_T_0_IN=\"1\" G_2_T_0_OUT=\"1\"" + counts + "/>"
                          "<DSP_FREQUENCY FRQ_3=\"TRUE\" FRQ_8=\"TRUE\"/>"
                          "<DSP_PARAMETER ID=\"1\" NAME=\"Module\" VT=\"0\" DEFAULT=\"11\" MODTYPE=\"0\" DUPLICATE_POLICY=\"MODULE\"/>"
                          "<DSP_PARAMETER ID=\"2\" NAME=\"Channel\" VT=\"2\" DEFAULT=\"0.5\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                          "<DSP_PARAMETER ID=\"3\" NAME=\"Aux\" VT=\"3\" DEFAULT=\"a&amp;b\" MODTYPE=\"0\" DUPLICATE_POLICY=\"AUX\"/>"
                          "<DSP_PARAMETER ID=\"4\" NAME=\"AuxCh0\" VT=\"1\" DEFAULT=\"TRUE\" MODTYPE=\"0\" DUPLICATE_POLICY=\"AUX_CHNL0\"/>"
                          "<DSP_PARAMETER ID=\"5\" NAME=\"ChAux\" VT=\"4\" DEFAULT=\"0a0b\" MODTYPE=\"0\" DUPLICATE_POLICY=\"CHANNEL_AUX\"/>"
                          "<DSP_PARAMETER ID=\"6\" NAME=\"Meter\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"1\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                          "<DSP_PARAMETER ID=\"7\" NAME=\"None\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"0\" DUPLICATE_POLICY=\"NONE\"/>"
                          "<DSP_PARAMETER ID=\"8\" NAME=\"NotCurrent\" VT=\"0\" DEFAULT=\"0\" MODTYPE=\"0\" NON_CURRENT_VALUE_PARAM=\"TRUE\" DUPLICATE_POLICY=\"CHANNEL\"/>"
                          "</DEFINITION>");
    }

    /** A test with the fixture's definitions and a schematic to place modules in; the modules
        are the program's own DSP modules. */
    class SchematicTest : public ModelFixtures::LoggedModelTest
    {
    protected:
        void SetUp() override
        {
            LoggedModelTest::SetUp();
            addCompilableDefinitions();
            classes.replace ("XSchematicContainer", [] (const void*) -> XBaseObject* { return new TestDocument(); });
            document = make<TestDocument> (ModelFixtures::documentID);
        }

        /** A module of the definition with the channel counts and its points, in the schematic. */
        template <typename ModuleClass>
        ModuleClass* addModule (QueltoObjectID id, int inputs = 1, int outputs = 1, const juce::String& moduleName = {})
        {
            auto module = XObjectFactory::XcreateOwned<ModuleClass> (id, document.get());

            if (module == nullptr)
                return nullptr;

            module->inputChannelCount = inputs;
            module->outputChannelCount = outputs;
            module->XreConstructIOPointsFromDefinition();
            module->XsetName (moduleName.isNotEmpty() ? moduleName : "M" + juce::String (document->children.size() + 1));
            auto* placed = module.get();
            document->XaddChild (module.release());
            return placed;
        }

        static XLink* connect (XConnectivityComponent* from, int output, XConnectivityComponent* to, int input)
        {
            return ModelFixtures::linkPoints (from, output, to, input);
        }

        ScopedClasses classes;
        std::unique_ptr<TestDocument> document;
    };

    /** The schematic test with the test's compilable modules registered for the fixture's IDs. */
    class CompilableTest : public SchematicTest
    {
    protected:
        void SetUp() override
        {
            SchematicTest::SetUp();
            classes.replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new TestCompilable(); });
        }

        TestCompilable* add (QueltoObjectID id, int inputs = 1, int outputs = 1, const juce::String& moduleName = {})
        {
            return addModule<TestCompilable> (id, inputs, outputs, moduleName);
        }
    };
}
