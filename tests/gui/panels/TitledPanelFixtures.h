#pragma once

// Titled panels on real projects: a host component standing for the main window, panels
// placed in it as the main controller places them, and a listener that records what the
// panels ask of their host.

#include "gui/editors/DocumentEditorFixtures.h"
#include "gui/panels/XEditorPanel.h"
#include "model/core/XEditingAttributes.h"

#include <functional>

namespace TitledPanelFixtures
{
    /** Records the requests of a titled panel, in order. */
    struct RecordingPanelListener : XPanelListener
    {
        void XpanelSaveHandler (juce::Component* panel) override
        {
            events.add ("save " + nameOf (panel));

            if (onSave != nullptr)
                onSave();
        }
        void XpanelCloseHandler (juce::Component* panel) override { events.add ("close " + nameOf (panel)); }
        void XpanelSelectedRequestHandler (juce::Component* panel) override { events.add ("selected " + nameOf (panel)); }
        void XpanelPresetModifiedRequestHandler (juce::uint16 preset) override { events.add ("preset " + juce::String (preset)); }

        static juce::String nameOf (juce::Component* panel)
        {
            auto* titled = dynamic_cast<XBaseTitleBarPanel*> (panel);
            return titled != nullptr ? titled->XgetPanelName() : juce::String ("?");
        }

        juce::StringArray events;
        /** What the host's save does, where a test needs it done (clearing the mark, say). */
        std::function<void()> onSave;
    };

    /** A container of a chosen size that answers the editor request with a chosen panel type
        and a plain editor of itself. */
    class SizedContainer : public XNamedContainer
    {
    public:
        SizedContainer (int width, int height, int panelTypeToGive)
            : panelType (panelTypeToGive)
        {
            containerWidth = width;
            containerHeight = height;
        }

        bool XcreateObjectEditor (XBaseObject*, int& type, juce::Array<XBaseObject*>& editors) override
        {
            ++requests;
            type = panelType;
            auto* editor = new XBaseEditor (this);
            editor->XinstantiateContainerGUIComponent();
            editors.add (static_cast<XComponent*> (editor));
            return true;
        }

        int panelType;
        int requests = 0;
    };

    class TitledPanelTest : public DocumentEditorFixtures::DocumentEditorTest
    {
    protected:
        void SetUp() override
        {
            DocumentEditorTest::SetUp();
            host.setSize (1004, 800);
        }

        void TearDown() override
        {
            host.removeAllChildren();
            drainMessageQueue();
            DocumentEditorTest::TearDown();
        }

        /** A top-level panel of the type in the host, placed at (0, 0) with the size. */
        template <typename Panel = XBaseTitleBarPanel>
        std::unique_ptr<Panel> topLevel (QueltoTitleBarTypes type, int width = 400, int height = 400)
        {
            auto panel = std::make_unique<Panel> (nullptr, type);
            host.addAndMakeVisible (*panel);
            panel->XsetSizeAndPosition (0, 0, width, height);
            return panel;
        }

        /** A child panel of the parent, placed as an editor panel places its children. */
        static std::unique_ptr<XBaseTitleBarPanel> child (XBaseTitleBarPanel& parent, juce::Rectangle<int> place)
        {
            auto panel = std::make_unique<XBaseTitleBarPanel> (&parent, 0);
            parent.addAndMakeVisible (*panel);
            panel->XsetSizeAndPosition (place.getX(), place.getY(), place.getWidth(), place.getHeight());
            return panel;
        }

        juce::Component host;
    };
}
