// The DOS file layer of the emulated PC: name resolution, the handles of one machine, and a
// fault seam for tests.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "pc/pc.h"

namespace pc {

// The path a DOS name stands for, relative names from `directory` (the process's working
// directory when empty): the name itself when it exists as written, else with `\` as a
// separator, each component matched without regard to case when no exact match exists. Empty
// when a component is missing or a path goes on through a file.
std::string resolveDosName(const char* name, const std::string& directory = "");

// A new file beside `path`: its name with ".save", then ".save.1" and on, made so that it never
// replaces or follows anything there, committed with its folder's entry.
struct KeptFile {
    std::string path, beside;  // absolute paths of the new file and of `path`
    int error = 0;             // errno of what failed
};
KeptFile keepBeside(const std::string& path, const uint8_t* bytes, size_t count);
// The files keeping pages beside `path`, as absolute paths, the newest first.
std::vector<std::string> keptBeside(const std::string& path);
// The command that puts a kept page back into its title file, one line a shell runs as it is;
// `onPcScreen`: as it must be shown where bytes are PC glyphs, all in ASCII.
std::string importCommand(const std::string& kept, const std::string& titleFile, bool onPcScreen = false);

enum class DosCall : uint8_t { Open, Read, Write, Seek, Commit, Close };

// Makes the (skip + 1)-th next call of that kind fail or, with shortBy > 0, move that many
// bytes fewer than asked (reads and writes). Faults are used once.
struct DosFault {
    DosCall call;
    int skip = 0;
    uint16_t shortBy = 0;
};

// The files of one machine, behind pc.h's dos calls: open existing regular files only, binary,
// never created or truncated. Handles left open are closed with it.
class DosFiles {
public:
    DosFiles() = default;
    ~DosFiles();
    DosFiles(const DosFiles&) = delete;
    DosFiles& operator=(const DosFiles&) = delete;

    // Relative names are resolved from here (the process's working directory by default).
    void setDirectory(const std::string& directory);
    std::string resolve(const char* name) const { return resolveDosName(name, directory_); }
    void injectFault(const DosFault& fault) { faults_.push_back(fault); }
    int openHandles() const;

    int16_t open(const char* name, DosOpenMode mode);
    int16_t read(int16_t handle, void* buffer, uint16_t count);
    int16_t write(int16_t handle, const void* buffer, uint16_t count);
    int32_t seek(int16_t handle, int32_t offset, DosSeekFrom from);
    bool commit(int16_t handle);
    bool close(int16_t handle);
    // The calls for a system where other programs share the files (pc.h).
    DosFileId fileId(int16_t handle);
    bool markEdited(int16_t handle);
    bool keepBeside(const char* name, const void* bytes, uint16_t count, char* kept, uint16_t size);
    void keptPagesNotice(const char* name, char* notice, uint16_t size);

private:
    static constexpr int FirstHandle = 5;  // 0-4 are DOS's standard devices
    static constexpr int HandleCount = 8;

    int* descriptorOf(int16_t handle);
    bool faultDue(DosCall call, DosFault& taken);
    template <typename Transfer>
    int16_t transferAll(int16_t handle, uint16_t count, DosCall call, Transfer transfer);

    std::string directory_;
    std::vector<DosFault> faults_;
    int descriptors_[HandleCount] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int editedFile_ = -1;  // holds the advisory lock on the file being edited
};

}  // namespace pc
