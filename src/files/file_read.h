// Reading the files a user names.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>

// Opens path for reading when it names a regular file and returns the
// descriptor, with the file's size in *size; -1 for anything else. Opened
// without waiting, so that a pipe or device of that name cannot keep a load
// waiting for ever (a regular file's reads never wait anyway).
int open_regular_file(const char* path, std::int64_t* size);

// read(), tried again when a signal interrupts it.
ssize_t read_retrying(int fd, void* buf, std::size_t n);
