<?php
// Reads the values of one page from the unit: the first DSP element of every line the read
// program prints, rebuilt from its checked attributes.
require_once __DIR__ . '/XLogin.php';

$page = xvalue('PAGE', 'decimal', 0, 1000000);
if (!xmayReachPages(array($page)))
    xrefuse(403, 'Forbidden');
session_write_close();

header('Content-Type: text/xml');
header('Cache-Control: no-cache');
echo "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<DSP_DATA>\n";
foreach (xrunProgram('php_interface', array('readpage', $page)) as $line)
{
    if (!preg_match('#<DSP\s([^>]*?)/?>#', $line, $element))
        continue;
    preg_match_all('#([A-Z]+)="([^"]*)"#', $element[1], $pairs, PREG_SET_ORDER);
    $out = '<DSP';
    foreach ($pairs as $pair)
        if (in_array($pair[1], array('DEV', 'NAME', 'MT', 'MOD', 'CH', 'AUX', 'PARAM', 'V'), true))
            $out .= ' ' . $pair[1] . '="' . htmlspecialchars(xtext($pair[2]), ENT_QUOTES | ENT_XML1, 'UTF-8') . '"';
    echo $out . "></DSP>\n";
}
echo "</DSP_DATA>\n";
