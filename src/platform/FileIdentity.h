// Telling whether two paths lead to one file, whatever links or mounts lie on the way.
#pragma once

#include <string>

namespace iw {

// Whether A and B name one document: the same path, or paths (a link, a second mount of a folder)
// that lead to one file. Two paths compare unequal when either cannot be reached.
bool IsSameFile(const std::string& A, const std::string& B) noexcept;

}  // namespace iw
