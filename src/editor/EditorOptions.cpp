// The editor preferences and their name/value form.
#include "editor/EditorOptions.h"

#include <cstdlib>
#include <string>

#include "editor/EditorServices.h"
#include "foundation/Dictionaries.h"
#include "foundation/ScopeExit.h"
#include "foundation/TouchCaps.h"
#include "model/basics/ModelServices.h"
#include "model/format/IwdxFormat.h"

namespace iw {

namespace {

// Holds the editor preferences and carries them to and from a dictionary under the keys below. The
// values live in three places: the options object, the model's EditorPreferences() and a flag of
// this unit for the tooltips. Most setters store a value only if it differs and then call Changed,
// which stays silent while an update bracket is open. LoadFromDictionary opens such a bracket, so
// listeners hear once, after all values are in place. EditorOptions() makes the shared object on
// first use.
constexpr std::string_view KeyLayout = "NewMindMapLayout";
// Direction and flow are read back only when the layout key has a value; on their own they change
// nothing.
constexpr std::string_view KeyDirection = "NewMindMapLayoutDirection2";
constexpr std::string_view KeyFlow = "NewMindMapLayoutFlow";
constexpr std::string_view KeyHideTool = "TopicsHaveHideTool";
constexpr std::string_view KeyResizeTool = "TopicsHaveResizeTool";
constexpr std::string_view KeyRevertWheel = "RevertScrollWheelZoom";
constexpr std::string_view KeyCtrlWheel = "CtrlScrollWheelZoom";
constexpr std::string_view KeyShowHints = "ShowHints";
constexpr std::string_view KeyLinefeedHint = "ShowLinefeedHint";
constexpr std::string_view KeyRichTextWarning = "ShowRichTextWarning";
constexpr std::string_view KeyInputComposition = "InputComposition";
constexpr std::string_view KeyEditorHint = "ShowEditorHint";
constexpr std::string_view KeyDefaultWrap = "UseDefaultWrap";
constexpr std::string_view KeyCenterCTs = "CenterConnectedCTs";
constexpr std::string_view KeyTextAlignment = "AutoTextAlignment";
constexpr std::string_view KeyAutoSave = "AutoSave";
constexpr std::string_view KeySingleWindow = "SingleWindowApp";
constexpr std::string_view KeyImageClipping = "ImageClipping";

// Kept outside the object so that the static accessors work without making the options. The
// constructor overwrites it.
bool GShowHints = true;

// The table's order must match the enum's values. A value past the end gives an empty keyword: in
// a table of three, value 3 yields nothing instead of reading beyond it.
template <class TEnum, size_t N>
std::string_view KeywordOf(const std::array<std::string_view, N>& Table, TEnum Value) {
  const auto Index = static_cast<size_t>(Value);
  return Index < N ? Table[Index] : std::string_view();
}

// The index of Text in Table, 0 for an unknown keyword.
template <size_t N>
int KeywordIndex(const std::array<std::string_view, N>& Table, std::string_view Text) {
  // Callers cast the result straight to an enum, so an unknown keyword selects the enumerator with
  // value 0 rather than an invalid one.
  const int Index = FindKeyword(Table, Text);
  return Index < 0 ? 0 : Index;
}

}  // namespace

// Cuts the name at the first "_", "." or "@": "ja_JP.UTF-8" becomes "ja", and a bare "ko" stays
// whole because a failed search takes the entire text. The comparison is case-sensitive.
bool LanguageUsesInputComposition(std::string_view Lang) noexcept {
  const std::string_view Primary = Lang.substr(0, Lang.find_first_of("_.@"));
  return Primary == "zh" || Primary == "ja" || Primary == "ko" || Primary == "th";
}

TEditorOptions::TEditorOptions() {
  const char* Lang = std::getenv("LANG");
  // LANG may be unset; the null test comes first because a string_view must not be built from a
  // null pointer.
  InputComposition = Lang && LanguageUsesInputComposition(Lang);
  // Devices with full touch support start with the hints off; these are starting values that
  // loaded settings may replace.
  const bool Touch = HasFullTouchSupport();
  FShowEditorHint = !Touch;
  FShowLinefeedHint = !Touch;
  GShowHints = !Touch;
}

// A surplus call is ignored, so the count never drops below zero. It is lowered before Changed
// runs, because Changed does nothing while it is above zero: 2 to 1 is silent, 1 to 0 notifies.
void TEditorOptions::EndUpdate() {
  if (FUpdateCount > 0 && --FUpdateCount == 0) Changed();
}

// A change inside a bracket is not queued; the call by the outermost EndUpdate stands in for it.
void TEditorOptions::Changed() {
  if (FUpdateCount == 0 && OnChange) OnChange(*this);
}

// Field may be a member or a preference of the model. It is written before the notification, so a
// listener already reads the new value.
void TEditorOptions::SetFlag(bool& Field, bool Value) {
  if (Field == Value) return;
  Field = Value;
  Changed();
}

void TEditorOptions::SetCtrlScrollWheelZoom(bool Value) {
  SetFlag(FCtrlScrollWheelZoom, Value);
}
void TEditorOptions::SetRevertScrollWheelZoom(bool Value) {
  SetFlag(FRevertScrollWheelZoom, Value);
}
void TEditorOptions::SetShowEditorHint(bool Value) {
  SetFlag(FShowEditorHint, Value);
}
void TEditorOptions::SetShowLinefeedHint(bool Value) {
  SetFlag(FShowLinefeedHint, Value);
}
void TEditorOptions::SetShowRichTextWarning(bool Value) {
  SetFlag(FShowRichTextWarning, Value);
}

// Setting equal options returns early and notifies nobody, as SetFlag does for flags.
void TEditorOptions::SetNewMindMapLayout(const TLayoutOptions& Value) {
  if (SameLayoutOptions(&FNewMindMapLayout, &Value)) return;
  FNewMindMapLayout.Assign(Value);
  Changed();
}

bool TEditorOptions::UseDefaultWrap() const noexcept {
  return EditorPreferences().UseDefaultWrap;
}
void TEditorOptions::SetUseDefaultWrap(bool Value) {
  // Passes the model's own field by reference, so the comparison, the write and the notification
  // work as for a member of this class.
  SetFlag(EditorPreferences().UseDefaultWrap, Value);
}
bool TEditorOptions::TopicsHaveHideTool() const noexcept {
  return EditorPreferences().TopicsHaveHideTool;
}
void TEditorOptions::SetTopicsHaveHideTool(bool Value) {
  SetFlag(EditorPreferences().TopicsHaveHideTool, Value);
}
bool TEditorOptions::TopicsHaveResizeTool() const noexcept {
  return EditorPreferences().TopicsHaveResizeTool;
}
void TEditorOptions::SetTopicsHaveResizeTool(bool Value) {
  SetFlag(EditorPreferences().TopicsHaveResizeTool, Value);
}
bool TEditorOptions::CenterConnectedCTs() const noexcept {
  return EditorPreferences().CenterConnectedCTs;
}
void TEditorOptions::SetCenterConnectedCTs(bool Value) {
  SetFlag(EditorPreferences().CenterConnectedCTs, Value);
}
bool TEditorOptions::AutoTextAlignment() const noexcept {
  return EditorPreferences().AutoTextAlignment;
}
void TEditorOptions::SetAutoTextAlignment(bool Value) {
  SetFlag(EditorPreferences().AutoTextAlignment, Value);
}
TImageClipShape TEditorOptions::ImageClipping() const noexcept {
  return EditorPreferences().ImageClipping;
}
void TEditorOptions::SetImageClipping(TImageClipShape Value) noexcept {
  EditorPreferences().ImageClipping = Value;
}

bool TEditorOptions::ShowHints() noexcept {
  return GShowHints;
}
void TEditorOptions::SetShowHints(bool Value) noexcept {
  GShowHints = Value;
}

// Enums are written as the native format's keywords, not as numbers. The tooltip flag and the
// model's preferences are saved too, though they are not members of this object.
void TEditorOptions::SaveToDictionary(TDictionary& D) const {
  D.AddIfNotEmpty(KeyLayout, KeywordOf(iwdx::LayoutModes, FNewMindMapLayout.Mode));
  D.AddIfNotEmpty(KeyDirection, KeywordOf(iwdx::LayoutDirections, FNewMindMapLayout.Direction));
  D.AddIfNotEmpty(KeyFlow, KeywordOf(iwdx::LayoutFlows, FNewMindMapLayout.Flow));
  D.AddBool(KeyHideTool, TopicsHaveHideTool());
  D.AddBool(KeyResizeTool, TopicsHaveResizeTool());
  D.AddBool(KeyRevertWheel, FRevertScrollWheelZoom);
  D.AddBool(KeyCtrlWheel, FCtrlScrollWheelZoom);
  D.AddBool(KeyShowHints, ShowHints());
  D.AddBool(KeyLinefeedHint, FShowLinefeedHint);
  D.AddBool(KeyRichTextWarning, FShowRichTextWarning);
  D.AddBool(KeyInputComposition, InputComposition);
  D.AddBool(KeyEditorHint, FShowEditorHint);
  D.AddBool(KeyDefaultWrap, UseDefaultWrap());
  D.AddBool(KeyCenterCTs, CenterConnectedCTs());
  D.AddBool(KeyTextAlignment, AutoTextAlignment());
  D.AddBool(KeyAutoSave, AutoSave);
  D.AddBool(KeySingleWindow, SingleWindowApp);
  D.AddIfNotEmpty(KeyImageClipping, KeywordOf(iwdx::ClipShapes, ImageClipping()));
}

// Each flag passes its current value as the fallback, so the result depends on the state before
// loading, not only on D.
void TEditorOptions::LoadFromDictionary(const TDictionary& D) {
  BeginUpdate();
  // Closes the bracket on every way out, including an exception. If the caller has a bracket open
  // as well, the notification waits for that one.
  TScopeExit End([this] { EndUpdate(); });
  if (const std::string& Kind = D.GetValue(KeyLayout); !Kind.empty()) {
    // An unknown layout keyword becomes mode 0, while an unknown direction or flow stays negative
    // and takes the default of the chosen mode. A known layout saved with an unrecognised
    // direction therefore keeps its mode and gets DefaultLayoutDirection(Mode).
    const auto Mode = static_cast<TLayoutMode>(KeywordIndex(iwdx::LayoutModes, Kind));
    const int Direction = FindKeyword(iwdx::LayoutDirections, D.GetValue(KeyDirection));
    const int Flow = FindKeyword(iwdx::LayoutFlows, D.GetValue(KeyFlow));
    SetNewMindMapLayout(
        TLayoutOptions(Mode, Direction < 0 ? DefaultLayoutDirection(Mode) : static_cast<TLayoutDirection>(Direction),
                       Flow < 0 ? DefaultLayoutFlow(Mode) : static_cast<TLayoutFlow>(Flow)));
  }
  SetTopicsHaveHideTool(D.GetBool(KeyHideTool, TopicsHaveHideTool()));
  SetTopicsHaveResizeTool(D.GetBool(KeyResizeTool, TopicsHaveResizeTool()));
  SetRevertScrollWheelZoom(D.GetBool(KeyRevertWheel, FRevertScrollWheelZoom));
  SetCtrlScrollWheelZoom(D.GetBool(KeyCtrlWheel, FCtrlScrollWheelZoom));
  SetUseDefaultWrap(D.GetBool(KeyDefaultWrap, UseDefaultWrap()));
  SetShowEditorHint(D.GetBool(KeyEditorHint, FShowEditorHint));
  SetShowLinefeedHint(D.GetBool(KeyLinefeedHint, FShowLinefeedHint));
  SetShowRichTextWarning(D.GetBool(KeyRichTextWarning, FShowRichTextWarning));
  // Assigned directly without a notification of its own; the bracket's closing call covers it.
  InputComposition = D.GetBool(KeyInputComposition, InputComposition);
  SetShowHints(D.GetBool(KeyShowHints, ShowHints()));
  SetCenterConnectedCTs(D.GetBool(KeyCenterCTs, CenterConnectedCTs()));
  SetAutoTextAlignment(D.GetBool(KeyTextAlignment, AutoTextAlignment()));
  AutoSave = D.GetBool(KeyAutoSave, AutoSave);
  SingleWindowApp = D.GetBool(KeySingleWindow, SingleWindowApp);
  // No stored keyword keeps the current shape, whereas an unknown one sets the shape with value 0.
  if (const std::string& Clip = D.GetValue(KeyImageClipping); !Clip.empty())
    SetImageClipping(static_cast<TImageClipShape>(KeywordIndex(iwdx::ClipShapes, Clip)));
}

// The slot belongs to the current service owner, so the object lives and dies with that owner's
// services. Making it reads the environment and the touch support.
TEditorOptions& EditorOptions() {
  std::unique_ptr<TEditorOptions>& Slot = EditorServices().Options;
  if (!Slot) Slot = std::make_unique<TEditorOptions>();
  return *Slot;
}

}  // namespace iw
