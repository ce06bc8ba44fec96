#include "styles/CustomStyleEditorRules.h"

#include <glib.h>

#include <filesystem>

#include "foundation/FileUtil.h"
#include "foundation/Localization.h"
#include "model/filers/IWCustomStyles.h"
#include "platform/SysUtils.h"

namespace iw {

void TPaletteEntries::Load(const TCustomStyleSheet& Sheet) {
  FEntries.clear();
  const TIntList& Fills = Sheet.GetFillPalette();
  const TIntList& Strokes = Sheet.GetStrokePalette();
  // The fill list decides how many entries there are: with three fills and one stroke, entries 1
  // and 2 get black strokes, and strokes beyond the last fill are dropped.
  for (int I = 0; I < Fills.Count(); ++I)
    FEntries.push_back(
        {static_cast<TColor>(Fills[I]), I < Strokes.Count() ? static_cast<TColor>(Strokes[I]) : clBlack});
  while (Count() < MinCount) FEntries.push_back({});
  // The padding above guarantees at least two entries, so index 0 exists even for an empty
  // palette.
  FSelected = 0;
}

void TPaletteEntries::Commit(TCustomStyleSheet& Sheet) const {
  TCustomColorScheme& Scheme = Sheet.GetCustomColorScheme();
  // Both lists are emptied first so that only the entries remain. Padding entries are written too:
  // a sheet loaded with one fill gets two colours back.
  Scheme.GetFillPalette().Clear();
  Scheme.GetStrokePalette().Clear();
  for (const TColorSchemeEntry& E : FEntries) Scheme.AddPaletteColors(E.Fill, E.Stroke);
}

void TPaletteEntries::Add() {
  FEntries.push_back({});
  FSelected = Count() - 1;
}

bool TPaletteEntries::DeleteSelected() {
  if (!CanDelete()) return false;
  FEntries.erase(FEntries.begin() + FSelected);
  // With three entries, deleting index 2 leaves a count of 2 and selects 1; deleting index 0 keeps
  // 0, now the former second entry.
  if (FSelected >= Count()) FSelected = Count() - 1;
  return true;
}

bool TPaletteEntries::Move(int From, int To) {
  if (From < 0 || To < 0 || From >= Count() || To >= Count() || From == To) return false;
  // Copied before the erase destroys it. To counts in the finished order: moving 0 to 2 in A B C
  // leaves B C, and inserting at 2 gives B C A.
  const TColorSchemeEntry E = FEntries[static_cast<size_t>(From)];
  FEntries.erase(FEntries.begin() + From);
  FEntries.insert(FEntries.begin() + To, E);
  FSelected = To;
  return true;
}

std::string StyleEditorRootCaption(TStyleEditorRoot Root) {
  switch (Root) {
    case TStyleEditorRoot::serPalette:
      return Translate("style_color_palette", "Color Palette");
    case TStyleEditorRoot::serGeneral:
      return Translate("general_options_tab_title", "General");
    case TStyleEditorRoot::serTopics:
      return Translate("map_style_topics_style", "Topics");
    case TStyleEditorRoot::serRelations:
      return Translate("map_style_parent_relations_style", "Hierarchical Relations");
    case TStyleEditorRoot::serCrossLinks:
      return Translate("map_style_crosslinks", "Cross Links");
    case TStyleEditorRoot::serLabels:
      return Translate("map_style_labels_style", "Labels");
  }
  return {};
}

std::string StyleEditorLevelCaption(TStyleEditorRoot Root, int Index, int Count) {
  // Tested before the topic names, so a topics style with a single level is captioned "Default"
  // and not "Central Themes".
  if (Index == Count - 1) return Translate("default_button_title", "Default");
  if (Root == TStyleEditorRoot::serTopics && Index == 0) return Translate("mindmap_central_themes", "Central Themes");
  if (Root == TStyleEditorRoot::serTopics && Index == 1) return Translate("mindmap_main_branches", "Main Branches");
  // The number goes in by itself: a translation's pattern is never given to a formatter.
  std::string Text = Translate("style_level_title_fmt", "Level %d");
  // Index 2 gives "Level 3". A translation that lost its placeholder still shows the number, added
  // at the end.
  const std::string::size_type At = Text.find("%d");
  const std::string Number = std::to_string(Index + 1);
  if (At == std::string::npos) return Text + " " + Number;
  return Text.replace(At, 2, Number);
}

namespace {

// Blanks and control characters off both ends.
std::string TrimName(std::string_view S) {
  // The bytes are compared as unsigned, otherwise UTF-8 bytes above 0x7F could count as negative
  // and be trimmed as blanks.
  size_t B = 0, E = S.size();
  while (B < E && static_cast<unsigned char>(S[B]) <= ' ') ++B;
  while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ') --E;
  return std::string(S.substr(B, E - B));
}

bool FileExistsIgnoringCase(const std::string& Folder, const std::string& Name) {
  std::error_code Error;
  if (std::filesystem::exists(Folder + Name, Error)) return true;
  // Both casefolded strings are allocated by GLib and freed here; Have is released before the
  // break so that a match doesn't leak it.
  char* Wanted = g_utf8_casefold(Name.c_str(), -1);
  bool Found = false;
  for (std::filesystem::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error)) {
    char* Have = g_utf8_casefold(It->path().filename().string().c_str(), -1);
    Found = g_strcmp0(Have, Wanted) == 0;
    g_free(Have);
    if (Found) break;
  }
  g_free(Wanted);
  return Found;
}

}  // namespace

std::string CheckStyleSheetName(std::string_view Typed, const std::string& Folder, std::string& FileName) {
  const std::string Name = TrimName(Typed);
  // Cleared before the first test, so every error return leaves the path empty.
  FileName.clear();
  if (Name.empty()) return Translate("db_upload_empty_filename_error", "File names should not be empty.");
  bool Control = false;
  for (char C : Name) Control = Control || static_cast<unsigned char>(C) < ' ';
  if (Control || HasInvalidFileNameChars(Name))
    return Translate("db_upload_invalid_filename_error", "File names cannot contain > < : | / \\\\ \" * ?");
  const std::string File = Name + std::string(CustomStyleFileExt);
  if (FileExistsIgnoringCase(Folder, File)) {
    std::string Text = Translate("custom_style_already_exists", "Custom Style %s already exists");
    const std::string::size_type At = Text.find("%s");
    return At == std::string::npos ? Text + " " + Name : Text.replace(At, 2, Name);
  }
  FileName = Folder + File;
  return {};
}

}  // namespace iw
