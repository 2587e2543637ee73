/*
 * Keeps the settings of three families of panel controls in step between XML, the property list
 * and copies of the objects, and packs the mini controls into fixed-size binary records. The
 * overrides extend XControlBaseComponent: they call the inherited version and then handle their
 * own fields, while the initialisers reset their fields first. A property edit climbs to the base
 * first and falls through to the subclass only when the base has not taken it. An accepted edit
 * here marks the parent as modified. Record writing shares one table, whose write position moves
 * on from control to control.
 */
#include "model/panels/XControlFixedPanelComponents.h"

#include "definitions/XParameterDefinition.h"
#include "ids/XDSPParameterID.h"
#include "ids/images/XPelorandPanelConfig.h"
#include "services/XLabelText.h"
#include "services/XLiteral.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// The controls of the fixed-layout panels: mini wall panels, CAN wall panels and wall
// controllers. Each addresses a numbered key, knob or item of its unit.

namespace XFixedPanelDetail
{
    // Stores the low bytes of value at the given place, most significant first. It fills from the
    // last byte back, shifting value down by eight bits each time, so 500 in two bytes gives 01
    // F4. Higher bits that do not fit are dropped, and the caller must have that many bytes free.
    void writeBigEndian (unsigned char* at, juce::uint64 value, int bytes)
    {
        for (int i = bytes - 1; i >= 0; --i, value >>= 8)
            at[i] = (unsigned char) (value & 0xFF);
    }
}

//==============================================================================
const juce::String XControlMiniControlComponent::C_controllerIDTag (" CONTROLLER_ID=\"");
const juce::String XControlMiniControlComponent::C_miniLabelTag (" MINI_LABEL=\"");
const juce::String XControlMiniButtonComponent::C_reverseTag (" REVERSE=\"");
const juce::String XControlMiniButtonComponent::C_asActionTag (" AS_ACTION=\"");

void XControlMiniControlComponent::XobjectInitialize()
{
    reverse = 0;
    XControlBaseComponent::XobjectInitialize();
}

// The base part is copied before the class check, so a target of another class has already
// received the base fields when the error is logged.
void XControlMiniControlComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    auto* copy = XsameClassCast (target, *this);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlMiniControlComponent::XobjectClone: Invalid object type!");
        return;
    }

    copy->reverse = reverse;
    copy->controllerID = controllerID;
    copy->miniLabel = miniLabel;

    // actAsAction belongs to the button subclass but is copied here, so both sides are cast to it.
    // For a control that is not a button the cast gives null and the step is skipped.
    auto* button = dynamic_cast<XControlMiniButtonComponent*> (this);

    if (auto* buttonCopy = dynamic_cast<XControlMiniButtonComponent*> (target); button != nullptr && buttonCopy != nullptr)
        buttonCopy->actAsAction = button->actAsAction;
}

bool XControlMiniControlComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    // The id takes one byte in the panel record, hence the narrowing to 0..255.
    controllerID = (juce::uint8) XXMLUtility::XreadInt (element, "CONTROLLER_ID");
    miniLabel = XXMLUtility::XreadText (element, "MINI_LABEL");
    return true;
}

bool XControlMiniControlComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // The && chain stops at the first write that fails and returns false. Values equal to their
    // default are left out of the file, and the label goes through the escaping call because it is
    // free text.
    return XControlBaseComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (controllerID == 0 || XXMLUtility::XappendTagValue (stream, C_controllerIDTag, juce::String ((int) controllerID)))
        && (miniLabel.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, C_miniLabelTag, miniLabel));
}

bool XControlMiniControlComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlBaseComponent::XloadPropertyAttributes (list, editing, layout);
    // The second argument is false only when editing and layout are both on.
    list.XaddPropertyData (33, ! (editing && layout), miniLabel);
    // Rows can be removed only after the base has put its own into the list, so this has to follow
    // the base call.
    list.XremovePropertyData (95);
    return true;
}

bool XControlMiniControlComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // True from the base means it has dealt with the property, so this class must not handle it
    // again.
    if (XControlBaseComponent::XupdatePropertyAttributes (property, value))
        return true;

    if (property != 33)
        return false;

    miniLabel = value.toString();
    XpropagateParentModifiedState (true);
    return true;
}

