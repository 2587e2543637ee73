/*
 * Compares the component palette's trees, search results and layout with expected values, mostly
 * by rendering a tree as indented text. The palette draws on process-wide state: the definition
 * libraries, XSystemSetting::C_Singleton and XOem::C_CurrentOEM. Tests that need definitions
 * therefore add them before their first call to palette(). Where a setting that shapes the tree
 * changes later, the test rebuilds the device tree or deletes the palette instance, so that the
 * next palette() call starts from the new values.
 */
#include "gui/editors/PaletteFixtures.h"

#include "definitions/XDeviceModelDefinition.h"
#include "model/project/XProjectPresets.h"
#include "support/TestDefinitions.h"

#include <set>

using namespace PaletteFixtures;

// Adds a small mixed library to the palette fixture. The expected texts below depend on every
// label and order number set here, so a changed entry has to be followed through several tests.
class XComponentSelectionDisplayTest : public PaletteTest
{
protected:
    /** Devices and system components of two makers, modules, blocks and controls. */
    void addLibrary()
    {
        // After the id come the description, the first and second category keys and the display
        // order. The keys are raw table keys; the trees show the labels looked up for them, for
        // example "AMPLIFIER" as "Amplifiers".
        auto& l = libraries();
        auto* amp = addDefinition<XVarnelDeviceDefinition> (l.varnelDeviceLibrary, 910001, "Amp 1", "Quelto", "AMPLIFIER", 2);
        // The manufacturer is separate from the first category, though both hold the same text
        // here. The search prefix comes from the manufacturer: the devices of the region test have
        // a maker category but no manufacturer, and are listed by their bare description.
        amp->manufacturer = "Quelto";
        auto* mixer = addDefinition<XVarnelDeviceDefinition> (l.varnelDeviceLibrary, 910002, "Desk 2", "Ferlin", "MIXING_DEVICE", 1);
        mixer->manufacturer = "Ferlin";
        // With the first category "GENERIC" and no second one, this unit appears only in the type
        // tree, directly under its raw key. The maker tree and the system search leave it out.
        addDefinition<XVarnelDeviceDefinition> (l.varnelDeviceLibrary, 910003, "Generic unit", "GENERIC", "", 0);
        addDefinition<XSystemComponentDefinition> (l.systemComponentLibrary, 920001, "Frame", "DRAWING_ELEMENTS", "OTHERS", 0);
        addDefinition<XSystemComponentDefinition> (l.systemComponentLibrary, 920002, "Speaker line", "Quelto", "SPEAKER", 0);
        addDefinition<XDSPModuleDefinition> (l.dspLibrary, 930001, "Gain", "SIGNALS", "", 5);
        addDefinition<XDSPModuleDefinition> (l.dspLibrary, 930002, "Echo canceller", "CONFERENCING", "", 1);
        addDefinition<XDSPModuleDefinition> (l.dspLibrary, 930003, "Old gain", "SIGNALS", "", 1)->obsolete = true;
        addDefinition<XDSPModuleDefinition> (l.dspLibrary, 930004, "Hidden gain", "SIGNALS", "HIDDEN", 1);
        addDefinition<XDSPModuleDefinition> (l.dspLibrary, 930005, "Strange", "CUSTOM_KEY", "", 1);
        addDefinition<XDSPModuleDefinition> (l.dspLibrary, 930006, "Script", "CTL_SCRIPT", "", 1);
        // Added after "Gain" but with display order 3 against 5, so it must be listed first. This
        // tells sorting by order apart from sorting by id or insertion.
        addDefinition<XDSPModuleDefinition> (l.dspLibrary, 930007, "Gain 2", "SIGNALS", "", 3);
        addDefinition<XDSPModuleDefinition> (l.ctlLibrary, 940001, "And gate", "CTL_LOGICS", "", 1);
        // No tree or search text expected below contains this control, so it would show up as a
        // mismatch if controls leaked into the system, DSP or controller trees.
        addDefinition<XControlDefinition> (l.controlLibrary, 950001, "Slider", "SLIDERS", "", 1);
    }
};

