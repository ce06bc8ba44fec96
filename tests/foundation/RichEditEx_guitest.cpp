// The extended rich edit's links: a clicked address goes to the owner's handler, or, without one,
// to the desktop's default handler when the edit is told to use it. Text from other programs
// (clipboard, primary selection, a drop) with CR LF or CR line ends, inserted with real input.
#include "foundation/gui/RichEditEx.h"

#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/clipboard.h>
#include <gtkmm/window.h>

#include <string>
#include <vector>

#include "gui/GuiDriver.h"
#include "platform/Notices.h"

using namespace iw;
using namespace iwtest;

namespace {

TEST(RichEditExGui, AClickedAddressWithoutHandlerGoesToTheDefaultHandlerOnlyWhenAsked) {
  std::vector<TNotice> Notices;
  SetNoticeHandler([&](const TNotice& N) { Notices.push_back(N); });
  struct TRemoveHandler {
    ~TRemoveHandler() { SetNoticeHandler(nullptr); }
  } RemoveHandler;
  TRichEditEx Edit;
  Edit.SetAutoUrlDetect(true);
  // An address the default handler refuses: its refusal is the notice that shows it was asked.
  Edit.get_buffer()->set_text("see ftp://example.invalid/file now");
  ASSERT_EQ(Edit.Urls().size(), 1u);
  const int At = Edit.Urls().front().Start + 2;

  EXPECT_TRUE(Edit.ClickUrlAt(At));
  EXPECT_TRUE(Notices.empty()) << "off by default: nothing is opened";

  Edit.SetUseDefaultUrlHandler(true);
  EXPECT_TRUE(Edit.ClickUrlAt(At));
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Kind, TNoticeKind::nkError);
  EXPECT_NE(Notices[0].Text.find("ftp://example.invalid/file"), std::string::npos) << Notices[0].Text;

  std::string Clicked;
  Edit.OnUrlClicked = [&](const std::string& Url) { Clicked = Url; };
  EXPECT_TRUE(Edit.ClickUrlAt(At));
  EXPECT_EQ(Clicked, "ftp://example.invalid/file") << "the owner's handler comes first";
  EXPECT_EQ(Notices.size(), 1u);
  EXPECT_FALSE(Edit.ClickUrlAt(1)) << "no link there";
}

// Line ends as programs of other systems put them on the clipboard: CR LF, a lone CR, a lone LF.
constexpr const char* ForeignText = "one\r\ntwo\rthree\nfour\r\n";
// What the edit reads back: one break (CR) for each of them.
constexpr const char* ReadBack = "one\rtwo\rthree\rfour\r";

void SetForeignText(Gtk::SelectionData& Data) {
  Data.set(Data.get_target(), 8, reinterpret_cast<const guint8*>(ForeignText),
           static_cast<int>(std::string_view(ForeignText).size()));
}
// Offers ForeignText on a clipboard as programs outside GTK do (Wine, a remote desktop): as
// UTF8_STRING only, bytes as they are. GTK's own set_text offers text/plain as well, which a GTK
// reader gets with LF line ends.
void OfferForeignText(GdkAtom Selection) {
  Gtk::Clipboard::get(Selection)->set(
      {Gtk::TargetEntry("UTF8_STRING")}, [](Gtk::SelectionData& Data, guint) { SetForeignText(Data); }, [] {});
}

struct RichEditExInsertGui : testing::Test {
  RichEditExInsertGui() {
    Window.set_default_size(300, 150);
    Window.move(200, 100);
    Window.add(Edit);
    Edit.show();
  }
  // Clicks Button at a point of the edit, in the edit's pixels.
  bool ClickEdit(const std::string& Button) {
    int X = 0, Y = 0;
    Edit.translate_coordinates(Window, 20, 10, X, Y);
    return Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(X), std::to_string(Y)}) &&
           Xdotool({"click", Button});
  }
  void ExpectSingleBreaks() {
    EXPECT_EQ(Edit.GetUnicodeText(), ReadBack);
    EXPECT_EQ(Edit.get_buffer()->get_line_count(), 5) << "four lines and the empty one after the last break";
    EXPECT_EQ(Edit.Content().Length(), 19);
  }

  Gtk::Window Window;
  TRichEditEx Edit;
};

TEST_F(RichEditExInsertGui, CtrlVPastesEachForeignLineEndAsOneBreak) {
  OfferForeignText(GDK_SELECTION_CLIPBOARD);
  ASSERT_TRUE(ShowAndFocus(Window));
  Edit.grab_focus();
  ASSERT_TRUE(PressKeys({"ctrl+v"}));
  ASSERT_TRUE(PumpUntil([&] { return Edit.get_buffer()->size() > 0; }));
  ExpectSingleBreaks();
  Edit.Undo();
  EXPECT_EQ(Edit.GetUnicodeText(), "") << "the paste is one undo step";
}

TEST_F(RichEditExInsertGui, AMiddleClickPastesEachForeignLineEndOfThePrimarySelectionAsOneBreak) {
  OfferForeignText(GDK_SELECTION_PRIMARY);
  ASSERT_TRUE(ShowAndFocus(Window));
  ASSERT_TRUE(ClickEdit("2"));
  ASSERT_TRUE(PumpUntil([&] { return Edit.get_buffer()->size() > 0; }));
  ExpectSingleBreaks();
}

TEST_F(RichEditExInsertGui, ADroppedTextHasOneBreakForEachForeignLineEnd) {
  // A window standing in for another program that offers the text as UTF8_STRING, as it is.
  Gtk::Window Source;
  Gtk::Button Handle("drag me");
  Source.add(Handle);
  Source.set_default_size(120, 60);
  Source.move(0, 0);
  Handle.drag_source_set({Gtk::TargetEntry("UTF8_STRING")}, Gdk::BUTTON1_MASK, Gdk::ACTION_COPY);
  Handle.signal_drag_data_get().connect(
      [](const Glib::RefPtr<Gdk::DragContext>&, Gtk::SelectionData& Data, guint, guint) { SetForeignText(Data); });
  bool Dragging = false;
  Handle.signal_drag_begin().connect([&](const Glib::RefPtr<Gdk::DragContext>&) { Dragging = true; });
  Handle.show();
  ASSERT_TRUE(ShowAndFocus(Source));
  ASSERT_TRUE(ShowAndFocus(Window));

  const std::string SourceId = XWindowId(Source);
  ASSERT_TRUE(Xdotool({"mousemove", "--window", SourceId, "60", "30"}));
  ASSERT_TRUE(Xdotool({"mousedown", "1"}));
  for (int I = 1; I <= 10 && !Dragging; ++I)
    ASSERT_TRUE(Xdotool({"mousemove", "--window", SourceId, std::to_string(60 + I * 3), std::to_string(30 + I * 3)}));
  ASSERT_TRUE(PumpUntil([&] { return Dragging; }));
  int X = 0, Y = 0;
  Edit.translate_coordinates(Window, 20, 10, X, Y);
  for (int I = 0; I < 3; ++I)
    ASSERT_TRUE(Xdotool({"mousemove", "--window", XWindowId(Window), std::to_string(X + I), std::to_string(Y)}));
  ASSERT_TRUE(Xdotool({"mouseup", "1"}));
  ASSERT_TRUE(PumpUntil([&] { return Edit.get_buffer()->size() > 0; }));
  ExpectSingleBreaks();
}

}  // namespace