// Appends 64-byte records to the table at its write position: one for each binding that stands,
// repeated for each DSP device when toAllDevices is set. Returns false as soon as the next record
// does not fit; records written up to then stay in the table and stay counted.
bool XControlMiniControlComponent::XwriteMiniPanelRecords (juce::HashMap<short, long long>& deviceIDs, juce::HashMap<short, long long>& dspDeviceIDs,
                                                           juce::HashMap<short, XDeviceGenericParameterID*>& genericParameters,
                                                           juce::HashMap<short, QueltoDSPType>& dspTypes, XPelorandMiniPanelConfig& table,
                                                           const juce::Array<juce::uint64>& dspDevices)
{
    using namespace XFixedPanelDetail;
    constexpr juce::uint32 recordSize = 64;

    // This comes first because the records below take their device address from the parameters
    // through XgetDevicePhysicalID.
    XupdateDSPParameterPhysicalDeviceID (deviceIDs, dspDeviceIDs, genericParameters, dspTypes);

    // A record that ends exactly at the end of the buffer still fits. This has to be asked before
    // each write, since the fills and copies below do no bounds check of their own.
    auto room = [&table] { return table.writePosition + recordSize <= XPelorandMiniPanelConfig::C_bufferSize; };
    // Position and used length grow together, and only once a record is complete, so a refused
    // record leaves neither of them changed.
    auto advance = [&table]
    {
        table.writePosition += recordSize;
        table.usedLength += recordSize;
    };

    // A binding to what the project no longer holds gets no record (the compile names its
    // control): it would address unit 0. A control left with none is written as unbound.
    juce::Array<XDSPParameterID*> standing;

    for (auto* parameter : parameters)
        if (parameter != nullptr && XbindingStands (*parameter))
            standing.add (parameter);

    if (standing.isEmpty())
    {
        if (! room())
            return false;

        // The unbound record is 0xFF throughout, including the bytes that otherwise hold the
        // controller id and the reverse flag.
        std::fill (table.buffer + table.writePosition, table.buffer + table.writePosition + recordSize, (unsigned char) 0xFF);
        advance();
        return true;
    }

    int lowest = 0, highest = 0, step = 0;
    // The range belongs to the control, not to a single binding, so it is worked out once and
    // repeated in all its records.
    XgetEffectiveRange (lowest, highest, step);
    // Two standing bindings sent to three devices give 2 x 3 = 6 records, or 384 bytes. With
    // toAllDevices set and no devices listed there are no passes, and the method returns true
    // without writing.
    const int passes = toAllDevices ? dspDevices.size() : 1;

    for (int pass = 0; pass < passes; ++pass)
    {
        for (auto* parameter : standing)
        {
            if (! room())
                return false;

            auto* record = table.buffer + table.writePosition;
            // Filling first gives the bytes that no field below covers, 40 to 63, a fixed value
            // instead of whatever the buffer held before.
            std::fill (record, record + recordSize, (unsigned char) 0xFF);
            // Field offsets are fixed: device 0-7, module 8-9, type 10, name 11-18, channel 19,
            // aux 20, parameter 21, highest 22-25, lowest 26-29, step 30-33, action value 34-37,
            // controller id 38, reverse 39. Widening one field would overwrite the next.
            writeBigEndian (record, toAllDevices ? dspDevices[pass] : parameter->XgetDevicePhysicalID(), 8);
            writeBigEndian (record + 8, parameter->XgetModulePermID(), 2);
            record[10] = parameter->XgetDSPModType();

            // The name field is exactly eight bytes wide and ends right before the channel byte at
            // 19, so the text is first fitted into an array of that size and then copied as raw
            // bytes.
            char name[8];
            XUtility::XfillCharArrayWithString (name, 8, parameter->XgetModuleDefinitionName());
            std::memcpy (record + 11, name, 8);

            record[19] = parameter->XgetDSPChannelID();
            record[20] = parameter->XgetDSPAuxID();
            record[21] = parameter->XgetDSPParamID();
            // The signed numbers go out as 32-bit two's complement, so a negative limit keeps its
            // bit pattern: -1 becomes FF FF FF FF.
            writeBigEndian (record + 22, (juce::uint32) highest, 4);
            writeBigEndian (record + 26, (juce::uint32) lowest, 4);
            writeBigEndian (record + 30, (juce::uint32) step, 4);
            writeBigEndian (record + 34, (juce::uint32) actionValue, 4);
            record[38] = controllerID;
            record[39] = reverse;
            advance();
        }
    }

    return true;
}

