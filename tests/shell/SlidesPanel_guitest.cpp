// The slides page of a real editor window, with real keys and clicks: the default slides from the
// empty list's button, slides added from the selected topics through the list's menu, a slide
// moved up with Ctrl+Up and deleted with Delete, each in the saved document's slides file; and the
// slide show: Ctrl+F11 makes the window full screen, Right and Left step through the slides and
// move the view, Escape ends it and the window is restored, as does a document without slides; a
// show leaves the map's folding, places, modified state, undo steps and view as it found them.
#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "EditorWindowKit.h"
#include "TestKit.h"
#include "editor/SlidesPanelCore.h"
#include "editor/gui/SlidesForms.h"
#include "foundation/FileUtil.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/document/MapSlides.h"
#include "model/filers/SlidesFilers.h"
#include "model/format/IwdxArchivers.h"
#include "platform/ImageLists.h"
#include "platform/MsgDlgTypes.h"
#include "platform/Pictures.h"
#include "platform/gui/ImageListViews.h"

// Last: Xlib's macros would clash with the names above.
#include <gdk/gdkx.h>
#undef None
#undef Bool
#undef Status
#undef True
#undef False
#undef Always
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMapsSelection.h"

namespace {

using namespace iw;
using namespace iwtest;
using TGuidLists = std::vector<std::vector<std::string>>;

// Plays the window manager's part for full screen, which Xvfb runs without: answers a window's
// request to enter or leave full screen by setting its state property, as a window manager does.
class TFullScreenManager {
 public:
  TFullScreenManager() {
    GdkWindow* Root = gdk_get_default_root_window();
    gdk_window_set_events(Root, GdkEventMask(gdk_window_get_events(Root) | GDK_SUBSTRUCTURE_MASK));
    // The root window's messages reach the filters of every window, not those of the root.
    gdk_window_add_filter(nullptr, &Filter, this);
  }
  ~TFullScreenManager() { gdk_window_remove_filter(nullptr, &Filter, this); }
  TFullScreenManager(const TFullScreenManager&) = delete;
  TFullScreenManager& operator=(const TFullScreenManager&) = delete;

