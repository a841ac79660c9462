// What a host needs of the editor: running it, and three questions about the page it holds,
// asked without the state record.
#pragma once
#include <stdint.h>

// Runs the editor from start-up to its end; argv[1], when given, names the title file.
int runEditor(int argc, const char* const* argv);
// Everything as before the first start, for a host that starts the editor more than once.
void resetEditorState();

// Whether the page has changes that are not saved.
bool editorModified();
// The name of the page's title file as the user gave it ("" when none is given yet); while F7
// asks for another, the one the page came from.
const char* editorFileName();
// The page's 1224 bytes, glyph then attribute for each cell, as a save would write them: under
// a marked block's highlight, its true cells; under the help or a notice, the page they cover.
constexpr int EditorPageBytes = 1224;
void editorPage(uint8_t (&page)[EditorPageBytes]);
// A page from outside its file (work a host kept) as one change of the page on screen: unsaved,
// a step F9 takes back to the file's page. Only while the editor waits for a key in its main
// loop with a file open and nothing over the page (no block, help or notice); false otherwise.
bool editorTakePage(const uint8_t (&page)[EditorPageBytes]);
