#include "app/render.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/batch_progress.h"
#include "core/canvas.h"
#include "core/ice_colours.h"
#include "files/ansi_reader.h"
#include "files/binary_formats.h"
#include "files/file_kind.h"
#include "files/load_guard.h"
#include "files/png_export.h"
#include "files/safe_save.h"
#include "pc/safe_name.h"
#include "platform/screen.h"

namespace app {
namespace {

std::string lower_extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool is_binary_dump(const std::string& path) { return lower_extension(path) == ".bin"; }

void fail(const std::string& file, const std::string& reason) {
  batch::print_error("zeb: " + pc::safe_name(file) + ": " + reason + "\n");
}

// A picture to draw: name in the directory open as dir (AT_FDCWD: a path),
// shown in messages as shown. A name of a directory's listing is never
// followed if it is a link; one the user named is.
struct Source {
  int dir;
  std::string name;
  std::string shown;
  bool follow_link;
};

// Loads in as Load (or Load from Binary) would; each load sets the whole
// picture, so the editor's state needs no reset between files. The path is
// read as given, however long: in an archive whole paths often exceed the
// file name the editor holds (which then keeps only its start).
bool load_picture(const Source& in) {
  set_file_name(in.shown.c_str());
  errno = 0;
  const bool binary = is_binary_dump(in.name);
  // A dump says nothing of iCE colours: the mode of a fresh editor.
  if (binary) set_ice_colours(false);
  const char* name = in.name.c_str();
  if (binary ? load_binary_at(in.dir, name, in.follow_link) : read_ansi_at(in.dir, name, in.follow_link)) {
    // The picture is drawn all the same, from what the Canvas holds.
    if (!binary && ansi_reader.rows_cut)
      batch::print_error("zeb: " + pc::safe_name(in.shown) + ": drew the first " + std::to_string(CANVAS_ROWS) +
                         " of its " + std::to_string(ansi_reader.file_rows) + " rows\n");
    if (!binary && ansi_reader.stopped_at_bound)
      batch::print_error("zeb: " + pc::safe_name(in.shown) + ": only the first " +
                         std::to_string(LOAD_BOUND_BYTES >> 20) + " MB were read\n");
    return true;
  }
  const int err = errno;
  if (err == ELOOP && !in.follow_link) fail(in.shown, "is a symbolic link, left alone");
  else if (err == EINVAL || err == EISDIR) fail(in.shown, "not a regular file");
  else fail(in.shown, err ? std::strerror(err) : "could not be read");
  return false;
}

bool to_stdout(const std::uint8_t* data, std::size_t n, void* context) {
  if (std::fwrite(data, 1, n, stdout) == n) return true;
  *static_cast<int*>(context) = errno;
  return false;
}

bool to_save(const std::uint8_t* data, std::size_t n, void*) {
  safe_save::put(data, n);  // a failure shows at the commit
  return true;
}

bool encode_to_stdout(const Source& in) {
  int write_error = 0;
  std::string error;
  const bool encoded = write_picture_png(to_stdout, &write_error, error);
  if (encoded && std::fflush(stdout) != 0) write_error = errno;
  if (write_error != 0) {
    fail(in.shown, std::string("could not be written to standard output: ") + std::strerror(write_error));
    return false;
  }
  if (!encoded) fail(in.shown, "could not be encoded: " + error);
  return encoded;
}

// Encodes the picture into the save begun; false (with its line) when it
// cannot be encoded.
bool encode_to_save(const Source& in) {
  std::string error;
  if (write_picture_png(to_save, nullptr, error)) return true;
  safe_save::abort();
  fail(in.shown, "could not be encoded: " + error);
  return false;
}

// OUT named on the command line is saved like any picture (a link there is
// saved to its target), and flushed to the disk at once.
bool render_one(const Source& in, const std::string& out) {
  if (!load_picture(in)) return false;
  if (out == "-") return encode_to_stdout(in);
  safe_save::begin(out.c_str());
  if (!encode_to_save(in)) return false;
  if (!safe_save::commit()) {
    fail(out, std::strerror(errno));
    return false;
  }
  return true;
}

// Why a PNG of a directory's file was not put in place.
void not_written(const std::string& shown_out, int err) {
  if (err == ELOOP) fail(shown_out, "is a symbolic link, left alone");
  else if (err == EEXIST) fail(shown_out, "is not a regular file, left alone");
  else fail(shown_out, std::strerror(err));
}

// A directory's PNGs, put in place a group at a time after one sync for the
// group, as the optimiser's outputs are.
struct Group {
  std::vector<std::string> pending;  // the outputs as shown, in order
  long failed = 0;

