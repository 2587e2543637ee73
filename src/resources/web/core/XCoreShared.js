// Core script of the web control pages: starts the objects of the page, reads their values from
// the unit, follows its event stream and writes the user's changes back, at most one write per
// object every 150 ms. This shared part is followed by the part of the page's kind of unit
// (site master or Brimcastel DSP device), which supplies the keys, reads, writes and stream.

var g_enableTouchScroll = true;
var g_globalError = false;
var g_xmlParser = (typeof DOMParser != "undefined") ? new DOMParser() : null;
var g_serverEvent = null;
var g_commandQueue = [];
var g_deviceList = [];
var g_deviceIndex = [];
var g_pollingMode = false;

// Initialiser and value updater of every object type this page's unit offers ("" for none).
// Lines are drawn as bordered boxes; the momentary buttons work as on every other unit.
var C_objectKinds =
{
    VerticalSlider: ["XsliderInit", "XupdateSliderValue"], HorizontalSlider: ["XsliderInit", "XupdateSliderValue"],
    VerticalSimpleSlider: ["XsliderInit", "XupdateSliderValue"], HorizontalSimpleSlider: ["XsliderInit", "XupdateSliderValue"],
    Label: ["XlabelInit", ""],
    ToggleButton: ["XbuttonInit", "XupdateButtonValue"], ToggleRoundButton: ["XbuttonInit", "XupdateButtonValue"],
    ToggleColorButton: ["XbuttonInit", "XupdateButtonValue"], ToggleImageButton: ["XbuttonInit", "XupdateButtonValue"],
    ToggleSimpleButton: ["XbuttonInit", "XupdateButtonValue"], ActionButton: ["XbuttonInit", "XupdateButtonValue"],
    ActionRoundButton: ["XbuttonInit", "XupdateButtonValue"], ActionColorButton: ["XbuttonInit", "XupdateButtonValue"],
    ActionImageButton: ["XbuttonInit", "XupdateButtonValue"], ActionSimpleButton: ["XbuttonInit", "XupdateButtonValue"],
    MomentaryImageButton: ["XbuttonInit", "XupdateButtonValue"], MomentarySimpleButton: ["XbuttonInit", "XupdateButtonValue"],
    PageButton: ["XbuttonInit", ""], PageImageButton: ["XbuttonInit", ""],
    VerticalMeter: ["XmeterInit", "XupdateMeterValue"], HorizontalMeter: ["XmeterInit", "XupdateMeterValue"],
    VerticalPeakMeter: ["XmeterInit", "XupdateMeterValue"], HorizontalPeakMeter: ["XmeterInit", "XupdateMeterValue"],
    OptionDial: ["XoptionInit", "XupdateOptionValue"],
    Dial: ["XtextDialInit", "XupdateDialValue"], SimpleDial: ["XtextDialInit", "XupdateDialValue"],
    TextDial: ["XtextDialInit", "XupdateDialValue"], UpDownDial: ["XtextDialInit", "XupdateDialValue"],
    UpDownScaleDial: ["XtextDialInit", "XupdateDialValue"], CompactDial: ["XtextDialInit", "XupdateDialValue"],
    Image: ["XimageInit", ""], Led: ["XledInit", "XupdateLedValue"], PresetButton: ["XpresetButtonInit", "XupdatePresetButtonValue"],
    Rectangle: ["XrectangleInit", ""], SolidRectangle: ["XrectangleInit", ""], Ellipse: ["XrectangleInit", ""],
    SolidEllipse: ["XrectangleInit", ""], Line: ["XrectangleInit", ""]
};

function XGetElementById(id)
{
    if (!document.getElementById)
    {
        if (!g_globalError)
        {
            g_globalError = true;
            alert("XBaseCore->XGetElementById: Browser does not support getElement. Abort!");
        }
        return null;
    }
    return document.getElementById(id);
}

function XgetObject(name)
{
    for (var i = 0; i < G_objectList.length; i++)
        if (G_objectList[i] && G_objectList[i].objName == name)
            return G_objectList[i];
    return null;
}

