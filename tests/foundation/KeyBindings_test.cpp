// Stored shortcuts: their text form, reading them back, and the thresholds that keep a nearly
// empty set from wiping or overwriting the built-in shortcuts.
#include "foundation/KeyBindings.h"

#include <gtest/gtest.h>

#include "foundation/Localization.h"
#include "platform/Actions.h"
#include "platform/Registry.h"
#include "platform/SysUtils.h"

using namespace iw;

namespace {

constexpr const char* EditorKey = "\\Software\\Halvorn Tools\\Ideaweave\\2.0\\Shortcuts\\Editor";

// The first WithShortCut actions get Ctrl plus a letter, the others none. Letters repeat after 26,
// so Action50 gets 50 % 26 = 24, Ctrl+Y, the same as Action24.
void AddActions(TActionList& List, int Count, int WithShortCut) {
  for (int I = 0; I < Count; ++I) {
    TAction& A = List.AddAction("Action" + IntToStr(I));
    if (I < WithShortCut) A.SetShortCut(TShortCut(scCtrl | ('A' + I % 26)));
  }
}

}  // namespace

// The stored form is the decimal code, then the readable text. For Ctrl+S that is 16384 for Ctrl
// plus 83 for 'S', 16467. No shortcut is stored as an empty text.
TEST(KeyBindings, StoredTexts) {
  struct TCase {
    TShortCut Code;
    const char* Stored;
  } Cases[] = {
      {scCtrl | 'S', "#16467;Ctrl+S"},
      {scCtrl | 0x2F, "#16431;Ctrl+/"},
      {scCtrl | 0x3D, "#16445;Ctrl+="},
      {scShift | scCtrl | 0x3D, "#24637;Shift+Ctrl+="},
      {vkF1 + 1, "#113;F2"},
      {scNone, ""},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Stored);
    EXPECT_EQ(FormatStoredShortCut(C.Code), C.Stored);
    EXPECT_EQ(ParseStoredShortCut(C.Stored), C.Code);
  }
  // After a '#' only the number counts: the text behind it may be anything, and a bad number gives
  // no shortcut even when a good text follows. Without '#' the text is read, with the modifiers in
  // either order.
  struct TRead {
    const char* Text;
    TShortCut Code;
  } Reads[] = {
      {"#16431", scCtrl | 0x2F},
      {"#16467;anything", scCtrl | 'S'},
      {"#x;Ctrl+S", scNone},
      {"#;Ctrl+S", scNone},
      {"#-5", scNone},
      {"#99999", scNone},
      {"Ctrl+Shift+K", scShift | scCtrl | 'K'},
      {"nonsense", scNone},
  };
  for (const TRead& R : Reads) {
    SCOPED_TRACE(R.Text);
    EXPECT_EQ(ParseStoredShortCut(R.Text), R.Code);
  }
}

TEST(KeyBindings, LoadingNeedsSevenPercent) {
  // Of 100 actions, 6 stored shortcuts are too few and nothing is loaded; 7 just reach the limit.
  for (int Stored : {6, 7}) {
    SCOPED_TRACE(Stored);
    TRegistryHive Hive;
    TRegistry Reg(Hive);
    ASSERT_TRUE(Reg.OpenKey(EditorKey, true));
    // Alt plus a digit never equals the built-in Ctrl plus a letter, so the checks can tell which
    // of the two an action holds.
    for (int I = 0; I < Stored; ++I)
      Reg.WriteString("Action" + IntToStr(I), FormatStoredShortCut(TShortCut(scAlt | ('0' + I))));
    // CountStoredShortCuts gets no action list, and must still leave this value out.
    Reg.WriteString("Unrelated", "not a shortcut");
    TActionList List;
    AddActions(List, 100, 100);
    EXPECT_EQ(CountStoredShortCuts(Reg), Stored);
    LoadActionShortCuts(List, Reg);
    EXPECT_EQ(List.Action(0).ShortCut(), Stored == 7 ? TShortCut(scAlt | '0') : TShortCut(scCtrl | 'A'));
    EXPECT_EQ(List.Action(50).ShortCut(), TShortCut(scCtrl | ('A' + 50 % 26)));  // not stored: kept
  }

  // An empty value clears the shortcut; a value of another type is skipped.
  TRegistryHive Hive;
  TRegistry Reg(Hive);
  ASSERT_TRUE(Reg.OpenKey(EditorKey, true));
  Reg.WriteString("Action0", "");
  Reg.WriteInteger("Action1", 5);
  Reg.WriteString("Action2", "Ctrl+Shift+K");
  TActionList List;
  AddActions(List, 3, 3);
  // Action2 alone is one of three, 33 percent, so the threshold does not stop this load.
  LoadActionShortCuts(List, Reg);
  EXPECT_EQ(List.Action(0).ShortCut(), scNone);
  EXPECT_EQ(List.Action(1).ShortCut(), TShortCut(scCtrl | 'B'));
  EXPECT_EQ(List.Action(2).ShortCut(), TShortCut(scShift | scCtrl | 'K'));
}

