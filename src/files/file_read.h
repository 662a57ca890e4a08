// Reading the files a user names.
#pragma once
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Opens path for reading when it names a regular file and returns the
// descriptor, with the file's size in *size; -1 for anything else (errno
// EISDIR for a directory, EINVAL for another kind of file). Opened without
// waiting, so that a pipe or device of that name cannot keep a load waiting
// for ever (a regular file's reads never wait anyway).
int open_regular_file(const char* path, std::int64_t* size);
// The same for name in the directory open as dir (AT_FDCWD: the current
// one); unless follow_link, a name that is a symbolic link fails (ELOOP).
int open_regular_file_at(int dir, const char* name, bool follow_link, std::int64_t* size);

// The file last opened by these: its device, inode, size and modification
// time as they were when it was opened.
const struct stat& last_file_opened();

// read(), tried again when a signal interrupts it.
ssize_t read_retrying(int fd, void* buf, std::size_t n);
