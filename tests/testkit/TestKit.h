// Helpers shared by the test programs: temporary folders, fixtures, scoped environment and locale.
#pragma once

#include <string>
#include <string_view>

namespace iwtest {

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TTempDir {
 public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return FPath; }
  // Path + "/" + Name
  std::string File(std::string_view Name) const;

 private:
  std::string FPath;
};

// tests/fixtures/Name in the source tree.
std::string FixturePath(std::string_view Name);
// A folder for artefacts a reviewer may look at (screenshots), inside the build folder.
std::string ArtefactPath(std::string_view Name);

std::string ReadFile(const std::string& FileName);
void WriteFile(const std::string& FileName, std::string_view Data);

// Sets an environment variable for the guard's lifetime (an empty optional value unsets it).
class TScopedEnv {
 public:
  TScopedEnv(const char* Name, const char* Value);
  ~TScopedEnv();
  TScopedEnv(const TScopedEnv&) = delete;
  TScopedEnv& operator=(const TScopedEnv&) = delete;

 private:
  std::string FName, FOld;
  bool FHadOld = false;
};

// Switches the C and C++ global locale for the guard's lifetime; Ok() is false when the locale is
// not installed (the test should then GTEST_SKIP).
class TScopedLocale {
 public:
  explicit TScopedLocale(const char* Name);
  ~TScopedLocale();
  TScopedLocale(const TScopedLocale&) = delete;
  TScopedLocale& operator=(const TScopedLocale&) = delete;
  bool Ok() const { return FOk; }

 private:
  std::string FOld;
  bool FOk = false;
};

}  // namespace iwtest
