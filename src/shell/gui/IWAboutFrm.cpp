// The About page and the application menu's commands.
#include "shell/gui/IWAboutFrm.h"

#include <glibmm/markup.h>

#include <algorithm>

#include "exchange/IWMailers.h"
#include "foundation/FileUtil.h"
#include "foundation/HttpDownloads.h"
#include "foundation/Localization.h"
#include "foundation/ToolImages.h"
#include "foundation/UrlRedirectors.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/MapPictures.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "shell/AboutInfo.h"
#include "shell/IWApps.h"
#include "shell/UpdateChecks.h"
#include "shell/gui/ProgramOptions.h"

namespace iw {

namespace {

// The colour of the edition, version and form lines ($987B1A as the Windows colour value).
constexpr const char* AboutTextColor = "#1A7B98";
// The picture's side at 96 dpi.
constexpr int PictureSize = 96;

}  // namespace

std::string TIWAboutForm::GetTitle() {
  return Translate("menu_about_condensed", "About");
}

TIWAboutForm::TIWAboutForm(TComponent* AOwner) : TOptionsForm("TIWAboutForm", AOwner) {
  const int M = ScaleToScreen(16);
  set_border_width(static_cast<guint>(M));
  set_spacing(ScaleToScreen(4));
  set_size_request(ScaleToScreen(489), ScaleToScreen(398));

  // The product picture, centred above the edition line.
  std::string Svg;
  // A missing resource or an SVG that can't be read leaves FPicture empty. The page still opens,
  // with a blank square where the picture would be.
  if (ReadProgramResource("icons/" + std::string(ProductIconResource) + ".svg", Svg)) {
    try {
      FPicture = TImageSurface::CreateFromSVGData(Svg, CAIRO_FORMAT_ARGB32, 1.0);
    } catch (const Exception&) {
    }
  }
  const int Side = ScaleToScreen(PictureSize);
  Image.set_size_request(Side, Side);
  Image.set_halign(Gtk::ALIGN_CENTER);
  Image.signal_draw().connect([this, Side](const Cairo::RefPtr<Cairo::Context>& Cr) {
    // Without a picture nothing is painted. The size test also keeps the divisions below from
    // dividing by zero.
    if (!FPicture || FPicture->GetWidth() <= 0 || FPicture->GetHeight() <= 0) return true;
    cairo_t* C = Cr->cobj();
    // The smaller ratio fits the whole picture into the square with its proportions kept. With
    // Side 96 and a picture of 192 by 128 the ratios are 0.5 and 0.75, so S is 0.5 and the picture
    // is drawn 96 by 64 from the top left corner.
    const double S = std::min(double(Side) / FPicture->GetWidth(), double(Side) / FPicture->GetHeight());
    cairo_scale(C, S, S);
    cairo_set_source_surface(C, FPicture->Handle(), 0, 0);
    cairo_paint(C);
    return true;
  });
  pack_start(Image, Gtk::PACK_SHRINK);

  const Gdk::RGBA Color(AboutTextColor);
  EditionLbl.set_text(EditionText());
  VersionLbl.set_text(VersionTextOf(GetModuleFileNameStr()));
  const TIdeaweaveApp* App = IdeaweaveApp();
  // Without an application object the line shows the text of the multi-window form.
  AppStyleLabel.set_text(AppStyleText(App && App->SingleWindow()));
  Pango::AttrList Large;
  auto Bold = Pango::Attribute::create_attr_weight(Pango::WEIGHT_BOLD);
  Large.insert(Bold);
  auto Size = Pango::Attribute::create_attr_scale(1.4);
  Large.insert(Size);
  EditionLbl.set_attributes(Large);
  // Right-aligned with each other, the form line under the version.
  for (Gtk::Label* L : {&EditionLbl, &VersionLbl, &AppStyleLabel}) {
    L->override_color(Color);
    L->set_xalign(1);
    // Only the version can be selected, so that the user can copy it.
    L->set_selectable(L == &VersionLbl);
    pack_start(*L, Gtk::PACK_SHRINK);
  }

  const std::string Home = UrlRedirector().FindUrl("home");
  HomePageLbl.SetText(UrlRedirector().FindUrl("home"));
  HomePageLbl.set_halign(Gtk::ALIGN_END);
  HomePageLbl.set_margin_top(ScaleToScreen(8));
  // The link takes the menu command's path, so a failure to open the page reaches the same
  // exception handler. The false has no effect here, because HomeItem doesn't look at the form.
  HomePageLbl.OnClick = [] { RunApplicationMenuItem("HomeItem", false); };
  pack_start(HomePageLbl, Gtk::PACK_SHRINK);

  Memo.set_editable(false);
  Memo.set_cursor_visible(false);
  Memo.set_wrap_mode(Gtk::WRAP_WORD);
  Memo.set_margin_top(ScaleToScreen(12));
  Memo.get_buffer()->set_text(CopyrightText(CurrentYear()));
  pack_start(Memo, Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
}

// ---- The application menu

bool ApplicationMenuOffers(std::string_view Name) {
  // The one item whose presence depends on the program's state, so it is answered before the fixed
  // names.
  if (Name == "UpdatesItem") return UpdateCheckerClass().IsSupported();
  return Name == "AboutItem" || Name == "HelpItem" || Name == "HomeItem" || Name == "YouTubeItem" ||
         Name == "MailItem" || Name == "OptionsItem";
}

// Looks the name up without asking ApplicationMenuOffers. UpdatesItem has no row, so it gets -1
// even when the menu offers it.
int ApplicationMenuImageIndex(std::string_view Name) {
  static constexpr struct {
    std::string_view Name;
    TToolImage Image;
  } Images[] = {{"AboutItem", TToolImage::Local}, {"HelpItem", TToolImage::Help},
                {"HomeItem", TToolImage::Home},   {"YouTubeItem", TToolImage::Video},
                {"MailItem", TToolImage::Mail},   {"OptionsItem", TToolImage::Properties}};
  for (const auto& I : Images)
    if (I.Name == Name) return ToolImageIndex(I.Image);
  return -1;
}

bool RunApplicationMenuItem(std::string_view Name, bool SingleWindow) {
  // Because of this test, an update command the checker doesn't support returns false and runs
  // nothing.
  if (!ApplicationMenuOffers(Name)) return false;
  try {
    if (Name == "AboutItem") {
      ShowProgramOptions(AboutPageId);
    } else if (Name == "HelpItem") {
      UrlRedirector().OpenUrl("support-windows");
    } else if (Name == "HomeItem") {
      UrlRedirector().OpenUrl("home");
    } else if (Name == "YouTubeItem") {
      OpenWebAddress(YouTubeChannelAddress);
    } else if (Name == "MailItem") {
      const TIdeaweaveApp* App = IdeaweaveApp();
      // The form picks the feedback address. The caller's SingleWindow counts only while there is
      // no application object.
      OpenMailAddress(ProgramFeedbackMailAddress(App ? App->SingleWindow() : SingleWindow));
    } else if (Name == "UpdatesItem") {
      UpdateCheckerClass().CheckNow();
    } else if (Name == "OptionsItem") {
      ShowProgramOptions(GeneralPageId);
    }
  } catch (...) {
    // The error is reported here and goes no further, so the result is still true: it says that
    // the name was an item, not that the command succeeded.
    HandleException(std::current_exception());
  }
  return true;
}

}  // namespace iw
