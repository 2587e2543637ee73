// Rectangles, ellipses and lines: a bordered box, filled for the solid kinds (the ellipse shape
// comes from its class).

function XrectangleInit(object)
{
    var parts = xfindParts(object, ["_Obj"], [], "XRectangle->XrectangleInit: ", " Object Initialization Failed!");
    if (!parts) return;
    var box = parts._Obj;
    xlayoutBox(object, box, true);
    box.style.borderStyle = "solid";
    box.style.borderColor = object.borderColor;
    box.style.borderWidth = Math.max(0, Number(object.lineThickness) || 0) + "px";
    var solid = object.objType == "SolidRectangle" || object.objType == "SolidEllipse";
    box.style.backgroundColor = solid ? object.objColor : "transparent";
}
