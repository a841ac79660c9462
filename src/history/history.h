// The page's changes: every action that changes a cell of the page calls beginChange first.
#pragma once

// A change of the page is about to be made: counted for the status line and the save question.
void beginChange();
