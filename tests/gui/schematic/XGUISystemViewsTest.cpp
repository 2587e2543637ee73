/*
 * Opens an XBaseEditor on a project of system components and checks what its views show: box
 * sizes, popup menus, pin colours, cable labels and port names. A test places model components
 * first, opens the editor, which builds views for them, and then reaches a view through the
 * componentID of its model. Cables are made after that, through the model's output points, and
 * their views are read back from the output point's view. Project and editor are the state the
 * helpers share, and the editor works on the project by raw pointer.
 */
#include "gui/editors/XBaseEditor.h"
#include "gui/schematic/XGUIConstant.h"
#include "gui/schematic/XGUISystemComponent.h"
#include "gui/schematic/XGUISystemIO.h"
#include "model/project/ProjectFixtures.h"
#include "model/project/XProjectContainer.h"
#include "support/TestGui.h"
#include "support/TextFit.h"

using namespace ProjectFixtures;

class XGUISystemViewsTest : public ProjectTest
{
protected:
    // The definitions must exist before place() creates components from them, and the constants
    // before a view or an expectation reads a colour.
    void SetUp() override
    {
        ProjectTest::SetUp();
        addSystemComponentDefinitions();
        XGUIConstant::XinitializeConstant();
        project = make<XProjectContainer> (130001);
    }

    // Undoes the set-up from the top down: the editor goes before the project it points to, and
    // the constants are released only once the views are gone.
    void TearDown() override
    {
        editor.reset();
        project.reset();
        XMouseMoveEventFilter::XdeleteInstance();
        XGUIConstant::XreleaseConstant();
        ProjectTest::TearDown();
    }

    // The id must belong to a system component definition, because the cast result is used at
    // once. The project owns the component after XaddChild; the returned pointer is only borrowed.
    // Tests that need another size overwrite 100 x 80 before opening the editor.
    XSystemComponent* place (QueltoObjectID id, int x, int y)
    {
        auto* component = dynamic_cast<XSystemComponent*> (XBaseObject::XcreateObject (id, project.get(), nullptr));
        // Creates the ports, so that cable() can index outputPoints afterwards.
        component->XreConstructIOPointsFromDefinition();
        component->x = x;
        component->y = y;
        component->width = 100;
        component->height = 80;
        project->XaddChild (component);
        return component;
    }

    // Call it after place(). It can be called again once the project has been replaced, which
    // gives a new set of views.
    void openEditor()
    {
        editor = std::make_unique<XBaseEditor> (project.get());
        editor->setSize (3000, 2000);
        editor->XinstantiateContainerGUIComponent();
    }

    // Null when the editor has no view for the model or the view is of another type.
    template <typename View = XGUISystemComponent>
    View* viewOf (XBaseObject* model) { return dynamic_cast<View*> (editor->XgetChildComponent (model->componentID)); }

    // Looks only at the first link of the output, so with two cables on one output it returns the
    // view of the first in the list. Null when the output has no link.
    XGUISystemLink* cableView (XSystemComponent* from, int output)
    {
        auto* point = viewOf (from)->outputPoints[output];
        return point->outputLinks.isEmpty() ? nullptr : dynamic_cast<XGUISystemLink*> (point->outputLinks[0]);
    }

    // Both ends are given as component ID and port index. The result is null if no link of type
    // XSystemLink comes back.
    XSystemLink* cable (XSystemComponent* from, int output, XSystemComponent* to, int input)
    {
        return dynamic_cast<XSystemLink*> (from->outputPoints[output]->XcreateNewOutputLink (from->componentID, output, to->componentID, input));
    }

    // Calls paint() directly on a cleared image, so child components are not drawn and unpainted
    // pixels stay transparent. Pixel positions are local to the component. The minimum of 1 keeps
    // the image valid for a component without size.
    static juce::Image paintOf (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paint (g);
        return image;
    }

    // Declared before the editor, so that member destruction also removes the editor first.
    std::unique_ptr<XProjectContainer> project;
    std::unique_ptr<XBaseEditor> editor;
};

