#pragma once

// The control-logic blocks as the program builds them (factory, embedded definitions), a
// driver that evaluates them pass by pass on the test's thread and a manual clock, so that
// block behaviour is checked as inputs over passes and the change list they produce.

#include "model/ModelFixtures.h"

#include "definitions/XDefinitionLibraryManager.h"
#include "model/dsp/XControlSchematicContainer.h"
#include "model/logic/QueltoCTL.h"
#include "services/XMonotonicClock.h"
#include "net/proxies/XDSPProxy.h"

#include <initializer_list>
#include <vector>

namespace LogicFixtures
{
    /** The object IDs of the block kinds, by definition name. */
    constexpr QueltoObjectID C_lin = 800000, C_nin = 800001, C_btcpin = 800002, C_budpin = 800003, C_btcpout = 800004,
                             C_budpout = 800005, C_bin = 800006, C_budpio = 800007;
    constexpr QueltoObjectID C_and = 800100, C_or = 800101, C_not = 800102, C_xor = 800103, C_ldelay = 800104, C_ltimer = 800105,
                             C_ltrig = 800106, C_lflick = 800107, C_lflipf = 800108;
    constexpr QueltoObjectID C_nconst = 800300, C_nrconv = 800301, C_nif = 800302, C_ndelay = 800303, C_nadd = 800304, C_nsub = 800305,
                             C_nmult = 800306, C_ndiv = 800307, C_ninc = 800309, C_nbuffer = 800311, C_ninsel = 800312,
                             C_noutsel = 800313, C_nqueue = 800314;
    constexpr QueltoObjectID C_bconst = 800400, C_bextra = 800401, C_bcomb = 800402, C_bif = 800403, C_bdelay = 800404,
                             C_bbuffer = 800405, C_binsel = 800406, C_boutsel = 800407, C_bexvar = 800408, C_bqueue = 800409;
    constexpr QueltoObjectID C_lton = 800501, C_ltob = 800502, C_ntol = 800503, C_ntob = 800504, C_ntobs = 800505, C_btol = 800506,
                             C_bton = 800507, C_bston = 800508;
    constexpr QueltoObjectID C_lfb = 800600, C_nfb = 800601, C_bfb = 800602, C_lstore = 800603, C_nstore = 800604, C_bstore = 800605;
    constexpr QueltoObjectID C_uibtn = 800700, C_uislid = 800701, C_uimbtn = 800702, C_uirbtn = 800703, C_lua = 800800;

    /** Buffers the tests wire blocks to: inputs from 10 on, outputs from 100 on. */
    constexpr int C_firstInput = 10;
    constexpr int C_firstOutput = 100;

    /** A byte block from hex text ("01ab"). */
    inline juce::MemoryBlock bytes (const char* hex)
    {
        juce::MemoryBlock block;
        block.loadFromHexString (hex);
        return block;
    }

    inline juce::var bytesValue (const char* hex) { return juce::var (bytes (hex)); }

    /** Settings sent as network updates: the tail of the target after the component ID, and the value. */
    using Settings = std::initializer_list<std::pair<const char*, juce::var>>;

    /** The embedded control-logic definitions, blocks made by the factory, a driver that runs
        passes on the test's thread and a manual clock. */
    class LogicTest : public ModelFixtures::LoggedModelTest
    {
    protected:
        void SetUp() override
        {
            LoggedModelTest::SetUp();
            XLogger::C_CurrentLogLevel = XLOG_WARNING;
            auto& m = XDefinitionLibraryManager::C_Singleton;
            ASSERT_TRUE (m.ioLibrary.XloadLibraryXML ("QueltoIOConf_xml"));
            ASSERT_TRUE (m.linkLibrary.XloadLibraryXML ("QueltoLinkConf_xml"));
            ASSERT_TRUE (m.containerLibrary.XloadLibraryXML ("QueltoContainerConf_xml"));
            ASSERT_TRUE (m.ctlLibrary.XloadLibraryXML ("QueltoCTLComponentConf_xml"));
        }

        void TearDown() override
        {
            driver.XcloseEvaluation();
            blocks.clear();
            schematic.reset();
            LoggedModelTest::TearDown();
        }

        /** A block placed in the test's control schematic (which numbers it), with its points. */
        XCTLCompilableComponent* place (QueltoObjectID id, int channels = -1)
        {
            if (schematic == nullptr)
                schematic = make<XControlSchematicContainer> (130022);

            auto made = XObjectFactory::XcreateOwned<XCTLCompilableComponent> (id, schematic.get());

            if (made == nullptr || schematic == nullptr)
            {
                ADD_FAILURE() << "no block for " << id;
                return nullptr;
            }

            if (channels >= 0)
                made->inputChannelCount = channels;

            made->XreConstructIOPointsFromDefinition();
            auto* placed = made.get();
            schematic->XaddChild (made.release());
            return placed;
        }