  // A name made from a directory's file, in OUTDIR open as out_dir: a place
  // others may have planted links or pipes in, where only a regular file of
  // that name is replaced.
  void add(const Source& in, int out_dir, const std::string& out_name, const std::string& shown_out) {
    if (!load_picture(in)) {
      ++failed;
      return;
    }
    safe_save::begin_regular_at(out_dir, out_name.c_str());
    if (!encode_to_save(in)) {
      ++failed;
    } else if (!safe_save::commit_later()) {
      if (errno == EINVAL && safe_save::refuses_new_name(out_name.c_str()))
        fail(shown_out, "not written: a control character in its name");
      else
        not_written(shown_out, errno);
      ++failed;
    } else {
      pending.push_back(shown_out);
      if (pending.size() >= safe_save::kBatchGroup) settle();
    }
  }

  void settle() {
    const std::vector<int> errors = safe_save::settle();
    for (std::size_t i = 0; i < pending.size(); ++i) {
      const int err = i < errors.size() ? errors[i] : EIO;  // EIO: a save that never was
      if (err != 0) {
        not_written(pending[i], err);
        ++failed;
      }
    }
    pending.clear();
  }
};

// The names of .ANS and .BIN files (any case) in the directory open as dir,
// in name order; false (errno set) when it cannot be listed.
bool list_pictures(int dir, std::vector<std::string>& names) {
  const int fd = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  DIR* d = fd >= 0 ? ::fdopendir(fd) : nullptr;
  if (!d) {
    const int err = errno;
    if (fd >= 0) ::close(fd);
    errno = err;
    return false;
  }
  ::rewinddir(d);
  while (const dirent* e = ::readdir(d)) {
    const std::string name = e->d_name;
    if (name == "." || name == ".." || e->d_type == DT_DIR) continue;
    const std::string ext = lower_extension(name);
    if (ext == ".ans" || ext == ".bin") names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return true;
}

// The screen the loads draw through, as the editor starts it.
void start_screen() { set_video_mode(3); }

}  // namespace

int render_files(const CommandLine& cl) {
  if (cl.operands.empty() || cl.operands.size() % 2 != 0) {
    std::fprintf(stderr, "zeb: --render needs pairs of FILE and OUT (try zeb --help)\n");
    return batch::kBadUsage;
  }
  start_screen();
  batch::start(static_cast<long>(cl.operands.size() / 2));
  long failed = 0;
  for (std::size_t i = 0; i + 1 < cl.operands.size(); i += 2) {
    const std::string& in = cl.operands[i];
    if (!render_one(Source{AT_FDCWD, in, in, true}, cl.operands[i + 1])) ++failed;
    batch::step();
  }
  batch::finish();
  return batch::exit_status(failed);
}

// DIR and OUTDIR are each opened once (as named: either may be a link to a
// directory); every input is read and every PNG written through those two
// descriptors, so that a directory swapped during the run changes nothing.
int render_directory(const CommandLine& cl) {
  if (cl.operands.size() != 2) {
    std::fprintf(stderr, "zeb: --render-dir needs DIR and OUTDIR (try zeb --help)\n");
    return batch::kBadUsage;
  }
  const std::string& dir = cl.operands[0];
  const std::string& out_dir = cl.operands[1];
  const int in_fd = safe_save::open_directory(dir.c_str());
  std::vector<std::string> names;
  if (in_fd < 0 || !list_pictures(in_fd, names)) {
    fail(dir, std::strerror(errno));
    if (in_fd >= 0) ::close(in_fd);
    return batch::kSomeNotWritten;
  }
  if (::mkdir(out_dir.c_str(), 0777) != 0 && errno != EEXIST) {
    fail(out_dir, std::strerror(errno));
    ::close(in_fd);
    return batch::kSomeNotWritten;
  }
  const int out_fd = safe_save::open_directory(out_dir.c_str());
  if (out_fd < 0) {
    fail(out_dir, errno == ENOTDIR ? "not a directory" : std::strerror(errno));
    ::close(in_fd);
    return batch::kSomeNotWritten;
  }
  const std::string prefix = dir.empty() || dir.back() == '/' ? dir : dir + "/";
  const std::string out_prefix = out_dir.empty() || out_dir.back() == '/' ? out_dir : out_dir + "/";
  start_screen();
  batch::start(static_cast<long>(names.size()));
  Group group;
  for (const std::string& name : names) {
    const Source in{in_fd, name, prefix + name, false};
    struct stat st;
    if (::fstatat(in_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
      fail(in.shown, std::string("is ") + file_kind(st.st_mode) + ", left alone");
      ++group.failed;
    } else {
      group.add(in, out_fd, name + ".png", out_prefix + name + ".png");
    }
    batch::step();
  }
  group.settle();  // while out_fd is open
  batch::finish();
  ::close(out_fd);
  ::close(in_fd);
  return batch::exit_status(group.failed);
}

}  // namespace app
