// Printing, exporting and mailing the editor form's map.
#include "shell/gui/DocumentOutput.h"

#include <gdkmm/cursor.h>
#include <gtkmm/window.h>

#include <filesystem>

#include "editor/StorageMindMapEditors.h"
#include "exchange/IWMailers.h"
#include "exchange/IWMindMapConverters.h"
#include "exchange/MindMapReporters.h"
#include "exchange/gui/MailOptsFrm.h"
#include "exchange/gui/OutlineDlgs.h"
#include "exchange/gui/PrintOptsFrm.h"
#include "foundation/FileUtil.h"
#include "foundation/HVStrUtils.h"
#include "foundation/IWPaths.h"
#include "foundation/ScopeExit.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/pictures/CustomImageStores.h"
#include "platform/Files.h"
#include "platform/SysUtils.h"
#include "render/IwMindMapPainter.h"
#include "render/MapPaintSelections.h"
#include "render/gui/MapPrintOperation.h"
#include "shell/IWApps.h"
#include "shell/gui/TopLevels.h"
#include "storage/Providers.h"

namespace iw {

namespace {

// The hourglass over the window while a print or export writes, restored on every path.
class TBusyCursor {
 public:
  // A null Window leaves FWindow empty, and so does a window that is not realized yet, since
  // get_window() returns null for it. The constructor and the destructor then both do nothing.
  explicit TBusyCursor(Gtk::Window* Window) : FWindow(Window ? Window->get_window() : Glib::RefPtr<Gdk::Window>()) {
    if (FWindow) FWindow->set_cursor(Gdk::Cursor::create(FWindow->get_display(), Gdk::WATCH));
  }
  ~TBusyCursor() {
    // set_cursor() without an argument drops the window's own cursor, so that the one of its
    // parent shows again.
    if (FWindow) FWindow->set_cursor();
  }
  // A copy would reset the cursor at its own end, while the work of the first object still ran.
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;

