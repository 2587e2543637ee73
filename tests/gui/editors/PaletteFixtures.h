#pragma once

// A small definition library for the palette: devices and system components of two makers,
// DSP modules, control-logic blocks and panel controls, with categories, regions and editions;
// and the palette made on it with its trees read back as text.

#include "definitions/XDefinitionLibraryManager.h"
#include "gui/editors/EditorFixtures.h"
#include "services/XOem.h"
#include "services/XSystemSetting.h"

namespace PaletteFixtures
{
    using namespace EditorFixtures;

    /** Adds a definition of the class to a library and returns it. */
    template <typename Definition, typename Library>
    Definition* addDefinition (Library& library, juce::uint32 id, const juce::String& description, const juce::String& cat1,
                               const juce::String& cat2, int order = 0)
    {
        auto definition = std::make_unique<Definition>();
        definition->ID = id;
        definition->name = "DEF_" + juce::String (id);
        definition->description = description;
        definition->category1 = cat1;
        definition->category2 = cat2;

        if constexpr (std::is_base_of_v<XDragableDefinition, Definition>)
            definition->displayOrder = order;

        auto* raw = definition.get();
        library.xaddDefinition (definition.release());
        return raw;
    }

    /** The tree under a branch as indented lines ("  Devices", "    Quelto", "      Amp 1"). */
    inline void describe (juce::TreeViewItem& item, int depth, juce::StringArray& lines, bool openOnly)
    {
        juce::String name;

        if (auto* b = dynamic_cast<XTreeBranchItem*> (&item))
            name = b->name;
        else if (auto* l = dynamic_cast<XTreeLeafItem*> (&item))
            name = l->name;

        lines.add (juce::String::repeatedString ("  ", depth) + name);

        if (openOnly && ! item.isOpen())
            return;

        for (int i = 0; i < item.getNumSubItems(); ++i)
            describe (*item.getSubItem (i), depth + 1, lines, openOnly);
    }

    inline juce::String treeText (juce::TreeViewItem* root, bool openOnly = false)
    {
        juce::StringArray lines;

        if (root != nullptr)
            describe (*root, 0, lines, openOnly);

        return lines.joinIntoString ("\n");
    }

    /** The palette tests: the settings and the library, the palette made by its panel. */
    class PaletteTest : public ModelFixtures::LoggedModelTest
    {
    protected:
        void SetUp() override
        {
            LoggedModelTest::SetUp();
            XGUIConstant::XinitializeConstant();
            auto& s = XSystemSetting::C_Singleton;
            s.region = 0;
            s.superUser = false;
            s.pelorandBrandTree = s.pelorandTypeTree = s.dspTree = s.ctlTree = s.controlTree = {};
            XOem::C_CurrentOEM = QUELTO_OEM_QUELTO;
        }

        void TearDown() override
        {
            XComponentSelectionPanel::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XOem::C_CurrentOEM = QUELTO_OEM_QUELTO;
            XSystemSetting::C_Singleton.region = 0;
            XSystemSetting::C_Singleton.superUser = false;
            XGUIConstant::XreleaseConstant();
            LoggedModelTest::TearDown();
        }

        XComponentSelectionDisplay& palette()
        {
            return *XComponentSelectionPanel::XgetInstance()->selectionDisplay;
        }

        XDefinitionLibraryManager& libraries() { return XDefinitionLibraryManager::C_Singleton; }
    };
}
