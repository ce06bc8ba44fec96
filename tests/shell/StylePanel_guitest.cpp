// The style panel on the Style page of the real editor window: Ctrl+5 shows it; with a topic
// selected its fill colour, shape and font size repaint the topic, each as undo steps under the
// command's caption; with nothing selected it edits the map's background; "More" opens the Mind
// Map Style dialog, and Mind Map Style from the Style menu shows the page with nothing selected.
#include <gtest/gtest.h>
#include <gtkmm/colorchooserdialog.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "EditorWindowKit.h"
#include "TestKit.h"
#include "foundation/Dictionaries.h"
#include "foundation/FormStates.h"
#include "foundation/IWImages.h"
#include "foundation/gui/ImageSpeedButtons.h"
#include "foundation/gui/SegmentedControlWidgets.h"
#include "gui/EditorGuiKit.h"
#include "gui/GuiDriver.h"
#include "model/basics/HlsColors.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/styles/MindMapStyling.h"
#include "platform/gui/ImageListViews.h"
#include "styles/StylePanelRules.h"
#include "styles/gui/MapStyleFrm.h"
#include "styles/gui/StylePanels.h"
#include "styles/gui/StylingCombos.h"

namespace {

using namespace iw;
using namespace iwtest;

// Fixture for the tests that work the style panel with clicks and keys and then check the undo
// count, the style kept in the map and the pixels of the window. A test first selects an element,
// then calls ShowStylePage and waits with Shows, because the panel takes up a selection only in a
// later pass. Undo counts are compared with one read just before the action, so the steps already
// in the map do not matter.
class StylePanelTest : public TEditorWindowTest {
 protected:
  // The panel's own form state lives as long as the program: each test starts without one.
  void SetUp() override {
    // This comes before the base set-up, so that whatever is created there finds no state of an
    // earlier test. The auto-derive test, for one, leaves the switch off and a notice count of 4
    // in this store.
    FormStateStore().SetStateDictionary("TStylePanel", TDictionary());
    TEditorWindowTest::SetUp();
  }
  TStylePanel& Panel() { return Form().Inspector().StylePanel(); }
  bool ShowStylePage() {
    // Both conditions count, since the tab can be the active one while the inspector itself is
    // closed.
    return Keys({"ctrl+5"}) &&
           PumpUntil([&] { return Form().Inspector().ActiveTab() == "StyleTab" && !Form().Inspector().Closed(); });
  }
  // The window's pixels inside the topic's box.
  std::vector<uint32_t> TopicPixels(const std::string& Text) {
    // The box is in map coordinates. Both corners go through the editor's transform, so zoom and
    // scrolling are allowed for. The text has to name a topic of the map, as the result is used at
    // once.
    const TFloatRect B = FindTopic(Map(), Text)->Bounds();
    const TFloatPoint A = Form().Editor().Transform().MapToClient({B.Left, B.Top});
    const TFloatPoint Z = Form().Editor().Transform().MapToClient({B.Left + B.Width, B.Top + B.Height});
    int X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    Gtk::Widget& Canvas = Form().EditorControl().Canvas();
    // Rounding up here and cutting off below keeps to pixels fully inside the box. With no offset
    // between canvas and window, a box from 10.3 to 50.8 gives X0 = 11 and X1 = 50, and the loop
    // reads columns 11 to 49.
    Canvas.translate_coordinates(*Window, static_cast<int>(std::ceil(A.X)), static_cast<int>(std::ceil(A.Y)), X0, Y0);
    Canvas.translate_coordinates(*Window, static_cast<int>(Z.X), static_cast<int>(Z.Y), X1, Y1);
    // Gives a pending repaint time to reach the screen before the picture is taken.
    PumpFor(200);
    const Glib::RefPtr<Gdk::Pixbuf> Shot = GrabWindow(*Window);
    std::vector<uint32_t> Pixels;
    // An empty list makes Changed return 0, so a failed grab fails the "is painted" checks instead
    // of passing them.
    if (!Shot) return Pixels;
    // The box is clipped to the picture and read row by row, so two lists match pixel for pixel
    // only while the box keeps its place and width.
    for (int Y = std::max(Y0, 0); Y < std::min(Y1, Shot->get_height()); ++Y)
      for (int X = std::max(X0, 0); X < std::min(X1, Shot->get_width()); ++X) Pixels.push_back(PixelAt(Shot, X, Y));
    return Pixels;
  }
  // Compares by position up to the end of the shorter list and ignores the rest: {1, 2, 3} against
  // {1, 5} gives 1. After a change of the topic's width the rows no longer line up, and the count
  // then tells only that something differs.
  static size_t Changed(const std::vector<uint32_t>& Before, const std::vector<uint32_t>& After) {
    size_t N = 0;
    for (size_t I = 0; I < std::min(Before.size(), After.size()); ++I) N += Before[I] != After[I];
    return N;
  }
  // A pixel of the map's background near the canvas's top-left corner.
  uint32_t BackgroundPixel() {
    int X = 0, Y = 0;
    Form().EditorControl().Canvas().translate_coordinates(*Window, 6, 6, X, Y);
    PumpFor(200);
    const Glib::RefPtr<Gdk::Pixbuf> Shot = GrabWindow(*Window);
    // 0 stands for a picture that could not be taken.
    return Shot ? PixelAt(Shot, X, Y) : 0;
  }
  // Clicks the colour button and picks a neighbour of the current colour in its dialog by keyboard.
  bool PickColour(THVColorSelectorButton& Button, const char* Key) {
    if (!ClickWidget(Button)) return false;
    if (!PumpUntil([&] { return Button.ColorDialog() && Button.ColorDialog()->get_mapped(); })) return false;
    // The keys go to the window that has the keyboard, so the dialog must have it before they are
    // sent.
    if (!ShowAndFocus(*Button.ColorDialog())) return false;
    // Key moves away from the current colour and the Returns take the new one and end the dialog.
    // Success means that the button has let go of its dialog, so callers can go on with the main
    // window.
    return PressKeys({Key, "Return", "Return"}) && PumpUntil([&] { return !Button.ColorDialog(); });
  }
  // The panel shows the kind of element after the next enabling pass.
  bool Shows(int Type) {
    // Type is one of the et constants: etNode for a topic, etCrossLink for a cross link, etNone
    // with nothing selected.
    return PumpUntil([&] { return Panel().ShownType() == Type; });
  }
};

TEST_F(StylePanelTest, ATopicsFillColourRepaintsItAndDerivesItsStroke) {
  ASSERT_TRUE(ClickTopic("Trip"));
  ASSERT_TRUE(ShowStylePage());
  ASSERT_TRUE(Shows(etNode));
  EXPECT_TRUE(Panel().FontPanel.get_visible() && Panel().ShapePanel.get_visible() && Panel().ColorPanel.get_visible());
  EXPECT_FALSE(Panel().MindMapPanel.get_visible() || Panel().RelationPanel.get_visible());
  ASSERT_TRUE(PumpUntil([&] { return Panel().FillColorBtn.get_mapped(); }));
  // With no stored state the switch starts on. The test relies on that, since with it off a fill
  // is a single step.
  ASSERT_TRUE(Panel().AutoDerive());

  const std::vector<uint32_t> Before = TopicPixels("Trip");
  // Guards the later comparison, which would mean little over a tiny or empty sample.
  ASSERT_GT(Before.size(), 100u);
  const int Steps = Map().GetUndoCount();
  ASSERT_TRUE(PickColour(Panel().FillColorBtn, "Right"));
  ASSERT_TRUE(PumpUntil([&] { return Map().GetUndoCount() == Steps + 2; }))
      << "the fill colour and the stroke colour derived from it";
  EXPECT_EQ(Map().GetUndoCaption(), "Change Style");
  // Looked up after the change and used only up to the Undo below, which reloads the map; from
  // there the topic is searched for by its text again.
  const TMindMapNode* Trip = FindTopic(Map(), "Trip");
  const TColor Fill = Panel().FillColorBtn.SelectedColor();
  EXPECT_EQ(Trip->GetStyle().RawFillColor(), Fill);
  EXPECT_EQ(Trip->GetStyle().RawStrokeColor(), DarkenColor(Fill));
  // A fill covers much of the box, so a high share is asked for: of 4000 pixels more than 1000
  // have to differ, which a new stroke alone would hardly reach.
  EXPECT_GT(Changed(Before, TopicPixels("Trip")), Before.size() / 4) << "the new fill is painted";
  GrabWindow(*Window)->save(ArtefactPath("style-panel-topic.png"), "png");

  // Takes back the last step only, which is the derived stroke; the fill set before it has to
  // stay.
  Map().Undo();
  EXPECT_EQ(FindTopic(Map(), "Trip")->GetStyle().RawFillColor(), Fill) << "the stroke was a step of its own";
}

TEST_F(StylePanelTest, TheAutoDeriveToggleTellsFourTimesAndOffAFillIsOneStep) {
  ASSERT_TRUE(ClickTopic("Trip"));
  ASSERT_TRUE(ShowStylePage());
  ASSERT_TRUE(Shows(etNode));
  ASSERT_TRUE(PumpUntil([&] { return Panel().AutoDeriveStrokeColorBtn.get_mapped(); }));
  // The switch starts on, so odd clicks turn it off and even ones on: off, on, off, on, off. The
  // fifth click thus also leaves it off, as the second half of the test needs.
  for (int Click = 1; Click <= 5; ++Click) {
    ASSERT_TRUE(ClickWidget(Panel().AutoDeriveStrokeColorBtn));
    ASSERT_TRUE(PumpUntil([&] { return Panel().AutoDerive() == (Click % 2 == 0); })) << Click;
  }
  EXPECT_EQ(Panel().AutoDeriveNotices(), 4) << "the fifth click shows no notice";
  TDictionary Stored;
  // The state is read while the window is still open, so the panel must store it at the click and
  // not first when it closes.
  ASSERT_TRUE(FormStateStore().GetStateDictionary("TStylePanel", Stored));
  EXPECT_EQ(Stored.GetValue("AutoDeriveStrokeColor.Enabled"), "False");
  EXPECT_EQ(Stored.GetInteger("AutoDeriveStrokeColor.Messages", 0), 4);

  const TColor Stroke = FindTopic(Map(), "Trip")->GetStyle().RawStrokeColor();
  const int Steps = Map().GetUndoCount();
  ASSERT_TRUE(PickColour(Panel().FillColorBtn, "Right"));
  ASSERT_TRUE(PumpUntil([&] { return Map().GetUndoCount() == Steps + 1; }));
  // PumpUntil returns as soon as the count fits. The extra wait gives a late second step, such as
  // a derived stroke, time to show up.
  PumpFor(300);
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
  EXPECT_EQ(Map().GetUndoCaption(), "Change Style");
  EXPECT_EQ(FindTopic(Map(), "Trip")->GetStyle().RawStrokeColor(), Stroke);
}

TEST_F(StylePanelTest, AShapeSegmentAndAFontSizeAreOneUndoStepEach) {
  ASSERT_TRUE(ClickTopic("Trip"));
  ASSERT_TRUE(ShowStylePage());
  ASSERT_TRUE(Shows(etNode));
  TSegmentedControl& Shapes = *Panel().ShapeSegments;
  // Takes a segment that is not selected, so that the click is a real change whatever shape the
  // topic starts with: 1 becomes 0, and anything else becomes 1.
  const int Segment = Shapes.GetSelectedIndex() == 1 ? 0 : 1;
  const std::vector<uint32_t> Before = TopicPixels("Trip");
  const int Steps = Map().GetUndoCount();
  ASSERT_TRUE(ClickWidget(Shapes.GetSegment(Segment)));
  ASSERT_TRUE(PumpUntil([&] { return Map().GetUndoCount() == Steps + 1; }));
  EXPECT_EQ(Map().GetUndoCaption(), "Change Style");
  // The expected style follows from the segment clicked: 1 is sbsNone and 0 is sbsHalfRound.
  const int Shape = Segment == 1 ? sbsNone : sbsHalfRound;
  EXPECT_EQ(FindTopic(Map(), "Trip")->GetStyle().GetBorderStyle(), Shape);
  // A new shape touches mainly the outline, so a small fixed number of pixels is enough here,
  // unlike the quarter asked of a fill.
  EXPECT_GT(Changed(Before, TopicPixels("Trip")), 20u) << "the new shape is painted";
  PumpFor(300);
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1) << "the panel's refresh issues no command";

