<?php
// Page login of the web control pages, and what the other server scripts share with it: the page
// list of password.conf, the binding lines of webserver.conf, the per-browser login record,
// checked request values and the device programs run without a shell.

// The folder beside the web root that holds the unit's configuration.
function xconfFile($name)
{
    return __DIR__ . '/../../conf/' . $name;
}

function xtext($xmlText)
{
    return html_entity_decode($xmlText, ENT_QUOTES | ENT_XML1, 'UTF-8');
}

// The pages of password.conf: name, password and the number of the page's object list.
function xreadPages()
{
    $text = @file_get_contents(xconfFile('password.conf'));
    $pages = array();
    if ($text === false)
        return $pages;
    preg_match_all('#<PAGE>(.*?)</PAGE>#s', $text, $blocks);
    foreach ($blocks[1] as $block)
    {
        $field = function ($name) use ($block)
        {
            return preg_match('#<' . $name . '>(.*?)</' . $name . '>#s', $block, $m) ? xtext($m[1]) : '';
        };
        $pages[] = array('name' => $field('PAGE_NAME'), 'password' => $field('PASSWORD'), 'index' => $field('PAGE_INDEX'));
    }
    return $pages;
}

// The password of a page (the last entry of its name), empty for none.
function xpagePassword($pages, $name)
{
    $password = '';
    foreach ($pages as $page)
        if ($page['name'] === $name)
            $password = $page['password'];
    return $password;
}

function xstartSession()
{
    if (session_status() == PHP_SESSION_ACTIVE)
        return;
    session_set_cookie_params(array('path' => '/', 'httponly' => true, 'samesite' => 'Strict'));
    session_start();
}

function xisUnlocked($name)
{
    return isset($_SESSION['unlocked']) && is_array($_SESSION['unlocked']) && !empty($_SESSION['unlocked'][$name]);
}

// Whether this browser may open the page of this number: a page without a password opens for
// everyone (so does one the list does not name), a locked page only to a session that unlocked it.
function xmayOpenPage($pages, $index)
{
    $open = true;
    foreach ($pages as $page)
        if ($page['index'] === $index)
            $open = $page['password'] === '' || xisUnlocked($page['name']);
    return $open;
}

// Whether this browser may reach what the pages of the given numbers show: one of them opens for
// it. Nothing that no page shows is served.
function xmayReachPages($indexes)
{
    $pages = xreadPages();
    xstartSession();
    foreach ($indexes as $index)
        if (xmayOpenPage($pages, $index))
            return true;
    return false;
}

// The binding lines of webserver.conf, each as its attributes (DEV, NAME, MT, MOD, CH, AUX,
// PARAM and PAGE, the page numbers separated by commas); lines without them are left out.
function xbindingLines()
{
    $text = @file_get_contents(xconfFile('webserver.conf'));
    if ($text === false)
        return array();
    $bindings = array();
    foreach (xelementAttributes($text, 'DSP') as $a)
        if (isset($a['DEV'], $a['NAME'], $a['MT'], $a['MOD'], $a['CH'], $a['AUX'], $a['PARAM'], $a['PAGE']))
            $bindings[] = $a;
    return $bindings;
}

// The attributes of every element of the name in the text, decoded.
function xelementAttributes($text, $name)
{
    preg_match_all('#<' . $name . '\s([^>]*)>#', $text, $elements);
    $all = array();
    foreach ($elements[1] as $element)
        $all[] = xattributes($element);
    return $all;
}

function xattributes($text)
{
    preg_match_all('#([A-Z]+)="([^"]*)"#', $text, $pairs, PREG_SET_ORDER);
    $a = array();
    foreach ($pairs as $pair)
        $a[$pair[1]] = xtext($pair[2]);
    return $a;
}

// The numbers of the pages whose binding line names the parameter (of any module type when $mt
// is null).
function xparameterPages($device, $name, $mt, $mod, $ch, $aux, $param)
{
    foreach (xbindingLines() as $a)
        if (xsameDevice($a['DEV'], $device) && $a['NAME'] === $name && ($mt === null || $a['MT'] === $mt) && $a['MOD'] === $mod
            && $a['CH'] === $ch && $a['AUX'] === $aux && $a['PARAM'] === $param)
            return array_map('trim', explode(',', $a['PAGE']));
    return array();
}

// One text for a parameter's address, the device ID in its plain form.
function xparameterKey($a)
{
    return xdeviceKey($a['DEV']) . '|' . $a['NAME'] . '|' . $a['MT'] . '|' . $a['MOD'] . '|' . $a['CH'] . '|' . $a['AUX'] . '|' . $a['PARAM'];
}

// The addresses of the parameters that the pages this browser may open show.
function xreachableParameters()
{
    $pages = xreadPages();
    xstartSession();
    $keys = array();
    foreach (xbindingLines() as $a)
        foreach (array_map('trim', explode(',', $a['PAGE'])) as $index)
            if (xmayOpenPage($pages, $index))
            {
                $keys[xparameterKey($a)] = true;
                break;
            }
    return $keys;
}

function xdeviceKey($id)
{
    return ltrim(strtoupper(preg_replace('/^0[xX]/', '', $id)), '0');
}

function xsameDevice($a, $b)
{
    return xdeviceKey($a) === xdeviceKey($b);
}

function xrefuse($status, $text)
{
    http_response_code($status);
    header('Content-Type: text/plain');
    echo $text . "\n";
    exit;
}

