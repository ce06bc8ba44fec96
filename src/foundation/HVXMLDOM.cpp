// The in-memory XML tree.
#include "foundation/HVXMLDOM.h"

#include <algorithm>
#include <utility>

#include "foundation/ClassEx.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {
// Builds, searches and takes apart a tree in which a parent owns its children through unique_ptr
// and a child points back with a plain FParent. New nodes enter through Attach; removal, swapping
// and destruction also have to change ownership and back link together, or a later destructor
// would reach into the wrong parent. Lookups hand out borrowed pointers, valid while the node
// exists. The document is itself a node with the top-level nodes as children, and adds the
// settings for reading and writing.
const std::string EmptyString;

bool SameName(std::string_view A, std::string_view B) noexcept {
  return A.size() == B.size() && SameTextAscii(A, B);
}
}  // namespace

TXMLElement::TXMLElement(std::string_view AName) : Name(AName) {}

TXMLElement::~TXMLElement() {
  FreeChildren();
  if (FParent) {
    // Destroyed while attached: the parent's slot must not destroy this node a second time.
    auto& Siblings = FParent->FChildren;
    // The search can fail: when Attach runs out of memory, the child dies with FParent set but
    // without a slot in the parent, and the list is then left alone.
    auto It = std::find_if(Siblings.begin(), Siblings.end(), [this](auto& C) { return C.get() == this; });
    if (It != Siblings.end()) {
      It->release();
      Siblings.erase(It);
      if (Siblings.empty()) std::vector<std::unique_ptr<TXMLElement>>().swap(Siblings);
    }
  }
}

void TXMLElement::FreeChildren() noexcept {
  // Walks the tree through its own links and frees every node once it has no children left:
  // destruction never recurses, whatever the depth, and never allocates, so that a tree can be
  // freed when memory has run out.
  TXMLElement* Node = this;
  // Goes down along last children. For a root with children A and B, where A holds A1, the order
  // of freeing is B, A1, A.
  for (;;) {
    if (!Node->FChildren.empty()) {
      Node = Node->FChildren.back().get();
      continue;
    }
    if (Node == this) break;
    TXMLElement* Parent = Node->FParent;
    // Cleared before pop_back runs the destructor, which then skips the search among the siblings;
    // with no children left, its own FreeChildren ends at once.
    Node->FParent = nullptr;
    Parent->FChildren.pop_back();  // Node is its parent's last child
    Node = Parent;
  }
  // pop_back keeps the vector's capacity; swapping with an empty vector gives the storage back.
  std::vector<std::unique_ptr<TXMLElement>>().swap(FChildren);
}

void TXMLElement::Attach(std::unique_ptr<TXMLElement> Child) {
  Child->FParent = this;
  if (FChildren.capacity() == 0) FChildren.reserve(4);  // one allocation for the usual few children
  FChildren.push_back(std::move(Child));
}

void TXMLElement::SwapContent(TXMLElement& Other) noexcept {
  std::swap(Attributes, Other.Attributes);
  std::swap(Kind, Other.Kind);
  std::swap(TextLayout, Other.TextLayout);
  std::swap(Name, Other.Name);
  std::swap(Text, Other.Text);
  std::swap(FChildren, Other.FChildren);
  // The children moved along with the vectors but still point to their old owner. FParent of the
  // two nodes themselves is not exchanged, so both stay where they are in their trees.
  for (auto& C : FChildren) C->FParent = this;
  for (auto& C : Other.FChildren) C->FParent = &Other;
}

TXMLElement* TXMLElement::Create(TXMLElement& Parent, std::string_view AName) {
  auto E = std::make_unique<TXMLElement>(AName);
  // Taken before the move, which leaves E null.
  TXMLElement* P = E.get();
  Parent.Attach(std::move(E));
  return P;
}

TXMLElement* TXMLElement::CreateNode(TXMLElement& Parent, std::string_view AText, std::string_view AName,
                                     TXMLNodeKind AKind) {
  auto E = std::make_unique<TXMLElement>(AName);
  // Filled before attaching, so a failed allocation here leaves Parent unchanged.
  E->Text.assign(AText);
  E->Kind = AKind;
  TXMLElement* P = E.get();
  Parent.Attach(std::move(E));
  return P;
}

TXMLElement* TXMLElement::AddText(std::string_view AText) {
  return CreateNode(*this, AText, {}, TXMLNodeKind::xnkText);
}

