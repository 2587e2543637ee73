#include "gui/editors/DocumentEditorFixtures.h"
#include "gui/editors/SavedXmlDifferences.h"

#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIIO.h"
#include "model/devices/XDanteDevice.h"
#include "model/project/XProjectFile.h"
#include "model/project/XSystemIO.h"
#include "services/XOem.h"

#include <map>
#include <set>

using namespace DocumentEditorFixtures;
using SavedXmlDifferences::Difference;

// Every kind the project view's palette offers, placed as a drop places it, cabled as a drag
// between points cables it where it has points, then saved, reopened and saved again: a kind
// that the next open does not rebuild loses its block and its cables.
namespace
{
    struct PaletteKind
    {
        XObjectDefinition* definition = nullptr;
        int dragKind = 0;
    };

    /** The kinds under a palette branch, by definition ID. */
    void collectKinds (juce::TreeViewItem* item, std::map<juce::uint32, PaletteKind>& kinds)
    {
        if (item == nullptr)
            return;

        if (auto* leaf = dynamic_cast<XTreeLeafItem*> (item))
            if (auto* definition = static_cast<XObjectDefinition*> (leaf->payload))
                kinds.emplace (definition->ID, PaletteKind { definition, leaf->dragKind });

        for (int i = 0; i < item->getNumSubItems(); ++i)
            collectKinds (item->getSubItem (i), kinds);
    }

    /** One point class of a block: its type and direction. */
    using PointClass = std::pair<int, int>;

    /** The directions a point of a direction may be cabled to (0 input, 1 output, 2 both). */
    std::vector<int> matchingDirections (int direction)
    {
        switch (direction)
        {
            case 0:  return { 1, 2 };
            case 1:  return { 0, 2 };
            default: return { 2, 0, 1 };
        }
    }

    /** Attributes that name when or as what a save was made: not the project's content. */
    bool isIgnored (const juce::String& attribute, int)
    {
        return attribute == "PROJECT_ID" || attribute == "XML_MOD_TIME" || attribute == "LAST_MODIFIED";
    }

    /** A placed thing and every object below it: its documents and theirs, and its points. */
    void collectObjects (XBaseObject& object, std::set<const XBaseObject*>& found)
    {
        found.insert (&object);

        if (auto* container = dynamic_cast<XBaseContainer*> (&object))
            for (auto* child : container->children)
                if (child != nullptr)
                    collectObjects (*child, found);

        if (auto* block = dynamic_cast<XConnectivityComponent*> (&object))
            for (auto* list : { &block->inputPoints, &block->outputPoints })
                for (auto* point : *list)
                    if (point != nullptr)
                        found.insert (point);
    }

    /** What a pasted copy's saved form may differ in from its original's: where it stands,
        under which ID and name; and the scheduler and the controller, which a project gives
        one Varnel DSP device (they stay with the original). */
    bool isPlacementOrOption (const juce::String& attribute, int depth)
    {
        return depth == 0
            && (attribute == "COMP_ID" || attribute == "X" || attribute == "Y" || attribute == "DISPLAY_ORDER" || attribute == "NAME"
                || attribute == "SCHEDULE_OPTION" || attribute == "CONTROLLER_OPTION");
    }

    /** The element a project file holds for its child of a component ID. */
    juce::XmlElement* savedChild (juce::XmlElement& file, juce::uint16 componentID)
    {
        if (auto* saved = file.getChildByName ("PROJECT"))
            for (auto* element : saved->getChildIterator())
                if (element->getIntAttribute ("COMP_ID", -1) == (int) componentID)
                    return element;

        return nullptr;
    }

    /** The network audio ports of a side of a block, in list order (the n-th is Dante channel n). */
    juce::Array<XSystemNetworkAudioIO*> danteChannels (XConnectivityComponent& block, bool outputs)
    {
        juce::Array<XSystemNetworkAudioIO*> ports;

        for (auto* point : outputs ? block.outputPoints : block.inputPoints)
            if (auto* port = dynamic_cast<XSystemNetworkAudioIO*> (point))
                ports.add (port);

        return ports;
    }

    /** The cables that start at the project's blocks. */
    int countCables (XProjectContainer& project)
    {
        int n = 0;

        for (auto* child : project.children)
            if (auto* block = dynamic_cast<XConnectivityComponent*> (child))
                for (auto* list : { &block->inputPoints, &block->outputPoints })
                    for (auto* point : *list)
                        if (point != nullptr)
                            n += point->outputLinks.size() + point->inOutSourceLinks.size();

        return n;
    }
}

