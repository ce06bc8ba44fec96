// The drag of each kind of tool handle.
#include "editor/NodeCreatorDrags.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "editor/EditorOptions.h"
#include "editor/SnapEngines.h"
#include "foundation/FeedbackCenters.h"
#include "foundation/Localization.h"
#include "model/document/IWMindMaps.h"
#include "model/document/IWMindMapsContained.h"
#include "model/document/IWMindMapsIcons.h"
#include "model/document/IWMindMapsNodes.h"
#include "model/document/IWMindMapsRelations.h"
#include "model/document/IWMindMapsSelection.h"
#include "model/document/IWMindMapsWrap.h"
#include "model/document/NodeDecorations.h"
#include "model/pictures/CustomImageStores.h"
#include "model/pictures/MapPictures.h"
#include "platform/SysUtils.h"

namespace iw {

namespace {

double Sqr(double V) {
  return V * V;
}

// Null is accepted and gives null, so callers can pass a selection or a cancelled element without
// a test of their own. The element type decides, which is what makes the static_cast valid.
TMindMapNode* AsTopic(TMindMapElement* E) {
  return E && E->GetElementType() == etNode ? static_cast<TMindMapNode*>(E) : nullptr;
}

const TMindMapNode* AsTopic(const TMindMapElement* E) {
  return E && E->GetElementType() == etNode ? static_cast<const TMindMapNode*>(E) : nullptr;
}

TMindMapText* AsText(TMindMapElement* E) {
  return E && E->GetElementType() == etText ? static_cast<TMindMapText*>(E) : nullptr;
}

// The add-child and add-sibling handles: dragged, they place a new topic (or a cross link) where
// they are let go; clicked, they add one where the layout puts it.
class TPlaceToolDrag final : public TToolDrag {
 public:
  using TToolDrag::TToolDrag;
  // A sibling of an automatically laid out topic gets its place from the layout, so there the
  // handle can only be clicked.
  bool Drags(const TMindMapElement& E) const override {
    const TMindMapNode* Topic = AsTopic(&E);
    return !(Id() == nctAddSibling && Topic && Topic->IsAutoLayout());
  }
  bool Places() const override { return true; }
  void Move(TMindMapElement& E, const TFloatPoint&, const TFloatPoint& Dragged) override {
    TMindMapNode* Topic = AsTopic(&E);
    if (!Topic) return;
    // Snapping needs a snap engine and a topic that is placed by hand; in all other cases the
    // handle follows the pointer exactly.
    Follow(E, Snap() && !Topic->IsAutoLayout() ? Snap()->Snap(Map(), nullptr, Dragged, Shift()) : Dragged);
    Editor().DragAddChildTool(Id());
  }
  void Release(const TToolRelease& R) override {
    // On a group the add-child handle starts the group border mode and adds no topic, so this
    // comes before the test for a topic, which would end the method.
    if (Id() == nctAddChild && R.Element.GetElementType() == etNodeGroup) {
      Editor().BeginGroupBorderMode();
      return;
    }
    if (!R.Topic) return;
    if (Id() == nctAddChild) {
      // A drag leaves the outcome to the editor at the drop position; a click adds the child where
      // the layout puts it and opens its text for editing.
      if (R.Dragged)
        Editor().DropAddChildTool(R.ToolPos);
      else
        Editor().EditNewText(Commands().AddChild(R.Map));
    } else if (R.Dragged) {
      Editor().EditNewText(Commands().AddSiblingAt(R.Map, R.ToolPos));
    } else {
      Editor().EditNewText(Commands().AddSibling(R.Map));
    }
    R.Map.UpdateLayout();
  }
};

// The word-wrap handle of a topic or a free text: the wrap width follows the pointer.
class TWrapToolDrag final : public TToolDrag {
 public:
  using TToolDrag::TToolDrag;
  void Press(TMindMapElement& E) override {
    TMindMapNode* Topic = AsTopic(&E);
    TMindMapText* Text = AsText(&E);
    if (!Topic && !Text) return;
    BeginStep(Translate("undoable_op_word_wrap", "Word Wrap"));
    // Move computes each width from this value and the press point, not from the previous width,
    // so rounding errors do not add up during the drag.
    FTextWidthAtPress = Topic ? TNodeDecorations(*Topic).GetTextRect().Width : Text->GetTextRect().Width;
    StartHold(200);
  }
  bool HasHoldMenu() const override { return true; }
  void Start(TMindMapElement& E) override {
    BeginMove();
    if (TMindMapNode* Topic = AsTopic(&E)) Topic->CreateWordWrapState();
    if (TMindMapText* Text = AsText(&E)) Text->CreateWordWrapState();
  }
  void Move(TMindMapElement& E, const TFloatPoint& P, const TFloatPoint&) override {
    // A moving pointer means a drag, so the long press that would open the menu is called off.
    StopHold();
    // The width changes by twice the pointer's way: 15 units to the right from a width of 100 give
    // 130.
    const int Width = Round((P.X - PressPoint().X) * 2 + FTextWidthAtPress);
    TFloatRect TR;
    if (TMindMapNode* N = AsTopic(&E)) {
      // The inner max keeps the upper bound from falling below the lower one, for which std::clamp
      // is undefined.
      N->SetWrapWidth(std::clamp(Width, N->GetMinWrapWidth(), std::max(N->GetMinWrapWidth(), N->GetMaxWrapWidth())));
      // The layout has to run before the text rectangle is read, or the handle would be placed by
      // the old line breaks.
      Map().UpdateLayout();
      TR = TNodeDecorations(*N).GetTextRect();
    } else if (TMindMapText* T = AsText(&E)) {
      T->SetWrapWidth(std::clamp(Width, T->GetMinWrapWidth(), std::max(T->GetMinWrapWidth(), T->GetMaxWrapWidth())));
      Map().UpdateLayout();
      TR = T->GetTextRect();
    } else {
      return;
    }
    const TFloatPoint Pos = E.Position();
    // Records hold offsets from the element's position, here from the lower right corner of the
    // newly wrapped text.
    Record(nctWordWrap).X = TR.Right() + Sizes().WrapX - Pos.X;
    Record(nctWordWrap).Y = TR.Bottom() + Sizes().WrapY - Pos.Y;
    SetTextTop(TR.Top);
  }
  // Finishing and cancelling both just free the wrap state made in Start; the width that Move has
  // set is not touched here.
  void Finish(TMindMapElement& E) override { Cancel(&E); }
  void Release(const TToolRelease& R) override {
    // A tap changes no width, so the user is told that the handle has to be moved.
    if (!R.Dragged)
      FeedbackCenter().ShowFeedback(
          Translate("undoable_op_word_wrap", "Word Wrap"),
          Translate("word_wrap_tool_tapped_hint", "Move word wrap tool to adjust line breaks."),
          TFeedbackKind::fkInformation);
    R.Map.UpdateLayout();
  }
  // E may be null; both casts then give null and nothing is freed.
  void Cancel(TMindMapElement* E) override {
    if (TMindMapNode* N = AsTopic(E); N && N->HasWordWrapState()) N->FreeWordWrapState();
    if (TMindMapText* T = AsText(E)) T->FreeWordWrapState();
  }

