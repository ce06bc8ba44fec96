// Snapping of a dragged topic's centre onto the alignment of another topic or onto a grid, with the
// guide lines that show what it aligned to. One options object serves the whole program.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/Float2D.h"
#include "platform/EnumSets.h"
#include "platform/ShortCuts.h"

namespace iw {

// The snapping options as the form-state store keeps them.
inline constexpr const char* SnapEnabledValue = "SnapEnabled";
inline constexpr const char* ActiveGuideLinesValue = "ActiveGuideLines";
inline constexpr const char* SnapGridValue = "SnapGrid";
inline constexpr const char* GridSizeValue = "GridSize";

class TDictionary;
class TMindMap;
class TMindMapNode;

enum class TGuideLine : uint8_t { guideLeft, guideCenterX, guideRight, guideTop, guideCenterY, guideBottom };

using TGuideLines = TEnumSet<TGuideLine>;

class TSnapEngineOptions {
 public:
  TSnapEngineOptions() = default;
  TSnapEngineOptions(const TSnapEngineOptions&) = delete;
  TSnapEngineOptions& operator=(const TSnapEngineOptions&) = delete;

  // Fired by Changed outside an update bracket.
  std::function<void(TSnapEngineOptions& Sender)> OnChange;
  // Written directly; changing it notifies nobody.
  bool SnapToGridEnabled = false;

  void BeginUpdate() noexcept { ++FUpdateCount; }
  void EndUpdate();
  void Changed();

  bool SnapEnabled() const noexcept { return FSnapEnabled; }
  void SetSnapEnabled(bool Value);
  TGuideLines ActiveGuideLines() const noexcept { return FActiveGuideLines; }
  void SetActiveGuideLines(TGuideLines Value);
  int GridSize() const noexcept { return FGridSize; }
  int HalfGrid() const noexcept { return FHalfGrid; }
  // Kept within 8..100.
  void SetGridSize(int Size);

  // The settings group "SnapEngine".
  void LoadSettings(const TDictionary& Values);
  void SaveSettings(TDictionary& Values) const;

  // V moved to the nearest multiple of the grid; a value exactly half-way goes towards zero.
  double SnapToGrid(double V) const noexcept;

 private:
  TGuideLines FActiveGuideLines{TGuideLine::guideCenterX, TGuideLine::guideCenterY};
  int FGridSize = 20;
  int FHalfGrid = 10;
  int FUpdateCount = 0;
  bool FSnapEnabled = false;
};

// The program's one options object.
TSnapEngineOptions& SnapEngineOptions();

// One guide segment in map coordinates.
struct TGuideLinePath {
  TFloatPoint StartPoint;
  TFloatPoint EndPoint;
};

class TSnapEngine {
 public:
  // Options nil means the program's options.
  explicit TSnapEngine(const TSnapEngineOptions* Options = nullptr);

  // The point to use for the dragged topic's centre. Node is the dragged topic (nil while the drag
  // has no topic yet); Shift is the state of the move that asked, Ctrl inverting the setting.
  TFloatPoint Snap(const TMindMap& Map, const TMindMapNode* Node, const TFloatPoint& Proposed, TShiftState Shift);
  void ClearGuideLines() noexcept { FGuideLines.clear(); }
  int GetGuideLineCount() const noexcept { return static_cast<int>(FGuideLines.size()); }
  const TGuideLinePath& GetGuideLine(int Index) const { return FGuideLines.at(static_cast<size_t>(Index)); }

 private:
  TFloatPoint SnapToGuideLines(const TMindMap& Map, const TMindMapNode* Node, const TFloatPoint& P);
  const TSnapEngineOptions& Options() const noexcept;
  const TSnapEngineOptions* FOptions;
  std::vector<TGuideLinePath> FGuideLines;
};

}  // namespace iw
