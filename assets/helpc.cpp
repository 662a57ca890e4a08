// Turns the help text (UTF-8 with colour markup) into the help file: lines of
// 80 cells, each a code page 437 character and an attribute, 160 bytes a line.
//
// Markup, in the source's lines:
//   {XX}  two hex digits: the attribute for the characters that follow
//   {{    a literal '{'
// Every line starts in attribute 07 (light grey on black); the cells after
// its text are blanks in the attribute in force at its end, so a heading's
// colour runs to the right edge. Columns 0-78 are shown; a line with more
// text than that is an error, as is a character that code page 437 lacks.
//
// Usage: zeb_helpc SOURCE OUTPUT
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace {

constexpr int kShownCols = 79;
constexpr std::uint8_t kStartAttr = 0x07;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Decodes one UTF-8 character at s[i], advancing i; false when malformed.
bool next_utf8(const std::string& s, std::size_t& i, char32_t& out) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (extra < 0 || i + extra >= s.size()) return false;
  char32_t u = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k <= extra; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d >> 6) != 2) return false;
    u = (u << 6) | (d & 0x3F);
  }
  i += extra + 1;
  out = u;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: zeb_helpc SOURCE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "zeb_helpc: cannot read %s\n", argv[1]);
    return 1;
  }
  std::vector<std::uint8_t> out;
  std::string line;
  int line_no = 0;
  bool ok = true;
  while (std::getline(in, line)) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::uint8_t attr = kStartAttr;
    std::vector<std::uint8_t> cells;
    auto fail = [&](const char* why) {
      std::fprintf(stderr, "%s:%d: %s\n", argv[1], line_no, why);
      ok = false;
    };
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == '{') {
        if (i + 1 < line.size() && line[i + 1] == '{') {
          cells.push_back('{');
          cells.push_back(attr);
          i += 2;
          continue;
        }
        bool room = i + 3 < line.size();
        int hi = room ? hex_digit(line[i + 1]) : -1;
        int lo = room ? hex_digit(line[i + 2]) : -1;
        if (hi < 0 || lo < 0 || line[i + 3] != '}') {
          fail("bad markup: use {XX} with two hex digits, or {{ for a brace");
          break;
        }
        attr = static_cast<std::uint8_t>(hi * 16 + lo);
        i += 4;
        continue;
      }
      char32_t u;
      if (!next_utf8(line, i, u)) {
        fail("malformed UTF-8");
        break;
      }
      std::uint8_t code;
      if (!pc::unicode_to_cp437(u, code)) {
        fail("a character that code page 437 does not have");
        break;
      }
      cells.push_back(code);
      cells.push_back(attr);
    }
    if (cells.size() / 2 > kShownCols) fail("line longer than 79 columns");
    while (cells.size() < 160) {
      cells.push_back(' ');
      cells.push_back(attr);
    }
    cells.resize(160);
    out.insert(out.end(), cells.begin(), cells.end());
  }
  if (!ok) return 1;
  std::string tmp = std::string(argv[2]) + ".tmp";
  std::FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f || std::fwrite(out.data(), 1, out.size(), f) != out.size() || std::fclose(f) != 0 ||
      std::rename(tmp.c_str(), argv[2]) != 0) {
    std::fprintf(stderr, "zeb_helpc: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
