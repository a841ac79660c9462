// The help screen (F1): every key and mouse action on one screen, shown over whatever the screen
// holds, which comes back exactly as it was.
#pragma once

// Shows the help until a key or a click, then puts back the screen, the cursor and the pointer.
// Nothing else changes: the page, the focus, a marked block, the count of changes.
void showHelp();
