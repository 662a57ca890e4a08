// Saving a file without ever destroying the old one: the bytes go to a new
// file beside it, which replaces the old one by a rename only after every
// byte has been written and flushed to the disk. A failure at any point (a
// full disk, a missing directory, a name that is a directory, a crash)
// leaves the old file as it was. A replaced file keeps its permission bits;
// a name that is a symbolic link is saved to the link's target. A name that
// is a character device (/dev/null, a terminal) is written in place. A file
// that we may not write is not replaced either.
//
// One save is open at a time: begin, put..., commit (or abort).
#pragma once
#include <cstddef>
#include <cstdint>

namespace safe_save {

// Starts a save under path. With exclusive set, the save fails (errno
// EEXIST) when anything of that name exists, a link included, instead of
// replacing it. A failure here shows at commit; put may be called anyway.
bool begin(const char* path, bool exclusive = false);
// Starts a save that replaces only a regular file of that name and never
// follows a link: anything else of that name (a link, a pipe, a directory,
// a device) fails the save (errno ELOOP for a link, EEXIST otherwise) and
// stays as it is. For batches over files that others may have planted.
bool begin_regular(const char* path);
void put(std::uint8_t b);
void put(const void* data, std::size_t n);
// Writes out what is buffered, flushes it to the disk and puts the file in
// place. False when anything failed; the old file is then untouched.
bool commit();
// Drops the save: the new file is removed, the old one untouched.
void abort();
// The number of bytes put into the last save begun.
std::size_t size();

}  // namespace safe_save
