// One way to edit any editable object in a dialog: the object names an editor kind, and the
// program-wide editor factory maps kinds to editor classes that dialog modules register, so that
// the objects know nothing of the dialogs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/PropInfo.h"

namespace iw {

class TEditable;

// The base of every editor. The base editor only tells the user that there is none.
class THVEditor {
 public:
  explicit THVEditor(TEditable& /*Element*/) {}
  virtual ~THVEditor() = default;
  THVEditor(const THVEditor&) = delete;
  THVEditor& operator=(const THVEditor&) = delete;
  // Shows the editor; true when the user confirmed.
  virtual bool Execute();
};

// What a class reference was: the kind an editor class serves and how to make one.
struct TEditorClass {
  uint16_t EditorKind = 0;
  std::function<std::unique_ptr<THVEditor>(TEditable& Element)> Create;
  std::string Name;  // for diagnostics
};

// The shown text of the base editor.
inline constexpr const char* NoEditorMessage = "No editor found for this entity. Default properties will be used.";
// Shows the base editor's information box (one OK button) and returns true when it was closed with
// OK. Installed by the GUI; without it nothing is shown and the answer is true.
void SetDefaultEditorBox(std::function<bool(const std::string& Text)> Box);

class TEditable : public TPersistent {
 public:
  // Edits the object with the program-wide factory; true when the user confirmed.
  virtual bool Edit();
  // 0 means "no editor".
  virtual uint16_t GetEditorKind() const { return 0; }
};

// Editor classes by kind, ascending, at most one per kind; classes are not owned (they are
// descriptions with static lifetime in the modules that register them).
class TEditorFactory {
 public:
  TEditorFactory() = default;
  TEditorFactory(const TEditorFactory&) = delete;
  TEditorFactory& operator=(const TEditorFactory&) = delete;

  // The first registration of a kind wins.
  void RegisterEditor(const TEditorClass* EditorClass);
  void RegisterEditors(const std::vector<const TEditorClass*>& Classes);
  // Removes whatever class is registered for the kind of EditorClass.
  void UnregisterEditor(const TEditorClass* EditorClass);
  void UnregisterEditors(const std::vector<const TEditorClass*>& Classes);
  // nullptr and Index -1 when none.
  const TEditorClass* FindEditorClass(uint16_t Kind, int& Index) const;
  // The registered class, else the base editor's.
  const TEditorClass* GetEditorClass(uint16_t Kind) const;
  std::unique_ptr<THVEditor> CreateEditor(TEditable& Element) const;
  // Makes the editor, runs it and frees it in every case.
  bool Edit(TEditable& Element) const;

  const std::vector<const TEditorClass*>& Classes() const noexcept { return FClasses; }

 private:
  std::vector<const TEditorClass*> FClasses;
};

// The base editor's class (kind 0).
const TEditorClass& DefaultEditorClass();
// The program-wide factory.
TEditorFactory& EditorFactory();

}  // namespace iw