 private:
  static GdkFilterReturn Filter(GdkXEvent* Native, GdkEvent*, gpointer) {
    const XEvent* E = static_cast<const XEvent*>(Native);
    GdkDisplay* Display = gdk_display_get_default();
    if (E->type != ClientMessage || E->xclient.message_type != gdk_x11_get_xatom_by_name("_NET_WM_STATE") ||
        static_cast<Atom>(E->xclient.data.l[1]) != gdk_x11_get_xatom_by_name("_NET_WM_STATE_FULLSCREEN"))
      return GDK_FILTER_CONTINUE;
    GdkWindow* Window = gdk_x11_window_lookup_for_display(Display, E->xclient.window);
    if (!Window) return GDK_FILTER_CONTINUE;
    const long Change = E->xclient.data.l[0];  // 0 leave, 1 enter, 2 toggle
    const bool Now = (gdk_window_get_state(Window) & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    const bool Full = Change == 1 || (Change == 2 && !Now);
    GdkAtom State = gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN");
    gdk_property_change(Window, gdk_atom_intern_static_string("_NET_WM_STATE"), gdk_atom_intern_static_string("ATOM"),
                        32, GDK_PROP_MODE_REPLACE, reinterpret_cast<const guchar*>(&State), Full ? 1 : 0);
    return GDK_FILTER_REMOVE;
  }
};

class SlidesPanelGui : public TEditorWindowTest {
 protected:
  TSlidesForm& Panel() { return Form().Inspector().SlidesPanel(); }
  // The view's scroll animation has come to its end.
  bool Settled() {
    PumpFor(50);
    return PumpUntil([&] { return !Form().Editor().ScrollAnimator().Running(); });
  }
  bool FullScreen() {
    return Window->get_window() && (Window->get_window()->get_state() & Gdk::WINDOW_STATE_FULLSCREEN);
  }
  // Clicks the row of that slide with a mouse button.
  bool ClickRow(int Index, int Button = 1) {
    Gtk::TreeView& Tree = Panel().SlidesTree();
    Gdk::Rectangle Cell;
    Tree.get_cell_area(Gtk::TreeModel::Path(std::to_string(Index)), *Tree.get_column(0), Cell);
    int X = 0, Y = 0;
    Tree.convert_bin_window_to_widget_coords(Cell.get_x() + Cell.get_width() / 2, Cell.get_y() + Cell.get_height() / 2,
                                             X, Y);
    int WX = 0, WY = 0;
    return Tree.translate_coordinates(*Window, X, Y, WX, WY) &&
           Xdotool({"mousemove", "--window", XWindowId(*Window), std::to_string(WX), std::to_string(WY)}) &&
           Xdotool({"click", std::to_string(Button)});
  }
  bool AddSlideFromMenu(int AfterRow) {
    return ClickRow(AfterRow, 3) && PumpUntil([&] { return Panel().SlidesPopup().get_visible(); }) &&
           ChooseFromMenu(Panel().SlidesPopup(), {"Add Slide"});
  }
  // The topics of each slide in the saved document, read by the slides file reader.
  TGuidLists SavedSlides() {
    auto Archive = TZipArchiveReader::OpenFile(MapFile);
    std::string Xml;
    if (!Archive->ReadEntry(IwdxMapEntry, Xml)) return {};
    std::string SlidesXml;
    if (!Archive->ReadEntry(IwdxSlidesEntry, SlidesXml)) return {};
    const std::string File = Home.File("read-slides.xml");
    WriteFile(File, SlidesXml);
    TMindMap Saved;
    Saved.LoadFromText(DecodeXMLBytes(Xml), "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
    TMapSlides Slides(Saved);
    TSlidesFiler::LoadFromFile(Slides, File);
    TGuidLists Lists;
    for (int I = 0; I < Slides.GetCount(); ++I) {
      const TIStringList& Guids = Slides.GetSlide(I)->GetElementGuids();
      Lists.emplace_back();
      for (int J = 0; J < Guids.GetCount(); ++J) Lists.back().push_back(Guids.GetString(J));
    }
    return Lists;
  }
};

TEST_F(SlidesPanelGui, SlidesMadeMovedAndDeletedInThePanelAreSavedWithTheDocument) {
  ASSERT_TRUE(Keys({"ctrl+6"}));
  ASSERT_TRUE(PumpUntil([&] {
    return Form().Inspector().ActiveTab() == "SlidesTab" && Panel().SlidesTree().has_focus();
  })) << "Ctrl+6 shows the slides with the list focused";
  // The document's two slides go at once from the list's menu.
  ASSERT_EQ(Panel().RowCount(), 2);
  EXPECT_FALSE(Panel().EmptyListTools().get_visible());
  ASSERT_TRUE(ClickRow(1, 3) && PumpUntil([&] { return Panel().SlidesPopup().get_visible(); }));
  ASSERT_TRUE(ChooseFromMenu(Panel().SlidesPopup(), {"Delete all"}));
  ASSERT_TRUE(PumpUntil([&] { return Panel().RowCount() == 0; }));
  EXPECT_TRUE(Panel().EmptyListTools().get_visible());
  EXPECT_TRUE(Panel().EmptyListLabel().get_visible());

  // The empty list's button: one slide of the central theme with its children.
  ASSERT_TRUE(ClickWidget(Panel().EmptyListTools()));
  ASSERT_TRUE(PumpUntil([&] { return Panel().RowCount() == 1; }));
  EXPECT_FALSE(Panel().EmptyListTools().get_visible()) << "gone with the first slide";
  EXPECT_TRUE(PumpUntil([&] { return !Panel().ThumbnailPending(); })) << "the thumbnails are drawn and done";

  // Slides from the selected topic, each after the slide the menu was opened on.
  ASSERT_TRUE(ClickTopic("Photo icon"));
  ASSERT_TRUE(AddSlideFromMenu(0));
  ASSERT_TRUE(PumpUntil([&] { return Panel().RowCount() == 2; }));
  ASSERT_TRUE(ClickTopic("Picture & more"));
  ASSERT_TRUE(AddSlideFromMenu(1));
  ASSERT_TRUE(PumpUntil([&] { return Panel().RowCount() == 3; }));

  // A click shows the slide: its topic is selected in the map.
  ASSERT_TRUE(ClickRow(2));
  ASSERT_TRUE(PumpUntil([&] { return Panel().Core().FocusedIndex() == 2; }));
  ASSERT_NE(Map().Selection().GetSelectedNode(), nullptr);
  EXPECT_EQ(Map().Selection().GetSelectedNode()->GetGuid(), "GC");
  ASSERT_TRUE(Panel().SlidesTree().has_focus());
  ASSERT_TRUE(Keys({"ctrl+Up"}));
  EXPECT_TRUE(PumpUntil([&] { return Panel().Core().FocusedIndex() == 1; })) << "the moved slide stays focused";
  ASSERT_TRUE(Keys({"ctrl+s"}));
  EXPECT_EQ(SavedSlides(), (TGuidLists{{"GA", "GB", "GC"}, {"GC"}, {"GB"}}));

  ASSERT_TRUE(Keys({"Delete"}));
  ASSERT_TRUE(PumpUntil([&] { return Panel().RowCount() == 2; }));
  EXPECT_EQ(Panel().Core().FocusedIndex(), -1);
  ASSERT_TRUE(Keys({"ctrl+s"}));
  EXPECT_EQ(SavedSlides(), (TGuidLists{{"GA", "GB", "GC"}, {"GB"}}));
  GrabWindow(*Window)->save(ArtefactPath("slides-panel.png"), "png");
}

// The document's slides file could not be read: a change of slides in the panel asks whether it
// may replace that file, and "No" leaves the slides and the file's mark as they were.
TEST_F(SlidesPanelGui, AChangeOfSlidesWhoseFileCouldNotBeReadIsMadeOnlyWhenTheUserSaysYes) {
  ASSERT_TRUE(Keys({"ctrl+6"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().ActiveTab() == "SlidesTab"; }));
  TMapSlides& Slides = Form().Editor().Slides();
  Slides.SetBrokenFile("Cannot read the slides file \"slides.xml\": damaged");
  const int Before = Panel().RowCount();
  ASSERT_TRUE(ClickTopic("Photo icon"));
  for (const TMsgDlgBtn Answer : {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbYes}) {
    SCOPED_TRACE(Answer == TMsgDlgBtn::mbYes ? "Yes" : "No");
    std::string Question;
    sigc::connection Answering = AnswerQuestionBox(ModalResultOf(Answer), Question);
    ASSERT_TRUE(AddSlideFromMenu(Before - 1));
    EXPECT_TRUE(PumpUntil([&] { return !Question.empty(); })) << "the panel asks";
    Answering.disconnect();
    EXPECT_NE(Question.find("slides.xml"), std::string::npos) << Question;
    if (Answer == TMsgDlgBtn::mbYes) {
      EXPECT_TRUE(PumpUntil([&] { return Panel().RowCount() == Before + 1; }));
      EXPECT_FALSE(Slides.HasBrokenFile()) << "the next save writes the slides";
    } else {
      PumpFor(200);
      EXPECT_EQ(Panel().RowCount(), Before);
      EXPECT_TRUE(Slides.HasBrokenFile());
    }
  }
}

// Some opaque pixel of Image has the blue of the slide buttons.
bool HasPresentationBlue(const iw::TRasterImage& Image) {
  for (int Y = 0; Y < Image.Height(); ++Y)
    for (int X = 0; X < Image.Width(); ++X) {
      uint8_t A = 0, R = 0, G = 0, B = 0;
      iw::UnpremultiplyArgb(Image.Pixel(X, Y), A, R, G, B);
      if (A > 200 && std::abs(R - 0x02) < 8 && std::abs(G - 0x77) < 8 && std::abs(B - 0xBD) < 8) return true;
    }
  return false;
}

TEST_F(SlidesPanelGui, TheSlideShowRunsFullScreenAndEscapeRestoresTheWindow) {
  TFullScreenManager Manager;
  TSlidesPanelCore& Core = Panel().Core();
  Core.DeleteAll();
  Map().Selection().SelectElement(FindTopic(Map(), "Photo icon"));
  ASSERT_TRUE(Core.AddSlide());
  Map().Selection().SelectElement(FindTopic(Map(), "Picture & more"));
  ASSERT_TRUE(Core.AddSlide());
  Form().EditorControl().Canvas().grab_focus();
  ASSERT_FALSE(FullScreen());

  ASSERT_TRUE(Keys({"ctrl+F11"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().UIMode() == TEditorUIMode::umSlideShow; }));
  ASSERT_TRUE(PumpUntil([&] { return FullScreen(); })) << "the window is full screen";
  EXPECT_FALSE(Form().Menus().StdToolbar().is_visible());
  EXPECT_TRUE(Form().SlideShow().NextSlideBtn().get_visible());
  EXPECT_TRUE(Form().Inspector().Closed());
  EXPECT_EQ(Core.FocusedIndex(), 0);
  ASSERT_TRUE(Settled());
  const TPoint First = Form().Editor().ScrollWindow().ScrollOrigin();

  ASSERT_TRUE(Keys({"Right"}));
  EXPECT_EQ(Core.FocusedIndex(), 1);
  EXPECT_TRUE(PumpUntil([&] { return Form().Editor().ScrollWindow().ScrollOrigin() != First; }))
      << "the view moves to the slide";
  ASSERT_TRUE(Settled());
  EXPECT_EQ(Map().Selection().GetSelectedNode(), FindTopic(Map(), "Picture & more"));
  ASSERT_TRUE(Keys({"Right"}));
  EXPECT_EQ(Core.FocusedIndex(), 1) << "the last slide stays";
  ASSERT_TRUE(Keys({"Left"}));
  EXPECT_EQ(Core.FocusedIndex(), 0);
  ASSERT_TRUE(Settled());
  EXPECT_NEAR(Form().Editor().ScrollWindow().ScrollOrigin().X, First.X, 2);
  EXPECT_NEAR(Form().Editor().ScrollWindow().ScrollOrigin().Y, First.Y, 2);

  // The arrow over the map steps as well; it and the full-screen switch are drawn in the
  // presentation blue.
  for (Gtk::Button* B : {&Form().SlideShow().NextSlideBtn(), &Form().SlideShow().FullScreenButton()}) {
    auto* Icon = dynamic_cast<iw::TImageListIcon*>(B->get_child());
    ASSERT_TRUE(Icon && Icon->List());
    EXPECT_TRUE(HasPresentationBlue(Icon->List()->Get(Icon->Index())));
  }
  ASSERT_TRUE(ClickWidget(Form().SlideShow().NextSlideBtn()));
  EXPECT_TRUE(PumpUntil([&] { return Core.FocusedIndex() == 1; }));
  ASSERT_TRUE(Settled());

  ASSERT_TRUE(Keys({"Escape"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().UIMode() == TEditorUIMode::umNormal && !FullScreen(); }))
      << "the window is restored";
  EXPECT_TRUE(Form().Menus().StdToolbar().is_visible());
  EXPECT_FALSE(Form().SlideShow().NextSlideBtn().get_visible());
  EXPECT_FALSE(Form().Editor().SlideMode());
  EXPECT_FALSE(Form().Inspector().Closed()) << "the show closed the inspector and editing opens it again";

  // A document without slides, opened during the show, ends it.
  const std::string Plain = Home.File("Plain.iwdx");
  std::filesystem::copy_file(FixturePath("maps/complete.xml"), Plain);
  ASSERT_TRUE(Keys({"ctrl+F11"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().UIMode() == TEditorUIMode::umSlideShow && FullScreen(); }));
  Form().OpenDocument(Provider, Plain);
  EXPECT_TRUE(PumpUntil([&] { return Form().UIMode() == TEditorUIMode::umNormal && !FullScreen(); }));
  EXPECT_EQ(Form().GetDocumentPath(), Plain);
}

// Each topic's text, folding, visibility and place, one line each in tree order.
std::string FoldingAndPlaces(TMindMap& Map) {
  std::string Text;
  std::vector<TMindMapNode*> Nodes;
  for (TMindMapNode* Theme : Map.CentralThemes()) Theme->AddSubtreeToList(Nodes);
  for (const TMindMapNode* N : Nodes)
    Text += N->GetText() + (N->IsCollapsed() ? " collapsed" : "") + (N->IsHidden() ? " hidden" : "") + " at " +
            std::to_string(std::lround(N->Position().X)) + "," + std::to_string(std::lround(N->Position().Y)) + "\n";
  return Text;
}

TEST_F(SlidesPanelGui, AShowChangesOnlyWhatIsShown) {
  TFullScreenManager Manager;
  // Branches of different sizes, two of them folded: the slides fold and unfold them all.
  {
    TMindMap Plan;
    Plan.InitNew("", "", TNewMapContent::nmEmpty);
    std::vector<TMindMapNode*> Path;
    for (const char* Line : {"Plan", "\tA", "\t\tA1", "\t\tA2", "\t\tA3", "\tB", "\t\tB1", "\t\tB2", "\tC", "\t\tC1",
                             "\tD", "\t\tD1", "\t\t\tD11", "\t\t\tD12", "\t\tD2"}) {
      const std::string Text(Line);
      const size_t Depth = Text.find_first_not_of('\t');
      Path.resize(Depth);
      TMindMapNode* Topic = Path.empty() ? Plan.CreateCentralTheme("") : Plan.NewNode(Path.back(), {});
      Topic->SetText(Text.substr(Depth), tfPlain);
      Path.push_back(Topic);
    }
    FindTopic(Plan, "B")->SetCollapsed(true);
    FindTopic(Plan, "D1")->SetCollapsed(true);
    WriteFile(Home.File("Plan.iwdx"), Plan.SaveToText(TMindMapFormatKind::mfkNative));
  }
  Form().OpenDocument(Provider, Home.File("Plan.iwdx"));
  ASSERT_TRUE(PumpUntil([&] { return FindTopic(Map(), "D12") != nullptr; }));
  TSlidesPanelCore& Core = Panel().Core();
  Core.AddDefaultSlides();
  ASSERT_GE(Core.Count(), 3);
  Form().EditorControl().Canvas().grab_focus();
  ASSERT_TRUE(Keys({"ctrl+s"}));
  ASSERT_TRUE(PumpUntil([&] { return !Map().IsModified(); }));
  ASSERT_TRUE(Settled());
  const std::string Before = FoldingAndPlaces(Map());
  const TViewState View = Form().Editor().GetViewState();
  const int Steps = Map().GetUndoCount();
  const std::string Caption = Map().GetUndoCaption();

  ASSERT_TRUE(Keys({"ctrl+F11"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().UIMode() == TEditorUIMode::umSlideShow && FullScreen(); }));
  ASSERT_TRUE(Keys({"Right"}));
  ASSERT_TRUE(Keys({"Right"}));
  ASSERT_EQ(Core.FocusedIndex(), 2);
  ASSERT_TRUE(Settled());
  ASSERT_NE(FoldingAndPlaces(Map()), Before) << "the slides fold the map their way";
  ASSERT_TRUE(Keys({"Escape"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().UIMode() == TEditorUIMode::umNormal && !FullScreen(); }));
  ASSERT_TRUE(Settled());

  EXPECT_EQ(FoldingAndPlaces(Map()), Before);
  EXPECT_FALSE(Map().IsModified());
  EXPECT_EQ(Map().GetUndoCount(), Steps);
  EXPECT_EQ(Map().GetUndoCaption(), Caption);
  EXPECT_EQ(Form().Editor().GetViewState().Zoom, View.Zoom);
  EXPECT_NEAR(Form().Editor().GetViewState().X, View.X, 2);
  EXPECT_NEAR(Form().Editor().GetViewState().Y, View.Y, 2);
  // The next change is a step of its own: undoing it gives the map as the show found it.
  Map().Selection().SelectElement(FindTopic(Map(), "C1"));
  Form().EditorControl().Canvas().grab_focus();
  ASSERT_TRUE(Keys({"Delete"}));
  ASSERT_TRUE(PumpUntil([&] { return FindTopic(Map(), "C1") == nullptr; }));
  ASSERT_TRUE(Keys({"ctrl+z"}));
  ASSERT_TRUE(PumpUntil([&] { return FindTopic(Map(), "C1") != nullptr; }));
  Map().UpdateLayout();
  EXPECT_EQ(FoldingAndPlaces(Map()), Before);
  ASSERT_TRUE(Keys({"ctrl+s"}));
  EXPECT_TRUE(PumpUntil([&] { return !Map().IsModified(); }));
}

}  // namespace
