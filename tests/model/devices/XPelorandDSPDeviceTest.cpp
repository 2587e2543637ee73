/*
 * Exercises the DSP device model, and the DSP console that shares its operations, through one
 * path: place a device in a project, map it to a live unit, compile the design into images,
 * compare those with what the unit reports, and push them. A compile fills the device's image
 * members and a successful push empties them again, so a second push needs a new compile. Units
 * are found by the number they were registered under, and a recording proxy behind the unit notes
 * the commands it receives. Further tests cover schematic export and import, label passing between
 * a block and its schematic, and the gathering of 3rd-party control offers across devices.
 */
#include "model/devices/DeviceFixtures.h"
#include "model/devices/XPelZidadidDevice.h"
#include "model/devices/XPelorandDSPDevice.h"
#include "model/dsp/XDSPCompilableComponent.h"
#include "model/dsp/XSchematicContainer.h"
#include "definitions/XDSPModuleDefinition.h"
#include "ids/images/XDSPPelorandNetlist.h"
#include "ids/images/XDSPPelorandPreset.h"
#include "net/proxies/XPelorandDeviceProxies.h"
#include "net/units/XPelorandPhysicalDevices.h"
#include "ids/XUniqueName.h"
#include "model/dsp/XModuleValue.h"
#include "services/XLiteral.h"
#include "services/XTextTables.h"
#include "net/units/XPhysicalDeviceManager.h"
#include "support/LiveUnits.h"

using namespace DeviceFixtures;

namespace XPelorandDSPDeviceTestHelpers
{
    // Definition numbers handed to the object factory. The first is the default of placeDevice(),
    // the second has to be passed together with the console type, and the third makes the module
    // that addLevel() puts into a schematic.
    constexpr QueltoObjectID dspDeviceID = 700800, dspConsoleID = 200000, levelModuleID = 5;
}

// Gives each test a new project and its own set of proxies. Members are destroyed in reverse order
// of declaration, so the proxies go before the project, and the base fixture goes last.
class XPelorandDSPDeviceTest : public DeviceTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because make() and the data folder belong to it.
        DeviceTest::SetUp();
        project = make<XProjectContainer> (130001);
    }

    // Makes a device with its default schematic, names it and hands it to the project. The
    // returned pointer does not own the device; it is good for as long as the project keeps the
    // child. The checks are EXPECT because googletest's ASSERT macros work only in functions that
    // return void.
    template <typename DeviceType = XPelorandDSPDevice>
    DeviceType* placeDevice (const juce::String& deviceName, QueltoObjectID id = XPelorandDSPDeviceTestHelpers::dspDeviceID)
    {
        auto device = make<DeviceType> (id, project.get());
        EXPECT_NE (device, nullptr);
        EXPECT_TRUE (device->XcreateDefaultChild());
        device->XsetName (deviceName);
        // Taken before release() empties the smart pointer.
        auto* placed = device.get();
        project->XaddChild (device.release());
        return placed;
    }

    /** A live DSP unit with a recording proxy (online), or without a proxy. */
    XPelorandDSPPhysicalDevice* addDSPUnit (juce::uint64 id, bool withProxy = true)
    {
        // Stays null for a unit without a proxy, the case in which a push has nothing to send its
        // command through.
        XDeviceProxy* proxy = nullptr;

        if (withProxy)
        {
            // The fixture's array owns the proxy; the unit is given a plain pointer to it.
            recordingProxies.add (new RecordingProxy<XPelorandDSPDeviceProxy> (id));
            proxy = recordingProxies.getLast();
        }

        auto* unit = new XPelorandDSPPhysicalDevice (proxy);
        unit->XobjectInitialize();
        // Registers the unit under the number that tests later pass to XmapPhysicalDevice(), so a
        // unit has to be added before a device is mapped to it.
        XPhysicalDeviceManagerTestAccess::XadoptUnit (id, unit);
        return unit;
    }

    // Looks at the first child alone. A device without children, or whose first child is something
    // else, gives nullptr, so callers assert on the result before using it where that matters.
    static XSchematicContainer* schematicOf (XBaseContainer& device)
    {
        return device.children.isEmpty() ? nullptr : dynamic_cast<XSchematicContainer*> (device.children[0]);
    }

    /** A level module in the device's schematic. */
    static XDSPCompilableComponent* addLevel (XBaseContainer& device, const juce::String& moduleName)
    {
        auto* schematic = schematicOf (device);
        auto module = XObjectFactory::XcreateOwned<XDSPCompilableComponent> (XPelorandDSPDeviceTestHelpers::levelModuleID, schematic);
        // One channel each way, set before the I/O points are rebuilt on the next line.
        module->inputChannelCount = module->outputChannelCount = 1;
        module->XreConstructIOPointsFromDefinition();
        module->XsetName (moduleName);
        auto* placed = module.get();
        schematic->XaddChild (module.release());
        return placed;
    }

    /** Files of the data folder whose names mark a scratch file. */
    juce::StringArray scratchFiles() const
    {
        juce::StringArray names;

        // Searches the subfolders too and matches "temp_" anywhere in the file name. The names are
        // returned without their paths, which is enough for a failure message.
        for (auto& f : folder.get().findChildFiles (juce::File::findFiles, true))
            if (f.getFileName().contains ("temp_"))
                names.add (f.getFileName());

        return names;
    }

    std::unique_ptr<XProjectContainer> project;
    // Kept in order of creation, so index 0 is the proxy of the first unit that was added with
    // one.
    juce::OwnedArray<XDeviceProxy> recordingProxies;
};

