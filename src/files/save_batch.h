// A batch's saves between commit_later and settle (safe_save.h): written
// and closed, neither on the disk nor in place yet.
#pragma once
#include <string>

namespace safe_save {

// The new file temp, to replace target in the directory open as dir at the
// next settle; an empty temp when target holds the bytes already.
void wait_for_settle(const std::string& temp, const std::string& target, int dir);

}  // namespace safe_save
