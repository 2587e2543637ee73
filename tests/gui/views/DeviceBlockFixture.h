#pragma once

// A project with device blocks on its canvas, and the helpers the block tests read them with.

#include "model/devices/DeviceFixtures.h"

#include "app/AppFixtures.h"

#include "definitions/XCardBasedDeviceDefinition.h"
#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/views/XDeviceGUIComponent.h"
#include "model/devices/X3rdPartyDevice.h"
#include "model/devices/XDanteDevice.h"
#include "model/project/XProjectContainer.h"
#include "net/units/XIP232PhysicalDevice.h"
#include "support/TestGui.h"
#include "support/TestMenus.h"

#include <map>

using namespace DeviceFixtures;

class DeviceBlockFixture : public DeviceTest
{
protected:
    void SetUp() override
    {
        DeviceTest::SetUp();
        XGUIConstant::XinitializeConstant();
        project = make<XProjectContainer> (130001);
        definition = dynamic_cast<XCardBasedDeviceDefinition*> (XDefinitionLibraryManager::XgetDefinition (varnelDSPDefinitionID));
        ASSERT_NE (definition, nullptr);
        savedFlags = { definition->CONF_MAP, definition->CTL_MAP };
    }

    void TearDown() override
    {
        definition->CONF_MAP = savedFlags.first;
        definition->CTL_MAP = savedFlags.second;
        views.clear (true);
        editor.reset();
        project.reset();
        XBaseEditor::C_globalCopyBuffer.clear();
        XMouseMoveEventFilter::XdeleteInstance();
        XGUIConstant::XreleaseConstant();
        DeviceTest::TearDown();
    }

    /** A device of the class in the project, under the test definition with the mapping flags given. */
    template <typename DeviceType>
    DeviceType* place (QueltoObjectID viewID, bool configMapping, bool controlMapping, int x = 100)
    {
        definition->CONF_MAP = configMapping;
        definition->CTL_MAP = controlMapping;
        auto device = cardDevice<DeviceType> (varnelDSPDefinitionID, project.get());
        device->viewObjectID = viewID;
        device->x = x;
        device->y = 100;
        device->XsetName ("Rack " + juce::String (project->children.size() + 1));
        auto* placed = device.get();
        project->XaddChild (device.release());
        return placed;
    }

    void openEditor()
    {
        editor = std::make_unique<XBaseEditor> (project.get());
        editor->setSize (3000, 2000);
        editor->XinstantiateContainerGUIComponent();
    }

    XDeviceGUIComponent* blockOf (XBaseObject* model) { return dynamic_cast<XDeviceGUIComponent*> (editor->XgetChildComponent (model->componentID)); }

    /** A block of the view ID over a model, outside any canvas (as the factory builds it). */
    XDeviceGUIComponent* looseBlock (QueltoObjectID viewID, XBaseObject* model)
    {
        auto* block = dynamic_cast<XDeviceGUIComponent*> (XBaseObject::XcreateObject (viewID, nullptr, model));

        if (block != nullptr)
        {
            views.add (block);
            block->XsetComponentSize (200, 120);
        }

        return block;
    }

    static juce::Image paintOf (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paint (g);
        return image;
    }

    static bool near (juce::Colour a, juce::Colour b)
    {
        return std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen()) + std::abs (a.getBlue() - b.getBlue())
                   + std::abs (a.getAlpha() - b.getAlpha()) < 40;
    }

    /** Whether text of the colour is drawn in the middle half of the 15-pixel line that starts at
        row y (the point labels at the edges draw greys of their own). */
    static bool lineHasColour (const juce::Image& image, int y, juce::Colour colour)
    {
        for (int row = juce::jmax (0, y); row < juce::jmin (image.getHeight(), y + 15); ++row)
            for (int x = image.getWidth() / 4; x < image.getWidth() * 3 / 4; ++x)
                if (near (image.getPixelAt (x, row), colour))
                    return true;

        return false;
    }

    /** The colour most pixels of the image have. */
    static juce::Colour bodyColourOf (const juce::Image& image)
    {
        std::map<juce::uint32, int> counts;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ++counts[image.getPixelAt (x, y).getARGB()];

        auto most = std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) { return a.second < b.second; });
        return juce::Colour (most->first);
    }

    /** The lines of the popup's submenu with that title (nested submenus included). */
    static juce::StringArray submenuOf (const juce::StringArray& lines, const juce::String& title)
    {
        juce::StringArray sub;
        int depth = 0;
        const int start = lines.indexOf ("[" + title);

        for (int i = start + 1; start >= 0 && i < lines.size(); ++i)
        {
            if (lines[i] == "]" && depth-- == 0)
                break;

            if (lines[i].startsWith ("["))
                ++depth;

            sub.add (lines[i]);
        }

        return sub;
    }

    static juce::StringArray popupOf (XGUIComponent& view)
    {
        juce::PopupMenu menu;
        EXPECT_TRUE (view.XpreparePopup (&menu));
        return TestMenus::describe (menu);
    }

    std::unique_ptr<XProjectContainer> project;
    std::unique_ptr<XBaseEditor> editor;
    XCardBasedDeviceDefinition* definition = nullptr;
    std::pair<bool, bool> savedFlags;
    juce::OwnedArray<XDeviceGUIComponent> views;
};
