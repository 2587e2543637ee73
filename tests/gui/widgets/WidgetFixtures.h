#pragma once

// Widget views on a real editor canvas over a panel page of a project with a DSP device and its
// gain module: the panel fixture's model, the GUI constants, message boxes answered by the test.

#include "gui/editors/XBaseEditor.h"
#include "gui/panels/XComponentSelectionPanel.h"
#include "gui/panels/XObjectPropertyPanel.h"
#include "gui/schematic/SchematicFixtures.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/toolkit/XDragAndDropData.h"
#include "gui/widgets/XGUIControlComponent.h"
#include "model/panels/PanelFixtures.h"
#include "support/TestGui.h"
#include "support/TestMenus.h"
#include "support/TestMessageBoxes.h"

namespace WidgetFixtures
{
    /** A mouse event on a component at a local position. */
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys mods)
    {
        return SchematicFixtures::mouseEvent (component, position, mods, position);
    }

    inline const juce::ModifierKeys leftButton { juce::ModifierKeys::leftButtonModifier };

    /** A PNG file's bytes: a picture of one colour. */
    inline juce::MemoryBlock pngOf (int width, int height, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);
        juce::MemoryOutputStream out;
        juce::PNGImageFormat().writeImageToStream (image, out);
        return out.getMemoryBlock();
    }

    /** The canvas: a real editor that also notes the preset requests views send it. */
    class RecordingEditor : public XBaseEditor
    {
    public:
        using XBaseEditor::XBaseEditor;

        void XguiComponentCopyValueToPresetRequestHandler (unsigned short preset) override
        {
            requests.add ("copy " + juce::String (preset));
            XBaseEditor::XguiComponentCopyValueToPresetRequestHandler (preset);
        }

        void XguiComponentRemovePresetRequestHandler (unsigned short preset) override
        {
            requests.add ("remove " + juce::String (preset));
            XBaseEditor::XguiComponentRemovePresetRequestHandler (preset);
        }

        juce::StringArray requests;
    };

    /** The fixture: a page on the DSP device, an editor showing it, views placed by the test. */
    class WidgetTest : public PanelFixtures::PanelTest
    {
    protected:
        void SetUp() override
        {
            PanelTest::SetUp();
            XGUIConstant::XinitializeConstant();
            XGUIDragableComponent::C_draggingComponent = false;
            XGUIDragableComponent::C_draggingComponents.clear();
            editor = std::make_unique<RecordingEditor> (page);
            editor->setSize (1200, 800);
        }

        void TearDown() override
        {
            editor.reset();
            XComponentSelectionPanel::XdeleteInstance();
            XObjectPropertyPanel::XdeleteInstance();
            XGUIDragableComponent::C_draggingComponents.clear();
            XGUIConstant::XreleaseConstant();
            PanelTest::TearDown();
        }

        /** A view of the class for a panel element, placed on the editor as the editor places its own. */
        template <typename View>
        View* place (XSizableComponent* element, int px, int py, int w = 80, int h = 60)
        {
            element->x = px;
            element->y = py;
            element->width = w;
            element->height = h;
            auto* view = new View (element);
            view->XobjectInitialize();

            if (! editor->XaddChild (view))
            {
                delete view;
                return nullptr;
            }

            view->XinstantiateGUIChildObject();
            return view;
        }

        /** Puts a placed view in operation online; what its control sends goes to a new
            recording proxy. */
        PanelFixtures::PanelRecordingDSPProxy* operateOnline (XGUIControlComponent& view, XControlBaseComponent& control)
        {
            auto* proxy = newRecordingProxy();
            recordInto (control, [proxy] (juce::int64) { return proxy; });
            view.XconnectOnlineDSPProxyMode (0x001C2A000042ll, nullptr);
            view.XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
            control.XnotifyOnlineStatus (true);
            return proxy;
        }

        /** A drag of the given widget views (kind 7) as a design thumb sees it. */
        static juce::DragAndDropTarget::SourceDetails widgetDrag (std::initializer_list<XGUIControlComponent*> views)
        {
            XGUIDragableComponent::C_draggingComponents.clear();

            for (auto* v : views)
                XGUIDragableComponent::C_draggingComponents.add (v);

            return { juce::var (new XDragAndDropData (XDragAndDropData::C_kindComponents, &XGUIDragableComponent::C_draggingComponents)),
                     *views.begin(), {} };
        }

        TestMessageBoxes boxes;
        std::unique_ptr<RecordingEditor> editor;
    };

    /** The page's editor in a real window, driven through the window's peer as the X server
        would: each event moves the pointer first. */
    class WidgetWindowTest : public WidgetTest
    {
    protected:
        void TearDown() override
        {
            if (window != nullptr)
            {
                window->removeAllChildren();
                window.reset();
            }

            WidgetTest::TearDown();
        }

        /** Shows the editor in a window of its own. */
        void showWindow()
        {
            window = std::make_unique<juce::Component>();
            window->setSize (400, 300);
            editor->setBounds (0, 0, 400, 300);
            window->addAndMakeVisible (*editor);
            window->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
            window->setVisible (true);
            ASSERT_TRUE (pumpUntil ([this] { return window->getPeer() != nullptr && window->isShowing(); }));
        }

        void mouse (juce::Point<int> at, juce::ModifierKeys mods)
        {
            time += 20;
            sendMouseEvent (*window, at.toFloat(), mods, time);
        }

        /** One click at a position in the window: move there, press, release. */
        void click (juce::Point<int> at)
        {
            time += 1000; // apart from the last click: no double click
            mouse (at, {});
            mouse (at, leftButton);
            mouse (at, {});
            drainMessageQueue();
        }

        /** A press at one place, a drag in steps to another (the last step waited for until the
            condition holds), and the release there. */
        bool drag (juce::Point<int> from, juce::Point<int> to, int steps, const std::function<bool()>& reached)
        {
            time += 1000;
            mouse (from, {});
            mouse (from, leftButton);

            for (int i = 1; i <= steps; ++i)
            {
                mouse (from + (to - from) * i / steps, leftButton);
                drainMessageQueue();
            }

            const bool ok = pumpUntil (reached);
            mouse (to, {});
            drainMessageQueue();
            return ok;
        }

        /** The gain module's current value of a control's parameter. */
        juce::var moduleValue (XControlBaseComponent& control)
        {
            juce::var value;
            gain->XgetCurrentValues()->XgetValue ((juce::int32) control.XgetFirstParameter()->XgenerateParamKey(), value);
            return value;
        }

        std::unique_ptr<juce::Component> window;
        juce::int64 time = juce::Time::currentTimeMillis();
    };
}
