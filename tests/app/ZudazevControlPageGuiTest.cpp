#include <gtest/gtest.h>

#include "app/ProjectWindowFixtures.h"
#include "support/TestProcess.h"

using namespace ProjectWindowFixtures;

// A device's control page edited beside the panel palette.

// The program is started and ended for real in each test.
ZUDAZEV_TEST_OWN_PROCESS (ZudazevControlPageGui);

TEST (ZudazevControlPageGui, ADevicesControlPageOpensBesideThePanelPaletteWhoseElementsAndPresetsDropOntoIt)
{
    StartedApplication started;
    ASSERT_NO_FATAL_FAILURE (startWithNewProject (started));
    auto& controller = started.controller();
    auto& projectPanel = *controller.projectEditorPanel;
    auto* project = controller.projectContainer.get();
    auto* presets = project->XgetPresetContainer();
    ASSERT_TRUE (presets->XaddProjectPresetData (2, "Speech", false));
    presets->XnotifyPresetModified();

    auto* amp = placeOnProject<XDanteDevice> (*project, danteWithPageID, "Amp");
    ASSERT_NE (amp, nullptr);
    ASSERT_EQ (paletteKind(), QUELTO_TREE_SYSTEM);

    // Its page opens with a double click on its block; the palette shows the panel controls.
    Mouse mouse;
    auto* pages = dynamic_cast<XMultiPageEditorPanel*> (openByDoubleClick (mouse, projectPanel, *amp));
    ASSERT_NE (pages, nullptr);
    const int half = projectPanel.getWidth() / 2;
    pages->XsetSizeAndPosition (half, 40, half - 10, projectPanel.getHeight() - 50);
    auto* page = dynamic_cast<XControlPanelEditor*> (pages->editor);
    ASSERT_NE (page, nullptr);
    ASSERT_TRUE (pumpUntil ([&] { return page->isShowing() && paletteKind() == QUELTO_TREE_CONTROL; }));

    // A click on the project's drawing shows the system again; one on the page the controls.
    auto& drawing = *projectPanel.editor;
    mouse.click (drawing, drawing.getLocalPoint (&projectPanel, juce::Point<int> (30, projectPanel.getHeight() / 2)));
    ASSERT_TRUE (pumpUntil ([&] { return paletteKind() == QUELTO_TREE_SYSTEM; }));
    mouse.click (*page, { 20, 20 });
    ASSERT_TRUE (pumpUntil ([&] { return paletteKind() == QUELTO_TREE_CONTROL; }));

    // What the tree offers drops onto the page: a page button, a label and the preset, each one
    // new element where it was dropped. A 3rd-party control drives the Varnel family only: this
    // page refuses it and says so.
    auto* document = page->modelContainer;
    struct Drop { const char* what; std::function<XTreeLeafItem*()> leaf; QueltoObjectID made; };
    const Drop drops[] = {
        { "a page button", [] { return paletteLeafOf (pageButtonID); }, pageButtonID },
        { "a label", [] { return paletteLeafOf (labelID); }, labelID },
        { "a 3rd-party button", [] { return paletteLeafOf (thirdPartyButtonID); }, 0 },
        { "the preset", [presets] { return paletteLeafWhere ([p = presets->XgetProjectPreset (2)] (XTreeLeafItem& l) { return l.payload == p; }); },
          presetButtonID },
    };

    int y = 20;   // one below the other: the page shows little of its width here

    for (auto& d : drops)
    {
        SCOPED_TRACE (d.what);
        const int before = document->children.size();
        const auto boxes = started.boxes.requests.size();
        ASSERT_NE (d.leaf(), nullptr);

        if (d.made == 0)
        {
            ASSERT_TRUE (dragFromPalette (d.leaf, *page, { 25, y }, [&] { return started.boxes.requests.size() == boxes + 1; }));
            EXPECT_TRUE (started.boxes.requests.back().message.startsWith ("This control panel does not support the following object type"));
            EXPECT_EQ (document->children.size(), before);
            continue;
        }

        ASSERT_TRUE (dragFromPalette (d.leaf, *page, { 25, y }, [&] { return document->children.size() == before + 1; }));
        EXPECT_EQ (document->children.getLast()->objectID, d.made);
        y += 130;
    }

    // Saved: an independent reader finds the elements on the page.
    const auto saved = started.work.child ("Amp.pjxml");
    ASSERT_NO_FATAL_FAILURE (saveProjectAs (started, saved));
    EXPECT_EQ (xpathOf (saved, "count(//VARNEL_PANEL/COMPONENT)"), "3");
    EXPECT_EQ (xpathOf (saved, "count(//VARNEL_PANEL/COMPONENT[@DEF_ID='112012'])"), "1");
}