// Checks the counts and limits a new schematic takes over, then saves and reloads twice, and ends
// with a device whose definition yields no schematic.
TEST_F (XPelorandDSPDeviceTest, ANewDeviceTakesItsDefinitionsSchematicAndRoundTrips)
{
    auto* device = placeDevice ("Main DSP");
    ASSERT_EQ (device->children.size(), 1);
    auto* schematic = schematicOf (*device);
    ASSERT_NE (schematic, nullptr);

    // The system modules take the definition's channel counts, the schematic its family,
    // physical points and processor.
    EXPECT_EQ (schematic->XgetSystemComponent (XSchematicContainer::C_hwSlot)->inputChannelCount, 4);
    EXPECT_EQ (schematic->XgetSystemComponent (XSchematicContainer::C_sysSlot)->inputChannelCount, 16);
    EXPECT_EQ (schematic->XgetSystemComponent (XSchematicContainer::C_cpuSlot)->inputChannelCount, 4);
    EXPECT_EQ (schematic->dspType, QUELTO_DSP_PELORAND);
    EXPECT_EQ (schematic->numDSPCore, 1u);
    EXPECT_EQ (schematic->availablePhysicalInputs[4], 4);
    EXPECT_EQ (schematic->availablePhysicalOutputs[4], 4);
    EXPECT_EQ (schematic->availablePhysicalInputs[5], 4);
    EXPECT_EQ (schematic->availablePhysicalOutputs[5], 2);
    EXPECT_EQ (schematic->maxMIPSPerCore, 100000u);
    EXPECT_EQ (schematic->maxMemoryPerCore[6], 1048576u);
    EXPECT_TRUE (device->XisDSPDevice());

    // The start, a piece of the middle and the end of the text are checked: the device element
    // encloses the schematic element and is closed as the last thing written.
    const auto text = elementText (*device);
    EXPECT_TRUE (text.startsWith ("\n<PELORAND_DEVICE DEF_ID=\"700800\"")) << text;
    EXPECT_TRUE (text.contains ("\n<SCHEMATIC DEF_ID=\"130005\"")) << text;
    EXPECT_TRUE (text.endsWith ("\n</PELORAND_DEVICE>")) << text;

    auto reloaded = writeAndReload<XPelorandDSPDevice> (*device, XPelorandDSPDeviceTestHelpers::dspDeviceID);
    ASSERT_NE (reloaded, nullptr);
    ASSERT_NE (schematicOf (*reloaded), nullptr);
    EXPECT_EQ (schematicOf (*reloaded)->children.size(), schematic->children.size());
    // The comparison text comes from the first reload and not from the device in memory. What is
    // required is that a second save and load changes nothing more.
    const auto saved = elementText (*reloaded);
    auto again = writeAndReload<XPelorandDSPDevice> (*reloaded, XPelorandDSPDeviceTestHelpers::dspDeviceID, "again.xml");
    ASSERT_NE (again, nullptr);
    EXPECT_EQ (elementText (*again), saved);

    // A model without a definition gets no schematic.
    auto bare = make<XPelorandDSPDevice> (700001);
    ASSERT_NE (bare, nullptr);
    // Emptied first, so that the count of 1 below can come from this one call.
    clearLog();
    EXPECT_FALSE (bare->XcreateDefaultChild());
    EXPECT_TRUE (bare->children.isEmpty());
    EXPECT_EQ (countLog ("XPelorandDSPDevice::XcreateDefaultChild: Error creating child schematic"), 1);

    // Without a schematic the design operations give their neutral answers.
    QueltoResultStatus status = QUELTO_RESULT_OK;
    // The neutral answers are not all the same value: validating and storing into a preset report
    // success, while the preset query and the export report false.
    juce::String message;
    EXPECT_TRUE (bare->XvalidateDeviceForSave (status, message));
    EXPECT_EQ (bare->XgetDSPModuleName (5), "");
    EXPECT_FALSE (bare->XhasPresetDefined (1));
    EXPECT_TRUE (bare->XsetCurrentValueToPreset (1));
    EXPECT_FALSE (bare->XexportSchematic (folder.child ("none.xml")));
}

