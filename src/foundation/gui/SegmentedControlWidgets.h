// TSegmentedControl: a row of adjoining image speed buttons on a caller's panel that acts as one
// control: tool buttons, a choice of one, or a set of toggles. The panel owns the segments and the
// control itself. The segments take the keyboard focus: Space or Enter clicks the focused one, the
// arrow keys move the focus along the row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "foundation/SegmentedControls.h"

namespace Gtk {
class Fixed;
}

namespace iw {

class TImageList;
class TImageSpeedButton;

class TSegmentedControl {
 public:
  // Builds Count segments showing Images on Panel and sizes the panel round them; the panel owns
  // the control returned.
  static TSegmentedControl& CreateOnPanel(Gtk::Fixed& Panel, int Count, const TImageList* Images);
  TSegmentedControl(const TSegmentedControl&) = delete;
  TSegmentedControl& operator=(const TSegmentedControl&) = delete;

  TImageSpeedButton& GetSegment(int Index) const;
  int GetSegmentCount() const noexcept { return int(FSegments.size()); }
  // The first segment that is down; -1 when none.
  int GetSelectedIndex() const noexcept;
  bool GetSegmentDown(int Index) const;
  // The image button rules apply: in smSingle the others go up, in smButtons nothing stays down.
  void SetSegmentDown(int Index, bool Down);
  void SelectSegment(int Index) { SetSegmentDown(Index, true); }
  void SetSegmentHint(int Index, const std::string& Text);
  void SetSegmentImageIndex(int Index, int ImageIndex);
  void SetEnabled(bool Enabled);
  void SetShowHint(bool ShowHint);
  TSegmentSelectionMode SelectionMode() const noexcept { return FMode; }
  void SetSelectionMode(TSegmentSelectionMode Mode);
  const TSegmentLayout& Layout() const noexcept { return FLayout; }

  // A segment was clicked (by mouse or keyboard); the owner reads the state.
  std::function<void()> OnChange;

 private:
  TSegmentedControl() = default;
  void SegmentClick();
  bool SegmentKey(int Index, unsigned KeyVal);
  std::vector<TImageSpeedButton*> FSegments;
  std::vector<std::string> FHints;
  TSegmentSelectionMode FMode = TSegmentSelectionMode::smButtons;
  TSegmentLayout FLayout;
  bool FShowHint = true;
};

}  // namespace iw
