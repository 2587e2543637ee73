/*
 * Lets the project model be tested with a simple device whose answers the test sets through public
 * fields. ProjectTest registers that device's constructor under the class name the object factory
 * looks up, so projects create it through the same path as any other object, and the registration
 * is undone when the test ends. SiteProjectTest adds a small set of system component definitions
 * before each test and saves projects into the test's folder. ProjectCompile keeps everything a
 * compile fills, so a test can look at it afterwards.
 */
#pragma once

// A stand-in for the device families (not built yet) on the project device base, and the
// helpers the project model tests share.

#include "model/ModelFixtures.h"
#include "model/devices/QueltoDevice.h"
#include "model/project/QueltoProjectComponent.h"
#include "model/project/QueltoSystem.h"
#include "services/XXMLUtility.h"

namespace ProjectFixtures
{
    /** Registers a constructor for a class name of the object ID table while it lives. */
    class ScopedClassRegistration
    {
    public:
        // Registering returns the creator that held the name before, and that is kept for the
        // destructor. className is declared first and so is set before this call.
        ScopedClassRegistration (const juce::String& name, XObjectFactory::XCreator creator)
            : className (name), previous (XObjectFactory::XregisterClass (name, std::move (creator))) {}

        // Puts the earlier creator back, so two registrations of the same name must end in the
        // reverse order of their making.
        ~ScopedClassRegistration() { XObjectFactory::XregisterClass (className, previous); }

    private:
        juce::String className;
        XObjectFactory::XCreator previous;
    };

