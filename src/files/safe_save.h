// Saving a file without ever destroying the old one: the bytes go to a new
// file beside it, which replaces the old one by a rename only after every
// byte has been written and flushed to the disk. A failure at any point (a
// full disk, a missing directory, a name that is a directory, a crash)
// leaves the old file as it was. A replaced file keeps its permission bits;
// a name that is a symbolic link is saved to the link's target. A name that
// is a character device (/dev/null, a terminal) is written in place. A file
// that we may not write is not replaced either. The new file gets the old
// one's extended attributes, its ACL among them. A file with several hard
// links, or with an owner or group that a new file of ours cannot be given,
// is written over in place (after a complete copy is on the disk beside
// it), so that all its names show the new picture and it keeps its owner. A save removes
// what saves killed midway left in its directory (save_temps.h).
//
// One save is open at a time: begin, put..., commit (or abort).
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace safe_save {

// Starts a save under path. With exclusive set, the save fails (errno
// EEXIST) when anything of that name exists, a link included, instead of
// replacing it. A failure here shows at commit; put may be called anyway.
bool begin(const char* path, bool exclusive = false);
// Starts a save for a batch over files that others may have planted: it
// replaces only a regular file of that name, by a rename (even one with
// other hard links, whose other names keep the old bytes), and never
// follows a link. Anything else of that name (a link, a pipe, a directory,
// a device) fails the save (errno ELOOP for a link, EEXIST otherwise) and
// stays as it is. The batch removes what killed saves left behind
// (save_temps::remove_stale) once per directory, not after every file.
bool begin_regular(const char* path);
void put(std::uint8_t b);
void put(const void* data, std::size_t n);
// Writes out what is buffered, flushes it to the disk and puts the file in
// place. False when anything failed; the old file is then untouched.
bool commit();
// Drops the save: the new file is removed, the old one untouched.
void abort();
// For a batch begun by begin_regular: like commit, but the new file is only
// written out and closed, neither flushed to the disk nor put in place yet;
// settle does both for all such files at once. False when the save has
// failed already (nothing is left pending then).
bool commit_later();
// Flushes every file of commit_later to the disk with one sync of their
// file system, then puts each in place (unless its name has become anything
// but a regular file meanwhile) and syncs their directories. Returns, for
// each in the order of commit_later, 0 or the errno of its failure.
std::vector<int> settle();
// How many saves a batch lets wait for one settle: one sync of the disk for
// so many files, and the memory of their names.
constexpr std::size_t kBatchGroup = 512;

// The number of bytes put into the last save begun.
std::size_t size();

// Called, when set, at each point of a save where the files on disk have
// reached a new state, so that a test can end the process there and see
// what a crash would leave.
extern void (*step_hook)();

}  // namespace safe_save
