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

bool read_script_file(const std::string& path, std::string& text, std::string& error) {
  // Non-blocking, so that a FIFO without a writer does not hold the open;
  // such a file is refused below anyway.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot read the script " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0;
  if (!ok) {
    error = "cannot read the script " + path + ": " + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    error = "the script " + path + " is not a regular file";
    ok = false;
  } else if (st.st_size > MAX_SCRIPT_BYTES) {
    error = "the script " + path + " is too big (at most " + std::to_string(MAX_SCRIPT_BYTES >> 20) + " MB)";
    ok = false;
  }
  // The file may grow meanwhile: never read more than the bound.
  char buf[1 << 16];
  while (ok) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read the script " + path + ": " + std::strerror(errno);
      ok = false;
    } else if (n == 0) {
      break;
    } else if (text.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(MAX_SCRIPT_BYTES)) {
      error = "the script " + path + " is too big (at most " + std::to_string(MAX_SCRIPT_BYTES >> 20) + " MB)";
      ok = false;
    } else {
      text.append(buf, static_cast<std::size_t>(n));
    }
  }
  ::close(fd);
  return ok;
}

HeadlessFrontEnd::HeadlessFrontEnd(std::vector<script::Command> commands)
    : commands_(std::move(commands)) {}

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
  if (next_ >= commands_.size()) throw ScriptEnded{};
  while (next_ < commands_.size()) {
    const script::Command& c = commands_[next_++];
    if (c.op == script::Op::Poll && c.a > 0) {
      remaining_ = c.a;
      return;
    }
    execute(c);
  }
}

std::unique_ptr<HeadlessFrontEnd> open_script(const std::string& path, std::string& error) {
  std::string text;
  if (!read_script_file(path, text, error)) return nullptr;
  std::vector<script::Command> cmds;
  std::string why;
  if (!script::parse(text, cmds, why)) {
    error = path + ": " + why;
    return nullptr;
  }
  return std::make_unique<HeadlessFrontEnd>(std::move(cmds));
}

}  // namespace pc
