#include "files/file_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Reads with a size query first; the attribute may grow in between, so
// ERANGE asks again.
template <typename Get>
bool read_sized(std::vector<char>& out, Get get) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    ssize_t n = get(nullptr, 0);
    if (n < 0) return false;
    out.resize(static_cast<std::size_t>(n) + 1);
    n = get(out.data(), out.size());
    if (n >= 0) {
      out.resize(static_cast<std::size_t>(n));
      return true;
    }
    if (errno != ERANGE) return false;
  }
  return false;
}

bool is_security_attribute(const char* name) { return std::strncmp(name, "security.", 9) == 0; }

}  // namespace

bool copy_extended_attributes(int from_fd, int to_fd) {
  // A descriptor opened only as a place takes no attribute calls; the
  // system's name for it does.
  char from_path[40];
  std::snprintf(from_path, sizeof from_path, "/proc/self/fd/%d", from_fd);
  const bool by_path = ::flistxattr(from_fd, nullptr, 0) < 0 && errno == EBADF;
  const auto list = [&](char* buf, std::size_t size) {
    return by_path ? ::listxattr(from_path, buf, size) : ::flistxattr(from_fd, buf, size);
  };
  std::vector<char> names;
  if (!read_sized(names, list)) {
    // A file system without extended attributes holds none to copy.
    return errno == ENOTSUP;
  }
  std::vector<char> value;
  for (std::size_t i = 0; i < names.size(); i += std::strlen(&names[i]) + 1) {
    const char* name = &names[i];
    if (*name == '\0') continue;
    if (!read_sized(value, [&](char* buf, std::size_t size) {
          return by_path ? ::getxattr(from_path, name, buf, size) : ::fgetxattr(from_fd, name, buf, size);
        })) {
      if (errno == ENODATA) continue;  // removed meanwhile
      if (is_security_attribute(name)) continue;
      return false;
    }
    if (::fsetxattr(to_fd, name, value.data(), value.size(), 0) != 0 && !is_security_attribute(name)) return false;
  }
  return true;
}
