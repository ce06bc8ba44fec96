// The search box, its drop-down and the document search box.
#include "storage/gui/SearchEdits.h"

#include <gdk/gdkkeysyms.h>
#include <gdkmm/display.h>
#include <gdkmm/seat.h>
#include <gtkmm/box.h>
#include <gtkmm/menu.h>
#include <gtkmm/radiomenuitem.h>
#include <gtkmm/separatormenuitem.h>

#include "foundation/ActionListStates.h"
#include "foundation/EditorInterfaces.h"
#include "foundation/Localization.h"
#include "foundation/Timers.h"
#include "platform/Notices.h"
#include "platform/Screen.h"
#include "platform/SysUtils.h"
#include "storage/Providers.h"
#include "storage/SearchCaches.h"

namespace iw {

namespace {

// Unscaled, like DropDownHeight; SearchForm passes both through ScaleToScreen before placing the
// window.
constexpr int DropDownWidth = 401;
constexpr int DropDownHeight = 601;

// Whether the pointer is over the shown window: a click into the drop-down takes the focus from the
// box before the click itself arrives, and the window manager may activate the drop-down later
// still.
bool PointerOver(Gtk::Window& Window) {
  // A window that was never realized has no Gdk window, and so no origin to compare with.
  Glib::RefPtr<Gdk::Window> W = Window.get_window();
  if (!W || !Window.get_visible()) return false;
  Glib::RefPtr<Gdk::Seat> Seat = Window.get_display()->get_default_seat();
  Glib::RefPtr<Gdk::Device> Pointer = Seat ? Seat->get_pointer() : Glib::RefPtr<Gdk::Device>();
  if (!Pointer) return false;
  int PX = 0, PY = 0, X = 0, Y = 0;
  // Both positions are in root coordinates, so they can be compared directly. The right and bottom
  // edges are exclusive: an origin of 100 and a width of 401 take PX from 100 to 500.
  Pointer->get_position(PX, PY);
  W->get_origin(X, Y);
  return PX >= X && PY >= Y && PX < X + W->get_width() && PY < Y + W->get_height();
}

}  // namespace

// ---- TCustomSearchForm

TCustomSearchForm::TCustomSearchForm() : Gtk::Window(Gtk::WINDOW_TOPLEVEL) {
  set_type_hint(Gdk::WINDOW_TYPE_HINT_UTILITY);
  set_skip_taskbar_hint(true);
  set_keep_above(true);
  // The box must keep the keyboard focus while the list appears beside it, or typing would stop at
  // the first result.
  set_focus_on_map(false);
  ListView.set_headers_visible(false);
  ListView.AddColumn("");
  ListView.SetReadOnly(true);
  ListView.SetEmptyListText("Enter search text - no search matches available");
  ListView.get_selection()->set_mode(Gtk::SELECTION_SINGLE);
  // Selecting a row already opens it, through SelectionChanged; activating a row therefore has
  // nothing left to do but close the drop-down.
  ListView.get_selection()->signal_changed().connect([this] { SelectionChanged(); });
  ListView.signal_row_activated().connect(
      [this](const Gtk::TreeModel::Path&, Gtk::TreeViewColumn*) { CloseDropDown(true); });
  auto* Box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  Box->pack_start(ListView, Gtk::PACK_EXPAND_WIDGET);
  add(*Box);
  Box->show_all();
  FObserver.OnChange = [this](TSearchBarOptionsObserver&) { OptionsChanged(); };
  // Virtual, but called from the constructor: this class's own ClearResults runs, as a derived
  // form does not exist yet.
  ClearResults();
}

TCustomSearchForm::~TCustomSearchForm() = default;

int TCustomSearchForm::RowCount() const {
  return ListView.ItemCount();
}

int TCustomSearchForm::SelectedRow() const {
  return ListView.ItemIndex();
}

std::string TCustomSearchForm::RowCaption(int Row) const {
  if (Row < 0 || Row >= RowCount()) return {};
  return ListView.Caption(Row);
}

// Replaces the rows with FFilling set, so that selection changes caused by clearing and adding are
// not taken for the user's choice and open nothing. Afterwards no row is selected.
void TCustomSearchForm::SetRows(const std::vector<std::string>& Captions) {
  FFilling = true;
  ListView.Clear();
  for (const std::string& C : Captions) ListView.AddItem(C);
  ListView.get_selection()->unselect_all();
  FFilling = false;
}

// The query is forgotten along with the rows, so that the same text given again counts as a new
// search. UpdateResults relies on this.
void TCustomSearchForm::ClearResults() {
  FQuery.Clear();
  SetRows({});
}

void TCustomSearchForm::SetSearchText(std::string_view Text) {
  if (FQuery.SetSearchText(Text)) UpdateSearchMatches();
}

// The raw text is taken again under the new options. SetSearchText searches only when the query
// differs, so the second call makes sure the list is refreshed even when it does not.
void TCustomSearchForm::OptionsChanged() {
  SetSearchText(FQuery.RawText());
  UpdateSearchMatches();
}

void TCustomSearchForm::SelectResult(int Row) {
  if (Row < 0 || Row >= RowCount()) return;
  // A top-level row's path is just its number as text: row 3 is "3".
  const Gtk::TreeModel::Path Path(std::to_string(Row));
  ListView.set_cursor(Path);
  ListView.get_selection()->select(Path);
}

void TCustomSearchForm::FocusList() {
  present();
  ListView.grab_focus();
}

// The free function of the same name decides the step from the row count and the selection; this
// method carries it out. The full qualification is needed because the member's name hides the
// function's.
void TCustomSearchForm::NavigateFromEdit(TNavigateKey Key) {
  const TNavigateStep Step = ::iw::NavigateFromEdit(RowCount(), SelectedRow(), FirstResultIndex(), Key);
  if (Step.SelectRow >= 0) {
    // A row that Enter opens in the next step is opened once, not also by its selection.
    FFilling = Step.OpenAndClose;
    SelectResult(Step.SelectRow);
    FFilling = false;
  }
  if (Step.OpenAndClose) {
    // Read after the selection above, so it is the newly selected row when the step chose one.
    OpenResult(SelectedRow());
    CloseDropDown(true);
  } else if (Step.FocusList) {
    FocusList();
  }
}

// In an empty list the row asked for is -1, which SelectResult ignores. Otherwise the selection
// made here opens that row, since FFilling is not set.
void TCustomSearchForm::SelectLastResult() {
  if (SelectedRow() < 0) SelectResult(RowCount() - 1);
  FocusList();
}

// With a box attached the closing goes through it, as it also has to record the history, empty its
// text and pass on the focus. Hiding the window is enough when there is none.
void TCustomSearchForm::CloseDropDown(bool ReturnFocus) {
  if (FEdit)
    FEdit->CloseResults(ReturnFocus);
  else
    hide();
}

// Runs for clicks and for arrow keys in the list alike, so moving through the rows opens each
// result in turn. A cleared selection gives -1 and opens nothing.
void TCustomSearchForm::SelectionChanged() {
  if (FFilling) return;
  const int Row = SelectedRow();
  if (Row >= 0) OpenResult(Row);
}

bool TCustomSearchForm::on_key_press_event(GdkEventKey* Event) {
  switch (Event->keyval) {
    case GDK_KEY_Tab:
      // Tab goes back to the box and leaves the list up: the box is still in sesOpen, so its
      // focus-in handler does not show the results again.
      if (FEdit) {
        if (auto* Top = dynamic_cast<Gtk::Window*>(FEdit->get_toplevel())) Top->present();
        FEdit->grab_focus();
      }
      return true;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_Escape:
    case GDK_KEY_space:
      // Enter and Space need not open anything here, because the row was opened when it was
      // selected.
      CloseDropDown(true);
      return true;
    default:
      return Gtk::Window::on_key_press_event(Event);
  }
}

// Reached in two ways. When CloseResults hides the window, the state is already sesClosing and the
// nested call returns early. When the window is closed directly, the state is still sesOpen and
// this call does the whole closing.
void TCustomSearchForm::on_hide() {
  Gtk::Window::on_hide();
  if (FEdit) FEdit->CloseResults(true);
  ClearResults();
}

// ---- TCustomSearchEdit

TCustomSearchEdit::TCustomSearchEdit() : FHistory(TIStringList::Create()) {
  FTimer = std::make_unique<TOneShotTimer>();
  FTimer->SetInterval(SearchEditDelayMs);
  FTimer->OnTimer = [this](TTimerPoolComponent&) { SearchTimerTick(); };
  set_placeholder_text("Search...");
}

// The timer goes first so that no tick arrives during destruction. The form is detached before it
// is destroyed, so that its on_hide cannot call back into a half-destroyed box.
TCustomSearchEdit::~TCustomSearchEdit() {
  FTimer.reset();
  if (FForm) FForm->SetEdit(nullptr);
  FForm.reset();
}

// Size and position are worked out once, when the form is made; later calls return the same window
// where it is.
TCustomSearchForm& TCustomSearchEdit::SearchForm() {
  if (!FForm) {
    FForm = CreateSearchForm();
    FForm->SetEdit(this);
    if (auto* Top = dynamic_cast<Gtk::Window*>(get_toplevel())) FForm->set_transient_for(*Top);
    int X = 0, Y = 0;
    if (Glib::RefPtr<Gdk::Window> W = get_window()) W->get_origin(X, Y);
    const Gtk::Allocation A = get_allocation();
    // An entry without a window of its own reports its parent's, so its offset inside that window
    // is added. With an origin of (100, 50), an allocation at (10, 20) and a height of 30, the
    // corner is (110, 100), the box's lower left.
    const TPoint Corner{X + (get_has_window() ? 0 : A.get_x()),
                        Y + (get_has_window() ? 0 : A.get_y()) + A.get_height()};
    const TRect R = DropDownBounds(Corner, ScaleToScreen(DropDownWidth), ScaleToScreen(DropDownHeight), 0, 0,
                                   GetMonitorWorkArea(Corner));
    FForm->move(R.Left, R.Top);
    FForm->resize(R.Width(), R.Height());
    FForm->SetSearchText(get_text().raw());
  }
  return *FForm;
}

// The state becomes sesOpen before the window is shown, so focus events during showing do not
// start a second opening. The pending timer is dropped because the search is made right here.
void TCustomSearchEdit::ShowResults() {
  FTimer->SetEnabled(false);
  FState = TSearchEditState::sesOpen;
  TCustomSearchForm& Form = SearchForm();
  Form.set_focus_on_map(false);
  Form.show();
  Form.SetSearchText(get_text().raw());
}

void TCustomSearchEdit::AddTextToHistory() {
  AddToHistoryList(get_text().raw(), *FHistory, SearchHistoryMax);
}

// Does nothing unless the results are open. The sesClosing state in between stops the nested call
// from the form's on_hide, and keeps a focus-in event from opening the list again before the focus
// has moved on.
void TCustomSearchEdit::CloseResults(bool ReturnFocusToo) {
  FTimer->SetEnabled(false);
  if (FState != TSearchEditState::sesOpen) return;
  // Must come before the text is emptied below.
  AddTextToHistory();
  FState = TSearchEditState::sesClosing;
  if (FForm) FForm->hide();
  set_text("");
  // Emptying the text ran on_changed, which started the timer again.
  FTimer->SetEnabled(false);
  if (ReturnFocusToo || has_focus()) ReturnFocus();
  FState = TSearchEditState::sesIdle;
}

void TCustomSearchEdit::UpdateResults() {
  if (!FForm) return;
  // Without this the unchanged text would count as the same query, and SetSearchText would not
  // search.
  FForm->ClearResults();
  FForm->SetSearchText(get_text().raw());
}

void TCustomSearchEdit::on_changed() {
  Gtk::Entry::on_changed();
  FTimer->SetEnabled(true);
}

// A tick that finds the drop-down missing or hidden is dropped; ShowResults takes the current text
// anyway.
void TCustomSearchEdit::SearchTimerTick() {
  if (FForm && FForm->get_visible()) FForm->SetSearchText(get_text().raw());
}

bool TCustomSearchEdit::on_focus_in_event(GdkEventFocus* Event) {
  const bool Result = Gtk::Entry::on_focus_in_event(Event);
  // Only from sesIdle: focus coming back from the open list, or arriving during closing, must not
  // open it anew.
  if (FState == TSearchEditState::sesIdle) ShowResults();
  return Result;
}

bool TCustomSearchEdit::on_focus_out_event(GdkEventFocus* Event) {
  const bool Result = Gtk::Entry::on_focus_out_event(Event);
  FTimer->SetEnabled(false);
  // Where the focus went is known once it arrived: the result list keeps the drop-down.
  FPosts.Post([this] {
    // The results may have been closed, or the box focused again, between the event and this
    // posted call.
    if (FState != TSearchEditState::sesOpen || has_focus()) return;
    if (FForm && (FForm->is_active() || PointerOver(*FForm))) return;
    // The box has lost the focus by now, so with false ReturnFocus is not called and the focus
    // stays where the user put it.
    CloseResults(false);
  });
  return Result;
}

// Searches at once instead of waiting for the timer, so that the key acts on results for the text
// as it stands now. The list is opened first if it was closed while the box kept the focus.
void TCustomSearchEdit::NavigateResults(TNavigateKey Key) {
  AddTextToHistory();
  if (FState != TSearchEditState::sesOpen) ShowResults();
  SearchForm().SetSearchText(get_text().raw());
  SearchForm().NavigateFromEdit(Key);
}

bool TCustomSearchEdit::on_key_press_event(GdkEventKey* Event) {
  // Only these three modifiers count, so Caps Lock or Num Lock does not change what a key does.
  const guint Mods = Event->state & (GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK);
  switch (Event->keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
      NavigateResults(TNavigateKey::nkEnter);
      return true;
    case GDK_KEY_Up:
    case GDK_KEY_Down:
      NavigateResults(TNavigateKey::nkArrow);
      return true;
    case GDK_KEY_Escape:
      if (Mods != 0) break;
      // Two steps: the first Escape empties the text and keeps the list, the next one closes it.
      if (!get_text().empty())
        set_text("");
      else
        CloseResults(true);
      return true;
    case GDK_KEY_End:
      // Plain End is left to the entry, which moves the cursor.
      if (Mods != GDK_CONTROL_MASK) break;
      AddTextToHistory();
      SearchForm().SelectLastResult();
      return true;
    default:
      break;
  }
  return Gtk::Entry::on_key_press_event(Event);
}

// ---- The document search box

TMindMapsSearchForm::TMindMapsSearchForm() {
  ListView.SetEmptyListText(Translate("map_list_no_search_matches", "No search matches"));
  set_title(Translate("action_search_mind_map", "Search Mind Map"));
  OnOpen = [](TMindMapProvider* Provider, const std::string& Path, const std::string& TopicGuid) {
    if (IMindMapEditorInterfacePtr Editor = CurrentEditor()) Editor->OpenDocument(Provider, Path, TopicGuid);
  };
}

// The two are dropped together, since the cache was obtained from the provider.
void TMindMapsSearchForm::ResetProvider() {
  FProvider = nullptr;
  FCache = nullptr;
}

// Matches and rows are emptied together because a row number is used as an index into FMatches.
void TMindMapsSearchForm::ClearResults() {
  FMatches.clear();
  TCustomSearchForm::ClearResults();
}

// The provider is the default one, or else that of the current editor's storage, and is kept until
// ResetProvider. A failure is reported and leaves FMatches empty, so the list is emptied too
// instead of showing results of an earlier text.
void TMindMapsSearchForm::UpdateSearchMatches() {
  FMatches.clear();
  try {
    if (!FProvider) FProvider = MindMapProviders().GetDefaultProvider();
    if (!FProvider)
      if (IMindMapEditorInterfacePtr Editor = CurrentEditor())
        if (TMindMapStorage* Storage = Editor->GetStorage()) FProvider = Storage->GetProvider();
    const std::string Text = QueryState().RawText();
    if (FProvider && !Text.empty() && Text != NoSearchText) {
      if (!FCache) {
        auto* Searchable = dynamic_cast<TSearchableProvider*>(FProvider);
        // Caught below, so a provider that cannot be searched ends as a reported error and an
        // empty list.
        if (!Searchable) throw Exception("Invalid class typecast");
        FCache = Searchable->GetSearchCache();
      }
      const auto* Box = dynamic_cast<TMindMapSearchEdit*>(Edit());
      FMatches = DocumentSearchMatches(FCache, Text, Box ? Box->SearchMode() : TDocumentSearchMode::dsmTitles);
    }
  } catch (...) {
    HandleException(std::current_exception());
  }
  std::vector<std::string> Captions;
  // Same order as FMatches, which OpenResult depends on.
  for (const TMindMapSearchInfo* M : FMatches) Captions.push_back(M->Title);
  SetRows(Captions);
}

void TMindMapsSearchForm::OpenResult(int Row) {
  if (Row < 0 || Row >= static_cast<int>(FMatches.size()) || !OnOpen) return;
  TMindMapSearchInfo& Match = *FMatches[static_cast<size_t>(Row)];
  std::string TopicGuid;
  try {
    if (FCache) TopicGuid = MatchingTopicGuid(*FCache, Match, QueryState().RawText());
  } catch (...) {
    // A document that cannot be read still opens, as it is.
  }
  OnOpen(FProvider, Match.GetPath(), TopicGuid);
}

TMindMapSearchEdit::TMindMapSearchEdit() {
  set_placeholder_text(DocumentSearchCueText(FMode));
  SearchOptions().SetCaseSensitive(false);
  SearchOptions().SetSubStrings(true);
  AttachEditPopupMenu(*this, TDefaultEditPopupMenu::CreateForEntry<TIWSearchPopupMenu>(*this));
}

TIWSearchPopupMenu::TIWSearchPopupMenu(TMindMapSearchEdit& Edit) : TDefaultEditPopupMenu(Edit), FEdit(Edit) {}

void TIWSearchPopupMenu::BuildItems() {
  TDefaultEditPopupMenu::BuildItems();
  AddSeparator();
  Gtk::RadioMenuItem::Group Group;
  SearchTitlesItem =
      Gtk::make_managed<Gtk::RadioMenuItem>(Group, DocumentSearchCueText(TDocumentSearchMode::dsmTitles));
  FullTextSearchItem =
      Gtk::make_managed<Gtk::RadioMenuItem>(Group, DocumentSearchCueText(TDocumentSearchMode::dsmFullText));
  for (auto [Item, Mode] : {std::pair{SearchTitlesItem, TDocumentSearchMode::dsmTitles},
                            std::pair{FullTextSearchItem, TDocumentSearchMode::dsmFullText}}) {
    // Switching toggles both items, one off and one on; get_active lets just the newly chosen one
    // act. FMarking keeps out the change Prepare makes itself.
    Item->signal_toggled().connect([this, Item = Item, Mode = Mode] {
      if (!FMarking && Item->get_active()) FEdit.SetSearchMode(Mode);
    });
    Item->show();
    append(*Item);
  }
}

bool TIWSearchPopupMenu::Prepare() {
  if (!TDefaultEditPopupMenu::Prepare()) return false;
  FMarking = true;
  (FEdit.SearchMode() == TDocumentSearchMode::dsmFullText ? FullTextSearchItem : SearchTitlesItem)->set_active(true);
  FMarking = false;
  return true;
}

// FMode has to be set before UpdateResults, because the form asks the box for its mode while
// searching. An unchanged mode returns early and spares a repeated search.
void TMindMapSearchEdit::SetSearchMode(TDocumentSearchMode Mode) {
  if (Mode == FMode) return;
  FMode = Mode;
  set_placeholder_text(DocumentSearchCueText(FMode));
  UpdateResults();
}

void TMindMapSearchEdit::CloseResults(bool ReturnFocusToo) {
  TCustomSearchEdit::CloseResults(ReturnFocusToo);
  // Comes after the base has closed the list, so the next opening picks its provider afresh.
  // SearchFormIfMade avoids making a form just to reset it.
  if (auto* Form = dynamic_cast<TMindMapsSearchForm*>(SearchFormIfMade())) Form->ResetProvider();
}

std::unique_ptr<TCustomSearchForm> TMindMapSearchEdit::CreateSearchForm() {
  return std::make_unique<TMindMapsSearchForm>();
}

void TMindMapSearchEdit::ReturnFocus() {
  if (IMindMapEditorInterfacePtr Editor = CurrentEditor()) Editor->PrepareDocument({});
}

}  // namespace iw
