// Export speed: tpedit export of the sample page to each format, one process per page and many
// pages in one process, a contact sheet of many pages, beside ansilove rendering the same page's
// BIN to PNG in the same run.
// Prints medians in milliseconds per page. Usage: conversion_bench [runs] (default 101).
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Milliseconds one run of the command takes, or -1 when it fails.
double timeRun(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& a : command) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    auto start = Clock::now();
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double medianOf(int runs, const std::vector<std::string>& command, double perPage = 1) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        double ms = timeRun(command);
        if (ms < 0) {
            fprintf(stderr, "failed: %s\n", command[0].c_str());
            exit(1);
        }
        times.push_back(ms / perPage);
    }
    return median(times);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 101;
    char pattern[] = "/tmp/tpedit-conversion-XXXXXX";
    fs::path folder = mkdtemp(pattern);
    fs::copy_file(TPEDIT_SAMPLE, folder / "DEMO.NFO");
    fs::current_path(folder);
    const int batch = 100;
    std::vector<std::string> pages;
    for (int i = 0; i < batch; ++i) {
        std::string name = "P" + std::to_string(i) + ".NFO";
        fs::copy_file("DEMO.NFO", name);
        pages.push_back(name);
    }
    fs::create_directory("out");
    const std::string tpedit = TPEDIT_BINARY;

    // One process per page: every command once a round, so that all of them meet the same load
    // on a shared machine.
    const std::vector<std::string> formats = {"png", "ans", "bin", "xb", "txt"};
    std::vector<std::vector<std::string>> commands;
    for (const std::string& format : formats)
        commands.push_back({tpedit, "export", "DEMO", "out/one." + format});
    bool haveAnsilove = system("command -v ansilove >/dev/null 2>&1") == 0;
    if (haveAnsilove) {
        if (timeRun({tpedit, "export", "DEMO", "page.bin", "--no-sauce"}) < 0) return 1;
        commands.push_back({"ansilove", "-q", "-c", "34", "-o", "out/ansilove.png", "page.bin"});
    }
    std::vector<std::vector<double>> times(commands.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < commands.size(); ++i) {
            double ms = timeRun(commands[i]);
            if (ms < 0) {
                fprintf(stderr, "failed: %s\n", commands[i][0].c_str());
                return 1;
            }
            times[i].push_back(ms);
        }
    }

    printf("export of the sample page, ms per page, medians of %d runs\n", runs);
    printf("%-6s %14s %16s\n", "format", "one process", "100 in one");
    for (size_t i = 0; i < formats.size(); ++i) {
        std::vector<std::string> many = {tpedit, "export"};
        many.insert(many.end(), pages.begin(), pages.end());
        for (const std::string& a :
             {std::string("--to"), formats[i], std::string("--out-dir"), std::string("out")})
            many.push_back(a);
        double perPage = medianOf(std::max(5, runs / 10), many, batch);
        printf("%-6s %14.3f %16.3f\n", formats[i].c_str(), median(times[i]), perPage);
    }
    // A contact sheet of 60 pages in one process, per page, beside the one-page PNG export.
    const int sheetPages = 60;
    std::vector<std::string> sheet = {tpedit, "export"};
    sheet.insert(sheet.end(), pages.begin(), pages.begin() + sheetPages);
    sheet.insert(sheet.end(), {"--sheet", "out/sheet.png"});
    double sheetPerPage = medianOf(std::max(5, runs / 10), sheet, sheetPages);
    printf("%-6s %14s %16.3f   (a sheet of %d pages in one process)\n", "sheet", "-", sheetPerPage,
           sheetPages);
    printf("sheet / one-page PNG export, per page: %.2f\n", sheetPerPage / median(times[0]));
    if (haveAnsilove) {
        double ansilove = median(times.back());
        printf("%-6s %14.3f %16s   (ansilove -c 34 on the page's .bin)\n", "ansil.", ansilove, "-");
        printf("PNG export / ansilove, one process each: %.2f\n", median(times[0]) / ansilove);
    } else {
        printf("ansilove is not installed: no comparison\n");
    }
    fs::current_path("/");
    fs::remove_all(folder);
    return 0;
}
