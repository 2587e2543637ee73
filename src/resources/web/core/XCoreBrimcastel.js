// ---------------------------------------------------------------------------------------------
// A Brimcastel DSP device: parameters addressed by their resource targets, read and written
// through its "api" endpoint, values from its "sse" event stream; heartbeats are not used and
// the offline covers stay hidden.

C_objectKinds.TextBox = ["XtextBoxInit", "XupdateTexBoxValue"];

function xsetProxyKeys(object)
{
    object.proxyKey = object.brimcastelControl ? (object.protocolTarget || []).slice() : [];
}

function XgetNextObjectByProtocolTarget(target, start)
{
    return xnextObjectByKey(target, start);
}

function XupdateNetworkValue(object, value)
{
    if (object.brimcastelControl)
        xwriteResources(object, value);
}

function XreadBrimcastelNetworkPage()
{
    var entries = [];
    for (var i = 0; i < G_objectList.length; i++)
    {
        var object = G_objectList[i];
        if (!object || !object.protocolTarget || !xhasParameters(object)) continue;
        for (var j = 0; j < object.numParam && j < object.protocolTarget.length; j++)
        {
            var target = String(object.protocolTarget[j]);
            if (target === "") continue;  // a parameter the page cannot address
            if (object.objType == "OptionDial" && object.dynamicOptions)
                entries.push(JSON.stringify(target + ".dynamiclist"));
            entries.push(JSON.stringify(target));
        }
    }
    if (entries.length == 0) return;
    xsendRequest("POST", "api", xresourceBody("get", entries), function (request)
    {
        var answer;
        try { answer = JSON.parse(request.responseText); } catch (e) { return; }
        xprocessJSONValues(answer);
    });
}

function xreadPage()
{
    XreadBrimcastelNetworkPage();
}

function xstartPage()
{
    for (var i = 0; i < G_objectList.length; i++)
    {
        var object = G_objectList[i];
        if (object && xhasParameters(object) && object.controlOff)
            object.controlOff.style.visibility = "hidden";
    }
}

function xdeviceStatusTick()
{
}

function xopenEventStream()
{
    g_serverEvent = new EventSource("sse");
    g_serverEvent.addEventListener("sse-message", function (event)
    {
        var answer;
        try { answer = JSON.parse(event.data); } catch (e) { return; }
        xprocessJSONValues(answer);
    });
}

function xprocessJSONValues(answer)
{
    if (!answer || typeof answer != "object") return;
    var suffix = ".dynamiclist";
    for (var name in answer)
    {
        if (!Object.prototype.hasOwnProperty.call(answer, name)) continue;
        var listed = name.length > suffix.length && name.substr(name.length - suffix.length) == suffix;
        var target = listed ? name.substr(0, name.length - suffix.length) : name;
        var value = answer[name];
        for (var object = XgetNextObjectByProtocolTarget(target, 0); object; object = XgetNextObjectByProtocolTarget(target, object.index + 1))
        {
            if (listed)
            {
                var items = String(value).split(" ").filter(function (item) { return item !== ""; });
                object.min = object.uimin = 1;
                object.max = object.uimax = items.length;
                object.mapStr = true;
                object.str = items;
                xcallKindFunction("XoptionValueListSetup", object);
            }
            else
                XupdateControlObjectValue(object, object.isStringData ? value : xlimit(Number(value), object.min, object.max));
        }
    }
}
