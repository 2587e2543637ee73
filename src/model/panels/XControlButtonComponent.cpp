/*
 * Holds the state of one panel button and carries it between memory, the panel XML and the
 * editor's property rows. The kind number in buttonType steers the work: small tests on it decide
 * which rows are offered, which picture attributes are written and whether forceSend is switched
 * on. Each override runs its base class counterpart as well, and where that call can refuse or has
 * already handled the request, the method ends there. Edits arrive one row at a time and mark the
 * parent as modified only when something changed. Each picture is a name, a block of bytes and
 * flags that tell where the two came from, and these have to be kept in step.
 */
#include "model/panels/XControlButtonComponent.h"

#include "model/panels/XPanelImageFiles.h"
#include "model/panels/XPanelUnitImageNames.h"
#include "services/XCopyText.h"
#include "services/XLogger.h"
#include "services/XPropertyDataList.h"
#include "services/XSameClassCast.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// Each tag holds its leading space and opening quote, so a writer supplies only the value and the
// append helper has to close the quote. The loader spells the bare attribute names as literals, so
// a renamed tag must be changed there too or saved panels lose the value on reading.
const juce::String XControlButtonComponent::C_buttonOffTextTag (" BUTTON_TEXT=\"");
const juce::String XControlButtonComponent::C_buttonOnTextTag (" BUTTON_ON_TEXT=\"");
const juce::String XControlButtonComponent::C_buttonOffColorTag (" BUTTON_OFF_COLOR=\"");
const juce::String XControlButtonComponent::C_buttonImageNameTag (" BUTTON_IMG_NAME=\"");
const juce::String XControlButtonComponent::C_buttonOnImageNameTag (" BUTTON_ON_IMG_NAME=\"");
const juce::String XControlButtonComponent::C_buttonImageDataTag (" BUTTON_IMG_DATA=\"");
const juce::String XControlButtonComponent::C_buttonOnImageDataTag (" BUTTON_ON_IMG_DATA=\"");
const juce::String XControlButtonComponent::C_buttonImgLocationTag (" IMG_SYS=\"");
const juce::String XControlButtonComponent::C_buttonOnImgLocationTag (" ON_IMG_SYS=\"");
const juce::String XControlButtonComponent::C_buffonTypeTag (" BUTTON_TYPE=\"");
const juce::String XControlButtonComponent::C_buttonNameTag (" NAME=\"");
const juce::String XControlButtonComponent::C_buttonReverseTag (" REVERSE=\"");
const juce::String XControlButtonComponent::C_buttonMomentaryMinHoldTimeTag (" BUTTON_MIN_HOLD_TIME=\"");
const juce::String XControlButtonComponent::C_buttonMomentaryRepeatTimeTag (" BUTTON_REPEAT_TIME=\"");
const juce::String XControlButtonComponent::C_pelconsoleButtonTypeTag (" DEF_NAME=\"");

namespace XControlButtonDetail
{
    /** The legacy definition names and the kinds they stand for. */
    const std::pair<const char*, int> buttonLegacyKinds[] = {
        { "ActionButton", 1 }, { "ActionColourButton", 2 }, { "ActionRoundButton", 3 },
        { "ToggleButton", 4 }, { "ToggleColorButton", 5 }, { "ToggleRoundButton", 6 }
    };

    // Kinds with a separate caption for the on state. Kind 4 is the one that has this caption but
    // no off colour, which is why hasOffColour has its own list.
    bool hasOnLabel (int kind)   { return kind == 4 || kind == 5 || kind == 6 || kind == 10 || kind == 11 || kind == 13; }
    bool hasOffColour (int kind) { return kind == 5 || kind == 6 || kind == 10 || kind == 11 || kind == 13; }

    void copyBlock (const juce::MemoryBlock& source, juce::MemoryBlock& target)
    {
        // The framework's copy of an empty block hands a null pointer to memcpy.
        if (source.isEmpty())
            target.reset();
        else
            target = source;
    }
}

using namespace XControlButtonDetail;

// Own fields are set first, then the base resets its part. forceSend and onlineAvailable must
// follow the base call so that the values given here are the ones that stand. forceSend is true
// because the starting kind, 1, is a push kind.
void XControlButtonComponent::XobjectInitialize()
{
    buttonType = 1;
    offText = onText = {};
    offImageName = onImageName = {};
    offColour = {};
    offImageInDeviceList = onImageInDeviceList = true;
    offImageChanged = onImageChanged = false;
    offImageNameChosen = onImageNameChosen = false;
    offImageDataGiven = onImageDataGiven = false;
    invert = false;
    minimumHoldTime = 50;
    repeatTime = 0;

    XControlBaseComponent::XobjectInitialize();
    forceSend = true;
    onlineAvailable = false;
}