class XProjectPaletteRoundTripTest : public DocumentEditorTest
{
protected:
    void SetUp() override
    {
        DocumentEditorTest::SetUp();
        auto& settings = XSystemSetting::C_Singleton;
        settings.region = 0;
        settings.superUser = false;
        settings.pelorandBrandTree = settings.pelorandTypeTree = {};
    }

    void TearDown() override
    {
        forgetEditor();
        drainMessageQueue();
        DocumentEditorTest::TearDown();
        XDeviceCardConfigDialog::XdeleteInstance();
    }

    /** Every kind the palette offers the project view, in any edition: both system trees. */
    std::vector<PaletteKind> paletteKinds()
    {
        std::map<juce::uint32, PaletteKind> kinds;
        const auto edition = XOem::C_CurrentOEM;
        XComponentSelectionDisplay palette;

        for (int oem = 0; oem < XOem::C_oemCount; ++oem)
        {
            XOem::C_CurrentOEM = (QueltoOemID) oem;
            palette.XreConstructDeviceTree (false);
            collectKinds (palette.systemTreeByMaker.get(), kinds);
            collectKinds (palette.systemTreeByType.get(), kinds);
        }

        XOem::C_CurrentOEM = edition;
        std::vector<PaletteKind> list;

        for (auto& [id, kind] : kinds)
            list.push_back (kind);

        return list;
    }

    /** The dialogs a drop opened end with the editor no longer listening. */
    void forgetEditor()
    {
        if (editor != nullptr)
            XModalDialog::C_callbackListener.remove (editor);
    }

    /** A new project with its editor, as a new project starts. */
    void newProject()
    {
        forgetEditor();
        editors.clear (true);
        project = make<XProjectContainer> (130001);
        project->projectType = 1;
        project->XsetName ("Round");
        editor = openProject();
        ASSERT_NE (editor, nullptr);
    }

    /** Drops a kind at a point as the palette's drag hands it over; what it placed or null.
        The dialogs a drop opens are left with their cancel button. */
    XSizableComponent* place (const PaletteKind& kind, juce::Point<int> at)
    {
        const auto before = project->children.size();
        editor->itemDropped (drop (kind.dragKind, kind.definition, at));
        drainMessageQueue();
        forgetEditor();
        return project->children.size() == before + 1 ? dynamic_cast<XSizableComponent*> (project->children.getLast()) : nullptr;
    }

    XGUIConnectivityComponent* viewOf (XSizableComponent& placed)
    {
        return dynamic_cast<XGUIConnectivityComponent*> (editor->XgetChildComponent (placed.componentID));
    }

    /** The point classes of a placed thing (none for a drawing). */
    static std::set<PointClass> pointClasses (XSizableComponent& placed)
    {
        std::set<PointClass> classes;
        auto* block = dynamic_cast<XConnectivityComponent*> (&placed);

        if (block == nullptr)
            return classes;

        for (auto* list : { &block->inputPoints, &block->outputPoints })
            for (auto* point : *list)
                if (point != nullptr)
                    classes.insert ({ point->pointType, point->direction });

        return classes;
    }

    /** Drags from a point to every point of another block until one takes the cable, as the
        user drags a cable; true when a cable was made. */
    bool cable (XGUIIO& from, XGUIConnectivityComponent& to)
    {
        const int before = countCables (*project);

        for (auto* list : { &to.inputPoints, &to.outputPoints })
        {
            for (auto* target : *list)
            {
                if (target == nullptr)
                    continue;

                editor->xdeSelectAll();
                editor->XguiIOMultipleSelectRequestHandler (&from);

                if (! from.XcollectDraggingPoints())
                    return false;

                const juce::DragAndDropTarget::SourceDetails drag {
                    juce::var (new XDragAndDropData (XDragAndDropData::C_kindIOPoints, &XGUIIO::C_draggingPoints)), &from, {}
                };

                if (! target->isInterestedInDragSource (drag))
                    continue;

                target->itemDropped (drag);

                if (countCables (*project) > before)
                    return true;
            }
        }

        return false;
    }

    /** Saves the project into a folder of its own (the file names the project on open). */
    juce::File saveInto (XProjectContainer& saved, const juce::String& subfolder)
    {
        auto file = folder.child (subfolder).getChildFile ("Round.pjxml");
        EXPECT_TRUE (file.getParentDirectory().createDirectory());
        EXPECT_TRUE (saved.XsaveProjectXML (file));
        return file;
    }

