// Sliders: a thumb on a slit, its value in a text field below.

var C_sliderLayouts =
{
    VerticalSlider: { vertical: true, scale: function (o) { return o.height - 54; }, extra: 15, thumb: 30 },
    HorizontalSlider: { vertical: false, scale: function (o) { return o.width - 32; }, extra: 20, thumb: 50 },
    VerticalSimpleSlider: { vertical: true, scale: function (o) { return o.height - 39; }, extra: 7, thumb: 34, simple: true },
    HorizontalSimpleSlider: { vertical: false, scale: function (o) { return o.width - 19; }, extra: 5, thumb: 50, simple: true }
};

function XsliderInit(object)
{
    var parts = xfindParts(object, ["_Obj", "_Slit", "_Thumb", "_ValueHolder", "_Value", "_Off"], [],
                           "XSlider->XsliderInit: ", "Object Initialization Failed!");
    if (!parts) return;
    var layout = C_sliderLayouts[object.objType];
    object.objectValue = -999999;
    object.scaleLength = layout.scale(object);
    object.sliderParts = parts;
    xlayoutBox(object, parts._Obj);

    if (layout.vertical)
    {
        xplace(parts._Slit, Math.round((object.width - 4) / 2), 7, 4, object.scaleLength + layout.extra);
        xplace(parts._Thumb, Math.round((object.width - layout.thumb) / 2), 0, null, null);
    }
    else
    {
        xplace(parts._Slit, 7, Math.round((object.height - 22) / 2), object.scaleLength + layout.extra, 4);
        xplace(parts._Thumb, 0, Math.round((object.height - layout.thumb) / 2), null, null);
    }
    if (layout.simple)
    {
        parts._Thumb.style.backgroundColor = object.objKnobColor;
        parts._Thumb.style.borderColor = object.objRailColor;
        parts._Slit.style.backgroundColor = object.objRailColor;
    }
    xplace(parts._ValueHolder, 0, object.height - 22, object.width - 2, 20);
    parts._Value.style.color = object.textColor;
    xlayoutCover(object, parts._Off);

    var start = 0;
    xattachDrag(object, parts._Thumb, function (o) { start = xscalePosition(o, o.objectValue, o.scaleLength); },
                function (o, dx, dy)
                {
                    var vertical = C_sliderLayouts[o.objType].vertical;
                    var position = vertical ? (o.scaleLength - start) + dy : start + dx;
                    XsetSliderValue(o, xvalueAtPosition(o, position, o.scaleLength, vertical));
                });
    xattachTyping(object, parts._Value, XsetSliderValue);
    XupdateSliderValue(object, xstartValue(object));
}

function XupdateSliderValue(object, value)
{
    var parts = object.sliderParts;
    if (!parts)
    {
        alert("XSlider->xsliderValueChanged: Null slider object. operation abort");
        return;
    }
    value = xlimit(Number(value), object.min, object.max);
    if (value === object.objectValue) return;
    object.objectValue = value;
    var position = xscalePosition(object, value, object.scaleLength);
    if (C_sliderLayouts[object.objType].vertical)
        XTop(parts._Thumb.id, object.scaleLength - position);
    else
        XLeft(parts._Thumb.id, position);
    parts._Value.value = xdisplayText(object, value);
}

function XsetSliderValue(object, value)
{
    xsetValue(object, value, XupdateSliderValue);
}
