// Word wrapping of topic and free texts by inserting line breaks into the text itself, for the
// wrap-width handle, the default wrap of new texts and the wrap width stored in documents.
#pragma once

#include <string>
#include <string_view>

#include "model/TextWrappers.h"

namespace iw {

class TMindMapElement;
class TMindMapNode;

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
  // Called by the element kinds' constructors once their fields are in place.
  void Start(TMindMapElement& Element);

  virtual void SetText(std::string_view Text) = 0;
  virtual double MeasureText(std::string_view Text) = 0;
  virtual std::string GetText() const = 0;
  virtual void Init(TMindMapElement& Element) { FElement = &Element; }

  int FMinimumWidth = 0;
  int FWrapWidth = -1;

 private:
  void Analyze();

  TMindMapElement* FElement = nullptr;
  int FNaturalWidth = 0;
  int FSmallestWordWidth = 0;
  TTextParagraphs FParagraphs;
};

// The adapter of a topic.
class TNodeWordWrapState : public TElementWordWrapState {
 public:
  explicit TNodeWordWrapState(TMindMapNode& Node);

 protected:
  void SetText(std::string_view Text) override;
  double MeasureText(std::string_view Text) override;
  std::string GetText() const override;
  void Init(TMindMapElement& Element) override;

 private:
  TMindMapNode* FNode = nullptr;
};

}  // namespace iw