TEST_F (XGUISystemViewsTest, TheComponentBoxLimitsPictureAndMenu)
{
    dynamic_cast<XDragableDefinition*> (XDefinitionLibraryManager::XgetDefinition (70001))->image = "comp_quelto.png";
    auto* speaker = place (70001, 100, 100);
    auto* amplifier = place (70002, 400, 100);   // its picture is not among the resources
    speaker->width = 20;
    speaker->height = 20;
    openEditor();

    auto* box = viewOf (speaker);
    ASSERT_NE (box, nullptr);
    // At least 80 x 60, wider where its ports' names need it.
    EXPECT_EQ (box->getWidth(), juce::jmax (80, box->minimumWidth));
    EXPECT_EQ (box->getHeight(), 60);
    EXPECT_EQ (box->baseColour, XGUIConstant::C_systemModuleDefualtBaseColour);
    // The border set at initialisation gives way to the model's own border colour when the box
    // reads its model.
    juce::String body, border, text;
    speaker->XgetComponentColourName (body, border, text);
    EXPECT_EQ (box->borderColour, juce::Colours::findColourForName (border, juce::Colours::black));
    EXPECT_EQ (box->iconWidth, 40);
    EXPECT_EQ (box->iconHeight, 30);
    EXPECT_FALSE (viewOf (amplifier)->icon.isValid());
    EXPECT_EQ (viewOf (amplifier)->baseColour, box->baseColour);

    // The minimums start at the canvas size and the maximums at 0, so that a box inside the canvas
    // can narrow them. The call writes its results back through these arguments: growH starts at 0
    // and comes back as 500 - 60 = 440.
    int minX = 3000, minY = 2000, maxX = 0, maxY = 0, growW = 0, growH = 0, shrinkW = -3000, shrinkH = -2000;
    box->XcalculateBoundingBox (minX, minY, maxX, maxY, growW, growH, shrinkW, shrinkH);
    EXPECT_EQ (growW, 300 - box->getWidth());
    EXPECT_EQ (growH, 500 - 60);

    juce::PopupMenu menu;
    EXPECT_TRUE (box->XpreparePopup (&menu));
    juce::StringArray items;

    // Flattens the menu to "ID text" strings, with "-" for a separator, so that one comparison
    // covers IDs, texts and order.
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        items.add (it.getItem().isSeparator ? juce::String ("-") : juce::String (it.getItem().itemID) + " " + it.getItem().text);

    EXPECT_EQ (items, (juce::StringArray { "41 Copy", "40 Delete", "-", "42 Move to Top", "43 Move to Back" }));

    // In control mode the call still returns true but adds no items, so the return value does not
    // tell whether there is anything to show.
    juce::PopupMenu none;
    box->XsetGUIOperatingMode (QUELTO_GUI_CONTROL_MODE, true);
    EXPECT_TRUE (box->XpreparePopup (&none));
    EXPECT_EQ (none.getNumItems(), 0);

    // The copy item fills the shared copy buffer through the editor; delete removes the selection.
    editor->XguiComponentSingleSelectRequestHandler (box);
    box->XperformPopupAction (41);
    EXPECT_EQ (XBaseEditor::C_globalCopyBuffer.size(), 1);
    // The buffer is static and would otherwise carry the copied component into later tests.
    XBaseEditor::C_globalCopyBuffer.clear();
    // Deletes the selected speaker and leaves the amplifier, whose view is used from here on.
    box->XperformPopupAction (40);
    EXPECT_EQ (project->children.size(), 1);
    // Makes the count below cover this one call; 99 is not among the menu's item IDs.
    clearLog();
    viewOf (amplifier)->XperformPopupAction (99);
    EXPECT_EQ (countLog ("XGUIComponent->XperformPopupAction : Invalid Popup menu action ID=99"), 1);
}

