// The DOS file layer of the emulated PC: name resolution and a fault seam for tests.
#pragma once
#include <stdint.h>

#include <string>

namespace pc {

// Relative names are resolved from here (the process's working directory by default).
void setDosDirectory(const std::string& directory);

// The path a DOS name stands for: `\` as a separator, each component matched without regard
// to case when no exact match exists. Empty when a component is missing.
std::string resolveDosName(const char* name);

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
