// The core's ladder (src/core/folders.txt, bottom layer first): every file of a layer includes
// only headers of its own layer or the ones below it, the machine's pc/pc.h, and the few C
// headers the DOS build's own C library stands behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path sourceDir = TPEDIT_SOURCE_DIR;
const std::set<std::string> cHeaders = {"stdarg.h", "stddef.h", "stdint.h", "stdio.h", "string.h"};

std::vector<std::string> readLadder() {
    std::ifstream in(sourceDir / "src/core/folders.txt");
    std::vector<std::string> ladder;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) ladder.push_back(line);
    }
    return ladder;
}

// The includes of `text`, a file of the layer `layer` of `ladder`, that break the ladder.
std::vector<std::string> includeFaults(const std::vector<std::string>& ladder, size_t layer,
                                       const std::string& text) {
    static const std::regex include(R"(^\s*#\s*include\s*([<"])([^>"]*)[>"])");
    std::vector<std::string> faults;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, include)) continue;
        const std::string header = match[2];
        bool allowed;
        if (match[1] == "<") {
            allowed = cHeaders.count(header) != 0;
        } else if (header == "pc/pc.h") {
            allowed = true;
        } else {
            const std::string folder = "src/" + header.substr(0, header.find('/'));
            allowed = false;
            for (size_t below = 0; below <= layer; ++below) allowed = allowed || ladder[below] == folder;
        }
        if (!allowed) faults.push_back(header);
    }
    return faults;
}

TEST(FoldersTest, EveryCoreFileIncludesOnlyItsLayerAndTheLayersBelow) {
    const std::vector<std::string> ladder = readLadder();
    ASSERT_GE(ladder.size(), 2u);
    for (size_t layer = 0; layer < ladder.size(); ++layer) {
        int files = 0;
        for (const auto& entry : fs::directory_iterator(sourceDir / ladder[layer])) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            ++files;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            for (const std::string& header : includeFaults(ladder, layer, text.str())) {
                ADD_FAILURE() << entry.path().lexically_relative(sourceDir).string() << " (" << ladder[layer]
                              << ") includes " << header;
            }
        }
        EXPECT_GT(files, 0) << ladder[layer];
    }
}

TEST(FoldersTest, TheCheckTellsEachKindOfInclude) {
    const std::vector<std::string> ladder = {"src/core", "src/screen", "src/input"};
    struct Case {
        size_t layer;
        const char* line;
        bool fault;
    };
    const Case cases[] = {
        {1, "#include \"screen/screen.h\"", false},  // its own layer
        {1, "#include \"core/state.h\"", false},     // the layer below
        {1, "#include \"input/input.h\"", true},     // the layer above
        {0, "  #  include \"screen/screen.h\"", true},
        {2, "#include \"pc/pc.h\"", false},
        {2, "#include \"pc/machine.h\"", true},   // the emulated PC is the hosts' side of pc.h
        {2, "#include \"hosts/cp437.h\"", true},  // outside the core
        {2, "#include <string.h>", false},
        {2, "#include <vector>", true},
        {2, "#include <stdlib.h>", true},
        {2, "// #include \"hosts/cp437.h\" in a comment", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(includeFaults(ladder, c.layer, c.line).size(), c.fault ? 1u : 0u) << c.line;
    }
}

}  // namespace
