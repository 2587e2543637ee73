// Every element kind the page palettes offer, dropped on a page as the palette's drag hands it
// over and given other values through the property sheet as the user gives them, then copied and
// pasted by the editor and, once changed again in the sheet, taken back by undo: each time the
// element's saved form comes back whole but for its component ID, position and display order.

#include "gui/editors/EditorFixtures.h"
#include "gui/editors/SavedXmlDifferences.h"
#include "gui/editors/XControlPanelEditor.h"
#include "gui/editors/XComponentSelectionDisplay.h"
#include "gui/sheet/XObjectPropertyDisplay.h"
#include "gui/widgets/WidgetFixtures.h"
#include "model/project/XProjectPresets.h"
#include "thirdparty/XLuaDriverContainer.h"

#include <map>
#include <set>

using namespace WidgetFixtures;

namespace PanelPaletteClone
{
    struct PageKind
    {
        int dragKind = 0;
        void* payload = nullptr;
        juce::String name;
    };

    /** The leaves under a palette branch, once each by drag kind and payload. */
    void collectPageKinds (juce::TreeViewItem* item, std::map<std::pair<int, void*>, PageKind>& kinds)
    {
        if (item == nullptr)
            return;

        if (auto* leaf = dynamic_cast<XTreeLeafItem*> (item); leaf != nullptr && leaf->draggable && leaf->payload != nullptr && leaf->dragKind != 0)
            kinds.emplace (std::make_pair (leaf->dragKind, leaf->payload), PageKind { leaf->dragKind, leaf->payload, leaf->name });

        for (int i = 0; i < item->getNumSubItems(); ++i)
            collectPageKinds (item->getSubItem (i), kinds);
    }

    /** Attributes that say where an element stands and under which ID, not what it is. */
    bool isPlacement (const juce::String& attribute, int depth)
    {
        return depth == 0 && (attribute == "COMP_ID" || attribute == "X" || attribute == "Y" || attribute == "DISPLAY_ORDER");
    }
}

class XControlPanelPaletteCloneTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        editor.reset();
        ASSERT_TRUE (project->XgetPresetContainer() != nullptr);
        ASSERT_TRUE (project->XgetPresetContainer()->XaddProjectPresetData (4, "Evening", true));

        // A driver's page takes every kind, the family's controls among them.
        driver = XObjectFactory::XcreateOwned<XLuaDriverContainer> (130026, nullptr);
        ASSERT_TRUE (driver->XcreateDefaultChild());
        luaPage = dynamic_cast<XControlPanelContainer*> (driver->children.getFirst());
        ASSERT_NE (luaPage, nullptr);
        luaPage->XsetContainerSize (1000, 800);
        panelEditor = std::make_unique<XControlPanelEditor> (luaPage);
        panelEditor->setSize (1000, 800);
        panelEditor->XinstantiateContainerGUIComponent();

        picture = folder.child ("picture.png");
    }

    void TearDown() override
    {
        XBaseEditor::C_globalCopyBuffer.clear();
        panelEditor.reset();
        driver.reset();
        WidgetTest::TearDown();
    }

    /** Every kind the palettes of the pages offer: the panel controls (with the presets of the
        project), the web browser's and the driver pages' trees. */
    std::vector<PanelPaletteClone::PageKind> paletteKinds()
    {
        auto& palette = *XComponentSelectionPanel::XgetInstance()->selectionDisplay;
        palette.XattachPresetContainer (project->XgetPresetContainer());
        std::map<std::pair<int, void*>, PanelPaletteClone::PageKind> kinds;

        for (auto* tree : { palette.controlTree.get(), palette.webBrowserTree.get(), palette.luaTree.get() })
            PanelPaletteClone::collectPageKinds (tree, kinds);

        palette.XattachPresetContainer (nullptr);
        std::vector<PanelPaletteClone::PageKind> list;

        for (auto& [key, kind] : kinds)
            list.push_back (kind);

        return list;
    }

    XObjectPropertyDisplay& sheet() { return *XObjectPropertyPanel::XgetInstance()->propertyDisplay; }

    /** The element selected alone and shown in the sheet. */
    void select (XBaseObject& element)
    {
        panelEditor->xdeSelectAll();
        panelEditor->XguiComponentSingleSelectRequestHandler (panelEditor->XgetChildComponent (element.componentID));
        panelEditor->xupdatePropertyEditor (true);
    }

    /** Another value for a row the sheet shows enabled, as its widget would hand it over; void
        for a row whose widget the user does not type or choose into. */
    juce::var otherValue (QueltoPropertyID id, const XPropertyData& data, int round)
    {
        auto* widget = sheet().XgetWidget (id);
        const auto& value = data.value;
        const juce::String suffix = (round == 0 ? "A" : "B") + juce::String (id);

        if (auto* combo = dynamic_cast<XBaseComboBox*> (widget))
        {
            if (dynamic_cast<XBooleanComboBox*> (widget) != nullptr)
                return ! (bool) value;

            // A choice that differs from the shown one, and mostly from the other rows' choices
            // (so that a value copied into the wrong field shows too).
            const bool numbers = dynamic_cast<XNumberComboBox*> (widget) != nullptr;
            const int count = combo->optionNames.size();

            for (int n = 0; n < count; ++n)
            {
                const int i = (id * 7 + round * 3 + n) % count;
                const juce::var option = numbers ? juce::var (combo->optionIDs[i]) : juce::var (combo->optionNames[i]);

                if (option.toString() != value.toString())
                    return option;
            }

            return {};
        }

        if (dynamic_cast<XBooleanCheckBox*> (widget) != nullptr)
            return ! (bool) value;

        if (dynamic_cast<XFileSelectionBox*> (widget) != nullptr)
            return round == 0 ? picture.getFullPathName() : juce::String();

        switch (XObjectPropertyDisplay::C_PropertyType[(size_t) id])
        {
            case 0: case 1: case 15: return value.toString() + suffix;
            case 2:                  return (int) value + id % 5 + (round == 0 ? 3 : 1);
            case 3:                  return (juce::int64) value + id % 5 + (round == 0 ? 3 : 1);
            default:                 return {};
        }
    }

    /** Gives every row the sheet shows enabled for the element another value, one edit at a
        time (rows that an edit brings are visited too); the number of edits made. */
    int editEveryRow (XBaseObject& element, int round)
    {
        std::set<int> visited = { PROP_ID, PROP_X, PROP_Y };
        int edits = 0;

        for (bool more = true; more;)
        {
            more = false;
            select (element);

            // Each edit fills the sheet again with what the element shows then.
            for (int id = 0; id < XObjectPropertyDisplay::C_propertyCount; ++id)
            {
                const auto& data = sheet().propertyList.XgetPropertyData (id);

                if (visited.count (id) > 0 || ! data.present || data.readOnly)
                    continue;

                visited.insert (id);
                auto value = otherValue (id, data, round);

                if (value.isVoid())
                    continue;

                sheet().XpropertyDataChangedHandler (id, value);
                drainMessageQueue();
                ++edits;
                more = true;
            }
        }

        return edits;
    }

    juce::String saved (XBaseObject& element) { return elementText (element); }

    /** The picture file the file rows choose. */
    bool writePicture (int width, int height, juce::Colour colour)
    {
        const auto png = pngOf (width, height, colour);
        return picture.replaceWithData (png.getData(), png.getSize());
    }

    juce::StringArray differences (const juce::String& before, const juce::String& after)
    {
        auto a = juce::parseXML (before);
        auto b = juce::parseXML (after);
        juce::StringArray out;

        if (a == nullptr || b == nullptr)
            return { "unparsed" };

        std::vector<SavedXmlDifferences::Difference> found;
        SavedXmlDifferences::compare (*a, *b, a->getTagName(), found, PanelPaletteClone::isPlacement);

        for (const auto& d : found)
            out.add (d.describe().substring (0, 240));

        return out;
    }

    /** Drops a kind on the page; what it placed or null. */
    XSizableComponent* place (const PanelPaletteClone::PageKind& kind)
    {
        const auto before = luaPage->children.size();
        panelEditor->itemDropped ({ juce::var (new XDragAndDropData (kind.dragKind, kind.payload)), nullptr, { 200, 200 } });
        drainMessageQueue();
        return luaPage->children.size() == before + 1 ? dynamic_cast<XSizableComponent*> (luaPage->children.getLast()) : nullptr;
    }

    std::unique_ptr<XLuaDriverContainer> driver;
    XControlPanelContainer* luaPage = nullptr;
    std::unique_ptr<XControlPanelEditor> panelEditor;
    juce::File picture;
};