TEST(KeyBindings, SavingNeedsTwentyPercent) {
  // Of 10 actions, one with a shortcut is 10 percent and saves nothing; two are exactly 20 percent
  // and save.
  for (int With : {1, 2}) {
    SCOPED_TRACE(With);
    TActionList List;
    AddActions(List, 10, With);
    EXPECT_EQ(HasEnoughShortCuts(List), With == 2);
    TRegistryHive Hive;
    TRegistry Reg(Hive);
    ASSERT_TRUE(Reg.OpenKey(EditorKey, true));
    SaveActionShortCuts(List, Reg);
    // All 10 actions are written, not just the two with shortcuts. The other eight get empty
    // values, which clear the shortcut when loaded.
    EXPECT_EQ(Reg.GetValueNames().size(), With == 2 ? 10u : 0u);
    if (With == 2) {
      EXPECT_EQ(Reg.ReadString("Action1"), "#16450;Ctrl+B");
      EXPECT_EQ(Reg.ReadString("Action9"), "");
    }
  }
  TActionList Empty;
  // Without actions there is no share to compute, and the answer is no.
  EXPECT_FALSE(HasEnoughShortCuts(Empty));
}

TEST(KeyBindings, HintsFromCaptions) {
  TActionList List;
  List.AddAction("Save").SetCaption("Save");
  List.AddAction("Open").SetCaption("Open Mind Map…");
  SetActionHintsFromCaptions(List);
  // The caption becomes the title part between '@' and '|', with nothing after the bar; an
  // ellipsis in it stays.
  EXPECT_EQ(List.Action(0).Hint(), "@Save|");
  EXPECT_EQ(List.Action(1).Hint(), "@Open Mind Map…|");
}

// Menus, hints and the shortcut page show the key names of the current language; the stored form
// (and what reads it back) stays English whatever the language.
TEST(KeyBindings, ShownKeyNamesFollowTheLanguage) {
  struct TCase {
    TUILanguage Language;
    TShortCut Code;
    const char* Shown;
  } Cases[] = {
      {TUILanguage::lanEN, scShift | scCtrl | vkDelete, "Shift+Ctrl+Del"},
      {TUILanguage::lanDE, scShift | scCtrl | vkDelete, "Umschalt+Strg+Entf"},
      {TUILanguage::lanDE, scCtrl | vkNext, "Strg+Bild ab"},
      {TUILanguage::lanDE, scAlt | vkDecimal, "Alt+Num Entf"},
      {TUILanguage::lanDE, scShift | scCtrl | 0x3D, "Umschalt+Strg+="},
      {TUILanguage::lanFR, scShift | vkEscape, "Maj+Échap"},
      {TUILanguage::lanES, scCtrl | vkBack, "Ctrl+Retroceso"},
      {TUILanguage::lanIT, scShift | vkReturn, "Maiusc+Invio"},
      {TUILanguage::lanJA, scShift | scCtrl | vkDelete, "Shift+Ctrl+Del"},
      {TUILanguage::lanDE, scCtrl | 'S', "Strg+S"},
      {TUILanguage::lanDE, scCtrl | vkF1, "Strg+F1"},
      {TUILanguage::lanDE, scCtrl | 0x07, ""},
  };
  // The manager is shared by the whole program, so the language is put back at the end. The checks
  // are EXPECT, not ASSERT, so a failure still gets there.
  const TUILanguage Previous = TranslationManager().Language();
  InstallKeyNameTranslator();
  for (const TCase& C : Cases) {
    SCOPED_TRACE(std::string(UILanguageEnumName(C.Language)) + " " + C.Shown);
    // The case before may have left another language, so the reference texts are taken in English
    // first.
    TranslationManager().SetLanguage(TUILanguage::lanEN);
    const std::string Text = ShortCutToText(C.Code), Stored = FormatStoredShortCut(C.Code);
    TranslationManager().SetLanguage(C.Language);
    EXPECT_EQ(ShortCutToShownText(C.Code), C.Shown);
    EXPECT_EQ(ShortCutToText(C.Code), Text);
    EXPECT_EQ(FormatStoredShortCut(C.Code), Stored);
    EXPECT_EQ(ParseStoredShortCut(Stored), C.Code);
    // Code 0x07 with Ctrl has no key name and so no text to read back, yet its stored form still
    // returns it through the number.
    if (!Text.empty()) EXPECT_EQ(TextToShortCut(Text), C.Code);
  }
  SetKeyNameTranslator(nullptr);
  // The last case left German set, so the English names here show that the translator is really
  // gone.
  EXPECT_EQ(ShortCutToShownText(scShift | scCtrl | vkDelete), "Shift+Ctrl+Del");
  TranslationManager().SetLanguage(Previous);
}
