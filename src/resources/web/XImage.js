// Images: a picture of the images folder stretched over the element.

function XimageInit(object)
{
    var parts = xfindParts(object, ["_Obj"], [], "", "Object Initialization Failed!");
    if (!parts) return;
    xlayoutBox(object, parts._Obj, true);
    var s = parts._Obj.style;
    s.backgroundImage = xpictureURL(object.image);
    s.backgroundSize = "100% 100%";
    s.backgroundRepeat = "no-repeat";
}
