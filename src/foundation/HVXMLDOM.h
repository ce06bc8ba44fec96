// The in-memory XML tree through which every XML format of the system passes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Dictionaries.h"

namespace iw {

enum class TXMLNodeKind : uint8_t {
  xnkDocument = 0,
  xnkElement = 1,
  xnkComment = 2,  // never made: the reader skips comments
  xnkInstruction = 3,
  xnkText = 4,
  xnkDTD = 5,
};

// Where the writer puts an element's text: on lines of its own between the tags, or on the tags'
// line (for elements whose readers take the text as it stands, spaces and line ends included).
enum class TXMLTextLayout : uint8_t { xtlOwnLines, xtlInline };

// One node: an element with its attributes and children, or a text, processing instruction or
// document type declaration (their content in Text). A node belongs to its parent from the
// moment it is made; destroying a node destroys its subtree, and destroying a node that still
// has a parent first takes it out of the parent's children. Names compare ignoring ASCII case.
// Freeing never recurses, so trees of any depth are safe.
class TXMLElement {
 public:
  // A detached element; the caller owns it.
  explicit TXMLElement(std::string_view Name = {});
  virtual ~TXMLElement();
  TXMLElement(const TXMLElement&) = delete;
  TXMLElement& operator=(const TXMLElement&) = delete;

  // A new element attached as the last child of Parent, which owns it.
  static TXMLElement* Create(TXMLElement& Parent, std::string_view Name);
  // The general form used by the reader.
  static TXMLElement* CreateNode(TXMLElement& Parent, std::string_view Text, std::string_view Name, TXMLNodeKind Kind);
  // Appends a text node and returns it.
  TXMLElement* AddText(std::string_view Text);

  // Destroys all children, empties Name, Text and Attributes and puts the text on lines of its own.
  virtual void Clear();

  // Index of the first child of any kind whose Name equals Name.
  bool FindChild(std::string_view Name, int& Index) const;
  // That child, or nullptr. ChildByName("") finds the first child without a name (a text).
  TXMLElement* ChildByName(std::string_view Name) const;
  // ChildByName once per name; nullptr as soon as a step finds nothing; an empty list gives this node.
  TXMLElement* ChildByPath(std::initializer_list<std::string_view> Names) const;
  TXMLElement* ChildByPath(const std::vector<std::string>& Names) const;
  int GetChildCount() const { return static_cast<int>(FChildren.size()); }
  // Raises EListError "List index out of bounds (%d)" outside 0..count-1.
  TXMLElement* GetChild(int Index) const;
  const std::vector<std::unique_ptr<TXMLElement>>& GetChildren() const { return FChildren; }
  // Text of the first text child; empty when there is none.
  const std::string& GetText() const;
  bool IsElement(std::string_view AName) const;
  // Element may be nullptr, which gives Default.
  static bool GetBoolAttribute(const TXMLElement* Element, std::string_view AttrName, bool Default);
  // Takes Child out of the children without destroying it; the caller now owns it. Nothing
  // happens (nullptr) when Child is not a child of this node.
  std::unique_ptr<TXMLElement> RemoveChild(TXMLElement* Child);
  // Takes all children out: they are the caller's, without parent, and this node has none.
  std::vector<std::unique_ptr<TXMLElement>> TakeChildren() noexcept;
  TXMLElement* GetParent() const { return FParent; }
  // Exchanges name, text, attributes and children with Other (both without parent).
  void SwapContent(TXMLElement& Other) noexcept;

  TDictionary Attributes;
  TXMLNodeKind Kind = TXMLNodeKind::xnkElement;
  // Inline takes effect only while every child is a text.
  TXMLTextLayout TextLayout = TXMLTextLayout::xtlOwnLines;
  std::string Name;
  std::string Text;

 protected:
  void FreeChildren() noexcept;

 private:
  void Attach(std::unique_ptr<TXMLElement> Child);
  std::vector<std::unique_ptr<TXMLElement>> FChildren;
  TXMLElement* FParent = nullptr;
};

// The root of a tree; its children are the top-level nodes. Name is the DOCTYPE name.
class TXMLDocument : public TXMLElement {
 public:
  TXMLDocument();
  ~TXMLDocument() override;

  // The element Clear, then Encoding and Standalone emptied, Version "1.0" and Name "Document";
  // PreserveCase, WriteProlog and Indent keep their values.
  void Clear() override;
  // The first child element; nullptr when there is none.
  TXMLElement* GetDocumentElement() const;
  void SetIndent(bool Value) { Indent = Value; }
  // Exchanges the whole tree and every setting with Other.
  void Swap(TXMLDocument& Other) noexcept;

  // While false the writer writes element names in lower case.
  bool PreserveCase = false;
  // The writer starts with the XML declaration and, when Name is not empty, a DOCTYPE line.
  bool WriteProlog = true;
  std::string Encoding;
  // One TAB per nesting level before each tag line.
  bool Indent = true;
  std::string Standalone;
  std::string Version = "1.0";
};

}  // namespace iw
