<?php
// Placeholder server script of the web control pages: XDSPRead.
?>