function xobjectKind(type)
{
    return Object.prototype.hasOwnProperty.call(C_objectKinds, type) ? C_objectKinds[type] : null;
}

function xhasParameters(object)
{
    return typeof object.numParam == "number";
}

// The first object from the start slot on that holds the key among its keys.
function xnextObjectByKey(key, start)
{
    for (var i = start; i < G_objectList.length; i++)
    {
        var object = G_objectList[i];
        if (object && object.proxyKey && object.proxyKey.indexOf(key) >= 0)
            return object;
    }
    return null;
}

function xlimit(value, low, high)
{
    if (typeof low == "number" && value < low) value = low;
    if (typeof high == "number" && value > high) value = high;
    return value;
}

function xdecimalPlaces(object)
{
    var precision = object.precision;
    for (var p = 0; p <= precision; p++)
        if (object.step < Math.pow(10, p))
            return Math.min(precision - p + 1, precision);
    return 0;
}

function XconvertObjectValueToDisplayValue(object, value)
{
    var number = Number(value) / Math.pow(10, object.precision || 0);
    if (object.mapStr && object.str && number >= 0 && number < object.str.length && Math.floor(number) == number)
        return String(object.str[number]);
    return number.toFixed(object.decimal || 0);
}

function XconvertDisplayValueToObjectValue(object, display)
{
    return Math.round(Number(display) * Math.pow(10, object.precision || 0));
}

function XenableTouchScroll(enable)
{
    g_enableTouchScroll = enable;
}

function xposition(id, property, pixels)
{
    var element = XGetElementById(id);
    if (!element) return 0;
    if (typeof pixels == "number")
    {
        element.style[property] = Math.round(pixels) + "px";
        return pixels;
    }
    var current = parseInt(element.style[property], 10);
    return isNaN(current) ? 0 : current;
}

function XLeft(id, pixels) { return xposition(id, "left", pixels); }
function XTop(id, pixels) { return xposition(id, "top", pixels); }

function xcallKindFunction(name, object, value)
{
    var f = window[name];
    if (typeof f == "function")
        f(object, value);
}

function XobjectListInit()
{
    for (var i = 0; i < G_objectList.length; i++)
    {
        var object = G_objectList[i];
        if (!object) continue;  // an element that writes no object leaves its slot empty
        object.commandPending = false;
        object.index = i;
        object.decimal = 0;

        if (xhasParameters(object))
        {
            if (typeof object.precision != "number") object.precision = 0;
            if (object.precision != 0) object.decimal = xdecimalPlaces(object);
            xsetProxyKeys(object);
            var devices = object.device || [];
            for (var d = 0; d < devices.length; d++)
                if (g_deviceIndex.indexOf(devices[d]) < 0)
                {
                    g_deviceIndex.push(devices[d]);
                    g_deviceList.push({ id: devices[d], online: false, count: -1 });
                }
        }

        var kind = xobjectKind(object.objType);
        if (!kind)
        {
            alert("XobjectListInit: Invalid Object type: " + object.objType);
            continue;
        }
        xcallKindFunction(kind[0], object);
    }

    xenableTouchEvent();
    setInterval(xpeakTick, 2000);
    setInterval(xdeviceStatusTick, 1000);
    if (typeof EventSource != "undefined")
        setTimeout(xopenEventStream, 1000);
    else
    {
        g_pollingMode = true;
        setInterval(xreadPage, 1000);
    }
    xreadPage();
    xstartPage();
}

function xpeakTick()
{
    for (var i = 0; i < G_objectList.length; i++)
    {
        var object = G_objectList[i];
        if (object && (object.objType == "VerticalPeakMeter" || object.objType == "HorizontalPeakMeter"))
            xcallKindFunction("XupdateMeterPeak", object);
    }
}

function XupdateControlObjectValue(object, value)
{
    if (!object || object.commandPending) return;  // its own write is on its way
    var kind = xobjectKind(object.objType);
    if (!kind)
    {
        alert("XupdateControlObjectValue: Invalid Object type: " + object.objType);
        return;
    }
    if (kind[1] != "")
        xcallKindFunction(kind[1], object, value);
}

