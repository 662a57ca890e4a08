// The corpus of real .ANS files that tests and benchmarks read (and never
// copy into the project). Needs ZEB_CORPUS_DIR, the build's default folder.
#pragma once
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// The corpus folder; the environment variable of the same name may point
// elsewhere (a worktree has no ../shared beside it).
inline std::string corpus_dir() {
  const char* env = std::getenv("ZEB_CORPUS_DIR");
  return env && env[0] ? env : ZEB_CORPUS_DIR;
}

// Its .ans files (the extension in any case), in name order; none when the
// folder is absent.
inline std::vector<std::filesystem::path> corpus_files() {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(corpus_dir(), ec)) {
    std::string ext = e.path().extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (e.is_regular_file() && ext == ".ans") files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace test