// A key found in the table gives its label and order, and an unknown key stays as its own label
// with order 900. An empty key gives an empty label with 900, unless both keys are empty, which
// gives 0 for both. The same key can differ by position: "CONFERENCING" is 210 as the first
// category, but 121 as the second one after a maker.
TEST_F (XComponentSelectionDisplayTest, CategoriesTakeTheirLabelsAndOrdersByTheScanOfTheTable)
{
    struct Case { const char* p; const char* s; const char* label1; int order1; const char* label2; int order2; };
    const Case cases[] = {
        { "Quelto", "AMPLIFIER", "Quelto", 10, "Amplifiers", 114 },
        { "CONFERENCING", "", "Conferencing", 210, "", 900 },
        // The maker key matched at row 0 ends the scan at row 23.
        { "Quelto", "CONFERENCING", "Quelto", 10, "Conferencing Equipment", 121 },
        { "CUSTOM_KEY", "SIGNALS", "CUSTOM_KEY", 900, "Signals", 202 },
        { "", "", "", 0, "", 0 },
        { "", "DELAYS", "", 900, "Delays", 204 },
    };

    for (auto& c : cases)
    {
        juce::String l1, l2;
        // Starting at -1, which no case expects, shows that the lookup writes both orders even
        // when the result is 0.
        int o1 = -1, o2 = -1;
        XComponentSelectionDisplay::xlookUpCategories (c.p, c.s, l1, o1, l2, o2);
        EXPECT_EQ (l1, c.label1) << c.p << "/" << c.s;
        EXPECT_EQ (o1, c.order1) << c.p << "/" << c.s;
        EXPECT_EQ (l2, c.label2) << c.p << "/" << c.s;
        EXPECT_EQ (o2, c.order2) << c.p << "/" << c.s;
    }
}

TEST_F (XComponentSelectionDisplayTest, EachKindOfEditorHasItsTreeByCategoryAndOrder)
{
    addLibrary();
    auto& p = palette();

    // Devices under maker and type, other components apart; the makers' branches follow the
    // category orders (Quelto 10, Ferlin 11).
    EXPECT_EQ (treeText (p.systemTreeByMaker.get()),
               "System Components\n"
               "  Devices\n"
               "    Quelto\n"
               "      Amplifiers\n"
               "        Amp 1\n"
               "      Speakers\n"
               "        Speaker line\n"
               "    Ferlin\n"
               "      Mixers\n"
               "        Desk 2\n"
               "  Other System Components\n"
               "    Drawing Elements\n"
               "      Others\n"
               "        Frame");

    // The same components with the two category levels swapped: the second category forms the
    // outer branch and the first the inner one. A component without a second category hangs
    // directly under its first.
    EXPECT_EQ (treeText (p.systemTreeByType.get()),
               "System Components\n"
               "  Mixers\n"
               "    Ferlin\n"
               "      Desk 2\n"
               "  Amplifiers\n"
               "    Quelto\n"
               "      Amp 1\n"
               "  Speakers\n"
               "    Quelto\n"
               "      Speaker line\n"
               "  GENERIC\n"
               "    Generic unit\n"
               "  Others\n"
               "    Drawing Elements\n"
               "      Frame");

    // Obsolete and hidden modules are not offered; a key outside the table sorts at 900, before
    // "Lua Script" at 1000; leaves follow their display order.
    EXPECT_EQ (treeText (p.dspTree.get()),
               "DSP Modules\n"
               "  Signals\n"
               "    Gain 2\n"
               "    Gain\n"
               "  Conferencing\n"
               "    Echo canceller\n"
               "  CUSTOM_KEY\n"
               "    Strange\n"
               "  Lua Script\n"
               "    Script\n"
               "  Drawing Elements\n"
               "    Others\n"
               "      Frame");

    // The drawing element "Frame" is a system component, yet it closes the controller tree as it
    // does the DSP tree, because both offer drawing elements after their own modules.
    EXPECT_EQ (treeText (p.ctlTree.get()), "Controller Control Modules\n  Logic Processing Modules\n    And gate\n  Drawing Elements\n    Others\n      Frame");

    // Search leaves carry the maker; the drag kinds are those of their libraries.
    juce::StringArray searchNames;

    // Each entry is written as name:kind, so one comparison covers order, maker prefix and drag
    // kind. Devices have kind 1 and system components kind 2.
    for (auto* leaf : p.systemSearch)
        searchNames.add (leaf->name + ":" + juce::String (leaf->dragKind));

    EXPECT_EQ (searchNames.joinIntoString ("|"), "Quelto - Amp 1:1|Ferlin - Desk 2:1|Speaker line:2|Frame:2");
}

