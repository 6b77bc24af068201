#pragma once

#include <cstdint>
#include <optional>

#include "foundation/strings/wide_string.h"
#include "layout/content/layout_content.h"
#include "layout/replaced/replaced_size.h"

namespace torvi {

struct PointerEvent;
enum class DomEventType : uint8_t;

/// Something that layout sizes but does not look into: a picture, a frame, a plug-in or a form control.
class ReplacedContent : public LayoutContent {
 public:
  MinMaxWidths ComputeMinMaxWidths(LayoutContext& context) override;
  MinMaxWidths ComputeOuterMinMaxWidths(LayoutContext& context) override;
  int ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available, AutoWidth) override;
  bool HasOwnSize() const final { return true; }
  void Layout(LayoutContext& context) final;
  void Traverse(TraversalObject& traversal) final;
  bool IsReplaced() const final { return true; }

  /// A plug-in or control that runs in the content may take the pointer's action; true when it took it.
  /// `event.position` is in the document.
  virtual bool HandlePointer(DomEventType /*type*/, const PointerEvent& /*event*/) { return false; }
  /// The plug-in or control could not start, so an OBJECT shows what it holds instead.
  virtual bool HasFailedStart() const { return false; }
  /// What the status line shows while the pointer is over the content; empty when it has nothing to say.
  virtual WideString GetPointerStatus() const { return {}; }

 protected:
  /// How far a narrow-screen mode may shrink the content: to `percent` of its width, but not below `least` pixels.
  struct ShrinkLimit {
    int percent = 0;
    int least = 0;
  };

  virtual IntrinsicSize GetIntrinsicSize(LayoutContext& context) = 0;
  virtual ShrinkLimit GetShrinkLimit(const LayoutContext& context) const;
  /// Whether the height shrinks along with the width.
  virtual bool ShrinksProportionally() const { return true; }
  virtual bool AllowsZeroSize() const { return false; }
  /// Whether a width given as a percentage of a container whose width is not known yet stands for the default width,
  /// with the height that the content's proportions give it; otherwise it counts as auto.
  virtual bool DefaultsUnknownPercentageWidth() const { return true; }
  /// The box has its size. `unfitted` is that of the content box before a narrow-screen mode shrank it.
  virtual void OnSized(LayoutContext& /*context*/, Size /*unfitted*/) {}

  /// Draws `text` in a thin frame around the content box.
  void PaintPlaceholder(PaintDevice& device, WideView text) const;
  /// The text that stands in for a picture that cannot be shown: the element's alt text, or a word that says so.
  WideString GetAltText() const;
  /// The room that text takes in a placeholder; little room for a box that the style makes too small for text.
  Size MeasureAltText(PaintDevice& device) const;

 private:
  /// Of the content box.
  Size ComputeUsedSize(LayoutContext& context, const std::optional<ContainingBlock>& containing);
  int GetLeastWidth(const LayoutContext& context, int width) const;
  MinMaxWidths ToMinMaxWidths(const LayoutContext& context, int width) const;
};

}  // namespace torvi