// Kind and FParent are untouched: the node keeps its place in its own parent.
void TXMLElement::Clear() {
  FreeChildren();
  Name.clear();
  Text.clear();
  Attributes.Clear();
  TextLayout = TXMLTextLayout::xtlOwnLines;
}

bool TXMLElement::FindChild(std::string_view AName, int& Index) const {
  for (size_t I = 0; I < FChildren.size(); ++I)
    if (SameName(FChildren[I]->Name, AName)) {
      Index = static_cast<int>(I);
      return true;
    }
  Index = -1;
  return false;
}

TXMLElement* TXMLElement::ChildByName(std::string_view AName) const {
  // Needs no initial value, since FindChild sets the index on both outcomes.
  int I;
  return FindChild(AName, I) ? FChildren[static_cast<size_t>(I)].get() : nullptr;
}

// Follows the first match at each step without going back: for {"a", "b"}, a b inside a second a
// is not found when the first a has none.
TXMLElement* TXMLElement::ChildByPath(std::initializer_list<std::string_view> Names) const {
  auto* E = const_cast<TXMLElement*>(this);
  for (auto N : Names) {
    E = E->ChildByName(N);
    if (!E) return nullptr;
  }
  return E;
}

TXMLElement* TXMLElement::ChildByPath(const std::vector<std::string>& Names) const {
  auto* E = const_cast<TXMLElement*>(this);
  for (auto& N : Names) {
    E = E->ChildByName(N);
    if (!E) return nullptr;
  }
  return E;
}

TXMLElement* TXMLElement::GetChild(int Index) const {
  if (Index < 0 || Index >= GetChildCount()) RaiseListIndexError(Index);
  return FChildren[static_cast<size_t>(Index)].get();
}

// Looks at direct children only. The reference belongs to the text node, or to the shared
// EmptyString, so it must not be kept beyond changes to the tree.
const std::string& TXMLElement::GetText() const {
  for (auto& C : FChildren)
    if (C->Kind == TXMLNodeKind::xnkText) return C->Text;
  return EmptyString;
}

bool TXMLElement::IsElement(std::string_view AName) const {
  // The kind test keeps an instruction or document of the same name from passing as an element.
  return Kind == TXMLNodeKind::xnkElement && SameName(Name, AName);
}

bool TXMLElement::GetBoolAttribute(const TXMLElement* Element, std::string_view AttrName, bool Default) {
  return Element ? Element->Attributes.GetBool(AttrName, Default) : Default;
}

std::vector<std::unique_ptr<TXMLElement>> TXMLElement::TakeChildren() noexcept {
  // Without this, a taken node destroyed later would search the children of a parent that may be
  // gone.
  for (auto& C : FChildren) C->FParent = nullptr;
  return std::exchange(FChildren, {});
}

std::unique_ptr<TXMLElement> TXMLElement::RemoveChild(TXMLElement* Child) {
  auto It = std::find_if(FChildren.begin(), FChildren.end(), [Child](auto& C) { return C.get() == Child; });
  if (It == FChildren.end()) return nullptr;
  std::unique_ptr<TXMLElement> Out = std::move(*It);
  // The slot is already null after the move, so erasing it destroys nothing.
  FChildren.erase(It);
  if (FChildren.empty()) std::vector<std::unique_ptr<TXMLElement>>().swap(FChildren);
  Out->FParent = nullptr;
  return Out;
}

// ---------------------------------------------------------------------------------------------
// TXMLDocument

TXMLDocument::TXMLDocument() : TXMLElement("Document") {
  // The base constructor leaves the kind at xnkElement.
  Kind = TXMLNodeKind::xnkDocument;
}

TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::Clear() {
  TXMLElement::Clear();
  Encoding.clear();
  Standalone.clear();
  Version = "1.0";
  // Has to follow the base Clear, which empties Name.
  Name = "Document";
}

void TXMLDocument::Swap(TXMLDocument& Other) noexcept {
  SwapContent(Other);
  std::swap(PreserveCase, Other.PreserveCase);
  std::swap(WriteProlog, Other.WriteProlog);
  std::swap(Encoding, Other.Encoding);
  std::swap(Indent, Other.Indent);
  std::swap(Standalone, Other.Standalone);
  std::swap(Version, Other.Version);
}

TXMLElement* TXMLDocument::GetDocumentElement() const {
  // Instructions and a document type declaration may come before the root element and are passed
  // over.
  for (auto& C : GetChildren())
    if (C->Kind == TXMLNodeKind::xnkElement) return C.get();
  return nullptr;
}

}  // namespace iw
