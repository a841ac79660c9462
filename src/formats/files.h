// Finding the files the command line names, and writing them so that a failure leaves nothing
// half written.
#pragma once
#include <string>

#include "formats/formats.h"

namespace formats {

// The file a PAGE or ART argument names and its format: an art file by its extension, else a
// title file found as the editor finds it (.NFO added when the name holds none, names matched
// without regard to case). Empty when there is no such file.
std::string findInput(const std::string& name, Format& format);

// A title file's name as the editor completes it, for a file about to be created.
std::string titleFileName(const std::string& name);

// A regular file open for reading, as a source the readers read on demand; closed with it.
// std::runtime_error with "PATH: what went wrong" when it cannot be opened.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    const Source& source() const { return source_; }

private:
    Source open(const std::string& path);
    int fd_ = -1;
    Source source_;
};
// The names messages give the standard streams. Any other name is a file's, shown as `ls` shows
// it: its control characters never reach the terminal.
constexpr const char* StandardInputName = "standard input";
constexpr const char* StandardOutputName = "standard output";
std::string shownName(const std::string& name);

// What a pipe gives, up to its end; refused past MaxStandardInput, which no art comes near.
Bytes readStandardInput();
constexpr size_t MaxStandardInput = 64 << 20;
void writeStandardOutput(const std::string& data);
// A new file in the same folder, committed and renamed over `path` once complete. A symlink is
// written through, at the file it names; a file replaced keeps its mode, and its owner and group
// where that is permitted; anything else there but a regular file is refused.
void writeAtomically(const std::string& path, const std::string& data);
// The page over the first 1224 bytes of an existing regular file of at least that size, as
// the editor saves it; or, with `create`, a new 1224-byte file where nothing exists.
void writeTitlePage(const std::string& path, const Page& page, bool create);

// A new title file for the name, as titleFileName completes it, holding the page; refused when
// a file of that name exists in any case, since the editor would open that one.
std::string createTitleFile(const std::string& name, const Page& page);

bool sameFile(const std::string& a, const std::string& b);

// The folder and those above it that are missing, as mkdir -p makes them.
void makeFolders(const std::string& path);

}  // namespace formats
