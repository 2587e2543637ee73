// Placeholder core script of the web control pages: starts every object of the page.
function XobjectListInit()
{
    for (var i = 0; i < G_objectList.length; i++)
        if (G_objectList[i] && G_objectList[i].init)
            G_objectList[i].init();
}
