// User style sheets: their files, start-up loading, and the copies that travel inside documents.
#include "model/filers/IWCustomStyles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "NativeFormatKit.h"
#include "TestKit.h"
#include "TrashKit.h"
#include "foundation/ClassEx.h"
#include "foundation/HVXMLDOM.h"
#include "foundation/XMLFilers.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/filers/IWFilers.h"
#include "model/format/IwdxFormat.h"
#include "platform/Notices.h"

namespace iw {
namespace {

// Without indentation the text holds no line breaks or blanks of the layout's own, so two sheets
// can be compared as plain strings.
std::string SheetXml(const TCustomStyleSheet& Sheet) {
  TXMLDocument Doc;
  Doc.SetIndent(false);
  Sheet.WriteToDocument(Doc);
  return TXMLFiler::SaveToString(Doc);
}

// A style file with a general part, the given palette items and a style.
std::string StyleFile(std::string_view Description, std::string_view Timestamp, std::string_view Items) {
  // The parts are inserted unescaped, so Description, Timestamp and Items must already be valid
  // XML. A TColor holds red in its lowest byte, so the background r=1 g=2 b=3 reads back as
  // 0x030201. The circle border and the double line are the values FilesReadAndWriteTheSameSheet
  // looks for.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE mindmap-colorscheme><mindmap-colorscheme>"
         "<general description=\"" +
         std::string(Description) + "\" timestamp=\"" + std::string(Timestamp) +
         "\"><bkgnd-color r=\"1\" g=\"2\" b=\"3\"/></general>"
         "<style has-levels=\"True\"><topics borderstyle=\"sbsCircle\"/><relations><hierarchical-relations "
         "line-style=\"penDouble\"/></relations></style><palette>" +
         std::string(Items) + "</palette></mindmap-colorscheme>";
}

// Two items are enough for a valid palette; the tests that need a refused sheet use a single item
// instead.
constexpr std::string_view TwoItems =
    R"(<item><fill-color r="255" g="0" b="0"/><stroke-color r="128" g="0" b="0"/></item>)"
    R"(<item><fill-color r="0" g="255" b="0"/></item>)";

// The style manager, the style folder and the update query are shared by the whole program. Each
// test therefore points the folder at a temporary one of its own and takes everything back in
// TearDown.
class CustomStyles : public testing::Test {
 protected:
  void SetUp() override {
    // Notices left over from earlier tests are dropped, since
    // StartUpLoadsGoodFilesAndSetsBadOnesAside counts exactly those of its own loading.
    TakePendingNotices();
    SetCustomStyleFolder(Dir.Path());
  }
  void TearDown() override {
    // The sheets registered by a test go with it; their files go first, so that none reaches the
    // trash.
    TStyleManager& M = StyleManager();
    // Counting down keeps the indexes still to come valid while DeleteStyleSheet takes entries out
    // of the list. Sheets that are no TCustomStyleSheet, or whose file lies outside Dir, stay
    // registered.
    for (int I = M.GetStyleSheetCount() - 1; I >= 0; --I)
      if (auto* S = dynamic_cast<TCustomStyleSheet*>(M.GetStyleSheet(I));
          S && S->GetFileName().starts_with(Dir.Path())) {
        // The overload with an error code does not throw, so a file that cannot be removed does
        // not keep the loop from the other sheets.
        std::error_code Error;
        std::filesystem::remove(S->GetFileName(), Error);
        M.DeleteStyleSheet(S);
      }
    // Neither setting may outlive the test: the folder is about to be deleted, and the query can
    // be a lambda holding references to a test's local variables.
    SetCustomStyleFolder("");
    SetStyleSheetUpdateQuery(nullptr);
    TakePendingNotices();
  }
  // Null stands for an unknown key as well as for a sheet that is not a custom one, so a result
  // other than null also proves the sheet's type.
  TCustomStyleSheet* Registered(std::string_view Key) {
    const int I = StyleManager().IndexOfStyleSheet(Key);
    return I < 0 ? nullptr : dynamic_cast<TCustomStyleSheet*>(StyleManager().GetStyleSheet(I));
  }
  // A document whose "stylesheet" is the content of Style, using the sheet of Key.
  static std::string Document(std::string_view Key, const std::string& Style) {
    // Style is a whole style file. Parsing it sheds the declaration, the DOCTYPE and the root, so
    // that just the root's children go inside "stylesheet". Key names the sheet the map uses,
    // while the sheet carries its own name in "description"; the caller has to make the two agree.
    TXMLDocument D;
    TXMLFiler::LoadFromString(Style, D);
    std::string Inner;
    for (auto& C : D.GetDocumentElement()->GetChildren()) Inner += TXMLFiler::ElementToText(*C, 0);
    return "<!DOCTYPE ideaweave-mindmaps><ideaweave-mindmaps generator=\"IdeaweaveWin32\" doc-version=\"3\"><mindmap>"
           "<meta><style key=\"" +
           std::string(Key) + "\"/></meta><topics><topic id=\"0\" text=\"x\"/></topics><stylesheet>" + Inner +
           "</stylesheet></mindmap></ideaweave-mindmaps>";
  }

