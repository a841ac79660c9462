// The commands on files far larger than a page: info, cat and export of a sparse title file of
// 100 GiB (its page is the sample's), and import of an ANSI file of 100 MB. Prints the median
// wall time and peak memory (maximum resident set) of each over a number of runs.
// Usage: files_bench [runs] [tpedit]   (default 11 runs, the tpedit built beside it). A tpedit that
// reads whole files needs 100 GiB for the title file: run it under a limit (prlimit --as=...).
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Measure {
    double ms;
    double megabytes;  // peak resident set
    int status;
};

Measure runOnce(const std::vector<std::string>& command, const fs::path& folder) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    fs::path previous = fs::current_path();
    fs::current_path(folder);
    auto start = Clock::now();
    pid_t pid;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    fs::current_path(previous);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {0, 0, -1};
    int status = 0;
    struct rusage usage {};
    wait4(pid, &status, 0, &usage);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    return {ms, usage.ru_maxrss / 1024.0, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 11;
    std::string tpedit = argc > 2 ? argv[2] : TPEDIT_BINARY;
    char pattern[] = "/tmp/tpedit-files-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    fs::path folder = pattern;
    fs::copy_file(TPEDIT_SAMPLE, folder / "BIG.NFO");
    fs::resize_file(folder / "BIG.NFO", uintmax_t{100} << 30);
    {
        // 100 MB of ANSI art: coloured rows of 80 cells, the page in its first rows.
        std::ofstream art(folder / "big.ans", std::ios::binary);
        std::string row;
        for (int c = 0; c < 80; ++c)
            row += "\x1b[" + std::to_string(31 + c % 7) + "m" + static_cast<char>('A' + c % 26);
        row += "\r\n";
        for (size_t written = 0; written < 100'000'000; written += row.size()) art << row;
    }
    fs::copy_file(TPEDIT_SAMPLE, folder / "TARGET.NFO");
    struct Job {
        const char* what;
        std::vector<std::string> arguments;
    };
    const Job jobs[] = {
        {"info of a 100 GiB title file", {"info", "BIG"}},
        {"cat of a 100 GiB title file", {"cat", "BIG", "--color", "never"}},
        {"export of a 100 GiB title file to .bin", {"export", "BIG", "big.bin"}},
        {"import of a 100 MB ANSI file", {"import", "big.ans", "TARGET"}},
    };
    printf("%d runs each, %s\n%-42s %12s %16s\n", runs, tpedit.c_str(), "", "median ms", "median peak MB");
    int failures = 0;
    for (const Job& job : jobs) {
        std::vector<std::string> command{tpedit};
        command.insert(command.end(), job.arguments.begin(), job.arguments.end());
        std::vector<double> times, sizes;
        int status = 0;
        for (int i = 0; i < runs && status == 0; ++i) {
            Measure m = runOnce(command, folder);
            status = m.status;
            times.push_back(m.ms);
            sizes.push_back(m.megabytes);
        }
        printf("%-42s %12.2f %16.1f\n", job.what, median(times), median(sizes));
        if (status != 0) {
            std::ifstream said(folder / "stderr");
            std::string line;
            std::getline(said, line);
            printf("%-42s (failed with status %d: %s)\n", "", status, line.c_str());
            ++failures;
        }
    }
    fs::remove_all(folder);
    return failures == 0 ? 0 : 1;
}
