// The editor preferences of the whole program: one object that the settings store loads and saves
// as name/value strings and whose changes reach every open viewer.
#pragma once

#include <functional>
#include <memory>

#include "model/basics/ImageClipShapes.h"
#include "model/basics/LayoutOpts.h"

namespace iw {

class TDictionary;

class TEditorOptions {
 public:
  TEditorOptions();
  TEditorOptions(const TEditorOptions&) = delete;
  TEditorOptions& operator=(const TEditorOptions&) = delete;

  // Plain fields: changing them notifies nobody.
  bool AutoSave = true;
  bool InputComposition = false;
  bool SingleWindowApp = false;

  // Fired by Changed outside an update bracket.
  std::function<void(TEditorOptions& Sender)> OnChange;

  void BeginUpdate() noexcept { ++FUpdateCount; }
  // The outermost EndUpdate always calls Changed, whether anything changed or not.
  void EndUpdate();
  void Changed();

  bool CtrlScrollWheelZoom() const noexcept { return FCtrlScrollWheelZoom; }
  void SetCtrlScrollWheelZoom(bool Value);
  bool RevertScrollWheelZoom() const noexcept { return FRevertScrollWheelZoom; }
  void SetRevertScrollWheelZoom(bool Value);
  bool ShowEditorHint() const noexcept { return FShowEditorHint; }
  void SetShowEditorHint(bool Value);
  bool ShowLinefeedHint() const noexcept { return FShowLinefeedHint; }
  void SetShowLinefeedHint(bool Value);
  bool ShowRichTextWarning() const noexcept { return FShowRichTextWarning; }
  void SetShowRichTextWarning(bool Value);
  const TLayoutOptions& NewMindMapLayout() const noexcept { return FNewMindMapLayout; }
  void SetNewMindMapLayout(const TLayoutOptions& Value);

  // Kept in the model's program-wide preferences; the setters notify like the others.
  bool UseDefaultWrap() const noexcept;
  void SetUseDefaultWrap(bool Value);
  bool TopicsHaveHideTool() const noexcept;
  void SetTopicsHaveHideTool(bool Value);
  bool TopicsHaveResizeTool() const noexcept;
  void SetTopicsHaveResizeTool(bool Value);
  bool CenterConnectedCTs() const noexcept;
  void SetCenterConnectedCTs(bool Value);
  bool AutoTextAlignment() const noexcept;
  void SetAutoTextAlignment(bool Value);
  // The clip shape of new pictures (stored keywords those of the native format); like the plain
  // fields, changing it notifies nobody.
  TImageClipShape ImageClipping() const noexcept;
  void SetImageClipping(TImageClipShape Value) noexcept;

  // The program's tooltips; written at once, without a change notification.
  static bool ShowHints() noexcept;
  static void SetShowHints(bool Value) noexcept;

  void SaveToDictionary(TDictionary& Dictionary) const;
  void LoadFromDictionary(const TDictionary& Dictionary);

 private:
  void SetFlag(bool& Field, bool Value);
  int FUpdateCount = 0;
  bool FCtrlScrollWheelZoom = false;
  bool FRevertScrollWheelZoom = false;
  bool FShowEditorHint = true;
  bool FShowLinefeedHint = true;
  bool FShowRichTextWarning = true;
  TLayoutOptions FNewMindMapLayout{TLayoutMode::lmStrictHorizontal};
};

// The program-wide options, made on first use.
TEditorOptions& EditorOptions();

// Whether the user's language writes through an input method (Chinese, Japanese, Korean, Thai):
// the default of InputComposition. Lang is a POSIX locale name such as "ja_JP.UTF-8".
bool LanguageUsesInputComposition(std::string_view Lang) noexcept;

}  // namespace iw