    /** A project device of the DANTE_DEVICE element: a connectivity block with system ports
        that holds documents (web server, 3rd-party control list, scheduler) as children. */
    class TestSiteDevice : public XConnectivityComponent,
                           public XBaseDevice,
                           public XDSPBaseDevice
    {
    public:
        void XobjectInitialize() override
        {
            // The base class runs first; its own limits and size would otherwise replace the ones
            // set below.
            XConnectivityComponent::XobjectInitialize();
            allowedInputTags = RUZ::C_DeviceAllowedInputIO;
            allowedOutputTags = RUZ::C_DeviceAllowedOutputIO;
            allowedInOutTags = RUZ::C_DeviceAllowedInputOutputIO;
            allowedTagCount = 11;
            width = 250;
            height = 120;
        }

        bool XupdateXML (juce::FileOutputStream* stream, bool a, bool b, bool c) override
        {
            // The opening tag is left without its ">" so that the base class can go on with it.
            // failWrite is tested only after the base has written, so a forced failure leaves a
            // half-written element with no end tag, as an error in the middle of a save would.
            return XXMLUtility::XappendText (stream, "\n<DANTE_DEVICE")
                && XConnectivityComponent::XupdateXML (stream, a, b, c)
                && ! failWrite
                && XXMLUtility::XappendText (stream, "\n</DANTE_DEVICE>");
        }

        /** Adds a port of a point type and direction. */
        RUZ* addPort (int pointType, int direction, const juce::String& baseLabel)
        {
            // pointType is used directly as an index into the table, so it must be one of the
            // table's types. The cast gives null if the object made is of another class, and then
            // no port is added.
            auto* point = dynamic_cast<RUZ*> (XBaseObject::XcreateObject (RUZ::C_IOTypeToObjectID[pointType], this, nullptr));

            if (point == nullptr)
                return nullptr;

            point->direction = direction;
            point->baseLabel = baseLabel;

            // Only direction 1 counts as an output; 0 and 2 both go among the inputs.
            if (direction == 1)
                outputPoints.set (outputCount++, point);
            else
                inputPoints.set (inputCount++, point);

            // The count has already moved on, so the index is one less: the third output is stored
            // at 2, the count becomes 3 and the point gets index 2.
            point->XsetPointIndex (direction == 1 ? outputCount - 1 : inputCount - 1);
            XnumberNetworkAudioPoints();
            return point;
        }

        bool XisDSPDevice() override { return dsp; }
        QueltoDSPType XgetDSPDeviceType() override { return QUELTO_DSP_VARNEL; }

        // Turns the tables a save hands to its devices into lines a test can compare. ID 3 with
        // the value 0x1c, also in the DSP table with type 2, becomes "3=1c dsp 2"; " generic"
        // follows if it has a parameter object.
        void XsaveDevicePreProcessing (juce::HashMap<short, long long>& ids, juce::HashMap<short, long long>& dspIDs,
                                       juce::HashMap<short, XDeviceGenericParameterID*>& parameters,
                                       juce::HashMap<short, QueltoDSPType>& types) override
        {
            savedTables.clear();

            for (juce::HashMap<short, long long>::Iterator it (ids); it.next();)
                savedTables.add (juce::String (it.getKey()) + "=" + juce::String::toHexString ((juce::int64) it.getValue())
                                 + (dspIDs.contains (it.getKey()) ? " dsp " + juce::String ((int) types[it.getKey()]) : juce::String())
                                 + (parameters[it.getKey()] != nullptr ? " generic" : ""));

            // A hash map has no order to rely on, so the lines are sorted. They sort as text:
            // "10=" comes before "2=".
            savedTables.sort (true);
        }
        bool XisSupportControlMapping() override { return controlMapped; }

        // status is written only on failure, and the message is added to what is there, so texts
        // of several devices can gather in one string.
        bool XvalidateDeviceForSave (QueltoResultStatus& status, juce::String& message) override
        {
            if (validationStatus == QUELTO_RESULT_OK)
                return true;

            status = validationStatus;
            message << "Device " << name << " needs attention\n";
            return false;
        }

        // Unlike the validation above, this replaces the message. Neither text is touched when the
        // address is another one.
        bool XcheckConfigIPUsed (juce::String& address, juce::String& message) override
        {
            if (address != controlDeviceIP)
                return false;

            message = "used by " + name;
            return true;
        }

        // True means the name is still free; the comparison is case-sensitive.
        bool Xcheck3rdPartyControlConfigName (juce::String& controlName) override { return ! usedNames.contains (controlName); }
        juce::uint32 Xget3rdPartyControlConfigCount() override { return (juce::uint32) usedNames.size(); }

        // The index and ID are ignored: a new name goes to the end of the list, and a name already
        // in it is refused.
        bool Xset3rdPartyControlConfig (int, juce::uint16, juce::String& controlName) override
        {
            if (usedNames.contains (controlName))
                return false;

            usedNames.add (controlName);
            return true;
        }

        // Valid indexes run from 0 to the count less one. Removing a name moves the later ones
        // down, so indexes held by a caller shift.
        bool Xremove3rdPartyControlConfig (int index, juce::uint16) override
        {
            if (! juce::isPositiveAndBelow (index, usedNames.size()))
                return false;

            usedNames.remove (index);
            return true;
        }

        bool dsp = false;
        bool failWrite = false;
        bool controlMapped = false;
        QueltoResultStatus validationStatus = QUELTO_RESULT_OK;
        juce::StringArray usedNames;
        juce::StringArray savedTables;
    };

    // The factory finds a class by the name its table gives for this ID, so it must stay the ID of
    // the name registered in ProjectTest.
    constexpr QueltoObjectID siteDeviceID = 701002;

    /** The arrays and texts a project compile fills, and the compile. */
    struct ProjectCompile
    {
        // Empties the arrays so that a second compile does not add to the first one's entries. The
        // texts, the flag and the status keep their last values until the compile sets them.
        bool compile (XProjectContainer& compiled)
        {
            devices.clear();
            names.clear();
            texts.clear();
            first.clear();
            second.clear();
            third.clear();
            push.clear();
            backup.clear();
            modified.clear();
            return compiled.xcompileProject (devices, names, first, texts, second, third, modified, push, backup, backupMessage,
                                             backupAllowed, message, status);
        }

        juce::Array<XBaseDevice*> devices;
        juce::Array<juce::String> names, texts;
        juce::Array<bool> first, second, third, push, backup;
        juce::Array<QueltoDSPNetlistModifiedType> modified;
        juce::String backupMessage, message;
        bool backupAllowed = false;
        QueltoResultStatus status = QUELTO_RESULT_OK;
    };

