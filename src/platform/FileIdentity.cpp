// File identity by device and inode, and a file's state by its size and modification time too.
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

std::optional<TFileIdentity> TFileIdentity::Of(const std::string& Path) noexcept {
  struct stat St {};
  if (::stat(Path.c_str(), &St) != 0) return std::nullopt;
  return TFileIdentity{St.st_dev, St.st_ino, St.st_size,
                       static_cast<int64_t>(St.st_mtim.tv_sec) * 1000000000 + St.st_mtim.tv_nsec};
}

}  // namespace iw
