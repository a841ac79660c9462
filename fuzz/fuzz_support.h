// What the fuzz targets share: a scratch folder that lives for the whole fuzzing process, file
// snapshots to compare against, and a way to stop with a readable report.
#pragma once
#include <stdint.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace fuzzing {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system's temporary folder, removed when the process ends.
std::string scratchFolder(const char* purpose);
void writeBytes(const std::string& path, const Bytes& bytes);
// The file's bytes; false when it is missing or not a regular file.
bool readBytes(const std::string& path, Bytes* bytes);

// Every entry below `root` (relative path, with a trailing '/' for folders) and the bytes of
// each regular file, symbolic links by their targets.
using Tree = std::map<std::string, Bytes>;
Tree snapshot(const std::string& root);
// The first difference between two snapshots, or empty.
std::string compareTrees(const Tree& before, const Tree& after);

// Prints the report and aborts, which the fuzzer records as a finding.
[[noreturn]] void fail(const std::string& report);

// Counts fuzzed actions and prints the running total to stderr now and then and at exit.
void countActions(uint64_t count);

}  // namespace fuzzing
