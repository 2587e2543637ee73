#include "model/panels/PanelFixtures.h"

#include "definitions/XDSPModuleDefinition.h"
#include "definitions/XDefinitionLibraryManager.h"
#include "definitions/XParameterDefinition.h"
#include "ids/XControlGraphID.h"
#include "model/dsp/XDSPModuleComponent.h"
#include "model/dsp/XModulePreset.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlGraphComponent.h"
#include "model/panels/XDrawingComponents.h"
#include "model/panels/XExpandableControlPanelContainer.h"
#include "resources/XResourceLibrary.h"

#include <cstdlib>
#include <map>
#include <regex>

using namespace PanelFixtures;

class XExpandablePanelTest : public PanelTest
{
protected:
    void SetUp() override
    {
        PanelTest::SetUp();
        window = make<XExpandableControlPanelContainer> (130021);
        modules.add (gain);
    }

    void TearDown() override
    {
        window.reset();
        PanelTest::TearDown();
    }

    /** Loads a template from the text of its EXPANABLE_PANEL element's children. */
    void loadTemplate (const juce::String& components)
    {
        auto xml = juce::parseXML ("<EXPANABLE_PANEL DEF_ID=\"130021\">" + components + "</EXPANABLE_PANEL>");
        ASSERT_NE (xml, nullptr);
        ASSERT_TRUE (window->XloadXML (xml.get()));
    }

    void expand (int inputs, int outputs, int bands, int offset = 0, const XExpandableControlPanelContainer::XLabelArray* inputLabels = nullptr,
                 const XExpandableControlPanelContainer::XLabelArray* outputLabels = nullptr, int connectedInputs = 0, int connectedOutputs = 0)
    {
        window->XexpandMultiChannelControlElements (inputs, outputs, bands, offset, inputLabels, outputLabels, connectedInputs, connectedOutputs, modules);
    }

    /** The controls of the window, each as "x,y ch/aux". */
    juce::StringArray controls() const
    {
        juce::StringArray found;

        for (auto* child : window->children)
            if (auto* control = dynamic_cast<XControlBaseComponent*> (child); control != nullptr && control->XgetFirstParameter() != nullptr)
                found.add (juce::String (control->x) + "," + juce::String (control->y) + " " + juce::String ((int) control->XgetFirstParameter()->XgetDSPChannelID())
                           + "/" + juce::String ((int) control->XgetFirstParameter()->XgetDSPAuxID()));

        return found;
    }

    juce::StringArray labels() const
    {
        juce::StringArray found;

        for (auto* child : window->children)
            if (auto* label = dynamic_cast<XDrawingLabelComponent*> (child))
                found.add (label->labelText);

        return found;
    }

    static juce::String binding (int parameterID = 0)
    {
        return "<DSP_CONTROL MOD_DEF_NAME=\"Level__0\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"" + juce::String (parameterID) + "\"/>";
    }

    std::unique_ptr<XExpandableControlPanelContainer> window;
    juce::Array<XCompilableComponent*> modules;
};

TEST_F (XExpandablePanelTest, AMixerGridRunsInputsAcrossAndOutputsDown)
{
    loadTemplate ("<COMPONENT DEF_ID=\"112009\" X=\"80\" Y=\"65\" WIDTH=\"50\" HEIGHT=\"30\" USE_AUX=\"TRUE\" PER_INPUT=\"TRUE\" PER_OUTPUT=\"TRUE\""
                  " CHANNEL_DIRECTION=\"Horizontal\" MULTI_X_OFFSET=\"10\" MULTI_Y_OFFSET=\"10\">" + binding() + "</COMPONENT>");
    expand (4, 2, 0, 5);

    EXPECT_EQ (controls(), juce::StringArray ({ "80,65 0/0", "80,105 0/1", "140,65 1/0", "140,105 1/1",
                                                "200,65 2/0", "200,105 2/1", "260,65 3/0", "260,105 3/1" }));

    // Every instance is attached offline to the module, its keys following its address.
    for (auto* child : window->children)
    {
        auto* control = dynamic_cast<XControlBaseComponent*> (child);
        EXPECT_EQ (control->attachedModule, gain);
        EXPECT_EQ (control->dataValueMode, QUELTO_CONTROL_OFFLINE);
        EXPECT_EQ (control->XgetFirstParameter()->XgetModulePermID(), gain->componentID);
        EXPECT_EQ (control->parameterKeys.count (control->XgetFirstParameter()->XgenerateParamKey()), 1u);
        EXPECT_EQ (control->parameterKeys.size(), 1u);

        // The kept key is the one of the address the instance has now.
        const auto kept = control->XgetFirstParameter()->XgenerateProxyKey();
        EXPECT_EQ (kept, control->XgetFirstParameter()->XregenerateProxyKey());
    }

    // The size is 10 beyond the right-most and lowest edges.
    EXPECT_EQ (window->containerWidth, 260 + 50 + 10);
    EXPECT_EQ (window->containerHeight, 105 + 30 + 10);
}

