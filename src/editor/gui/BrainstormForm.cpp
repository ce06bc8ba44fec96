// The brainstorm bar on screen; its decisions are in editor/BrainstormBars.h.
#include "editor/gui/BrainstormForm.h"

#include <gdk/gdkkeysyms.h>
#include <glibmm/main.h>

#include "editor/BrainstormBars.h"
#include "editor/SpellCheckers.h"
#include "editor/StorageMindMapEditors.h"
#include "editor/gui/TextViewSpelling.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMapsNodes.h"
#include "platform/Screen.h"

namespace iw {

namespace {

// Puts a one-line input with a picture and a close button over the map, and turns what is typed
// there into map nodes. Each key press in the input goes to InputKeyDown first;
// BrainstormKeyAction chooses what the key means, and AddIdea, a cleared input or HideBar carries
// it out. ShowBar and HideBar share FPostedFocus, the pending call that focuses the input, so
// whoever hides or destroys the bar has to cancel it first.
constexpr int IdeaPicture = ToolImageIndex(TToolImage::Idea);
constexpr int ClosePicture = ToolImageIndex(TToolImage::Close);
constexpr int BarBorder = 4;     // px at 96 dpi
constexpr int InputWidth = 260;  // px at 96 dpi
constexpr double Opacity = 230.0 / 255.0;

}  // namespace

TBrainstormForm::TBrainstormForm(TStorageMindMapEditor& Editor, Gtk::Widget& Canvas)
    : FEditor(Editor), FCanvas(Canvas) {
  set_name("BrainstormForm");
  set_shadow_type(Gtk::SHADOW_OUT);
  // Anchored to the top-right corner of the map.
  set_halign(Gtk::ALIGN_END);
  set_valign(Gtk::ALIGN_START);
  set_margin_end(2);
  get_style_context()->add_class("background");
  set_opacity(Opacity);
  // A show_all on the parent skips the bar, so it stays hidden until ShowBar. The same flag would
  // stop a show_all on the bar itself, which is why FRow shows the children below.
  set_no_show_all(true);

  FRow.set_border_width(ScaleToScreen(BarBorder));
  FRow.set_spacing(ScaleToScreen(2));
  FRow.pack_start(IdeaImage, Gtk::PACK_SHRINK);
  FRow.pack_start(InputEdit, Gtk::PACK_EXPAND_WIDGET);
  FRow.pack_start(CloseBtn, Gtk::PACK_SHRINK);
  add(FRow);
  FRow.show_all();

  CloseBtn.set_tooltip_text(Translate("close_button_title", "Close"));
  CloseBtn.OnClick = [this] { HideBar(true); };
  // The false connects the handler ahead of the entry's own, so a key handled there never reaches
  // the entry.
  InputEdit.signal_key_press_event().connect(sigc::mem_fun(*this, &TBrainstormForm::InputKeyDown), false);
  // Ideas are checked as they are typed, like every other text the user writes.
  if (const TIWSpellChecker* Checker = SpellChecker(); Checker && Checker->Mode() != TSpellCheckMode::smNone)
    FSpelling = std::make_unique<TEntrySpelling>(InputEdit);
  if (TIWImagesDM* Images = IWImagesDM())
    FImageObserver = Images->AddImageSizeObserver([this](TIWImagesDM&) { UpdateImages(); });
  UpdateImages();
}

TBrainstormForm::~TBrainstormForm() {
  // The posted call captures this and would otherwise run on a destroyed form.
  FPostedFocus.disconnect();
  FSpelling.reset();
}

void TBrainstormForm::UpdateImages() {
  TIWImagesDM* Images = IWImagesDM();
  const TImageList* Tools = Images ? &Images->GetToolImages() : nullptr;
  IdeaImage.SetImage(Tools, IdeaPicture);
  CloseBtn.SetImages(Tools);
  CloseBtn.SetImageIndex(ClosePicture);
  LayoutBar();
}

void TBrainstormForm::LayoutBar() {
  // The picture and the close button are squares as high as the input.
  int Min = 0, Height = 0;
  InputEdit.get_preferred_height(Min, Height);
  IdeaImage.set_size_request(Height, Height);
  CloseBtn.set_size_request(Height, Height);
  InputEdit.set_size_request(ScaleToScreen(InputWidth), Height);
}

void TBrainstormForm::ShowBar() {
  LayoutBar();
  InputEdit.set_text("");
  show();
  // The input takes the focus once the show has completed.
  FPostedFocus.disconnect();
  // Returning false removes the idle source, so the focus moves once per ShowBar.
  FPostedFocus = Glib::signal_idle().connect([this] {
    InputEdit.grab_focus();
    return false;
  });
}

void TBrainstormForm::HideBar(bool FocusMap) {
  // A bar hidden right after it was shown must not pull the focus back into its input.
  FPostedFocus.disconnect();
  hide();
  if (FocusMap && FCanvas.get_mapped()) FCanvas.grab_focus();
}

void TBrainstormForm::AddIdea() {
  TMindMapNode* Node = AddBrainstormIdea(FEditor.MindMap(), InputEdit.get_text().raw(), FEditor.GetReadOnly());
  // Without a new node the typed text stays, so the user loses nothing.
  if (!Node) return;
  FEditor.MakeNodeVisible(Node, TScrollMotion::smJump);
  InputEdit.set_text("");
}

bool TBrainstormForm::InputKeyDown(GdkEventKey* Event) {
  const guint Key = Event->keyval;
  const bool Enter = Key == GDK_KEY_Return || Key == GDK_KEY_KP_Enter || Key == GDK_KEY_ISO_Enter;
  // Only Shift, Ctrl and Alt count as modifiers; Enter with Num Lock or Caps Lock on is still a
  // plain Enter.
  const bool Modified = (Event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK)) != 0;
  switch (BrainstormKeyAction(Enter, Key == GDK_KEY_Escape, Modified, InputEdit.get_text().empty())) {
    case TBrainstormKey::bkNone:
      // False passes the key on to the entry, which is how ordinary typing gets in.
      return false;
    case TBrainstormKey::bkAddIdea:
      AddIdea();
      return true;
    case TBrainstormKey::bkClearInput:
      InputEdit.set_text("");
      return true;
    case TBrainstormKey::bkHideBar:
      HideBar(true);
      return true;
  }
  return false;
}

}  // namespace iw
