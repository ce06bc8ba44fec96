// The open editor windows of the multi-window form, in opening order, found by the document they
// show (by its path, or by the file a path leads to). A window type TWindow answers DocumentPath() ("" without a
// document).
#pragma once

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "platform/FileIdentity.h"

namespace iw {

// Path made absolute and normal, so that two spellings of one file compare equal (paths are
// compared exactly otherwise).
inline std::string NormalDocumentPath(const std::string& Path) {
  if (Path.empty()) return Path;
  std::error_code Error;
  std::filesystem::path Absolute = std::filesystem::absolute(Path, Error);
  return Error ? Path : Absolute.lexically_normal().string();
}

template <class TWindow>
class TEditorWindowList {
 public:
  // The first window that shows Path, also when it was opened through another path to the file
  // (a link): a second window would save over the first one's edits. nullptr when none.
  TWindow* Find(const std::string& Path) const {
    const std::string Wanted = NormalDocumentPath(Path);
    if (Wanted.empty()) return nullptr;
    for (const auto& Window : FWindows)
      if (NormalDocumentPath(Window->DocumentPath()) == Wanted) return Window.get();
    for (const auto& Window : FWindows)
      if (IsSameFile(Window->DocumentPath(), Wanted)) return Window.get();
    return nullptr;
  }
  TWindow& Add(std::unique_ptr<TWindow> Window) {
    FWindows.push_back(std::move(Window));
    return *FWindows.back();
  }
  // Takes Window out of the list and hands it back; nullptr when it is not listed.
  std::unique_ptr<TWindow> Take(const TWindow* Window) {
    auto Found = std::find_if(FWindows.begin(), FWindows.end(), [&](const auto& W) { return W.get() == Window; });
    if (Found == FWindows.end()) return nullptr;
    std::unique_ptr<TWindow> Taken = std::move(*Found);
    FWindows.erase(Found);
    return Taken;
  }
  // A snapshot, so that callers may close windows while they walk it.
  std::vector<TWindow*> Windows() const {
    std::vector<TWindow*> All;
    for (const auto& Window : FWindows) All.push_back(Window.get());
    return All;
  }
  TWindow* First() const noexcept { return FWindows.empty() ? nullptr : FWindows.front().get(); }
  bool Empty() const noexcept { return FWindows.empty(); }
  int Count() const noexcept { return static_cast<int>(FWindows.size()); }
  void Clear() { FWindows.clear(); }

 private:
  std::vector<std::unique_ptr<TWindow>> FWindows;
};

}  // namespace iw
