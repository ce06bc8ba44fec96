// The recovery store: what it writes comes back whole, its queue keeps the order of writes and
// removals, an earlier run's file is neither replaced nor removed unless adopted, and a damaged file
// is listed as unreadable instead of breaking the list.
#include "storage/RecoveryFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "TestKit.h"
#include "TrashKit.h"
#include "storage/ExplorerRules.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> FolderNames(const std::string& Folder) {
  std::vector<std::string> Names;
  std::error_code Error;
  for (const auto& Entry : fs::directory_iterator(Folder, Error)) Names.push_back(Entry.path().filename().string());
  return Names;
}

TEST(RecoveryFiles, WhatIsWrittenIsListedAndReadBackUntilRemoved) {
  iwtest::TTempDir Temp;
  iw::TRecoveryStore Store(Temp.File("Recovery"));
  // Paths of any bytes: blanks, a line break, letters beyond ASCII.
  const std::string First = "/home/u/Maps/Plan ä\nB.iwdx", Second = "/home/u/Maps/Other.iwdx";
  const std::string Text = "<?xml version=\"1.0\"?>\n<map>\n\n1\n</map>";
  Store.Write(First, "old");
  Store.Write(First, Text);
  Store.Write(Second, "second");
  Store.Flush();

  std::vector<iw::TRecoveryEntry> Listed = Store.List();
  ASSERT_EQ(Listed.size(), 2u) << "one file per document, the later write replacing the earlier";
  for (const iw::TRecoveryEntry& Entry : Listed) {
    EXPECT_TRUE(Entry.Readable);
    EXPECT_GT(Entry.SavedAt, 0);
    EXPECT_EQ(Entry.FileName, Store.FileNameFor(Entry.OriginalPath));
    auto Map = iw::TRecoveryStore::Read(Entry);
    ASSERT_TRUE(Map);
    EXPECT_EQ(Map->MapText, Entry.OriginalPath == First ? Text : "second");
  }
  EXPECT_NE(Store.FileNameFor(First), Store.FileNameFor(Second));

  Store.Remove(First);
  Store.Flush();
  Listed = Store.List();
  ASSERT_EQ(Listed.size(), 1u);
  EXPECT_EQ(Listed[0].OriginalPath, Second);
  EXPECT_EQ(FolderNames(Store.Folder()).size(), 1u) << "no replacement file is left behind";
}

TEST(RecoveryFiles, TheQueueKeepsTheOrderOfWritesAndRemovals) {
  iwtest::TTempDir Temp;
  const std::string Path = "/maps/A.iwdx";
  {
    iw::TRecoveryStore Store(Temp.File("Recovery"));
    // A removal after a clean save is not undone by the write asked for before it.
    Store.Write(Path, std::string(1 << 20, 'x'));
    Store.Remove(Path);
    Store.Flush();
    EXPECT_TRUE(Store.List().empty());
    Store.Remove(Path);
    Store.Write(Path, "later");
    // The store's end finishes what was asked of it.
  }
  iw::TRecoveryStore Again(Temp.File("Recovery"));
  const std::vector<iw::TRecoveryEntry> Listed = Again.List();
  ASSERT_EQ(Listed.size(), 1u);
  EXPECT_EQ(iw::TRecoveryStore::Read(Listed[0])->MapText, "later");
}

// A file an earlier run left is its unsaved work until the user deals with it: this run's writes
// for the same document go beside it, and its removals leave it, unless the user opened its map as
// the document's changes (Adopt).
TEST(RecoveryFiles, AFileAnEarlierRunLeftIsKeptUnlessAdopted) {
  const std::string Path = "/maps/Plan.iwdx";
  for (const bool Adopted : {false, true}) {
    SCOPED_TRACE(Adopted ? "adopted" : "not adopted");
    iwtest::TTempDir Temp;
    {
      iw::TRecoveryStore Earlier(Temp.File("Recovery"));
      Earlier.Write(Path, "earlier");
    }
    iw::TRecoveryStore Store(Temp.File("Recovery"));
    const std::vector<iw::TRecoveryEntry> Offered = Store.List();
    ASSERT_EQ(Offered.size(), 1u);
    if (Adopted) Store.Adopt(Offered[0], Path);
    // A save before anything was written, then changes written.
    Store.Remove(Path);
    Store.Write(Path, "this run");
    Store.Flush();
    std::vector<std::string> Texts;
    for (const iw::TRecoveryEntry& Entry : Store.List()) {
      EXPECT_EQ(Entry.OriginalPath, Path);
      Texts.push_back(iw::TRecoveryStore::Read(Entry)->MapText);
    }
    std::ranges::sort(Texts);
    const std::vector<std::string> Expected =
        Adopted ? std::vector<std::string>{"this run"} : std::vector<std::string>{"earlier", "this run"};
    EXPECT_EQ(Texts, Expected);

    // Saved: this run's file goes.
    Store.Remove(Path);
    Store.Flush();
    const std::vector<iw::TRecoveryEntry> Left = Store.List();
    ASSERT_EQ(Left.size(), Adopted ? 0u : 1u);
    if (!Adopted) {
      EXPECT_EQ(Left[0].FileName, Offered[0].FileName);
      EXPECT_EQ(iw::TRecoveryStore::Read(Left[0])->MapText, "earlier");
    }
  }
}