 private:
  Glib::RefPtr<Gdk::Window> FWindow;
};

bool HasSelectedBranches(const TMindMap& Map) {
  TMindMapPaintSelection Branches(Map);
  Branches.SelectSelectedBranches();
  return Branches.GetTopNodeCount() > 0;
}

[[noreturn]] void NoSelectionToPrint() {
  throw ZADIzuzaVevudurov("Cannot print selection only: No topic(s) selected");
}

}  // namespace

void TDocumentOutput::Print() {
  TStorageMindMapEditor& E = FEditor;
  E.CancelInteraction();
  TMindMap& Map = E.MindMap();
  const TFloatRect Bounds = Map.Bounds(THiddenElements::heSkip);
  TMindMapPaintSelection Branches(Map);
  Branches.SelectSelectedBranches();
  // Without selected branches the dialog gets an empty size.
  const TFloatPoint SelectionSize =
      Branches.GetTopNodeCount() > 0 ? TFloatPoint{Branches.Bounds.Width, Branches.Bounds.Height} : TFloatPoint{};
  TMapPrintOptions Options;
  if (!TPrintOptionsForm::Execute({Bounds.Width, Bounds.Height}, SelectionSize, Options)) return;
  TPrintJob Job;
  Job.Parent = TopLevelOf(FOwner);
  Job.Settings = CurrentPrintSettings();
  Job.PageSetup = CurrentPageSetup();
  // Keeps what was chosen in the print dialog, so that the next Print starts from it when it reads
  // CurrentPrintSettings().
  Job.OnSettingsChosen = [](const Glib::RefPtr<Gtk::PrintSettings>& Settings) { CurrentPrintSettings() = Settings; };
  // Declared before Release and so destroyed after it: the resolver is taken from the map first,
  // then the cursor goes back.
  TBusyCursor Busy(Job.Parent);
  // Printing draws the full-size pictures of the document, and only while it prints.
  Map.SetFullSizeImageResolver(std::make_shared<TFullSizeImageResolver>(Map, E.GetStorage()));
  TScopeExit Release([&Map] { Map.SetFullSizeImageResolver(nullptr); });
  // Checked once the options are known. An order to print the selection while no branch is
  // selected ends in an error instead of an output with nothing in it.
  if (Options.SelectedOnly && !HasSelectedBranches(Map)) NoSelectionToPrint();
  const TMindMapPaintSelection::TScope Scope =
      Options.SelectedOnly ? TMindMapPaintSelection::TScope::psSelectedBranches : TMindMapPaintSelection::TScope::psAll;
  if (Options.ViewAsPdf) {
    const TIW2AppPaths* Paths = AppPaths();
    const std::string Folder = Paths ? Paths->ScratchFolder : GetLocalAppDataDir(2) + "/Scratch";
    // A failure to create the folder is not reported here. The export below is the step that meets
    // it.
    std::error_code Ignored;
    std::filesystem::create_directories(Folder, Ignored);
    std::string Name = CleanDocumentName(Map.GetSuggestedFileName());
    // A suggested name that is empty after cleaning gives "Mind Map.pdf".
    if (Name.empty()) Name = "Mind Map";
    const std::string File = MakeUniqueFileName(IncludeTrailingPathDelimiter(Folder) + Name + ".pdf");
    TMindMapPainter::ExportToFile(Map, Scope, 1, File);
    ShellExecuteFile(nullptr, "open", File, true);
    return;
  }
  try {
    PrintMap(Map, Options, Job);
  } catch (const EAbort&) {
  }
}

void TDocumentOutput::PrintOutline() {
  TStorageMindMapEditor& E = FEditor;
  E.CancelInteraction();
  TMindMap& Map = E.MindMap();
  TPdfOutlineOptions Options;
  if (!TOutlinePrintOptionsForm::Execute(HasSelectedBranches(Map), Options)) return;
  if (Options.SelectedOnly && !HasSelectedBranches(Map)) NoSelectionToPrint();
  Options.Output = TReportOutput::roPrinter;
  // The iw:: is needed: inside this class the plain name finds the member PrintOutline, which
  // takes no arguments and hides the free function.
  iw::PrintOutline(Map, Options, TopLevelOf(FOwner));
}

void TDocumentOutput::ExportOutline() {
  TMindMapStorage* Storage = FEditor.GetStorage();
  if (!Storage) return;
  TMindMap& Map = FEditor.MindMap();
  TOutlineExportOptionsDialog Dialog;
  TMindMapConverter& Converter = GetMindMapConverter();
  std::string Folder = Converter.ExportDirectory;
  // The folder of the last export is offered while it exists. Otherwise the product's documents
  // folder is created and offered.
  if (Folder.empty() || !IsExistingDirectory(Folder)) {
    Folder = GetDocumentsProductDir();
    std::error_code Ignored;
    std::filesystem::create_directories(Folder, Ignored);
  }
  Dialog.set_current_folder(Folder);
  // Dots become blanks so that a part of the title cannot pass for an extension: "Plan 1.2" is
  // offered as "Plan 1 2.pdf". A title of nothing but dots ends up blank and becomes "Untitled".
  std::string Name = ReplaceChar(LimitFileNameLength(ReplaceInvalidFileNameChars(Storage->GetTitle(), "")), '.', ' ');
  if (Trim(Name).empty()) Name = "Untitled";
  Dialog.set_current_name(Name + ".pdf");
  Dialog.HasSelection = HasSelectedBranches(Map);
  if (!Dialog.Execute()) return;
  TPdfOutlineOptions Options = Dialog.Options;
  // Remembered before the export runs, so the folder is kept even when the export fails.
  Converter.ExportDirectory = ExcludeTrailingPathDelimiter(ExtractFilePath(Options.FileName));
  Options.UsePrinterPaper = false;
  Options.Output = TReportOutput::roPdfFile;
  if (Options.SelectedOnly && !HasSelectedBranches(Map)) NoSelectionToPrint();
  {
    // The block ends the busy cursor before the completion message appears.
    TBusyCursor Busy(TopLevelOf(FOwner));
    TMindMapReporter::Execute(Map, Options);
  }
  TMindMapConverter::ShowExportCompleted(Options.FileName);
}

void TDocumentOutput::Mail() {
  TStorageMindMapEditor& E = FEditor;
  if (!E.GetStorage()) return;
  TMindMap& Map = E.MindMap();
  const TFloatRect Whole = TMindMap::AddMargin30(Map.Bounds(THiddenElements::heSkip));
  TExportSize SelectionSize;
  TMindMapPaintSelection Branches(Map);
  Branches.SelectSelectedBranches();
  if (Branches.GetTopNodeCount() > 0) {
    const TFloatRect Selected = TMindMap::AddMargin30(Branches.Bounds);
    SelectionSize = {Selected.Width, Selected.Height};
  }
  // The mailer works on a second storage opened from the path, where pointers into this map mean
  // nothing, so the selected branches are handed over by their GUIDs.
  const std::vector<std::string> SelectedGuids = Map.Selection().EnsureSelectedRootGuids();
  E.CommitChanges();
  TMailDialogResult Choice;
  if (!TMailOptionsForm::Execute({Whole.Width, Whole.Height}, SelectionSize, Choice)) return;
  // Asked for again, not kept across the dialog. Without a provider the document cannot be opened
  // a second time, and the command ends silently.
  TMindMapStorage* Storage = E.GetStorage();
  if (!Storage || !Storage->GetProvider()) return;
  std::unique_ptr<TMindMapStorage> Copy = Storage->GetProvider()->OpenStorage(Storage->GetPath());
  if (!Copy) return;
  TBusyCursor Busy(TopLevelOf(FOwner));
  // A null list of GUIDs stands for the whole map.
  TMindMapMailer::SendMindMap(*Copy, Choice.Formats, Choice.SelectedOnly ? &SelectedGuids : nullptr, Choice.Scale);
}

}  // namespace iw
