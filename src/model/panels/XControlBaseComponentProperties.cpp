/*
 * Turns a control's binding and limits into numbered property rows, and takes the user's edits of
 * those rows back into the control. Loading adds the base class's rows, then those of the binding
 * kind, then the display and limit rows that the kinds share. The row number ties the two
 * directions together: what is shown under a number comes back to the case of that number, so a
 * shift made for display, such as a choice counted from one, has to be undone there. An edit goes
 * to the base class first, is then checked and stored in the control or its first bound parameter,
 * and a stored property normally marks the parents modified. The last two methods do the same for
 * the action value, reporting a change to their caller instead of marking anything themselves.
 */
#include "model/panels/XControlBaseComponent.h"

#include "definitions/XParameterDefinition.h"
#include "ids/XDSP3rdPartyParameterID.h"
#include "ids/XDSPQueltoParameterID.h"
#include "ids/XGenericParameterID.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/project/XProjectContainer.h"
#include "services/XLiteral.h"
#include "services/XPropertyDataList.h"
#include "services/XSystemSetting.h"
#include "services/XUtility.h"

// The property rows of a control: its binding (by kind) and its limits, and their edits.

namespace XControlPropertyDetail
{
    bool superUser() { return XSystemSetting::C_Singleton.superUser; }

    /** The device name of a generic parameter: empty for no project device. */
    juce::String genericDeviceName (XProjectContainer& project, const XDSPGenericParameterID& parameter)
    {
        const auto device = parameter.XgetDeviceProjectPermID();
        return device == 0 ? juce::String() : project.XgetChildComponentName (device);
    }

    /** One entry per generic parameter of the list: its device name, a line feed, two blanks
        and its description. */
    juce::StringArray genericControlList (XProjectContainer& project, const XControlBaseComponent::XParameterList& parameters)
    {
        juce::StringArray entries;

        // Row 19 hands back a position in the parameter list, so the entries must keep the list's
        // order with one entry per parameter. The cast skips none as long as every bound parameter
        // is of the class its kind names.
        for (auto* each : parameters)
            if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (each))
                entries.add (genericDeviceName (project, *generic) + "\n  " + generic->XgetParameterDescriptionName());

        return entries;
    }

    /** The object name of a Lua-driver parameter: its first key attribute when that is text. */
    juce::String luaObjectName (const XDSPGenericParameterID& parameter)
    {
        juce::String text;
        // Key attribute 0 is also what an edit of row 202 replaces. The fixed text stands in when
        // the attribute cannot be read as text, so the row is not left blank.
        return parameter.XreadKeyAttr (0, text) ? text : juce::String ("Unknown object name");
    }
}

