// The first version's private store: reading and repairing it, and exporting its maps into a
// folder tree of documents with their links made relative.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "StorageTestKit.h"
#include "foundation/ClassEx.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/filers/IwdxDataExtractors.h"
#include "platform/Notices.h"
#include "platform/SysUtils.h"
#include "storage/LocalStoreExporters.h"
#include "storage/MindMapStores.h"

namespace {

namespace fs = std::filesystem;

// Every file below Root with its bytes, by path relative to Root.
std::map<std::string, std::string> Snapshot(const std::string& Root) {
  // Folders are recorded too, with "/" in place of bytes, so a folder that is made or removed
  // shows up as a difference even when it is empty.
  std::map<std::string, std::string> Files;
  for (const auto& E : fs::recursive_directory_iterator(Root))
    Files[fs::relative(E.path(), Root).string()] = E.is_regular_file() ? iwtest::ReadFile(E.path().string()) : "/";
  return Files;
}

// A text without From comes back unchanged and without an error, so a caller that relies on the
// change has to check for it.
std::string ReplaceFirst(std::string Text, const std::string& From, const std::string& To) {
  if (const size_t At = Text.find(From); At != std::string::npos) Text.replace(At, From.size(), To);
  return Text;
}

// Tests fill Store through PutMap and PutIndex, then construct a TMindMapStore on it, which does
// the reading and repairing at once. Files that should be there before a repair must therefore be
// written before that construction.
class FormerStore : public iwtest::TStorageTest {
 protected:
  // Pending notices outlive a test, so the ones nobody took are dropped here. Otherwise the next
  // test that counts notices would count these as well.
  ~FormerStore() override { iw::TakePendingNotices(); }

  // A map as the first version stored it: plain map XML named by its id, optionally with a link
  // to another store map and with slides.
  void PutMap(const std::string& Id, const std::string& Title, const std::string& LinkTo = "", int Slides = 0,
              const std::vector<std::string>& Pictures = {}) {
    iw::TMindMap Map;
    Map.InitNew(Title, "", iw::TNewMapContent::nmCentralTheme);
    for (const std::string& Key : Pictures) {
      iw::TMapUpdate Update(Map);
      Map.GetCentralTheme(0)->AddImage(Key, "");
    }
    // The id goes into the map's header as well as into the file name. The store compares the two,
    // so a map written here starts out consistent.
    Map.SetDocumentGuid(Id);
    // An empty title is set once more as the topic's text, so the stored topic is empty whatever
    // InitNew makes of an empty title.
    if (Title.empty()) Map.GetCentralTheme(0)->SetText("", iw::tfPlain);
    if (!LinkTo.empty()) Map.GetCentralTheme(0)->SetMapLink(LinkTo, "");
    iw::TMapSlides S(Map);
    const std::vector<iw::TMindMapNode*> Shown{Map.GetCentralTheme(0)};
    for (int I = 0; I < Slides; ++I) S.AddSlide()->Capture(&Shown);
    // The map is written after the slides were captured, because capturing gives the topics the
    // ids by which the slides name them. Written earlier, the file would lack those ids.
    iw::SaveUtf8File(Store + Id + ".iwdx", Map.SaveToText(iw::TMindMapFormatKind::mfkNative));
    if (Slides > 0) iw::TSlidesFiler::SaveToFile(S, Store + Id + ".iwpx");
  }
  // Folders is pasted in as raw XML, so callers escape it themselves, as with "&#10;" for a line
  // break in a folder name.
  void PutIndex(const std::string& Folders) {
    iw::SaveUtf8File(Store + "folder-index.xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<!DOCTYPE diagram-index>\n<diagram-index>" +
                         Folders + "</diagram-index>");
  }
  // The map XML of an exported document, loaded.
  std::unique_ptr<iw::TMindMap> LoadExported(const std::string& Path) {
    // fmRaise turns an unreadable document into an exception, so a broken export fails the test
    // here instead of passing on as an empty map.
    iw::TExportProvider Provider;
    auto Map = std::make_unique<iw::TMindMap>();
    Map->LoadFromText(Provider.ReadDocumentXml(Path), Path, iw::TFailureMode::fmRaise,
                      iw::TMindMapFormatKind::mfkNative);
    return Map;
  }