//==============================================================================
bool XControlMiniButtonComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! XControlMiniControlComponent::XloadXMLAttribute (element))
        return false;

    // The reverse field is declared for all mini controls, but in this family only the button
    // reads it from XML and writes it back.
    reverse = (juce::uint8) XXMLUtility::XreadInt (element, "REVERSE");
    actAsAction = XXMLUtility::XreadFlag (element, "AS_ACTION");
    return true;
}

bool XControlMiniButtonComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    return XControlMiniControlComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (reverse == 0 || XXMLUtility::XappendTagValue (stream, C_reverseTag, juce::String ((int) reverse)))
        && (! actAsAction || XXMLUtility::XappendTagValue (stream, C_asActionTag, "TRUE"));
}

bool XControlMiniButtonComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlMiniControlComponent::XloadPropertyAttributes (list, editing, layout);

    const bool layoutOnly = ! (editing && layout);
    // Only the value 1 shows as switched on; another non-zero number from the XML shows as off but
    // is written back as it was.
    list.XaddPropertyData (32, layoutOnly, reverse == 1);
    // The row carries the label text itself, not a number. The update compares against the same
    // label 780, so both places must use the same pair of labels.
    list.XaddPropertyData (28, layoutOnly, XLabelText::XgetLabel (actAsAction ? 780 : 781));

    if (actAsAction)
        xaddActionValueRows (list, layoutOnly);

    for (auto row : { 23, 24, 25 })
        list.XremovePropertyData (row);

    return true;
}

// Returns true only when something was taken over. An unknown property and a value that changes
// nothing both give false, and neither marks the parent as modified.
bool XControlMiniButtonComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XControlMiniControlComponent::XupdatePropertyAttributes (property, value))
        return true;

    bool changed = false;

    switch (property)
    {
        case 26:
        case 27:
            // The helper reports through the changed reference whether the action value really
            // moved.
            xupdateActionValueRow (property, value, changed);
            break;

        case 28:
        {
            // Text other than label 780 counts as the choice of label 781.
            const bool wanted = value.toString() == XLabelText::XgetLabel (780);
            changed = wanted != actAsAction;

            if (changed)
            {
                actAsAction = wanted;
                // The action value has to follow the mode: a new action button starts at the
                // lowest value of its range, and -1 stands for no action value when the mode is
                // left.
                actionValue = wanted ? XgetLowestActionValue() : -1;
            }
            break;
        }

        case 32:
            // The flag is stored as a number, and setting it counts as a change even if it was
            // already the same.
            reverse = (bool) value ? 1 : 0;
            changed = true;
            break;

        default:
            return false;
    }

    if (! changed)
        return false;

    XpropagateParentModifiedState (true);
    return true;
}

//==============================================================================
const juce::String XControlCANControlComponent::C_controlIDTag (" CONTROL_ID=\"");

void XControlCANControlComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    if (auto* copy = XsameClassCast (target, *this))
        copy->controlID = controlID;
    else
        XLogger::Xlog (XLOG_ERROR, "XControlCANControlComponent::XobjectClone: Invalid object type!");
}

bool XControlCANControlComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    // The panel templates number their keys with CONTROLLER_ID; without this every key of a
    // panel made from a template would answer as key 0.
    const auto* name = element->hasAttribute ("CONTROL_ID") ? "CONTROL_ID" : "CONTROLLER_ID";
    // CONTROL_ID wins when both attributes are present. Saving writes only CONTROL_ID, so a key
    // read from a template carries its number under that name from the next save on.
    controlID = (juce::uint8) XXMLUtility::XreadInt (element, name);
    return true;
}

