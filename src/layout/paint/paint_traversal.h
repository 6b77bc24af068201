/*
 * Declares the traversal that draws boxes on a device while DocumentTraverse walks them. An object
 * is built for one device and one area, handed to the walk and then destroyed, and it keeps the
 * nesting of open clips and layers between the calls.
 */
#pragma once

#include <vector>

#include "layout/paint/paint_document.h"
#include "layout/paint/text_painter.h"
#include "layout/traversal/traversal_object.h"

namespace torvi {

/// Paints the boxes that reach into an area of a document.
class PaintTraversal final : public VisualTraversalObject {
 public:
  /// Without `paints_canvas` only the boxes are painted, over what the device holds.
  PaintTraversal(DocumentParts& frames_doc, PaintDevice& device, const Rect& area, const PaintHighlights* highlights,
                 PaintResult& result, bool paints_canvas = true);
  /// Closes what a failure has left open on the device.
  ~PaintTraversal() override;

  void Begin() override;
  bool EnterVerticalBox(VerticalBox& box) override;
  void LeaveVerticalBox(VerticalBox& box) override;
  bool EnterInlineLayer(InlineContentBox& box) override;
  void LeaveInlineLayer(InlineContentBox& box) override;
  bool EnterClip(const Rect& clip) override;
  void LeaveClip() override { Close(); }
  bool EnterScrollable(ScrollableContainer& scrollable) override;
  bool EnterLine(const LineInfo& line) override;
  void LeaveLine(const LineInfo& line) override;
  bool EnterInlineBox(const InlineFragment& fragment) override;
  bool EnterTextBox(const TraversalTextRun& run) override;
  void HandleWord(const TraversalTextRun& run, const WordInfo& word) override;
  void LeaveTextBox(const TraversalTextRun& run) override { text_.EndRun(run); }
  void HandleListMarker(VerticalBox& item, const ListItemMarker& marker) override;
  void HandleReplacedContent(LayoutContent& content) override;
  void HandleMarquee(MarqueeContainer& marquee) override;
  void HandleCollapsedBorders(LayoutContent& table) override;

 private:
  // Nothing stands for a step that the device has not carried out, or not yet; closing it makes no
  // device call.
  enum class Opened : uint8_t { Nothing, Clip, Layer };

  bool OpenOpacityLayer(const LayoutBox& box);
  void Close();
  void AddOutline(const LayoutBox& box, const LayoutProperties& style, const Rect& rect);

  // In document coordinates, without the ink overflow that Begin adds to the search area.
  const Rect painted_area_;
  // The caller's object, which has to outlive the traversal.
  PaintResult& result_;
  TextPainter text_;
  // Innermost last, so that closing from the back undoes the device's nesting in order.
  std::vector<Opened> opened_;
  const bool paints_canvas_;
};

}  // namespace torvi