TEST_F (XExpandablePanelTest, EveryCopyShowsItsOwnDefinitionsDefaultAndTheProjectNamesItsTooltip)
{
    // A window inside the project; three templates bound to two parameters, the unit shown on
    // one and hidden on another of the same parameter.
    window = make<XExpandableControlPanelContainer> (130021, page);
    loadTemplate ("<COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"0\" WIDTH=\"10\" HEIGHT=\"10\" USE_AUX=\"TRUE\" PER_INPUT=\"TRUE\">" + binding (1) + "</COMPONENT>"
                  "<COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"20\" WIDTH=\"10\" HEIGHT=\"10\" PER_INPUT=\"TRUE\" SHOW_UNIT=\"FALSE\">" + binding (1) + "</COMPONENT>"
                  "<COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"40\" WIDTH=\"10\" HEIGHT=\"10\" PER_INPUT=\"TRUE\">" + binding (2) + "</COMPONENT>");
    expand (3, 0, 0);

    auto* module = dynamic_cast<XDSPModuleDefinition*> (XDefinitionLibraryManager::XgetDefinition ("Level__0"));
    ASSERT_NE (module, nullptr);
    int checked = 0;

    for (auto* child : window->children)
    {
        auto* control = dynamic_cast<XControlBaseComponent*> (child);
        ASSERT_NE (control, nullptr);
        const int number = control->XgetFirstParameter()->XgetDSPParamID();
        auto* definition = module->XgetParameterDefinition (number);
        ASSERT_NE (definition, nullptr) << number;
        const int raw = (int) definition->defaultValue;

        EXPECT_EQ (control->definitionCache, definition) << control->y;
        EXPECT_EQ ((int) control->dspValue, raw) << control->y;
        EXPECT_EQ (control->displayRawValue, raw) << control->y;
        EXPECT_EQ (control->displayText, definition->XconvertRawValueToDisplayString (raw) + (control->showUnit ? definition->unit : juce::String()))
            << control->y;
        EXPECT_EQ (control->showUnit, control->y != 20);
        ++checked;
    }

    EXPECT_EQ (checked, 9);

    // The tooltips name the project's parameter, each for the copy's own channel (a copy is
    // cloned with the template's text, made for the template's channel).
    juce::StringArray tips;

    for (auto* child : window->children)
        tips.add (dynamic_cast<XControlBaseComponent*> (child)->tooltipText);

    EXPECT_EQ (tips.joinIntoString (" | "), "In 1 Out 1 Mute | Ch 1 Mute | Ch 1 Master Gain | In 2 Out 1 Mute | In 3 Out 1 Mute | Ch 2 Mute | "
                                         "Ch 3 Mute | Ch 2 Master Gain | Ch 3 Master Gain");

    // After the expansion a reset works the default out again: a changed unit shows.
    auto* copy = dynamic_cast<XControlBaseComponent*> (window->children.getLast());
    auto* definition = copy->definitionCache;
    ASSERT_NE (definition, nullptr);
    const auto unit = definition->unit;
    definition->unit = "units";
    copy->XupdateDSPParameterCache();
    EXPECT_TRUE (copy->displayText.endsWith ("units")) << copy->displayText;
    definition->unit = unit;
}

// The copies of one template are made inside one repeated look-up of their class's definition:
// a class without one (here the dial's, taken out of its library for the test) is still logged
// at each making, the look-up of another class is its own, and every copy ends with its
// template's definition.
TEST_F (XExpandablePanelTest, EveryMakingOfACopyLooksUpItsOwnClass)
{
    loadTemplate ("<COMPONENT DEF_ID=\"70010\" X=\"0\" Y=\"0\" WIDTH=\"10\" HEIGHT=\"10\" PER_INPUT=\"TRUE\"/>"
                  "<COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"20\" WIDTH=\"10\" HEIGHT=\"10\" PER_INPUT=\"TRUE\">" + binding() + "</COMPONENT>"
                  "<COMPONENT DEF_ID=\"70010\" X=\"0\" Y=\"40\" WIDTH=\"10\" HEIGHT=\"10\" PER_INPUT=\"TRUE\"/>");
    auto* labelDefinition = XDefinitionLibraryManager::XgetDefinition (70010u);
    auto& controls = XDefinitionLibraryManager::C_Singleton.controlLibrary;
    auto* dialDefinition = controls.XgetDefinition (112009u);
    ASSERT_NE (labelDefinition, nullptr);
    ASSERT_NE (dialDefinition, nullptr);

    controls.xremoveDefinition (dialDefinition);
    const juce::ScopeGuard restore { [&] { controls.xaddDefinition (dialDefinition); } };
    clearLog();
    expand (4, 0, 0);
    ASSERT_EQ (window->children.size(), 12);

    // The dial's three copies were made once each, each making logged.
    EXPECT_EQ (countLog ("XDefinitionLibraryManager->XgetDefinition: Definition ID not found: 112009"), 3);
    EXPECT_EQ (countLog ("XDefinitionLibraryManager->XgetDefinition: Definition ID not found: 70010"), 0);

    for (int i = 0; i < window->children.size(); ++i)
    {
        auto* component = dynamic_cast<XComponent*> (window->children[i]);
        ASSERT_NE (component, nullptr);
        EXPECT_EQ (component->definition, component->objectID == 70010 ? labelDefinition : dialDefinition) << "child " << i;
    }
}