    XProjectEditor* editor = nullptr;
    TestMessageBoxes boxes;

    // The project tests stand in for the Dante device; here it is the program's own.
    ProjectFixtures::ScopedClassRegistration realDanteDevice {
        "XDanteDevice", [] (const void* unit) -> XBaseObject* { return new XDanteDevice (static_cast<XPhysicalDevice*> (const_cast<void*> (unit))); }
    };
};

TEST_F (XProjectPaletteRoundTripTest, EveryKindThePaletteOffersComesBackWithItsCablesAndThenSavesAsItWasRead)
{
    const auto kinds = paletteKinds();
    ASSERT_GT (kinds.size(), 20u);

    // The point classes of each kind as it is placed, to choose partners for its cables.
    std::map<juce::uint32, std::set<PointClass>> classesOfKind;
    newProject();

    for (const auto& kind : kinds)
        if (auto* block = place (kind, { 100, 100 }))
            classesOfKind[kind.definition->ID] = pointClasses (*block);

    for (const auto& kind : kinds)
    {
        const auto id = kind.definition->ID;
        SCOPED_TRACE (juce::String (id) + " " + kind.definition->name + " (" + kind.definition->description + ")");
        newProject();

        auto* block = place (kind, { 400, 400 });

        if (block == nullptr)
        {
            ADD_FAILURE() << "the palette offers it, but a drop places nothing";
            continue;
        }

        // One cable for each class of point it has: its outputs into a block that takes them,
        // its inputs from another (so that no cable closes a loop).
        std::map<std::pair<juce::uint32, bool>, XSizableComponent*> partners;
        int y = 100;

        for (const auto& pointClass : pointClasses (*block))
        {
            const int type = pointClass.first, direction = pointClass.second;
            const bool feedsPartner = direction != 0;
            const auto takesCable = [&] (juce::uint32 candidate)
            {
                for (int other : matchingDirections (direction))
                    if (classesOfKind[candidate].count ({ type, other }) > 0)
                        return true;

                return false;
            };

            // The kind itself is the first choice, so that most cables join two blocks of it.
            const PaletteKind* partnerKind = takesCable (id) ? &kind : nullptr;

            for (const auto& candidate : kinds)
                if (partnerKind == nullptr && takesCable (candidate.definition->ID))
                    partnerKind = &candidate;

            if (partnerKind == nullptr)
            {
                ADD_FAILURE() << "no kind takes a cable of point type " << type << " direction " << direction;
                continue;
            }

            auto& partner = partners[{ partnerKind->definition->ID, feedsPartner }];

            if (partner == nullptr)
                partner = place (*partnerKind, { feedsPartner ? 1400 : 100, y += 300 });

            auto* blockView = viewOf (*block);
            auto* partnerView = partner != nullptr ? viewOf (*partner) : nullptr;
            ASSERT_TRUE (blockView != nullptr && partnerView != nullptr);
            XGUIIO* from = nullptr;

            for (auto* list : { &blockView->inputPoints, &blockView->outputPoints })
                for (auto* point : *list)
                    if (from == nullptr && point != nullptr && point->XgetModelPoint() != nullptr
                        && point->XgetModelPoint()->pointType == type && point->XgetModelPoint()->direction == direction)
                        from = point;

            ASSERT_NE (from, nullptr);
            EXPECT_TRUE (cable (*from, *partnerView)) << "point type " << type << " direction " << direction << " to " << partnerKind->definition->name;
        }

        const int blocks = project->children.size();
        const int cables = countCables (*project);

        const auto first = saveInto (*project, "first");
        clearLog();
        boxes.requests.clear();
        auto reopened = XProjectFile::XopenProjectFile (first);
        const auto loadLog = logLines();
        EXPECT_TRUE (boxes.messages().isEmpty()) << boxes.messages().joinIntoString ("\n");

        if (reopened == nullptr)
        {
            ADD_FAILURE() << "the saved project does not open:\n" << loadLog.joinIntoString ("\n");
            continue;
        }

        EXPECT_EQ (reopened->children.size(), blocks);
        EXPECT_EQ (countCables (*reopened), cables);

        const auto second = saveInto (*reopened, "second");
        auto again = XProjectFile::XopenProjectFile (second);
        ASSERT_NE (again, nullptr);
        const auto third = saveInto (*again, "third");

        auto firstXml = juce::parseXML (first);
        auto secondXml = juce::parseXML (second);
        auto thirdXml = juce::parseXML (third);
        ASSERT_TRUE (firstXml != nullptr && secondXml != nullptr && thirdXml != nullptr);

        // What a load sets differs from the first save only where the load says so.
        std::vector<Difference> changed;
        SavedXmlDifferences::compare (*firstXml, *secondXml, firstXml->getTagName(), changed, isIgnored);

        for (const auto& d : changed)
        {
            bool logged = false;

            for (const auto& line : loadLog)
                logged = logged || (d.attribute.isNotEmpty() && line.contains (" " + d.tag + " ") && line.contains (" " + d.attribute)
                                    && (d.componentID.isEmpty() || line.contains (" ID " + d.componentID + " ")));

            EXPECT_TRUE (logged) << "the load changed " << d.describe() << " without a word";
        }

        std::vector<Difference> unsettled;
        SavedXmlDifferences::compare (*secondXml, *thirdXml, secondXml->getTagName(), unsettled, isIgnored);

        for (const auto& d : unsettled)
            ADD_FAILURE() << "the second and third saves differ: " << d.describe();
    }
}