void XControlButtonComponent::XobjectClone (XBaseObject* target, bool deep)
{
    XControlBaseComponent::XobjectClone (target, deep);

    // The base part has already been copied when the class is checked. A null result therefore
    // leaves a target with base fields taken over and none of the button's own.
    auto* copy = XsameClassCast (target, *this);

    if (copy == nullptr)
    {
        XLogger::Xlog (XLOG_ERROR, "XControlButtonComponent::XobjectClone: Invalid object type!");
        return;
    }

    copy->buttonType = buttonType;
    XcopyText (copy->offText, offText);
    XcopyText (copy->onText, onText);
    XcopyText (copy->offImageName, offImageName);
    XcopyText (copy->onImageName, onImageName);
    XcopyText (copy->offColour, offColour);

    // Cloning an object onto itself leaves both picture blocks untouched.
    if (copy != this)
    {
        copyBlock (offImageData, copy->offImageData);
        copyBlock (onImageData, copy->onImageData);
    }

    copy->offImageInDeviceList = offImageInDeviceList;
    copy->onImageInDeviceList = onImageInDeviceList;
    copy->offImageChanged = offImageChanged;
    copy->onImageChanged = onImageChanged;
    copy->offImageNameChosen = offImageNameChosen;
    copy->onImageNameChosen = onImageNameChosen;
    copy->offImageDataGiven = offImageDataGiven;
    copy->onImageDataGiven = onImageDataGiven;
    copy->invert = invert;
    copy->minimumHoldTime = minimumHoldTime;
    copy->repeatTime = repeatTime;
}

// Success means the bytes now follow from the name, so the "given" flag is cleared. On failure the
// method returns before that line and the flag keeps its value. The "chosen" flag is passed along
// because names typed by the user and names read from a file are held to different folder rules.
bool XControlButtonComponent::XloadButtonImageDataFromFile (const juce::String& fileName, juce::String& error)
{
    if (! XPanelImageFiles::XloadImageFileByName (fileName, offImageNameChosen, offImageData, error))
        return false;

    offImageDataGiven = false;
    return true;
}

bool XControlButtonComponent::XloadButtonOnImageDataFromFile (const juce::String& fileName, juce::String& error)
{
    if (! XPanelImageFiles::XloadImageFileByName (fileName, onImageNameChosen, onImageData, error))
        return false;

    onImageDataGiven = false;
    return true;
}

void XControlButtonComponent::XaddPanelImages (XPelorandPanelImageConfig& images, QueltoResultStatus& status, juce::String& message)
{
    XaddPanelImage (images, offImageData, offImageName, false, status, message);
    XaddPanelImage (images, onImageData, onImageName, false, status, message);
}

//==============================================================================
bool XControlButtonComponent::XloadXMLAttribute (juce::XmlElement* element)
{
    // The base attributes come first, and a refusal there leaves the button's own fields as they
    // were.
    if (! XControlBaseComponent::XloadXMLAttribute (element))
        return false;

    offText = XXMLUtility::XreadText (element, "BUTTON_TEXT");
    onText = XXMLUtility::XreadText (element, "BUTTON_ON_TEXT");
    offImageName = XXMLUtility::XreadText (element, "BUTTON_IMG_NAME");
    onImageName = XXMLUtility::XreadText (element, "BUTTON_ON_IMG_NAME");
    offColour = XXMLUtility::XreadText (element, "BUTTON_OFF_COLOR");
    // Names read from a document were not picked by the user in this session, so a later load by
    // name treats them as coming from a file.
    offImageNameChosen = onImageNameChosen = false;

    offImageDataGiven = element->hasAttribute ("BUTTON_IMG_DATA");
    onImageDataGiven = element->hasAttribute ("BUTTON_ON_IMG_DATA");

    // The text is in JUCE's own MemoryBlock form, which puts the byte count and a dot before the
    // characters. It is not interchangeable with standard Base64.
    if (offImageDataGiven)
        offImageData.fromBase64Encoding (XXMLUtility::XreadText (element, "BUTTON_IMG_DATA"));

    if (onImageDataGiven)
        onImageData.fromBase64Encoding (XXMLUtility::XreadText (element, "BUTTON_ON_IMG_DATA"));

    // An attribute alone is not enough: the flag stays true only when the block really holds
    // bytes.
    offImageDataGiven = offImageDataGiven && ! offImageData.isEmpty();
    onImageDataGiven = onImageDataGiven && ! onImageData.isEmpty();

    offImageInDeviceList = XXMLUtility::XreadFlag (element, "IMG_SYS");
    onImageInDeviceList = XXMLUtility::XreadFlag (element, "ON_IMG_SYS");

    // NAME serves as the caption of both states when neither has its own. With NAME="Mute" and no
    // other caption, both become "Mute"; a single non-empty caption is enough to make NAME
    // ignored.
    if (offText.isEmpty() && onText.isEmpty())
        onText = offText = XXMLUtility::XreadText (element, "NAME");

    invert = XXMLUtility::XreadFlag (element, "REVERSE");
    minimumHoldTime = XXMLUtility::XreadInt (element, "BUTTON_MIN_HOLD_TIME", 50);
    repeatTime = XXMLUtility::XreadInt (element, "BUTTON_REPEAT_TIME");
    buttonType = XXMLUtility::XreadInt (element, "BUTTON_TYPE");
    legacyDefinitionName = XXMLUtility::XreadText (element, "DEF_NAME");

    // Push kinds need forceSend whatever the base loader read. For other kinds the base loader's
    // value is kept.
    if (XisPushKind (buttonType))
        forceSend = true;

    // A non-zero BUTTON_TYPE wins over DEF_NAME. With type 0, "ToggleButton" gives kind 4, while a
    // name that is not in the table leaves the kind at 0. The push test is repeated because the
    // first one ran before the kind was known.
    if (buttonType == 0 && legacyDefinitionName.isNotEmpty())
    {
        for (auto& legacy : buttonLegacyKinds)
            if (legacyDefinitionName == legacy.first)
                buttonType = legacy.second;

        if (XisPushKind (buttonType))
            forceSend = true;
    }

    return true;
}

