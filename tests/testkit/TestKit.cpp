// Helpers shared by the test programs.
#include "TestKit.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace iwtest {

TTempDir::TTempDir() {
  // mkdtemp overwrites the six X characters in place, so the template needs a writable buffer of
  // its own, and FPath is taken from it only afterwards.
  std::string Tmpl = (std::filesystem::temp_directory_path() / "iwtest.XXXXXX").string();
  if (!::mkdtemp(Tmpl.data())) throw std::runtime_error("mkdtemp failed");
  FPath = Tmpl;
}

TTempDir::~TTempDir() {
  std::error_code Ec;
  // A test may have taken the folder's write permission away, which would keep its entries from
  // being deleted; file system errors land in Ec instead of leaving the destructor as exceptions.
  std::filesystem::permissions(FPath, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, Ec);
  std::filesystem::remove_all(FPath, Ec);
}

std::string TTempDir::File(std::string_view Name) const {
  return FPath + "/" + std::string(Name);
}

std::string FixturePath(std::string_view Name) {
  return std::string(IW_SOURCE_DIR) + "/tests/fixtures/" + std::string(Name);
}

std::string ArtefactPath(std::string_view Name) {
  std::string Dir = std::string(IW_BINARY_DIR) + "/test-artefacts";
  std::filesystem::create_directories(Dir);
  return Dir + "/" + std::string(Name);
}

std::string ReadFile(const std::string& FileName) {
  std::ifstream In(FileName, std::ios::binary);
  if (!In) throw std::runtime_error("cannot open " + FileName);
  std::ostringstream S;
  // An empty file sets failbit on S here, yet str() still yields the empty string.
  S << In.rdbuf();
  return S.str();
}

void WriteFile(const std::string& FileName, std::string_view Data) {
  std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
  if (!Out) throw std::runtime_error("cannot create " + FileName);
  Out.write(Data.data(), static_cast<std::streamsize>(Data.size()));
}

TScopedEnv::TScopedEnv(const char* Name, const char* Value) : FName(Name) {
  // The old value is copied before setenv can invalidate the pointer. FHadOld tells empty from
  // unset: a variable that was "" returns to "", not to unset.
  if (const char* Old = std::getenv(Name)) {
    FOld = Old;
    FHadOld = true;
  }
  if (Value)
    ::setenv(Name, Value, 1);
  else
    ::unsetenv(Name);
}

TScopedEnv::~TScopedEnv() {
  if (FHadOld)
    ::setenv(FName.c_str(), FOld.c_str(), 1);
  else
    ::unsetenv(FName.c_str());
}

TScopedLocale::TScopedLocale(const char* Name) {
  // A null name only queries; the result is copied because the next setlocale call may overwrite
  // it.
  const char* Old = std::setlocale(LC_ALL, nullptr);
  FOld = Old ? Old : "C";
  if (std::setlocale(LC_ALL, Name)) {
    FOk = true;
    try {
      // std::locale throws for a name it does not know; FOk then still reports the C locale's
      // switch.
      std::locale::global(std::locale(Name));
    } catch (...) {
    }
  }
}

TScopedLocale::~TScopedLocale() {
  std::setlocale(LC_ALL, FOld.c_str());
  try {
    std::locale::global(std::locale::classic());
  } catch (...) {
  }
}

}  // namespace iwtest