  // Store ends in "/" so that file names can be appended directly; Target does not. Neither folder
  // is made here: the tests create the ones they need.
  const std::string Store = Dir.File("store") + "/";
  const std::string Target = Dir.File("target");
};

TEST_F(FormerStore, ReadsTheIndexAndKeepsUnplacedMapsInTheRoot) {
  fs::create_directories(Store);
  PutMap("a1", "Alpha");
  PutMap("b2", "Beta");
  PutMap("c3", "Gamma");
  // The index puts a1 into Work and b2 into the recycle bin, names a map zz that has no file, and
  // does not mention c3.
  PutIndex(R"(<folder name="Mind Maps" id="/.root"><folder name="Work&#10;Plans" id="/w" collapsed="true">)"
           R"(<diagram name="Alpha" id="a1"/><diagram name="Gone" id="zz"/></folder>)"
           R"(<folder name="Trash" id="/.recycler"><diagram id="b2"/></folder></folder>)");
  iw::TMindMapStore S(Store);
  // The maps come from the files, not from the index: zz adds none, and c3 is there although no
  // folder lists it.
  ASSERT_EQ(S.Maps().size(), 3u);
  EXPECT_EQ(S.Maps()[0]->GetId(), "a1");
  ASSERT_EQ(S.Root().Folders().size(), 2u);
  const iw::TMindMapStoreFolder& Work = *S.Root().Folders()[0];
  EXPECT_EQ(Work.GetTitle(), "Work\nPlans");
  EXPECT_TRUE(Work.Collapsed);
  ASSERT_EQ(Work.Maps().size(), 1u);
  EXPECT_EQ(Work.Maps()[0]->GetTitle(), "Alpha");
  EXPECT_EQ(S.Root().Folders()[1]->Kind, iw::TStoreFolderKind::sfkRecycleBin);
  ASSERT_EQ(S.Root().Maps().size(), 1u);
  EXPECT_EQ(S.Root().Maps()[0]->GetId(), "c3");
  // An index entry without a file is passed over silently; it is not an error the user hears of.
  EXPECT_TRUE(iw::TakePendingNotices().empty());
  // Work lies below the root, so making it the root's parent would close the folder tree into a
  // loop. SetParent refuses this with an exception.
  EXPECT_THROW(S.Root().SetParent(const_cast<iw::TMindMapStoreFolder&>(Work)), iw::Exception);
}

TEST_F(FormerStore, RepairsMoveEachMapTogetherWithItsSlides) {
  fs::create_directories(Store);
  // The repair turns {AB-12} into AB12 by dropping the braces and the hyphen. The one slide gives
  // this map an .iwpx file that has to be renamed with it.
  PutMap("{AB-12}", "Braced", "", 1);
  // An existing plain file of the braced name is never replaced.
  PutMap("{CD-34}", "Clash");
  PutMap("CD34", "Plain");
  iwtest::WriteFile(Store + "empty.iwdx", "");
  iwtest::WriteFile(Store + "empty.iwpx", "slides of the empty map");
  // A zip archive under a map's name: the store expects plain map XML, so this file is set aside
  // as well, but with another ending than the empty one.
  iwtest::WriteFile(Store + "packed.iwdx", iwtest::MakeStoredZip({{"document/mindmap.xml", "<x/>"}}));
  // This index is in the older format and under the older name, and it lists the map by its bare
  // id. The map can only land in Old if the lookup finds it under its repaired name.
  iw::SaveUtf8File(Store + "folderinfo.xml",
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE mm_view_definition>\n<mm_view><folder name=\"Mind Maps\" "
                   "id=\"/.root\"><folder name=\"Old\" id=\"/o\"><diagram id=\"AB12\"/></folder></folder></mm_view>");

  iw::TMindMapStore S(Store);
  EXPECT_TRUE(fs::exists(Store + "AB12.iwdx"));
  EXPECT_TRUE(fs::exists(Store + "AB12.iwpx")) << "the slides follow their map";
  EXPECT_FALSE(fs::exists(Store + "{AB-12}.iwpx"));
  ASSERT_NE(S.FindMap("AB12"), nullptr);
  EXPECT_EQ(S.FindMap("AB12")->GetTitle(), "Braced");
  // The header is read from the file again, which shows that the new id was written to disk and is
  // not only held in memory.
  iw::TIwdxDataExtractor Header;
  ASSERT_TRUE(Header.Extract(iw::LoadUtf8File(Store + "AB12.iwdx"), {}));
  EXPECT_EQ(Header.DocumentGuid, "AB12") << "the header follows the new id";
  EXPECT_EQ(S.FindMap("AB12")->GetParent()->GetTitle(), "Old");

  // CD34 was taken by another map, so {CD-34} keeps its braced name and both maps stay in the
  // store.
  EXPECT_EQ(S.FindMap("CD34")->GetTitle(), "Plain");
  EXPECT_NE(S.FindMap("{CD-34}"), nullptr);

  EXPECT_TRUE(fs::exists(Store + "empty.iwdx.bad.xml"));
  EXPECT_EQ(iwtest::ReadFile(Store + "empty.iwpx.bad.xml"), "slides of the empty map") << "moved, not deleted";
  EXPECT_TRUE(fs::exists(Store + "packed.iwdx.zip"));
  EXPECT_EQ(S.FindMap("empty"), nullptr);
  EXPECT_EQ(S.FindMap("packed"), nullptr);
  // The notices are for the empty file and the packed one. The map that could not be renamed
  // because of the clash causes none.
  EXPECT_EQ(iw::TakePendingNotices().size(), 2u) << "one error box per unreadable map";
  EXPECT_TRUE(fs::exists(Store + "folder-index.xml")) << "the oldest index is saved in the current format";
}

// The store is read at the first start before any window: a named pipe there waited for a writer
// for ever, and a link to a device read without end. Neither is read now, and no map is lost.
TEST_F(FormerStore, FilesThatAreNoRegularFilesAreNotReadAndHoldNothingUp) {
  fs::create_directories(Store);
  PutMap("a1", "Alpha");
  // The index is a pipe as well, so the test covers both reads the store does: the maps and the
  // folder index.
  const std::vector<std::string> Pipes{Store + "pipe.iwdx", Store + "folder-index.xml"};
  for (const std::string& Pipe : Pipes) ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", Store + "zero.iwdx");
  // Should the read wait on a pipe, a writer lets it go after a while, so that the test ends.
  std::atomic<bool> Rescued = false;
  // The predicate never holds, so the wait ends in just two ways: the test asks for a stop, or 20
  // seconds pass.
  std::jthread Rescue([&](std::stop_token Stop) {
    std::mutex M;
    std::unique_lock Lock(M);
    std::condition_variable_any().wait_for(Lock, Stop, std::chrono::seconds(20), [] { return false; });
    if (Stop.stop_requested()) return;
    Rescued = true;
    // Opening a pipe's write end lets a waiting reader go on, and closing it gives that reader the
    // end of the file. With O_NONBLOCK, open fails at once on a pipe nobody reads instead of
    // blocking this thread; close then gets -1 and merely returns an error.
    for (const std::string& Pipe : Pipes) ::close(::open(Pipe.c_str(), O_WRONLY | O_NONBLOCK));
  });
  auto S = std::make_unique<iw::TMindMapStore>(Store);
  Rescue.request_stop();
  // After the join the thread can no longer set Rescued, so the value checked below is final.
  Rescue.join();
  EXPECT_FALSE(Rescued) << "reading the store waited on a pipe";
  // Neither the pipe nor the link to the device counts as a map, and with no index to read, Alpha
  // lies in the root.
  ASSERT_EQ(S->Maps().size(), 1u);
  EXPECT_EQ(S->Maps()[0]->GetTitle(), "Alpha");
  EXPECT_EQ(S->Root().Maps().size(), 1u);
}

TEST_F(FormerStore, ABrokenIndexLeavesEveryMapInTheRoot) {
  fs::create_directories(Store);
  PutMap("a1", "Alpha");
  // This is well-formed XML whose root element is not the one an index has. It is reported once,
  // and the map falls back to the root like a map no index mentions.
  iw::SaveUtf8File(Store + "folder-index.xml", "<?xml version=\"1.0\"?>\n<other><folder/></other>");
  iw::TMindMapStore S(Store);
  EXPECT_EQ(S.Root().Maps().size(), 1u);
  EXPECT_EQ(iw::TakePendingNotices().size(), 1u);
}

TEST_F(FormerStore, ExportWritesTheFolderTreeAndRelinksTheMaps) {
  fs::create_directories(Store);
  fs::create_directories(Target);
  PutMap("t1", "Target");
  // Source links to t1 by its store id, and Stray to an id the store does not have. The export has
  // to turn the first into a relative path and drop the second.
  PutMap("s1", "Source", "t1", 2);
  PutMap("x1", "Stray", "not-in-store");
  // Two maps with the same title in the same folder, so their file names collide once the title is
  // made safe.
  PutMap("p1", "Plan: Q1/Q2");
  PutMap("p2", "Plan: Q1/Q2");
  PutMap("u1", "");
  PutMap("f1", "/:*?");
  PutMap("r1", "Deleted");
  PutMap("d1", "Deep");
  // Nine maps are placed. The one in the recycle bin is not exported, which leaves the eight that
  // the progress text and the expected list name.
  PutIndex(R"(<folder name="Mind Maps" id="/.root">)"
           R"(<folder name="Other" id="/o"><diagram id="t1"/></folder>)"
           R"(<folder name="Mine" id="/m"><diagram id="s1"/><diagram id="x1"/></folder>)"
           R"(<folder name="Empty" id="/e"/>)"
           R"(<folder name=".." id="/dots"><folder name="Blocked" id="/b"><diagram id="d1"/></folder></folder>)"
           R"(<folder name="Trash" id="/.recycler"><diagram id="r1"/></folder>)"
           R"(<diagram id="p1"/><diagram id="p2"/><diagram id="u1"/><diagram id="f1"/></folder>)");
  // A file where a folder should be made: its maps stay in the parent's folder.
  fs::create_directories(Target + "/Folder");
  // The folder titled ".." is exported as "Folder", so this file sits exactly where its subfolder
  // Blocked would go. Deep therefore ends up as Folder/Deep.iwdx.
  iwtest::WriteFile(Target + "/Folder/Blocked", "a file of the user");
  iw::TMindMapStore S(Store);
  // Both snapshots are taken after the store was opened, because opening may repair files and save
  // the index. The later comparison then shows only what the export did.
  const auto StoreBefore = Snapshot(Store);
  const auto SandboxBefore = Snapshot(Dir.Path());

  iw::TLocalStoreExporter Exporter(S, Store + "Images/");
  std::vector<std::string> Progress;
  Exporter.OnProgress = [&](const std::string& Text) { Progress.push_back(Text); };
  Exporter.Export(Target);

  std::map<std::string, std::string> Written;
  for (const auto& [Id, Path] : Exporter.ExportedMaps()) Written[Id] = fs::relative(Path, Target).string();
  // "Plan: Q1/Q2" loses its colon and slash and becomes "Plan Q1Q2"; the second one gets a 1
  // appended, giving "Plan Q1Q21". An empty title becomes "Unnamed Mind Map", while "/:*?" has
  // text but none that may stay in a file name, and becomes "Mind Map".
  const std::map<std::string, std::string> Expected{{"t1", "Other/Target.iwdx"}, {"s1", "Mine/Source.iwdx"},
                                                    {"x1", "Mine/Stray.iwdx"},   {"p1", "Plan Q1Q2.iwdx"},
                                                    {"p2", "Plan Q1Q21.iwdx"},   {"u1", "Unnamed Mind Map.iwdx"},
                                                    {"f1", "Mind Map.iwdx"},     {"d1", "Folder/Deep.iwdx"}};
  EXPECT_EQ(Written, Expected);
  // A folder without maps to export is not made in the target.
  EXPECT_FALSE(fs::exists(Target + "/Empty"));
  EXPECT_FALSE(fs::exists(Target + "/Trash"));
  EXPECT_EQ(Progress.back(), "Exported 8 Mind Maps");

  auto Source = LoadExported(Target + "/Mine/Source.iwdx");
  const iw::TDiagramLink* Link = Source->GetCentralTheme(0)->GetLink();
  ASSERT_NE(Link, nullptr);
  EXPECT_EQ(Link->GetKind(), iw::dlkCloudMapRef);
  // The path starts from the folder of the linking document: up out of Mine, then down into Other.
  EXPECT_EQ(Link->GetTarget(), "../Other/Target.iwdx");
  // A link whose map is not in the store has no file to point to, so the topic is exported without
  // a link.
  EXPECT_EQ(LoadExported(Target + "/Mine/Stray.iwdx")->GetCentralTheme(0)->GetLink(), nullptr);
  {
    iw::TExportProvider Provider;
    // The slides are unpacked by the storage, so their file is read between Open and Close. They
    // are loaded against the exported map itself, whose topics they refer to.
    auto Storage = Provider.OpenStorage(Target + "/Mine/Source.iwdx");
    Storage->Open();
    iw::TMapSlides Slides(*Source);
    iw::TSlidesFiler::LoadFromFile(Slides, Storage->GetSlidesFileName());
    EXPECT_EQ(Slides.GetCount(), 2) << "the slides came along and survived the relinking";
    Storage->Close();
  }

  // Nothing changed outside the target folder.
  EXPECT_EQ(Snapshot(Store), StoreBefore);
  // The map is taken by value, so the snapshots stay whole. The folder entry "target" has no
  // trailing slash and remains on both sides, where it compares equal because the folder was made
  // before the first snapshot.
  const auto OutsideTarget = [](std::map<std::string, std::string> Files) {
    std::erase_if(Files, [](const auto& E) { return E.first.starts_with("target/"); });
    return Files;
  };
  EXPECT_EQ(OutsideTarget(Snapshot(Dir.Path())), OutsideTarget(SandboxBefore));
  EXPECT_EQ(iwtest::ReadFile(Target + "/Folder/Blocked"), "a file of the user");
}

TEST_F(FormerStore, APictureTheStoreLostLeavesTheMapExportedWithTheOthers) {
  // Three pictures for three cases: one whose file is there, one without a file, and one whose
  // file is there but which the map names in another letter case.
  const std::string Kept = iwtest::PictureKey(1), Lost = iwtest::PictureKey(2), Upper = iwtest::PictureKey(3);
  fs::create_directories(Store + "Images");
  fs::create_directories(Target);
  iwtest::WriteFile(Store + "Images/" + Kept + ".png", iwtest::NoiseBytes(100, 1));
  iwtest::WriteFile(Store + "Images/" + Upper + ".png", iwtest::NoiseBytes(100, 2));
  // Other editions name pictures in upper case; the store's file is the lower-case one.
  PutMap("i1", "Pictures", "", 0, {Kept, Lost, iw::AsciiUpperCase(Upper)});
  iw::TMindMapStore S(Store);
  iw::TLocalStoreExporter Exporter(S, Store + "Images/");
  Exporter.Export(Target);
  ASSERT_EQ(Exporter.ExportedMaps().size(), 1u);
  auto Archive = iw::TZipArchiveReader::OpenFile(Target + "/Pictures.iwdx");
  std::vector<std::string> Entries;
  for (int I = 0; I < Archive->GetEntryCount(); ++I) Entries.push_back(Archive->GetEntry(I).Name);
  // The lost picture simply has no entry, and the one named in upper case is found and packed
  // under its lower-case name. The map's XML comes first.
  EXPECT_EQ(Entries,
            (std::vector<std::string>{"document/mindmap.xml", "images/" + Kept + ".png", "images/" + Upper + ".png"}));
}

TEST_F(FormerStore, AMapThisVersionCannotKeepWholeIsNeitherRewrittenNorExportedShort) {
  // The header names another id, so the store reads the whole map and would bring the file up to date.
  const struct {
    // Change receives the XML of a normally saved map and returns the variant to test.
    const char* Name;
    std::function<std::string(std::string)> Change;
  } Cases[] = {
      {"a text over the limit",
       [](std::string X) {
         // The search text runs on into textfmt so that it meets the topic's own text attribute.
         // The replacement is 10 bytes longer than the limit.
         return ReplaceFirst(X, "text=\"Long\" textfmt",
                             "text=\"" + std::string(iw::MaxTopicTextBytes + 10, 'x') + "\" textfmt");
       }},
      {"a newer version", [](std::string X) { return ReplaceFirst(X, "doc-version=\"3\"", "doc-version=\"4\""); }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Both cases run in one test and share its folders, so these are emptied first. Otherwise the
    // second case would find the first one's map and export.
    fs::remove_all(Store);
    fs::remove_all(Target);
    fs::create_directories(Store);
    fs::create_directories(Target);
    PutMap("other", "Long");
    const std::string Original = Case.Change(iwtest::ReadFile(Store + "other.iwdx"));
    // ReplaceFirst says nothing when it finds no match. Without this check an outdated search text
    // would leave an ordinary map, and the case would prove nothing.
    ASSERT_NE(Original, iwtest::ReadFile(Store + "other.iwdx"));
    iwtest::WriteFile(Store + "e5.iwdx", Original);
    // Only e5.iwdx stays, with "other" still in its header, which is the mismatch that makes the
    // store read the whole map.
    fs::remove(Store + "other.iwdx");
    iw::TMindMapStore S(Store);
    ASSERT_EQ(S.Maps().size(), 1u);
    // The repair that would normally put the new id into the header was not done, since writing
    // the map back would have lost the part this version cannot keep.
    EXPECT_EQ(iwtest::ReadFile(Store + "e5.iwdx"), Original);
    iw::TLocalStoreExporter Exporter(S, Store + "Images/");
    Exporter.Export(Target);
    ASSERT_EQ(Exporter.ExportedMaps().size(), 1u);
    iw::TExportProvider Provider;
    // Both sides are decoded first, so a different encoding of the same XML does not count. The
    // text itself must have come through complete.
    EXPECT_EQ(iw::DecodeText(Provider.ReadDocumentXml(Exporter.ExportedMaps()[0].second)), iw::DecodeText(Original));
    // Notices left by this case are dropped so that they do not build up over the cases.
    iw::TakePendingNotices();
  }
}

TEST(FormerStoreNames, SafeNamesNeverClimbOutOfTheirFolder) {
  struct TCase {
    std::string Text;
    iw::TSafeNameKind Kind;
    std::string Name;
  };
  // A name made only of dots falls back to the default for its kind, "Folder" or "Mind Map".
  // "../../etc" keeps just "etc", the line break in " a\nb " becomes a space while the outer
  // spaces go, and 85 letters are cut to 79.
  for (const TCase& C : std::vector<TCase>{{"..", iw::TSafeNameKind::snkFolder, "Folder"},
                                           {".", iw::TSafeNameKind::snkMap, "Mind Map"},
                                           {"../../etc", iw::TSafeNameKind::snkFolder, "etc"},
                                           {" a\nb ", iw::TSafeNameKind::snkMap, "a b"},
                                           {std::string(85, 'x'), iw::TSafeNameKind::snkMap, std::string(79, 'x')}}) {
    SCOPED_TRACE(C.Text);
    EXPECT_EQ(iw::TLocalStoreExporter::SafeName(C.Text, C.Kind), C.Name);
  }
}

}  // namespace
