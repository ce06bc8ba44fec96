// The export dialog under a real display with real input (xdotool): the dialog takes the keyboard
// by itself, the PNG file type and a resolution are chosen with the mouse and keys, a name is
// typed, and the picture is written at the chosen scale; then the export-complete box.
#include <glibmm/main.h>
#include <gtest/gtest.h>
#include <gtkmm/combobox.h>
#include <gtkmm/entry.h>

#include <filesystem>
#include <functional>
#include <string>

#include "ExchangeTestKit.h"
#include "TestKit.h"
#include "exchange/gui/ExportDlgs.h"
#include "foundation/ClassEx.h"
#include "foundation/Timers.h"
#include "gui/GuiDriver.h"
#include "platform/Pictures.h"
#include "platform/gui/GtkForms.h"
#include "platform/gui/GtkPlatform.h"
#include "storage/ExternalProviders.h"

namespace iw {
namespace {

using namespace iwtest;
namespace fs = std::filesystem;

// Drives the real export dialog with mouse and key input and checks what it shows and writes. The
// dialogs run modally and block the test body, so a TDialogScript is set up first and carries out
// its steps from main loop timers while the dialog call is still running. The steps locate windows
// and widgets with FindShown and FindChild, click them through ClickWidget, and wait with
// PumpUntil for the effect. Results are copied into locals of the test, since the dialog may be
// gone when they are compared.
template <class T>
T* FindShown() {
  for (Gtk::Window* W : Gtk::Window::list_toplevels()) {
    // A window that exists but is not mapped cannot take input yet, so it counts as not found and
    // the step is tried again later.
    if (!W->get_mapped()) continue;
    if (auto* D = dynamic_cast<T*>(W)) return D;
    // A form need not be a window itself: TExportCompletedForm is found through the window that
    // hosts it.
    if (auto* F = dynamic_cast<T*>(HostedForm(*W))) return F;
  }
  return nullptr;
}

// The first visible widget of type T below Root that Accept takes.
template <class T>
T* FindChild(Gtk::Widget& Root, const std::function<bool(T&)>& Accept) {
  // The child pushed last is taken first, so with several matches the hit comes from the later
  // siblings. Accept should therefore describe one widget precisely.
  std::vector<Gtk::Widget*> Stack{&Root};
  while (!Stack.empty()) {
    Gtk::Widget* W = Stack.back();
    Stack.pop_back();
    // is_visible also looks at the parents, so a widget inside a hidden frame is passed over.
    if (auto* Hit = dynamic_cast<T*>(W); Hit && W->is_visible() && Accept(*Hit)) return Hit;
    if (auto* C = dynamic_cast<Gtk::Container*>(W))
      for (Gtk::Widget* Child : C->get_children()) Stack.push_back(Child);
  }
  return nullptr;
}

// Clicks the middle of W once it is on screen.
bool ClickWidget(Gtk::Widget& W) {
  // GTK gives a widget its real size only when it is laid out; before that the width is 1 and the
  // computed middle would miss it.
  if (!PumpUntil([&W] { return W.get_mapped() && W.get_allocated_width() > 1; })) return false;
  auto* Top = dynamic_cast<Gtk::Window*>(W.get_toplevel());
  int X = 0, Y = 0;
  // The allocation is relative to the widget, while xdotool is given a position relative to the
  // top-level window, so the middle is translated first.
  if (!Top || !W.translate_coordinates(*Top, W.get_allocated_width() / 2, W.get_allocated_height() / 2, X, Y))
    return false;
  return Xdotool({"mousemove", "--window", XWindowId(*Top), std::to_string(X), std::to_string(Y)}) &&
         Xdotool({"click", "1"});
}

// Runs Step 1, 2, ... on the dialogs as they come on screen; whatever is still open after a while
// is closed so that a failing test cannot hang.
class TDialogScript {
 public:
  explicit TDialogScript(std::vector<std::function<bool()>> Steps) : FSteps(std::move(Steps)) {
    FPoll = Glib::signal_timeout().connect(
        [this] {
          // A step that returns false is tried again at the next tick, 100 ms later; true moves on
          // to the next one. Steps must therefore return false before they have done anything that
          // may not be repeated.
          if (FNext < FSteps.size() && FSteps[FNext]()) ++FNext;
          return FNext < FSteps.size();
        },
        100);
    // Runs every 90 seconds until the script is destroyed. Returning true keeps it alive, so a box
    // that opens after the export dialog was closed is caught by a later tick.
    FRescue = Glib::signal_timeout().connect(
        [this] {
          if (auto* D = FindShown<TMindMapExportDialog>()) {
            ADD_FAILURE() << "the export dialog was still open after step " << FNext;
            D->response(Gtk::RESPONSE_CANCEL);
          }
          if (auto* F = FindShown<TExportCompletedForm>()) {
            ADD_FAILURE() << "the export-complete box was still open after step " << FNext;
            F->SetModalResult(mrOk);
          }
          return true;
        },
        90000);
  }
  // Both timer callbacks capture this, so they must be disconnected before the object goes away.
  ~TDialogScript() {
    FPoll.disconnect();
    FRescue.disconnect();
  }
  size_t Done() const noexcept { return FNext; }

