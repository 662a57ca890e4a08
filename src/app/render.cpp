#include "app/render.h"

#include <sys/stat.h>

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
#include "files/png_export.h"
#include "files/safe_save.h"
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
  batch::print_error("zeb: " + file + ": " + reason + "\n");
}

// Loads in as Load (or Load from Binary) would; each load sets the whole
// picture, so the editor's state needs no reset between files. The path is
// read as given, however long: in an archive whole paths often exceed the
// file name the editor holds (which then keeps only its start).
bool load_picture(const std::string& in) {
  struct stat info;
  if (::stat(in.c_str(), &info) != 0) {
    fail(in, std::strerror(errno));
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    fail(in, "not a regular file");
    return false;
  }
  set_file_name(in.c_str());
  errno = 0;
  const bool binary = is_binary_dump(in);
  // A dump says nothing of iCE colours: the mode of a fresh editor.
  if (binary) set_ice_colours(false);
  if (!(binary ? load_binary_from(in.c_str()) : read_ansi_from(in.c_str()))) {
    fail(in, errno ? std::strerror(errno) : "could not be read");
    return false;
  }
  return true;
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

bool encode_to_stdout(const std::string& in) {
  int write_error = 0;
  std::string error;
  const bool encoded = write_picture_png(to_stdout, &write_error, error);
  if (encoded && std::fflush(stdout) != 0) write_error = errno;
  if (write_error != 0) {
    fail(in, std::string("could not be written to standard output: ") + std::strerror(write_error));
    return false;
  }
  if (!encoded) fail(in, "could not be encoded: " + error);
  return encoded;
}

// Why a save of out failed with err.
void save_failed(const std::string& out, int err, bool made_name) {
  if (made_name && err == ELOOP) fail(out, "is a symbolic link, left alone");
  else if (made_name && err == EEXIST) fail(out, "is not a regular file, left alone");
  else fail(out, std::strerror(err));
}

// Loads in and encodes it into a save of out. OUT named on the command
// line is saved like any picture (a link there is saved to its target); a
// name made from a directory's files is in a place others may have planted
// links or pipes in, and only a regular file of that name is replaced.
bool encode_to_save(const std::string& in, const std::string& out, bool made_name) {
  if (made_name) safe_save::begin_regular(out.c_str());
  else safe_save::begin(out.c_str());
  std::string error;
  if (!write_picture_png(to_save, nullptr, error)) {
    safe_save::abort();
    fail(in, "could not be encoded: " + error);
    return false;
  }
  return true;
}

// OUT named on the command line: written and flushed to the disk at once.
bool render_one(const std::string& in, const std::string& out) {
  if (!load_picture(in)) return false;
  if (out == "-") return encode_to_stdout(in);
  if (!encode_to_save(in, out, false)) return false;
  if (!safe_save::commit()) {
    save_failed(out, errno, false);
    return false;
  }
  return true;
}

// A directory's outputs are put in place a group at a time, after one sync
// for the group, as the optimiser's are.
struct Group {
  std::vector<std::string> outs;  // the saves pending, in order
  long failed = 0;

  void add(const std::string& in, const std::string& out) {
    if (!load_picture(in) || !encode_to_save(in, out, true)) {
      ++failed;
    } else if (!safe_save::commit_later()) {
      save_failed(out, errno, true);
      ++failed;
    } else {
      outs.push_back(out);
    }
    if (outs.size() >= safe_save::kBatchGroup) settle();
  }

  void settle() {
    const std::vector<int> errors = safe_save::settle();
    for (std::size_t i = 0; i < outs.size(); ++i) {
      const int err = i < errors.size() ? errors[i] : EIO;
      if (err != 0) {
        save_failed(outs[i], err, true);
        ++failed;
      }
    }
    outs.clear();
  }
};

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
    if (!render_one(cl.operands[i], cl.operands[i + 1])) ++failed;
    batch::step();
  }
  batch::finish();
  return batch::exit_status(failed);
}

int render_directory(const CommandLine& cl) {
  namespace fs = std::filesystem;
  if (cl.operands.size() != 2) {
    std::fprintf(stderr, "zeb: --render-dir needs DIR and OUTDIR (try zeb --help)\n");
    return batch::kBadUsage;
  }
  const std::string& dir = cl.operands[0];
  const std::string& out_dir = cl.operands[1];
  std::error_code ec;
  std::vector<fs::path> inputs;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    const std::string ext = lower_extension(e.path().string());
    if ((ext == ".ans" || ext == ".bin") && e.is_regular_file(ec)) inputs.push_back(e.path());
  }
  if (ec) {
    fail(dir, ec.message());
    return batch::kSomeNotWritten;
  }
  std::sort(inputs.begin(), inputs.end());
  fs::create_directory(out_dir, ec);
  if (ec || !fs::is_directory(out_dir)) {
    fail(out_dir, ec ? ec.message() : "not a directory");
    return batch::kSomeNotWritten;
  }
  start_screen();
  batch::start(static_cast<long>(inputs.size()));
  Group group;
  for (const fs::path& in : inputs) {
    group.add(in.string(), (fs::path(out_dir) / in.filename()).string() + ".png");
    batch::step();
  }
  group.settle();
  batch::finish();
  return batch::exit_status(group.failed);
}

}  // namespace app
