// The preferences dialog and its registry.
#include "foundation/gui/OptionsFrm.h"

#include <gtkmm/label.h>

#include <algorithm>
#include <exception>

#include "foundation/Localization.h"
#include "foundation/ScopeExit.h"
#include "foundation/gui/ControlSizing.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/gui/ImageListViews.h"

namespace iw {

namespace {

// The designed client size of the dialog at 96 dpi.
constexpr int DesignedClientWidth = 523;
constexpr int DesignedClientHeight = 488;
// A lower bound only: LayoutButtons widens both buttons when a translated caption needs more.
constexpr int DesignedOkWidth = 73;

}  // namespace

TOptionsForm::TOptionsForm(std::string_view ClassName, TComponent* AOwner) : TForm(ClassName, AOwner) {}

TOptionsTab::TOptionsTab() : Gtk::Box(Gtk::ORIENTATION_VERTICAL) {}

// Builds the frame without pages: the notebook takes the spare width and the button column stands
// to its right. CreatePages adds the tabs afterwards.
TOptionsShellForm::TOptionsShellForm() : TFormEx("TOptionsShellForm") {
  SetBorderStyle(TFormBorderStyle::bsDialog);
  SetPosition(TPosition::poOwnerFormCenter);
  PageControl.set_scrollable(true);
  PageControl.set_hexpand(true);
  PageControl.set_vexpand(true);
  PageControl.set_name("PageControl");
  OkBtn.set_name("OkBtn");
  CancelBtn.set_name("CancelBtn");
  // With OK only, the button answers mrCancel, so ShowOptions takes the dialog as not confirmed
  // and applies nothing.
  OkBtn.signal_clicked().connect([this] { SetModalResult(FOkOnly ? mrCancel : mrOk); });
  CancelBtn.signal_clicked().connect([this] { SetModalResult(mrCancel); });
  FButtons.set_spacing(ScaleToScreen(5));
  FButtons.set_valign(Gtk::ALIGN_START);
  FButtons.pack_start(OkBtn, Gtk::PACK_SHRINK);
  FButtons.pack_start(CancelBtn, Gtk::PACK_SHRINK);
  FClient.pack_start(PageControl, Gtk::PACK_EXPAND_WIDGET);
  FClient.pack_start(FButtons, Gtk::PACK_SHRINK);
  pack_start(FClient, Gtk::PACK_EXPAND_WIDGET);
  SetDefaultButton(&OkBtn);
  SetCancelButton(&CancelBtn);
  OnCloseQuery = [this] { return ShellCloseQuery(); };
  LayoutButtons();
  show_all_children();
}

TOptionsShellForm::~TOptionsShellForm() = default;

void TOptionsShellForm::LayoutButtons() {
  OkBtn.set_label(Translate("ok_button_title", "OK"));
  CancelBtn.set_label(Translate("cancel_button_title", "Cancel"));
  const int M = ScaleToScreen(8);
  // Both buttons get the width of the widest need: with a scaled design width of 73 and ideal
  // widths of 60 and 90, both become 90.
  const int W = std::max({ScaleToScreen(DesignedOkWidth), GetIdealButtonWidth(OkBtn), GetIdealButtonWidth(CancelBtn)});
  OkBtn.set_size_request(W, -1);
  CancelBtn.set_size_request(W, -1);
  FButtons.set_margin_start(M);
  FButtons.set_margin_end(M);
  FButtons.set_margin_top(M);
}

void TOptionsShellForm::SetOkOnly() {
  CancelBtn.hide();
  // Keeps a later show_all on the dialog from bringing the hidden button back.
  CancelBtn.set_no_show_all(true);
  FOkOnly = true;
  SetDefaultButton(nullptr);
  SetCancelButton(&OkBtn);
}

// Adds one tab for each offered class and then settles the widths. Tab indexes count offered pages
// only: if the second of three classes is unavailable, the third gets index 1. AutoSizePages is
// read here, so it must be set before the call.
void TOptionsShellForm::CreatePages(const std::vector<const TOptionsPageClass*>& Classes, const TImageList* Images) {
  const int Border = ScaleToScreen(8);
  for (const TOptionsPageClass* Class : Classes) {
    if (Class->IsPageAvailable && !Class->IsPageAvailable()) continue;
    auto* Tab = Gtk::make_managed<TOptionsTab>();
    TOptionsForm* Page = Class->Create(this);
    Tab->Page = Page;
    // The page is a form of its own placed inside a tab, so it gives up its border and its own
    // positioning.
    Page->SetBorderStyle(TFormBorderStyle::bsNone);
    Page->SetPosition(TPosition::poDesigned);
    Page->SetParentContainer(Tab);
    if (AutoSizePages) Tab->set_border_width(Border);
    // The title shows as it stands: a plain label has no mnemonic, so "&" is itself.
    Tab->Caption = Class->GetTitle();
    Tab->PageId = Class->GetPageId();
    auto* Label = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, ScaleToScreen(4));
    const int ImageIndex = Class->GetPageImageIndex ? Class->GetPageImageIndex() : -1;
    // Without a list, or with an index outside it, the tab shows its caption alone.
    if (Images && ImageIndex >= 0 && ImageIndex < Images->Count())
      Label->pack_start(*Gtk::make_managed<TImageListIcon>(Images, ImageIndex), Gtk::PACK_SHRINK);
    Label->pack_start(*Gtk::make_managed<Gtk::Label>(Tab->Caption), Gtk::PACK_SHRINK);
    Label->show_all();
    Tab->show_all();
    PageControl.append_page(*Tab, *Label);
    // Pushed in step with append_page, so an index into FTabs is also the notebook's page index.
    // The pointers are borrowed: the tabs are managed widgets that the notebook frees.
    FTabs.push_back(Tab);
  }
  // Every tab shows at once, without scroll arrows: the notebook is at least as wide as its tabs
  // need in one row (measured without scrolling), and its pages as wide as they need. The arrows
  // stay for a screen too narrow for that.
  int TabsWidth = 0, TabsNatural = 0;
  PageControl.set_scrollable(false);
  PageControl.get_preferred_width(TabsWidth, TabsNatural);
  PageControl.set_scrollable(true);
  if (const TRect Screen = PrimaryWorkArea(); !Screen.IsEmpty()) {
    int ButtonsWidth = 0, ButtonsNatural = 0;
    FButtons.get_preferred_width(ButtonsWidth, ButtonsNatural);
    // Leaves room for the button column: on a work area 1024 wide with buttons needing 90, tabs
    // that want 1200 get 934. An empty work area sets no limit.
    TabsWidth = std::min(TabsWidth, Screen.Width() - ButtonsNatural);
  }
  PageControl.set_size_request(TabsWidth, -1);
  if (!AutoSizePages) {
    // The designed size; with AutoSizePages the window takes the natural size of its largest page.
    FClient.set_size_request(ScaleToScreen(DesignedClientWidth), ScaleToScreen(DesignedClientHeight));
  }
  for (TOptionsTab* Tab : FTabs) Tab->Page->PageShown();
}