TEST_F (XControlPanelPaletteCloneTest, EveryKindComesBackWholeFromCopyAndPasteAndFromUndo)
{
    const auto kinds = paletteKinds();
    ASSERT_GT (kinds.size(), 15u);

    for (const auto& kind : kinds)
    {
        SCOPED_TRACE (kind.name);
        luaPage->XclearContainer();
        drainMessageQueue();
        ASSERT_TRUE (writePicture (12, 8, juce::Colours::red));

        auto* element = place (kind);

        if (element == nullptr)
        {
            ADD_FAILURE() << "the palette offers it, but a drop places nothing";
            continue;
        }

        EXPECT_GT (editEveryRow (*element, 0), 5);
        const auto filled = saved (*element);

        // Pictures travel in the document: the copy needs no file.
        picture.deleteFile();

        // Copy and paste by the keys.
        select (*element);
        panelEditor->keyPressed (EditorFixtures::key ('c', EditorFixtures::command));
        panelEditor->keyPressed (EditorFixtures::key ('v', EditorFixtures::command));
        drainMessageQueue();

        if (luaPage->children.size() != 2)
        {
            ADD_FAILURE() << "the paste placed nothing";
            continue;
        }

        auto* pasted = luaPage->children.getLast();
        auto pasteDifferences = differences (filled, saved (*pasted));
        EXPECT_TRUE (pasteDifferences.isEmpty()) << "pasted:\n" << pasteDifferences.joinIntoString ("\n");

        // Undo of changes made in the sheet, one key press for each.
        ASSERT_TRUE (writePicture (6, 6, juce::Colours::green));
        luaPage->XclearUndoBuffer();
        const auto edits = editEveryRow (*element, 1);
        EXPECT_NE (saved (*element), filled) << edits << " edits changed nothing";

        for (int i = 0; i < edits && luaPage->XcanUndo(); ++i)
            panelEditor->keyPressed (EditorFixtures::key ('z', EditorFixtures::command));

        EXPECT_FALSE (luaPage->XcanUndo());

        drainMessageQueue();
        auto undoDifferences = differences (filled, saved (*element));
        EXPECT_TRUE (undoDifferences.isEmpty()) << "undone:\n" << undoDifferences.joinIntoString ("\n");
    }
}
