// Placeholder element script of the web control pages: XTextBox.
