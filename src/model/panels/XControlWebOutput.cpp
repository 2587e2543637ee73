/*
 * Turns panel controls into the script objects, markup and server binding lines of generated web
 * pages. For each control, XgenerateWebFiles opens a script object, has XwriteWebControlFields add
 * the shared fields, appends the fields of its kind, closes the object and writes markup whose
 * element ids are built from componentID. On the way, the control hash collects the page indexes
 * on which each parameter appears. XgenerateWebConfigFiles later uses up that hash to write one
 * line per parameter, so the pages have to be generated before the configuration. Text goes
 * through XwebString for the script and through XML conversion for the configuration.
 */
#include "model/panels/XControlButtonComponent.h"
#include "model/panels/XControlDialComponent.h"
#include "model/panels/XControlIndicatorComponents.h"
#include "model/panels/XControlPresetComponents.h"
#include "model/panels/XPanelUnitImageNames.h"

#include "definitions/XParameterDefinition.h"
#include "ids/XDSPBrimcastelParameterID.h"
#include "ids/XGenericParameterID.h"
#include "services/XLogger.h"
#include "services/XUtility.h"
#include "services/XXMLUtility.h"

// What the controls write into generated web control pages: the control fields shared by every
// control, each kind's script object and markup, and the binding lines that tell the unit's web
// server which parameters each page shows.

namespace XControlWebText
{
    juce::String deviceHex (juce::uint64 id)
    {
        // Pads to twelve hex digits, so 0x1A2B becomes 0x000000001A2B. The cast makes the argument
        // match the ll length in the format.
        return "0x" + juce::String::formatted ("%012llX", (unsigned long long) id);
    }

    /** Values joined by ", ". */
    template <typename Function>
    juce::String list (const juce::Array<XDSPParameterID*>& parameters, Function&& valueOf)
    {
        // Each pointer is dereferenced, so the caller passes an array already cleared of nulls.
        // The order is kept, which lets the page match the entries of several lists by index.
        juce::StringArray values;

        for (auto* parameter : parameters)
            values.add (valueOf (*parameter));

        return values.joinIntoString (", ");
    }

    /** The most texts a mapped value list is written with: a definition's raw range may be the
        whole 32-bit range, which no page could list. */
    constexpr juce::int64 maximumMappedTexts = 65536;

    /** The value texts of a mapped parameter: the control's dynamic names when it has them for
        its range, else the definition's text of every raw value. */
    juce::StringArray mappedTexts (const XControlBaseComponent& control, const XParameterDefinition& definition)
    {
        // The count is the size of the overlap between the definition's range and the control's.
        // Raw 0 to 10 with control 2 to 5 gives 5 - 2 + 1 = 4. It is computed in 64 bits because
        // the full 32-bit range has more values than a 32-bit integer can count.
        juce::StringArray texts;
        auto count = (juce::int64) juce::jmin (definition.rawMaximum, control.controlMax)
                   - (juce::int64) juce::jmax (definition.rawMinimum, control.controlMin) + 1;

        // Ranges that do not meet give a negative count: raw 0 to 3 with control 6 to 9 gives 3 -
        // 6 + 1 = -2. Such a control falls back to the definition's texts, as does one without
        // dynamic names.
        if (count < 0 || ! control.hasDynamicNames)
            count = 0;

        if (count > 0)
        {
            // Surplus names are cut off at the count. Too few are not filled up from the
            // definition, so three names for four values give three texts.
            for (int i = 0; i < control.dynamicNames.size() && i < count; ++i)
                texts.add (control.dynamicNames[i]);

            return texts;
        }

        // With a raw minimum of 0 the last value listed is 65535 at most, however large the raw
        // maximum is. The sum is made in 64 bits so that it cannot overflow near the top of the
        // range.
        const auto last = juce::jmin ((juce::int64) definition.rawMaximum, (juce::int64) definition.rawMinimum + maximumMappedTexts - 1);

        // The counter is 64 bits wide, so stepping past the largest 32-bit value ends the loop
        // instead of overflowing.
        for (auto v = (juce::int64) definition.rawMinimum; v <= last; ++v)
            texts.add (definition.XconvertRawValueToDisplayString ((juce::int32) v));

        return texts;
    }

