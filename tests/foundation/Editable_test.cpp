// The editor factory: registration by kind and the default editor.
#include "foundation/Editable.h"

#include <gtest/gtest.h>

#include "foundation/ClassEx.h"

using namespace iw;

namespace {

// Tests how an editor is chosen for an element by its kind number, run and freed. TElement
// supplies the kind, the factory finds the matching class record, and that record's function
// builds a TKindEditor whose Execute gives the answer. Each destroyed editor adds one to this
// shared counter, so a test has to reset it before counting.
int Freed = 0;

class TKindEditor : public THVEditor {
 public:
  TKindEditor(TEditable& E, bool Answer, bool Raise) : THVEditor(E), FAnswer(Answer), FRaise(Raise) {}
  ~TKindEditor() override { ++Freed; }
  bool Execute() override {
    // Raising comes before answering, so an editor built with both flags set throws.
    if (FRaise) throw ZADIzuzaVevudurov("editor failed");
    return FAnswer;
  }

 private:
  bool FAnswer, FRaise;
};

TEditorClass EditorOf(uint16_t Kind, const char* Name, bool Answer = true, bool Raise = false) {
  // The lambda copies the two flags, since it runs long after EditorOf has returned; each call
  // builds a new editor.
  return {Kind, [=](TEditable& E) { return std::make_unique<TKindEditor>(E, Answer, Raise); }, Name};
}

class TElement : public TEditable {
 public:
  explicit TElement(uint16_t Kind) : FKind(Kind) {}
  uint16_t GetEditorKind() const override { return FKind; }

 private:
  uint16_t FKind;
};

std::vector<uint16_t> Kinds(const TEditorFactory& F) {
  std::vector<uint16_t> Out;
  // The order is taken as the factory gives it, without sorting, so the caller can check that
  // order.
  for (auto* C : F.Classes()) Out.push_back(C->EditorKind);
  return Out;
}

}  // namespace

TEST(EditorFactory, KindsStaySortedAndTheFirstRegistrationWins) {
  // The factory hands back the addresses of these records, so they are declared before it and
  // outlive it. A and D share kind 9 on purpose.
  const TEditorClass A = EditorOf(9, "A"), B = EditorOf(3, "B"), C = EditorOf(12, "C"), D = EditorOf(9, "D");
  const TEditorClass Big = EditorOf(65535, "Big");
  TEditorFactory F;
  F.RegisterEditors({&A, &B, &C, &Big});
  EXPECT_EQ(Kinds(F), (std::vector<uint16_t>{3, 9, 12, 65535}));
  F.RegisterEditor(&D);
  int Index = -1;
  EXPECT_EQ(F.FindEditorClass(9, Index), &A);
  EXPECT_EQ(Index, 1);
  F.UnregisterEditor(&D);  // removes whatever serves kind 9
  EXPECT_EQ(F.FindEditorClass(9, Index), nullptr);
  EXPECT_EQ(Index, -1);
  // FindEditorClass reports an unserved kind with null and -1, while GetEditorClass answers with
  // the default class.
  EXPECT_EQ(F.GetEditorClass(9), &DefaultEditorClass());
  F.UnregisterEditors({&B, &C, &Big});
  EXPECT_TRUE(F.Classes().empty());
}

TEST(EditorFactory, EditRunsTheRegisteredEditorAndFreesItInEveryCase) {
  const TEditorClass Yes = EditorOf(9, "Yes", true), No = EditorOf(4, "No", false),
                     Bad = EditorOf(5, "Bad", true, true);
  TEditorFactory F;
  F.RegisterEditors({&Yes, &No, &Bad});
  Freed = 0;
  TElement Nine(9), Four(4), Five(5);
  EXPECT_TRUE(F.Edit(Nine));
  EXPECT_FALSE(F.Edit(Four));
  EXPECT_THROW(F.Edit(Five), ZADIzuzaVevudurov);
  // One editor per call was freed, including the one whose Execute threw.
  EXPECT_EQ(Freed, 3);
}

TEST(EditorFactory, AnElementWithoutAnEditorGetsTheDefaultBox) {
  std::vector<std::string> Shown;
  bool Answer = true;
  // The box refers to the local Shown and Answer, so it has to be removed before this test
  // returns.
  SetDefaultEditorBox([&](const std::string& Text) {
    Shown.push_back(Text);
    return Answer;
  });
  TElement Plain(0);
  EXPECT_TRUE(Plain.Edit());
  Answer = false;
  // A fresh factory without registrations reaches the same box, and the box's answer becomes the
  // result of Edit.
  EXPECT_FALSE(EditorFactory().Edit(Plain));
  SetDefaultEditorBox(nullptr);
  EXPECT_TRUE(Plain.Edit()) << "nothing to show without a GUI";
  // The third Edit ran after the box was removed, so it added no text.
  ASSERT_EQ(Shown.size(), 2u);
  EXPECT_EQ(Shown[0], "No editor found for this entity. Default properties will be used.");
}