  const int Size = FindTopic(Map(), "Trip")->GetFontSize();
  // Taken anew after the shape change, so that its pixels are not counted for the font size.
  const std::vector<uint32_t> Plain = TopicPixels("Trip");
  ASSERT_TRUE(ClickWidget(Panel().FontSizeCombo));
  // The list needs time to open, or the keys would arrive before it can take them.
  PumpFor(300);
  ASSERT_TRUE(Keys({"Down", "Return"}));
  ASSERT_TRUE(PumpUntil([&] { return Map().GetUndoCount() == Steps + 2; }));
  EXPECT_EQ(Map().GetUndoCaption(), "Change Style");
  // The size is compared with what the combo shows rather than with a fixed number; the next check
  // makes sure that it did change.
  EXPECT_EQ(FindTopic(Map(), "Trip")->GetFontSize(), GetComboFontSize(Panel().FontSizeCombo));
  EXPECT_NE(FindTopic(Map(), "Trip")->GetFontSize(), Size);
  EXPECT_GT(Changed(Plain, TopicPixels("Trip")), 20u) << "the text is painted at the new size";
}

TEST_F(StylePanelTest, TheMinimumWidthsUpArrowStartsAboveTheNaturalWidthThenSteps) {
  ASSERT_TRUE(ClickTopic("Trip"));
  ASSERT_TRUE(ShowStylePage());
  ASSERT_TRUE(Shows(etNode));
  ASSERT_TRUE(PumpUntil([&] { return Panel().MinWidthUp.get_mapped(); }));
  EXPECT_EQ(Panel().MinWidthEdit.get_text(), "0") << "no minimum of its own";
  // Read before the first click, because the first minimum is worked out from the width the topic
  // has without one.
  const double Natural = FindTopic(Map(), "Trip")->GetNaturalSize().X;
  const int Steps = Map().GetUndoCount();
  ASSERT_TRUE(ClickWidget(Panel().MinWidthUp));
  ASSERT_TRUE(PumpUntil([&] { return Map().GetUndoCount() == Steps + 1; }));
  const int First = MinSizeAbove(Natural);
  EXPECT_EQ(FindTopic(Map(), "Trip")->GetStyle().GetMinWidth(), First);
  // The second click steps from the number in the edit, so that number has to be there first. If
  // First is 120, the next click must store 130.
  ASSERT_TRUE(PumpUntil([&] { return Panel().MinWidthEdit.get_text() == std::to_string(First); }));

  // With a minimum of its own the arrow steps the number by 10.
  ASSERT_TRUE(ClickWidget(Panel().MinWidthUp));
  ASSERT_TRUE(PumpUntil([&] { return Map().GetUndoCount() == Steps + 2; }));
  EXPECT_EQ(FindTopic(Map(), "Trip")->GetStyle().GetMinWidth(), First + 10);
  PumpFor(300);
  EXPECT_EQ(Map().GetUndoCount(), Steps + 2);
}

