// tpedit's front end: picks the host and starts the editor.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "formats/commands.h"
#include "hosts/frontend.h"

namespace {

const char* const usage =
    "usage: tpedit [--window [--dots 8|9] [--aspect]] [--keys] [--] [NAME]\n"
    "       tpedit cat|export|import|info ...   (tpedit cat --help for these)\n"
    "\n"
    "Edits the title page (the first 1224 bytes) of a Corvanet database file NAME.NFO.\n"
    "\n"
    "  --window     open the editor in a window of its own with the VGA look\n"
    "  --dots 8|9   character cell width in the window (default 9)\n"
    "  --aspect     stretch the window to 4:3, as a CRT showed it\n"
    "  --keys       show what the terminal sends: key codes, Shift flags, mouse;\n"
    "               Esc twice leaves\n"
    "  --help       show this help\n"
    "  --version    show the version\n"
    "\n"
    "In a terminal without the kitty keyboard protocol, Shift with a key counts as left\n"
    "Shift and Alt with a key counts as right Shift: Alt+Up moves the attribute palette's\n"
    "cursor, Shift+Up the character palette's, Alt+Enter recolours the cell at the cursor.\n";

}  // namespace

int main(int argc, char** argv) {
    // The command line beside the editor; "tpedit -- export" still edits a page called export.
    if (argc > 1 && formats::isCommand(argv[1])) return formats::runCommand(argc - 1, argv + 1);
    hosts::FrontEndOptions options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (optionsEnded || arg[0] != '-' || arg[1] != '-') {
            options.editorArguments.push_back(arg);
        } else if (strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (strcmp(arg, "--help") == 0) {
            fputs(usage, stdout);
            return 0;
        } else if (strcmp(arg, "--version") == 0) {
            puts("tpedit " TPEDIT_VERSION);
            return 0;
        } else if (strcmp(arg, "--window") == 0) {
            options.window = true;
        } else if (strcmp(arg, "--keys") == 0) {
            options.keys = true;
        } else if (strcmp(arg, "--aspect") == 0) {
            options.aspect = true;
        } else if (strcmp(arg, "--dots") == 0 && i + 1 < argc &&
                   (strcmp(argv[i + 1], "8") == 0 || strcmp(argv[i + 1], "9") == 0)) {
            options.dots = atoi(argv[++i]);
        } else {
            fprintf(stderr, "tpedit: unknown option %s (try --help)\n", arg);
            return 2;
        }
    }
    return options.window ? hosts::runWindow(options) : hosts::runTerminal(options);
}