bool XControlCANControlComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // Key 0 is the default and is not written.
    return XControlBaseComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (controlID == 0 || XXMLUtility::XappendTagValue (stream, C_controlIDTag, juce::String ((int) controlID)));
}

bool XControlCANControlComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlBaseComponent::XloadPropertyAttributes (list, editing, layout);
    list.XremovePropertyData (95);
    return true;
}

//==============================================================================
const juce::String XControlZorumControlComponent::C_controllerIDTag (" CONTROLLER_ID=\"");
const juce::String XControlZorumControlComponent::C_labelTag (" ZORUM_LABEL=\"");
const juce::String XControlZorumControlComponent::C_reverseTag (" REVERSE=\"");
const juce::String XControlZorumControlComponent::C_actionTypeTag (" ACTION_TYPE=\"");
const juce::String XControlZorumControlComponent::C_onTextTag (" TOGGLE_ON_TEXT=\"");
const juce::String XControlZorumControlComponent::C_offTextTag (" TOGGLE_OFF_TEXT=\"");
const juce::String XControlZorumControlComponent::C_advanceTag (" ADVANCE=\"");
const juce::String XControlZorumControlComponent::C_labelImageTag (" LABEL_IMAGE=\"");
const juce::String XControlZorumControlComponent::C_imageTag (" IMAGE=\"");
const juce::String XControlZorumControlComponent::C_imageDataTag (" IMAGE_DATA=\"");
const juce::String XControlZorumControlComponent::C_sliderTimeoutTag (" SLIDER_TIMEOUT=\"");
const juce::String XControlZorumControlComponent::C_optionTag (" OPT_STR=\"");

void XControlZorumControlComponent::XobjectInitialize()
{
    controllerID = 0;
    label = {};
    reverse = 0;
    actionType = 0;
    onText = offText = {};
    options.clear();
    advanceOnly = labelImage = false;
    imageName = {};
    imageData.reset();
    sliderTimeout = 0;
    XControlBaseComponent::XobjectInitialize();
}

void XControlZorumControlComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    auto* copy = XsameClassCast (target, *this);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlZorumControlComponent::XobjectClone: Invalid object type!");
        return;
    }

    copy->controllerID = controllerID;
    copy->label = label;
    copy->reverse = reverse;
    copy->actionType = actionType;
    copy->onText = onText;
    copy->offText = offText;
    copy->options = options;
    copy->advanceOnly = advanceOnly;
    copy->labelImage = labelImage;
    copy->imageName = imageName;
    copy->sliderTimeout = sliderTimeout;

    // Cloning onto itself leaves the image alone. For another target an empty image is passed on
    // as a reset, so an image the target held before does not survive.
    if (copy != this)
    {
        if (imageData.isEmpty())
            copy->imageData.reset();
        else
            copy->imageData = imageData;
    }
}

void XControlZorumControlComponent::XsetGenericControlOptionStringList (const juce::String& text)
{
    // addTokens appends to the array, so without the clear a second call would add the new items
    // behind the old ones. Empty text leaves an empty list.
    options.clear();

    if (text.isNotEmpty())
        options.addTokens (text, C_optionStringTokens, C_optionStringQuotes);
}

void XControlZorumControlComponent::XsetLabelImageFileName (const juce::String& name)
{
    imageName = name;
    XpropagateParentModifiedState (true);
}

const juce::StringArray& XControlZorumControlComponent::XgetParameterStringList()
{
    // A generic control has its own item list; for other binding types the base supplies the
    // strings.
    return bindingType == QUELTO_CONTROL_GENERIC ? options : XControlBaseComponent::XgetParameterStringList();
}

juce::String XControlZorumControlComponent::XgetDSPDisplayStringFromDSPValue (int dspRaw)
{
    if (bindingType != QUELTO_CONTROL_GENERIC)
        return XControlBaseComponent::XgetDSPDisplayStringFromDSPValue (dspRaw);

    // The item lookup works on display raw values, so the DSP value is converted to a display
    // number and then to its display raw form first.
    return XgetDSPDisplayStirngFromDisplayRawValue (XconvertDisplayDoubleToDisplayRawValue (XconvertDSPtoDoubleDisplayValue (dspRaw)));
}

