#include "pc/headless/headless.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "pc/headless/picture.h"
#include "pc/machine.h"
#include "pc/safe_name.h"

namespace pc {

// The lines of a script file, read a chunk at a time: at most one line and
// one chunk are held, and never more than MAX_SCRIPT_BYTES are read (the file
// may grow meanwhile).
class ScriptLines {
 public:
  explicit ScriptLines(int fd) : fd_(fd) {}
  // The next line, without its LF; false at the end (or a read error,
  // which *error then names).
  bool next(std::string& line, int* error) {
    for (;;) {
      const std::size_t nl = buf_.find('\n', pos_);
      if (nl != std::string::npos) {
        line.assign(buf_, pos_, nl - pos_);
        pos_ = nl + 1;
        return true;
      }
      buf_.erase(0, pos_);
      pos_ = 0;
      if (eof_) {
        if (buf_.empty()) return false;
        line.swap(buf_);
        buf_.clear();
        return true;
      }
      char chunk[1 << 16];
      const ssize_t n = ::read(fd_, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        *error = errno;
        return false;
      }
      if (n == 0 || read_ + static_cast<std::size_t>(n) > static_cast<std::size_t>(MAX_SCRIPT_BYTES)) {
        eof_ = true;
        if (n > 0) *error = EFBIG;
        continue;
      }
      read_ += static_cast<std::size_t>(n);
      buf_.append(chunk, static_cast<std::size_t>(n));
    }
  }

 private:
  int fd_;
  std::string buf_;
  std::size_t pos_ = 0;
  std::size_t read_ = 0;
  bool eof_ = false;
};

HeadlessFrontEnd::HeadlessFrontEnd(int fd, std::string path)
    : fd_(fd), path_(std::move(path)), lines_(std::make_unique<ScriptLines>(fd)) {}

HeadlessFrontEnd::~HeadlessFrontEnd() {
  if (fd_ >= 0) ::close(fd_);
}

bool HeadlessFrontEnd::next_command(script::Command& c) {
  if (!lines_) return false;
  for (;;) {
    if (typed_ < typing_.size()) {
      c = script::Command{};
      c.op = script::Op::Key;
      c.line = typing_line_;
      script::parse_key(std::string(1, typing_[typed_++]), c.scan, c.word);  // checked before the run
      return true;
    }
    if (next_ < commands_.size()) {
      c = commands_[next_++];
      return true;
    }
    commands_.clear();
    next_ = 0;
    typing_.clear();
    typed_ = 0;
    std::string raw, error;
    int read_error = 0;
    if (!lines_->next(raw, &read_error)) return false;
    ++typing_line_;
    // The file may have changed since it was checked: its end is then here.
    if (!script::parse_line(raw, typing_line_, commands_, error, typing_)) {
      std::fprintf(stderr, "zeb: %s: %s\n", safe_name(path_).c_str(), safe_name(error).c_str());
      lines_.reset();
      commands_.clear();
      return false;
    }
  }
}

static void write_file(const std::string& path, const void* a, std::size_t na, const void* b,
                       std::size_t nb) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr;
  if (ok) ok = std::fwrite(a, 1, na, f) == na && (nb == 0 || std::fwrite(b, 1, nb, f) == nb);
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "zeb: could not write %s\n", safe_name(path).c_str());
}

void HeadlessFrontEnd::execute(const script::Command& c) {
  using script::Op;
  switch (c.op) {
    case Op::Press: event_key_press(c.scan, c.word); break;
    case Op::Release: event_key_release(c.scan); break;
    case Op::Key:
      event_key_press(c.scan, c.word);
      event_key_release(c.scan);
      break;
    case Op::Move: event_mouse_motion(static_cast<int>(c.a), static_cast<int>(c.b)); break;
    case Op::To: event_mouse_position(static_cast<int>(c.a), static_cast<int>(c.b)); break;
    case Op::Buttons: event_mouse_buttons(static_cast<std::uint16_t>(c.a)); break;
    case Op::Wheel: event_mouse_wheel(static_cast<int>(c.a)); break;
    case Op::Poll: break;
    case Op::Snap:
      if (machine.video_mode == 0x13)
        write_file(c.path, machine.framebuffer, GFX_BYTES, machine.palette, PALETTE_BYTES);
      else
        write_file(c.path, machine.text, TEXT_BYTES, nullptr, 0);
      break;
    case Op::Font: write_file(c.path, machine.font, FONT_BYTES, nullptr, 0); break;
    case Op::Clipboard: write_file(c.path, clipboard_.data(), clipboard_.size(), nullptr, 0); break;
    case Op::Picture: {
      const std::vector<std::uint8_t> image = screen_picture(machine);
      write_file(c.path, image.data(), image.size(), nullptr, 0);
      break;
    }
  }
}

// A query either passes (while a poll line still counts down) or carries out
// the next lines up to the next poll line; a query that finds nothing left
// ends the run.
void HeadlessFrontEnd::pump(const Machine&) {
  if (remaining_ > 0) {
    --remaining_;
    return;
  }
  bool any = false;
  script::Command c;
  while (next_command(c)) {
    any = true;
    if (c.op == script::Op::Poll && c.a > 0) {
      remaining_ = c.a;
      return;
    }
    execute(c);
  }
  if (!any) throw ScriptEnded{};
}

std::unique_ptr<HeadlessFrontEnd> open_script(const std::string& path, std::string& error) {
  const std::string shown = safe_name(path);
  auto cannot_read = [&shown](int err) { return "cannot read the script " + shown + ": " + std::strerror(err); };
  const std::string too_big =
      "the script " + shown + " is too big (at most " + std::to_string(MAX_SCRIPT_BYTES >> 20) + " MB)";
  // Non-blocking, so that a FIFO without a writer does not hold the open;
  // such a file is refused below anyway.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = cannot_read(errno);
    return nullptr;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    error = cannot_read(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = "the script " + shown + " is not a regular file";
  } else if (st.st_size > MAX_SCRIPT_BYTES) {
    error = too_big;
  } else {
    // Every line checked first, a line at a time.
    ScriptLines lines(fd);
    std::string raw, why, typed;
    std::vector<script::Command> scratch;
    int line_no = 0, read_error = 0;
    bool ok = true;
    while (ok && lines.next(raw, &read_error)) {
      scratch.clear();
      ok = script::parse_line(raw, ++line_no, scratch, why, typed);
    }
    if (!ok) {
      error = shown + ": " + why;
    } else if (read_error == EFBIG) {
      error = too_big;
    } else if (read_error != 0) {
      error = cannot_read(read_error);
    } else if (::lseek(fd, 0, SEEK_SET) != 0) {
      error = cannot_read(errno);
    } else {
      return std::make_unique<HeadlessFrontEnd>(fd, path);
    }
  }
  ::close(fd);
  return nullptr;
}

}  // namespace pc