TEST(RecoveryFiles, AFileCutShortOrDamagedAnywhereIsListedAsUnreadable) {
  const std::string Whole = iw::EncodeRecoveryFile({"/maps/A.iwdx", 1700000000, "<map>text</map>"});
  ASSERT_TRUE(iw::DecodeRecoveryFile(Whole));
  for (size_t Length = 0; Length < Whole.size(); ++Length)
    EXPECT_FALSE(iw::DecodeRecoveryFile(std::string_view(Whole).substr(0, Length))) << "cut at " << Length;
  EXPECT_FALSE(iw::DecodeRecoveryFile(Whole + "x")) << "bytes after the map";

  struct TCase {
    const char* Name;
    std::string Bytes;
  };
  const TCase Cases[] = {
      {"empty", ""},
      {"another magic", "Ideaweave recovery 9\n1\n1\na\n1\nb\n"},
      {"count beyond the end", "Ideaweave recovery 1\n1\n99999999999999999999\na\n1\nb\n"},
      {"negative count", "Ideaweave recovery 1\n1\n-1\na\n1\nb\n"},
      {"no path", "Ideaweave recovery 1\n1\n0\n\n1\nb\n"},
      {"count off by one", "Ideaweave recovery 1\n1\n2\na\n1\nb\n"},
      {"binary noise", std::string("\0\xff\x01\n\n", 5)},
  };
  iwtest::TTempDir Temp;
  iw::TRecoveryStore Store(Temp.File("Recovery"));
  Store.Write("/maps/good.iwdx", "<map/>");
  Store.Flush();
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_FALSE(iw::DecodeRecoveryFile(Case.Bytes));
    iwtest::WriteFile(Store.Folder() + Case.Name + ".iwrecovery", Case.Bytes);
  }
  // Beside them: a replacement file of a write under way and a file of another kind.
  iwtest::WriteFile(Store.Folder() + ".x.iwrecovery.tmp", "partial");
  iwtest::WriteFile(Store.Folder() + "notes.txt", "other");

  const std::vector<iw::TRecoveryEntry> Listed = Store.List();
  ASSERT_EQ(Listed.size(), std::size(Cases) + 1);
  int Readable = 0;
  for (const iw::TRecoveryEntry& Entry : Listed) {
    Readable += Entry.Readable;
    if (!Entry.Readable) EXPECT_FALSE(iw::TRecoveryStore::Read(Entry));
  }
  EXPECT_EQ(Readable, 1);
}

TEST(RecoveryFiles, DiscardMovesTheFileToTheTrash) {
  iwtest::TTrashHome TrashHome;
  iwtest::TTempDir Temp;
  iw::TRecoveryStore Store(Temp.File("Recovery"));
  Store.Write("/maps/A.iwdx", "<map/>");
  Store.Flush();
  const std::vector<iw::TRecoveryEntry> Listed = Store.List();
  ASSERT_EQ(Listed.size(), 1u);
  // GLib keeps the trash of the data folder it saw first in the process; in a run of many tests
  // that may be one it cannot use any more.
  if (iw::DeleteDisposalOf(Listed[0].FileName) != iw::TDeleteDisposal::ddTrash)
    GTEST_SKIP() << "no usable trash in this process";
  iw::TRecoveryStore::Discard(Listed[0]);
  EXPECT_TRUE(Store.List().empty());
  EXPECT_TRUE(iwtest::TakeBackFromTrash(Listed[0].FileName)) << "the recovered work went to the trash";
}

}  // namespace
