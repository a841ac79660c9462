// tpedit's front end: picks the host and starts the editor.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "formats/commands.h"
#include "formats/files.h"
#include "hosts/frontend.h"
#include "text/names.h"

namespace {

const char* const usage =
    "usage: tpedit [--window [--dots 8|9] [--aspect] | --keys] [--] [NAME]\n"
    "       tpedit [--window [--dots 8|9] [--aspect]] new NAME\n"
    "       tpedit cat|export|import|info ...   (tpedit cat --help for these)\n"
    "\n"
    "Edits the title page (the first 1224 bytes) of a Corvanet database file NAME.NFO.\n"
    "NAME may be a path; the file's own name can have at most 39 characters.\n"
    "tpedit new NAME makes NAME.NFO, a blank page, and edits it; it never replaces a file.\n"
    "To edit a page called new, cat, export, import or info: tpedit -- NAME.\n"
    "\n"
    "  --window     open the editor in a window of its own with the VGA look\n"
    "  --dots 8|9   character cell width in the window (default 9)\n"
    "  --aspect     stretch the window to 4:3, as a CRT showed it\n"
    "  --keys       show what the terminal sends: key codes, Shift flags, mouse;\n"
    "               Esc twice leaves (in a terminal only)\n"
    "  -h, --help   show this help\n"
    "  -V, --version show the version\n"
    "\n"
    "In a terminal without the kitty keyboard protocol, Shift with a key counts as left\n"
    "Shift and Alt with a key counts as right Shift: Alt+Up moves the attribute palette's\n"
    "cursor, Shift+Up the character palette's, Alt+Enter recolours the cell at the cursor.\n"
    "\n"
    "In the editor F1 shows every key and mouse action; man tpedit tells the rest.\n";

// Options start with "-" (a lone "-" is a name); -h and -V are the only short ones.
bool isOption(const char* arg) { return arg[0] == '-' && arg[1] != '\0'; }

// Gives back 2, the exit status for a command line that cannot be used; a page that cannot be made
// ends with 1 instead.
int refuse(const std::string& reason) {
    fprintf(stderr, "tpedit: %s\n", reason.c_str());
    return 2;
}

// The core holds a name of at most 39 characters, as a DOS path could be no longer: the file's
// folder becomes the working folder and the core gets the file's own name, so any path works and
// names typed after F7 are taken from that folder.
int enterFileFolder(std::string& name) {
    size_t slash = name.rfind('/');
    std::string own = slash == std::string::npos ? name : name.substr(slash + 1);
    // Measured before chdir, so a name that is too long is refused with the working folder
    // unchanged.
    if (own.size() > 39)
        return refuse(text::shellWord(name) + ": a title file's name can have at most 39 characters");
    if (slash != std::string::npos) {
        // A slash at position 0 would leave an empty folder, so the root is named outright: /PAGE
        // gives folder / and name PAGE, while a/b/PAGE gives a/b and PAGE.
        std::string folder = slash == 0 ? "/" : name.substr(0, slash);
        if (chdir(folder.c_str()) != 0) return refuse(text::shellWord(folder) + ": " + strerror(errno));
        // Shortened only once the folder is entered, since the bare name means the right file only
        // from there.
        name = own;
    }
    return 0;
}

}  // namespace

// Goes from parsing to the checks on combined options, then into the file's folder, then makes a
// new page if asked, and last starts the host, whose result is the exit status. Nothing on disk is
// touched until the options have been accepted.
int main(int argc, char** argv) {
    // The command line beside the editor; "tpedit -- export" still edits a page called export.
    if (argc > 1 && formats::isCommand(argv[1])) return formats::runCommand(argc - 1, argv + 1);
    hosts::FrontEndOptions options;
    bool optionsEnded = false;
    bool dotsGiven = false;
    bool newPage = false;  // "new NAME": the page is made first
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // The word counts only as the first name and before --, so "tpedit new new" makes a page
        // called new: the second one falls through to the names.
        if (!optionsEnded && !newPage && options.editorArguments.empty() && strcmp(arg, "new") == 0) {
            newPage = true;
        } else if (optionsEnded || !isOption(arg)) {
            // Names do not end the options: "tpedit PAGE --window" still opens the window. After
            // -- everything lands here, even a second --.
            options.editorArguments.push_back(arg);
        } else if (strcmp(arg, "--") == 0) {
            optionsEnded = true;
        } else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0) {
            // Answered as soon as it is met, so the arguments after it are not looked at.
            fputs(usage, stdout);
            return 0;
        } else if (strcmp(arg, "--version") == 0 || strcmp(arg, "-V") == 0) {
            puts("tpedit " TPEDIT_VERSION);
            return 0;
        } else if (strcmp(arg, "--window") == 0) {
            options.window = true;
        } else if (strcmp(arg, "--keys") == 0) {
            options.keys = true;
        } else if (strcmp(arg, "--aspect") == 0) {
            options.aspect = true;
        } else if (strcmp(arg, "--dots") == 0) {
            // Checked before ++i steps on to the value, which would otherwise be the null pointer
            // at argv[argc].
            if (i + 1 == argc) return refuse("--dots needs a cell width: 8 or 9");
            const char* dots = argv[++i];
            // Whole strings are compared, so 08 or 9x is refused and atoi below can yield only 8
            // or 9.
            if (strcmp(dots, "8") != 0 && strcmp(dots, "9") != 0)
                return refuse("--dots takes 8 or 9, not " + text::shellWord(dots));
            options.dots = atoi(dots);
            // Remembered apart from the value, because --dots 9 asks for the default width and the
            // number alone would not show that it was given.
            dotsGiven = true;
        } else {
            return refuse("unknown option " + text::shellWord(arg) + " (try --help)");
        }
    }
    // Waits until the loop is over, so --dots 8 may stand before or after --window.
    if (!options.window && (dotsGiven || options.aspect))
        return refuse(std::string(dotsGiven ? "--dots" : "--aspect") +
                      " shapes the window: it needs --window");
    if (options.keys && (options.window || newPage))
        return refuse(std::string("--keys shows what the terminal sends: it does not go with ") +
                      (options.window ? "--window" : "new"));
    // Without a name there is no first element for createTitleFile below to use.
    if (newPage && options.editorArguments.empty()) return refuse("new needs the NAME of the page to make");
    if (!options.editorArguments.empty()) {
        // Any status but 0 has already been reported by refuse and ends the run.
        if (int status = enterFileFolder(options.editorArguments[0])) return status;
    }
    if (newPage) {
        try {
            // Runs after the folder change, so "new pages/A" makes A inside pages. A failure
            // throws, and the editor is not started.
            formats::createTitleFile(options.editorArguments[0], formats::blankPage());
        } catch (const std::exception& error) {
            fprintf(stderr, "tpedit: %s\n", error.what());
            return 1;
        }
    }
    return options.window ? hosts::runWindow(options) : hosts::runTerminal(options);
}
