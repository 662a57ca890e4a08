// libFuzzer target for the ANSI reader: whatever the bytes, read_ansi must
// not crash, hang or touch memory outside its arrays (the sanitizers watch
// that), must leave its state idle, and the picture it reads must survive a
// save and a second load unchanged (all 80 columns of every row).
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/canvas.h"
#include "core/state.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "pc/machine.h"

namespace {

int input_fd = -1;
char input_name[64];
std::string output_name;
std::uint8_t written[CANVAS_BYTES];

void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "read_ansi_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  core::reset_all_state();
  pc::reset();
  // The input lives in a memory file, reached by its /proc name.
  input_fd = memfd_create("zeb-fuzz-input", 0);
  check(input_fd >= 0, "memfd_create failed");
  std::snprintf(input_name, sizeof input_name, "/proc/self/fd/%d", input_fd);
  // The saved picture goes to a folder of its own, in memory where possible.
  const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  std::string tmpl = std::string(base) + "/zeb-fuzz-XXXXXX";
  check(mkdtemp(tmpl.data()) != nullptr, "mkdtemp failed");
  output_name = tmpl + "/out.ans";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check(ftruncate(input_fd, 0) == 0, "ftruncate failed");
  check(pwrite(input_fd, data, size, 0) == static_cast<ssize_t>(size), "pwrite failed");
  set_file_name(input_name);
  check(read_ansi(), "read_ansi could not open its input");
  check(canvas.view_top == 0, "view_top not back at 0");
  check(canvas.write_through == 0, "write_through left set");
  check(ansi_reader.esc_len == 0, "a sequence left pending");
  check(!ansi_reader.in_tune && ansi_reader.tune_len == 0, "a tune left pending");
  check(ansi_reader.ansi_col >= 0 && ansi_reader.ansi_col <= 79, "cursor column out of range");
  check(ansi_reader.ansi_row >= 0, "cursor row wrapped round");

  set_file_name(output_name.c_str());
  check(write_ansi(), "write_ansi failed");
  std::memcpy(written, canvas.canvas, CANVAS_BYTES);
  check(read_ansi(), "read_ansi could not open the saved file");
  check(std::memcmp(written, canvas.canvas, CANVAS_BYTES) == 0, "the saved picture reads back differently");
  return 0;
}
