// ---------------------------------------------------------------------------------------------
// A site master: parameters keyed by their address, written through XDSPWrite.php, read through
// XDSPReadPage.php, XML values and heartbeats from XDSPUpdate.php's event stream.

// The key of one parameter: device ID in decimal, then module name, type, number, channel, aux and
// parameter number, without separators.
function xnetworkKey(device, name, type, module, channel, aux, param)
{
    return String(device) + name + type + module + channel + aux + param;
}

function XgetNextObjectByNetworkKey(key, start)
{
    return xnextObjectByKey(key, start);
}

function xhex(device)
{
    return "0x" + Number(device).toString(16).toUpperCase();
}

function xsetProxyKeys(object)
{
    object.proxyKey = [];
    if (object.brimcastelControl)
    {
        object.proxyKey = (object.protocolTarget || []).slice();
        return;
    }
    for (var j = 0; j < object.numParam; j++)
        object.proxyKey.push(xnetworkKey(object.device[j], object.modName[j], object.modType[j], object.modNum[j],
                                         object.channel[j], object.aux[j], object.param[j]));
}

function XupdateNetworkValue(object, value)
{
    if (object.brimcastelControl)
    {
        xwriteResources(object, value);
        return;
    }
    for (var j = 0; j < object.numParam; j++)
    {
        var args = ["DEV=" + xhex(object.device[j]), "NAME=" + encodeURIComponent(object.modName[j]), "MT=" + object.modType[j],
                    "MOD=" + object.modNum[j], "CH=" + object.channel[j], "AUX=" + object.aux[j], "PARAM=" + object.param[j],
                    "V=" + encodeURIComponent(value), "TIME=" + Date.now()];
        xsendRequest("GET", "cgi/XDSPWrite.php?" + args.join("&"), null, xwriteAnswered);
    }
}

function XreadNetworkPage()
{
    xsendRequest("GET", "cgi/XDSPReadPage.php?PAGE=" + G_pageIndex, null, function (request)
    {
        var xml = request.responseXML;
        if (!xml && g_xmlParser) xml = g_xmlParser.parseFromString(request.responseText, "text/xml");
        if (xml) xprocessXMLValues(xml);
    });
}

function xreadPage()
{
    XreadNetworkPage();
}

function xstartPage()
{
}

function xopenEventStream()
{
    g_serverEvent = new EventSource("cgi/XDSPUpdate.php");
    g_serverEvent.onmessage = function (event)
    {
        if (!g_xmlParser)
        {
            if (!g_globalError)
            {
                g_globalError = true;
                alert("XBaseCore->XprocessServerEvent: Browser does not support XML parsing. Cannot process server side event!");
            }
            return;
        }
        xprocessXMLValues(g_xmlParser.parseFromString(event.data, "text/xml"));
    };
}

function xprocessXMLValues(xml)
{
    if (xml.getElementsByTagName("ERROR").length > 0) return;

    var beats = xml.getElementsByTagName("HEARTBEAT");
    for (var h = 0; h < beats.length; h++)
        xheartbeat(parseInt(beats[h].getAttribute("DEV"), 16));

    var values = xml.getElementsByTagName("DSP");
    for (var v = 0; v < values.length; v++)
    {
        var e = values[v];
        var a = function (name) { return e.getAttribute(name); };
        var text = a("V");
        var value = Number(text);
        if (text === null || text === "" || isNaN(value))
        {
            alert("Error in processing XML data value is Null\n Device : " + a("DEV") + " NAME : " + a("NAME") + " MT : " + a("MT")
                  + " MOD : " + a("MOD") + " CH : " + a("CH") + " AUX : " + a("AUX") + " PARAM : " + a("PARAM") + " V : " + text + "\n");
            continue;
        }
        var device = parseInt(a("DEV"), 16);
        if (g_pollingMode) xheartbeat(device);
        var key = xnetworkKey(device, a("NAME"), a("MT"), a("MOD"), a("CH"), a("AUX"), a("PARAM"));
        for (var object = XgetNextObjectByNetworkKey(key, 0); object; object = XgetNextObjectByNetworkKey(key, object.index + 1))
            XupdateControlObjectValue(object, xlimit(value, object.min, object.max));
    }
}

// ---------------------------------------------------------------------------------------------
// Device status: a heartbeat makes a device online for three more ticks of the status timer.

function xheartbeat(device)
{
    var i = g_deviceIndex.indexOf(device);
    if (i < 0) return;
    var record = g_deviceList[i];
    record.count = 3;
    if (!record.online)
    {
        record.online = true;
        xshowDeviceStatus();
    }
}

function xdeviceStatusTick()
{
    var changed = false;
    for (var i = 0; i < g_deviceList.length; i++)
    {
        var record = g_deviceList[i];
        if (record.online && record.count >= 0)
        {
            record.count--;
            if (record.count < 0)
            {
                record.online = false;
                changed = true;
            }
        }
    }
    if (changed) xshowDeviceStatus();
}

function xshowDeviceStatus()
{
    for (var i = 0; i < G_objectList.length; i++)
    {
        var object = G_objectList[i];
        if (!object || !xhasParameters(object) || !object.controlOff) continue;
        var offline = false;
        var devices = object.device || [];
        for (var d = 0; d < devices.length; d++)
        {
            var k = g_deviceIndex.indexOf(devices[d]);
            if (k >= 0 && !g_deviceList[k].online) offline = true;
        }
        object.controlOff.style.visibility = offline ? "visible" : "hidden";
    }
}

