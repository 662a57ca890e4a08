/*
 * Picks a phrase by the mode's type bits; the last one presumes regular files were excluded
 * beforehand.
 */
#include "files/file_kind.h"

#include <sys/stat.h>

const char* file_kind(mode_t mode) {
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISDIR(mode)) return "a directory";
  return "not a regular file";
}