TEST_F(StylePanelTest, ACrossLinkShowsTheRelationSectionAndItsLineStyleIsOneStep) {
  ASSERT_EQ(Map().GetCrossLinkCount(), 1);
  TCrossLink* Link = Map().GetCrossLink(0);
  // Selected through the map and not by a click, so the test need not hit a thin line. The link's
  // pointer stays in use to the end, as nothing here undoes a step.
  Map().Selection().SelectElement(Link);
  ASSERT_TRUE(ShowStylePage());
  ASSERT_TRUE(Shows(etCrossLink));
  EXPECT_TRUE(Panel().RelationPanel.get_visible());
  // One visible section is enough to fail this: all three must be hidden for a link.
  EXPECT_FALSE(Panel().FontPanel.get_visible() || Panel().ColorPanel.get_visible() ||
               Panel().MindMapPanel.get_visible());
  TSegmentedControl& Lines = *Panel().LineStyleSegments;
  ASSERT_TRUE(PumpUntil([&] { return Lines.GetSegment(0).get_mapped(); }));
  const int Segment = Lines.GetSelectedIndex() == 1 ? 0 : 1;
  const int Steps = Map().GetUndoCount();
  ASSERT_TRUE(ClickWidget(Lines.GetSegment(Segment)));
  ASSERT_TRUE(PumpUntil([&] { return Map().GetUndoCount() == Steps + 1; }));
  EXPECT_EQ(Map().GetUndoCaption(), "Change Style");
  // Segment 1 stands for penSolidThin and segment 0 for penCable.
  EXPECT_EQ(Link->GetStyle().GetLineStyle(), Segment == 1 ? penSolidThin : penCable);
  PumpFor(300);
  EXPECT_EQ(Map().GetUndoCount(), Steps + 1);
}

