// Option dials: a menu of the values from uimin to uimax.

// The most entries a menu is built with (a range may be the whole integer range).
var C_optionMostEntries = 1000;

function XoptionInit(object)
{
    var parts = xfindParts(object, ["_Obj", "_Select", "_Off"], [], "XOption->XoptionInit: ",
                           " Object Initialization Failed!");
    if (!parts) return;
    object.objectValue = -999999;
    object.optionParts = parts;
    xlayoutBox(object, parts._Obj);
    var select = parts._Select;
    xplace(select, 0, 0, object.width - 2, object.height - 2);
    select.style.backgroundColor = object.objColor;
    select.style.color = object.textColor;
    select.style.fontSize = object.fontSize + "px";
    xlayoutCover(object, parts._Off);
    if (object.nonControl)
        select.disabled = true;
    else
        select.addEventListener("change", function ()
        {
            var o = XgetObject(select.objName);
            if (o && select.selectedIndex >= 0) XsetOptionValue(o, o.uimin + select.selectedIndex);
        });
    if (!object.dynamicOptions)
        XoptionValueListSetup(object);
    XupdateOptionValue(object, object.uimin);
}

function XoptionValueListSetup(object)
{
    var parts = object.optionParts;
    if (!parts) return;
    var select = parts._Select;
    while (select.options.length > 0) select.remove(0);
    for (var i = object.uimin; i <= object.uimax && i - object.uimin < C_optionMostEntries; i++)
    {
        var entry = new Option(xdisplayText(object, i - 1), String(i));
        entry.style.backgroundColor = object.objColor;
        entry.style.color = object.textColor;
        entry.style.height = (object.height - 2) + "px";
        select.add(entry);
    }
    var shown = object.objectValue;
    object.objectValue = -999999;
    XupdateOptionValue(object, shown == -999999 ? object.uimin : shown);
}

function XupdateOptionValue(object, value)
{
    var parts = object.optionParts;
    if (!parts)
    {
        alert("XOption->xoptionValueChanged: Null option object. operation abort");
        return;
    }
    value = xlimitToUI(object, Number(value));
    if (value === object.objectValue) return;
    object.objectValue = value;
    parts._Select.selectedIndex = value - object.uimin;
}

function XsetOptionValue(object, value)
{
    xsetValue(object, value, XupdateOptionValue);
}