 private:
  double FTextWidthAtPress = 0;
};

// The picture handle of an image or a topic's embedded picture: the picture scales with the
// distance from its centre, and is reloaded at its new pixel size on release where it can be.
class TPictureToolDrag final : public TToolDrag {
 public:
  using TToolDrag::TToolDrag;
  void Press(TMindMapElement& E) override {
    if (TMindMapNode* N = AsTopic(&E)) {
      // A topic without an embedded picture opens no step.
      if (TEmbeddedImage* I = N->GetEmbeddedImage())
        StartScale(I->GetPictureScale(), TNodeDecorations(*N).GetEmbeddedImageRect().Size(), I->GetSource());
    } else if (E.GetElementType() == etImage) {
      auto& I = static_cast<TMindMapImage&>(E);
      StartScale(I.GetScale(), I.Bounds().Size(), I.GetSource());
    }
  }
  double Threshold() const override { return 1; }
  void Start(TMindMapElement&) override { BeginMove(); }
  void Move(TMindMapElement& E, const TFloatPoint&, const TFloatPoint& Dragged) override;
  void Finish(TMindMapElement& E) override {
    if (FResample) ResamplePicture(E);
  }
  bool Resampling() const override { return FResample; }
  int ResampleSize() const override { return FResampleSize; }
  std::optional<std::string> DragHint() const override;

