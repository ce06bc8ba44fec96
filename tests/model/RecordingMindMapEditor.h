// A view for tests: an IMindMapEditor that records every call the map makes, in order.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/document/IWMindMaps.h"

namespace iwtest {

// Notifications append a name to one shared list, while the getters GetViewState, GetReadOnly and
// GetMindMap leave no entry and answer from the public fields or with null.
class TRecordingMindMapEditor : public iw::IMindMapEditor {
 public:
  std::vector<std::string> Calls;
  bool ReadOnly = false;
  iw::TViewState ViewState;
  // What the view does when the map asks it to end its interaction (closing an in-place editor).
  std::function<void()> OnCancelInteraction;

  void Clear() { Calls.clear(); }
  // Matches whole names: after LayoutChanged(nullptr) and one call with an element,
  // Count("LayoutChanged") is 1, not 2.
  int Count(const std::string& Name) const {
    int N = 0;
    for (const std::string& C : Calls) N += C == Name;
    return N;
  }

  bool PaintDragSelection(iw::TCairoContext&) override {
    Calls.push_back("PaintDragSelection");
    return false;
  }
  void CancelInteraction() override {
    // Recorded before the hook runs, so calls the hook triggers on this view come later in the
    // list.
    Calls.push_back("CancelInteraction");
    // The hook is optional; calling an empty std::function would throw std::bad_function_call.
    if (OnCancelInteraction) OnCancelInteraction();
  }
  iw::TViewState GetViewState() const override { return ViewState; }
  bool GetReadOnly() override { return ReadOnly; }
  iw::TMindMap* GetMindMap() override { return nullptr; }
  void Invalidate() override { Calls.push_back("Invalidate"); }
  void MapTitleChanged() override { Calls.push_back("MapTitleChanged"); }
  void ScrollToElement(iw::TMindMapElement*, iw::TScrollMotion) override { Calls.push_back("ScrollToElement"); }
  void MakeNodeVisible(iw::TMindMapElement*, iw::TScrollMotion) override { Calls.push_back("MakeNodeVisible"); }
  void ScrollToMapCenter() override { Calls.push_back("ScrollToMapCenter"); }
  void ShowSelection() override { Calls.push_back("ShowSelection"); }
  void SelectionChanged() override { Calls.push_back("SelectionChanged"); }
  // The passed state is dropped, so GetViewState keeps returning what the test put in ViewState.
  void SetViewState(const iw::TViewState&) override { Calls.push_back("SetViewState"); }
  void StyleSheetChanged(iw::TStyleSheet*) override { Calls.push_back("StyleSheetChanged"); }
  void LayoutChanged(iw::TMindMapElement* Element) override {
    // Only whether Element is null is kept, not which element it was.
    Calls.push_back(Element ? "LayoutChanged(element)" : "LayoutChanged");
  }
};

}  // namespace iwtest