bool XControlButtonComponent::XupdateXMLAttribute (juce::FileOutputStream* stream, bool touchPanelForm, bool panelFileForm)
{
    if (! XControlBaseComponent::XupdateXMLAttribute (stream, touchPanelForm, panelFileForm))
        return false;

    // These helpers return true when there is nothing to write, so a skipped attribute does not
    // break the chain of && below. False means that a write failed.
    auto text = [stream] (bool when, const juce::String& value, const juce::String& tag)
    {
        return ! when || value.isEmpty() || XXMLUtility::XappendEscapedTagValue (stream, tag, value);
    };
    auto data = [stream] (bool when, const juce::String& name, const juce::MemoryBlock& block, bool given, const juce::String& tag)
    {
        return ! when || ! XPanelImageFiles::XwritesImageData (name, block, given) || XXMLUtility::XappendTagValue (stream, tag, block.toBase64Encoding());
    };
    auto flag = [stream] (bool when, const juce::String& tag) { return ! when || XXMLUtility::XappendTagValue (stream, tag, "TRUE"); };

    // Kind 7 writes one picture, kinds 8 and 12 write both, and the rest write none. Pictures left
    // over from an earlier kind stay in memory but are not saved.
    const bool image = XisImageKind (buttonType);
    const bool onImage = XhasOnImage (buttonType);

    // What a unit receives names the pictures its image list sends under that list's names.
    const auto offName = XPanelUnitImageNames::XnameOf (offImageData, offImageName);
    const auto onName = XPanelUnitImageNames::XnameOf (onImageData, onImageName);

    // The chain stops at the first failed write, and attributes already written remain in the
    // stream. Defaults are left out: a hold time of 50 is not written and the loader supplies 50
    // again, while 120 is written. Kind 0 is also left out, so that DEF_NAME can still decide the
    // kind on the next load. NAME repeats the on caption and, like DEF_NAME, goes only into the
    // panel file form.
    return text (true, offText, C_buttonOffTextTag)
        && text (true, onText, C_buttonOnTextTag)
        && text (true, offColour, C_buttonOffColorTag)
        && text (image, offName, C_buttonImageNameTag)
        && text (onImage, onName, C_buttonOnImageNameTag)
        && data (image, offName, offImageData, offImageDataGiven, C_buttonImageDataTag)
        && data (onImage, onName, onImageData, onImageDataGiven, C_buttonOnImageDataTag)
        && flag (image && XPanelUnitImageNames::XmarkOf (offImageData, offImageInDeviceList), C_buttonImgLocationTag)
        && flag (onImage && XPanelUnitImageNames::XmarkOf (onImageData, onImageInDeviceList), C_buttonOnImgLocationTag)
        && (buttonType == 0 || XXMLUtility::XappendTagValue (stream, C_buffonTypeTag, juce::String (buttonType)))
        && text (panelFileForm, onText, C_buttonNameTag)
        && flag (invert, C_buttonReverseTag)
        && (minimumHoldTime < 51 || XXMLUtility::XappendTagValue (stream, C_buttonMomentaryMinHoldTimeTag, juce::String (minimumHoldTime)))
        && (repeatTime <= 0 || XXMLUtility::XappendTagValue (stream, C_buttonMomentaryRepeatTimeTag, juce::String (repeatTime)))
        && text (panelFileForm, legacyDefinitionName, C_pelconsoleButtonTypeTag);
}

