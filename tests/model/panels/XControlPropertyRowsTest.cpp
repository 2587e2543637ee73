/*
 * Checks the numbered property rows a control offers and what happens when one of them is edited.
 * A test binds parameters to a control, takes its rows with rowsOf and sends edits through
 * XupdatePropertyAttributes, then compares the returned flag, the parameter's fields, the
 * control's modified flag and the message boxes that were asked for. Rows are fetched again after
 * a change that should alter them, since an earlier result shows the earlier state.
 */
#include "model/panels/PanelFixtures.h"

#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XGenericParameterID.h"
#include "services/XLiteral.h"
#include "services/XSystemSetting.h"

using namespace PanelFixtures;

class XControlPropertyRowsTest : public PanelTest
{
protected:
    // The super-user switch lives in a singleton that outlasts the fixture. Left on by one test,
    // it would change the rows that the next test in the same process sees.
    void TearDown() override
    {
        XSystemSetting::C_Singleton.superUser = false;
        PanelTest::TearDown();
    }

    /** The warnings the message boxes were asked to show, in order. */
    juce::StringArray warnings() const
    {
        juce::StringArray texts;

        for (auto& request : boxes.requests)
            texts.add (request.message);

        return texts;
    }

    // Fills the control's parameter list by hand instead of going through XaddDSPParameter. The
    // pointer returned is the object in that list, so a test can read from it what an edit stored.
    XDSP3rdPartyParameterID* bindThirdParty (XControlBaseComponent& control, int transport = 0)
    {
        control.bindingType = QUELTO_CONTROL_3RD_PARTY;
        auto* parameter = new XDSP3rdPartyParameterID();
        parameter->IP = "10.0.0.5";
        parameter->PORT = 4000;
        parameter->TRANSPORT = transport;
        parameter->DSP_MAX = 100;
        control.parameters.add (parameter);
        // Comes last, when the kind, the fields and the list are all set, so that the cache is
        // refreshed from the finished binding.
        control.XupdateDSPParameterCache();
        return parameter;
    }

    // The parameter goes in without a key. The Lua-driver case passes its own kind and adds a key
    // afterwards.
    XDSPGenericParameterID* bindGeneric (XControlBaseComponent& control, QueltoControlBindingType kind = QUELTO_CONTROL_GENERIC)
    {
        control.bindingType = kind;
        auto* parameter = new XDSPGenericParameterID();
        control.parameters.add (parameter);
        control.XupdateDSPParameterCache();
        return parameter;
    }
};

TEST_F (XControlPropertyRowsTest, BindingRowsFollowTheKind)
{
    // No binding, or a Brimcastel one: the layout rows and the limits only.
    for (auto kind : { QUELTO_CONTROL_DSP, QUELTO_CONTROL_BRIMCASTEL })
    {
        auto* control = addControl (112015);
        control->bindingType = kind;
        auto rows = rowsOf (*control);

        for (int row : { 13, 14, 15, 16, 19, 138, 139, 144, 161 })
            EXPECT_FALSE (hasRow (rows, row)) << row;

        for (int row : { 3, 5, 95, 23, 24, 25 })
            EXPECT_TRUE (hasRow (rows, row)) << row;
    }

    // Own-family: the module and parameter texts read-only, one list entry per binding.
    auto* own = addControl (112000);
    // Three bindings, and their order matters below. The second is given channel 1 and aux 2,
    // counted from zero, which the list in row 19 shows counted from one as "Ch 2 Aux 3".
    bindGain (*own, 0);
    own->XaddDSPParameter (parameter ("Level__0", gain->componentID, 2, device->componentID, 1, 2).release());
    own->XaddDSPParameter (parameter ("Level__0", gain->componentID, 1, device->componentID).release());
    auto rows = rowsOf (*own);
    EXPECT_EQ (rows.XgetPropertyData (15).value.toString(), "Gain (0)");
    EXPECT_TRUE (rowReadOnly (rows, 15));
    const auto* entries = rows.XgetPropertyData (19).value.getArray();
    ASSERT_NE (entries, nullptr);
    ASSERT_EQ (entries->size(), 3);
    EXPECT_EQ ((*entries)[1].toString(), "Main DSP\n  Lobby Gain (" + juce::String (gain->componentID) + "): Ch 2 Aux 3");

    // The list's second entry goes; a single binding is not removed and nothing is said.
    juce::var second (1);
    // The value sent to row 19 is the zero-based index of the entry to remove. With 1 the middle
    // binding goes and the third moves up, so index 1 then holds parameter 1.
    EXPECT_TRUE (own->XupdatePropertyAttributes (19, second));
    EXPECT_EQ (own->XgetParameterCount(), 2);
    EXPECT_EQ (own->parameters[1]->XgetDSPParamID(), 1);
    auto* single = addControl (112000);
    bindGain (*single);
    juce::var first (0);
    EXPECT_FALSE (single->XupdatePropertyAttributes (19, first));
    EXPECT_TRUE (boxes.requests.empty());

    // A Lua-driver control whose first key is no text has no object name to edit.
    auto* lua = addControl (116001);
    auto* luaParameter = bindGeneric (*lua, QUELTO_CONTROL_LUA_DRIVER);
    luaParameter->XaddKeyAttr (7);
    EXPECT_EQ (rowsOf (*lua).XgetPropertyData (202).value.toString(), "Unknown object name");
    juce::var objectName ("Volume");
    EXPECT_FALSE (lua->XupdatePropertyAttributes (202, objectName));
}

