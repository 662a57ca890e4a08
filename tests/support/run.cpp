/*
 * Runs the editor inside the test's own process, by two routes. play goes through app::run with a
 * command line, as the program itself would; play_hooked resets the state, installs a scripted
 * front end and calls start_up, main_loop_pass and shut_down itself, which leaves room for hooks
 * between them. Both work on global state, which outlives the run and which the key and screen
 * helpers at the end read. The script, and the files a test needs, pass through the directory and
 * file helpers at the top.
 */
#include "support/run.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>

#include "app/app.h"
#include "core/main_loop.h"
#include "core/state.h"
#include "pc/headless/headless.h"
#include "pc/machine.h"

namespace test {

namespace {

// Whether every existing directory from path up to / lets other users pass.
bool others_may_enter(const std::filesystem::path& path) {
  // Climbs one directory at a time; / is its own parent, which ends the loop. A path that does not
  // exist yet fails stat and is passed over, so its parents decide.
  for (std::filesystem::path p = std::filesystem::absolute(path);; p = p.parent_path()) {
    struct stat st;
    if (::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IXOTH) == 0) return false;
    if (p == p.parent_path()) return true;
  }
}

// Where the tests' directories go: the build tree's, unless the tests run as
// root in a tree that other users may not enter (a clone in /root, or in a
// Debian home, 0700): the tests that need a permission root does not lack
// run as user nobody, who must reach their files. Then a directory of root's
// own in the temporary directory, one for each build tree.
const std::filesystem::path& temp_root() {
  // Settled on the first call and kept for the life of the process, so a test that changes its
  // user later still gets the same root.
  static const std::filesystem::path root = [] {
    const std::filesystem::path built = ZEB_TEST_TMP;
    if (::geteuid() != 0 || others_may_enter(built)) return built;
    char tag[32];
    // The hash of the build path keeps two build trees apart. The name takes 10 characters, 16 hex
    // digits and a NUL, 27 of the 32 bytes.
    std::snprintf(tag, sizeof tag, "zeb-tests-%016zx", std::hash<std::string>{}(built.string()));
    const std::filesystem::path p = std::filesystem::temp_directory_path() / tag;
    ::mkdir(p.c_str(), 0755);
    // The result of mkdir is not looked at, since the directory may be there from an earlier run;
    // what counts is what stands there now. lstat does not follow a symbolic link, so a link is
    // refused. A umask of 077 would leave the new directory 0700, and that ends in the throw as
    // well.
    struct stat st;
    if (::lstat(p.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != 0 || (st.st_mode & 022) != 0 ||
        !others_may_enter(p))
      throw std::runtime_error(p.string() + " is not a directory of root's own that other users may enter");
    return p;
  }();
  return root;
}

}  // namespace

std::string temp_dir() {
  // There is no current test outside a running one; such callers share the directory "misc".
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "misc";
  // Names of parameterised tests hold slashes: "Inst/Suite.Case/0" becomes the single directory
  // "Inst_Suite.Case_0" instead of a nested path.
  for (char& c : name)
    if (c == '/') c = '_';
  std::filesystem::path p = temp_root() / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

std::string write_file(const std::string& path, const std::string& text) {
  // Binary, so that the bytes land unchanged. The stream closes on return, so the caller can open
  // the path at once.
  std::ofstream out(path, std::ios::binary);
  out << text;
  return path;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
  // A file that cannot be opened reads as empty, with no error; a test that must tell the two
  // apart has to check for the file itself.
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

app::RunResult run_app(const std::vector<std::string>& args) {
  // argv points into these strings, so all is filled before the first pointer is taken and has to
  // outlive the run. argc leaves out the closing null: two arguments give argc 3 and four
  // pointers.
  std::vector<std::string> all = {ZEB_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : all) argv.push_back(s.data());
  argv.push_back(nullptr);
  return app::run(static_cast<int>(all.size()), argv.data());
}

int run(const std::vector<std::string>& args) { return run_app(args).status; }

std::ostream& operator<<(std::ostream& os, Ended e) {
  switch (e) {
    case Ended::script: return os << "the script ran out";
    case Ended::quit: return os << "the editor quit";
    case Ended::refused: return os << "refused";
    case Ended::signal: return os << "a signal";
  }
  return os << "?";
}

Ended play(const std::string& script, const std::vector<std::string>& extra_args) {
  // temp_dir empties the test's directory, so files put there before this call are gone when the
  // editor starts.
  std::string path = temp_dir() + "/script.txt";
  write_file(path, script);
  std::vector<std::string> args = {"--play", path};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  const app::RunResult r = run_app(args);
  const int status = r.status;
  switch (r.end) {
    case app::RunEnd::quit: return Ended::quit;
    case app::RunEnd::script_exhausted: return Ended::script;
    case app::RunEnd::signal: return Ended::signal;
    case app::RunEnd::not_run: break;
  }
  // Status 2 is the one a refusal should give. With another status the test fails here, though the
  // caller still gets refused.
  if (status != 2) ADD_FAILURE() << "a run that never started ended with status " << status;
  return Ended::refused;
}

std::unique_ptr<pc::HeadlessFrontEnd> script_front_end(const std::string& script) {
  // A file of its own in the system's temporary directory (a test may run
  // this as another user, who cannot write the build tree), gone once open:
  // the front end reads its descriptor.
  std::string path = (std::filesystem::temp_directory_path() / "zeb-script-XXXXXX").string();
  // mkstemp writes the name it chose over the X's in path. Its descriptor is not needed, as
  // write_file opens the file again by name.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) {
    ADD_FAILURE() << "cannot make a script file " << path << ": " << std::strerror(errno);
    return nullptr;
  }
  ::close(fd);
  write_file(path, script);
  std::string error;
  std::unique_ptr<pc::HeadlessFrontEnd> fe = pc::open_script(path, error);
  ::unlink(path.c_str());
  if (!fe) ADD_FAILURE() << error;
  return fe;
}

namespace {
// The scripted front end with a call before each of its pumps.
class HookedFrontEnd : public pc::FrontEnd {
 public:
  HookedFrontEnd(std::unique_ptr<pc::HeadlessFrontEnd> script, std::function<void()> at_pump)
      : script_(std::move(script)), at_pump_(std::move(at_pump)) {}
  // The hook goes first, so that input it adds is already there when the script is pumped.
  void pump(const pc::Machine& m) override {
    if (at_pump_) at_pump_();
    script_->pump(m);
  }
  // From here on calls go straight to the script, without the hook.
  void idle(const pc::Machine& m, std::int64_t wake_ms) override { script_->idle(m, wake_ms); }
  void pace(const pc::Machine& m, std::int64_t until_ms) override { script_->pace(m, until_ms); }
  void refresh(const pc::Machine& m) override { script_->refresh(m); }
  bool refresh_due() override { return script_->refresh_due(); }
  void suspend(const pc::Machine& m) override { script_->suspend(m); }
  void resume(const pc::Machine& m) override { script_->resume(m); }
  void set_title(const char* file_name) override { script_->set_title(file_name); }
  void set_clipboard_text(const char* utf8) override { script_->set_clipboard_text(utf8); }
  ChildTerminal child_terminal() const override { return script_->child_terminal(); }

 private:
  std::unique_ptr<pc::HeadlessFrontEnd> script_;
  std::function<void()> at_pump_;
};
}  // namespace

Ended play_hooked(const std::string& script, const Hooks& hooks, const std::string& program_path) {
  std::unique_ptr<pc::HeadlessFrontEnd> scripted = script_front_end(script);
  // A refused script returns before the resets, so the state of an earlier run is still in place.
  if (!scripted) return Ended::refused;
  core::reset_all_state();
  pc::reset();
  // Only a pointer to fe is installed. It is declared outside the try block so that it still
  // exists after a caught ScriptEnded, until the pointer is taken back below.
  HookedFrontEnd fe(std::move(scripted), hooks.at_pump);
  pc::set_front_end(&fe);
  // Comes after both resets, which would otherwise wipe what the hook sets up.
  if (hooks.after_reset) hooks.after_reset();
  Ended how = Ended::quit;
  // An exhausted script arrives as an exception from wherever the editor asked for input. The rest
  // of the run, shut_down included, is then skipped and the state stays as it was at that moment.
  try {
    start_up(program_path.c_str());
    if (hooks.after_start) hooks.after_start();
    while (editor.quit_requested == 0) main_loop_pass();
    shut_down();
  } catch (const pc::ScriptEnded&) {
    how = Ended::script;
  }
  pc::set_front_end(nullptr);
  return how;
}

Ended play_with_tools(const std::string& script, void (*button1)(), void (*button2)()) {
  Hooks hooks;
  // Bound after start-up, so that start-up cannot put its own tools back. Capturing by reference
  // is enough, since the hook runs before play_hooked returns.
  hooks.after_start = [&] {
    if (button1) editor.button1_tool = button1;
    if (button2) editor.button2_tool = button2;
  };
  return play_hooked(script, hooks);
}

std::vector<std::uint16_t> take_key_words() {
  std::vector<std::uint16_t> w;
  // The buffer is a ring: with the head on the last slot and two words waiting, the last slot is
  // read first and then slot 0. The head ends up just past the last word taken, with a count of 0.
  while (pc::machine.key_count > 0) {
    w.push_back(pc::machine.key_buffer[pc::machine.key_head]);
    pc::machine.key_head = (pc::machine.key_head + 1) % pc::KEY_BUFFER_WORDS;
    --pc::machine.key_count;
  }
  return w;
}

// A row is 80 cells of two bytes, character then attribute: column 3 of row 2 has its character at
// 326 and its attribute at 327. The caller keeps col and row on the screen.
std::uint8_t screen_char(int col, int row) { return pc::machine.text[row * 160 + col * 2]; }
std::uint8_t screen_attr(int col, int row) { return pc::machine.text[row * 160 + col * 2 + 1]; }

std::string screen_text(int col, int row, int n) {
  std::string s;
  // The cells' bytes as they are, not converted to UTF-8. A run past column 79 goes on in the next
  // row: 4 cells from column 78 end with columns 0 and 1 below.
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(screen_char(col + i, row)));
  return s;
}

}  // namespace test
