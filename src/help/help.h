// The help screen (F1): every key and mouse action on one screen, shown over whatever the screen
// holds, which comes back exactly as it was.
#pragma once

// The help screen's top row, by which it can be told from the editor's screen.
constexpr char helpTitle[] = "Pelko Title Page Editor  v2.0: keys and mouse";

// Shows the help until a key or a click, then puts back the screen, the cursor and the pointer.
// Nothing else changes: the page, the focus, a marked block, the count of changes; only a left
// button held from before and let go meanwhile ends its hold, as a left release always does.
void showHelp();
