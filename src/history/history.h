// The page's changes and their history: every action that changes a cell of the page calls
// beginChange first, which counts it and keeps the page from before it as a step that undo can
// take back and redo give again.
#pragma once

// A change of the page is about to be made: counted for the status line and the save question,
// and a step of the history, except in a host's paste, which is one step from its first change.
void beginChange();

// F9 and Shift+F9: the page before the last step kept, or after the last step undone; the
// edit cursor goes to the first cell that changed. Each counts as a change; with no step to
// go to, the action is refused.
void undoStep();
void redoStep();

// A page that comes from its file has no history.
void clearHistory();