// Compiles one design several times against the same unit and changes what the unit reports in
// between, so each result can be traced to a single difference.
TEST_F (XPelorandDSPDeviceTest, TheCompileMakesFourImagesAndComparesThemWithTheUnit)
{
    auto* unit = addDSPUnit (11);
    auto* device = placeDevice ("Main DSP");
    ASSERT_TRUE (device->XmapPhysicalDevice (11));
    auto* presets = project->XgetPresetContainer();
    // Slots count from 0 while messages count from 1. Slot 69 is therefore preset 70, the last one
    // a unit takes, and slot 150 is the preset 151 named in the warning below.
    ASSERT_TRUE (presets->XaddProjectPresetData (3, "Three", false));
    ASSERT_TRUE (presets->XaddProjectPresetData (69, "Last", true));
    ASSERT_TRUE (presets->XaddProjectPresetData (150, "High", true));
    project->powerOnPreset = 3;

    Compile c;
    // Text already present shows that a compile adds its lines after it and does not replace it.
    c.message = "Earlier line\n";
    ASSERT_TRUE (c.run (*device)) << c.message;
    EXPECT_TRUE (c.included);
    EXPECT_EQ (c.target, "Unit 11");

    // Preset 151 is past the 70 a unit takes: the compile says so once and the project keeps it.
    EXPECT_EQ (c.message, "Earlier line\nDevice \"Main DSP\" takes presets 1 to 70 only: the presets 151 stay in the project but are not loaded to it.\n");
    EXPECT_EQ (c.status, QUELTO_RESULT_WARNING);
    EXPECT_NE (presets->XgetProjectPreset (150), nullptr);
    // All four images have to exist before going on, because the checks below dereference them.
    ASSERT_TRUE (device->netlistImage != nullptr && device->presetImage != nullptr && device->schematicImage != nullptr
                 && device->thirdPartyConfigImage != nullptr);
    EXPECT_TRUE (scratchFiles().isEmpty()) << scratchFiles().joinIntoString (", ");

    // The schematic image is the schematic's own file with the project's power-on preset.
    const juce::String design ((const char*) device->schematicImage->XgetBuffer(), device->schematicImage->XgetBufferSize());
    EXPECT_TRUE (design.contains ("<SCHEMATIC DEF_ID=\"130005\"")) << design.substring (0, 300);
    EXPECT_EQ (device->schematicImage->XgetDeviceID(), 11u);
    EXPECT_EQ (device->schematicImage->XgetPowerOnPreset(), 3);
    EXPECT_EQ (device->schematicImage->XgetHashText().length(), 32);

    // Slots 0-69 of the project only; the unnamed ones are cleared.
    auto* image = device->presetImage.get();
    EXPECT_TRUE (image->XhasPreset (3));
    EXPECT_EQ (image->XgetPresetName (3), "Three");
    EXPECT_TRUE (image->XhasPreset (69));
    // Counting over the whole slot range proves that nothing besides slots 3 and 69 is set. Slot
    // 150 of the project does not turn up under some other number.
    int enabled = 0;

    for (juce::uint16 slot = 0; slot < XDSPPelorandPreset::C_slotCount; ++slot)
        enabled += image->XhasPreset (slot) ? 1 : 0;

    EXPECT_EQ (enabled, 2);

    // A fresh 3rd-party image: no records.
    EXPECT_EQ (device->thirdPartyConfigImage->XgetBuffer()[0], 0);
    EXPECT_EQ (device->thirdPartyConfigImage->XgetBuffer()[8191], 0xFF);

    // The unit reported nothing yet: the design differs.
    EXPECT_TRUE (c.online);
    EXPECT_EQ (c.modified, QUELTO_NETLIST_DIFFERENT);

    // The unit holds the same netlist, schematic and presets.
    auto& reported = identityOf<XPelorandDeviceID> (unit);
    reported.netlistHash = device->netlistImage->XgetHashText();
    reported.schematicHash = device->schematicImage->XgetHashText();
    // The slot hashes are generated before the loop reads them.
    device->presetImage->XgenerateAllHash();

    for (juce::uint16 slot = 0; slot < XDSPPelorandPreset::C_slotCount; ++slot)
        reported.XsetDevicePresetHash (slot, device->presetImage->XgetHash (slot));

    // This run builds new images, yet they must match hashes copied from the earlier ones.
    // Compiling an unchanged design therefore has to give the same hashes, or every compile would
    // look like a change.
    Compile same;
    ASSERT_TRUE (same.run (*device));
    EXPECT_EQ (same.modified, QUELTO_NETLIST_SAME);

    // Only preset 69 differs.
    reported.XsetDevicePresetHash (69, "0123");
    Compile preset;
    ASSERT_TRUE (preset.run (*device));
    EXPECT_EQ (preset.modified, QUELTO_NETLIST_DIFFERENT);

    // Offline: compiled, not compared.
    recordingProxies[0]->XsetProxyOnlineStatus (false);
    Compile offline;
    // The wrong hash of slot 69 is still in place, so a comparison made by mistake would turn this
    // value into DIFFERENT.
    offline.modified = QUELTO_NETLIST_NOT_COMPARED;
    ASSERT_TRUE (offline.run (*device));
    EXPECT_FALSE (offline.online);
    EXPECT_EQ (offline.modified, QUELTO_NETLIST_NOT_COMPARED);
}

