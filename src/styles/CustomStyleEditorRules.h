// The decisions of the style sheet editor that need no display: the palette entries it edits, the
// captions of its navigator's levels, and the checks of the name a sheet is saved under.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Colors.h"

namespace iw {

class TCustomStyleSheet;

// One colour of a sheet's palette: a fill and the stroke that goes with it.
struct TColorSchemeEntry {
  TColor Fill = clWhite;
  TColor Stroke = clBlack;
  friend bool operator==(const TColorSchemeEntry&, const TColorSchemeEntry&) = default;
};

// The palette as the editor shows it: never fewer than two entries, one of them selected (or none).
class TPaletteEntries {
 public:
  static constexpr int MinCount = 2;
  // Entry i from fill and stroke colour i of the sheet; default entries fill up to two. Entry 0 is
  // selected.
  void Load(const TCustomStyleSheet& Sheet);
  // The sheet's palettes refilled from the entries in order.
  void Commit(TCustomStyleSheet& Sheet) const;

  const std::vector<TColorSchemeEntry>& Entries() const noexcept { return FEntries; }
  int Count() const noexcept { return static_cast<int>(FEntries.size()); }
  TColorSchemeEntry& At(int Index) { return FEntries.at(static_cast<size_t>(Index)); }
  int Selected() const noexcept { return FSelected; }
  void Select(int Index) noexcept { FSelected = Index >= 0 && Index < Count() ? Index : -1; }
  bool HasSelection() const noexcept { return FSelected >= 0; }

  // A default entry at the end, selected.
  void Add();
  bool CanDelete() const noexcept { return HasSelection() && Count() > MinCount; }
  // Removes the selected entry; the entry that took its place (or the new last one) is selected.
  // False when the palette would become too short or nothing is selected.
  bool DeleteSelected();
  // The entry From goes to index To and stays selected; false for a drop on itself or outside.
  bool Move(int From, int To);

 private:
  std::vector<TColorSchemeEntry> FEntries;
  int FSelected = -1;
};

// The navigator of the editor.
enum class TStyleEditorRoot : uint8_t { serPalette, serGeneral, serTopics, serRelations, serCrossLinks, serLabels };
inline constexpr int StyleEditorRootCount = 6;
std::string StyleEditorRootCaption(TStyleEditorRoot Root);
// The caption of level Index of a style with Count levels: the last is "Default"; topics call
// levels 0 and 1 "Central Themes" and "Main Branches", every other level is "Level N".
std::string StyleEditorLevelCaption(TStyleEditorRoot Root, int Index, int Count);

// The check of a name typed for a new sheet file in Folder (ending with a separator). Leading and
// trailing blanks and control characters go. Returns the error to show ("" when the name can be
// used) and sets FileName to Folder + name + ".iwdstyle". A file of that name in any letter case
// counts as existing, so a new sheet never replaces or shadows another one.
std::string CheckStyleSheetName(std::string_view Typed, const std::string& Folder, std::string& FileName);

}  // namespace iw
