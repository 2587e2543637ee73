<?php
// Reads one parameter value from the unit and answers what the read program printed.
require_once __DIR__ . '/XLogin.php';

$a = array('DEV' => xvalue('DEV', 'hex'), 'NAME' => xvalue('NAME', 'name'), 'MOD' => xvalue('MOD', 'decimal', 0, 65535),
           'CH' => xvalue('CH', 'decimal', 0, 255), 'AUX' => xvalue('AUX', 'decimal', 0, 255), 'PARAM' => xvalue('PARAM', 'decimal', 0, 255));

// The read names no module type: a binding line of any type for this address will do.
$pages = xparameterPages($a['DEV'], $a['NAME'], null, $a['MOD'], $a['CH'], $a['AUX'], $a['PARAM']);
if (count($pages) == 0 || !xmayReachPages($pages))
    xrefuse(403, 'Forbidden');
session_write_close();

header('Content-Type: text/xml');
header('Cache-Control: no-cache');
foreach (xrunProgram('php_interface', array('read', $a['DEV'], $a['NAME'] . $a['MOD'], $a['CH'], $a['AUX'], $a['PARAM'])) as $line)
    echo $line . "\n";