TEST_F(StylePanelTest, WithNothingSelectedThePanelEditsTheMapsBackground) {
  Map().Selection().SelectElement(nullptr);
  ASSERT_TRUE(ShowStylePage());
  ASSERT_TRUE(Shows(etNone));
  ASSERT_TRUE(PumpUntil([&] { return Panel().MindMapPanel.get_visible() && Panel().BackgroundColorBtn.get_mapped(); }));
  EXPECT_FALSE(Panel().FontPanel.get_visible() || Panel().ColorPanel.get_visible());
  EXPECT_FALSE(Panel().DefaultButton("DefaultBkGndColorBtn")->get_sensitive()) << "the map has no own background";

  // The colour painted without a background of the map's own; the last check of the test expects
  // it back.
  const uint32_t Before = BackgroundPixel();
  const int Steps = Map().GetUndoCount();
  ASSERT_TRUE(PickColour(Panel().BackgroundColorBtn, "Left"));
  ASSERT_TRUE(PumpUntil([&] { return Map().GetUndoCount() == Steps + 1; }));
  EXPECT_EQ(Map().GetMapStyle().GetBackgroundColor(), Panel().BackgroundColorBtn.SelectedColor());
  EXPECT_NE(BackgroundPixel(), Before) << "the new background is painted";
  GrabWindow(*Window)->save(ArtefactPath("style-panel-map.png"), "png");
  // The button is enabled in a later pass than the one that changes the map, hence the wait.
  EXPECT_TRUE(PumpUntil([&] { return Panel().DefaultButton("DefaultBkGndColorBtn")->get_sensitive(); }));

  // Default takes the map's own background away again, as one more step.
  ASSERT_TRUE(ClickWidget(*Panel().DefaultButton("DefaultBkGndColorBtn")));
  ASSERT_TRUE(PumpUntil([&] { return Map().GetUndoCount() == Steps + 2; }));
  // Asks whether the attribute is set at all, since Default has to remove it and not store the
  // default colour as the map's own.
  EXPECT_FALSE(Map().GetMapStyle().IsAssigned(TMapStyleAttr::msaBackgroundColor));
  EXPECT_EQ(BackgroundPixel(), Before);
}