// Builds a project that breaks three limits at once, checks the wording and the stored bytes,
// repeats the compile in other languages, then removes the causes and expects silence.
TEST_F (XPelorandDSPDeviceTest, TheCompileTellsOnceWhatTheUnitCannotHoldAsTheProjectHasIt)
{
    addDSPUnit (11);
    auto* device = placeDevice ("Main DSP");
    ASSERT_TRUE (device->XmapPhysicalDevice (11));
    auto* level = addLevel (*device, "Gain");
    auto* presets = project->XgetPresetContainer();

    // Stored as an older file holds them: preset names and 3rd-party names past the 32 bytes of
    // their fields (German, Chinese, emoji), and presets past 70.
    const auto utf8 = [] (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); };
    // The literal is split after \xbc because a hex escape takes every hex digit that follows, and
    // the next letter, d, would be read as part of it. The same goes for \x9f before "en" further
    // down.
    const auto german = utf8 ("Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne Mikrofon links");                  // 44 bytes
    const auto german32 = utf8 ("Konferenzraum S\xc3\xbc" "d-Ost B\xc3\xbchne Mi");                            // its first 32
    const auto chinese = utf8 ("\xe4\xbc\x9a\xe8\xae\xae\xe5\xae\xa4\xe4\xb8\x9c\xe5\x8d\x97\xe8\x88\x9e\xe5\x8f\xb0"
                               "\xe5\xb7\xa6\xe4\xbe\xa7\xe8\xaf\x9d\xe7\xad\x92\xe4\xb8\x80");                   // 12 characters, 36 bytes
    const auto emoji = utf8 ("\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4"
                             "\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4\xf0\x9f\x8e\xa4");                 // 9 of 4 bytes
    ASSERT_TRUE (presets->XaddProjectPresetData (0, german, false));
    // Exactly 32 bytes, the longest name that still fits. It must be stored whole and must not
    // appear in the warning.
    ASSERT_TRUE (presets->XaddProjectPresetData (1, german32, false));
    ASSERT_TRUE (presets->XaddProjectPresetData (2, chinese, false));
    ASSERT_TRUE (presets->XaddProjectPresetData (69, emoji, false));

    // Three neighbours and two single slots, to show how the warning joins numbers: 70, 71 and 72
    // become "71-73", while 99 and 199 become "100" and "200".
    for (int slot : { 70, 71, 72, 99, 199 })
        ASSERT_TRUE (presets->XaddProjectPresetData ((juce::uint16) slot, "P" + juce::String (slot), false));

    // Two names that differ after byte 32 only: the unit would hold one name for both.
    const auto first = utf8 ("Lautst\xc3\xa4rke_B\xc3\xbchne_S\xc3\xbc" "d_Au\xc3\x9f" "en_Ch_01");
    const auto second = utf8 ("Lautst\xc3\xa4rke_B\xc3\xbchne_S\xc3\xbc" "d_Au\xc3\x9f" "en_Ch_02");
    XUniqueName names;
    juce::uint32 total = 0;
    // The keys differ in their last part, so the module holds two separate entries. Both calls
    // share the same name set and running total.
    ASSERT_TRUE (level->Xset3rdPartyConfig (XQueltoModuleValue::XmakeParamKey (0, 0, 0, 0), first, names, total));
    ASSERT_TRUE (level->Xset3rdPartyConfig (XQueltoModuleValue::XmakeParamKey (0, 0, 0, 1), second, names, total));

    Compile c;
    ASSERT_TRUE (c.run (*device)) << c.message;
    EXPECT_EQ (c.status, QUELTO_RESULT_WARNING);
    // The lines come in a fixed order: cut preset names, cut control names, presets past the
    // limit. Slots 0, 2 and 69 are listed as 1, 3 and 70; slot 1 is missing because its name fits.
    EXPECT_EQ (juce::StringArray::fromLines (c.message.trimEnd()), (juce::StringArray {
        "Device \"Main DSP\": these preset names are longer than the 32 bytes of UTF-8 the device keeps, so it holds them cut after "
        "the last whole character: 1 \"" + german + "\", 3 \"" + chinese + "\", 70 \"" + emoji + "\"",
        "Device \"Main DSP\": these 3rd party control names are longer than the 32 bytes of UTF-8 the device keeps, so it holds them "
        "cut after the last whole character: \"" + first + "\", \"" + second + "\"",
        "Device \"Main DSP\" takes presets 1 to 70 only: the presets 71-73, 100, 200 stay in the project but are not loaded to it." }));

    // What the unit holds: whole characters, never a part of one.
    auto* image = device->presetImage.get();
    EXPECT_EQ (image->XgetPresetName (0), german32);
    EXPECT_EQ (image->XgetPresetName (1), german32);
    // Ten characters of 3 bytes make 30 bytes; an eleventh would end at byte 33, so the last 2
    // bytes of the field go unused. The emoji name below fills its field exactly, with 8
    // characters of 4 bytes.
    EXPECT_EQ (image->XgetPresetName (2), chinese.substring (0, 10));
    EXPECT_EQ (image->XgetPresetName (69), emoji.substring (0, 8));
    // The text of the first record starts one byte into the buffer. Of the 32 bytes kept, 28 hold
    // "Lautstärke_Bühne_Süd_Auß" and 4 hold "en_C", which together are 28 characters.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) device->thirdPartyConfigImage->XgetBuffer() + 1), first.substring (0, 28));

    // Every language of the table says it: the words of each row around its values.
    const auto wordsOf = [] (int row)
    {
        juce::StringArray words;
        words.addTokens (XLiteral::XgetLiteral (row), "%", {});

        for (auto& w : words)
            w = w.trimCharactersAtStart ("0123456789");

        // An empty piece would be found in any message and so prove nothing.
        words.removeEmptyStrings();
        return words;
    };

    for (int language : { 1, 2, 3, 5, 6 })
    {
        // Set before the compile and before wordsOf() reads the rows, so both work in the same
        // language.
        XTextTables::XsetCurrentLanguage (language);
        Compile again;
        ASSERT_TRUE (again.run (*device)) << again.message;
        EXPECT_EQ (juce::StringArray::fromLines (again.message.trimEnd()).size(), 3) << language;
        // A percent sign left over would mean a placeholder that was not filled in.
        EXPECT_FALSE (again.message.contains ("%")) << again.message;

        for (int row : { XMessageRow::presetNamesCut, XMessageRow::thirdPartyNamesCut, XMessageRow::presetsBeyondDevice })
            for (const auto& words : wordsOf (row))
                EXPECT_TRUE (again.message.contains (words)) << language << ": " << words << " in " << again.message;

        EXPECT_TRUE (again.message.contains ("71-73, 100, 200") && again.message.contains (german)) << again.message;
    }

    // The language is set through a static call and not on an object of this test, so it is put
    // back for the code that runs afterwards.
    XTextTables::XsetCurrentLanguage (0);

    // Within the fields and the 70: nothing to tell.
    for (int slot : { 0, 2, 69, 70, 71, 72, 99, 199 })
        presets->XremoveChild (presets->XgetProjectPreset ((juce::uint16) slot));

    ASSERT_TRUE (level->Xremove3rdPartyConfig (XQueltoModuleValue::XmakeParamKey (0, 0, 0, 1), names, total));
    // Swapping spaces for underscores keeps the length at 32 bytes, so the control name is tested
    // at its limit as well.
    ASSERT_TRUE (level->Xset3rdPartyConfig (XQueltoModuleValue::XmakeParamKey (0, 0, 0, 0), german32.replace (" ", "_"), names, total));
    Compile clean;
    ASSERT_TRUE (clean.run (*device)) << clean.message;
    EXPECT_EQ (clean.message, "");
    EXPECT_EQ (clean.status, QUELTO_RESULT_OK);
}

