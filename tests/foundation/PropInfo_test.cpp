// Published properties by name, as text.
#include "foundation/PropInfo.h"

#include <gtest/gtest.h>

#include "platform/Notices.h"

using namespace iw;

namespace {

// The names given to the Mode property must follow the order of these values: mGrid is 1 and reads
// as the second name.
enum class TMode : uint8_t { mNone, mGrid, mObjects };
// The position in the list is the bit number, so fsUnderline at position 2 stands for the bit
// 0b100.
const std::vector<std::string_view> FontStyles = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};

// A sample object with fields of many kinds, plus two properties that go through a getter and a
// setter. The tests rely on its initial values, such as Width 10 and Height 7.
class TOptions : public TPersistent {
 public:
  bool Enabled = false;
  int Width = 10;
  uint8_t Small = 1;
  int64_t Big = 0;
  double Zoom = 1.5;
  std::string Caption = "x";
  TMode Mode = TMode::mGrid;
  uint8_t Styles = 0;
  char Sep = ',';
  char32_t Bullet = U'•';
  bool Secret = false;

  int Height() const { return FHeight; }
  void SetHeight(int V) { FHeight = V; }
  const std::string& Name() const { return FName; }
  void SetName(const std::string& V) { FName = V; }
  bool HasCaption() const { return !Caption.empty(); }

  const TPropTable& PublishedProps() const override {
    // One table serves all instances and is built on the first call. It refers to members rather
    // than addresses, so values are read from whichever object is being accessed. Its order is
    // deliberately not alphabetical.
    static const TPropTable Table = {
        Prop("Width", &TOptions::Width),
        Prop("Enabled", &TOptions::Enabled),
        Prop("Small", &TOptions::Small),
        Prop("Big", &TOptions::Big),
        Prop("Zoom", &TOptions::Zoom),
        Prop("Caption", &TOptions::Caption),
        Prop("Mode", &TOptions::Mode, {"mNone", "mGrid", "mObjects"}),
        SetProp("Styles", &TOptions::Styles, FontStyles),
        Prop("Sep", &TOptions::Sep),
        Prop("Bullet", &TOptions::Bullet),
        Prop("Secret", &TOptions::Secret).NotStored(),
        Prop("Height", &TOptions::Height, &TOptions::SetHeight),
        Prop("Name", &TOptions::Name, &TOptions::SetName).StoredIf(&TOptions::HasCaption),
    };
    return Table;
  }

 private:
  int FHeight = 7;
  std::string FName = "n";
};

std::vector<std::string> Names(const TObjectAccess& A) {
  std::vector<std::string> Out;
  for (int I = 0; I < A.Count(); ++I) Out.push_back(A.GetPropName(I));
  return Out;
}

}  // namespace

TEST(PropInfo, SetsReadAndWriteAsText) {
  EXPECT_EQ(SetToText(0b101, FontStyles), "[fsBold,fsUnderline]");
  EXPECT_EQ(SetToText(0, FontStyles), "[]");
  // Bit 20 lies beyond the four names, so it is left out of the text.
  EXPECT_EQ(SetToText(1u << 20, FontStyles), "[]") << "members without an identifier";
  const struct {
    const char* Text;
    uint32_t Want;
  } Cases[] = {
      {"[fsBold,fsUnderline]", 0b101},
      {"[ fsBold , fsUnderline ]", 0b101},
      {"fsBold,fsUnderline", 0b101},
      {"[fsbold,fsNothing,fsStrikeOut]", 0b1001},
      {"", 0},
      {"[]", 0},
      {"  [  ", 0},
  };
  // Brackets and blanks are optional, case is ignored and unknown names are skipped:
  // "[fsbold,fsNothing,fsStrikeOut]" gives bit 0 plus bit 3, 0b1001.
  for (const auto& C : Cases) EXPECT_EQ(TextToSet(FontStyles, C.Text), C.Want) << C.Text;
}