// Region and edition texts are matched as lists, with an empty text or the "All" and "OEM_ALL"
// entries open to everyone. Region 6 drops "Europe" but keeps "Europe China". Drawing elements are
// stricter about the edition: "Quelto ZYB" is refused where "Quelto" alone is accepted, although
// the same list passes for an ordinary device. A super user sees all nine entries.
TEST_F (XComponentSelectionDisplayTest, RegionEditionAndSuperUserDecideWhatIsListed)
{
    auto& l = libraries();
    // The manufacturer is left unset, so the search names are the bare descriptions that the
    // expected texts use.
    auto add = [&] (juce::uint32 id, const juce::String& description, const juce::String& region, const juce::String& oem,
                    const juce::String& cat1 = "Quelto")
    {
        auto* d = addDefinition<XVarnelDeviceDefinition> (l.varnelDeviceLibrary, id, description, cat1, "");
        d->region = region;
        d->OEM = oem;
    };

    add (910011, "Everywhere", "", "");
    add (910012, "All regions", "All", "OEM_ALL");
    add (910013, "Europe only", "Europe", "");
    add (910014, "Europe and China", "Europe China", "");
    add (910015, "Listed editions", "", "Quelto ZYB");
    add (910016, "Other edition", "", "OEM3");
    add (910017, "Super user", "", "", "SUPER_USER");
    add (910018, "Drawn by edition list", "", "Quelto ZYB", "DRAWING_ELEMENTS");
    add (910019, "Drawn by edition", "", "Quelto", "DRAWING_ELEMENTS");

    // Reads the search list afresh on each call, because the rebuild in the loop below replaces
    // what is offered.
    auto listed = [this]
    {
        juce::StringArray names;

        for (auto* leaf : palette().systemSearch)
            names.add (leaf->name);

        return names.joinIntoString ("|");
    };

    struct Case { int region; bool superUser; QueltoOemID edition; const char* expect; };
    const Case cases[] = {
        { 0, false, QUELTO_OEM_QUELTO, "Everywhere|All regions|Europe only|Europe and China|Listed editions|Drawn by edition" },
        { 6, false, QUELTO_OEM_QUELTO, "Everywhere|All regions|Europe and China|Listed editions|Drawn by edition" },
        { 0, false, (QueltoOemID) 9, "Everywhere|All regions|Europe only|Europe and China|Listed editions" },
        { 6, true, QUELTO_OEM_QUELTO, "Everywhere|All regions|Europe only|Europe and China|Listed editions|Other edition|Super user|Drawn by edition list|Drawn by edition" },
    };

    for (auto& c : cases)
    {
        XSystemSetting::C_Singleton.region = c.region;
        XSystemSetting::C_Singleton.superUser = c.superUser;
        XOem::C_CurrentOEM = c.edition;
        // The three globals must be set before this call, since the rebuild is what applies them
        // to the list.
        palette().XreConstructDeviceTree (false);
        EXPECT_EQ (listed(), c.expect) << "region " << c.region << (c.superUser ? " super user" : "") << " edition " << (int) c.edition;
    }
}