// Separates the two ways a compile can decline. A device without a suitable unit is left out and
// run() still returns true; a design that cannot be compiled makes it return false.
TEST_F (XPelorandDSPDeviceTest, CompileRefusals)
{
    addDSPUnit (11);
    auto* device = placeDevice ("Main DSP");

    // Not mapped, or mapped to a unit of another kind: left out with a warning.
    Compile unmapped;
    EXPECT_TRUE (unmapped.run (*device));
    EXPECT_FALSE (unmapped.included);
    EXPECT_EQ (unmapped.status, QUELTO_RESULT_WARNING);
    EXPECT_EQ (device->netlistImage, nullptr);

    addUnit<XPelorandTouchPhysicalDevice> (12);
    ASSERT_TRUE (device->XmapPhysicalDevice (12));
    Compile touch;
    EXPECT_TRUE (touch.run (*device));
    EXPECT_FALSE (touch.included);

    // A module the processor does not run: the lines go after what earlier devices reported.
    ASSERT_TRUE (device->XmapPhysicalDevice (11));
    auto* level = addLevel (*device, "Gain \"A\"");
    TestDefinitions::markChanged();
    // The module becomes unsupported through the definition it points to; nothing in the design
    // itself is altered.
    level->XgetDSPModuleDefinition()->supportedProcessors = "(OTHER_PROCESSOR)";
    Compile unsupported;
    unsupported.message = "Earlier line\n";
    EXPECT_FALSE (unsupported.run (*device));
    // The expected text is the heading, the quoted device name, an empty line and then the module.
    // Quotes inside a module name are printed as they are, which gives "Gain "A"" its doubled
    // marks.
    const auto expected = "Earlier line\n" + XLiteral::XgetLiteral (125) + "\"Main DSP\"\n\n\"Gain \"A\"\" -- ";
    EXPECT_TRUE (unsupported.message.startsWith (expected)) << unsupported.message;
    EXPECT_TRUE (unsupported.message.contains ("\"Level__0\"")) << unsupported.message;
    EXPECT_TRUE (unsupported.message.endsWith ("\n" + XLiteral::XgetLiteral (126))) << unsupported.message;
    // The refusal shows in the return value and the message while the status stays OK, so a caller
    // cannot rely on the status alone.
    EXPECT_EQ (unsupported.status, QUELTO_RESULT_OK);
    EXPECT_EQ (device->netlistImage, nullptr);
    EXPECT_TRUE (scratchFiles().isEmpty());

    // No schematic.
    for (auto* child : juce::Array<XBaseObject*> (device->children))
        device->XremoveChild (child);

    Compile noDesign;
    EXPECT_FALSE (noDesign.run (*device));
    EXPECT_EQ (noDesign.message, XLiteral::XgetLiteral (69) + "Main DSP\n");
    EXPECT_EQ (noDesign.status, QUELTO_RESULT_ERROR);

    // Outside a project there is no preset list.
    auto loose = make<XPelorandDSPDevice> (XPelorandDSPDeviceTestHelpers::dspDeviceID);
    ASSERT_TRUE (loose->XcreateDefaultChild());
    ASSERT_TRUE (loose->XmapPhysicalDevice (11));
    Compile noProject;
    EXPECT_FALSE (noProject.run (*loose));
    EXPECT_EQ (noProject.status, QUELTO_RESULT_ERROR);
    EXPECT_EQ (loose->netlistImage, nullptr);
}

