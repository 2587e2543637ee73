// Labels: a text in a box.

function XlabelInit(object)
{
    var parts = xfindParts(object, ["_Obj", "_Name"], [], "", "Object Initialization Failed!");
    if (!parts) return;
    xlayoutBox(object, parts._Obj);
    xlayoutText(object, parts._Name, object.labelText);
}