        /** A block of the ID with its points for the channel count (-1: the definition's first). */
        template <typename T = XCTLCompilableComponent>
        T* block (QueltoObjectID id, int channels = -1, juce::uint16 componentID = 5)
        {
            auto made = XObjectFactory::XcreateOwned<T> (id, nullptr);

            if (made == nullptr)
            {
                ADD_FAILURE() << "no block for " << id;
                return nullptr;
            }

            made->componentID = componentID;

            if (channels >= 0)
                made->inputChannelCount = channels;

            made->XreConstructIOPointsFromDefinition();
            auto* kept = made.get();
            blocks.add (made.release());
            return kept;
        }

        /** A block of the ID wired as wire() does, the driver opened over the blocks made so far
            and each setting sent as a network update to "/CTL/<name>/5/" + prefix + its target. */
        XCTLCompilableComponent* opened (QueltoObjectID id, int channels, Settings settings = {}, const char* prefix = "")
        {
            auto* b = block (id, channels);

            if (b == nullptr)
                return nullptr;

            wire (*b);
            EXPECT_TRUE (open());

            for (auto& [target, text] : settings)
                EXPECT_TRUE (driver.XupdateParameterFromNetwork (juce::String ("/CTL/") + b->XgetModuleDefinitionName() + "/5/" + prefix + target, text.toString()));

            return b;
        }

        /** Wires input i to buffer C_firstInput + inputOffset + i and output j to C_firstOutput +
            outputOffset + j, for every point the block has. */
        static void wire (XCTLCompilableComponent& b, int inputOffset = 0, int outputOffset = 0)
        {
            for (int i = 0; i < b.XgetTableInputCount(); ++i)
                b.bufferTable[i] = C_firstInput + inputOffset + i;

            for (int j = 0; j < b.XgetTableOutputCount(); ++j)
                b.bufferTable[64 + j] = C_firstOutput + outputOffset + j;
        }

        static int in (int i)  { return C_firstInput + i; }
        static int out (int j) { return C_firstOutput + j; }

        /** Opens the driver over the blocks made so far (a table of 300 buffers). */
        bool open (int maxBuffer = 300, XCTLEvaluationDriver::XProxyResolver resolver = {})
        {
            juce::Array<XCTLModuleComponent*> list;

            for (auto* b : blocks)
                list.add (b);

            return driver.XopenEvaluation (list, maxBuffer, std::move (resolver));
        }

        /** Sets buffers (valid and changed) and runs one pass; the change list of the pass with
            each target shortened to what follows "/CTL/<name>/<component ID>/". */
        juce::StringArray pass (std::initializer_list<std::pair<int, juce::var>> inputs = {})
        {
            for (auto& [buffer, value] : inputs)
                driver.XsetBufferValue (buffer, value);

            changes.clear();
            fullChanges.clear();
            EXPECT_TRUE (driver.XrunPass());
            return changes;
        }

        juce::var value (int buffer) const { return driver.XgetBufferValue (buffer); }
        bool valid (int buffer) const { return driver.XisBufferValid (buffer); }

        /** The change list of the last pass with the full targets. */
        juce::StringArray fullChanges;
        juce::StringArray changes;

        XMonotonicClock::XScopedManualClock clock;
        XCTLEvaluationDriver driver { [this] (const XCTLTargetList& targets, const juce::StringArray& texts)
        {
            for (int i = 0; i < targets.size(); ++i)
            {
                const auto target = targets[i] != nullptr ? *targets[i] : juce::String ("null");
                fullChanges.add (target + "=" + texts[i]);
                changes.add (target.fromFirstOccurrenceOf ("/CTL/", false, false)
                                   .fromFirstOccurrenceOf ("/", false, false)
                                   .fromFirstOccurrenceOf ("/", false, false) + "=" + texts[i]);
            }
        } };

        juce::OwnedArray<XCTLCompilableComponent> blocks;
        std::unique_ptr<XControlSchematicContainer> schematic;
    };

    /** A proxy that records every value handed to it for the unit. */
    class RecordingProxy : public XDSPProxy
    {
    public:
        /** Records and keeps the value; nothing goes to a pool thread. */
        bool XupdateNetwork (juce::var& value, bool) override
        {
            sent.add (value);
            const juce::ScopedLock sl (proxyLock);
            cachedValue = value;
            return true;
        }

        /** The unit reports a value (delivered as the proxy manager delivers one). */
        void report (juce::var value)
        {
            XupdateUIObject (value);
            XsetValueValid();
        }

        juce::Array<juce::var> sent;

    protected:
        bool xDSPWrite() override { return true; }
        bool xDSPRead() override { return true; }
    };
}