TOptionsForm* TOptionsShellForm::Page(int Index) const {
  return Index >= 0 && Index < PageCount() ? FTabs[static_cast<std::size_t>(Index)]->Page : nullptr;
}

int TOptionsShellForm::ActivePageIndex() const {
  // GTK answers -1 while the notebook has no pages.
  return PageControl.get_current_page();
}

void TOptionsShellForm::SetActivePageIndex(int Index) {
  // GTK would take a negative number as the last page; the check makes an index out of range leave
  // the selection alone.
  if (Index >= 0 && Index < PageCount()) PageControl.set_current_page(Index);
}

void TOptionsShellForm::SelectPageById(std::string_view Id) {
  std::vector<std::string> Ids;
  for (const TOptionsTab* Tab : FTabs) Ids.push_back(Tab->PageId);
  SetActivePageIndex(FindOptionsPage(Ids, Id));
}

TOptionsForm* TOptionsShellForm::FindPage(std::string_view Id) const {
  for (const TOptionsTab* Tab : FTabs)
    if (SameOptionsPageId(Tab->PageId, Id)) return Tab->Page;
  return nullptr;
}

// Asks the pages in tab order, each after receiving the dialog's result, and stops at the first
// refusal. Pages before the refusing one have then been asked already and are asked again at the
// next attempt to close.
bool TOptionsShellForm::ShellCloseQuery() {
  try {
    for (TOptionsTab* Tab : FTabs) {
      Tab->Page->SetModalResult(ModalResult());
      if (Tab->Page->OnCloseQuery && !Tab->Page->OnCloseQuery()) return false;
    }
    return true;
  } catch (...) {
    HandleException(std::current_exception());
    // A page that throws counts as refusing. Clearing the result keeps the dialog from carrying an
    // OK or Cancel that was not carried out.
    SetModalResult(mrNone);
    return false;
  }
}

