// The front end's command line: the options, their refusals, and the name it hands the editor.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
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
