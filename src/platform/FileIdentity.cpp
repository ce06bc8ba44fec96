// File identity by device and inode.
#include "platform/FileIdentity.h"

#include <sys/stat.h>

namespace iw {

bool IsSameFile(const std::string& A, const std::string& B) noexcept {
  if (A.empty() || B.empty()) return false;
  if (A == B) return true;
  struct stat SA {};
  struct stat SB {};
  return ::stat(A.c_str(), &SA) == 0 && ::stat(B.c_str(), &SB) == 0 && SA.st_dev == SB.st_dev && SA.st_ino == SB.st_ino;
}

}  // namespace iw
