<?php
// The event stream of a page: a named pipe of its own that the unit feeds with value and heartbeat
// lines, each sent on as one event. The pipe is removed when the stream ends, so its name serves
// the next page.
require_once __DIR__ . '/XLogin.php';

// The unit feeds the values of every page into every pipe: a stream passes on only those of the
// pages its browser may open (a locked page's once the browser unlocked it, as the page then
// opens its stream anew), and the heartbeats and errors.
$indexes = array();
foreach (xreadPages() as $entry)
    $indexes[] = $entry['index'];
if (count($indexes) > 0 && !xmayReachPages($indexes))
    xrefuse(403, 'Forbidden');
$reachable = xreachableParameters();
session_write_close();

// The line with the DSP elements of other parameters taken out; null when nothing is left.
function xreachableLine($line, $reachable)
{
    $kept = preg_replace_callback('#<DSP\s([^>]*?)(/>|>.*?</DSP>)#s', function ($m) use ($reachable)
    {
        $a = xattributes($m[1]);
        $whole = isset($a['DEV'], $a['NAME'], $a['MT'], $a['MOD'], $a['CH'], $a['AUX'], $a['PARAM']);
        return $whole && isset($reachable[xparameterKey($a)]) ? $m[0] : '';
    }, $line);
    if ($kept === null || !preg_match('#<(DSP|HEARTBEAT|ERROR)[\s/>]#', $kept))
        return null;
    return $kept;
}

header('Content-Type: text/event-stream');
header('Cache-Control: no-cache');

$folder = __DIR__ . '/../../tmp/pipe/';
$free = array();
for ($n = 0; $n <= 100; $n++)
    if (!file_exists($folder . 'pipe' . $n))
        $free[] = $n;

// Streams starting together may pick the same free name: making the pipe fails for all but one of
// them, and the others go on to the next free name.
shuffle($free);
$pipe = null;
$mask = umask(0);
foreach ($free as $n)
    if (@posix_mkfifo($folder . 'pipe' . $n, 0666))
    {
        $pipe = $folder . 'pipe' . $n;
        break;
    }
umask($mask);
if ($pipe === null)
{
    echo "unable to create fifo";
    exit;
}
register_shutdown_function(function () use ($pipe) { @unlink($pipe); });

$fifo = @fopen($pipe, 'r+');
if ($fifo === false)
{
    echo "unable to open the fifo";
    exit;
}

// A comment line every quarter second shows whether the browser is still there.
ignore_user_abort(true);
while (true)
{
    $read = array($fifo);
    $none = null;
    $ready = @stream_select($read, $none, $none, 0, 250000);
    if ($ready === false)
        break;
    if ($ready > 0)
    {
        $line = fgets($fifo);
        if ($line === false)
            break;
        $line = xreachableLine(rtrim($line, "\r\n"), $reachable);
        if ($line === null)
            continue;
        echo "data: " . $line . "\n\n";
    }
    else
        echo ": \n\n";
    @ob_flush();
    flush();
    if (connection_aborted())
        break;
}
fclose($fifo);