// Follows the open states through the whole round trip: recorded as text, saved to the file,
// loaded back and applied by a new palette.
TEST_F (XComponentSelectionDisplayTest, OpenBranchesAreKeptThroughTheSettingsFile)
{
    addLibrary();
    auto& p = palette();

    // The default state of the maker tree: Devices, its Quelto branch and the other components.
    EXPECT_EQ (treeText (p.systemTreeByMaker.get(), true),
               "System Components\n  Devices\n    Quelto\n      Amplifiers\n      Speakers\n    Ferlin\n  Other System Components\n    Drawing Elements");

    // The user closes the signals of the DSP tree and opens the amplifiers.
    p.dspTree->getSubItem (0)->setOpen (false);
    // The first sub-item of the devices branch is the maker, and its first sub-item is the
    // amplifiers branch, which is closed by default.
    p.devicesBranch->getSubItem (0)->getSubItem (0)->setOpen (true);
    p.XrecordBranchOpenStates();
    // Each open branch is written as its path from below the root, in parentheses, with children
    // before their parent. Closed branches are left out, so "Ferlin" and "Speakers" are missing
    // here and "Signals" is missing from the DSP text.
    EXPECT_EQ (XSystemSetting::C_Singleton.pelorandBrandTree, "(Devices->Quelto->Amplifiers)(Devices->Quelto)(Devices)(Other System Components)");
    EXPECT_EQ (XSystemSetting::C_Singleton.dspTree, "(Conferencing)(CUSTOM_KEY)(Lua Script)(Drawing Elements->Others)(Drawing Elements)");

    XSystemSetting::XsaveSystemXML();
    // Cleared after saving, so that the states checked below can only have come from the file.
    XSystemSetting::C_Singleton.pelorandBrandTree = XSystemSetting::C_Singleton.dspTree = {};
    auto xml = juce::parseXML (XSystemSetting::XgetSettingsFile());
    ASSERT_NE (xml, nullptr);
    XSystemSetting::XloadSystemSettingXMLAttribute (xml->getChildByName ("SYSTEM_SETTINGS"));

    // Deleting the instance ends the life of what p refers to; from here on only the new reference
    // may be used. The loaded texts must already be in place, because the new palette takes its
    // open states from them.
    XComponentSelectionPanel::XdeleteInstance();
    auto& again = palette();
    EXPECT_EQ (treeText (again.dspTree.get(), true),
               "DSP Modules\n  Signals\n  Conferencing\n    Echo canceller\n  CUSTOM_KEY\n    Strange\n  Lua Script\n    Script\n  Drawing Elements\n    Others\n      Frame");
    EXPECT_TRUE (again.devicesBranch->getSubItem (0)->getSubItem (0)->isOpen());

    // A text written in another language matches no branch: every branch starts closed.
    XSystemSetting::C_Singleton.dspTree = "(Signale)";
    // This ends the life of the second instance as well, so the next line calls palette() again.
    // The text set above has to survive the deletion, or the branches would not all come up
    // closed.
    XComponentSelectionPanel::XdeleteInstance();
    EXPECT_EQ (treeText (palette().dspTree.get(), true), "DSP Modules\n  Signals\n  Conferencing\n  CUSTOM_KEY\n  Lua Script\n  Drawing Elements");
}