 private:
  void StartScale(double Scale, const TFloatPoint& Size, const TImageSource* Source) {
    FInitialScale = Scale;
    // Half the diagonal is the distance from the centre to a corner: a picture of 60 x 80 starts
    // at 50, and pulling the corner out to 100 doubles it.
    FInitialDistance = std::sqrt(Sqr(Size.X) + Sqr(Size.Y)) / 2;
    using enum TShiftStateItem;
    // Decided once, at the press: with Ctrl or Shift down, or without an available source, the
    // whole drag only scales the picture. Changing the keys later does not switch the mode.
    FResample = !Shift().Contains(ssCtrl) && !Shift().Contains(ssShift) && Source && Source->IsAvailable();
    const int Largest = Source ? Source->GetMaxDimension() : 0;
    // Resampling stops at the source's own larger side, at most 640: a source of 400 pixels limits
    // it to 400, while an unknown size (0) leaves 640.
    FMaxPictureSize = Largest > 0 ? std::min(640, Largest) : 640;
    BeginStep(Translate("undoable_op_transform_image", "Scale Image"));
  }
  // Without resampling the scale snaps to the steps; with it the picture shows at the scale its
  // resampled pixels will have once the drag ends.
  double NewScale(double Distance, const TIconSurface& Surface) {
    // The lower bound of 1 avoids a division by zero for a picture without extent.
    const double Ratio = Distance / std::max(FInitialDistance, 1.0);
    const double Larger = Surface ? std::max(Surface->GetWidth(), Surface->GetHeight()) : 0;
    // Without a surface there is no pixel size to work from, and the division by Larger below
    // would fail; the scale then snaps as in a plain drag.
    if (!FResample || Larger <= 0) return SnapImageScale(Ratio * FInitialScale);
    FResampleSize = ResampledPictureSize(Ratio * Larger, FMaxPictureSize);
    // For a surface of 200 pixels and an initial scale of 0.5, a resample size of 300 shows the
    // old pixels at 0.75, thus 150 units wide. The 300 new pixels at scale 0.5 fill the same 150,
    // so nothing jumps on release.
    return FResampleSize / Larger * FInitialScale;
  }
  void ResamplePicture(TMindMapElement& E);

