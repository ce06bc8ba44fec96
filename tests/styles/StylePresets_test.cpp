// Style presets: the built-in defaults, the list operations, and the preset files with what the
// user may have put into them (damaged, oversized, foreign or locale-dependent content).
#include "styles/StylePresets.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "RunProgram.h"
#include "TestKit.h"
#include "TrashKit.h"
#include "foundation/ClassEx.h"
#include "foundation/FileUtil.h"
#include "foundation/FontStyles.h"
#include "model/basics/HlsColors.h"
#include "platform/Files.h"

namespace iw {
namespace {

// The UTF-8 byte order mark. SaveToText puts these three bytes before the root element, so checks
// of the text's beginning must first step over Bom.size() bytes.
constexpr std::string_view Bom = "\xEF\xBB\xBF";

// GetPresetOf can be called on a const list yet gives a mutable preset: a const list fixes neither
// the titles nor the styles of its entries.
TNodeStylePreset& NodeAt(const TNodeStylePresets& L, int I) {
  return L.GetPresetOf(I);
}

// A list is filled with its defaults by construction alone, with no load before it. The checks
// below address presets by position, so a default added or moved ahead of them shifts the expected
// indexes as well as the counts.
TEST(StylePresetDefaults, EveryListStartsWithItsBuiltInPresets) {
  const TNodeStylePresets Nodes;
  const TTextStylePresets Texts;
  const TRelationStylePresets Relations;
  const TNodeGroupStylePresets Groups;
  EXPECT_EQ(Nodes.GetCount(), 15);
  EXPECT_EQ(Texts.GetCount(), 16);
  EXPECT_EQ(Relations.GetCount(), 1);
  EXPECT_EQ(Groups.GetCount(), 12);

  const TNodeStyle& Green = NodeAt(Nodes, 0).GetStyle();
  EXPECT_EQ(NodeAt(Nodes, 0).Title, "Thick green border");
  // The whole flag set is compared, not single bits: a preset that assigned one more attribute
  // would fail here even if its border were right.
  EXPECT_EQ(Green.GetAssignedFlags(), TNodeStyleAttrs(TNodeStyleAttr::nsaStrokeColor) | TNodeStyleAttr::nsaBorderWidth);
  EXPECT_EQ(Green.RawStrokeColor(), 0x228B22u);
  EXPECT_EQ(Green.RawBorderWidth(), 7.0);
  const TNodeStyle& Sample = NodeAt(Nodes, 3).GetStyle();
  EXPECT_EQ(Sample.RawBorderStyle(), sbsRoundRect);
  EXPECT_TRUE(Sample.IsAssigned(TNodeStyleAttr::nsaShape));
  // The colour presets: fill, its darkened stroke and black text, untitled.
  const TNodeStylePreset& LastColour = NodeAt(Nodes, 14);
  EXPECT_EQ(LastColour.Title, "");
  EXPECT_EQ(LastColour.GetStyle().RawFillColor(), 0xEA9FBFu);
  // The expected stroke comes from DarkenColor itself, so this checks that the stroke is derived
  // from the fill and not how dark it gets.
  EXPECT_EQ(LastColour.GetStyle().RawStrokeColor(), DarkenColor(0xEA9FBF));
  EXPECT_EQ(LastColour.GetStyle().RawTextColor(), 0x000000u);
  EXPECT_FALSE(LastColour.GetStyle().IsAssigned(TNodeStyleAttr::nsaBorderWidth));

  const TTextStyle& Small = Texts.GetPresetOf(0).GetStyle();
  // 0.8 has no exact binary form, hence the tolerant float comparison; whole widths such as 7.0
  // are exact and are compared directly.
  EXPECT_FLOAT_EQ(Small.RawFontScale(), 0.8f);
  // The font scale has no flag of its own: tsaFont alone marks it as assigned.
  EXPECT_EQ(Small.GetAssignedFlags(), TTextStyleAttrs(TTextStyleAttr::tsaFont));
  const TTextStylePreset& Red = Texts.GetPresetOf(13);
  EXPECT_EQ(Red.Title, "White on Red");
  EXPECT_FLOAT_EQ(Red.GetStyle().RawFontScale(), 1.0f);
  EXPECT_EQ(Red.GetStyle().RawFontStyles(), TFontStyle::fsBold);
  EXPECT_EQ(Texts.GetPresetOf(12).GetStyle().RawCallout(), tcsLine);

  // Red sits in the low byte of a colour, so 0x0000FF is the red of the preset titled "Red line".
  EXPECT_EQ(Relations.GetPresetOf(0).GetStyle().RawColor(), 0x0000FFu);
  const TNodeGroupStyle& Branch = Groups.GetPresetOf(6).GetStyle();
  EXPECT_EQ(Groups.GetPresetOf(6).Title, "Rounded Branch Border");
  EXPECT_EQ(static_cast<int>(Branch.GetBorderStyle()), 7);
  EXPECT_EQ(Branch.GetStrokeStyle(), bssDashM);
  EXPECT_EQ(Branch.GetBorderWidth(), 6.0);
  EXPECT_EQ(Groups.GetPresetOf(0).GetStyle().GetFillColor(), clNone);
  EXPECT_EQ(Groups.GetPresetOf(11).GetStyle().GetPadding(), 4);
}

TEST(StylePresetList, InsertCopyMoveAndRemove) {
  TNodeStylePresets List;
  TNodeStylePreset Source;
  Source.Title = "Mine";
  Source.GetStyle().SetFillColor(0x123456);
  Source.GetStyle().SetAssigned(TNodeStyleAttr::nsaFillColor, true);
  // The copy goes to the front and its index is returned. The 15 defaults each move up one place,
  // which makes 16.
  EXPECT_EQ(List.InsertCopy(Source), 0);
  EXPECT_EQ(List.GetCount(), 16);
  TNodeStylePreset& Copy = List.GetPresetOf(0);
  EXPECT_NE(&Copy, &Source);
  // The source is changed only after the copy was made: a list that kept a reference to it, or
  // shared its style, would show the new colour and title.
  Source.GetStyle().SetFillColor(0x654321);
  Source.Title = "Changed";
  EXPECT_EQ(Copy.Title, "Mine");
  EXPECT_EQ(Copy.GetStyle().RawFillColor(), 0x123456u);
  EXPECT_TRUE(Copy.GetStyle().IsAssigned(TNodeStyleAttr::nsaFillColor));

  // A source of another kind gives only its title.
  TTextStylePreset Text;
  Text.Title = "From text";
  Text.GetStyle().SetAssigned(TTextStyleAttr::tsaFillColor, true);
  List.InsertCopy(Text);
  EXPECT_EQ(List.GetPreset(0).Title, "From text");
  EXPECT_FALSE(List.GetPresetOf(0).GetStyle().HasAssignedValues());

  // The target is the index the preset has after the move. From "From text", "Mine", "Thick green
  // border", taking out index 0 and putting it back at 2 gives "Mine", "Thick green border", "From
  // text"; Move(2, 0) is the exact reverse.
  List.Move(0, 2);
  EXPECT_EQ(List.GetPreset(0).Title, "Mine");
  EXPECT_EQ(List.GetPreset(1).Title, "Thick green border");
  EXPECT_EQ(List.GetPreset(2).Title, "From text");
  List.Move(2, 0);
  EXPECT_EQ(List.GetPreset(0).Title, "From text");
  EXPECT_EQ(List.GetPreset(1).Title, "Mine");

  // Remove looks for the preset object by its pointer. One that the list does not hold is ignored
  // without an exception, so the count stays at 15 + 2 = 17.
  List.Remove(&Source);  // not in the list
  EXPECT_EQ(List.GetCount(), 17);
  List.Remove(&List.GetPreset(0));
  EXPECT_EQ(List.GetPreset(0).Title, "Mine");
  // Valid indexes run from 0 to GetCount() - 1. Both ends are tried, and Move holds its target to
  // the same range: one past the last preset is refused rather than taken as "append".
  EXPECT_THROW(List.GetPreset(List.GetCount()), EListError);
  EXPECT_THROW(List.GetPreset(-1), EListError);
  EXPECT_THROW(List.Move(0, List.GetCount()), EListError);
}

// GoogleTest builds a new fixture object for every test, so each one starts with its own directory
// and can reuse file names freely.
class StylePresetFiles : public testing::Test {
 protected:
  // Replaces a file of the same name and returns the full path, ready to hand to LoadFromFile.
  std::string Write(const std::string& Name, std::string_view Text) const {
    const std::string Path = Dir.File(Name);
    iwtest::WriteFile(Path, Text);
    return Path;
  }
  iwtest::TTempDir Dir;
};

// The returned state and the resulting list are separate answers. A well-formed file with the
// right root but no preset elements counts as read, not as damaged, and still ends in the
// defaults.
TEST_F(StylePresetFiles, FilesThatYieldNoPresetGiveTheDefaults) {
  const struct {
    const char* Name;
    const char* Text;  // nullptr: no file
    TPresetFileState State;
  } Cases[] = {
      {"missing", nullptr, TPresetFileState::pfsMissing},
      {"empty", "", TPresetFileState::pfsDamaged},
      {"other root", "<other><preset title=\"x\"/></other>", TPresetFileState::pfsDamaged},
      {"malformed", "<node-presets><preset title=\"x\">", TPresetFileState::pfsDamaged},
      {"no presets", "<node-presets><item title=\"x\"/>text</node-presets>", TPresetFileState::pfsRead},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(C.Name);
    const std::string Path = C.Text ? Write("f.xml", C.Text) : Dir.File("none.xml");
    TRelationStylePresets List;
    // Brings the list to two presets before the load. Without this, a load that left the list
    // untouched would also end with one preset and pass.
    List.InsertCopy(List.GetPreset(0));
    EXPECT_EQ(List.LoadFromFile(Path), C.State);
    ASSERT_EQ(List.GetCount(), 1);
    EXPECT_EQ(List.GetPreset(0).Title, "Red line");
  }
}

TEST_F(StylePresetFiles, WrittenFileHasTheStoredShapeAndReadsBackTheSame) {
  TNodeStylePresets Nodes;
  TNodeStylePreset Bare;
  Bare.Title = "Nothing assigned";
  Nodes.InsertCopy(Bare);
  const std::string Text = Nodes.SaveToText();
  ASSERT_TRUE(Text.starts_with(Bom));
  EXPECT_EQ(Text.find("<?xml"), std::string::npos);
  // A preset with no assigned attribute is one self-closing element without a style child. Lines
  // end in CR LF and each level is indented by one tab.
  EXPECT_TRUE(Text.substr(Bom.size()).starts_with("<node-presets>\r\n\t<preset title=\"Nothing assigned\"/>\r\n"))
      << Text;
  // An empty title is left out altogether, not written as an empty attribute.
  EXPECT_NE(Text.find("\t<preset>\r\n\t\t<style>\r\n\t\t\t<fillcolor "), std::string::npos)
      << "untitled colour presets";

  const std::string Path = Dir.File("node-style-presets.xml");
  Nodes.SaveToFile(Path);
  TNodeStylePresets Back;
  EXPECT_EQ(Back.LoadFromFile(Path), TPresetFileState::pfsRead);
  ASSERT_EQ(Back.GetCount(), 16);
  EXPECT_FALSE(Back.GetPresetOf(0).GetStyle().HasAssignedValues());
  // Comparing the saved texts covers every stored attribute of all 16 presets at once.
  EXPECT_EQ(Back.SaveToText(), Text);

  // Every kind survives a write and a read unchanged.
  TTextStylePresets Texts;
  TRelationStylePresets Relations;
  TNodeGroupStylePresets Groups;
  // Each list is loaded back into itself from one shared path, so the load must replace the
  // contents: appending would double the presets and change the text.
  for (TStylePresets* L : std::initializer_list<TStylePresets*>{&Texts, &Relations, &Groups}) {
    const std::string Saved = L->SaveToText();
    L->SaveToFile(Path);
    EXPECT_EQ(L->LoadFromFile(Path), TPresetFileState::pfsRead);
    EXPECT_EQ(L->SaveToText(), Saved);
  }
}

// The file does not remember "deliberately empty": someone who deletes all relation presets finds
// the built-in one again after the next load.
TEST_F(StylePresetFiles, AnEmptyListIsWrittenAndReadsBackAsTheDefaults) {
  TRelationStylePresets List;
  List.Clear();
  const std::string Path = Dir.File("r.xml");
  List.SaveToFile(Path);
  EXPECT_EQ(List.LoadFromFile(Path), TPresetFileState::pfsRead);
  ASSERT_EQ(List.GetCount(), 1);
  EXPECT_EQ(List.GetPreset(0).Title, "Red line");
}

// Group presets differ from the other kinds: their title is an attribute of the style element, and
// one on the preset element is ignored when read and not written when saved.
TEST_F(StylePresetFiles, GroupTitleTravelsOnTheStyleChild) {
  const std::string Path = Write("g.xml",
                                 "<node-presets>"
                                 "<preset title=\"ignored\"><style title=\"Kept\" borderwidth=\"2.5\"/></preset>"
                                 "<preset title=\"also ignored\"/>"
                                 "</node-presets>");
  TNodeGroupStylePresets List;
  EXPECT_EQ(List.LoadFromFile(Path), TPresetFileState::pfsRead);
  ASSERT_EQ(List.GetCount(), 2);
  EXPECT_EQ(List.GetPreset(0).Title, "Kept");
  EXPECT_EQ(List.GetPresetOf(0).GetStyle().GetBorderWidth(), 2.5);
  EXPECT_EQ(List.GetPreset(1).Title, "");
  // A preset without a style child is still kept; it has an empty title and the fill colour of a
  // default group style.
  EXPECT_EQ(List.GetPresetOf(1).GetStyle().GetFillColor(), 0xB3ECFFu);
  const std::string Text = List.SaveToText();
  EXPECT_NE(Text.find("\t<preset>\r\n\t\t<style title=\"Kept\" "), std::string::npos) << Text;
}

TEST_F(StylePresetFiles, NumbersUseAPointWhateverTheLocale) {
  // German writes the decimal separator as a comma. Conversions that follow the locale would stop
  // reading "2.5" after the 2 and would write "2,5".
  iwtest::TScopedLocale Locale("de_DE.utf8");
  if (!Locale.Ok()) GTEST_SKIP() << "no German locale";
  const std::string Path = Write("n.xml",
                                 "<node-presets><preset title=\"w\"><style borderwidth=\"2.5\"/></preset>"
                                 "</node-presets>");
  TNodeStylePresets List;
  ASSERT_EQ(List.LoadFromFile(Path), TPresetFileState::pfsRead);
  EXPECT_EQ(List.GetPresetOf(0).GetStyle().RawBorderWidth(), 2.5);
  const std::string Text = List.SaveToText();
  // The closing quote is left out of the search on purpose, so further digits after 2.5 do not
  // matter.
  EXPECT_NE(Text.find("borderwidth=\"2.5"), std::string::npos) << Text;
  EXPECT_EQ(Text.find("2,5"), std::string::npos);
}

TEST_F(StylePresetFiles, UntrustedSizesAreRefused) {
  std::string Many = "<node-presets>";
  // The loop includes its upper bound and so writes MaxPresets + 1 elements, the smallest number
  // over the limit.
  for (int I = 0; I <= TStylePresets::MaxPresets; ++I) Many += "<preset/>";
  Many += "</node-presets>";
  TRelationStylePresets List;
  EXPECT_EQ(List.LoadFromFile(Write("many.xml", Many)), TPresetFileState::pfsDamaged);
  // Too many presets are reported as damage, yet the first MaxPresets stay in the list; an
  // oversized file, below, gives the defaults instead.
  EXPECT_EQ(List.GetCount(), TStylePresets::MaxPresets);

  const std::string Big = Dir.File("big.xml");
  // Growing a file with resize_file fills it with zero bytes, so one byte over the limit is
  // reached without building the text in memory.
  std::filesystem::resize_file(Write("big.xml", "<node-presets>"), TStylePresets::MaxFileBytes + 1);
  EXPECT_EQ(List.LoadFromFile(Big), TPresetFileState::pfsDamaged);
  EXPECT_EQ(List.GetCount(), 1);
}

// SaveToFile does not create the folders on the way to its file; the caller has to provide them.
TEST_F(StylePresetFiles, SavingIntoAMissingFolderRaises) {
  const TTextStylePresets List;
  EXPECT_THROW(List.SaveToFile(Dir.File("no/such/folder.xml")), std::exception);
}

// The settings load keeps a damaged file aside, so that the save at exit cannot destroy the
// user's only copy; a good file is replaced atomically.
TEST_F(StylePresetFiles, DamagedFileIsKeptAsideAndNotOverwrittenAtExit) {
  // The text breaks off inside the second tag, like a write that was interrupted, after one
  // complete preset.
  const std::string Damaged = "<node-presets><preset title=\"Mine\"><style fillcolor=\"$0000FF\"/></preset><pre";
  const std::string NodeFile = Write(NodeStylePresetsFile, Damaged);
  const std::string TextFile = Write(TextStylePresetsFile, "");
  TRelationStylePresets Red;
  Red.SaveToFile(Dir.File(RelationStylePresetsFile));

  LoadStylePresets(Dir.Path());
  // The complete preset before the break is not salvaged: the list holds the 15 defaults, not
  // "Mine".
  EXPECT_EQ(NodeStylePresets().GetCount(), 15);
  EXPECT_EQ(iwtest::ReadFile(NodeFile + ".bad"), Damaged);
  // The damaged file is moved, not copied, which leaves its name free for the save below.
  EXPECT_FALSE(std::filesystem::exists(NodeFile));
  EXPECT_FALSE(std::filesystem::exists(TextFile + ".bad")) << "an empty file holds nothing to keep";
  EXPECT_EQ(RelationStylePresets().GetCount(), 1);

  // The folder is given with a trailing slash here and without one to the load; both must lead to
  // the same files.
  SaveStylePresets(Dir.Path() + "/");
  EXPECT_EQ(iwtest::ReadFile(NodeFile + ".bad"), Damaged);
  EXPECT_EQ(iwtest::ReadFile(NodeFile), NodeStylePresets().SaveToText());
  EXPECT_TRUE(std::filesystem::exists(Dir.File(NodeGroupStylePresetsFile)));
  // A temporary file left by the save would show up as a name beginning with a dot.
  for (const auto& E : std::filesystem::directory_iterator(Dir.Path()))
    EXPECT_FALSE(E.path().filename().string().starts_with(".")) << "leftover " << E.path();
}

// The presets browser deletes without a question: the save that drops a preset first puts the
// file that still holds it in the trash. Moving and adding presets lose nothing and trash nothing.
TEST_F(StylePresetFiles, ASaveThatDropsAPresetPutsTheFileHoldingItInTheTrash) {
  const iwtest::TTempDir Home;
  iwtest::RunWithTrashIn(Home, {Dir.Path()}, [&] {
    const std::string File = Dir.File(RelationStylePresetsFile);
    TRelationStylePresets Mine;
    for (const char* Title : {"Blue", "Green"}) {
      TRelationStylePreset P;
      P.Title = Title;
      Mine.InsertCopy(P);
    }
    Mine.SaveToFile(File);
    LoadStylePresets(Dir.Path());
    // The program-wide list that the load has filled and SaveStylePresets writes. Mine only
    // produced the file, and changing it now would have no effect.
    TRelationStylePresets& List = RelationStylePresets();
    ASSERT_EQ(List.GetCount(), 3);
    // Presets are looked up by title because the moves and insertions below shift their positions.
    auto IndexOf = [&](std::string_view Title) {
      for (int I = 0; I < List.GetCount(); ++I)
        if (List.GetPreset(I).Title == Title) return I;
      return -1;
    };

    // The order goes from Green, Blue, Red line to Blue, Red line, Green, and "Added" then goes in
    // front. All three loaded presets are still there, so this save must leave the trash empty.
    List.Move(0, 2);
    TRelationStylePreset Added;
    Added.Title = "Added";
    List.InsertCopy(Added);
    SaveStylePresets(Dir.Path());
    EXPECT_TRUE(iwtest::FindInTrash(File).empty()) << "nothing was lost";

    // One deleted and another added: the count stays, and the file with the deleted one is kept.
    const std::string HoldingBlue = iwtest::ReadFile(File);
    List.Remove(&List.GetPreset(IndexOf("Blue")));
    // The list goes from four presets to three and back to four, so comparing counts would miss
    // the loss of "Blue".
    List.InsertCopy(Added);
    SaveStylePresets(Dir.Path());
    EXPECT_EQ(iwtest::ReadFile(File), List.SaveToText());
    const std::filesystem::path Trashed = iwtest::FindInTrash(File);
    ASSERT_FALSE(Trashed.empty()) << "the file holding the deleted preset is in the trash";
    EXPECT_EQ(iwtest::ReadFile(Trashed.string()), HoldingBlue);
    for (const char* Name : {NodeStylePresetsFile, TextStylePresetsFile, NodeGroupStylePresetsFile})
      EXPECT_TRUE(iwtest::FindInTrash(Dir.File(Name)).empty()) << Name << " lost nothing";
  });
}

// A save that drops a preset but cannot write the new file (here: files may not grow past 8 KiB, as
// on a full disk, whoever runs the tests) raises and leaves the old file in place, out of the trash,
// with no temporary file beside it.
TEST_F(StylePresetFiles, ASaveThatDropsAPresetButCannotWriteKeepsTheOldFileInPlace) {
  const iwtest::TTempDir Home;
  iwtest::RunWithTrashIn(Home, {Dir.Path()}, [&] {
    const std::string File = Dir.File(NodeStylePresetsFile);
    TNodeStylePresets Mine;
    // Drops the defaults, so the file holds two small presets and stays well under the size limit
    // set later.
    Mine.Clear();
    for (const char* Title : {"Blue", "Green"}) {
      TNodeStylePreset P;
      P.Title = Title;
      Mine.InsertCopy(P);
    }
    Mine.SaveToFile(File);
    const std::string Old = iwtest::ReadFile(File);
    LoadStylePresets(Dir.Path());
    TNodeStylePresets& List = NodeStylePresets();
    ASSERT_EQ(List.GetCount(), 2);
    List.Remove(&List.GetPreset(0));
    for (TColor C = 0; C < 1000; ++C) List.AddColorPreset(C);
    const rlim_t MaxBytes = rlim_t(8) << 10;
    // Makes sure that the new text really exceeds the limit; otherwise the save would succeed and
    // nothing would be tested.
    ASSERT_GT(List.SaveToText().size(), MaxBytes);
    // If the trash could not take this file at all, finding it empty after the failed save would
    // prove nothing.
    ASSERT_TRUE(CanMoveToTrash(File));

    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. With the signal
    // ignored the write fails with an error instead, and the save can turn that into EFileError.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &Limit), 0);
    // 8 << 10 is 8192 bytes. Only the soft limit is lowered. It holds for the whole process from
    // setrlimit on, so larger files have to be written before that.
    Limit.rlim_cur = MaxBytes;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &Limit), 0);
    EXPECT_THROW(SaveStylePresets(Dir.Path()), EFileError);

    EXPECT_TRUE(iwtest::FindInTrash(File).empty()) << "the trash took nothing";
    ASSERT_TRUE(std::filesystem::exists(File)) << "the old file is in place";
    EXPECT_EQ(iwtest::ReadFile(File), Old);
    std::vector<std::string> Names;
    for (const auto& E : std::filesystem::directory_iterator(Dir.Path())) Names.push_back(E.path().filename());
    // Comparing the complete listing catches a leftover file whatever its name.
    EXPECT_EQ(Names, std::vector<std::string>{NodeStylePresetsFile}) << "no temporary file is left";
  });
}