TEST_F (XExpandablePanelTest, WithoutAuxAddressingTheChannelNumbersRunOn)
{
    loadTemplate ("<COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"0\" WIDTH=\"10\" HEIGHT=\"10\" PER_INPUT=\"TRUE\" PER_OUTPUT=\"TRUE\">" + binding() + "</COMPONENT>");
    expand (4, 2, 0, 3);

    juce::StringArray channels;

    for (auto& c : controls())
        channels.add (c.fromFirstOccurrenceOf (" ", false, false).upToFirstOccurrenceOf ("/", false, false));

    EXPECT_EQ (channels, juce::StringArray ({ "3", "4", "5", "6", "7", "8", "9", "10" })) << "2r + k + 3";
}

TEST_F (XExpandablePanelTest, TheGridFollowsTheCountsOfItsKind)
{
    struct Case { const char* flags; int inputs, outputs, bands; int instances; };
    const Case cases[] = {
        { "PER_OUTPUT=\"TRUE\"", 3, 0, 0, 3 },                        // outputs default to the inputs
        { "PER_INPUT=\"TRUE\" PER_OUTPUT=\"TRUE\"", 3, 0, 0, 1 },     // no outputs: untouched
        { "PER_INPUT=\"TRUE\" PER_FREQUENCY=\"TRUE\"", 2, 0, 5, 10 },
        { "PER_FREQUENCY=\"TRUE\"", 2, 2, 0, 1 },
        { "PER_CARD=\"TRUE\"", 2, 2, 0, 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.flags);
        window = make<XExpandableControlPanelContainer> (130021);
        loadTemplate ("<COMPONENT DEF_ID=\"112009\" X=\"5\" Y=\"5\" WIDTH=\"10\" HEIGHT=\"10\" " + juce::String (c.flags) + ">" + binding() + "</COMPONENT>");
        expand (c.inputs, c.outputs, c.bands, 7);
        EXPECT_EQ (controls().size(), c.instances);
    }

    // A card element keeps one instance, addressed at the channel offset.
    EXPECT_EQ (controls(), juce::StringArray ({ "5,5 7/0" }));
}

TEST_F (XExpandablePanelTest, LabelsTakeTheirNumberOrTheModulesLabel)
{
    loadTemplate ("<COMPONENT DEF_ID=\"112100\" X=\"0\" Y=\"0\" WIDTH=\"40\" HEIGHT=\"20\" PER_OUTPUT=\"TRUE\" DYNAMIC_LABEL_TEXT=\"Output #o\"/>"
                  "<COMPONENT DEF_ID=\"112100\" X=\"0\" Y=\"100\" WIDTH=\"40\" HEIGHT=\"20\" PER_OUTPUT=\"TRUE\" LABEL_TEXT=\"#output\" DYNAMIC_LABEL_TEXT=\"#output\"/>");

    const juce::String named ("Left"), empty;
    XExpandableControlPanelContainer::XLabelArray outputs { &named, nullptr, &empty };
    expand (1, 3, 0, 0, nullptr, &outputs);

    EXPECT_EQ (labels(), juce::StringArray ({ "Left", "#output", "Output 2", "Output 3", "#output", "#output" }))
        << "a marker inside a word is no marker";

    // The graphic equaliser's bands show their centre frequencies.
    struct Case { int bands; juce::StringArray expected; };
    const Case cases[] = {
        { 15, { "25", "40", "63", "100", "160", "250", "400", "630", "1K", "1.6K", "2.5K", "4K", "6.3K", "10K", "16K" } },
        { 31, {} },
        { 8, { "20", "20", "20", "20", "20", "20", "20", "20" } },
    };

    for (auto& c : cases)
    {
        window = make<XExpandableControlPanelContainer> (130021);
        loadTemplate ("<COMPONENT DEF_ID=\"112100\" X=\"0\" Y=\"0\" WIDTH=\"20\" HEIGHT=\"20\" PER_FREQUENCY=\"TRUE\" DYNAMIC_LABEL_TEXT=\"#GEQFrequency\"/>");
        expand (1, 1, c.bands);
        const auto shown = labels();
        ASSERT_EQ (shown.size(), c.bands);

        if (! c.expected.isEmpty())
            EXPECT_EQ (shown, c.expected) << c.bands;
        else
            EXPECT_TRUE (shown[0] == "20" && shown[30] == "20K" && shown[17] == "1K");
    }
}

TEST_F (XExpandablePanelTest, ALabelsNumberTakesItsMarkersPlaceAmongAnyText)
{
    // Text around the marker stays, letters of several bytes before it included.
    const juce::String umlaut (juce::CharPointer_UTF8 ("\xc3\xa4")), arrow (juce::CharPointer_UTF8 ("\xe2\x86\x92"));
    struct Case { const char* kind; juce::String text; int inputs, outputs, bands; juce::String first, last; };
    const Case cases[] = {
        { "PER_OUTPUT", "Ausg" + umlaut + "nge #o rechts", 1, 11, 0, "Ausg" + umlaut + "nge 1 rechts", "Ausg" + umlaut + "nge 11 rechts" },
        { "PER_INPUT", "#i" + arrow + "in", 12, 1, 0, "1" + arrow + "in", "12" + arrow + "in" },
        { "PER_FREQUENCY", "Band #f Hz", 1, 1, 3, "Band 1 Hz", "Band 3 Hz" },
    };

    for (auto& c : cases)
    {
        window = make<XExpandableControlPanelContainer> (130021);
        loadTemplate ("<COMPONENT DEF_ID=\"112100\" X=\"0\" Y=\"0\" WIDTH=\"40\" HEIGHT=\"20\" " + juce::String (c.kind)
                      + "=\"TRUE\" DYNAMIC_LABEL_TEXT=\"" + c.text + "\"/>");
        expand (c.inputs, c.outputs, c.bands);
        const auto shown = labels();
        ASSERT_EQ (shown.size(), juce::jmax (c.inputs, c.outputs, c.bands)) << c.kind;
        EXPECT_EQ (shown[0], c.first) << c.kind;
        EXPECT_EQ (shown[shown.size() - 1], c.last) << c.kind;
    }
}

