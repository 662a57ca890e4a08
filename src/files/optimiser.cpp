#include "files/optimiser.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/canvas.h"
#include "core/state.h"
#include "files/ansi_reader.h"
#include "files/ansi_writer.h"
#include "files/cut_load.h"
#include "files/file_kind.h"
#include "files/load_guard.h"
#include "files/safe_save.h"
#include "files/save_temps.h"
#include "pc/safe_name.h"
#include "tools/undo.h"
#include "ui/dialog.h"
#include "ui/file_picker.h"

namespace {

struct FileId {
  dev_t dev;
  ino_t ino;
  bool operator==(const FileId&) const = default;
};

struct FileIdHash {
  std::size_t operator()(const FileId& f) const {
    return std::hash<unsigned long long>()(static_cast<unsigned long long>(f.ino) * 0x9E3779B97F4A7C15ull ^
                                           static_cast<unsigned long long>(f.dev));
  }
};

// A file worked on whose log line waits for its group.
struct Entry {
  std::string shown;    // the input, as the log names it
  std::string failure;  // why it got no output; empty when it is pending
  std::string shown_out;
  long before, after;
  bool cut;
  bool bounded;  // the load stopped at LOAD_BOUND_BYTES
};

// One batch's counters (as the total line shows them) and what it knows.
struct Optimiser {
  std::vector<Entry> group;  // the current group, in order
  int files;
  long sum_before, sum_after;
  long not_written;
  // Every input by device and inode, looked up once per output: an output
  // name that is an input (through a link) is not written.
  std::unordered_set<FileId, FileIdHash> inputs;
  // Output (its directory and name) -> the input that claimed it first.
  std::unordered_map<std::string, std::string> outputs;
};
Optimiser optimiser;

void reset_optimiser() { optimiser = Optimiser{}; }
ZEB_REGISTER_RESET(reset_optimiser);

// A name whose final extension is .ans in any case.
bool has_ansi_extension(const char* name, std::size_t n) {
  if (n < 5) return false;
  const char* ext = name + n - 4;
  return ext[0] == '.' && (ext[1] | 0x20) == 'a' && (ext[2] | 0x20) == 'n' && (ext[3] | 0x20) == 's';
}

// A name a directory search takes: names starting with a dot are hidden, as
// DOS's search skipped hidden files.
bool is_ansi_name(const char* name) {
  return name[0] != '.' && has_ansi_extension(name, std::strlen(name));
}

bool is_an_input(const struct stat& st) { return optimiser.inputs.count(FileId{st.st_dev, st.st_ino}) != 0; }

std::string reason(const std::string& what, int err) {
  std::string r = what;
  if (err != 0) r += std::string(": ") + std::strerror(err);
  return r;
}

// Why the output name out may not be written, or empty when it may: it is
// new, or a regular file that is no input.
std::string output_refusal(int dir, const std::string& out, const std::string& shown_out) {
  struct stat st;
  if (::fstatat(dir, out.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return reason("cannot write " + shown_out, errno);
    if (safe_save::refuses_new_name(out.c_str()))
      return "not written: a control character in its name";
    return "";
  }
  if (S_ISREG(st.st_mode)) return is_an_input(st) ? "not written: " + shown_out + " is one of the input files" : "";
  if (S_ISDIR(st.st_mode)) return reason("cannot write " + shown_out, EISDIR);
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    if (::fstatat(dir, out.c_str(), &target, 0) == 0 && is_an_input(target))
      return "not written: " + shown_out + " is one of the input files";
  }
  return "not written: " + shown_out + " is " + file_kind(st.st_mode) + ", left alone";
}

std::string name_field(const std::string& shown) {
  const std::string name = log_name(shown);
  return name.size() >= 14 ? name : std::string(14 - name.size(), ' ') + name;
}

// A log line for a file that got no output.
std::string failure_line(const std::string& shown, const std::string& why) {
  ++optimiser.not_written;
  return name_field(shown) + " " + log_name(why) + "\r\n";
}

// Queues the line of a file that got no output.
void fail_entry(const std::string& shown, const std::string& why) {
  optimiser.group.push_back(Entry{shown, why, "", 0, 0, false, false});
}

// The log line of an entry whose output is in place (or failed at the end
// with error err); the counters follow.
std::string settled_line(const Entry& e, int err) {
  if (!e.failure.empty()) return failure_line(e.shown, e.failure);
  if (err == ELOOP) return failure_line(e.shown, "not written: " + e.shown_out + " is a symbolic link, left alone");
  if (err == EEXIST) return failure_line(e.shown, "not written: " + e.shown_out + " is not a regular file, left alone");
  if (err != 0) return failure_line(e.shown, reason("cannot write " + e.shown_out, err));
  char buf[80];
  std::snprintf(buf, sizeof buf, " %8ld %8ld %3ld%%", e.before, e.after, saving_percent(e.before, e.after));
  optimiser.sum_before += e.before;
  optimiser.sum_after += e.after;
  ++optimiser.files;
  std::string line = name_field(e.shown) + buf;
  if (e.cut) line += " cut at " + std::to_string(CANVAS_ROWS) + " rows";
  if (e.bounded) line += " read only to " + std::to_string(LOAD_BOUND_BYTES >> 20) + " MB";
  return line + "\r\n";
}

}  // namespace