 private:
  std::vector<std::function<bool()>> FSteps;
  // Index of the step to run next, which is also the number of steps finished.
  size_t FNext = 0;
  sigc::connection FPoll, FRescue;
};

class ExportDialog : public testing::Test {
 protected:
  void SetUp() override {
    InstallGtkPlatform();
    RestartTimerPool(TTimerPoolClock::tpcManual);
    InstallConverterDialogs();
    fs::create_directories(Docs);
    fs::create_directories(Out);
  }
  // Undoes the installation of the dialogs and frees the converter, which carries values set by a
  // test, such as ExportDirectory.
  void TearDown() override {
    SetConverterDialogs(nullptr);
    FreeMindMapConverter();
    RestartTimerPool(TTimerPoolClock::tpcManual);
  }

  // Must stay the first member: the environment values, both folders and the provider are built
  // from its paths, and members are constructed in the order of their declaration.
  TTempDir Dir;
  TScopedEnv DataHome{"XDG_DATA_HOME", Dir.File("data").c_str()};
  TScopedEnv HomeEnv{"HOME", Dir.Path().c_str()};
  // The file chooser keeps its own settings: in memory here, not in the user's.
  TScopedEnv SettingsEnv{"GSETTINGS_BACKEND", "memory"};
  TScopedForeignFormats Formats;
  std::string Docs = Dir.File("docs");
  std::string Out = Dir.File("out");
  TExternalProvider Provider{TProviderKind::pkLocal, Docs};
};

TEST_F(ExportDialog, PngAtTheChosenResolutionIsWritten) {
  TMindMap Source;
  BuildOutline(Source, "Export me\n\tone\n\ttwo");
  SaveUtf8File(Docs + "/Plan.iwdx", Source.SaveToText(TMindMapFormatKind::mfkNative));
  auto Storage = Provider.OpenStorage(Docs + "/Plan.iwdx");
  TMindMapConverter& Converter = GetMindMapConverter();
  Converter.ExportDirectory = Out;

  std::string SizeLine, Title;
  // Has to exist before ExportWithDialog is called, because that call does not come back until the
  // dialogs are answered.
  TDialogScript Script({
      [&] {
        TMindMapExportDialog* D = FindShown<TMindMapExportDialog>();
        // The dialog takes the keyboard itself: no window manager hands it over here.
        if (!D || !D->has_toplevel_focus()) return false;
        Title = D->get_title();
        // The dialog holds two combo boxes; leaving out the resolution one leaves the file type
        // list.
        auto* Types = FindChild<Gtk::ComboBox>(*D, [D](Gtk::ComboBox& C) { return &C != &D->ResolutionCombo; });
        EXPECT_NE(Types, nullptr);
        EXPECT_FALSE(D->ResolutionFrame.get_visible()) << "PDF first";
        // One Down leads from PDF, filter 2, to PNG, filter 3. On failure the step still returns
        // true, so the error is reported once instead of at each tick, and the rescue timer closes
        // the dialog.
        if (!Types || !ClickWidget(*Types) || !PressKeys({"Down", "Return"})) {
          ADD_FAILURE() << "the file type was not chosen";
          return true;
        }
        EXPECT_TRUE(PumpUntil([D] { return D->Choices().Format() == TMindMapFormatKind::mfkPng; }));
        EXPECT_TRUE(D->ResolutionFrame.get_visible());
        // Two Downs from the first resolution reach the third, whose scale is 2.0.
        if (!ClickWidget(D->ResolutionCombo) || !PressKeys({"Down", "Down", "Return"})) {
          ADD_FAILURE() << "the resolution was not chosen";
          return true;
        }
        EXPECT_TRUE(PumpUntil([D] { return D->Choices().Scale() == 2.0; }));
        SizeLine = D->SizeLabel.get_text();
        // The name field is recognised by its content, the document's name without extension.
        auto* Name = FindChild<Gtk::Entry>(*D, [](Gtk::Entry& E) { return E.get_text() == "Plan"; });
        EXPECT_NE(Name, nullptr);
        if (!Name || !ClickWidget(*Name)) {
          ADD_FAILURE() << "the name field was not clicked";
          return true;
        }
        GrabWindow(*D)->save(ArtefactPath("export-dialog-png.png"), "png");
        // Selecting the whole text first makes the typed name replace "Plan". It has no extension,
        // so the PNG filter supplies ".png".
        PressKeys({"ctrl+a"});
        Xdotool({"type", "--delay", "30", "Exported"});
        PressKeys({"Return"});
        return true;
      },
      [&] {
        TExportCompletedForm* F = FindShown<TExportCompletedForm>();
        if (!F || !F->HostWindow()->has_toplevel_focus()) return false;
        EXPECT_EQ(F->MessageLabel.get_text(), "Export complete");
        GrabWindow(*F->HostWindow())->save(ArtefactPath("export-complete.png"), "png");
        PressKeys({"Escape"});
        return true;
      },
  });
  // The map size passed in is what the size line is computed from: 400 x 150 at scale 2.0 gives
  // 800 x 300.
  Converter.ExportWithDialog(*Storage, {400, 150}, {}, {0, 0});
  EXPECT_EQ(Script.Done(), 2u);
  EXPECT_EQ(Title, "Export Mind Map");
  EXPECT_EQ(SizeLine, "Image size: 800 x 300");

  const std::string File = Out + "/Exported.png";
  ASSERT_TRUE(fs::exists(File));
  // The script has no step left to answer another box, so the dialogs are taken out before the
  // comparison export at scale 1.
  SetConverterDialogs(nullptr);
  Converter.ExportDocument(*Provider.OpenStorage(Docs + "/Plan.iwdx"), Out + "/normal.png", nullptr, 1);
  // The widths are whole pixels, so doubling can be slightly off: 100.4 rounds to 100 and doubles
  // to 200, while 200.8 rounds to 201.
  EXPECT_NEAR(TPngImage::LoadFromFile(File).Width(), 2 * TPngImage::LoadFromFile(Out + "/normal.png").Width(), 2);
  // The converter keeps the choices made in the dialog.
  EXPECT_EQ(Converter.ExportFilterIndex, 3);
  EXPECT_EQ(Converter.ExportScale(), 2.0);
}

TEST_F(ExportDialog, TheLastChoicesComeBackAndFollowTheFileType) {
  TExportDialogData Data;
  Data.Title = "Export Mind Map";
  Data.Filters = ExportFilters();
  Data.FilterIndex = 3;
  Data.Folder = Out;
  Data.FileName = "Plan";
  Data.MapSize = {400, 150};
  Data.SelectionSize = {100, 60};
  Data.Scale = 1.5;
  Data.SelectedOnly = true;
  // Shows that the step really ran; without it a dialog that closed by itself would pass
  // unnoticed.
  bool Seen = false;
  TDialogScript Script({[&] {
    TMindMapExportDialog* D = FindShown<TMindMapExportDialog>();
    if (!D || !D->has_toplevel_focus()) return false;
    Seen = true;
    EXPECT_TRUE(D->SelectionRadio.get_active());
    EXPECT_EQ(D->ResolutionCombo.get_active_text(), "Medium high");
    // The selection size applies, not the map size: 100 x 60 at scale 1.5 gives 150 x 90.
    EXPECT_EQ(D->SizeLabel.get_text(), "Image size: 150 x 90");
    // From PNG to OPML: the whole map, and no resolution.
    auto* Types = FindChild<Gtk::ComboBox>(*D, [D](Gtk::ComboBox& C) { return &C != &D->ResolutionCombo; });
    // Four Downs lead from PNG, filter 3, to OPML, filter 7.
    if (!Types || !ClickWidget(*Types) || !PressKeys({"Down", "Down", "Down", "Down", "Return"})) {
      ADD_FAILURE() << "the file type was not chosen";
      return true;
    }
    EXPECT_TRUE(PumpUntil([D] { return D->Choices().Format() == TMindMapFormatKind::mfkOpml; }));
    EXPECT_TRUE(D->WholeMapRadio.get_active());
    EXPECT_FALSE(D->RangeFrame.get_sensitive());
    EXPECT_FALSE(D->ResolutionFrame.get_visible());
    PressKeys({"Escape"});
    return true;
  }});
  TMindMapExportDialog Dialog(Data);
  // Escape cancels the dialog, which Execute reports as false.
  EXPECT_FALSE(Dialog.Execute(Data));
  EXPECT_TRUE(Seen);
}

}  // namespace
}  // namespace iw
