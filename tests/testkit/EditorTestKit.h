// Helpers of the editor tests: a recording window host, a viewer with a hand-driven timer pool and
// clock, and a small map whose topics stand where a test puts them.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ModelTestKit.h"
#include "TestKit.h"
#include "editor/IWMindMapViewer.h"
#include "editor/SpellCheckers.h"
#include "foundation/Timers.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/filers/IWFilers.h"
#include "platform/Clock.h"

namespace iwtest {

// The topics' texts, parents and places in tree order, one line each: what a move changes and an
// undo restores.
inline std::string DumpTopics(iw::TMindMap& Map) {
  std::string Text;
  std::vector<iw::TMindMapNode*> Nodes;
  for (iw::TMindMapNode* Theme : Map.CentralThemes()) Theme->AddSubtreeToList(Nodes);
  for (const iw::TMindMapNode* N : Nodes)
    Text += N->GetText() + " < " + (N->GetParent() ? N->GetParent()->GetText() : "-") + " at " +
            std::to_string(N->Position().X) + "," + std::to_string(N->Position().Y) + "\n";
  return Text;
}

// The topic with Text: undo and cancelled drags reload the document, which makes new topics.
inline iw::TMindMapNode* FindTopic(iw::TMindMap& Map, const std::string& Text) {
  for (int I = 0; I < Map.GetNodeCount(); ++I)
    if (Map.GetNode(I)->GetText() == Text) return Map.GetNode(I);
  return nullptr;
}

// A small hunspell dictionary "xx_XX" of Words written into Folder, and the checker's
// configuration that uses it.
inline iw::TSpellCheckerConfig WriteTestDictionary(const std::string& Folder, const std::vector<std::string>& Words) {
  std::string Dic = std::to_string(Words.size()) + "\n";
  for (const std::string& W : Words) Dic += W + "\n";
  WriteFile(Folder + "/xx_XX.aff", "SET UTF-8\nTRY esiantrolcdugmfphbyvkw\n");
  WriteFile(Folder + "/xx_XX.dic", Dic);
  iw::TSpellCheckerConfig Config;
  Config.DictionaryFolders = {Folder};
  Config.MainDictionary = "xx_XX";
  return Config;
}

class TRecordingHost : public iw::IScrollWindowHost {
 public:
  int Invalidations = 0;
  iw::TViewCursor Cursor = iw::TViewCursor::vcBlackArrow;
  std::string Hint;
  bool Captured = false;
  int FocusCount = 0;
  void InvalidateWindow() override { ++Invalidations; }
  void SetCursor(iw::TViewCursor C) override { Cursor = C; }
  void SetHint(const std::string& H) override { Hint = H; }
  void CaptureMouse() override { Captured = true; }
  void ReleaseMouse() override { Captured = false; }
  bool HasMouseCapture() const override { return Captured; }
  void TakeFocus() override { ++FocusCount; }
};

// A viewer of 800 x 600 pixels at 96 dpi on a manual timer pool, holding a new map whose central
// theme "Root" stands at (0, 0).
class TViewerFixture {
 public:
  TViewerFixture() {
    iw::RestartTimerPool(iw::TTimerPoolClock::tpcManual);
    EnsureTestStyles();
    iw::InstallNativeFormat();
    Viewer = std::make_unique<iw::TMindMapViewer>();
    Viewer->ScrollWindow().SetHost(&Host);
    Viewer->ScrollWindow().Resize(800, 600);
    Map().InitNew("Root", "", iw::TNewMapContent::nmCentralTheme);
    Root = Map().GetCentralTheme(0);
    Root->SetPosition({0, 0});
    Root->SetLayoutMode(iw::TLayoutMode::lmFree);
    Map().Selection().SelectElement(nullptr);
  }
  ~TViewerFixture() {
    Viewer.reset();
    iw::RestartTimerPool(iw::TTimerPoolClock::tpcManual);
  }
  iw::TMindMap& Map() { return Viewer->MindMap(); }
  iw::TMindMapNode* Add(iw::TMindMapNode* Parent, double X, double Y, const std::string& Text = "T") {
    iw::TMindMapNode* N = Map().NewNode(Parent, {X, Y});
    N->SetText(Text, iw::tfPlain);
    N->SetPosition({X, Y});
    return N;
  }
  // Runs the pool's ticks over Ms milliseconds of the manual clock.
  void Elapse(uint32_t Ms) {
    for (uint32_t T = 0; T < Ms; T += iw::TTimerPool::TickInterval) {
      Clock.Advance(iw::TTimerPool::TickInterval);
      iw::TimerPool()->Tick();
    }
  }
  std::string Dump() { return DumpTopics(Map()); }
  iw::TMindMapNode* Find(const std::string& Text) { return FindTopic(Map(), Text); }
  // Topics far apart, so that the origin limits stay out of the way of zoom arithmetic.
  void SpreadMap() {
    Add(Root, -5000, -4000, "NW");
    Add(Root, 5000, 4000, "SE");
    Map().UpdateLayout();
  }
  iw::TPoint ClientOf(const iw::TFloatPoint& P) {
    const iw::TFloatPoint C = Viewer->Transform().MapToClient(P);
    return {static_cast<int>(std::lround(C.X)), static_cast<int>(std::lround(C.Y))};
  }

  iw::TManualClock Clock{1000};
  TRecordingHost Host;
  std::unique_ptr<iw::TMindMapViewer> Viewer;
  iw::TMindMapNode* Root = nullptr;
};

}  // namespace iwtest