TEST_F (XExpandablePanelTest, GraphCopiesTakeTheBandCount)
{
    loadTemplate ("<COMPONENT DEF_ID=\"112010\" X=\"0\" Y=\"0\" WIDTH=\"20\" HEIGHT=\"20\" PER_INPUT=\"TRUE\">" + binding() + "</COMPONENT>");
    auto* graph = dynamic_cast<XControlGraphComponent*> (window->children.getFirst());
    ASSERT_NE (graph, nullptr);
    graph->graphBindings[0] = std::make_unique<XControlGraphID>();
    graph->graphBindings[0]->numOfBand = 2;
    expand (3, 0, 4);

    ASSERT_EQ (window->children.size(), 3);

    for (auto* child : window->children)
    {
        auto* copy = dynamic_cast<XControlGraphComponent*> (child);
        ASSERT_NE (copy, nullptr);
        EXPECT_EQ (copy->bandCounts[0], 4) << copy->x;
        ASSERT_NE (copy->graphBindings[0], nullptr);
        EXPECT_EQ (copy->graphBindings[0]->numOfBand, 4) << copy->x;
    }
}

TEST_F (XExpandablePanelTest, ANewExpansionReplacesTheCopiesOfTheLastOne)
{
    loadTemplate ("<COMPONENT DEF_ID=\"112100\" X=\"0\" Y=\"0\" WIDTH=\"20\" HEIGHT=\"20\" PER_INPUT=\"TRUE\" DYNAMIC_LABEL_TEXT=\"In #i\"/>"
                  "<COMPONENT DEF_ID=\"112009\" X=\"30\" Y=\"0\" WIDTH=\"20\" HEIGHT=\"20\" PER_INPUT=\"TRUE\">" + binding() + "</COMPONENT>");
    const auto undoEntries = window->XgetUndoBuffer().size();
    expand (8, 0, 0);
    EXPECT_EQ (window->children.size(), 16);

    // The same counts and labels again: nothing but the module list changes.
    juce::Array<XCompilableComponent*> none;
    auto* firstCopy = window->children[2];
    window->XexpandMultiChannelControlElements (8, 0, 0, 9, nullptr, nullptr, 5, 5, none);
    EXPECT_EQ (window->children[2], firstCopy);
    EXPECT_TRUE (window->moduleList.isEmpty());

    expand (4, 0, 0);
    EXPECT_EQ (window->children.size(), 8);
    EXPECT_EQ (labels(), juce::StringArray ({ "In 1", "In 2", "In 3", "In 4" }));

    // The two templates come first, with display orders 0 and 1; the copies follow.
    EXPECT_FALSE (dynamic_cast<XExpandableComponent*> (window->children[0])->generatedCopy);
    EXPECT_FALSE (dynamic_cast<XExpandableComponent*> (window->children[1])->generatedCopy);
    EXPECT_EQ (window->children[0]->displayOrder, 0);
    EXPECT_EQ (window->children[1]->displayOrder, 1);

    for (int i = 2; i < window->children.size(); ++i)
        EXPECT_GE (window->children[i]->displayOrder, 2);

    EXPECT_EQ (window->XgetUndoBuffer().size(), undoEntries) << "an expansion is no edit";
}

TEST_F (XExpandablePanelTest, ANewExpansionTakesTheOldCopiesOutInOnePass)
{
    loadTemplate ("<COMPONENT DEF_ID=\"112100\" X=\"0\" Y=\"0\" WIDTH=\"20\" HEIGHT=\"20\" PER_INPUT=\"TRUE\" DYNAMIC_LABEL_TEXT=\"In #i\"/>"
                  "<COMPONENT DEF_ID=\"112009\" X=\"30\" Y=\"0\" WIDTH=\"20\" HEIGHT=\"20\" PER_INPUT=\"TRUE\">" + binding() + "</COMPONENT>");
    expand (64, 0, 0);
    ASSERT_EQ (window->children.size(), 128);

    // Every copy is announced as removed; by the first announcement the list already lacks all
    // of them (removing them one by one searched and shifted the whole list for each).
    struct Sizes : XContainerListener
    {
        explicit Sizes (XBaseContainer& c) : container (c) {}
        void XchildAddedHandler (XBaseObject*) override {}
        void XchildRemovedHandler (XBaseObject*) override { seen.add (container.children.size()); }
        void XcontainerSizeChangedHandler (int, int) override {}
        XBaseContainer& container;
        juce::Array<int> seen;
    } sizes (*window);

    window->XaddContainerRemovalListener (&sizes);
    expand (2, 0, 0);
    window->XremoveContainerRemovalListener (&sizes);

    EXPECT_EQ (sizes.seen.size(), 126);
    EXPECT_EQ (sizes.seen.getFirst(), 2);
    EXPECT_EQ (sizes.seen.getLast(), 2);
    EXPECT_EQ (window->children.size(), 4);
    EXPECT_EQ (labels(), juce::StringArray ({ "In 1", "In 2" }));

    for (int i = 0; i < window->children.size(); ++i)
        EXPECT_EQ (window->children[i]->displayOrder, i);
}

