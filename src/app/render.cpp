#include "app/render.h"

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

#include "core/canvas.h"
#include "core/ice_colours.h"
#include "core/state.h"
#include "files/ansi_reader.h"
#include "files/binary_formats.h"
#include "files/png_export.h"
#include "files/sauce.h"
#include "pc/machine.h"
#include "platform/screen.h"

namespace app {
namespace {

std::string lower_extension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

bool is_binary_dump(const std::string& path) { return lower_extension(path) == ".bin"; }

bool bar_shown;  // a progress bar stands on stderr's last line

void fail(const std::string& file, const std::string& reason) {
  if (bar_shown) std::fputs("\r\x1b[K", stderr);  // the line goes above the bar
  std::fprintf(stderr, "zeb: %s: %s\n", file.c_str(), reason.c_str());
}

// The iCE setting a loaded .ANS asks for: its last ESC[?33h or ESC[?33l,
// else its SAUCE flag.
bool load_asks_for_ice() {
  if (ansi_reader.ice_sequence >= 0) return ansi_reader.ice_sequence == 1;
  return sauce_ice(picture_sauce);
}

// Loads in as Load (or Load from Binary) would, into a freshly reset editor.
bool load_picture(const std::string& in) {
  if (in.size() >= FILE_NAME_SIZE) {
    fail(in, "the file name is too long");
    return false;
  }
  struct stat info;
  if (::stat(in.c_str(), &info) != 0) {
    fail(in, std::strerror(errno));
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    fail(in, "not a regular file");
    return false;
  }
  core::reset_all_state();
  pc::reset();
  set_video_mode(3);
  set_file_name(in.c_str());
  errno = 0;
  const bool binary = is_binary_dump(in);
  if (!(binary ? load_binary() : read_ansi())) {
    fail(in, errno ? std::strerror(errno) : "could not be read");
    return false;
  }
  set_ice_colours(!binary && load_asks_for_ice());
  return true;
}

bool write_all(std::FILE* f, const std::vector<std::uint8_t>& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
}

bool render_one(const std::string& in, const std::string& out) {
  if (!load_picture(in)) return false;
  std::vector<std::uint8_t> png;
  std::string error;
  if (!picture_png(png, error)) {
    fail(in, "could not be encoded: " + error);
    return false;
  }
  if (out == "-") {
    if (!write_all(stdout, png) || std::fflush(stdout) != 0) {
      fail(in, std::string("could not be written to standard output: ") + std::strerror(errno));
      return false;
    }
    return true;
  }
  std::FILE* f = std::fopen(out.c_str(), "wb");
  if (!f) {
    fail(out, std::strerror(errno));
    return false;
  }
  const bool wrote = write_all(f, png);
  const int write_errno = errno;
  if (std::fclose(f) != 0 || !wrote) {
    fail(out, std::strerror(wrote ? errno : write_errno));
    return false;
  }
  return true;
}

// "[#####     ]  12/78 NAME" over the same line of a terminal.
void show_progress(int done, int total, const std::string& name) {
  constexpr int kBar = 30;
  const int filled = total ? done * kBar / total : kBar;
  std::fprintf(stderr, "\r\x1b[K[%s%s] %d/%d %s", std::string(static_cast<std::size_t>(filled), '#').c_str(),
               std::string(static_cast<std::size_t>(kBar - filled), ' ').c_str(), done, total, name.c_str());
  std::fflush(stderr);
  bar_shown = true;
}

}  // namespace

int render_files(const CommandLine& cl) {
  bool ok = true;
  for (std::size_t i = 0; i + 1 < cl.operands.size(); i += 2)
    ok = render_one(cl.operands[i], cl.operands[i + 1]) && ok;
  return ok ? 0 : 1;
}

int render_directory(const CommandLine& cl) {
  namespace fs = std::filesystem;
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
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  fs::create_directory(out_dir, ec);
  if (ec || !fs::is_directory(out_dir)) {
    fail(out_dir, ec ? ec.message() : "not a directory");
    return 1;
  }
  const bool progress = ::isatty(2) == 1;
  bool ok = true;
  int done = 0;
  for (const fs::path& in : inputs) {
    if (progress) show_progress(done, static_cast<int>(inputs.size()), in.filename().string());
    const std::string out = (fs::path(out_dir) / in.filename()).string() + ".png";
    if (!render_one(in.string(), out)) ok = false;
    ++done;
  }
  if (progress) {
    show_progress(done, static_cast<int>(inputs.size()), "");
    std::fputc('\n', stderr);
    bar_shown = false;
  }
  return ok ? 0 : 1;
}

}  // namespace app