    juce::String quotedList (const juce::StringArray& texts)
    {
        juce::StringArray quoted;

        // Each text is quoted by itself before joining, so the separating commas stay outside the
        // quotes. An empty list gives an empty string.
        for (auto& text : texts)
            quoted.add (XSizableComponent::XwebString (text));

        return quoted.joinIntoString (", ");
    }

    /** The value field of a control: an input closing its holder, read-only when the control
        takes no input. */
    juce::String valueField (const char* cssClass, juce::uint16 id, bool readOnly)
    {
        return juce::String ("   <input class=\"") + cssClass + "\" id=\"X_" + juce::String (id) + "_Value\" type=\"text\" "
             + (readOnly ? "readonly" : "") + "></div>\n";
    }

    // A complete, empty element, in contrast to box() and holder(), which leave theirs open. The
    // blank flag changes only the spacing inside the tag.
    juce::String part (const char* cssClass, juce::uint16 id, const char* suffix, bool blankBeforeEnd)
    {
        return juce::String ("   <div class=\"") + cssClass + "\" id=\"X_" + juce::String (id) + suffix + "\"" + (blankBeforeEnd ? " " : "") + "></div>\n";
    }

    // The element is left open for the parts that follow; end() closes it.
    juce::String box (const char* cssClass, juce::uint16 id)
    {
        return juce::String ("   <div class=\"") + cssClass + "\" id=\"X_" + juce::String (id) + "_Obj\" >\n";
    }

    // Left open until valueField() closes it, so the two belong together in this order. A holder
    // without its field would shift the nesting of everything after it.
    juce::String holder (const char* cssClass, juce::uint16 id)
    {
        return juce::String ("   <div class=\"") + cssClass + "\" id=\"X_" + juce::String (id) + "_ValueHolder\">\n";
    }

    /** The offline cover, then the end of the box. */
    juce::String end (juce::uint16 id)
    {
        return "   <div class=\"XControlOff\" id=\"X_" + juce::String (id) + "_Off\"></div>\n   </div>\n";
    }
}

//==============================================================================
juce::String XControlBaseComponent::XgetWebControlKey (XDSPParameterID& parameter)
{
    // Filling the hash and looking it up both use this key, so they agree on what counts as the
    // same parameter. The colon keeps the two halves apart: 1 with 23 and 12 with 3 give different
    // keys.
    return juce::String (parameter.XgetDevicePhysicalID()) + ":" + juce::String (parameter.XgenerateProxyKey());
}

