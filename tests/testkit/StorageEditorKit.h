// Editors of stored documents in tests: a local provider over the test's documents folder, a
// three-topic "Plan.iwdx" in it, and editors that show their messages to a recording host.
#pragma once

#include <memory>
#include <string>

#include "EditorTestKit.h"
#include "StorageTestKit.h"
#include "editor/StorageMindMapEditors.h"
#include "model/document/IWMindMaps.h"
#include "model/filers/IWFilers.h"
#include "storage/ExternalProviders.h"
#include "storage/ExternalStorages.h"

namespace iwtest {

class TStorageEditorTest : public TStorageTest {
 protected:
  void SetUp() override {
    TStorageTest::SetUp();
    EnsureTestStyles();
    // The documents are read and written in the native format, whatever ran before in the process.
    iw::InstallNativeFormat();
    Path = Doc("Plan.iwdx");
    WriteDocument(Path, {.Topics = 3});
  }
  void TearDown() override {
    iw::FlushWorkFolderDeletions();
    TStorageTest::TearDown();
  }
  std::unique_ptr<iw::TStorageMindMapEditor> NewEditor() {
    auto E = std::make_unique<iw::TStorageMindMapEditor>();
    E->ScrollWindow().SetHost(&Host);
    E->ScrollWindow().Resize(400, 300);
    return E;
  }
  // An edit of the central theme's text as the user makes one: an undo step, then the change.
  static void Edit(iw::TStorageMindMapEditor& E, const std::string& Text) {
    iw::TMindMap& M = E.MindMap();
    M.PushUndo("Edit Text");
    M.GetCentralTheme(0)->SetText(Text, iw::tfPlain);
    M.SetModified(true);
  }

  TRecordingHost Host;
  iw::TExternalProvider Provider{iw::TProviderKind::pkLocal, Docs};
  std::string Path;
};

}  // namespace iwtest
