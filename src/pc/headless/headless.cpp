#include "pc/headless/headless.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "pc/headless/picture.h"
#include "pc/machine.h"

namespace pc {

HeadlessFrontEnd::HeadlessFrontEnd(std::vector<script::Command> commands)
    : commands_(std::move(commands)) {}

static void write_file(const std::string& path, const void* a, std::size_t na, const void* b,
                       std::size_t nb) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  bool ok = f != nullptr;
  if (ok) ok = std::fwrite(a, 1, na, f) == na && (nb == 0 || std::fwrite(b, 1, nb, f) == nb);
  if (f && std::fclose(f) != 0) ok = false;
  if (!ok) std::fprintf(stderr, "zeb: could not write %s\n", path.c_str());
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
    case Op::Poll: break;
    case Op::Snap:
      if (machine.video_mode == 0x13)
        write_file(c.path, machine.framebuffer, GFX_BYTES, machine.palette, PALETTE_BYTES);
      else
        write_file(c.path, machine.text, TEXT_BYTES, nullptr, 0);
      break;
    case Op::Font: write_file(c.path, machine.font, FONT_BYTES, nullptr, 0); break;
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
void HeadlessFrontEnd::pump() {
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
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return nullptr;
  }
  std::ostringstream ss;
  ss << in.rdbuf();
  std::vector<script::Command> cmds;
  std::string why;
  if (!script::parse(ss.str(), cmds, why)) {
    error = path + ": " + why;
    return nullptr;
  }
  return std::make_unique<HeadlessFrontEnd>(std::move(cmds));
}

}  // namespace pc
