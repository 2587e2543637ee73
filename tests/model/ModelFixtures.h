#pragma once

// Small concrete classes and definitions that stand in for the subsystems built on the object
// model, so that its behaviour can be tested through real files.

#include "definitions/QueltoObjectDefinition.h"
#include "model/core/RUZ.h"
#include "model/core/XCardConnectivityComponent.h"
#include "model/core/XDocumentContainer.h"
#include "model/core/XExpandableComponent.h"
#include "model/core/XLink.h"
#include "model/core/XModuleConnectivityComponent.h"
#include "model/core/XObjectFactory.h"
#include "services/XLogger.h"
#include "services/XSystemSetting.h"
#include "services/XXMLUtility.h"
#include "support/TestDefinitions.h"
#include "support/TestFolders.h"
#include "support/TestPrograms.h"
#include "support/TestMessageBoxes.h"

#include <gtest/gtest.h>

#include <map>

namespace ModelFixtures
{
    constexpr QueltoObjectID moduleID = 1;           // a DSP module ID
    constexpr QueltoObjectID secondModuleID = 5;
    constexpr QueltoObjectID documentID = 130005;    // a schematic
    constexpr QueltoObjectID projectID = 130001;
    constexpr QueltoObjectID deviceID = 701008;      // a card-based device with a name registry
    constexpr QueltoObjectID controlID = 112000;     // a panel control

    /** A link kind: its element is named TLNK. */
    class TestLink : public XLink
    {
    public:
        juce::String XgetElementName() const override { return "TLNK"; }
    };

    /** A point kind of type objectID - 280000, whose links are TestLinks. */
    class TestPoint : public RUZ
    {
    public:
        void XobjectInitialize() override
        {
            RUZ::XobjectInitialize();
            pointType = juce::jlimit (0, 20, objectID - 280000);
        }

        QueltoObjectID XgetLinkObjectID() override { return 290000 + (pointType % 14); }

        bool XloadXML (juce::XmlElement* element) override
        {
            return RUZ::XloadXML (element) && XloadLinkElements (element, "TLNK", "RUZ");
        }
    };

    /** A DSP module written as a COMPONENT element. */
    class TestModule : public XModuleConnectivityComponent
    {
    public:
        void XobjectInitialize() override
        {
            XModuleConnectivityComponent::XobjectInitialize();
            allowedInputTags = RUZ::C_DSPAllowedInputIO;
            allowedOutputTags = RUZ::C_DSPAllowedOutputIO;
            allowedInOutTags = RUZ::C_DSPAllowedInputOutputIO;
            allowedTagCount = 9;
        }