bool XControlBaseComponent::XwriteWebControlFields (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash& controlHash,
                                                    int pageIndex)
{
    using namespace XControlWebText;

    if (! XwriteWebCommonLines (page, script))
        return false;

    // A binding to a device that reaches no unit (the device gone, or never mapped) is left
    // out: the page would address unit 0. One that names no device addresses the unit that
    // serves the page, unless it recalls a preset that went.
    juce::Array<XDSPParameterID*> written;

    // A parameter with project ID 0 names no device and passes the device test. One with project
    // ID 7 but physical ID 0 names a device that cannot be reached and is dropped. Null entries
    // are dropped too, so the code below can use each pointer in the array.
    for (auto* parameter : parameters)
        if (parameter != nullptr && (parameter->XgetDeviceProjectPermID() == 0 || parameter->XgetDevicePhysicalID() != 0)
            && XbindingStands (*parameter))
            written.add (parameter);

    // Dropped bindings cause a warning, not a failure: the page is still written with those that
    // remain.
    if (written.size() != parameters.size())
        XLogger::Xlog (XLOG_WARNING, "XControlBaseComponent::XwriteWebControlFields: " + juce::String (parameters.size() - written.size())
                                         + " bindings of control " + juce::String ((int) componentID) + " reach no unit and are left out");

    juce::String text;
    // This counts the bindings kept, not all of the control's, so that it agrees with the number
    // of entries in the device list.
    text << "numParam:" << written.size() << ",\n";

    // A control without usable bindings gets numParam:0 and none of the addressing fields.
    if (! written.isEmpty())
    {
        text << "device:[" << list (written, [] (XDSPParameterID& p) { return deviceHex (p.XgetDevicePhysicalID()); }) << "],\n";

        juce::StringArray targets;
        // The first binding decides the addressing form for the whole control, since the flag
        // below is written once and not per parameter.
        const bool brimcastel = dynamic_cast<XDSPBrimcastelParameterID*> (written.getFirst()) != nullptr;
        // Both conditions are needed: a generic parameter under another binding type is addressed
        // by module, channel and parameter numbers like a DSP one.
        const bool luaDriver = ! brimcastel && bindingType == QUELTO_CONTROL_LUA_DRIVER
                            && dynamic_cast<XDSPGenericParameterID*> (written.getFirst()) != nullptr;

        for (auto* parameter : written)
        {
            if (brimcastel)
            {
                if (auto* target = dynamic_cast<XDSPBrimcastelParameterID*> (parameter))
                    targets.add (target->XgetControlString());
            }
            else if (luaDriver)
            {
                // A key that is not text gives an empty target, which the page skips.
                if (auto* generic = dynamic_cast<XDSPGenericParameterID*> (parameter))
                {
                    juce::String target;

                    if (! generic->XreadKeyAttr (0, target))
                        target.clear();

                    targets.add (target);
                }
            }
        }

        // Lua driver bindings share the string-addressed form, so brimcastelControl is true for
        // them as well.
        if (brimcastel || luaDriver)
        {
            text << "brimcastelControl:true,\n" << "protocolTarget:[" << quotedList (targets) << "],\n";
        }
        else
        {
            text << "brimcastelControl:false,\n"
                 << "modName:[" << list (written, [] (XDSPParameterID& p) { return XwebString (p.XgetModuleDefinitionName()); }) << "],\n"
                 << "modType:[" << list (written, [] (XDSPParameterID& p) { return juce::String ((int) p.XgetDSPModType()); }) << "],\n"
                 << "modNum:[" << list (written, [] (XDSPParameterID& p) { return juce::String ((int) p.XgetModulePermID()); }) << "],\n"
                 << "channel:[" << list (written, [] (XDSPParameterID& p) { return juce::String ((int) p.XgetDSPChannelID()); }) << "],\n"
                 << "aux:[" << list (written, [] (XDSPParameterID& p) { return juce::String ((int) p.XgetDSPAuxID()); }) << "],\n"
                 << "param:[" << list (written, [] (XDSPParameterID& p) { return juce::String ((int) p.XgetDSPParamID()); }) << "],\n";
        }
    }

    // The cached definition may be null, and the lines below have a fallback for that. A
    // definition that is not a DSP one skips the raw range and the mapped texts but still supplies
    // limits, unit and precision.
    const auto* definitionRecord = definitionCache;

    if (auto* dspDefinition = dynamic_cast<const XDSPParameterDefinition*> (definitionRecord))
    {
        // These are the definition's own raw limits. The uimax, uimin and uistep fields further
        // down hold the range narrowed by the control.
        text << "max:" << dspDefinition->rawMaximum << ", min:" << dspDefinition->rawMinimum << ", step:" << dspDefinition->rawStep << ",\n";

        if (dspDefinition->mapString)
            text << "mapStr:true, str:[" << quotedList (mappedTexts (*this, *dspDefinition)) << "],\n";
    }

    text << "nonControl:" << (nonControllable ? "true" : "false") << ",\n";

    // The control can narrow the definition's range but not widen it. Raw 0 to 100 with control 10
    // to 200 gives uimax 100 and uimin 10.
    const auto uiMax = definitionRecord == nullptr ? controlMax : juce::jmin (definitionRecord->rawMaximum, controlMax);
    const auto uiMin = definitionRecord == nullptr ? controlMin : juce::jmax (definitionRecord->rawMinimum, controlMin);
    // The coarser step wins: raw 2 with control 5 gives 5, and raw 5 with control 2 also gives 5.
    // An unset control step takes the raw one.
    const auto uiStep = definitionRecord == nullptr ? controlStep
                      : controlStep == C_unset ? definitionRecord->rawStep : juce::jmax (definitionRecord->rawStep, controlStep);

    // The last field ends without a comma or line break. A caller that adds fields has to start
    // with a comma, and one that adds none can close the object at once.
    text << "uimax:" << uiMax << ", uimin:" << uiMin << ", uistep:" << uiStep
         << ", unit:" << XwebString (definitionRecord != nullptr ? definitionRecord->unit : juce::String())
         << ", showunit:" << (showUnit ? "true" : "false")
         << ", precision:" << (int) (definitionRecord != nullptr ? definitionRecord->precision : 0);
    XwriteWebText (script, text);

    // Only the bindings written above are recorded, so one that was dropped gets no entry from
    // this control. The index operator creates the entry when a parameter is met for the first
    // time.
    for (auto* parameter : written)
        controlHash[XgetWebControlKey (*parameter)].insert (pageIndex);

    return true;
}