    /** System component definitions as the system component library gives them: kind, picture
        and port groups (group 0: fixed points). */
    inline void addSystemComponentDefinitions()
    {
        // Direction 0 is an input and 1 an output, as the amplifier's labels show; count is the
        // number of ports sharing the label.
        struct Ports { int type, direction, count; const char* label; };
        struct Definition { juce::uint32 id; const char* name; const char* image; std::vector<Ports> ports; };

        const Definition definitions[] = {
            { 70000, "SYSTEM_GENERIC", "", {} },
            { 70001, "SYSTEM_SPEAKER", "Speaker_Symbol_png", { { 4, 0, 1, "Input" } } },
            { 70002, "SYSTEM_AMPLIFIER", "Amplifier_Symbol_png", { { 4, 0, 1, "Input" }, { 4, 1, 1, "Output" } } },
            { 70013, "SYSTEM_DANTE_TRANSMITTER", "Dante_Symbol_png", { { 2, 1, 2, "Channel" } } },
            { 78000, "SYSTEM_ETHERNET_SWITCH", "Network_Symbol_png", { { 9, 2, 4, "Ethernet" } } },
        };

        for (const auto& d : definitions)
        {
            auto definition = std::make_unique<XSystemComponentDefinition>();
            definition->ID = d.id;
            definition->name = d.name;
            definition->image = d.image;

            for (const auto& p : d.ports)
            {
                // One key stands for group, type and direction together, so the amplifier's input
                // and output, both of type 4, get separate counts and names.
                const auto key = XConnectivityObjectDefinition::XdimensionKey (0, p.type, p.direction);
                definition->dimensionCounts.set (key, p.count);
                definition->groupUsed[0] = definition->typeUsed[p.type] = definition->directionUsed[p.direction] = true;

                // Names are numbered from 1 only where there are several: the transmitter gets
                // "Channel 1" and "Channel 2", the speaker just "Input". The point key itself
                // counts from 0.
                for (int i = 0; i < p.count; ++i)
                    definition->pointNames.set (XConnectivityObjectDefinition::XpointKey (key, i),
                                                new juce::String (juce::String (p.label) + (p.count > 1 ? " " + juce::String (i + 1) : juce::String())));
            }

            // The library belongs to a singleton, not to the test, and takes the definition over
            // here.
            XDefinitionLibraryManager::C_Singleton.systemComponentLibrary.xaddDefinition (definition.release());
        }
    }

    /** The project model's tests: their own folder and log, the real project classes and the
        stand-in device registered for the DANTE_DEVICE ID. */
    class ProjectTest : public ModelFixtures::LoggedModelTest
    {
    protected:
        /** The text of the object's element alone. */
        juce::String elementText (XBaseObject& object)
        {
            return writeElement (object).loadFileAsString();
        }

        /** Parses a text of one element. */
        static std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
        {
            // The device's element starts with a line feed, which the trim removes. Text that is
            // not well formed gives null.
            return juce::parseXML (text.trim());
        }

        TestSiteDevice* addSiteDevice (XProjectContainer& project, const juce::String& deviceName)
        {
            auto device = XObjectFactory::XcreateOwned<TestSiteDevice> (siteDeviceID, &project);
            device->XsetName (deviceName);
            // The plain pointer is taken before release() empties the owner; it is good only as
            // long as the project keeps the device.
            auto* placed = device.get();
            project.XaddChild (device.release());
            return placed;
        }

        // A member of the fixture, so it is in force before SetUp runs and is undone after each
        // test.
        ScopedClassRegistration siteDevice { "XDanteDevice", [] (const void*) -> XBaseObject* { return new TestSiteDevice(); } };
    };

    /** Projects of the system components (amplifiers and speakers of support/LargeProjects.h),
        saved into the test's folder as the program saves them. */
    class SiteProjectTest : public ProjectTest
    {
    protected:
        void SetUp() override
        {
            ProjectTest::SetUp();
            addSystemComponentDefinitions();
        }

        juce::File save (XProjectContainer& project, const juce::String& name)
        {
            auto file = folder.child (name);
            // A failed save marks the test as failed but does not stop it; the file is returned
            // all the same.
            EXPECT_TRUE (project.XsaveProjectXML (file));
            return file;
        }
    };
}
