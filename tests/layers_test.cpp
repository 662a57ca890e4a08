// The README's map of the source folders holds: every #include "..." in src/
// stays within what the map's table lets its folder include, and no file
// outside the front ends includes SDL or terminal headers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = ZEB_SOURCE_DIR;

// The folder a path under src/ (or an include name) belongs to: "pc/term"
// for the front ends, else its first part ("pc" for pc/*.h).
std::string folder_of(const std::string& rel) {
  const auto slash = rel.find('/');
  if (slash == std::string::npos) return "";
  const std::string top = rel.substr(0, slash);
  if (top != "pc") return top;
  const auto second = rel.find('/', slash + 1);
  return second == std::string::npos ? "pc" : rel.substr(0, second);
}

// Folder -> the folders it may include, from the README's "Map" section.
std::map<std::string, std::set<std::string>> read_map() {
  std::ifstream in(kRoot / "README.md");
  std::map<std::string, std::set<std::string>> map;
  std::string line;
  bool in_map = false;
  const std::regex name("`([a-z/]+)`");
  while (std::getline(in, line)) {
    if (line.rfind("## ", 0) == 0) in_map = line == "## Map";
    if (!in_map || line.rfind("| `", 0) != 0) continue;
    const auto bar = line.find('|', 1);
    std::smatch m;
    const std::string head = line.substr(0, bar), tail = line.substr(bar);
    if (!std::regex_search(head, m, name)) continue;
    std::set<std::string>& allowed = map[m[1]];
    for (std::sregex_iterator it(tail.begin(), tail.end(), name), end; it != end; ++it) allowed.insert((*it)[1]);
  }
  return map;
}

// System headers only the front ends may use.
bool front_end_header(const std::string& h) {
  return h.rfind("SDL", 0) == 0 || h.rfind("X11/", 0) == 0 || h == "termios.h" || h == "term.h" ||
         h == "curses.h" || h == "ncurses.h" || h == "sixel.h";
}

TEST(Layers, EveryIncludeIsOneTheMapAllows) {
  const auto map = read_map();
  ASSERT_GE(map.size(), 10u) << "the README's Map table was not found";
  const std::regex include(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "src")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    const std::string rel = fs::relative(entry.path(), kRoot / "src").generic_string();
    const std::string from = folder_of(rel);
    const auto rule = map.find(from);
    ASSERT_NE(rule, map.end()) << rel << ": the README's Map has no row for " << from;
    ++files;
    std::ifstream in(entry.path());
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      ++n;
      std::smatch m;
      if (!std::regex_search(line, m, include)) continue;
      const std::string header = m[2];
      if (m[1] == "<") {
        const bool front_end = from == "pc/sdl" || from == "pc/term";
        EXPECT_TRUE(front_end || !front_end_header(header))
            << rel << ":" << n << " includes <" << header << ">, which only pc/sdl and pc/term may";
        continue;
      }
      const std::string to = folder_of(header);
      if (to.empty() || to == from) continue;  // generated sources, the folder itself
      EXPECT_TRUE(rule->second.count(to))
          << rel << ":" << n << " includes " << header << ": the README's Map does not let " << from
          << " include " << to;
    }
  }
  EXPECT_GT(files, 50);
}

// The rules the map stands for, so that an edit of its table that breaks
// them fails here too.
TEST(Layers, TheMapKeepsPcAndAppOutOfTheCycle) {
  const auto map = read_map();
  ASSERT_TRUE(map.count("pc"));
  EXPECT_TRUE(map.at("pc").empty()) << "pc/ includes nothing outside itself";
  for (const char* fe : {"pc/headless", "pc/sdl", "pc/term"})
    EXPECT_EQ(map.at(fe), std::set<std::string>{"pc"}) << fe;
  for (const auto& [folder, allowed] : map) {
    EXPECT_FALSE(allowed.count("app")) << folder << " may not include app/";
    if (folder == "app") continue;
    for (const char* fe : {"pc/headless", "pc/sdl", "pc/term"})
      EXPECT_FALSE(allowed.count(fe)) << folder << " may not include " << fe;
  }
}

}  // namespace
