// Typed settings over the registry: Booleans, numbers, sections and whole option objects.
#include "foundation/CfgStore.h"

#include <gtest/gtest.h>

#include "TestKit.h"
#include "foundation/PropInfo.h"
#include "platform/Notices.h"
#include "platform/Registry.h"

using namespace iw;

namespace {

enum class TSide : uint8_t { sLeft, sRight };

// Has one field for each kind of value that is stored as a property. The initial values matter:
// they are what remains after ReadObject when a setting is missing or cannot be read.
class TOptions : public TPersistent {
 public:
  bool AutoSave = true;
  int Interval = 300;
  double Zoom = 1.25;
  std::string Font = "Sans";
  TSide Side = TSide::sRight;
  // A set is kept as bits in the order of the names in the table: bit 0 is fsBold and bit 1 is
  // fsItalic, so 0b10 means italic only.
  uint8_t Styles = 0b10;
  int Hidden = 1;

  const TPropTable& PublishedProps() const override {
    // Built once and shared by all objects. It can be, because it holds pointers to members and
    // not addresses inside one object.
    static const TPropTable Table = {
        Prop("AutoSave", &TOptions::AutoSave),
        Prop("Interval", &TOptions::Interval),
        Prop("Zoom", &TOptions::Zoom),
        Prop("Font", &TOptions::Font),
        Prop("Side", &TOptions::Side, {"sLeft", "sRight"}),
        SetProp("Styles", &TOptions::Styles, {"fsBold", "fsItalic"}),
        Prop("Hidden", &TOptions::Hidden).NotStored(),
    };
    return Table;
  }
};

class ConfigStore : public ::testing::Test {
 protected:
  // Pending notices outlive a test. They are taken away before it, so that foreign ones are not
  // counted, and after it, so that its own do not reach the next.
  void SetUp() override { TakePendingNotices(); }
  void TearDown() override { TakePendingNotices(); }
  // Must be declared before Store and Raw: both are built on it, and members are constructed in
  // the order of declaration and destroyed in reverse.
  TRegistryHive Hive;  // in memory
  TConfigStore Store{std::make_unique<TRegistryStore>(Hive, "Software\\Test\\2.0")};
  TRegistry Raw{Hive};
  void Put(const char* Section, const char* Name, const char* Text) { Store.WriteString(Section, Name, Text); }
};

}  // namespace

TEST_F(ConfigStore, BooleansAndNumbersFallBackToTheirDefaults) {
  // Where the text is understood, the default is the opposite of the expected result, so it cannot
  // have come from the default. The word maybe is tried with both defaults, to show that the
  // default itself is returned.
  const struct {
    const char* Text;  // nullptr: not stored
    bool Default, Want;
  } Bools[] = {
      {"yes", false, true},    {"Nee", true, false}, {"-1", false, true},   {"maybe", true, true},
      {"maybe", false, false}, {"", true, true},     {nullptr, true, true}, {"F", true, false},
  };
  for (const auto& C : Bools) {
    SCOPED_TRACE(C.Text ? C.Text : "(missing)");
    // Clears the value of the previous round; otherwise the case without a text would read an old
    // one.
    Store.EraseSection("B");
    if (C.Text) Put("B", "v", C.Text);
    EXPECT_EQ(Store.ReadBool("B", "v", C.Default), C.Want);
  }
  const struct {
    const char* Text;
    // The default passed below is -7, which none of the texts spells, so -7 always means that the
    // text was refused. A decimal comma is among the refused: 1,5 is neither 1.5 nor cut down to
    // 1.
    double Want;
  } Floats[] = {{"1.5", 1.5}, {"1,5", -7}, {"1E3", 1000}, {"abc", -7}, {"", -7}};
  for (const auto& C : Floats) {
    Put("F", "v", C.Text);
    EXPECT_EQ(Store.ReadFloat("F", "v", -7), C.Want) << C.Text;
  }
  EXPECT_EQ(Store.ReadFloat("F", "missing", 2.5), 2.5);
  Store.WriteFloat("F", "w", 0.1);
  Store.WriteBool("F", "b", true);
  EXPECT_EQ(Store.ReadString("F", "w", ""), "0.1");
  EXPECT_EQ(Store.ReadString("F", "b", ""), "True");
  ASSERT_TRUE(Raw.OpenKey("\\Software\\Test\\2.0\\F", false));
  EXPECT_EQ(Raw.GetDataType("w"), TRegDataType::rdString) << "every value is stored as text";
}