juce::String XControlZorumControlComponent::XgetDSPDisplayStirngFromDisplayRawValue (int displayRaw)
{
    // A list item per step from MIN; no step of at least 1 gives no items.
    if (bindingType == QUELTO_CONTROL_GENERIC && controlStep >= 1 && displayRaw >= controlMin && displayRaw <= controlMax)
    {
        // With a minimum of 10 and a step of 5, the value 20 gives (20 - 10) / 5 = 2, the third
        // item; 22 gives the same item because the division drops the remainder. The subtraction
        // is done in 64 bits since a wide range with a negative minimum could overflow an int.
        const auto index = ((juce::int64) displayRaw - controlMin) / controlStep;

        // The list may be shorter than the range has steps; values beyond its end get the base
        // text.
        if (index < options.size())
            return options[(int) index];
    }

    return XControlBaseComponent::XgetDSPDisplayStirngFromDisplayRawValue (displayRaw);
}

bool XControlZorumControlComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    controllerID = (juce::uint8) XXMLUtility::XreadInt (element, "CONTROLLER_ID");
    label = XXMLUtility::XreadText (element, "ZORUM_LABEL");
    reverse = (juce::uint8) XXMLUtility::XreadInt (element, "REVERSE");
    actionType = XXMLUtility::XreadInt (element, "ACTION_TYPE");
    onText = XXMLUtility::XreadText (element, "TOGGLE_ON_TEXT");
    offText = XXMLUtility::XreadText (element, "TOGGLE_OFF_TEXT");
    advanceOnly = XXMLUtility::XreadFlag (element, "ADVANCE");
    XsetGenericControlOptionStringList (XXMLUtility::XreadText (element, "OPT_STR"));
    labelImage = XXMLUtility::XreadFlag (element, "LABEL_IMAGE");
    imageName = XXMLUtility::XreadText (element, "IMAGE");
    // fromBase64Encoding leaves the block as it is when the text is empty, so without the reset a
    // reload would keep the previous image.
    imageData.reset();
    imageData.fromBase64Encoding (XXMLUtility::XreadText (element, "IMAGE_DATA"));
    sliderTimeout = XXMLUtility::XreadInt (element, "SLIDER_TIMEOUT");
    // Set after the base load so that the action type decides: true for type 2, false for the
    // others.
    forceSend = actionType == 2;
    return true;
}

bool XControlZorumControlComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    // Empty text counts as success, so that an omitted attribute does not break the && chain
    // below.
    auto text = [stream] (const juce::String& value, const juce::String& tag)
    {
        return value.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, tag, value);
    };

    juce::StringArray escaped;

    // Items are escaped one by one before they are joined. The joined string then goes out through
    // the call that does not escape, as a second pass would escape the escapes.
    for (auto& item : options)
        escaped.add (XXMLUtility::XconvertTextForXML (item));

    // Attributes are written in this order until one fails, which makes the result false with the
    // earlier ones already in the stream. Reverse is written only when it is exactly 1.
    return XControlBaseComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm)
        && (controllerID == 0 || XXMLUtility::XappendTagValue (stream, C_controllerIDTag, juce::String ((int) controllerID)))
        && text (label, C_labelTag)
        && (reverse != 1 || XXMLUtility::XappendTagValue (stream, C_reverseTag, "1"))
        && (actionType == 0 || XXMLUtility::XappendTagValue (stream, C_actionTypeTag, juce::String (actionType)))
        && text (onText, C_onTextTag)
        && text (offText, C_offTextTag)
        && (! advanceOnly || XXMLUtility::XappendTagValue (stream, C_advanceTag, "TRUE"))
        && (! labelImage || XXMLUtility::XappendTagValue (stream, C_labelImageTag, "TRUE"))
        && text (imageName, C_imageTag)
        && (imageData.isEmpty() || XXMLUtility::XappendTagValue (stream, C_imageDataTag, imageData.toBase64Encoding()))
        && (sliderTimeout == 0 || XXMLUtility::XappendTagValue (stream, C_sliderTimeoutTag, juce::String (sliderTimeout)))
        && (options.isEmpty() || XXMLUtility::XappendTagValue (stream, C_optionTag, escaped.joinIntoString (",")));
}