// The window fits what its elements reach after each expansion: the copies of this one, an
// element that is not repeated, and no copy of an earlier expansion.
TEST_F (XExpandablePanelTest, TheWindowFitsWhatItsElementsReachAfterEachExpansion)
{
    loadTemplate ("<COMPONENT DEF_ID=\"112100\" X=\"0\" Y=\"0\" WIDTH=\"100\" HEIGHT=\"20\" LABEL_TEXT=\"Title\"/>"
                  "<COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"30\" WIDTH=\"20\" HEIGHT=\"20\" PER_INPUT=\"TRUE\" MULTI_X_OFFSET=\"10\">" + binding() + "</COMPONENT>"
                  "<COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"60\" WIDTH=\"20\" HEIGHT=\"20\" PER_OUTPUT=\"TRUE\" CHANNEL_DIRECTION=\"Vertical\" MULTI_Y_OFFSET=\"5\">"
                  + binding() + "</COMPONENT>");

    struct Case { int inputs, outputs, width, height; };
    const Case cases[] = {
        { 1, 1, 100 + 10, 80 + 10 },                // the title is the widest
        { 8, 4, 7 * 30 + 20 + 10, 60 + 3 * 25 + 20 + 10 },  // the last copies across and down
        { 2, 1, 100 + 10, 80 + 10 },                // the copies of 8 inputs and 4 outputs are gone
    };

    for (const auto& c : cases)
    {
        expand (c.inputs, c.outputs, 0);
        EXPECT_EQ (window->children.size(), 1 + c.inputs + c.outputs) << c.inputs;
        EXPECT_EQ (window->containerWidth, c.width) << c.inputs;
        EXPECT_EQ (window->containerHeight, c.height) << c.inputs;
    }
}

// A copy the window refuses (here every copy after the fourth child; the window's own refusals
// are for a full set of component IDs) is deleted, not kept attached to the module and owned by
// nobody, and the window fits only what it holds.
TEST_F (XExpandablePanelTest, ACopyTheWindowRefusesIsDroppedWithItsAttachment)
{
    struct Refusing : XExpandableControlPanelContainer
    {
        bool XaddChild (XBaseObject* child) override
        {
            if (children.size() >= 4)
            {
                ++refused;
                return false;
            }

            return XExpandableControlPanelContainer::XaddChild (child);
        }

        int refused = 0;
    };

    auto refusing = std::make_unique<Refusing>();
    refusing->objectID = 130021;
    refusing->XobjectInitialize();
    auto xml = juce::parseXML ("<EXPANABLE_PANEL DEF_ID=\"130021\"><COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"0\" WIDTH=\"20\" HEIGHT=\"20\""
                               " PER_INPUT=\"TRUE\" MULTI_X_OFFSET=\"10\">" + binding() + "</COMPONENT></EXPANABLE_PANEL>");
    ASSERT_TRUE (refusing->XloadXML (xml.get()));

    const int followersBefore = gain->currentValueListeners.size();
    refusing->XexpandMultiChannelControlElements (8, 0, 0, 0, nullptr, nullptr, 0, 0, modules);

    EXPECT_EQ (refusing->children.size(), 4);
    EXPECT_EQ (refusing->refused, 4);
    EXPECT_EQ (refusing->containerWidth, 3 * 30 + 20 + 10);

    // Only the instances the window holds follow the module.
    int following = 0;

    for (auto* child : refusing->children)
        following += dynamic_cast<XControlBaseComponent*> (child)->attachedModule == gain ? 1 : 0;

    EXPECT_EQ (following, 4);
    EXPECT_EQ (gain->currentValueListeners.size() - followersBefore, 4);
}

// Every instance follows the module for its values and for its end, listed once in each of the
// module's two lists whether they are short or indexed (over 8), and a new expansion takes the
// entries of the old copies out again.
TEST_F (XExpandablePanelTest, EveryInstanceFollowsTheModuleOnceInBothListsUntilItsCopiesGo)
{
    loadTemplate ("<COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"0\" WIDTH=\"20\" HEIGHT=\"20\" PER_INPUT=\"TRUE\" MULTI_X_OFFSET=\"10\">"
                  + binding() + "</COMPONENT>");
    const int valuesBefore = gain->currentValueListeners.size(), endsBefore = gain->destroyedListeners.size();

    for (const int inputs : { 3, 40, 7, 64, 1 })
    {
        SCOPED_TRACE (inputs);
        expand (inputs, 0, 0);
        ASSERT_EQ (window->children.size(), inputs);

        for (auto* child : window->children)
        {
            auto* control = dynamic_cast<XControlBaseComponent*> (child);
            ASSERT_NE (control, nullptr);
            EXPECT_TRUE (gain->currentValueListeners.contains (control));
            EXPECT_TRUE (gain->destroyedListeners.contains (control));
            EXPECT_FALSE (gain->currentValueListeners.add (control)) << "listed already";
        }

        EXPECT_EQ (gain->currentValueListeners.size() - valuesBefore, inputs);
        EXPECT_EQ (gain->destroyedListeners.size() - endsBefore, inputs);
    }
}