std::string optimised_name(const std::string& name) {
  std::string out = name;
  if (!out.empty()) out.back() = '5';
  return out;
}

long saving_percent(long before, long after) {
  if (before == 0) before = 1;
  return 100 - (after * 100) / before;
}

std::string log_name(const std::string& name) { return pc::safe_name(name); }

namespace {

// The input is the file st, in the directory dst.
void identify(OptimiserInput& in, const struct stat& st, const struct stat& dst) {
  in.dev = st.st_dev;
  in.ino = st.st_ino;
  in.size = static_cast<long>(st.st_size);
  in.dir_dev = dst.st_dev;
  in.dir_ino = dst.st_ino;
}

}  // namespace

bool find_ansi_files(int dir, const std::string& shown_prefix, std::vector<OptimiserInput>& out) {
  struct stat dst;
  if (::fstat(dir, &dst) != 0) return false;
  // The listing through a descriptor of its own, on the same directory.
  const int list_fd = ::fcntl(dir, F_DUPFD_CLOEXEC, 0);
  if (list_fd < 0) return false;
  DIR* d = ::fdopendir(list_fd);  // shares the descriptor's place: from the start
  if (d) ::rewinddir(d);
  if (!d) {
    const int err = errno;
    ::close(list_fd);
    errno = err;
    return false;
  }
  std::vector<OptimiserInput> found;
  while (dirent* e = ::readdir(d)) {
    if (!is_ansi_name(e->d_name) || e->d_type == DT_DIR) continue;
    OptimiserInput in;
    in.dir = dir;
    in.name = e->d_name;
    in.shown = shown_prefix + in.name;
    struct stat st;
    if (::fstatat(dir, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) {  // gone meanwhile: nothing to work on
        in.problem = reason("cannot be read", errno);
        found.push_back(std::move(in));
      }
      continue;
    }
    if (S_ISDIR(st.st_mode)) continue;
    if (!S_ISREG(st.st_mode)) {
      in.problem = std::string("not read: it is ") + file_kind(st.st_mode) + ", left alone";
    } else {
      identify(in, st, dst);
    }
    found.push_back(std::move(in));
  }
  ::closedir(d);
  // The host's own order is arbitrary.
  std::sort(found.begin(), found.end(),
            [](const OptimiserInput& a, const OptimiserInput& b) { return a.name < b.name; });
  out.insert(out.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
  return true;
}

OptimiserInput optimiser_input(int dir, const std::string& name, const std::string& shown) {
  OptimiserInput in;
  in.dir = dir;
  in.named = true;
  in.name = name;
  in.shown = shown;
  struct stat st, dst;
  if (::fstatat(dir, name.c_str(), &st, 0) != 0) {
    in.problem = reason("cannot be read", errno);
  } else if (!S_ISREG(st.st_mode)) {
    in.problem = std::string("not read: it is ") + file_kind(st.st_mode);
  } else if (!has_ansi_extension(in.name.c_str(), in.name.size())) {
    in.problem = "not read: the name does not end in .ANS";
  } else if (::fstat(dir, &dst) != 0) {
    in.problem = reason("cannot be read", errno);
  } else {
    identify(in, st, dst);
  }
  return in;
}

void optimiser_start(const std::vector<OptimiserInput>& inputs) {
  reset_optimiser();
  optimiser.inputs.reserve(inputs.size());
  for (const OptimiserInput& in : inputs)
    if (in.problem.empty()) optimiser.inputs.insert(FileId{in.dev, in.ino});
}

std::string optimiser_settle() {
  const std::vector<int> errors = safe_save::settle();
  std::string lines;
  std::size_t k = 0;  // the pending entries are the saves, in order
  for (const Entry& e : optimiser.group) {
    int err = 0;
    if (e.failure.empty()) err = k < errors.size() ? errors[k++] : EIO;  // EIO: a save that never was
    lines += settled_line(e, err);
  }
  optimiser.group.clear();
  return lines;
}

namespace {

void work_on(const OptimiserInput& in) {
  if (!in.problem.empty()) return fail_entry(in.shown, in.problem);
  // file_name would hold a longer name cut short, and the reader and the
  // writer would work on some other file.
  if (in.name.size() >= FILE_NAME_SIZE) return fail_entry(in.shown, "not read: the name is too long");
  const std::string out = optimised_name(in.name);
  const std::string shown_out = optimised_name(in.shown);
  const std::string key = std::to_string(in.dir_dev) + ":" + std::to_string(in.dir_ino) + "/" + out;
  const auto claim = optimiser.outputs.emplace(key, in.shown);
  if (!claim.second)
    return fail_entry(in.shown, "not written: " + shown_out + " is the output of " + claim.first->second);
  const std::string refusal = output_refusal(in.dir, out, shown_out);
  if (!refusal.empty()) return fail_entry(in.shown, refusal);

  set_file_name(in.name.c_str());
  errno = 0;
  // Only the regular file that was listed: whatever took its name since
  // (a link, a pipe) is left alone.
  if (!read_ansi_at(in.dir, in.name.c_str(), in.named)) {
    const int err = errno;
    if (err == ELOOP && !in.named) return fail_entry(in.shown, "not read: it is a symbolic link, left alone");
    if (err == EINVAL) return fail_entry(in.shown, "not read: it is not a regular file, left alone");
    return fail_entry(in.shown, reason("cannot be read", err));
  }
  const bool cut = ansi_reader.rows_cut;
  const bool bounded = ansi_reader.stopped_at_bound;
  set_file_name(out.c_str());
  errno = 0;
  if (!write_ansi_batch_at(in.dir)) {
    const int err = errno;
    // Something of that name appeared since it was looked at.
    if (err == ELOOP) return fail_entry(in.shown, "not written: " + shown_out + " is a symbolic link, left alone");
    if (err == EEXIST) return fail_entry(in.shown, "not written: " + shown_out + " is not a regular file, left alone");
    return fail_entry(in.shown, reason("cannot write " + shown_out, err));
  }
  const long before = in.size == 0 ? 1 : in.size;
  optimiser.group.push_back(Entry{in.shown, "", shown_out, before, static_cast<long>(safe_save::size()), cut, bounded});
}

}  // namespace

std::string optimise_file(const OptimiserInput& in) {
  work_on(in);
  return optimiser.group.size() >= safe_save::kBatchGroup ? optimiser_settle() : "";
}

std::string optimiser_total() {
  const long before = optimiser.sum_before == 0 ? 1 : optimiser.sum_before;
  char buf[120];
  std::snprintf(buf, sizeof buf, " %7d Files %8ld %8ld %3ld%%\r\n", optimiser.files, before,
                optimiser.sum_after, saving_percent(before, optimiser.sum_after));
  return "---------------------------------------------------------\r\n" + std::string(buf);
}

void optimiser_tidy_directory(int dir) { save_temps::remove_stale_at(dir); }

long optimiser_not_written() { return optimiser.not_written; }

namespace {

void refuse(const std::string& why) {
  const std::string text = " Error, " + std::string(OPTIMISER_LOG) + " " + why + " ";
  message_box(text.c_str());
}

}  // namespace

namespace {

// The run over the directory open as dir; false when nothing was done.
bool optimize_open_directory(int dir) {
  std::vector<OptimiserInput> inputs;
  find_ansi_files(dir, "", inputs);
  optimiser_start(inputs);

  // The log is checked before anything is written: one that cannot be
  // written means no run at all.
  struct stat st;
  if (::fstatat(dir, OPTIMISER_LOG, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!S_ISREG(st.st_mode)) {
      refuse(std::string("is ") + file_kind(st.st_mode) + ": left alone");
      return false;
    }
    if (is_an_input(st)) {
      refuse("is one of the input files");
      return false;
    }
  }
  if (::faccessat(dir, ".", W_OK | X_OK, 0) != 0) {
    refuse("could not be created");
    return false;
  }

  std::string log;
  for (const OptimiserInput& in : inputs) log += optimise_file(in);
  log += optimiser_settle();
  log += optimiser_total();

  safe_save::begin_regular_at(dir, OPTIMISER_LOG);
  safe_save::put(log.data(), log.size());
  const bool log_ok = safe_save::commit();
  const int err = errno;
  optimiser_tidy_directory(dir);
  set_file_name(OPTIMISER_LOG);
  // Every input went through the Canvas: the rows an Undo would bring back
  // belong to a picture that is gone and must not land on the log.
  clear_undo_history();
  forget_cut_load();
  if (log_ok) {
    read_ansi_at(dir, OPTIMISER_LOG, false);
  } else {
    refuse(reason("could not be written", err));
  }
  return true;
}

}  // namespace

bool optimize_directory() {
  const int dir = safe_save::open_directory(".");
  if (dir < 0) {
    refuse(reason("could not be created", errno));
    return false;
  }
  const bool done = optimize_open_directory(dir);
  ::close(dir);
  return done;
}

void optimize_command() {
  // A click on a file ends the picker with that file's name as the current
  // one, although nothing was loaded: a later Save would then write the
  // picture over that file. The picture keeps naming its own file instead.
  char old_name[FILE_NAME_SIZE];
  std::snprintf(old_name, sizeof old_name, "%s", canvas.file_name);
  static char old_dir[PATH_MAX];
  if (!getcwd(old_dir, sizeof old_dir)) old_dir[0] = '\0';
  const int r = file_picker(0);
  if (r == 1) {
    keep_name_across_chdir(old_dir, old_name);
    set_file_name(old_name);
    redraw_screen();
  }
  if (r != 2) return;
  if (!confirm("Are you sure you want to optimize your ANSIs.  They are saved as AN5s.")) return;
  optimize_directory();
}