TEST_F (XGUISystemViewsTest, PinsPaintTheirKindsShapeInTheColourOfTheirState)
{
    auto* amplifier = place (70002, 100, 100);
    auto* speaker = place (70001, 400, 100);
    auto* hub = place (78000, 100, 400);
    openEditor();

    auto* output = viewOf (amplifier)->outputPoints[0];
    ASSERT_NE (dynamic_cast<XGUISystemAudioIO*> (output), nullptr);
    ASSERT_NE (dynamic_cast<XGUISystemEthernetIO*> (viewOf (hub)->inputPoints[0]), nullptr);

    // The audio output shape is filled at its left middle point in the plain colour.
    EXPECT_EQ (paintOf (*output).getPixelAt (10, 4), XGUIConstant::C_systemIOColour);
    cable (amplifier, 0, speaker, 0);
    EXPECT_EQ (paintOf (*output).getPixelAt (10, 4), XGUIConstant::C_systemIOConnectedColour);
    // The states are added without clearing the earlier ones, so the checks also fix their
    // precedence: drop target over selected, selected over connected, connected over plain.
    output->selectState = true;
    EXPECT_EQ (paintOf (*output).getPixelAt (10, 4), XGUIConstant::C_highlightedIOColour);
    output->dropHighlight = true;   // a selected drop target shows as a drop target
    EXPECT_EQ (paintOf (*output).getPixelAt (10, 4), XGUIConstant::C_allowDropIOColour);

    // An interface port: its box in the pin colour with its icon over it.
    auto image = paintOf (*viewOf (hub)->inputPoints[0]);
    // Premultiplied storage rounds the colour channels when read back, hence the tolerance of 3;
    // alpha is stored as it is and must match exactly.
    const auto fill = image.getPixelAt (13, 5);   // translucent: compared after premultiplying
    EXPECT_EQ (fill.getAlpha(), XGUIConstant::C_ethernetIOColour.getAlpha());
    EXPECT_NEAR (fill.getRed(), XGUIConstant::C_ethernetIOColour.getRed(), 3);
    EXPECT_NEAR (fill.getGreen(), XGUIConstant::C_ethernetIOColour.getGreen(), 3);
    EXPECT_NE (image.getPixelAt (4, 2), XGUIConstant::C_ethernetIOColour);   // under the icon
}

TEST_F (XGUISystemViewsTest, CablesShowTheirColourAndALabelOfTypeAndID)
{
    auto* amplifier = place (70002, 100, 100);
    auto* speaker = place (70001, 400, 200);
    openEditor();
    auto* model = cable (amplifier, 0, speaker, 0);
    auto* view = cableView (amplifier, 0);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view->cableColour, XGUIConstant::C_systemLinkColour);
    EXPECT_EQ (view->label, nullptr);

    struct Case { const char* type; const char* id; const char* text; int width; };
    // The width is 5 per UTF-8 byte plus 8: "CAT6 ID:12" has 10 bytes, 5 * 10 + 8 = 58, and "Kabel
    // Ä" has 7 characters but 8 bytes, giving 48. The empty row comes last, so it also proves that
    // an existing label is removed.
    const Case cases[] = {
        { "CAT6", "12", "CAT6 ID:12", 58 },
        { "", "12", "ID:12", 33 },
        { "Kabel Ä", "", "Kabel \xc3\x84", 5 * 8 + 8 },
        { "", "", "", 0 },
    };

    for (const auto& c : cases)
    {
        // The type may hold non-ASCII text, which has to be decoded explicitly; the IDs here are
        // plain ASCII.
        model->cableType = juce::String::fromUTF8 (c.type);
        model->cableID = c.id;
        // Synchronous, so the view has reacted before the next line and no message loop is needed.
        model->sendSynchronousChangeMessage();

        if (c.width == 0)
        {
            EXPECT_EQ (view->label, nullptr);
            continue;
        }

        ASSERT_NE (view->label, nullptr) << c.text;
        EXPECT_EQ (view->label->getText(), juce::String::fromUTF8 (c.text));
        EXPECT_EQ (view->label->getWidth(), c.width) << c.text;
        EXPECT_EQ (view->label->getParentComponent(), editor.get());
        EXPECT_EQ (view->label->getPosition(), juce::Point<int> (view->startX + 3, view->startY));
    }

    // A name that is no colour makes the cable transparent; the default colour comes back empty.
    model->cableColour = "NoSuchColour";
    model->sendSynchronousChangeMessage();
    EXPECT_EQ (view->cableColour, juce::Colours::transparentBlack);
    model->cableColour = "Red";
    model->sendSynchronousChangeMessage();
    EXPECT_EQ (view->cableColour, juce::Colours::red);
    EXPECT_EQ (view->getStrokeFill().colour, juce::Colours::red);

    // Selected along its whole length: highlighted and thick; a corner alone: its own colour.
    view->XtriggerContainerSelect();
    EXPECT_EQ (view->getStrokeFill().colour, XGUIConstant::C_highlightedLinkColour);
    EXPECT_EQ (view->getStrokeType().getStrokeThickness(), 4.0f);
    editor->xdeSelectAll();
    // Marked before the select request, so the link is selected with just this corner and keeps
    // its red and the thickness of 1.
    view->cornerSelected[0] = true;
    editor->XguiLinkSingleSelectRequestHandler (view);
    EXPECT_EQ (view->getStrokeFill().colour, juce::Colours::red);
    EXPECT_EQ (view->getStrokeType().getStrokeThickness(), 1.0f);
}

