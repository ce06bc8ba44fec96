// File primitives of the platform: whole-file reads and atomic replacement.
#pragma once

#include <string>
#include <string_view>

#include "platform/SysUtils.h"

namespace iw {

// A file operation that failed; Message names the file and the system's reason.
class EFileError : public Exception {
public:
  using Exception::Exception;
};

// Reads a whole file. Raises EFileError when it cannot be opened or read, or when it is larger
// than MaxBytes.
std::string ReadFileBytes(const std::string& FileName, size_t MaxBytes = size_t(1) << 31);

// Replaces FileName with Data atomically: the bytes go to a temporary file in the same folder,
// which is flushed to disk and renamed over the target. On failure the old file is untouched,
// the temporary file is removed and EFileError is raised. A new file gets mode 0644 (minus umask);
// an existing file keeps its mode.
void WriteFileAtomic(const std::string& FileName, std::string_view Data);

// The system's message for an errno value.
std::string ErrnoText(int Code);

}  // namespace iw
