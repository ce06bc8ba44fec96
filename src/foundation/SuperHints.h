// Super hints: a hint text "@Title|Explanation" shown with the title in bold (followed by the
// command's shortcut) above the explanation. The decisions here are display-free; the tooltip that
// shows them lives in foundation/gui/SuperHintWindows.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace iw {

// How long a super hint stays up, in ms.
inline constexpr int SuperHintHidePause = 60000;
// How long any other hint stays up, in ms (the program sets it at start-up).
inline constexpr int ApplicationHintHidePause = 5000;
// Space between the title and the explanation, and around the content (left/top include the
// 2-pixel shift of the content).
inline constexpr int SuperHintTitleGap = 8;
inline constexpr int SuperHintPaddingLeft = 10;
inline constexpr int SuperHintPaddingTop = 10;
inline constexpr int SuperHintPaddingRight = 12;
inline constexpr int SuperHintPaddingBottom = 8;

// A hint marked for the super hint window: not empty and starting with "@".
bool IsSuperHint(std::string_view Hint) noexcept;
// Every character is at most the space character (an empty string is blank too).
bool IsBlankHintText(std::string_view S) noexcept;

struct TSuperHintParts {
  std::string Title;
  std::string Text;
};

// Splits a hint: the line-break escapes resolved (line breaks become "\n"), the leading "@"
// dropped, the title before the first "|" and the explanation after it; without "|" the whole
// remainder is the explanation. A non-empty ShortCutText is added to the title as "%s (%s)".
TSuperHintParts SplitSuperHint(std::string_view Hint, std::string_view ShortCutText);

// Where a hinted widget lives: the plain super hint window takes controls only, the toolbar
// variant also the items of toolbars, menu bars and popup menus.
enum class THintHost { hhControl, hhToolbar, hhPopupMenu };

struct THintSize {
  int Width = 0;
  int Height = 0;
  friend bool operator==(const THintSize&, const THintSize&) = default;
};
enum class THintFont { hfNormal, hfBold };
// Measures Text word-wrapped to MaxWidth in the font given.
using THintMeasure = std::function<THintSize(std::string_view Text, THintFont Font, int MaxWidth)>;

// Whether the explanation is measured and drawn: not when a non-blank title stands over a blank
// text, so that a title alone shows no empty line below it.
bool SuperHintShowsText(const TSuperHintParts& Parts) noexcept;
// The hint window's size for Parts: the explanation (unless SuperHintShowsText says no) and the
// bold title one above the other with SuperHintTitleGap between them, plus 22 in width and 18 in
// height for the frame.
THintSize SuperHintSize(const TSuperHintParts& Parts, int MaxWidth, const THintMeasure& Measure);

// Hints give way to menus: while a menu is open no hint of a control outside the menus shows (one
// would cover the menu's items), and a hint already on screen goes when a menu opens. The items of
// an open menu show their own hints.
class THintMenuGate {
 public:
  void MenuOpened() noexcept { ++FOpenMenus; }
  void MenuClosed() noexcept {
    if (FOpenMenus > 0) --FOpenMenus;
  }
  // Whether a hint may be on screen now; FromMenu: it is the hint of a menu's item.
  bool HintMayShow(bool FromMenu = false) const noexcept { return FOpenMenus == 0 || FromMenu; }

 private:
  int FOpenMenus = 0;
};

}  // namespace iw
