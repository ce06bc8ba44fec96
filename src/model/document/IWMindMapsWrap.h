// Word wrapping of topic and free texts by inserting line breaks into the text itself, for the
// wrap-width handle, the default wrap of new texts and the wrap width stored in documents.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/basics/TextWrappers.h"

namespace iw {

class TMindMapElement;
class TMindMapNode;
class TMindMapText;

// When the default wrap of a text applies: to a text much wider than high that has no line break
// of its own (as it is typed), or whenever the text can be wrapped (the user's command).
enum class TDefaultWrap : uint8_t { dwWhenWide, dwAlways };

class TElementWordWrapState {
 public:
  TElementWordWrapState(const TElementWordWrapState&) = delete;
  TElementWordWrapState& operator=(const TElementWordWrapState&) = delete;
  virtual ~TElementWordWrapState() = default;

  // A negative width forgets the wrap width and leaves the text alone; otherwise the text is
  // wrapped at the width (not below the minimum width) and written back when it changes.
  void SetWrapWidth(int Width);
  int GetWrapWidth() const noexcept { return FWrapWidth; }
  // The widest paragraph on one line.
  int GetNaturalWidth() const noexcept { return FNaturalWidth; }
  int GetMinimumWidth() const noexcept { return FMinimumWidth; }
  // The narrowest width the words allow (the widest word, or a list item's mark and first word).
  int GetSmallestWordWidth() const noexcept { return FSmallestWordWidth; }
  std::string BuildWrappedText() const;
  TMindMapElement* GetElement() const noexcept { return FElement; }

 protected:
  TElementWordWrapState() = default;
  // Called by the adapter's constructor, once the text can be read and measured through it.
  void Start(TMindMapElement& Element, int WrapWidth, int MinimumWidth);

  virtual void SetText(std::string_view Text) = 0;
  virtual double MeasureText(std::string_view Text) = 0;
  virtual std::unique_ptr<TShapedText> ShapeText(std::string_view Text) = 0;
  virtual std::string GetText() const = 0;

 private:
  void Analyze();

  int FMinimumWidth = 0;
  int FWrapWidth = -1;
  TMindMapElement* FElement = nullptr;
  int FNaturalWidth = 0;
  int FSmallestWordWidth = 0;
  TTextParagraphs FParagraphs;
};

// The adapter of a topic or a free text: its text is read, measured and written back through the
// element, wrapped at first at the text's present width.
template <class TElement>
class TWordWrapState : public TElementWordWrapState {
 public:
  explicit TWordWrapState(TElement& Element);

 protected:
  void SetText(std::string_view Text) override;
  double MeasureText(std::string_view Text) override;
  std::unique_ptr<TShapedText> ShapeText(std::string_view Text) override;
  std::string GetText() const override;

 private:
  TElement& FTextElement;
};

class TNodeWordWrapState final : public TWordWrapState<TMindMapNode> {
 public:
  using TWordWrapState::TWordWrapState;
};

class TTextWordWrapState final : public TWordWrapState<TMindMapText> {
 public:
  using TWordWrapState::TWordWrapState;
};

}  // namespace iw
