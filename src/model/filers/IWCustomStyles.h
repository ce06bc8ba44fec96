// The user's own style sheets: one ".iwdstyle" file per sheet in the "Styles" folder, loaded at
// start-up, and the copy of a sheet that travels inside each document that uses it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "model/styles/IWStyleManager.h"

namespace iw {

class TCustomStyleSheet;
class TXMLDocument;
class TXMLElement;

// The extension of style sheet files.
inline constexpr std::string_view CustomStyleFileExt = ".iwdstyle";
// Keys of user sheets become file names; longer ones are cut.
inline constexpr size_t MaxCustomStyleKeyLength = 100;

class TCustomColorScheme : public TPalettizedColorScheme {
 public:
  TCustomColorScheme();

  bool IsCustom() const override { return true; }
  std::string GetKey() const override { return "#custom color scheme"; }

  // The colours of Source: background, text colour, level flag and every palette entry.
  void Assign(const TColorScheme& Source);
  // White background, black text, not level based, empty palettes.
  void Clear();
  // At least two fill and two stroke colours.
  bool HasValidPalette() const;
  void SetBackgroundColor(TColor Color) noexcept { BackgroundColor = Color; }
  void SetFontColor(TColor Color) noexcept { TextColor = Color; }
  void AddPaletteColors(TColor Fill, TColor Stroke) { AddColors(Fill, Stroke); }

 protected:
  // The palette comes from the file.
  void InitPalette() override {}
};

// Called when a document brings a newer copy of a registered user sheet: answers whether the
// user's file may be replaced by the document's copy. Without an answer (the default) the user's
// file and sheet stay as they are.
using TStyleSheetUpdateQuery =
    std::function<bool(const TCustomStyleSheet& Registered, const TCustomStyleSheet& FromDocument)>;
void SetStyleSheetUpdateQuery(TStyleSheetUpdateQuery Query);

class TCustomStyleSheet : public TStyleSheet {
 public:
  // Without key, line style "penCable" and shape "sbsDropRoundRect" at level 0, with a colour
  // scheme of its own.
  explicit TCustomStyleSheet(TStyleManager* Manager = nullptr);

  std::string GetName() const override { return GetKey(); }
  // Moves the file to the desktop's trash (deletes it for good where the file system has no trash):
  // true when it is gone or was never there; false when the trash refused it (the reason goes to
  // HandleException).
  bool DeleteFile() override;
  bool IsCustom() const override { return true; }

  TCustomColorScheme& GetCustomColorScheme() const noexcept { return *FCustomScheme; }
  const std::string& GetFileName() const noexcept { return FFileName; }
  // Stores FileName; the key becomes the file's name without folder and extension.
  void SetFileName(std::string_view FileName);
  double GetTimestamp() const noexcept { return FTimestamp; }
  void SetTimestamp(double Timestamp) noexcept { FTimestamp = Timestamp; }

  void Assign(const TStyleSheet& Source);
  // Raises ZADIzuzaVevudurov unless the palette is valid.
  void Validate() const;
  void Clear();

  // Parses the file; a failure clears the sheet and passes on. The key follows the file name.
  void LoadFromFile(const std::string& FileName);
  // UTF-8 with byte-order mark, replacing the file atomically.
  void SaveToFile(const std::string& FileName) const;
  void ReadFromDocument(const TXMLDocument& Doc);
  void WriteToDocument(TXMLDocument& Doc) const;
  // The children "general", "style" and "palette" of a file's root or a document's "stylesheet".
  void ReadFromXML(const TXMLElement& Root);
  void WriteToXML(TXMLElement& Element) const;
  // Loads the sheet's file again; errors are shown and leave the sheet as it was.
  void Reload();

  // For a sheet just read from a document: the registered sheet the document is to use, or nil.
  // The key is made safe as a file name first. A sheet of that key already registered is used as
  // it is; a newer copy from the document replaces the user's file only when the update query
  // agrees. A sheet nobody has is stored in the style folder (never over an existing file) and
  // registered.
  TCustomStyleSheet* RegisterFromDocument();

  const TIntList& GetFillPalette() const noexcept { return FCustomScheme->GetFillPalette(); }
  const TIntList& GetStrokePalette() const noexcept { return FCustomScheme->GetStrokePalette(); }
  TColor GetFontColor() const noexcept { return FCustomScheme->TextColor; }
  bool IsLevelBased() const noexcept { return FCustomScheme->LevelBased; }
  void SetBackgroundColor(TColor Color) noexcept { FCustomScheme->SetBackgroundColor(Color); }
  void SetFontColor(TColor Color) noexcept { FCustomScheme->SetFontColor(Color); }
  void SetLevelBased(bool Value) noexcept { FCustomScheme->LevelBased = Value; }
  // The shape of the level-0 topic style.
  void SetBorderStyle(TNodeBorderStyle Shape);
  bool HasValidPalette() const { return FCustomScheme->HasValidPalette(); }

 private:
  std::unique_ptr<TCustomColorScheme> FCustomScheme;
  std::string FFileName;
  double FTimestamp = 0;
};

// A key that can name a file of the style folder: the last path component without a style file
// extension, with the characters not allowed in file names and leading dots removed, trimmed and
// cut; empty when nothing is left.
std::string SanitizeStyleSheetKey(std::string_view Key);

// Start-up: every ".iwdstyle" file of Folder is loaded and registered; a file that fails is shown
// and renamed with ".bad" appended (never over an existing file). Folder becomes the style folder.
void LoadCustomStyleSheets(const std::string& Folder);
const std::string& CustomStyleFolder() noexcept;
void SetCustomStyleFolder(std::string Folder);
// A new validated sheet from FileName, or nil after the error was shown.
std::unique_ptr<TCustomStyleSheet> LoadCustomStyleSheetFile(const std::string& FileName);
// Reloads the registered user sheet stored in FileName; false when there is none.
bool ReloadCustomStyleSheet(const std::string& FileName);

// "yyyy-mm-dd+hh:nn:ss"; and back (false, and 0, for anything else).
std::string FormatStyleTimestamp(double Time);
bool ParseStyleTimestamp(std::string_view Text, double& Time);

}  // namespace iw