  double FInitialDistance = 1;
  double FInitialScale = 1;
  int FMaxPictureSize = 640;
  // The pixel size the dragged picture will be resampled to.
  int FResampleSize = 0;
  bool FResample = false;
};

void TPictureToolDrag::Move(TMindMapElement& E, const TFloatPoint&, const TFloatPoint& Dragged) {
  const TToolSizes& S = Sizes();
  if (TMindMapNode* N = AsTopic(&E)) {
    TEmbeddedImage* I = N->GetEmbeddedImage();
    if (!I) return;
    // From the picture's own centre, as its initial distance is: the topic's centre lies lower.
    const TFloatRect Picture = TNodeDecorations(*N).GetEmbeddedImageRect();
    const TFloatPoint Centre{Picture.Left + Picture.Width / 2, Picture.Top + Picture.Height / 2};
    // The handle sits inside the picture's upper right corner by the margins, so they are added
    // back to get the distance of the corner itself.
    const double D = std::sqrt(Sqr(Dragged.X + S.MarginX - Centre.X) + Sqr(Dragged.Y - S.MarginY - Centre.Y));
    {
      TMapUpdate Update(Map());
      const double Scale = NewScale(D, I->GetSurface());
      // While resampling only the display scale changes; the picture scale is set in
      // ResamplePicture, once the new pixels are there or could not be loaded.
      if (FResample)
        I->SetDisplayScale(Scale);
      else
        I->SetPictureScale(Scale);
      N->Invalidate(nfNewTopic | nfText | nfRepaint);
    }
    Map().UpdateLayout();
    // Read again after the layout, since the new scale changes the picture's rectangle and may
    // move it within the topic.
    const TFloatRect R = TNodeDecorations(*N).GetEmbeddedImageRect();
    const TFloatPoint P = N->Position();
    Record(nctPictureResize).X = R.Right() - S.MarginX - P.X, Record(nctPictureResize).Y = R.Top + S.MarginY - P.Y;
    return;
  }
  if (E.GetElementType() != etImage) return;
  auto& Image = static_cast<TMindMapImage&>(E);
  const TFloatPoint C = E.Position();
  const TFloatRect B = Image.Bounds();
  // Width to height, with lower bounds so that an empty image neither divides by zero here nor
  // gives a zero divisor below.
  const double A = std::max(B.Width / std::max(B.Height, 1.0), 0.001);
  // A free image has its handle outside the corner, so the margins are subtracted. U and V are the
  // half width and half height the pointer asks for.
  double U = std::fabs(Dragged.X - C.X) - S.MarginX, V = std::fabs(Dragged.Y - C.Y) - S.MarginY;
  // The side that asks for more wins and the other follows the aspect ratio: with A = 2, U = 60
  // and V = 50 the test 60 >= 100 fails, so U becomes 100 and V stays 50.
  if (U >= A * V)
    V = U / A;
  else
    U = A * V;
  Image.SetDragScale(NewScale(std::sqrt(U * U + V * V), Image.GetSurface()));
  const TFloatRect NB = Image.Bounds();
  Record(nctPictureResize).X = NB.Width / 2 + S.MarginX, Record(nctPictureResize).Y = -NB.Height / 2 - S.MarginY;
}

void TPictureToolDrag::ResamplePicture(TMindMapElement& E) {
  TMindMap& M = Map();
  auto* Store = dynamic_cast<TCustomImageStore*>(M.GetImageCache());
  TMindMapNode* Topic = AsTopic(&E);
  auto* Image = E.GetElementType() == etImage ? static_cast<TMindMapImage*>(&E) : nullptr;
  TEmbeddedImage* Embedded = Topic ? Topic->GetEmbeddedImage() : nullptr;
  const TImageSource* Source = Image ? Image->GetSource() : Embedded ? Embedded->GetSource() : nullptr;
  if (!Source || (!Image && !Embedded)) return;
  // The key stays empty when the map has no store of this kind or the drag never computed a size;
  // both then take the same way as a failed load.
  const std::string Key = Store && FResampleSize > 0 ? Store->LoadPicture(Source->GetFileName(), FResampleSize) : "";
  TMapUpdate Update(M);
  // A picture that could not be reloaded keeps the size the user saw, as a plain scale.
  if (Key.empty()) {
    if (Image) Image->SetScale(Image->GetScale());
    if (Embedded) Embedded->SetPictureScale(Embedded->GetPictureScale());
    return;
  }
  if (Image) {
    const std::string Link = Image->GetLink();
    // An image without a thumbnail takes the new pixels as its picture. One with a thumbnail keeps
    // its image key and has only the thumbnail replaced.
    if (Image->GetThumbnailKey().empty())
      Image->SetImageName(Key, "");
    else
      Image->SetImageName(Image->GetImageKey(), Key);
    // The link was read before the name changed and is written back, so it survives whatever
    // SetImageName does to it.
    Image->SetLink(Link);
    // The size change now lies in the pixels; keeping the dragged scale as well would apply it
    // twice.
    Image->SetScale(FInitialScale);
    return;
  }
  // With the same key the embedded picture is already the right one, and only its scale has to be
  // put back.
  if (Key != Topic->GetEmbeddedImageKey()) {
    // Source belongs to the embedded picture that SetEmbeddedImage replaces, so source, link and
    // clip are copied first. Embedded is fetched again afterwards because the old pointer may no
    // longer be valid.
    const std::unique_ptr<TImageSource> SourceCopy = TImageSource::CreateCopy(Source);
    const std::string Link = Embedded->GetLink();
    const TImageClipShape Clip = Embedded->GetClip();
    Topic->SetEmbeddedImage(Key);
    Embedded = Topic->GetEmbeddedImage();
    Embedded->SetSource(SourceCopy.get());
    Embedded->SetLink(Link);
    Topic->SetEmbeddedImageClip(Clip);
  }
  Embedded->SetPictureScale(FInitialScale);
}

std::optional<std::string> TPictureToolDrag::DragHint() const {
  // The hint gets no element passed in and describes the selected one, so it relies on the dragged
  // picture being the selection.
  TMindMapElement* E = Map().Selection().GetSelectedElement();
  TIconSurface Surface;
  double Scale = 1;
  if (TMindMapNode* N = AsTopic(E); N && N->GetEmbeddedImage()) {
    Surface = N->GetEmbeddedImage()->GetSurface();
    Scale = N->GetEmbeddedImage()->GetPictureScale();
  } else if (E && E->GetElementType() == etImage) {
    Surface = static_cast<TMindMapImage*>(E)->GetSurface();
    Scale = static_cast<TMindMapImage*>(E)->GetScale();
  }
  if (!Surface) return Translate("image_not_found", "Image not found");
  if (!FResample)
    return MakeTitledHint(Translate("undoable_op_transform_image", "Scale Image"),
                          PictureSizeHintLines(Surface->GetWidth(), Surface->GetHeight(), Scale));
  // The resampled picture keeps its scale; only its pixel size follows the drag.
  return MakeTitledHint(Translate("drag_to_resize_hint", "Resize"),
                        Format("%s: %d", Translate("node_style_dialog_font_size_label", "Size"), FResampleSize) + "\r" +
                            PictureScaleHintLines(FInitialScale));
}

// The rotate handle of a topic: its free branch turns around it in steps of π/48.
class TRotateToolDrag final : public TToolDrag {
 public:
  using TToolDrag::TToolDrag;
  void Press(TMindMapElement& E) override {
    TMindMapNode* N = AsTopic(&E);
    if (!N) return;
    BeginStep(Translate("undoable_op_rotate", "Rotate"));
    std::vector<TMindMapNode*> Branch;
    N->AddSubtreeToList(Branch);
    // The positions at the press are kept for the whole drag and each Move turns these, not the
    // current ones, so many small steps do not distort the branch. The topics must stay alive
    // until the drag ends.
    for (TMindMapNode* B : Branch) FStart.emplace_back(B, B->Position());
    StartHold(1000);
  }
  bool HasHoldMenu() const override { return true; }
  void Move(TMindMapElement& E, const TFloatPoint&, const TFloatPoint& Dragged) override {
    StopHold();
    TMindMapNode* N = AsTopic(&E);
    if (!N) return;
    const TFloatPoint C = N->Position();
    const TFloatPoint V{Dragged.X - C.X, Dragged.Y - C.Y};
    // This close to the centre the direction is meaningless and would make the branch spin.
    if (std::sqrt(V.X * V.X + V.Y * V.Y) < 1) return;
    const double Angle = SnapRotationAngle(ToolAngle(V));
    // Most pointer moves stay within one snap step; without a new angle the branch need not be
    // moved.
    if (Angle == FLastAngle) return;
    FLastAngle = Angle;
    // Angles count from the positive Y axis: 0 puts the handle below the topic, π/2 to its right.
    Record(nctRotate).X = std::sin(Angle) * RotateRadius(), Record(nctRotate).Y = std::cos(Angle) * RotateRadius();
    TMapUpdate Update(Map());
    // The negated angle makes the branch turn the same way as the handle: at π/2, a topic that
    // started at offset (0, 100) goes to (100, 0).
    const double Cs = std::cos(-Angle), Sn = std::sin(-Angle);
    for (auto& [B, Start] : FStart) {
      // The turned topic is the fixed centre, and automatically laid out topics get their places
      // from the layout.
      if (B == N || B->IsAutoLayout()) continue;
      const double DX = Start.X - C.X, DY = Start.Y - C.Y;
      B->SetPosition({C.X + DX * Cs - DY * Sn, C.Y + DX * Sn + DY * Cs});
    }
  }

