#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_set>

#include "document/tree_layout.h"
#include "foundation/containers/flags.h"
#include "foundation/status.h"
#include "foundation/strings/wide_string.h"
#include "layout/viewport_properties.h"
#include "platform/geometry.h"

namespace torvi {

class BoxBuilder;
class CounterList;
class DocumentProfile;
class DocumentRendering;
class DocumentParts;
class HtmlElement;
class LayoutBox;
class StyleCache;
class VerticalBox;
struct AttrKey;
struct LayoutContext;
enum class StyleChange : uint8_t;

/// The reflow driver of one logical document: restyles what is pending, brings the boxes of dirty elements up to date
/// and lays them out. It also answers how large the document and its view are.
class LayoutWorkplace final : public TreeLayout {
 public:
  /// `frames_doc` is null for a document that is never shown.
  explicit LayoutWorkplace(DocumentParts* frames_doc);
  ~LayoutWorkplace() override;

  DocumentParts* frames_doc() const { return frames_doc_; }
  /// The same document, as far as layout reads it; null where `frames_doc` is.
  DocumentRendering* rendering() const { return rendering_; }

  /// For FramesDocument::Reflow alone. `full` restyles and rebuilds everything; `repeat` goes on while the layout
  /// dirties itself. `completed` is set when something was laid out and the tree is clean.
  Status Reflow(bool& completed, bool full, bool repeat);
  /// Whether a reflow would have anything to do.
  bool NeedsReflow() const;
  bool HasDirtyFrames() const;
  /// Whether the fixed boxes were placed for another part of the page than the user now sees.
  bool AreFixedBoxesOutOfPlace() const { return fixed_boxes_seen_ && fixed_boxes_seen_ != GetSeenSize(); }
  /// True while boxes are being made or laid out.
  bool IsReflowInProgress() const { return reflow_in_progress_; }
  int reflow_count() const { return reflow_count_; }
  double total_reflow_ms() const { return total_reflow_ms_; }
  /// How many boxes the last call of Reflow laid out.
  int boxes_laid_out() const { return boxes_laid_out_; }

  /// Marks a requested reflow over this document's inline frames, or over the whole tree that it is part of.
  void SetReflowingTree(bool reflowing);
  void MarkDirtyForFrame(bool reflowing);
  bool IsReflowing() const { return reflowing_; }

  /// Runs the cascade for every element whose style is not valid, and marks what changed.
  void RestylePending() override;
  /// Runs the cascade for one element; what changed in its style.
  Flags<StyleChange> ApplyStyle(HtmlElement& element);
  /// Recomputes the dynamic pseudo-classes in `changed` and marks for restyle the element and, `with_range`, those
  /// that selectors can reach from it.
  void UpdatePseudoClasses(HtmlElement& element, PseudoClassChanges changed, bool with_range = true) override;
  /// An attribute was set or removed: restyles, and redoes as much of the layout as the attribute can affect.
  void AttributeChanged(HtmlElement& element, AttrKey attribute) override;

  /// Has the element's box told (LayoutBox::OnInlineLoaded) after the next pass.
  void AddDirtyElement(HtmlElement& element) { dirty_elements_.insert(&element); }
  void RemoveDirtyElement(HtmlElement& element) override { dirty_elements_.erase(&element); }
  void ProcessDirtyElements();
  /// The document is closing.
  void ResetLists();
  /// Tells the box of the element that shows this document that the document's size may have changed.
  void NotifyFrameElement();
  /// A box is about to be deleted; until the next reflow the remaining ones cannot be traversed.
  void OnBoxRemoved(const LayoutBox& box);
  bool AreBoxesStale() const { return boxes_removed_; }

  /// The box of the document's root; null before the first reflow.
  VerticalBox* GetRootBox() const;
  /// What the view can scroll over: it starts at or left of (0, 0).
  const Rect& GetDocumentExtent() const { return document_extent_; }

  /// Whether the root is as wide as its content asks, within the window's virtual layout width.
  bool CanUseView() const;
  /// The size that the root and fixed boxes are laid out against.
  int GetViewportWidth() const;
  int GetViewportHeight() const;
  /// The least and the greatest width of a root that CanUseView.
  int GetRootViewWidth() const;
  int GetRootViewHeightBasis() const;
  int GetMediaWidth() const override { return CanUseView() ? GetRootViewHeightBasis() : GetViewportWidth(); }

  void SetHandheldDocument() override;
  bool IsHandheldDocument() const { return handheld_; }
  void SetViewportMeta(WideView content) override;
  const ViewportProperties& viewport() const { return viewport_; }
  bool IsViewportDeclared() const override { return viewport_.declared_width != 0 || viewport_.initial_scale != 0; }
  /// The page asks to be as wide as the device; the view is then laid out for the width that the zoom shows.
  bool FollowsDeviceWidth() const { return viewport_.declared_width == ViewportProperties::kDeviceSize; }
  /// The document's layout mode changed.
  void HandleLayoutModeChange();

  void SetLogicalOrder(bool logical) override { logical_order_ = logical; }
  bool IsLogicalOrder() const { return logical_order_; }

  StyleCache& styles() { return *styles_; }
  CounterList& counters() { return *counters_; }

 private:
  /// The size that a viewport declared in device sizes is worked out for.
  Size GetViewportScreenSize() const;
  HtmlElement* Root() const;
  DocumentProfile* Profile() const;
  bool RunPass(bool full);
  bool ReflowRoot(LayoutContext& context);
  Size GetFrameSize() const;
  /// The height of the inline frame that shows this document where frames are stacked; 0 elsewhere.
  int GetStackedFrameHeight() const;
  std::optional<Size> GetSeenSize() const;
  void LayoutRootBox(LayoutContext& context, VerticalBox& root);
  void LayoutPages(LayoutContext& context, VerticalBox& root, Size viewport);
  void LoadSkippedStyleSheets();
  void AbandonLayout();
  Status ReflowInlineFrames();
  void LayOutFramesOnPages();
  void ApplyStyleChange(HtmlElement& element, Flags<StyleChange> changes);
  void RepaintChanges(const LayoutContext& context, const BoxBuilder& builder, const Rect& old_extent);

  DocumentParts* frames_doc_;
  DocumentRendering* rendering_;
  std::unique_ptr<StyleCache> styles_;
  std::unique_ptr<CounterList> counters_;
  std::unordered_set<HtmlElement*> dirty_elements_;
  ViewportProperties viewport_;
  Rect document_extent_;
  Size laid_out_viewport_;
  /// What the fixed boxes were last placed against, when that was the part of the page on the screen.
  std::optional<Size> fixed_boxes_seen_;
  double total_reflow_ms_ = 0;
  int reflow_count_ = 0;
  int boxes_laid_out_ = 0;
  bool reflow_in_progress_ = false;
  bool reflowing_ = false;
  bool boxes_removed_ = false;
  bool handheld_ = false;
  bool logical_order_ = true;
};

}  // namespace torvi
