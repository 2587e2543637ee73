// LEDs: a lamp lit for every value but 0 (the other way round when reversed), with the threshold
// shown beside it. An LED takes no input.

function XledInit(object)
{
    var parts = xfindParts(object, ["_Obj", "_OnMask", "_OffMask", "_Off"], ["_ValueHolder", "_Value"],
                           "XLed->XledInit: ", " Object Initialization Failed!");
    if (!parts) return;
    object.objectValue = -1;
    object.ledParts = parts;
    xlayoutBox(object, parts._Obj);
    xplace(parts._OnMask, 3, 3, 20, object.height - 8);
    xplace(parts._OffMask, 3, 3, 20, object.height - 8);
    parts._OnMask.style.backgroundColor = object.ledColor;
    if (parts._ValueHolder)
        xplace(parts._ValueHolder, 25, 0, object.width - 27, object.height - 2);
    if (parts._Value)
    {
        parts._Value.readOnly = true;
        parts._Value.value = xdisplayText(object, object.threshold);
    }
    xlayoutCover(object, parts._Off);
    XupdateLedValue(object, object.uimin);
}

function XupdateLedValue(object, value)
{
    var parts = object.ledParts;
    if (!parts)
    {
        alert("XLed->xledValueChanged: Null led object. operation abort");
        return;
    }
    value = Number(value);
    if (value === object.objectValue) return;
    object.objectValue = value;
    var off = (value == 0) != !!object.reverse;
    parts._OffMask.style.visibility = off ? "visible" : "hidden";
}

function XsetLedValue(object, value)
{
    XupdateLedValue(object, value);
}