bool XControlBaseComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    using namespace XControlPropertyDetail;

    XSizableComponent::XloadPropertyAttributes (list, editing, layout);

    const bool rule = XgetLayoutReadOnly (editing, layout);
    // Passed as the read-only flag: the shared rows at the end open for editing only when both
    // editing and layout are true.
    const bool layoutOnly = ! (editing && layout);
    // True for an ordinary user, because it too is passed as a read-only flag. It depends on
    // neither editing nor layout, unlike the other two flags.
    const bool super = ! superUser();
    auto* project = xgetProject();
    auto* first = parameters.getFirst();

    // Each branch casts the first parameter to the class of its kind and adds nothing if that
    // fails. Kind 5 has no branch, so such a control gets just the base rows and the shared rows
    // at the end.
    if (bindingType == QUELTO_CONTROL_DSP)
    {
        auto* parameter = dynamic_cast<XDSPQueltoParameterID*> (first);

        // The device, module and parameter names come from the project, so a control outside a
        // project shows no binding rows here.
        if (project != nullptr && parameter != nullptr)
        {
            const auto d = parameter->XgetDeviceProjectPermID();
            const auto m = parameter->XgetModulePermID();
            const auto p = parameter->XgetDSPParamID();
            const auto moduleText = project->XgetProjectDeviceModuleName (d, m) + " (" + juce::String ((int) m) + ")";
            const auto parameterText = project->XgetProjectDeviceModuleParamName (d, m, p) + " (" + juce::String ((int) p) + ")";

            // A preset button shows its one binding as read-only rows, channel and aux included.
            // Other controls get the removable list of row 19 instead, since they may be bound to
            // several channels.
            if (dynamic_cast<XControlPresetButtonComponent*> (this) != nullptr)
            {
                list.XaddPropertyData (16, true, juce::var ((int) parameter->XgetDSPModType()));
                list.XaddPropertyData (15, true, parameterText);
                list.XaddPropertyData (13, true, project->XgetChildComponentName (d));
                list.XaddPropertyData (14, true, moduleText);
                // Channel and aux are stored from zero and shown from one: stored channel 0 reads
                // as 1, stored aux 3 as 4.
                list.XaddPropertyData (17, true, juce::var ((int) parameter->XgetDSPChannelID() + 1));
                list.XaddPropertyData (18, true, juce::var ((int) parameter->XgetDSPAuxID() + 1));
            }
            else
            {
                if (superUser())
                    list.XaddPropertyData (161, rule, nonControllable);

                list.XaddPropertyData (16, true, juce::var ((int) parameter->XgetDSPModType()));
                list.XaddPropertyData (15, true, parameterText);

                juce::StringArray entries;

                // Same layout as the generic list, with module and channel added; stored channel 1
                // and aux 0 end the entry as "Ch 2 Aux 1". The order again has to match the
                // parameter list, because row 19 removes by position.
                for (auto* each : parameters)
                    if (auto* own = dynamic_cast<XDSPQueltoParameterID*> (each))
                        entries.add (project->XgetChildComponentName (own->XgetDeviceProjectPermID()) + "\n  "
                                     + project->XgetProjectDeviceModuleName (own->XgetDeviceProjectPermID(), own->XgetModulePermID())
                                     + " (" + juce::String ((int) own->XgetModulePermID()) + "): Ch " + juce::String ((int) own->XgetDSPChannelID() + 1)
                                     + " Aux " + juce::String ((int) own->XgetDSPAuxID() + 1));

                // Not read-only in any mode, since choosing an entry here is how a binding is
                // removed.
                list.XaddPropertyData (19, false, juce::var (entries));
            }
        }
    }
    else if (bindingType == QUELTO_CONTROL_3RD_PARTY)
    {
        if (auto* parameter = dynamic_cast<XDSP3rdPartyParameterID*> (first))
        {
            // The choice counts from one, so 0 decimals is sent as 1 and 2 decimals as 3. The edit
            // of row 144 subtracts the one again; change both together.
            list.XaddPropertyData (144, rule, juce::var (parameter->XgetDecimals() + 1));
            list.XaddPropertyData (145, rule, parameter->XgetDisplayUnit());
            list.XaddPropertyData (138, rule, parameter->XgetParameterDescriptionName());
            list.XaddPropertyData (139, rule, parameter->IP);
            list.XaddPropertyData (140, rule, juce::var (parameter->PORT));
            list.XaddPropertyData (141, rule, juce::var (parameter->TRANSPORT + 1));

            // Row 142 applies to transport 0 alone, which row 141 shows as choice 1.
            if (parameter->TRANSPORT == 0)
                list.XaddPropertyData (142, rule, parameter->TCP_KEEP);

            list.XaddPropertyData (143, rule, parameter->PERIODIC_READ);
        }
    }
    else if (bindingType == QUELTO_CONTROL_GENERIC)
    {
        auto* parameter = dynamic_cast<XDSPGenericParameterID*> (first);

        // One bound parameter gets its device name and description as rows of their own; from two
        // on, the list of row 19 names the device of each instead. Decimals and unit are shown
        // from the first parameter in both cases.
        if (project != nullptr && parameter != nullptr && parameters.size() == 1)
        {
            list.XaddPropertyData (144, super, juce::var (parameter->DSP_DECIMAL + 1));
            list.XaddPropertyData (145, super, parameter->DSP_UNIT);
            list.XaddPropertyData (13, true, genericDeviceName (*project, *parameter));
            list.XaddPropertyData (163, super, controlDescription);

            if (superUser())
            {
                list.XaddPropertyData (139, rule, parameter->IP);
                list.XaddPropertyData (143, rule, parameter->PERIODIC_READ);
                list.XaddPropertyData (160, rule, juce::var (networkDelay));
                list.XaddPropertyData (161, rule, nonControllable);
            }
        }
        else if (project != nullptr && parameter != nullptr && parameters.size() >= 2)
        {
            list.XaddPropertyData (144, super, juce::var (parameter->DSP_DECIMAL + 1));
            list.XaddPropertyData (145, super, parameter->DSP_UNIT);
            list.XaddPropertyData (19, false, juce::var (genericControlList (*project, parameters)));
        }
    }
    else if (bindingType == QUELTO_CONTROL_LUA_DRIVER)
    {
        auto* parameter = dynamic_cast<XDSPGenericParameterID*> (first);

        // The rows of a single Lua-driver parameter come from the control and the parameter
        // themselves, so they appear without a project too; just the device name has to be looked
        // up there.
        if (parameter != nullptr && parameters.size() == 1)
        {
            list.XaddPropertyData (144, rule, juce::var (parameter->DSP_DECIMAL + 1));
            list.XaddPropertyData (145, rule, parameter->DSP_UNIT);
            list.XaddPropertyData (163, rule, controlDescription);
            list.XaddPropertyData (161, rule, nonControllable);
            list.XaddPropertyData (202, rule, luaObjectName (*parameter));

            if (project != nullptr)
                list.XaddPropertyData (13, true, genericDeviceName (*project, *parameter));
        }
        else if (project != nullptr && parameter != nullptr && parameters.size() >= 2)
        {
            list.XaddPropertyData (144, rule, juce::var (parameter->DSP_DECIMAL + 1));
            list.XaddPropertyData (145, rule, parameter->DSP_UNIT);
            list.XaddPropertyData (19, false, juce::var (genericControlList (*project, parameters)));
        }
    }

    int lowest = 0, highest = 0, step = 0;
    // The rows show the limits in effect, not the control's own fields. If the control's maximum
    // lies above that of its definition, row 23 shows the definition's, although an edit writes
    // the control's own field.
    XgetEffectiveRange (lowest, highest, step);
    list.XaddPropertyData (95, layoutOnly, showUnit);
    list.XaddPropertyData (23, layoutOnly, XgetDSPDisplayStirngFromDisplayRawValue (highest));
    list.XaddPropertyData (24, layoutOnly, XgetDSPDisplayStirngFromDisplayRawValue (lowest));
    list.XaddPropertyData (25, layoutOnly, XgetDSPDisplayStirngFromDisplayRawValue (step));
    return true;
}