bool XControlBaseComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash& controlHash,
                                               int& pageIndex, int&)
{
    // The plain form writes the shared fields only. It opens and closes no script object and adds
    // no markup of its own, which the overrides below do around this same call.
    return XwriteWebControlFields (page, script, controlHash, pageIndex);
}

bool XControlBaseComponent::XgenerateWebConfigFiles (juce::FileOutputStream* stream, XWebControlHash& controlHash)
{
    for (auto* parameter : parameters)
    {
        // The first control bound to a parameter writes its one line, listing every page.
        const auto found = controlHash.find (XgetWebControlKey (*parameter));

        // There is no entry when the binding was left off the pages, or when another control has
        // already written the line for this parameter.
        if (found == controlHash.end())
            continue;

        juce::StringArray pages;

        for (auto pageIndex : found->second)
            pages.add (juce::String (pageIndex));

        // The page numbers are copied out first, because erasing invalidates the iterator.
        // Removing the entry is what keeps a second control with the same parameter from writing
        // the line again.
        controlHash.erase (found);

        juce::String line;
        // The module name is free text and is converted for XML; the other values are numbers or
        // hex digits and need no conversion.
        line << "<DSP DEV=\"" << XControlWebText::deviceHex (parameter->XgetDevicePhysicalID())
             << "\" NAME=\"" << XXMLUtility::XconvertTextForXML (parameter->XgetModuleDefinitionName())
             << "\" MT=\"" << (int) parameter->XgetDSPModType() << "\" MOD=\"" << (int) parameter->XgetModulePermID()
             << "\" CH=\"" << (int) parameter->XgetDSPChannelID() << "\" AUX=\"" << (int) parameter->XgetDSPAuxID()
             << "\" PARAM=\"" << (int) parameter->XgetDSPParamID() << "\" PAGE=\"" << pages.joinIntoString (", ") << "\" ></DSP>\n";
        XwriteWebText (stream, line);
    }

    return true;
}

//==============================================================================
namespace XControlWebText
{
    // One row per dial kind: typeWord goes into the script object, comment and boxClass into the
    // markup.
    struct DialKind
    {
        const char* typeWord;
        const char* comment;
        const char* boxClass;
    };

    /** Dial kinds 1 to 12. */
    const DialKind dialKinds[12] = {
        { "Dial", "Round Dial", "XDialObject" },
        { "VerticalSlider", "Vertical Slider", "XVerticalSliderObject" },
        { "HorizontalSlider", "Horizontal Slider", "XHorizontalSliderObject" },
        { "TextDial", "Text Dial", "XDialObject" },
        { "UpDownDial", "Up Down Dial", "XDialObject" },
        { "UpDownScaleDial", "Up Down Scale Dial", "XDialObject" },
        { "OptionDial", "Option Dial", "XOptionObject" },
        { "CompactDial", "Text Dial", "XDialObject" },
        { "VerticalSimpleSlider", "Vertical Simple Slider", "XVerticalSliderObject" },
        { "HorizontalSimpleSlider", "Horizontal Simple Slider", "XHorizontalSliderObject" },
        { "SimpleDial", "Simple Round Dial", "XDialObject" },
        { "OptionDial", "Radio Button Dial TEMP use Option menu", "XOptionObject" }
    };

