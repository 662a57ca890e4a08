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
// it), so that all its names show the new picture and it keeps its owner. A
// save removes what saves killed midway left in its directory
// (save_temps.h).
//
// Every step after the start works on the target's directory, opened once
// when the save begins: a directory renamed or swapped for a link meanwhile
// cannot send the new file, its temporary name or the rename elsewhere.
//
// One save is open at a time: begin, put..., commit (or abort).
#pragma once
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace safe_save {

// Starts a save under path. A failure here shows at commit; put may be
// called anyway.
bool begin(const char* path);
// Starts a save for a batch over files that others may have planted, of
// name (a bare file name) in the directory open as dir, which must stay
// open until settle (or commit) is done with it: it replaces only a regular
// file of that name, by a rename (even one with other hard links, whose
// other names keep the old bytes), and never follows a link. Anything else
// of that name (a link, a pipe, a directory, a device) fails the save
// (errno ELOOP for a link, EEXIST otherwise) and stays as it is. The batch
// removes what killed saves left behind (save_temps::remove_stale_at) once
// per directory, not after every file.
bool begin_regular_at(int dir, const char* name);
// A new file name in the directory open as dir: the save fails (errno
// EEXIST) when anything of that name exists, a link included, instead of
// replacing it. The file is created with the permission bits mode (less
// the umask).
bool begin_new_at(int dir, const char* name, mode_t mode);
// True for a name no new file is given (the save fails with EINVAL): one with
// a control character, as Esc or Ctrl+letter typed into a name would make.
bool refuses_new_name(const char* name);
void put(std::uint8_t b);
void put(const void* data, std::size_t n);
// Writes out what is buffered, flushes it to the disk and puts the file in
// place. False when anything failed; the old file is then untouched.
bool commit();
// Drops the save: the new file is removed, the old one untouched.
void abort();
// For a batch begun by begin_regular_at: like commit, but the new file is only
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

// The file the last successful commit left under the target's name (its
// device, inode, size and modification time); false when there was none.
bool saved_file(struct stat* out);

// Opens the directory at path for the *at calls: for reading where we may,
// else only as a place (a directory we may write but not list).
int open_directory(const char* path);

}  // namespace safe_save