TEST_F(StylePanelTest, MindMapStyleShowsThePageAndMoreOpensTheDialog) {
  // A topic is selected first, so that the command has a selection to clear.
  ASSERT_TRUE(ClickTopic("Trip"));
  ASSERT_TRUE(ChooseFromMainMenu("Style", {"Mind Map Style"}));
  ASSERT_TRUE(PumpUntil([&] { return Form().Inspector().ActiveTab() == "StyleTab" && !Form().Inspector().Closed(); }));
  EXPECT_EQ(Map().Selection().GetSelectedElement(), nullptr);
  ASSERT_TRUE(Shows(etNone));
  ASSERT_TRUE(PumpUntil([&] { return Panel().MindMapStyleBtn.get_mapped(); }));

  bool Opened = false;
  // Must exist before the click that opens the dialog. It waits until the OK button is on screen
  // and then presses it.
  TFormDriver<TMindMapStyleForm> Driver([](TMindMapStyleForm& F) { return F.OKBtn.get_mapped(); },
                                        [&](TMindMapStyleForm& F) {
                                          Opened = true;
                                          ClickWidget(F.OKBtn);
                                        });
  PumpFor(300);
  ASSERT_TRUE(ClickWidget(Panel().MindMapStyleBtn));
  // Waits for the form to be gone as well as for the driver, so that no dialog is left over when
  // the window is torn down.
  EXPECT_TRUE(PumpUntil([&] { return Driver.Acted() && !ShownForm<TMindMapStyleForm>(); }, 30000));
  EXPECT_TRUE(Opened);
}

}  // namespace