bool XControlZorumControlComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    XControlBaseComponent::XloadPropertyAttributes (list, editing, layout);

    const bool layoutOnly = ! (editing && layout);
    list.XremovePropertyData (95);

    if (! parameters.isEmpty())
    {
        // The row counts from 1 while actionType counts from 0, so type 2 shows as 3. The update
        // subtracts the 1 again; both sides must change together.
        list.XaddPropertyData (178, layoutOnly, juce::var (actionType + 1));
        list.XaddPropertyData (183, layoutOnly, advanceOnly);
    }

    if (actionType == 3)
    {
        // A stored timeout of 0 is shown as 99, and the update turns 99 back into 0.
        list.XaddPropertyData (179, layoutOnly, juce::var (sliderTimeout == 0 ? 99 : sliderTimeout));
    }
    else
    {
        // Rows 23 to 25 stay only for action type 3.
        for (auto row : { 23, 24, 25 })
            list.XremovePropertyData (row);
    }

    // The reverse flag and the on and off texts are offered for types 1 and 5 only; the stored
    // values are kept when the type changes.
    if (actionType == 1 || actionType == 5)
    {
        list.XaddPropertyData (32, layoutOnly, reverse == 1);
        list.XaddPropertyData (78, layoutOnly, onText);
        list.XaddPropertyData (79, layoutOnly, offText);
    }

    if (actionType == 2)
        xaddActionValueRows (list, layoutOnly);

    return true;
}

bool XControlZorumControlComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    if (XControlBaseComponent::XupdatePropertyAttributes (property, value))
        return true;

    const auto text = value.toString();
    // Starts as true, unlike in the mini button: the simple cases just assign and break, those
    // that refuse a value return false themselves, and only the action value helper may clear it.
    bool changed = true;

    switch (property)
    {
        case 26:
        case 27:
            xupdateActionValueRow (property, value, changed);
            break;

        case 32: reverse = (bool) value ? 1 : 0; break;

        case 33:
            // A label of exactly the maximum length is accepted. A refused label shows a warning
            // and leaves the old one in place.
            if (text.length() > C_maximumLabelLength)
            {
                xshowWarningMessage (XLiteral::XgetLiteral (473) + juce::String (C_maximumLabelLength));
                return false;
            }

            if (text.isEmpty())
            {
                xshowWarningMessage (XLiteral::XgetLiteral (474));
                return false;
            }

            label = text;
            break;

        case 78: onText = text; break;
        case 79: offText = text; break;

        case 178:
        {
            // The number is actionType + 1, as the property list shows it: 5 asks for type 4, 3
            // for type 2.
            const int option = (int) value;

            if (option == 5)
            {
                int lowest = 0, highest = 0, step = 0;
                XgetEffectiveRange (lowest, highest, step);

                // Type 4 is refused when the range has too many steps: 0 to 100 by 10 gives 10 to
                // compare with the limit. The 64-bit difference avoids overflow, and jmax keeps a
                // step of 0 from dividing by zero.
                if (((juce::int64) highest - lowest) / juce::jmax (1, step) > C_maximumListItems)
                {
                    xshowWarningMessage (XLiteral::XgetLiteral (425) + juce::String (C_maximumListItems));
                    return false;
                }

                if (actionType == 4)
                    return false;

                actionType = 4;
                actionValue = -1;
                break;
            }

            // Type 0 cannot be chosen here, and picking the current type again is no change.
            if (option == 1 || option - 1 == actionType)
                return false;

            actionType = option - 1;
            // Only type 2 carries an action value and starts at the lowest one; the other types
            // get -1, so no value from an earlier type is left behind.
            actionValue = actionType == 2 ? XgetLowestActionValue() : -1;
            break;
        }

        case 179: sliderTimeout = (int) value == 99 ? 0 : (int) value; break;
        case 183: advanceOnly = (bool) value; break;

        default:
            return false;
    }

    if (! changed)
        return false;

    // Reached only by accepted changes, so a refused or unchanged value does not mark the panel as
    // modified.
    XpropagateParentModifiedState (true);
    return true;
}
