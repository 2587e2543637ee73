// Buttons: toggles switch between 0 and 1, action buttons send their action value at every click,
// momentary buttons send 1 while held and 0 when let go, page buttons open their page.

var C_buttonFamilies =
{
    ToggleButton: "toggle", ToggleRoundButton: "toggle", ToggleColorButton: "toggle", ToggleImageButton: "toggle",
    ToggleSimpleButton: "toggle", ActionButton: "action", ActionRoundButton: "action", ActionColorButton: "action",
    ActionImageButton: "action", ActionSimpleButton: "action", MomentaryImageButton: "momentary",
    MomentarySimpleButton: "momentary", PageButton: "page", PageImageButton: "page"
};

function XbuttonInit(object)
{
    var family = C_buttonFamilies[object.objType];
    var required = ["_Obj", "_Name", "_Action"];
    if (family != "page") required = required.concat(["_OffMask", "_Off"]);
    var parts = xfindParts(object, required, ["_OffMask", "_Off"], "XButton->XbuttonInit: ", " Object Initialization Failed!");
    if (!parts) return;
    object.objectValue = -1;
    object.buttonParts = parts;
    object.buttonFamily = family;
    var type = object.objType, box = parts._Obj, w = object.width;
    xlayoutBox(object, box);
    xplace(parts._OffMask, 0, 0, w - 2, object.height - 2);
    xplace(parts._Action, 0, 0, w - 2, object.height - 2);
    xlayoutText(object, parts._Name, object.objLabel);

    if (type == "ToggleButton")
        box.style.backgroundImage = "url(\"styles/ToggleButtonOn.png\")";
    else if (type == "ToggleRoundButton" || type == "ActionRoundButton")
    {
        var radius = Math.max(0, w - 4) + "px";
        box.style.borderRadius = parts._Name.style.borderRadius = radius;
        if (parts._OffMask) parts._OffMask.style.borderRadius = radius;
    }
    else if (type == "ToggleImageButton" || type == "MomentaryImageButton" || type == "ActionImageButton")
    {
        box.style.backgroundImage = xpictureURL(object.image);
        if (type != "ActionImageButton" && parts._OffMask) parts._OffMask.style.visibility = "hidden";
    }
    else if (family == "page")
    {
        box.style.borderRadius = "10px";
        xplace(parts._Action, 0, 0, w - 8, object.height - 8);
        parts._Action.style.border = "3px solid";
        parts._Action.style.borderColor = object.borderColor;
        parts._Action.style.borderRadius = "10px";
        if (type == "PageImageButton") box.style.backgroundImage = xpictureURL(object.image);
    }
    if (box.style.backgroundImage)
    {
        box.style.backgroundSize = "100% 100%";
        box.style.backgroundRepeat = "no-repeat";
    }
    xlayoutCover(object, parts._Off, box);

    if (family == "page")
        parts._Action.addEventListener("click", function () { xopenPage(object.page); });
    else if (!object.nonControl)
    {
        var find = function () { return XgetObject(parts._Action.objName); };
        if (family == "momentary")
        {
            parts._Action.addEventListener("mousedown", function () { var o = find(); if (o) XsetButtonValue(o, 1); });
            parts._Action.addEventListener("mouseup", function () { var o = find(); if (o) XsetButtonValue(o, 0); });
        }
        else
        {
            var click = function ()
            {
                var o = find();
                if (!o) return;
                XsetButtonValue(o, o.buttonFamily == "action" ? o.actionValue : (o.objectValue == 0 ? 1 : 0));
            };
            parts._Action.addEventListener("click", click);
            parts._Name.addEventListener("click", click);
        }
    }
    if (family != "page")
        XupdateButtonValue(object, object.uimin);
}

// A page of this unit: its file in the web root, whatever characters its name holds.
function xopenPage(page)
{
    var stem = String(page);
    if (stem.substr(stem.length - 5) == ".html") stem = stem.substr(0, stem.length - 5);
    window.location.href = "./" + encodeURIComponent(stem) + ".html";
}

function XupdateButtonValue(object, value)
{
    var parts = object.buttonParts;
    if (!parts)
    {
        alert("XButton->xbuttonValueChanged: Null button object. operation abort");
        return;
    }
    value = Number(value);
    if (value === object.objectValue) return;
    object.objectValue = value;
    var type = object.objType, mask = parts._OffMask, box = parts._Obj;
    var off = (value == 0) != !!object.reverse;

    if (object.buttonFamily == "action")
    {
        if (mask) mask.style.visibility = value == object.actionValue ? "hidden" : "visible";
        return;
    }
    if (type == "ToggleButton")
    {
        if (mask) mask.style.visibility = off ? "visible" : "hidden";
    }
    else if (type == "ToggleImageButton" || type == "MomentaryImageButton")
    {
        box.style.backgroundImage = xpictureURL(off ? object.image : object.onImage);
    }
    else
    {
        if (mask) mask.style.visibility = "hidden";
        box.style.backgroundColor = off ? object.objOffColor : object.objColor;
    }
    parts._Name.textContent = off ? object.objLabel : object.objOnLabel;
}

// Action buttons send at every click, even their current value.
function XsetButtonValue(object, value)
{
    if (object.buttonFamily == "action")
    {
        XupdateButtonValue(object, value);
        XqueueNetworkUpdate(object, value);
        return;
    }
    xsetValue(object, value, XupdateButtonValue);
}