  // Members are destroyed in reverse order, the folder first and the test styles last. TearDown
  // runs before that, so it still finds the folder.
  iwtest::TTestStyles Styles;
  iwtest::TScopedNativeFormat Native;
  iwtest::TTempDir Dir;
};

TEST_F(CustomStyles, FilesReadAndWriteTheSameSheet) {
  iwtest::WriteFile(Dir.File("Ocean.iwdstyle"), StyleFile("Another name", "2024-03-15+12:30:05", TwoItems));
  TCustomStyleSheet Sheet;
  Sheet.LoadFromFile(Dir.File("Ocean.iwdstyle"));
  EXPECT_EQ(Sheet.GetKey(), "Ocean");  // the file name decides, not the description
  EXPECT_EQ(FormatStyleTimestamp(Sheet.GetTimestamp()), "2024-03-15+12:30:05");
  EXPECT_EQ(Sheet.GetColorScheme()->BackgroundColor, 0x030201u);
  EXPECT_EQ(Sheet.GetNodeStyle().GetLevelStyle(0).RawBorderStyle(), sbsCircle);
  EXPECT_EQ(Sheet.GetLineStyle(), penDouble);
  ASSERT_EQ(Sheet.GetFillPalette().Count(), 2);
  // Red 128 is 0x80 in the lowest byte. The second palette item names no stroke colour, so its
  // stroke is made by darkening its fill, the green 0x00FF00.
  EXPECT_EQ(static_cast<TColor>(Sheet.GetStrokePalette()[0]), 0x000080u);
  EXPECT_EQ(static_cast<TColor>(Sheet.GetStrokePalette()[1]), DarkenColor(0x00FF00));
  EXPECT_TRUE(Sheet.HasValidPalette());

  Sheet.SaveToFile(Dir.File("Copy.iwdstyle"));
  TCustomStyleSheet Copy;
  Copy.LoadFromFile(Dir.File("Copy.iwdstyle"));
  EXPECT_EQ(Copy.GetKey(), "Copy");
  // The general part differs, since each sheet is named after its own file. The comparison
  // therefore starts at "<style" and covers the styles and the palette.
  EXPECT_EQ(SheetXml(Copy).substr(SheetXml(Copy).find("<style")),
            SheetXml(Sheet).substr(SheetXml(Sheet).find("<style")));
  // These three bytes are the UTF-8 byte order mark, which SaveToFile puts in front of the XML.
  EXPECT_EQ(iwtest::ReadFile(Dir.File("Copy.iwdstyle")).substr(0, 3), "\xEF\xBB\xBF");

  // A sheet made from another one: its styles, colours and palette, a fresh timestamp.
  TCustomStyleSheet Made;
  Made.Assign(Sheet);
  // Assigning a custom sheet takes over its timestamp unchanged. Assigning the default sheet below
  // gives a new one, and Made then has no file name: it belongs to no file until it is saved.
  EXPECT_EQ(Made.GetTimestamp(), Sheet.GetTimestamp());
  Made.Assign(*StyleManager().GetDefaultStyleSheet());
  EXPECT_GT(Made.GetTimestamp(), 40000);
  EXPECT_TRUE(Made.GetFileName().empty());
}

TEST_F(CustomStyles, StartUpLoadsGoodFilesAndSetsBadOnesAside) {
  iwtest::WriteFile(Dir.File("Good.iwdstyle"), StyleFile("", "no plus", TwoItems));
  // One item is too few for a valid palette. The extension in capitals is recognised all the same,
  // and ".bad" is added to the name as it is spelled.
  iwtest::WriteFile(Dir.File("Short.IWDSTYLE"), StyleFile("", "", R"(<item><fill-color r="1" g="1" b="1"/></item>)"));
  iwtest::WriteFile(Dir.File("Broken.iwdstyle"), "<mindmap-colorscheme>");
  iwtest::WriteFile(Dir.File("Broken.iwdstyle.bad"), "an older one");
  iwtest::WriteFile(Dir.File("Other.txt"), "not a style");
  LoadCustomStyleSheets(Dir.Path());

  TCustomStyleSheet* Good = Registered("Good");
  ASSERT_NE(Good, nullptr);
  EXPECT_GT(Good->GetTimestamp(), 40000);  // the timestamp did not parse: the file's time
  EXPECT_EQ(Registered("Short"), nullptr);
  EXPECT_TRUE(std::filesystem::exists(Dir.File("Short.IWDSTYLE.bad")));
  EXPECT_FALSE(std::filesystem::exists(Dir.File("Short.IWDSTYLE")));
  // An existing ".bad" file is never replaced; the broken file then stays where it is.
  EXPECT_EQ(iwtest::ReadFile(Dir.File("Broken.iwdstyle.bad")), "an older one");
  EXPECT_TRUE(std::filesystem::exists(Dir.File("Broken.iwdstyle")));
  const std::vector<TNotice> Notices = TakePendingNotices();
  // One notice each comes from Short and Broken. Other.txt is passed over because of its extension
  // and causes none.
  ASSERT_EQ(Notices.size(), 2u);
  for (const TNotice& N : Notices) EXPECT_TRUE(N.Text.starts_with("Error importing Ideaweave custom style:\r"));

  // Reloading after the file changed.
  iwtest::WriteFile(
      Dir.File("Good.iwdstyle"),
      StyleFile("", "2030-01-01+00:00:00", std::string(TwoItems) + R"(<item><fill-color r="9" g="9" b="9"/></item>)"));
  // Good was looked up before the reload and is used after it: the registered sheet is filled anew
  // in place, so pointers to it stay valid. Its palette grows from two items to three.
  EXPECT_TRUE(ReloadCustomStyleSheet(Dir.File("Good.iwdstyle")));
  EXPECT_EQ(Good->GetFillPalette().Count(), 3);
  // A file that is not there is reported by the result and not by an exception.
  EXPECT_FALSE(ReloadCustomStyleSheet(Dir.File("Missing.iwdstyle")));
}

TEST_F(CustomStyles, KeysFromDocumentsAreSafeFileNames) {
  // Of a key, the part after the last slash or backslash counts, without the ".iwdstyle" ending,
  // the characters : * ? " < > | and outer blanks. "..\..\x.iwdstyle" thus gives "x". A key of
  // nothing but dots or slashes gives an empty one, while dots inside a name stay.
  struct TCase {
    const char* Key;
    const char* Safe;
  } Cases[] = {{"Plain", "Plain"},
               {"../../.config/evil", "evil"},
               {"..\\..\\x.iwdstyle", "x"},
               {"a:b*c?d\"e<f>g|h", "abcdefgh"},
               {"...", ""},
               {"  spaced  ", "spaced"},
               {"/", ""},
               {"system.name.with.dots", "system.name.with.dots"}};
  for (const TCase& C : Cases) EXPECT_EQ(SanitizeStyleSheetKey(C.Key), C.Safe) << C.Key;
  EXPECT_EQ(SanitizeStyleSheetKey(std::string(300, 'k')).size(), MaxCustomStyleKeyLength);
  // The limit counts bytes. 99 letters and the two bytes of the last character make 101, and as
  // the cut would fall inside that character, it is dropped whole and 99 bytes remain.
  EXPECT_EQ(SanitizeStyleSheetKey(std::string(99, 'k') + "\xC3\xBC").size(), 99u);  // no half character

  // A document's sheet named like a path lands in the style folder under its safe name.
  TMindMap Map;
  // Both the key in "meta" and the description in the sheet hold the path, and the map must still
  // end up with the sheet registered as "escape".
  Map.LoadFromText(Document("../../escape", StyleFile("../../escape", "2024-01-01+00:00:00", TwoItems)), "",
                   TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  ASSERT_NE(Registered("escape"), nullptr);
  EXPECT_TRUE(std::filesystem::exists(Dir.File("escape.iwdstyle")));
  EXPECT_EQ(Map.GetStyleSheet(), Registered("escape"));
  // This is where "../../escape" would lead from the style folder if the key were used as it
  // stands.
  EXPECT_FALSE(
      std::filesystem::exists(std::filesystem::path(Dir.Path()).parent_path().parent_path() / "escape.iwdstyle"));
}

TEST_F(CustomStyles, DocumentsNeverOverwriteTheUsersFileSilently) {
  iwtest::WriteFile(Dir.File("Mine.iwdstyle"), StyleFile("Mine", "2024-01-01+00:00:00", TwoItems));
  LoadCustomStyleSheets(Dir.Path());
  const std::string Before = iwtest::ReadFile(Dir.File("Mine.iwdstyle"));
  // The user's sheet is of 2024, this copy of 2025 and the one below of 2020. Only this copy has a
  // third palette item, so the palette tells which sheet is in use.
  const std::string Newer =
      Document("Mine", StyleFile("Mine", "2025-01-01+00:00:00",
                                 std::string(TwoItems) + R"(<item><fill-color r="7" g="7" b="7"/></item>)"));
  const std::string Older = Document("Mine", StyleFile("Mine", "2020-01-01+00:00:00", TwoItems));
  TMindMap Map;

  // Older: the user's sheet is used and stays as it is.
  Map.LoadFromText(Older, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  EXPECT_EQ(Map.GetStyleSheet(), Registered("Mine"));
  EXPECT_EQ(iwtest::ReadFile(Dir.File("Mine.iwdstyle")), Before);

  // Newer, nobody asked: still the user's file.
  Map.LoadFromText(Newer, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  EXPECT_EQ(Map.GetStyleSheet(), Registered("Mine"));
  EXPECT_EQ(iwtest::ReadFile(Dir.File("Mine.iwdstyle")), Before);

  // Newer, read as an undo snapshot: not even asked.
  int Asked = 0;
  // The comma expression counts the call and then answers yes. Had the snapshot read asked, the
  // file would have changed as well.
  SetStyleSheetUpdateQuery([&](const TCustomStyleSheet&, const TCustomStyleSheet&) { return ++Asked, true; });
  {
    // The snapshot reader is created directly and not through LoadFromText, so the map is emptied
    // by hand before the read.
    std::unique_ptr<TIWMindMapReaderBase> Reader = NativeSnapshotReader().Create(Map, Newer);
    Map.Clear();
    Reader->Read();
  }
  EXPECT_EQ(Asked, 0);
  EXPECT_EQ(iwtest::ReadFile(Dir.File("Mine.iwdstyle")), Before);

  // Newer, and the user agrees: the file is replaced and the sheet reloaded.
  Map.LoadFromText(Newer, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  // Asked goes from 0 to 1: a normal load puts the question once, and the answer yes lets the
  // newer copy replace the file.
  EXPECT_EQ(Asked, 1);
  EXPECT_NE(iwtest::ReadFile(Dir.File("Mine.iwdstyle")), Before);
  EXPECT_EQ(Registered("Mine")->GetFillPalette().Count(), 3);
}

// A newer copy the program would refuse never takes the place of the user's file, even when the
// user agrees: the file would be set aside as unreadable at the next start.
TEST_F(CustomStyles, ANewerSheetThatFailsValidationLeavesTheUsersFile) {
  iwtest::WriteFile(Dir.File("Mine.iwdstyle"), StyleFile("Mine", "2024-01-01+00:00:00", TwoItems));
  LoadCustomStyleSheets(Dir.Path());
  const std::string Before = iwtest::ReadFile(Dir.File("Mine.iwdstyle"));
  SetStyleSheetUpdateQuery([](const TCustomStyleSheet&, const TCustomStyleSheet&) { return true; });

  TMindMap Map;
  // The date of 2099 makes the copy newer, but its single palette item fails validation. The map
  // falls back on the registered sheet, whose two items show that it was not reloaded.
  Map.LoadFromText(
      Document("Mine", StyleFile("Mine", "2099-01-01+00:00:00", R"(<item><fill-color r="7" g="7" b="7"/></item>)")), "",
      TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  ASSERT_NE(Registered("Mine"), nullptr);
  EXPECT_EQ(Map.GetStyleSheet(), Registered("Mine"));
  EXPECT_EQ(iwtest::ReadFile(Dir.File("Mine.iwdstyle")), Before);
  EXPECT_EQ(Registered("Mine")->GetFillPalette().Count(), 2);
}

TEST_F(CustomStyles, DocumentsCarryTheirSheet) {
  // A built-in key wins over a document's copy.
  StyleManager().AddStyleSheet(
      std::make_unique<TStyleSheet>("system.test-builtin", "test.scheme", sbsRoundRect, penCable));
  TMindMap Map;
  Map.LoadFromText(Document("system.test-builtin", StyleFile("system.test-builtin", "", TwoItems)), "",
                   TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  EXPECT_EQ(Map.GetStyleSheet()->GetKey(), "system.test-builtin");
  EXPECT_FALSE(Map.GetStyleSheet()->IsCustom());
  EXPECT_FALSE(std::filesystem::exists(Dir.File("system.test-builtin.iwdstyle")));

  // A map using a user's sheet writes it into the document; elsewhere the document brings it.
  iwtest::WriteFile(Dir.File("Travel.iwdstyle"), StyleFile("Travel", "2024-05-05+05:05:05", TwoItems));
  LoadCustomStyleSheets(Dir.Path());
  Map.InitNew("Root", "", TNewMapContent::nmCentralTheme);
  Map.SetStyleSheet(Registered("Travel"));
  const std::string Text = Map.SaveToText(TMindMapFormatKind::mfkNative);
  EXPECT_NE(Text.find("<stylesheet>"), std::string::npos);
  EXPECT_NE(Text.find(R"(<general description="Travel" timestamp="2024-05-05+05:05:05">)"), std::string::npos);
  StyleManager().DeleteStyleSheet(Registered("Travel"));
  EXPECT_FALSE(std::filesystem::exists(Dir.File("Travel.iwdstyle")));
  // DeleteStyleSheet has moved the file to the trash. It is taken out again by the path it had
  // before, so that the test leaves nothing behind there.
  iwtest::TakeBackFromTrash(Dir.File("Travel.iwdstyle"));
  // Neither the sheet nor its file exists at this point, as on another computer, so both can come
  // only from the copy inside Text.
  Map.LoadFromText(Text, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  ASSERT_NE(Registered("Travel"), nullptr);
  EXPECT_EQ(Map.GetStyleSheet(), Registered("Travel"));
  EXPECT_TRUE(std::filesystem::exists(Dir.File("Travel.iwdstyle")));
  // Without a style folder nothing is stored.
  SetCustomStyleFolder("");
  TCustomStyleSheet Loose;
  Loose.SetFileName("Loose");
  // Null tells the caller that the sheet was not registered; there is no folder its file could go
  // to.
  EXPECT_EQ(Loose.RegisterFromDocument(), nullptr);
}

// The user deletes a sheet after a question; its file is in the trash, from where it can be restored.
TEST_F(CustomStyles, ADeletedSheetsFileGoesToTheTrash) {
  const iwtest::TTempDir Home;
  // The trash lies under Home while the lambda runs, so the trash of whoever runs the tests is not
  // touched. An ASSERT in here ends just the lambda and not the test function.
  iwtest::RunWithTrashIn(Home, {Dir.Path()}, [&] {
    const std::string File = Dir.File("Travel.iwdstyle");
    const std::string Bytes = StyleFile("Travel", "2024-05-05+05:05:05", TwoItems);
    iwtest::WriteFile(File, Bytes);
    LoadCustomStyleSheets(Dir.Path());
    ASSERT_NE(Registered("Travel"), nullptr);
    EXPECT_TRUE(StyleManager().DeleteStyleSheet(Registered("Travel")));
    EXPECT_EQ(Registered("Travel"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(File));
    // The trashed file is found by its former path and must hold the same bytes, so that restoring
    // it brings back the same sheet.
    const std::filesystem::path Trashed = iwtest::FindInTrash(File);
    ASSERT_FALSE(Trashed.empty()) << "the sheet's file is in the trash";
    EXPECT_EQ(iwtest::ReadFile(Trashed.string()), Bytes);
  });
}

TEST_F(CustomStyles, ADocumentWithItsSheetWritesBackTheSame) {
  const std::string Fixture = LoadTextFile(iwtest::FixturePath("maps/custom-sheet.xml"));
  TMindMap Map;
  Map.LoadFromText(Fixture, "", TFailureMode::fmRaise, TMindMapFormatKind::mfkNative);
  TCustomStyleSheet* Sheet = Registered("Harbour");
  ASSERT_NE(Sheet, nullptr);
  EXPECT_EQ(Map.GetStyleSheet(), Sheet);
  EXPECT_EQ(Sheet->GetNodeStyle().GetLevelCount(), 3);
  EXPECT_EQ(Sheet->GetRelationStyle().GetLevelCount(), 2);
  EXPECT_TRUE(Sheet->IsLevelBased());
  EXPECT_EQ(Sheet->GetFillPalette().Count(), 3);
  std::string Written = Map.SaveToText(TMindMapFormatKind::mfkNative);
  std::erase(Written, '\r');
  // The text gen-version=" is 13 characters long, so P + 13 is where the value starts. The running
  // program's version up to the closing quote gives way to the fixture's 2.0.0, the one expected
  // difference.
  const size_t P = Written.find("gen-version=\"");
  Written.replace(P + 13, Written.find('"', P + 13) - P - 13, "2.0.0");
  EXPECT_EQ(Written, Fixture);
}

TEST(StyleTimestamps, FormatAndParse) {
  double T;
  // Blanks around the date and the time are allowed. The value takes two upper edges at once, the
  // leap day of 2024 and the last second of a day.
  ASSERT_TRUE(ParseStyleTimestamp(" 2024-02-29 + 23:59:59 ", T));
  EXPECT_EQ(FormatStyleTimestamp(T), "2024-02-29+23:59:59");
  // The texts fail for a day that does not exist, no plus sign, too few parts, an empty part, hour
  // 24, no seconds, letters and no content. T holds the leap day's value before the loop, so the
  // zero shows that a failed parse writes it.
  for (const char* Bad : {"2024-02-30+00:00:00", "2024-02-01 00:00:00", "2024-02+00:00:00", "2024--02-01+00:00:00",
                          "2024-02-01+24:00:00", "2024-02-01+00:00", "x-y-z+a:b:c", ""}) {
    EXPECT_FALSE(ParseStyleTimestamp(Bad, T)) << Bad;
    EXPECT_EQ(T, 0);
  }
}

}  // namespace
}  // namespace iw