    /** The parts inside a dial's box, before its end. */
    juce::String dialParts (int kind, juce::uint16 id, bool readOnly)
    {
        // Builds the holder and its input together, so the element that one opens is closed by the
        // other.
        const auto valuePair = [&] (const char* holderClass, const char* valueClass)
        { return holder (holderClass, id) + valueField (valueClass, id, readOnly); };
        // Built for each kind but used only by those with up and down areas: 1, 5, 6 and 11.
        const auto upDown = part ("XDialUp", id, "_Up", true) + part ("XDialDown", id, "_Down", true);

        switch (kind)
        {
            case 1:
                return part ("XDialRotateThumb", id, "_RotateThumb", true) + upDown + valuePair ("XDialValueHolder", "XDialValue");
            case 2: case 3: case 9: case 10:
            {
                // Kinds 2 and 9 are vertical, 3 and 10 horizontal. The simple sliders 9 and 10
                // differ from the plain ones only in the thumb class: kind 10 gets
                // XHorizontalSimpleSliderThumb but keeps XHorizontalSliderSlit.
                const bool vertical = kind == 2 || kind == 9;
                const auto* orientation = vertical ? "Vertical" : "Horizontal";
                const auto thumbClass = juce::String ("X") + orientation + (kind >= 9 ? "SimpleSliderThumb" : "SliderThumb");
                // The temporary strings live until the end of the whole return expression, so
                // their raw pointers stay valid while the helpers copy them. Kept in a pointer
                // variable beyond that statement, they would dangle.
                return part ((juce::String ("X") + orientation + "SliderSlit").toRawUTF8(), id, "_Slit", false)
                     + part (thumbClass.toRawUTF8(), id, "_Thumb", false)
                     + valuePair ((juce::String ("X") + orientation + "SliderValueHolder").toRawUTF8(),
                                  (juce::String ("X") + orientation + "SliderValue").toRawUTF8());
            }
            case 4: case 8:
                return part ("XDialThumb", id, "_Thumb", true) + part ("XDialIndicator", id, "_Indicator", true)
                     + valuePair ("XDialValueHolder", "XDialValue");
            case 5:
                return upDown + valuePair ("XDialValueHolder", "XDialValue");
            case 6:
                return upDown + part ("XDial1X", id, "_1X", true) + part ("XDial5X", id, "_5X", true) + part ("XDial10X", id, "_10X", true)
                     + valuePair ("XDialValueHolder", "XDialValue");
            case 7: case 12:
                // A select element has no readonly attribute in HTML, so disabled takes its place.
                // It is written without options.
                return "   <select class=\"XOptionSelect\" id=\"X_" + juce::String (id) + "_Select\" " + (readOnly ? "disabled" : "") + "></select>\n";
            case 11:
                // The thumb is written by hand because it contains the mark; part() can only make
                // empty elements. Its closing tag is in the third piece.
                return "   <div class=\"XDialSimpleRotateThumb\" id=\"X_" + juce::String (id) + "_RotateThumb\" >\n"
                     + "        <div class=\"XDialSimpleRotateMark\" id=\"X_" + juce::String (id) + "_RotateMark\" ></div>\n"
                     + "</div>\n" + upDown + valuePair ("XDialValueHolder", "XDialValue");
            default:
                // Reached only for kinds outside 1 to 12, which the dial's generator does not pass
                // on.
                return {};
        }
    }
}

