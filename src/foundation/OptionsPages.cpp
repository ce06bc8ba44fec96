// The display-free rules of the preferences dialog.
#include "foundation/OptionsPages.h"

namespace iw {

namespace {

// Matches page ids loosely and picks the dialog's opening tab from them. OptionsStartPage asks
// FindOptionsPage first, which compares through SameOptionsPageId; that strips both ids here and
// then folds ASCII case, so " Fonts" and "fonts" are the same page.
std::string WithoutControls(std::string_view Id) {
  std::string Result;
  for (const char C : Id)
    if (static_cast<unsigned char>(C) > 32) Result += C;
  return Result;
}

char AsciiLower(char C) {
  return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

}  // namespace

bool SameOptionsPageId(std::string_view A, std::string_view B) {
  const std::string L = WithoutControls(A), R = WithoutControls(B);
  if (L == R) return true;
  // Equal lengths are required before the loop, which indexes both strings with one counter.
  if (L.empty() || R.empty() || L.size() != R.size()) return false;
  for (std::size_t I = 0; I < L.size(); ++I)
    if (AsciiLower(L[I]) != AsciiLower(R[I])) return false;
  return true;
}

int FindOptionsPage(const std::vector<std::string>& PageIds, std::string_view Id) {
  if (Id.empty()) return -1;
  for (std::size_t I = 0; I < PageIds.size(); ++I)
    if (SameOptionsPageId(PageIds[I], Id)) return static_cast<int>(I);
  return -1;
}

int OptionsStartPage(const std::vector<std::string>& PageIds, int LastPageIndex, std::string_view StartPageId) {
  if (const int Found = FindOptionsPage(PageIds, StartPageId); Found >= 0) return Found;
  // The remembered index may come from a showing with more pages, so it is checked against the
  // present count.
  if (LastPageIndex >= 0 && LastPageIndex < static_cast<int>(PageIds.size())) return LastPageIndex;
  return -1;
}

}  // namespace iw
