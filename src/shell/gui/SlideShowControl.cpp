// The slide show's controls of the editor form.
#include "shell/gui/SlideShowControl.h"

#include <cairomm/context.h>
#include <cairomm/surface.h>

#include <utility>

#include "editor/StorageMindMapEditors.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "editor/gui/SlidesForms.h"
#include "foundation/IWImages.h"
#include "foundation/Localization.h"
#include "foundation/ToolImages.h"
#include "foundation/gui/SuperHintWindows.h"
#include "model/document/MapSlides.h"
#include "platform/Actions.h"
#include "platform/ImageLists.h"
#include "platform/MainLoop.h"
#include "platform/Screen.h"
#include "platform/gui/ImageListViews.h"
#include "shell/gui/Inspector.h"

namespace iw {

namespace {

// The presentation blue of the slide and full-screen buttons.
constexpr TColor SlideButtonTint = TColor(0x00BD7702);

// A chevron pointing left (Next false) or right, filling most of a Size x Size square; the caller
// tints it.
TRasterImage SlideArrow(int Size, bool Next) {
  TRasterImage Image(Size, Size);
  auto Surface = Cairo::ImageSurface::create(reinterpret_cast<unsigned char*>(Image.Data()), Cairo::FORMAT_ARGB32, Size,
                                             Size, Image.Stride());
  auto Cr = Cairo::Context::create(Surface);
  const double S = Size;
  Cr->set_line_width(S / 8);
  Cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  Cr->set_line_join(Cairo::LINE_JOIN_ROUND);
  const double Tip = Next ? S * 0.68 : S * 0.32, Back = Next ? S * 0.38 : S * 0.62;
  Cr->move_to(Back, S * 0.2);
  Cr->line_to(Tip, S * 0.5);
  Cr->line_to(Back, S * 0.8);
  Cr->set_source_rgb(0, 0, 0);
  Cr->stroke();
  Surface->flush();
  return Image;
}

std::unique_ptr<TImageList> SlideArrowImages(int Size) {
  auto List = std::make_unique<TImageList>(Size, Size);
  List->Add(SlideArrow(Size, false));
  List->Add(SlideArrow(Size, true));
  TIWImagesDM::MakeDarkImageList(*List, *List, SlideButtonTint);
  return List;
}

}  // namespace

TSlideShowControl::TSlideShowControl(TSlideShowHost Host) : FHost(std::move(Host)) {
  // Small buttons over the map's top-left corner, shown in a slide show only; the keys of the map
  // step through the slides as well.
  FSmallSlideImages = SlideArrowImages(24);
  FSlideImages = SlideArrowImages(48);
  auto Slide = [this](Gtk::Button& Button, int Index, const char* Action) {
    Button.add(*Gtk::make_managed<TImageListIcon>(FSmallSlideImages.get(), Index));
    Button.set_relief(Gtk::RELIEF_NONE);
    Button.set_halign(Gtk::ALIGN_START);
    Button.set_valign(Gtk::ALIGN_START);
    Button.set_focus_on_click(false);
    Button.set_no_show_all(true);
    if (TAction* A = FHost.FindAction(Action)) {
      Button.set_tooltip_text(A->Caption());
      Button.signal_clicked().connect([A] { A->Execute(); });
    }
    FHost.Editor.add_overlay(Button);
  };
  Slide(FPrevious, 0, "PreviousSlideAction");
  Slide(FNext, 1, "NextSlideAction");
  // The full-screen switch in the map's bottom-right corner: the action's picture in the
  // presentation blue, its caption as hint.
  FFullScreenImages = std::make_unique<TImageList>(16, 16);
  if (TAction* A = FHost.FindAction("ToggleFullScreenAction")) {
    FFullScreen.add(*Gtk::make_managed<TImageListIcon>(FFullScreenImages.get(), A->ImageIndex()));
    FFullScreen.set_tooltip_text(A->Caption());
    FFullScreen.signal_clicked().connect([A] { A->Execute(); });
  }
  FFullScreen.set_halign(Gtk::ALIGN_END);
  FFullScreen.set_valign(Gtk::ALIGN_END);
  FFullScreen.set_margin_end(ScaleToScreen(8));
  FFullScreen.set_margin_bottom(ScaleToScreen(8));
  FFullScreen.set_focus_on_click(false);
  FFullScreen.set_relief(Gtk::RELIEF_NONE);
  FHost.Editor.add_overlay(FFullScreen);
  FFullScreen.show_all();
  UpdateImages();
}

void TSlideShowControl::UpdateImages() {
  if (!FSlideImages) return;  // the buttons are not made yet
  TIWImagesDM* Images = IWImagesDM();
  if (Images) TIWImagesDM::MakeDarkImageList(Images->GetToolImages(), *FFullScreenImages, SlideButtonTint);
  // Levels 0 and 1 take the small arrows, 2 and 3 the large ones.
  TImageList* Arrows = Images && Images->EffectiveLevel() >= 2 ? FSlideImages.get() : FSmallSlideImages.get();
  int Index = 0;
  for (Gtk::Button* B : {&FPrevious, &FNext}) {
    if (auto* Icon = dynamic_cast<TImageListIcon*>(B->get_child())) Icon->SetImage(Arrows, Index);
    B->set_margin_top(ScaleToScreen(4));
    ++Index;
  }
  FPrevious.set_margin_start(ScaleToScreen(4));
  FNext.set_margin_start(ScaleToScreen(4) + Arrows->Width() + ScaleToScreen(16));
  if (auto* Icon = dynamic_cast<TImageListIcon*>(FFullScreen.get_child()))
    Icon->SetImage(FFullScreenImages.get(), Icon->Index());
  const int Side = FFullScreenImages->Width() + ScaleToScreen(8);
  FFullScreen.set_size_request(Side, Side);
}

void TSlideShowControl::Toggle() {
  if (FHost.UIMode() == TEditorUIMode::umSlideShow) {
    FHost.SetUIMode(TEditorUIMode::umNormal);
    return;
  }
  FHost.SetUIMode(TEditorUIMode::umSlideShow);
  // The host has made the window full screen before the first slide is fitted into it.
  ProcessPendingCalls();
  if (FHost.UIMode() == TEditorUIMode::umSlideShow) FHost.Inspector.SlidesPanel().StartShow();
}

void TSlideShowControl::Step(void (TSlidesForm::*Step)()) {
  TSlidesForm* Slides = FHost.Inspector.MadeSlidesPanel();
  if (FHost.UIMode() != TEditorUIMode::umSlideShow || !Slides) return;
  (Slides->*Step)();
  RequestActionUpdate();
}

void TSlideShowControl::DocumentChanged() {
  // What a running show recorded belongs to the document that was there.
  if (TSlidesForm* Slides = FHost.Inspector.MadeSlidesPanel()) Slides->Core().ForgetShow();
  if (FHost.UIMode() != TEditorUIMode::umSlideShow) return;
  if (FHost.Editor.Editor().Slides().GetCount() == 0)
    FHost.SetUIMode(TEditorUIMode::umNormal);
  else
    FHost.Inspector.SlidesPanel().StartShow();
}

void TSlideShowControl::ShowEnded() {
  if (TSlidesForm* Slides = FHost.Inspector.MadeSlidesPanel()) Slides->Core().EndShow();
}

void TSlideShowControl::ApplyMode(TEditorUIMode Mode, bool ButtonsVisible) {
  if (TAction* FullScreen = FHost.FindAction("ToggleFullScreenAction")) {
    const bool Normal = Mode == TEditorUIMode::umNormal;
    FullScreen->SetCaption(Normal ? Translate("editor_menu_full_screen_edit_mode", "Full Screen Editing")
                                  : Translate("editor_menu_normal_edit_mode", "Normal Editing"));
    FullScreen->SetImageIndex(ToolImageIndex(Normal ? TToolImage::FullScreen : TToolImage::NormalEditing));
    FullScreen->SetHint(MakeTitledHint(FullScreen->Caption(), ""));
    if (auto* Icon = dynamic_cast<TImageListIcon*>(FFullScreen.get_child()))
      Icon->SetImage(FFullScreenImages.get(), FullScreen->ImageIndex());
    FFullScreen.set_tooltip_text(FullScreen->Caption());
  }
  const bool Show = Mode == TEditorUIMode::umSlideShow;
  if (TAction* Play = FHost.FindAction("SlideShowAction")) {
    Play->SetCaption(Show ? Translate("action_stop_slideshow", "Stop Slideshow")
                          : Translate("action_start_slideshow", "Start Slideshow"));
    Play->SetImageIndex(ToolImageIndex(Show ? TToolImage::StopSlideshow : TToolImage::StartSlideshow));
    Play->SetHint(MakeTitledHint(Play->Caption(), ""));
  }
  FPrevious.set_visible(ButtonsVisible);
  FNext.set_visible(ButtonsVisible);
}

void TSlideShowControl::UpdateButtons() {
  // The slide buttons step only where there is a slide to step to.
  TStorageMindMapEditor& E = FHost.Editor.Editor();
  const TMapSlides& Slides = E.Slides();
  const TMapSlide* Shown = E.SlideMode() ? E.FocusedSlide() : nullptr;
  FNext.set_sensitive(Shown && Shown != Slides.GetLastSlide());
  FPrevious.set_sensitive(Shown && Shown != Slides.GetFirstSlide());
}

}  // namespace iw
