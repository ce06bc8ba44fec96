// Moving the selection with the arrow keys along the structure the layout shows, with a search for
// the nearest visible topic in the key's direction where no structural rule applies.
#pragma once

#include <cstdint>

namespace iw {

class TMindMap;
class TMindMapNode;

enum class TArrowKey : uint8_t { akLeft, akUp, akRight, akDown };

class TKeyboardNavigator {
 public:
  explicit TKeyboardNavigator(TMindMap& Map) : FMap(Map) {}
  void Navigate(TArrowKey Key);

 private:
  bool SelectTopic(TMindMapNode* Node);
  bool SelectElementOnly(class TMindMapElement* Element);
  bool ToFirstChild();
  bool ToParent();
  bool ToPrevious();
  bool ToNext();
  bool ByOwnLayout(TMindMapNode& T, TArrowKey Key);
  bool ByParentLayout(TMindMapNode& T, TArrowKey Key);
  bool ListRule(TMindMapNode& T, TArrowKey Key, int N);
  bool Geometric(TMindMapNode& T, TArrowKey Key);
  TMindMap& FMap;
};

}  // namespace iw
