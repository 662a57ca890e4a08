#include "files/cut_load.h"

#include <sys/stat.h>

#include "core/state.h"
#include "files/ansi_reader.h"
#include "files/file_read.h"

namespace {

struct CutLoad {
  bool cut;
  std::int32_t rows;  // of the file
  dev_t dev;          // the file, however it is named later
  ino_t ino;
};

CutLoad cut_load;

void reset_cut_load() { cut_load = {}; }
ZEB_REGISTER_RESET(reset_cut_load);

}  // namespace

void note_ansi_load() {
  if (!ansi_reader.rows_cut) {
    forget_cut_load();
    return;
  }
  // The file read, not whatever has its name by now.
  const struct stat& st = last_file_opened();
  cut_load = {true, ansi_reader.file_rows, st.st_dev, st.st_ino};
}

void forget_cut_load() { cut_load.cut = false; }

bool is_cut_file(const char* name, std::int32_t* rows) {
  struct stat st;
  if (!cut_load.cut || ::stat(name, &st) != 0 || st.st_dev != cut_load.dev || st.st_ino != cut_load.ino)
    return false;
  *rows = cut_load.rows;
  return true;
}
