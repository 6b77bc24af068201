/*
 * Gives replaced content its common sizing, shrinking and placeholder text. A subclass supplies an
 * intrinsic size, which ComputeUsedSize combines with the style's lengths; measuring for the line
 * and laying out both go through it, so that they agree. Layout takes the box's width as already
 * decided, works out the height, closes the box and then tells the subclass through OnSized. All
 * sizes here are of the content box unless the frame is added explicitly.
 */
#include "layout/replaced/replaced_content.h"

#include <algorithm>
#include <utility>

#include "display/paint_device.h"
#include "document/document_rendering.h"
#include "document/html_element.h"
#include "foundation/arithmetic.h"
#include "layout/layout_context.h"
#include "layout/layout_string_ids.h"
#include "layout/text/style_font.h"
#include "layout/traversal/traversal_object.h"
#include "prefs/collections/display_prefs.h"
#include "prefs/language/language_manager.h"
#include "style/layout_properties.h"

namespace torvi {
namespace {

constexpr CssColor kPlaceholderFrameColor{200, 200, 200, 255};
/// A box with a side of this or less has no room for text.
constexpr int kTooSmallForText = 10;
constexpr Size kTextlessPlaceholderSize{20, 20};
constexpr int kPlaceholderFrameWidth = 2;
/// Stands in for a picture without alternative text when the language file has no word of its own for it.
constexpr std::u16string_view kPlaceholderWord = u"Image";

/// `frame` is what box-sizing has the style's lengths include.
SizeConstraint Resolve(Length size, Length minimum, Length maximum, std::optional<int> base, int frame) {
  // Lengths are brought down to the content box: with border-box sizing, 50% of 400 and a frame of
  // 20 give 180. A length that cannot be resolved stays unset, which for the minimum means 0 and
  // for the maximum kMaxLayoutWidth.
  const auto resolve = [&](Length length) {
    const std::optional<int> pixels = length.TryResolve(base);
    return pixels ? std::optional(SaturateWidth(*pixels - frame)) : std::nullopt;
  };
  return {resolve(size), resolve(minimum).value_or(0), resolve(maximum).value_or(kMaxLayoutWidth)};
}

/// Turns the sides that the content gives as shares into lengths: of the width that it has (300 pixels while that is
/// not known yet) and of the height that what holds it has (150 pixels without one). A side that took its default
/// follows the other by the content's proportions.
IntrinsicSize ResolveShares(IntrinsicSize intrinsic, std::optional<int> available_width,
                            std::optional<int> containing_height) {
  const Size ratio = intrinsic.ratio;
  bool width_defaulted = false, height_defaulted = false;
  // The exchange clears the share, so the result holds plain lengths and cannot be resolved twice.
  if (const auto percent = std::exchange(intrinsic.width_percent, std::nullopt)) {
    width_defaulted = !available_width;
    intrinsic.width = available_width ? MultiplyDivide(*available_width, *percent, 100) : kDefaultReplacedSize.width;
  }
  if (const auto percent = std::exchange(intrinsic.height_percent, std::nullopt)) {
    height_defaulted = !containing_height;
    intrinsic.height =
        containing_height ? MultiplyDivide(*containing_height, *percent, 100) : kDefaultReplacedSize.height;
  }
  // With both sides defaulted, 300 by 150 stands; with neither, the shares do. With one, the other
  // leads: both at 100%, a ratio of 400 by 200, 600 available and no containing height give 600 by
  // 300 instead of 600 by 150.
  if (ratio.IsEmpty() || width_defaulted == height_defaulted) return intrinsic;
  if (height_defaulted && intrinsic.width)
    intrinsic.height = MultiplyDivide(*intrinsic.width, ratio.height, ratio.width);
  if (width_defaulted && intrinsic.height)
    intrinsic.width = MultiplyDivide(*intrinsic.height, ratio.width, ratio.height);
  return intrinsic;
}

}  // namespace

// Without a containing block the content is being measured for its minimum and maximum widths, so
// percentages of the width have no base yet.
Size ReplacedContent::ComputeUsedSize(LayoutContext& context, const std::optional<ContainingBlock>& containing) {
  const LayoutProperties& props = style();
  const BoxEdges frame = box().GetBorderAndPadding(containing ? containing->width : 0);
  const BoxEdges included = props.box_sizing == BoxSizing::BorderBox ? frame : BoxEdges();
  SizeConstraint width = Resolve(props.width, props.min_width, props.max_width,
                                 containing ? std::optional(containing->width) : std::nullopt, included.Horizontal());
  // Content that declines this default, as form controls do, falls back on its intrinsic width.
  if (!containing && props.width.IsPercent() && DefaultsUnknownPercentageWidth())
    width.specified = kDefaultReplacedSize.width;
  const SizeConstraint height = Resolve(props.height, props.min_height, props.max_height,
                                        containing ? containing->height : std::nullopt, included.Vertical());
  // A share of the width is taken from what frame and margins leave, whereas a share of the height
  // is taken from the full containing height.
  const int available = containing
                            ? containing->width - frame.Horizontal() - box().GetMargins(containing->width).Horizontal()
                            : kDefaultReplacedSize.width;
  const IntrinsicSize intrinsic =
      ResolveShares(GetIntrinsicSize(context), containing ? std::optional(available) : std::nullopt,
                    containing ? containing->height : std::nullopt);
  const Size size = ComputeReplacedSize(intrinsic, width, height, available);
  // Content keeps at least one pixel a side unless it allows for none.
  return AllowsZeroSize() ? size : Size{std::max(size.width, 1), std::max(size.height, 1)};
}

// A limit of 0 percent lets content shrink freely, down to the one pixel that GetLeastWidth keeps.
ReplacedContent::ShrinkLimit ReplacedContent::GetShrinkLimit(const LayoutContext& context) const {
  return {context.image_fit == ImageFit::WithinLimit
              ? context.rendering->GetDisplayMode().GetRenderingSetting(RenderingSetting::Imw)
              : 0};
}

int ReplacedContent::GetLeastWidth(const LayoutContext& context, int width) const {
  if (context.image_fit == ImageFit::Natural) return width;
  const ShrinkLimit limit = GetShrinkLimit(context);
  // The outer minimum comes last, so the result never exceeds the width itself: at 20 percent and
  // a least of 20, content 15 wide stays at 15. ComputeWidth relies on this for its clamp.
  return std::min(std::max({width * limit.percent / 100, limit.least, 1}), width);
}

// The first figure alone allows for shrinking; the other two hold the full width.
MinMaxWidths ReplacedContent::ToMinMaxWidths(const LayoutContext& context, int width) const {
  return MinMaxWidths{GetLeastWidth(context, width), width, width} + box().GetBorderAndPadding(0).Horizontal();
}

MinMaxWidths ReplacedContent::ComputeMinMaxWidths(LayoutContext& context) {
  return ToMinMaxWidths(context, ComputeUsedSize(context, std::nullopt).width);
}

MinMaxWidths ReplacedContent::ComputeOuterMinMaxWidths(LayoutContext& context) {
  MinMaxWidths widths = box().GetContentMinMaxWidths(context);
  // What takes a percentage of its container does not hold that container open.
  if (style().width.IsPercent() || style().max_width.IsPercent()) {
    // Capped at the maximum so that the range cannot turn inside out.
    widths.minimum = widths.normal_minimum = std::min(box().ClampIntrinsicWidth(0), widths.maximum);
  }
  return widths;
}

int ReplacedContent::ComputeWidth(LayoutContext& context, const ContainingBlock& containing, int available, AutoWidth) {
  const int frame = box().GetBorderAndPadding(containing.width).Horizontal();
  const int width = ComputeUsedSize(context, containing).width;
  // The content takes the room there is, but no more than its used width and no less than its
  // least. With a used width of 300, a least of 60 and a frame of 10, 210 available gives 210,
  // while 40 available gives 70 and overflows.
  return std::clamp(available - frame, GetLeastWidth(context, width), width) + frame;
}

void ReplacedContent::Layout(LayoutContext& context) {
  const BoxEdges frame = box().GetBorderAndPadding();
  const Size unfitted = ComputeUsedSize(context, box().space().containing);
  // A frame wider than the box leaves no content width rather than a negative one.
  const int width = std::max(box().space().width - frame.Horizontal(), 0);
  int height = unfitted.height;
  // Content squeezed from 400 by 200 to a width of 100 becomes 50 high. As `width` is at least 0
  // and below the unfitted width, the division further down has a positive divisor.
  if (width < unfitted.width && height > 0 && context.layout_mode != LayoutMode::Normal && ShrinksProportionally()) {
    // An interlaced screen makes a line of one pixel flicker.
    const int thinnest = context.rendering->GetDisplayMode().GetRenderingSetting(RenderingSetting::Aif) != 0 ? 2 : 1;
    // Keeps a thin rule visible: 400 by 2 squeezed to 100 would otherwise round down to no height.
    height = std::max(height * width / unfitted.width, thinnest);
  }
  box().EndLayout(context, height + frame.Vertical());
  // Has to follow EndLayout, since overrides read the finished box to size widgets, frames and
  // image maps.
  OnSized(context, unfitted);
}

void ReplacedContent::Traverse(TraversalObject& traversal) {
  const bool is_wanted = style().IsVisible() || traversal.WantsInvisibleContent();
  if (is_wanted && traversal.VisitsForeground()) traversal.HandleReplacedContent(*this);
}

void ReplacedContent::PaintPlaceholder(PaintDevice& device, WideView text) const {
  ApplyFontToDevice(style(), device);
  device.SetColor(style().color);
  // The text box takes its frame colour from the device's background colour, which is reset
  // afterwards so that later drawing does not inherit it.
  device.SetBackgroundColor(kPlaceholderFrameColor);
  device.GetFonts().DrawAltTextBox(box().GetContentRect(), text);
  device.ResetBackgroundColor();
}

WideString ReplacedContent::GetAltText() const {
  const std::optional<WideView> alt = element().FindTextAttr(HtmlAttr::Alt);
  if (alt) return WideString(*alt);
  const WideString text = GetLanguageString(kStringImagePlaceholder);
  return text.empty() ? WideString(kPlaceholderWord) : text;
}

// Empty text takes no room at all. A side fixed at 10 pixels or less cannot show text, so a small
// fixed square is used instead of a long text's width.
Size ReplacedContent::MeasureAltText(PaintDevice& device) const {
  const auto is_cramped = [](Length length) { return length.IsPixels() && length.pixels() <= kTooSmallForText; };
  const WideString text = GetAltText();
  if (text.empty()) return {};
  if (is_cramped(style().width) || is_cramped(style().height)) return kTextlessPlaceholderSize;
  // The font has to be set before measuring, as the device measures with its current one. The sum
  // is made in 64 bits so that a huge text width cannot overflow before it is limited.
  ApplyFontToDevice(style(), device);
  return {SaturateWidth(int64_t{device.GetFonts().GetTextWidth(text)} + kPlaceholderFrameWidth),
          device.GetFonts().GetFontHeight()};
}

}  // namespace torvi
