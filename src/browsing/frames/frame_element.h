#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "document/attributes/attr_keywords.h"
#include "document/document_frame.h"
#include "document/layout_mode.h"
#include "foundation/strings/wide_string.h"
#include "platform/geometry.h"

namespace torvi {

class DocumentManager;
class FramesDocument;
class HtmlElement;
class PaintDevice;
class Url;
enum class FreeExtent;
enum class ScrollingMode;

/// A node of a document's frame tree: a FRAMESET, one row of a grid, or a FRAME or inline frame with its own
/// DocumentManager and view. Positions are in screen pixels, relative to the parent node.
class FrameElement final : public DocumentFrame {
 public:
  using FrameList = std::vector<std::unique_ptr<FrameElement>>;

  enum class Role {
    Frame,      ///< A FRAMESET or FRAME.
    GridRow,    ///< A row of a frameset that has both ROWS and COLS.
    Inline,     ///< An IFRAME, or an OBJECT or IMG that shows a document.
    InlineRoot  ///< The parent of a document's inline frames.
  };

  /// Makes the manager and, for a frame that can show a document, a hidden view. `parent` only lends its border
  /// settings; AppendChild links the node.
  FrameElement(FramesDocument& owner, Role role, HtmlElement* element, MultiLength length, const FrameElement* parent);
  FrameElement(const FrameElement&) = delete;
  FrameElement& operator=(const FrameElement&) = delete;
  ~FrameElement();

  /// Reads the element's attributes afresh and clears the geometry.
  void Reset(MultiLength length, const FrameElement* parent);

  // The node.

  int GetFrameId() const { return frame_id_; }
  FramesDocument& GetOwner() const { return owner_; }
  DocumentParts& GetOwnerParts() const override;
  FramesDocument* GetOwnerFramesetTop() const;
  DocumentManager* GetDocManager() const { return manager_.get(); }
  FramesDocument* GetCurrentDocument() const;
  DocumentParts* GetCurrentParts() const override;
  PaintDevice* GetVisualDevice() const override { return device_.get(); }
  HtmlElement* GetElement() const override { return element_; }
  /// The element, or the one that it was generated for.
  HtmlElement* GetElementActual() const;
  void SetElement(HtmlElement* element);
  const WideString& GetName() const { return name_; }
  void SetName(WideView name);
  const WideString& GetIdText() const { return id_text_; }
  bool IsFrameset() const { return is_frameset_; }
  bool IsInlineFrame() const override { return role_ == Role::Inline; }
  bool StacksRows() const { return rows_; }
  bool IsZeroPixel() const { return length_.unit == MultiLength::Unit::Pixels && length_.value == 0; }
  /// A removed frame that only waits to be deleted.
  bool IsHidden() const { return hidden_; }
  void SetHidden() { hidden_ = true; }
  bool IsBeingDestroyed() const { return being_destroyed_; }
  bool IsInReplacedContent() const override { return in_replaced_content_; }
  void SetInReplacedContent(bool inside) override { in_replaced_content_ = inside; }
  FrameScrolling GetScrolling() const { return scrolling_; }
  void UpdateMargins(const HtmlElement& element);
  void ReadRenderModeHint();
  /// Links in a frame with a layout-mode hint stay in the frame.
  bool HasRenderModeHint() const { return mode_hint_.has_value(); }
  LayoutMode GetLayoutMode() const;
  /// The address that the element names.
  Url GetSourceUrl() const override;

  // The tree.

  FrameElement* GetParent() const { return parent_; }
  FrameElement* GetParentAcrossDocuments() const;
  const FrameList& GetChildren() const { return children_; }
  FrameElement* NextSibling() const;
  FrameElement* PrevSibling() const;
  FrameElement* FirstLeaf();
  FrameElement* LastLeaf();
  FrameElement* NextLeaf();
  FrameElement* PrevLeaf();
  FrameElement& AppendChild(std::unique_ptr<FrameElement> child);
  std::unique_ptr<FrameElement> RemoveChild(FrameElement& child);
  /// Takes the subtree apart, so that a rebuilt frameset can keep the documents of its frames.
  void MoveChildrenToList(FrameList& list);
  /// This node and all below it, in pre-order, without entering documents.
  std::vector<FrameElement*> GetSubtree();

  /// These look into the frames' documents too.
  FrameElement* Find(const std::function<bool(const FrameElement&)>& wanted);
  FrameElement* FindById(int frame_id);
  FrameElement* FindByName(WideView name);
  /// Appends the frames of this frameset that the user sees, in order, looking through framesets inside frames.
  void CollectFrames(std::vector<FrameElement*>& frames);

  // The focus order of frames. A frame can take the focus when its view is shown and its document, if it has one,
  // is no frameset; a frame that shows a frameset is looked through into that frameset's frames. Each answers null
  // when it finds nothing.