TEST_F (XProjectPaletteRoundTripTest, EveryKindThePaletteOffersIsCopiedAndPastedAsASecondOfItsOwn)
{
    const auto kinds = paletteKinds();
    ASSERT_GT (kinds.size(), 20u);
    int devices = 0;

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (juce::String (kind.definition->ID) + " " + kind.definition->name + " (" + kind.definition->description + ")");
        newProject();
        auto* original = place (kind, { 400, 400 });
        ASSERT_NE (original, nullptr);

        // Selected, copied and pasted with the keys, as the user does.
        editor->XguiComponentSingleSelectRequestHandler (editor->XgetChildComponent (original->componentID));
        boxes.requests.clear();
        editor->keyPressed (EditorFixtures::key ('c', EditorFixtures::command));
        editor->keyPressed (EditorFixtures::key ('v', EditorFixtures::command));
        drainMessageQueue();
        forgetEditor();
        EXPECT_TRUE (boxes.messages().isEmpty()) << boxes.messages().joinIntoString ("\n");
        if (project->children.size() != 2)
        {
            ADD_FAILURE() << "the paste added nothing";
            continue;
        }

        auto* copy = dynamic_cast<XSizableComponent*> (project->children.getLast());
        ASSERT_NE (copy, nullptr);
        ASSERT_NE (copy, original);
        EXPECT_EQ (copy->objectID, original->objectID);
        EXPECT_NE (copy->componentID, original->componentID);
        ASSERT_EQ (editor->selectedComponents.size(), 1);
        EXPECT_EQ (editor->selectedComponents.getFirst()->model, copy);

        auto* originalName = dynamic_cast<XNamedComponent*> (original);
        auto* copyName = dynamic_cast<XNamedComponent*> (copy);

        if (originalName != nullptr && originalName->name.isNotEmpty())
        {
            ASSERT_NE (copyName, nullptr);
            EXPECT_NE (copyName->name, originalName->name);
            EXPECT_TRUE (copyName->name.isNotEmpty());
        }

        if (auto* device = dynamic_cast<XBaseDevice*> (copy))
        {
            ++devices;
            EXPECT_EQ (device->mappedDeviceID, 0);
            EXPECT_EQ (device->mappedUnit, nullptr);
        }

        // Its own objects throughout: nothing below the copy is the original's.
        std::set<const XBaseObject*> originalObjects, copyObjects;
        collectObjects (*original, originalObjects);
        collectObjects (*copy, copyObjects);
        EXPECT_EQ (copyObjects.size(), originalObjects.size());

        for (auto* object : copyObjects)
            EXPECT_EQ (originalObjects.count (object), 0u) << "shared with the original: object " << object->objectID;

        // Saved, the copy is the original but for its place, its ID and its name.
        const auto file = saveInto (*project, "pasted");
        auto saved = juce::parseXML (file);
        ASSERT_NE (saved, nullptr);
        auto* savedOriginal = savedChild (*saved, original->componentID);
        auto* savedCopy = savedChild (*saved, copy->componentID);
        ASSERT_TRUE (savedOriginal != nullptr && savedCopy != nullptr);
        std::vector<Difference> differences;
        SavedXmlDifferences::compare (*savedOriginal, *savedCopy, savedOriginal->getTagName(), differences, isPlacementOrOption);

        for (const auto& d : differences)
            ADD_FAILURE() << "the copy differs: " << d.describe();

        // Reopened: both, under their own names.
        auto reopened = XProjectFile::XopenProjectFile (file);
        ASSERT_NE (reopened, nullptr);
        ASSERT_EQ (reopened->children.size(), 2);

        if (copyName != nullptr && copyName->name.isNotEmpty())
            EXPECT_NE (dynamic_cast<XNamedComponent*> (reopened->children[0])->name, dynamic_cast<XNamedComponent*> (reopened->children[1])->name);
    }

    // Varnel, Pelorand and Brimcastel DSP units, wall plates, amplifiers, Dante devices, the
    // Pelorand panels, controllers, generic-protocol and 3rd-party devices.
    EXPECT_GE (devices, 27);
}