function XqueueNetworkUpdate(object, value)
{
    if (g_commandQueue.indexOf(object) >= 0) return;
    g_commandQueue.push(object);
    object.commandPending = true;
    setTimeout(function ()
    {
        var next = g_commandQueue.shift();
        if (!next) return;
        XupdateNetworkValue(next, next.objectValue);
        next.commandPending = false;
    }, 150);
}

function xsendRequest(method, url, body, onAnswer)
{
    var request = new XMLHttpRequest();
    request.open(method, url, true);
    request.onreadystatechange = function ()
    {
        if (request.readyState == 4 && request.status == 200 && onAnswer)
            onAnswer(request);
    };
    request.send(body);
}

function xanswerHoldsError(request)
{
    var xml = request.responseXML;
    return xml && xml.getElementsByTagName("ERROR").length > 0;
}

// The "api" body of a resource request: one member per target, values as numbers (texts for
// text objects), every name and text through JSON.
function xresourceBody(action, members)
{
    return "{\n\"action\":" + JSON.stringify(action) + ",\n\"resource\":[" + members.join(",\n") + "]\n}";
}

function xresourceMember(target, value, isText)
{
    return "{" + JSON.stringify(String(target)) + ":" + (isText ? JSON.stringify(String(value)) : JSON.stringify(Number(value))) + "}";
}

function xwriteResources(object, value)
{
    var members = [];
    var targets = object.protocolTarget || [];
    for (var j = 0; j < targets.length; j++)
        if (targets[j] !== "")
            members.push(xresourceMember(targets[j], value, object.isStringData));
    if (members.length > 0)
        xsendRequest("POST", "api", xresourceBody("set", members), xwriteAnswered);
}

function xwriteAnswered(request)
{
    if (xanswerHoldsError(request))
        alert("Failed to update DSP parameter!");
}

// ---------------------------------------------------------------------------------------------
// Touch screens: touches become mouse events at their point.

function xenableTouchEvent()
{
    if (!document.addEventListener)
    {
        if (!g_globalError)
        {
            g_globalError = true;
            alert("XBaseCore->xenableTouchEvent: Browser does not support add event listener. Abort!");
        }
        return;
    }
    var names = { touchstart: "mousedown", touchmove: "mousemove", touchend: "mouseup" };
    var convert = function (event)
    {
        var type = names[event.type];
        if (!type || !event.changedTouches || event.changedTouches.length == 0) return;
        var touch = event.changedTouches[0];
        var mouse = new MouseEvent(type, { bubbles: true, cancelable: true, view: window, screenX: touch.screenX, screenY: touch.screenY,
                                           clientX: touch.clientX, clientY: touch.clientY, button: 0 });
        touch.target.dispatchEvent(mouse);
        if (!g_enableTouchScroll) event.preventDefault();
    };
    for (var name in names)
        document.addEventListener(name, convert, { passive: false });
}

// ---------------------------------------------------------------------------------------------
// What the element scripts share: finding an element's parts, laying them out, showing values,
// typing and dragging. Object texts reach the page only as text, values, options and styles.

// The parts of an object by suffix, or null after the alert of the element's script when a
// required one is missing (optional ones may be null).
function xfindParts(object, required, optional, failure, failureEnd)
{
    var parts = {};
    for (var i = 0; i < required.length; i++)
    {
        parts[required[i]] = XGetElementById(object.objName + required[i]);
        if (!parts[required[i]])
        {
            alert(failure + "Cannot find object: " + object.objName + required[i] + failureEnd);
            return null;
        }
    }
    for (var k = 0; optional && k < optional.length; k++)
        parts[optional[k]] = XGetElementById(object.objName + optional[k]);
    for (var name in parts)
        if (parts[name]) parts[name].objName = object.objName;
    return parts;
}

function xplace(element, left, top, width, height)
{
    if (!element) return;
    var s = element.style;
    s.position = "absolute";
    if (left !== null) s.left = Math.round(left) + "px";
    if (top !== null) s.top = Math.round(top) + "px";
    if (width !== null) s.width = Math.max(0, Math.round(width)) + "px";
    if (height !== null) s.height = Math.max(0, Math.round(height)) + "px";
}