TEST(PropInfo, ListsTheKindsAskedForSortedByName) {
  TOptions O;
  TObjectAccess A;
  A.SetInstance(&O);
  EXPECT_EQ(Names(A), (std::vector<std::string>{"Big", "Bullet", "Caption", "Enabled", "Height", "Mode", "Name",
                                                "Secret", "Sep", "Small", "Styles", "Width", "Zoom"}));
  // Changing the kinds rebuilds the list for the instance already set, without setting it again.
  A.SetTypeKinds(tkStringKinds);
  EXPECT_EQ(Names(A), (std::vector<std::string>{"Caption", "Name"}));
  int Index = -1;
  // The lookup ignores case, and the index it returns is a position in the filtered list, where
  // Caption comes first.
  EXPECT_TRUE(A.FindProperty("caption", Index));
  EXPECT_EQ(Index, 0);
  // Width exists on the object but is not of a string kind, so the filter hides it from the lookup
  // as well.
  EXPECT_FALSE(A.FindProperty("Width", Index));
  A.SetInstance(nullptr);
  EXPECT_EQ(A.Count(), 0);
}

TEST(PropInfo, ValuesConvertByKind) {
  TOptions O;
  O.Styles = 0b110;
  TObjectAccess A;
  A.SetInstance(&O);
  std::vector<std::string> Errors;
  A.OnError = [&](const std::string& M) { Errors.push_back(M); };
  const struct {
    const char* Name;
    const char* Before;
    const char* Set;
    const char* After;
  } Cases[] = {
      {"Width", "10", "-42", "-42"},
      {"Width", "-42", "$FF", "255"},
      {"Big", "0", "9000000000", "9000000000"},
      {"Enabled", "False", "true", "True"},
      {"Zoom", "1.5", "0.25", "0.25"},
      {"Caption", "x", "a=b [c]", "a=b [c]"},
      {"Mode", "mGrid", "mObjects", "mObjects"},
      {"Mode", "mObjects", "mNowhere", "mObjects"},  // unknown identifier: unchanged, silent
      {"Styles", "[fsItalic,fsUnderline]", "[fsBold]", "[fsBold]"},
      {"Sep", ",", ";x", ";"},
      {"Sep", ";", "", ""},
      {"Bullet", "•", "→x", "→"},
      {"Height", "7", "12", "12"},
      {"Name", "n", "other", "other"},
  };
  // The rows run in order on one object, so each starts from what the last row for that property
  // left: Width goes from 10 to -42 and then, by the hexadecimal "$FF", to 255. Character
  // properties keep only the first character of the text, and empty text reads back as empty.
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Name) + " = " + C.Set);
    int I = -1;
    ASSERT_TRUE(A.FindProperty(C.Name, I));
    EXPECT_EQ(A.GetValue(I), C.Before);
    A.SetValue(I, C.Set);
    EXPECT_EQ(A.GetValue(I), C.After);
  }
  // This includes the row with the unknown identifier mNowhere, which leaves Mode alone without a
  // message.
  EXPECT_TRUE(Errors.empty());
  // Reading the object directly shows that the text went through SetHeight and did not just change
  // what the accessor reports.
  EXPECT_EQ(O.Height(), 12);
  EXPECT_EQ(O.Styles, 1);
}