bool XControlDialComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash& controlHash,
                                               int& pageIndex, int& objectCounter)
{
    using namespace XControlWebText;
    // Kinds count from 1 and the table from 0, so kind 12 reads entry 11. Any other number gives a
    // null row, which leads to an empty type word and no markup.
    const bool known = dialType >= 1 && dialType <= 12;
    const auto* kind = known ? &dialKinds[dialType - 1] : nullptr;
    XwriteWebObjectHead (script, objectCounter, kind != nullptr ? kind->typeWord : "");

    // Only an option dial of a Lua driver names its options here (radio dials never do).
    if (dialType == 7 && bindingType == QUELTO_CONTROL_LUA_DRIVER && optionLabel.isNotEmpty())
    {
        // The word dynamic is a keyword here, not an option text: the flag is written in place of
        // a list.
        if (optionLabel == "dynamic")
        {
            XwriteWebText (script, "dynamicOptions:true,\n");
        }
        else
        {
            juce::StringArray tokens;
            // Options are separated by white space, so a label of "Low Mid High" gives three. The
            // quote characters are empty, so quotation marks do not hold words together. These
            // lines end in a comma because the shared fields follow.
            tokens.addTokens (optionLabel, " \t\r\n", "");
            XwriteWebText (script, "mapStr:true, str:[" + quotedList (tokens) + "],\n");
        }
    }

    // On failure the script object stays open and no markup has been written for the dial; false
    // tells the caller that the output is incomplete.
    if (! XwriteWebControlFields (page, script, controlHash, pageIndex))
        return false;

    // The comma comes first because the shared fields end without one. Kinds that are not custom
    // add nothing, and the object is closed straight after the shared fields.
    if (XisCustomKind (dialType))
        XwriteWebText (script, ",\nobjKnobColor:" + XwebString (knobColour) + ", objRailColor:" + XwebString (railColour));

    XwriteWebText (script, "\n};\n");

    // Passing nonControllable as the read-only flag locks the value field or the select. The box
    // is opened, filled and closed in one expression, so the nesting stays balanced.
    if (kind != nullptr)
        XwriteWebText (page, juce::String ("   <!-- ") + kind->comment + " -->\n" + box (kind->boxClass, componentID)
                                 + dialParts (dialType, componentID, nonControllable) + end (componentID));

    return true;
}

//==============================================================================
namespace XControlWebText
{
    /** Button types 1 to 13. */
    const char* const buttonKinds[13] = {
        "ActionButton", "ActionColorButton", "ActionRoundButton", "ToggleButton", "ToggleColorButton", "ToggleRoundButton",
        "ActionImageButton", "ToggleImageButton", "ActionSimpleButton", "ToggleSimpleButton",
        "ToggleRoundButton", "MomentaryImageButton", "MomentarySimpleButton"
    };

    // These types send a fixed actionValue and have a single label. The momentary types 12 and 13
    // are not among them and are written with the on and off fields, as the toggles are.
    bool isActionButton (int type) { return type == 1 || type == 2 || type == 3 || type == 7 || type == 9; }
}

bool XControlButtonComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash& controlHash,
                                                 int& pageIndex, int& objectCounter)
{
    using namespace XControlWebText;
    const bool known = buttonType >= 1 && buttonType <= 13;
    // An unknown type still gets a script object, with an empty type word, but no label fields and
    // no markup.
    XwriteWebObjectHead (script, objectCounter, known ? buttonKinds[buttonType - 1] : "");

    if (! XwriteWebControlFields (page, script, controlHash, pageIndex))
        return false;

    const auto offName = XPanelUnitImageNames::XnameOf (offImageData, offImageName);

    // Kinds with an on image name two files and type 7 names one. The rest get no image field,
    // although the off name has been worked out for them too.
    if (XhasOnImage (buttonType))
        XwriteWebText (script, ",\nimage:" + XwebString (offName) + ", onImage:" + XwebString (XPanelUnitImageNames::XnameOf (onImageData, onImageName)));
    else if (buttonType == 7)
        XwriteWebText (script, ",\nimage:" + XwebString (offName));

    // The label is converted to its web form first and quoted last, so the quoting covers whatever
    // the conversion puts in.
    const auto label = XwebString (XUtility::XconvertLabelStringToWebLabelString (offText));

    // Action buttons write their label and value. The other known types write both labels, the off
    // colour and the reverse flag instead.
    if (known && isActionButton (buttonType))
        XwriteWebText (script, ",\nobjLabel:" + label + ", actionValue:" + juce::String (actionValue) + "\n");
    else if (known)
        XwriteWebText (script, ",\nobjLabel:" + label + ", objOnLabel:" + XwebString (XUtility::XconvertLabelStringToWebLabelString (onText))
                                   + ", objOffColor:" + XwebString (offColour) + ", reverse:" + (invert ? "true" : "false") + "\n");

    XwriteWebText (script, "\n};\n");

    // The script object is already closed here, so stopping leaves the script well formed and
    // still counts as success.
    if (! known)
        return true;

    // The comment word is chosen in this order: action types first, then momentary ones, and what
    // remains is a toggle.
    const auto* comment = isActionButton (buttonType) ? "Action Button" : XisMomentaryKind (buttonType) ? "Momentary Button" : "Toggle Button";
    XwriteWebText (page, juce::String ("   <!-- ") + comment + " -->\n" + box ("XButtonObject", componentID)
                             + part ("XButtonOffMask", componentID, "_OffMask", false) + part ("XButtonName", componentID, "_Name", false)
                             + part ("XButtonAction", componentID, "_Action", false) + end (componentID));
    return true;
}

