#include "gui/editors/DocumentEditorFixtures.h"
#include "gui/editors/SavedXmlDifferences.h"

#include "gui/schematic/XGUIConnectivityComponent.h"
#include "gui/schematic/XGUIIO.h"
#include "model/devices/XDanteDevice.h"
#include "model/project/XProjectFile.h"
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