bool XControlBaseComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // The base class has first claim on a property; the switch below sees just what it did not
    // take.
    if (XSizableComponent::XupdatePropertyAttributes (property, value))
        return true;

    // At most one of these two pointers is set, and both stay null for kinds 1 and 5. The cases
    // below test them in place of the kind, so a case that finds neither refuses the edit. The
    // generic one serves the Lua-driver kind as well.
    auto* thirdParty = bindingType == QUELTO_CONTROL_3RD_PARTY ? dynamic_cast<XDSP3rdPartyParameterID*> (parameters.getFirst()) : nullptr;
    auto* generic = (bindingType == QUELTO_CONTROL_GENERIC || bindingType == QUELTO_CONTROL_LUA_DRIVER)
                        ? dynamic_cast<XDSPGenericParameterID*> (parameters.getFirst()) : nullptr;
    const auto text = value.toString();

    auto accepted = [this]
    {
        XpropagateParentModifiedState (true);
        return true;
    };

    // Shared edit of maximum, minimum and step. The text must be a number, the raw result must
    // differ from the field, and the limits must stay apart: with a minimum of 10, a maximum of 10
    // or less brings the warning and 11 is stored.
    auto limitEdit = [&] (juce::int32& field, int check, int literal) -> bool
    {
        if (! XUtility::XisDoubleNumberString (text))
            return false;

        // The unchecked conversion is needed here: the checked one gives the current value for a
        // result outside the present range, so a limit could not be widened with it.
        const int raw = XconvertDisplayDoubleToDisplayRawValueWithoutMaxMinCheck (XUtility::XatofText (text));

        if (raw == field)
            return false;

        // Max may not reach below MIN, min not above MAX (check: +1 for max, -1 for min).
        if ((check > 0 && raw <= controlMin) || (check < 0 && raw >= controlMax))
        {
            xshowWarningMessage (XLiteral::XgetLiteral (literal));
            return false;
        }

        field = raw;

        // A step edit passes check 0 and so skips both the comparison with the limits and this
        // update, which concerns the maximum and minimum.
        if (check != 0)
            xupdateLuaControlParameterMaxMinFromUI();

        return accepted();
    };

    switch (property)
    {
        case 19:
        {
            const int index = (int) value;

            // The last remaining binding cannot be removed through this row, as a list of fewer
            // than two is refused before the position is used.
            if (parameters.size() < 2 || index < 0 || index >= parameters.size())
                return false;

            if (! XremoveDSPParameter (parameters[index]))
            {
                xshowWarningMessage (XLiteral::XgetLiteral (63));
                return false;
            }

            // The caches refer to the first bound parameter. Removing position 0 deletes that one
            // and makes another the first, so they have to be built again.
            XupdateDSPParameterCache();
            return true;
        }

        case 23: return limitEdit (controlMax, 1, 145);
        case 24: return limitEdit (controlMin, -1, 146);
        // The warning number 0 is never looked up, because check 0 cannot reach the warning.
        case 25: return limitEdit (controlStep, 0, 0);

        case 95:
            if ((bool) value == showUnit)
                return false;

            showUnit = (bool) value;
            // Must follow the assignment: the display text is made again with or without the unit,
            // and the listeners are told.
            XforceUpdateDisplayString();
            return accepted();

        case 138:
            if (thirdParty == nullptr)
                return false;

            thirdParty->XsetParameterDescriptionName (text);
            return accepted();

        case 139:
            if (thirdParty == nullptr && generic == nullptr)
                return false;

            // A conversion result of 0 means the text is refused, so an empty or zero address
            // cannot be entered if it converts to 0. What gets stored is the text as typed, not
            // the converted number.
            if (XUtility::XconvertStringToIPAddress (text) == 0)
            {
                xshowWarningMessage (XLiteral::XgetLiteral (53));
                return false;
            }

            (thirdParty != nullptr ? thirdParty->IP : generic->IP) = text;
            return accepted();

        case 140:
        {
            if (thirdParty == nullptr || (int) value == thirdParty->PORT)
                return false;

            // Port 0 and numbers above 65535 are refused before the assignment, so the parameter
            // keeps its earlier port.
            if ((int) value < 1 || (int) value > 65535)
            {
                xshowWarningMessage (XLiteral::XgetLiteral (143));
                return false;
            }

            thirdParty->PORT = (int) value;
            return accepted();
        }

        case 141:
            // The choice counts from one and the field from zero: choice 1 compares with and
            // stores transport 0.
            if (thirdParty == nullptr || (int) value - 1 == thirdParty->TRANSPORT)
                return false;

            thirdParty->TRANSPORT = (int) value - 1;
            return accepted();

        case 142:
            if (thirdParty == nullptr || (bool) value == thirdParty->TCP_KEEP)
                return false;

            thirdParty->TCP_KEEP = (bool) value;
            return accepted();

        case 143:
        {
            // The generic pointer is also set for Lua-driver controls, so the kind is tested
            // again: they have no row 143, and an edit of it is refused for them.
            auto* periodic = thirdParty != nullptr ? &thirdParty->PERIODIC_READ
                           : (generic != nullptr && bindingType == QUELTO_CONTROL_GENERIC) ? &generic->PERIODIC_READ : nullptr;

            if (periodic == nullptr || (bool) value == *periodic)
                return false;

            *periodic = (bool) value;
            return accepted();
        }

        case 144:
        {
            if (thirdParty == nullptr && generic == nullptr)
                return false;

            // Undoes the shift of the row: choice 3 means 2 decimals. Choices above 5 are refused
            // when they would change something, so 4 decimals is the most that can be chosen.
            const int decimals = (int) value - 1;
            const int current = thirdParty != nullptr ? thirdParty->XgetDecimals() : generic->DSP_DECIMAL;

            if (decimals == current)
                return accepted();

            if ((int) value > 5)
                return false;

            if (thirdParty != nullptr)
                thirdParty->XsetDecimals (decimals);
            else
                generic->DSP_DECIMAL = decimals;

            return accepted();
        }

        case 145:
        {
            if (thirdParty == nullptr && generic == nullptr)
                return false;

            bool changed = false;

            if (thirdParty != nullptr)
            {
                thirdParty->XsetDisplayUnit (text, changed);
                // A new unit leaves the number alone, so the text is put together again from the
                // current raw value. It has to come after the unit is set, because it reads the
                // unit back from the parameter.
                displayText = XDSP3rdPartyParameterID::XconvertUIRawToUIString (thirdParty->XgetDecimals(), displayRawValue)
                            + (showUnit ? thirdParty->XgetDisplayUnit() : juce::String());
            }
            else
            {
                generic->XsetDisplayUnit (text, changed);
                displayText = generic->XconvertUIRawToUIString (displayRawValue) + (showUnit ? generic->DSP_UNIT : juce::String());
            }

            return accepted();
        }

        case 160:
            if ((int) value == networkDelay)
                return false;

            networkDelay = (int) value;
            return accepted();

        case 161:
            if ((bool) value == nonControllable)
                return false;

            nonControllable = (bool) value;
            return accepted();

        case 163:
            if (bindingType != QUELTO_CONTROL_GENERIC && bindingType != QUELTO_CONTROL_LUA_DRIVER)
                return false;

            controlDescription = text;
            return accepted();

        case 202:
            // The condition itself makes the edit: the attribute is replaced as its last test,
            // reached just for a Lua-driver control with a parameter, and a failed replacement
            // refuses the edit.
            if (bindingType != QUELTO_CONTROL_LUA_DRIVER || generic == nullptr || ! generic->XreplaceKeyAttr (0, text))
                return false;

            return accepted();

        default:
            return false;
    }
}

