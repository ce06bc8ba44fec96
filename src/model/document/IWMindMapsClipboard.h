// The clipboard commands of a map: copy, cut, paste, paste as central themes and a new document
// from the clipboard. The parcel itself is written and read by the native format.
#pragma once

#include <functional>

#include "model/document/IWMindMaps.h"

namespace iw {

class TMapClipboard {
 public:
  explicit TMapClipboard(TMindMap& Map) noexcept : FMap(Map) {}
  TMapClipboard(const TMapClipboard&) = delete;
  TMapClipboard& operator=(const TMapClipboard&) = delete;

  // Puts the selected topics (with their branches), images or free texts on the clipboard; it
  // records no undo step, does nothing without a primary element and raises ZADIzuzaVevudurov for
  // any other kind of element. False when nothing was copied: no primary element, or ending the
  // interaction changed it (a new element left without text goes, selecting its container).
  bool CopyToClipboard();
  // Copies, then deletes the selection as its own "Delete" step; when nothing was copied nothing is
  // deleted.
  void CutToClipboard();
  // Pastes a selection parcel or OPML text (through the filer factory's clipboard reader) under the
  // selected topic as one "Paste" step; a read that fails leaves the map as it was. Otherwise a
  // picture goes to the view, and plain text becomes a child of the selected topic, or the central
  // theme of an empty map. ZADIzuzaVevudurov when the map has topics but none is selected.
  void Paste();
  // Inserts a picture pasted from the clipboard, as the editor that shows the map does; without it
  // a picture is not pasted.
  std::function<void()> OnPastePicture;
  // The same, the pasted topics (or a topic of the text) becoming central themes.
  void PasteAsCentralTheme();
  // Makes the map a new document from the clipboard's parcel (taking the copied map's style sheet
  // when it is installed), its picture (stored in the map's image store), or its text as OPML or as
  // a plain-text outline; true when it got at least one topic.
  bool InitFromClipboard();

 private:
  TMindMap& FMap;
};

}  // namespace iw
