// The property sheet's refresh for 100 and 1,000 selected boxes (every box's rows merged, the
// widgets shown and laid out), against the bare fill of the same rows by the boxes'
// XloadPropertyAttributes in the same run.

#include "support/BenchReport.h"
#include "support/BenchSchematic.h"
#include "support/SchematicTestClasses.h"

#include "gui/editors/XBaseEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XSchematicViewRegistration.h"
#include "gui/sheet/XObjectPropertyDisplay.h"

#include <map>
#include <memory>

namespace PropertySheetBench
{
    using namespace SchematicTestClasses;

    /** The boxes on a grid, an editor on them with every box selected, and the sheet. */
    struct Selection
    {
        explicit Selection (int boxes)
        {
            // Stays in force until the constructor returns, so it covers both the boxes made
            // through testModuleID and the views the editor makes for them.
            ScopedRegistrations registrations;
            XregisterSchematicViews();
            XGUIConstant::XinitializeConstant();
            constexpr int columns = 25;
            document->containerWidth = columns * 160 + 100;
            // The + 1 makes room for a last, partly filled row. 100 boxes give (4 + 1) * 120 + 100
            // = 700, and the last box ends at 50 + 3 * 120 + 80 = 490.
            document->containerHeight = (boxes / columns + 1) * 120 + 100;

            for (int i = 0; i < boxes; ++i)
            {
                auto* module = dynamic_cast<GuiTestModule*> (XBaseObject::XcreateObject (testModuleID, document->XgetContainerObject(), nullptr));

                // Giving up here leaves ready false and editor null, which selectionOrSkip turns
                // into a skipped case.
                if (module == nullptr)
                    return;

                module->x = 50 + (i % columns) * 160;
                module->y = 50 + (i / columns) * 120;
                module->width = 100;
                module->height = 80;
                module->XsetName ("M" + juce::String (i + 1));
                module->objectColourName = i % 2 == 0 ? "Blue" : "Red";
                document->XaddChild (module);
            }

            editor = std::make_unique<XBaseEditor> (document.get());
            editor->setSize (document->containerWidth, document->containerHeight);
            editor->XinstantiateContainerGUIComponent();

            // A box without a view is passed over here and shows up below as a selection smaller
            // than boxes.
            for (auto* child : document->children)
                if (auto* view = editor->XgetChildComponent (child->componentID))
                    editor->XguiComponentMultipleSelectRequestHandler (view);

            sheet = XObjectPropertyPanel::XgetInstance()->propertyDisplay;
            ready = sheet != nullptr && editor->selectedComponents.size() == boxes;
        }

        ~Selection()
        {
            // The editor was given a bare pointer to the document, so it goes first. Both are
            // reset by hand because members are destroyed only after this body, when the panels
            // and constants would already be released.
            editor.reset();
            document.reset();
            XComponentSelectionPanel::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XGUIConstant::XreleaseConstant();
        }

        std::unique_ptr<BenchSchematic> document { std::make_unique<BenchSchematic>() };
        std::unique_ptr<XBaseEditor> editor;
        // Not owned: it is taken from the XObjectPropertyPanel instance, which the destructor
        // deletes.
        XObjectPropertyDisplay* sheet = nullptr;
        bool ready = false;
    };

    std::map<int, std::unique_ptr<Selection>> selections;

    Selection* selectionOrSkip (benchmark::State& state, int boxes)
    {
        // Indexing inserts a null entry for a new size, so size() is 1 only while the first size
        // is being built; the clean-up is thus registered once, even when 1,000 follows 100.
        auto& selection = selections[boxes];

        if (selection == nullptr)
        {
            if (selections.size() == 1)
                BenchReport::atEnd ([] { selections.clear(); });

            selection = std::make_unique<Selection> (boxes);
        }

        // A failed build stays in the map, so later cases of this size skip at once instead of
        // building again.
        if (! selection->ready)
        {
            state.SkipWithError ("the boxes, their views or the sheet cannot be built");
            return nullptr;
        }

        return selection.get();
    }

    void refresh (benchmark::State& state, int boxes)
    {
        auto* s = selectionOrSkip (state, boxes);

        if (s == nullptr)
            return;

        for (auto _ : state)
            s->editor->xupdatePropertyEditor (true);

        // The merged name differs between the boxes; the colour alternates.
        if (! s->sheet->propertyList.XgetPropertyData (PROP_NAME).severalObjects)
            state.SkipWithError ("the sheet did not merge the selected boxes");
    }

    void bareFill (benchmark::State& state, int boxes)
    {
        auto* s = selectionOrSkip (state, boxes);

        if (s == nullptr)
            return;

        XPropertyDataList list;

        for (auto _ : state)
        {
            // The list is reused across iterations; without this, a pass would load on top of the
            // rows of the one before.
            list.XclearAll();

            for (auto* view : s->editor->selectedComponents)
                view->XloadPropertyAttributes (list, s->editor->editingState, s->editor->supportDragAndDrop);

            benchmark::DoNotOptimize (list);
        }
    }

    const std::vector<int> C_sizes { 100, 1000 };
    const std::string C_floor = "XloadPropertyAttributes of every box";

    // Runs during static initialisation, so C_sizes and C_floor must stay defined above it. The
    // target repeats the group and case names given to add; a renamed case has to change in both
    // places.
    const bool registered = BenchReport::add ({ "Property sheet refresh", "XBaseEditor::xupdatePropertyEditor", false, C_sizes, refresh })
                         && BenchReport::add ({ "Property sheet refresh", C_floor, true, C_sizes, bareFill })
                         && BenchReport::target ("Property sheet refresh", "XBaseEditor::xupdatePropertyEditor", C_floor, 3.0, 1.1);
}