//==============================================================================
// The action value rows that push-style controls share.

void XControlBaseComponent::xaddActionValueRows (XPropertyDataList& list, bool readOnly)
{
    const auto& texts = XgetParameterStringList();

    // Without value texts the action value is a typed entry in row 26; with them it becomes a
    // choice in row 27. Only one of the two rows is ever added.
    if (texts.isEmpty())
    {
        list.XaddPropertyData (26, readOnly, XgetDSPDisplayStirngFromDisplayRawValue (actionValue));
        return;
    }

    // Each text is paired with the value ID at the same position in the definition. Those IDs lie
    // one above the raw action value, which the edit of row 27 relies on.
    list.XsetPropertyOptions (27, texts, definitionCache != nullptr ? definitionCache->valueIDs : juce::Array<int>());
    list.XaddPropertyData (27, readOnly, XgetDSPDisplayStirngFromDisplayRawValue (actionValue));
}

// The result says whether the property belongs to these rows, not whether the edit was good:
// unusable input for row 26 or 27 still returns true, with changed left false. The caller has to
// look at changed to know whether the action value differs.
bool XControlBaseComponent::xupdateActionValueRow (QueltoPropertyID property, juce::var& value, bool& changed)
{
    changed = false;

    if (property == 26)
    {
        if (! XUtility::XisDoubleNumberString (value.toString()))
            return true;

        // Uses the range-checked conversion, unlike the limit edits, so a number outside the
        // control's limits is not stored as typed.
        const int raw = XconvertDisplayDoubleToDisplayRawValue (XUtility::XatofText (value.toString()));
        // Compared before the assignment, since afterwards the two would always be equal.
        changed = raw != actionValue;
        actionValue = raw;
        return true;
    }

    if (property == 27)
    {
        const int index = XgetParameterStringList().indexOf (value.toString());

        // Guards the lookup below: the text must be known, have an ID at its position, and that ID
        // must be at least 1, so the action value cannot become negative.
        if (index < 0 || definitionCache == nullptr || index >= definitionCache->valueIDs.size() || definitionCache->valueIDs[index] < 1)
            return true;

        // With value IDs 1, 2 and 4, choosing the third text gives index 2, ID 4 and action value
        // 3. The position alone would give 2, which is why the ID is looked up.
        const int chosen = definitionCache->valueIDs[index] - 1;
        changed = chosen != actionValue;
        actionValue = chosen;
        return true;
    }

    return false;
}
