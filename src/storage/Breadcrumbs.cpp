// The breadcrumb bar's segments and layout.
#include "storage/Breadcrumbs.h"

#include <numeric>

namespace iw {

namespace {

// Splits a folder path into segments and fits them into a width. SetPath builds the segments and
// empties the visible list; Layout must run after it to measure them and choose the visible ones,
// which SegmentLeft, HitTest and HiddenSegments then read. The visible list holds pointers to the
// object's own segments, so a change to FSegments makes them invalid.
std::vector<std::string_view> SplitPath(std::string_view Path) {
  std::vector<std::string_view> Parts;
  size_t Start = 0;
  while (Start <= Path.size()) {
    size_t End = Path.find('/', Start);
    if (End == std::string_view::npos) End = Path.size();
    // Skips empty parts, so "/a//b" gives "a" and "b". The parts are views into the caller's text.
    if (End > Start) Parts.push_back(Path.substr(Start, End - Start));
    Start = End + 1;
  }
  return Parts;
}

}  // namespace

TBreadcrumbLayout::TBreadcrumbLayout() {
  FRoot.Kind = TBreadcrumbKind::bkRoot;
  FRoot.Path = "/";
  FOverflow.Kind = TBreadcrumbKind::bkOverflow;
}

void TBreadcrumbLayout::SetPath(std::string_view RelativePath, bool HasSubFolders) {
  FSegments.clear();
  FVisible.clear();
  std::string Path;
  for (std::string_view Part : SplitPath(RelativePath)) {
    Path += "/";
    Path += Part;
    FSegments.push_back({std::string(Part), TBreadcrumbKind::bkFolderDropDown, Path, 0});
  }
  // Only the last segment can lack sub-folders; each earlier one contains the next.
  if (!HasSubFolders && !FSegments.empty()) FSegments.back().Kind = TBreadcrumbKind::bkFolder;
  FRoot.Kind = HasSubFolders || !FSegments.empty() ? TBreadcrumbKind::bkRootDropDown : TBreadcrumbKind::bkRoot;
}

bool TBreadcrumbLayout::HasArrow(const TBreadcumbItem& Item) const noexcept {
  return Item.Kind == TBreadcrumbKind::bkFolderDropDown || Item.Kind == TBreadcrumbKind::bkRootDropDown;
}

void TBreadcrumbLayout::Layout(int ClientWidth, const std::function<int(std::string_view)>& TextWidth, bool ShowRoot) {
  FVisible.clear();
  FRoot.Width = Metrics.RootIconWidth + Metrics.ExtraWidth + (HasArrow(FRoot) ? Metrics.ArrowWidth : 0);
  FOverflow.Width = Metrics.OverflowWidth;
  if (ShowRoot) FVisible.push_back(&FRoot);
  for (TBreadcumbItem& S : FSegments) {
    S.Width = TextWidth(S.Caption) + Metrics.ExtraWidth + (HasArrow(S) ? Metrics.ArrowWidth : 0);
    FVisible.push_back(&S);
  }
  auto Total = [this] {
    return std::accumulate(FVisible.begin(), FVisible.end(), 0,
                           [](int Sum, const TBreadcumbItem* S) { return Sum + S->Width; });
  };
  const int Available = ClientWidth - Metrics.Margin;
  // With widths 30, 50, 60 and 70 and 160 available, the total of 210 is too wide. The overflow
  // segment takes 10, so segments go until 150 is enough: 180, then 130. The last one stays even
  // if it is too wide.
  if (Total() <= Available) return;
  while (Total() > Available - FOverflow.Width && FVisible.size() > 1) FVisible.erase(FVisible.begin());
  FVisible.insert(FVisible.begin(), &FOverflow);
}

// An index past the end gives the right edge of the last segment.
int TBreadcrumbLayout::SegmentLeft(int Index) const {
  int X = Metrics.Margin;
  for (int I = 0; I < Index && I < static_cast<int>(FVisible.size()); ++I) X += FVisible[static_cast<size_t>(I)]->Width;
  return X;
}

TBreadcrumbHit TBreadcrumbLayout::HitTest(int X) const {
  int Left = Metrics.Margin;
  for (size_t I = 0; I < FVisible.size(); ++I) {
    const int Right = Left + FVisible[I]->Width;
    // The right edge belongs to the next segment. One from 2 to 52 has its 10-pixel arrow zone at
    // 42 to 51.
    if (X >= Left && X < Right) return {static_cast<int>(I), HasArrow(*FVisible[I]) && X >= Right - Metrics.ArrowWidth};
    Left = Right;
  }
  return {};
}

std::vector<const TBreadcumbItem*> TBreadcrumbLayout::HiddenSegments() const {
  auto IsVisible = [this](const TBreadcumbItem* S) {
    for (const TBreadcumbItem* V : FVisible)
      if (V == S) return true;
    return false;
  };
  std::vector<const TBreadcumbItem*> Hidden;
  if (!IsVisible(&FRoot)) Hidden.push_back(&FRoot);
  for (const TBreadcumbItem& S : FSegments)
    if (!IsVisible(&S)) Hidden.push_back(&S);
  // Collected from the root down, then reversed for the menu.
  return {Hidden.rbegin(), Hidden.rend()};
}

// The stack holds "/" even for an empty path.
std::vector<std::string> PathStackOf(std::string_view RelativePath) {
  std::vector<std::string> Stack{"/"};
  std::string Path;
  for (std::string_view Part : SplitPath(RelativePath)) {
    Path += "/";
    Path += Part;
    Stack.push_back(Path);
  }
  return Stack;
}

}  // namespace iw
