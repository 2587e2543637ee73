// Text boxes: a text value, shown and written as it stands.

function XtextBoxInit(object)
{
    var parts = xfindParts(object, ["_Obj", "_ValueHolder", "_Value", "_Off"], [],
                           "XTextBox->XtextBoxInit: ", " Object Initialization Failed!");
    if (!parts) return;
    object.objectValue = "";
    object.displayValue = "";
    object.isStringData = true;
    object.textParts = parts;
    xlayoutBox(object, parts._Obj);
    parts._Obj.style.backgroundColor = "black";
    xplace(parts._ValueHolder, 0, 0, object.width - 2, object.height - 2);
    parts._ValueHolder.style.backgroundColor = object.objColor;
    parts._Value.style.fontSize = object.fontSize + "px";
    parts._Value.style.color = object.textColor;
    xlayoutCover(object, parts._Off);
    if (object.nonControl)
        parts._Value.readOnly = true;
    else
    {
        var typed = function ()
        {
            var o = XgetObject(parts._Value.objName);
            if (o) XsetTextBoxValue(o, parts._Value.value);
        };
        parts._Value.addEventListener("change", typed);
        parts._Value.addEventListener("keydown", function (event) { if (event.key == "Enter") typed(); });
    }
}

function XupdateTexBoxValue(object, value)
{
    var parts = object.textParts;
    if (!parts)
    {
        alert("XTextBox->xtextBoxValueChanged: Null text box object. operation abort");
        return;
    }
    value = String(value);
    if (value === object.objectValue) return;
    object.objectValue = object.displayValue = value;
    parts._Value.value = value;
}

function XsetTextBoxValue(object, value)
{
    xsetValue(object, String(value), XupdateTexBoxValue);
}
