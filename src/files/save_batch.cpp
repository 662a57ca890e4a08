#include "files/save_batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "core/state.h"
#include "files/safe_save.h"

namespace safe_save {

namespace {

// A batch's new files, written but not yet on the disk nor in place; no
// temp when the target holds the bytes already.
struct Pending {
  std::string temp, target;
  int dir;  // the caller's, open until settle
};
std::vector<Pending> pending;

// A run starts with no batch waiting (the directories are their callers').
void reset_pending() { pending.clear(); }
ZEB_REGISTER_RESET(reset_pending);

}  // namespace

void wait_for_settle(const std::string& temp, const std::string& target, int dir) {
  pending.push_back({temp, target, dir});
}

std::vector<int> settle() {
  std::vector<int> result(pending.size(), 0);
  if (!pending.empty()) {
    // One sync of each directory's file system instead of one per file:
    // every new file is on the disk before any is renamed into place. Where
    // that fails, each file is synced on its own.
    std::vector<int> seen, unsynced;
    for (const Pending& p : pending)
      if (std::find(seen.begin(), seen.end(), p.dir) == seen.end()) {
        seen.push_back(p.dir);
        if (::syncfs(p.dir) != 0) unsynced.push_back(p.dir);
      }
    std::vector<int> dirs;  // whose entries changed
    for (std::size_t i = 0; i < pending.size(); ++i) {
      const Pending& p = pending[i];
      if (p.temp.empty()) continue;  // the file held these bytes already
      if (std::find(unsynced.begin(), unsynced.end(), p.dir) != unsynced.end()) {
        const int fd = ::openat(p.dir, p.temp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0) result[i] = errno;
        if (fd >= 0) ::close(fd);
      }
      // The name was looked at when the save began; a link or a pipe put
      // there since is left alone too.
      struct stat st;
      if (result[i] == 0 && ::fstatat(p.dir, p.target.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode))
        result[i] = S_ISLNK(st.st_mode) ? ELOOP : EEXIST;
      if (result[i] == 0 && ::renameat(p.dir, p.temp.c_str(), p.dir, p.target.c_str()) != 0) result[i] = errno;
      if (result[i] != 0) {
        ::unlinkat(p.dir, p.temp.c_str(), 0);
        continue;
      }
      if (std::find(dirs.begin(), dirs.end(), p.dir) == dirs.end()) dirs.push_back(p.dir);
    }
    // A directory opened only as a place cannot be synced; its entries
    // reach the disk with the next sync of the system.
    for (const int d : dirs) ::fsync(d);
    pending.clear();
  }
  return result;
}

}  // namespace safe_save
