// Preset buttons: the preset's number and name; a click recalls the preset on every device of the
// button's list.

function XpresetButtonInit(object)
{
    var parts = xfindParts(object, ["_Obj", "_Number", "_Name", "_Action"], [],
                           "XPresetButton->XpresetButtonInit: ", " Object Initialization Failed!");
    if (!parts) return;
    object.actionValue = object.presetID;
    object.objectValue = -1;
    object.presetParts = parts;
    xlayoutBox(object, parts._Obj);
    parts._Obj.style.borderRadius = "10px";
    parts._Number.textContent = String(object.presetID + 1);
    xlayoutText(object, parts._Name, object.presetNameString);
    xplace(parts._Action, 0, 0, object.width - 8, object.height - 8);
    parts._Action.style.borderRadius = "10px";
    if (!object.nonControl)
        parts._Action.addEventListener("click", function ()
        {
            var o = XgetObject(parts._Action.objName);
            if (o) XsetPresetButtonValue(o, o.presetID);
        });
}

function XupdatePresetButtonValue(object, value)
{
    var parts = object.presetParts;
    if (!parts)
    {
        alert("XPresetButton->xpresetValueChanged: Null preset object. operation abort");
        return;
    }
    object.objectValue = Number(value);
    parts._Action.style.borderColor = object.objectValue == object.actionValue ? "Lime" : "transparent";
}

// The recall goes to every device of the list at once, each as the object's first device.
function XsetPresetButtonValue(object, value)
{
    if (!object.toAllDevice || !object.deviceList) return;
    for (var i = 0; i < object.deviceList.length; i++)
    {
        object.device[0] = object.deviceList[i];
        XupdateNetworkValue(object, value);
    }
}