 private:
  std::vector<std::pair<TMindMapNode*, TFloatPoint>> FStart;
  double FLastAngle = 0;
};

// The resize handle of a topic: its own minimum size follows the handle in steps of 10.
class TResizeToolDrag final : public TToolDrag {
 public:
  using TToolDrag::TToolDrag;
  void Press(TMindMapElement& E) override {
    if (AsTopic(&E)) BeginStep(Translate("drag_to_resize_hint", "Resize"));
  }
  void Start(TMindMapElement&) override { BeginMove(); }
  void Move(TMindMapElement& E, const TFloatPoint&, const TFloatPoint& Dragged) override {
    // Follow writes the record that the size is computed from below, so it has to come first.
    Follow(E, Dragged);
    if (TMindMapNode* N = AsTopic(&E)) {
      const TToolRecord& R = Record(nctResizeTopic);
      const TFloatPoint Natural = N->GetNaturalSize();
      // The handle's offset is half the width plus the gap, on either side of the centre: with a
      // gap of 10, an offset of 70 or -70 asks for a width of 2 * 60 = 120.
      double W = SnapTopicMinimumSize(2 * std::max(std::fabs(R.X) - Sizes().Gap, 0.0), Natural.X);
      double H = SnapTopicMinimumSize(2 * R.Y, Natural.Y);
      // With Ctrl held both minimums take the larger value. The key is looked at on each move, so
      // it can be pressed or let go during the drag.
      if (Shift().Contains(TShiftStateItem::ssCtrl)) W = H = std::max(W, H);
      TMapUpdate Update(Map());
      N->GetStyle().ChangeMinWidth(W);
      N->GetStyle().ChangeMinHeight(H);
    }
    Editor().DragAddChildTool(Id());
  }
};

// The ends of a selected relation: let go over a topic, the end moves there.
class TRelationEndDrag final : public TToolDrag {
 public:
  using TToolDrag::TToolDrag;
  bool Places() const override { return true; }
  void Move(TMindMapElement& E, const TFloatPoint&, const TFloatPoint& Dragged) override {
    Follow(E, Dragged);
    Editor().DragRelationEnd(Id());
  }
  void Release(const TToolRelease& R) override {
    // A mere click on an end leaves the relation as it is.
    if (R.Dragged) Editor().DropRelationEnd(Id(), R.ToolPos);
    R.Map.UpdateLayout();
  }
};

// The handles that are only clicked: the element tools, the note, collapse, hide, the picture's
// lock and its view; collapse and hide open a menu on a long press.
class TClickTool final : public TToolDrag {
 public:
  using TToolDrag::TToolDrag;
  void Press(TMindMapElement& E) override {
    const TMindMapElementType Kind = E.GetElementType();
    // The long press is timed only where a menu exists: collapse and hide on a topic, and hide on
    // a parent relation.
    if ((Kind == etNode && (Id() == nctCollapse || Id() == nctHide)) || (Kind == etParentRelation && Id() == nctHide))
      StartHold(200);
  }
  bool Drags(const TMindMapElement&) const override { return false; }
  bool HasHoldMenu() const override { return Id() == nctCollapse || Id() == nctHide; }
  void Release(const TToolRelease& R) override;
};

void TClickTool::Release(const TToolRelease& R) {
  // A release that does not count as a click does nothing, so the action does not follow a long
  // press or a pointer that left the handle.
  if (!R.Click) return;
  switch (Id()) {
    case nctElementTools:
      Editor().ShowActionBar();
      break;
    case nctNote:
      Editor().ShowNoteEditor();
      break;
    case nctCollapse:
      if (R.Topic) Commands().ToggleCollapsed(R.Map, *R.Topic);
      break;
    case nctLockPicture:
      Commands().TogglePositionLock(R.Map);
      break;
    case nctViewPicture:
      Editor().ViewLinkedImage();
      break;
    case nctHide:
      if (R.Topic && EditorOptions().TopicsHaveHideTool()) {
        // A topic without a parent is not hidden directly; its click opens the tool's menu
        // instead.
        if (R.Topic->GetParent())
          Commands().HideNode(R.Map, *R.Topic);
        else
          Editor().ShowToolMenu(Id(), R.ToolPos);
      } else if (R.Element.GetElementType() == etParentRelation) {
        // On a parent relation the handle acts on the child below it and toggles by that topic's
        // hidden state.
        if (TMindMapNode* Child = static_cast<TParentRelation&>(R.Element).GetChild()) {
          if (Child->IsHidden())
            Commands().ShowNode(R.Map, *Child);
          else
            Commands().HideNode(R.Map, *Child);
          // The relation is selected again after the command, so the same handle can be clicked
          // once more to undo the toggle.
          R.Map.Selection().SelectElement(&Child->GetParentRelation());
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace

// Tools that already applied their change in Move need just a fresh layout; those that place or
// click something override this.
void TToolDrag::Release(const TToolRelease& R) {
  R.Map.UpdateLayout();
}

void TToolDrag::Follow(const TMindMapElement& E, const TFloatPoint& Q) const {
  const TFloatPoint Pos = E.Position();
  TToolRecord& R = Record(FId);
  // The offset from the element is stored, not the map position, so the handle stays with an
  // element that moves: Q at (130, 20) over an element at (100, 50) gives (30, -30).
  R.X = Q.X - Pos.X, R.Y = Q.Y - Pos.Y;
}

std::unique_ptr<TToolDrag> MakeToolDrag(TNodeCreatorTools& Tools, TToolId Id) {
  switch (Id) {
    case nctAddChild:
    case nctAddSibling:
      return std::make_unique<TPlaceToolDrag>(Tools, Id);
    case nctWordWrap:
      return std::make_unique<TWrapToolDrag>(Tools, Id);
    case nctPictureResize:
      return std::make_unique<TPictureToolDrag>(Tools, Id);
    case nctRotate:
      return std::make_unique<TRotateToolDrag>(Tools, Id);
    case nctResizeTopic:
      return std::make_unique<TResizeToolDrag>(Tools, Id);
    case nctRelationSource:
    case nctRelationTarget:
      return std::make_unique<TRelationEndDrag>(Tools, Id);
    case nctElementTools:
    case nctNote:
    case nctCollapse:
    case nctHide:
    case nctLockPicture:
    case nctViewPicture:
      return std::make_unique<TClickTool>(Tools, Id);
  }
  // Reached only by a value that the switch does not list; the click tool it gets ignores such an
  // id on release.
  return std::make_unique<TClickTool>(Tools, Id);
}

}  // namespace iw