TEST_F (XExpandablePanelTest, MaximaAndNamesFollowTheCounts)
{
    loadTemplate ("<COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"0\" WIDTH=\"20\" HEIGHT=\"20\" DYN_INPUT_MAX=\"TRUE\" DYN_MAX_OFFSET=\"1\" DYN_INPUT_LABEL=\"TRUE\">"
                  + binding (1) + "</COMPONENT>"
                  "<COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"40\" WIDTH=\"20\" HEIGHT=\"20\" DYN_FREQ_MAX=\"TRUE\" DYN_MAX_OFFSET=\"1000\">" + binding() + "</COMPONENT>");

    const juce::String a ("Mic A"), b ("Mic B");
    XExpandableControlPanelContainer::XLabelArray inputs { &a, &b, nullptr };
    expand (8, 0, 4, 0, &inputs);

    auto* selector = dynamic_cast<XControlBaseComponent*> (window->children[0]);
    EXPECT_EQ (selector->controlMax, 1) << "8 from the inputs, limited by D_MAX 1 of the mute";
    EXPECT_TRUE (selector->hasDynamicNames);
    EXPECT_EQ (selector->dynamicNames, juce::StringArray ({ "Mic A", "Mic B", "" }));

    auto* bands = dynamic_cast<XControlBaseComponent*> (window->children[1]);
    EXPECT_EQ (bands->controlMax, juce::jmin (1000 + 4 - 1, bands->definitionCache->rawMaximum));
}

TEST_F (XExpandablePanelTest, AControlOfSeveralBindingsStaysOneInstanceAndSaysSoPerPosition)
{
    loadTemplate ("<COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"0\" WIDTH=\"20\" HEIGHT=\"20\" PER_INPUT=\"TRUE\">" + binding() + binding (2) + "</COMPONENT>");
    clearLog();
    expand (3, 0, 0);
    EXPECT_EQ (window->children.size(), 1);
    EXPECT_EQ (countLog ("Cannot expand object with more than 1 DSP parameters"), 3);
}

TEST_F (XExpandablePanelTest, AControlWhoseModuleIsMissingIsLoggedLeftUnattachedAndDisabled)
{
    auto* other = addModule (*device, 6, "Other");
    ASSERT_NE (other, nullptr);
    modules.add (other);

    loadTemplate ("<COMPONENT DEF_ID=\"112000\" X=\"0\" Y=\"0\" WIDTH=\"20\" HEIGHT=\"20\">" + binding() + "</COMPONENT>"
                  "<COMPONENT DEF_ID=\"112000\" X=\"0\" Y=\"40\" WIDTH=\"20\" HEIGHT=\"20\">"
                  "<DSP_CONTROL MOD_DEF_NAME=\"Absent_0\" MOD_ID=\"9\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"0\"/></COMPONENT>");
    clearLog();
    expand (1, 0, 0);

    struct Case { int y; bool attached; bool disabled; int moduleID; };
    const Case cases[] = { { 0, true, false, (int) gain->componentID }, { 40, false, true, 9 } };
    ASSERT_EQ (window->children.size(), 2);

    for (auto& c : cases)
    {
        for (auto* child : window->children)
        {
            auto* control = dynamic_cast<XControlBaseComponent*> (child);

            if (control == nullptr || control->y != c.y)
                continue;

            EXPECT_EQ (control->attachedModule != nullptr, c.attached) << c.y;
            EXPECT_EQ (control->onlineDisable, c.disabled) << c.y;
            EXPECT_EQ ((int) control->XgetFirstParameter()->XgetModulePermID(), c.moduleID) << "not re-addressed to module 0: " << c.y;
        }
    }

    EXPECT_EQ (countLog ("Module not found for control of Absent_0"), 1);
}

// A template bound through an ID of another class than its binding kind makes (only a template's
// own binding may be) gives its copies bindings that do not name the module's device yet: every
// copy, not only the first, is given it.
TEST_F (XExpandablePanelTest, CopiesWhoseBindingsLackTheModulesDeviceAreEachGivenIt)
{
    loadTemplate ("<COMPONENT DEF_ID=\"112000\" X=\"0\" Y=\"0\" WIDTH=\"20\" HEIGHT=\"20\" PER_OUTPUT=\"TRUE\" USE_AUX=\"TRUE\">"
                  + binding() + "</COMPONENT>");
    auto* templateControl = dynamic_cast<XControlBaseComponent*> (window->children.getFirst());
    ASSERT_NE (templateControl, nullptr);
    ASSERT_NE (dynamic_cast<XDSPQueltoParameterID*> (templateControl->XgetFirstParameter()), nullptr);
    templateControl->bindingType = QUELTO_CONTROL_BRIMCASTEL;
    ASSERT_NE (gain->XgetAssociatedDeviceProjectID(), 0);
    expand (1, 4, 0);

    ASSERT_EQ (window->children.size(), 4);

    for (auto* child : window->children)
    {
        auto* control = dynamic_cast<XControlBaseComponent*> (child);
        ASSERT_NE (control, nullptr);
        EXPECT_EQ (control->XgetFirstParameter()->XgetDeviceProjectPermID(), gain->XgetAssociatedDeviceProjectID()) << control->y;
    }
}

