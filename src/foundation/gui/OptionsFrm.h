// The preferences dialog: one modal dialog with a tab per registered page. Each page is a form of
// its own (TOptionsForm) that fills its controls from the option objects before the dialog shows
// and writes them back when the user confirms with OK; Cancel leaves the option objects alone. The
// pages register a page class (title, id, image, whether it is offered, how it is made) with the
// program-wide registry; each showing builds fresh pages and frees them afterwards.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/notebook.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/OptionsPages.h"
#include "foundation/gui/FormEx.h"

namespace iw {

class TImageList;

// One page of the dialog. The dialog calls, in this order: PageShown on every page once all pages
// exist and the dialog has its size, LoadOptions on every page, and after OK ApplyOptions on every
// page (tab order each time). A page may refuse to close through OnCloseQuery; ModalResult() then
// holds the dialog's result.
class TOptionsForm : public TForm {
 public:
  explicit TOptionsForm(std::string_view ClassName, TComponent* AOwner = nullptr);

  // Writes the page's controls back to the option objects.
  virtual void ApplyOptions() {}
  // Fills the page's controls from the option objects.
  virtual void LoadOptions() {}
  virtual void PageShown() {}
};

// What the registry knows of a page without making it: the page's static members. Registering the
// same class twice adds it once (the class is known by the address of its record).
struct TOptionsPageClass {
  std::string ClassName;
  // The tab caption, in the current language.
  std::function<std::string()> GetTitle;
  // The id a caller names the page by.
  std::function<std::string()> GetPageId;
  // A page that answers false gets no tab; unset: always offered.
  std::function<bool()> IsPageAvailable;
  // The tab's image in the registry's image list; -1 none.
  std::function<int()> GetPageImageIndex;
  // Makes the page (a managed widget, placed in its tab by the dialog).
  std::function<TOptionsForm*(TComponent* Owner)> Create;
};

// The record of a page class T, made once: T provides static GetTitle() and GetPageId(), may
// provide static IsPageAvailable() and GetPageImageIndex(), and a constructor taking the owner.
template <class T>
const TOptionsPageClass& OptionsPageClassOf() {
  static const TOptionsPageClass Class = [] {
    TOptionsPageClass C;
    C.ClassName = T::OptionsClassName;
    C.GetTitle = [] { return std::string(T::GetTitle()); };
    C.GetPageId = [] { return std::string(T::GetPageId()); };
    if constexpr (requires { T::IsPageAvailable(); }) C.IsPageAvailable = [] { return T::IsPageAvailable(); };
    if constexpr (requires { T::GetPageImageIndex(); }) C.GetPageImageIndex = [] { return T::GetPageImageIndex(); };
    C.Create = [](TComponent* Owner) -> TOptionsForm* { return Gtk::make_managed<T>(Owner); };
    return C;
  }();
  return Class;
}

// The tab sheet that holds one page.
class TOptionsTab : public Gtk::Box {
 public:
  TOptionsTab();
  std::string PageId;
  TOptionsForm* Page = nullptr;
  // The caption shown on the tab (the page's title as it stands, "&" included).
  std::string Caption;
};

class TOptionsShellForm : public TFormEx {
 public:
  TOptionsShellForm();
  ~TOptionsShellForm() override;

  Gtk::Notebook PageControl;
  Gtk::Button OkBtn;
  Gtk::Button CancelBtn;

  bool AutoSizePages = false;
  // Runs after every page applied its values (OK only).
  std::function<void(TOptionsShellForm& Sender)> OnApply;

  // Selects the first tab whose page id matches Id (SameOptionsPageId); nothing for an empty id or
  // no match.
  void SelectPageById(std::string_view Id);

  // The tabs and their pages in tab order.
  const std::vector<TOptionsTab*>& Tabs() const noexcept { return FTabs; }
  TOptionsForm* Page(int Index) const;
  int PageCount() const noexcept { return static_cast<int>(FTabs.size()); }
  int ActivePageIndex() const;
  void SetActivePageIndex(int Index);
  // The page of the given id (SameOptionsPageId); nullptr for none.
  TOptionsForm* FindPage(std::string_view Id) const;

  // Builds the tabs and pages of Classes (in order), using Images for the tab images (may be null).
  void CreatePages(const std::vector<const TOptionsPageClass*>& Classes, const TImageList* Images);
  // Shows OK only: it closes the dialog with mrCancel.
  void SetOkOnly();

 private:
  friend class TOptionsRegistry;
  bool ShellCloseQuery();
  void LayoutButtons();
  Gtk::Box FClient{Gtk::ORIENTATION_HORIZONTAL};
  Gtk::Box FButtons{Gtk::ORIENTATION_VERTICAL};
  std::vector<TOptionsTab*> FTabs;
  bool FOkOnly = false;
};

class TOptionsRegistry {
 public:
  TOptionsShellFormData Data;
  // The tab that was active when the dialog was last confirmed; -1 before.
  int LastPageIndex = -1;
  // Copied to every dialog the registry shows.
  std::function<void(TOptionsShellForm& Sender)> OnApply;
  // The tab images as they are when a dialog is built (not owned; null or empty: none). Asked for at
  // each dialog, because the images live no longer than the start of the program that made them.
  std::function<const TImageList*()> Images;

  // Appends the class unless it is registered already.
  void RegisterPage(const TOptionsPageClass& Page);
  void UnregisterPage(const TOptionsPageClass& Page);
  const std::vector<const TOptionsPageClass*>& Pages() const noexcept { return FPages; }

  // Builds a fresh dialog with its pages, opens it on StartPageId's page (see OptionsStartPage),
  // lets every page load, shows it modally and, on OK, lets every page apply and then runs
  // OnApply. True when the user confirmed with OK. The dialog and its pages are freed afterwards,
  // also when a step throws (the exception then reaches the caller).
  bool ShowOptions(std::string_view StartPageId);

  // Called with the dialog once its pages have loaded, just before it runs modally (tests and
  // tools look at it there); unset normally.
  std::function<void(TOptionsShellForm& Shell)> OnShellReady;

 private:
  std::vector<const TOptionsPageClass*> FPages;
};

// The program-wide registry, made on first use.
TOptionsRegistry& OptionsRegistry();
// RegisterPage on the program-wide registry.
void RegisterOptionsPage(const TOptionsPageClass& Page);

// The page ids of the program's pages.
inline constexpr std::string_view AboutPageId = "About";
inline constexpr std::string_view GeneralPageId = "General";
inline constexpr std::string_view SnapOptionsPageId = "SnapOptions";
inline constexpr std::string_view VisualStylePageId = "Visual style";
inline constexpr std::string_view ImageOptionsPageId = "ImageOptions";
inline constexpr std::string_view ShortcutsPageId = "Shortcuts";
inline constexpr std::string_view AdvancedPageId = "Advanced";

}  // namespace iw
