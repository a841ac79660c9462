// File names as shell words: shown as `ls` shows them, and taken back by a shell as they were.
#include "text/names.h"

#include <gtest/gtest.h>

#include <string>

#include "support/command_output.h"

namespace {

TEST(ShellWord, QuotesOnlyWhatNeedsItAndEscapesControlCharacters) {
    struct Case {
        std::string name, word;
    };
    const Case cases[] = {
        {"DEMO.NFO", "DEMO.NFO"},
        {"/tmp/a-b_c/+1,2:x@y%z.NFO", "/tmp/a-b_c/+1,2:x@y%z.NFO"},
        {"Bücher.NFO", "Bücher.NFO"},
        {"my page.NFO", "'my page.NFO'"},
        {"it's.NFO", "'it'\\''s.NFO'"},
        {"$HOME;rm *", "'$HOME;rm *'"},
        {"back\\slash.NFO", "'back\\slash.NFO'"},
        {"", "''"},
        {"esc\x1b]2;HIJACKED\a.NFO", "$'esc\\033]2;HIJACKED\\007.NFO'"},
        {"line\nfeed", "$'line\\012feed'"},
        {"del\x7f", "$'del\\177'"},
        {"c1 \xc2\x9b", "$'c1 \\302\\233'"},    // U+009B, the one-character CSI
        {"bad \xff\xfe", "$'bad \\377\\376'"},  // not UTF-8
        {"over\xc0\xaf", "$'over\\300\\257'"},  // an overlong slash
        {"it's\x01\\", "$'it\\'s\\001\\\\'"},
    };
    for (const Case& c : cases) EXPECT_EQ(text::shellWord(c.name), c.word) << c.name;
}

// Where each byte shows as a PC glyph, a character past ASCII would show as other characters.
TEST(ShellWordInAscii, EscapesEveryByteButPrintableAscii) {
    struct Case {
        std::string name, word;
    };
    const Case cases[] = {
        {"DEMO.NFO", "DEMO.NFO"},
        {"my page.NFO", "'my page.NFO'"},
        {"caf\xc3\xa9.NFO", "$'caf\\303\\251.NFO'"},
        {"it's \xc3\xa9\x1b", "$'it\\'s \\303\\251\\033'"},
    };
    for (const Case& c : cases) EXPECT_EQ(text::shellWordInAscii(c.name), c.word) << c.name;
}

// The word is one line, and bash makes the very name of it again.
TEST(ShellWord, ABashTakesTheWordBackAsTheName) {
    const std::string names[] = {"plain.NFO", "my 'page'",           "esc\x1b]2;x\a",
                                 "nl\n\r\t",  "\xc2\x9b\xff$`\\\"!", "B\xc3\xbc'cher"};
    for (const std::string& name : names) {
        for (const std::string& word : {text::shellWord(name), text::shellWordInAscii(name)}) {
            EXPECT_EQ(word.find('\n'), std::string::npos);
            std::string script = "printf %s " + word;  // its own quoting is the plain kind that sh reads
            testing_support::CommandOutput back =
                testing_support::runShell("bash -c " + text::shellWord(script));
            EXPECT_EQ(back.output, name) << word;
        }
    }
}

}  // namespace