        bool XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) override
        {
            return XXMLUtility::XappendText (stream, "\n<COMPONENT")
                && XModuleConnectivityComponent::XupdateXML (stream, a, b, c)
                && XXMLUtility::XappendText (stream, "\n</COMPONENT>");
        }
    };

    /** A panel element written as a COMPONENT element. */
    class TestControl : public XDragableComponent
    {
    public:
        bool XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) override
        {
            return XXMLUtility::XappendText (stream, "\n<COMPONENT")
                && XDragableComponent::XupdateXML (stream, a, b, c)
                && XXMLUtility::XappendText (stream, "\n</COMPONENT>");
        }
    };

    /** A schematic document that holds COMPONENT children. */
    class TestDocument : public XDocumentContainer
    {
    public:
        TestDocument()
        {
            static const juce::String names[] = { "COMPONENT" };
            allowedChildElementNames = names;
            allowedChildElementNameCount = 1;
            separateDrawing = true;
            growsOnPaste = true;
            containerType = 2;
        }

        bool XloadXML (juce::XmlElement* element) override
        {
            loading = true;
            bool ok = XloadXMLAttribute (element) && XloadContainerXML (element);
            loading = false;
            return ok;
        }

        bool XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) override
        {
            return XXMLUtility::XappendText (stream, "\n<SCHEMATIC")
                && XSizableComponent::XupdateXML (stream, a, b, c)
                && XXMLUtility::XappendText (stream, "\n</SCHEMATIC>");
        }
    };

    /** The project document: it holds devices and schematics and answers the title block. */
    class TestProject : public TestDocument
    {
    public:
        TestProject()
        {
            static const juce::String names[] = { "COMPONENT", "DEVICE", "SCHEMATIC" };
            allowedChildElementNames = names;
            allowedChildElementNameCount = 3;
            containerType = 1;
        }

        bool XisProjectContainer() const override { return true; }

        void XgetProjectFrameTexts (juce::String& company, juce::String& address, juce::String& writer) const override
        {
            company = companyName.isNotEmpty() ? companyName : name;
            address = companyAddress;
            writer = author;
        }

        juce::String companyName, companyAddress, author;
    };

    /** A device symbol whose points come from its cards; it also holds documents. */
    class TestDevice : public XCardConnectivityComponent
    {
    public:
        void XobjectInitialize() override
        {
            XCardConnectivityComponent::XobjectInitialize();
            allowedInputTags = RUZ::C_DeviceAllowedInputIO;
            allowedOutputTags = RUZ::C_DeviceAllowedOutputIO;
            allowedInOutTags = RUZ::C_DeviceAllowedInputOutputIO;
            allowedTagCount = 11;
        }

        bool XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) override
        {
            return XXMLUtility::XappendText (stream, "\n<DEVICE")
                && XCardConnectivityComponent::XupdateXML (stream, a, b, c)
                && XXMLUtility::XappendText (stream, "\n</DEVICE>");
        }

        void xpostCardSlotChangedAction (unsigned int slot, QueltoObjectID module, int points) override
        {
            slotChanges.add (juce::String ((int) slot) + ":" + juce::String (module) + ":" + juce::String (points));
        }

        juce::StringArray slotChanges;
    };

    /** Gives a definition n points of group g, point type t and direction dir (0 in, 1 out,
        2 in-out), labelled from the list. */
    inline void addDimension (XConnectivityObjectDefinition& d, int g, int t, int dir, int n, juce::StringArray labels = {})
    {
        auto key = XConnectivityObjectDefinition::XdimensionKey (g, t, dir);
        d.dimensionCounts.set (key, n);
        d.groupUsed[g] = d.typeUsed[t] = d.directionUsed[dir] = true;

        for (int i = 0; i < labels.size(); ++i)
            d.pointNames.set (XConnectivityObjectDefinition::XpointKey (key, i), new juce::String (labels[i]));
    }

    /** Definitions of the fixtures: a module with one fixed input, one input per channel and
        one output per channel; cards; a device with slots. */
    inline void addDefinitions()
    {
        auto module = std::make_unique<XDSPModuleDefinition>();
        module->ID = (juce::uint32) moduleID;
        module->name = "GAIN";
        module->description = "Gain & Mix";

        addDimension (*module, 0, 0, 0, 1, { "Fixed" });
        addDimension (*module, 1, 0, 0, 1, { "In" });
        addDimension (*module, 2, 0, 1, 1, { "Out" });

        for (int n = 1; n <= 8; ++n)
        {
            module->inCountList.add (n);
            module->inCountTexts.add (juce::String (n));
            module->outCountList.add (n);
            module->outCountTexts.add (juce::String (n));
        }

        auto second = std::make_unique<XDSPModuleDefinition>();
        second->ID = (juce::uint32) secondModuleID;
        second->name = "MIXER";
        addDimension (*second, 1, 0, 0, 1);
        addDimension (*second, 0, 0, 1, 2, { "L", "R" });
        second->inCountList.add (2);
        second->inCountTexts.add ("2");

        auto card = [&] (juce::uint32 id, const juce::String& cardName, int inputs, int outputs, bool fixed = true, juce::StringArray labels = {})
        {
            auto c = std::make_unique<RUZBoardDefinition>();
            c->ID = id;
            c->name = cardName;
            c->IOFIX = fixed;
            c->CARD_MODULE_ID = 65512;
            c->NUM_OF_POINTS = juce::jmax (inputs, outputs);
            c->MIN_NUM_OF_POINTS = c->NUM_OF_POINTS;

            if (inputs > 0)
                addDimension (*c, 3, 4, 0, inputs, labels);

            if (outputs > 0)
                addDimension (*c, 3, 4, 1, outputs);

            XDefinitionLibraryManager::C_Singleton.ioBoardLibrary.xaddDefinition (c.release());
        };

        card (600000, "CUSTOM_MASTER", 0, 0, false);
        card (600001, "MASTER_4IN", 4, 2);
        card (600002, "ANALOG_8IN", 8, 0, true, { "Mic 1", "Mic 2" });
        card (600003, "ANALOG_4OUT", 0, 4);

        auto device = std::make_unique<XVarnelDeviceDefinition>();
        device->ID = (juce::uint32) deviceID;
        device->name = "TEST_DEVICE";
        device->MASTER_IO_CARD = "MASTER_4IN";
        device->IOCARD_CONFIGURABLE = true;
        device->IOCARD_MAX = 4;
        device->MAX_ANALOG_IN = 16;

        for (int s = 0; s < 4; ++s)
        {
            device->slotChoiceNames[s][0] = { "", "ANALOG_8IN", "ANALOG_4OUT" };
            device->slotChoiceDescriptions[s][0] = { "None", "8 Analog In", "4 Analog Out" };
            device->slotChoiceItemIDs[s][0] = { 0, 1, 2 };
        }

        XDefinitionLibraryManager::C_Singleton.dspLibrary.xaddDefinition (module.release());
        XDefinitionLibraryManager::C_Singleton.dspLibrary.xaddDefinition (second.release());
        XDefinitionLibraryManager::C_Singleton.varnelDeviceLibrary.xaddDefinition (device.release());
    }

    /** Registers the fixture classes for the table's class names while it lives. */
    class ScopedFixtureClasses
    {
    public:
        ScopedFixtureClasses()
        {
            replace ("XDSPCompilableComponent", [] (const void*) -> XBaseObject* { return new TestModule(); });
            replace ("XSchematicContainer", [] (const void*) -> XBaseObject* { return new TestDocument(); });
            replace ("XProjectContainer", [] (const void*) -> XBaseObject* { return new TestProject(); });
            replace ("XVarnelDSPDevice", [] (const void*) -> XBaseObject* { return new TestDevice(); });
            replace ("XControlDialComponent", [] (const void*) -> XBaseObject* { return new TestControl(); });

            for (int t = 0; t < 21; ++t)
                replace (XObjectIDTable::XfindRow (280000 + t)->className, [] (const void*) -> XBaseObject* { return new TestPoint(); });

            for (int t = 0; t < 18; ++t)
                replace (XObjectIDTable::XfindRow (290000 + t)->className, [] (const void*) -> XBaseObject* { return new TestLink(); });
        }

        ~ScopedFixtureClasses()
        {
            for (auto& entry : previous)
                XObjectFactory::XregisterClass (entry.first, entry.second);
        }

    private:
        void replace (const juce::String& className, XObjectFactory::XCreator creator)
        {
            auto old = XObjectFactory::XregisterClass (className, std::move (creator));

            if (previous.count (className) == 0)
                previous[className] = old;
        }

        std::map<juce::String, XObjectFactory::XCreator> previous;
    };

    /** Places a module of a definition, with its points for the given channel count, in a
        container under a name. */
    inline TestModule* addModule (XBaseContainer& container, const juce::String& name = "Name", int channels = 1,
                                  QueltoObjectID id = moduleID)
    {
        auto module = XObjectFactory::XcreateOwned<TestModule> (id, container.XgetContainerObject());

        if (module == nullptr)
            return nullptr;

        module->inputChannelCount = module->outputChannelCount = channels;
        module->XreConstructIOPointsFromDefinition();
        module->XsetName (name);
        auto* placed = module.get();
        container.XaddChild (module.release());
        return placed;
    }

    /** Reads the drawing with the system's DXF reader and lists its entities, one per line:
        type, then for texts the decoded text. */
    inline juce::String readWithEzdxf (const juce::File& file, int& exitCode)
    {
        const char* script = R"PY(
import sys, re, ezdxf
doc = ezdxf.readfile(sys.argv[1])
auditor = doc.audit()
print("AUDIT", len(auditor.errors))
for e in doc.modelspace():
    if e.dxftype() == "MTEXT":
        text = re.sub(r"\\U\+([0-9A-F]{4})", lambda m: chr(int(m.group(1), 16)), e.text)
        print("MTEXT", text, "|", round(e.dxf.insert.x), round(e.dxf.insert.y))
    elif e.dxftype() == "LWPOLYLINE":
        pts = list(e.get_points("xy"))
        print("LWPOLYLINE", len(pts), " ".join("%d,%d" % (p[0], p[1]) for p in pts))
    else:
        print(e.dxftype())
)PY";

        return runProgram ({ "/usr/bin/python3", "-c", script, file.getFullPathName() }, exitCode);
    }

    /** Draws a link from an output point of one component to an input point of another. */
    inline XLink* linkPoints (XConnectivityComponent* from, int output, XConnectivityComponent* to, int input)
    {
        return from->outputPoints[output]->XcreateNewOutputLink (from->componentID, output, to->componentID, input);
    }

    /** A test with its own folder as the application data folder, its log there and its own
        message-box answers; the definitions it adds are dropped at the end (the shared built-in
        libraries stay for the next test while nobody changed them). */
    class LoggedModelTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            if (! XSystemSetting::C_classInitialized)
                XSystemSetting::XsingletonInitialization();

            XSystemSetting::C_Singleton.appDataFolder = folder.get().getFullPathName();
            XSystemSetting::C_Singleton.logToFile = true;
            XLogger::C_CurrentLogLevel = XLOG_INFO;
            XLogger::XforgetLogFile();
        }

        void TearDown() override
        {
            XSystemSetting::C_Singleton.logToFile = false;
            XLogger::XforgetLogFile();
            XSystemSetting::C_Singleton.appDataFolder = {};
            TestDefinitions::release();
        }

        juce::StringArray logLines() const
        {
            return juce::StringArray::fromLines (folder.child ("VarnelSystem.log").loadFileAsString().trimEnd());
        }

        int countLog (const juce::String& text) const
        {
            int n = 0;

            for (auto& line : logLines())
                if (line.contains (text))
                    ++n;

            return n;
        }

        void clearLog() { folder.child ("VarnelSystem.log").deleteFile(); XLogger::XforgetLogFile(); }

        template <typename T>
        std::unique_ptr<T> make (QueltoObjectID id, const XBaseObject* parent = nullptr)
        {
            return XObjectFactory::XcreateOwned<T> (id, parent);
        }

        /** Writes the object's element into a file and returns the file. */
        juce::File writeElement (XBaseObject& object, const juce::String& fileName = "out.xml")
        {
            auto file = folder.child (fileName);
            file.deleteFile();
            juce::FileOutputStream stream (file);
            EXPECT_TRUE (object.XupdateXML (&stream, true, false, false));
            stream.flush();
            return file;
        }

        /** Writes the object's element, has xmllint check the file and reads it back into a new
            object of the ID; null when the file does not parse or the object does not load. */
        template <typename T>
        std::unique_ptr<T> writeAndReload (XBaseObject& object, QueltoObjectID id, const juce::String& fileName = "out.xml")
        {
            auto file = writeElement (object, fileName);
            int exitCode = -1;
            auto lint = runProgram ({ "xmllint", "--noout", file.getFullPathName() }, exitCode);
            EXPECT_EQ (exitCode, 0) << lint;

            auto xml = juce::parseXML (file);
            auto loaded = xml != nullptr ? make<T> (id) : nullptr;

            if (loaded != nullptr && ! loaded->XloadXML (xml.get()))
            {
                ADD_FAILURE() << "the written file does not load:\n" << logLines().joinIntoString ("\n");
                loaded.reset();
            }

            return loaded;
        }

        ScopedTestFolder folder;
        TestMessageBoxes boxes;
    };

    /** Log lines written since the fixture began (the log goes to the test's own folder), with
        the fixture classes and definitions of the object model. */
    class ModelTest : public LoggedModelTest
    {
    protected:
        void SetUp() override
        {
            LoggedModelTest::SetUp();
            addDefinitions();
        }

        ScopedFixtureClasses classes;
    };
}