// A request value checked against its form; 400 and nothing run otherwise.
function xvalue($name, $form, $low = 0, $high = 0)
{
    $value = isset($_GET[$name]) && is_string($_GET[$name]) ? $_GET[$name] : null;
    $ok = $value !== null;
    if ($ok && $form === 'hex')
        $ok = preg_match('/^(0[xX])?[0-9A-Fa-f]{1,16}$/', $value) === 1;
    else if ($ok && $form === 'decimal')
        $ok = preg_match('/^[0-9]{1,10}$/', $value) === 1 && (int)$value >= $low && (int)$value <= $high;
    else if ($ok && $form === 'name')
        $ok = preg_match('/^[A-Za-z0-9_]{1,64}$/', $value) === 1;
    else if ($ok && $form === 'number')
        $ok = preg_match('/^-?[0-9]{1,10}(\.[0-9]{1,10})?$/', $value) === 1;
    if (!$ok)
        xrefuse(400, 'Bad request');
    return $form === 'decimal' ? (string)(int)$value : $value;
}

// The parameter address of a request, checked.
function xparameterAddress()
{
    return array('DEV' => xvalue('DEV', 'hex'), 'NAME' => xvalue('NAME', 'name'), 'MT' => xvalue('MT', 'decimal', 0, 255),
                 'MOD' => xvalue('MOD', 'decimal', 0, 65535), 'CH' => xvalue('CH', 'decimal', 0, 255),
                 'AUX' => xvalue('AUX', 'decimal', 0, 255), 'PARAM' => xvalue('PARAM', 'decimal', 0, 255));
}

// 403 unless this browser may reach a page that shows the parameter.
function xrequireParameterAccess($a)
{
    $pages = xparameterPages($a['DEV'], $a['NAME'], $a['MT'], $a['MOD'], $a['CH'], $a['AUX'], $a['PARAM']);
    if (count($pages) == 0 || !xmayReachPages($pages))
        xrefuse(403, 'Forbidden');
    session_write_close();
}

// Runs a device program with each argument as one argument (no shell) and gives its output lines.
function xrunProgram($program, $arguments)
{
    $command = array_merge(array(__DIR__ . '/../../bin/' . $program), $arguments);
    $process = @proc_open($command, array(0 => array('file', '/dev/null', 'r'), 1 => array('pipe', 'w'), 2 => array('file', '/dev/null', 'w')),
                          $pipes);
    if (!is_resource($process))
        return array();
    $output = stream_get_contents($pipes[1]);
    fclose($pipes[1]);
    proc_close($process);
    return preg_split('/\r?\n/', $output, -1, PREG_SPLIT_NO_EMPTY);
}

function xhtml($text)
{
    return htmlspecialchars($text, ENT_QUOTES | ENT_HTML5, 'UTF-8');
}

function xanswerPage($title, $body)
{
    header('Content-Type: text/html; charset=utf-8');
    header('Cache-Control: no-cache');
    echo "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" . xhtml($title) . "</title>\n"
        . "<link rel=\"stylesheet\" href=\"../styles/XHome.css\" type=\"text/css\" />\n</head>\n<body bgcolor=\"black\">\n"
        . $body . "</body>\n</html>\n";
    exit;
}

// The login itself, when this script is the one asked for.
if (isset($_SERVER['SCRIPT_FILENAME']) && realpath($_SERVER['SCRIPT_FILENAME']) === realpath(__FILE__))
{
    $page = isset($_GET['PAGE']) && is_string($_GET['PAGE']) ? $_GET['PAGE'] : '';
    $pages = xreadPages();
    $listed = false;
    foreach ($pages as $entry)
        if ($entry['name'] === $page) $listed = true;

    // Only a page of the unit: listed, or an existing page file of the web root.
    $isPageFile = preg_match('#^[^/\\\\]+\.html$#', $page) === 1 && is_file(__DIR__ . '/../' . $page);
    if ($page === '' || !preg_match('/\.html$/', $page) || (!$listed && !$isPageFile))
        xrefuse(404, 'No such page');

    xstartSession();
    $password = xpagePassword($pages, $page);
    if ($_SERVER['REQUEST_METHOD'] === 'POST' && isset($_POST['password']))
    {
        if (is_string($_POST['password']) && hash_equals($password, $_POST['password']))
        {
            session_regenerate_id(true);
            $_SESSION['unlocked'][$page] = true;
        }
        else
            xanswerPage('Login Error', "<div class=\"XHeader\">\n<p>Incorrect Password</p></div>\n"
                        . "<div class=\"XButtonList\" align=\"center\">\n"
                        . "<input class=\"XPageButton\" type=\"button\" value=\"Back\" onClick=\"history.back()\">\n"
                        . "<input class=\"XPageButton\" type=\"button\" value=\"Home\" onClick=\"window.location='../index.html'\">\n</div>\n");
    }

    if (!xisUnlocked($page) && $password !== '')
        xanswerPage('Control Page Login', "<div class=\"XHeader\">\n<p>Control Page Login</p></div>\n"
                    . "<div class=\"XLoginHeader\" align=\"center\">\n<p>Please enter password for control page</p>\n"
                    . "<form method=\"post\" action=\"XLogin.php?PAGE=" . xhtml(rawurlencode($page)) . "\">\n"
                    . "<label for=\"password\">Password: </label><input type=\"password\" id=\"password\" name=\"password\">\n"
                    . "<input type=\"submit\" value=\"Login\">\n</form>\n</div>\n");

    header('Location: ../' . rawurlencode($page));
    exit;
}
