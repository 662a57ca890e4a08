#include "pc/term/decoder.h"

#include <algorithm>

#include "pc/cp437.h"
#include "pc/keytable.h"
#include "pc/term/key_events.h"

namespace pc::term {

namespace {

constexpr std::uint8_t ESC = 0x1B;
// Parameters kept of one sequence; later ones are read and dropped (a
// terminal's device attributes may list a dozen or more).
constexpr int MAX_PARAMS = 32;
constexpr int MAX_SUB = 4;
constexpr std::size_t MAX_CSI = 256;  // longer sequences are junk
// Numbers stop growing here: no answer the editor uses comes near it, and
// arithmetic on a forged one cannot overflow.
constexpr int MAX_NUMBER = 99999;

struct Csi {
  char prefix = 0;       // '<', '=', '>' or '?' when the parameters start with one
  char inter = 0;        // last intermediate byte, 0 if none
  char final = 0;
  int count = 0;         // parameters present
  int p[MAX_PARAMS][MAX_SUB];
  int subs[MAX_PARAMS];  // sub-parameters of each (at least 1)

  // Parameter i, sub-parameter j; def when missing or empty.
  int get(int i, int j = 0, int def = -1) const {
    if (i >= count || j >= subs[i] || p[i][j] < 0) return def;
    return p[i][j];
  }
};

// CSI code ; mods:event ; text u (kitty keyboard protocol).
bool kitty_key(const Csi& c, Event& e) {
  int code = c.get(0, 0, 0);
  std::uint8_t mods = mods_from_param(c.get(1, 0, 1));
  KeyAction action = action_from_param(c.get(1, 1, 1));
  if (action == KeyAction::Tap) action = KeyAction::Press;
  std::uint8_t scan = 0;
  bool ext = false;
  if (kitty_private_scan(code, scan, ext)) {
    e = scan_key(action, scan, ext, mods);
    if (scan == SCAN_CTRL || scan == SCAN_ALT || scan == SCAN_LSHIFT || scan == SCAN_RSHIFT)
      e.word = 0;
    return true;
  }
  switch (code) {
    case 27: e = scan_key(action, SCAN_ESC, false, mods); return true;
    case 13: e = scan_key(action, SCAN_ENTER, false, mods); return true;
    case 9: e = scan_key(action, SCAN_TAB, false, mods); return true;
    case 8: case 127: e = scan_key(action, SCAN_BACKSPACE, false, mods); return true;
    default: break;
  }
  if (code <= 0 || code >= 57344) return false;  // other private keys: ignored
  // The typed text, when reported, says what the layout and Shift made of
  // the key; otherwise the shifted key or the key itself.
  char32_t ch = static_cast<char32_t>(code);
  int text = c.get(2, 0, -1);
  int shifted = c.get(0, 1, -1);
  if (text > 0 && !(mods & (MOD_CTRL | MOD_ALT))) {
    ch = static_cast<char32_t>(text);
  } else if ((mods & MOD_SHIFT) && shifted > 0) {
    ch = static_cast<char32_t>(shifted);
  }
  std::uint8_t cp = 0;
  if (!unicode_to_cp437(ch, cp)) return false;
  // The position of the unshifted key gives the scan code; the character
  // (which may be shifted) gives the low byte.
  std::uint8_t base_scan = 0;
  bool base_shift = false;
  if (code < 0x80 && scan_for_ascii(static_cast<char>(code), base_scan, base_shift) &&
      (mods & (MOD_CTRL | MOD_ALT))) {
    e = scan_key(action, base_scan, false, mods);
    return true;
  }
  if (!char_key(action, cp, mods & ~MOD_SHIFT, e)) return false;
  if (cp >= 'a' && cp <= 'z' && (mods & MOD_SHIFT)) {  // no shifted form reported
    e.word = static_cast<std::uint16_t>((e.word & 0xFF00) | (cp - 'a' + 'A'));
  }
  if (base_scan != 0 && (e.word >> 8) == 0) e.scan = base_scan;
  return true;
}

void mouse_sgr(const Csi& c, std::vector<Event>& out) {
  int b = c.get(0, 0, 0);
  Event e{};
  e.type = EventType::Mouse;
  e.button = static_cast<std::uint8_t>(b & 3);
  e.motion = b & 32;
  e.wheel = b & 64;
  e.release = c.final == 'm';
  e.x = c.get(1, 0, 1);
  e.y = c.get(2, 0, 1);
  if (b & 128) return;  // extra buttons 8-11: nothing the editor knows
  out.push_back(e);
}

void csi_event(const Csi& c, std::vector<Event>& out) {
  Event e{};
  if (c.prefix == '<' && (c.final == 'M' || c.final == 'm') && c.inter == 0) {
    mouse_sgr(c, out);
    return;
  }
  if (c.prefix == '?') {
    if (c.final == 'u' && c.inter == 0) {
      e.type = EventType::KittyFlags;
      e.value = c.get(0, 0, 0);
      out.push_back(e);
    } else if (c.final == 'c' && c.inter == 0) {
      e.type = EventType::Attributes;
      for (int i = 1; i < c.count; ++i)
        if (c.get(i) == 4) e.value = 1;
      out.push_back(e);
    } else if (c.final == 'y' && c.inter == '$') {
      e.type = EventType::ModeReport;
      e.value = c.get(0, 0, 0);
      e.value2 = c.get(1, 0, 0);
      out.push_back(e);
    }
    return;
  }
  if (c.prefix == '>' && c.final == 'c' && c.inter == 0) {
    e.type = EventType::TerminalId;
    e.value = c.get(0, 0, 0);
    e.value2 = c.get(1, 0, 0);
    out.push_back(e);
    return;
  }
  if (c.prefix != 0) return;
  if (c.final == 't' && c.inter == 0) {
    if (c.get(0) == 6) {
      e.type = EventType::CellSize;
      e.value2 = c.get(1, 0, 0);
      e.value = c.get(2, 0, 0);
      out.push_back(e);
    }
    return;
  }
  if (c.inter != 0) return;
  if (c.final == 'n') {
    e.type = EventType::StatusReport;
    e.value = c.get(0, 0, 0);
    out.push_back(e);
    return;
  }
  std::uint8_t scan = 0;
  bool ext = false;
  if (c.final == 'u') {
    if (kitty_key(c, e)) out.push_back(e);
    return;
  }
  if (c.final >= 'a' && c.final <= 'd' && c.count == 0) {  // rxvt: Shift+arrow
    letter_scan(static_cast<char>(c.final - 'a' + 'A'), scan, ext);
    out.push_back(scan_key(KeyAction::Tap, scan, ext, MOD_SHIFT));
    return;
  }
  if (c.final == '$' || c.final == '^' || c.final == '@') {  // rxvt: Shift, Ctrl, both with a ~ key
    const std::uint8_t mods = c.final == '$' ? MOD_SHIFT : c.final == '^' ? MOD_CTRL : MOD_SHIFT | MOD_CTRL;
    if (tilde_scan(c.get(0, 0, 0), scan, ext)) out.push_back(scan_key(KeyAction::Tap, scan, ext, mods));
    return;
  }
  if (c.final == 'Z') {  // Shift+Tab
    out.push_back(scan_key(KeyAction::Tap, SCAN_TAB, false, MOD_SHIFT));
    return;
  }
  std::uint8_t mods = mods_from_param(c.get(1, 0, 1));
  KeyAction action = action_from_param(c.get(1, 1, 0));
  if (c.final == '~') {
    if (tilde_scan(c.get(0, 0, 0), scan, ext)) out.push_back(scan_key(action, scan, ext, mods));
    return;
  }
  if (letter_scan(c.final, scan, ext)) {
    if (scan == SCAN_PAD5) return;  // no word without NumLock
    out.push_back(scan_key(action, scan, ext, mods));
  }
}

enum class Parse { Done, Incomplete, Invalid };

// Parses the CSI sequence whose parameters start at buf[i]; sets end to the
// index after the final byte.
Parse parse_csi(const std::uint8_t* buf, std::size_t n, std::size_t i, Csi& c, std::size_t& end) {
  std::size_t start = i;
  if (i < n && buf[i] >= 0x3C && buf[i] <= 0x3F) c.prefix = static_cast<char>(buf[i++]);
  c.count = 0;
  // Parameters counted so far, kept or not: those past MAX_PARAMS are read
  // and dropped.
  int seen = 0;
  bool in_param = false;
  auto begin_param = [&] {
    if (seen++ < MAX_PARAMS) {
      c.subs[c.count] = 1;
      c.p[c.count][0] = -1;
      ++c.count;
    }
  };
  auto kept = [&] { return seen <= MAX_PARAMS; };
  for (; i < n; ++i) {
    std::uint8_t b = buf[i];
    if (i - start > MAX_CSI) {
      end = i;
      return Parse::Invalid;
    }
    if (b >= '0' && b <= '9') {
      if (!in_param) {
        begin_param();
        in_param = true;
      }
      if (!kept()) continue;
      int& v = c.p[c.count - 1][c.subs[c.count - 1] - 1];
      if (v < 0) v = 0;
      v = v * 10 + (b - '0');
      if (v > MAX_NUMBER) v = MAX_NUMBER;
    } else if (b == ';') {
      if (!in_param) begin_param();  // empty parameter
      in_param = false;
    } else if (b == ':') {
      if (!in_param) {
        begin_param();
        in_param = true;
      }
      if (!kept()) continue;
      int k = c.count - 1;
      if (c.subs[k] < MAX_SUB) c.p[k][c.subs[k]++] = -1;
    } else if (b == '$' && c.prefix == 0 && c.inter == 0 && c.count == 1 && in_param) {
      // rxvt's Shift with a key of the number ~ form ends in $ instead.
      c.final = '$';
      end = i + 1;
      return Parse::Done;
    } else if (b >= 0x20 && b <= 0x2F) {
      c.inter = static_cast<char>(b);
    } else if (b >= 0x40 && b <= 0x7E) {
      c.final = static_cast<char>(b);
      end = i + 1;
      return Parse::Done;
    } else if (b >= 0x3C && b <= 0x3F) {
      // private marker in the middle: keep going, nothing we decode has one
    } else {
      end = i;  // a control byte or junk interrupts the sequence
      return Parse::Invalid;
    }
  }
  return Parse::Incomplete;
}

// Length of the UTF-8 sequence led by b, 0 for a byte that cannot lead one.
int utf8_length(std::uint8_t b) {
  if (b < 0x80) return 1;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

}  // namespace

std::size_t decode(const std::uint8_t* buf, std::size_t n, bool flush, std::vector<Event>& out,
                   bool latin1_meta) {
  // A key typed with the terminal's 8-bit meta: Alt with the byte's low 7 bits.
  auto meta_key = [&out](std::uint32_t code) {
    Event e{};
    // 80h-9Fh would be Alt with a control byte: far more often junk.
    if (code >= 0xA0 && byte_key(static_cast<std::uint8_t>(code & 0x7F), MOD_ALT, e)) out.push_back(e);
  };
  std::size_t i = 0;
  while (i < n) {
    std::uint8_t b = buf[i];
    Event e{};
    if (b != ESC) {
      if (b < 0x80) {
        if (byte_key(b, 0, e)) out.push_back(e);
        ++i;
        continue;
      }
      int len = utf8_length(b);
      if (len == 0) {
        meta_key(b);
        ++i;
        continue;
      }
      if (i + static_cast<std::size_t>(len) > n) {
        bool fits = true;  // no byte so far breaks the character
        for (std::size_t k = i + 1; k < n; ++k) fits = fits && (buf[k] & 0xC0) == 0x80;
        if (!flush && fits) return i;
        if (fits && i + 1 == n) {  // a lone byte: no character follows it
          meta_key(b);
          i = n;
          break;
        }
        if (fits) {
          i = n;
          break;
        }
      }
      char32_t u = b & (0x7F >> len);
      bool ok = true;
      for (int k = 1; k < len; ++k) {
        if (i + static_cast<std::size_t>(k) >= n) {
          ok = false;
          break;
        }
        std::uint8_t cb = buf[i + static_cast<std::size_t>(k)];
        if ((cb & 0xC0) != 0x80) {
          ok = false;
          break;
        }
        u = u << 6 | (cb & 0x3F);
      }
      if (!ok) {
        meta_key(b);
        ++i;
        continue;
      }
      i += static_cast<std::size_t>(len);
      if (latin1_meta && u >= 0xA0 && u <= 0xFF) {
        meta_key(u);
        continue;
      }
      std::uint8_t code = 0;
      if (unicode_to_cp437(u, code) && char_key(KeyAction::Tap, code, 0, e)) out.push_back(e);
      continue;
    }

    // ESC: a sequence, Alt with a key, or the Esc key itself.
    if (i + 1 >= n) {
      if (!flush) return i;
      out.push_back(scan_key(KeyAction::Tap, SCAN_ESC, false, 0));
      ++i;
      continue;
    }
    std::uint8_t b1 = buf[i + 1];
    if (b1 == '[') {
      if (i + 2 < n && buf[i + 2] == 'M') {  // X10 mouse report: three bytes follow
        if (i + 6 > n) {
          if (!flush) return i;
          i = n;
          break;
        }
        int cb = buf[i + 3] - 32;
        e.type = EventType::Mouse;
        e.button = static_cast<std::uint8_t>(cb & 3);
        e.motion = cb & 32;
        e.wheel = cb & 64;
        e.release = !e.motion && !e.wheel && e.button == 3;
        e.x = buf[i + 4] - 32;
        e.y = buf[i + 5] - 32;
        out.push_back(e);
        i += 6;
        continue;
      }
      if (i + 2 < n && buf[i + 2] == '[') {  // Linux console F1-F5: ESC [ [ A-E
        if (i + 3 >= n) {
          if (!flush) return i;
          i = n;
          break;
        }
        std::uint8_t f = buf[i + 3];
        if (f >= 'A' && f <= 'E')
          out.push_back(scan_key(KeyAction::Tap, static_cast<std::uint8_t>(SCAN_F1 + f - 'A'), false, 0));
        i += 4;
        continue;
      }
      Csi c{};
      std::size_t end = 0;
      Parse r = parse_csi(buf, n, i + 2, c, end);
      if (r == Parse::Incomplete) {
        if (!flush) return i;
        if (i + 2 == n) out.push_back(scan_key(KeyAction::Tap, 0x1A, false, MOD_ALT));  // Alt+[
        i = n;
        break;
      }
      if (r == Parse::Invalid) {
        i = end > i + 2 ? end : i + 2;
        continue;
      }
      csi_event(c, out);
      i = end;
      continue;
    }
    if (b1 == 'O') {  // SS3: F1-F4 and cursor keys in application mode
      std::size_t j = i + 2;
      int m = 0;
      for (; j < n && buf[j] >= '0' && buf[j] <= '9'; ++j)
        if (m < 100) m = m * 10 + (buf[j] - '0');
      if (j >= n) {
        if (!flush) return i;
        if (i + 2 == n) out.push_back(scan_key(KeyAction::Tap, 0x18, false, MOD_ALT));  // Alt+O
        i = n;
        break;
      }
      std::uint8_t scan = 0;
      bool ext = false;
      if (buf[j] >= 'a' && buf[j] <= 'd') {  // rxvt: Ctrl+arrow
        letter_scan(static_cast<char>(buf[j] - 'a' + 'A'), scan, ext);
        out.push_back(scan_key(KeyAction::Tap, scan, ext, MOD_CTRL));
      } else if (letter_scan(static_cast<char>(buf[j]), scan, ext) && scan != SCAN_PAD5) {
        out.push_back(scan_key(KeyAction::Tap, scan, ext, mods_from_param(m)));
      }
      i = j + 1;
      continue;
    }
    if (b1 == ESC) {  // a second ESC starts something new
      out.push_back(scan_key(KeyAction::Tap, SCAN_ESC, false, 0));
      ++i;
      continue;
    }
    if (b1 < 0x80) {  // Alt + key
      if (byte_key(b1, MOD_ALT, e)) out.push_back(e);
      i += 2;
      continue;
    }
    // ESC before a UTF-8 character: Alt has no word for it; the character stays.
    ++i;
  }
  return i;
}

namespace {

bool is_answer(const Event& e) { return e.type != EventType::Key && e.type != EventType::Mouse; }

// A sequence's parameter or intermediate byte.
bool csi_body_byte(std::uint8_t b) { return b >= 0x20 && b <= 0x3F; }

}  // namespace

void InputAssembler::expect_answers(std::int64_t now) { answers_until_ = now + ANSWER_WAIT_MS; }

void InputAssembler::answers_done() { answers_until_ = -1; }

void InputAssembler::feed(const std::uint8_t* p, std::size_t n, std::int64_t now) {
  if (n == 0) return;
  buf_.insert(buf_.end(), p, p + n);
  if (since_ < 0) since_ = now;
}

std::int64_t InputAssembler::deadline() const {
  if (buf_.empty() || since_ < 0) return -1;
  std::int64_t d = since_ + ESC_WAIT_MS;
  if (answers_until_ >= 0) d = std::max(d, std::min(since_ + ANSWER_WAIT_MS, answers_until_));
  return d;
}

// The rest of an answer whose start was given up on: its parameters and
// final byte, which must not be typed.
std::size_t InputAssembler::skip_tail() {
  std::size_t i = 0;
  if (after_lone_esc_ && !buf_.empty() && buf_[0] == '[') {
    // An ESC taken for the Esc key, then the answer it began: drop it if
    // it decodes as one.
    std::vector<std::uint8_t> whole(buf_.size() + 1);
    whole[0] = 0x1B;
    std::copy(buf_.begin(), buf_.end(), whole.begin() + 1);
    std::size_t j = 2;
    while (j < whole.size() && csi_body_byte(whole[j])) ++j;
    if (j < whole.size()) {  // whole[j] ends the first sequence
      std::vector<Event> ev;
      std::size_t used = decode(whole.data(), j + 1, false, ev);
      if (used == j + 1 && !ev.empty() && std::all_of(ev.begin(), ev.end(), is_answer)) i = j;
    }
  } else if (cut_answer_) {
    std::size_t j = 0;
    while (j < buf_.size() && csi_body_byte(buf_[j]) && buf_[j] != ' ') ++j;
    if (j < buf_.size() && buf_[j] >= 0x40 && buf_[j] <= 0x7E) i = j + 1;
  }
  after_lone_esc_ = false;
  cut_answer_ = false;
  return i;
}

void InputAssembler::take(std::int64_t now, std::vector<Event>& out) {
  if (buf_.empty()) return;
  const std::size_t skipped = skip_tail();
  if (skipped > 0) buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(skipped));
  const std::int64_t due = deadline();
  const bool flush = due >= 0 && now >= due;
  std::size_t used = decode(buf_.data(), buf_.size(), false, out, latin1_meta_);
  if (flush && used < buf_.size()) {
    // What is left cannot be completed by more bytes in time: a lone ESC
    // is the Esc key; the start of a longer sequence is dropped, and so is
    // the rest of it should it still come.
    std::size_t left = buf_.size() - used;
    if (left == 1 && buf_[used] == 0x1B) {
      after_lone_esc_ = true;
    } else if (buf_[used] == 0x1B && left >= 2 && buf_[used + 1] == '[') {
      cut_answer_ = true;
      // ESC [ alone would be Alt+[, but from a terminal that never
      // answered it is far more likely the start of a late answer.
      if (left == 2 && answers_until_ >= 0) {
        used = buf_.size();
        left = 0;
      }
    }
    if (left > 0) used += decode(buf_.data() + used, left, true, out, latin1_meta_);
  }
  buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(used));
  since_ = buf_.empty() ? -1 : (used > 0 ? now : since_);
}

}  // namespace pc::term
