<?php
// Writes one parameter value on the unit: the parameter's address and value, checked, go to the
// unit's write program as separate arguments.
require_once __DIR__ . '/XLogin.php';

$a = xparameterAddress();
$value = xvalue('V', 'number');
xrequireParameterAccess($a);
xrunProgram('tcpclient', array(preg_replace('/^0[xX]/', '', $a['DEV']), '0', $a['NAME'], $a['MT'], 'W', $a['MOD'], $a['CH'], $a['AUX'],
                               $a['PARAM'], $value));
header('Cache-Control: no-cache');
echo "Success\n";