TEST_F(StylePanelTest, DefaultButtonsStandInOneColumnAndThePicturesFollowTheAppearance) {
  ASSERT_TRUE(ClickTopic("Trip"));
  ASSERT_TRUE(ShowStylePage());
  ASSERT_TRUE(Shows(etNode));
  ASSERT_TRUE(PumpUntil([&] { return Panel().DefaultButton("DefaultMinHeightBtn")->get_mapped(); }));
  // Measures in the panel's coordinates, so buttons from different sections can be compared. They
  // need a layout for this, which the wait above provides.
  auto Left = [&](const char* Name) {
    int X = 0, Y = 0;
    Panel().DefaultButton(Name)->translate_coordinates(Panel(), 0, 0, X, Y);
    return X;
  };
  const int Column = Left("DefaultFontBtn");
  for (const char* Name : {"DefaultAlignmentBtn", "DefaultBorderWidthBtn", "DefaultFillColorBtn", "DefaultTextColorBtn",
                           "DefaultMinWidthBtn", "DefaultMinHeightBtn"})
    EXPECT_EQ(Left(Name), Column) << Name;

  // The fill colour button carries its marker at its right end.
  auto* Marked = dynamic_cast<Gtk::Container*>(Panel().FillColorBtn.get_parent());
  ASSERT_NE(Marked, nullptr);
  TImageListIcon* Marker = nullptr;
  // The marker is a sibling of the button in their common parent, so it is found by its type among
  // the children.
  for (Gtk::Widget* W : Marked->get_children())
    if (auto* Icon = dynamic_cast<TImageListIcon*>(W)) Marker = Icon;
  ASSERT_NE(Marker, nullptr);
  EXPECT_EQ(Marker->Index(), 88);

  TIWImagesDM* Images = IWImagesDM();
  ASSERT_NE(Images, nullptr);
  const bool Dark = Images->DarkMode();
  // Switches to the other appearance, whichever is set, so that the test works from both. The
  // lists are compared by address: the button and the marker must point to the list now in force,
  // not to an equal one.
  Images->SetDarkMode(!Dark);
  EXPECT_EQ(Panel().DefaultButton("DefaultFontBtn")->Images(), &Images->GetScreenToolImages());
  EXPECT_EQ(Marker->List(), &Images->GetScreenToolImages());
  // The images are shared by the whole program, so the first appearance is put back for the tests
  // that follow.
  Images->SetDarkMode(Dark);
  EXPECT_EQ(Marker->List(), &Images->GetScreenToolImages());
}