// Every start that finds the file damaged keeps it under a name of its own: a copy kept by an
// earlier start is never replaced.
TEST_F(StylePresetFiles, DamagedFilesSetAsideNeverReplaceEarlierCopies) {
  Write(std::string(NodeStylePresetsFile) + ".bad", "first");
  const std::string File = Dir.File(NodeStylePresetsFile);
  // Lists the folder anew on each call. The dot in the prefix leaves out the preset file itself,
  // and cutting off the file name leaves keys such as ".bad1".
  auto KeptAside = [&] {
    std::map<std::string, std::string> Kept;  // the name after the preset file's name, its bytes
    for (const auto& E : std::filesystem::directory_iterator(Dir.Path()))
      if (const std::string Name = E.path().filename().string();
          Name.starts_with(std::string(NodeStylePresetsFile) + "."))
        Kept[Name.substr(std::string_view(NodeStylePresetsFile).size())] = iwtest::ReadFile(E.path().string());
    return Kept;
  };

  Write(NodeStylePresetsFile, "second");
  LoadStylePresets(Dir.Path());
  EXPECT_FALSE(std::filesystem::exists(File));
  // ".bad" is taken, so the new copy gets ".bad1", and the next one ".bad2". The extra parentheses
  // keep the macro from splitting the map at its commas.
  EXPECT_EQ(KeptAside(), (std::map<std::string, std::string>{{".bad", "first"}, {".bad1", "second"}}));

  Write(NodeStylePresetsFile, "<node-presets><preset title=\"third\">");
  LoadStylePresets(Dir.Path());
  EXPECT_FALSE(std::filesystem::exists(File));
  EXPECT_EQ(KeptAside(),
            (std::map<std::string, std::string>{
                {".bad", "first"}, {".bad1", "second"}, {".bad2", "<node-presets><preset title=\"third\">"}}));
}

