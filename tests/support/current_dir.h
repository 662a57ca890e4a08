// The current directory changed for a scope.
#pragma once
#include <filesystem>
#include <string>

namespace test {

// Makes dir the current directory until the end of the scope, then puts the
// old one back (even if dir has gone meanwhile).
class CurrentDir {
 public:
  explicit CurrentDir(const std::string& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~CurrentDir() {
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
  }
  CurrentDir(const CurrentDir&) = delete;
  CurrentDir& operator=(const CurrentDir&) = delete;

 private:
  std::filesystem::path old_;
};

}  // namespace test