// A copy is its template cloned: written, it is the template's element with only what the
// expansion gives each instance changed (its place, component ID, display order, address and
// shown text), and the window's file is well formed.
TEST_F (XExpandablePanelTest, EveryCopyWritesItsTemplatesElementButForItsPlaceAndAddress)
{
    ASSERT_TRUE (window->XloadContainerXMLFromResource ("Quelto_MatrixM0_xml"));
    expand (3, 2, 0);

    const auto general = [] (const juce::String& text)
    {
        static const std::regex given (" (X|Y|COMP_ID|DISPLAY_ORDER|C|A|LABEL_TEXT)=\"[^\"]*\"");
        return juce::String (std::regex_replace (text.toStdString(), given, " $1=\"*\""));
    };

    // Each template's copies, counted by their written form.
    std::map<juce::String, int> copies;
    juce::StringArray templates;

    for (auto* child : window->children)
    {
        auto* element = dynamic_cast<XExpandableComponent*> (child);
        ASSERT_NE (element, nullptr);
        const auto text = general (elementText (*child));

        if (element->generatedCopy)
            ++copies[text];
        else
            templates.add (text);
    }

    // The labels and mutes per input, the output label and level per output, the cross-points
    // per input and output; the master dial is not repeated.
    const int expected[] = { 0, 2, 2, 1, 1, 5 };
    ASSERT_EQ (templates.size(), (int) std::size (expected));
    int made = 0;

    for (int i = 0; i < templates.size(); ++i)
    {
        EXPECT_EQ (copies[templates[i]], expected[i]) << templates[i];
        made += expected[i];
    }

    EXPECT_EQ (window->children.size(), templates.size() + made) << "every copy is written as its template";

    auto file = folder.child ("window.xml");
    file.replaceWithText ("<?xml version=\"1.0\" encoding=\"utf-8\" ?>" + elementText (*window));
    int exitCode = -1;
    const auto lint = runProgram ({ "xmllint", "--noout", file.getFullPathName() }, exitCode);
    EXPECT_EQ (exitCode, 0) << lint;
}

// Copies may be made before their turn, but the log keeps its order: where making a copy writes
// a line (here the dial's class has no definition) each copy's making is logged just before the
// lines of that copy's own turn (its value, which no module gives), and with nothing logged at
// the making each instance still logs its turn.
TEST_F (XExpandablePanelTest, TheLogTellsEachCopysMakingJustBeforeItsTurn)
{
    auto& controls = XDefinitionLibraryManager::C_Singleton.controlLibrary;
    auto* dialDefinition = controls.XgetDefinition (112009u);
    ASSERT_NE (dialDefinition, nullptr);

    // Two modules, neither the one the dial names: no instance is attached, and each says so.
    modules.add (addModule (*device, 6, "Other"));

    for (const bool definitionMissing : { true, false })
    {
        window = make<XExpandableControlPanelContainer> (130021);
        loadTemplate ("<COMPONENT DEF_ID=\"112009\" X=\"0\" Y=\"0\" WIDTH=\"10\" HEIGHT=\"10\" PER_INPUT=\"TRUE\">"
                      "<DSP_CONTROL MOD_DEF_NAME=\"Absent_0\" CHNL_ID=\"0\" AUX_ID=\"0\" PARAM_ID=\"0\"/></COMPONENT>");

        if (definitionMissing)
            controls.xremoveDefinition (dialDefinition);

        clearLog();
        expand (40, 0, 0);

        if (definitionMissing)
            controls.xaddDefinition (dialDefinition);

        ASSERT_EQ (window->children.size(), 40);
        juce::String order;

        for (auto& line : logLines())
        {
            if (line.contains ("Definition ID not found: 112009"))
                order << "m";
            else if (line.contains ("Not able to obtain DSP value from module object"))
                order << "v";
        }

        juce::String expected ("v");

        for (int copy = 1; copy < 40; ++copy)
            expected << (definitionMissing ? "mv" : "v");

        EXPECT_EQ (order, expected) << (definitionMissing ? "making logged" : "nothing logged at the making");
    }
}