// The element's box at its place, in its colours (unless plain).
function xlayoutBox(object, box, plain)
{
    xplace(box, object.x, object.y, object.width - 2, object.height - 2);
    box.style.fontSize = object.fontSize + "px";
    if (!plain)
    {
        box.style.backgroundColor = object.objColor;
        box.style.borderColor = object.borderColor;
    }
}

// A text part across the element, centred vertically.
function xlayoutText(object, part, text)
{
    xplace(part, 0, Math.round((object.height - object.fontSize - 4) / 2), object.width - 4, null);
    part.style.fontSize = object.fontSize + "px";
    part.style.color = object.textColor;
    if (text !== undefined) part.textContent = text;
}

// The offline cover over the whole element, kept for the device status.
function xlayoutCover(object, cover, box)
{
    if (!cover) return;
    xplace(cover, 0, 0, object.width - 2, object.height - 2);
    if (box && box.style.borderRadius) cover.style.borderRadius = box.style.borderRadius;
    object.controlOff = cover;
}

function xlimitToUI(object, value)
{
    return xlimit(value, object.uimin, object.uimax);
}

// Where a value stands on a scale of the given length, 0 at uimin.
function xscalePosition(object, value, length)
{
    var span = object.uimax - object.uimin;
    if (!(span > 0)) return 0;
    return Math.round(length * (xlimitToUI(object, value) - object.uimin) / span);
}

function xdisplayText(object, value)
{
    var text = XconvertObjectValueToDisplayValue(object, value);
    if (object.showunit !== false && object.unit) text += " " + object.unit;
    return text;
}

// Typing into a value field: Enter or a change sets the typed number (as an object value, within
// uimin..uimax); text that is not a number restores the shown value.
function xattachTyping(object, field, setter)
{
    if (object.nonControl)
    {
        field.readOnly = true;
        return;
    }
    var typed = function ()
    {
        var o = XgetObject(field.objName);
        if (!o) return;
        var number = parseFloat(field.value);
        if (isNaN(number))
        {
            field.value = xdisplayText(o, o.objectValue);
            return;
        }
        setter(o, xlimitToUI(o, XconvertDisplayValueToObjectValue(o, number)));
        field.value = xdisplayText(o, o.objectValue);
    };
    field.addEventListener("change", typed);
    field.addEventListener("keydown", function (event) { if (event.key == "Enter") typed(); });
}

// A drag on a part: onMove gets the distance moved since the press (x, y).
function xattachDrag(object, part, onStart, onMove, onEnd)
{
    if (object.nonControl) return;
    part.addEventListener("mousedown", function (down)
    {
        var o = XgetObject(part.objName);
        if (!o) return;
        down.preventDefault();
        XenableTouchScroll(false);
        if (onStart) onStart(o);
        var move = function (event) { onMove(o, event.clientX - down.clientX, event.clientY - down.clientY); };
        var up = function ()
        {
            document.removeEventListener("mousemove", move);
            document.removeEventListener("mouseup", up);
            XenableTouchScroll(true);
            if (onEnd) onEnd(o);
        };
        document.addEventListener("mousemove", move);
        document.addEventListener("mouseup", up);
    });
}

// The value of a position on a scale: vertical scales count from the bottom.
function xvalueAtPosition(object, position, length, vertical)
{
    if (!(length > 0)) return object.uimin;
    var p = Math.max(0, Math.min(length, position));
    var span = object.uimax - object.uimin;
    return vertical ? Math.round((length - p) * span / length) + object.uimin : Math.round(p / length * span) + object.uimin;
}

// A picture of the images folder as a CSS value.
function xpictureURL(name)
{
    return "url(\"images/" + encodeURIComponent(String(name)) + "\")";
}

// A setter: an unchanged value is ignored; the value is shown and queued for writing.
function xsetValue(object, value, updater)
{
    if (value === object.objectValue) return;
    updater(object, value);
    XqueueNetworkUpdate(object, value);
}

// What an element shows before its first value: its minimum.
function xstartValue(object)
{
    return typeof object.min == "number" ? object.min : object.uimin;
}
