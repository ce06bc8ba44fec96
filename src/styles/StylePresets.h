// Style presets: named, reusable element styles of four kinds (topic, free text, relation, group
// border), the four program-wide ordered lists of them and their XML files in the settings folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "model/styles/MindMapStyling.h"

namespace iw {

class TMindMapElement;
class TXMLElement;
struct TPreviewTarget;
enum TMindMapElementType : uint8_t;

enum class TStylePresetKind : uint8_t { pkNode, pkText, pkRelation, pkNodeGroup };

// One preset: a title and an element style of its kind, owned by the preset.
class TStylePreset {
 public:
  virtual ~TStylePreset() = default;
  TStylePreset(const TStylePreset&) = delete;
  TStylePreset& operator=(const TStylePreset&) = delete;

  virtual TStylePresetKind Kind() const noexcept = 0;
  TElementStyle& GetElementStyle() const noexcept { return *FStyle; }

  // Copies the title; the style too when Source is of the same kind.
  virtual void Assign(const TStylePreset& Source) = 0;
  // Copies Source into the preset's style when it is of the preset's style class; else nothing.
  virtual void AssignStyle(const TElementStyle& Source) = 0;
  // Reads the preset from its "preset" element; a missing title or style keeps the defaults.
  virtual void ReadFromXml(const TXMLElement& Element) = 0;
  // Writes the preset into its "preset" element.
  virtual void WriteToXml(TXMLElement& Element) const = 0;
  // Draws the preset's picture. DefaultStyle supplies the values the preset does not assign; it is
  // of the preset's style class (another class or none counts as a style with cleared values) and is
  // ignored by group-border presets.
  virtual void PaintPreview(const TPreviewTarget& Target, const TElementStyle* DefaultStyle) const = 0;

  // The index of the preview picture in the presets browser; -1 while there is none.
  int ImageIndex = -1;
  std::string Title;

 protected:
  explicit TStylePreset(std::unique_ptr<TElementStyle> Style) : FStyle(std::move(Style)) {}
  std::unique_ptr<TElementStyle> FStyle;
};

// The preset of one style class; the style starts without a parent and with nothing assigned.
template <class TStyle>
class TStylePresetOf final : public TStylePreset {
 public:
  TStylePresetOf() : TStylePreset(std::make_unique<TStyle>()) {}

  TStylePresetKind Kind() const noexcept override;
  TStyle& GetStyle() const noexcept { return static_cast<TStyle&>(*FStyle); }

  void Assign(const TStylePreset& Source) override;
  void AssignStyle(const TElementStyle& Source) override;
  void ReadFromXml(const TXMLElement& Element) override;
  void WriteToXml(TXMLElement& Element) const override;
  void PaintPreview(const TPreviewTarget& Target, const TElementStyle* DefaultStyle) const override;
};

using TNodeStylePreset = TStylePresetOf<TNodeStyle>;
using TTextStylePreset = TStylePresetOf<TTextStyle>;
using TRelationStylePreset = TStylePresetOf<TRelationStyle>;
using TNodeGroupStylePreset = TStylePresetOf<TNodeGroupStyle>;

// How LoadFromFile found its file.
enum class TPresetFileState : uint8_t {
  pfsRead,     // a preset file was read to its end
  pfsMissing,  // there is no such file
  pfsDamaged,  // the file could not be read, parsed or trusted; what was read before stays
};

// An ordered, owning list of presets of one kind. A new list holds the built-in defaults.
class TStylePresets {
 public:
  // A preset file larger than this, or with more presets, is not trusted.
  static constexpr size_t MaxFileBytes = size_t(16) << 20;
  static constexpr int MaxPresets = 10000;

  virtual ~TStylePresets() = default;
  TStylePresets(const TStylePresets&) = delete;
  TStylePresets& operator=(const TStylePresets&) = delete;

  virtual TStylePresetKind Kind() const noexcept = 0;
  // A new empty preset of the list's kind.
  virtual std::unique_ptr<TStylePreset> CreatePreset() const = 0;
  // Appends the built-in presets of the list's kind.
  virtual void AddDefaults() = 0;

  int GetCount() const noexcept { return static_cast<int>(FItems.size()); }
  // Raises EListError outside 0..count-1.
  TStylePreset& GetPreset(int Index) const;
  // Places a copy of Preset at the top of the list and returns its index, 0.
  int InsertCopy(const TStylePreset& Preset);
  // Frees the preset; one not in the list is ignored.
  void Remove(const TStylePreset* Preset);
  // Moves one preset; the others keep their order. Raises EListError outside 0..count-1.
  void Move(int CurIndex, int NewIndex);
  void Clear() noexcept { FItems.clear(); }