TEST_F (XGUISystemViewsTest, ALabelLeftOfTheStartNeverLeavesTheCanvas)
{
    auto* amplifier = place (70002, 0, 300);
    auto* speaker = place (70001, 0, 100);   // left of and above the start: the cable turns back
    openEditor();
    auto* model = cable (amplifier, 0, speaker, 0);
    auto* view = cableView (amplifier, 0);
    ASSERT_EQ (view->routeKind, 3);
    // Changes the route in the model only; the view picks it up with the change message below.
    model->routeX[0] = view->startX;            // a first corner not right of the start
    model->cableType = "CAT6";
    model->cableID = "12";
    model->sendSynchronousChangeMessage();
    ASSERT_NE (view->label, nullptr);
    // Left of the start the label needs its own width of 58 plus the gap of 3. A start at 50 would
    // give -11, which is raised to 0.
    EXPECT_EQ (view->label->getX(), juce::jmax (0, view->startX - 58 - 3));
}

TEST_F (XGUISystemViewsTest, AProjectWithCablesSavesAndReloadsItsRoutes)
{
    auto* amplifier = place (70002, 100, 100);
    auto* speaker = place (70001, 500, 300);
    auto* back = place (70001, 0, 500);
    openEditor();
    cable (amplifier, 0, speaker, 0)->cableID = "7";
    auto* second = dynamic_cast<XSystemLink*> (amplifier->outputPoints[0]->XcreateNewOutputLink (amplifier->componentID, 0, back->componentID, 0));
    ASSERT_NE (second, nullptr);
    // Kept as text because the view it is read from goes away with the editor.
    const auto firstRoute = juce::String (cableView (amplifier, 0)->routeKind) + " " + juce::String (cableView (amplifier, 0)->cornerX[0]);
    editor.reset();

    auto reloaded = writeAndReload<XProjectContainer> (*project, 130001);
    ASSERT_NE (reloaded, nullptr);
    // Frees the old project, so amplifier, speaker and back must not be used any more. The
    // amplifier is found again as the first child, since it was placed first.
    project = std::move (reloaded);
    openEditor();

    auto* a = dynamic_cast<XSystemComponent*> (project->children[0]);
    auto* view = cableView (a, 0);
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (juce::String (view->routeKind) + " " + juce::String (view->cornerX[0]), firstRoute);
    EXPECT_NE (view->XgetModelLink()->linkType, 0);
    // No cable type was set, so the label consists of the ID part alone.
    EXPECT_EQ (view->labelText, "ID:7");
    EXPECT_NE (view->destinationView, nullptr);
}

TEST_F (XGUISystemViewsTest, APlacedBoxIsWideEnoughForEveryPortName)
{
    // An Ethernet switch (ports down both sides) and an amplifier, placed at the least size a
    // drop gives them; the editor's views then widen them.
    auto* hub = place (78000, 100, 400);
    auto* amplifier = place (70002, 400, 400);

    for (auto* component : { hub, amplifier })
        component->width = 10;

    openEditor();
    const juce::Font font (XLookAndFeel::C_fontSizeSmall);

    for (auto* component : { hub, amplifier })
    {
        auto* view = viewOf (component);
        ASSERT_NE (view, nullptr);
        // The widening is written back to the model, which started at 10.
        EXPECT_EQ (component->width, view->width) << "the model keeps the size shown";

        for (bool left : { true, false })
        {
            // Inputs are named on the left and outputs on the right; the same side flag and index
            // select both the point and its name area.
            auto& points = left ? view->inputPoints : view->outputPoints;

            for (int k = 0; k < points.size(); ++k)
                EXPECT_TRUE (TextFit::drawnWhole (font, XGUIConnectivityComponent::XioPointName (points[k]), view->XioNameArea (left, k).getWidth()))
                    << component->name << (left ? " input " : " output ") << k << ": " << XGUIConnectivityComponent::XioPointName (points[k]);
        }
    }
}