TEST_F(ConfigStore, SectionsAsNameValueLists) {
  Put("List", "old", "gone");
  auto Lines = TIStringList::Create("a=1\r\nb\r\nc=x=y\r\n");
  // A line is split at its first equals sign, so c gets the value x=y. A line without one is
  // stored under its name with an empty value and comes back as b=.
  Store.WriteSectionValues("List", Lines.get());
  auto Back = TIStringList::Create("kept");
  Store.ReadSectionValues("List", *Back);
  // ReadSectionValues appends to the list, so kept survives, while ReadSections below replaces the
  // content and stale is gone. The entry old is missing because writing a section replaces it as a
  // whole.
  EXPECT_EQ(Back->GetList(), (std::vector<std::string>{"kept", "a=1", "b=", "c=x=y"}));
  auto Sections = TIStringList::Create("stale");
  Store.ReadSections(*Sections);
  EXPECT_EQ(Sections->GetList(), std::vector<std::string>{"List"});
  // A null list is allowed and means that the section is to be removed.
  Store.WriteSectionValues("List", nullptr);
  EXPECT_FALSE(Store.Store().SectionExists("List"));
  EXPECT_EQ(Store.Store().GetFileName(), "Software\\Test\\2.0");
}

TEST_F(ConfigStore, ObjectsRoundTripByPropertyName) {
  TOptions Out;
  Out.AutoSave = false;
  Out.Interval = 60;
  // The sum is not exactly 0.3 in binary. It checks that such a number survives being stored as
  // text, within the few last-place steps that EXPECT_DOUBLE_EQ allows.
  Out.Zoom = 0.1 + 0.2;
  Out.Font = "Noto Sans, 11";
  Out.Side = TSide::sLeft;
  Out.Styles = 0b11;
  Out.Hidden = 5;
  Store.WriteObject(Out, "Editor", false);
  auto Names = TIStringList::Create();
  Store.ReadSection("Editor", *Names);
  // The names come back in alphabetical order, not in that of the table. Hidden is absent because
  // the last argument of WriteObject was false, which leaves out properties marked NotStored.
  EXPECT_EQ(Names->GetList(), (std::vector<std::string>{"AutoSave", "Font", "Interval", "Side", "Styles", "Zoom"}));
  EXPECT_EQ(Store.ReadString("Editor", "Styles", ""), "[fsBold,fsItalic]");
  // Starts from the defaults, and every stored field of Out was given a value different from its
  // default, so each match below was really read.
  TOptions In;
  Store.ReadObject(In, "Editor", false);
  EXPECT_FALSE(In.AutoSave);
  EXPECT_EQ(In.Interval, 60);
  EXPECT_DOUBLE_EQ(In.Zoom, 0.3);
  EXPECT_EQ(In.Font, "Noto Sans, 11");
  EXPECT_EQ(In.Side, TSide::sLeft);
  EXPECT_EQ(In.Styles, 0b11);
  EXPECT_EQ(In.Hidden, 1) << "not stored, not read";
  Put("Editor", "Hidden", "9");
  Store.ReadObject(In, "Editor", true);
  EXPECT_EQ(In.Hidden, 9);
  EXPECT_TRUE(TakePendingNotices().empty());
}

TEST_F(ConfigStore, ACorruptSectionGivesOneNoticeAndTheRestIsRead) {
  Put("Editor", "Interval", "abc");
  Put("Editor", "Zoom", "1,5");
  Put("Editor", "Font", "Serif");
  Put("Editor", "Side", "sUp");  // an unknown identifier is no error
  TOptions In;
  Store.ReadObject(In, "Editor", false);
  EXPECT_EQ(In.Interval, 300);
  EXPECT_EQ(In.Zoom, 1.25);
  EXPECT_EQ(In.Font, "Serif");
  EXPECT_EQ(In.Side, TSide::sRight);
  auto Notices = TakePendingNotices();
  // Two values are bad, yet they share one notice, and Font, which was stored after them, is still
  // read. This is an ASSERT because the next lines use element 0.
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Kind, TNoticeKind::nkError);
  EXPECT_NE(Notices[0].Text.find("abc is not a valid value for Interval"), std::string::npos) << Notices[0].Text;
  EXPECT_NE(Notices[0].Text.find("1,5 is not a valid value for Zoom"), std::string::npos) << Notices[0].Text;
}

TEST(ConfigStoreFile, AWrittenObjectIsSavedWhenWriteObjectReturns) {
  iwtest::TTempDir Dir;
  TRegistryHive FileHive(Dir.File("registry.txt"));
  TConfigStore S(std::make_unique<TRegistryStore>(FileHive, "K"));
  TOptions O;
  S.WriteObject(O, "Editor", true);
  EXPECT_FALSE(FileHive.Modified());
  // A second hive on the same file sees only what has reached the disk. The count is 7 and not 6,
  // since WriteObject was called with true and so wrote Hidden too.
  EXPECT_EQ(TRegistryHive(FileHive.FileName()).GetValueNames("K\\Editor").size(), 7u);
}