TEST_F(StylePresetFiles, DeveloperDriverPrintsAndRoundTripsAndRefusesDamage) {
  TTextStylePresets Texts;
  // The quote and the tab need escaping in both formats. In XML a raw tab inside an attribute
  // would be read back as a space.
  Texts.GetPreset(0).Title = "Quote \" and tab\t";
  const std::string In = Dir.File(TextStylePresetsFile);
  Texts.SaveToFile(In);

  const auto R = iwtest::RunProgram({IW_IWDEV_PATH, "presets", In, "--roundtrip", Dir.File("once.xml")});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_TRUE(
      R.Out.starts_with("{\"kind\":\"text\",\"presets\":[{\"kind\":\"text\",\"name\":\"Quote \\\" and tab\\t\","
                        "\"style\":{\"font\":"))
      << R.Out;
  EXPECT_NE(R.Out.find("{\"kind\":\"text\",\"name\":\"Tapered Call-out\",\"style\":{\"callout\":"), std::string::npos)
      << R.Out;
  // The first run needed no --kind for a file with the program's own name for text presets.
  // "once.xml" has no such name, so the kind is given here.
  const auto R2 = iwtest::RunProgram(
      {IW_IWDEV_PATH, "presets", Dir.File("once.xml"), "--kind", "text", "--roundtrip", Dir.File("twice.xml")});
  ASSERT_EQ(R2.ExitCode, 0) << R2.Err;
  EXPECT_EQ(R2.Out, R.Out);
  EXPECT_EQ(iwtest::ReadFile(Dir.File("twice.xml")), iwtest::ReadFile(Dir.File("once.xml")));
  EXPECT_EQ(iwtest::ReadFile(Dir.File("once.xml")), iwtest::ReadFile(In));

  const std::string Bad = Write("bad.xml", "<node-presets><preset>");
  // Input and output are the same path: a driver that wrote anything before it had accepted the
  // input would change the file's bytes.
  const auto R3 = iwtest::RunProgram({IW_IWDEV_PATH, "presets", Bad, "--roundtrip", Bad});
  EXPECT_NE(R3.ExitCode, 0);
  EXPECT_NE(R3.Err.find("not a readable preset file"), std::string::npos) << R3.Err;
  EXPECT_EQ(iwtest::ReadFile(Bad), "<node-presets><preset>");
}

}  // namespace
}  // namespace iw