TEST_F (XControlPropertyRowsTest, ThirdPartyRowsRefuseWhatTheUnitCannotTake)
{
    auto* control = addControl (115001);
    auto* parameter = bindThirdParty (*control, 1);
    EXPECT_FALSE (hasRow (rowsOf (*control), 142)) << "no keep-connected row for UDP";

    // The row and the parameter number the transports the opposite way round: choosing 1 here
    // means TCP and is stored as 0, while the UDP binding above was made with 1.
    juce::var tcp (1);
    EXPECT_TRUE (control->XupdatePropertyAttributes (141, tcp));
    EXPECT_EQ (parameter->TRANSPORT, 0);
    EXPECT_TRUE (hasRow (rowsOf (*control), 142));

    // The flag taken is expected both as the return value and as the control's modified flag. The
    // warning is the start of the single message expected, or null when no box may appear.
    struct Case { int row; juce::var value; bool taken; const char* warning; };
    // The cases share one control and run in order, so each starts from what the earlier ones
    // left. Port 4000 counts as unchanged only because it comes before 65535 is taken. The minimum
    // 2147483647 is refused although it merely equals the maximum in place, so equal limits are
    // not accepted either.
    const Case cases[] = {
        { 23, "abc", false, nullptr },            // no number: ignored, no warning
        { 23, "-2147483647", false, "Max value cannot be smaller than the min value" },
        { 24, "2147483647", false, "Min value cannot be larger than the max value" },
        { 23, "2147483647", false, nullptr },     // the maximum it has: nothing
        { 140, 0, false, "Invalid TCP/UDP port" },
        { 140, 65536, false, "Invalid TCP/UDP port" },
        { 140, 4000, false, nullptr },            // the port it has: nothing
        { 140, 65535, true, nullptr },
        { 139, "0.0.0.0", false, "Invalid IP address format" },
        { 139, "10.0.0.9", true, nullptr },
        { 144, 4, true, nullptr },                // "3": three decimals
        { 144, 4, true, nullptr },                // the same still counts
        { 144, 6, false, nullptr },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.row) + " " + c.value.toString());
        boxes.requests.clear();
        // Without clearing both, a box or a modified flag left by the case before would be counted
        // for this one.
        clearModified (control);
        juce::var value = c.value;
        EXPECT_EQ (control->XupdatePropertyAttributes (c.row, value), c.taken);
        EXPECT_EQ (control->modified, c.taken);

        if (c.warning != nullptr)
            EXPECT_TRUE (warnings().size() == 1 && warnings()[0].startsWith (c.warning)) << warnings().joinIntoString ("|");
        else
            EXPECT_TRUE (boxes.requests.empty()) << warnings().joinIntoString ("|");
    }

    EXPECT_EQ (parameter->PORT, 65535);
    EXPECT_EQ (parameter->IP, "10.0.0.9");
    EXPECT_EQ (parameter->XgetDecimals(), 3);

    // A new unit rebuilds the shown text: the value with its decimals and the unit.
    control->XupdateNetworkDSPValue (12345);
    // The three decimals were set by the row 144 cases in the table, so 12345 is shown as 12.345,
    // with the unit following directly and no space between.
    juce::var unit ("dB");
    EXPECT_TRUE (control->XupdatePropertyAttributes (145, unit));
    EXPECT_EQ (control->displayText, "12.345dB");
}

TEST_F (XControlPropertyRowsTest, GenericRowsBelongToTheSuperUser)
{
    auto* control = addControl (116001);
    bindGeneric (*control);

    // Without super-user rights the first group of rows is present but locked, and the second
    // group is left out altogether.
    auto rows = rowsOf (*control, true, true);

    for (int row : { 144, 145, 163 })
        EXPECT_TRUE (rowReadOnly (rows, row)) << row;

    for (int row : { 139, 143, 160, 161 })
        EXPECT_FALSE (hasRow (rows, row)) << row;

    // The rights are looked up when rows are built, so they must be fetched again after the
    // switch. The first group becomes editable even with both flags false, while the second group
    // appears but stays read-only.
    XSystemSetting::C_Singleton.superUser = true;
    rows = rowsOf (*control, false, false);

    for (int row : { 144, 145, 163 })
        EXPECT_FALSE (rowReadOnly (rows, row)) << row;

    for (int row : { 139, 143, 160, 161 })
        EXPECT_TRUE (hasRow (rows, row) && rowReadOnly (rows, row)) << row << ": the editor is not editing";
}