//==============================================================================
bool XControlMeterComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash& controlHash,
                                                int& pageIndex, int& objectCounter)
{
    using namespace XControlWebText;
    static const char* const typeWords[4] = { "VerticalMeter", "HorizontalMeter", "VerticalPeakMeter", "HorizontalPeakMeter" };
    // Meter types run from 1 to 4, so type 3 reads entry 2, VerticalPeakMeter. Outside that range
    // the type word is empty and no markup is written.
    const bool known = meterType >= 1 && meterType <= 4;
    XwriteWebObjectHead (script, objectCounter, known ? typeWords[meterType - 1] : "");

    if (! XwriteWebControlFields (page, script, controlHash, pageIndex))
        return false;

    XwriteWebText (script, ",\n");
    XwriteWebText (script, "objLEDColor:" + XwebString (ledColour) + ", objLEDOffColor:" + XwebString (ledOffColour));
    XwriteWebText (script, "\n};\n");

    if (! known)
        return true;

    // The odd types are vertical and the even ones horizontal. Peak meters get the same markup as
    // plain ones, and only the type word in the script tells them apart.
    const juce::String o = meterType == 1 || meterType == 3 ? "Vertical" : "Horizontal";
    const auto id = juce::String (componentID);
    juce::String markup;
    // The value input is readonly in each case, whatever nonControllable says, since a meter only
    // displays. The last piece adds the offline cover and closes the box.
    markup << "   <!-- " << o << " Meter -->\n"
           << "   <div class=\"X" << o << "MeterObject\" id=\"X_" << id << "_Obj\" >\n"
           << "   <div class=\"X" << o << "MeterScale\" id=\"X_" << id << "_Scale\"></div>\n"
           << "   <div class=\"X" << o << "MeterMask\" id=\"X_" << id << "_Mask\"></div>\n"
           << "   <div class=\"X" << o << "MeterOffMask\" id=\"X_" << id << "_OffMask\"></div>\n"
           << "   <div class=\"X" << o << "MeterPeak\" id=\"X_" << id << "_Peak\"></div>\n"
           << "   <div class=\"X" << o << "MeterValueHolder\" id=\"X_" << id << "_ValueHolder\">\n"
           << "   <input class=\"X" << o << "MeterValue\" id=\"X_" << id << "_Value\" type=\"text\" readonly></div>\n"
           << end (componentID);
    XwriteWebText (page, markup);
    return true;
}

//==============================================================================
bool XControlLedComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash& controlHash,
                                              int& pageIndex, int& objectCounter)
{
    using namespace XControlWebText;
    XwriteWebObjectHead (script, objectCounter, "Led");

    if (! XwriteWebControlFields (page, script, controlHash, pageIndex))
        return false;

    // The leading comma continues the shared fields. Invert is written as a bare true or false and
    // threshold as a bare number, while the colour is quoted as text.
    XwriteWebText (script, ",\nreverse:" + juce::String (invert ? "true" : "false") + ", threshold:" + juce::String (threshold)
                               + ", ledColor:" + XwebString (ledColour) + "\n");
    XwriteWebText (script, "\n};\n");
    // The holder is opened after the two masks and closed by the value field, which leaves only
    // the box for end() to close.
    XwriteWebText (page, "   <!-- Led -->\n" + box ("XLedObject", componentID) + part ("XLedOnMask", componentID, "_OnMask", false)
                             + part ("XLedOffMask", componentID, "_OffMask", false) + holder ("XLedValueHolder", componentID)
                             + valueField ("XLedValue", componentID, nonControllable) + end (componentID));
    return true;
}

