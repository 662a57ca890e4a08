/*
 * Finds the real name that a save has to write and opens the directory it lies in. resolve_links
 * replaces a path by what its symbolic link points to until it meets something that is no link,
 * and open_parent then splits that result into a directory descriptor and a bare name.
 */
#include "files/save_paths.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "files/safe_save.h"

namespace safe_save {

namespace {
constexpr int kMaxLinks = 40;
}

bool resolve_links(const char* path, char* out) {
  if (std::strlen(path) >= PATH_MAX) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::strcpy(out, path);
  for (int hops = 0; hops <= kMaxLinks; ++hops) {
    struct stat st;
    // A failed lstat also ends the chain with true: a file that does not exist yet, or the missing
    // end of a dangling link, is still a name to write.
    if (::lstat(out, &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    char link[PATH_MAX];
    ssize_t n = ::readlink(out, link, sizeof link - 1);
    if (n < 0) return false;
    link[n] = '\0';
    if (link[0] == '/') {
      std::strcpy(out, link);
      continue;
    }
    // A relative target is relative to the link's own directory.
    const char* slash = std::strrchr(out, '/');
    std::size_t dir_len = slash ? static_cast<std::size_t>(slash - out) + 1 : 0;
    if (dir_len + static_cast<std::size_t>(n) >= PATH_MAX) {
      errno = ENAMETOOLONG;
      return false;
    }
    std::memmove(out + dir_len, link, static_cast<std::size_t>(n) + 1);
  }
  errno = ELOOP;
  return false;
}

bool open_parent(const char* path, int* dir, char* name) {
  const char* slash = std::strrchr(path, '/');
  const char* base = slash ? slash + 1 : path;
  if (*base == '\0') {
    errno = EISDIR;
    return false;
  }
  if (std::strlen(base) > NAME_MAX) {
    errno = ENAMETOOLONG;
    return false;
  }
  // For "/x.ans" the text before the slash is empty, so the root is named outright.
  std::string parent = !slash ? "." : slash == path ? "/" : std::string(path, static_cast<std::size_t>(slash - path));
  *dir = open_directory(parent.c_str());
  if (*dir < 0) return false;
  std::strcpy(name, base);
  return true;
}

}  // namespace safe_save
