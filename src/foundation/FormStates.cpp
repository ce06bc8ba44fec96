// The form-state store and its registry layout.
#include "foundation/FormStates.h"

#include <memory>

#include "foundation/ClassEx.h"
#include "foundation/Dictionaries.h"
#include "foundation/PropInfo.h"
#include "platform/Forms.h"
#include "platform/Registry.h"

namespace iw {

namespace {

// Keeps form bounds and named text values in one sorted list in memory and converts them to and
// from registry values. Calls made for a form work out a key, search the list with it and then
// handle either the bounds or the custom text, so the two halves of a state can be filled at
// different times. Loading and saving move the caller's TRegistry object from subkey to subkey,
// which is why the base path is taken first and reopened at the end. Custom values named like a
// bound take a separate subkey in both directions.
bool IsBoundsName(std::string_view Name) {
  return SameTextAscii(Name, formstore::Left) || SameTextAscii(Name, formstore::Top) ||
         SameTextAscii(Name, formstore::Width) || SameTextAscii(Name, formstore::Height);
}

// 0 when the value is missing or not a number (most stored forms keep no bounds).
int ReadBound(TRegistry& Registry, std::string_view Name) {
  // The type is tested first, so a string value that happens to be called "Left" counts as 0
  // instead of reaching ReadInteger.
  return Registry.GetDataType(Name) == TRegDataType::rdInteger ? Registry.ReadInteger(Name) : 0;
}

// The string values of the open key other than the bounds, as lines, in the order of the key.
void AppendCustomLines(TRegistry& Registry, std::string& Text) {
  for (const std::string& Name : Registry.GetValueNames()) {
    // A string named like a bound is passed over here, because TFormState::LoadFromRegistry takes
    // such values from the CustomValues subkey instead.
    if (IsBoundsName(Name) || Registry.GetDataType(Name) != TRegDataType::rdString) continue;
    Text += Name + "=" + Registry.ReadString(Name) + "\r\n";
  }
}

}  // namespace

void TFormState::LoadFromRegistry(TRegistry& Registry) {
  Left = ReadBound(Registry, formstore::Left);
  Top = ReadBound(Registry, formstore::Top);
  Width = ReadBound(Registry, formstore::Width);
  Height = ReadBound(Registry, formstore::Height);
  CustomState.clear();
  try {
    // The lines are gathered in a local string and moved over only when complete. A registry
    // exception halfway therefore leaves CustomState empty, as cleared above, and not half filled.
    std::string Text;
    AppendCustomLines(Registry, Text);
    // The values named like the bounds, kept apart from them.
    const std::string Base = Registry.CurrentPath();
    if (Registry.KeyExists(formstore::CustomValues)) {
      // A second registry object opens the subkey, so that Registry itself stays on the state's
      // own key.
      TRegistry Custom(Registry.Hive());
      if (Custom.OpenKeyReadOnly("\\" + Base + "\\" + std::string(formstore::CustomValues)))
        for (const std::string& Name : Custom.GetValueNames())
          if (IsBoundsName(Name) && Custom.GetDataType(Name) == TRegDataType::rdString)
            Text += Name + "=" + Custom.ReadString(Name) + "\r\n";
    }
    CustomState = std::move(Text);
  } catch (const ERegistryException&) {
  }
}

void TFormState::SaveToRegistry(TRegistry& Registry) const {
  Registry.WriteInteger(formstore::Left, Left);
  Registry.WriteInteger(formstore::Top, Top);
  // Sizeable is not among the values read back: a state that was only loaded writes no Width or
  // Height here until RestoreFormBounds or SaveFormBounds has set the flag from a real form.
  if (Sizeable) {
    Registry.WriteInteger(formstore::Width, Width);
    Registry.WriteInteger(formstore::Height, Height);
  }
  if (CustomState.empty()) return;
  const std::string Base = Registry.CurrentPath();
  for (const std::string& Line : SplitLines(CustomState)) {
    const size_t Eq = Line.find('=');
    // A line without "=" has no name to store under and is dropped. "a=b=c" becomes the value
    // "b=c" under the name "a".
    if (Eq == std::string::npos) continue;
    const std::string_view Name = std::string_view(Line).substr(0, Eq), Value = std::string_view(Line).substr(Eq + 1);
    if (!IsBoundsName(Name)) {
      Registry.WriteString(Name, Value);
      continue;
    }
    TRegistry Custom(Registry.Hive());
    if (!Custom.OpenKey("\\" + Base + "\\" + std::string(formstore::CustomValues), true))
      throw ERegistryException(Format("Failed to create key %s", formstore::CustomValues));
    Custom.WriteString(Name, Value);
  }
}

TFormStateList::TFormStateList() {
  SetOwnsObjects(true);
  SetSortable(true);
  SetSorted(true);
  SetDuplicates(TCollectionDuplicates::cdIgnore);
}

int TFormStateList::Compare(const std::string_view& A, const std::string_view& B) const {
  return CompareTextAscii(A, B);
}

TFormStateStore::TFormStateStore() = default;

std::string TFormStateStore::KeyOf(const TCustomForm* Form, std::string_view Name) {
  if (!Name.empty()) return std::string(Name);
  return Form ? Form->ClassName() : std::string();
}

TFormState* TFormStateStore::FindState(const TCustomForm* Form, std::string_view Name) const {
  const std::string Key = KeyOf(Form, Name);
  int Index = 0;
  return FList.Find(Key, Index) ? FList.Get(Index) : nullptr;
}

TFormState& TFormStateStore::FindOrAddState(const TCustomForm* Form, std::string_view Name) {
  // The search must come first: the list is set to ignore duplicates, so only a key known to be
  // absent may be added and then referred to through Ref.
  if (TFormState* S = FindState(Form, Name)) return *S;
  auto State = std::make_unique<TFormState>(KeyOf(Form, Name));
  // Taken before the move below empties State; the object itself stays where it is when the list
  // takes ownership, so the reference remains good.
  TFormState& Ref = *State;
  FList.Add(std::move(State));
  return Ref;
}

bool TFormStateStore::RestoreFormBounds(TCustomForm& Form, std::string_view Name) {
  TFormState* S = FindState(&Form, Name);
  if (!S) return false;
  // Refreshed from the form because loading leaves it false, and SaveToRegistry later decides by
  // it whether to write the size.
  S->Sizeable = IsSizeableBorder(Form.BorderStyle());
  int W = Form.Width(), H = Form.Height();
  // Zero is what a missing size reads as, so the form's own size stands in then, as it does for a
  // form with a fixed border.
  if (S->Sizeable && S->Width > 0 && S->Height > 0) {
    W = S->Width;
    H = S->Height;
  }
  // The test uses the size the form is about to get. With a work area 1920 wide starting at 0, a
  // form 400 wide stored at Left 1890 shows 30 pixels and is refused, while Left 1880 shows 40 and
  // passes this direction.
  const TRect Visible = IntersectRect(TRect::FromBounds(S->Left, S->Top, W, H), PrimaryWorkArea());
  if (Visible.IsEmpty() || Visible.Width() <= 32 || Visible.Height() <= 32) return false;
  // With this position setting only the size is applied, and the stored place serves just for the
  // overlap test above.
  if (Form.Position() == TPosition::poDefaultPosOnly)
    Form.SetSize(W, H);
  else
    Form.SetBounds(S->Left, S->Top, W, H);
  Form.SetDefaultMonitor(TDefaultMonitor::dmDesktop);
  // A place that passed the test may still lie mostly off the screen, so this has to follow the
  // setting of the bounds.
  Form.MakeFullyVisible();
  return true;
}

void TFormStateStore::SaveFormBounds(TCustomForm& Form, std::string_view Name) {
  // Leaving before the state is looked up keeps the last normal bounds of a maximized or minimized
  // form, and adds no state that would hold only zeros.
  if (Form.WindowState() != TWindowState::wsNormal) return;
  TFormState& S = FindOrAddState(&Form, Name);
  const TRect R = Form.BoundsRect();
  S.Left = R.Left;
  S.Top = R.Top;
  S.Width = R.Width();
  S.Height = R.Height();
  S.Sizeable = IsSizeableBorder(Form.BorderStyle());
}

bool TFormStateStore::RestoreCustomState(TCustomForm& Form, std::string_view Name) {
  TFormState* S = FindState(&Form, Name);
  if (!S) return false;
  if (auto* Custom = dynamic_cast<ICustomFormState*>(&Form)) {
    TDictionary D;
    D.SetText(S->CustomState);
    Custom->SetCustomFormStateAsDictionary(D);
  }
  // The result reports that a state exists, even if the form does not implement the interface and
  // received nothing.
  return true;
}

void TFormStateStore::SaveCustomState(TCustomForm& Form, std::string_view Name) {
  TFormState& S = FindOrAddState(&Form, Name);
  if (auto* Custom = dynamic_cast<ICustomFormState*>(&Form)) {
    TDictionary D;
    Custom->GetCustomFormStateAsDictionary(D);
    S.CustomState = D.GetText();
  }
}

bool TFormStateStore::RestoreCustomFormStateProperty(TCustomForm& Form, std::string_view Name) {
  TFormState* S = FindState(&Form, Name);
  auto* Published = dynamic_cast<TPersistent*>(&Form);
  if (!S || S->CustomState.empty() || !Published) return false;
  TObjectAccess Access;
  // Limiting the access to string kinds means a property of the right name but another type is not
  // found, so SetValue is given text only for a string property.
  Access.SetTypeKinds(tkStringKinds);
  Access.SetInstance(Published);
  int Index = 0;
  if (!Access.FindProperty(formstore::CustomFormState, Index)) return false;
  Access.SetValue(Index, S->CustomState);
  return true;
}

bool TFormStateStore::GetStateDictionary(std::string_view Name, TDictionary& Dictionary) const {
  TFormState* S = FindState(nullptr, Name);
  if (!S) return false;
  Dictionary.SetText(S->CustomState);
  return true;
}

void TFormStateStore::SetStateDictionary(std::string_view Name, const TDictionary& Dictionary) {
  FindOrAddState(nullptr, Name).CustomState = Dictionary.GetText();
}

void TFormStateStore::LoadFromRegistry(TRegistry& Registry) {
  // The list owns its states, so pointers and references handed out earlier by FindState or
  // FindOrAddState are dead from here on.
  FList.Clear();
  const std::string Base = Registry.CurrentPath();
  for (const std::string& Name : Registry.GetKeyNames()) {
    if (Name.empty()) continue;
    Registry.CloseKey();
    // The path is built from the base each time, so a subkey that does not open is skipped without
    // disturbing the next one.
    if (!Registry.OpenKey("\\" + Base + "\\" + Name, false)) continue;
    auto State = std::make_unique<TFormState>(Name);
    State->LoadFromRegistry(Registry);
    FList.Add(std::move(State));
  }
  Registry.CloseKey();
  Registry.OpenKey("\\" + Base, false);
}

void TFormStateStore::SaveToRegistry(TRegistry& Registry) const {
  const std::string Base = Registry.CurrentPath();
  for (const TFormState* S : FList) {
    Registry.CloseKey();
    if (!Registry.OpenKey("\\" + Base + "\\" + S->Name, true))
      throw ERegistryException(Format("Failed to create key %s", S->Name));
    S->SaveToRegistry(Registry);
  }
  // The loop leaves the last state's key open; the caller gets its own key back.
  Registry.CloseKey();
  Registry.OpenKey("\\" + Base, false);
}

// Process-wide, like the translation manager: each run's settings load into it and save from it,
// and what a run stored is what a later run in the same process starts from.
TFormStateStore& FormStateStore() {
  static TFormStateStore Store;
  return Store;
}

}  // namespace iw
