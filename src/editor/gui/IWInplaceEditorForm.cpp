// The in-place editor's widget.
#include "editor/gui/IWInplaceEditorForm.h"

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/cssprovider.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "editor/EditorOptions.h"
#include "editor/SpellCheckers.h"
#include "editor/gui/MindMapViewerWidget.h"
#include "editor/gui/TextViewSpelling.h"
#include "foundation/CairoContext.h"
#include "foundation/Localization.h"
#include "foundation/UrlRedirectors.h"
#include "foundation/gui/CondMsgDlg.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/Utf8.h"
#include "platform/gui/ShortCutKeys.h"
#include "styles/StylingUtils.h"

namespace iw {

// The standard rich-edit menu whose style commands go through the editor, which keeps the formats
// (and the format of the text typed next at the caret).
class TInplaceEditPopupMenu : public TDefaultRichEditExPopupMenu {
 public:
  TIWInplaceEditorForm* Form = nullptr;

 protected:
  friend class TDefaultEditPopupMenu;
  using TDefaultRichEditExPopupMenu::TDefaultRichEditExPopupMenu;
  void ToggleStyle(TRichEditStyle Style) override { Form->ToggleStyle(RichEditStyleFontStyle(Style)); }
  void SetScript(uint8_t OffsetKind) override { Form->SetScript(OffsetKind); }
};

namespace {

std::string CssColor(TColor C) {
  return "rgb(" + std::to_string(GetRValue(C)) + "," + std::to_string(GetGValue(C)) + "," +
         std::to_string(GetBValue(C)) + ")";
}

// The model keeps line breaks as CR; the text view shows each as LF (one character either way).
std::string ToView(std::string S) {
  std::replace(S.begin(), S.end(), '\r', '\n');
  return S;
}

// Text that would make the edit longer than a topic holds is cut before it goes in, so that a
// huge paste neither takes the memory nor makes every keystroke measure it.
void LimitInsertedText(GtkTextBuffer* Buffer, GtkTextIter* Location, gchar* Text, gint Length, gpointer) {
  const size_t Adding = Length < 0 ? std::strlen(Text) : static_cast<size_t>(Length);
  // A character takes at most four bytes: most inserts need no look at the text.
  const size_t Chars = static_cast<size_t>(gtk_text_buffer_get_char_count(Buffer));
  if (4 * Chars + Adding <= MaxTopicTextBytes) return;
  GtkTextIter Start, End;
  gtk_text_buffer_get_bounds(Buffer, &Start, &End);
  gchar* All = gtk_text_buffer_get_text(Buffer, &Start, &End, TRUE);
  const size_t Have = std::strlen(All);
  g_free(All);
  if (Have + Adding <= MaxTopicTextBytes) return;
  g_signal_stop_emission_by_name(Buffer, "insert-text");
  const std::string_view Kept =
      Utf8PrefixBytes(std::string_view(Text, Adding), Have < MaxTopicTextBytes ? MaxTopicTextBytes - Have : 0);
  // The shorter text goes in through the same signal, whose handler moves Location past it.
  if (!Kept.empty()) gtk_text_buffer_insert(Buffer, Location, Kept.data(), static_cast<gint>(Kept.size()));
  ShowTopicTextCutNotice();
}

}  // namespace

TIWInplaceEditorForm::TIWInplaceEditorForm(TInplaceEditorCore& Core) : FCore(Core) {
  set_has_window(false);
  FScroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  FScroller.set_shadow_type(Gtk::SHADOW_NONE);
  FScroller.add(FView);
  put(FScroller, InplaceFrameMargin, InplaceFrameMargin);
  FView.set_wrap_mode(Gtk::WRAP_WORD_CHAR);
  FView.set_accepts_tab(false);
  FScroller.show_all();
  // The view scrolls to the caret while a typed character wraps at the edit's old width, and keeps
  // that offset when the edit has grown and the text fits again: GTK clamps a scroll value only to
  // the adjustment's upper end, not to its last page, so the top of the text stayed cut off.
  const Glib::RefPtr<Gtk::Adjustment> Scroll = FScroller.get_vadjustment();
  const auto KeepLastPage = [Adjustment = Scroll.operator->()] {
    const double Last = std::max(Adjustment->get_lower(), Adjustment->get_upper() - Adjustment->get_page_size());
    if (Adjustment->get_value() > Last) Adjustment->set_value(Last);
  };
  Scroll->signal_value_changed().connect(KeepLastPage);
  Scroll->signal_changed().connect(KeepLastPage);

  const Glib::RefPtr<Gtk::TextBuffer> Buffer = FView.get_buffer();
  g_signal_connect(Buffer->gobj(), "insert-text", G_CALLBACK(LimitInsertedText), nullptr);
  // Typed text takes the format of the text before it, or the one chosen for it.
  FView.InsertionFormatAt = [this](int Offset) { return FCore.InsertionFormatAt(Offset); };
  // A selection typed over hands its format to what replaces it.
  Buffer->signal_erase().connect(
      [this](const Gtk::TextIter& Start, const Gtk::TextIter& End) {
        if (FSyncing || FCore.Mode() != TInplaceEditMode::iemRich || Start == End) return;
        const int From = std::min(Start.get_offset(), End.get_offset());
        if (From < FCore.Content().Length()) FCore.SetInsertionFormat(From, FCore.Content().FormatAt(From));
      },
      false);
  Buffer->signal_mark_set().connect([this](const Gtk::TextIter& At, const Glib::RefPtr<Gtk::TextMark>& Mark) {
    if (!FSyncing && Mark == FView.get_buffer()->get_insert()) FCore.CaretMoved(At.get_offset());
  });
  FView.OnChange = [this] {
    if (FSyncing) return;
    ReadContent();
    if (OnResize) OnResize();
  };
  FView.signal_key_press_event().connect(sigc::mem_fun(*this, &TIWInplaceEditorForm::KeyPressed), false);
  FPopup = TDefaultEditPopupMenu::CreateForRichEdit<TInplaceEditPopupMenu>(FView);
  FPopup->Form = this;
  FView.SetEditPopupMenu(FPopup.get());
  FView.signal_focus_out_event().connect([this](GdkEventFocus*) {
    // Leaving the edit ends it like Tab; a menu of the edit or its own warning does not.
    if (!FModal && !gtk_grab_get_current()) EndEditing();
    return false;
  });
  FCore.OnFormatted = [this](TInplaceEditorCore&) { WarnRichText(); };
  FCore.OnLineBreakHintChanged = [this](TInplaceEditorCore&) { UpdateHint(); };
  set_no_show_all(true);
}

TDefaultRichEditExPopupMenu& TIWInplaceEditorForm::PopupMenu() const noexcept {
  return *FPopup;
}

TIWInplaceEditorForm::~TIWInplaceEditorForm() {
  FView.SetEditPopupMenu(nullptr);
  FCore.OnFormatted = nullptr;
  FCore.OnLineBreakHintChanged = nullptr;
}

double TIWInplaceEditorForm::ScreenPpi() const {
  return ScreenPixelsPerInch();
}

void TIWInplaceEditorForm::Open() {
  const TInplaceEditorElementData& D = FCore.Data();
  ApplyAppearance();
  const Glib::RefPtr<Gtk::TextBuffer> Buffer = FView.get_buffer();
  FView.SetRichText(FCore.Mode() == TInplaceEditMode::iemRich);
  FSyncing = true;
  if (FCore.Mode() == TInplaceEditMode::iemRich)
    FView.SetContent(FCore.Content());
  else
    FView.SetTextWithStyle(FCore.Text(), {});
  FSyncing = false;
  if (FCore.SelectAllAtStart())
    Buffer->select_range(Buffer->begin(), Buffer->end());
  else
    Buffer->place_cursor(Buffer->end());
  FView.set_justification(D.Alignment == staLeft    ? Gtk::JUSTIFY_LEFT
                          : D.Alignment == staRight ? Gtk::JUSTIFY_RIGHT
                                                    : Gtk::JUSTIFY_CENTER);
  if (TIWSpellChecker* Checker = SpellChecker(); Checker && Checker->Mode() == TSpellCheckMode::smAddict) {
    Checker->StopCheck();
    FSpelling = std::make_unique<TTextViewSpelling>(FView);
  }
  UpdateHint();
  show();
}

void TIWInplaceEditorForm::Close() {
  if (FSpelling) {
    FSpelling.reset();
    if (TIWSpellChecker* Checker = SpellChecker()) Checker->StopCheck();
  }
  hide();
}

void TIWInplaceEditorForm::EndEditing() {
  if (!FCore.Editing()) return;
  ReadContent();
  FCore.EndEdit(TInplaceEditResult::ierCommit);
}

void TIWInplaceEditorForm::ApplyAppearance() {
  const TInplaceEditorElementData& D = FCore.Data();
  const double Ppi = ScreenPpi();
  const int Points = std::max(1, InplaceEditTextSize(D.FontSize, FCore.Scale(), Ppi));
  const double Pixels = Points * Ppi / 72.0;
  std::string Family = D.FontName;
  std::erase_if(Family, [](char C) { return C == '"' || C == '\\' || C == ';' || C == '}'; });
  std::string Font =
      "font-family: \"" + Family + "\"; font-size: " + std::to_string(static_cast<int>(std::lround(Pixels))) + "px;";
  // In plain mode the whole text shows the element's styles; in rich mode the formats carry them.
  if (FCore.Mode() == TInplaceEditMode::iemPlain) {
    if (D.FontStyles.Contains(TFontStyle::fsBold)) Font += " font-weight: bold;";
    if (D.FontStyles.Contains(TFontStyle::fsItalic)) Font += " font-style: italic;";
  }
  if (!FCss) {
    FCss = Gtk::CssProvider::create();
    FView.get_style_context()->add_provider(FCss, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  }
  FCss->load_from_data("textview, textview text { background-color: " + CssColor(D.FillColor) +
                       "; color: " + CssColor(D.TextColor) + "; " + Font + " }");
  // Raised and lowered text move by a quarter of the font's height.
  const int Rise = static_cast<int>(std::lround(Pixels / 4 * PANGO_SCALE));
  FView.SetScriptRise(Rise);

  // The metrics of the font at the edit's size.
  Glib::RefPtr<Pango::Layout> L = FView.create_pango_layout("Wyg");
  Pango::FontDescription F(D.FontName);
  F.set_absolute_size(Pixels * PANGO_SCALE);
  L->set_font_description(F);
  int W = 0, H = 0;
  L->get_pixel_size(W, H);
  FMetrics.MinWidth = FMetrics.MinHeight = H;
  L->set_text("W");
  L->get_pixel_size(W, H);
  FMetrics.ExtraWidth = W;
  FMetrics.ExtraHeight = 4 * Ppi / 96;
}

TRect TIWInplaceEditorForm::Arrange(const TRect& Bounds, const TFloatPoint& TextCentre) {
  const TInplaceEditorElementData& D = FCore.Data();
  const bool Composition = EditorOptions().InputComposition;
  const TFloatPoint Room = InplaceTextRoom(Bounds, FMetrics, Composition);
  // The text measured as the view lays it out: its font, its formats and its width.
  Glib::RefPtr<Pango::Layout> L = FView.create_pango_layout(ToView(FCore.Text()));
  const double Pixels = std::max(1, InplaceEditTextSize(D.FontSize, FCore.Scale(), ScreenPpi())) * ScreenPpi() / 72.0;
  Pango::FontDescription F(D.FontName);
  F.set_absolute_size(Pixels * PANGO_SCALE);
  if (FCore.Mode() == TInplaceEditMode::iemPlain) {
    if (D.FontStyles.Contains(TFontStyle::fsBold)) F.set_weight(Pango::WEIGHT_BOLD);
    if (D.FontStyles.Contains(TFontStyle::fsItalic)) F.set_style(Pango::STYLE_ITALIC);
  }
  L->set_font_description(F);
  L->set_width(static_cast<int>(Room.X * PANGO_SCALE));
  L->set_wrap(Pango::WRAP_WORD_CHAR);
  if (FCore.Mode() == TInplaceEditMode::iemRich) {
    Pango::AttrList Attrs;
    const std::string& Text = FCore.Text();
    const auto ByteAt = [&](int Char) {
      return static_cast<unsigned>(g_utf8_offset_to_pointer(Text.c_str(), Char) - Text.c_str());
    };
    for (const TFormatRun& R : FCore.Content().Runs()) {
      const unsigned From = ByteAt(R.Start), To = ByteAt(R.Start + R.Length);
      const auto Add = [&](Pango::Attribute A) {
        A.set_start_index(From);
        A.set_end_index(To);
        Attrs.insert(A);
      };
      if (R.Format.Styles.Contains(TFontStyle::fsBold)) Add(Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD));
      if (R.Format.Styles.Contains(TFontStyle::fsItalic)) Add(Pango::Attribute::create_attr_style(Pango::STYLE_ITALIC));
    }
    L->set_attributes(Attrs);
  }
  int W = 0, H = 0;
  L->get_pixel_size(W, H);
  const TInplaceEditorLayout Layout =
      LayoutInplaceEditor(Bounds, TextCentre, {double(W), double(H)}, FMetrics, FCore.Mode(), Composition);
  FScroller.set_size_request(Layout.EditSize.X, Layout.EditSize.Y);
  set_size_request(Layout.Frame.Width(), Layout.Frame.Height());
  queue_draw();
  return Layout.Frame;
}

bool TIWInplaceEditorForm::on_draw(const Cairo::RefPtr<Cairo::Context>& Cr) {
  if (FCore.Editing()) {
    TCairoContext C(Cr->cobj(), TAddRef{});
    C.Save();
    PaintInplaceEditorFrame(C, get_allocated_width(), get_allocated_height(), FCore.Data(), FCore.Scale());
    C.Restore();
  }
  return Gtk::Fixed::on_draw(Cr);
}

void TIWInplaceEditorForm::ReadContent() {
  if (FCore.Mode() == TInplaceEditMode::iemPlain)
    FCore.SetText(FView.GetUnicodeText());
  else
    FCore.SetContent(FView.Content());
}

void TIWInplaceEditorForm::ShowContent(int Start, int End) {
  if (FCore.Mode() != TInplaceEditMode::iemRich) return;
  FSyncing = true;
  FView.ShowFormats(FCore.Content(), Start, End);
  FSyncing = false;
}

void TIWInplaceEditorForm::ToggleStyle(TFontStyles Style) {
  if (FCore.Mode() != TInplaceEditMode::iemRich) return;
  ReadContent();
  Gtk::TextIter S, E;
  FView.get_buffer()->get_selection_bounds(S, E);
  FCore.ToggleStyle(S.get_offset(), E.get_offset(), Style);
  ShowContent(S.get_offset(), E.get_offset());
  if (OnResize) OnResize();
}

void TIWInplaceEditorForm::SetScript(uint8_t OffsetKind) {
  if (FCore.Mode() != TInplaceEditMode::iemRich) return;
  ReadContent();
  Gtk::TextIter S, E;
  FView.get_buffer()->get_selection_bounds(S, E);
  FCore.SetScript(S.get_offset(), E.get_offset(), OffsetKind);
  ShowContent(S.get_offset(), E.get_offset());
}

bool TIWInplaceEditorForm::KeyPressed(GdkEventKey* E) {
  // The key as a shortcut code finds Ctrl+B on any keyboard layout.
  const std::vector<TShortCut> Codes = ShortCutsOfKeyEvent(*E);
  if (Codes.empty()) return false;
  const uint8_t Key = ShortCutKey(Codes.front());
  const TShiftState Shift = ShortCutShiftState(Codes.front());
  if (Key == vkReturn && (E->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK))) {
    FView.get_buffer()->insert_interactive_at_cursor("\n");  // a new line inside the text
    FView.scroll_to(FView.get_buffer()->get_insert());
    return true;
  }
  if (Key == vkTab || Key == vkReturn || Key == vkEscape) {
    ReadContent();
    return FCore.KeyDown(Key, Shift);
  }
  if (const TFontStyles Style = TInplaceEditorCore::StyleOfKey(Key, Shift);
      Style && FCore.Mode() == TInplaceEditMode::iemRich) {
    ToggleStyle(Style);
    return true;
  }
  return false;
}

