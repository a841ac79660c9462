// The front end's command line: the options, their refusals, and the name it hands the editor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/command_output.h"

namespace {

using Outcome = testing_support::CommandOutput;

Outcome runTpedit(const std::string& arguments) {
    return testing_support::runCommand(std::string(TPEDIT_BINARY) + " " + arguments + " </dev/null");
}

TEST(MainTest, OptionsAndTheirRefusals) {
    const std::string longName(40, 'n');
    struct Case {
        const char* arguments;
        int status;
        std::string output;  // the whole output, or its start when `prefixOnly`
        bool prefixOnly;
    };
    const std::string notATerminal = "tpedit: standard input and output must be a terminal";
    const Case cases[] = {
        {"-h", 0, "usage: tpedit ", true},
        {"--help", 0, "usage: tpedit ", true},
        {"-V", 0, "tpedit " TPEDIT_VERSION "\n", false},
        {"--version", 0, "tpedit " TPEDIT_VERSION "\n", false},
        {"--window --dots 7", 2, "tpedit: --dots takes 8 or 9, not 7\n", false},
        {"--window --dots", 2, "tpedit: --dots needs a cell width: 8 or 9\n", false},
        {"--dots 8 DEMO", 2, "tpedit: --dots shapes the window: it needs --window\n", false},
        {"--aspect DEMO", 2, "tpedit: --aspect shapes the window: it needs --window\n", false},
        {"--frobnicate", 2, "tpedit: unknown option --frobnicate (try --help)\n", false},
        {"-x DEMO", 2, "tpedit: unknown option -x (try --help)\n", false},
        {"--window --keys", 2, "tpedit: --keys shows what the terminal sends: it does not go with --window\n",
         false},
        {"--keys new DEMO", 2, "tpedit: --keys shows what the terminal sends: it does not go with new\n",
         false},
        {"new", 2, "tpedit: new needs the NAME of the page to make\n", false},
        // A lone "-" and a name after "--" are names.
        {"-", 2, notATerminal, true},
        {"-- new", 2, notATerminal, true},
        // A name given after "--" is a name, whatever it looks like.
        {"-- -h", 2, notATerminal, true},
        {"/tmp/no/such/folder/DEMO", 2, "tpedit: /tmp/no/such/folder: No such file or directory\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome outcome = runTpedit(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        if (c.prefixOnly) {
            EXPECT_EQ(outcome.output.substr(0, c.output.size()), c.output) << outcome.output;
        } else {
            EXPECT_EQ(outcome.output, c.output);
        }
    }
}

// The help points to the keys, which the editor itself lists, and to the manual.
TEST(MainTest, HelpPointsToTheKeysAndTheManual) {
    Outcome outcome = runTpedit("--help");
    EXPECT_NE(outcome.output.find("F1 shows every key and mouse action"), std::string::npos) << outcome.output;
    EXPECT_NE(outcome.output.find("man tpedit"), std::string::npos);
    EXPECT_NE(outcome.output.find("tpedit new NAME"), std::string::npos);
}

// "new" makes a page only where no file of that name exists in any case, and makes it before
// the editor starts (here it cannot: there is no terminal).
TEST(MainTest, NewMakesABlankPageAndNeverReplacesAFile) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tpedit-new-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string kept(2000, 'k');
    std::ofstream(folder / "old.nfo") << kept;
    struct Case {
        std::string arguments;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"new " + (folder / "OLD").string(), 1, "tpedit: OLD.NFO: exists already; not replaced\n"},
        {"new " + (folder / "old.NFO").string(), 1, "tpedit: old.NFO: exists already; not replaced\n"},
        {"new " + (folder / "fresh").string(), 2, "tpedit: standard input and output must be a terminal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome outcome = runTpedit(c.arguments);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.output.substr(0, c.output.size()), c.output);
    }
    std::ifstream old(folder / "old.nfo", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), kept);
    std::ifstream fresh(folder / "fresh.NFO", std::ios::binary);
    std::string blank;
    for (int cell = 0; cell < 612; ++cell) blank += "\x20\x07";
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(fresh), {}), blank);
    std::filesystem::remove_all(folder);
}

// A path of any length reaches the editor; only the file's own name is held to 39 characters.
TEST(MainTest, OnlyTheFilesOwnNameIsLimited) {
    const std::string folder = (std::filesystem::temp_directory_path() /
                                ("tpedit-main-" + std::to_string(getpid()) + std::string(50, 'f')))
                                   .string();
    std::filesystem::create_directories(folder);
    struct Case {
        std::string name;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {folder + "/" + std::string(39, 'n'), 2, "tpedit: standard input and output must be a terminal"},
        {std::string(40, 'n'), 2,
         "tpedit: " + std::string(40, 'n') + ": a title file's name can have at most 39 characters\n"},
        {folder + "/" + std::string(40, 'n'), 2,
         "tpedit: " + folder + "/" + std::string(40, 'n') +
             ": a title file's name can have at most 39 characters\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome = runTpedit(c.name);
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.output.substr(0, c.output.size()), c.output);
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
