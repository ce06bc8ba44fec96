// Telling whether two paths lead to one file, whatever links or mounts lie on the way.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>

namespace iw {

// Whether A and B name one document: the same path, or paths (a link, a second mount of a folder)
// that lead to one file. Two paths compare unequal when either cannot be reached.
bool IsSameFile(const std::string& A, const std::string& B) noexcept;

// What tells one state of a file from another without reading it: a file replaced, rewritten or
// touched has another identity.
struct TFileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  int64_t ModifiedNs = 0;

  // Nothing when the file cannot be looked at.
  static std::optional<TFileIdentity> Of(const std::string& Path) noexcept;
  bool operator==(const TFileIdentity&) const = default;
};

}  // namespace iw