// Covers the ways into and out of a search: typing, clearing the box, Return, Escape and a change
// of tree kind.
TEST_F (XComponentSelectionDisplayTest, SearchListsMatchingLeavesAndLeavingItRestoresTheTree)
{
    addLibrary();
    auto& p = palette();

    // The box tells its listeners by a message, as it does while the user types.
    auto type = [&p] (const juce::String& text)
    {
        p.searchBox.setText (text, true);
        drainMessageQueue();
    };

    p.XsetSelectionTree (QUELTO_TREE_DSP);
    // Closes "Conferencing" so that the check after the search can tell a restored tree from a
    // rebuilt one with default states.
    p.dspTree->getSubItem (1)->setOpen (false);

    type ("GAIN");
    EXPECT_TRUE (p.searchActive);
    EXPECT_TRUE (p.doneButton.isEnabled());
    EXPECT_EQ (p.treeView.getRootItem(), p.searchResult.get());
    // Matching ignores case, and the results keep the display order. "Old gain" and "Hidden gain"
    // contain the text too but stay out, being obsolete and hidden.
    EXPECT_EQ (treeText (p.searchResult.get()), "Component Search Result\n  Gain 2\n  Gain");

    // Clearing the text brings the tree back as it was left.
    type ({});
    EXPECT_FALSE (p.searchActive);
    EXPECT_EQ (p.treeView.getRootItem(), p.dspTree.get());
    EXPECT_FALSE (p.dspTree->getSubItem (1)->isOpen());

    // Return on an empty box shows an empty result; Escape goes back.
    p.textEditorReturnKeyPressed (p.searchBox);
    // Only the root line remains: an empty text matches nothing rather than everything.
    EXPECT_EQ (treeText (p.searchResult.get()), "Component Search Result");
    EXPECT_TRUE (p.doneButton.isEnabled());
    p.textEditorEscapeKeyPressed (p.searchBox);
    EXPECT_EQ (p.treeView.getRootItem(), p.dspTree.get());

    // The same kind keeps the search; another kind leaves it; kind 0 finds nothing.
    type ("gain");
    p.XsetSelectionTree (QUELTO_TREE_DSP);
    EXPECT_TRUE (p.searchActive);
    // Leaving the search this way also empties the box, so no old text stays beside the new tree.
    p.XsetSelectionTree (QUELTO_TREE_CTL);
    EXPECT_FALSE (p.searchActive);
    EXPECT_TRUE (p.searchBox.getText().isEmpty());
    p.XsetSelectionTree (QUELTO_TREE_NONE);
    type ("gain");
    EXPECT_EQ (treeText (p.searchResult.get()), "Component Search Result");

    // The system search matches makers.
    p.XsetSelectionTree (QUELTO_TREE_SYSTEM);
    type ("ferlin");
    // The leaf's description is just "Desk 2"; it is found through the maker prefix in its search
    // name.
    EXPECT_EQ (treeText (p.searchResult.get()), "Component Search Result\n  Ferlin - Desk 2");
}

// The row of sort buttons also moves the tree, so the bounds are checked together with the
// visibility.
TEST_F (XComponentSelectionDisplayTest, SortButtonsShowWithTheSystemTreeInTheMakersEditionOnly)
{
    addLibrary();
    auto& p = palette();
    p.setSize (300, 400);

    p.XsetSelectionTree (QUELTO_TREE_SYSTEM);
    EXPECT_TRUE (p.byMakerButton.isVisible());
    // With the sort buttons the tree starts at 45 and is 355 high, without them it starts at 25
    // and is 375 high. Both end at the palette's height of 400.
    EXPECT_EQ (p.treeView.getBounds(), juce::Rectangle<int> (0, 45, 300, 355));
    EXPECT_FALSE (p.treeView.isRootItemVisible());

    p.byTypeButton.triggerClick();
    // triggerClick only posts the click in JUCE, so the message loop has to run before the effect
    // can be checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (p.organiseByMaker);
    EXPECT_EQ (p.treeView.getRootItem(), p.systemTreeByType.get());
    EXPECT_TRUE (p.treeView.isRootItemVisible());

    p.XsetSelectionTree (QUELTO_TREE_DSP);
    EXPECT_FALSE (p.byMakerButton.isVisible());
    EXPECT_EQ (p.treeView.getBounds(), juce::Rectangle<int> (0, 25, 300, 375));

    // In another edition the buttons never show and do nothing.
    XOem::C_CurrentOEM = (QueltoOemID) 9;
    p.XsetSelectionTree (QUELTO_TREE_SYSTEM);
    EXPECT_FALSE (p.byMakerButton.isVisible());
    // Called directly because a hidden button cannot be clicked. The earlier click left
    // organiseByMaker false, so a handler that still acted would turn it true and be noticed.
    p.buttonClicked (&p.byMakerButton);
    EXPECT_FALSE (p.organiseByMaker);
}

