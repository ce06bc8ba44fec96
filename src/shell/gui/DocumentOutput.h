// What leaves the editor form on paper, as a file or by mail: printing the map or its outline,
// exporting the outline as PDF and mailing the map. Each asks its options first; the window shows
// the busy cursor while the work runs.
#pragma once

namespace Gtk {
class Widget;
}

namespace iw {

class TStorageMindMapEditor;

class TDocumentOutput {
 public:
  // Owner: the widget whose window parents the dialogs.
  TDocumentOutput(TStorageMindMapEditor& Editor, Gtk::Widget& Owner) : FEditor(Editor), FOwner(Owner) {}

  void Print();
  void PrintOutline();
  void ExportOutline();
  void Mail();

 private:
  TStorageMindMapEditor& FEditor;
  Gtk::Widget& FOwner;
};

}  // namespace iw