bool XControlPresetButtonComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash& controlHash,
                                                       int& pageIndex, int& objectCounter)
{
    using namespace XControlWebText;

    // A button of a preset that went recalls nothing: it is left off the page (the project's
    // compile names it), or the next preset of its number would be recalled in its place.
    if (XisPresetGone())
    {
        // The message counts presets from 1, so a presetID of 4 is reported as preset 5.
        XLogger::Xlog (XLOG_WARNING, "XControlPresetButtonComponent::XgenerateWebFiles: preset button X_" + juce::String (componentID)
                                         + " recalls preset " + juce::String ((int) presetID + 1) + ", which is gone, and is left out");
        // Leaving the button out is no failure, so the page goes on. Nothing has been written for
        // it yet, which is why this test stands before the object head.
        return true;
    }

    XwriteWebObjectHead (script, objectCounter, "PresetButton");

    if (! XwriteWebControlFields (page, script, controlHash, pageIndex))
        return false;

    // A button without any binding fails the page, in contrast to one whose preset is gone, which
    // is only skipped. Both log messages name the control by its page id.
    if (parameters.isEmpty())
    {
        XLogger::Xlog (XLOG_ERROR, "XControlPresetButtonComponent::XgenerateWebFiles: preset button X_" + juce::String (componentID)
                                       + " (preset " + juce::String ((int) presetID + 1) + ") is bound to no parameter; the web page cannot be written");
        return false;
    }

    XwriteWebText (script, ",\n");

    // The device list is written only when the option is on and there are devices to name.
    // Otherwise neither field appears and the button works through its own bindings.
    if (toAllDevices && ! allDeviceIDs.isEmpty())
    {
        juce::StringArray devices;

        for (auto id : allDeviceIDs)
            devices.add (deviceHex ((juce::uint64) id));

        XwriteWebText (script, "toAllDevice:true, deviceList:[" + devices.joinIntoString (", ") + "],\n");
    }

    // The script receives the ID as stored, not the number raised by one that the log messages
    // show. The kept name can be used directly, as a button whose preset is gone has already
    // returned.
    XwriteWebText (script, "presetID:" + juce::String ((int) presetID) + ", presetNameString:" + XwebString (presetNameText) + "\n");
    XwriteWebText (script, "\n};\n");
    // The box is closed by hand instead of through end(), so a preset button has no offline cover.
    XwriteWebText (page, "   <!-- Preset Button -->\n" + box ("XPresetObject", componentID) + part ("XPresetNumber", componentID, "_Number", false)
                             + part ("XPresetName", componentID, "_Name", false) + part ("XPresetAction", componentID, "_Action", false)
                             + "   </div>\n");
    return true;
}

bool XControlTextBoxComponent::XgenerateWebFiles (juce::FileOutputStream* page, juce::FileOutputStream* script, XWebControlHash& controlHash,
                                                  int& pageIndex, int& objectCounter)
{
    using namespace XControlWebText;
    XwriteWebObjectHead (script, objectCounter, "TextBox");

    if (! XwriteWebControlFields (page, script, controlHash, pageIndex))
        return false;

    // The text box adds no fields of its own, so the object closes right after the shared ones,
    // which end without a comma.
    XwriteWebText (script, "\n};\n");
    // The value field closes the holder and end() closes the box, so the order of these pieces
    // keeps the nesting right.
    XwriteWebText (page, "   <!-- Text Box -->\n" + box ("XTextBoxObject", componentID) + holder ("XTextBoxValueHolder", componentID)
                             + valueField ("XTextBoxValue", componentID, nonControllable) + end (componentID));
    return true;
}
