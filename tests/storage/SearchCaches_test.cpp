// The search cache over documents: titles without reading, texts read once per file version, the
// folder scan's rules (links, hidden folders, exact paths), archive limits, the stored cache and
// its damage, topic criteria and the developer's driver on top.
#include "storage/SearchCaches.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <stop_token>
#include <thread>

#include "RunProgram.h"
#include "StorageTestKit.h"
#include "foundation/FileUtil.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSearch.h"
#include "model/format/IwdxFormat.h"
#include "storage/ExternalProviders.h"
#include "storage/SearchLists.h"

namespace iw {
namespace {

// Builds real documents on disk and checks what TSearchCache and the layers above it make of them.
// WriteMap turns a list of TTopicSpec into a saved map, a test scans it with SetFolder, Update or
// UpdateFromPaths, and the texts are read later, by a full-text search or by LoadAllTexts.
// GetReadCount is the main probe: it tells whether an entry was reused or its document read again.
// Rewritten documents get a fixed time through SetTime, so that the next scan sees a new version.
// Later tests go through TIWSearchServices, the search program run as its own process, and the
// worker behind the search window.
struct TTopicSpec {
  // The defaults let a test name just the leading fields it needs: {"Buy milk", "", "flag", 1}
  // leaves Date at 0, so WriteMap sets no date. The constructor is not explicit, which is what
  // allows the nested brace lists.
  TTopicSpec(std::string AText, std::string ANote = "", std::string AIcon = "", int ACheckbox = 0, double ADate = 0)
      : Text(std::move(AText)), Note(std::move(ANote)), Icon(std::move(AIcon)), Checkbox(ACheckbox), Date(ADate) {}
  std::string Text;
  std::string Note;
  std::string Icon;
  int Checkbox;  // 0 none, 1 unchecked, 2 checked
  double Date;   // 0: none
};

class SearchCache : public iwtest::TStorageTest {
 protected:
  // A plain-XML document whose central theme is Root and whose other topics hang below it.
  void WriteMap(const std::string& FileName, const std::vector<TTopicSpec>& Topics, std::string_view Root = "Root") {
    TMindMap Map;
    {
      // The inner block ends the update before the GUIDs are given and the map is saved.
      TMapUpdate Update(Map);
      Map.InitNew(Root, "", TNewMapContent::nmCentralTheme);
      double X = 100;
      for (const TTopicSpec& S : Topics) {
        // X grows before it is used, so the first topic sits at 200, the second at 300, and no two
        // share a place.
        TMindMapNode* N = Map.NewNode(Map.GetCentralTheme(0), {X += 100, 0});
        N->SetText(S.Text, tfPlain);
        if (!S.Note.empty()) N->SetNote(S.Note, tfPlain);
        if (!S.Icon.empty()) N->SetIcon(S.Icon);
        // State 2 needs both calls: this one gives the topic its checkbox, the next one ticks it.
        // State 1 stops here and leaves the box unchecked.
        if (S.Checkbox) N->SetHasCheckbox(true);
        if (S.Checkbox == 2) N->SetChecked(true);
        if (S.Date != 0) N->SetDate(S.Date);
      }
    }
    // The GUIDs must be in the saved file, because topic matches are expected to carry one. The
    // loop covers the central theme as well.
    for (int I = 0; I < Map.GetNodeCount(); ++I) Map.GetNode(I)->EnsureGuid();
    // Callers may name folders that do not exist yet, such as sub/deep/b.iwdx. WriteZipBomb has no
    // such step and needs its folder made beforehand.
    std::filesystem::create_directories(std::filesystem::path(FileName).parent_path());
    iwtest::WriteFile(FileName, Map.SaveToText(TMindMapFormatKind::mfkNative));
  }
  // Sets access and modification time to a whole second. The value 1000000 used by the tests falls
  // in January 1970, so it differs from the time of any file just written. A failed ASSERT leaves
  // only this helper; the calling test goes on.
  static void SetTime(const std::string& FileName, time_t Seconds) {
    const timespec Times[2] = {{Seconds, 0}, {Seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, FileName.c_str(), Times, 0), 0);
  }
  // Keeps the cache's own order, so comparing the result with a list checks the sorting too.
  static std::vector<std::string> Paths(const TSearchCache& Cache) {
    std::vector<std::string> Out;
    for (int I = 0; I < Cache.GetCount(); ++I) Out.push_back(Cache.GetItem(I)->GetPath());
    return Out;
  }
  static std::vector<std::string> Titles(const std::vector<TMindMapSearchInfo*>& Items) {
    std::vector<std::string> Out;
    for (const TMindMapSearchInfo* I : Items) Out.push_back(I->Title);
    return Out;
  }
  static double Day(int Y, int M, int D, int H = 0) {
    double V = 0;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
    // function that returns one. A date that cannot be encoded is reported as a failure here.
    EXPECT_TRUE(TryEncodeDateTime(Y, M, D, H, 0, 0, V));
    return V;
  }

