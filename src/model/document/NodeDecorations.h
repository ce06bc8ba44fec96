// Where a topic's decorations lie: its text, check box, outline number, icons, voice memo, embedded
// picture and date badge, the bottom of its content, its collapse indicator and the marker of its
// hidden branch. Worked out on each call from what the topic measured and where it stands.
#pragma once

#include "foundation/Float2D.h"

namespace iw {

class TMindMapNode;

// A view of one topic; it keeps nothing of its own, so it is as current as the topic it reads and
// must not outlive it.
class TNodeDecorations {
 public:
  explicit TNodeDecorations(const TMindMapNode& Node) noexcept : FNode(&Node) {}

  TFloatRect GetTextRect() const;
  TFloatPoint GetTextOrigin() const;
  TFloatPoint GetCheckboxPos() const;
  TFloatPoint GetNumberingPos() const;
  TFloatPoint GetIconPos() const;
  TFloatPoint GetLinkIconPos() const;
  TFloatPoint GetVoiceMemoPos() const;
  TFloatPoint GetEmbeddedImageOrigin() const;
  TFloatRect GetEmbeddedImageRect() const;
  TFloatRect GetDateRect() const;
  // How far below the topic's centre its text, picture and date reach.
  double GetContentBottom() const;
  // The line between the content and the nested labels, in map units.
  double GetContentBottomY() const;
  TFloatRect GetCollapsedIndicatorRect() const;
  TFloatRect GetHiddenMarkerRect() const;

 private:
  const TMindMapNode* FNode;
};

}  // namespace iw