TEST_F (XComponentSelectionDisplayTest, ThePresetPlacesFollowTheProjectsPresetList)
{
    // The test owns the container while the palette registers with it as a listener. It must be
    // detached before the container is destroyed at the end of the test, which the later attach of
    // nullptr does.
    auto presets = std::make_unique<XProjectPresetContainer>();
    auto& p = palette();

    p.XattachPresetContainer (presets.get());
    EXPECT_EQ (treeText (p.presetTree.get()), "Project Presets\n  No Preset Defined");
    auto* placeholder = dynamic_cast<XTreeLeafItem*> (p.presetTree->getSubItem (0));
    // Red marks an attached project without presets; with no project attached the placeholder has
    // the ordinary text colour, as checked at the end. Kind 0 sets it apart from a real preset,
    // which has kind 14.
    EXPECT_EQ (placeholder->draggableColour, juce::Colours::red);
    EXPECT_EQ (placeholder->dragKind, 0);

    // Preset 5 is added before preset 0, yet "Morning" is expected first: the list follows the
    // preset numbers, not the order of adding.
    ASSERT_TRUE (presets->XaddProjectPresetData (5, "Evening", true));
    ASSERT_TRUE (presets->XaddProjectPresetData (0, "Morning", true));
    // The palette refreshes both preset places when it is notified, so this comes before the trees
    // are read.
    presets->XnotifyPresetModified();

    EXPECT_EQ (treeText (p.presetTree.get()), "Project Presets\n  Morning\n  Evening");
    EXPECT_EQ (treeText (p.panelPresetBranch), "Project Presets\n  Preset Button : Morning\n  Preset Button : Evening");
    auto* evening = dynamic_cast<XTreeLeafItem*> (p.presetTree->getSubItem (1));
    EXPECT_EQ (evening->dragKind, 14);
    // The leaf at position 1 carries the preset numbered 5, so position and preset number must not
    // be confused.
    EXPECT_EQ (evening->payload, presets->XgetProjectPreset (5));

    // The project closes: both places show the plain placeholder and the list is let go.
    p.XattachPresetContainer (nullptr);
    EXPECT_EQ (treeText (p.panelPresetBranch), "Project Presets\n  No Preset Defined");
    EXPECT_FALSE (presets->listeners.contains (&p));
    EXPECT_EQ (dynamic_cast<XTreeLeafItem*> (p.presetTree->getSubItem (0))->draggableColour, XGUIConstant::C_objectSelectionTextColour);
}

