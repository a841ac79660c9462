// Runs a shell command for a test: what it wrote on standard output and error, and its status.
#pragma once
#include <stdio.h>
#include <sys/wait.h>

#include <string>

namespace testing_support {

struct CommandOutput {
    int status = -1;  // the exit status, -1 when it did not exit
    std::string output;
};

// Runs `command` as it is written: what it wrote on standard output, and its status.
inline CommandOutput runShell(const std::string& command) {
    CommandOutput result;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, n);
    int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Standard output and error together.
inline CommandOutput runCommand(const std::string& command) { return runShell(command + " 2>&1"); }

}  // namespace testing_support
