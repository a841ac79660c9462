// What make run and make test install: their setup line as make would run it, and the packages
// the lists it names hold; the sample copy that make run makes only once; and make uninstall.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "support/command_output.h"

namespace {

namespace fs = std::filesystem;

std::string output(const std::string& command) { return testing_support::runCommand(command).output; }

// What make would do for `goal` (make -n), in a build folder of its own.
std::string planned(const std::string& goal, const fs::path& build) {
    return output("make -s -n -C '" + std::string(TPEDIT_SOURCE_DIR) + "' " + goal + " BUILD='" +
                  build.string() + "'");
}

// The packages the setup line of a plan installs.
std::set<std::string> packagesOf(const std::string& plan) {
    std::istringstream lines(plan);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("./scripts/setup.sh", 0) != 0) continue;
        std::string lists = line.substr(std::string("./scripts/setup.sh").size());
        std::istringstream names(
            output("cd '" + std::string(TPEDIT_SOURCE_DIR) + "' && ./scripts/setup.sh --list" + lists));
        std::set<std::string> packages;
        for (std::string name; names >> name;) packages.insert(name);
        return packages;
    }
    return {};
}

class MakeTargets : public ::testing::Test {
protected:
    void SetUp() override {
        if (system("command -v make >/dev/null 2>&1") != 0) GTEST_SKIP() << "make is not installed";
        build_ = fs::temp_directory_path() / ("tpedit-make-" + std::to_string(getpid()));
        fs::remove_all(build_);
    }
    void TearDown() override { fs::remove_all(build_); }
    fs::path build_;
};

TEST_F(MakeTargets, RunInstallsWhatTheEditorNeedsAndTestWhatTheTestsNeed) {
    std::set<std::string> run = packagesOf(planned("run", build_));
    std::set<std::string> test = packagesOf(planned("test", build_));
    // The DOS, fuzzing, web and packaging tool chains belong to their own steps.
    const char* neither[] = {"clang", "libclang-rt-14-dev", "dosbox", "g++-multilib",
                             "nasm",  "emscripten",         "lintian"};
    for (const char* package : {"cmake", "ninja-build", "g++", "make", "pkg-config", "libpng-dev",
                                "libsdl2-dev", "libfreetype-dev", "fonts-pc"}) {
        EXPECT_TRUE(run.count(package)) << "make run needs " << package;
        EXPECT_TRUE(test.count(package)) << "make test needs " << package;
    }
    for (const char* package : {"libgtest-dev", "libgmock-dev", "tmux", "xvfb", "ansilove"}) {
        EXPECT_FALSE(run.count(package)) << "make run does not need " << package;
        EXPECT_TRUE(test.count(package)) << "make test needs " << package;
    }
    for (const char* package : neither) {
        EXPECT_FALSE(run.count(package)) << package;
        EXPECT_FALSE(test.count(package)) << package;
    }
}

TEST_F(MakeTargets, RunCopiesTheSampleOnlyWhenThereIsNone) {
    const std::string copy = "cp samples/DEMO.NFO " + (build_ / "DEMO.NFO").string();
    EXPECT_NE(planned("run", build_).find(copy), std::string::npos) << "no copy yet: one is made";
    fs::create_directories(build_);
    fs::copy_file(fs::path(TPEDIT_SOURCE_DIR) / "samples" / "DEMO.NFO", build_ / "DEMO.NFO");
    std::string plan = planned("run", build_);
    EXPECT_EQ(plan.find(copy), std::string::npos) << "the last run's edits stay:\n" << plan;
    EXPECT_NE(plan.find((build_ / "tpedit").string() + " " + (build_ / "DEMO").string()), std::string::npos)
        << plan;
}

// Without GoogleTest, which make run does not install, the editor is still configured and built.
TEST_F(MakeTargets, WithoutGoogleTestTheEditorBuildsAlone) {
    if (system("command -v cmake >/dev/null 2>&1") != 0) GTEST_SKIP() << "cmake is not installed";
    testing_support::CommandOutput configured =
        testing_support::runCommand("cmake -S '" + std::string(TPEDIT_SOURCE_DIR) + "' -B '" +
                                    build_.string() + "' -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON");
    EXPECT_EQ(configured.status, 0) << configured.output;
    EXPECT_NE(configured.output.find("the tests are not built"), std::string::npos) << configured.output;
    EXPECT_FALSE(fs::exists(build_ / "tests")) << "no test folder is configured";
}

// make uninstall takes away what make install put, the folders of tpedit's own with it, and
// nothing else; with nothing installed it says so.
TEST_F(MakeTargets, UninstallTakesAwayWhatInstallPut) {
    const fs::path built = fs::path(TPEDIT_BINARY).parent_path(), manifest = built / "install_manifest.txt";
    // The list of a real installation from this build is put back for the user's make uninstall.
    std::optional<std::string> kept;
    if (std::ifstream in{manifest})
        kept.emplace(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    const fs::path prefix = build_ / "prefix";
    fs::create_directories(prefix / "share/doc/other");
    std::ofstream(prefix / "share/doc/other/notes") << "not tpedit's\n";
    auto make = [&] {
        return testing_support::runCommand("make -s -C '" + std::string(TPEDIT_SOURCE_DIR) +
                                           "' uninstall BUILD='" + built.string() + "'");
    };
    testing_support::CommandOutput installed = testing_support::runCommand(
        "cmake --install '" + built.string() + "' --prefix '" + prefix.string() + "'");
    ASSERT_EQ(installed.status, 0) << installed.output;
    EXPECT_TRUE(fs::exists(prefix / "bin/tpedit"));
    EXPECT_TRUE(fs::exists(prefix / "lib/tpedit/tpedit-window.so"));
    testing_support::CommandOutput removed = make();
    EXPECT_EQ(removed.status, 0) << removed.output;
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(prefix)) {
        if (!entry.is_directory()) files.insert(entry.path().lexically_relative(prefix).string());
    }
    EXPECT_EQ(files, std::set<std::string>{"share/doc/other/notes"});
    EXPECT_FALSE(fs::exists(prefix / "lib/tpedit"));
    EXPECT_FALSE(fs::exists(prefix / "share/doc/tpedit"));
    testing_support::CommandOutput again = make();
    EXPECT_NE(again.status, 0);
    EXPECT_NE(again.output.find("nothing was installed"), std::string::npos) << again.output;
    if (kept) std::ofstream(manifest) << *kept;
}

}  // namespace
