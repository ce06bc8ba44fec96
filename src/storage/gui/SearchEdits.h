// A search-as-you-type box with a drop-down list of results below it, and the document search box
// made of it: typing waits half a second, then the list shows the documents of the current provider
// whose title (or full text) holds the text; choosing a row opens the document. What the box
// decides is in storage/SearchBoxes.h.
#pragma once

#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/liststore.h>
#include <gtkmm/radiomenuitem.h>
#include <gtkmm/treeview.h>
#include <gtkmm/window.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/ClassEx.h"
#include "foundation/gui/EditPopupMenus.h"
#include "foundation/gui/ListViewsEx.h"
#include "platform/MainLoop.h"
#include "storage/SearchBoxes.h"

namespace iw {

class TCustomSearchEdit;
class TMindMapProvider;
class TMindMapSearchInfo;
class TOneShotTimer;
class TSearchCache;

// The drop-down: a list of results that a concrete pair fills and acts on.
class TCustomSearchForm : public Gtk::Window {
 public:
  TCustomSearchForm();
  ~TCustomSearchForm() override;

  void SetEdit(TCustomSearchEdit* Edit) noexcept { FEdit = Edit; }
  TCustomSearchEdit* Edit() const noexcept { return FEdit; }
  const TSearchQueryState& QueryState() const noexcept { return FQuery; }

  // Takes the text; searches when its query differs from the last.
  void SetSearchText(std::string_view Text);
  // What Enter (or an arrow key) in the box does with the list.
  void NavigateFromEdit(TNavigateKey Key);
  // The last row selected when none is, and the list focused.
  void SelectLastResult();
  void CloseDropDown(bool ReturnFocus);
  // Forgets the search and empties the list.
  virtual void ClearResults();

  int RowCount() const;
  int SelectedRow() const;
  std::string RowCaption(int Row) const;
  TListViewEx ListView;

 protected:
  virtual int FirstResultIndex() = 0;
  virtual void OpenResult(int Row) = 0;
  // Searches for QueryState() and fills the list (SetRows).
  virtual void UpdateSearchMatches() = 0;
  void SetRows(const std::vector<std::string>& Captions);
  void SelectResult(int Row);
  void FocusList();
  bool on_key_press_event(GdkEventKey* Event) override;
  void on_hide() override;

 private:
  void OptionsChanged();
  void SelectionChanged();

  TCustomSearchEdit* FEdit = nullptr;
  TSearchQueryState FQuery;
  TSearchBarOptionsObserver FObserver;
  bool FFilling = false;
};

class TCustomSearchEdit : public Gtk::Entry {
 public:
  TCustomSearchEdit();
  ~TCustomSearchEdit() override;

  TSearchEditState State() const noexcept { return FState; }
  // The drop-down, made and placed below the box on first use.
  TCustomSearchForm& SearchForm();
  TCustomSearchForm* SearchFormIfMade() const noexcept { return FForm.get(); }
  TOneShotTimer& SearchTimer() const noexcept { return *FTimer; }
  // The searched texts, the newest first.
  IStringList& History() const noexcept { return *FHistory; }

  void ShowResults();
  virtual void CloseResults(bool ReturnFocus);
  void AddTextToHistory();
  // The drop-down searches the box's text again (after a change of what is searched).
  void UpdateResults();

 protected:
  virtual std::unique_ptr<TCustomSearchForm> CreateSearchForm() = 0;
  virtual void ReturnFocus() = 0;
  void on_changed() override;
  bool on_focus_in_event(GdkEventFocus* Event) override;
  bool on_focus_out_event(GdkEventFocus* Event) override;
  bool on_key_press_event(GdkEventKey* Event) override;

 private:
  void SearchTimerTick();
  void NavigateResults(TNavigateKey Key);

  std::unique_ptr<TOneShotTimer> FTimer;
  std::unique_ptr<TCustomSearchForm> FForm;
  IStringListPtr FHistory;
  TSearchEditState FState = TSearchEditState::sesIdle;
  TPostTarget FPosts;
};

// The document search box's drop-down: the matching documents of the current provider.
class TMindMapsSearchForm : public TCustomSearchForm {
 public:
  TMindMapsSearchForm();
  const std::vector<TMindMapSearchInfo*>& Matches() const noexcept { return FMatches; }
  TMindMapProvider* Provider() const noexcept { return FProvider; }
  // Forgets the provider and its cache: the next search takes the then default provider.
  void ResetProvider();
  void ClearResults() override;

  // Opens a chosen document at the topic that matches (none: "", the document as it opens); the
  // current editor's OpenDocument unless replaced.
  std::function<void(TMindMapProvider* Provider, const std::string& Path, const std::string& TopicGuid)> OnOpen;

 protected:
  int FirstResultIndex() override { return 0; }
  void OpenResult(int Row) override;
  void UpdateSearchMatches() override;

 private:
  TMindMapProvider* FProvider = nullptr;
  TSearchCache* FCache = nullptr;
  std::vector<TMindMapSearchInfo*> FMatches;
};

class TMindMapSearchEdit;

// The standard edit menu of the document search box, followed by the choice of what it searches.
class TIWSearchPopupMenu : public TDefaultEditPopupMenu {
 public:
  bool Prepare() override;
  Gtk::RadioMenuItem *SearchTitlesItem = nullptr, *FullTextSearchItem = nullptr;

 protected:
  friend class TDefaultEditPopupMenu;
  explicit TIWSearchPopupMenu(TMindMapSearchEdit& Edit);
  void BuildItems() override;

 private:
  TMindMapSearchEdit& FEdit;
  bool FMarking = false;
};

class TMindMapSearchEdit : public TCustomSearchEdit {
 public:
  TMindMapSearchEdit();
  TDocumentSearchMode SearchMode() const noexcept { return FMode; }
  void SetSearchMode(TDocumentSearchMode Mode);
  void CloseResults(bool ReturnFocus) override;
  TMindMapsSearchForm& DocumentsForm() { return static_cast<TMindMapsSearchForm&>(SearchForm()); }

 protected:
  std::unique_ptr<TCustomSearchForm> CreateSearchForm() override;
  void ReturnFocus() override;

 private:
  TDocumentSearchMode FMode = TDocumentSearchMode::dsmTitles;
};

}  // namespace iw
