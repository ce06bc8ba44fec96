// Folder listing by extension over opendir.
#include "foundation/DirScan.h"

#include <dirent.h>
#include <glib.h>
#include <sys/stat.h>

#include <memory>

#include "platform/GLibMemory.h"

namespace iw {

namespace {
// Unicode case folding, so that "Ä" and "ä" match as the user expects.
std::string CaseFold(std::string_view S) {
  // An empty view may carry no pointer at all, which GLib refuses.
  if (S.empty()) return {};
  const TGMemory<gchar> F(g_utf8_casefold(S.data(), gssize(S.size())));
  return F ? std::string(F.get()) : std::string(S);
}
}  // namespace

void FindFilesByExt(const std::string& Folder, std::string_view Ext, std::vector<std::string>& List) {
  struct TCloseDir {
    void operator()(DIR* D) const noexcept { closedir(D); }
  };
  std::unique_ptr<DIR, TCloseDir> Dir(opendir(Folder.empty() ? "." : Folder.c_str()));
  if (!Dir) return;
  std::string Prefix = Folder;
  if (!Prefix.empty() && Prefix.back() != '/') Prefix += '/';
  const std::string WantExt = CaseFold(Ext);
  while (dirent* E = readdir(Dir.get())) {
    std::string_view Name(E->d_name);
    if (Name == "." || Name == "..") continue;
    size_t Dot = Name.rfind('.');
    std::string_view OwnExt = Dot == std::string_view::npos ? std::string_view() : Name.substr(Dot);
    if (CaseFold(OwnExt) != WantExt) continue;
    std::string Path = Prefix + std::string(Name);
    struct stat St;
    if (stat(Path.c_str(), &St) != 0 || S_ISDIR(St.st_mode)) continue;
    List.push_back(std::move(Path));
  }
}

}  // namespace iw
