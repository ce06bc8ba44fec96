// Shared by the fuzz targets whose readers take files, not bytes: a private folder for the run and
// the fuzzer's bytes written to a file in it.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace fuzzfiles {

// The run's own folder, made once and removed when the fuzzer ends.
inline const std::string& Folder() {
  static const std::string Path = [] {
    std::string Pattern = (std::filesystem::temp_directory_path() / "iwfuzzXXXXXX").string();
    if (!::mkdtemp(Pattern.data())) std::abort();
    return Pattern;
  }();
  static const struct TRemove {
    ~TRemove() {
      std::error_code Error;
      std::filesystem::remove_all(Path, Error);
    }
  } Remove;
  return Path;
}

// Folder() + "/" + Name holding exactly Bytes.
inline std::string Write(const std::string& Name, const uint8_t* Data, size_t Size) {
  const std::string Path = Folder() + "/" + Name;
  std::FILE* F = std::fopen(Path.c_str(), "wb");
  if (!F) std::abort();
  if (Size && std::fwrite(Data, 1, Size, F) != Size) std::abort();
  std::fclose(F);
  return Path;
}

// Empties a folder of the run between inputs.
inline void Clear(const std::string& Path) {
  std::error_code Error;
  std::filesystem::remove_all(Path, Error);
  std::filesystem::create_directories(Path, Error);
}

}  // namespace fuzzfiles
