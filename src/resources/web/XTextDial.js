// Dials: round and simple knobs, text and compact dials with an indicator, up-down dials with
// step keys (and scale keys), each with its value in a text field.

function XtextDialInit(object)
{
    var byKind =
    {
        Dial: ["_RotateThumb", "_Up", "_Down"], SimpleDial: ["_RotateThumb", "_RotateMark", "_Up", "_Down"],
        TextDial: ["_Thumb", "_Indicator"], CompactDial: ["_Thumb", "_Indicator"],
        UpDownScaleDial: ["_1X", "_5X", "_10X", "_Up", "_Down"], UpDownDial: ["_Up", "_Down"]
    };
    var parts = xfindParts(object, ["_Obj", "_ValueHolder", "_Value", "_Off"].concat(byKind[object.objType] || []), [],
                           "XTextDial->XtextDialInit: ", " Object Initialization Failed!");
    if (!parts) return;
    var w = object.width, h = object.height, type = object.objType;
    object.objectValue = -999999;
    object.stepScale = 1;
    object.dialParts = parts;
    xlayoutBox(object, parts._Obj);
    parts._Obj.style.backgroundColor = "black";
    parts._ValueHolder.style.backgroundColor = object.objColor;
    parts._Value.style.color = object.textColor;
    parts._Value.style.fontSize = object.fontSize + "px";
    var step = function (direction) { return function () { xstepDial(part.objName, direction); }; };
    var part = parts._Obj;

    if (type == "Dial" || type == "SimpleDial")
    {
        object.scaleLength = h - 4;
        var knob = type == "Dial" ? w - 2 : w - 18;
        xplace(parts._RotateThumb, (w - 2 - knob) / 2, 0, knob, knob);
        if (type == "SimpleDial")
        {
            parts._RotateThumb.style.backgroundColor = object.objKnobColor;
            parts._RotateThumb.style.borderColor = object.objRailColor;
            parts._RotateThumb.style.borderRadius = Math.round(w / 2) + "px";
            xplace(parts._RotateMark, knob / 2 - 3, 2, 6, 6);
        }
        xplace(parts._Down, 0, knob - 5, 5, 5);
        xplace(parts._Up, w - 7, knob - 5, 5, 5);
        xplace(parts._ValueHolder, 0, knob, w - 2, 20);
        xdialVerticalDrag(object, parts._RotateThumb);
    }
    else if (type == "TextDial")
    {
        var strip = Math.round((w - 2) / 5);
        object.scaleLength = h - 4;
        xplace(parts._Thumb, w - 2 - strip, 0, strip, h - 2);
        xplace(parts._Indicator, w - 2 - strip, 0, strip, 2);
        xplace(parts._ValueHolder, 0, 0, w - 2 - strip, h - 2);
        xdialVerticalDrag(object, parts._Thumb);
    }
    else if (type == "CompactDial")
    {
        object.scaleLength = w - 4;
        xplace(parts._Thumb, 0, 0, w - 2, h - 2);
        parts._Thumb.style.cursor = "ew-resize";
        xplace(parts._Indicator, 0, 0, 0, h - 2);
        parts._Indicator.style.opacity = 0.4;
        xplace(parts._ValueHolder, 0, 0, w - 2, h - 2);
        var start = 0;
        xattachDrag(object, parts._Thumb,
                    function (o) { start = xscalePosition(o, o.objectValue, o.scaleLength); o.dialParts._Indicator.style.opacity = 0.6; },
                    function (o, dx) { XsetDialValue(o, xvalueAtPosition(o, start + dx, o.scaleLength, false)); },
                    function (o) { o.dialParts._Indicator.style.opacity = 0.4; });
    }
    else
    {
        var key = Math.round((w - 2) / 5) - 2;
        var keyHeight = type == "UpDownScaleDial" ? Math.round((h - 2) * 2 / 3) : h - 2;
        xplace(parts._Down, 0, 0, key, keyHeight);
        xplace(parts._Up, w - 2 - key, 0, key, keyHeight);
        xplace(parts._ValueHolder, key, 0, w - 2 - 2 * key, keyHeight);
        if (type == "UpDownScaleDial")
        {
            var third = Math.round((w - 2) / 3) - 3;
            var scales = [["_1X", 1], ["_5X", 5], ["_10X", 10]];
            for (var i = 0; i < scales.length; i++)
            {
                xplace(parts[scales[i][0]], i * (third + 3), keyHeight, third, Math.round((h - 2) / 3));
                parts[scales[i][0]].style.opacity = i == 0 ? 1.0 : 0.3;
                if (!object.nonControl)
                    parts[scales[i][0]].addEventListener("click", xchooseDialScale(scales[i][1]));
            }
        }
    }
    if (!object.nonControl && parts._Up)
    {
        parts._Up.addEventListener("click", step(1));
        parts._Down.addEventListener("click", step(-1));
    }
    xlayoutCover(object, parts._Off);
    xattachTyping(object, parts._Value, XsetDialValue);
    XupdateDialValue(object, xstartValue(object));
}

function xdialVerticalDrag(object, part)
{
    var start = 0;
    xattachDrag(object, part, function (o) { start = xscalePosition(o, o.objectValue, o.scaleLength); },
                function (o, dx, dy) { XsetDialValue(o, xvalueAtPosition(o, (o.scaleLength - start) + dy, o.scaleLength, true)); });
}

function xstepDial(name, direction)
{
    var object = XgetObject(name);
    if (!object)
    {
        alert("XTextDial->xdialStep: Null dial object. operation abort");
        return;
    }
    var value = (object.objectValue == -999999 ? object.uimin : object.objectValue) + direction * object.uistep * object.stepScale;
    XsetDialValue(object, xlimitToUI(object, value));
}

function xchooseDialScale(scale)
{
    return function (event)
    {
        var object = XgetObject(event.currentTarget.objName);
        if (!object) return;
        object.stepScale = scale;
        var keys = { 1: "_1X", 5: "_5X", 10: "_10X" };
        for (var s in keys)
            object.dialParts[keys[s]].style.opacity = Number(s) == scale ? 1.0 : 0.3;
    };
}

function XupdateDialValue(object, value)
{
    var parts = object.dialParts;
    if (!parts)
    {
        alert("XTextDial->xdialValueChanged: Null dial object. operation abort");
        return;
    }
    value = xlimit(Number(value), object.min, object.max);
    if (value === object.objectValue) return;
    object.objectValue = value;
    var position = xscalePosition(object, value, object.scaleLength);
    if (object.objType == "TextDial")
        XTop(parts._Indicator.id, object.scaleLength - position);
    else if (object.objType == "CompactDial")
        parts._Indicator.style.width = position + "px";
    else if (parts._RotateThumb)
    {
        var span = object.uimax - object.uimin;
        var angle = (span > 0 ? Math.round(270 * (xlimitToUI(object, value) - object.uimin) / span) : 0) + 135;
        parts._RotateThumb.style.transform = "rotate(" + angle + "deg)";
    }
    parts._Value.value = xdisplayText(object, value);
}

function XsetDialValue(object, value)
{
    xsetValue(object, value, XupdateDialValue);
}