  // Replaces the list with the file's presets. Nothing is raised: a damaged file leaves the presets
  // read before the damage, and a list left empty gets the defaults.
  TPresetFileState LoadFromFile(const std::string& FileName);
  // Replaces the file atomically; errors are raised and leave the old file as it was.
  void SaveToFile(const std::string& FileName) const;
  // The file's bytes: UTF-8 with byte-order mark, no XML declaration, one TAB per level.
  std::string SaveToText() const;

 protected:
  TStylePresets() = default;
  TStylePreset& Append(std::unique_ptr<TStylePreset> Preset);

 private:
  void ReadDocument(const std::string& FileName);
  std::vector<std::unique_ptr<TStylePreset>> FItems;
};

template <class TPreset, TStylePresetKind K>
class TStylePresetsOf : public TStylePresets {
 public:
  TStylePresetKind Kind() const noexcept override { return K; }
  std::unique_ptr<TStylePreset> CreatePreset() const override { return std::make_unique<TPreset>(); }
  TPreset& GetPresetOf(int Index) const { return static_cast<TPreset&>(GetPreset(Index)); }
};

class TNodeStylePresets final : public TStylePresetsOf<TNodeStylePreset, TStylePresetKind::pkNode> {
 public:
  TNodeStylePresets() { AddDefaults(); }
  void AddDefaults() override;
  // An untitled preset with fill Colour, its darkened stroke and black text.
  void AddColorPreset(TColor Colour);
};

class TTextStylePresets final : public TStylePresetsOf<TTextStylePreset, TStylePresetKind::pkText> {
 public:
  TTextStylePresets() { AddDefaults(); }
  void AddDefaults() override;
};

class TRelationStylePresets final : public TStylePresetsOf<TRelationStylePreset, TStylePresetKind::pkRelation> {
 public:
  TRelationStylePresets() { AddDefaults(); }
  void AddDefaults() override;
};

class TNodeGroupStylePresets final : public TStylePresetsOf<TNodeGroupStylePreset, TStylePresetKind::pkNodeGroup> {
 public:
  TNodeGroupStylePresets() { AddDefaults(); }
  void AddDefaults() override;
  // Appends a preset titled Title and returns its style, which starts with the group defaults.
  TNodeGroupStyle& AddGroupPreset(const std::string& Title);
};

// The program-wide lists, made on first use in this order; main thread only.
TNodeStylePresets& NodeStylePresets();
TTextStylePresets& TextStylePresets();
TRelationStylePresets& RelationStylePresets();
TNodeGroupStylePresets& NodeGroupStylePresets();

// The program-wide list for elements of that type: topics, free texts, relations (cross links and
// parent relations) and group borders; nullptr for any other type.
TStylePresets* StylePresetsFor(TMindMapElementType Type);
// A parentless style of the element's class holding the values the element draws with (its own
// assigned bits kept), for a new preset to start from and for previews to fall back on; a group
// border's style is copied as it is. Nothing for elements without a style of their own.
std::unique_ptr<TElementStyle> EffectiveStyleOf(const TMindMapElement& Element);

// The file names of the four lists inside the settings folder.
inline constexpr const char* NodeStylePresetsFile = "node-style-presets.xml";
inline constexpr const char* TextStylePresetsFile = "text-style-presets.xml";
inline constexpr const char* RelationStylePresetsFile = "relation-style-presets.xml";
inline constexpr const char* NodeGroupStylePresetsFile = "group-border-style-presets.xml";

// Loads the four lists from their files in Folder. A damaged file that is not empty is kept beside
// under the first free name of "<file>.bad", "<file>.bad1", ..., so that the save at exit cannot
// overwrite the user's only copy and no copy kept earlier is replaced.
void LoadStylePresets(const std::string& Folder);
// Writes the four files in the same order; the first error stops and is raised. A file that holds a
// preset its list no longer holds as it stands (deleted or changed), or content that cannot be read
// as presets, goes to the desktop's trash as it is replaced (where its file system has a trash), once
// its new content is written; a failed write leaves it in place.
void SaveStylePresets(const std::string& Folder);

}  // namespace iw