TEST_F (XProjectPaletteRoundTripTest, PastedDanteDevicesKeepTheirChannelsAndTheSubscriptionsAmongThemselves)
{
    newProject();
    const PaletteKind dante { XDefinitionLibraryManager::XgetDefinition (900001), QUELTO_DRAG_DEVICE };
    ASSERT_NE (dante.definition, nullptr);
    auto* source = dynamic_cast<XDanteDevice*> (place (dante, { 100, 100 }));
    auto* sink = dynamic_cast<XDanteDevice*> (place (dante, { 1400, 100 }));
    auto* other = dynamic_cast<XDanteDevice*> (place (dante, { 100, 1200 }));
    ASSERT_TRUE (source != nullptr && sink != nullptr && other != nullptr);

    // Channel counts as a 64 x 64 unit reports them.
    for (auto* device : { source, sink, other })
        device->XsetNumOfDanteInputOutput (1, 64, 64);

    ASSERT_EQ (danteChannels (*source, true).size(), 64);
    ASSERT_EQ (danteChannels (*sink, false).size(), 64);

    // Channel 40 of the sink subscribes to channel 40 of the source, channel 1 to the other.
    const auto link = [] (XConnectivityComponent& from, int output, XConnectivityComponent& to, int input)
    {
        auto* out = danteChannels (from, true)[output];
        auto* in = danteChannels (to, false)[input];
        return ModelFixtures::linkPoints (&from, from.outputPoints.indexOf (out), &to, to.inputPoints.indexOf (in)) != nullptr;
    };
    ASSERT_TRUE (link (*source, 39, *sink, 39));
    ASSERT_TRUE (link (*other, 0, *sink, 0));

    editor->XguiComponentSingleSelectRequestHandler (editor->XgetChildComponent (source->componentID));
    editor->XguiComponentToggleSelectRequestHandler (editor->XgetChildComponent (sink->componentID));
    boxes.requests.clear();
    editor->keyPressed (EditorFixtures::key ('c', EditorFixtures::command));
    editor->keyPressed (EditorFixtures::key ('v', EditorFixtures::command));
    EXPECT_TRUE (boxes.messages().isEmpty()) << boxes.messages().joinIntoString ("\n");
    ASSERT_EQ (project->children.size(), 5);
    auto* sourceCopy = dynamic_cast<XDanteDevice*> (project->children[3]);
    auto* sinkCopy = dynamic_cast<XDanteDevice*> (project->children[4]);
    ASSERT_TRUE (sourceCopy != nullptr && sinkCopy != nullptr);

    // Every channel, at its index.
    for (auto [copy, original] : { std::pair { sourceCopy, source }, std::pair { sinkCopy, sink } })
        for (bool outputs : { false, true })
        {
            const auto copied = danteChannels (*copy, outputs), originals = danteChannels (*original, outputs);
            ASSERT_EQ (copied.size(), 64);

            for (int i = 0; i < 64; ++i)
                EXPECT_EQ (copied[i]->danteIndex, originals[i]->danteIndex) << (outputs ? "output " : "input ") << i;
        }

    // The copied sink hears the copied source on channel 40; channel 1 of the copy has no
    // source, as the other device was not copied; the originals keep both subscriptions.
    auto* cable = dynamic_cast<XLink*> (danteChannels (*sinkCopy, false)[39]->inputLink);
    ASSERT_NE (cable, nullptr);
    EXPECT_EQ (cable->sourceComponentID, sourceCopy->componentID);
    EXPECT_EQ (cable->destinationComponentID, sinkCopy->componentID);
    EXPECT_EQ (danteChannels (*sinkCopy, false)[0]->inputLink, nullptr);
    EXPECT_NE (danteChannels (*sink, false)[39]->inputLink, nullptr);
    EXPECT_NE (danteChannels (*sink, false)[0]->inputLink, nullptr);
    EXPECT_EQ (danteChannels (*source, true)[39]->outputLinks.size(), 1);
}
