// The editable base and the editor factory.
#include "foundation/Editable.h"
#include "platform/MainLoop.h"
#include "platform/ProgramHooks.h"

namespace iw {

namespace {
std::function<bool(const std::string&)>& DefaultBox() {
  // Built on the first call, so a box can be installed even while other static objects are being
  // initialised.
  static std::function<bool(const std::string&)> Box;
  return Box;
}
}  // namespace

void SetDefaultEditorBox(std::function<bool(const std::string& Text)> Box) {
  NoteHookInstalled("SetDefaultEditorBox", static_cast<bool>(Box));
  DefaultBox() = std::move(Box);
}

bool THVEditor::Execute() {
  // Works on a copy, so the box may install another one while it runs without destroying the
  // function being executed.
  auto Box = DefaultBox();
  return Box ? Box(NoEditorMessage) : true;
}

bool TEditable::Edit() {
  return EditorFactory().Edit(*this);
}

void TEditorFactory::RegisterEditor(const TEditorClass* EditorClass) {
  if (!EditorClass) return;
  // Keeps the list sorted by kind. With 2 and 5 listed, registering 3 passes 2 and is inserted
  // before 5, while a second 5 stops at the equal entry and changes nothing. The insertion
  // invalidates the iterator, hence the immediate return.
  for (auto It = FClasses.begin(); It != FClasses.end(); ++It) {
    if ((*It)->EditorKind == EditorClass->EditorKind) return;
    if ((*It)->EditorKind > EditorClass->EditorKind) {
      FClasses.insert(It, EditorClass);
      return;
    }
  }
  FClasses.push_back(EditorClass);
}

void TEditorFactory::RegisterEditors(const std::vector<const TEditorClass*>& Classes) {
  for (auto* C : Classes) RegisterEditor(C);
}

void TEditorFactory::UnregisterEditor(const TEditorClass* EditorClass) {
  if (!EditorClass) return;
  int Index = -1;
  // The match is by kind and not by pointer, so a class that was refused as a duplicate still
  // removes the one holding its kind.
  if (FindEditorClass(EditorClass->EditorKind, Index)) FClasses.erase(FClasses.begin() + Index);
}

void TEditorFactory::UnregisterEditors(const std::vector<const TEditorClass*>& Classes) {
  for (auto* C : Classes) UnregisterEditor(C);
}

const TEditorClass* TEditorFactory::FindEditorClass(uint16_t Kind, int& Index) const {
  for (size_t I = 0; I < FClasses.size(); ++I)
    if (FClasses[I]->EditorKind == Kind) {
      Index = static_cast<int>(I);
      return FClasses[I];
    }
  Index = -1;
  return nullptr;
}

const TEditorClass* TEditorFactory::GetEditorClass(uint16_t Kind) const {
  int Index = -1;
  const TEditorClass* C = FindEditorClass(Kind, Index);
  return C ? C : &DefaultEditorClass();
}

std::unique_ptr<THVEditor> TEditorFactory::CreateEditor(TEditable& Element) const {
  const TEditorClass* C = GetEditorClass(Element.GetEditorKind());
  // Calling an empty std::function would throw, so a class registered without a Create function
  // gets the base editor instead.
  if (!C->Create) C = &DefaultEditorClass();
  return C->Create(Element);
}

bool TEditorFactory::Edit(TEditable& Element) const {
  std::unique_ptr<THVEditor> Editor = CreateEditor(Element);
  return Editor->Execute();
}

const TEditorClass& DefaultEditorClass() {
  static const TEditorClass Class{0, [](TEditable& E) { return std::make_unique<THVEditor>(E); }, "THVEditor"};
  return Class;
}

TEditorFactory& EditorFactory() {
  // Checked on every call, not just the first, because the factory's list is read and changed
  // without a lock.
  AssertMainThread();
  static TEditorFactory Factory;
  return Factory;
}

}  // namespace iw
