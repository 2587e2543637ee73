// Meters: a level bar in 16 steps under a scale mask, a peak mark for the peak kinds (held for two
// ticks of the core's 2-second peak timer) and the value as text.

function XmeterInit(object)
{
    var parts = xfindParts(object, ["_Obj", "_Mask", "_OffMask", "_Scale", "_ValueHolder", "_Value", "_Off"], ["_Peak"],
                           "XMeter->XmeterInit: ", "Object Initialization Failed!");
    if (!parts) return;
    var vertical = object.objType == "VerticalMeter" || object.objType == "VerticalPeakMeter";
    object.objectValue = -999999;
    object.peakValue = -999999;
    object.peakAge = -1;
    object.meterParts = parts;
    object.vertical = vertical;
    xlayoutBox(object, parts._Obj);

    if (vertical)
    {
        object.scaleLength = object.height - 27;
        xplace(parts._Mask, 5, 5, object.width - 12, object.scaleLength);
        xplace(parts._OffMask, 5, 5, object.width - 12, object.scaleLength);
        xplace(parts._Scale, 5, 5 + object.scaleLength, object.width - 12, 0);
        xplace(parts._Peak, 5, 5, object.width - 12, Math.round(object.scaleLength / 16));
    }
    else
    {
        object.scaleLength = object.width - 12;
        xplace(parts._Mask, 5, 3, object.scaleLength, object.height - 22);
        xplace(parts._OffMask, 5, 3, object.scaleLength, object.height - 22);
        xplace(parts._Scale, 5, 3, 0, object.height - 22);
        xplace(parts._Peak, 5, 3, Math.round(object.scaleLength / 16), object.height - 22);
    }
    parts._Scale.style.backgroundColor = object.objLEDColor;
    if (parts._Peak) parts._Peak.style.visibility = "hidden";
    xplace(parts._ValueHolder, 0, object.height - 22, object.width - 2, 20);
    parts._Value.readOnly = true;
    xlayoutCover(object, parts._Off);
    XupdateMeterValue(object, xstartValue(object));
}

// The bar length of a value: 16 steps over the scale.
function xmeterLength(object, value)
{
    var span = object.uimax - object.uimin;
    if (!(span > 0)) return 0;
    return Math.round(Math.round((xlimitToUI(object, value) - object.uimin) / span * 16) * object.scaleLength / 16);
}

function XupdateMeterValue(object, value)
{
    var parts = object.meterParts;
    if (!parts)
    {
        alert("XMeter->xmeterValueChanged: Null meter object. operation abort");
        return;
    }
    value = Number(value);
    if (value === object.objectValue) return;
    object.objectValue = value;
    var t = xlimitToUI(object, value);
    var length = xmeterLength(object, value);
    if (object.vertical)
    {
        XTop(parts._Scale.id, object.scaleLength - length + 5);
        parts._Scale.style.height = length + "px";
    }
    else
        parts._Scale.style.width = length + "px";
    parts._Value.value = xdisplayText(object, value);

    if (t > object.peakValue && t > object.uimin)
    {
        object.peakValue = t;
        object.peakAge = 2;
        var peakKind = object.objType == "VerticalPeakMeter" || object.objType == "HorizontalPeakMeter";
        if (peakKind && parts._Peak)
        {
            parts._Peak.style.visibility = length > 0 ? "visible" : "hidden";
            var mark = object.vertical ? Math.round(object.scaleLength / 16) : Math.round(object.scaleLength / 16);
            if (object.vertical)
                XTop(parts._Peak.id, Math.max(5, object.scaleLength - length + 5));
            else
                XLeft(parts._Peak.id, Math.max(5, 5 + length - mark));
        }
    }
    else if (t == object.peakValue)
        object.peakAge = 2;
}

function XupdateMeterPeak(object)
{
    if (!object.meterParts || object.peakAge <= 0) return;
    object.peakAge--;
    if (object.peakAge == 0)
    {
        if (object.meterParts._Peak) object.meterParts._Peak.style.visibility = "hidden";
        object.peakAge = -1;
        object.peakValue = -999999;
    }
}
