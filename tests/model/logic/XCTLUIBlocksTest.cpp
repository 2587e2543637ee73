#include "model/logic/LogicFixtures.h"

using namespace LogicFixtures;

/** The control-panel blocks fed as the panel feeds them: values from outside for their
    parameters, and (for those with an input) values from the logic. */
class XCTLUIBlocksTest : public LogicTest
{
protected:
    XCTLCompilableComponent* control (QueltoObjectID id) { return opened (id, -1); }

    void fromPanel (const juce::String& parameter, const juce::String& text)
    {
        EXPECT_TRUE (driver.XupdateParameterFromNetwork ("/CTL/" + blocks[0]->XgetModuleDefinitionName() + "/5/" + parameter, text));
    }
};

TEST_F (XCTLUIBlocksTest, ToggleButtonFollowsThePanelAndAValidInputDrivesBoth)
{
    control (C_uibtn);
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/1=0" }));   // publishes its state
    EXPECT_EQ (pass(), juce::StringArray());

    fromPanel ("9/255/0/3", "1");
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/1=1" }));
    EXPECT_TRUE ((bool) value (out (0)));
    EXPECT_EQ (pass(), juce::StringArray());

    // Pass-through: every evaluation with a valid input writes the output and reports the
    // input and the current state; Out State only when it changes.
    EXPECT_EQ (pass ({ { in (0), false } }), juce::StringArray ({ "9/255/0/0=0", "9/255/0/1=0", "9/255/0/3=0" }));
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/0=0", "9/255/0/3=0" }));

    // UI only: the input moves the button, not the output; a text other than "1" is false.
    fromPanel ("9/255/0/4", "1");
    EXPECT_EQ (pass ({ { in (0), true } }), juce::StringArray ({ "9/255/0/0=1", "9/255/0/3=1" }));
    EXPECT_FALSE ((bool) value (out (0)));
    fromPanel ("9/255/0/3", "true");
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/0=1", "9/255/0/3=1" }));

    // Channel 0 names nothing of these blocks.
    fromPanel ("9/0/0/3", "0");
    EXPECT_FALSE (blocks[0]->XisUpdatePending());
}

TEST_F (XCTLUIBlocksTest, MomentaryButtonWritesOnlyWhenItsStateChanges)
{
    control (C_uimbtn);
    EXPECT_EQ (pass(), juce::StringArray());
    fromPanel ("9/255/0/1", "1");
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/0=1" }));
    fromPanel ("9/255/0/1", "0");
    EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/0=0" }));
    EXPECT_FALSE ((bool) value (out (0)));
}

TEST_F (XCTLUIBlocksTest, SliderAndRadioButtonMapTheirPositionBetweenTheRangeValues)
{
    for (auto id : { C_uislid, C_uirbtn })
    {
        driver.XcloseEvaluation();
        blocks.clear();
        control (id);
        fromPanel ("0/255/0/2", "0");
        fromPanel ("0/255/0/3", "100");
        pass();

        fromPanel ("9/255/0/4", "250");
        EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/1=25" })) << id;

        // A valid input of 120: position 1000 and the input written; the next evaluation
        // writes the value of that position.
        EXPECT_EQ (pass ({ { in (0), 120.0 } }), juce::StringArray ({ "9/255/0/0=120", "9/255/0/1=120", "9/255/0/4=1000" }));
        EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/0=120", "9/255/0/1=100" }));
        EXPECT_EQ (pass ({ { in (0), -5.0 } }), juce::StringArray ({ "9/255/0/0=-5", "9/255/0/1=-5", "9/255/0/4=0" }));

        EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/0=-5", "9/255/0/1=0" }));   // settles on its position
        EXPECT_EQ (pass ({ { in (0), 33.33 } }), juce::StringArray ({ "9/255/0/0=33.33", "9/255/0/1=33.33", "9/255/0/4=333" }));
        EXPECT_EQ (pass(), juce::StringArray ({ "9/255/0/0=33.33", "9/255/0/1=33.3" }));
    }
}