void TIWInplaceEditorForm::UpdateHint() {
  if (FCore.LineBreakHint())
    FView.set_tooltip_markup(TitledHintMarkup(TInplaceEditorCore::LineBreakHintText()));
  else
    FView.set_has_tooltip(false);
}

void TIWInplaceEditorForm::WarnRichText() {
  if (!EditorOptions().ShowRichTextWarning() || FWarningPosted) return;
  FWarningPosted = true;
  // After the key that applied the format has been handled.
  Glib::signal_idle().connect_once(sigc::mem_fun(*this, &TIWInplaceEditorForm::ShowRichTextWarning));
}

void TIWInplaceEditorForm::ShowRichTextWarning() {
  FWarningPosted = false;
  if (!FCore.Editing() || !EditorOptions().ShowRichTextWarning()) return;
  bool DontShow = false;
  FModal = true;
  const TModalResult R =
      DontAskAgainMessageDlg(GetRichTextWarning(), TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbHelp},
                             DontShow, Translate("message_option_dont_show_again", "Don't show again"));
  FModal = false;
  EditorOptions().SetShowRichTextWarning(!DontShow);
  if (R == mrHelp) {
    try {
      UrlRedirector().OpenUrl("richtext");
    } catch (...) {
      HandleException(std::current_exception());
    }
  }
  if (FCore.Editing()) FView.grab_focus();
}

}  // namespace iw