TEST_F (XExpandablePanelTest, TemplatesComeFromTheResourcesOrTheSuperModuleFolder)
{
    ASSERT_TRUE (window->XloadContainerXMLFromResource ("Quelto_MatrixM0_xml"));
    expand (4, 2, 0);

    int crosspoints = 0;

    for (auto* child : window->children)
        if (auto* control = dynamic_cast<XControlBaseComponent*> (child); control != nullptr && control->useAux && control->perInput)
            ++crosspoints;

    EXPECT_EQ (crosspoints, 8);
    EXPECT_TRUE (elementText (*window).startsWith ("\n<EXPANABLE_PANEL"));

    clearLog();
    auto other = make<XExpandableControlPanelContainer> (130021);
    EXPECT_FALSE (other->XloadContainerXMLFromResource ("Quelto_NoSuchModule_xml"));
    EXPECT_EQ (countLog ("xcheckAWSuperModulePanelResource: Panel file not found : Quelto_NoSuchModule_xml"), 1);
    EXPECT_FALSE (other->XloadContainerXMLFromResource ("../../etc/passwd"));

    // Every generated template is what the definitions give today, and each one loads.
    int exitCode = -1;
    const auto output = runProgram ({ "/usr/bin/python3", sourceFolder().getChildFile ("scripts/make-module-panels").getFullPathName(), "--check" }, exitCode);
    EXPECT_EQ (exitCode, 0) << output;

    for (auto& name : XResourceLibrary::XgetResourceNames())
    {
        if (! name.startsWith ("Quelto_") || ! name.endsWith ("_xml") || name.contains ("Conf"))
            continue;

        auto panel = make<XExpandableControlPanelContainer> (130021);
        EXPECT_TRUE (panel->XloadContainerXMLFromResource (name.toRawUTF8())) << name;
        panel->XexpandMultiChannelControlElements (2, 2, 8, 0, nullptr, nullptr, 0, 0, modules);
    }
}

// A module's window is its template expanded for the module: every control of it must address a
// value the module holds (module-wide values sit on channel 255), or a turn of the control
// changes nothing the module compiles.
TEST_F (XExpandablePanelTest, EveryBuiltInModulesWindowAddressesValuesItsModuleHolds)
{
    auto library = juce::parseXML (XResourceLibrary::XgetResourceText ("QueltoDSPComponentConf_xml"));
    ASSERT_NE (library, nullptr);
    juce::StringArray strays;
    int windows = 0;
    juce::Array<juce::XmlElement*> entries;
    std::function<void (juce::XmlElement&)> collect = [&] (juce::XmlElement& e)
    {
        for (auto* child : e.getChildIterator())
            child->hasTagName ("DEFINITION") ? (void) entries.add (child) : collect (*child);
    };
    collect (*library);

    for (auto* entry : entries)
    {
        const auto name = entry->getStringAttribute ("NAME");
        // Made as a drop from the palette makes it: the definition's own channel counts.
        auto* schematic = dynamic_cast<XSchematicContainer*> (device->children.getFirst());
        auto made = XObjectFactory::XcreateOwned<XDSPModuleComponent> (entry->getIntAttribute ("ID"), schematic);

        if (made == nullptr)
            continue;

        made->XreConstructIOPointsFromDefinition();
        auto* module = made.get();
        ASSERT_TRUE (schematic->XaddChild (made.release()));
        auto panel = make<XExpandableControlPanelContainer> (130021);

        if (module->XgetCurrentValues() == nullptr || ! panel->XloadContainerXMLFromResource (("Quelto_" + name + "_xml").toRawUTF8()))
            continue;

        juce::Array<XCompilableComponent*> own { module };
        panel->XexpandMultiChannelControlElements (module->inputCount - module->inputOffset, module->outputCount - module->outputOffset,
                                                   module->XgetBandCount(), module->XgetModuleChannelOffset(), nullptr, nullptr, 0, 0, own);
        ++windows;

        for (auto* child : panel->children)
        {
            auto* control = dynamic_cast<XControlBaseComponent*> (child);

            // A value the unit only reports has no place among the module's values.
            if (control == nullptr || (control->definitionCache != nullptr && control->definitionCache->nonCurrentValue))
                continue;

            for (auto* p : control->parameters)
            {
                juce::var held;

                if (p != nullptr && ! module->XgetCurrentValues()->XgetValue (p->XgetDSPModType(), p->XgetDSPChannelID(), p->XgetDSPAuxID(), p->XgetDSPParamID(), held))
                    strays.add (name + " parameter " + juce::String ((int) p->XgetDSPParamID()) + " at channel " + juce::String ((int) p->XgetDSPChannelID())
                                + " aux " + juce::String ((int) p->XgetDSPAuxID()));
            }
        }
    }

    EXPECT_GT (windows, 100);
    EXPECT_TRUE (strays.isEmpty()) << strays.size() << " controls address no value:\n" << strays.joinIntoString ("\n");
}

TEST (XExpandablePanelSources, TheTemplateCheckFindsTheSourceTreeFromAnyWorkingFolder)
{
    // Started by hand from another folder, without the runner's environment.
    const auto previousFolder = juce::File::getCurrentWorkingDirectory();
    const auto previousRoot = juce::SystemStats::getEnvironmentVariable ("ZUDAZEV_SOURCE_DIR", {});
    ScopedTestFolder elsewhere;
    ASSERT_TRUE (elsewhere.get().setAsCurrentWorkingDirectory());
    ::unsetenv ("ZUDAZEV_SOURCE_DIR");

    const auto script = sourceFolder().getChildFile ("scripts/make-module-panels");
    const bool dataFound = testDataFolder().isDirectory();

    if (previousRoot.isNotEmpty())
        ::setenv ("ZUDAZEV_SOURCE_DIR", previousRoot.toRawUTF8(), 1);

    previousFolder.setAsCurrentWorkingDirectory();

    EXPECT_TRUE (script.existsAsFile()) << script.getFullPathName();
    EXPECT_TRUE (dataFound);

    if (previousRoot.isNotEmpty())
    {
        EXPECT_EQ (sourceFolder().getFullPathName(), previousRoot);
    }
}