  /// The first frame inside this node: its document's inline frames, then the chain of first children.
  FrameElement* FirstFocusableInside();
  /// The frame after this one, across documents.
  FrameElement* NextFocusable();
  /// The last frame inside this node: the chain of last children, then its document's frameset and inline frames.
  FrameElement* LastFocusableInside();
  /// The frame before this one, across documents; a frame that shows a frameset with nothing to focus inside it is
  /// taken itself.
  FrameElement* PrevFocusable();
  /// The deepest last frame inside this node, or the node itself.
  FrameElement* LastFocusable();

  // Geometry and views.

  const Rect& GetRect() const override { return rect_; }
  int GetWidth() const { return rect_.width; }
  int GetHeight() const { return rect_.height; }
  int GetAbsX() const override;
  int GetAbsY() const override;
  /// The size in document units.
  Size GetDocumentSize() const { return document_size_; }
  void SetDocumentSize(Size size) override { document_size_ = size; }
  /// The size that frameset layout gave, before the frame grew to fit its document.
  Size GetNaturalSize() const override { return natural_size_; }
  void SetNaturalSize(Size size) { natural_size_ = size; }
  void SetPosition(Point position) override;
  void SetGeometry(const Rect& rect);
  void SetSize(int width, int height, bool reflow) override;
  void UpdateDocumentViewSize(bool reflow);
  /// Puts the views of the subtree where the nodes are, and tells their documents.
  void UpdateViewRects();
  void UpdateVisualDevices(bool show) override;
  void SetLayoutScale(int percent);
  void VisitIntersecting(const Rect& rect);

  // Building, sizing and loading.

  void BuildFrameset(FrameList* reusable);
  /// Shares the node's size among its children, recursively; UpdateViewRects then moves their views.
  void FormatFrames();
  /// Starts the frames that have never been loaded; LoadFrames reloads the others too.
  void LoadNewFrames();
  void LoadFrames();
  bool AllLoaded() const;
  /// The frame's load has ended, with or without a document: lets the news climb to the top document.
  void CheckLoaded();
  /// The owner becomes current or stops being so, and the subtree's views, managers and documents follow.
  void SetCurrent(bool current);
  void SetActive(bool active);
  void StopLoading(bool finish);
  void FreeCachedData(FreeExtent extent);
  /// The subtree's devices, with their views and scrollbars, go while the frame is kept aside for a page in history;
  /// `MakeViews` makes them anew when the page shows the frame again.
  void DropViews();
  void MakeViews();

  // Borders. Points are relative to the root of the tree.

  void PaintBorders(PaintDevice& device) const;
  bool CanResize() const;
  /// The frame whose leading border lies under the point.
  FrameElement* BorderAt(Point point);
  void StartDrag(Point point);
  void MoveDrag(Point point);

  // Stacked and smart frames.

  /// Switches the subtree to its owner's frame policy.
  void ApplyFramePolicy();
  void ArrangeForMode(FramePolicy policy);
  /// Stretches the first visible frame of a stack that is lower than `height`.
  void FillHeight(int height);
  /// Makes the subtree higher (or wider) by `growth`, shared among the frames along it; nothing for no growth.
  void Grow(bool downwards, int growth);

 private:
  void MakeDevice();
  size_t IndexInParent() const;
  void AppendSubtree(std::vector<FrameElement*>& nodes);
  ScrollingMode GetScrollingMode() const;
  void ReadBorder(const FrameElement* parent);
  void AddFrames(std::span<HtmlElement* const> elements, std::span<const MultiLength> lengths, FrameList* reusable);
  void NormalizePercentages();
  void Load();
  void UpdateViewVisibility(bool owner_shown);
  /// One edge of a frame: between rows (top or bottom) or between columns (left or right).
  struct Edge {
    bool rows;
    bool leading;  ///< Top or left.
  };
  bool HasNeighbour(Edge edge) const;
  int RoomAtEdge(Edge edge) const;
  void MoveEdge(Edge edge, int shift);
  void StackChildren();
  void ArrangeSmartChildren();

  FramesDocument& owner_;
  HtmlElement* element_ = nullptr;
  FrameElement* parent_ = nullptr;
  std::unique_ptr<PaintDevice> device_;
  std::unique_ptr<DocumentManager> manager_;
  FrameList children_;
  WideString name_;
  WideString id_text_;
  const Role role_;
  const int frame_id_;
  MultiLength length_;
  Rect rect_{};
  Size document_size_{};
  Size natural_size_{};
  Size margins_{};
  int border_ = 0;
  int drag_offset_ = 0;
  FrameScrolling scrolling_ = FrameScrolling::Auto;
  std::optional<LayoutMode> mode_hint_;
  bool rows_ = true;
  bool is_frameset_ = false;
  bool frame_border_ = true;
  bool no_resize_ = false;
  bool in_replaced_content_ = false;
  bool view_wanted_ = false;
  bool load_started_ = false;
  bool interrupted_ = false;  ///< Its load was stopped when the owner left the frame.
  bool hidden_ = false;
  bool being_destroyed_ = false;
};

}  // namespace torvi