void TOptionsRegistry::RegisterPage(const TOptionsPageClass& Page) {
  // Compares and keeps addresses, not copies, so a record must live as long as it is registered;
  // the static ones from OptionsPageClassOf do.
  if (std::find(FPages.begin(), FPages.end(), &Page) == FPages.end()) FPages.push_back(&Page);
}

void TOptionsRegistry::UnregisterPage(const TOptionsPageClass& Page) {
  std::erase(FPages, &Page);
}

bool TOptionsRegistry::ShowOptions(std::string_view StartPageId) {
  auto Shell = std::make_unique<TOptionsShellForm>();
  if (Data.OkOnly) Shell->SetOkOnly();
  if (!Data.Caption.empty()) Shell->SetCaption(Data.Caption);
  // Has to precede CreatePages, which chooses borders and the size request by it.
  Shell->AutoSizePages = Data.AutoSizePages;
  Shell->CreatePages(FPages, Images ? Images() : nullptr);
  // A dimension of 0 or less is passed as -1, which leaves it to the dialog's natural size.
  if (Data.ClientWidth > 0 || Data.ClientHeight > 0)
    Shell->set_size_request(Data.ClientWidth > 0 ? Data.ClientWidth : -1,
                            Data.ClientHeight > 0 ? Data.ClientHeight : -1);
  std::vector<std::string> Ids;
  for (const TOptionsTab* Tab : Shell->Tabs()) Ids.push_back(Tab->PageId);
  Shell->SetActivePageIndex(OptionsStartPage(Ids, LastPageIndex, StartPageId));
  Shell->OnApply = OnApply;
  for (TOptionsTab* Tab : Shell->Tabs()) Tab->Page->LoadOptions();
  if (OnShellReady) OnShellReady(*Shell);
  // Leaves before any page applies, and LastPageIndex keeps its earlier value.
  if (Shell->ShowModal() != mrOk) return false;
  // Every page applies, including those the user never opened; LoadOptions has filled them all.
  for (TOptionsTab* Tab : Shell->Tabs()) Tab->Page->ApplyOptions();
  // Runs the dialog's own copy, so a handler that OnShellReady replaced on the shell is the one
  // used.
  if (Shell->OnApply) Shell->OnApply(*Shell);
  LastPageIndex = Shell->ActivePageIndex();
  return true;
}

TOptionsRegistry& OptionsRegistry() {
  // Made at the first call, so pages may register during static initialisation in whatever order
  // the program's files are initialised.
  static TOptionsRegistry Registry;
  return Registry;
}

void RegisterOptionsPage(const TOptionsPageClass& Page) {
  OptionsRegistry().RegisterPage(Page);
}

}  // namespace iw
