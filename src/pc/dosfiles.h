// The DOS file layer of the emulated PC: name resolution and a fault seam for tests.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace pc {

// Relative names are resolved from here (the process's working directory by default).
void setDosDirectory(const std::string& directory);

// The path a DOS name stands for: `\` as a separator, each component matched without regard
// to case when no exact match exists. Empty when a component is missing.
std::string resolveDosName(const char* name);

// A new file beside `path`: its name with ".save", then ".save.1" and on, made so that it never
// replaces or follows anything there, committed with its folder's entry.
struct KeptFile {
    std::string path, beside;  // absolute paths of the new file and of `path`
    int error = 0;             // errno of what failed
};
KeptFile keepBeside(const std::string& path, const uint8_t* bytes, size_t count);
// The files keeping pages beside `path`, as absolute paths, the newest first.
std::vector<std::string> keptBeside(const std::string& path);
// The command that puts a kept page back into its title file, one line a shell runs as it is.
std::string importCommand(const std::string& kept, const std::string& titleFile);

// Lets go of the file marked as edited (the machine's end).
void releaseEditedFile();

enum class DosCall : uint8_t { Open, Read, Write, Seek, Commit, Close };

// Makes the (skip + 1)-th next call of that kind fail or, with shortBy > 0, move that many
// bytes fewer than asked (reads and writes). Faults are used once.
struct DosFault {
    DosCall call;
    int skip = 0;
    uint16_t shortBy = 0;
};
void injectDosFault(const DosFault& fault);
void clearDosFaults();
int openDosHandles();

}  // namespace pc