// Runs compile and push as a pair for both kinds of load, then goes through the reasons for which
// a push is refused.
TEST_F (XPelorandDSPDeviceTest, ThePushSendsTheImagesOnceAndOnlyToItsKindOfUnit)
{
    auto* unit = addDSPUnit (11);
    auto* device = placeDevice ("Main DSP");
    ASSERT_TRUE (device->XmapPhysicalDevice (11));
    auto& record = recordOf (unit->XgetDeviceProxy());

    struct Case { bool fullLoad; const char* command; };

    // The flag picks the command: a full load is recorded as 14, the other as 13. The four images
    // and the device name are the same in both.
    for (auto c : { Case { true, "14 mode0 image image image image Main DSP" }, Case { false, "13 mode0 image image image image Main DSP" } })
    {
        SCOPED_TRACE (c.command);
        record.endCommand (false);   // the load before has ended: one load at a time on a unit
        record.commands.clear();
        Compile compile;
        ASSERT_TRUE (compile.run (*device)) << compile.message;
        // A second reference, taken because the push clears the device's own. It keeps the netlist
        // alive so that the recorded value can be compared with it by address.
        XDSPQueltoNetlist::Ptr netlist = device->netlistImage;

        juce::Array<XPhysicalDevice*> units;
        juce::String message;
        EXPECT_TRUE (device->XpushProjectToPhysicalDevice (units, c.fullLoad, true, message)) << message;
        EXPECT_EQ (record.commands.joinIntoString ("|"), c.command);
        // The images travel in a fixed order: netlist, schematic, presets, 3rd-party
        // configuration.
        EXPECT_EQ (record.lastValues[0].getObject(), netlist.get());
        EXPECT_NE (dynamic_cast<XDSPQueltoSchematic*> (record.lastValues[1].getObject()), nullptr);
        EXPECT_NE (dynamic_cast<XDSPQueltoPreset*> (record.lastValues[2].getObject()), nullptr);
        EXPECT_NE (dynamic_cast<XDSPQuelto3rdPartyControlConfig*> (record.lastValues[3].getObject()), nullptr);
        EXPECT_EQ (units, juce::Array<XPhysicalDevice*> { unit });
        EXPECT_EQ (unit->readyStatus, 3);
        EXPECT_EQ (device->netlistImage, nullptr);

        // The images went with the push.
        message.clear();
        // Without a new compile in between there is nothing left to send, so the same call now
        // fails with its own message.
        EXPECT_FALSE (device->XpushProjectToPhysicalDevice (units, c.fullLoad, true, message));
        EXPECT_EQ (message, XLiteral::XgetLiteral (68) + "Main DSP\n");
    }

    // A proxy that does not take the command: reported, and the unit is not listed.
    record.endCommand (false);
    record.accept = false;
    // Compiled again, since the last push took the images. Otherwise the missing images would be
    // reported and not the proxy's refusal.
    Compile again;
    ASSERT_TRUE (again.run (*device));
    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    EXPECT_FALSE (device->XpushProjectToPhysicalDevice (units, false, true, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (67) + "Main DSP\n");
    EXPECT_TRUE (units.isEmpty());

    // The routine itself: a unit of another kind, a design without a schematic, a unit without proxy.
    XDSPQueltoNetlist::Ptr netlist (new XDSPPelorandNetlist());
    XDSPQueltoPreset::Ptr presets (new XDSPPelorandPreset());
    XDSPQueltoSchematic::Ptr schematic (new XDSPQueltoSchematic());
    XDSPQuelto3rdPartyControlConfig::Ptr config (new XDSPPelorand3rdPartyControlConfig());
    auto* touch = addUnit<XPelorandTouchPhysicalDevice> (12);
    auto* bare = addDSPUnit (13, false);
    juce::Array<XBaseObject*> noChildren;

    // One row per refusal. The four images are present in every row, so the message depends on the
    // unit and the children alone.
    struct Refusal { XPhysicalDevice* unit; juce::Array<XBaseObject*>* children; juce::String text; };
    const Refusal refusals[] = {
        { touch, &device->children, XLiteral::XgetLiteral (12) + "Main DSP" + XLiteral::XgetLiteral (15) + "\n" },
        { unit, &noChildren, XLiteral::XgetLiteral (69) + "Main DSP\n" },
        { bare, &device->children, XLiteral::XgetLiteral (67) + "Main DSP\n" },
    };

    for (auto& r : refusals)
    {
        // New for each row, so the emptiness check cannot be affected by an earlier one.
        juce::Array<XPhysicalDevice*> pushed;
        juce::String text;
        EXPECT_FALSE (XPelorandDSPDevice::XgenericPushProjectToPhysicalDevice ("Main DSP", *r.children, r.unit, netlist.get(), presets.get(),
                                                                               schematic.get(), config.get(), pushed, false, text));
        EXPECT_EQ (text, r.text);
        EXPECT_TRUE (pushed.isEmpty());
    }

    // Not mapped.
    device->XunMapPhysicalDevice();
    message.clear();
    EXPECT_FALSE (device->XpushProjectToPhysicalDevice (units, false, true, message));
    // An unmapped device gives the same text as one whose unit is of another kind.
    EXPECT_EQ (message, XLiteral::XgetLiteral (12) + "Main DSP" + XLiteral::XgetLiteral (15) + "\n");
}

// Sends a label from the block into the schematic and back again. An input of the block appears
// inside the schematic as an output of the input module.
TEST_F (XPelorandDSPDeviceTest, LabelsTravelBetweenTheBlockAndTheSchematic)
{
    auto* device = placeDevice ("Main DSP");
    auto* schematic = schematicOf (*device);
    ASSERT_NE (schematic, nullptr);

    // The block's third analog input.
    ASSERT_TRUE (device->XreConstructIOPointsFromDefinition());
    RUZ* third = nullptr;
    int seen = 0;

    for (auto* point : device->inputPoints)
        if (point != nullptr && point->pointType == 4 && seen++ == 2)
            third = point;

    ASSERT_NE (third, nullptr);
    juce::String label ("Lectern");
    EXPECT_TRUE (device->XtriggerConnectivityComponentPostLabelChangeProcessing (false, third, nullptr, label));

    XDSPCompilableComponent* analogIn = nullptr;

    for (auto* child : schematic->children)
        if (auto* module = dynamic_cast<XDSPCompilableComponent*> (child); module != nullptr && module->objectID == 3)
            analogIn = module;

    ASSERT_NE (analogIn, nullptr);
    ASSERT_GT (analogIn->outputPoints.size(), 2);
    // Index 2 matches the block's third analog input, so both sides count the ports of a kind in
    // the same order.
    EXPECT_EQ (analogIn->outputPoints[2]->label, "Lectern");

    // From the schematic: by ordinal among the ports of the kind; blanks clear the label.
    RUZ fromSchematic;
    fromSchematic.pointType = 4;
    fromSchematic.direction = 0;
    fromSchematic.pointNumber = 2;
    juce::String renamed ("Pulpit");
    EXPECT_TRUE (device->XtriggerConnectivityComponentLabelChange (false, &fromSchematic, nullptr, true, renamed));
    EXPECT_EQ (third->label, "Pulpit");
    juce::String blank ("   ");
    EXPECT_TRUE (device->XtriggerConnectivityComponentLabelChange (false, &fromSchematic, nullptr, true, blank));
    EXPECT_EQ (third->label, "");

    // More than the block has ports of this kind; the change is refused.
    fromSchematic.pointNumber = 40;
    EXPECT_FALSE (device->XtriggerConnectivityComponentLabelChange (false, &fromSchematic, nullptr, true, renamed));
    fromSchematic.direction = 2;
    EXPECT_FALSE (device->XtriggerConnectivityComponentLabelChange (false, &fromSchematic, nullptr, false, renamed));
}

// Exports a design that holds a module and a preset, imports it into a second device of the same
// project, and then tries two files that must be refused.
TEST_F (XPelorandDSPDeviceTest, ADesignIsExportedAndImportedOnlyIntoItsKindOfDevice)
{
    auto* device = placeDevice ("Main DSP");
    auto* level = addLevel (*device, "Level");
    ASSERT_NE (level, nullptr);
    // Stored before the export, so the design in the file carries values for slot 7.
    ASSERT_TRUE (device->XsetCurrentValueToPreset (7));
    ASSERT_TRUE (device->XhasPresetDefined (7));

    const auto file = folder.child ("design.xml");
    ASSERT_TRUE (device->XexportSchematic (file));
    // Starts at -1 so that a program that could not be run does not pass as a success. The test
    // needs xmllint on the machine; --noout makes it check the file without printing it.
    int exitCode = -1;
    const auto lint = runProgram ({ "xmllint", "--noout", file.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << lint;

    // Another device takes the design; the project gains the preset it defines.
    auto* other = placeDevice ("Second DSP");
    // Kept for its address only, to show that the import put another schematic in place of this
    // one.
    auto* before = schematicOf (*other);
    // A successful import leaves the message untouched. A failed one replaces it, as the exact
    // comparisons further down show; a compile, in contrast, adds to it.
    juce::String message ("kept");
    ASSERT_TRUE (other->XimportSchematic (file, message)) << message;
    EXPECT_EQ (message, "kept");
    ASSERT_EQ (other->children.size(), 1);
    EXPECT_NE (schematicOf (*other), before);
    // The module is looked up by the number it has in the first device, so an import has to keep
    // the component numbers of the design.
    EXPECT_EQ (other->XgetDSPModuleName (level->componentID), "Level");
    auto* added = project->XgetPresetContainer()->XgetProjectPreset (7);
    ASSERT_NE (added, nullptr);
    // The name given to an added preset uses the number counted from 1, so slot 7 becomes "Preset
    // 8".
    EXPECT_EQ (added->name, "Preset 8");

    // A design of another family, and a file that is no design, leave the device as it was.
    const auto varnel = folder.child ("varnel.xml");
    // The pattern includes the attribute that follows, so DSP_TYPE is changed only where
    // NUM_DSP_CORE comes next. Had nothing matched, the file would still import and the check
    // below would fail.
    varnel.replaceWithText (file.loadFileAsString().replace ("DSP_TYPE=\"0\" NUM_DSP_CORE", "DSP_TYPE=\"1\" NUM_DSP_CORE"));
    auto* current = schematicOf (*other);
    EXPECT_FALSE (other->XimportSchematic (varnel, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (261));
    EXPECT_FALSE (other->XimportSchematic (folder.child ("missing.xml"), message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (260));
    // Neither failure may swap or drop the schematic, so a file has to be judged before the old
    // design is given up.
    EXPECT_EQ (schematicOf (*other), current);
    EXPECT_EQ (other->children.size(), 1);
}

// Follows the console through the same compile, compare and push, and marks where it departs from
// the DSP device.
TEST_F (XPelorandDSPDeviceTest, TheDSPConsoleCompilesAndPushesItsSchematic)
{
    auto* unit = addDSPUnit (21);
    auto* console = placeDevice<XPelZidadidDevice> ("Console", XPelorandDSPDeviceTestHelpers::dspConsoleID);
    ASSERT_NE (schematicOf (*console), nullptr);
    EXPECT_EQ (schematicOf (*console)->XgetSystemComponent (XSchematicContainer::C_cpuSlot)->inputChannelCount, 0);
    EXPECT_EQ (schematicOf (*console)->maxMIPSPerCore, 100000u);
    ASSERT_TRUE (console->XmapPhysicalDevice (21));

    Compile c;
    ASSERT_TRUE (c.run (*console)) << c.message;
    EXPECT_EQ (c.modified, QUELTO_NETLIST_DIFFERENT);

    // The console compares the netlist and the schematic alone.
    identityOf<XPelorandDeviceID> (unit).netlistHash = console->netlistImage->XgetHashText();
    identityOf<XPelorandDeviceID> (unit).schematicHash = console->schematicImage->XgetHashText();
    // No preset hashes were given to the unit, and still the result is SAME. For the DSP device a
    // single differing slot was enough for DIFFERENT.
    Compile same;
    ASSERT_TRUE (same.run (*console));
    EXPECT_EQ (same.modified, QUELTO_NETLIST_SAME);

    juce::Array<XPhysicalDevice*> units;
    juce::String message;
    EXPECT_TRUE (console->XpushProjectToPhysicalDevice (units, false, true, message)) << message;
    // Presets are left out of the comparison but not out of the load: four images are sent here as
    // well.
    EXPECT_EQ (recordOf (unit->XgetDeviceProxy()).commands.joinIntoString ("|"), "13 mode0 image image image image Console");
    EXPECT_EQ (console->netlistImage, nullptr);

    message.clear();
    EXPECT_FALSE (console->XpushProjectToPhysicalDevice (units, false, true, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (68) + "Console\n");

    // Mapped to a unit of another kind: an error without a line.
    addUnit<XPelorandTouchPhysicalDevice> (22);
    ASSERT_TRUE (console->XmapPhysicalDevice (22));
    Compile wrongUnit;
    // Stricter than the DSP device, which in this situation is left out with run() returning true.
    EXPECT_FALSE (wrongUnit.run (*console));
    EXPECT_EQ (wrongUnit.status, QUELTO_RESULT_ERROR);
    EXPECT_EQ (wrongUnit.message, "");

    // A design of family 1 does not suit a console.
    const auto file = folder.child ("console.xml");
    ASSERT_TRUE (console->XexportSchematic (file));
    const auto varnel = folder.child ("varnel.xml");
    varnel.replaceWithText (file.loadFileAsString().replace ("DSP_TYPE=\"0\" NUM_DSP_CORE", "DSP_TYPE=\"1\" NUM_DSP_CORE"));
    EXPECT_FALSE (console->XimportSchematic (varnel, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (261));
    // The unchanged file is accepted, so the refusal before it came from the edited family value
    // alone.
    EXPECT_TRUE (console->XimportSchematic (file, message));

    // A console of another kind answers the design operations neutrally.
    auto* panel = placeDevice<XPelZidadidDevice> ("Panel", 200003);
    EXPECT_FALSE (panel->XimportSchematic (file, message));
    EXPECT_EQ (message, XLiteral::XgetLiteral (140));
    EXPECT_FALSE (panel->XexportSchematic (folder.child ("panel.xml")));
    EXPECT_FALSE (panel->XhasPresetDefined (1));
    EXPECT_TRUE (panel->XcopyPresetValues (1, 2));
    EXPECT_TRUE (panel->XremovePresetValues (1));
    // Differs from a DSP device without a schematic, which answers true to this call.
    EXPECT_FALSE (panel->XsetCurrentValueToPreset (1));
    EXPECT_TRUE (panel->XactivateDevicePreset (false, 1, "One"));
    EXPECT_EQ (panel->XgetDSPModuleName (5), "");
    juce::String base ("P");
    EXPECT_FALSE (panel->XtriggerConnectivityComponentPostLabelChangeProcessing (false, nullptr, nullptr, base));
}

// Sets up four devices, of which one has no design and one has a design without offers, and checks
// that the two others alone contribute entries.
TEST_F (XPelorandDSPDeviceTest, TheProjectGathersTheOffersOfItsDSPDevicesSortedByDeviceAndModule)
{
    auto offer = [] (XDSPBaseDevice& device, XDSPCompilableComponent& module, juce::String name)
    { EXPECT_TRUE (device.Xset3rdPartyControlConfig (0, module.componentID, name)) << name; };

    // Placed before the console although it sorts after it, so the expected order cannot come from
    // the order of creation.
    auto* hall = placeDevice ("Hall");
    auto* hallA = addLevel (*hall, "Level A");
    auto* hallB = addLevel (*hall, "Level B");
    placeDevice<XPelZidadidDevice> ("Desk", 200003);   // a panel console: no design, nothing offered
    auto* console = placeDevice<XPelZidadidDevice> ("Console", XPelorandDSPDeviceTestHelpers::dspConsoleID);
    auto* consoleLevel = addLevel (*console, "Console Level");
    auto* foyer = placeDevice ("Foyer");   // a design without offers
    addLevel (*foyer, "Unused");

    offer (*hall, *hallA, "Hall A");
    offer (*hall, *hallB, "Hall B");
    offer (*console, *consoleLevel, "Console Gain");

    juce::Array<XDSP3rdPartyConfigData*> list;
    project->XfillProject3rdPartyControlConfigList (list);

    juce::StringArray gathered;

    for (auto* entry : list)
        gathered.add (entry->name + " @ " + entry->deviceName.value_or ("?") + "/" + entry->moduleName.value_or ("?") + " #"
                      + juce::String (entry->sequenceNo));

    // Each device numbers its own offers; the list keeps them in device, then module order.
    EXPECT_EQ (gathered.joinIntoString ("|"), "Console Gain @ Console/Console Level #1|Hall A @ Hall/Level A #1|Hall B @ Hall/Level B #2");
    // Has to hold before the entries are read by index.
    ASSERT_EQ (list.size(), 3);
    EXPECT_EQ (list[0]->deviceID, dynamic_cast<XBaseObject*> (console)->componentID);
    EXPECT_EQ (list[0]->moduleID, consoleLevel->componentID);
    EXPECT_EQ (list[2]->deviceID, dynamic_cast<XBaseObject*> (hall)->componentID);
    EXPECT_EQ (list[2]->moduleID, hallB->componentID);

    // The list extends what the caller already holds.
    project->XfillProject3rdPartyControlConfigList (list);
    // The second call adds the same three offers again: nothing is cleared and duplicates are not
    // filtered, so a caller that wants a current list has to start from an empty one.
    EXPECT_EQ (list.size(), 6);
}