  // Caches keep a pointer to the provider. It lives in the fixture, so it outlasts the caches,
  // which are locals of the tests.
  TDocumentHistoryProvider Provider;
};

TEST_F(SearchCache, TitlesMatchWithoutReadingAndTextsAreReadOncePerFileVersion) {
  WriteMap(Doc("Project Plan.iwdx"), {{"alpha"}});
  WriteMap(Doc("PLANNING.iwdx"), {{"beta"}});
  WriteMap(Doc("Notes.iwdx"), {{"gamma"}, {"x", "the plan in a note"}});
  WriteMap(Doc("Other.iwdx"), {{"delta"}});
  TSearchCache Cache(&Provider);
  Cache.SetFolder(Docs);
  ASSERT_EQ(Cache.GetCount(), 4);
  EXPECT_EQ(Titles(Cache.Search("plan", TSearchScope::ssTitle)),
            (std::vector<std::string>{"PLANNING", "Project Plan"}));
  EXPECT_EQ(Cache.GetReadCount(), 0) << "a title match reads nothing";
  EXPECT_EQ(Titles(Cache.Search("plan", TSearchScope::ssFullText)),
            (std::vector<std::string>{"Notes", "PLANNING", "Project Plan"}));
  EXPECT_EQ(Cache.GetReadCount(), 2) << "only the documents whose titles did not match";

  // Reads the two documents the full-text search left out, so that after the reset a count above 0
  // could only come from the second scan.
  Cache.LoadAllTexts();
  Cache.ResetReadCount();
  Cache.SetFolder(Docs);
  Cache.LoadAllTexts();
  EXPECT_EQ(Cache.GetReadCount(), 0) << "unchanged documents keep their texts";

  // A changed document is read again at the next search; a deleted one goes.
  WriteMap(Doc("Other.iwdx"), {{"now about plans"}});
  // Without a set time, a rewrite soon after the first write might carry the same time stamp and
  // pass for the version already read.
  SetTime(Doc("Other.iwdx"), 1000000);
  std::filesystem::remove(Doc("PLANNING.iwdx"));
  // The scan only drops the outdated texts and reads nothing itself. The next search does the
  // reading, which is why HasTexts is false in between.
  Cache.SetFolder(Docs);
  EXPECT_EQ(Cache.IndexOf(Doc("PLANNING.iwdx")), -1);
  EXPECT_FALSE(Cache.GetItem(Cache.IndexOf(Doc("Other.iwdx")))->HasTexts());
  EXPECT_EQ(Titles(Cache.Search("plans", TSearchScope::ssFullText)), (std::vector<std::string>{"Other"}));
  // The count was reset before the unchanged pass, which added nothing, so this 1 is Other.iwdx
  // alone. Notes.iwdx is searched from the texts it kept.
  EXPECT_EQ(Cache.GetReadCount(), 1);
}

TEST_F(SearchCache, TheScanSkipsHiddenFoldersAndLinksAndKeepsExactPaths) {
  // The extension counts in any letter case, and the two names need a file system that tells upper
  // from lower case.
  WriteMap(Doc("a.IWDX"), {});
  WriteMap(Doc("A.iwdx"), {});
  WriteMap(Doc("sub/deep/b.iwdx"), {});
  WriteMap(Doc(".hidden/c.iwdx"), {});
  // A hidden file is listed, unlike the contents of a hidden folder.
  WriteMap(Doc(".d.iwdx"), {});
  iwtest::WriteFile(Doc("notes.txt"), "x");
  // A folder with a document's name must not be taken for a document.
  std::filesystem::create_directories(Doc("e.iwdx"));
  // A link back up would loop for ever if followed; a linked document is not walked to either.
  std::filesystem::create_directory_symlink(Docs, Doc("sub/loop"));
  std::filesystem::create_symlink(Doc("A.iwdx"), Doc("link.iwdx"));
  TSearchCache Cache(&Provider);
  // The same folder twice, and once through a link, is scanned once.
  std::filesystem::create_directory_symlink(Docs, Dir.File("via-link"));
  // The last folder lies inside the first, so sub/deep/b.iwdx is reached twice and must still give
  // one entry.
  Cache.Update({Docs, Docs + "/", Dir.File("via-link"), Doc("sub")});
  // Paths sort by byte value: the dot comes before A, A before a, and a before s.
  const std::vector<std::string> Expected = {Doc(".d.iwdx"), Doc("A.iwdx"), Doc("a.IWDX"), Doc("sub/deep/b.iwdx")};
  EXPECT_EQ(Paths(Cache), Expected) << "two paths that differ in letter case are two documents";
  // Lookup is exact too: a.iwdx matches neither a.IWDX nor A.iwdx.
  EXPECT_EQ(Cache.IndexOf(Doc("a.iwdx")), -1);
  EXPECT_FALSE(Cache.IsBusy());
}

TEST_F(SearchCache, AFolderReachedThroughALinkKeepsTheLinksPathInItsDocuments) {
  // A provider's root may be a link (a sync folder moved to another disk): its documents must carry
  // the path the provider, the explorer and the open windows know them by.
  WriteMap(Doc("sub/a.iwdx"), {});
  const std::string Link = Dir.File("linked-root");
  std::filesystem::create_directory_symlink(Docs, Link);
  TSearchCache Cache(&Provider);
  // The trailing slash and the detour through sub/.. must be tidied away without replacing the
  // link by the folder it points to.
  for (const std::string& Given : {Link, Link + "/", Link + "/sub/.."}) {
    SCOPED_TRACE(Given);
    Cache.SetFolder(Given);
    EXPECT_EQ(Paths(Cache), std::vector<std::string>{Link + "/sub/a.iwdx"});
  }
}

TEST_F(SearchCache, AStopRequestLeavesTheEntriesAsTheyWere) {
  WriteMap(Doc("a.iwdx"), {{"one"}});
  TSearchCache Cache(&Provider);
  Cache.SetFolder(Docs);
  WriteMap(Doc("b.iwdx"), {{"two"}});
  std::stop_source Stop;
  // The token is already stopped when Update starts, so b.iwdx must not appear, and a.iwdx must
  // not be lost to a half-done scan.
  Stop.request_stop();
  Cache.Update({Docs}, Stop.get_token());
  EXPECT_EQ(Paths(Cache), std::vector<std::string>{Doc("a.iwdx")});
  // The one entry has not been read yet, so a count of 0 shows that the stop was obeyed and not
  // that there was nothing to do.
  Cache.LoadAllTexts(Stop.get_token());
  EXPECT_EQ(Cache.GetReadCount(), 0);
  int Calls = 0;
  // An empty stop token can never be stopped. The callback comes after a document is finished, so
  // the single entry reports 1 of 1 and never 0 of 1.
  Cache.LoadAllTexts({}, [&](int Done, int Total) {
    ++Calls;
    EXPECT_EQ(Total, 1);
    EXPECT_EQ(Done, 1);
  });
  EXPECT_EQ(Calls, 1);
}

TEST_F(SearchCache, TheHistoryNamesItsDocumentsOneByOne) {
  WriteMap(Doc("a.iwdx"), {{"one"}});
  WriteMap(Doc("b.iwdx"), {{"two"}});
  TSearchCache Cache(&Provider);
  // The list is out of order and holds a missing file, a duplicate and a folder. What remains is
  // each existing file once, sorted by path.
  Cache.UpdateFromPaths({Doc("b.iwdx"), Doc("missing.iwdx"), Doc("a.iwdx"), Doc("b.iwdx"), Docs});
  EXPECT_EQ(Paths(Cache), (std::vector<std::string>{Doc("a.iwdx"), Doc("b.iwdx")}));
  Cache.LoadAllTexts();
  WriteMap(Doc("b.iwdx"), {{"three"}});
  SetTime(Doc("b.iwdx"), 1000000);
  Cache.ResetReadCount();
  Cache.UpdateFromPaths({Doc("b.iwdx"), Doc("a.iwdx")});
  Cache.LoadAllTexts();
  EXPECT_EQ(Cache.GetReadCount(), 1) << "only the changed document";
  // The given list replaces the entries instead of adding to them: b.iwdx goes although its file
  // still exists.
  Cache.UpdateFromPaths({Doc("a.iwdx")});
  EXPECT_EQ(Paths(Cache), std::vector<std::string>{Doc("a.iwdx")});
}

// The search as a worker thread runs it: a stop request from the progress callback ends it after
// the document it was told about.
TEST_F(SearchCache, AWorkerThreadCanStopATopicSearchHalfWay) {
  for (const char* Name : {"a.iwdx", "b.iwdx", "c.iwdx"}) WriteMap(Doc(Name), {{"milk"}});
  TSearchCache Cache(&Provider);
  std::vector<TTopicMatch> Found;
  std::vector<int> Told;
  {
    std::jthread Worker([&](std::stop_token Stop) {
      std::stop_source Source;
      // The search listens to Source, which the progress callback can stop. Forwarding the
      // thread's own token lets a stop request on the jthread end the search as well.
      std::stop_callback Forward(Stop, [&] { Source.request_stop(); });
      Found = SearchTopicsInFolders(Cache, {Docs}, {.Text = "milk"}, Source.get_token(), [&](int Done, int Total) {
        // Packs both numbers into one: 1 of 3 becomes 13 and 2 of 3 becomes 23.
        Told.push_back(Done * 10 + Total);
        if (Done == 2) Source.request_stop();
      });
    });
    // Found and Told are written by the worker without a lock, so they may be read only after this
    // join.
    Worker.join();  // a jthread left to its destructor would be asked to stop first
  }
  // A stopped search returns the matches it had so far, here one from each of the two documents
  // read.
  ASSERT_EQ(Found.size(), 2u);
  EXPECT_EQ(Found[1].Path, Doc("b.iwdx"));
  EXPECT_EQ(Told, (std::vector<int>{13, 23}));
  // The scan had finished before the stop, so the third entry exists, but its document was never
  // read.
  EXPECT_FALSE(Cache.GetItem(2)->HasTexts());
}

TEST_F(SearchCache, EntriesMoveBetweenCachesOfOneProviderOnly) {
  TSearchCache A(&Provider), B(&Provider);
  TDocumentHistoryProvider Other;
  TSearchCache C(&Other);
  // The path need not exist on disk: Add makes the entry from the path alone and takes the title
  // from the file name.
  TMindMapSearchInfo& Plan = A.Add("/docs/Plan.iwdx");
  EXPECT_EQ(&A.Add("/docs/Plan.iwdx"), &Plan) << "one entry per path";
  EXPECT_EQ(Plan.Title, "Plan");
  A.Add("/docs/Aims.iwdx");
  // The entry itself changes owner and is not copied, so references to it stay good after the
  // move.
  EXPECT_EQ(&B.MoveFrom(A, A.IndexOf("/docs/Plan.iwdx")), &Plan);
  EXPECT_EQ(Paths(A), std::vector<std::string>{"/docs/Aims.iwdx"});
  // Only Aims is left in A, at index 0, so index 1 is out of range.
  EXPECT_THROW(B.MoveFrom(A, 1), EListError);
  C.Assign(&A);
  EXPECT_EQ(C.GetCount(), 0) << "another provider's entries are not taken";
  // Assign replaces what B held, so Plan goes, and it takes the entries out of A, which ends up
  // empty.
  B.Assign(&A);
  EXPECT_EQ(Paths(B), std::vector<std::string>{"/docs/Aims.iwdx"});
  EXPECT_EQ(A.GetCount(), 0);
  // Assigning a cache to itself must leave its entries alone, since emptying the target first
  // would lose them.
  B.Assign(&B);
  EXPECT_EQ(B.GetCount(), 1);
}

TEST_F(SearchCache, TheDirectorySearchFindsTitlesAndTextsBelowItsFolders) {
  WriteMap(Doc("one/Project Plan.iwdx"), {{"x"}});
  WriteMap(Doc("two/Other.iwdx"), {{"the plan inside"}});
  WriteMap(Doc("three/Third.iwdx"), {{"a plan too"}});
  TIWSearchServices Services(Provider);
  EXPECT_TRUE(Services.Search("plan").empty()) << "no folders yet";
  Services.SetDirectories({Doc("one"), Doc("two")});
  EXPECT_TRUE(Services.Search("").empty());
  EXPECT_EQ(Services.GetCache().GetCount(), 0) << "an empty text does not touch the cache";
  // Title matches come before text matches, so Project Plan precedes Other against the alphabet.
  EXPECT_EQ(Titles(Services.Search("PLAN")), (std::vector<std::string>{"Project Plan", "Other"}));
  // The state is that of the load before the first search, when no stored file existed. The search
  // then wrote one, as the next check shows.
  EXPECT_EQ(Services.GetStoreState(), TSearchStoreState::sssMissing);
  EXPECT_TRUE(std::filesystem::exists(SearchCacheFileOf(Provider)));
  Services.SetDirectories({Doc("one"), Doc("two")});
  EXPECT_EQ(Services.GetCache().GetCount(), 2) << "the same folders keep the cache";
  // Other folders empty the cache at once; it is filled again by the next search.
  Services.SetDirectories({Doc("three")});
  EXPECT_EQ(Services.GetCache().GetCount(), 0);
  EXPECT_EQ(Titles(Services.Search("plan")), std::vector<std::string>{"Third"});
}

// An archive whose map entry claims to unpack to 4 GiB: refused before anything is unpacked.
void WriteZipBomb(const std::string& FileName) {
  std::string Zip = iwtest::MakeStoredZip({{"document/mindmap.xml", "<ideaweave-mindmaps/>"}});
  // This is 4294967280, the number the refusal message is checked for. It stays below 0xFFFFFFFF,
  // which in a ZIP header means that the real size stands in a ZIP64 field.
  const uint32_t Huge = 0xFFFFFFF0u;
  // ZIP headers store numbers lowest byte first, so Huge is written as F0 FF FF FF.
  auto Put32 = [&](size_t At, uint32_t V) {
    for (int I = 0; I < 4; ++I) Zip[At + I] = static_cast<char>((V >> (8 * I)) & 0xFF);
  };
  // The unpacked size stands 22 bytes into the local header and 24 bytes into the central
  // directory entry. Both are changed so that they agree, and with a single entry the first
  // signature found is the right one.
  Put32(Zip.find("PK\x03\x04") + 22, Huge);
  Put32(Zip.find("PK\x01\x02") + 24, Huge);
  iwtest::WriteFile(FileName, Zip);
}

TEST_F(SearchCache, DocumentsBeyondTheArchiveLimitsGiveNoTextsButKeepTheirTitles) {
  WriteMap(Doc("fine.iwdx"), {{"bomb defused"}});
  WriteZipBomb(Doc("bomb.iwdx"));
  // A try block instead of EXPECT_THROW, because the message has to name the claimed size.
  try {
    Provider.ReadDocumentXml(Doc("bomb.iwdx"));
    ADD_FAILURE() << "read past the limits";
  } catch (const std::exception& E) {
    EXPECT_NE(std::string(E.what()).find("unpacks to 4294967280 bytes"), std::string::npos) << E.what();
  }
  iwtest::WriteFile(Doc("garbage.iwdx"), "no archive and no map");
  TSearchCache Cache(&Provider);
  Cache.SetFolder(Docs);
  // The first hit comes from the title bomb, the second from the topic text in fine.iwdx. The
  // refused and the unreadable document do not end the search.
  EXPECT_EQ(Titles(Cache.Search("bomb", TSearchScope::ssFullText)), (std::vector<std::string>{"bomb", "fine"}));
  EXPECT_TRUE(Cache.GetItem(Cache.IndexOf(Doc("bomb.iwdx")))->GetTexts().empty());
  EXPECT_TRUE(Cache.GetItem(Cache.IndexOf(Doc("garbage.iwdx")))->GetTopics().empty());
}

// A refused document is skipped with its reason, and the reason is not lost with the stored cache:
// the next run reads the document again and skips it again, until it changes into a map.
TEST_F(SearchCache, SkippedDocumentsKeepTheirReasonAndAreReadAgainFromTheStoredCache) {
  WriteMap(Doc("fine.iwdx"), {{"Tea"}});
  WriteZipBomb(Doc("bomb.iwdx"));
  iwtest::WriteFile(Doc("garbage.iwdx"), "no archive and no map");
  const std::string Store = Dir.File("cache/documents.cache");
  auto Skipped = [](const TSearchCache& Cache) {
    std::vector<std::pair<std::string, std::string>> Out;
    for (const TMindMapSearchInfo* I : Cache.SkippedDocuments()) Out.emplace_back(I->Title, I->GetSkipReason());
    return Out;
  };
  {
    TSearchCache Cache(&Provider);
    Cache.SetStoreFile(Store);
    // Load comes before SetFolder, so that the scan can compare the stored entries with the files
    // on disk.
    Cache.Load();
    Cache.SetFolder(Docs);
    EXPECT_TRUE(Cache.SkippedDocuments().empty()) << "nothing is skipped before it is read";
    Cache.LoadAllTexts();
    const auto Found = Skipped(Cache);
    ASSERT_EQ(Found.size(), 2u);
    EXPECT_EQ(Found[0].first, "bomb");
    EXPECT_NE(Found[0].second.find("unpacks to 4294967280 bytes"), std::string::npos) << Found[0].second;
    EXPECT_EQ(Found[1].first, "garbage");
    EXPECT_FALSE(Found[1].second.empty());
    Cache.Save();
  }
  TSearchCache Again(&Provider);
  Again.SetStoreFile(Store);
  ASSERT_EQ(Again.Load(), TSearchStoreState::sssLoaded);
  Again.SetFolder(Docs);
  Again.LoadAllTexts();
  // All three files are unchanged, but only fine.iwdx has stored texts to reuse.
  EXPECT_EQ(Again.GetReadCount(), 2) << "the skipped ones, not the map";
  EXPECT_EQ(Skipped(Again).size(), 2u);
  WriteMap(Doc("garbage.iwdx"), {{"Coffee"}});
  SetTime(Doc("garbage.iwdx"), 1000000);
  Again.SetFolder(Docs);
  Again.LoadAllTexts();
  ASSERT_EQ(Skipped(Again).size(), 1u) << "a skipped document that became a map is searched";
  EXPECT_EQ(Skipped(Again)[0].first, "bomb");
}

TEST_F(SearchCache, TheStoredCacheComesBackWholeAndADamagedOneIsSetAside) {
  WriteMap(Doc("a.iwdx"), {{"Alpha", "note", "flag", 2, Day(2024, 3, 7, 15)}});
  WriteMap(Doc("b.iwdx"), {{"Beta"}});
  const std::string Store = Dir.File("cache/documents.cache");
  std::string Bytes;
  {
    TSearchCache Cache(&Provider);
    Cache.SetStoreFile(Store);
    EXPECT_EQ(Cache.Load(), TSearchStoreState::sssMissing);
    Cache.SetFolder(Docs);
    Cache.LoadAllTexts();
    Cache.Save();
    Bytes = iwtest::ReadFile(Store);
  }
  TSearchCache Again(&Provider);
  Again.SetStoreFile(Store);
  ASSERT_EQ(Again.Load(), TSearchStoreState::sssLoaded);
  Again.SetFolder(Docs);
  Again.LoadAllTexts();
  EXPECT_EQ(Again.GetReadCount(), 0);
  // Encoding the loaded cache again gives the same bytes, so loading lost nothing and the encoding
  // does not vary between runs.
  EXPECT_EQ(EncodeSearchCache(Again), Bytes);
  const TMindMapSearchInfo& A = *Again.GetItem(0);
  // Topic 0 is the central theme Root, so Alpha is topic 1.
  ASSERT_EQ(A.GetTopics().size(), 2u);
  EXPECT_EQ(A.GetTopics()[1].IconName, "flag");
  EXPECT_EQ(A.GetTopics()[1].Date, Day(2024, 3, 7)) << "documents keep whole days";
  EXPECT_TRUE(A.GetTopics()[1].Checked);
  // The search texts are kept in lower case, with a topic's note following its text.
  EXPECT_EQ(A.GetTexts(), (std::vector<std::string>{"root", "alpha", "note"}));

  std::string Flipped = Bytes;
  // Flipping one bit always changes the byte, whatever its value.
  Flipped[Bytes.size() / 2] ^= 0x20;
  struct TCase {
    const char* Name;
    std::string Bytes;
  } Cases[] = {{"truncated", Bytes.substr(0, Bytes.size() - 9)},
               {"a byte changed", Flipped},
               {"empty", ""},
               {"other data", "IWSEARCH but not a cache at all"}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    iwtest::WriteFile(Store, Case.Bytes);
    TSearchCache Damaged(&Provider);
    Damaged.SetStoreFile(Store);
    EXPECT_EQ(Damaged.Load(), TSearchStoreState::sssDamaged);
    EXPECT_EQ(Damaged.GetCount(), 0);
    // The bad file is moved aside with its content intact. All cases share one name, so each must
    // replace the .damaged file of the case before.
    EXPECT_EQ(iwtest::ReadFile(Store + ".damaged"), Case.Bytes);
    EXPECT_FALSE(std::filesystem::exists(Store));
    Damaged.SetFolder(Docs);
    Damaged.LoadAllTexts();
    EXPECT_EQ(Damaged.GetReadCount(), 2) << "rebuilt from the documents";
    Damaged.Save();
    EXPECT_EQ(iwtest::ReadFile(Store), Bytes);
  }
}

TEST_F(SearchCache, TopicCriteriaFollowTheMapSearch) {
  const double March7 = Day(2024, 3, 7);
  // Bob's topic has milk only in its note, and the three dates lie on the 7th, the 8th and the
  // 6th, one on each side of the day asked for. This file is written first but must be listed
  // second.
  WriteMap(Doc("b.iwdx"), {{"Buy milk", "", "flag", 1, Day(2024, 3, 7, 18)},
                           {"Call Bob", "about the MILK run", "", 2, Day(2024, 3, 8)},
                           {"Milk again", "", "Flag", 0, Day(2024, 3, 6, 23)}});
  WriteMap(Doc("a.iwdx"), {{"milky way"}});
  TSearchCache Cache(&Provider);
  // Every query scans the folder again with the same cache and returns file name and topic text in
  // the order found.
  auto Texts = [&](const TTopicQuery& Q) {
    std::vector<std::string> Out;
    for (const TTopicMatch& M : SearchTopicsInFolders(Cache, {Docs}, Q)) {
      EXPECT_FALSE(M.Guid.empty()) << M.Text;
      Out.push_back(ExtractFileName(M.Path) + ":" + M.Text);
    }
    return Out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(Texts({.Text = "MILK"}), (V{"a.iwdx:milky way", "b.iwdx:Buy milk", "b.iwdx:Call Bob", "b.iwdx:Milk again"}))
      << "by path, then in document order; notes count";
  // Criteria combine with and, and the icon name ignores letter case: Call Bob has the text but no
  // icon.
  EXPECT_EQ(Texts({.Text = "milk", .IconName = "FLAG"}), (V{"b.iwdx:Buy milk", "b.iwdx:Milk again"}));
  EXPECT_EQ(Texts({.CheckboxStates = cbsChecked}), (V{"b.iwdx:Call Bob"}));
  // The states are bits that can be joined. Milk again has no checkbox and so matches neither.
  EXPECT_EQ(Texts({.CheckboxStates = cbsUnchecked | cbsChecked}), (V{"b.iwdx:Buy milk", "b.iwdx:Call Bob"}));
  // A topic dated on the chosen day matches whatever its time of day.
  EXPECT_EQ(Texts({.OnOrBefore = March7}), (V{"b.iwdx:Buy milk", "b.iwdx:Milk again"}));
  // The limit is noon, yet Buy milk, stored as the whole day March 7, still matches: only the day
  // of a limit counts.
  EXPECT_EQ(Texts({.OnOrAfter = March7 + 0.5}), (V{"b.iwdx:Buy milk", "b.iwdx:Call Bob"}));
  // Both limits include their own day, so the same day twice selects just that day. Topics without
  // a date never match.
  EXPECT_EQ(Texts({.OnOrBefore = March7, .OnOrAfter = March7}), (V{"b.iwdx:Buy milk"}));
  EXPECT_EQ(Texts({}), V{}) << "no criterion finds nothing";
  EXPECT_EQ(Texts({.Text = "nowhere"}), V{});
}

TEST_F(SearchCache, TheFolderProviderScansItsRootOnEveryRequest) {
  TExternalProvider Folder(TProviderKind::pkLocal, Docs);
  WriteMap(Doc("a.iwdx"), {});
  TSearchCache* Cache = Folder.GetSearchCache();
  ASSERT_NE(Cache, nullptr);
  EXPECT_EQ(Cache->GetCount(), 1);
  EXPECT_EQ(Cache->GetProvider(), &Folder);
  WriteMap(Doc("b.iwdx"), {});
  // Each request scans the root again but returns the same cache, so a pointer kept from an
  // earlier call sees the new document.
  EXPECT_EQ(Folder.GetSearchCache(), Cache);
  EXPECT_EQ(Cache->GetCount(), 2);
}

// ---- The developer's driver

std::vector<std::string> Lines(const std::string& Out) {
  std::vector<std::string> L;
  // A line counts only when its newline is there: "a\nb" gives just a. An empty output gives no
  // lines.
  for (size_t P = 0, E; (E = Out.find('\n', P)) != std::string::npos; P = E + 1) L.push_back(Out.substr(P, E - P));
  return L;
}

TEST_F(SearchCache, TheDriverSearchesThroughTheStoredCache) {
  WriteMap(Doc("b.iwdx"), {{"Buy milk", "", "", 2, Day(2024, 3, 7, 18)}, {"Tea"}});
  WriteMap(Doc("a/c.iwdx"), {{"Milk\tshake\nlarge"}});
  WriteMap(Doc("d.iwdx"), {{"Water"}});
  // Each run is a process of its own, so whatever a later run reuses must have come from the
  // stored file.
  iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "search", Docs, "milk"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  std::vector<std::string> L = Lines(R.Out);
  ASSERT_EQ(L.size(), 2u) << R.Out;
  EXPECT_TRUE(L[0].starts_with(Doc("a/c.iwdx") + "\t")) << L[0];
  // Tabs separate the columns and newlines the rows, so those inside a topic text are printed as
  // blanks.
  EXPECT_TRUE(L[0].ends_with("\tMilk shake large")) << L[0];
  EXPECT_TRUE(L[1].starts_with(Doc("b.iwdx") + "\t")) << L[1];
  EXPECT_NE(R.Err.find("0 documents from the cache, 3 read"), std::string::npos) << R.Err;
  EXPECT_TRUE(
      std::filesystem::exists(Data.File("HalvornTools/Ideaweave/2.0/.cache/search/#documents/documents.cache")));

  R = iwtest::RunProgram({IW_IWDEV_PATH, "search", Docs, "milk", "--checked", "--before", "2024-03-07"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  // The row must equal the one from the first run, which read the document instead of the cache.
  EXPECT_EQ(Lines(R.Out), std::vector<std::string>{L[1]});
  EXPECT_NE(R.Err.find("3 documents from the cache, 0 read"), std::string::npos) << R.Err;

  WriteMap(Doc("d.iwdx"), {{"Milk water"}});
  SetTime(Doc("d.iwdx"), 1000000);
  // Milk water now matches the text but has no date, and Buy milk is dated a day too early.
  // Finding nothing is still a success with exit code 0.
  R = iwtest::RunProgram({IW_IWDEV_PATH, "search", Docs, "MILK", "--after", "2024-03-08"});
  ASSERT_EQ(R.ExitCode, 0) << R.Err;
  EXPECT_EQ(R.Out, "");
  EXPECT_NE(R.Err.find("2 documents from the cache, 1 read"), std::string::npos) << R.Err;

  // A missing search text, a month 13 and an option without its value are usage errors with exit
  // code 2. A folder that does not exist gives 1 instead.
  for (const std::vector<std::string>& Bad : {std::vector<std::string>{"search", Docs},
                                              {"search", Docs, "x", "--before", "2024-13-01"},
                                              {"search", Docs, "x", "--icon"}}) {
    std::vector<std::string> Args{IW_IWDEV_PATH};
    Args.insert(Args.end(), Bad.begin(), Bad.end());
    EXPECT_EQ(iwtest::RunProgram(Args).ExitCode, 2) << Bad.back();
  }
  EXPECT_EQ(iwtest::RunProgram({IW_IWDEV_PATH, "search", Doc("missing"), "x"}).ExitCode, 1);
}

// A refused document among the folders is named with the reason on standard error, also when the
// rest comes from the stored cache; the search itself goes on and succeeds.
TEST_F(SearchCache, TheDriverNamesEachSkippedDocumentAndWhy) {
  WriteMap(Doc("b.iwdx"), {{"Buy milk"}});
  std::filesystem::create_directories(Doc("a"));
  WriteZipBomb(Doc("a/bomb.iwdx"));
  // An empty file is refused like a damaged one, and its name must be reported as well.
  iwtest::WriteFile(Doc("c.iwdx"), "");
  for (const char* Run : {"first", "second, from the cache"}) {
    SCOPED_TRACE(Run);
    const iwtest::TRunResult R = iwtest::RunProgram({IW_IWDEV_PATH, "search", Docs, "milk"});
    ASSERT_EQ(R.ExitCode, 0) << R.Err;
    // The skipped documents go to standard error only, so the output holds nothing but matches.
    EXPECT_EQ(Lines(R.Out).size(), 1u) << R.Out;
    EXPECT_NE(R.Err.find("search: skipped " + Doc("a/bomb.iwdx") + ": "), std::string::npos) << R.Err;
    EXPECT_NE(R.Err.find("unpacks to 4294967280 bytes"), std::string::npos) << R.Err;
    EXPECT_NE(R.Err.find("search: skipped " + Doc("c.iwdx") + ": "), std::string::npos) << R.Err;
    EXPECT_EQ(R.Err.find("skipped " + Doc("b.iwdx")), std::string::npos) << R.Err;
  }
}

// The search window's worker: results come back on the main loop, a text that folds to the last
// one does not search again, new folders do, and a replaced search delivers nothing.
TEST_F(SearchCache, TheDirectorySearchRunDeliversOnTheMainLoopAndSearchesOnlyForNewTextsOrFolders) {
  WriteMap(Doc("one/Plans.iwdx"), {{"first"}, {"no match"}});
  WriteMap(Doc("one/Other.iwdx"), {{"Launch plan"}});
  WriteMap(Doc("two/Far.iwdx"), {{"plan elsewhere"}});
  WriteZipBomb(Doc("two/Refused.iwdx"));  // after the map made its folder
  TIWSearchServices Services(Provider);
  Services.SetDirectories({Doc("one")});
  TDirectorySearchRun Run(Services);
  int Deliveries = 0;
  std::vector<TSearchListItem> Found;
  Run.OnDone = [&](std::vector<TSearchListItem> Items) {
    ++Deliveries;
    Found = std::move(Items);
  };
  auto Wait = [&] {
    // Waits at least 4 seconds, 2000 rounds of 2 ms, before giving up. The results arrive through
    // ProcessPendingCalls, so sleeping alone would never deliver them.
    for (int I = 0; I < 2000 && Run.IsRunning(); ++I) {
      ProcessPendingCalls();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Delivers what was still queued when the run ended between two rounds.
    ProcessPendingCalls();
  };
  ASSERT_TRUE(Run.SetSearchText("PLAN"));
  EXPECT_EQ(Deliveries, 0) << "never inside the call";
  Wait();
  ASSERT_EQ(Deliveries, 1);
  ASSERT_EQ(Found.size(), 2u);
  EXPECT_EQ(Found[0].Name, "Other.iwdx");
  EXPECT_EQ(Found[0].TopicText, "Launch plan");
  EXPECT_FALSE(Found[0].TopicGuid.empty());
  EXPECT_EQ(Found[1].Name, "Plans.iwdx") << "a title match is listed as the document";
  EXPECT_TRUE(Found[1].TopicGuid.empty());
  EXPECT_NE(Found[1].Timestamp, 0);
  EXPECT_EQ(Run.SkippedCount(), 0);

  EXPECT_FALSE(Run.SetSearchText("plan")) << "the same text in other letter case";
  // New folders repeat the last text without another SetSearchText. Far.iwdx joins the two earlier
  // hits.
  Run.SetDirectories({Doc("one"), Doc("two")});
  Wait();
  EXPECT_EQ(Deliveries, 2);
  EXPECT_EQ(Found.size(), 3u);
  EXPECT_EQ(Run.SkippedCount(), 1) << "the refused document";

  // No pending calls are processed between the two texts, so the first search cannot deliver
  // before it is replaced.
  ASSERT_TRUE(Run.SetSearchText("first"));
  ASSERT_TRUE(Run.SetSearchText("elsewhere"));
  Wait();
  EXPECT_EQ(Deliveries, 3) << "the replaced search delivered nothing";
  ASSERT_EQ(Found.size(), 1u);
  EXPECT_EQ(Found[0].Name, "Far.iwdx");
  EXPECT_EQ(Run.SkippedCount(), 1);
  // No search starts, hence false, yet OnDone runs inside this call with an empty list: Found
  // changes without Wait.
  EXPECT_FALSE(Run.SetSearchText(""));
  EXPECT_TRUE(Found.empty()) << "an empty text clears the list at once";
  EXPECT_EQ(Run.SkippedCount(), 0);
}

}  // namespace
}  // namespace iw