TEST(PropInfo, TextThatDoesNotConvertIsReportedAndLeavesTheValue) {
  TOptions O;
  TObjectAccess A;
  A.SetInstance(&O);
  const struct {
    const char* Name;
    const char* Text;
    const char* Keeps;
  } Cases[] = {
      {"Width", "abc", "10"}, {"Width", "99999999999", "10"}, {"Small", "300", "1"},
      {"Small", "-1", "1"},   {"Zoom", "1,5", "1.5"},         {"Height", "", "7"},
  };
  // Each text fails for its own reason: no number, too large for an int, outside 0 to 255 for
  // Small, a comma as decimal separator, or empty. The old value must stay in every case.
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Name) + " = " + C.Text);
    std::vector<std::string> Errors;
    A.OnError = [&](const std::string& M) { Errors.push_back(M); };
    int I = -1;
    ASSERT_TRUE(A.FindProperty(C.Name, I));
    A.SetValue(I, C.Text);
    EXPECT_EQ(A.GetValue(I), C.Keeps);
    ASSERT_EQ(Errors.size(), 1u);
    // Only the end of the message is compared, since the part before it depends on the kind of
    // conversion that failed.
    const std::string Tail = std::string(C.Text) + " is not a valid value for " + C.Name;
    EXPECT_EQ(Errors[0].substr(Errors[0].size() - Tail.size()), Tail) << Errors[0];
  }
  // without an error receiver the message becomes an error notice
  TakePendingNotices();
  // The last handler still refers to the Errors of a finished loop round, so it must be removed
  // before the next failing SetValue.
  A.OnError = nullptr;
  int I = -1;
  A.FindProperty("Width", I);
  A.SetValue(I, "abc");
  auto Notices = TakePendingNotices();
  // The queue was emptied just before, so the one notice found here comes from this call. Its text
  // gives the conversion error first and the property on the next line.
  ASSERT_EQ(Notices.size(), 1u);
  EXPECT_EQ(Notices[0].Text, "'abc' is not a valid integer value\nabc is not a valid value for Width");
}

TEST(PropInfo, KindsThatCannotBeSetFromTextAreErrors) {
  class TOdd : public TPersistent {
   public:
    const TPropTable& PublishedProps() const override {
      static const TPropTable Table = [] {
        // The entries get only a name and a kind, with no member behind them, so the accessor has
        // to decide by the kind alone.
        TPropTable T(3);
        T[0].Name = "OnClick";
        T[0].Kind = TTypeKind::tkMethod;
        T[1].Name = "Mystery";
        T[1].Kind = TTypeKind::tkUnknown;
        T[2].Name = "Data";
        T[2].Kind = TTypeKind::tkVariant;
        return T;
      }();
      return Table;
    }
  } Odd;
  TObjectAccess A;
  // The kinds are chosen before the instance here, the reverse of the listing test; both orders
  // work.
  A.SetTypeKinds(KindBit(TTypeKind::tkMethod) | KindBit(TTypeKind::tkUnknown) | KindBit(TTypeKind::tkVariant));
  A.SetInstance(&Odd);
  std::vector<std::string> Errors;
  A.OnError = [&](const std::string& M) { Errors.push_back(M); };
  for (int I = 0; I < A.Count(); ++I) {
    // Reading such a kind gives empty text and reports nothing: the three errors below all come
    // from SetValue, in the order of the property names.
    EXPECT_EQ(A.GetValue(I), "");
    A.SetValue(I, "v");
  }
  EXPECT_EQ(Errors, (std::vector<std::string>{"Unsupported type kind\nv is not a valid value for Data",
                                              "tkUnknown\nv is not a valid value for Mystery",
                                              "Set tkMethod\nv is not a valid value for OnClick"}));
}

TEST(PropInfo, StoredConditionsAreEvaluatedOnTheInstance) {
  TOptions O;
  TObjectAccess A;
  A.SetInstance(&O);
  int Secret = -1, Name = -1, Width = -1;
  A.FindProperty("Secret", Secret);
  A.FindProperty("Name", Name);
  A.FindProperty("Width", Width);
  // Secret is marked as not stored regardless of its value, while Width has no condition and
  // counts as stored.
  EXPECT_FALSE(A.IsStored(Secret));
  EXPECT_TRUE(A.IsStored(Width));
  EXPECT_TRUE(A.IsStored(Name));
  // The condition of Name looks at Caption, so clearing that field changes the answer at once,
  // without setting the instance again.
  O.Caption.clear();
  EXPECT_FALSE(A.IsStored(Name));
}
