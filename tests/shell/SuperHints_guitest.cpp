// Super hints in the editor window, installed by the program's start-up: resting the pointer on a
// toolbar button whose action has a shortcut and an explanation shows a tooltip with the bold
// title, the shortcut in parentheses and the explanation below it.
#include <gtest/gtest.h>
#include <gtkmm/toolbar.h>
#include <gtkmm/toolbutton.h>

#include <filesystem>
#include <functional>

#include "EditorTestKit.h"
#include "ProgramHooksKit.h"
#include "TestKit.h"
#include "editor/gui/MindMapEditorWidget.h"
#include "foundation/IWImages.h"
#include "foundation/gui/SuperHintWindows.h"
#include "gui/GuiDriver.h"
#include "platform/Actions.h"
#include "platform/gui/ActionWidgets.h"
#include "platform/gui/GtkPlatform.h"
#include "shell/IWStartup.h"
#include "shell/gui/IW2EditorWnds.h"
#include "shell/gui/IW2Startup.h"
#include "shell/gui/MindMapEditorFrm.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace {

namespace fs = std::filesystem;
using namespace iw;
using namespace iwtest;

// The super hint view inside a shown tooltip window; nil while none shows.
TSuperHintView* ShownSuperHint() {
  std::function<TSuperHintView*(Gtk::Widget&)> Find = [&](Gtk::Widget& W) -> TSuperHintView* {
    if (auto* V = dynamic_cast<TSuperHintView*>(&W)) return V->get_mapped() ? V : nullptr;
    if (auto* C = dynamic_cast<Gtk::Container*>(&W))
      for (Gtk::Widget* Child : C->get_children())
        if (TSuperHintView* V = Find(*Child)) return V;
    return nullptr;
  };
  for (Gtk::Window* W : Gtk::Window::list_toplevels())
    if (W->get_mapped() && W->get_type_hint() == Gdk::WINDOW_TYPE_HINT_TOOLTIP)
      if (TSuperHintView* V = Find(*W)) return V;
  return nullptr;
}

TEST(SuperHintsGui, AToolbarButtonShowsTitleWithShortCutAboveTheExplanation) {
  InstallGtkPlatform();
  EnsureTestStyles();
  InstallNativeFormat();
  // The hooks the program's start-up installs with the toolkit, super hints among them.
  ProgramStartupHooks().InitializeApplication();
  struct TRemoveHooks {
    ~TRemoveHooks() { RemoveProgramGuiHooks(); }
  } RemoveHooks;
  TTempDir Home;
  TScopedEnv Data("XDG_DATA_HOME", Home.File("data").c_str());
  TIWImagesDM Images;
  TDocumentsProvider Provider;
  const std::string MapFile = Home.File("Trip.iwdx");
  fs::copy_file(FixturePath("maps/with-images.iwdx"), MapFile);
  auto Window = std::make_unique<TIW2EditorWindow>();
  TMindMapEditorForm& Form = Window->EditorForm();
  Form.OpenDocument(Provider, MapFile);
  ASSERT_TRUE(ShowAndFocus(*Window));
  ASSERT_TRUE(PumpUntil([&] { return Form.EditorControl().Canvas().get_allocated_width() > 100; }));

  // A shown toolbar button whose action has a shortcut; the program's toolbar hints are titles
  // alone, so the action gets an explanation (with a line-break escape) as well.
  Gtk::ToolButton* Button = nullptr;
  TAction* Action = nullptr;
  Gtk::Toolbar& Bar = Form.StdToolbar();
  for (int I = 0; I < Bar.get_n_items() && !Button; ++I)
    if (auto* B = dynamic_cast<Gtk::ToolButton*>(Bar.get_nth_item(I)); B && B->get_mapped())
      if (TAction* A = BoundAction(*B); A && A->ShortCut() != scNone && IsSuperHint(A->Hint())) {
        Button = B;
        Action = A;
      }
  ASSERT_NE(Button, nullptr) << "no toolbar button with a shortcut";
  const std::string Title = SplitSuperHint(Action->Hint(), "").Title;
  ASSERT_FALSE(Title.empty());
  Action->SetHint("@" + Title + "|Explains the command\\Nin two lines");

  int X = 0, Y = 0;
  Button->translate_coordinates(*Window, Button->get_allocated_width() / 2, Button->get_allocated_height() / 2, X, Y);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(X), std::to_string(Y)}));
  // GTK needs a motion inside the button to start its tooltip timer.
  ASSERT_TRUE(Xdotool({"mousemove_relative", "1", "1"}));
  ASSERT_TRUE(PumpUntil([] { return ShownSuperHint() != nullptr; }, 30000)) << "no super hint came up";
  TSuperHintView& View = *ShownSuperHint();
  EXPECT_EQ(View.Parts().Title, Title + " (" + ShortCutToText(Action->ShortCut()) + ")");
  EXPECT_EQ(View.Parts().Text, "Explains the command\nin two lines");
  // The tooltip is as large as the hint's own measure.
  EXPECT_EQ(View.get_allocated_width(), View.HintSize().Width);
  EXPECT_EQ(View.get_allocated_height(), View.HintSize().Height);

  Xdotool({"mousemove", "0", "0"});
  PumpFor(100);
  Form.FormCloseQuery();
  Window.reset();
  FlushWorkFolderDeletions();
}

}  // namespace