// Walks from the device models to the palette, so that a shipped device missing from the tree or
// the search is reported by name. Devices meant for other editions are checked to be absent from
// both.
TEST_F (XComponentSelectionDisplayTest, TheShippedLibraryOffersEachFamilyOfTheMakerInTheDefaultView)
{
    // The program's own edition, region and libraries.
    XOem::C_CurrentOEM = QUELTO_OEM_ZYB;
    XSystemSetting::C_Singleton.region = 1;
    // The built-in definitions must be loaded before palette() is called, since no rebuild is
    // requested afterwards.
    ASSERT_TRUE (TestDefinitions::useBuiltIn());
    auto& p = palette();
    p.XsetSelectionTree (QUELTO_TREE_SYSTEM);
    ASSERT_EQ (p.treeView.getRootItem(), p.systemTreeByMaker.get());

    // Devices -> Quelto -> family -> device, as the tree shows them.
    std::map<juce::String, juce::String> familyOfDevice;
    XTreeBranchItem* maker = nullptr;

    for (int i = 0; i < p.devicesBranch->getNumSubItems(); ++i)
        if (auto* b = dynamic_cast<XTreeBranchItem*> (p.devicesBranch->getSubItem (i)); b != nullptr && b->name == "Quelto")
            maker = b;

    ASSERT_NE (maker, nullptr) << treeText (p.systemTreeByMaker.get());
    EXPECT_TRUE (p.devicesBranch->isOpen() && maker->isOpen());

    // Flattens the maker's branch into a map from device description to family label, for the
    // lookups below.
    for (int i = 0; i < maker->getNumSubItems(); ++i)
        if (auto* family = dynamic_cast<XTreeBranchItem*> (maker->getSubItem (i)))
            for (int k = 0; k < family->getNumSubItems(); ++k)
                if (auto* leaf = dynamic_cast<XTreeLeafItem*> (family->getSubItem (k)))
                    familyOfDevice[leaf->name] = family->name;

    // Maps the second category key of a device to the branch label expected in the tree.
    const std::map<juce::String, juce::String> labels { { "PELORAND", "Pelorand Processors" }, { "VARNEL", "Varnel Processors" },
                                                        { "QUELTO_IO", "I/O Expansion Frames" }, { "CONTROL", "Control Devices" },
                                                        { "USER_INTERFACE", "User Interfaces" }, { "PROCESSOR", "Processors" },
                                                        { "AMPLIFIER", "Amplifiers" } };
    std::set<juce::String> families;
    // A set, so a device named by several models counts once.
    std::set<juce::String> hiddenHere;
    auto& l = libraries();

    // Every device a model of the maker names is offered, under its family's label, unless it is
    // another edition's name of the unit: this edition offers each amplifier once, by its own name.
    for (auto id : l.deviceModelLibrary.XgetDefinitionIDList())
    {
        auto* model = dynamic_cast<XDeviceModelDefinition*> (l.deviceModelLibrary.XgetDefinition (id));

        // Passes over entries that are not device models, have a zero bootID or belong to another
        // maker.
        if (model == nullptr || model->bootID == 0 || model->manufacturer != "Quelto")
            continue;

        // The Pelorand family's own project definitions are not offered here.
        for (const auto& name : model->modelTypeNames)
        {
            if (l.pelorandDeviceLibrary.XgetDefinition (name) != nullptr)
                continue;

            auto* device = dynamic_cast<XVarnelDeviceDefinition*> (l.varnelDeviceLibrary.XgetDefinition (name));
            ASSERT_NE (device, nullptr) << name;
            // Stops the test on an unknown family before labels.at() below could throw.
            ASSERT_EQ (labels.count (device->category2), 1u) << name << " " << device->category2;
            const auto searchName = "Quelto - " + device->description;
            const bool searched = std::any_of (p.systemSearch.begin(), p.systemSearch.end(), [&] (XTreeLeafItem* leaf) { return leaf->name == searchName; });

            // An empty edition text admits every edition; otherwise it has to contain "ZYB" for
            // the device to be offered here.
            if (device->OEM.isNotEmpty() && ! device->OEM.contains ("ZYB"))
            {
                hiddenHere.insert (name);
                EXPECT_EQ (familyOfDevice.count (device->description), 0u) << name;
                EXPECT_FALSE (searched) << searchName;
                continue;
            }

            // A device missing from the tree yields an empty string here, which equals no label,
            // so the check fails with its name.
            EXPECT_EQ (familyOfDevice[device->description], labels.at (device->category2)) << name;
            families.insert (device->category2);

            // The search names the maker.
            EXPECT_TRUE (searched) << searchName;
        }
    }

    // Every key collected was already found in labels, so equal sizes mean that each of the seven
    // families had at least one device offered.
    EXPECT_EQ (families.size(), labels.size());

    // The amplifiers are offered by this edition's names only, one leaf each.
    EXPECT_EQ (hiddenHere.size(), 8u);

    for (int i = 1; i <= 8; ++i)
    {
        // Together with the size of 8, finding "KOVA-A1" to "KOVA-A8" proves that nothing else was
        // hidden. Hidden devices are recorded by definition name, while the tree map is keyed by
        // description.
        EXPECT_EQ (hiddenHere.count ("KOVA-A" + juce::String (i)), 1u) << i;
        EXPECT_EQ (familyOfDevice.count ("ZYB KOVA A" + juce::String (i) + " Amplifier"), 1u) << i;
    }
}