//==============================================================================
bool XControlButtonComponent::XloadPropertyAttributes (XPropertyDataList& list, bool editing, bool layout)
{
    // The base rows must be in the list first, because row 7 is taken out again at the end for
    // kinds 1 and 4.
    XControlBaseComponent::XloadPropertyAttributes (list, editing, layout);

    const bool rule = XgetLayoutReadOnly (editing, layout);
    list.XaddPropertyData (88, rule, juce::var (buttonType));

    if (hasOnLabel (buttonType))
        list.XaddPropertyData (78, rule, onText);

    // Image kinds show picture names in place of the off caption. Kind 7 offers only row 81, while
    // kinds 8 and 12 offer rows 80 and 81.
    if (! XisImageKind (buttonType))
        list.XaddPropertyData (79, rule, offText);

    if (XhasOnImage (buttonType))
        list.XaddPropertyData (80, rule, onImageName);

    if (XisImageKind (buttonType))
        list.XaddPropertyData (81, rule, offImageName);

    list.XaddPropertyData (32, rule, invert);

    if (XisPushKind (buttonType))
        xaddActionValueRows (list, rule);

    if (hasOffColour (buttonType))
        list.XaddPropertyData (82, rule, offColour);

    if (XisMomentaryKind (buttonType))
    {
        list.XaddPropertyData (176, rule, juce::var (minimumHoldTime));
        list.XaddPropertyData (177, rule, juce::var (repeatTime));
    }

    if (buttonType == 1 || buttonType == 4)
        list.XremovePropertyData (7);

    return true;
}

bool XControlButtonComponent::XupdatePropertyAttributes (QueltoPropertyID property, juce::var& value)
{
    // A row the base accepts is finished here and does not reach the switch.
    if (XControlBaseComponent::XupdatePropertyAttributes (property, value))
        return true;

    const auto text = value.toString();
    bool changed = false;

    switch (property)
    {
        case 26:
        case 27:
            xupdateActionValueRow (property, value, changed);
            break;

        case 32: invert = (bool) value; changed = true; break;
        case 78: onText = text; changed = true; break;
        case 79: offText = text; changed = true; break;
        case 80:
            // Changing the row may alter name, bytes and flags together. The "chosen" flag is only
            // ever raised here, so a later edit without effect does not take back the user's
            // choice.
            changed = XPanelImageFiles::XapplyImageRow (text, onImageName, onImageData, onImageChanged, onImageDataGiven);
            onImageNameChosen = onImageNameChosen || changed;
            break;

        case 81:
            changed = XPanelImageFiles::XapplyImageRow (text, offImageName, offImageData, offImageChanged, offImageDataGiven);
            offImageNameChosen = offImageNameChosen || changed;
            break;

        // The default colour is stored as an empty text, which the writer then leaves out.
        case 82: offColour = text == XUtility::C_defaultColourName ? juce::String() : text; changed = true; break;

        case 88:
        {
            const int kind = (int) value;

            if (kind == buttonType)
                break;

            // Going from kind 4 to 1 starts with the lowest action value, whereas going from 1 to
            // 2 keeps the value already chosen. The control range and step are unset in both
            // cases.
            if (XisPushKind (kind))
            {
                if (! XisPushKind (buttonType))
                    actionValue = XgetLowestActionValue();

                forceSend = true;
                controlMax = C_unset;
                controlMin = C_unsetMinimum;
                controlStep = C_unset;
            }
            else
            {
                // Only a button that was a push kind has its action value dropped to -1; a change
                // from 4 to 5 leaves it alone.
                if (XisPushKind (buttonType))
                    actionValue = -1;

                forceSend = false;
            }

            // The kind is stored last because the tests above still need the old one.
            buttonType = kind;
            changed = true;
            break;
        }

        case 176:
        {
            changed = (int) value != minimumHoldTime;
            // Anything below 51 is stored as 50, the same limit under which the writer omits the
            // attribute. An entry of 30 becomes 50, and 51 is kept.
            minimumHoldTime = (int) value < 51 ? 50 : (int) value;
            break;
        }

        case 177:
            changed = (int) value != repeatTime;
            repeatTime = (int) value;
            break;

        default:
            return false;
    }

    // False covers both an unknown row and an edit without effect, and in neither case is the
    // parent marked as modified.
    if (! changed)
        return false;

    XpropagateParentModifiedState (true);
    return true;
}
