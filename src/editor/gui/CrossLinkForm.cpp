// The mode bar's widgets over TCrossLinkBarState.
#include "editor/gui/CrossLinkForm.h"

#include <gtkmm/cssprovider.h>
#include <gtkmm/stylecontext.h>
#include <pangomm/attrlist.h>

#include <algorithm>

#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/gui/ControlSizing.h"
#include "platform/Appearance.h"
#include "platform/Colors.h"
#include "platform/Screen.h"

namespace iw {

namespace {

// Shows the mode bar in a popup window of its own, FWindow, which is handed to the form as its
// parent container. New texts or a new kind go into FState first; Arrange then reads the state
// back, measures the labels and sizes the rows and the window. PlaceOver works from the resulting
// window width, so the texts should be set before the bar is placed. A click on the close button
// travels through FState to OnClose, where the owner reacts.
constexpr int ClosePicture = ToolImageIndex(TToolImage::Close);
constexpr int CloseSize = 21;  // px at 96 dpi
constexpr int Margin = 4;      // px at 96 dpi
constexpr double Opacity = 220.0 / 255.0;

// A provider added to a widget's own style context styles that widget alone, not its children, so
// the window and the caption panel each need their own call.
void SetBackground(Gtk::Widget& W, TColor Color) {
  auto Css = Gtk::CssProvider::create();
  Css->load_from_data("* { background-color: " + ColorToCss(ColorToRGB(Color)) + "; }");
  W.get_style_context()->add_provider(Css, GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

TCrossLinkForm::TCrossLinkForm(Gtk::Window* PopupParent) : TFormEx("TCrossLinkForm") {
  SetBorderStyle(TFormBorderStyle::bsNone);
  SetPosition(TPosition::poDesigned);
  SetParentContainer(&FWindow);
  FWindow.set_decorated(false);
  FWindow.set_accept_focus(false);
  FWindow.set_focus_on_map(false);
  FWindow.set_type_hint(Gdk::WINDOW_TYPE_HINT_TOOLTIP);
  FWindow.set_opacity(Opacity);
  if (PopupParent) FWindow.set_transient_for(*PopupParent);
  SetBackground(FWindow, clBtnFace);
  SetBackground(CaptionPanel, clBtnShadow);

  Pango::AttrList Bold;
  auto Weight = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  Bold.insert(Weight);
  // The attributes belong to the label, not to its text, so the title stays bold through each
  // set_text in Arrange.
  TitleLbl.set_attributes(Bold);

  if (TIWImagesDM* Images = IWImagesDM()) CloseBtn.SetImages(&Images->GetScreenToolImages());
  CloseBtn.SetImageIndex(ClosePicture);
  CloseBtn.set_size_request(ScaleToScreen(CloseSize), ScaleToScreen(CloseSize));
  CloseBtn.set_tooltip_text(Translate("close_button_title", "Close"));
  CloseBtn.OnClick = [this] { FState.CloseClicked(); };
  // OnClose is looked up at the click, so the owner may set it after construction or leave it
  // empty.
  FState.OnClose = [this] {
    if (OnClose) OnClose(*this);
  };

  FPanelFixed.put(CloseBtn, ScaleToScreen(Margin), ScaleToScreen(Margin));
  // The zero position is provisional; Arrange centres both labels once their widths are known.
  FPanelFixed.put(TitleLbl, 0, 0);
  CaptionPanel.add(FPanelFixed);
  pack_start(CaptionPanel, Gtk::PACK_SHRINK);
  FMessageFixed.put(MessageLbl, 0, 0);
  pack_start(FMessageFixed, Gtk::PACK_SHRINK);
  show_all_children();
  show();
  Arrange();
}

TCrossLinkForm::~TCrossLinkForm() {
  // FWindow is a member and dies before the base class, so the form leaves it here while both
  // still exist. OnClose is cut first, so tearing down cannot call the owner.
  FState.OnClose = nullptr;
  FWindow.hide();
  SetParentContainer(nullptr);
}

void TCrossLinkForm::SetTexts(const std::string& Title, const std::string& Message) {
  FState.SetTexts(Title, Message);
  Arrange();
}

void TCrossLinkForm::SetKind(TModeBarKind Kind) {
  FState.SetKind(Kind);
  Arrange();
}

void TCrossLinkForm::Arrange() {
  TitleLbl.set_text(FState.Title());
  MessageLbl.set_text(FState.Message());
  const int CloseLeft = ScaleToScreen(Margin), CloseEdge = ScaleToScreen(CloseSize);
  TModeBarMeasures M;
  M.CloseLeft = CloseLeft;
  M.CloseWidth = CloseEdge;
  M.TitleWidth = NaturalWidth(TitleLbl);
  M.MessageWidth = NaturalWidth(MessageLbl);
  const int Width = ModeBarClientWidth(M);
  // At 96 dpi with a title 17 px high: max(21, 17) + 2 * 4 = 29, and the title's top is (29 - 17)
  // / 2 = 6.
  const int PanelHeight = std::max(CloseEdge, NaturalHeight(TitleLbl)) + 2 * CloseLeft;
  FPanelFixed.move(TitleLbl, CentredLeft(Width, M.TitleWidth), (PanelHeight - NaturalHeight(TitleLbl)) / 2);
  FPanelFixed.set_size_request(Width, PanelHeight);
  const int MessageTop = ScaleToScreen(6);
  FMessageFixed.move(MessageLbl, CentredLeft(Width, M.MessageWidth), MessageTop);
  FMessageFixed.set_size_request(Width, MessageTop + NaturalHeight(MessageLbl) + ScaleToScreen(8));
  // The sum of both rows: with a message 17 px high, 29 + 6 + 17 + 8 = 60 at 96 dpi.
  FWindow.resize(Width, PanelHeight + MessageTop + NaturalHeight(MessageLbl) + ScaleToScreen(8));
}

void TCrossLinkForm::PlaceOver(Gtk::Widget& Control) {
  int X = 0, Y = 0;
  if (Glib::RefPtr<Gdk::Window> W = Control.get_window()) W->get_origin(X, Y);
  const Gtk::Allocation A = Control.get_allocation();
  // A widget without its own window draws in its parent's, so its offset there is added: origin
  // (100, 50) and allocation (10, 20) give (110, 70). An unrealized control leaves the origin at
  // zero.
  if (!Control.get_has_window()) {
    X += A.get_x();
    Y += A.get_y();
  }
  int Width = 0, Height = 0;
  FWindow.get_size(Width, Height);
  const TPoint P = ModeBarOrigin(TRect::FromBounds(X, Y, A.get_width(), A.get_height()), Width);
  FWindow.move(P.X, P.Y);
}

void TCrossLinkForm::ShowOver(Gtk::Widget& Control) {
  if (!FWindow.get_transient_for())
    if (auto* Top = dynamic_cast<Gtk::Window*>(Control.get_toplevel())) FWindow.set_transient_for(*Top);
  // Placed before it is shown, so the bar does not appear elsewhere first.
  PlaceOver(Control);
  FWindow.show();
}

}  // namespace iw
