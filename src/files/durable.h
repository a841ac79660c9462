// Writing that lasts, for the hosts and the command line alike.
#pragma once
#include <stddef.h>

#include <string>

namespace files {

// Writes all `length` bytes, through interrupted and partial writes; false, with errno set,
// when the file takes no more. It only calls write(), so a signal handler may use it too.
bool writeAll(int fd, const void* bytes, size_t length);

// Commits the folder that holds `path` to the disk: a new file's name lasts only once the
// folder's entry for it does.
void commitFolderOf(const std::string& path);

}  // namespace files
