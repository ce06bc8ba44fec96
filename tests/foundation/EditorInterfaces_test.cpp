// The current editor and the observer hub: order, duplicates, removal during a broadcast, errors.
#include "foundation/EditorInterfaces.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

using namespace iw;

namespace {
TMindMapStorage* const StorageA = reinterpret_cast<TMindMapStorage*>(0x1000);

class TFakeEditor : public TNullEditorInterface {
 public:
  TMindMapStorage* GetStorage() override { return StorageA; }
};
}  // namespace

TEST(CurrentEditor, NullWhenNoneIsCurrent) {
  IMindMapEditorInterfacePtr Null = CurrentEditor();
  ASSERT_TRUE(Null);
  EXPECT_EQ(Null->GetStorage(), nullptr);
  EXPECT_EQ(Null->GetProvider(), nullptr);
  Null->OpenDocument(nullptr, "/x.iwdx", "");  // does nothing

  auto Editor = std::make_shared<TFakeEditor>();
  SetCurrentEditor(Editor);
  EXPECT_EQ(CurrentEditor()->GetStorage(), StorageA);
  ReleaseCurrentEditor(Null.get());  // not current: no change
  EXPECT_EQ(CurrentEditor(), Editor);
  ReleaseCurrentEditor(Editor.get());
  EXPECT_NE(CurrentEditor(), Editor);
  EXPECT_EQ(CurrentEditor()->GetStorage(), nullptr);
}

TEST(EditorObservers, OrderDuplicatesAndLifetime) {
  TEditorObserversNexus Hub;
  std::string Log;
  {
    TMindMapEditorObserver A(Hub), B(Hub);
    A.OnDocumentChanged = [&](IMindMapEditorInterface*, TMindMapStorage* S) { Log += S ? "A" : "a"; };
    B.OnDocumentChanged = [&](IMindMapEditorInterface*, TMindMapStorage* S) { Log += S ? "B" : "b"; };
    B.OnStorageMoved = [&](TMindMapStorage*) { Log += "m"; };
    Hub.AddObserver(&A);  // already listed
    EXPECT_EQ(Hub.Count(), 2);
    Hub.NotifyDocumentChanged(nullptr, StorageA);
    Hub.NotifyDocumentChanged(nullptr, nullptr);  // a closed document
    Hub.NotifyStorageMoved(StorageA);             // A has no handler
  }
  EXPECT_EQ(Log, "ABabm");
  EXPECT_EQ(Hub.Count(), 0);
  Hub.NotifyDocumentChanged(nullptr, StorageA);  // destroyed observers hear nothing
  EXPECT_EQ(Log, "ABabm");
}

TEST(EditorObservers, HandlersMayDestroyObservers) {
  TEditorObserversNexus Hub;
  std::string Log;
  auto A = std::make_unique<TMindMapEditorObserver>(Hub);
  auto B = std::make_unique<TMindMapEditorObserver>(Hub);
  auto C = std::make_unique<TMindMapEditorObserver>(Hub);
  std::unique_ptr<TMindMapEditorObserver> Late;
  // A frees B (not yet told) and itself, and registers a new observer.
  A->OnStorageMoved = [&](TMindMapStorage*) {
    Log += "A";
    B.reset();
    Late = std::make_unique<TMindMapEditorObserver>(Hub);
    Late->OnStorageMoved = [&](TMindMapStorage*) { Log += "L"; };
    A.reset();
  };
  B->OnStorageMoved = [&](TMindMapStorage*) { Log += "B"; };
  C->OnStorageMoved = [&](TMindMapStorage*) { Log += "C"; };
  Hub.NotifyStorageMoved(nullptr);
  EXPECT_EQ(Log, "AC");  // B skipped; the new observer waits for the next broadcast
  Hub.NotifyStorageMoved(nullptr);
  EXPECT_EQ(Log, "ACCL");
}

TEST(EditorObservers, AnExceptionStopsTheBroadcast) {
  TEditorObserversNexus Hub;
  int Told = 0;
  TMindMapEditorObserver A(Hub), B(Hub);
  A.OnStorageMoved = [](TMindMapStorage*) { throw std::runtime_error("boom"); };
  B.OnStorageMoved = [&](TMindMapStorage*) { ++Told; };
  EXPECT_THROW(Hub.NotifyStorageMoved(nullptr), std::runtime_error);
  EXPECT_EQ(Told, 0);
}

TEST(EditorObservers, HubGoingFirstDetachesObservers) {
  auto Hub = std::make_unique<TEditorObserversNexus>();
  TMindMapEditorObserver A(*Hub);
  Hub.reset();  // A's destructor must not touch the freed hub
  TMindMapEditorObserver Global;
  EXPECT_GE(EditorObservers().Count(), 1);
}
